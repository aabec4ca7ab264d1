// Predefined data types and type names.
//
// The code model and the entity editors speak of types either as free text
// (a type name as written) or as a predefined TDataType known by name in both
// languages. This unit holds:
//   - TDataType with its Pascal name, C# name and short code, the mapping
//     between names and types, and the code used in parameter signature keys;
//   - the checks used when a member is published or automated;
//   - the type-preset hook through which the entity editors' type presets
//     rename Pascal types (TTypePresetStore installs it while it exists);
//   - the per-language history lists of type names and variable lookups
//     (kept here in memory; the history manager that persists them loads and
//     reads them through the Set/Get routines below);
//   - the Hungarian-prefix lookup: the user-editable file
//     "HungarianTypeLookup.txt" in the shared data folder, mapping
//     identifier prefixes (such as "s" or "i") to type names, so that an
//     editor can propose a type from a name.
//
// Everything here is thread-safe: the names, the checks and the lookups may
// be used from the background parser while the main thread reloads the
// lookup file or installs a preset store.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "codemodel/base/SourceLanguageKind.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

// ---- the predefined data types ---------------------------------------------------

enum class TDataType : std::uint8_t {
  dtInteger,
  dtShortInt,
  dtSmallInt,
  dtLongInt,
  dtByte,
  dtInt64,
  dtWord,
  dtLongWord,
  dtCardinal,
  dtBoolean,
  dtByteBool,
  dtWordBool,
  dtLongBool,
  dtExtended,
  dtSingle,
  dtDouble,
  dtComp,
  dtCurrency,
  dtReal,
  dtReal48,
  dtString,
  dtShortString,
  dtAnsiString,
  dtChar,
  dtAnsiChar,
  dtWideChar,
  dtPChar,
  dtPAnsiChar,
  dtPWideChar,
  dtPString,
  dtPointer,
  _dtClass,
  dtVariant,
  dtOLEVariant,
  dtUser,
  dtVoid,
};

inline constexpr int kDataTypeCount = 36;

// The name shown for dtUser in both languages.
inline constexpr const Char* kUserDefinedTypeName = u"User defined";
// CheckPublishable / CheckAutomatable messages; the first argument of the
// publishing message is kPublishingFieldsWord plus a blank for a field.
inline constexpr const Char* kPublishingNotAllowed = u"Publishing %s of type %s is not allowed";
inline constexpr const Char* kPublishingFieldsWord = u"fields";
inline constexpr const Char* kAutomationNotAllowed = u"Automation of type %s is not allowed";

// The Pascal name: dtUser gives "User defined", dtVoid an empty text. For
// every other type the type-preset hook, when set, may replace the name.
// A value outside the enumeration gives an empty text.
String PascalDataTypeName(TDataType dataType);
// The C# name: dtUser gives "User defined", dtVoid "void".
String CSharpDataTypeName(TDataType dataType);
// The C# name for lanCSharp, else the Pascal name.
String DataTypeName(TSourceLanguageKind language, TDataType dataType);

// Empty gives dtVoid; 3 characters or fewer give dtUser; otherwise the type
// whose Pascal table name equals name ignoring case (never _dtClass, so
// "Class" is dtUser), dtUser when none. Presets play no part here.
TDataType PascalDataTypeOf(StringView name);
// Empty gives dtVoid; 2 characters or fewer give dtUser; otherwise the type
// whose C# name equals name exactly (never _dtClass), dtUser when none.
TDataType CSharpDataTypeOf(StringView name);
// The C# rule for lanCSharp, else the Pascal rule.
TDataType DataTypeOf(TSourceLanguageKind language, StringView name);

// The short code of a data type ("I", "I16", ...); for dtUser "U" alone and
// for dtVoid an empty text. These codes are keys only.
String DataTypeCodeOf(TDataType dataType);
// The code of DataTypeOf(language, name); for dtUser "U" followed by the
// name exactly as passed in.
String DataTypeCode(TSourceLanguageKind language, StringView name);

// A field (isField) may only be of dtUser; anything else may be of every type
// but dtReal48, dtPointer and _dtClass. A refusal raises EQoToolsException
// "Publishing %s of type %s is not allowed" ("fields " or "", Pascal name).
void CheckPublishable(bool isField, TDataType dataType);
// Allowed are dtInteger, dtSmallInt, dtLongInt, dtByte, dtWordBool, dtSingle,
// dtDouble, dtCurrency, dtReal, dtAnsiString, dtVariant, dtOLEVariant, dtUser
// and dtVoid; any other raises EQoToolsException
// "Automation of type %s is not allowed" (Pascal name).
void CheckAutomatable(TDataType dataType);

// ---- the type-preset hook -----------------------------------------------------------

class TTypePresetStore;

// Called with the store that installed it, the data type and its standard
// Pascal name; answers the name to use. The hook runs under the hook's lock:
// it must not call PascalDataTypeName or change the hook.
using TTypePresetHook = String (*)(const TTypePresetStore& store, TDataType dataType, const String& standardName);

// Installs the process-wide hook for store (replacing any other); a null
// store or hook clears it.
void SetTypePresetHook(const TTypePresetStore* store, TTypePresetHook hook);
// Clears the hook when store is the one that installed it (a store that was
// replaced by a later one leaves the later one's hook in place). Waits for
// calls of the hook in progress, so the store may be freed afterwards.
void ClearTypePresetHook(const TTypePresetStore* store);
bool TypePresetHookSet();

// The user's preset names for data types. While it exists it is the
// type-preset hook: its constructor installs it and its destructor removes
// it. Not copyable.
class TTypePresetStore {
 public:
  TTypePresetStore();
  ~TTypePresetStore();
  TTypePresetStore(const TTypePresetStore&) = delete;
  TTypePresetStore& operator=(const TTypePresetStore&) = delete;

  // An empty name removes the preset; values outside the enumeration are
  // ignored.
  void SetPreset(TDataType dataType, String name);
  // The preset name, empty when none is set.
  String Preset(TDataType dataType) const;
  void ClearPresets();
  // The preset name when one is set, else standardName unchanged.
  String PresetName(TDataType dataType, const String& standardName) const;

 private:
  mutable std::mutex mutex_;
  std::array<String, kDataTypeCount> presets_;
};

// ---- history lists --------------------------------------------------------------------

inline constexpr int kMaxTypeNamesHistory = 128;
inline constexpr int kMaxVarLookupHistory = 200;

// The keys under which the history manager stores the lists:
// "PascalTypeNames" / "CSharpTypeNames" and "PascalVarLookup" /
// "CSharpVarLookup" (lanCSharp gives the C# key, any other value Pascal).
String TypeNamesHistoryKey(TSourceLanguageKind language);
String VarLookupHistoryKey(TSourceLanguageKind language);

// Snapshots of the lists, most recent first. Variable lookups are
// "name=value" entries.
std::vector<String> TypeNamesHistory(TSourceLanguageKind language);
std::vector<String> VarLookupHistory(TSourceLanguageKind language);
// Moves the name to the top of the language's type-name list, or inserts it
// there; at most kMaxTypeNamesHistory entries are kept (the oldest go).
// Names compare with the language's case rule (Pascal ignores case, C# does
// not); an empty name is ignored.
void AddTypeNameHistory(const String& name, TSourceLanguageKind language);
// The same with a name=value entry, keyed by name, at most
// kMaxVarLookupHistory entries.
void AddVarLookupHistory(const String& name, const String& value, TSourceLanguageKind language);
// Replace a list as a whole (the history manager's load), cut to the
// maximum.
void SetTypeNamesHistory(TSourceLanguageKind language, std::vector<String> names);
void SetVarLookupHistory(TSourceLanguageKind language, std::vector<String> entries);

// ---- the Hungarian-prefix lookup --------------------------------------------------

inline constexpr const Char* kHungarianLookupFile = u"HungarianTypeLookup.txt";
inline constexpr const Char* kParamsSectionSuffix = u".Params";
inline constexpr const Char* kReplacePrefixKey = u"ReplacePrefix";
inline constexpr const Char* kReplaceWithKey = u"ReplaceWith";
inline constexpr const Char* kDefaultReplaceWith = u"A";
inline constexpr const Char* kEditHungarianLookupMessage =
    u"Hungarian Type Prefixes should be defined like:\r\n"
    u"\r\n"
    u"\t[Object Pascal]\r\n"
    u"\tsz=PChar\r\n"
    u"\ts=String\r\n"
    u"\ti=Integer\r\n"
    u"\t[C#]\r\n"
    u"\ts=String\r\n"
    u"\r\n"
    u"Click OK after saving changes to reload type prefixes.";

// The entries of one language: lines "prefix=type name" in file order, plus
// the renaming rule used by a lookup with Replace.
class THungarianLookup : public TStringList {
 public:
  bool ReplacePrefix() const { return replacePrefix_; }
  void SetReplacePrefix(bool value) { replacePrefix_ = value; }
  const String& ReplaceWith() const { return replaceWith_; }
  void SetReplaceWith(String value) { replaceWith_ = std::move(value); }

  // The first entry (in order; entries without '=' are skipped) whose prefix
  // (the text before the first '=', without surrounding blanks) begins
  // ident, compared exactly, wins: typeName := the text after the '='
  // (trimmed). An empty prefix matches every identifier. With replace and
  // ReplacePrefix on, ident loses the prefix and gets ReplaceWith in front.
  // False, with ident and typeName unchanged, when no entry matches.
  [[nodiscard]] bool Lookup(String& ident, String& typeName, bool replace) const;
  // Empties the entries and resets ReplacePrefix (false) and ReplaceWith ("").
  void Reset();

 private:
  bool replacePrefix_ = false;
  String replaceWith_;
};

// SharedDataDir() + "HungarianTypeLookup.txt"; empty when there is no shared
// data folder (then no file is read or written).
String HungarianLookupFileName();
// At library start: writes the default file when none exists, then loads it.
// File errors leave the lookups empty; they never pass on.
void InitHungarianLookups();
// At library end: empties the lookups.
void FreeHungarianLookups();
// Writes the default file (ANSI): for Pascal, then C#, the section line, the
// ".Params" section with ReplacePrefix=False and ReplaceWith=A, and an empty
// line. File errors pass on.
void WriteDefaultHungarianLookup(const String& fileName);
// Empties the lookups and, when the file exists, reads its entries (with
// byte-order-mark detection) and the ".Params" values. A ".Params" value
// that is missing (or, for ReplacePrefix, empty) is written to the file with
// the lookup's current value ("A" for ReplaceWith); the file is written only
// then, so a complete file, comments included, is left as it is. A
// ReplacePrefix text that is no Boolean keeps the current value. The new
// entries and settings replace the old ones in one step, so a lookup on
// another thread sees either the old or the new file. File errors of the
// reading pass on with the entries emptied; an error writing the completed
// file passes on after the lookups are replaced.
void LoadHungarianLookup(const String& fileName);

// The opener EditHungarianLookup uses (by default ShellOpen). Installs
// handler (an empty one restores the default) and answers the one it
// replaces.
TOpenFileHandler SetHungarianLookupOpenHandler(TOpenFileHandler handler);
// Opens the lookup file with the opener, then asks through AskUser
// (foundation/core/UserQuestions.h) in an information box (OK, Cancel) with
// kEditHungarianLookupMessage; OK reloads the file (the silent answer,
// Cancel, does not). The default
// file is written first when none exists. Nothing happens without a shared
// data folder. File errors of the reload pass on.
void EditHungarianLookup();

// Through the lookup of DefaultLanguageKind(language) (see
// THungarianLookup::Lookup); false for a language outside the enumeration.
bool HungarianLookup(TSourceLanguageKind language, String& ident, String& typeName, bool replace);
// The same without renaming: ident is left as it is.
bool HungarianTypeOf(TSourceLanguageKind language, const String& ident, String& typeName);
// A copy of the entries and settings of a language's lookup.
void GetHungarianLookup(TSourceLanguageKind language, THungarianLookup& into);

}  // namespace qor
