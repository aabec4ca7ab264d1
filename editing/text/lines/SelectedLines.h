// What the text commands of a module editor work on: the selection, "the
// selected lines" and the leading blanks of a line.
//
// "The selected lines" are the lines of the selection, less its last line
// when the selection ends at the start of that line; without a selection
// the caret line. Every function flushes the editor's synchronizer first.
#pragma once

#include "platform/rtl/text/String.h"
#include "platform/ui/base/Canvas.h"

namespace qor {

class TModuleEditor;

// Flush, then the editor's selection; false without one.
bool FlushAndGetSelection(TModuleEditor& editor, TRect& rect);
// Flush; the selected lines; false without selection and caret.
bool SelectedLineRange(TModuleEditor& editor, int& first, int& last);
// The number of blanks the line starts with.
int LeadingBlanks(const String& s);

}  // namespace qor
