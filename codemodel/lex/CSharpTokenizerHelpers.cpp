/*
 * Reads names, type suffixes, bracketed runs and generic parameters from a C# tokenizer for
 * parsers that work on declarations. The readers pass control along by the current token: most
 * start on it and leave the token behind their text as the new current one, while the bracket
 * readers stop on the closer. The base reader knows plain dotted names; the second class overrides
 * the name readers to take type arguments after each part, and the factory at the end picks one by
 * language version. Syntax errors go to Error, and the code relies on it not returning.
 */
#include "codemodel/lex/CSharpTokenizerHelpers.h"

#include "codemodel/lex/CSharpTokenizer.h"
#include "platform/rtl/system/Exceptions.h"

namespace qor {

TCSharpTokenizerHelper::TCSharpTokenizerHelper(TCSharpTokenizer& tokenizer, std::shared_ptr<ITokenizerContext> context)
    : TTokenizerHelperBase(tokenizer, std::move(context)) {}

TCSharpTokenizerHelper::~TCSharpTokenizerHelper() = default;

String TCSharpTokenizerHelper::NextSymbol() {
  if (Next() != TTokenKind::Symbol) Error();
  return tokenizer_.TokenText();
}

String TCSharpTokenizerHelper::CurrentSymbol() {
  if (tokenizer_.TokenKind() != TTokenKind::Symbol) Error();
  return tokenizer_.TokenText();
}

// The "::" is accepted only in front of the loop, so "X::A.B" is read whole while a second "::"
// ends the name and stays current. A separator without an identifier behind it fails in NextIdent.
String TCSharpTokenizerHelper::ReadQualifiedName() {
  String name = tokenizer_.TokenText();
  Next();
  if (tokenizer_.TokenIs(u".") || tokenizer_.TokenIs(u"::")) {
    do {
      name += tokenizer_.TokenText();
      name += NextIdent();
      Next();
    } while (tokenizer_.TokenIs(u"."));
  }
  return name;
}

// The result of NextIdent is dropped because ReadQualifiedName starts from the current token,
// which is that same identifier.
String TCSharpTokenizerHelper::NextQualifiedName() {
  NextIdent();
  return ReadQualifiedName();
}

String TCSharpTokenizerHelper::ReadTypeName() { return ReadQualifiedName(); }

// The size is tested first, since size() - 2 would wrap around on a shorter string. A single
// trailing ":" is left alone.
void TCSharpTokenizerHelper::StripTrailingQualifier(String& qualifier) {
  if (qualifier.size() >= 2 && qualifier.compare(qualifier.size() - 2, 2, u"::") == 0) {
    qualifier.resize(qualifier.size() - 2);
  } else if (!qualifier.empty() && qualifier.back() == u'.') {
    qualifier.pop_back();
  }
}

// The qualifier is collected with its separators and stripped once at the end. For A.B.C it grows
// from "A." to "A.B." while name moves on to C, and stripping gives "A.B". For X::A it is "X::",
// so two characters have to go.
void TCSharpTokenizerHelper::ReadNameAndQualifier(String& qualifier, String& name) {
  qualifier.clear();
  name = NextIdent();
  Next();
  if (tokenizer_.TokenIs(u".") || tokenizer_.TokenIs(u"::")) {
    qualifier = name + tokenizer_.TokenText();
    for (;;) {
      name = NextIdent();
      Next();
      if (!tokenizer_.TokenIs(u".")) break;
      qualifier += name;
      qualifier += u'.';
      name.clear();
    }
  }
  StripTrailingQualifier(qualifier);
}

String TCSharpTokenizerHelper::ReadNullableMark() {
  if (!tokenizer_.TokenIs(u"?")) return String();
  Next();
  return u"?";
}

// The tokenizer never joins two stars, so "**" arrives as two tokens and gives two stars.
String TCSharpTokenizerHelper::ReadPointerStars() {
  String stars;
  while (tokenizer_.TokenIs(u"*")) {
    stars += u'*';
    Next();
  }
  return stars;
}

String TCSharpTokenizerHelper::ReadArrayRanks() {
  if (!tokenizer_.TokenIs(u"[")) return String();
  tokenizer_.StartMark();
  // One round for each rank specifier. For "[,][] x" the first "]" brings depth to 0, Next finds
  // another "[" and the loop runs again, then x ends it and stays current. The mark begins behind
  // the first "[", which is why that bracket is put back in the result.
  do {
    int depth = 1;
    while (depth > 0) {
      switch (Next()) {
        case TTokenKind::End:
        case TTokenKind::Invalid:
        // These cases have no break because Error does not return; if it did, they would run on
        // into the identifier case.
        case TTokenKind::Reserved: Error();
        case TTokenKind::Identifier: context_->ValidateName(); break;
        case TTokenKind::Symbol:
          if (tokenizer_.TokenIs(u"[")) {
            ++depth;
          } else if (tokenizer_.TokenIs(u"]")) {
            // The symbols rejected next cannot occur in a rank, so an unclosed "[" fails there and
            // does not swallow the statements behind it.
            --depth;
          } else if (tokenizer_.TokenIs(u";") || tokenizer_.TokenIs(u"{") || tokenizer_.TokenIs(u"}")) {
            Error();
          }
          break;
        default: break;
      }
    }
    Next();
  } while (tokenizer_.TokenIs(u"["));
  return u"[" + tokenizer_.GetMarkedText(false);
}

// The order is fixed: nullable mark, stars, ranks. "int?[]" is read whole, while in "int[]?" the
// "?" is left as the current token.
String TCSharpTokenizerHelper::ReadTypeSuffix(bool withRanks) {
  String s = ReadNullableMark();
  s += ReadPointerStars();
  if (withRanks) s += ReadArrayRanks();
  return s;
}

// ReadBracketedRun drives the loop and this handler adjusts depth for each symbol. The order of
// the tests matters: "[" is skipped before the opener test, so the comma in "<int[,], T>" is not
// counted as a separator, and braces are checked against allowBraces before they may count as
// opener or closer.
String TCSharpTokenizerHelper::ReadBracketed(Char open, Char close, bool allowBraces, bool keepMark, int* count) {
  return ReadBracketedRun(open, keepMark, count, [&](StringView t, int& depth) {
    if (t == u":") {
      if (open != u'(') Error();
    } else if (t == u";") {
      Error();
    } else if (t == u"[") {
      SkipSquareBrackets(1);
    } else if (t == u"{" || t == u"}") {
      if (!allowBraces) Error();
      // A brace that is also the run's opener or closer counts below.
      if (t[0] == open) ++depth;
      if (t[0] == close) --depth;
    } else if (t[0] == open) {
      ++depth;
    } else if (t[0] == close) {
      --depth;
      if (close == u'>') {
        // In "A<B<C>>" depth is 2 when ">>" arrives; the first decrement is above, this is the
        // second, and the run ends at 0.
        if (t == u">>")
          --depth;
        else if (t == u">>=")
          ++depth;
      }
    }
  });
}

void TCSharpTokenizerHelper::SkipSquareBrackets(int depth) {
  int parens = 0;
  SkipSquareRun(depth, [&](StringView t) {
    if (t == u"(") {
      ++parens;
    } else if (t == u")") {
      --parens;
    } else if (t == u";") {
      Error();
    } else if (t == u"{" || t == u"}") {
      // Braces are accepted inside parentheses for attribute arguments such as [A(new int[] {1})].
      if (parens <= 0) Error();
    }
  });
}

// Each round handles one parameter, and its first Next moves past the "<" or the ",". For "<[X] in
// T, out U>" it sets hasAttributes, counts 2 and gives "<in T,out U>".
void TCSharpTokenizerHelper::ReadGenericParams(bool& hasAttributes, int& count, String& text) {
  hasAttributes = false;
  count = 0;
  const bool variance = CSharpLanguageVersion.load(std::memory_order_relaxed) >= kCSharpVarianceVersion;
  String params;
  for (;;) {
    Next();
    while (tokenizer_.TokenIs(u"[")) {
      SkipSquareBrackets(1);
      hasAttributes = true;
      Next();
    }
    if (tokenizer_.TokenKind() != TTokenKind::Identifier) Error();
    String param = tokenizer_.TokenText();
    // Set when the lookahead after "in" or "out" has already read the delimiter. Without it the
    // Next below would skip that "," or ">".
    bool advanced = false;
    if (variance && (param == u"in" || param == u"out")) {
      if (Next() == TTokenKind::Identifier) {
        param += u' ';
        param += tokenizer_.TokenText();
      } else {
        advanced = true;  // "in" / "out" used as the name itself
      }
    }
    context_->ValidateName();
    if (count > 0) params += u',';
    params += param;
    ++count;
    if (!advanced) Next();
    if (tokenizer_.TokenKind() != TTokenKind::Symbol) Error();
    if (tokenizer_.TokenIs(u",")) continue;
    if (tokenizer_.TokenIs(u">")) break;
    Error();
  }
  text = u"<" + params + u">";
}

// ---- TCSharp2TokenizerHelper -----------------------------------------------------------

void TCSharp2TokenizerHelper::AppendTypeArgs(String& name) {
  if (!tokenizer_.TokenIs(u"<")) return;
  const String run = ReadBracketed(u'<', u'>', false, false);
  name += u'<';
  name += run;
  name += tokenizer_.TokenText();
  Next();
}

// Works like ReadQualifiedName but takes type arguments after each part, as in "A<B>.C<D>". The
// first flag limits "::" to the first separator.
String TCSharp2TokenizerHelper::ReadTypeName() {
  String name = tokenizer_.TokenText();
  Next();
  AppendTypeArgs(name);
  bool first = true;
  while (tokenizer_.TokenIs(u".") || (first && tokenizer_.TokenIs(u"::"))) {
    name += tokenizer_.TokenText();
    name += NextIdent();
    Next();
    AppendTypeArgs(name);
    first = false;
  }
  return name;
}

// Type arguments stay with the part they follow, so dots inside them never split the name:
// "A<B>.C<D>" gives "A<B>" and "C<D>", while "L<A.B>" gives an empty qualifier.
void TCSharp2TokenizerHelper::ReadNameAndQualifier(String& qualifier, String& name) {
  qualifier.clear();
  name = NextIdent();
  Next();
  AppendTypeArgs(name);
  if (tokenizer_.TokenIs(u".") || tokenizer_.TokenIs(u"::")) {
    qualifier = name + tokenizer_.TokenText();
    for (;;) {
      name = NextIdent();
      Next();
      AppendTypeArgs(name);
      if (!tokenizer_.TokenIs(u".")) break;
      qualifier += name;
      qualifier += u'.';
      name.clear();
    }
  }
  StripTrailingQualifier(qualifier);
}

// The version is read once, here. A later change of CSharpLanguageVersion does not affect a helper
// that already exists, although the tokenizer looks at it again for each "::".
std::unique_ptr<TCSharpTokenizerHelper> CreateCSharpTokenizerHelper(TCSharpTokenizer& tokenizer,
                                                                    std::shared_ptr<ITokenizerContext> context) {
  if (CSharpLanguageVersion.load(std::memory_order_relaxed) >= kCSharpGenericsVersion) {
    return std::make_unique<TCSharp2TokenizerHelper>(tokenizer, std::move(context));
  }
  return std::make_unique<TCSharpTokenizerHelper>(tokenizer, std::move(context));
}

}  // namespace qor
