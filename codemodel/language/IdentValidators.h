// The identifier validators of the two languages, the character rules they
// share, and small name helpers.
//
//   TPascalIdentValidator   the Pascal rules. In the Delphi 7 mode an
//                           identifier is ASCII only; in every later mode it
//                           may hold Unicode letters and a leading "&" makes
//                           a reserved word usable. Member names must not be
//                           directive words (the visibility keywords, and
//                           "strict" after Delphi 7); resolution clause names
//                           are dotted names; after Delphi 7 a reserved word
//                           may follow a dot.
//   TCSharp1IdentValidator  the C# rules: Unicode identifiers, a leading "@"
//                           escapes a reserved word, member names other than
//                           fields may be dotted (an interface name in front),
//                           and method names may also be the operator tokens.
//
// Both read the reserved words of their language object (SourceLanguage.h)
// when asked; without that object no word counts as reserved.
//
// Modes and threads: a validator keeps no state. It reads the process-wide
// Delphi mode once per question, so one answer is never a mix of two modes
// and a validator that a background parse holds stays valid and correct after
// the main thread changes the mode (the Pascal language swaps in a new
// validator on each change; the old one lives on while a holder keeps it).
#pragma once

#include <span>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

// ---- character rules --------------------------------------------------------------

// False for the empty text; the first character "_" or a Unicode letter, every
// further one "0" to "9", "_" or a Unicode letter.
bool IsValidUnicodeIdentifier(StringView text);
// False for the empty text; the first character A-Z, a-z or "_", every further
// one A-Z, a-z, 0-9 or "_".
bool IsValidAsciiIdentifier(StringView text);

// ---- name helpers -------------------------------------------------------------------

bool ContainsDot(StringView text);
// The base name of SplitGenericName: "TList<T>" gives "TList".
String StripGenericSuffix(const TIdentifierValidator& validator, const String& name);
// The name part of SplitQualifiedName: "A.B.C" gives "C".
String UnqualifiedPart(const TIdentifierValidator& validator, const String& name, int mode = 0);

// ---- the reserved words of Object Pascal ----------------------------------------------

// The words no Pascal identifier may be in any mode (lower case, sorted): the
// list a process without the Pascal parser's start-up can rely on, and the
// list that start-up can fill the language's ReservedWords from.
std::span<const Char* const> StandardPascalReservedWords();
// Whether word is one of them, ignoring ASCII case.
bool IsStandardPascalReservedWord(StringView word);

// ---- Pascal ---------------------------------------------------------------------------

class TPascalIdentValidator : public TIdentifierValidator {
 public:
  TPascalIdentValidator() = default;

  // "private", "protected", "public", "published", "automated", and "strict"
  // in every mode after Delphi 7; compared ignoring case.
  static std::span<const Char* const> DirectiveWords(TDelphiLanguageMode mode);
  static bool IsDirectiveWord(StringView word, TDelphiLanguageMode mode);

  // False for an empty name. Delphi 7: the whole name an ASCII identifier.
  // Later modes: a leading "&" is skipped and the rest a Unicode identifier.
  // Unless allowReserved, the full name (so an escaped word passes) must not
  // be a reserved word of the Pascal language.
  bool IsValidIdentifierEx(const String& name, bool allowReserved) const;

  bool IsValidIdentifier(const String& name) const override { return IsValidIdentifierEx(name, false); }
  // ckResClause: a dotted name with at least one dot. Other kinds: a valid
  // identifier that is no directive word.
  bool IsValidName(TCodeItemKind kind, const String& name) const override;
  // Split at "." keeping empty parts: the first part a valid identifier, the
  // others too, except that after Delphi 7 they may be reserved words.
  bool IsValidDottedName(const String& name) const override;

 private:
  static bool ValidIdentifier(const String& name, bool allowReserved, TDelphiLanguageMode mode);
};

// ---- C# ---------------------------------------------------------------------------------

class TCSharp1IdentValidator : public TIdentifierValidator {
 public:
  TCSharp1IdentValidator() = default;

  // The 24 operator names a method may have, compared exactly: the symbols
  // "+" .. "<=" and "true", "false", "implicit", "explicit".
  static std::span<const Char* const> OperatorTokens();
  static bool IsOperatorToken(StringView name);

  // False for an empty name; a leading "@" is skipped and the rest a Unicode
  // identifier; the full name (with its "@") no reserved word of C#.
  bool IsValidIdentifier(const String& name) const override;
  // ckField: a valid identifier; other kinds: a valid dotted name.
  bool IsValidName(TCodeItemKind kind, const String& name) const override;
  // A valid dotted name or an operator token.
  bool IsValidMethodName(const String& name) const override;
};

}  // namespace qor
