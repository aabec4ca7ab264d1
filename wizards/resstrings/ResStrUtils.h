// The resource-string engine: finds the hard-coded string literals of Pascal
// source, builds an identifier for each from its text, replaces literals by
// their identifiers or marks their lines with a comment, and finds where in a
// unit the matching resourcestring or const declarations go.
//
// Settings. One options object per process, ResStrOptions(), created by
// InitResStrUtils at start-up and freed by DoneResStrUtils; every routine
// below reads its settings from the options object it is given, which is the
// process-wide one unless the caller passes another. The options own the scan
// filter (two regular expressions, compiled with the modifiers i and x) and
// the character map read from the section [ResStrWizardCharMap] of
// "SharedSettings.ini" in the shared data folder. Both objects load from and
// save to one registry key (the caller opens it), the options' 15 properties
// first, then the filter's 6, each a string value named after the property.
//
// Character rules. The engine serves two text variants, chosen once per
// options object by its character policy:
//   Unicode  (the add-in): identifier characters are 0-9, "_" and every
//            Unicode letter; the first character of a word is upper-cased by
//            the Unicode mapping.
//   Ansi8    (QorStrScan): text is 8-bit Windows-1252; identifier characters
//            are A-Z, a-z, 0-9, "_" and the codes 192 to 255; only a-z is
//            upper-cased; character-map keys the code page cannot hold are
//            skipped, and so are mappings whose replacement it cannot hold.
//            A text read from UTF-8 or UTF-16 keeps the characters the code
//            page cannot hold (Cyrillic, Japanese, ...), and each of them is
//            one identifier character (a surrogate pair too), as its lead
//            byte is when the same file is read as 8-bit bytes: the counts
//            do not depend on a byte-order mark.
// Either way a character is looked up in the character map only when it is no
// identifier character (so a mapping for a letter never applies), and
// literals are compared exactly as written.
//
// Identifiers that the engine builds are valid Pascal identifiers: one that
// would start with a digit or be a reserved word (possible with an empty
// prefix, or "S" + "et" = "SEt") gets a "_" in front. The reserved words are
// those of the Pascal language object (SourceLanguage.h) once they are
// filled, else the standard words of Object Pascal (IdentValidators.h). The
// prefixes and separators a setter accepts follow the code model's Pascal
// identifier rule in the current Delphi mode (no Unicode letters and no "&"
// escape in the Delphi 7 mode) with those reserved words.
//
// Section finders answer an explicit "no place" (with the reason) for a text
// where declarations cannot go: a program or library searched for an
// interface part, a unit without "interface", or a text with neither a unit
// part, a program or library header nor a uses clause. RequirePlace turns
// that into EQoToolsException before the caller changes anything.
//
// Threads. Everything runs on the calling thread. The live metrics read the
// scan filter on the parser thread under the process-wide shared lock, so
// LoadFromRegistry sets the filter's properties inside that lock; the
// character map is an immutable snapshot that is replaced as a whole, so a
// reader keeps the map it started with while the main thread reloads it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/core/QoExceptions.h"
#include "foundation/forms/Editable.h"
#include "foundation/stores/ObjectAccess.h"
#include "platform/os/Registry.h"
#include "platform/os/ShellOpen.h"
#include "platform/regex/Regex.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/Persistent.h"
#include "platform/rtl/classes/TypInfo.h"
#include "platform/rtl/text/String.h"

namespace qor {

// ---- enumerations (names and order are stored in the registry) -------------------

enum TSectionType : std::uint8_t { stResourceString, stConst, stUnlocalized, stCustomMark };
enum TIdentifierScope : std::uint8_t { risModuleInterface, risModuleImplementation, risLocal, risFile };
// A set of scopes: bit n for scope n.
using TIdentifierScopes = std::uint8_t;
enum TResStrIdentifierCase : std::uint8_t { icMixedcase, icUppercase, icLowercase };

constexpr TIdentifierScopes ScopeBit(TIdentifierScope s) { return static_cast<TIdentifierScopes>(1u << s); }

inline constexpr StringView kSectionTypeNames[] = {u"stResourceString", u"stConst", u"stUnlocalized", u"stCustomMark"};
inline constexpr StringView kIdentifierScopeNames[] = {u"risModuleInterface", u"risModuleImplementation", u"risLocal",
                                                       u"risFile"};
inline constexpr StringView kResStrIdentifierCaseNames[] = {u"icMixedcase", u"icUppercase", u"icLowercase"};
inline constexpr TTypeInfo TypeInfoTSectionType = EnumTypeInfo(u"TSectionType", kSectionTypeNames);
inline constexpr TTypeInfo TypeInfoTIdentifierScope = EnumTypeInfo(u"TIdentifierScope", kIdentifierScopeNames);
inline constexpr TTypeInfo TypeInfoTResStrIdentifierCase =
    EnumTypeInfo(u"TResStrIdentifierCase", kResStrIdentifierCaseNames);

enum class TResStrCharPolicy : std::uint8_t { Unicode, Ansi8 };

// ---- texts and names -------------------------------------------------------------

// The settings key below the settings base key.
inline constexpr const Char* kResStrWizardKey = u"\\ResStrWizard";
inline constexpr const Char* kCharMapFileName = u"SharedSettings.ini";
inline constexpr const Char* kCharMapSection = u"ResStrWizardCharMap";
inline constexpr const Char* kDefaultUnlocalizedComment = u" // do not localize";
inline constexpr const Char* kDefaultCustomMarkComment = u" // TODO : check string";
inline constexpr const Char* kDefaultLineFilter =
    u"assert| #skip strings in assertions\r\n//[\\s]*do\\snot\\slocalize # skip tagged lines";
inline constexpr const Char* kEditCharMapMessage =
    u"The Qor resourcestring wizard allows defining\r"
    u"a character map for special characters.\r"
    u"This map is stored in SharedSettings.ini\r"
    u"Do you want to edit that file now?\r"
    u"After saving click \"Reload Char Map\".";
// The editor id of the convert strings dialog.
inline constexpr std::uint16_t kStringIdentTypesEditorId = 127;

// The reasons of "no place" (EQoToolsException messages).
inline constexpr const Char* kNoUnitHeader =
    u"Cannot place the declarations in an interface part: the module is not a unit";
inline constexpr const Char* kNoInterfacePart =
    u"Cannot place the declarations in an interface part: the unit has no \"interface\"";
inline constexpr const Char* kNoDeclarationPlace =
    u"Cannot place the declarations: the module has no implementation part, no program or library header "
    u"and no uses clause";

// ---- the character map -----------------------------------------------------------

struct TCharMapping {
  Char ch = 0;
  String replacement;  // never empty
};

// An immutable character map: the mappings in file order; the first mapping
// of a character wins.
class TCharMap {
 public:
  TCharMap() = default;
  explicit TCharMap(std::vector<TCharMapping> mappings);

  const std::vector<TCharMapping>& Mappings() const { return mappings_; }
  int Count() const { return static_cast<int>(mappings_.size()); }
  // The replacement of the first mapping of c, or nullptr.
  const String* Find(Char c) const;

 private:
  std::vector<TCharMapping> mappings_;
  std::vector<std::int32_t> low_;                // c < 256: index + 1, 0 for none
  std::unordered_map<Char, std::int32_t> high_;  // c >= 256: index
};

// The default mappings (58 accented letters), in the order they are written.
const std::vector<TCharMapping>& DefaultCharMappings();

class TResStrOptions;

// ---- the scan filter -------------------------------------------------------------

class TStringScanFilter : public TPersistent, public IPublished {
  QOR_PERSISTENT_CLASS(TStringScanFilter)

 public:
  // owner: the options whose character rules and map CountIdentChars uses
  // (nullptr: the process-wide options).
  explicit TStringScanFilter(const TResStrOptions* owner = nullptr);
  TStringScanFilter(const TStringScanFilter&) = delete;
  TStringScanFilter& operator=(const TStringScanFilter&) = delete;
  ~TStringScanFilter() override;

  const TClassInfo& PublishedClassInfo() const override;

  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool value);
  // The expression texts (kept also when they failed to compile).
  const String& LineFilter() const { return lineExpr_.Expression(); }
  // A value that is empty after trimming is ignored. An expression that does
  // not compile is reported through the application exception handler; it is
  // kept and matches nothing.
  void SetLineFilter(const String& value);
  int MinStringLength() const { return minStringLength_; }
  void SetMinStringLength(int value);  // clamped to 1..9
  const String& StringFilter() const { return stringExpr_.Expression(); }
  void SetStringFilter(const String& value);
  bool UseLineFilter() const { return useLineFilter_; }
  void SetUseLineFilter(bool value);
  bool UseStringFilter() const { return useStringFilter_; }
  void SetUseStringFilter(bool value);

  const TRegExpr& LineExpr() const { return lineExpr_; }
  const TRegExpr& StringExpr() const { return stringExpr_; }

  // UseLineFilter is on and the line expression matches somewhere in the line.
  bool IsLineFiltered(StringView lineText) const;
  // CountIdentChars(literal) is below MinStringLength, or UseStringFilter is
  // on and the string expression matches somewhere in the literal as written.
  bool IsStringFiltered(StringView literalText) const;

  // From another filter: every property through its setter; other sources
  // go to the base.
  void Assign(const TPersistent& source) override;
  // From another filter without reporting or firing OnChange, for copies
  // made away from the main thread: an expression that does not compile was
  // reported where it was set, and matches nothing here. The expressions
  // are compiled again only when their text or the case rule changed.
  void CopyQuietly(const TStringScanFilter& other);

  // Fired after every real change of one of the six properties.
  TNotifyEvent OnChange;

 private:
  void Changed();
  TRegExprModifiers ExprModifiers() const;
  void SetExpr(TRegExpr& expr, const String& value);
  const TResStrOptions& Options() const;

  const TResStrOptions* owner_;
  bool caseSensitive_ = false;
  int minStringLength_ = 2;
  bool useLineFilter_ = true;
  bool useStringFilter_ = false;
  TRegExpr lineExpr_;
  TRegExpr stringExpr_;
};

// ---- the options -----------------------------------------------------------------

class TResStrOptions : public TPersistent, public IPublished {
  QOR_PERSISTENT_CLASS(TResStrOptions)

 public:
  // Sets the defaults. With useCharMapFile the default character map is
  // written into "SharedSettings.ini" when its section holds no names (a
  // failing write is ignored), and the map is loaded from the file (a file
  // that exists but cannot be read raises).
  explicit TResStrOptions(TResStrCharPolicy policy = TResStrCharPolicy::Unicode, bool useCharMapFile = true);
  TResStrOptions(const TResStrOptions&) = delete;
  TResStrOptions& operator=(const TResStrOptions&) = delete;
  ~TResStrOptions() override;

  const TClassInfo& PublishedClassInfo() const override;

  TResStrCharPolicy CharPolicy() const { return policy_; }

  // ---- published settings
  TSectionType DefaultConversion() const { return defaultConversion_; }
  void SetDefaultConversion(TSectionType value) { defaultConversion_ = value; }
  const String& IdentPrefix() const { return identPrefix_; }
  void SetIdentPrefix(const String& value);  // a non-empty invalid identifier is ignored
  const String& ModuleConcatStr() const { return moduleConcatStr_; }
  void SetModuleConcatStr(const String& value);  // empty, or "a" + value a valid identifier
  bool PrefixModuleName() const { return prefixModuleName_; }
  void SetPrefixModuleName(bool value) { prefixModuleName_ = value; }
  int MaxIdentLength() const { return maxIdentLength_; }
  void SetMaxIdentLength(int value);  // clamped to 12..512
  const String& ConstPrefix() const { return constPrefix_; }
  void SetConstPrefix(const String& value);  // as IdentPrefix
  bool MarkSection() const { return markSection_; }
  void SetMarkSection(bool value) { markSection_ = value; }
  const String& UnlocalizedComment() const { return unlocalizedComment_; }
  void SetUnlocalizedComment(const String& value) { unlocalizedComment_ = value; }
  const String& CustomMarkComment() const { return customMarkComment_; }
  void SetCustomMarkComment(const String& value) { customMarkComment_ = value; }
  const String& DefaultStringFile() const { return defaultStringFile_; }
  void SetDefaultStringFile(const String& value) { defaultStringFile_ = value; }
  TIdentifierScope DefaultStringScope() const { return defaultStringScope_; }
  void SetDefaultStringScope(TIdentifierScope value);  // risLocal and above 3 become risModuleInterface
  int ScrollOffset() const { return scrollOffset_; }
  void SetScrollOffset(int value);  // clamped to 0..20
  TResStrIdentifierCase IdentCase() const { return identCase_; }
  void SetIdentCase(TResStrIdentifierCase value) { identCase_ = value; }
  const String& WordConcatStr() const { return wordConcatStr_; }
  void SetWordConcatStr(const String& value);  // as ModuleConcatStr
  int WrapWidth() const { return wrapWidth_; }
  void SetWrapWidth(int value);  // below 24 becomes 24

  // ---- transient
  // The module being converted ("." replaced by "_"); set and cleared by
  // the wizards around each identifier build.
  const String& ModuleName() const { return moduleName_; }
  void SetModuleName(const String& value) { moduleName_ = value; }

  TStringScanFilter& Filter() { return *filter_; }
  const TStringScanFilter& Filter() const { return *filter_; }

  // ---- character map
  // The current snapshot (never nullptr).
  std::shared_ptr<const TCharMap> CharMap() const;
  // Replaces the map as a whole: a new immutable snapshot is published, and
  // readers that hold the old one keep it until they are done. In the Ansi8
  // policy, mappings whose key or replacement the code page cannot hold are
  // skipped.
  void SetCharMap(std::vector<TCharMapping> mappings);
  // The first mapping of c; true when one exists (its text is never empty).
  bool LookupCharMap(Char c, String& text) const;
  // The full path of "SharedSettings.ini" ("" when there is no shared folder).
  String CharMapFileName() const;
  // Reads the map from the file (an empty map when the file is missing).
  void LoadCharMap();
  // Writes the defaults when the section holds no names, and saves.
  void WriteDefaultCharMap();
  // Asks through AskUser (foundation/core/UserQuestions.h; information box,
  // Yes/No, silently No) whether to edit the file; on Yes opens it
  // with the default program. The map is not reloaded.
  void EditCharMap();
  // The opener EditCharMap uses (default: ShellOpen).
  void SetOpenFileHandler(TOpenFileHandler handler) { openFile_ = std::move(handler); }

  // ---- registry (a key the caller opened)
  // onUnreadable gets every value a property cannot take (see
  // LoadPublishedPropsFromRegistry); the property keeps its value.
  void LoadFromRegistry(TRegistry& registry, const TUnreadableValueEvent& onUnreadable = {});
  void SaveToRegistry(TRegistry& registry) const;

 private:
  TResStrCharPolicy policy_;
  TSectionType defaultConversion_ = stResourceString;
  String identPrefix_ = u"S";
  String moduleConcatStr_ = u"_";
  bool prefixModuleName_ = false;
  int maxIdentLength_ = 32;
  String constPrefix_ = u"S";
  bool markSection_ = true;
  String unlocalizedComment_ = kDefaultUnlocalizedComment;
  String customMarkComment_ = kDefaultCustomMarkComment;
  String defaultStringFile_;
  TIdentifierScope defaultStringScope_ = risModuleImplementation;
  int scrollOffset_ = 2;
  TResStrIdentifierCase identCase_ = icMixedcase;
  String wordConcatStr_;
  int wrapWidth_ = 256;
  String moduleName_;
  std::unique_ptr<TStringScanFilter> filter_;
  mutable std::mutex charMapLock_;
  std::shared_ptr<const TCharMap> charMap_;
  TOpenFileHandler openFile_;
};

// ---- the process-wide options -----------------------------------------------------

// Creates the options when none exist (nothing otherwise), writing and
// loading the character map; DoneResStrUtils frees them.
void InitResStrUtils(TResStrCharPolicy policy = TResStrCharPolicy::Unicode);
void DoneResStrUtils();
// nullptr before InitResStrUtils and after DoneResStrUtils.
TResStrOptions* ResStrOptions();
// The process-wide options; EInvalidOperation when there are none.
TResStrOptions& GlobalResStrOptions();

// ---- scanned literals --------------------------------------------------------------

// A malformed literal met by CollectStringTokens: the strict decoder's
// message ("Invalid string constant") and the 1-based line of the literal.
class EInvalidStringLiteral : public Exception {
 public:
  EInvalidStringLiteral(String message, int line) : Exception(std::move(message)), line_(line) {}
  const char* ClassName() const noexcept override { return "EInvalidStringLiteral"; }
  int Line() const noexcept { return line_; }

 private:
  int line_;
};

struct TStringTokenData {
  TSectionType Kind = stResourceString;
  String Ident;
  int Line = 0;  // 0-based line of the first occurrence
  String Text;   // the literal as written: the key of the entry
  int Count = 1;
};

// The literals of one scan, in order of first occurrence; owns its entries.
class TStringTokenList : public TObject {
 public:
  TStringTokenList() = default;
  TStringTokenList(const TStringTokenList&) = delete;
  TStringTokenList& operator=(const TStringTokenList&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  TStringTokenData& Items(int index);
  const TStringTokenData& Items(int index) const;
  TStringTokenData& operator[](int index) { return Items(index); }
  const TStringTokenData& operator[](int index) const { return Items(index); }
  // Appends a new entry (no check for duplicates); answers it.
  TStringTokenData& Add(TStringTokenData data);
  void Delete(int index);
  void Clear();
  // The index of the entry whose Text equals text exactly, or -1.
  int IndexOfText(StringView text) const;

 private:
  std::vector<std::unique_ptr<TStringTokenData>> items_;
  mutable std::unordered_map<String, int> textIndex_;
  mutable bool indexValid_ = true;
};

// ---- the convert dialog's record ---------------------------------------------------

struct TResStrScopeData {
  std::uint8_t SectionType = stResourceString;  // stResourceString or stConst
  std::uint8_t TokenKind = 0;                   // 4 literal, 6 number, 0 selected text
  String Text;
  String Ident;
  String FileName;
  TIdentifierScope Scope = risModuleInterface;
  TIdentifierScopes AllowedScopes = 0;
};

// Clears the record, then TokenKind, Text and Ident from the arguments,
// FileName from DefaultStringFile and Scope from DefaultStringScope.
void InitResStrScopeData(TResStrScopeData& data, std::uint8_t tokenKind, const String& text, const String& ident,
                         const TResStrOptions& options = GlobalResStrOptions());
// The scope when its bit is set in allowed, else the first of 0..3 whose bit
// is set, else the scope unchanged.
TIdentifierScope ConstrainScope(TIdentifierScope scope, TIdentifierScopes allowed);
// The section kind of a local declaration: 3 for stConst, 4 otherwise.
int LocalSectionKind(TSectionType sectionType);
// "resourcestring", "const", or "" for the two marking types.
String SectionKeyword(TSectionType sectionType);

// ---- identifiers -------------------------------------------------------------------

// A Pascal identifier by the rule the prefix and separator setters follow
// (the code model's rule in the current Delphi mode, no reserved word).
bool IsValidResStrIdent(const String& s);

// The identifier for a literal as written (see the header comment).
String BuildStringIdent(StringView literal, bool forConst, const TResStrOptions& options = GlobalResStrOptions());
// The characters of the decoded literal that BuildStringIdent keeps or maps.
int CountIdentChars(StringView literal, const TResStrOptions& options = GlobalResStrOptions());
// Every entry's Ident: its BuildStringIdent (for const when Kind is stConst),
// made unique within the list ignoring case by "_1", "_2" ... suffixes, in
// list order.
void BuildTokenIdentifiers(TStringTokenList& list, const TResStrOptions& options = GlobalResStrOptions());

// ---- scanning and converting --------------------------------------------------------

// Appends the literals of a Pascal text. Literals from "const" or
// "resourcestring" up to the next "begin" are skipped (const parameters
// included), and so are literals whose decoded text is shorter than
// MinStringLength, whose identifier has fewer than 2 characters, or that the
// line or string filter rejects. A malformed literal raises
// EInvalidStringLiteral. The line filter runs once per line that holds a
// literal, and the tests of a literal's text once per distinct text, so the
// time grows with the length of the text, however many literals share a line.
// The text is taken by value: a caller that needs it no more moves it in, and
// the scan reads it without a copy.
void CollectStringTokens(TStringTokenList& list, String sourceText,
                         const TResStrOptions& options = GlobalResStrOptions());
// Replaces the literals of entries of kind resourcestring or const by their
// Ident and appends the mark comments (custom first, then unlocalized) to
// the lines of the other entries; adds to the counts; true when anything
// changed. When a line was marked, the lines are joined with CR LF after each.
bool ConvertStringTokens(const TStringTokenList& list, String& sourceText, int& replacedCount, int& markedCount,
                         const TResStrOptions& options = GlobalResStrOptions());

// An entry with exactly this text counts one more occurrence; otherwise a
// new one (Line, Count 1, Kind DefaultConversion) is appended. Answers the
// entry.
TStringTokenData& AddStringToken(TStringTokenList& list, const String& text, int line,
                                 const TResStrOptions& options = GlobalResStrOptions());
[[nodiscard]] bool FindTokenByText(const TStringTokenList& list, StringView text, int& index);
// Identifiers compare ignoring case.
[[nodiscard]] bool FindTokenByIdent(const TStringTokenList& list, StringView ident, int& index);
int TotalOccurrences(const TStringTokenList& list);

// ---- the convert dialog ------------------------------------------------------------

// The list and the IDE editor (an opaque handle here: the engine does not
// depend on the IDE layer; may be empty), edited by the dialog registered
// for kStringIdentTypesEditorId. The dialog sets RescanRequested when the user changed
// the scan filter and asked for a new scan.
class TStringIdentTypesWrapper : public TEditable {
  QOR_PERSISTENT_CLASS(TStringIdentTypesWrapper)

 public:
  TStringIdentTypesWrapper(TStringTokenList& list, std::shared_ptr<void> editor)
      : list_(&list), editor_(std::move(editor)) {}
  std::uint16_t EditorId() const override { return kStringIdentTypesEditorId; }

  TStringTokenList& List() const { return *list_; }
  const std::shared_ptr<void>& Editor() const { return editor_; }
  bool RescanRequested = false;

 private:
  TStringTokenList* list_;
  std::shared_ptr<void> editor_;
};

// Builds the identifiers and edits the list through the editor factory. A
// cancelled dialog aborts silently (EAbort). 1: rescan requested; 0: the list
// holds the user's decisions.
std::uint8_t EditStringTokens(TStringTokenList& list, std::shared_ptr<void> editor,
                              const TResStrOptions& options = GlobalResStrOptions());

// ---- where declarations go ------------------------------------------------------------

// A place for declarations: a 1-based line (line mode) or the 1-based text
// position just after the token (callers skip one CR and then one LF).
struct TSectionPlace {
  bool hasPlace = false;  // false: "no place", see reason
  bool found = false;     // an existing section of the wanted type
  int pos = 0;
  String reason;
};

// The interface part of a unit: an existing section of the type (found), else
// after the interface uses clause, else after "interface". No place for a
// text that does not begin with "unit" or "namespace", or has no "interface".
TSectionPlace FindInterfaceSectionPos(StringView sourceText, TSectionType sectionType, bool returnLine);
// After the last "implementation", "program" or "library": an existing
// section of the type before the first routine keyword (section keywords
// inside type declarations do not count), else after the uses clause that
// follows, else after the keyword; without one, after a uses clause; else no
// place.
TSectionPlace FindImplementationSectionPos(StringView sourceText, TSectionType sectionType, bool returnLine);
// The position of a place; EQoToolsException with the reason for no place.
int RequirePlace(const TSectionPlace& place);

// ---- Ansi8 text --------------------------------------------------------------------------

// The text as the 8-bit variant holds it: every character the code page
// lacks becomes "?".
String ToAnsiText(StringView text);

}  // namespace qor
