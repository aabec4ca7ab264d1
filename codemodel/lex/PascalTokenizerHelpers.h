// Declaration-level readers over a Pascal tokenizer, and generic parameter
// lists.
//
// TPascalTokenizerHelper reads dotted names, type names, bracketed runs,
// attribute brackets, identifier paths with generic arguments and generic
// parameter lists with constraints. Every token is read through the
// context's NextToken; a refusal calls the context's Error (with an empty
// message), which does not return; ValidateName is called after each accepted
// identifier part. Each operation starts at the current token and leaves the
// first token after what it read as the current one.
// TPascalGenericsTokenizerHelper (chosen by CreatePascalTokenizerHelper when
// PascalGenerics is on) also reads "<...>" runs in type names.
//
// TGenericParamList holds generic parameters (attributes, constraints, name)
// with a declaration text ("<[A] T, U: class; V>") and TPascalGenericParamParser
// reads that text back (EGenericParamListError, a silent abort, on bad text).
//
// Unlike a plain token reader, a generic run or list closed by ">=" (as in
// "TFoo<T>=class") ends at the ">": the "=" is read as the next token.
#pragma once

#include <memory>
#include <vector>

#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/TokenizerHelperBase.h"
#include "codemodel/lex/Tokenizers.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TGenericParamList;

// One part of a dotted identifier: its name, its generic arguments or
// parameters including the angle brackets ("" when none) and their number.
struct TGenericIdentifer {
  String Name;
  String Args;
  int ArgCount = 0;
};
using TGenericIdentPath = std::vector<TGenericIdentifer>;

inline constexpr const Char* kIllegalGenericParamList = u"Illegal generic parameter list:";

class TPascalTokenizerHelper : public TTokenizerHelperBase<TPascalTokenizer> {
 public:
  // The tokenizer is not owned; without a context a TDefaultTokenizerContext
  // over the tokenizer is used.
  TPascalTokenizerHelper(TPascalTokenizer& tokenizer, std::shared_ptr<ITokenizerContext> context);
  ~TPascalTokenizerHelper() override;

  // The current token's text and, while the next token is ".", the dot and
  // the next identifier.
  String ReadDottedName();
  // PassIdent, then ReadDottedName from it.
  String ReadQualifiedName();
  // ReadQualifiedName into name (its old text replaced), for a reader that
  // reads many names into one buffer.
  void ReadQualifiedNameInto(String& name);
  // The plain reader: ReadDottedName. The generics-aware reader also takes
  // "<...>" runs after every part.
  String ReadTypeName() override;
  // ReadTypeName into name (its old text replaced), for a reader that reads
  // many names into one buffer.
  virtual void ReadTypeNameInto(String& name);

  // The run after the opener (the current token) up to its matching closer,
  // which becomes the current token. Comments and directives are read (not
  // skipped) during the run: "//" comments and directives give warnings.
  // "," at depth 1 counts (count starts at 1); "[" is skipped whole. Unless
  // keepMark, the mark is started at the opener and the result is the
  // context's NormalizeText of the marked text without the closer; with
  // keepMark the caller's mark goes on and the result is empty.
  String ReadBracketed(Char open, Char close, bool keepMark, int* count = nullptr);
  // Reads up to the "]" that closes depth open brackets (it stays current).
  void SkipSquareBrackets(int depth);
  // Reads a generic parameter list from its "<" (the current token) to its
  // ">"; adds the parameters to list when given; returns their number.
  int ReadGenericParams(TGenericParamList* list);
  // Reads a dotted identifier with the generic arguments of each part
  // (PascalGenerics on), appending parts to path. With rawArgs the arguments
  // are kept as written, else read as generic parameters. With
  // stopAtReserved a missing first part or a reserved word as the first part
  // of an empty path ends the read without error.
  void ReadIdentPath(TGenericIdentPath& path, bool rawArgs, bool stopAtReserved);

 protected:
  // The current token ends a generic run or list: ">", or ">=" split into ">"
  // and "=".
  bool AtAngleCloser();

 private:
  // ReadDottedName's parts after the current token: while the next token is
  // ".", the dot and the identifier after it are appended to name.
  void AppendDottedParts(String& name);
};

class TPascalGenericsTokenizerHelper : public TPascalTokenizerHelper {
 public:
  using TPascalTokenizerHelper::TPascalTokenizerHelper;
  String ReadTypeName() override;
  void ReadTypeNameInto(String& name) override;
};

// The generics-aware helper when PascalGenerics is on, else the plain one.
std::unique_ptr<TPascalTokenizerHelper> CreatePascalTokenizerHelper(TPascalTokenizer& tokenizer,
                                                                    std::shared_ptr<ITokenizerContext> context);

// Name and Args of the first count parts, joined by ".".
String JoinIdentPath(const TGenericIdentPath& path, int count);
// The first count parts as Name, or Name<,,> with ArgCount - 1 commas when a
// part has arguments, joined by ".".
String JoinIdentPathArity(const TGenericIdentPath& path, int count);

// ---- generic parameter lists ---------------------------------------------------------

class TGenericParam : public TObject {
 public:
  TGenericParam() = default;
  TGenericParam(String attributes, String constraints, String name)
      : Attributes(std::move(attributes)), Constraints(std::move(constraints)), Name(std::move(name)) {}

  bool HasAttributes() const { return !Attributes.empty(); }
  // Neither has attributes and the constraints are the same Pascal tokens.
  static bool SameGroup(const TGenericParam& a, const TGenericParam& b);

  // The attribute brackets written before the parameter, each with its inner
  // text, separated by one blank.
  String Attributes;
  // The constraint texts joined by ", ".
  String Constraints;
  String Name;
};

// An index out of range raises EListError "List index out of bounds (%d)".
class TGenericParamList : public TObject {
 public:
  TGenericParamList() = default;
  TGenericParamList(const TGenericParamList&) = delete;
  TGenericParamList& operator=(const TGenericParamList&) = delete;

  void Clear() { items_.clear(); }
  int Count() const { return static_cast<int>(items_.size()); }
  TGenericParam& GetItem(int index) const;
  TGenericParam& operator[](int index) const { return GetItem(index); }
  // Note the argument orders: Add takes the name second, Insert last.
  TGenericParam& Add(const String& attributes, const String& name, const String& constraints);
  TGenericParam& Insert(int index, const String& attributes, const String& constraints, const String& name);
  TGenericParam& InsertParam(int index, std::unique_ptr<TGenericParam> param);
  // The names of first .. last - 1 joined by ", ".
  String GetNamesRange(int first, int last) const;
  // "<" the names joined by ", " ">"; "" for an empty list.
  String GetNamesText() const;
  // The declaration text: groups of parameters (joined while SameGroup holds
  // with the group's first) rendered as "[attributes] names: constraints",
  // joined by "; ", in angle brackets; "" for an empty list.
  String GetText() const;
  // Parses a declaration text (TPascalGenericParamParser); GetText then
  // renders the same list.
  void SetText(StringView text);
  // The index after the group that starts at start.
  int GroupEnd(int start) const;

 private:
  void CheckIndex(int index, int limit) const;
  std::vector<std::unique_ptr<TGenericParam>> items_;
};

QOR_DECLARE_EXCEPTION(EGenericParamListError, EAbort);

// Reads a declaration text into a list (not owned). Comments, directives and
// literals are skipped; an invalid token raises ETokenError "Invalid token";
// any other refusal raises EGenericParamListError
// "Illegal generic parameter list:" CR LF and the text.
// The parser is the readers' context: the default one over its tokenizer,
// with Error raising that refusal.
class TPascalGenericParamParser : public TDefaultTokenizerContext {
 public:
  explicit TPascalGenericParamParser(TGenericParamList& list);
  ~TPascalGenericParamParser() override;

  // Clears the list; an empty (blank) text leaves it empty, any other text
  // must start with "<".
  void Parse(StringView text);

  void Error(const String& msg) override;

 private:
  String text_;
  TGenericParamList& list_;
  TPascalTokenizer tokenizer_;
  std::unique_ptr<TPascalGenericsTokenizerHelper> helper_;
};

}  // namespace qor
