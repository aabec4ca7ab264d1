/*
 * Turns the string literals of Pascal source into named declarations. CollectStringTokens scans a
 * source text into a TStringTokenList with one entry per distinct literal, BuildTokenIdentifiers
 * names the entries, EditStringTokens shows them for editing, and ConvertStringTokens writes the
 * names or marking comments back into the source. The two section finders tell where new
 * declarations can go. TResStrOptions steers all steps: it owns the scan filter and an immutable
 * character map that is swapped as a whole, so a scan keeps the snapshot it took. The process-wide
 * options exist between InitResStrUtils and DoneResStrUtils, and names must be built before a
 * conversion uses them.
 */
#include "wizards/resstrings/ResStrUtils.h"

#include <algorithm>
#include <set>
#include <unordered_set>
#include <utility>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/language/IdentValidators.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/ObjectAccess.h"
#include "foundation/stores/ProductFolders.h"
#include "foundation/text/TextStreams.h"
#include "foundation/text/Utf8IniFile.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"

namespace qor {

namespace {

// ---- Pascal identifiers ---------------------------------------------------------------

// The reserved words: those of the Pascal language object once its parser's
// start-up filled them, else the standard words of Object Pascal (a process
// without language objects, such as the console scanner).
bool IsPascalReservedWord(StringView word) {
  if (const TPascalLanguage* pascal = PascalLanguage(); pascal != nullptr && pascal->ReservedWords().Count() > 0) {
    return pascal->IsReservedWord(String(word));
  }
  return IsStandardPascalReservedWord(word);
}

// A Pascal identifier by the code model's rules in the current Delphi mode
// (ASCII only in Delphi 7, Unicode letters and the "&" escape after it), and
// no reserved word.
bool IsValidPascalIdentifier(const String& s) {
  static const TPascalIdentValidator validator;
  return validator.IsValidIdentifierEx(s, true) && !IsPascalReservedWord(s);
}

// ---- the character rules of a policy ------------------------------------------------

struct CharRules {
  // Set for the Ansi8 policy; it switches the letter test, the capitalization and the map key
  // together, so the three have to agree on what a code below 256 means.
  bool ansi = false;

  // Digits 0-9, "_" and letters (Unicode letters, or A-Z, a-z and 192-255
  // and every character the code page cannot hold; in the 8-bit variant a
  // code below 256 is a byte of the code page, see Key).
  bool Kept(Char c) const {
    if (c < 128) return (c >= u'0' && c <= u'9') || c == u'_' || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    // A character above 255 that the code page can hold is not kept here; it goes on to the map
    // lookup, and breaks the word if it has no mapping.
    if (ansi) return c < 256 ? c >= 192 : AnsiByteOf(c) < 0;
    return IsLetter(c);
  }
  // The code units of the kept character at i: two for a surrogate pair in
  // the 8-bit variant, where it stands for one character the code page
  // cannot hold.
  size_t KeptUnits(StringView text, size_t i) const {
    const bool pair = ansi && text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                      text[i + 1] <= 0xDFFF;
    return pair ? 2 : 1;
  }
  Char UpperFirst(Char c) const {
    // Lower and upper case ASCII letters lie 32 apart. In the 8-bit variant nothing beyond ASCII
    // is capitalized.
    if (c >= u'a' && c <= u'z') return static_cast<Char>(c - 32);
    if (ansi || c < 128) return c;
    return ToUpper(c);
  }
  // The character-map key of a decoded character: in the 8-bit variant a
  // code below 256 is a byte of the code page.
  Char Key(Char c) const {
    // The map is keyed by Unicode characters, so a code page byte has to be translated before the
    // lookup.
    if (ansi && c < 256) return AnsiCharOf(static_cast<unsigned char>(c));
    return c;
  }
};

CharRules RulesOf(const TResStrOptions& options) { return CharRules{options.CharPolicy() == TResStrCharPolicy::Ansi8}; }

// The letters, in either case, that close a format specifier such as %s or %-10.2f; WalkIdentText
// drops everything from the percent sign up to and including one of them.
bool IsFormatEnd(Char c) {
  switch (c) {
    case u'D':
    case u'E':
    case u'F':
    case u'G':
    case u'M':
    case u'N':
    case u'P':
    case u'S':
    case u'U':
    case u'X':
    case u'd':
    case u'e':
    case u'f':
    case u'g':
    case u'm':
    case u'n':
    case u'p':
    case u's':
    case u'u':
    case u'x': return true;
    default: return false;
  }
}

// Walks a decoded literal as identifier building does: onText(T, newWord)
// for every kept or mapped text, in order.
template <class F>
void WalkIdentText(StringView decoded, const CharRules& rules, const TCharMap& map, F&& onText) {
  // Starts true so that the first text is capitalized like any later word. The text "Open %s file"
  // reports O with newWord set, then p, e, n; the blank, the specifier and the next blank only set
  // the flag again, and f starts the second word.
  bool newWord = true;
  bool inFormat = false;
  for (size_t i = 0; i < decoded.size(); ++i) {
    const Char c = decoded[i];
    if (inFormat) {
      if (IsFormatEnd(c)) inFormat = false;
      continue;
    }
    StringView text;
    if (rules.Kept(c)) {
      text = decoded.substr(i, rules.KeptUnits(decoded, i));
      // Steps over the second half of a surrogate pair; the loop's own increment accounts for the
      // first unit.
      i += text.size() - 1;
    } else if (const String* repl = map.Find(rules.Key(c))) {
      // A view into the map's own string, so the map has to outlive the callback. It has at least
      // one character, because TCharMap takes no empty replacement.
      text = *repl;
    } else {
      // A character that is neither kept nor mapped vanishes from the identifier but separates
      // words; several in a row make one break.
      newWord = true;
      if (c == u'%') inFormat = true;
      continue;
    }
    onText(text, newWord);
    newWord = false;
  }
}

String Decode(StringView literal) {
  String decoded;
  static_cast<void>(TryPascalStrToStr(literal, decoded));  // an unterminated literal gives what was decoded
  return decoded;
}

// ---- default char map --------------------------------------------------------------------

const std::vector<TCharMapping>& BuildDefaultCharMappings() {
  // Built on first use and kept until the process ends, so callers may hold the reference.
  static const std::vector<TCharMapping> mappings = {
      {u'\u00C0', u"A"},  {u'\u00C1', u"A"},  {u'\u00C2', u"A"}, {u'\u00C3', u"A"},  {u'\u00C4', u"AE"},
      {u'\u00C5', u"A"},  {u'\u00C6', u"AE"}, {u'\u00C7', u"C"}, {u'\u00C8', u"E"},  {u'\u00C9', u"E"},
      {u'\u00CA', u"E"},  {u'\u00CB', u"E"},  {u'\u00CC', u"I"}, {u'\u00CD', u"I"},  {u'\u00CE', u"I"},
      {u'\u00CF', u"I"},  {u'\u00D1', u"N"},  {u'\u00D2', u"O"}, {u'\u00D3', u"O"},  {u'\u00D4', u"O"},
      {u'\u00D5', u"O"},  {u'\u00D6', u"OE"}, {u'\u00D8', u"O"}, {u'\u00D9', u"U"},  {u'\u00DA', u"U"},
      {u'\u00DB', u"U"},  {u'\u00DC', u"UE"}, {u'\u00DD', u"Y"}, {u'\u00DF', u"ss"}, {u'\u00E0', u"a"},
      {u'\u00E1', u"a"},  {u'\u00E2', u"a"},  {u'\u00E3', u"a"}, {u'\u00E4', u"ae"}, {u'\u00E5', u"a"},
      {u'\u00E6', u"ae"}, {u'\u00E7', u"c"},  {u'\u00E8', u"e"}, {u'\u00E9', u"e"},  {u'\u00EA', u"e"},
      {u'\u00EB', u"e"},  {u'\u00EC', u"i"},  {u'\u00ED', u"i"}, {u'\u00EE', u"i"},  {u'\u00EF', u"i"},
      {u'\u00F1', u"n"},  {u'\u00F2', u"o"},  {u'\u00F3', u"o"}, {u'\u00F4', u"o"},  {u'\u00F5', u"o"},
      {u'\u00F6', u"oe"}, {u'\u00F8', u"o"},  {u'\u00F9', u"u"}, {u'\u00FA', u"u"},  {u'\u00FB', u"u"},
      {u'\u00FC', u"ue"}, {u'\u00FD', u"y"},  {u'\u00FF', u"y"},
  };
  return mappings;
}

// ---- the process-wide options ------------------------------------------------------------

std::unique_ptr<TResStrOptions> g_options;

}  // namespace

// ---- TCharMap ------------------------------------------------------------------------------

TCharMap::TCharMap(std::vector<TCharMapping> mappings) : low_(256, 0) {
  // Two indexes lead into mappings_: a table of 256 slots for the low characters and a hash map
  // for the rest. A table slot holds the position plus one, so that 0 can mean no mapping; the
  // hash map holds the plain position.
  mappings_.reserve(mappings.size());
  for (TCharMapping& m : mappings) {
    // Identifier building reads the first character of every replacement, so an empty one must not
    // get in.
    if (m.replacement.empty()) continue;
    const auto index = static_cast<std::int32_t>(mappings_.size());
    if (m.ch < 256) {
      // The first mapping of a character wins; later duplicates are dropped here, and by the
      // failed emplace in the other branch.
      if (low_[m.ch] != 0) continue;
      low_[m.ch] = index + 1;
    } else {
      if (!high_.emplace(m.ch, index).second) continue;
    }
    // Appended only after the index accepted the character. A skipped mapping therefore uses up no
    // position, and the index computed above is the one this element gets.
    mappings_.push_back(std::move(m));
  }
}

// The returned pointer points into the map and is valid as long as the map lives; callers hold the
// shared snapshot while they use it.
const String* TCharMap::Find(Char c) const {
  if (c < 256) {
    if (low_.empty()) return nullptr;
    const std::int32_t i = low_[c];
    // Undoes the offset of the constructor: a slot value of 3 stands for mappings_[2].
    return i ? &mappings_[static_cast<size_t>(i - 1)].replacement : nullptr;
  }
  if (high_.empty()) return nullptr;
  auto it = high_.find(c);
  return it == high_.end() ? nullptr : &mappings_[static_cast<size_t>(it->second)].replacement;
}

const std::vector<TCharMapping>& DefaultCharMappings() { return BuildDefaultCharMappings(); }

// ---- TStringScanFilter ------------------------------------------------------------------------

TStringScanFilter::TStringScanFilter(const TResStrOptions* owner) : owner_(owner) {
  static_cast<void>(lineExpr_.TryAssign(kDefaultLineFilter, ExprModifiers()));  // the default compiles
}

TStringScanFilter::~TStringScanFilter() = default;

// The property names double as registry value names when the options are saved, so renaming one
// loses touch with the stored setting. The order here is also the order of writing.
const TClassInfo& TStringScanFilter::PublishedClassInfo() const {
  static const TClassInfo info =
      TClassInfoBuilder<TStringScanFilter>(u"TStringScanFilter", u"ResStrUtils")
          .Boolean(u"CaseSensitive", &TStringScanFilter::CaseSensitive, &TStringScanFilter::SetCaseSensitive)
          .Str(u"LineFilter", &TStringScanFilter::LineFilter, &TStringScanFilter::SetLineFilter)
          .Integer(u"MinStringLength", &TStringScanFilter::MinStringLength, &TStringScanFilter::SetMinStringLength)
          .Str(u"StringFilter", &TStringScanFilter::StringFilter, &TStringScanFilter::SetStringFilter)
          .Boolean(u"UseLineFilter", &TStringScanFilter::UseLineFilter, &TStringScanFilter::SetUseLineFilter)
          .Boolean(u"UseStringFilter", &TStringScanFilter::UseStringFilter, &TStringScanFilter::SetUseStringFilter)
          .Build();
  return info;
}

// Derived from caseSensitive_ on each call, so that field has to be up to date before a pattern is
// compiled.
TRegExprModifiers TStringScanFilter::ExprModifiers() const {
  return kDefaultRegExprModifiers | rmExtended | (caseSensitive_ ? 0u : static_cast<TRegExprModifiers>(rmIgnoreCase));
}

// A filter without an owner uses the process-wide options, which throws if they are not
// initialized.
const TResStrOptions& TStringScanFilter::Options() const { return owner_ ? *owner_ : GlobalResStrOptions(); }

void TStringScanFilter::Changed() {
  if (OnChange) OnChange(this);
}

void TStringScanFilter::SetCaseSensitive(bool value) {
  if (value == caseSensitive_) return;
  // Has to come before the recompiles, since ExprModifiers reads the field.
  caseSensitive_ = value;
  // The texts were reported when they were set; a recompile only follows
  // the new modifiers.
  static_cast<void>(lineExpr_.TryAssign(lineExpr_.Expression(), ExprModifiers()));
  static_cast<void>(stringExpr_.TryAssign(stringExpr_.Expression(), ExprModifiers()));
  Changed();
}

void TStringScanFilter::SetExpr(TRegExpr& expr, const String& value) {
  // A blank text or the current one is ignored without a notification. A filter is therefore
  // turned off by its Use flag and not by clearing its text.
  if (Trim(value).empty() || value == expr.Expression()) return;
  String error;
  // A pattern that does not compile is reported through HandleException with the compiler's
  // message.
  if (!expr.TryAssign(value, ExprModifiers(), &error)) HandleException(ERegExpr(error));
  Changed();
}

void TStringScanFilter::SetLineFilter(const String& value) { SetExpr(lineExpr_, value); }
void TStringScanFilter::SetStringFilter(const String& value) { SetExpr(stringExpr_, value); }

void TStringScanFilter::SetMinStringLength(int value) {
  // Clamped before the comparison, so setting 12 while the value is already 9 counts as no change
  // and fires no event.
  value = std::clamp(value, 1, 9);
  if (value == minStringLength_) return;
  minStringLength_ = value;
  Changed();
}

void TStringScanFilter::SetUseLineFilter(bool value) {
  if (value == useLineFilter_) return;
  useLineFilter_ = value;
  Changed();
}

void TStringScanFilter::SetUseStringFilter(bool value) {
  if (value == useStringFilter_) return;
  useStringFilter_ = value;
  Changed();
}

bool TStringScanFilter::IsLineFiltered(StringView lineText) const {
  return useLineFilter_ && lineExpr_.IsMatch(lineText);
}

// True means the literal is left out. The argument is the literal as written in the source, quotes
// included: the length test decodes it, while the pattern is matched against the raw form. With a
// minimum of 3, 'OK' has two identifier characters and is filtered before any pattern is tried.
bool TStringScanFilter::IsStringFiltered(StringView literalText) const {
  if (CountIdentChars(literalText, Options()) < minStringLength_) return true;
  return useStringFilter_ && stringExpr_.IsMatch(literalText);
}

void TStringScanFilter::Assign(const TPersistent& source) {
  if (const auto* other = dynamic_cast<const TStringScanFilter*>(&source)) {
    // Goes first so that the patterns assigned below compile with the new modifiers. All of these
    // are the public setters, so each real change fires OnChange on its own.
    SetCaseSensitive(other->CaseSensitive());
    SetLineFilter(other->LineFilter());
    SetMinStringLength(other->MinStringLength());
    SetStringFilter(other->StringFilter());
    SetUseLineFilter(other->UseLineFilter());
    SetUseStringFilter(other->UseStringFilter());
    return;
  }
  TPersistent::Assign(source);
}

// The counterpart of Assign without notifications: it writes the fields directly and OnChange does
// not fire.
void TStringScanFilter::CopyQuietly(const TStringScanFilter& other) {
  // Taken before the field is overwritten. A change of case sensitivity alters the modifiers, so
  // both patterns are compiled again even where their text is the same.
  const bool recompile = caseSensitive_ != other.caseSensitive_;
  caseSensitive_ = other.caseSensitive_;
  minStringLength_ = other.minStringLength_;
  useLineFilter_ = other.useLineFilter_;
  useStringFilter_ = other.useStringFilter_;
  if (recompile || lineExpr_.Expression() != other.LineFilter())
    static_cast<void>(lineExpr_.TryAssign(other.LineFilter(), ExprModifiers()));
  if (recompile || stringExpr_.Expression() != other.StringFilter())
    static_cast<void>(stringExpr_.TryAssign(other.StringFilter(), ExprModifiers()));
}

// ---- TResStrOptions ----------------------------------------------------------------------------

TResStrOptions::TResStrOptions(TResStrCharPolicy policy, bool useCharMapFile)
    : policy_(policy),
      filter_(std::make_unique<TStringScanFilter>(this)),
      charMap_(std::make_shared<const TCharMap>()),
      openFile_(&ShellOpen) {
  // The defaults are written first so that the load below can find them. Without the file the map
  // stays empty, and every character that is not kept acts as a word break.
  if (useCharMapFile) {
    try {
      WriteDefaultCharMap();
    } catch (const Exception&) {
      // A read-only shared folder is no reason to stop: the map is read from
      // what exists (the defaults map letters only, which are never looked up).
    }
    LoadCharMap();
  }
}

TResStrOptions::~TResStrOptions() = default;

const TClassInfo& TResStrOptions::PublishedClassInfo() const {
  using T = TResStrOptions;
  // As with the filter, these names are the registry value names and their order is the order of
  // writing; the filter's own properties are not listed here but saved separately.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TResStrOptions", u"ResStrUtils")
          .Enum(u"DefaultConversion", TypeInfoTSectionType, &T::DefaultConversion, &T::SetDefaultConversion)
          .Str(u"IdentPrefix", &T::IdentPrefix, &T::SetIdentPrefix)
          .Str(u"ModuleConcatStr", &T::ModuleConcatStr, &T::SetModuleConcatStr)
          .Boolean(u"PrefixModuleName", &T::PrefixModuleName, &T::SetPrefixModuleName)
          .Integer(u"MaxIdentLength", &T::MaxIdentLength, &T::SetMaxIdentLength)
          .Str(u"ConstPrefix", &T::ConstPrefix, &T::SetConstPrefix)
          .Boolean(u"MarkSection", &T::MarkSection, &T::SetMarkSection)
          .Str(u"UnlocalizedComment", &T::UnlocalizedComment, &T::SetUnlocalizedComment)
          .Str(u"CustomMarkComment", &T::CustomMarkComment, &T::SetCustomMarkComment)
          .Str(u"DefaultStringFile", &T::DefaultStringFile, &T::SetDefaultStringFile)
          .Enum(u"DefaultStringScope", TypeInfoTIdentifierScope, &T::DefaultStringScope, &T::SetDefaultStringScope)
          .Integer(u"ScrollOffset", &T::ScrollOffset, &T::SetScrollOffset)
          .Enum(u"IdentCase", TypeInfoTResStrIdentifierCase, &T::IdentCase, &T::SetIdentCase)
          .Str(u"WordConcatStr", &T::WordConcatStr, &T::SetWordConcatStr)
          .Integer(u"WrapWidth", &T::WrapWidth, &T::SetWrapWidth)
          .Build();
  return info;
}

void TResStrOptions::SetIdentPrefix(const String& value) {
  // An invalid prefix is silently ignored and the old one stays; an empty value is allowed and
  // means no prefix.
  if (!value.empty() && !IsValidPascalIdentifier(value)) return;
  identPrefix_ = value;
}

void TResStrOptions::SetConstPrefix(const String& value) {
  if (!value.empty() && !IsValidPascalIdentifier(value)) return;
  constPrefix_ = value;
}

void TResStrOptions::SetModuleConcatStr(const String& value) {
  // The text is joined into the middle of an identifier, so it is tested behind a letter. This
  // admits "_" or "2", of which the digit could not start an identifier by itself.
  if (!value.empty() && !IsValidPascalIdentifier(u"a" + value)) return;
  moduleConcatStr_ = value;
}

void TResStrOptions::SetWordConcatStr(const String& value) {
  if (!value.empty() && !IsValidPascalIdentifier(u"a" + value)) return;
  wordConcatStr_ = value;
}

// Values outside the range are moved to its nearer end: 5 becomes 12 and 1000 becomes 512. The
// limit is applied before prefixes and number suffixes are added, see IdentOfDecoded.
void TResStrOptions::SetMaxIdentLength(int value) { maxIdentLength_ = std::clamp(value, 12, 512); }

void TResStrOptions::SetDefaultStringScope(TIdentifierScope value) {
  // A local scope cannot serve as the default, and a value past the last scope, as stored settings
  // might supply, is no scope at all; both become risModuleInterface.
  defaultStringScope_ = (value == risLocal || value > risFile) ? risModuleInterface : value;
}

void TResStrOptions::SetScrollOffset(int value) { scrollOffset_ = std::clamp(value, 0, 20); }

void TResStrOptions::SetWrapWidth(int value) { wrapWidth_ = value < 24 ? 24 : value; }

std::shared_ptr<const TCharMap> TResStrOptions::CharMap() const {
  // The lock covers just the copy of the pointer. The map itself is const, so a reader works on
  // its snapshot without the lock, even while SetCharMap installs another one.
  std::lock_guard<std::mutex> lock(charMapLock_);
  return charMap_;
}

void TResStrOptions::SetCharMap(std::vector<TCharMapping> mappings) {
  // In the 8-bit variant a mapping is used only if the code page can hold both its character and
  // every character of its replacement; a single one that does not fit drops the whole mapping.
  if (policy_ == TResStrCharPolicy::Ansi8) {
    std::vector<TCharMapping> held;
    held.reserve(mappings.size());
    for (TCharMapping& m : mappings) {
      if (AnsiByteOf(m.ch) < 0) continue;
      bool representable = true;
      for (Char c : m.replacement) {
        if (AnsiByteOf(c) < 0) {
          representable = false;
          break;
        }
      }
      if (representable) held.push_back(std::move(m));
    }
    mappings = std::move(held);
  }
  // Built before the lock is taken, so readers do not wait while the index is filled.
  auto snapshot = std::make_shared<const TCharMap>(std::move(mappings));
  // Declared outside the locked block so that the old map is released after the lock.
  std::shared_ptr<const TCharMap> old;
  {
    std::lock_guard<std::mutex> lock(charMapLock_);
    old = std::exchange(charMap_, std::move(snapshot));
  }
  // The old map is freed here, or by the last reader that still holds it.
}

bool TResStrOptions::LookupCharMap(Char c, String& text) const {
  const std::shared_ptr<const TCharMap> map = CharMap();
  const String* found = map->Find(c);
  if (!found) return false;
  // Copied, because the snapshot may be the last owner of the map and is released on return.
  text = *found;
  return true;
}

// Empty when there is no shared data folder; the callers take that as having no file.
String TResStrOptions::CharMapFileName() const {
  const String dir = SharedDataDir();
  if (dir.empty()) return String();
  return IncludeTrailingPathDelimiter(dir) + kCharMapFileName;
}

void TResStrOptions::LoadCharMap() {
  std::vector<TCharMapping> mappings;
  const String fileName = CharMapFileName();
  if (!fileName.empty() && FileExists(fileName)) {
    TUtf8IniFile ini(fileName);
    ini.SetCaseSensitive(true);
    TStringList lines;
    ini.ReadSectionValues(kCharMapSection, lines);
    for (int i = 0; i < lines.Count(); ++i) {
      const String line = lines[i];
      const size_t eq = line.find(u'=');
      // Accepts exactly one character before the equals sign and at least one after it. "x=ab" has
      // the sign at 1 and length 4 and passes; "xy=a" has it at 2, and "x=" is only 2 long, so
      // both are skipped.
      if (eq != 1 || line.size() < 3) continue;
      mappings.push_back(TCharMapping{line[0], line.substr(2)});
    }
  }
  // Also runs when no file was found, which replaces the current map by an empty one.
  SetCharMap(std::move(mappings));
}

void TResStrOptions::WriteDefaultCharMap() {
  const String fileName = CharMapFileName();
  if (fileName.empty()) return;
  TUtf8IniFile ini(fileName);
  ini.SetCaseSensitive(true);
  TStringList names;
  ini.ReadSection(kCharMapSection, names);
  // One existing entry is enough to leave the file alone, so mappings edited or deleted by the
  // user are not brought back. The defaults are written only into a missing or empty section.
  if (names.Count() > 0) return;
  for (const TCharMapping& m : DefaultCharMappings()) ini.WriteString(kCharMapSection, String(1, m.ch), m.replacement);
  ini.UpdateFile();
}

// Opens the file for the user and leaves the map in memory as it is; edits take effect when
// LoadCharMap runs again.
void TResStrOptions::EditCharMap() {
  if (AskUser(kEditCharMapMessage, TMsgDlgType::mtInformation, mbYesNo) != mrYes) return;
  const String fileName = CharMapFileName();
  if (fileName.empty()) return;
  try {
    WriteDefaultCharMap();
  } catch (const Exception&) {
    // The file is opened as it is.
  }
  // Set to ShellOpen by the constructor; an empty function simply opens nothing.
  if (openFile_) openFile_(fileName);
}

void TResStrOptions::LoadFromRegistry(TRegistry& registry, const TUnreadableValueEvent& onUnreadable) {
  LoadPublishedPropsFromRegistry(this, registry, onUnreadable);
  // Held until the method returns, so that the filter is filled under the shared lock; the
  // options' own properties are read before it is taken.
  SharedLockGuard shared;
  LoadPublishedPropsFromRegistry(filter_.get(), registry, onUnreadable);
}

namespace {

// Every readable, writable and stored property, in declaration order.
void SavePropsInOrder(TObject* obj, const IPublished& published, TRegistry& registry) {
  for (const TPropInfo& prop : published.PublishedClassInfo().Properties()) {
    // A property that is read-only could not be loaded back, and one that reports itself as not
    // stored is not written.
    if (!prop.CanRead() || !prop.CanWrite() || !prop.IsStored(published)) continue;
    String text;
    if (GetPublishedProp(obj, prop.name, text)) registry.WriteString(prop.name, text);
  }
}

}  // namespace

// The options and their filter write into the same open key, so a property name must not occur in
// both classes, or the second would overwrite the first.
void TResStrOptions::SaveToRegistry(TRegistry& registry) const {
  // SavePropsInOrder takes a non-const object but merely reads properties from it.
  auto* self = const_cast<TResStrOptions*>(this);
  SavePropsInOrder(self, *this, registry);
  SharedLockGuard shared;
  SavePropsInOrder(filter_.get(), *filter_, registry);
}

// ---- process-wide ------------------------------------------------------------------------------

void InitResStrUtils(TResStrCharPolicy policy) {
  // A repeated call does nothing: the policy of the first call stays in force until
  // DoneResStrUtils.
  if (!g_options) g_options = std::make_unique<TResStrOptions>(policy, true);
}

// Ends the life of the object that ResStrOptions and GlobalResStrOptions handed out; pointers and
// references to it must not be used afterwards.
void DoneResStrUtils() { g_options.reset(); }

// Null outside the initialized period, for callers that can do without options;
// GlobalResStrOptions throws in the same situation.
TResStrOptions* ResStrOptions() { return g_options.get(); }

TResStrOptions& GlobalResStrOptions() {
  if (!g_options) throw EInvalidOperation(u"The resource-string options are not initialized");
  return *g_options;
}

// ---- TStringTokenList ---------------------------------------------------------------------------

TStringTokenData& TStringTokenList::Items(int index) {
  if (index < 0 || index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return *items_[static_cast<size_t>(index)];
}

const TStringTokenData& TStringTokenList::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return *items_[static_cast<size_t>(index)];
}

TStringTokenData& TStringTokenList::Add(TStringTokenData data) {
  // Each entry has its own allocation, so a reference returned here stays valid while the vector
  // grows, until the entry is deleted or the list cleared.
  items_.push_back(std::make_unique<TStringTokenData>(std::move(data)));
  // Keeps a valid index valid without a rebuild. For a repeated text emplace leaves the earlier
  // position in place, so lookups find the first entry. An invalid index is left for IndexOfText
  // to rebuild.
  if (indexValid_) textIndex_.emplace(items_.back()->Text, Count() - 1);
  return *items_.back();
}

void TStringTokenList::Delete(int index) {
  // Called for its bounds check alone, which throws before anything is erased.
  Items(index);
  items_.erase(items_.begin() + index);
  // The entries behind the deleted one move down by one, so the stored positions no longer fit.
  indexValid_ = false;
}

void TStringTokenList::Clear() {
  items_.clear();
  textIndex_.clear();
  indexValid_ = true;
}

// Compares the exact text, case included. Though const, it may rebuild the index, so a lookup is
// not a pure read of the list.
int TStringTokenList::IndexOfText(StringView text) const {
  if (!indexValid_) {
    textIndex_.clear();
    for (int i = 0; i < Count(); ++i) textIndex_.emplace(items_[static_cast<size_t>(i)]->Text, i);
    indexValid_ = true;
  }
  auto it = textIndex_.find(String(text));
  if (it == textIndex_.end()) return -1;
  // An entry whose text was changed in place: fall back to a full search.
  if (items_[static_cast<size_t>(it->second)]->Text != text) {
    // One stale entry makes the whole index doubtful: this call searches the entries directly, and
    // the next one rebuilds.
    indexValid_ = false;
    for (int i = 0; i < Count(); ++i) {
      if (items_[static_cast<size_t>(i)]->Text == text) return i;
    }
    return -1;
  }
  return it->second;
}

// ---- scope data ------------------------------------------------------------------------------------

void InitResStrScopeData(TResStrScopeData& data, std::uint8_t tokenKind, const String& text, const String& ident,
                         const TResStrOptions& options) {
  // Resets everything first, so a reused structure keeps no values of the previous literal.
  data = TResStrScopeData();
  data.TokenKind = tokenKind;
  data.Text = text;
  data.Ident = ident;
  data.FileName = options.DefaultStringFile();
  data.Scope = options.DefaultStringScope();
}

TIdentifierScope ConstrainScope(TIdentifierScope scope, TIdentifierScopes allowed) {
  // The range is tested before ScopeBit is asked, so a value past the last scope makes no bit.
  if (scope <= risFile && (allowed & ScopeBit(scope))) return scope;
  // Takes the first allowed scope counting from risModuleInterface. If risFile is asked for and
  // only risModuleInterface is allowed, the result is risModuleInterface; if the loop finds none,
  // the request is returned unchanged.
  for (int s = risModuleInterface; s <= risFile; ++s) {
    if (allowed & ScopeBit(static_cast<TIdentifierScope>(s))) return static_cast<TIdentifierScope>(s);
  }
  return scope;
}

// Everything but stConst maps to the resource string section, including the two marking kinds that
// declare nothing.
int LocalSectionKind(TSectionType sectionType) { return sectionType == stConst ? cskConst : cskResourceString; }

String SectionKeyword(TSectionType sectionType) {
  switch (sectionType) {
    case stResourceString: return CodeSectionKeyword(cskResourceString);
    case stConst: return CodeSectionKeyword(cskConst);
    // The marking kinds have no section of their own, hence no keyword.
    default: return String();
  }
}

// ---- identifiers ---------------------------------------------------------------------------------------

namespace {

// BuildStringIdent and CountIdentChars of a decoded literal, with a map
// snapshot the caller holds (a scan takes one for all its literals).
String IdentOfDecoded(StringView decoded, bool forConst, const TResStrOptions& options, const TCharMap& map) {
  const CharRules rules = RulesOf(options);
  String ident;
  // The module part comes before the words. With module Main, concatenation "_" and prefix "rs",
  // the text "Open file" becomes rsMain_OpenFile, given an empty word concatenation.
  if (options.PrefixModuleName() && !options.ModuleName().empty()) {
    ident = options.ModuleName() + options.ModuleConcatStr();
  }
  const String& wordConcat = options.WordConcatStr();
  WalkIdentText(decoded, rules, map, [&](StringView text, bool newWord) {
    if (newWord) {
      // Placed between parts, not before the first one. A module part counts as a part, so the
      // first word after it gets the separator too.
      if (!ident.empty()) ident += wordConcat;
      ident += rules.UpperFirst(text[0]);
      // Only the first character of a text is capitalized: a mapping to "ae" at the start of a
      // word gives Ae.
      ident.append(text.substr(1));
    } else {
      ident.append(text);
    }
  });
  const size_t maxLength = static_cast<size_t>(options.MaxIdentLength());
  // Limits the module part and the words alone. The prefix and a leading underscore come later, so
  // a limit of 12 with a prefix of two letters can give 14 characters.
  if (ident.size() > maxLength) {
    ident.resize(maxLength);
    // Never end inside a surrogate pair.
    if (!ident.empty() && ident.back() >= 0xD800 && ident.back() <= 0xDBFF) ident.pop_back();
  }
  // Changes ASCII letters only and runs before the prefix is added, so the prefix keeps the case
  // the user gave it.
  if (options.IdentCase() == icUppercase) {
    for (Char& c : ident) {
      if (c >= u'a' && c <= u'z') c = static_cast<Char>(c - 32);
    }
  } else if (options.IdentCase() == icLowercase) {
    for (Char& c : ident) {
      if (c >= u'A' && c <= u'Z') c = static_cast<Char>(c + 32);
    }
  }
  // If no character of the literal was kept or mapped, the module part and the prefix are all that
  // remains, and the result can be empty.
  String result = (forConst ? options.ConstPrefix() : options.IdentPrefix()) + ident;
  // What the engine builds must compile: no leading digit, no reserved word.
  if (!result.empty() && ((result[0] >= u'0' && result[0] <= u'9') || IsPascalReservedWord(result))) {
    // With an empty prefix the text "3 files" gives 3Files, which becomes _3Files.
    result.insert(result.begin(), u'_');
  }
  return result;
}

int IdentCharsOfDecoded(StringView decoded, const TResStrOptions& options, const TCharMap& map) {
  int count = 0;
  // Counts source characters and not the length of the result: one mapped to "AE" counts once.
  WalkIdentText(decoded, RulesOf(options), map, [&](StringView, bool) { ++count; });
  return count;
}

}  // namespace

bool IsValidResStrIdent(const String& s) { return IsValidPascalIdentifier(s); }

String BuildStringIdent(StringView literal, bool forConst, const TResStrOptions& options) {
  // Takes the literal as written, with quotes. The temporary map snapshot lives to the end of this
  // statement and so covers the whole build.
  return IdentOfDecoded(Decode(literal), forConst, options, *options.CharMap());
}

int CountIdentChars(StringView literal, const TResStrOptions& options) {
  return IdentCharsOfDecoded(Decode(literal), options, *options.CharMap());
}

namespace {

// Pascal identifiers ignore case, so names are compared by a key folded character by character.
String FoldKey(StringView s) {
  String key(s);
  for (Char& c : key) c = FoldCase(c);
  return key;
}

}  // namespace

void BuildTokenIdentifiers(TStringTokenList& list, const TResStrOptions& options) {
  // Discards all earlier names, including edited ones; each call names the whole list anew.
  for (int i = 0; i < list.Count(); ++i) list[i].Ident.clear();
  std::unordered_set<String> used;
  for (int i = 0; i < list.Count(); ++i) {
    TStringTokenData& entry = list[i];
    // The kind chooses the prefix, so the names depend on the conversion set for each entry at
    // this moment.
    const String base = BuildStringIdent(entry.Text, entry.Kind == stConst, options);
    String candidate = base;
    // Names are given in list order. Three texts that all lead to Open get Open, Open_1 and
    // Open_2; if Open_1 is already taken by another text, counting goes on to the next free
    // number. The suffix is added after the length limit was applied.
    for (long long n = 1; used.count(FoldKey(candidate)) != 0; ++n) candidate = base + u"_" + IntToStr(n);
    used.insert(FoldKey(candidate));
    entry.Ident = std::move(candidate);
  }
}

// ---- the token list routines ------------------------------------------------------------------------------

TStringTokenData& AddStringToken(TStringTokenList& list, const String& text, int line, const TResStrOptions& options) {
  const int index = list.IndexOfText(text);
  if (index >= 0) {
    TStringTokenData& entry = list[index];
    // A repeated literal only raises the count; the entry keeps the line of its first occurrence
    // and the conversion chosen for it.
    ++entry.Count;
    return entry;
  }
  TStringTokenData data;
  data.Kind = options.DefaultConversion();
  // Zero-based, as the scan passes it.
  data.Line = line;
  data.Text = text;
  data.Count = 1;
  return list.Add(std::move(data));
}

bool FindTokenByText(const TStringTokenList& list, StringView text, int& index) {
  index = list.IndexOfText(text);
  return index >= 0;
}

bool FindTokenByIdent(const TStringTokenList& list, StringView ident, int& index) {
  for (int i = 0; i < list.Count(); ++i) {
    // Compares without regard to case, as Pascal does. Names have no index, so this is a linear
    // search and the first match wins.
    if (AnsiSameText(list[i].Ident, ident)) {
      index = i;
      return true;
    }
  }
  index = -1;
  return false;
}

int TotalOccurrences(const TStringTokenList& list) {
  int total = 0;
  for (int i = 0; i < list.Count(); ++i) total += list[i].Count;
  return total;
}

// ---- scanning -------------------------------------------------------------------------------------------------

namespace {

// The section keywords of the code model, read once.
const String& ConstKeyword() {
  static const String keyword = CodeSectionKeyword(cskConst);
  return keyword;
}
const String& ResourceStringKeyword() {
  static const String keyword = CodeSectionKeyword(cskResourceString);
  return keyword;
}

// The declaration-section rule: from "const" or "resourcestring" up to the
// next "begin", literals are not scanned.
struct SectionRule {
  // The scan has to pass in every identifier, in order, for this to be right. In "const A = 'x';
  // begin S := 'y'; end" the first literal is ignored and the second is scanned.
  bool inDeclSection = false;
  void Identifier(const String& word) {
    if (inDeclSection) {
      if (word.size() == 5 && SameText(word, u"BEGIN")) inDeclSection = false;
    } else if ((word.size() == ResourceStringKeyword().size() && SameText(word, ResourceStringKeyword())) ||
               (word.size() == ConstKeyword().size() && SameText(word, ConstKeyword()))) {
      inDeclSection = true;
    }
  }
};

// The line filter's answer for the tokenizer's current line, asked once per
// line: a line of many literals is matched once, not once per literal.
class LineFilterCache {
 public:
  // Bound to one pass of one tokenizer: only the line number is compared, so reuse for another
  // text could return the answer for a different line.
  explicit LineFilterCache(const TStringScanFilter& filter) : filter_(filter) {}
  bool IsFiltered(const TPascalTokenizer& tokenizer) {
    if (tokenizer.LineNo() != line_) {
      line_ = tokenizer.LineNo();
      filtered_ = filter_.IsLineFiltered(tokenizer.Line());
    }
    return filtered_;
  }

 private:
  const TStringScanFilter& filter_;
  int line_ = 0;  // no line yet: the tokenizer's lines count from 1
  bool filtered_ = false;
};

bool IsLiteralToken(TTokenKind kind, const String& text) {
  if (kind == TTokenKind::Literal) return true;
  // An unterminated literal: the strict decoder reports it.
  return kind == TTokenKind::Invalid && !text.empty() && (text[0] == u'\'' || text[0] == u'#');
}

void ScanTokenizer(TPascalTokenizer& tokenizer) {
  // Lets a malformed token arrive as Invalid instead of ending the scan; IsLiteralToken relies on
  // this to recognize an unterminated literal.
  tokenizer.SetTolerateInvalid(true);
  // Quotes and keywords inside comments or directives must not count as code.
  tokenizer.SetSkipKinds({TTokenKind::Comment, TTokenKind::Directive});
}

// 0-based start index of every line, split as the tokenizer reads lines
// (CR, LF or CR LF).
std::vector<size_t> LineStarts(StringView text) {
  std::vector<size_t> starts{0};
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      // A CR LF pair is one line break: the text "a", CR, LF, "b" gives the starts 0 and 3. A
      // break at the very end adds a start equal to the length of the text.
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      starts.push_back(i + 1);
    } else if (text[i] == u'\n') {
      starts.push_back(i + 1);
    }
  }
  return starts;
}

}  // namespace

// Adds to the list without clearing it, so counts carry on if it already holds entries.
void CollectStringTokens(TStringTokenList& list, String sourceText, const TResStrOptions& options) {
  TPascalTokenizer tokenizer(std::make_unique<TTextString>(std::move(sourceText)));
  ScanTokenizer(tokenizer);
  SectionRule rule;
  const TStringScanFilter& filter = options.Filter();
  LineFilterCache lineFilter(filter);
  const std::shared_ptr<const TCharMap> map = options.CharMap();  // one snapshot for the whole scan
  // Maps the raw literal to the outcome of its text tests.
  std::unordered_map<String, bool> textPasses;
  for (;;) {
    const TTokenKind kind = tokenizer.NextToken();
    if (kind == TTokenKind::End) break;
    const String& token = tokenizer.TokenText();
    if (kind == TTokenKind::Identifier) {
      rule.Identifier(token);
      continue;
    }
    if (rule.inDeclSection || !IsLiteralToken(kind, token)) continue;
    // The tests of the text alone give the same answer for every
    // occurrence: each text is tested once per scan.
    auto tested = textPasses.find(token);
    if (tested == textPasses.end()) {
      String decoded;
      try {
        decoded = PascalStrToStr(token);
      } catch (const Exception& e) {
        // Gives the decoder's message the line number. Entries added before this point stay in the
        // list.
        throw EInvalidStringLiteral(e.Message(), tokenizer.LineNo());
      }
      // The length rules, then IsStringFiltered on the text already decoded.
      const int minLength = filter.MinStringLength();
      // The cheap length test comes first and spares building a name for short texts. With a
      // minimum of 3 and no mapping for the hyphen, 'a-b' passes it with three characters, but
      // just two of them can go into an identifier, so the count refuses it.
      const bool passes = static_cast<int>(decoded.size()) >= minLength &&
                          IdentOfDecoded(decoded, false, options, *map).size() >= 2 &&
                          IdentCharsOfDecoded(decoded, options, *map) >= minLength &&
                          !(filter.UseStringFilter() && filter.StringExpr().IsMatch(token));
      tested = textPasses.emplace(token, passes).first;
    }
    // The line test is kept apart from the stored outcome, because the same text can stand on a
    // filtered line and on an unfiltered one.
    if (!tested->second || lineFilter.IsFiltered(tokenizer)) continue;
    // The tokenizer counts lines from 1, the list from 0.
    AddStringToken(list, token, tokenizer.LineNo() - 1, options);
  }
}

// Returns whether the source was changed. It first collects positions from the untouched text,
// then swaps literals for names, then appends the marking comments. Both counters are added to and
// not reset. The names in the list have to be filled in beforehand, as they are written to the
// source as they are.
bool ConvertStringTokens(const TStringTokenList& list, String& sourceText, int& replacedCount, int& markedCount,
                         const TResStrOptions& options) {
  struct Replacement {
    size_t start;
    size_t length;
    // Points into an entry of the list, which stays unchanged and alive throughout this function.
    const String* ident;
  };
  std::vector<Replacement> replacements;
  // Sets, so a line with several marked literals gets the comment of that kind once.
  std::set<int> customLines;
  std::set<int> unlocalizedLines;
  const TStringScanFilter& filter = options.Filter();
  {
    const std::vector<size_t> lineStarts = LineStarts(sourceText);
    TPascalTokenizer tokenizer(sourceText);
    ScanTokenizer(tokenizer);
    SectionRule rule;
    LineFilterCache lineFilter(filter);
    for (;;) {
      const TTokenKind kind = tokenizer.NextToken();
      if (kind == TTokenKind::End) break;
      const String& token = tokenizer.TokenText();
      if (kind == TTokenKind::Identifier) {
        rule.Identifier(token);
        continue;
      }
      // Unlike the collecting scan, this one passes over an unterminated literal without an
      // exception.
      if (rule.inDeclSection || kind != TTokenKind::Literal) continue;
      const int index = list.IndexOfText(token);
      if (index < 0) continue;
      // The filters are asked again, since the list knows texts and not places: a listed text can
      // also occur on a filtered line, which must stay as it is.
      if (lineFilter.IsFiltered(tokenizer) || filter.IsStringFiltered(token)) continue;
      const TStringTokenData& entry = list[index];
      const int line = tokenizer.LineNo() - 1;
      switch (entry.Kind) {
        case stResourceString:
        case stConst: {
          const size_t lineIndex = static_cast<size_t>(line);
          if (lineIndex >= lineStarts.size()) break;
          // The column, made zero-based, is the end of the token, so its length leads back to the
          // start. In "S := 'Open';" the tokenizer's column after the literal is 12, which gives
          // 11, and 11 - 6 = 5 is the index of the opening quote.
          const size_t column = static_cast<size_t>(tokenizer.Column()) - 1;
          // The values are unsigned; a token longer than the column would wrap around in the
          // subtraction below.
          if (column < token.size()) break;
          replacements.push_back({lineStarts[lineIndex] + column - token.size(), token.size(), &entry.Ident});
          break;
        }
        case stUnlocalized: unlocalizedLines.insert(line); break;
        case stCustomMark: customLines.insert(line); break;
      }
    }
  }
  bool changed = false;
  if (!replacements.empty()) {
    // Assembled in a new string because all positions refer to the original text; editing in place
    // would shift those that follow.
    String result;
    result.reserve(sourceText.size());
    size_t from = 0;
    for (const Replacement& r : replacements) {
      // The replacements come in source order, so one that starts before the end of the last or
      // reaches past the text is skipped and not counted.
      if (r.start < from || r.start + r.length > sourceText.size()) continue;
      result.append(sourceText, from, r.start - from);
      result += *r.ident;
      from = r.start + r.length;
      ++replacedCount;
    }
    // The rest of the text behind the last replaced literal.
    result.append(sourceText, from, String::npos);
    sourceText = std::move(result);
    changed = true;
  }
  if (!customLines.empty() || !unlocalizedLines.empty()) {
    TStringList lines;
    lines.SetText(sourceText);
    // The line numbers of the first pass still fit, since a name takes the place of a literal
    // within its line. A line in both sets gets the custom comment first and then the other, and
    // counts twice.
    for (int line : customLines) {
      if (line < lines.Count()) lines.Put(line, lines[line] + options.CustomMarkComment());
    }
    for (int line : unlocalizedLines) {
      if (line < lines.Count()) lines.Put(line, lines[line] + options.UnlocalizedComment());
    }
    markedCount += static_cast<int>(customLines.size() + unlocalizedLines.size());
    // Once a line is marked, the whole text is joined again with CR LF, the last line included,
    // whatever line breaks it had before.
    String joined;
    for (int i = 0; i < lines.Count(); ++i) {
      joined += lines[i];
      joined += u"\r\n";
    }
    sourceText = std::move(joined);
    changed = true;
  }
  return changed;
}

// ---- the convert dialog ------------------------------------------------------------------------------------------

std::uint8_t EditStringTokens(TStringTokenList& list, std::shared_ptr<void> editor, const TResStrOptions& options) {
  // The names shown in the dialog are always fresh ones, built from the current options and kinds.
  BuildTokenIdentifiers(list, options);
  TStringIdentTypesWrapper wrapper(list, std::move(editor));
  // Cancelling leaves through the exception that Abort raises, so a return value exists only for a
  // confirmed dialog.
  if (!TEditorFactory::EditObject(wrapper)) Abort();
  // 1 asks the caller to scan again.
  return wrapper.RescanRequested ? 1 : 0;
}

// ---- where declarations go ---------------------------------------------------------------------------------------

namespace {

// Reads the significant tokens of a text (comments and directives skipped)
// and answers positions of the token just read.
class SectionWalker {
 public:
  explicit SectionWalker(StringView text) : tokenizer_(text), lineStarts_(LineStarts(text)) {
    ScanTokenizer(tokenizer_);
  }

  TTokenKind Next() {
    kind_ = tokenizer_.NextToken();
    return kind_;
  }
  TTokenKind Kind() const { return kind_; }
  const String& Token() const { return tokenizer_.TokenText(); }
  bool IsIdent(StringView word) const { return kind_ == TTokenKind::Identifier && SameText(Token(), word); }
  bool IsSymbol(const Char* symbol) const { return kind_ == TTokenKind::Symbol && Token() == symbol; }
  int Line() const { return tokenizer_.LineNo(); }
  // 1-based index in the text of the character after the token.
  int TextPos() const {
    const size_t line = static_cast<size_t>(tokenizer_.LineNo() > 0 ? tokenizer_.LineNo() - 1 : 0);
    const size_t start = line < lineStarts_.size() ? lineStarts_[line] : lineStarts_.back();
    return static_cast<int>(start + static_cast<size_t>(tokenizer_.Column()));
  }
  int Pos(bool returnLine) const { return returnLine ? Line() : TextPos(); }

  // From a "uses" (or a program header): reads to the first ";"; false at
  // the end of the text. The ";" is the current token afterwards.
  bool SkipToSemicolon() {
    for (;;) {
      if (Next() == TTokenKind::End) return false;
      if (IsSymbol(u";")) return true;
    }
  }

 private:
  TPascalTokenizer tokenizer_;
  std::vector<size_t> lineStarts_;
  TTokenKind kind_ = TTokenKind::End;
};

// The structural keywords that end the search for an interface section.
bool IsBlockKeyword(const String& word) {
  static constexpr const Char* kWords[] = {
      u"BEGIN",        u"CONST",    u"CONSTRUCTOR",    u"DESTRUCTOR",     u"END",       u"EXPORTS",
      u"FINALIZATION", u"FUNCTION", u"IMPLEMENTATION", u"INITIALIZATION", u"INTERFACE", u"LABEL",
      u"LIBRARY",      u"OPERATOR", u"PROCEDURE",      u"PROGRAM",        u"PROPERTY",  u"RESOURCESTRING",
      u"THREADVAR",    u"TYPE",     u"UNIT",           u"USES",           u"VAR",
  };
  // The shortest words of the table have three letters, so shorter names skip the comparison.
  if (word.size() < 3) return false;
  for (const Char* w : kWords) {
    if (SameText(word, w)) return true;
  }
  return false;
}

bool IsRoutineKeyword(const String& word) {
  TMethodKind kind;
  return MethodKindFromKeyword(word, kind);
}

const String& WantedKeyword(TSectionType type) { return type == stConst ? ConstKeyword() : ResourceStringKeyword(); }
const String& OtherKeyword(TSectionType type) { return type == stConst ? ResourceStringKeyword() : ConstKeyword(); }

TSectionPlace NoPlace(const Char* reason) {
  TSectionPlace place;
  place.reason = reason;
  return place;
}

TSectionPlace PlaceAt(int pos, bool found) {
  TSectionPlace place;
  place.hasPlace = true;
  place.found = found;
  place.pos = pos;
  return place;
}

}  // namespace

// Positions lie behind the token they refer to, as a line number or a one-based text index. The
// result is the end of a wanted section keyword if one is found, else the end of the uses clause,
// else the end of "interface". For "unit A; interface uses B; type" it is behind "B;", with found
// false.
TSectionPlace FindInterfaceSectionPos(StringView sourceText, TSectionType sectionType, bool returnLine) {
  SectionWalker w(sourceText);
  w.Next();
  // Programs, libraries and include files have no interface part; the first token that is no
  // comment or directive decides.
  if (!w.IsIdent(u"UNIT") && !w.IsIdent(u"NAMESPACE")) return NoPlace(kNoUnitHeader);
  for (;;) {
    if (w.Next() == TTokenKind::End) return NoPlace(kNoInterfacePart);
    if (w.IsIdent(u"INTERFACE")) break;
  }
  const int interfacePos = w.Pos(returnLine);
  bool haveUsesEnd = false;
  int usesEnd = 0;
  for (;;) {
    if (w.Next() == TTokenKind::End) break;
    // Names, types and other words that open no block are passed over, as are literals and
    // symbols.
    if (w.Kind() != TTokenKind::Identifier || !IsBlockKeyword(w.Token())) continue;
    if (w.IsIdent(WantedKeyword(sectionType))) return PlaceAt(w.Pos(returnLine), true);
    // A section of the other type may precede the wanted one, so the search goes on behind it.
    if (w.IsIdent(OtherKeyword(sectionType))) continue;
    if (w.IsIdent(u"USES")) {
      // A clause without its semicolon gives no position, and the place falls back to the one
      // behind "interface".
      haveUsesEnd = w.SkipToSemicolon();
      if (haveUsesEnd) usesEnd = w.Pos(returnLine);
      continue;
    }
    // Any other block keyword, such as type, var or procedure, ends the search; a wanted section
    // further down is not looked for.
    break;
  }
  return PlaceAt(haveUsesEnd ? usesEnd : interfacePos, false);
}

// The anchor is "implementation", or the header of a program or library. The search for the wanted
// keyword runs from there to the first routine or main block and skips the bodies of types, whose
// own sections do not count. Without a match the place is behind the uses clause that follows the
// anchor, else at the anchor.
TSectionPlace FindImplementationSectionPos(StringView sourceText, TSectionType sectionType, bool returnLine) {
  SectionWalker w(sourceText);
  bool haveAnchor = false;
  int anchorPos = 0;
  bool haveUsesAfterAnchor = false;  // a uses clause after the anchor (or without one)
  bool haveUsesEnd = false;
  int usesEnd = 0;
  // Type declarations after the anchor: their nesting depth, and an opener
  // ("class", "interface", "object") whose next tokens decide whether a body
  // follows ("class;", "class of", "class(TBase);" have none).
  int typeDepth = 0;
  bool pendingOpener = false;
  int parenDepth = 0;
  bool afterParens = false;
  TTokenKind prevKind = TTokenKind::End;
  String prevToken;
  bool first = true;
  for (;;) {
    if (w.Next() == TTokenKind::End) break;
    const bool isFirst = first;
    first = false;
    const TTokenKind kind = w.Kind();
    if (haveAnchor) {
      // Inside the parentheses after "class" or its like, tokens are only counted for nesting; the
      // matching bracket sets afterParens, so that the next token decides about a body.
      if (parenDepth > 0) {
        if (w.IsSymbol(u"(")) {
          ++parenDepth;
        } else if (w.IsSymbol(u")") && --parenDepth == 0) {
          afterParens = true;
        }
        continue;
      }
      if (afterParens || pendingOpener) {
        const bool wasPending = pendingOpener;
        afterParens = pendingOpener = false;
        if (w.IsSymbol(u";") || (wasPending && w.IsIdent(u"OF"))) {
          // No body follows.
        } else if (wasPending && w.IsSymbol(u"(")) {
          parenDepth = 1;
          // The decision is put off until the list is closed. In "class(TBase) X: Integer; end"
          // the name X then opens the body; in "class(TBase);" the semicolon shows there is none.
          continue;
        } else {
          // The current token already belongs to the body and is still handled below, so an "end"
          // that follows at once closes this level again.
          ++typeDepth;
        }
      }
    }
    if (kind == TTokenKind::Identifier) {
      // Only the first token can be a program or library header; later the same words could be
      // names.
      const bool header = isFirst && (w.IsIdent(u"PROGRAM") || w.IsIdent(u"LIBRARY"));
      if (header || w.IsIdent(u"IMPLEMENTATION")) {
        haveAnchor = true;
        anchorPos = w.Pos(returnLine);
        // After a program or library header, declarations go after its ";".
        if (header && w.SkipToSemicolon()) anchorPos = w.Pos(returnLine);
        // Forgets a uses clause of the interface part, whose end would lie before the anchor. The
        // type state is cleared with it.
        haveUsesAfterAnchor = false;
        typeDepth = 0;
        pendingOpener = afterParens = false;
        parenDepth = 0;
        prevKind = w.Kind();
        prevToken = w.Token();
        continue;
      }
      if (w.IsIdent(u"USES")) {
        // Set even without an anchor, so that a text with just a uses clause, such as an include
        // file, still gets a place.
        haveUsesAfterAnchor = true;
        haveUsesEnd = w.SkipToSemicolon();
        if (haveUsesEnd) usesEnd = w.Pos(returnLine);
        prevKind = w.Kind();
        prevToken = w.Token();
        continue;
      }
      if (haveAnchor) {
        // Ends the search at any depth, so a method declared inside a class body stops it as well.
        if (IsRoutineKeyword(w.Token())) break;
        // Counts only outside type bodies, where these words start the code of the program or
        // unit.
        if (typeDepth == 0 && (w.IsIdent(u"BEGIN") || w.IsIdent(u"INITIALIZATION") || w.IsIdent(u"FINALIZATION"))) {
          break;
        }
        // A record can follow "=" in a type declaration or ":" in a variable or field. The
        // class-like openers below are accepted only after "=" or "packed".
        const bool afterEquals = prevKind == TTokenKind::Symbol && (prevToken == u"=" || prevToken == u":");
        const bool afterPacked = prevKind == TTokenKind::Identifier && SameText(prevToken, u"PACKED");
        const bool typeStart = (prevKind == TTokenKind::Symbol && prevToken == u"=") || afterPacked;
        if (w.IsIdent(u"RECORD") && (afterEquals || afterPacked)) {
          ++typeDepth;
        } else if (typeStart && (w.IsIdent(u"CLASS") || w.IsIdent(u"OBJECT") || w.IsIdent(u"INTERFACE") ||
                                 w.IsIdent(u"DISPINTERFACE"))) {
          pendingOpener = true;
        } else if (w.IsIdent(u"END")) {
          // Kept from going below zero, so that a stray "end" does not upset later depth tests.
          if (typeDepth > 0) --typeDepth;
        } else if (typeDepth == 0 && w.IsIdent(WantedKeyword(sectionType))) {
          // Accepted at depth zero alone, because a class can have a const section of its own.
          return PlaceAt(w.Pos(returnLine), true);
        }
      }
    }
    // Remembered for the next token, whose meaning depends on it: "record" and "class" open a type
    // only behind certain tokens.
    prevKind = kind;
    prevToken = w.Token();
  }
  if (haveAnchor) return PlaceAt(haveUsesAfterAnchor && haveUsesEnd ? usesEnd : anchorPos, false);
  // No anchor was found, so the end of the uses clause is the best place known.
  if (haveUsesAfterAnchor && haveUsesEnd) return PlaceAt(usesEnd, false);
  return NoPlace(kNoDeclarationPlace);
}

int RequirePlace(const TSectionPlace& place) {
  // Turns the reason of a failed search into an exception, for callers that cannot go on without a
  // place.
  if (!place.hasPlace) throw EQoToolsException(place.reason);
  return place.pos;
}

// The round trip through the code page gives the text as an 8-bit file would hold it; a character
// the code page lacks does not come back unchanged.
String ToAnsiText(StringView text) { return FromAnsi(ToAnsi(text)); }

}  // namespace qor
