// Edit buffers, their readers and writers, edit views and blocks.
//
// An edit buffer holds the text of one source file as UTF-8. It is read in
// chunks through a reader and changed through an undoable writer; each
// writer is one undo step of the IDE and, when it changed the text, one
// Modified notice to the buffer's and its module's notifiers, sent when the
// writer is released (its last reference dropped).
//
// Rows are the lines of the text as separated by LF or CR LF; a text that
// ends with a line break has one more, empty row. Positions: see OtaTypes.h.
//
// A buffer the user closed while the add-in still holds it answers safely:
// no views, readers that read nothing, no writers (CreateUndoableWriter
// raises), notifiers refused.
#pragma once

#include <memory>
#include <string_view>

#include "platform/ota/OtaModules.h"
#include "platform/ota/OtaTypes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class IOTAEditBuffer;
class IOTAEditView;

class IOTAEditReader {
 public:
  virtual ~IOTAEditReader();
  // Copies up to count bytes of the text from byte position on into buffer
  // and answers how many; it may answer fewer than asked before the end
  // (the IDE hands out at most its chunk size), 0 at or beyond the end and
  // for a negative position or count.
  virtual int GetText(int position, char* buffer, int count) = 0;
};

// Offsets are byte positions in the text as it was when the writer was
// created, and never go back: CopyTo and DeleteTo raise EInvalidOperation
// for an offset before the current position. An offset past the end (such as
// kOTAMaxPos) means the end. What the writer has not reached when it is
// released is kept unchanged.
class IOTAEditWriter {
 public:
  virtual ~IOTAEditWriter();
  // Keeps the text from the current position up to offset.
  virtual void CopyTo(int offset) = 0;
  // Drops the text from the current position up to offset.
  virtual void DeleteTo(int offset) = 0;
  // Inserts UTF-8 text at the current position.
  virtual void Insert(std::string_view text) = 0;
  virtual int GetCurrentPos() = 0;
};

class IOTABufferOptions {
 public:
  virtual ~IOTABufferOptions();
  virtual int GetBlockIndent() = 0;
  virtual void SetBlockIndent(int value) = 0;
  virtual bool GetUseTabCharacter() = 0;
  virtual void SetUseTabCharacter(bool value) = 0;
  virtual int GetTabWidth() = 0;
  virtual void SetTabWidth(int value) = 0;
  // The tab stops as 1-based columns separated by blanks ("9 17"); after the
  // last stop they go on at the distance of the last two (of the first from
  // column 1 when there is one). Empty, or a text that is not a rising list
  // of columns from 2 on, leaves the tab width in charge.
  virtual String GetTabStops() = 0;
  virtual void SetTabStops(const String& value) = 0;
};

class IOTASourceEditor : public virtual IOTAEditor {
 public:
  virtual std::shared_ptr<IOTAEditReader> CreateReader() = 0;
  // Raises EInvalidOperation when the buffer is read only or closed, or
  // while another writer of the buffer is alive.
  virtual std::shared_ptr<IOTAEditWriter> CreateUndoableWriter() = 0;
  virtual int GetEditViewCount() = 0;
  // nullptr outside 0 .. count-1.
  virtual std::shared_ptr<IOTAEditView> GetEditView(int index) = 0;
  virtual int GetLinesInBuffer() = 0;
};

class IOTAEditBuffer : public virtual IOTASourceEditor {
 public:
  // The view shown last; nullptr when there is none.
  virtual std::shared_ptr<IOTAEditView> GetTopView() = 0;
  virtual std::shared_ptr<IOTABufferOptions> GetBufferOptions() = 0;
  virtual bool IsReadOnly() = 0;
  virtual void SetIsReadOnly(bool value) = 0;
  // The file's modification time when the buffer was loaded, as seconds
  // since 1970 (UTC); 0 when the file had none.
  virtual long long GetInitialDate() = 0;
};

// The selection of a view. Its rows and columns are character positions
// (1-based rows, columns = byte offset + 1); Size and Text follow the style.
class IOTAEditBlock {
 public:
  virtual ~IOTAEditBlock();
  // Both ends set and the block not empty.
  virtual bool GetIsValid() = 0;
  virtual int GetStartingRow() = 0;
  virtual int GetStartingColumn() = 0;
  virtual int GetEndingRow() = 0;
  virtual int GetEndingColumn() = 0;
  // The block's length in bytes.
  virtual int GetSize() = 0;
  virtual String GetText() = 0;
  virtual TOTABlockType GetStyle() = 0;
  virtual void SetStyle(TOTABlockType style) = 0;
  virtual bool GetVisible() = 0;
  virtual void SetVisible(bool value) = 0;
  // Anchors the block at the caret / extends it to the caret.
  virtual void BeginBlock() = 0;
  virtual void EndBlock() = 0;
  // Drops the block (no selection).
  virtual void Reset() = 0;
  // The block's text to the clipboard, after what it holds when append.
  virtual void Copy(bool append) = 0;
  // Copy, then Delete.
  virtual void Cut(bool append) = 0;
  // Deletes the block's text (one undo step) and resets the block.
  virtual void Delete() = 0;
};

// The caret as an editing position.
class IOTAEditPosition {
 public:
  virtual ~IOTAEditPosition();
  virtual int GetRow() = 0;
  virtual int GetColumn() = 0;
  virtual bool Move(int row, int column) = 0;
  // Inserts text at the caret (one undo step) and leaves the caret after it.
  virtual void InsertText(const String& text) = 0;
  // InsertText with the clipboard's text; false when it holds none.
  virtual bool Paste() = 0;
};

class IOTAEditView {
 public:
  virtual ~IOTAEditView();
  // nullptr once the view is closed.
  virtual std::shared_ptr<IOTAEditBuffer> GetBuffer() = 0;
  virtual TOTAEditPos GetCursorPos() = 0;
  // Rows are kept within the buffer's rows, columns from 1 on (a column
  // beyond the row's text is virtual space).
  virtual void SetCursorPos(const TOTAEditPos& pos) = 0;
  virtual TOTAEditPos GetTopPos() = 0;
  virtual void SetTopPos(const TOTAEditPos& pos) = 0;
  virtual TOTASize GetViewSize() = 0;
  virtual std::shared_ptr<IOTAEditBlock> GetBlock() = 0;
  virtual std::shared_ptr<IOTAEditPosition> GetPosition() = 0;
  // edPosToCharPos: editPos -> charPos (a column inside a tab's span gives
  // the tab, one beyond the row's text its end); else charPos -> editPos (an
  // offset inside a character gives its column, one beyond the row's text a
  // column in virtual space).
  virtual void ConvertPos(bool edPosToCharPos, TOTAEditPos& editPos, TOTACharPos& charPos) = 0;
  // The linear byte offset of a character position (an offset beyond the
  // row's text gives the row's end); -1 for a row outside the buffer.
  virtual int CharPosToPos(const TOTACharPos& charPos) = 0;
  // The character position of a linear offset, kept within the text.
  virtual TOTACharPos PosToCharPos(int pos) = 0;
  // Moves the top row by rows and the left column by cols.
  virtual void Scroll(int rows, int cols) = 0;
  // Scrolls as little as needed to show the caret.
  virtual void MoveViewToCursor() = 0;
  // Moves the caret into the shown rows.
  virtual void MoveCursorToView() = 0;
  // Scrolls so that the row is in the middle.
  virtual void Center(int row, int col) = 0;
  virtual void Paint() = 0;
  // Records bookmark id (any integer) at the caret.
  virtual void BookmarkRecord(int id) = 0;
  // Moves the caret to bookmark id, unfolding the folds around it; false
  // when the bookmark is not set.
  virtual bool BookmarkGoto(int id) = 0;
  // The bookmark's position; Line 0 when it is not set.
  virtual TOTACharPos GetBookmarkPos(int id) = 0;
};

// Edit actions of a view (ask the view with Supports).
class IOTAEditActions {
 public:
  virtual ~IOTAEditActions();
  // Closes the page of the view's module (asking first when modified).
  virtual void ClosePage() = 0;
};

// Folding of a view (ask the view with Supports).
class IOTAElideActions {
 public:
  virtual ~IOTAElideActions();
  virtual void ElideNearestBlock() = 0;
  virtual void UnElideNearestBlock() = 0;
  virtual void UnElideAllBlocks() = 0;
};

// Actions of a view on the IDE around it (ask the view with Supports).
class IOTAEditViewActions {
 public:
  virtual ~IOTAEditViewActions();
  virtual void ShowInspector() = 0;
};

}  // namespace qor
