/*
 * Decides whether a string can serve as an identifier, a member name or a dotted name in Pascal or
 * C#. A check has two stages: a character test, by ASCII or Unicode letters, and then a lookup
 * among the reserved words held by the language object. The Pascal validator reads the Delphi
 * language mode once per question and passes it down, so all parts of one answer follow the same
 * mode. IsStandardPascalReservedWord stands apart: it searches a fixed compile-time table and
 * needs no language object.
 */
#include "codemodel/language/IdentValidators.h"

#include <algorithm>
#include <iterator>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/PascalReservedWords.h"
#include "codemodel/language/SourceLanguage.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"

namespace qor {

namespace {

bool IsAsciiLetter(Char c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsAsciiDigit(Char c) { return c >= u'0' && c <= u'9'; }

// Asked at each question: the parsers' start-up fills the lists, and after
// shut-down there is no language and nothing is reserved.
bool IsReservedIn(TSourceLanguageKind language, const String& word) {
  // The cast to the base class gives both arms of the conditional a common pointer type.
  const TSourceLanguage* lang =
      language == TSourceLanguageKind::lanCSharp ? CSharpLanguage() : static_cast<TSourceLanguage*>(PascalLanguage());
  return lang != nullptr && lang->IsReservedWord(word);
}

// The visibility keywords, then "strict", which is a directive word only
// after Delphi 7.
constexpr const Char* kDirectiveWords[] = {u"private", u"protected", u"public", u"published", u"automated", u"strict"};
// Counts the entries before "strict", so "strict" has to stay last, and a word added ahead of it
// needs this number raised.
constexpr size_t kDirectiveWordsWithoutStrict = 5;

constexpr const Char* kCSharpOperatorTokens[] = {u"+", u"-", u"*",  u"/",  u"%",    u"&",     u"|",        u"^",
                                                 u"!", u"~", u"++", u"--", u"<<",   u">>",    u"==",       u"!=",
                                                 u">", u"<", u">=", u"<=", u"true", u"false", u"implicit", u"explicit"};
static_assert(std::size(kCSharpOperatorTokens) == 24);

// Sorted by their code units (all lower-case ASCII), for a binary search.
constexpr auto kPascalReservedWords = PascalReservedWords<kStandardReservedWords>();
static_assert(kPascalReservedWords.size() == 66);
// Both the buffer size and the length limit in IsStandardPascalReservedWord; a longer word added
// to the list would never be found unless this grows with it.
constexpr size_t kLongestPascalReservedWord = 14;  // "implementation", "initialization", "resourcestring"

}  // namespace

// ---- character rules --------------------------------------------------------------

bool IsValidUnicodeIdentifier(StringView text) {
  // Besides guarding text[0], this rejects a lone "&" or "@", whose callers strip the prefix and
  // pass on an empty rest.
  if (text.empty()) return false;
  if (text[0] != u'_' && !IsLetter(text[0])) return false;
  for (size_t i = 1; i < text.size(); ++i) {
    const Char c = text[i];
    // Letters are whatever IsLetter accepts, but digits are only 0 to 9, and they may not come
    // first: "a1" passes, "1a" fails.
    if (c != u'_' && !IsAsciiDigit(c) && !IsLetter(c)) return false;
  }
  return true;
}

bool IsValidAsciiIdentifier(StringView text) {
  if (text.empty()) return false;
  if (text[0] != u'_' && !IsAsciiLetter(text[0])) return false;
  for (size_t i = 1; i < text.size(); ++i) {
    const Char c = text[i];
    if (c != u'_' && !IsAsciiDigit(c) && !IsAsciiLetter(c)) return false;
  }
  return true;
}

// ---- name helpers -------------------------------------------------------------------

bool ContainsDot(StringView text) { return text.find(u'.') != StringView::npos; }

// Runs the validator's full split and keeps only the base name; the generic flag and the type
// parameters are dropped.
String StripGenericSuffix(const TIdentifierValidator& validator, const String& name) {
  String baseName, typeParams;
  int isGeneric = 0;
  validator.SplitGenericName(name, baseName, isGeneric, typeParams);
  return baseName;
}

String UnqualifiedPart(const TIdentifierValidator& validator, const String& name, int mode) {
  String namePart, qualifier;
  validator.SplitQualifiedName(name, mode, namePart, qualifier);
  return namePart;
}

// ---- the reserved words of Object Pascal ----------------------------------------------

std::span<const Char* const> StandardPascalReservedWords() { return kPascalReservedWords; }

bool IsStandardPascalReservedWord(StringView word) {
  // The upper bound also keeps the loop below inside the buffer.
  if (word.size() < 2 || word.size() > kLongestPascalReservedWord) return false;
  Char buffer[kLongestPascalReservedWord];
  for (size_t i = 0; i < word.size(); ++i) {
    Char c = word[i];
    if (c >= u'A' && c <= u'Z') {
      // Upper-case ASCII letters lie 32 below their lower-case forms ('A' is 65, 'a' is 97), so
      // "BEGIN" is looked up as "begin", whatever the locale.
      c = static_cast<Char>(c + 32);
    } else if (c < u'a' || c > u'z') {
      return false;  // every reserved word is plain letters
    }
    buffer[i] = c;
  }
  // The buffer has no terminating zero, so the length must travel with it.
  const StringView lower(buffer, word.size());
  // The table holds character pointers; taking the arguments as StringView compares the texts
  // instead of the addresses, in the same code unit order the table is sorted by.
  return std::binary_search(std::begin(kPascalReservedWords), std::end(kPascalReservedWords), lower,
                            [](StringView a, StringView b) { return a < b; });
}

// ============================================================================
// TPascalIdentValidator
// ============================================================================

std::span<const Char* const> TPascalIdentValidator::DirectiveWords(TDelphiLanguageMode mode) {
  const std::span<const Char* const> all(kDirectiveWords);
  return mode == dlmDelphi7Win32 ? all.first(kDirectiveWordsWithoutStrict) : all;
}

bool TPascalIdentValidator::IsDirectiveWord(StringView word, TDelphiLanguageMode mode) {
  for (const Char* directive : DirectiveWords(mode)) {
    // Ignores case, so "Private" counts as a directive word too.
    if (AnsiSameText(word, directive)) return true;
  }
  return false;
}

bool TPascalIdentValidator::ValidIdentifier(const String& name, bool allowReserved, TDelphiLanguageMode mode) {
  if (name.empty()) return false;
  if (mode == dlmDelphi7Win32) {
    if (!IsValidAsciiIdentifier(name)) return false;
  } else {
    // One leading "&" is the escape and is left out of the character test. In the Delphi 7 branch
    // it is not stripped, so "&begin" fails there.
    const StringView rest = name[0] == u'&' ? StringView(name).substr(1) : StringView(name);
    if (!IsValidUnicodeIdentifier(rest)) return false;
  }
  // Tested on the full name, so an escaped word passes.
  return allowReserved || !IsReservedIn(TSourceLanguageKind::lanPascal, name);
}

bool TPascalIdentValidator::IsValidIdentifierEx(const String& name, bool allowReserved) const {
  return ValidIdentifier(name, allowReserved, DelphiLanguageMode());
}

bool TPascalIdentValidator::IsValidName(TCodeItemKind kind, const String& name) const {
  // A resolution clause names an interface method: "IFoo.Bar".
  if (kind == ckResClause) return ContainsDot(name) && IsValidDottedName(name);
  const TDelphiLanguageMode mode = DelphiLanguageMode();
  // Directive words are turned down only here; ValidIdentifier and IsValidIdentifierEx do not test
  // for them.
  return ValidIdentifier(name, false, mode) && !IsDirectiveWord(name, mode);
}

bool TPascalIdentValidator::IsValidDottedName(const String& name) const {
  const TDelphiLanguageMode mode = DelphiLanguageMode();
  // After Delphi 7 a reserved word may follow a dot ("System.Type").
  const bool reservedAfterDot = mode != dlmDelphi7Win32;
  const std::vector<String> parts = SplitAtDots(name);
  for (size_t i = 0; i < parts.size(); ++i) {
    // With "System.Type", the first part may never be reserved, while "Type" at index 1 may be,
    // except in the Delphi 7 mode. An empty part fails as an empty identifier.
    if (!ValidIdentifier(parts[i], i > 0 && reservedAfterDot, mode)) return false;
  }
  return !parts.empty();
}

// ============================================================================
// TCSharp1IdentValidator
// ============================================================================

std::span<const Char* const> TCSharp1IdentValidator::OperatorTokens() { return kCSharpOperatorTokens; }

// An exact comparison, unlike the Pascal directive test: "true" is an operator token, "True" is
// not.
bool TCSharp1IdentValidator::IsOperatorToken(StringView name) {
  for (const Char* token : kCSharpOperatorTokens) {
    if (name == token) return true;
  }
  return false;
}

bool TCSharp1IdentValidator::IsValidIdentifier(const String& name) const {
  if (name.empty()) return false;
  // The "@" is skipped for the character test only; the reserved-word lookup gets the full name,
  // so "@class" is not looked up as "class".
  const StringView rest = name[0] == u'@' ? StringView(name).substr(1) : StringView(name);
  if (!IsValidUnicodeIdentifier(rest)) return false;
  return !IsReservedIn(TSourceLanguageKind::lanCSharp, name);
}

bool TCSharp1IdentValidator::IsValidName(TCodeItemKind kind, const String& name) const {
  // Members other than fields may carry the name of the interface they
  // implement: "IDisposable.Dispose".
  return kind == ckField ? IsValidIdentifier(name) : IsValidDottedName(name);
}

// Operators are methods whose names may be symbols such as "+" or keywords such as "true", so a
// name that fails as a dotted name still passes if it is one of the tokens.
bool TCSharp1IdentValidator::IsValidMethodName(const String& name) const {
  return IsValidDottedName(name) || IsOperatorToken(name);
}

}  // namespace qor
