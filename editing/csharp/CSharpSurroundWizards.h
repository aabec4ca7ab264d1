// The C# surround wizards: the try/finally surround and the block ("{" and
// "}" around the range), and the selection of the parentheses wizard.
#pragma once

#include <functional>

#include "editing/core/ModuleEditor.h"
#include "editing/records/SurroundTemplateData.h"

namespace qor {

class TCustomCSModuleEditor;

// The built-in C# try/finally surround (ModuleEditor.h).
TTryFinallySurround& CSharpTryFinallySurround();
// The C# parentheses wizard: selects the expression at the editor's caret.
using TCSharpExpressionSelector = std::function<void(TModuleEditor& editor)>;
TCSharpExpressionSelector& CSharpExpressionSelector();

// The texts of CSharpTryFinallySurround around range. The silent abort when
// none is installed, the editor has no lines or the surround refuses.
bool CSharpTryFinallyText(TCustomCSModuleEditor& editor, TSurroundTemplateData& data, TRect& range);
// "{" and "}" around range, the caret on the first line; the lines inside
// are indented when the first non-blank line inside and the one above it
// have the same indentation.
bool CSharpBlockText(TCustomCSModuleEditor& editor, TSurroundTemplateData& data, const TRect& range);

// CSharpExpressionSelector, when installed, else the parentheses wizard
// (editing/text/ParenthesesWizard.h).
void SelectCSharpParenthesesExpression(TCustomCSModuleEditor& editor);

}  // namespace qor
