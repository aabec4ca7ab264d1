// TBufferSynchronizer: the reference synchronizer over a host edit buffer
// (platform/ota), the contract every host synchronizer keeps.
//
// The outermost BeginUpdate checks that the text may be edited, loads the
// buffer's UTF-8 text into the line list and starts the undo state; every
// write goes through to the buffer at once, as one undoable writer (one undo
// step of the host) and is made to the loaded lines the same way, so the
// lines always equal the buffer's rows. The outermost EndUpdate drops the
// lines, completes the undo state and calls OnCommitted, where the owner
// re-parses the module.
//
// Checks of the outermost BeginUpdate, in order (any failure leaves the
// synchronizer idle, depth 0, no lines):
//   - no buffer: EInvalidOperation kNoEditBuffer;
//   - without force, a HasParser hook that refuses the file:
//     EQoToolsException kNoParserForFile with the file name;
//   - an IsOutOfSync hook that answers true: kNotInSync to the message
//     view, then the silent abort;
//   - a write transaction on a read-only buffer: the question
//     kReadOnlyQuestion (OK makes the buffer writable, Cancel aborts
//     silently);
//   - a #0 character in the text: EQoToolsException kBadNulCharacter with
//     the 1-based line and position of the first one.
//
// Writes are refused with EQoToolsException outside a transaction
// (kWriteOutsideTransaction) and inside one whose outermost level is read
// only (kWriteInReadOnlyTransaction): neither would be recorded in an undo
// state. The first write of each outermost transaction calls
// OnBeforeFirstChange once, before it changes anything.
//
// Line breaks: the rows are separated by LF or CR LF, and what is written
// uses the text's own break (CR LF when the loaded text holds one, else
// LF). A text that ends with a break goes on ending with one; a text
// without a final break keeps none, also when its last lines are deleted
// or lines are appended.
//
// Undo Last: a write transaction that changed the text leaves a complete
// undo state holding the buffer's file name, the text before the
// transaction and the text after it. UndoLastEdit restores the text before
// as one more undo step of the host, and only while the buffer is the same
// one (same file name, ignoring case) and holds exactly the text after the
// transaction: on any other buffer, or after the text was changed outside
// the transaction, it refuses with EQoToolsException and changes nothing. A
// transaction that wrote nothing leaves the previous undo state as it was.
//
// Main thread only, like the buffers it writes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "editing/views/EditorInterfaces.h"
#include "platform/ota/OtaEditor.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/GapText.h"
#include "platform/rtl/text/LineIndex.h"

namespace qor {

inline constexpr const Char* kNotInSync = u"Explorer not in sync with modified source. Editing aborted";
inline constexpr const Char* kReadOnlyQuestion =
    u"Edit buffer is marked read only. Set to read/write to allow editing?";
inline constexpr const Char* kBadNulCharacter =
    u"Qor cannot edit source.\rDelphi Editor Buffer contains bad #0 character in line %d : %d.";
inline constexpr const Char* kWriteOutsideTransaction = u"The source can only be changed inside an edit transaction";
inline constexpr const Char* kWriteInReadOnlyTransaction =
    u"The source cannot be changed inside a read-only edit transaction";
inline constexpr const Char* kUnableToSynchronize = u"Unable to synchronize with IDE edit buffer";
inline constexpr const Char* kUndoOtherBuffer = u"The last edit was made in %s; it cannot be undone in %s";
inline constexpr const Char* kUndoBufferChanged =
    u"%s was changed after the last edit; undoing it would overwrite those changes";

class TBufferSynchronizer : public TEditSynchronizer {
 public:
  explicit TBufferSynchronizer(std::shared_ptr<IOTAEditBuffer> buffer = nullptr);
  // Drops an open transaction: no OnCommitted, no undo state.
  ~TBufferSynchronizer() override;

  const std::shared_ptr<IOTAEditBuffer>& Buffer() const { return buffer_; }
  // Binds another buffer; an open transaction is reset first. The undo
  // state stays: it names its own buffer.
  void SetBuffer(std::shared_ptr<IOTAEditBuffer> buffer);

  TStrings* BeginUpdate(bool readOnly, bool force) override;
  void EndUpdate() override;
  void Reset() override;
  bool CanUndoLastEdit() override { return undo_.has_value(); }
  void DiscardUndoState() override { undo_.reset(); }
  void UndoLastEdit() override;
  // Stops at the end of the lines.
  void DeleteLines(int index, int count) override;
  // EQoToolsException kUnableToSynchronize for an index outside 0 .. count.
  void InsertLines(int index, const TStrings& lines) override;
  void InsertText(int line, int charIndex, const String& text) override;
  void SetText(const String& text) override;
  TStrings* Lines() override { return lines_.get(); }
  bool IsUpdating() override { return depth_ > 0; }
  int Depth() const { return depth_; }

  // The buffer's whole text, read through its reader.
  static std::string ReadBufferText(IOTAEditBuffer& buffer);

  // Records undo states (on by default).
  bool RecordUndo = true;
  // Whether a parser exists for the file; empty: every file has one.
  std::function<bool(const String& fileName)> HasParser;
  // Whether the model is out of date with the buffer; empty: never.
  std::function<bool()> IsOutOfSync;
  TNotifyEvent OnBeforeFirstChange;
  // After the outermost EndUpdate or a Reset that ended a transaction, with
  // the lines already dropped: the owner re-parses the buffer.
  TNotifyEvent OnCommitted;

 private:
  struct UndoState {
    String FileName;
    std::string Before;
    std::string After;
  };

  void Load(std::string text);
  // The byte offset where row starts (the text's length for a row at or
  // past the end), from the rows kept with the text.
  size_t RowStart(int row) const;
  void CheckWritable();
  // Replaces text_[from, to) with insert through one undoable writer.
  void Write(size_t from, size_t to, std::string_view insert);
  // Depth 0, lines dropped, the undo state completed when text was written.
  void Finish();

  std::shared_ptr<IOTAEditBuffer> buffer_;
  std::unique_ptr<TStringList> lines_;
  // The buffer's text as the lines say it is, and its rows: a write costs
  // what it changes and the distance from the write before.
  TGapText text_;
  TLineIndex rows_;
  // The lines and text of the last transaction, taken back when the next
  // one finds the same text.
  std::unique_ptr<TStringList> cache_;
  std::string cacheText_;
  bool cacheValid_ = false;
  std::string break_ = "\n";
  bool finalBreak_ = true;
  int depth_ = 0;
  bool readOnly_ = false;
  bool written_ = false;
  std::optional<UndoState> pending_;
  std::optional<UndoState> undo_;
};

}  // namespace qor
