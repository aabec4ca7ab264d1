// Code snippets: named code fragments that generated code is made of (the
// body of a new method, a property getter's read code, a setter's write
// code, the finally part of the try/finally wizard).
//
// Snippets are grouped by snippet type ("property-getter", ...), and every
// source language has its own store of types. The types and their
// predefined snippets are registered by the add-in's start-up
// (wizards/snippets/QorCodeSnippets.h); the user adds custom snippets and overrides
// the code of predefined ones, and those changes live in one XML file per
// language in the per-user data folder (foundation/stores/ProductFolders.h):
// "PascalCodeSnippets.xml" and "CSharpCodeSnippets.xml".
//
// File format (read and written with foundation/text/Xml.h):
//   <!DOCTYPE Qo-code-snippets>
//   <code-snippets language="Pascal">            or "CSharp"
//     <snippet-type name="property-getter">
//       <code-snippet name="Read Code" code="..." state="predefined"/>
// The code has its line breaks escaped as "\N" and backslashes as "\\";
// the state is "custom", "override" or "predefined". Saving writes every
// type and every snippet of it in order, predefined ones included. Loading
// merges the file into the registered types: an "override" entry replaces
// the code of the predefined snippet of its name (not of a custom one), a
// "custom" entry adds a custom snippet unless one of its name exists, a
// "predefined" entry (or one with any other state text) adds nothing; every
// entry whose name the type has gives that snippet its position, and the
// snippets are then ordered by position (stable: snippets the file does not
// list keep their order among equals). The "language" attribute plays no
// part in reading.
//
// A "snippet-type" whose type is not registered is kept as it was read and
// written back unchanged at the next save, so the entries of a type that
// registers later (or of another version of the add-in) are not lost; when
// the type registers later in the same session, the kept entries are merged
// into it then.
//
// A damaged file (unreadable, not XML, not a snippet file) is reported once
// ("Error loading code snippets from <path>" and the error) and left as it
// is (foundation/text/StoreFiles.h): nothing of it is merged, the registered
// snippets stay as they are, and Save does not write over the file unless
// the user changed something in the session; then the damaged file is
// copied aside first.
//
// Observers. Every change of a type (add, duplicate, edit, rename, delete,
// move, merge from a file, predefined and temporary snippets coming and
// going) refills the combo boxes bound to the type and then calls every
// observer subscribed to the store with the changed type. Only the user's
// changes (Changed) make the store Modified.
//
// Combo boxes. A snippet combo (TSnippetCombo, the widget's side of the
// binding) lists "«none»", the snippet names of one type in order and
// "«edit snippets...»". Choosing the last item puts the selection back on
// «none» and opens the type's editor; after every change of the type the
// combo is refilled and keeps its selected snippet by name, else «none».
//
// Everything here belongs to the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/forms/Editable.h"
#include "foundation/text/Xml.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

// ---- constants --------------------------------------------------------------------

enum TCodeSnippetState : std::uint8_t { cssCustom = 0, cssOverride = 1, cssPredefined = 2 };
// "custom", "override", "predefined".
String CodeSnippetStateName(TCodeSnippetState state);

inline constexpr std::uint16_t kCodeSnippetEditorId = 327;
inline constexpr std::uint16_t kCodeSnippetTypeEditorId = 328;

inline constexpr const Char* kUnnamedCodeSnippet = u"Unnamed code snippet not allowed";
inline constexpr const Char* kCodeSnippetExists = u"A code snippet named \"%s\" already exists";
inline constexpr const Char* kCodeSnippetNotFound = u"Code snippet %s :: %s not found";
inline constexpr const Char* kInvalidCodeSnippetFile = u"Invalid Custom Code Snippet Definitions in file %s";
inline constexpr const Char* kCodeSnippetLoadError = u"Error loading code snippets from ";
inline constexpr const Char* kCodeSnippetDocType = u"Qo-code-snippets";
inline constexpr const Char* kSnippetComboNone = u"\u00ABnone\u00BB";
inline constexpr const Char* kSnippetComboEdit = u"\u00ABedit snippets...\u00BB";
inline constexpr int kSnippetComboDropDownCount = 20;

// The snippet types the add-in registers.
inline constexpr const Char* kPropertyGetterSnippets = u"property-getter";
inline constexpr const Char* kPropertySetterSnippets = u"property-setter";
inline constexpr const Char* kMethodImplementationSnippets = u"method-implementation";

class TCodeSnippetType;
class TCodeSnippetStore;

// ---- snippets and types -------------------------------------------------------------

class TCodeSnippet : public TEditable {
  QOR_PERSISTENT_CLASS(TCodeSnippet)

 public:
  TCodeSnippet() = default;
  TCodeSnippet(StringView name, StringView code, TCodeSnippetState state);

  std::uint16_t EditorId() const override { return kCodeSnippetEditorId; }

  const String& Code() const { return code_; }
  void SetCode(StringView code) { code_.assign(code); }
  const String& Name() const { return name_; }
  // Sets the name without checks (the editor validates with ValidateName
  // first; a type's RenameSnippet does both).
  void SetName(StringView name) { name_.assign(name); }
  std::int32_t Order() const { return order_; }
  void SetOrder(std::int32_t order) { order_ = order; }
  TCodeSnippetState State() const { return state_; }
  void SetState(TCodeSnippetState state) { state_ = state; }
  TCodeSnippetType* SnippetType() const { return type_; }
  void SetSnippetType(TCodeSnippetType* type) { type_ = type; }

  // For a snippet of a type: EQoToolsException "Unnamed code snippet not
  // allowed" for a name of blanks only, "A code snippet named "%s" already
  // exists" for a name (other than its own, ignoring case) that another
  // snippet of the type has.
  void ValidateName(StringView newName) const;
  // A predefined snippet becomes overridden (flag) or predefined again; a
  // custom one stays custom.
  void SetOverride(bool flag);
  // The type's name and macro names (empty without a type).
  String TypeName() const;
  std::vector<String> MacroNames() const;

 private:
  String code_;
  String name_;
  std::int32_t order_ = 0;
  TCodeSnippetType* type_ = nullptr;
  TCodeSnippetState state_ = cssCustom;
};

class TCodeSnippetType : public TEditable {
  QOR_PERSISTENT_CLASS(TCodeSnippetType)

 public:
  TCodeSnippetType(TCodeSnippetStore* store, StringView name, std::uint8_t language);
  ~TCodeSnippetType() override;
  TCodeSnippetType(const TCodeSnippetType&) = delete;
  TCodeSnippetType& operator=(const TCodeSnippetType&) = delete;

  std::uint16_t EditorId() const override { return kCodeSnippetTypeEditorId; }

  const String& Name() const { return name_; }
  std::uint8_t Language() const { return language_; }
  TCodeSnippetStore* Store() const { return store_; }
  // The macros snippets of this type may use, in order.
  const std::vector<String>& MacroNames() const { return macroNames_; }
  void SetMacroNames(std::vector<String> names);

  int SnippetCount() const { return static_cast<int>(snippets_.size()); }
  // EListError "List index out of bounds (%d)" outside 0 .. count-1.
  TCodeSnippet* Snippet(int index) const;
  // True with its index when a snippet has the name (ignoring case).
  bool IndexOfSnippet(StringView name, int& index) const;
  TCodeSnippet* FindSnippet(StringView name) const;

  // Appends a predefined snippet. Predefined snippets and macro names are
  // built in: adding them tells the observers but does not make the store
  // Modified.
  TCodeSnippet* AddPredefined(StringView name, StringView code);
  // A new unnamed custom snippet (starting with the code of source, for
  // Duplicate), handed to its editor; kept when the edit is accepted,
  // else freed (nullptr).
  TCodeSnippet* AddNew();
  TCodeSnippet* Duplicate(const TCodeSnippet& source);
  // Opens the snippet's editor; true when accepted (a change of the type
  // then).
  bool EditSnippet(TCodeSnippet& snippet);
  // ValidateName, then the new name.
  void RenameSnippet(TCodeSnippet& snippet, StringView newName);
  // Frees the snippet; nothing when it is not one of this type's.
  void DeleteSnippet(TCodeSnippet* snippet);
  // EListError for an index outside 0 .. count-1.
  void MoveSnippet(int fromIndex, int toIndex);

  // Refills the bound combos and tells the store's observers.
  void Changed();

 private:
  friend class TCodeSnippetStore;
  friend class TBackgroundSnippet;
  TCodeSnippet* Append(std::unique_ptr<TCodeSnippet> snippet);
  // Refills the combos and tells the observers; a user's change also marks
  // the store modified.
  void Notify(bool userChange);
  // Merges a "snippet-type" element of a file (see the top of this header).
  void Merge(const TXMLElement& element);
  TCodeSnippet* AddEdited(std::unique_ptr<TCodeSnippet> snippet);

  TCodeSnippetStore* store_;
  std::uint8_t language_;
  std::vector<String> macroNames_;
  String name_;
  std::vector<std::unique_ptr<TCodeSnippet>> snippets_;
};

// ---- combo boxes ---------------------------------------------------------------------

// What the snippet binding needs of a combo box; the widget side implements
// it (a TComboBox adapter or a combo class deriving from it). Indexes are
// 0-based, -1 is no selection. Setting ItemIndex from code may fire OnChange
// or not: the binding copes with both.
class TSnippetCombo {
 public:
  TSnippetCombo() = default;
  // Tells the destruction watchers (with this object, whose derived part is
  // gone already: watchers only compare the address).
  virtual ~TSnippetCombo();
  TSnippetCombo(const TSnippetCombo&) = delete;
  TSnippetCombo& operator=(const TSnippetCombo&) = delete;

  virtual void SetItems(const std::vector<String>& items) = 0;
  virtual int ItemCount() const = 0;
  virtual String Item(int index) const = 0;
  virtual int ItemIndex() const = 0;
  virtual void SetItemIndex(int index) = 0;
  // Makes the combo a drop-down list (no free text) showing count items.
  virtual void SetDropDownList(int count) = 0;

  // The combo's change event, fired when the user picks an item; the
  // binding sets it and clears it when it lets the combo go.
  std::function<void()> OnChange;

  using TDestroyWatcher = std::function<void(TSnippetCombo& combo)>;
  int WatchDestruction(TDestroyWatcher watcher);
  void UnwatchDestruction(int id);

 private:
  std::vector<std::pair<int, TDestroyWatcher>> watchers_;
  int nextWatcher_ = 1;
};

// ---- the store of one language --------------------------------------------------------

using TSnippetTypeObserver = std::function<void(TCodeSnippetType& type)>;

class TCodeSnippetStore {
 public:
  explicit TCodeSnippetStore(std::uint8_t language);
  // Lets every bound combo go.
  ~TCodeSnippetStore();
  TCodeSnippetStore(const TCodeSnippetStore&) = delete;
  TCodeSnippetStore& operator=(const TCodeSnippetStore&) = delete;

  // 1 Pascal, 2 C#.
  std::uint8_t Language() const { return language_; }

  // A new type of this language, appended; a type of that name (ignoring
  // case) is answered as it is. Entries of the file kept for an unknown
  // type of that name are merged into the new type.
  TCodeSnippetType* AddSnippetType(StringView name);
  bool HasSnippetType(StringView name) const { return FindSnippetType(name) != nullptr; }
  bool IndexOfSnippetType(StringView name, int& index) const;
  TCodeSnippetType* FindSnippetType(StringView name) const;
  int SnippetTypeCount() const { return static_cast<int>(types_.size()); }
  // EListError outside 0 .. count-1.
  TCodeSnippetType* SnippetTypes(int index) const;

  TCodeSnippet* FindSnippet(StringView typeName, StringView name) const;
  // EQoToolsException "Code snippet %s :: %s not found" when missing.
  void GetSnippetCode(StringView typeName, StringView name, String& code) const;
  // Clears names, then the type's snippet names in order (none for a type
  // the store does not have).
  void GetSnippetNames(StringView typeName, TStrings& names) const;

  // "<per-user data folder>PascalCodeSnippets.xml" or "...CSharpCodeSnippets.xml".
  String FileName() const;
  // LoadFromFile(FileName()) when the file exists and the store has a type.
  void LoadIfPresent();
  // Merges a snippet file into the registered types (see the top).
  void LoadFromFile(const String& path);
  // Writes the file (when the store has a type) through a temporary file,
  // only when its bytes differ from the file's.
  void Save();
  // The store as a document, and the same as a file at any path.
  void WriteDocument(TXMLDocument& document) const;
  void SaveToFile(const String& path) const;
  // True after a change since the last load or save.
  bool Modified() const { return modified_; }
  // True while the store's own file is damaged (see the top).
  bool FileDamaged() const { return damaged_; }

  // Observers of every change of a type; Subscribe answers the id to
  // Unsubscribe with. An observer may unsubscribe (itself or another) while
  // being called.
  int Subscribe(TSnippetTypeObserver observer);
  void Unsubscribe(int id);

  // ---- combo binding
  // Binds the combo to the type when the store has the type and the combo
  // is not bound yet: watches it for destruction, makes it a drop-down list
  // of 20 items and fills it.
  void AttachCombo(StringView typeName, TSnippetCombo& combo);
  // Lets a bound combo go (also done when the combo is destroyed).
  void DetachCombo(TSnippetCombo& combo);
  bool IsComboBound(const TSnippetCombo& combo) const;
  // The items «none», the type's snippet names, «edit snippets...»; selects
  // «none»; hooks the change event when the combo is bound here.
  void FillSnippetCombo(StringView typeName, TSnippetCombo& combo);
  // Refills a bound combo, keeping its selected snippet by name.
  void RefillCombo(TSnippetCombo& combo);
  // The selected snippet's name; "" for «none», «edit snippets...» and no
  // selection.
  static void GetSnippetComboText(const TSnippetCombo& combo, String& name);
  // Fills an empty combo first (from this store when it is bound here, else
  // through the global stores' RefreshCombo), then selects the snippet of
  // that name, else «none».
  void SetSnippetComboText(TSnippetCombo& combo, StringView name);

 private:
  friend class TCodeSnippetType;
  struct Binding {
    String typeName;
    TSnippetCombo* combo;
    int watchId;
  };

  // Called by TCodeSnippetType::Changed.
  void TypeChanged(TCodeSnippetType& type, bool userChange);
  void ComboChanged(TSnippetCombo& combo);
  const Binding* FindBinding(const TSnippetCombo& combo) const;
  void MergeDocument(const TXMLDocument& document, const String& path);

  std::vector<Binding> bindings_;
  std::uint8_t language_;
  std::vector<std::unique_ptr<TCodeSnippetType>> types_;
  // "snippet-type" elements of the file that no registered type took.
  std::vector<std::unique_ptr<TXMLElement>> unknownTypes_;
  std::vector<std::pair<int, TSnippetTypeObserver>> observers_;
  int nextObserver_ = 1;
  bool modified_ = false;
  bool damaged_ = false;
};

// ---- the stores of all languages --------------------------------------------------------

class TCodeSnippetStores {
 public:
  TCodeSnippetStores() = default;
  TCodeSnippetStores(const TCodeSnippetStores&) = delete;
  TCodeSnippetStores& operator=(const TCodeSnippetStores&) = delete;

  // The store of the language kind (0 counts as Pascal), created empty on
  // first request. EQoToolsException for a kind other than 0, 1 and 2.
  TCodeSnippetStore& StoreFor(std::uint8_t language);
  // The store when it was created, else nullptr.
  TCodeSnippetStore* ExistingStore(std::uint8_t language) const;
  // Refills the combo from whichever existing store has it bound.
  void RefreshCombo(TSnippetCombo& combo);
  // LoadIfPresent of the Pascal and the C# store (after the settings are
  // loaded), Save of every existing store (when the settings are saved).
  void LoadAll();
  void SaveAll();

 private:
  std::array<std::unique_ptr<TCodeSnippetStore>, 3> stores_;
};

// The process's stores: created by InitCodeSnippets, freed by
// DoneCodeSnippets; nullptr outside.
TCodeSnippetStores* CodeSnippetStores();
void InitCodeSnippets();
void DoneCodeSnippets();

// ---- background snippets ---------------------------------------------------------------

// A temporary predefined snippet offered in the combos of a type while a
// dialog shows generated code. Shared: the snippet goes when the last
// holder lets go.
class IBackgroundSnippet {
 public:
  virtual ~IBackgroundSnippet() = default;
  // The unique name the snippet got.
  virtual String GetName() const = 0;
  // Replaces the code (trailing blanks and line breaks removed) without
  // refilling the combos.
  virtual void SetCode(StringView code) = 0;
};

// Adds the snippet to the type of the language's global store (the type is
// added when missing): named baseName, or "baseName (1)", "(2)" ... while the
// name is taken, with the code less its trailing blanks and line breaks.
// Freeing it deletes the snippet (when the store still exists). Raises
// EInvalidOperation without global stores.
class TBackgroundSnippet : public IBackgroundSnippet {
 public:
  TBackgroundSnippet(std::uint8_t language, StringView typeName, StringView baseName, StringView code);
  ~TBackgroundSnippet() override;
  TBackgroundSnippet(const TBackgroundSnippet&) = delete;
  TBackgroundSnippet& operator=(const TBackgroundSnippet&) = delete;

  String GetName() const override { return name_; }
  void SetCode(StringView code) override;
  const String& BaseName() const { return baseName_; }
  std::uint8_t Language() const { return language_; }
  const String& TypeName() const { return typeName_; }

 private:
  TCodeSnippet* Find() const;

  String baseName_;
  std::uint8_t language_;
  String name_;
  String typeName_;
};

std::shared_ptr<IBackgroundSnippet> CreateBackgroundSnippet(std::uint8_t language, StringView typeName,
                                                            StringView baseName, StringView code);

}  // namespace qor
