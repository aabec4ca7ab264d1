// TMemoEditorInterface: the editor view of a memo control (not owned), for
// module editors that work on text shown in a dialog (previews, pasted
// declarations). It reaches the control through the memo's character
// offsets (the offset of a line, the line of an offset, the selection start
// and length), its scrolling and its character cells. A memo has no tab
// expansion: the edit-column operations are the character-index ones.
#pragma once

#include "editing/views/EditorInterfaces.h"
#include "platform/ui/controls/StdCtrls.h"

namespace qor {

class TMemoEditorInterface : public TEditorInterface {
 public:
  explicit TMemoEditorInterface(TCustomMemo& memo) : memo_(memo) {}

  // The control's lines.
  virtual TStrings& Lines() { return memo_.Lines(); }
  TCustomMemo& Memo() const { return memo_; }

  void CopyToClipboard() override { memo_.CopyToClipboard(); }
  void CutToClipboard() override { memo_.CutToClipboard(); }
  void PasteFromClipboard() override { memo_.PasteFromClipboard(); }
  // Only when the control can take the focus.
  void SetFocus() override;
  bool Focused() override { return memo_.Focused(); }
  void GetText(String& text) override { text = memo_.Text(); }
  // Empty when firstLine is outside the lines or lastLine < firstLine;
  // lastLine is clipped to the last line.
  void GetLinesText(int firstLine, int lastLine, String& text) override;
  // The line of the selection start and the start's index in it.
  bool GetCursorPos(int& line, int& charIndex) override;
  // Just below the caret: the client position of the selection start, X + 2
  // and Y + the font's line height + 1, each kept within the client area,
  // in screen coordinates.
  bool GetCaretScreenPoint(TPoint& point) override;
  // False when nothing is selected.
  bool GetSelection(TRect& rect) override;
  // The selection, else the identifier at the caret.
  void GetSelectedTextOrWord(String& text) override;
  // Whole lines first..last, then the caret scrolled into view.
  void SelectLines(int firstLine, int lastLine) override;
  void SelectLinesAndTop(int firstLine, int lastLine, int topLine) override;
  // The index is kept within the line; a line below the text goes to the
  // end of the text, one above it to the start.
  void GotoPos(int line, int charIndex) override;
  // topLine first in view (the caret line in the middle while the centre
  // flag is set), then GotoPos and the caret scrolled into view.
  void GotoPosAndTop(int topLine, int line, int charIndex) override;
  // The rectangle is normalised first; positions are kept within their lines.
  bool SelectRange(const TRect& rect) override;

 private:
  // The offset of line's character index (kept within the line).
  int OffsetOf(int line, int charIndex) const;

  TCustomMemo& memo_;
};

}  // namespace qor
