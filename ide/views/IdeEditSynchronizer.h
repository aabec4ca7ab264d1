// TIDEEditSynchronizer: the edit synchronizer (editing/EditorInterfaces.h)
// over the IDE's edit buffers, with the undo state behind "Undo Last".
//
// A transaction reads the buffer once, at its outermost BeginUpdate, into
// the lines and into a working copy of its bytes. Every change of the
// transaction is made to the working copy and to the lines (positions found
// in the working copy as the buffer's top view finds them in the buffer),
// so the lines keep matching the text the transaction has made; the buffer
// gets the whole transaction at once, when the outermost level closes (or a
// Reset ends it), through one undoable writer: one undo step and one
// Modified notice, at the cost of the range between the first and the last
// byte changed. The lines hold the rows without the empty row after a final
// line break, as a string list loads a text.
//
// The caret and the selection stay the view's, but for the changes of the
// transaction: InsertText's caret, and GotoPos through the editor interface
// (EditorInterface.h), are kept with the working copy and reach the view
// after the commit; the caret is read from there too. Whatever else asks
// the view or the buffer through the editor interface during a transaction
// first commits what is pending (CommitPending: one more undo step), so no
// one reads a text the transaction has already changed. A commit that finds
// the buffer changed by someone else meanwhile (its size is not the one the
// transaction started from) writes nothing and raises EQoToolsException
// kUnableToSynchronize (at the end of a transaction the exception goes to
// the application's handler).
//
// The outermost BeginUpdate, in order (FindEditBuffer's buffer is kept):
//   - no buffer: silent abort;
//   - without Force, a file no parser supports (IsSupportedFile):
//     EQoToolsException kNoParserForFile with the file name;
//   - IsOutOfSync: kNotInSync to the message view, then silent abort;
//   - a write transaction on a read-only buffer: the question
//     kReadOnlyQuestion; OK makes the buffer writable, anything else aborts
//     silently (a read-only transaction does not ask);
//   - the text is read; a #0 in it raises EQoToolsException kBadNulCharacter
//     with the 1-based line and column of the first one;
//   - a write transaction with UndoRecording on starts a new undo state
//     (the previous one is dropped when the transaction opens).
// Opening is one step: when anything in it fails, the synchronizer is idle
// again (depth 0, no lines, no kept buffer, no undo state) and the
// exception passes on; the next transaction starts afresh.
//
// Changes: DeleteLines, InsertLines, InsertText and SetText get the buffer
// (GetEditBuffer; none: silent abort) and, but SetText, its top view (none:
// silent abort); the first change of a transaction calls AfterEdit first.
// A change to a buffer the IDE marks read only (a transaction opened for
// reading that writes after all) asks kReadOnlyQuestion first, as the
// opening of a write transaction does: nothing is written before the user
// agreed.
// Inside a transaction they change the working copy; outside one they write
// to the buffer at once, one undo step each.
//   - DeleteLines(Index, Count) removes the rows from Index on; a deletion
//     that reaches past the buffer's end stops at the end.
//   - InsertLines(Index, Lines) inserts the lines, each with the text's own
//     line break (CR LF when the loaded text has one, else LF), before row
//     Index; an Index up to three rows past the end first appends that many
//     line breaks; further out, or below 0, it raises
//     EQoToolsException kUnableToSynchronize before writing anything.
//   - InsertText(Line, CharIndex, Text) inserts Text at the character index
//     (converted to the buffer's byte offset; an index past the line's end
//     is its end). With a valid selection in the top view the selection is
//     replaced instead, wherever Line and CharIndex point (by its byte range;
//     a column block is not deleted, Text goes to its start). The caret keeps
//     its place in the text: at or after the insertion point it moves behind
//     the inserted text, across the lines Text adds. A Line at or past the
//     end of the lines appends Text as new last lines; a negative Line does
//     nothing.
//   - SetText replaces the whole text (the lines are loaded from it).
// Changes outside a transaction go to the buffer only.
//
// Undo Last: the undo state keeps the buffer (its identity and file name),
// the text before the transaction, the caret, selection and top row, and,
// once the outermost EndUpdate (or a Reset) completes it, the text after
// the transaction as its version. A module notifier on the buffer's module
// clears a complete state when the module is changed or renamed, and drops
// it when the module dies. UndoLastEdit raises EInvalidOperation during a
// transaction (a wiring error), kNoLastEdit without a state; for another buffer (kUndoOtherBuffer) or a buffer
// whose text is no longer the version (kUndoBufferChanged) it raises
// EQoToolsException and changes nothing; else it writes the text back as
// one undo step, puts back the top row and the selection (or the caret) and
// drops the state.
//
// Main thread only, like the buffers it writes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "editing/views/EditorInterfaces.h"
#include "platform/ota/OtaEditor.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/GapText.h"
#include "platform/rtl/text/LineIndex.h"

namespace qor {

inline constexpr const Char* kNoLastEdit = u"There is no last edit to undo";
inline constexpr const Char* kUndoNoBuffer = u"The last edit was made in %s, which is not open in the editor";

class TOTAModuleNotifier;

class TEditorUndoState {
 public:
  // Keeps the text; captures the file name, caret, selection and top row of
  // the buffer's top view, and watches the buffer's module. Without a top
  // view the state holds nothing.
  TEditorUndoState(std::string text, const std::shared_ptr<IOTAEditBuffer>& buffer);
  TEditorUndoState(const TEditorUndoState&) = delete;
  TEditorUndoState& operator=(const TEditorUndoState&) = delete;
  ~TEditorUndoState();

  bool HasState() const { return !fileName_.empty(); }
  bool Complete() const { return complete_; }
  // Marks the transaction complete; version is the buffer's text now.
  void SetComplete(std::string version);
  // See the header.
  void Restore(const std::shared_ptr<IOTAEditBuffer>& buffer);
  // Empties the state and stops watching.
  void Clear();

  const String& FileName() const { return fileName_; }
  const std::string& Text() const { return text_; }
  bool HadSelection() const { return hadSelection_; }
  const TRect& Selection() const { return selection_; }
  int CaretLine() const { return caretLine_; }
  int CaretCharIndex() const { return caretCharIndex_; }
  const TOTAEditPos& TopPos() const { return topPos_; }
  bool Watching() const { return watcher_ != nullptr; }

 private:
  void StopWatching();

  std::string text_;
  std::string version_;
  bool complete_ = false;
  int caretCharIndex_ = 0;
  bool hadSelection_ = false;
  int caretLine_ = 0;
  String fileName_;
  std::weak_ptr<IOTAEditBuffer> buffer_;
  std::shared_ptr<TOTAModuleNotifier> watcher_;
  TRect selection_{};
  TOTAEditPos topPos_{};
};

class TIDEEditSynchronizer : public TEditSynchronizer {
 public:
  TIDEEditSynchronizer();
  ~TIDEEditSynchronizer() override;

  TStrings* BeginUpdate(bool readOnly, bool force) override;
  // An open transaction ends at once (its undo state is completed); the
  // kept buffer is dropped.
  void Reset() override;
  bool CanUndoLastEdit() override { return undoState_ && undoState_->HasState(); }
  // The kept buffer's text over its file, read again by the IDE.
  void RefreshBuffer() override;
  void DiscardUndoState() override { undoState_.reset(); }
  void DeleteLines(int index, int count) override;
  void EndUpdate() override;
  TStrings* Lines() override { return lines_.get(); }
  bool IsUpdating() override { return depth_ > 0; }
  void InsertLines(int index, const TStrings& lines) override;
  // Inside a transaction, rows before the last line: one change, the lines
  // overwritten in place; else DeleteLines, then InsertLines.
  void ReplaceLines(int index, int count, const TStrings& lines) override;
  void InsertText(int line, int charIndex, const String& text) override;
  void SetText(const String& text) override;
  void UndoLastEdit() override;

  // Called before the first change of a transaction.
  virtual void AfterEdit() {}
  // The kept buffer inside a transaction, else FindEditBuffer.
  virtual std::shared_ptr<IOTAEditBuffer> GetEditBuffer();
  // The IDE's top edit buffer.
  virtual std::shared_ptr<IOTAEditBuffer> FindEditBuffer();
  virtual bool IsOutOfSync() { return false; }
  // A language of the parsers' registry handles the file.
  virtual bool IsSupportedFile(const String& fileName);

  int Depth() const { return depth_; }
  TEditorUndoState* UndoState() const { return undoState_.get(); }

  // The synchronizer whose open transaction changes buffer, else nullptr.
  static TIDEEditSynchronizer* Open(const IOTAEditBuffer* buffer);
  // Writes the changes made since the transaction opened (or since the last
  // commit) to the buffer as one undo step and puts the caret where the
  // changes left it; the transaction goes on. Nothing without an open
  // transaction or a change.
  void CommitPending();
  // The caret of view, the buffer's top view, in the transaction's text as
  // a line and character index; false for another view.
  [[nodiscard]] bool PendingCursorPos(IOTAEditView& view, int& line, int& charIndex);
  // The caret of view, the buffer's top view, to a line and character index
  // of the transaction's text (the line kept within its lines); it reaches
  // the view with the commit. False (nothing done) for another view.
  [[nodiscard]] bool PendingGotoPos(IOTAEditView& view, int line, int charIndex);

  // Whether write transactions keep an undo state (off here).
  bool UndoRecording = false;

 private:
  // The loaded lines as rows: the empty last row goes back on / comes off.
  void OpenRows();
  void CloseRows();
  void Load(std::string_view text);
  // The buffer to change and (unless SetText) its top view; AfterEdit once.
  std::shared_ptr<IOTAEditBuffer> PrepareChange(std::shared_ptr<IOTAEditView>* view);
  // depth 0, no lines, no kept buffer; the undo state completed; the
  // pending changes committed first.
  void Finish();

  // The text the changes address: the working copy inside a transaction,
  // else the buffer through its top view.
  int RowCount(IOTAEditBuffer& buffer);
  // The view's CharPosToPos: -1 for a row outside the text.
  int Linear(IOTAEditView& view, int row, int byteOffset);
  TOTACharPos CharPosOf(IOTAEditView& view, int pos);
  // The bytes of a 0-based line without its break.
  std::string LineBytes(IOTAEditBuffer& buffer, int line);
  // The bytes from from to to (kOTAMaxPos: the end) become insert.
  void Change(IOTAEditBuffer& buffer, int from, int to, std::string_view insert);
  // The caret as the view would hold it after the changes so far.
  TOTAEditPos Caret(IOTAEditView& view);
  void SetCaret(IOTAEditView& view, const TOTAEditPos& pos);
  int TabWidth();
  void List();
  void Unlist();
  void DropWork();

  std::unique_ptr<TStringList> lines_;
  // The working copy of an open transaction and its rows.
  TGapText work_;
  TLineIndex rows_;
  std::size_t readSize_ = 0;  // the buffer's size at the last read or commit
  std::size_t head_ = 0;      // bytes at the start and at the end that the
  std::size_t tail_ = 0;      // changes since then have not touched
  bool changed_ = false;
  bool caretSet_ = false;
  TOTAEditPos caret_{};
  TIDEEditSynchronizer* nextOpen_ = nullptr;
  bool listed_ = false;

  int depth_ = 0;
  std::shared_ptr<IOTAEditBuffer> buffer_;
  bool firstChangePending_ = false;
  std::unique_ptr<TEditorUndoState> undoState_;
  // The buffer's last row is empty and not in the lines.
  bool emptyLastRow_ = false;
  std::string break_ = "\n";
};

}  // namespace qor
