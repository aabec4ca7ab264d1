// The identifier validator of C# 2 and later: the C# 1 rules
// (IdentValidators.h) for plain identifiers, and names that may carry
// generic arguments ("List<int>", "N.Dictionary<K, V>"), read with a C#
// tokenizer and the generic-aware C# reader. In the reader's brackets a
// reserved word is allowed only when it names a built-in type ("int",
// "string", ...) or, from C# 4, is the variance word "in" or "out"; any other
// reserved word or an invalid identifier makes the name invalid (silently).
// The language-version switch (CSharpLanguageVersion) is read per question.
//
// The C# start-up (StartCSharpParsing) gives the C# language this validator
// in every mode but clmCSharp1.
#pragma once

#include "codemodel/language/IdentValidators.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCSharp2IdentValidator : public TCSharp1IdentValidator {
 public:
  TCSharp2IdentValidator() = default;

  // The name part of a qualified name; one with generic arguments in
  // generic-name form ("A.List<int, T>" gives "List<,>").
  String GetUnqualifiedName(const String& name) const override;
  // ckMethod: the whole text a name (qualifier allowed) whose name part is a
  // valid class name (so generic); ckProperty and ckEvent: the name part a
  // valid identifier; other kinds: the C# 1 rule.
  bool IsValidName(TCodeItemKind kind, const String& name) const override;
  // ckDelegate and ckClass .. ckRecord: the whole text one name without
  // qualifier (generic allowed); other kinds: the base rule.
  bool IsValidTypeName(TCodeItemKind kind, const String& name) const override;
  // The whole text reads as a (generic) type name.
  bool IsValidNamespaceName(const String& name) const override;
  // A name with generic arguments: baseName the qualifier, "." and the name
  // part without its arguments, typeParams "<...>", isGeneric the argument
  // count; any other text: baseName the text, typeParams empty, 0.
  void SplitGenericName(const String& name, String& baseName, int& isGeneric, String& typeParams) const override;
  // True only for a name with a qualifier (which may hold generic
  // arguments); otherwise qualifier empty and namePart the text.
  bool SplitQualifiedName(const String& name, int mode, String& namePart, String& qualifier) const override;
  // A blank text: true, nothing added. Type names separated by ",": each
  // added, true; anything else: false and strings cleared.
  bool SplitNameListInto(const String& text, TStrings& strings) const override;

  // Reads text as one name: true when the whole text is one, with its
  // qualifier (without the trailing separator) and name part.
  static bool ReadName(const String& text, String& qualifier, String& namePart);
};

}  // namespace qor
