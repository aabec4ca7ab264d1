// TIDEEditSynchronizer: the edit synchronizer (editing/EditorInterfaces.h)
// over the IDE's edit buffers, with the undo state behind "Undo Last".
//
// A transaction reads the buffer once, at its outermost BeginUpdate, into
// the lines. Every change is written to the buffer at once, through one
// undoable writer (one undo step of the IDE, positions found through the
// buffer's top view), and made to the lines the same way, so the lines keep
// matching the buffer for the rest of the transaction. The lines hold the
// buffer's rows without the empty row after a final line break, as a string
// list loads a text.
//
// The outermost BeginUpdate, in order (FindEditBuffer's buffer is kept):
//   - no buffer: silent abort;
//   - without Force, a file no parser supports (IsSupportedFile): silent
//     abort;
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
//   - DeleteLines(Index, Count) removes the rows from Index on; a deletion
//     that reaches past the buffer's end stops at the end.
//   - InsertLines(Index, Lines) inserts the lines, each with the text's own
//     line break (CR LF when the loaded text has one, else LF), before row
//     Index; an Index up to three rows past the end first appends that many
//     line breaks (one undo step each); further out, or below 0, it raises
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
// it when the module dies. UndoLastEdit aborts silently during a transaction
// or without a state; for another buffer (kUndoOtherBuffer) or a buffer
// whose text is no longer the version (kUndoBufferChanged) it raises
// EQoToolsException and changes nothing; else it writes the text back as
// one undo step, puts back the top row and the selection (or the caret) and
// drops the state.
//
// Main thread only, like the buffers it writes.
#pragma once

#include <memory>
#include <string>

#include "editing/views/EditorInterfaces.h"
#include "platform/ota/OtaEditor.h"
#include "platform/rtl/Classes.h"

namespace qor {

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

  // Whether write transactions keep an undo state (off here).
  bool UndoRecording = false;

 private:
  // The loaded lines as rows: the empty last row goes back on / comes off.
  void OpenRows();
  void CloseRows();
  void Load(std::string_view text);
  // The buffer to change and (unless SetText) its top view; AfterEdit once.
  std::shared_ptr<IOTAEditBuffer> PrepareChange(std::shared_ptr<IOTAEditView>* view);
  // depth 0, no lines, no kept buffer; the undo state completed.
  void Finish();

  std::unique_ptr<TStringList> lines_;
  int depth_ = 0;
  std::shared_ptr<IOTAEditBuffer> buffer_;
  bool firstChangePending_ = false;
  std::unique_ptr<TEditorUndoState> undoState_;
  // The buffer's last row is empty and not in the lines.
  bool emptyLastRow_ = false;
  std::string break_ = "\n";
};

}  // namespace qor
