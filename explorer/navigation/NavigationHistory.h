// The navigation history: the code entities the user visited, across
// modules, with back navigation, drop-down menus, a class history and the
// last editing position.
//
// Entities are remembered by bookmark (TQorCodeItemBookMark): names, the
// container path, the parameter signature and the line, never by pointer, so
// an entry survives a re-parse, a rename through the module editor and a
// reordering of overloads, and is found again in the current model
// (Resolve).
//
// Names of items are their unqualified generic names (GetGenericName, so
// "TList<>" for a generic class), in the container path as in Name: the
// resolution compares the children's generic names, so both sides use the
// same form.
//
// The history file is "Qor-History.xml" in the per-user local data folder,
// document type "qor.history", root "history", one "item" element per entry,
// oldest first (see SaveToFile for the attributes). It is written through a
// temporary file that is renamed over it. A file that cannot be read whole
// (cut short, not XML, an entry with a missing or bad number) is damaged:
// every entry that reads is kept, the user hears of it once
// (foundation/text/StoreFiles.h), and the file stays as it is until the entries
// change: the Save after that first copies the damaged file aside to
// "<file>.damaged" before replacing it.
//
// All of it runs on the main thread; validation reads other modules' models
// under the module cache's lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/base/SourceLanguageKind.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/Persistent.h"
#include "platform/rtl/classes/TypInfo.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Menus.h"

namespace qor {

class TCodeItem;
class TModuleItem;
class TXMLDocument;
class TXMLElement;

inline constexpr const Char* kHistoryFileName = u"Qor-History.xml";
inline constexpr const Char* kHistoryDocType = u"qor.history";
inline constexpr const Char* kInvalidHistoryDocument = u"%s is not a valid history document";
inline constexpr const Char* kNoHistoryYet = u"no history available yet";
inline constexpr const Char* kClearHistory = u"Clear history";
inline constexpr const Char* kClearClassHistory = u"Clear class history";
inline constexpr const Char* kValidateHistory = u"Validate history";
// The reason a history entry is refused on load, with the attribute's name.
inline constexpr const Char* kHistoryBadAttribute = u"Item %d: missing or bad \"%s\"";

// Two names by the rule of a language: exact for C#, ignoring case for
// Pascal (and for an undefined language).
bool SameNameIn(TSourceLanguageKind language, StringView a, StringView b);

// ---- bookmarks -------------------------------------------------------------------------

class TQorCodeItemBookMark : public TObject {
 public:
  TQorCodeItemBookMark() = default;
  ~TQorCodeItemBookMark() override = default;

  // The entity of item (FindEntityItem) is recorded; nullptr (the bookmark
  // unchanged) when item has none. Answers the entity used.
  virtual TCodeItem* Assign(TCodeItem* item);
  // Name + Params, preceded by Container and "::" when there is a container.
  String GetQualifiedName() const;
  // The item the bookmark stands for in module (see the header of the
  // source file for the steps); nullptr when none. A found item is assigned.
  TCodeItem* Resolve(TCodeItem* module);

  // The parameter text of captions: "(a, b)" for C# routines and overloads,
  // "(...)" for other routines with parameters, "( )" without, "[i]" for
  // array properties; empty otherwise.
  String Params;
  // The unqualified names of the enclosing items below the module, the
  // outermost first, joined by ":"; empty at module level.
  String Container;
  // A stand-alone routine declaration that has a separate implementation.
  bool IsProcDecl = false;
  TCodeItemKind Kind = ckNone;
  TSourceLanguageKind LanguageKind = TSourceLanguageKind::lanPascal;
  int LineNr = 0;
  // The unqualified name; a C# destructor's with a leading "~".
  String Name;
  // The routine's parameter signature ("+" for none) or the array
  // property's index signature; empty otherwise.
  String Signature;
};

// The container path of an item (see Container).
String BookmarkContainerPath(TCodeItem* item);

// ---- capture data ----------------------------------------------------------------------

struct TCurrentItemCaptureData {
  TCodeItem* Item = nullptr;  // not owned
  String FileName;            // file of the editor in which the item was met
  int Line = -1;              // -1: not given
  int Column = 0;             // 0: not given
};
// Line -1, Column 0, the file name and the item.
void InitCaptureData(const String& fileName, TCodeItem* item, TCurrentItemCaptureData& data);

// ---- history items ---------------------------------------------------------------------

class TQorHistoryItem : public TQorCodeItemBookMark {
 public:
  TQorHistoryItem() = default;
  // FileName := fileName, then Assign(item).
  TQorHistoryItem(const String& fileName, TCodeItem* item);
  ~TQorHistoryItem() override;

  // The inherited assignment; with an entity Valid := true, and a caret line
  // beyond the entity's last line is pulled back to it (column 0).
  TCodeItem* Assign(TCodeItem* item) override;
  // FileName (ignoring case), Container, Name and Signature (by the
  // language's rule) and Kind are equal.
  bool SameAs(const TQorHistoryItem& other) const;
  // Valid := the entity is found again in the cached model of FileName
  // (under the cache lock); TopLine follows a moved LineNr.
  virtual void Validate();
  bool IsValid();
  // Validates, then the manager navigates to the entry.
  void Navigate();

  // LineNr is the bookmark's.
  int Column = 0;
  String FileName;
  int LineOffset = 0;
  int TopLine = -1;
  bool Valid = false;
};

class TQorLastEditingPosition : public TQorHistoryItem {
 public:
  TQorLastEditingPosition() { LineNr = -1; }
  void SetPosition(const String& fileName, int topLine, int line);
  bool IsSet() const;  // a file name and a line >= 0
  // Nothing: the position is a place, not an entity.
  void Validate() override {}
};

// A new entry for item in fileName; nullptr for nullptr (and for an item
// without entity).
std::unique_ptr<TQorHistoryItem> CreateHistoryItem(const String& fileName, TCodeItem* item);
// A listed entry becomes the newest; nothing for an entry that is not
// listed.
void AddToHistory(TQorHistoryItem& item);

// ---- options ---------------------------------------------------------------------------

class TQorHistoryOptions : public TPersistent, public IPublished {
  QOR_PERSISTENT_CLASS(TQorHistoryOptions)

 public:
  const TClassInfo& PublishedClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

  bool AddSampledMethods() const { return addSampledMethods_; }
  void SetAddSampledMethods(bool value) { addSampledMethods_ = value; }
  bool AutoValidate() const { return autoValidate_; }
  void SetAutoValidate(bool value) { autoValidate_ = value; }
  // 1..40.
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int value);
  // 0..180.
  int ExpirationDays() const { return expirationDays_; }
  void SetExpirationDays(int value);
  // ckMethod and ckMethodImpl are always both in or both out: the setter
  // adds the other one when one of them is in.
  TCodeItems Filter() const { return filter_; }
  void SetFilter(TCodeItems value);
  // Filter as the set's bits, for the published table.
  uint32_t FilterBits() const { return filter_.ToBits(); }
  void SetFilterBits(uint32_t bits) { SetFilter(TCodeItems::FromBits(bits)); }
  // 10..1000.
  int HistoryLimit() const { return historyLimit_; }
  void SetHistoryLimit(int value);
  bool LogNavigation() const { return logNavigation_; }
  void SetLogNavigation(bool value) { logNavigation_ = value; }
  int SamplingThreshold() const { return samplingThreshold_; }  // seconds, 0..180
  void SetSamplingThreshold(int value);

  // Every value back to its default.
  void Reset();

 private:
  bool addSampledMethods_ = true;
  bool autoValidate_ = true;
  int dropDownCount_ = 16;
  int expirationDays_ = 30;
  TCodeItems filter_;
  int historyLimit_ = 200;
  bool logNavigation_ = false;
  int samplingThreshold_ = 5;
};
TQorHistoryOptions& HistoryOptions();  // process-wide

// ---- the class history menu item --------------------------------------------------------

class TQorHistoryManager;

// "Clear class history": deletes every entry of its class path and file.
class TClassHistoryItem : public TMenuItem {
  QOR_PERSISTENT_CLASS(TClassHistoryItem)

 public:
  explicit TClassHistoryItem(TComponent* owner) : TMenuItem(owner) {}
  String ClassPath;
  String FileName;
  TSourceLanguageKind Language = TSourceLanguageKind::lanPascal;
};

// ---- the manager -----------------------------------------------------------------------

class TQorHistoryManager {
 public:
  TQorHistoryManager();
  ~TQorHistoryManager();
  TQorHistoryManager(const TQorHistoryManager&) = delete;
  TQorHistoryManager& operator=(const TQorHistoryManager&) = delete;

  // Fills a capture record with the entity at the caret, its line and
  // column and the editor's file name (the history navigator).
  std::function<void(TCurrentItemCaptureData&)> OnCapture;
  // Shows an entry in the editor (the history navigator).
  std::function<void(TQorHistoryItem&)> OnNavigate;

  // ---- adding
  // The entity of item, when its kind is in the option Filter.
  bool AddItem(TCodeItem* item, const String& fileName);
  // Captures the caret entity through OnCapture and adds it; false without
  // OnCapture.
  bool AddCurrent();
  bool AddFromCapture(const TCurrentItemCaptureData& data);
  bool AddCaptured(const TCurrentItemCaptureData& data);  // true when an entry was added
  // Appends (the manager owns it), removes older equal entries, trims.
  void Add(std::unique_ptr<TQorHistoryItem> item);
  // A listed entry moves to the end and older equal entries go.
  void MoveToEnd(TQorHistoryItem& item);
  void AddToHistory(TQorHistoryItem& item) { MoveToEnd(item); }  // a listed entry becomes the newest; else nothing
  // Removes every other entry that is the same as item.
  void RemoveDuplicatesOf(const TQorHistoryItem& item);
  // Drops the oldest entries beyond HistoryLimit.
  void Trim();
  void Clear();
  int Count() const { return static_cast<int>(entries_.size()); }
  TQorHistoryItem* Items(int index) const;
  int IndexOf(const TQorHistoryItem* item) const;

  // ---- navigating
  void NavigateTo(TQorHistoryItem& item);
  void GoTo(int index);
  void GoBack();
  void GoBackToEditPosition();

  // ---- menus
  void BuildMenu(TMenuItem& menu, TCodeItem* item, const String& fileName, bool classMode);
  void ValidateAll();
  void RemoveClassHistory(const TClassHistoryItem& item);

  // ---- the file
  // Loads GetFileName when it exists (entries read so far stay on errors).
  void Load();
  // Writes the entries, or deletes the file when there are none; a file
  // that already holds them is not written. A file that the last Load found
  // damaged stays as it is unless the entries changed since; it is then
  // first copied aside ("<file>.damaged"), as is a file that was never
  // loaded.
  void Save();
  String GetFileName() const;
  // The same over any file; LoadFromFile answers false when the file was
  // damaged (and reports it once).
  [[nodiscard]] bool LoadFromFile(const String& path);
  void SaveToFile(const String& path) const;

  TQorLastEditingPosition& LastEditingPosition() { return *lastEditingPosition_; }

 private:
  void BuildDocument(TXMLDocument& document) const;
  // What Save writes: the file's bytes, "" for no file.
  std::string FileBytes() const;
  void DeleteAt(int index);
  std::unique_ptr<TQorHistoryItem> CreateFromCapture(const TCurrentItemCaptureData& data) const;

  std::vector<std::unique_ptr<TQorHistoryItem>> entries_;
  std::unique_ptr<TQorLastEditingPosition> lastEditingPosition_;
  // The last Load found the file damaged: Save copies it aside first.
  bool damaged_ = false;
  // Load (or Save) ran: the file on disk is this process's to replace.
  bool loaded_ = false;
  // FileBytes after the last Load or Save: a damaged file is kept while
  // the entries still give these.
  std::string loadedBytes_;
};
TQorHistoryManager& QorHistoryManager();  // process-wide

// ---- the ground the history and favorites files share -------------------------------------

// Reads the file into document as far as it reads: "" when it read whole,
// else the message of the error (the document holds what came before it).
String LoadXMLFilePartly(const String& path, TXMLDocument& document);
// A store file's save: a damaged file is first copied aside; empty bytes
// delete the file, else they are written (atomically) unless the file
// holds them already.
void SaveStoreFile(const String& path, bool damaged, const std::string& bytes);

// The name of the language in the history and favorites files.
String HistoryLanguageName(TSourceLanguageKind kind);
// The kind of a "type" attribute; ckNone for an unknown name.
TCodeItemKind CodeItemKindFromName(StringView name);

}  // namespace qor
