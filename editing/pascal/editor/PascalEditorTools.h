// Tools over a Pascal module editor: the two tool bases, the
// declaration/implementation navigator, the explaining-variable refactoring
// and the local-variable services they use.
//
//   TPascalEditorTool        a tool of one command on a TPascalModuleEditor
//   TPascalEditorWizard      a wizard that needs the Pascal editor (the
//                            editor is checked when the wizard asks for it)
//   TPascalNavigator         Navigate Down / Up: module sections, the two
//                            uses clauses, constructors and destructors
//                            with the form's OnCreate / OnDestroy handlers,
//                            property accessors, overloads, declaration and
//                            implementation
//   TPascalExplainingVarRefactoring
//                            the selected expression becomes a local
//                            variable assigned directly above the statement
//                            holding the selection; its other occurrences
//                            (optionally) are replaced too
//
// The local-variable services the tools use are those of
// editing/pascal/operations/code/PascalLocalVars.h.
//
// Refusals are EQoToolsException before any line changes; the dialogs'
// Cancel ends a command without a change. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/pascal/editor/PascalRoutineItems.h"
#include "editing/pascal/operations/code/PascalLocalVars.h"
#include "editing/tools/ModuleEditorWizards.h"
#include "editing/tools/TokenList.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TProcItem;
class TPropertyItem;

inline constexpr const Char* kSkippedAssignment = u"Skipped assignment to expression";

// ---- the tool bases -----------------------------------------------------------------

class TPascalEditorTool : public TModuleEditorTool {
 public:
  explicit TPascalEditorTool(TPascalModuleEditor& editor) : TModuleEditorTool(editor), pascalEditor_(&editor) {}
  TPascalModuleEditor& PascalEditor() const { return *pascalEditor_; }
  [[nodiscard]] bool GetProcAtCursor(int& line, int& column, TProcItem*& proc) {
    return pascalEditor_->GetProcAtCursor(line, column, proc);
  }
  static std::unique_ptr<TProcItem> CloneRoutine(const TProcItem& proc) { return qor::CloneRoutine(proc); }

 private:
  TPascalModuleEditor* pascalEditor_;
};

class TPascalEditorWizard : public TModuleEditorWizard {
 public:
  using TModuleEditorWizard::TModuleEditorWizard;
  // EInvalidCast "Invalid class typecast" unless the editor is a Pascal one.
  TPascalModuleEditor& PascalEditor() const;
  [[nodiscard]] bool GetProcAtCursor(int& line, int& column, TProcItem*& proc) {
    return PascalEditor().GetProcAtCursor(line, column, proc);
  }
  void DeclareLocalVariable(TProcItem& proc, const String& name, const String& typeName);
};

// ---- the navigator ---------------------------------------------------------------------

class TPascalNavigator : public TPascalEditorTool {
 public:
  using TPascalEditorTool::TPascalEditorTool;
  // Down: the commands "Navigate Down" (true) and "Navigate Up" (false).
  // Nothing happens without a caret or without a target; the caret moves
  // through the editor interface, the text never changes.
  void Navigate(bool down);

  // The caret on the routine's name, its start line on top; column 0 of
  // its line when the header cannot be read.
  void GotoDeclaration(const TCodeItem& item);
  // The caret on the first line inside the body, the start line on top.
  void GotoImplementation(const TCodeItem& item);

 private:
  bool RelatedMembersCycle(TProcItem& method, bool implementations);
  bool PropertyLinksCycle(TPropertyItem& property, const TCodeItem* current, bool implementations);
  void Toggle(TCodeItem* item);
  void GotoItemLine(const TCodeItem& item);
  void GotoLine(int topLine, int line, int column);
  void Visit(const TCodeItem& item);

  TCodeItem* item_ = nullptr;
  int caretLine_ = 0;
};

// ---- the explaining variable -----------------------------------------------------------

class TPascalExplainingVarRefactoring : public TPascalEditorTool {
 public:
  explicit TPascalExplainingVarRefactoring(TPascalModuleEditor& editor);
  // See the head of this file; nothing without a selection.
  void Execute();

  // The name the variable starts with in the dialog.
  static constexpr const Char* kDefaultName = u"Value";

 private:
  // A remembered occurrence: the token index of its first token.
  struct TOccurrence {
    int Index = 0;
    bool Assigned = false;
  };
  int FindInitLine(const TProcItem& proc, const TRect& selection) const;
  void CollectTokens(const TProcItem& proc, const String& expression);
  TTextRange OccurrenceRange(int index) const;

  TTokenList bodyTokens_{false};
  TTokenList expressionTokens_{false};
  std::vector<int> tokenEnds_;  // 0-based end column of each body token (exclusive)
  std::vector<int> tokenEndLines_;
  std::vector<TOccurrence> occurrences_;
};

}  // namespace qor
