/*
 * Supplies the prefix, suffix and indentation for C# surround templates and selects the expression
 * for the parentheses wizard. The try/finally surround and the expression selector are replaceable
 * functions held in static objects; the accessors return references, so assigning to the result
 * installs one for all later calls.
 */
#include "editing/csharp/editor/CSharpSurroundWizards.h"

#include "editing/core/TextRangeEdits.h"
#include "editing/csharp/editor/CSharpModuleEditorBase.h"
#include "editing/text/templates/ParenthesesWizard.h"
#include "platform/rtl/system/Exceptions.h"

namespace qor {

TTryFinallySurround& CSharpTryFinallySurround() {
  static TTryFinallySurround surround;
  return surround;
}

TCSharpExpressionSelector& CSharpExpressionSelector() {
  static TCSharpExpressionSelector selector;
  return selector;
}

bool CSharpTryFinallyText(TCustomCSModuleEditor& editor, TSurroundTemplateData& data, TRect& range) {
  const TTryFinallySurround& surround = CSharpTryFinallySurround();
  if (!surround) throw EInvalidOperation(kNoCSharpTryFinallySurround);
  if (editor.Lines() == nullptr) throw EInvalidOperation(kSurroundOutsideTransaction);
  InitSurroundTemplateData(data);
  // The surround's own refusal (or its user's Cancel).
  if (!surround(*editor.Lines(), range, data)) Abort();
  return true;
}

bool CSharpBlockText(TCustomCSModuleEditor& editor, TSurroundTemplateData& data, const TRect& range) {
  InitSurroundTemplateData(data);
  data.Prefix = u"{";
  data.Suffix = String(u"}");
  data.CaretOnFirstLine = true;
  // The range's last line: the one before its end when it ends at the
  // start of a line.
  int last = range.Bottom;
  if (range.Bottom > range.Top && range.Right <= 0) last = range.Bottom - 1;
  int inside = -1;
  int above = -1;
  NonBlankLinesAround(editor, range.Top, last, inside, above);
  const bool sameIndent = inside >= 0 && above >= 0 && GetLineIndent(editor, inside) == GetLineIndent(editor, above);
  // The value is -1 also when there is no non-blank line inside the range or above it.
  data.Indent = sameIndent ? 1 : -1;
  return true;
}

void SelectCSharpParenthesesExpression(TCustomCSModuleEditor& editor) {
  if (const TCSharpExpressionSelector& selector = CSharpExpressionSelector())
    selector(editor);
  else
    SelectCSharpExpression(editor);
}

}  // namespace qor
