// Guessing types from Pascal source text inside a routine body.
//
// Several editing commands need a type for a piece of code: a new routine
// built from the call under the caret takes its parameters from the call's
// arguments, a new local or explaining variable takes the type of the
// expression assigned to it, the with-statement converter types the with
// expression. Three small analysers serve them; none of them changes text.
//
//   TPascalValueParamParser   splits the argument list of the call that
//                             starts at the caret into argument texts (at
//                             most nine: ten or more give none)
//   TCustomPascalParamDetector / TPascalParamDetector
//                             derive a parameter (name, modifier, type) for
//                             each argument text or any expression, from the
//                             identifiers the routine knows (its parameters
//                             and locals and those of the routines around
//                             it), the module's types, a few fixed rules and
//                             the Hungarian prefix lookup
//   TPascalAssignmentAnalyzer reads the statement that starts on a line and
//                             tells whether it assigns, what, and where
//
// A detected parameter is a value parameter unless a rule makes it const
// (string literals, string-list items, resource strings) or it copies the
// modifier of a known parameter. Its default value is always empty. The
// default type is "Integer", and a type is "undetermined" when it is empty
// or means Integer: so "Integer" itself counts as undetermined.
//
// Errors: an unbalanced bracket in an expression text raises the silent
// abort of the bracket readers (EAbort); SetArguments and ParamDeclaration
// let it pass. The parser and the analyser end quietly at the end of the
// text or at an invalid token.
//
// All three belong to the main thread and live for one editor operation.
#pragma once

#include <memory>

#include "codemodel/lex/ParamLists.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/base/Canvas.h"

namespace qor {

class TCodeItem;
class TPascalModuleEditor;
class TProcItem;

// ---- splitting a call ------------------------------------------------------------

class TPascalValueParamParser : public TObject {
 public:
  TPascalValueParamParser();
  ~TPascalValueParamParser() override;
  TPascalValueParamParser(const TPascalValueParamParser&) = delete;
  TPascalValueParamParser& operator=(const TPascalValueParamParser&) = delete;

  // Line and column are 0-based (the caret). The call's name (identifiers,
  // comments and directives) may stand at the caret; the first other token
  // must be "(" or there are no arguments. Arguments are split at commas of
  // depth 1; brackets and nested calls stay whole. Ends at the closing ")"
  // or a ";"; the end of text or an invalid token drops the argument being
  // read. Ten or more arguments give none.
  void Parse(const TStrings& lines, int line, int column);

  // The argument texts of the last parse, in call order, each with its
  // lines trimmed and joined by one blank.
  const TStringList& Arguments() const { return arguments_; }

  // Ten arguments or more give none.
  static constexpr int kMaxArguments = 9;

 private:
  TStringList arguments_;
};

// ---- detecting parameters --------------------------------------------------------

class TCustomPascalParamDetector : public TObject {
 public:
  TCustomPascalParamDetector();
  ~TCustomPascalParamDetector() override;
  TCustomPascalParamDetector(const TCustomPascalParamDetector&) = delete;
  TCustomPascalParamDetector& operator=(const TCustomPascalParamDetector&) = delete;

  // Adds to Known, for proc and then each enclosing routine, the routine's
  // parameters and then its locals (explored from Lines()). Inner entries
  // come first and hide outer ones. proc may be nullptr (nothing added).
  void CollectKnown(TProcItem* proc);
  // Params := one detected parameter per argument text. Unnamed ones are
  // named "Value", "Value1", "Value2" ... (the first free one).
  void SetArguments(const TStrings& arguments);
  // The type derived for one expression text; Params is not touched.
  void ParamDeclaration(const String& text, String& typeName);
  String ParamDeclaration(const String& text) {
    String typeName;
    ParamDeclaration(text, typeName);
    return typeName;
  }
  bool IsKnown(StringView name) const { return known_.Contains(name); }
  // Empty or a type name whose Pascal data type is Integer.
  static bool IsUndeterminedType(const String& typeName);

  // The identifiers known in the routine, with modifier and type.
  TParamList& Known() { return known_; }
  const TParamList& Known() const { return known_; }
  // The parameters of the last SetArguments; GetText is a routine's
  // parameter text.
  TParamList& Params() { return params_; }
  const TParamList& Params() const { return params_; }

  // "Integer".
  static String DefaultType();

 protected:
  // The hooks of a detector that knows the module. The base ones do
  // nothing and answer false.
  virtual void DefaultIndexedType(TParam& param);
  virtual const TStrings* Lines() const { return nullptr; }
  virtual bool MemberType(TParam& param, bool& indexedProperty);
  virtual void SelfType(TParam& param);
  virtual bool ScopeMemberType(TParam& param, bool& indexedProperty);

  // The Hungarian lookup of the parameter's name: on a match the looked-up
  // type and identifier; false when nothing matches.
  bool ApplyHungarianType(TParam& param);
  // The lookup on the name: when it matches and gives the parameter's type,
  // the name becomes the looked-up identifier.
  void ApplyHungarianName(TParam& param);
  static void SetDefaultType(TParam& param);

  // The expression tokenizer (comments and directives skipped); its current
  // token is what the hooks look at.
  TPascalTokenizer& Tokenizer() { return *tokenizer_; }

 private:
  void CollectLocals(TProcItem& proc);
  void AnalyseExpression(TParam& param, const String& text);
  void AnalyseIdentifier(TParam& param);
  bool ResolveIdentifier(TParam& param, bool& indexedProperty);
  void TypeAfterAs(TParam& param);
  void TypeFromCastOrCreate(TParam& param, const String& text);
  String UniqueValueName() const;

  TParamList known_;
  TParamList params_;
  std::unique_ptr<TPascalTokenizer> tokenizer_;
};

// The detector over a Pascal module editor: its lines, the module's types
// and the code item (class or module) that encloses the caret.
class TPascalParamDetector : public TCustomPascalParamDetector {
 public:
  // Known is filled from proc (may be nullptr); context may be nullptr.
  TPascalParamDetector(TPascalModuleEditor& editor, TProcItem* proc, TCodeItem* context);
  // Known is cleared and filled again for another routine and context.
  void SetRoutine(TCodeItem* context, TProcItem* proc);

  TPascalModuleEditor& Editor() const { return editor_; }
  TCodeItem* Context() const { return context_; }

 protected:
  void DefaultIndexedType(TParam& param) override;
  const TStrings* Lines() const override;
  bool MemberType(TParam& param, bool& indexedProperty) override;
  void SelfType(TParam& param) override;
  bool ScopeMemberType(TParam& param, bool& indexedProperty) override;

 private:
  TPascalModuleEditor& editor_;
  TCodeItem* context_ = nullptr;
};

// ---- reading an assignment ---------------------------------------------------------

class TPascalAssignmentAnalyzer : public TObject {
 public:
  // lines stay the caller's and must outlive the analyser.
  explicit TPascalAssignmentAnalyzer(const TStrings& lines);
  ~TPascalAssignmentAnalyzer() override;
  TPascalAssignmentAnalyzer(const TPascalAssignmentAnalyzer&) = delete;
  TPascalAssignmentAnalyzer& operator=(const TPascalAssignmentAnalyzer&) = delete;

  // Reads the statement that starts on line (0-based; blank lines are
  // passed over). A line beyond the text finds nothing.
  void Analyze(int line);

  bool IsForLoop() const { return forLoop_; }
  bool HasAssignment() const { return hasAssignment_; }
  bool HasCompleteExpression() const { return hasCompleteExpression_; }
  // Above the ":=" line, or on it at most at the ":=" column (0-based).
  bool IsBeforeOrAtAssignment(int line, int column) const;
  // A complete expression, and below the ":=" line or on it behind the ":=".
  bool IsInExpression(int line, int column) const;

  // 0-based column (X) and line (Y): where the statement starts (in a for
  // statement: its control variable).
  TPoint StatementStart() const { return statementStart_; }
  // 0-based position of the ":=".
  TPoint AssignPos() const { return assignPos_; }
  // The text left of ":=", and right of it up to the end of the statement.
  const String& AssignedText() const { return assignedText_; }
  const String& ExpressionText() const { return expressionText_; }

 private:
  void Reset();
  void ReadStatement();

  const TStrings& lines_;
  std::unique_ptr<TPascalTokenizer> tokenizer_;
  TStringList stopWords_;
  TStringList expressionStopWords_;
  TPoint statementStart_{};
  TPoint assignPos_{};
  String assignedText_;
  String expressionText_;
  bool forLoop_ = false;
  bool hasAssignment_ = false;
  bool hasCompleteExpression_ = false;
};

}  // namespace qor
