// Declaration-level readers over a C# tokenizer.
//
// The C# parser and the C# parameter-list parser read qualified names, type
// names with their suffixes (nullable mark, pointer stars, array ranks),
// generic parameter declarations, bracketed runs and attribute brackets
// through these readers. Every token is read through the context's
// NextToken; a token that must be an identifier (or a symbol) but is not makes
// the reader call the context's Error with an empty message, which does not
// return; ValidateName is called right after each accepted identifier part.
// Unless stated, an operation starts at the current token and leaves the first
// token after what it read as the current one. The readers never raise by
// themselves; warnings do not interrupt reading.
//
// TCSharpTokenizerHelper reads C# 1 syntax; TCSharp2TokenizerHelper (chosen by
// CreateCSharpTokenizerHelper from kCSharpGenericsVersion on) also reads
// generic type arguments after any part of a type name.
#pragma once

#include <memory>

#include "codemodel/lex/CSharpTokenizer.h"
#include "codemodel/lex/TokenizerHelperBase.h"
#include "codemodel/lex/Tokenizers.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCSharpTokenizerHelper : public TTokenizerHelperBase<TCSharpTokenizer> {
 public:
  // The tokenizer is not owned; without a context a TDefaultTokenizerContext
  // over the tokenizer is used.
  TCSharpTokenizerHelper(TCSharpTokenizer& tokenizer, std::shared_ptr<ITokenizerContext> context);
  ~TCSharpTokenizerHelper() override;

  // The next token, which must be a symbol.
  String NextSymbol();
  // The current token, which must be a symbol; reads nothing.
  String CurrentSymbol();
  // The current token's text and the parts that follow "." (or "::" as the
  // first separator only).
  String ReadQualifiedName();
  // NextIdent, then ReadQualifiedName.
  String NextQualifiedName();
  // C# 1: ReadQualifiedName. The C# 2 reader adds the angle-bracket runs.
  String ReadTypeName() override;
  // Reads a dotted name starting with the next token; name is its last part
  // and qualifier the parts before it without the trailing separator (A.B.C
  // gives A.B and C; a single identifier gives an empty qualifier).
  virtual void ReadNameAndQualifier(String& qualifier, String& name);

  // "?" when the current token is "?" (then read past it), else "".
  String ReadNullableMark();
  // One "*" per star token.
  String ReadPointerStars();
  // When the current token is "[": one or more rank specifiers as written
  // ("[,][]"); else "".
  String ReadArrayRanks();
  // ReadNullableMark, ReadPointerStars and, when withRanks, ReadArrayRanks.
  String ReadTypeSuffix(bool withRanks);
  void SkipTypeSuffix(bool withRanks) { ReadTypeSuffix(withRanks); }

  // The run after the opener (the current token) up to its matching closer,
  // which becomes the current token (">>" closes two levels of "<"). Comments
  // and directives are read during the run: "//" comments and directives give
  // warnings. "," at depth 1 counts (count starts at 1); ":" is allowed only
  // in runs opened by "("; ";" is an error; "{" and "}" only when allowBraces;
  // "[" is skipped whole. Unless keepMark, the mark is started at the opener
  // and the result is the context's NormalizeText of the marked text without
  // the closer; with keepMark the caller's mark goes on and the result is empty.
  String ReadBracketed(Char open, Char close, bool allowBraces, bool keepMark, int* count = nullptr);
  // Reads up to the "]" that closes depth open "[" (it stays current);
  // parentheses are counted, braces are allowed only inside them.
  void SkipSquareBrackets(int depth);
  // Generic parameter declarations from the "<" (the current token) to the
  // ">" (which stays current): attributes are skipped (hasAttributes), in/out
  // variance is read from version 4 on; text is "<T,U>" (no blanks).
  // Constraints ("where" clauses) are not read here.
  void ReadGenericParams(bool& hasAttributes, int& count, String& text);

  // Removes a trailing "." or "::".
  static void StripTrailingQualifier(String& qualifier);
};

class TCSharp2TokenizerHelper : public TCSharpTokenizerHelper {
 public:
  using TCSharpTokenizerHelper::TCSharpTokenizerHelper;
  String ReadTypeName() override;
  void ReadNameAndQualifier(String& qualifier, String& name) override;

 private:
  // When the current token is "<": appends "<", the run and its closer (">"
  // or ">>") and reads the next token.
  void AppendTypeArgs(String& name);
};

// TCSharp2TokenizerHelper when CSharpLanguageVersion is kCSharpGenericsVersion
// or more, else
// TCSharpTokenizerHelper.
std::unique_ptr<TCSharpTokenizerHelper> CreateCSharpTokenizerHelper(TCSharpTokenizer& tokenizer,
                                                                    std::shared_ptr<ITokenizerContext> context);

}  // namespace qor
