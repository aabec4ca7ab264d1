/*
 * Translates between built-in data types and their Pascal names, C# names and short codes, keeps
 * recently used type names and variable look-ups, and guesses a variable's type from the prefix of
 * its identifier. Names and codes come from one constant table indexed by the type's ordinal;
 * Pascal names then pass through a hook by which a live TTypePresetStore can substitute the user's
 * own spelling. The hook, the histories and the prefix lists are process-wide objects created on
 * first use, each with its own mutex. Prefix look-ups find nothing until InitHungarianLookups or
 * LoadHungarianLookup has filled the lists from the text file.
 */
#include "codemodel/base/DataTypes.h"

#include <array>
#include <cstddef>
#include <memory>
#include <shared_mutex>
#include <utility>

#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/ProductFolders.h"
#include "foundation/text/BufTextFile.h"
#include "foundation/text/TextStreams.h"
#include "foundation/text/Utf8IniFile.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// ---- the table -----------------------------------------------------------------------

struct DataTypeInfo {
  const Char* pascal;  // also the name PascalDataTypeOf looks for
  // Compared letter for letter by CSharpDataTypeOf. Several rows, such as Extended, repeat the
  // Pascal name here.
  const Char* csharp;
  // Short code returned by DataTypeCodeOf. The user-defined row and the Class row share "U", so a
  // code does not identify its row.
  const Char* code;
};

// In the order of TDataType. dtVoid's Pascal entry is only looked up: its
// name is empty.
constexpr DataTypeInfo kDataTypes[kDataTypeCount] = {
    {u"Integer", u"int", u"I"},
    {u"ShortInt", u"sbyte", u"I16"},
    {u"SmallInt", u"short", u"I8"},
    {u"LongInt", u"LongInt", u"I32"},
    {u"Byte", u"byte", u"B8"},
    {u"Int64", u"long", u"I64"},
    {u"Word", u"ushort", u"W"},
    {u"LongWord", u"uint", u"LW"},
    {u"Cardinal", u"ulong", u"CA"},
    {u"Boolean", u"bool", u"B"},
    {u"ByteBool", u"ByteBool", u"BB"},
    {u"WordBool", u"WordBool", u"WB"},
    {u"LongBool", u"LongBool", u"LB"},
    {u"Extended", u"Extended", u"E"},
    {u"Single", u"float", u"SF"},
    {u"Double", u"double", u"D"},
    {u"Comp", u"decimal", u"CO"},
    {u"Currency", u"Currency", u"CU"},
    {u"Real", u"Real", u"R"},
    {u"Real48", u"Real48", u"R48"},
    {u"string", u"string", u"S"},
    {u"ShortString", u"ShortString", u"SS"},
    {u"AnsiString", u"AnsiString", u"AS"},
    {u"Char", u"char", u"C"},
    {u"AnsiChar", u"AnsiChar", u"AC"},
    {u"WideChar", u"WideChar", u"WC"},
    {u"PChar", u"PChar", u"PC"},
    {u"PAnsiChar", u"PAnsiChar", u"PA"},
    {u"PWideChar", u"PWideChar", u"PW"},
    {u"PString", u"PString", u"PS"},
    {u"Pointer", u"pointer", u"P"},
    {u"Class", u"class", u"U"},
    {u"Variant", u"variant", u"V"},
    {u"OLEVariant", u"OLEVariant", u"OV"},
    {kUserDefinedTypeName, kUserDefinedTypeName, u"U"},
    {u"Void", u"void", u""},
};

// The Pascal names as views: a look-up compares their lengths before their
// letters.
constexpr std::array<StringView, kDataTypeCount> kPascalNames = [] {
  // Runs at compile time, so the length of each name is already known when PascalDataTypeOf
  // compares sizes.
  std::array<StringView, kDataTypeCount> names{};
  for (int i = 0; i < kDataTypeCount; ++i) names[i] = kDataTypes[i].pascal;
  return names;
}();

// Guards every table and preset index taken from a caller's value; only the upper bound is tested.
bool InRange(TDataType dataType) { return static_cast<int>(dataType) < kDataTypeCount; }

// The caller must have checked InRange first, since the index is not tested here.
const DataTypeInfo& Info(TDataType dataType) { return kDataTypes[static_cast<int>(dataType)]; }

// ---- the type-preset hook -----------------------------------------------------------------

struct PresetHook {
  // Look-ups take it shared and registration takes it exclusively, so name queries do not block
  // one another.
  std::shared_mutex mutex;
  // Not owned. The store and the hook are set together and cleared together, so neither is left
  // without the other.
  const TTypePresetStore* store = nullptr;
  TTypePresetHook hook = nullptr;
};

PresetHook& Hook() {
  static PresetHook hook;
  return hook;
}

// Gives the member call the shape of a hook function, so that the constructor of TTypePresetStore
// can register it.
String StorePresetName(const TTypePresetStore& store, TDataType dataType, const String& standardName) {
  return store.PresetName(dataType, standardName);
}

}  // namespace

// ---- names and types -------------------------------------------------------------------

String PascalDataTypeName(TDataType dataType) {
  // A void type has no written Pascal name, so its table entry is never returned;
  // CSharpDataTypeName does return "void".
  if (!InRange(dataType) || dataType == TDataType::dtVoid) return String();
  String name = Info(dataType).pascal;
  // The user-defined placeholder bypasses the hook, so a preset stored for dtUser has no effect
  // here.
  if (dataType == TDataType::dtUser) return name;
  PresetHook& hook = Hook();
  // The lock stays held while the hook runs, which keeps the store from being unregistered, and so
  // destroyed, in the middle of the call. The hook must therefore not set or clear the
  // registration, nor call this function again.
  std::shared_lock lock(hook.mutex);
  if (hook.store != nullptr && hook.hook != nullptr) return hook.hook(*hook.store, dataType, name);
  return name;
}

String CSharpDataTypeName(TDataType dataType) {
  if (!InRange(dataType)) return String();
  return Info(dataType).csharp;
}

// Every language other than C# takes the Pascal path, presets included; C# names come straight
// from the table.
String DataTypeName(TSourceLanguageKind language, TDataType dataType) {
  return language == TSourceLanguageKind::lanCSharp ? CSharpDataTypeName(dataType) : PascalDataTypeName(dataType);
}

// Ignores case and looks at the standard names only, so a preset spelling is not recognised unless
// it equals one of them. "INTEGER" gives dtInteger, "TFoo" gives dtUser and an empty name gives
// dtVoid.
TDataType PascalDataTypeOf(StringView name) {
  if (name.empty()) return TDataType::dtVoid;
  // The shortest built-in Pascal names, such as "Byte" and "Word", have four letters, so shorter
  // names skip the scan.
  if (name.size() <= 3) return TDataType::dtUser;
  for (int i = 0; i < kDataTypeCount; ++i) {
    const auto dataType = static_cast<TDataType>(i);
    const StringView candidate = kPascalNames[i];
    // The cheap length test comes first. The Class row is passed over, so the word "class" ends up
    // as dtUser.
    if (candidate.size() == name.size() && dataType != TDataType::_dtClass && SameText(name, candidate)) {
      return dataType;
    }
  }
  return TDataType::dtUser;
}

// Works like PascalDataTypeOf but respects case: "int" gives dtInteger while "Int" gives dtUser.
TDataType CSharpDataTypeOf(StringView name) {
  if (name.empty()) return TDataType::dtVoid;
  // The shortest C# name in the table is "int", with three letters.
  if (name.size() <= 2) return TDataType::dtUser;
  for (int i = 0; i < kDataTypeCount; ++i) {
    const auto dataType = static_cast<TDataType>(i);
    if (dataType != TDataType::_dtClass && name == kDataTypes[i].csharp) return dataType;
  }
  return TDataType::dtUser;
}

TDataType DataTypeOf(TSourceLanguageKind language, StringView name) {
  return language == TSourceLanguageKind::lanCSharp ? CSharpDataTypeOf(name) : PascalDataTypeOf(name);
}

String DataTypeCodeOf(TDataType dataType) {
  if (!InRange(dataType)) return String();
  return Info(dataType).code;
}

// A user type keeps its name in the code, so different user types get different codes: "TFoo"
// gives "UTFoo", while the Pascal name "Integer" gives just "I". An empty name counts as void and
// gives an empty code.
String DataTypeCode(TSourceLanguageKind language, StringView name) {
  const TDataType dataType = DataTypeOf(language, name);
  if (dataType == TDataType::dtUser) return u"U" + String(name);
  return DataTypeCodeOf(dataType);
}

// Throws EQoToolsException when the type may not be published. A field passes only with a
// user-defined type; anything else passes unless it is Real48, Pointer or Class.
void CheckPublishable(bool isField, TDataType dataType) {
  bool allowed;
  if (isField) {
    allowed = dataType == TDataType::dtUser;
  } else {
    allowed = dataType != TDataType::dtReal48 && dataType != TDataType::dtPointer && dataType != TDataType::_dtClass;
  }
  if (allowed) return;
  // The word for fields goes into the message together with its blank, so the text has no stray
  // space when the check is not about a field.
  const String what = isField ? String(kPublishingFieldsWord) + u" " : String();
  throw EQoToolsException(Format(kPublishingNotAllowed, {what, PascalDataTypeName(dataType)}));
}

// Works as a list of permitted types: a member newly added to TDataType is refused until it gets a
// case here. Void is on the list, and user-defined types pass unchecked.
void CheckAutomatable(TDataType dataType) {
  switch (dataType) {
    case TDataType::dtInteger:
    case TDataType::dtSmallInt:
    case TDataType::dtLongInt:
    case TDataType::dtByte:
    case TDataType::dtWordBool:
    case TDataType::dtSingle:
    case TDataType::dtDouble:
    case TDataType::dtCurrency:
    case TDataType::dtReal:
    case TDataType::dtAnsiString:
    case TDataType::dtVariant:
    case TDataType::dtOLEVariant:
    case TDataType::dtUser:
    case TDataType::dtVoid: return;
    default: throw EQoToolsException(Format(kAutomationNotAllowed, {PascalDataTypeName(dataType)}));
  }
}

// ---- the type-preset hook ---------------------------------------------------------------

void SetTypePresetHook(const TTypePresetStore* store, TTypePresetHook hook) {
  PresetHook& h = Hook();
  std::unique_lock lock(h.mutex);
  if (store == nullptr || hook == nullptr) {
    h.store = nullptr;
    h.hook = nullptr;
  } else {
    h.store = store;
    h.hook = hook;
  }
}

void ClearTypePresetHook(const TTypePresetStore* store) {
  PresetHook& h = Hook();
  std::unique_lock lock(h.mutex);
  // Only the store that is registered can clear the hook. If store A is created and then store B,
  // destroying A leaves B in place; destroying B leaves no hook, and A does not come back.
  if (h.store != store) return;
  h.store = nullptr;
  h.hook = nullptr;
}

bool TypePresetHookSet() {
  PresetHook& h = Hook();
  std::shared_lock lock(h.mutex);
  return h.hook != nullptr;
}

// The newest store takes over the process-wide hook.
TTypePresetStore::TTypePresetStore() { SetTypePresetHook(this, &StorePresetName); }

// Clearing needs the exclusive lock, so this waits for a PascalDataTypeName call still using the
// store. The presets and their mutex are destroyed only after this body has finished.
TTypePresetStore::~TTypePresetStore() { ClearTypePresetHook(this); }

// Storing an empty name removes the preset, because PresetName treats empty as not set. A type out
// of range is ignored.
void TTypePresetStore::SetPreset(TDataType dataType, String name) {
  if (!InRange(dataType)) return;
  std::lock_guard lock(mutex_);
  presets_[static_cast<size_t>(dataType)] = std::move(name);
}

String TTypePresetStore::Preset(TDataType dataType) const {
  if (!InRange(dataType)) return String();
  std::lock_guard lock(mutex_);
  return presets_[static_cast<size_t>(dataType)];
}

void TTypePresetStore::ClearPresets() {
  std::lock_guard lock(mutex_);
  for (String& preset : presets_) preset.clear();
}

// Reached through the hook while the hook's lock is held, so the order is hook lock first, then
// mutex_. Code that holds mutex_ must not ask for the hook lock, or the two could deadlock.
String TTypePresetStore::PresetName(TDataType dataType, const String& standardName) const {
  if (!InRange(dataType)) return standardName;
  std::lock_guard lock(mutex_);
  const String& preset = presets_[static_cast<size_t>(dataType)];
  return preset.empty() ? standardName : preset;
}

// ---- history lists -----------------------------------------------------------------------

namespace {

struct Histories {
  std::mutex mutex;
  // Newest entry first; index 0 is Pascal and index 1 is C#, as HistoryIndex assigns them.
  std::array<std::vector<String>, 2> typeNames;
  // Same order and indexes as typeNames, but each entry has the form "name=value".
  std::array<std::vector<String>, 2> varLookups;
};

Histories& History() {
  static Histories histories;
  return histories;
}

// Every language other than C# shares the Pascal list.
size_t HistoryIndex(TSourceLanguageKind language) { return language == TSourceLanguageKind::lanCSharp ? 1 : 0; }

// C# names match exactly, Pascal names regardless of case. This decides which history entries
// count as the same one.
bool SameName(TSourceLanguageKind language, StringView a, StringView b) {
  return language == TSourceLanguageKind::lanCSharp ? a == b : AnsiSameText(a, b);
}

// Moves the first entry for which matches is true to the top, or inserts
// entry there, replacing what was there; then cuts the list to max entries.
template <typename Matches>
void MoveToTop(std::vector<String>& list, String entry, size_t max, Matches matches) {
  // With the list A, B, C and a new entry equal to B, the result is B, A, C. Only the first match
  // is removed, so duplicates handed in through a setter can survive.
  for (size_t i = 0; i < list.size(); ++i) {
    if (matches(list[i])) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  list.insert(list.begin(), std::move(entry));
  // Entries fall off the end, which holds the oldest ones.
  if (list.size() > max) list.resize(max);
}

}  // namespace

String TypeNamesHistoryKey(TSourceLanguageKind language) {
  return language == TSourceLanguageKind::lanCSharp ? u"CSharpTypeNames" : u"PascalTypeNames";
}

String VarLookupHistoryKey(TSourceLanguageKind language) {
  return language == TSourceLanguageKind::lanCSharp ? u"CSharpVarLookup" : u"PascalVarLookup";
}

std::vector<String> TypeNamesHistory(TSourceLanguageKind language) {
  Histories& h = History();
  std::lock_guard lock(h.mutex);
  // Returns a copy made under the lock, so the caller can go through it while other threads add
  // names.
  return h.typeNames[HistoryIndex(language)];
}

std::vector<String> VarLookupHistory(TSourceLanguageKind language) {
  Histories& h = History();
  std::lock_guard lock(h.mutex);
  return h.varLookups[HistoryIndex(language)];
}

void AddTypeNameHistory(const String& name, TSourceLanguageKind language) {
  if (name.empty()) return;
  Histories& h = History();
  std::lock_guard lock(h.mutex);
  MoveToTop(h.typeNames[HistoryIndex(language)], name, kMaxTypeNamesHistory,
            [&](const String& entry) { return SameName(language, entry, name); });
}

void AddVarLookupHistory(const String& name, const String& value, TSourceLanguageKind language) {
  if (name.empty()) return;
  Histories& h = History();
  std::lock_guard lock(h.mutex);
  MoveToTop(h.varLookups[HistoryIndex(language)], name + u"=" + value, kMaxVarLookupHistory, [&](const String& entry) {
    // The "=" must stand right after the name, so looking for "a" does not hit "ab=1". The value
    // is not compared: in Pascal, adding "count" with "Byte" replaces "Count=Integer".
    return entry.size() > name.size() && entry[name.size()] == u'=' &&
           SameName(language, StringView(entry).substr(0, name.size()), name);
  });
}

// Takes the list as it is, with the newest name expected first; surplus entries at the end are
// cut, and duplicates are not removed.
void SetTypeNamesHistory(TSourceLanguageKind language, std::vector<String> names) {
  if (names.size() > kMaxTypeNamesHistory) names.resize(kMaxTypeNamesHistory);
  Histories& h = History();
  std::lock_guard lock(h.mutex);
  h.typeNames[HistoryIndex(language)] = std::move(names);
}

void SetVarLookupHistory(TSourceLanguageKind language, std::vector<String> entries) {
  if (entries.size() > kMaxVarLookupHistory) entries.resize(kMaxVarLookupHistory);
  Histories& h = History();
  std::lock_guard lock(h.mutex);
  h.varLookups[HistoryIndex(language)] = std::move(entries);
}

// ---- THungarianLookup ----------------------------------------------------------------------

bool THungarianLookup::Lookup(String& ident, String& typeName, bool replace) const {
  // The first matching entry wins, so order matters: with "s=string" ahead of "sl=TStringList",
  // the identifier "slItems" is given string. Longer prefixes have to stand before shorter ones
  // that begin them.
  for (int i = 0; i < Count(); ++i) {
    const String entry = Get(i);
    const size_t eq = entry.find(u'=');
    if (eq == String::npos) continue;
    const String prefix = Trim(StringView(entry).substr(0, eq));
    if (!StartsStr(prefix, ident)) continue;
    typeName = Trim(StringView(entry).substr(eq + 1));
    // Needs both the caller's request and the list's own setting. With the entry "b=Boolean" and
    // the replacement "F", "bDone" becomes "FDone". When no entry matches, ident and typeName keep
    // their values.
    if (replace && replacePrefix_) ident = replaceWith_ + ident.substr(prefix.size());
    return true;
  }
  return false;
}

// Also puts the settings back, whereas the loader clears only the entries when it fails and leaves
// the settings alone.
void THungarianLookup::Reset() {
  Clear();
  replacePrefix_ = false;
  replaceWith_.clear();
}

// ---- the process-wide lookups ----------------------------------------------------------------

namespace {

struct Lookups {
  std::mutex mutex;
  // Indexed by language kind; index 0 stays empty.
  std::array<THungarianLookup, 3> lists;
};

Lookups& HungarianLookups() {
  static Lookups lookups;
  return lookups;
}

// The languages that have sections in the file. Their ordinals are used as indexes into the lists,
// so they must stay below the size of that array.
constexpr TSourceLanguageKind kFileLanguages[] = {TSourceLanguageKind::lanPascal, TSourceLanguageKind::lanCSharp};

String ParamsSection(TSourceLanguageKind language) {
  return Format(u"%s%s", {LanguageKindName(language), kParamsSectionSuffix});
}

TOpenFileHandlerSlot& LookupOpener() {
  static TOpenFileHandlerSlot opener;
  return opener;
}

}  // namespace

String HungarianLookupFileName() {
  const String dir = SharedDataDir();
  if (dir.empty()) return String();
  return IncludeTrailingPathDelimiter(dir) + kHungarianLookupFile;
}

void InitHungarianLookups() {
  // Emptying first means that a failed or skipped load leaves no old prefixes behind, and that
  // settings missing from the file start from their reset values.
  FreeHungarianLookups();
  try {
    const String fileName = HungarianLookupFileName();
    if (fileName.empty()) return;
    if (!FileExists(fileName)) WriteDefaultHungarianLookup(fileName);
    LoadHungarianLookup(fileName);
  } catch (const Exception&) {
    // The add-in starts without type prefixes; editing the file and
    // reloading it reports the error.
  }
}

void FreeHungarianLookups() {
  Lookups& l = HungarianLookups();
  std::lock_guard lock(l.mutex);
  for (THungarianLookup& lookup : l.lists) lookup.Reset();
}

void WriteDefaultHungarianLookup(const String& fileName) {
  TBufTextFile file(fileName, TTextStreamMode::Create, TBufTextFileEncoding::Ansi);
  // Writes an empty entry section and a filled settings section per language. Since both settings
  // are present, the load that follows has no reason to write the file again.
  for (TSourceLanguageKind language : kFileLanguages) {
    const String name = LanguageKindName(language);
    file.WriteLineFmt(u"[%s]", {name});
    file.WriteLineFmt(u"[%s%s]", {name, kParamsSectionSuffix});
    file.WriteLineFmt(u"%s=%s", {kReplacePrefixKey, u"False"});
    file.WriteLineFmt(u"%s=%s", {kReplaceWithKey, kDefaultReplaceWith});
    file.NewLine();
  }
  file.Close();
}

void LoadHungarianLookup(const String& fileName) {
  Lookups& l = HungarianLookups();
  const auto clearEntries = [&l] {
    std::lock_guard lock(l.mutex);
    // Only the entries go; the replacement settings stay for the next load, which uses the prefix
    // switch as its fallback.
    for (THungarianLookup& lookup : l.lists) lookup.Clear();
  };
  if (fileName.empty() || !FileExists(fileName)) {
    clearEntries();
    return;
  }

  // The entries. A line starting with '[' names the section that follows;
  // only the two language sections hold entries, and in them every line
  // with '=' that is no ';' comment is one. They replace the old entries in
  // one step, so a lookup meanwhile sees either the old or the new ones.
  std::array<std::vector<String>, 3> entries;
  std::unique_ptr<TUtf8IniFile> ini;
  try {
    // Entries are read as plain lines, which keeps them in file order. THungarianLookup::Lookup
    // depends on that order.
    std::unique_ptr<TTextString> text = TTextString::FromFile(fileName);
    size_t section = 0;
    String line;
    while (!text->Eof()) {
      text->ReadLine(line);
      const String trimmed = Trim(line);
      if (trimmed.empty()) continue;
      if (trimmed[0] == u'[') {
        const size_t close = trimmed.find(u']', 1);
        // For "[abc]" the bracket is at index 4, so three characters are taken from index 1.
        // Without a closing bracket the rest of the line is the name.
        const String name = Trim(StringView(trimmed).substr(1, close == String::npos ? String::npos : close - 1));
        // The value is used as an index into entries, so it must be 0 for a section that holds no
        // entries, settings sections included, and otherwise below 3.
        section = static_cast<size_t>(LanguageKindFromName(name));
        continue;
      }
      if (section == 0 || trimmed[0] == u';' || trimmed.find(u'=') == String::npos) continue;
      entries[section].push_back(trimmed);
    }
    ini = std::make_unique<TUtf8IniFile>(fileName);
  } catch (...) {
    // A file that cannot be read leaves no entries rather than outdated ones, and the caller still
    // gets the error.
    clearEntries();
    throw;
  }

  // The settings. Values that are missing are written; a file that has them
  // all is not touched.
  std::array<bool, 3> replacePrefix{};
  std::array<String, 3> replaceWith;
  {
    // Copies the current settings so that the file can be read and compared without holding the
    // lock.
    std::lock_guard lock(l.mutex);
    for (size_t i = 0; i < l.lists.size(); ++i) {
      replacePrefix[i] = l.lists[i].ReplacePrefix();
      replaceWith[i] = l.lists[i].ReplaceWith();
    }
  }
  bool changed = false;
  for (TSourceLanguageKind language : kFileLanguages) {
    const auto i = static_cast<size_t>(language);
    const String section = ParamsSection(language);
    const String replace = ini->ReadString(section, kReplacePrefixKey, String());
    // A missing value and a blank one are treated alike: the current setting is written to the
    // file. Text that is no boolean keeps the current setting and is left in the file as it
    // stands.
    if (!replace.empty()) {
      try {
        replacePrefix[i] = StrToBoolean(replace);
      } catch (const EConvertError&) {
        // The current value stays.
      }
    } else {
      ini->WriteString(section, kReplacePrefixKey, BoolToText(replacePrefix[i]));
      changed = true;
    }
    // Tests for the key and not for an empty text, because an empty replacement is meaningful: it
    // simply strips the prefix. A missing key gives the default, not the current value.
    if (ini->ValueExists(section, kReplaceWithKey)) {
      replaceWith[i] = ini->ReadString(section, kReplaceWithKey, String());
    } else {
      replaceWith[i] = kDefaultReplaceWith;
      ini->WriteString(section, kReplaceWithKey, replaceWith[i]);
      changed = true;
    }
  }
  {
    // Entries and settings change under one lock, so a look-up cannot combine new entries with old
    // settings.
    std::lock_guard lock(l.mutex);
    for (size_t i = 0; i < l.lists.size(); ++i) {
      l.lists[i].Clear();
      l.lists[i].AddStrings(entries[i]);
      l.lists[i].SetReplacePrefix(replacePrefix[i]);
      l.lists[i].SetReplaceWith(replaceWith[i]);
    }
  }
  if (changed) {
    // Entries whose prefixes differ only in case are different entries:
    // none of them may be dropped as a duplicate key when the file is
    // written.
    ini->SetCaseSensitive(true);
    // Comes after the lists were replaced, so if writing fails the newly loaded values are already
    // in use.
    ini->UpdateFile();
  }
}

TOpenFileHandler SetHungarianLookupOpenHandler(TOpenFileHandler handler) {
  // Hands back the handler from the exchange, so the caller can put it back later.
  return LookupOpener().Exchange(std::move(handler));
}

void EditHungarianLookup() {
  const String fileName = HungarianLookupFileName();
  if (fileName.empty()) return;
  if (!FileExists(fileName)) {
    try {
      WriteDefaultHungarianLookup(fileName);
    } catch (const Exception&) {
      // The opener reports a file that is not there.
    }
  }
  if (const TOpenFileHandler open = LookupOpener().Get()) open(fileName);
  // The question is asked after the file was handed to the opener, so the user can edit and save
  // before choosing OK. Any other answer keeps the loaded entries. Unlike at start-up, load errors
  // reach the caller from here.
  if (AskUser(kEditHungarianLookupMessage, TMsgDlgType::mtInformation, mbOKCancel) == mrOk) {
    LoadHungarianLookup(fileName);
  }
}

bool HungarianLookup(TSourceLanguageKind language, String& ident, String& typeName, bool replace) {
  // The requested kind is resolved first, and the bound is checked below because the result serves
  // as an array index.
  const auto index = static_cast<size_t>(DefaultLanguageKind(language));
  Lookups& l = HungarianLookups();
  std::lock_guard lock(l.mutex);
  if (index >= l.lists.size()) return false;
  return l.lists[index].Lookup(ident, typeName, replace);
}

bool HungarianTypeOf(TSourceLanguageKind language, const String& ident, String& typeName) {
  // The look-up takes a changeable identifier, so it works on a copy; passing false for replace
  // also keeps the prefix from being rewritten.
  String copy = ident;
  return HungarianLookup(language, copy, typeName, false);
}

void GetHungarianLookup(TSourceLanguageKind language, THungarianLookup& into) {
  const auto index = static_cast<size_t>(DefaultLanguageKind(language));
  Lookups& l = HungarianLookups();
  std::lock_guard lock(l.mutex);
  // Done before the range check, so a language without a list gives an empty result and not the
  // caller's earlier content.
  into.Reset();
  if (index >= l.lists.size()) return;
  into.Assign(l.lists[index]);
  // The two settings are copied one by one next to the entries, so that the copy replaces prefixes
  // just as the shared list does.
  into.SetReplacePrefix(l.lists[index].ReplacePrefix());
  into.SetReplaceWith(l.lists[index].ReplaceWith());
}

}  // namespace qor
