/*
 * Checks and splits C# names by running them through the C# tokenizer and its generic-aware reader
 * instead of searching for dots and brackets. The context object supplies the reader's rules and
 * turns every refusal into a silent abort, which ReadName and SplitNameListInto catch and report
 * as false. Most other methods build on ReadName, then fall back to the TCSharp1IdentValidator
 * rules or hand the name back whole when it cannot be read or split.
 */
#include "codemodel/csharp/CSharpIdentValidator.h"

#include <memory>

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/CSharpTokenizer.h"
#include "codemodel/lex/CSharpTokenizerHelpers.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/CodeItem.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The reader's context while a name is validated: every refusal aborts
// silently.
class TValidationContext : public ITokenizerContext {
 public:
  explicit TValidationContext(TCSharpTokenizer& tokenizer) : tokenizer_(tokenizer) {}

  void Error(const String&) override { Abort(); }
  void ValidateIdentifier() override {
    if (IsReservedWord()) Abort();
  }
  // Before any bracket but "<" the word must be a valid identifier. For "<" a reserved word may
  // pass: "int" does as a built-in type, "in" and "out" do from kCSharpVarianceVersion on, and
  // "class" aborts.
  void CheckBracketAfterKeyword(Char openChar) override {
    if (openChar != u'<') {
      ValidateName();
      return;
    }
    if (!IsReservedWord()) return;
    const String& word = tokenizer_.TokenText();
    if (IsBuiltInType(word)) return;
    if (CSharpLanguageVersion.load(std::memory_order_relaxed) >= kCSharpVarianceVersion &&
        (word == u"in" || word == u"out")) {
      return;
    }
    Abort();
  }
  void ValidateName() override {
    if (!validator_.IsValidIdentifier(tokenizer_.TokenText())) Abort();
  }
  String NormalizeText(const String& s) override { return s; }
  void Warning(const String&) override {}
  TTokenKinds GetSkipKinds() override { return tokenizer_.SkipKinds(); }
  void SetSkipKinds(TTokenKinds kinds) override { tokenizer_.SetSkipKinds(kinds); }
  bool IsReservedWord() override {
    // Without a registered C# language no word counts as reserved.
    const TCSharpLanguage* language = CSharpLanguage();
    return tokenizer_.TokenKind() == TTokenKind::Identifier && language != nullptr &&
           language->IsReservedWord(tokenizer_.TokenText());
  }
  TTokenKind NextToken() override { return tokenizer_.NextToken(); }

 private:
  static bool IsBuiltInType(const String& word) {
    switch (CSharpDataTypeOf(word)) {
      case TDataType::dtInteger:
      case TDataType::dtShortInt:
      case TDataType::dtSmallInt:
      case TDataType::dtByte:
      case TDataType::dtInt64:
      case TDataType::dtWord:
      case TDataType::dtLongWord:
      case TDataType::dtCardinal:
      case TDataType::dtBoolean:
      case TDataType::dtSingle:
      case TDataType::dtDouble:
      case TDataType::dtComp:
      case TDataType::dtString:
      case TDataType::dtChar: return true;
      default: return false;
    }
  }

  TCSharpTokenizer& tokenizer_;
  TCSharp1IdentValidator validator_;
};

// A tokenizer over text with the generic-aware reader, comments skipped.
struct TNameReader {
  explicit TNameReader(const String& text)
      : tokenizer(text), context(std::make_shared<TValidationContext>(tokenizer)), helper(tokenizer, context) {
    tokenizer.SetSkipKinds(TTokenKinds{TTokenKind::Comment});
  }
  // Declared first because the context and the helper are built on it; members are destroyed in
  // reverse order, so it also outlives them.
  TCSharpTokenizer tokenizer;
  std::shared_ptr<TValidationContext> context;
  TCSharp2TokenizerHelper helper;
};

// The generic arguments of a name part: "List<int, T>" gives "List", "<int, T>", 2.
bool SplitArguments(const String& namePart, String& base, String& params, int& count) {
  const size_t angle = namePart.find(u'<');
  // The outputs are left untouched when there are no arguments.
  if (angle == String::npos) return false;
  base = namePart.substr(0, angle);
  params = namePart.substr(angle);
  count = 1;
  int depth = 0;
  for (const Char c : params) {
    if (c == u'<') ++depth;
    if (c == u'>') --depth;
    // Only commas at the outermost level separate arguments: "<A<B, C>, D>" has one at depth 2 and
    // one at depth 1, which gives 2.
    if (c == u',' && depth == 1) ++count;
  }
  return true;
}

}  // namespace

bool TCSharp2IdentValidator::ReadName(const String& text, String& qualifier, String& namePart) {
  try {
    TNameReader reader(text);
    reader.helper.ReadNameAndQualifier(qualifier, namePart);
    // The whole text has to be used up, so a readable name followed by something else is refused.
    // Callers use the two outputs only after true.
    return reader.tokenizer.TokenKind() == TTokenKind::End;
  } catch (const Exception&) {
    return false;
  }
}

String TCSharp2IdentValidator::GetUnqualifiedName(const String& name) const {
  String qualifier;
  String namePart;
  if (!ReadName(name, qualifier, namePart)) return TCSharp1IdentValidator::GetUnqualifiedName(name);
  String base;
  String params;
  int count = 0;
  // Argument names are dropped and only their number is kept: "N.List<int, T>" passes on "List"
  // and 2.
  if (SplitArguments(namePart, base, params, count)) return TCodeItem::FormatGenericName(base, count);
  return namePart;
}

bool TCSharp2IdentValidator::IsValidName(TCodeItemKind kind, const String& name) const {
  String qualifier;
  String namePart;
  switch (kind) {
    // A method may carry an interface qualifier and type parameters, as in "IFoo.Bar<T>". The part
    // after the qualifier is therefore checked again as a class name, whereas properties and
    // events need a plain identifier.
    case ckMethod: return ReadName(name, qualifier, namePart) && IsValidTypeName(ckClass, namePart);
    case ckProperty:
    case ckEvent: return ReadName(name, qualifier, namePart) && IsValidIdentifier(namePart);
    default: return TCSharp1IdentValidator::IsValidName(kind, name);
  }
}

bool TCSharp2IdentValidator::IsValidTypeName(TCodeItemKind kind, const String& name) const {
  // Relies on ckClass to ckRecord being consecutive kinds. A declared type may have type
  // parameters but no qualifier, so "N.C" is refused.
  if (kind == ckDelegate || (kind >= ckClass && kind <= ckRecord)) {
    String qualifier;
    String namePart;
    return ReadName(name, qualifier, namePart) && qualifier.empty();
  }
  return TCSharp1IdentValidator::IsValidTypeName(kind, name);
}

bool TCSharp2IdentValidator::IsValidNamespaceName(const String& name) const {
  String qualifier;
  String namePart;
  return ReadName(name, qualifier, namePart);
}

void TCSharp2IdentValidator::SplitGenericName(const String& name, String& baseName, int& isGeneric,
                                              String& typeParams) const {
  String qualifier;
  String namePart;
  String base;
  String params;
  int count = 0;
  if (ReadName(name, qualifier, namePart) && SplitArguments(namePart, base, params, count)) {
    // The qualifier is joined on again: "N.List<T>" gives the base name "N.List", the parameters
    // "<T>" and isGeneric 1, which is a count and not a flag.
    baseName = qualifier.empty() ? base : qualifier + u"." + base;
    typeParams = params;
    isGeneric = count;
    return;
  }
  baseName = name;
  typeParams.clear();
  isGeneric = 0;
}

bool TCSharp2IdentValidator::SplitQualifiedName(const String& name, int, String& namePart, String& qualifier) const {
  String q;
  String n;
  // A name that reads well but has no qualifier also answers false, with the name returned whole.
  if (ReadName(name, q, n) && !q.empty()) {
    qualifier = q;
    namePart = n;
    return true;
  }
  qualifier.clear();
  namePart = name;
  return false;
}

bool TCSharp2IdentValidator::SplitNameListInto(const String& text, TStrings& strings) const {
  // Blank text is a valid empty list and adds nothing.
  if (Trim(text).empty()) return true;
  try {
    TNameReader reader(text);
    for (;;) {
      // NextTypeName moves on before it reads, so the next pass steps over the comma found below.
      strings.Add(reader.helper.NextTypeName());
      if (reader.tokenizer.TokenKind() == TTokenKind::End) return true;
      if (!reader.tokenizer.TokenIs(u",")) break;
    }
  } catch (const Exception&) {
  }
  // A failure empties strings completely, including entries the caller had put there before.
  strings.Clear();
  return false;
}

}  // namespace qor
