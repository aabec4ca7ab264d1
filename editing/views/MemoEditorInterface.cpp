/*
 * Translates between line and character-index positions and the memo's flat character offsets.
 * Queries start from the memo's selection start and subtract the offset of the line it lies in;
 * moves and selections pass through OffsetOf, which clamps them, before they touch the selection.
 * No position is cached, so answers follow the control's current state. SelectLines, SelectRange
 * and GotoPosAndTop work inside a BeginUpdate/EndUpdate pair that ScopeExit closes even when a
 * call raises.
 */
#include "editing/views/MemoEditorInterface.h"

#include <algorithm>
#include <cstdint>

#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/ui/base/Canvas.h"

namespace qor {

void TMemoEditorInterface::SetFocus() {
  if (memo_.CanFocus()) memo_.SetFocus();
}

void TMemoEditorInterface::GetLinesText(int firstLine, int lastLine, String& text) {
  text = JoinLineRange(Lines(), firstLine, lastLine);
}

bool TMemoEditorInterface::GetCursorPos(int& line, int& charIndex) {
  const int start = memo_.SelStart();
  const int l = memo_.LineFromChar(start);
  if (l < 0) return false;
  line = l;
  charIndex = start - std::max(memo_.LineIndex(l), 0);
  return true;
}

bool TMemoEditorInterface::GetCaretScreenPoint(TPoint& point) {
  TPoint p = memo_.PosFromChar(memo_.SelStart());
  p.X += 2;
  p.Y += TCanvas::kLineHeight + 1;
  // With a client width of 200, an X of 250 becomes 200 and an X of -5 becomes 0.
  const auto keep = [](int value, int limit) { return value < 1 ? 0 : std::min(value, limit); };
  p.X = keep(p.X, memo_.ClientWidth());
  p.Y = keep(p.Y, memo_.ClientHeight());
  point = memo_.ClientToScreen(p);
  return true;
}

bool TMemoEditorInterface::GetSelection(TRect& rect) {
  const int start = memo_.SelStart();
  const int end = start + memo_.SelLength();
  if (start == end) return false;
  rect.Top = memo_.LineFromChar(start);
  rect.Bottom = memo_.LineFromChar(end);
  rect.Left = start - std::max(memo_.LineIndex(rect.Top), 0);
  rect.Right = end - std::max(memo_.LineIndex(rect.Bottom), 0);
  return true;
}

void TMemoEditorInterface::GetSelectedTextOrWord(String& text) {
  text = memo_.SelText();
  if (!text.empty()) return;
  int line = 0;
  int index = 0;
  if (!GetCursorPos(line, index) || line >= Lines().Count()) return;
  // WordAtPos is given a 1-based position, so caret index 0 is passed as 1.
  int pos = index + 1;
  String word;
  if (WordAtPos(Lines().Get(line), pos, word)) text = word;
}

int TMemoEditorInterface::OffsetOf(int line, int charIndex) const {
  TStrings& lines = memo_.Lines();
  const int start = memo_.LineIndex(line);
  // A negative offset means the memo has no such line: above the text gives 0, below it the text's
  // full length.
  if (start < 0) return line < 0 ? 0 : static_cast<int>(memo_.Text().size());
  const int length = line < lines.Count() ? static_cast<int>(lines.Get(line).size()) : 0;
  return start + std::clamp(charIndex, 0, length);
}

void TMemoEditorInterface::SelectLines(int firstLine, int lastLine) {
  TStrings& lines = Lines();
  lines.BeginUpdate();
  ScopeExit end([&] { lines.EndUpdate(); });
  const int start = OffsetOf(firstLine, 0);
  // INT32_MAX is clamped to the line's length, so the selection stops before the last line's
  // break. A lastLine at or before firstLine selects firstLine alone.
  const int stop = firstLine < lastLine ? OffsetOf(lastLine, INT32_MAX) : OffsetOf(firstLine, INT32_MAX);
  memo_.SetSelStart(start);
  memo_.SetSelLength(std::max(stop - start, 0));
  memo_.ScrollCaret();
}

void TMemoEditorInterface::SelectLinesAndTop(int firstLine, int lastLine, int topLine) {
  SelectLines(firstLine, lastLine);
  if (topLine != memo_.TopLine()) memo_.LineScroll(topLine - memo_.TopLine());
}

void TMemoEditorInterface::GotoPos(int line, int charIndex) { memo_.SetSelStart(OffsetOf(line, charIndex)); }

void TMemoEditorInterface::GotoPosAndTop(int topLine, int line, int charIndex) {
  TStrings& lines = Lines();
  lines.BeginUpdate();
  ScopeExit end([&] { lines.EndUpdate(); });
  const int top = CenterFlag() ? std::max(line - memo_.VisibleLineCount() / 2, 0) : topLine;
  // LineScroll takes a relative distance, hence the subtraction.
  memo_.LineScroll(top - memo_.TopLine());
  GotoPos(line, charIndex);
  memo_.ScrollCaret();
}

bool TMemoEditorInterface::SelectRange(const TRect& rect) {
  TRect r = rect;
  if (r.Bottom < r.Top) {
    std::swap(r.Top, r.Bottom);
    std::swap(r.Left, r.Right);
  }
  int start = OffsetOf(r.Top, r.Left);
  int stop = OffsetOf(r.Bottom, r.Right);
  // The swap above compares lines only; a reversed range within one line, such as Left 8 and Right
  // 3, is put in order here.
  if (stop < start) std::swap(start, stop);
  TStrings& lines = Lines();
  lines.BeginUpdate();
  ScopeExit end([&] { lines.EndUpdate(); });
  memo_.SetSelStart(start);
  memo_.SetSelLength(stop - start);
  memo_.ScrollCaret();
  return true;
}

}  // namespace qor
