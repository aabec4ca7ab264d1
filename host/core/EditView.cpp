/*
 * Keeps a caret, a scroll position, bookmarks, folds and one marked block over the text of an edit
 * buffer, and turns visual columns, row and byte index pairs, and linear offsets into one another.
 * The text stays in the buffer: edits made here end in its Replace or Change, and the caret is set
 * again from the new rows. Block and position objects hold only a weak link to their view and work
 * on its state, so they answer with empty or zero values once it is gone. TextChanged must follow
 * a change of the text, because other methods use the caret's row without checking it.
 */
#include "host/core/EditView.h"

#include <algorithm>
#include <string>

#include "host/core/Host.h"
#include "host/core/Modules.h"
#include "platform/os/Clipboard.h"
#include "platform/rtl/system/Exceptions.h"

namespace qor::host {

namespace {

// The text a view shows: its buffer's, or an empty one once it is gone.
struct TShown {
  const THostEditBuffer* buffer;
  // Not null, even without a buffer: Shown then points it at EmptyLines, so callers use it
  // unchecked.
  const TLineIndex* lines;
  TTabStops tabs;
  std::string_view Row(int row) const { return buffer ? buffer->RowText(row) : std::string_view(); }
  std::size_t Size() const { return buffer ? buffer->Size() : 0; }
};

// Static, because Shown hands out its address, which must outlive the call.
const TLineIndex& EmptyLines() {
  static const TLineIndex empty;
  return empty;
}

TShown Shown(const std::shared_ptr<THostEditBuffer>& buffer) {
  if (!buffer) return {nullptr, &EmptyLines(), TTabStops()};
  return {buffer.get(), &buffer->Lines(), buffer->Tabs()};
}

// Strict order by row, then byte index. Equal positions are not before each other, so callers that
// swap reversed ends leave them alone.
bool Before(const TOTACharPos& a, const TOTACharPos& b) {
  return a.Line < b.Line || (a.Line == b.Line && a.CharIndex < b.CharIndex);
}

std::shared_ptr<THost> HostOf(const std::shared_ptr<THostEditBuffer>& buffer) {
  const auto module = buffer ? buffer->Module() : nullptr;
  return module ? module->Host() : nullptr;
}

}  // namespace

THostEditView::THostEditView(const std::shared_ptr<THostEditBuffer>& buffer) : buffer_(buffer) {}

THostEditView::~THostEditView() = default;

int THostEditView::RowCount() const {
  const auto buffer = Buffer();
  // The 1 without a buffer keeps the range from 1 to RowCount valid for std::clamp, which needs an
  // upper bound not below the lower one.
  return buffer ? buffer->Lines().RowCount() : 1;
}

// The row is clamped silently, but a column too far right raises. The caret is assigned only after
// that check, so a raise leaves it where it was.
void THostEditView::SetCursorPos(const TOTAEditPos& pos) {
  if (closed_) return;
  const int line = std::clamp(pos.Line, 1, RowCount());
  const int col = std::max(1, pos.Col);
  if (const auto buffer = Buffer()) {
    // Typing in virtual space fills it with blanks: the caret stays near
    // the text, as the IDE keeps it.
    const std::string_view row = buffer->RowText(line);
    // The column just past the row's last character, with tabs widened to their stops.
    // InsertAtCaret measures virtual space from the same column.
    const int end = VisualColumn(row, static_cast<int>(row.size()), buffer->Tabs());
    if (static_cast<long long>(col) - end > kMaxCaretColumnsPastRowEnd) {
      throw EInvalidOperation(u"The caret cannot go to column " + FromUtf8(std::to_string(col)) +
                              u": it lies more than " + FromUtf8(std::to_string(kMaxCaretColumnsPastRowEnd)) +
                              u" columns past the end of row " + FromUtf8(std::to_string(line)) + u" (column " +
                              FromUtf8(std::to_string(end)) + u")");
    }
  }
  cursor_.Line = line;
  cursor_.Col = col;
}

void THostEditView::SetTopPos(const TOTAEditPos& pos) {
  if (closed_) return;
  top_.Line = std::clamp(pos.Line, 1, RowCount());
  top_.Col = std::max(1, pos.Col);
}

std::shared_ptr<IOTAEditBlock> THostEditView::GetBlock() {
  // Made on first use and then shared by later callers. The weak link avoids a cycle in which view
  // and block would keep each other alive.
  if (!block_) block_ = std::make_shared<THostEditBlock>(weak_from_this());
  return block_;
}

std::shared_ptr<IOTAEditPosition> THostEditView::GetPosition() {
  if (!position_) position_ = std::make_shared<THostEditPosition>(weak_from_this());
  return position_;
}

// The flag picks which argument is read and which is written. A row outside the text is no error:
// it gives byte index 0 one way, and the index plus one the other way, so index 4 becomes column
// 5.
void THostEditView::ConvertPos(bool edPosToCharPos, TOTAEditPos& editPos, TOTACharPos& charPos) {
  const TShown shown = Shown(Buffer());
  const TLineIndex& lines = *shown.lines;
  if (edPosToCharPos) {
    charPos.Line = editPos.Line;
    charPos.CharIndex = editPos.Line >= 1 && editPos.Line <= lines.RowCount()
                            ? ByteOffsetAtColumn(shown.Row(editPos.Line), editPos.Col, shown.tabs)
                            : 0;
  } else {
    editPos.Line = charPos.Line;
    editPos.Col = charPos.Line >= 1 && charPos.Line <= lines.RowCount()
                      ? VisualColumn(shown.Row(charPos.Line), charPos.CharIndex, shown.tabs)
                      : std::max(1, charPos.CharIndex + 1);
  }
}

// Gives -1 for a row outside the text, but clamps the index to the row. With a row that starts at
// offset 20 and holds 5 bytes, index 9 gives 25, just before the line break.
int THostEditView::CharPosToPos(const TOTACharPos& charPos) {
  const TShown shown = Shown(Buffer());
  const TLineIndex& lines = *shown.lines;
  if (charPos.Line < 1 || charPos.Line > lines.RowCount()) return -1;
  const auto index = std::clamp<long long>(charPos.CharIndex, 0, static_cast<long long>(lines.RowLength(charPos.Line)));
  return static_cast<int>(lines.RowStart(charPos.Line) + static_cast<std::size_t>(index));
}

TOTACharPos THostEditView::PosToCharPos(int pos) {
  const TShown shown = Shown(Buffer());
  const TLineIndex& lines = *shown.lines;
  const auto at = static_cast<std::size_t>(std::clamp<long long>(pos, 0, static_cast<long long>(shown.Size())));
  const int row = lines.RowOf(at);
  // An offset inside a line break counts as the row's end. If a row starts at 20 with 5 bytes and
  // a two-byte break, offset 26 gives index 5, not 6.
  const std::size_t index = std::min(at - lines.RowStart(row), lines.RowLength(row));
  return {static_cast<int>(index), row};
}

TOTACharPos THostEditView::CaretCharPos() {
  TOTAEditPos edit = cursor_;
  TOTACharPos result;
  ConvertPos(true, edit, result);
  return result;
}

void THostEditView::Scroll(int rows, int cols) {
  if (closed_) return;
  // Summed as long long, so that a huge scroll distance is clamped instead of overflowing int.
  top_.Line = static_cast<int>(std::clamp<long long>(static_cast<long long>(top_.Line) + rows, 1, RowCount()));
  top_.Col = static_cast<int>(std::max<long long>(1, static_cast<long long>(top_.Col) + cols));
}

// Scrolls no further than needed to show the caret. With 25 rows shown from row 1, a caret on row
// 30 moves the top to 30 - 25 + 1 = 6, which makes 30 the last row shown.
void THostEditView::MoveViewToCursor() {
  if (closed_) return;
  if (cursor_.Line < top_.Line) top_.Line = cursor_.Line;
  if (cursor_.Line > top_.Line + size_.Rows - 1) top_.Line = std::max(1, cursor_.Line - size_.Rows + 1);
  if (cursor_.Col < top_.Col) top_.Col = cursor_.Col;
  if (cursor_.Col > top_.Col + size_.Cols - 1) top_.Col = std::max(1, cursor_.Col - size_.Cols + 1);
}

void THostEditView::MoveCursorToView() {
  if (closed_) return;
  const int last = std::min(RowCount(), top_.Line + size_.Rows - 1);
  // The max keeps the clamp's range valid should the text end above the top row. The column is
  // left as it is.
  cursor_.Line = std::clamp(cursor_.Line, top_.Line, std::max(top_.Line, last));
}

void THostEditView::Center(int row, int col) {
  if (closed_) return;
  SetCursorPos({col, row});
  // Uses the caret's row, which SetCursorPos may have clamped, not the row passed in. With 25 rows
  // shown, row 40 puts the top at 40 - 12 = 28.
  top_.Line = std::clamp(cursor_.Line - size_.Rows / 2, 1, RowCount());
}

void THostEditView::BookmarkRecord(int id) {
  // Stores a byte index, not a column, so BookmarkGoto works out the column with the tab stops in
  // force then. Recording an id again replaces its position.
  if (!closed_) bookmarks_[id] = CaretCharPos();
}

bool THostEditView::BookmarkGoto(int id) {
  if (closed_) return false;
  const auto it = bookmarks_.find(id);
  if (it == bookmarks_.end()) return false;
  TOTACharPos pos = it->second;
  TOTAEditPos edit;
  ConvertPos(false, edit, pos);
  SetCursorPos(edit);
  // Opens each fold around the caret's row, nested ones included, since one left elided would
  // still hide it.
  for (TFold& fold : folds_) {
    if (fold.FirstRow <= cursor_.Line && cursor_.Line <= fold.LastRow) fold.Elided = false;
  }
  return true;
}

TOTACharPos THostEditView::GetBookmarkPos(int id) {
  const auto it = bookmarks_.find(id);
  // Row 0 stands for no such bookmark, as rows count from 1.
  return it == bookmarks_.end() ? TOTACharPos{0, 0} : it->second;
}

void THostEditView::ClosePage() {
  const auto buffer = Buffer();
  // Asks the host to close the buffer's whole module, not just this view.
  const auto host = HostOf(buffer);
  // A close the user cancels (or one already under way) keeps the window.
  if (host) (void)host->CloseModule(buffer->Module(), false);
}

// The shortest fold around the caret's row, or null. With folds 1 to 50 and 10 to 20 and the caret
// on row 15, the second wins; of equally long ones, the first added. The pointer leads into
// folds_, so use it before folds_ changes.
TFold* THostEditView::NearestFold(bool elidedOnly) {
  TFold* nearest = nullptr;
  for (TFold& fold : folds_) {
    if ((fold.Elided || !elidedOnly) && fold.FirstRow <= cursor_.Line && cursor_.Line <= fold.LastRow &&
        (!nearest || fold.LastRow - fold.FirstRow < nearest->LastRow - nearest->FirstRow)) {
      nearest = &fold;
    }
  }
  return nearest;
}

void THostEditView::ElideNearestBlock() {
  if (TFold* fold = NearestFold(false)) fold->Elided = true;
}

void THostEditView::UnElideNearestBlock() {
  // Passing true skips open folds, so an open inner fold does not keep a closed outer one from
  // being found.
  if (TFold* fold = NearestFold(true)) fold->Elided = false;
}

void THostEditView::UnElideAllBlocks() {
  for (TFold& fold : folds_) fold.Elided = false;
}

void THostEditView::ShowInspector() {
  if (const auto host = HostOf(Buffer())) host->ShowInspector();
}

void THostEditView::SetViewSize(TOTASize size) {
  // At least one column and one row, so that the last visible row or column is never computed as
  // lying before the first.
  size_.Cols = std::max(1, size.Cols);
  size_.Rows = std::max(1, size.Rows);
}

void THostEditView::AddFold(int firstRow, int lastRow, bool elided) {
  // Only the order and the lower bound are checked; lastRow may lie past the end of the text.
  if (firstRow < 1 || lastRow < firstRow) return;
  folds_.push_back({firstRow, lastRow, elided});
}

// Reports a refusing buffer with false rather than an exception; InsertText turns that into one
// for its callers.
bool THostEditView::InsertAtCaret(std::string_view text) {
  const auto buffer = Buffer();
  if (!buffer || buffer->IsClosed() || buffer->IsReadOnly() || buffer->WriterAlive()) return false;
  const TTabStops tabs = buffer->Tabs();
  const TLineIndex& lines = buffer->Lines();
  const TOTACharPos at = CaretCharPos();
  const std::string_view row = buffer->RowText(at.Line);
  // Virtual space is filled with blanks first.
  const int endCol = VisualColumn(row, static_cast<int>(row.size()), tabs);
  // With the caret at column 10 and the row ending at column 4, 6 blanks go in ahead of the text.
  // They are part of the same insertion, so one undo removes both.
  std::string insert(cursor_.Col > endCol ? static_cast<std::size_t>(cursor_.Col - endCol) : 0, ' ');
  insert.append(text);
  // Worked out before the change, because lines refers to the buffer's live index, which Replace
  // updates.
  const std::size_t offset = lines.RowStart(at.Line) + static_cast<std::size_t>(at.CharIndex);

  // The caret moves before the notices go out, as in the IDE.
  const TOTAEditPos saved = cursor_;
  // Runs inside Replace, once the rows are up to date, and puts the caret just behind the inserted
  // text. The min keeps it off the bytes of a line break.
  const auto moveCaret = [&] {
    const TLineIndex& newLines = buffer->Lines();
    const std::size_t end = offset + insert.size();
    const int newRow = newLines.RowOf(end);
    const std::size_t index = std::min(end - newLines.RowStart(newRow), newLines.RowLength(newRow));
    cursor_ = {VisualColumn(buffer->RowText(newRow), static_cast<int>(index), tabs), newRow};
  };
  try {
    // False here means that nothing changed, as with empty text and no blanks to fill. That is not
    // a refusal, so the method still returns true.
    if (!buffer->Replace(offset, 0, insert, moveCaret)) cursor_ = saved;
  } catch (const EInvalidOperation&) {
    cursor_ = saved;
    return false;
  }
  return true;
}

// Pulls only the rows back into the text. The columns stay, so the caret may be in virtual space
// if its row became shorter.
void THostEditView::TextChanged() {
  cursor_.Line = std::clamp(cursor_.Line, 1, RowCount());
  top_.Line = std::clamp(top_.Line, 1, RowCount());
}

void THostEditView::Close() {
  closed_ = true;
  blockBegun_ = blockEnded_ = false;
  bookmarks_.clear();
  folds_.clear();
}

// ---- block ---------------------------------------------------------------------------------

std::size_t THostEditView::LinearOf(const THostEditBuffer& buffer, const TOTACharPos& pos) const {
  // Clamps the row too, where CharPosToPos gives -1, so block ends marked before the text shrank
  // still give offsets inside it.
  const TLineIndex& lines = buffer.Lines();
  const int row = std::clamp(pos.Line, 1, lines.RowCount());
  const auto index = std::clamp<long long>(pos.CharIndex, 0, static_cast<long long>(lines.RowLength(row)));
  return lines.RowStart(row) + static_cast<std::size_t>(index);
}

// Half-open byte ranges in ascending order, none of them empty; no ranges until both ends are
// marked. They are offsets into the current text, so a change makes them stale.
std::vector<std::pair<std::size_t, std::size_t>> THostEditView::BlockRanges(const THostEditBuffer& buffer) const {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  if (!blockBegun_ || !blockEnded_) return ranges;
  TOTACharPos start = blockStart_, end = blockEnd_;
  if (Before(end, start)) std::swap(start, end);
  const std::size_t size = buffer.Size();
  const TLineIndex& lines = buffer.Lines();
  const TTabStops tabs = buffer.Tabs();
  const int first = std::clamp(start.Line, 1, lines.RowCount());
  const int last = std::clamp(end.Line, 1, lines.RowCount());
  switch (blockStyle_) {
    case btInclusive: {
      const std::size_t to = LinearOf(buffer, end);
      // Adds the whole character at the end position, and four bytes hold any UTF-8 character. An
      // end at offset 10 on a two-byte character gives 12. At the end of the text there is nothing
      // to measure, and the min stops at the size.
      const int length = Utf8CharLength(buffer.Bytes(to, 4), 0);
      ranges.emplace_back(LinearOf(buffer, start), std::min(size, to + std::max(1, length)));
      break;
    }
    case btLine:
      // Whole rows with their line breaks, whatever the byte indexes are. The last row has no next
      // row to end at, so the text's size is used.
      ranges.emplace_back(lines.RowStart(first), last < lines.RowCount() ? lines.RowStart(last + 1) : size);
      break;
    case btColumn: {
      const auto column = [&](const TOTACharPos& pos) {
        const int row = std::clamp(pos.Line, 1, lines.RowCount());
        return VisualColumn(buffer.RowText(row), pos.CharIndex, tabs);
      };
      // The ends are ordered by row, so the upper one may be further right: columns 9 on row 2 and
      // 4 on row 5 give left 4 and right 9.
      const int left = std::min(column(start), column(end));
      const int right = std::max(column(start), column(end));
      for (int row = first; row <= last; ++row) {
        const std::string_view rowText = buffer.RowText(row);
        const auto from = static_cast<std::size_t>(ByteOffsetAtColumn(rowText, left, tabs));
        const auto to = static_cast<std::size_t>(ByteOffsetAtColumn(rowText, right, tabs));
        // A row with no bytes between the two columns adds no range.
        if (to > from) ranges.emplace_back(lines.RowStart(row) + from, lines.RowStart(row) + to);
      }
      break;
    }
    default: ranges.emplace_back(LinearOf(buffer, start), LinearOf(buffer, end)); break;
  }
  // Drops, for example, a non-inclusive block whose ends coincide; BlockIsValid then reports
  // false.
  std::erase_if(ranges, [](const auto& range) { return range.second <= range.first; });
  return ranges;
}

bool THostEditView::BlockIsValid(const THostEditBuffer& buffer) const { return !BlockRanges(buffer).empty(); }

// Gives the ends as marked, in text order and not clamped to the text. A block begun but not ended
// has its start as both ends. On false the arguments are left alone.
bool THostEditBlock::Ends(TOTACharPos& start, TOTACharPos& end) {
  const auto view = view_.lock();
  if (!view || view->closed_ || !view->blockBegun_) return false;
  start = view->blockStart_;
  end = view->blockEnded_ ? view->blockEnd_ : view->blockStart_;
  if (Before(end, start)) std::swap(start, end);
  return true;
}

std::string THostEditBlock::Bytes() {
  const auto view = view_.lock();
  const auto buffer = view ? view->Buffer() : nullptr;
  if (!buffer) return std::string();
  std::string bytes;
  const auto ranges = view->BlockRanges(*buffer);
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    // Column pieces are joined by line breaks, with none after the last; other styles give a
    // single range.
    if (i > 0) bytes += view->blockStyle_ == btColumn ? "\r\n" : "";
    buffer->AppendBytes(bytes, ranges[i].first, ranges[i].second - ranges[i].first);
  }
  return bytes;
}

bool THostEditBlock::GetIsValid() {
  const auto view = view_.lock();
  const auto buffer = view ? view->Buffer() : nullptr;
  return buffer && view->BlockIsValid(*buffer);
}

int THostEditBlock::GetStartingRow() {
  TOTACharPos start, end;
  return Ends(start, end) ? start.Line : 0;
}

int THostEditBlock::GetStartingColumn() {
  TOTACharPos start, end;
  // A byte index counted from 1, not a visual column: a tab counts as one. 0 means no block.
  return Ends(start, end) ? start.CharIndex + 1 : 0;
}

int THostEditBlock::GetEndingRow() {
  TOTACharPos start, end;
  return Ends(start, end) ? end.Line : 0;
}

int THostEditBlock::GetEndingColumn() {
  TOTACharPos start, end;
  return Ends(start, end) ? end.CharIndex + 1 : 0;
}

// Counts UTF-8 bytes, not characters, and includes the breaks between column pieces: two pieces of
// 3 bytes give 3 + 2 + 3 = 8.
int THostEditBlock::GetSize() { return static_cast<int>(Bytes().size()); }

String THostEditBlock::GetText() { return FromUtf8(Bytes()); }

TOTABlockType THostEditBlock::GetStyle() {
  const auto view = view_.lock();
  return view ? view->blockStyle_ : btNonInclusive;
}

void THostEditBlock::SetStyle(TOTABlockType style) {
  if (const auto view = view_.lock()) view->blockStyle_ = style;
}

bool THostEditBlock::GetVisible() {
  const auto view = view_.lock();
  return view && view->blockVisible_;
}

void THostEditBlock::SetVisible(bool value) {
  if (const auto view = view_.lock()) view->blockVisible_ = value;
}

void THostEditBlock::BeginBlock() {
  const auto view = view_.lock();
  if (!view || view->closed_) return;
  view->blockStart_ = view->CaretCharPos();
  view->blockBegun_ = true;
  // Drops the old end, so it cannot pair with the new start; the block has no ranges until
  // EndBlock.
  view->blockEnded_ = false;
}

void THostEditBlock::EndBlock() {
  const auto view = view_.lock();
  if (!view || view->closed_) return;
  // Without a begin, both ends fall on the caret. Such a block is empty unless the style is
  // inclusive or by line.
  if (!view->blockBegun_) {
    view->blockStart_ = view->CaretCharPos();
    view->blockBegun_ = true;
  }
  view->blockEnd_ = view->CaretCharPos();
  view->blockEnded_ = true;
}

void THostEditBlock::Reset() {
  // Style and visibility stay for the next block.
  if (const auto view = view_.lock()) view->blockBegun_ = view->blockEnded_ = false;
}

void THostEditBlock::Copy(bool append) {
  if (!GetIsValid()) return;
  String text = GetText();
  // Appending puts the clipboard's earlier text first and the block behind it.
  if (append && Clipboard().HasText()) text = Clipboard().AsText() + text;
  Clipboard().SetAsText(text);
}

void THostEditBlock::Cut(bool append) {
  if (!GetIsValid()) return;
  // Copying must come first, since Delete resets the block. If Delete raises, the clipboard
  // already holds the text.
  Copy(append);
  Delete();
}

void THostEditBlock::Delete() {
  const auto view = view_.lock();
  const auto buffer = view ? view->Buffer() : nullptr;
  if (!buffer) return;
  const auto ranges = view->BlockRanges(*buffer);
  if (ranges.empty()) return;
  // Fetched before Reset, which clears the flag that Ends depends on.
  TOTACharPos start, end;
  // A block with ranges has begun: its ends are there.
  (void)Ends(start, end);
  // Raises when the buffer refuses; the block stays then.
  if (ranges.size() == 1) {
    buffer->Replace(ranges[0].first, ranges[0].second - ranges[0].first, std::string_view());
  } else {
    // Several pieces are cut from a copy and applied by one Change, so the deletion is a single
    // undo step instead of one for each row.
    std::string text = buffer->Text();
    // Works from the last range to the first, so the remaining offsets stay true. With 2 to 4 and
    // 10 to 12, erasing the first would shift the second to 8 to 10.
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) text.erase(it->first, it->second - it->first);
    buffer->Change(std::move(text));
  }
  Reset();
  TOTAEditPos edit;
  // Converted only now, so the column is measured in the text that is left.
  view->ConvertPos(false, edit, start);
  view->SetCursorPos(edit);
}

// ---- position ----------------------------------------------------------------------------------

int THostEditPosition::GetRow() {
  const auto view = view_.lock();
  return view ? view->GetCursorPos().Line : 0;
}

int THostEditPosition::GetColumn() {
  const auto view = view_.lock();
  return view ? view->GetCursorPos().Col : 0;
}

// False only for a view that is gone or closed. A column too far past the row's end raises from
// SetCursorPos instead.
bool THostEditPosition::Move(int row, int column) {
  const auto view = view_.lock();
  if (!view || view->IsClosed()) return false;
  view->SetCursorPos({column, row});
  return true;
}

void THostEditPosition::InsertText(const String& text) {
  const auto view = view_.lock();
  const auto buffer = view ? view->Buffer() : nullptr;
  if (!buffer) return;
  if (!view->InsertAtCaret(ToUtf8(text))) {
    throw EInvalidOperation(u"The edit buffer " + buffer->FileName() + u" refuses the change");
  }
}

bool THostEditPosition::Paste() {
  // No text on the clipboard is an ordinary false; a buffer that refuses the text raises from
  // InsertText.
  if (!Clipboard().HasText()) return false;
  InsertText(Clipboard().AsText());
  return true;
}

}  // namespace qor::host
