// The editor interface (editing/EditorInterfaces.h) over the IDE's edit
// views: TIDEEditorInterface works on the IDE's top edit view,
// TIDEViewInterface on one view it is given.
//
// Every operation first gets GetEditView (CommittedView: an open edit
// transaction's changes are written first, but GetCursorPos and GotoPos
// work in the transaction's text); without a view it does nothing,
// text results are '' and Boolean results false. Positions: the add-in's
// 0-based lines and character indexes (or visual columns for the edit-column
// operations) become the IDE's 1-based rows, byte offsets and edit columns
// here, through the conversions of ToolsAPIUtils.h. GetCursorPos answers a
// character index like every other operation (the IDE's byte offset is
// converted), so a caret read back and set again stays where it was.
//
// Folding: before a caret move the whole module is unfolded when
// UnElideModule answers true, and after it the fold around the caret when
// UnElideAtCursor answers true (bookmark 12 is recorded at the caret and
// jumped to; the jump unfolds, and 12 lies outside the user's 0..9). Both
// answer false here; the module link's interfaces decide.
//
// Selecting lines (SelectLines, SelectLinesAndTop): a non-inclusive block
// from the start of the first line to the start of the line after the last
// (the end of the text when the last line is the buffer's last), shown; the
// block style the view had comes back afterwards, also on failure.
// GotoPosAndTop keeps the caret off the last visible row: the top row is at
// least caret row - view height + 2; while the centre flag is set
// (TEditorInterface::CenterFlag) the top line is at most line - height / 2.
//
// Main thread only.
#pragma once

#include <memory>

#include "editing/views/EditorInterfaces.h"
#include "platform/ota/OtaEditor.h"

namespace qor {

inline constexpr const Char* kCursorPosExceptionFormat =
    u"Caught exception in EditorInterface.InternalGetCursorPos. EditPos (%d:%d)";
// The bookmark whose jump unfolds the block around the caret.
inline constexpr int kUnElideBookmark = 12;

class TIDEEditorInterface : public TEditorInterface {
 public:
  // Closes the page of the IDE's top edit buffer's top view.
  void ExecuteViewAction() override;
  void CopyToClipboard() override;
  void CutToClipboard() override;
  void SetBookmark(int line, int charIndex, int bookmarkIndex) override;
  // Shows the buffer and brings its window forward; then, when no modifier
  // key is down and the IDE's editor has the focus, one Esc press and
  // release (it closes an open code-completion popup).
  void SetFocus() override;
  void GetText(String& text) override;
  void GetLinesText(int firstLine, int lastLine, String& text) override;
  [[nodiscard]] bool GetCursorPos(int& line, int& charIndex) override;
  // Just below the caret, in screen coordinates (ToolsAPIUtils.h).
  [[nodiscard]] bool GetCaretScreenPoint(TPoint& point) override;
  // Block indent and tab use from the buffer's options, the font from the
  // environment's "EditorFont" and "FontSize" (unchanged when there are no
  // environment options); the right margin is left alone.
  [[nodiscard]] bool GetEditorOptions(int language, TEditorInterfaceOptions& options) override;
  [[nodiscard]] bool GetCursorPosEx(int& line, int& charIndex) override { return GetCursorPos(line, charIndex); }
  // The block in character indexes; true when it is valid.
  [[nodiscard]] bool GetSelection(TRect& rect) override;
  void GetSelectedTextOrWord(String& text) override;
  // The caret's row - 1 and edit column - 1.
  [[nodiscard]] bool GetCursorEditPos(int& line, int& column) override;
  // The block in visual columns; false (rect untouched) when not valid.
  [[nodiscard]] bool GetSelectionEditRect(TRect& rect) override;
  // True when the caret sits behind the last non-blank character of its line
  // by more than nothing, or in virtual space.
  bool IsCursorPastLineText() override;
  bool Focused() override;
  void EnsureCursorVisible() override;
  void GetFileName(String& fileName) override;
  // Finds or opens the file's buffer, shows it; true when a buffer exists.
  [[nodiscard]] bool OpenFile(const String& fileName) override;
  // Replaces the block with the clipboard's text.
  void PasteFromClipboard() override;
  // Scrolls the view by rows rows.
  void GotoBookmark(int rows) override;
  void SelectLines(int firstLine, int lastLine) override { SelectLinesAndTop(firstLine, lastLine, firstLine); }
  void SelectLinesAndTop(int firstLine, int lastLine, int topLine) override;
  void GotoPos(int line, int charIndex) override;
  void GotoPosAndTop(int topLine, int line, int charIndex) override;
  bool SelectRange(const TRect& rect) override;
  void GotoEditPos(int line, int column) override;
  void GotoEditPosAndTop(int topLine, int line, int column) override;
  bool SelectEditRange(const TRect& rect) override;
  // Shows the buffer and gives the focus back to the control that had it.
  void ShowWithoutFocus() override;

  [[nodiscard]] virtual bool UnElideAtCursor() { return false; }
  [[nodiscard]] virtual bool UnElideModule() { return false; }
  // The IDE's top edit view.
  virtual std::shared_ptr<IOTAEditView> GetEditView();
  // GetEditView, once the changes an open edit transaction holds for its
  // buffer have been written (IdeEditSynchronizer.h): what the view shows
  // is then the transaction's text.
  std::shared_ptr<IOTAEditView> CommittedView();

  bool CursorExceptionReported() const { return cursorExceptionReported_; }

 protected:
  void ShowBuffer(IOTAEditView& view);
  void UnElideModuleIfWanted(IOTAEditView& view);
  void UnElideAtCursorIfWanted(IOTAEditView& view);
  // The edit position of a line and character index.
  TOTAEditPos CharPosToEditPos(IOTAEditView& view, int line, int charIndex);
  [[nodiscard]] bool InternalGetCursorPos(IOTAEditView& view, int& line, int& charIndex);

 private:
  // Caret to pos (by the caret, or by the view's position for the edit
  // variants), then GotoPosAndTop's top row.
  void MoveCaret(IOTAEditView& view, const TOTAEditPos& pos);
  void PlaceTop(IOTAEditView& view, int topLine, int line);
  // A valid block is shown and the view repainted; answers whether it is.
  [[nodiscard]] static bool ShowBlock(IOTAEditView& view, IOTAEditBlock& block);

  bool cursorExceptionReported_ = false;
};

// The same over one given view.
class TIDEViewInterface : public TIDEEditorInterface {
 public:
  explicit TIDEViewInterface(std::shared_ptr<IOTAEditView> view) : view_(std::move(view)) {}
  std::shared_ptr<IOTAEditView> GetEditView() override { return view_; }

 private:
  std::shared_ptr<IOTAEditView> view_;
};

}  // namespace qor
