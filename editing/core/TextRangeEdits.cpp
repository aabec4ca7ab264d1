/*
 * Turns edits of character ranges into replacements of whole lines. An edit reads the lines it
 * touches through GetLine, builds their new text with the index helpers, puts it into the editor's
 * shared Buffer() and lets ReplaceLines swap it for a counted number of lines. What the buffer
 * held before is lost, except in DeleteTextRange, which puts it back. The look-ups at the end read
 * lines to find indentation and non-blank neighbours and leave the text alone.
 */
#include "editing/core/TextRangeEdits.h"

#include <algorithm>
#include <vector>

#include "codemodel/model/items/CodeItem.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/ScopeExit.h"

namespace qor {

namespace {

bool HasLineBreak(const String& s) { return s.find_first_of(u"\r\n") != String::npos; }

// The position of the first character above the blank, the length when none.
size_t FirstNonBlank(const String& s) {
  size_t i = 0;
  while (i < s.size() && s[i] <= u' ') ++i;
  return i;
}

// The buffer from text: one line per line of text (one empty line for "").
void SetBufferText(TStringList& buffer, const String& text) {
  buffer.Clear();
  if (HasLineBreak(text))
    buffer.SetText(text);
  else
    buffer.Add(text);
}

// 1-based position pos as an index into s, kept within 0 .. size.
size_t IndexOfPos(const String& s, int pos) {
  // Tested before the cast, since pos - 1 below zero would turn into a huge unsigned index. For
  // "abc", position 3 gives index 2 and position 9 gives 3, the end.
  if (pos <= 1) return 0;
  return std::min(static_cast<size_t>(pos - 1), s.size());
}

// s without the characters from startPos up to endPos (1-based, exclusive).
String CutRange(const String& s, int startPos, int endPos) {
  const size_t from = IndexOfPos(s, startPos);
  // An end before the start removes nothing. In "abcdef" the range 3 to 5 gives the indexes 2 and
  // 4, which leaves "abef".
  const size_t to = std::max(from, IndexOfPos(s, endPos));
  return s.substr(0, from) + s.substr(to);
}

}  // namespace

// ---- edits ---------------------------------------------------------------------------

void ReplaceLineText(TModuleEditor& editor, int line, const String& text, bool reindent) {
  const TModuleEditorOptions& options = editor.Options();
  SetBufferText(editor.Buffer(),
                reindent ? ConvertLeadingWhiteSpace(text, options.BlockIndention(), options.UseTabs()) : text);
  editor.ReplaceLines(nullptr, line, reindent, 1);
}

void ReplaceTextRange(TModuleEditor& editor, TCodeItem* item, const TTextRange& range, bool joinLines,
                      const String& text) {
  TStringList& buffer = editor.Buffer();
  if (range.StartLine >= range.EndLine) {
    String line = editor.GetLine(range.StartLine);
    line = CutRange(line, range.StartPos, range.EndPos);
    // The cut leaves what precedes StartPos as it was, so the same position still marks the place
    // for the new text.
    line.insert(IndexOfPos(line, range.StartPos), text);
    if (HasLineBreak(line)) {
      SetBufferText(buffer, line);
      editor.ReplaceLines(item, range.StartLine, false, 1);
    } else {
      ReplaceLineText(editor, range.StartLine, line, false);
    }
    return;
  }
  const String startLine = editor.GetLine(range.StartLine);
  const String endLine = editor.GetLine(range.EndLine);
  String first = startLine.substr(0, IndexOfPos(startLine, range.StartPos)) + text;
  if (joinLines) {
    first += endLine.substr(IndexOfPos(endLine, range.EndPos));
    SetBufferText(buffer, first);
  } else {
    SetBufferText(buffer, first);
    const size_t lead = FirstNonBlank(endLine);
    const size_t end = IndexOfPos(endLine, range.EndPos);
    // With "  foo bar" and EndPos 7 the indentation of 2 is kept and "  bar" remains; an end
    // inside the indentation leaves the line whole.
    buffer.Add(end > lead ? endLine.substr(0, lead) + endLine.substr(end) : endLine);
  }
  // A start line left blank by an empty text is dropped here rather than written back.
  TrimBlankLinesAtEnds(buffer);
  editor.ReplaceLines(item, range.StartLine, false, range.EndLine - range.StartLine + 1);
}

void DeleteTextRange(TModuleEditor& editor, TCodeItem* item, const TTextRange& range, bool reindent) {
  TStringList& buffer = editor.Buffer();
  const std::vector<String> saved = buffer.ToVector();
  // Runs on every way out, exceptions included, so text a caller has collected in the buffer
  // survives the edit.
  ScopeExit restore([&] {
    buffer.Clear();
    buffer.AddStrings(saved);
  });
  if (range.StartLine < range.EndLine) {
    const String startLine = editor.GetLine(range.StartLine);
    const String endLine = editor.GetLine(range.EndLine);
    const String joined =
        startLine.substr(0, IndexOfPos(startLine, range.StartPos)) + endLine.substr(IndexOfPos(endLine, range.EndPos));
    buffer.Clear();
    if (!IsBlankText(joined)) buffer.Add(joined);
    editor.ReplaceLines(item, range.StartLine, false, range.EndLine - range.StartLine + 1);
    return;
  }
  const String line = CutRange(editor.GetLine(range.StartLine), range.StartPos, range.EndPos);
  if (IsBlankText(line))
    editor.DeleteLines(item, range.StartLine, 1);
  else
    ReplaceLineText(editor, range.StartLine, line, reindent);
}

void ReplaceItemProlog(TModuleEditor& editor, TCodeItem& item, const TStrings& lines) {
  if (item.LineNr() < 0) throw EQoToolsException(kVirtualItemNoLine);
  TEditTransaction transaction(editor);
  editor.Buffer().Assign(lines);
  const int first = item.GetStartLine();
  editor.ReplaceLines(nullptr, first, true, item.LineNr() - first);
  item.SetPrologLine(lines.Count() > 0 ? item.LineNr() - lines.Count() : kNoLine);
}

// ---- look-ups ------------------------------------------------------------------------

void NonBlankLinesAround(const TModuleEditor& editor, int top, int last, int& inside, int& above) {
  inside = -1;
  above = -1;
  for (int i = top; i <= last && inside < 0; ++i) {
    if (!IsBlankText(editor.GetLine(i))) inside = i;
  }
  for (int i = top - 1; i >= 0 && above < 0; --i) {
    if (!IsBlankText(editor.GetLine(i))) above = i;
  }
}

int GetLineIndent(const TModuleEditor& editor, int line) {
  return IndentWidth(editor.GetLine(line), editor.Options().BlockIndention());
}

int GetItemIndent(const TModuleEditor& editor, const TCodeItem& item) { return GetLineIndent(editor, item.LineNr()); }

void MarkItemStart(const TModuleEditor& editor, TCodeItem& item) {
  if (item.HasFlag(kItemFlagStartMarked)) return;
  item.SetFlag(kItemFlagStartMarked, true);
  if (item.LineNr() < 0) return;
  item.SetItemStartPos(GetItemIndent(editor, item) + 1);
}

}  // namespace qor
