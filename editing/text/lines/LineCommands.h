// The line commands of a module editor: duplicate, reverse, sort and move
// the selected lines, and comment them out or in.
//
// "The selected lines" are those of SelectedLines.h. Every command flushes
// the synchronizer first and opens its transaction with force, so that it
// works in any file (ToggleCommentSelection excepted, which edits modules
// only). A refusal raises EQoToolsException before anything is written; the
// other cases where nothing can be done end quietly.
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

class TModuleEditor;

inline constexpr const Char* kReverseNeedsLines = u"Please, select multiple lines of text to reverse";

// The selected lines below the last one.
void DuplicateLines(TModuleEditor& editor);
// At least two selected lines (kReverseNeedsLines); they are selected
// again afterwards.
void ReverseLines(TModuleEditor& editor);
// A selection of at least two lines; sorted by CompareTrimmedLines, then
// selected as whole lines.
void SortSelectedLines(TModuleEditor& editor);
// The selected lines (or the caret line) trade places with the line below
// (above); the selection or the caret moves with them.
void MoveSelectionDown(TModuleEditor& editor);
void MoveSelectionUp(TModuleEditor& editor);
// "//" in front of every selected line, or taken away when the first one
// starts with it (see the implementation for the columns).
void ToggleCommentSelection(TModuleEditor& editor);
// The collation of SortSelectedLines: the lines without their leading and
// trailing blanks, compared code unit by code unit after Unicode simple
// case folding (the tables of platform/rtl, lower case keys), so "_" sorts
// before "A" and "\u00C4" after "z". The process locale plays no part;
// lines that compare equal keep their order (the sort is stable).
int CompareTrimmedLines(const String& a, const String& b);

}  // namespace qor
