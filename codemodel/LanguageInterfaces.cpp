/*
 * Decides whether a string may name something in Pascal or C#, and splits names into their parts.
 * Apart from C# operator tokens, the name tests come down to IsValidIdentifierEx, which checks the
 * characters first and then asks the language object for its reserved words. The validator stores
 * its language but reads the Delphi mode at the time of the call, so its answers follow a mode
 * change. The check routines at the end run one such test on a given validator and turn a false
 * result into an exception.
 */
#include "codemodel/LanguageInterfaces.h"

#include <vector>

#include "codemodel/SourceLanguage.h"
#include "foundation/QoExceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

namespace qor {

namespace {

bool IsAsciiLetter(Char c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsAsciiDigit(Char c) { return c >= u'0' && c <= u'9'; }

// The first character is tested apart from the rest because a digit may not start a name: "_2"
// passes and "2a" fails. Letters go by IsLetter, but digits have to be ASCII.
bool UnicodeIdentifier(StringView text) {
  if (text.empty()) return false;
  if (text[0] != u'_' && !IsLetter(text[0])) return false;
  for (size_t i = 1; i < text.size(); ++i) {
    const Char c = text[i];
    if (c != u'_' && !IsAsciiDigit(c) && !IsLetter(c)) return false;
  }
  return true;
}

bool AsciiIdentifier(StringView text) {
  if (text.empty()) return false;
  if (text[0] != u'_' && !IsAsciiLetter(text[0])) return false;
  for (size_t i = 1; i < text.size(); ++i) {
    const Char c = text[i];
    if (c != u'_' && !IsAsciiDigit(c) && !IsAsciiLetter(c)) return false;
  }
  return true;
}

// Splits at every separator, keeping empty parts.
std::vector<String> SplitKeepEmpty(StringView text, Char separator) {
  std::vector<String> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    // The text after the last separator is a part too, so "a." gives "a" and "", and an empty text
    // gives one empty part. Callers can count on at least one part.
    if (at == StringView::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// "strict" is missing here because it depends on the mode; IsValidName tests it separately.
constexpr const Char* kPascalDirectiveWords[] = {u"private", u"protected", u"public", u"published", u"automated"};

constexpr const Char* kCSharpOperatorTokens[] = {u"+",  u"-",  u"*",  u"/",  u"%",    u"&",     u"|",        u"^",
                                                 u"!",  u"~",  u"++", u"--", u"<<",   u">>",    u"==",       u"!=",
                                                 u">",  u"<",  u">=", u"<=", u"true", u"false", u"implicit", u"explicit"};

// While the language object does not exist, no word counts as reserved, and names are judged by
// their characters alone.
bool IsReserved(TSourceLanguageKind language, const String& word) {
  const TSourceLanguage* lang = GetSourceLanguage(language);
  return lang != nullptr && lang->IsReservedWord(word);
}

}  // namespace

// Every kind other than C# is stored as Pascal, so IsCSharp() is a complete two-way choice.
TBasicIdentValidator::TBasicIdentValidator(TSourceLanguageKind language)
    : language_(language == TSourceLanguageKind::lanCSharp ? language : TSourceLanguageKind::lanPascal) {}

String TBasicIdentValidator::GetUnqualifiedName(const String& name) const {
  if (name.empty()) return String();
  String namePart, qualifier;
  SplitQualifiedName(name, 0, namePart, qualifier);
  return namePart;
}

bool TBasicIdentValidator::IsValidIdentifierEx(const String& name, bool allowReserved) const {
  if (name.empty()) return false;
  if (IsCSharp()) {
    // One escape character is taken off before the character test. A lone "@" leaves an empty rest
    // and fails, and so does "@@x".
    const StringView rest = name[0] == u'@' ? StringView(name).substr(1) : StringView(name);
    if (!UnicodeIdentifier(rest)) return false;
  } else if (DelphiLanguageMode() == dlmDelphi7Win32) {
    // This mode knows no escape, so "&" is an invalid first character here.
    if (!AsciiIdentifier(name)) return false;
  } else {
    const StringView rest = name[0] == u'&' ? StringView(name).substr(1) : StringView(name);
    if (!UnicodeIdentifier(rest)) return false;
  }
  // Tested on the full name, so an escaped word passes.
  return allowReserved || !IsReserved(language_, name);
}

bool TBasicIdentValidator::IsValidIdentifier(const String& name) const { return IsValidIdentifierEx(name, false); }

bool TBasicIdentValidator::IsValidName(TCodeItemKind kind, const String& name) const {
  if (IsCSharp()) return kind == ckField ? IsValidIdentifier(name) : IsValidDottedName(name);
  // A resolution clause has to name both the interface and the method, hence the test for a dot on
  // top of the dotted name rules.
  if (kind == ckResClause) return name.find(u'.') != String::npos && IsValidDottedName(name);
  if (!IsValidIdentifier(name)) return false;
  for (const Char* word : kPascalDirectiveWords) {
    if (AnsiSameText(name, word)) return false;
  }
  return DelphiLanguageMode() == dlmDelphi7Win32 || !AnsiSameText(name, u"strict");
}

bool TBasicIdentValidator::IsValidMethodName(const String& name) const {
  if (!IsCSharp()) return IsValidName(ckMethod, name);
  if (IsValidDottedName(name)) return true;
  for (const Char* token : kCSharpOperatorTokens) {
    if (name == token) return true;
  }
  return false;
}

bool TBasicIdentValidator::IsValidDottedName(const String& name) const {
  const std::vector<String> parts = SplitKeepEmpty(name, u'.');
  // In Pascal after Delphi 7 a reserved word may follow a dot.
  const bool allowReservedAfterDot = !IsCSharp() && DelphiLanguageMode() != dlmDelphi7Win32;
  // The first part is held to the full rule; the relaxation for reserved words starts at index 1.
  // Empty parts fail as identifiers, which rejects "a..b", ".a" and the empty name.
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!IsValidIdentifierEx(parts[i], i > 0 && allowReservedAfterDot)) return false;
  }
  return !parts.empty();
}

bool TBasicIdentValidator::IsValidTypeName(TCodeItemKind, const String& name) const { return IsValidIdentifier(name); }

bool TBasicIdentValidator::IsValidNamespaceName(const String& name) const { return IsValidDottedName(name); }

void TBasicIdentValidator::SplitGenericName(const String& name, String& baseName, int& isGeneric,
                                            String& typeParams) const {
  baseName = name;
  typeParams.clear();
  isGeneric = 0;
  if (name.empty() || name.back() != u'>') return;
  isGeneric = 1;
  // A name of one character would make size() - 2 wrap around in the search below.
  if (name.size() < 2) return;
  // The search starts just before the closing ">". "TList<T>" becomes baseName "TList" and
  // typeParams "<T>", brackets included.
  const size_t open = name.rfind(u'<', name.size() - 2);
  if (open == String::npos) return;
  typeParams = name.substr(open);
  baseName = name.substr(0, open);
}

// "System.Classes.TList" gives "TList" and "System.Classes". The outputs are set even when the
// result is false: a name without a dot goes whole into namePart, and "A." leaves namePart empty.
bool TBasicIdentValidator::SplitQualifiedName(const String& name, int, String& namePart, String& qualifier) const {
  const size_t dot = name.rfind(u'.');
  if (dot == String::npos) {
    namePart = Trim(name);
    qualifier.clear();
    return false;
  }
  namePart = Trim(StringView(name).substr(dot + 1));
  qualifier = Trim(StringView(name).substr(0, dot));
  return !namePart.empty() && !qualifier.empty();
}

void TBasicIdentValidator::SplitNameList(const String& text, TStrings& strings) const {
  SplitNameListInto(text, strings);
}

bool TBasicIdentValidator::SplitNameListInto(const String& text, TStrings& strings) const {
  // Entries are appended without clearing the list first. An empty text therefore still adds one
  // empty entry.
  for (const String& part : SplitKeepEmpty(text, u',')) strings.Add(Trim(part));
  return true;
}

// ---- check routines --------------------------------------------------------------

void RaiseInvalidIdentifier(const String& name) {
  throw EQoToolsException(Format(u"\"%s\" is not a valid identifier", {name}));
}

void RaiseInvalidOperator(const String& name) {
  throw EQoToolsException(Format(u"\"%s\" is not a valid operator", {name}));
}

void CheckIdentifierForKind(const TIdentifierValidator& validator, TCodeItemKind kind, const String& name) {
  if (!validator.IsValidName(kind, name)) RaiseInvalidIdentifier(name);
}

// IsValidMethodName takes ordinary method names as well as operator tokens, so a plain identifier
// does not raise here.
void CheckOperatorName(const TIdentifierValidator& validator, const String& name) {
  if (!validator.IsValidMethodName(name)) RaiseInvalidOperator(name);
}

void CheckIdentifier(const TIdentifierValidator& validator, const String& name) {
  if (!validator.IsValidIdentifier(name)) RaiseInvalidIdentifier(name);
}

void CheckDottedName(const TIdentifierValidator& validator, const String& name) {
  if (!validator.IsValidDottedName(name)) RaiseInvalidIdentifier(name);
}

void CheckTypeName(const TIdentifierValidator& validator, TCodeItemKind kind, const String& name) {
  if (!validator.IsValidTypeName(kind, name)) RaiseInvalidIdentifier(name);
}

void CheckNamespaceName(const TIdentifierValidator& validator, const String& name) {
  if (!validator.IsValidNamespaceName(name)) RaiseInvalidIdentifier(name);
}

}  // namespace qor
