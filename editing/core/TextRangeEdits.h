// The edits of parts of lines, and the line look-ups operations place their
// text by, built on the module editor's primitive edits (ReplaceLines,
// DeleteLines) and read through its lines.
//
// Like the primitives, the edits run inside an edit transaction (the
// caller's, or for ReplaceItemProlog one of its own) and shift the model,
// the line markers and the edit result by the difference they make.
// Ranges (TTextRange) have 0-based lines and 1-based character positions
// with an exclusive end position.
#pragma once

#include <cstdint>

#include "editing/core/ModuleEditor.h"

namespace qor {

class TCodeItem;

inline constexpr const Char* kVirtualItemNoLine = u"Unable to update virtual item (no line number).";

// Item flag: MarkItemStart has measured the item's indentation.
inline constexpr uint32_t kItemFlagStartMarked = 8;

// ---- edits (item: the item being rewritten, whose own positions the caller
// sets; nullptr shifts every item)

// The line becomes text (leading white space converted when reindent).
void ReplaceLineText(TModuleEditor& editor, int line, const String& text, bool reindent);
// The text of the range becomes text. On one line in place; over several
// lines the start line up to StartPos is followed by text and, with
// joinLines, by the end line from EndPos on, else the end line stays as a
// line of its own without what lay between its first non-blank character
// and EndPos. A text with line breaks gives several lines.
void ReplaceTextRange(TModuleEditor& editor, TCodeItem* item, const TTextRange& range, bool joinLines,
                      const String& text);
// Deletes the text of the range; a line that becomes blank goes. The
// buffer is kept as it was.
void DeleteTextRange(TModuleEditor& editor, TCodeItem* item, const TTextRange& range, bool reindent);
// The prolog lines above the item (comments, attributes) become lines.
// EQoToolsException kVirtualItemNoLine for an unplaced item.
void ReplaceItemProlog(TModuleEditor& editor, TCodeItem& item, const TStrings& lines);

// ---- look-ups

// The first line from top to last that is not blank (inside), and the
// nearest line above top that is not blank (above); -1 where none.
void NonBlankLinesAround(const TModuleEditor& editor, int top, int last, int& inside, int& above);
// The indentation width of a line, tabs expanded with BlockIndention.
int GetLineIndent(const TModuleEditor& editor, int line);
// The indentation width of the item's line.
int GetItemIndent(const TModuleEditor& editor, const TCodeItem& item);
// Once per item, for a placed item: Indention from its line, ItemStartPos
// one behind.
void MarkItemStart(const TModuleEditor& editor, TCodeItem& item);

}  // namespace qor
