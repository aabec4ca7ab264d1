// The host's edit views: caret, top position, block, bookmarks and folds of
// one page showing an edit buffer, and the conversions between the three
// position units (see platform/ota/OtaTypes.h).
//
// The caret's row stays within the buffer's rows; its column may lie beyond
// a row's text (virtual space). Typing or inserting there first fills the
// gap with blanks, as the IDE does. Bookmarks and folds keep their rows when
// the text changes (only the caret and the top row are kept inside it).
// A closed view answers safely: no buffer, conversions of an empty text,
// nothing changed.
#pragma once

#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "host/core/EditBuffer.h"
#include "platform/ota/OtaEditor.h"

namespace qor::host {

struct TFold {
  int FirstRow = 0;  // the row that stays visible
  int LastRow = 0;
  bool Elided = false;
};

class THostEditBlock;
class THostEditPosition;

// How far past the end of its row (in visual columns) the caret may go:
// SetCursorPos raises EInvalidOperation beyond it.
inline constexpr int kMaxCaretColumnsPastRowEnd = 32768;

class THostEditView final : public IOTAEditView,
                            public IOTAEditActions,
                            public IOTAElideActions,
                            public IOTAEditViewActions,
                            public std::enable_shared_from_this<THostEditView> {
 public:
  explicit THostEditView(const std::shared_ptr<THostEditBuffer>& buffer);
  ~THostEditView() override;

  // ---- IOTAEditView
  std::shared_ptr<IOTAEditBuffer> GetBuffer() override { return Buffer(); }
  TOTAEditPos GetCursorPos() override { return cursor_; }
  // The row kept within the buffer's rows, the column from 1 on and at most
  // kMaxCaretColumnsPastRowEnd past the row's end (else EInvalidOperation,
  // the caret left where it was).
  void SetCursorPos(const TOTAEditPos& pos) override;
  TOTAEditPos GetTopPos() override { return top_; }
  void SetTopPos(const TOTAEditPos& pos) override;
  TOTASize GetViewSize() override { return size_; }
  std::shared_ptr<IOTAEditBlock> GetBlock() override;
  std::shared_ptr<IOTAEditPosition> GetPosition() override;
  void ConvertPos(bool edPosToCharPos, TOTAEditPos& editPos, TOTACharPos& charPos) override;
  int CharPosToPos(const TOTACharPos& charPos) override;
  TOTACharPos PosToCharPos(int pos) override;
  void Scroll(int rows, int cols) override;
  void MoveViewToCursor() override;
  void MoveCursorToView() override;
  void Center(int row, int col) override;
  void Paint() override { ++paintCount_; }
  void BookmarkRecord(int id) override;
  [[nodiscard]] bool BookmarkGoto(int id) override;
  TOTACharPos GetBookmarkPos(int id) override;
  // ---- IOTAEditActions
  void ClosePage() override;
  // ---- IOTAElideActions
  void ElideNearestBlock() override;
  void UnElideNearestBlock() override;
  void UnElideAllBlocks() override;
  // ---- IOTAEditViewActions
  void ShowInspector() override;

  // ---- the host's side
  std::shared_ptr<THostEditBuffer> Buffer() const { return closed_ ? nullptr : buffer_.lock(); }
  bool IsClosed() const { return closed_; }
  int PaintCount() const { return paintCount_; }
  void SetViewSize(TOTASize size);
  // A fold of rows first .. last (first stays visible when it is elided).
  void AddFold(int firstRow, int lastRow, bool elided);
  const std::vector<TFold>& Folds() const { return folds_; }
  // The caret as a character position.
  TOTACharPos CaretCharPos();
  // Inserts UTF-8 text at the caret (blanks first when the caret is in
  // virtual space) as one change and puts the caret after it; false when
  // the buffer refuses (closed, read only, a writer alive).
  [[nodiscard]] bool InsertAtCaret(std::string_view text);
  // Called by the buffer.
  void TextChanged();
  void Close();

 private:
  friend class THostEditBlock;
  // The block's byte ranges in the buffer's text, in order.
  std::vector<std::pair<std::size_t, std::size_t>> BlockRanges(const THostEditBuffer& buffer) const;
  bool BlockIsValid(const THostEditBuffer& buffer) const;
  std::size_t LinearOf(const THostEditBuffer& buffer, const TOTACharPos& pos) const;
  int RowCount() const;
  // The innermost fold around the caret (only elided ones when asked).
  TFold* NearestFold(bool elidedOnly);

  std::weak_ptr<THostEditBuffer> buffer_;
  bool closed_ = false;
  TOTAEditPos cursor_{1, 1};
  TOTAEditPos top_{1, 1};
  TOTASize size_{80, 40};
  int paintCount_ = 0;
  std::map<int, TOTACharPos> bookmarks_;
  std::vector<TFold> folds_;
  // The block: anchored at blockStart_, extended to blockEnd_.
  bool blockBegun_ = false;
  bool blockEnded_ = false;
  TOTACharPos blockStart_;
  TOTACharPos blockEnd_;
  TOTABlockType blockStyle_ = btNonInclusive;
  bool blockVisible_ = false;
  std::shared_ptr<THostEditBlock> block_;
  std::shared_ptr<THostEditPosition> position_;
};

class THostEditBlock final : public IOTAEditBlock {
 public:
  explicit THostEditBlock(std::weak_ptr<THostEditView> view) : view_(std::move(view)) {}
  bool GetIsValid() override;
  int GetStartingRow() override;
  int GetStartingColumn() override;
  int GetEndingRow() override;
  int GetEndingColumn() override;
  int GetSize() override;
  String GetText() override;
  TOTABlockType GetStyle() override;
  void SetStyle(TOTABlockType style) override;
  bool GetVisible() override;
  void SetVisible(bool value) override;
  void BeginBlock() override;
  void EndBlock() override;
  void Reset() override;
  void Copy(bool append) override;
  void Cut(bool append) override;
  void Delete() override;

 private:
  // The block's start and end in text order.
  [[nodiscard]] bool Ends(TOTACharPos& start, TOTACharPos& end);
  std::string Bytes();
  std::weak_ptr<THostEditView> view_;
};

class THostEditPosition final : public IOTAEditPosition {
 public:
  explicit THostEditPosition(std::weak_ptr<THostEditView> view) : view_(std::move(view)) {}
  int GetRow() override;
  int GetColumn() override;
  [[nodiscard]] bool Move(int row, int column) override;
  void InsertText(const String& text) override;
  [[nodiscard]] bool Paste() override;

 private:
  std::weak_ptr<THostEditView> view_;
};

}  // namespace qor::host
