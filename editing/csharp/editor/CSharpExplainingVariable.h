// The C# explaining variable: the selected expression inside a method body
// becomes a local variable declared and assigned on the line after the last
// ";", "{", "}" or switch label above the selection (blank lines passed
// over); on request every later occurrence of the same tokens in the same
// block is replaced by the variable too.
//
// An occurrence is the expression's token sequence in the body's tokens
// (comments and directives left out), not preceded by "." (then it is the
// tail of a longer member access). An occurrence that is assigned to (the
// target of "=", a compound assignment, "++" or "--") is never replaced:
// those cases are counted and reported afterwards. Occurrences above the
// declaration line are only asked about (the caret goes to the first one
// on Cancel); occurrences after the end of the block that holds the
// declaration, or after the next "case" or "default" label of that block,
// are out of its reach and are left alone.
//
// Refusals are EQoToolsException before any line changes; Cancel of a
// question or of the dialog ends the command without a change. Main thread
// only.
#pragma once

#include <vector>

#include "editing/tools/ModuleEditorWizards.h"
#include "editing/tools/TokenList.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCustomCSModuleEditor;
class TMethodItem;

inline constexpr const Char* kCSSelectionOutsideMethodBlock = u"Selection must be inside normalized method block";

class TCSAddExplainingVarRefactoring : public TModuleEditorTool {
 public:
  explicit TCSAddExplainingVarRefactoring(TCustomCSModuleEditor& editor);

  // The name the variable starts with in the dialog.
  static constexpr const Char* kDefaultName = u"value";

  // The command; see the head of this file. kNoTextSelectedToExtract
  // without a selection, the errors of CaretPlace without a readable caret.
  void Execute();

  // Filled by Execute: the body's tokens from the opening to the closing
  // brace, the expression's tokens, and the token index of every recorded
  // occurrence.
  const TTokenList& BodyTokens() const { return bodyTokens_; }
  const TTokenList& ExpressionTokens() const { return expressionTokens_; }
  const std::vector<int>& Occurrences() const { return occurrences_; }

 private:
  // The line the declaration goes on.
  int FindInsertLine(const TMethodItem& method, int selectionTop) const;
  void CollectTokens(const TMethodItem& method, const String& expression);
  // The token at index is assigned to by the token that follows the
  // occurrence.
  bool AssignedAfter(int index) const;
  TTextRange OccurrenceRange(int index) const;

  TCustomCSModuleEditor* csEditor_;
  TTokenList bodyTokens_{true};
  TTokenList expressionTokens_{true};
  std::vector<int> occurrences_;
  std::vector<int> tokenEnds_;  // per body token: the 1-based column after it
  std::vector<int> tokenEndLines_;
};

}  // namespace qor
