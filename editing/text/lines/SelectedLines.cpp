/*
 * Turns the selection, or failing that the caret line, into the line range the text commands work
 * on.
 */
#include "editing/text/lines/SelectedLines.h"

#include "editing/core/ModuleEditor.h"

namespace qor {

bool FlushAndGetSelection(TModuleEditor& editor, TRect& rect) {
  if (editor.Synchronizer() != nullptr) editor.Synchronizer()->Flush();
  return editor.EditorInterface() != nullptr && editor.EditorInterface()->GetSelection(rect);
}

bool SelectedLineRange(TModuleEditor& editor, int& first, int& last) {
  TRect rect;
  if (FlushAndGetSelection(editor, rect)) {
    first = rect.Top;
    last = rect.Bottom;
    if (rect.Right == 0 && rect.Top < rect.Bottom) --last;
    return true;
  }
  int charIndex = 0;
  if (editor.EditorInterface() == nullptr || !editor.EditorInterface()->GetCursorPos(first, charIndex)) return false;
  last = first;
  return true;
}

// A tab ends the count, so tabs have to be expanded beforehand.
int LeadingBlanks(const String& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  return static_cast<int>(i);
}

}  // namespace qor
