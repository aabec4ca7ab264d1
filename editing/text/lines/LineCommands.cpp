#include "editing/text/lines/LineCommands.h"

#include <algorithm>
#include <vector>

#include "editing/core/ModuleEditor.h"
#include "editing/text/lines/SelectedLines.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

constexpr const Char* kLineComment = u"//";

bool StartsWithLineComment(const String& s) { return TrimLeft(s).starts_with(kLineComment); }

// "//" in front of a line indented by fewer than two columns, else over its
// first two columns, so that the code keeps its column.
String CommentLine(const String& expanded) {
  if (LeadingBlanks(expanded) < 2) return kLineComment + expanded;
  return kLineComment + expanded.substr(2);
}

// The first "//" after the leading blanks becomes two blanks.
String UncommentLine(const String& expanded) {
  const size_t at = expanded.find_first_not_of(u" \t");
  if (at == String::npos || expanded.compare(at, 2, kLineComment) != 0) return expanded;
  String line = expanded;
  line.replace(at, 2, u"  ");
  return line;
}

// Down: the line below the block is deleted and inserted above it; up: the
// line above is inserted below the block and deleted. A selection that ends
// at the start of a line leaves that line where it is and keeps ending at
// the start of the line after the block.
void MoveSelectionBy(TModuleEditor& editor, int delta) {
  TRect rect;
  int caretLine = 0;
  int caretIndex = 0;
  if (editor.Synchronizer() != nullptr) editor.Synchronizer()->Flush();
  if (editor.EditorInterface() == nullptr) return;
  const bool selected = editor.EditorInterface()->GetSelectionEditRect(rect);
  if (!selected) {
    if (!editor.EditorInterface()->GetCursorPos(caretLine, caretIndex)) return;
    rect = TRect{0, caretLine, 0, caretLine};
  }
  const bool endsAtLineStart = selected && rect.Right == 0 && rect.Top < rect.Bottom;
  const int last = endsAtLineStart ? rect.Bottom - 1 : rect.Bottom;
  if (delta < 0 && rect.Top <= 0) return;
  TEditTransaction transaction(editor, false, true);
  editor.Buffer().Clear();
  if (delta > 0) {
    if (last + 1 >= editor.LineCount()) return;
    editor.Buffer().Add(editor.GetLine(last + 1));
    editor.DeleteLines(nullptr, last + 1, 1);
    editor.InsertBuffer(nullptr, rect.Top, false);
  } else {
    if (last >= editor.LineCount()) return;
    editor.Buffer().Add(editor.GetLine(rect.Top - 1));
    editor.InsertBuffer(nullptr, last + 1, false);
    editor.DeleteLines(nullptr, rect.Top - 1, 1);
  }
  if (selected)
    editor.EditorInterface()->SelectEditRange(
        TRect{rect.Left, rect.Top + delta, rect.Right, (endsAtLineStart ? last + 1 : last) + delta});
  else
    editor.EditorInterface()->GotoPos(caretLine + delta, caretIndex);
}
}  // namespace

int CompareTrimmedLines(const String& a, const String& b) { return AnsiCompareText(Trim(a), Trim(b)); }

void DuplicateLines(TModuleEditor& editor) {
  int first = 0;
  int last = 0;
  if (!SelectedLineRange(editor, first, last)) return;
  TEditTransaction transaction(editor, false, true);
  editor.Buffer().Clear();
  for (int i = first; i <= last; ++i) editor.Buffer().Add(editor.GetLine(i));
  editor.InsertBuffer(nullptr, last + 1, false);
}

void ReverseLines(TModuleEditor& editor) {
  TRect rect;
  int first = 0;
  int last = -1;
  if (FlushAndGetSelection(editor, rect)) {
    first = rect.Top;
    last = rect.Right == 0 && rect.Top < rect.Bottom ? rect.Bottom - 1 : rect.Bottom;
  }
  if (last <= first) throw EQoToolsException(kReverseNeedsLines);
  TEditTransaction transaction(editor, false, true);
  editor.Buffer().Clear();
  for (int i = last; i >= first; --i) editor.Buffer().Add(editor.GetLine(i));
  editor.ReplaceLines(nullptr, first, false, last - first + 1);
  editor.EditorInterface()->SelectLines(first, last);
}

void SortSelectedLines(TModuleEditor& editor) {
  TRect rect;
  if (!FlushAndGetSelection(editor, rect)) return;
  const int first = rect.Top;
  const int last = rect.Right == 0 ? rect.Bottom - 1 : rect.Bottom;
  if (last - first + 1 < 2) return;
  TEditTransaction transaction(editor, false, true);
  std::vector<String> lines;
  for (int i = first; i <= last; ++i) lines.push_back(editor.GetLine(i));
  SafeSort(lines, [](const String& a, const String& b) { return CompareTrimmedLines(a, b); });
  editor.Buffer().Clear();
  editor.Buffer().AddStrings(lines);
  editor.ReplaceLines(nullptr, first, true, last - first + 1);
  editor.EditorInterface()->SelectRange(TRect{0, first, 0, last + 1});
}

void MoveSelectionDown(TModuleEditor& editor) { MoveSelectionBy(editor, 1); }

void MoveSelectionUp(TModuleEditor& editor) { MoveSelectionBy(editor, -1); }

// Commenting writes "//" in front of a line indented by fewer than two
// columns and over the first two columns of any other line; uncommenting
// turns the first "//" of a line into two blanks. A line indented by two
// columns or more therefore comes back byte for byte (leading tabs come
// back as blanks, or as the options' tab mode writes them); a line indented
// by less comes back two columns further right.
void ToggleCommentSelection(TModuleEditor& editor) {
  int first = 0;
  int last = 0;
  if (!SelectedLineRange(editor, first, last)) return;
  TEditTransaction transaction(editor);
  const int tabWidth = editor.Options().BlockIndention();
  const String commentText = editor.Options().CommentText();
  const bool uncomment = StartsWithLineComment(editor.GetLine(first));
  editor.Buffer().Clear();
  if (!uncomment) {
    if (!commentText.empty()) editor.Buffer().Add(commentText);
    for (int i = first; i <= last; ++i)
      editor.Buffer().Add(CommentLine(ExpandLeadingTabs(editor.GetLine(i), tabWidth)));
  } else {
    const String marker = Trim(commentText);
    for (int i = first; i <= last; ++i) {
      const String line = ExpandLeadingTabs(editor.GetLine(i), tabWidth);
      if (i == first && !marker.empty()) {
        const String trimmed = Trim(line);
        if (AnsiSameText(StringView(trimmed).substr(0, std::min(trimmed.size(), marker.size())), marker)) continue;
      }
      editor.Buffer().Add(UncommentLine(line));
    }
  }
  editor.ReplaceLines(nullptr, first, true, last - first + 1);
}

}  // namespace qor
