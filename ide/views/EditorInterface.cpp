/*
 * Carries out editor requests on the IDE's top edit view through the Tools API. Most methods start
 * from CommittedView, which commits the pending work of an open TIDEEditSynchronizer, so that
 * positions and text are read from an up-to-date view; GetCursorPos and GotoPos first try to work
 * inside the open transaction. Callers count lines, character indexes and columns from 0, while
 * the view counts rows and columns from 1 and the buffer counts bytes, so positions are converted
 * on the way in and out. Caret moves share one order: unfold the module, drop the block, place the
 * caret, unfold around it, then scroll or repaint.
 */
#include "ide/views/EditorInterface.h"

#include <algorithm>
#include <climits>

#include "ide/bridge/IdeMessageServer.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "ide/views/IdeEditSynchronizer.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/Keyboard.h"

namespace qor {

namespace {

TToolsAPIUtils& Utils() { return ToolsAPIUtils(); }

// The trailing blanks (code 32 and below) of a line's bytes cut off.
std::size_t TrimmedLength(const std::string& line) {
  // Bytes are compared as unsigned: where char is signed, a byte of 128 or more, such as part of a
  // UTF-8 letter, would be negative and be cut off as a blank.
  std::size_t n = line.size();
  while (n > 0 && static_cast<unsigned char>(line[n - 1]) <= 32) --n;
  return n;
}

}  // namespace

std::shared_ptr<IOTAEditView> TIDEEditorInterface::GetEditView() { return Utils().GetTopEditView(); }

std::shared_ptr<IOTAEditView> TIDEEditorInterface::CommittedView() {
  // The view is fetched first because its buffer is the key to the open synchronizer. The result
  // is null when there is no top view, so callers test it.
  auto view = GetEditView();
  if (view) {
    if (TIDEEditSynchronizer* open = TIDEEditSynchronizer::Open(view->GetBuffer().get())) open->CommitPending();
  }
  return view;
}

// ---- internal steps --------------------------------------------------------------------

void TIDEEditorInterface::ShowBuffer(IOTAEditView& view) {
  if (const auto buffer = view.GetBuffer()) buffer->Show();
}

void TIDEEditorInterface::UnElideModuleIfWanted(IOTAEditView& view) {
  if (UnElideModule()) Utils().UnElideAll(&view);
}

void TIDEEditorInterface::UnElideAtCursorIfWanted(IOTAEditView& view) {
  if (!UnElideAtCursor()) return;
  // Records the caret's place as a bookmark and jumps straight back to it; the jump is relied on
  // to unfold the text there. Whatever kUnElideBookmark held before is overwritten.
  view.BookmarkRecord(kUnElideBookmark);
  view.BookmarkGoto(kUnElideBookmark);
}

TOTAEditPos TIDEEditorInterface::CharPosToEditPos(IOTAEditView& view, int line, int charIndex) {
  const auto buffer = view.GetBuffer();
  TOTACharPos pos;
  pos.Line = line < 0 ? 1 : line + 1;
  pos.CharIndex = std::max(0, Utils().CharIndexToByteOffset(buffer.get(), pos.Line - 1, std::max(0, charIndex)));
  TOTAEditPos edit;
  view.ConvertPos(false, edit, pos);
  return edit;
}

bool TIDEEditorInterface::InternalGetCursorPos(IOTAEditView& view, int& line, int& charIndex) {
  // Read outside the try block so that the message in the handler can name the position that
  // failed to convert.
  TOTAEditPos edit = view.GetCursorPos();
  try {
    TOTACharPos pos;
    view.ConvertPos(true, edit, pos);
    line = pos.Line - 1;
    charIndex = Utils().ByteOffsetToCharIndex(view.GetBuffer().get(), line, pos.CharIndex);
    return true;
  } catch (const std::exception&) {
    // Only the first failure is reported, so repeated caret queries do not flood the message view.
    // After false, line and charIndex must not be used: line may already have been written.
    if (!cursorExceptionReported_) {
      cursorExceptionReported_ = true;
      ReportToMessageView(Format(kCursorPosExceptionFormat, {edit.Line, edit.Col}));
    }
    return false;
  }
}

// ---- clipboard, pages, bookmarks, focus --------------------------------------------------

void TIDEEditorInterface::ExecuteViewAction() {
  // Closes the page of the top buffer's view, if that view supports edit actions. Pending work is
  // not committed here.
  const auto buffer = Utils().GetTopEditBuffer();
  const auto view = buffer ? buffer->GetTopView() : nullptr;
  if (const auto actions = Supports<IOTAEditActions>(view)) actions->ClosePage();
}

void TIDEEditorInterface::CopyToClipboard() {
  const auto view = CommittedView();
  if (const auto block = view ? view->GetBlock() : nullptr) block->Copy(false);
}

void TIDEEditorInterface::CutToClipboard() {
  const auto view = CommittedView();
  const auto block = view ? view->GetBlock() : nullptr;
  if (!block) return;
  block->Cut(false);
  view->Paint();
}

void TIDEEditorInterface::SetBookmark(int line, int charIndex, int bookmarkIndex) {
  // Only bookmarks 0 to 9 are accepted; other numbers leave the caret alone.
  if (bookmarkIndex < 0 || bookmarkIndex > 9) return;
  const auto view = CommittedView();
  if (!view) return;
  // BookmarkRecord takes the caret's position, so the caret has to move first, and it stays there.
  view->SetCursorPos(CharPosToEditPos(*view, line, charIndex));
  view->BookmarkRecord(bookmarkIndex);
}

void TIDEEditorInterface::SetFocus() {
  const auto view = CommittedView();
  if (!view) return;
  ShowBuffer(*view);
  if (TCustomForm* form = Utils().GetEditWindowForm(view.get()); form && form->Showing()) form->Activate();
  // With Alt, Ctrl or Shift held down, the Escape sent below would combine with it into a
  // different shortcut, such as Ctrl+Esc.
  if (KeyIsDown(VK_MENU) || KeyIsDown(VK_CONTROL) || KeyIsDown(VK_SHIFT)) return;
  const TScreen* screen = Screen();
  // The keystroke goes to whatever has the focus, so it is sent only while the editor control has
  // it.
  if (!Utils().EditorControlFocused() || !screen || !screen->ActiveForm() || !IsMainThread()) return;
  SynthesizeKey(VK_ESCAPE, false);
  SynthesizeKey(VK_ESCAPE, true);
}

void TIDEEditorInterface::ShowWithoutFocus() {
  // The active control is remembered before anything is shown, since showing the buffer may move
  // the focus. It gets the focus back only if it can still take it.
  TScreen* screen = Screen();
  TWinControl* focused = screen ? screen->ActiveControl() : nullptr;
  const auto view = CommittedView();
  if (view) ShowBuffer(*view);
  if (focused && focused->CanFocus()) focused->SetFocus();
}

bool TIDEEditorInterface::Focused() { return Utils().EditorControlFocused(); }

// ---- text --------------------------------------------------------------------------------

void TIDEEditorInterface::GetText(String& text) {
  const auto view = CommittedView();
  const auto buffer = view ? view->GetBuffer() : nullptr;
  text = buffer ? Utils().ReadEditorText(*buffer) : String();
}

void TIDEEditorInterface::GetLinesText(int firstLine, int lastLine, String& text) {
  const auto view = CommittedView();
  const auto buffer = view ? view->GetBuffer() : nullptr;
  text = buffer ? Utils().GetLinesText(*buffer, firstLine, lastLine) : String();
}

void TIDEEditorInterface::GetFileName(String& fileName) {
  const auto view = CommittedView();
  const auto buffer = view ? view->GetBuffer() : nullptr;
  fileName = buffer ? buffer->GetFileName() : String();
}

bool TIDEEditorInterface::OpenFile(const String& fileName) { return Utils().OpenEditBuffer(fileName) != nullptr; }

// The language is not looked at. False means there is no buffer; an option that cannot be read
// keeps the value the caller passed in.
bool TIDEEditorInterface::GetEditorOptions(int /*language*/, TEditorInterfaceOptions& options) {
  const auto view = CommittedView();
  const auto buffer = view ? view->GetBuffer() : nullptr;
  if (!buffer) return false;
  if (const auto bufferOptions = buffer->GetBufferOptions()) {
    options.BlockIndent = bufferOptions->GetBlockIndent();
    options.UseTabs = bufferOptions->GetUseTabCharacter();
  }
  const auto services = QueryService<IOTAServices>(Utils().Services());
  if (const auto environment = services ? services->GetEnvironmentOptions() : nullptr) {
    const TOTAVariant font = environment->GetOptionValue(u"EditorFont");
    if (const auto* name = std::get_if<String>(&font)) options.FontName = *name;
    // The size may arrive as a number or as text; text that is no number leaves FontSize as it
    // was.
    const TOTAVariant size = environment->GetOptionValue(u"FontSize");
    if (const auto* value = std::get_if<std::int64_t>(&size)) options.FontSize = static_cast<int>(*value);
    if (const auto* text = std::get_if<String>(&size)) options.FontSize = StrToIntDef(*text, options.FontSize);
  }
  return true;
}

// ---- caret and selection -----------------------------------------------------------------

bool TIDEEditorInterface::GetCursorPos(int& line, int& charIndex) {
  const auto view = GetEditView();
  if (!view) return false;
  TIDEEditSynchronizer* open = TIDEEditSynchronizer::Open(view->GetBuffer().get());
  // A caret position held by the transaction is returned without a commit, so asking for the caret
  // does not cut the transaction short. Only without one is the work committed and the view asked.
  if (open && open->PendingCursorPos(*view, line, charIndex)) return true;
  if (open) open->CommitPending();
  return InternalGetCursorPos(*view, line, charIndex);
}

bool TIDEEditorInterface::GetCaretScreenPoint(TPoint& point) {
  const auto view = CommittedView();
  return view && Utils().GetCaretScreenPoint(view.get(), point);
}

bool TIDEEditorInterface::GetCursorEditPos(int& line, int& column) {
  const auto view = CommittedView();
  if (!view) return false;
  const TOTAEditPos pos = view->GetCursorPos();
  // These are view columns merely shifted to start at 0, unlike the character index that
  // GetCursorPos returns.
  line = pos.Line - 1;
  column = pos.Col - 1;
  return true;
}

bool TIDEEditorInterface::GetSelection(TRect& rect) {
  const auto view = CommittedView();
  const auto block = view ? view->GetBlock() : nullptr;
  if (!block) return false;
  const auto buffer = view->GetBuffer();
  // The rectangle is filled in even for an invalid block, so the result must be checked before it
  // is used. GetSelectionEditRect leaves it untouched in that case.
  rect.Top = block->GetStartingRow() - 1;
  rect.Bottom = block->GetEndingRow() - 1;
  rect.Left = Utils().ByteOffsetToCharIndex(buffer.get(), rect.Top, block->GetStartingColumn() - 1);
  rect.Right = Utils().ByteOffsetToCharIndex(buffer.get(), rect.Bottom, block->GetEndingColumn() - 1);
  return block->GetIsValid();
}

bool TIDEEditorInterface::GetSelectionEditRect(TRect& rect) {
  const auto view = CommittedView();
  const auto block = view ? view->GetBlock() : nullptr;
  if (!block || !block->GetIsValid()) return false;
  rect.Top = block->GetStartingRow() - 1;
  rect.Bottom = block->GetEndingRow() - 1;
  rect.Left = Utils().CharOffsetToVisualColumn(view.get(), rect.Top, block->GetStartingColumn() - 1);
  rect.Right = Utils().CharOffsetToVisualColumn(view.get(), rect.Bottom, block->GetEndingColumn() - 1);
  return true;
}

void TIDEEditorInterface::GetSelectedTextOrWord(String& text) {
  const auto view = CommittedView();
  text = view ? Utils().GetSelectedText(*view) : String();
}

bool TIDEEditorInterface::IsCursorPastLineText() {
  const auto view = CommittedView();
  const auto buffer = view ? view->GetBuffer() : nullptr;
  if (!buffer) return false;
  TOTAEditPos edit = view->GetCursorPos();
  TOTACharPos pos;
  view->ConvertPos(true, edit, pos);
  const auto length = static_cast<int>(TrimmedLength(Utils().GetLineBytes(*buffer, pos.Line - 1)));
  // For "abc" followed by two blanks the trimmed length is 3: offset 2 is inside the text, offset
  // 4 is past it, and offset 3 depends on the test below.
  if (pos.CharIndex < length) return false;
  TOTAEditPos back;
  // Converting the offset back shows whether the caret stands in virtual space: if it returns a
  // smaller column or another line, the caret was beyond what the offset can express.
  view->ConvertPos(false, back, pos);
  const bool virtualSpace = back.Line != edit.Line || back.Col < edit.Col;
  return virtualSpace || pos.CharIndex > length;
}

void TIDEEditorInterface::EnsureCursorVisible() {
  const auto view = CommittedView();
  int line = 0, index = 0;
  // The position itself is not used; the call only makes sure that it can be read before the view
  // is moved.
  if (!view || !InternalGetCursorPos(*view, line, index)) return;
  view->MoveViewToCursor();
  view->Paint();
}

void TIDEEditorInterface::PasteFromClipboard() {
  const auto view = CommittedView();
  if (!view) return;
  // The block is deleted first so that the pasted text takes its place.
  if (const auto block = view->GetBlock()) block->Delete();
  if (const auto position = view->GetPosition()) position->Paste();
  view->Paint();
}

void TIDEEditorInterface::GotoBookmark(int rows) {
  const auto view = CommittedView();
  if (!view) return;
  // Scrolls by the given number of rows and no columns; no bookmark is consulted.
  view->Scroll(rows, 0);
  view->Paint();
}

// ---- moves -------------------------------------------------------------------------------

void TIDEEditorInterface::MoveCaret(IOTAEditView& view, const TOTAEditPos& pos) {
  // The module is unfolded before the caret is placed, while unfolding at the caret has to come
  // last because it works from the new position.
  UnElideModuleIfWanted(view);
  if (const auto block = view.GetBlock()) block->Reset();
  view.SetCursorPos(pos);
  UnElideAtCursorIfWanted(view);
}

void TIDEEditorInterface::PlaceTop(IOTAEditView& view, int topLine, int line) {
  const int height = view.GetViewSize().Rows;
  if (CenterFlag()) topLine = std::min(topLine, line - height / 2);
  // Read from the view, so the caret must already have been placed.
  const int caretRow = view.GetCursorPos().Line;
  // Keeps the caret on screen: for caret row 101 and 40 rows the top is at least 63, which puts
  // the caret on the last row but one. A topLine of 10 would therefore give 63, and one of 80
  // gives 81.
  const int top = std::max(caretRow - height + 2, topLine <= 0 ? 1 : topLine + 1);
  view.SetTopPos({1, top});
  view.Paint();
}

void TIDEEditorInterface::GotoPos(int line, int charIndex) {
  const auto view = GetEditView();
  if (!view) return;
  // During a transaction the caret moves in its text, and reaches the view
  // with the commit; unfolding needs the view's text first.
  TIDEEditSynchronizer* open = TIDEEditSynchronizer::Open(view->GetBuffer().get());
  if (open && !UnElideModule() && !UnElideAtCursor() && open->PendingGotoPos(*view, line, charIndex)) {
    // The text is not committed on this path, but the old block still has to go, as it does in
    // MoveCaret.
    if (const auto block = view->GetBlock()) block->Reset();
    view->Paint();
    return;
  }
  // The commit comes before the conversion below, which reads the buffer's text.
  if (open) open->CommitPending();
  MoveCaret(*view, CharPosToEditPos(*view, line, charIndex));
  view->Paint();
}

void TIDEEditorInterface::GotoPosAndTop(int topLine, int line, int charIndex) {
  const auto view = CommittedView();
  if (!view) return;
  MoveCaret(*view, CharPosToEditPos(*view, line, charIndex));
  PlaceTop(*view, topLine, line);
}

void TIDEEditorInterface::GotoEditPos(int line, int column) {
  const auto view = CommittedView();
  if (!view) return;
  MoveCaret(*view, Utils().VisualColumnToEditPos(view.get(), line, column));
  view->Paint();
}

void TIDEEditorInterface::GotoEditPosAndTop(int topLine, int line, int column) {
  const auto view = CommittedView();
  if (!view) return;
  // Clamped here because PlaceTop uses the line as well.
  if (line < 0) line = 0;
  MoveCaret(*view, Utils().VisualColumnToEditPos(view.get(), line, column));
  PlaceTop(*view, topLine, line);
}

void TIDEEditorInterface::SelectLinesAndTop(int firstLine, int lastLine, int topLine) {
  const auto view = CommittedView();
  const auto block = view ? view->GetBlock() : nullptr;
  if (!block) return;
  UnElideModuleIfWanted(*view);
  const TOTABlockType style = block->GetStyle();
  // Puts the user's block style back however the method is left, an exception included.
  ScopeExit restore([&] { block->SetStyle(style); });
  block->SetVisible(false);
  // INT_MAX is tested because adding 1 to it would overflow; it and negative values give the first
  // row.
  view->SetTopPos({1, topLine == INT_MAX || topLine < 0 ? 1 : topLine + 1});
  block->SetStyle(btNonInclusive);
  view->SetCursorPos({1, firstLine < 0 ? 1 : firstLine + 1});
  UnElideAtCursorIfWanted(*view);
  block->BeginBlock();
  const auto buffer = view->GetBuffer();
  const int rows = buffer ? buffer->GetLinesInBuffer() : 0;
  const long long endRow =
      std::max<long long>(static_cast<long long>(firstLine) + 1, static_cast<long long>(lastLine) + 2);
  // In a buffer of 10 rows, lastLine 9 gives row 11, so the block ends behind the last byte of row
  // 10 instead.
  if (endRow > rows && rows > 0) {
    // The last line has no line after it: the block ends at its end.
    TOTACharPos end{static_cast<int>(Utils().GetLineBytes(*buffer, rows - 1).size()), rows};
    TOTAEditPos edit;
    view->ConvertPos(false, edit, end);
    view->SetCursorPos(edit);
  } else {
    view->SetCursorPos({1, static_cast<int>(endRow)});
  }
  block->EndBlock();
  if (block->GetIsValid()) block->SetVisible(true);
  view->Paint();
}

bool TIDEEditorInterface::ShowBlock(IOTAEditView& view, IOTAEditBlock& block) {
  // An invalid block is neither shown nor painted, and the caller gets false.
  if (!block.GetIsValid()) return false;
  block.SetVisible(true);
  view.Paint();
  return true;
}

bool TIDEEditorInterface::SelectRange(const TRect& rect) {
  const auto view = CommittedView();
  const auto block = view ? view->GetBlock() : nullptr;
  if (!block) return false;
  UnElideModuleIfWanted(*view);
  view->SetCursorPos(CharPosToEditPos(*view, rect.Top, rect.Left));
  // Unfolding jumps to a bookmark, so it is done before BeginBlock and not between the two ends of
  // the block.
  UnElideAtCursorIfWanted(*view);
  block->BeginBlock();
  view->SetCursorPos(CharPosToEditPos(*view, rect.Bottom, rect.Right));
  block->EndBlock();
  return ShowBlock(*view, *block);
}

bool TIDEEditorInterface::SelectEditRange(const TRect& rect) {
  const auto view = CommittedView();
  const auto block = view ? view->GetBlock() : nullptr;
  const auto position = view ? view->GetPosition() : nullptr;
  // Both interfaces are required before anything is unfolded or moved, so false here leaves the
  // view as it was.
  if (!block || !position) return false;
  UnElideModuleIfWanted(*view);
  const TOTAEditPos start = Utils().VisualColumnToEditPos(view.get(), rect.Top, rect.Left);
  position->Move(start.Line, start.Col);
  UnElideAtCursorIfWanted(*view);
  block->BeginBlock();
  // Left and Right are visual columns here, so both ends are converted with VisualColumnToEditPos,
  // not through byte offsets as in SelectRange.
  const TOTAEditPos end = Utils().VisualColumnToEditPos(view.get(), rect.Bottom, rect.Right);
  position->Move(end.Line, end.Col);
  block->EndBlock();
  return ShowBlock(*view, *block);
}

}  // namespace qor
