// The C# surround wizards: the try/finally surround and the block ("{" and
// "}" around the range), and the selection of the parentheses wizard.
#pragma once

#include <functional>

#include "editing/core/ModuleEditor.h"
#include "editing/records/SurroundTemplateData.h"

namespace qor {

class TCustomCSModuleEditor;

inline constexpr const Char* kNoCSharpTryFinallySurround = u"No C# try/finally surround is installed";
inline constexpr const Char* kSurroundOutsideTransaction = u"A surround wizard runs inside an edit transaction only";

// The built-in C# try/finally surround (ModuleEditor.h).
TTryFinallySurround& CSharpTryFinallySurround();
// The C# parentheses wizard: selects the expression at the editor's caret.
using TCSharpExpressionSelector = std::function<void(TModuleEditor& editor)>;
TCSharpExpressionSelector& CSharpExpressionSelector();

// The texts of CSharpTryFinallySurround around range. EInvalidOperation
// when none is installed or the editor has no lines (outside a
// transaction); the silent abort when the surround refuses.
bool CSharpTryFinallyText(TCustomCSModuleEditor& editor, TSurroundTemplateData& data, TRect& range);
// "{" and "}" around range, the caret on the first line; the lines inside
// are indented when the first non-blank line inside and the one above it
// have the same indentation.
bool CSharpBlockText(TCustomCSModuleEditor& editor, TSurroundTemplateData& data, const TRect& range);

// CSharpExpressionSelector, when installed, else the parentheses wizard
// (editing/text/templates/ParenthesesWizard.h).
void SelectCSharpParenthesesExpression(TCustomCSModuleEditor& editor);

}  // namespace qor
