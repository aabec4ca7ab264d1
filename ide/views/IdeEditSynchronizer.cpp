/*
 * Edits an IDE buffer as a list of lines, either in a transaction or directly. BeginUpdate reads
 * the buffer into a working text, a row index and the line list; the change methods then alter the
 * working text through Change and repeat the edit in the list, and the two must stay in step.
 * CommitPending writes the changed span in one replacement, then the caret. Finish closes the
 * transaction and completes the undo state, which UndoLastEdit can restore. Outside a transaction
 * the same methods write straight to the buffer.
 */
#include "ide/views/IdeEditSynchronizer.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "codemodel/parse/ModuleExplorer.h"
#include "editing/views/BufferSynchronizer.h"
#include "foundation/core/MessageServer.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "ide/bridge/OtaNotifications.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "ide/views/EditorInterface.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

std::string ReadAll(IOTAEditBuffer& buffer) { return ToolsAPIUtils().ReadBufferBytes(buffer, 0, -1); }

// The rows of a text as the buffer splits it: at LF, a CR before it dropped.
template <class Text, class Row>
void SplitRows(const Text& text, std::vector<Row>& rows) {
  // What follows the last LF is a row of its own, even when empty: "a\r\nb\n" gives "a", "b" and
  // "", and an empty text gives one empty row. A CR at the very end, with no LF behind it, stays
  // in its row.
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    const size_t stop = end == Text::npos ? text.size() : end;
    size_t last = stop;
    if (end != Text::npos && last > start && text[last - 1] == '\r') --last;
    rows.emplace_back(text.substr(start, last - start));
    if (end == Text::npos) break;
    start = end + 1;
  }
}

// One undoable write: keep up to from, drop up to to, insert.
void Write(IOTAEditBuffer& buffer, int from, int to, std::string_view insert) {
  // The writer moves forward through the old text, so the steps must come in ascending order. The
  // last CopyTo keeps what lies behind the replaced range.
  const auto writer = buffer.CreateUndoableWriter();
  writer->CopyTo(from);
  if (to > from) writer->DeleteTo(to);
  if (!insert.empty()) writer->Insert(insert);
  writer->CopyTo(kOTAMaxPos);
}

// A buffer the IDE marks read only becomes writable only when the user
// agrees; any other answer is the silent abort, before anything is written.
void ConfirmWritable(IOTAEditBuffer& buffer) {
  if (!buffer.IsReadOnly()) return;
  if (AskUser(kReadOnlyQuestion, TMsgDlgType::mtConfirmation, mbOKCancel) != mrOk) Abort();
  buffer.SetIsReadOnly(false);
}

}  // namespace

// ---- TEditorUndoState --------------------------------------------------------------

TEditorUndoState::TEditorUndoState(std::string text, const std::shared_ptr<IOTAEditBuffer>& buffer)
    : text_(std::move(text)), buffer_(buffer) {
  const auto view = buffer ? buffer->GetTopView() : nullptr;
  if (!view) return;
  TIDEViewInterface viewInterface(view);
  hadSelection_ = viewInterface.GetSelection(selection_);
  // A view that cannot tell its caret leaves the caret at the text's start.
  (void)viewInterface.GetCursorPos(caretLine_, caretCharIndex_);
  topPos_ = view->GetTopPos();
  fileName_ = buffer->GetFileName();
  if (fileName_.empty()) return;
  const auto module = buffer->GetModule();
  if (!module) return;
  watcher_ = std::make_shared<TOTAModuleNotifier>(module);
  // The transaction's own writes may raise this event too, so it counts only once SetComplete has
  // been called.
  watcher_->OnModified = [this](TOTANotifier&) {
    if (complete_) Clear();
  };
  watcher_->OnModuleRenamed = [this](IOTAModule*, const String&, const String&) {
    if (complete_) Clear();
  };
  watcher_->OnDestroyed = [this](TOTANotifier&) {
    watcher_.reset();
    Clear();
  };
  if (watcher_->Register() < 0) StopWatching();
}

TEditorUndoState::~TEditorUndoState() { StopWatching(); }

// Moving the pointer out empties the member, so a second call finds nothing to do. The handlers
// capture this and are cleared before Unregister, so that a late notification cannot reach the
// object.
void TEditorUndoState::StopWatching() {
  if (const auto watcher = std::move(watcher_)) {
    watcher->OnModified = nullptr;
    watcher->OnModuleRenamed = nullptr;
    watcher->OnDestroyed = nullptr;
    watcher->Unregister();
  }
}

// version is the buffer's content at the end of the transaction; Restore demands exactly these
// bytes, or it would overwrite later typing.
void TEditorUndoState::SetComplete(std::string version) {
  version_ = std::move(version);
  complete_ = true;
}

void TEditorUndoState::Clear() {
  text_.clear();
  version_.clear();
  fileName_.clear();
  buffer_.reset();
  StopWatching();
}

// The checks come before the first write, so a refusal leaves buffer and state as they were. The
// file name alone is not enough: another buffer object for the same file is refused.
void TEditorUndoState::Restore(const std::shared_ptr<IOTAEditBuffer>& buffer) {
  if (!HasState()) throw EInvalidOperation(u"The undo state holds no edit to restore");
  if (!buffer) throw EQoToolsException(Format(kUndoNoBuffer, {fileName_}));
  const String fileName = buffer->GetFileName();
  if (!AnsiSameText(fileName, fileName_) || buffer_.lock() != buffer)
    throw EQoToolsException(Format(kUndoOtherBuffer, {fileName_, fileName}));
  if (!complete_ || ReadAll(*buffer) != version_) throw EQoToolsException(Format(kUndoBufferChanged, {fileName}));
  // The restore's own change must not clear the state it restores.
  complete_ = false;
  try {
    Write(*buffer, 0, kOTAMaxPos, text_);
  } catch (...) {
    complete_ = true;
    throw;
  }
  if (const auto view = buffer->GetTopView()) {
    view->SetTopPos(topPos_);
    TIDEViewInterface viewInterface(view);
    // The text is back whether or not the view takes the old selection.
    if (hadSelection_)
      (void)viewInterface.SelectRange(selection_);
    else
      viewInterface.GotoPos(caretLine_, caretCharIndex_);
    view->Paint();
  }
  Clear();
}

// ---- TIDEEditSynchronizer ----------------------------------------------------------

namespace {

// The synchronizers with an open transaction (main thread only): a list
// through the synchronizers themselves, so that nothing is allocated for it.
TIDEEditSynchronizer* openHead = nullptr;

}  // namespace

TIDEEditSynchronizer::TIDEEditSynchronizer() : lines_(std::make_unique<TStringList>()) {}

// Exceptions are stopped here because one that left the destructor would end the program. Without
// Unlist the chain from openHead would keep a dangling pointer.
TIDEEditSynchronizer::~TIDEEditSynchronizer() {
  if (depth_ > 0) {
    try {
      CommitPending();
    } catch (const std::exception& e) {
      HandleException(e);
    } catch (...) {
    }
  }
  Unlist();
  DiscardUndoState();
  lines_->Clear();
}

TIDEEditSynchronizer* TIDEEditSynchronizer::Open(const IOTAEditBuffer* buffer) {
  if (buffer == nullptr) return nullptr;
  for (TIDEEditSynchronizer* s = openHead; s != nullptr; s = s->nextOpen_) {
    if (s->depth_ > 0 && s->buffer_.get() == buffer) return s;
  }
  return nullptr;
}

void TIDEEditSynchronizer::List() {
  if (listed_) return;
  nextOpen_ = openHead;
  openHead = this;
  listed_ = true;
}

void TIDEEditSynchronizer::Unlist() {
  if (!listed_) return;
  for (TIDEEditSynchronizer** at = &openHead; *at != nullptr; at = &(*at)->nextOpen_) {
    if (*at == this) {
      *at = nextOpen_;
      break;
    }
  }
  nextOpen_ = nullptr;
  listed_ = false;
}

// The offsets mean nothing for another text, so they go together with it. The line list is left
// alone: BeginUpdate has just filled it when it calls this.
void TIDEEditSynchronizer::DropWork() {
  work_ = TGapText();
  rows_ = TLineIndex();
  readSize_ = head_ = tail_ = 0;
  changed_ = false;
  caretSet_ = false;
}

std::shared_ptr<IOTAEditBuffer> TIDEEditSynchronizer::GetEditBuffer() { return buffer_ ? buffer_ : FindEditBuffer(); }

std::shared_ptr<IOTAEditBuffer> TIDEEditSynchronizer::FindEditBuffer() { return ToolsAPIUtils().GetTopEditBuffer(); }

bool TIDEEditSynchronizer::IsSupportedFile(const String& fileName) {
  TModuleExplorerRegistry* registry = ModuleExplorerRegistry();
  return registry && registry->IsSupportedFile(fileName);
}

// Puts back the empty last row that the list leaves out, so that its indexes match the text's rows
// during an edit. CloseRows must follow and works the flag out anew.
void TIDEEditSynchronizer::OpenRows() {
  if (emptyLastRow_) lines_->Add(String());
}

// "a\nb\n" splits into "a", "b" and ""; the list keeps two lines, with emptyLastRow_ set. Only one
// row is taken out: "a\n\n" keeps "a" and "".
void TIDEEditSynchronizer::CloseRows() {
  const int n = lines_->Count();
  emptyLastRow_ = n > 0 && lines_->Get(n - 1).empty();
  if (emptyLastRow_) lines_->Delete(n - 1);
}

void TIDEEditSynchronizer::Load(std::string_view text) {
  // A single CRLF anywhere makes CRLF the break for inserted lines, even in a text with mixed
  // breaks.
  break_ = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  std::vector<std::string_view> rows;
  SplitRows(text, rows);
  lines_->Clear();
  lines_->SetCapacity(static_cast<int>(rows.size()));
  for (const std::string_view row : rows) lines_->Add(FromUtf8(row));
  CloseRows();
}

TStrings* TIDEEditSynchronizer::BeginUpdate(bool readOnly, bool force) {
  // A nested call only counts and shares the list; its readOnly and force are ignored.
  if (++depth_ > 1) return lines_.get();
  try {
    DiscardUndoState();
    lines_->Clear();
    buffer_ = FindEditBuffer();
    const auto buffer = GetEditBuffer();
    if (!buffer) Abort();
    buffer_ = buffer;
    const String fileName = buffer->GetFileName();
    if (!force && !IsSupportedFile(fileName)) throw EQoToolsException(Format(kNoParserForFile, {fileName}));
    if (IsOutOfSync()) {
      MessageServer().AddText(kNotInSync);
      Abort();
    }
    if (!readOnly) ConfirmWritable(*buffer);
    std::string text = ReadAll(*buffer);
    if (const size_t nul = text.find('\0'); nul != std::string::npos) {
      const size_t rowEnd = text.rfind('\n', nul);
      const size_t rowStart = rowEnd == std::string::npos ? 0 : rowEnd + 1;
      const int line = static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(nul), '\n')) + 1;
      const int column = static_cast<int>(FromUtf8(std::string_view(text).substr(rowStart, nul - rowStart)).size()) + 1;
      throw EQoToolsException(Format(kBadNulCharacter, {line, column}));
    }
    Load(text);
    DropWork();
    rows_ = TLineIndex(text);
    readSize_ = text.size();
    work_ = TGapText(text);
    List();
    // text is moved away here, so this must stay behind everything built from it. The undo state
    // also records selection and caret, which must be those before the first change.
    if (!readOnly && UndoRecording) undoState_ = std::make_unique<TEditorUndoState>(std::move(text), buffer);
  } catch (...) {
    depth_ = 0;
    lines_->Clear();
    emptyLastRow_ = false;
    Unlist();
    DropWork();
    buffer_.reset();
    DiscardUndoState();
    firstChangePending_ = false;
    throw;
  }
  firstChangePending_ = true;
  return lines_.get();
}

// This may also run in the middle of a transaction: readSize_ then takes the size just written,
// and the next change starts a new head and tail.
void TIDEEditSynchronizer::CommitPending() {
  if (depth_ <= 0 || !buffer_) return;
  if (changed_) {
    // Whatever happens next, these changes are not written twice.
    changed_ = false;
    const std::size_t size = work_.size();
    const std::size_t read = readSize_;
    readSize_ = size;
    // The offsets are those of the text read: a buffer of another size has
    // been changed meanwhile, and the changes would land in the wrong place.
    char probe = 0;
    // Two reads of one byte test the size: for 100 bytes read, offset 99 must yield a byte and
    // offset 100 none.
    const auto reader = buffer_->CreateReader();
    const bool sameSize = reader && (read == 0 || reader->GetText(static_cast<int>(read) - 1, &probe, 1) == 1) &&
                          reader->GetText(static_cast<int>(read), &probe, 1) == 0;
    if (!sameSize) throw EQoToolsException(kUnableToSynchronize);
    // If bytes 10 to 20 of 100 gave way to 4 new ones, head_ is 10, tail_ 80 and the new size 94:
    // old bytes 10 to 20 are replaced by View(10, 4).
    const std::size_t from = head_;
    Write(*buffer_, static_cast<int>(from), static_cast<int>(read - tail_), work_.View(from, size - tail_ - from));
  }
  // The caret comes after the text, since its row may exist only once the changes are written.
  if (caretSet_) {
    caretSet_ = false;
    if (const auto view = buffer_->GetTopView()) view->SetCursorPos(caret_);
  }
}

// A failure is held back until the members are reset, so that the transaction is closed in every
// case before the application hears of it.
void TIDEEditSynchronizer::Finish() {
  std::exception_ptr failure;
  try {
    CommitPending();
  } catch (...) {
    failure = std::current_exception();
  }
  Unlist();
  DropWork();
  depth_ = 0;
  lines_->Clear();
  emptyLastRow_ = false;
  firstChangePending_ = false;
  const auto buffer = std::move(buffer_);
  if (undoState_ && !undoState_->Complete()) {
    std::string version;
    try {
      if (buffer) version = ReadAll(*buffer);
    } catch (...) {
      // Unreadable now: the version stays empty and Undo Last refuses.
    }
    undoState_->SetComplete(std::move(version));
  }
  if (failure) {
    // The end of a transaction raises nothing: the application hears of it.
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      HandleException(e);
    } catch (...) {
      HandleException(Exception(kUnableToSynchronize));
    }
  }
}

void TIDEEditSynchronizer::EndUpdate() {
  if (depth_ <= 0) return;
  if (--depth_ > 0) return;
  // At depth 0 CommitPending would return at once and the changes would be lost.
  depth_ = 1;  // the commit still belongs to the transaction
  Finish();
}

void TIDEEditSynchronizer::Reset() {
  if (depth_ > 0) Finish();
  buffer_.reset();
}

void TIDEEditSynchronizer::RefreshBuffer() {
  CommitPending();
  if (const auto buffer = buffer_ ? buffer_ : FindEditBuffer()) ToolsAPIUtils().RewriteBufferFile(*buffer);
}

// The change methods pass here before they compute an offset, so an abort leaves the text as it
// was. A transaction begun as read-only meets the question about a read-only buffer here, if it
// makes a change after all.
std::shared_ptr<IOTAEditBuffer> TIDEEditSynchronizer::PrepareChange(std::shared_ptr<IOTAEditView>* view) {
  auto buffer = GetEditBuffer();
  if (!buffer) Abort();
  if (view) {
    *view = buffer->GetTopView();
    if (!*view) Abort();
  }
  ConfirmWritable(*buffer);
  // AfterEdit runs once per transaction, ahead of the first change. The flag drops before the
  // call, so a change made from within it does not call it again.
  if (firstChangePending_ && depth_ > 0) {
    firstChangePending_ = false;
    AfterEdit();
  }
  return buffer;
}

// ---- the text the changes address ----------------------------------------------------

int TIDEEditSynchronizer::RowCount(IOTAEditBuffer& buffer) {
  return depth_ > 0 ? rows_.RowCount() : buffer.GetLinesInBuffer();
}

// Turns a row counted from 1 and a byte offset in it into an offset in the whole text. Callers
// take a negative result as "no such row".
int TIDEEditSynchronizer::Linear(IOTAEditView& view, int row, int byteOffset) {
  if (depth_ <= 0) return view.CharPosToPos(TOTACharPos{byteOffset, row});
  if (row < 1 || row > rows_.RowCount()) return -1;
  // An offset beyond the row stops at its end: in "ab\ncd", row 2 with offset 9 gives 3 + 2 = 5.
  const auto index = std::clamp<long long>(byteOffset, 0, static_cast<long long>(rows_.RowLength(row)));
  return static_cast<int>(rows_.RowStart(row) + static_cast<std::size_t>(index));
}

TOTACharPos TIDEEditSynchronizer::CharPosOf(IOTAEditView& view, int pos) {
  if (depth_ <= 0) return view.PosToCharPos(pos);
  const auto at = static_cast<std::size_t>(std::clamp<long long>(pos, 0, static_cast<long long>(work_.size())));
  const int row = rows_.RowOf(at);
  const std::size_t index = std::min(at - rows_.RowStart(row), rows_.RowLength(row));
  return {static_cast<int>(index), row};
}

std::string TIDEEditSynchronizer::LineBytes(IOTAEditBuffer& buffer, int line) {
  if (depth_ <= 0) return ToolsAPIUtils().GetLineBytes(buffer, line);
  if (line < 0 || line >= rows_.RowCount()) return std::string();
  return work_.Substr(rows_.RowStart(line + 1), rows_.RowLength(line + 1));
}

void TIDEEditSynchronizer::Change(IOTAEditBuffer& buffer, int from, int to, std::string_view insert) {
  if (depth_ <= 0) {
    Write(buffer, from, to, insert);
    return;
  }
  const std::size_t size = work_.size();
  // Both ends are cut to the text's size, so InsertLines can append by passing kOTAMaxPos twice.
  const std::size_t start = std::min(static_cast<std::size_t>(std::max(from, 0)), size);
  const std::size_t end = std::clamp(static_cast<std::size_t>(std::max(to, 0)), start, size);
  if (end == start && insert.empty()) return;
  work_.Replace(start, end - start, insert);
  rows_.Replace(work_, start, end - start, insert.size());
  // What lies before the first change and behind the last stays as read.
  if (!changed_) {
    head_ = start;
    tail_ = size - end;
    changed_ = true;
  } else {
    // A further change can only widen the span. After bytes 10 to 20 of 100 became 4, an insertion
    // at 50 of the 94 keeps head_ at 10 and lowers tail_ from 80 to 44; the commit then replaces
    // old bytes 10 to 56.
    head_ = std::min(head_, start);
    tail_ = std::min(tail_, size - end);
  }
}

int TIDEEditSynchronizer::TabWidth() { return ToolsAPIUtils().GetTabWidth(buffer_.get()); }

TOTAEditPos TIDEEditSynchronizer::Caret(IOTAEditView& view) {
  if (depth_ <= 0) return view.GetCursorPos();
  TOTAEditPos caret = caretSet_ ? caret_ : view.GetCursorPos();
  // The view keeps its caret within the rows as the text changes.
  caret.Line = std::clamp(caret.Line, 1, rows_.RowCount());
  return caret;
}

void TIDEEditSynchronizer::SetCaret(IOTAEditView& view, const TOTAEditPos& pos) {
  if (depth_ <= 0) {
    view.SetCursorPos(pos);
    return;
  }
  // The position is only remembered until CommitPending hands it to the view. The column may lie
  // behind the row's text; only the row has an upper bound.
  caret_ = {std::max(pos.Col, 1), std::clamp(pos.Line, 1, rows_.RowCount())};
  caretSet_ = true;
}

bool TIDEEditSynchronizer::PendingCursorPos(IOTAEditView& view, int& line, int& charIndex) {
  if (depth_ <= 0 || !buffer_ || buffer_->GetTopView().get() != &view) return false;
  const TOTAEditPos caret = Caret(view);
  const std::string row = LineBytes(*buffer_, caret.Line - 1);
  // The way goes from visual column to byte and from byte to character, since tabs have a width
  // and a character may take several bytes. A caret in virtual space answers the end of its line.
  const int byte = std::min(Utf8ByteOffsetAtVisualColumn(row, caret.Col - 1, TabWidth()), static_cast<int>(row.size()));
  line = caret.Line - 1;
  charIndex = Utf8ByteOffsetToCharIndex(row, byte);
  return true;
}

bool TIDEEditSynchronizer::PendingGotoPos(IOTAEditView& view, int line, int charIndex) {
  if (depth_ <= 0 || !buffer_ || buffer_->GetTopView().get() != &view) return false;
  const int row = line < 0 ? 1 : line + 1;
  const std::string bytes = LineBytes(*buffer_, row - 1);
  const int byte = std::max(0, Utf8CharIndexToByteOffset(bytes, std::max(0, charIndex)));
  SetCaret(view, {Utf8VisualColumn(bytes, byte, TabWidth()) + 1, row});
  return true;
}

// ---- changes -----------------------------------------------------------------------------

void TIDEEditSynchronizer::DeleteLines(int index, int count) {
  std::shared_ptr<IOTAEditView> view;
  const auto buffer = PrepareChange(&view);
  if (index < 0 || count <= 0) return;
  const int start = Linear(*view, index + 1, 0);
  if (start < 0) return;  // past the end: nothing to delete
  // A negative end means that no row follows, so everything from start on goes. Deleting 2 lines
  // at index 1 of "a\nb\nc" leaves "a\n"; the list loses "b" and "c" and gets an empty row, which
  // CloseRows takes out again.
  const int end = Linear(*view, index + count + 1, 0);
  Change(*buffer, start, end < 0 ? kOTAMaxPos : end, std::string_view());
  if (depth_ <= 0) return;
  OpenRows();
  const int rows = lines_->Count();
  const int last = end < 0 ? rows : std::min(rows, index + count);
  if (index < last && index < lines_->Count()) lines_->DeleteRange(index, last - index);
  // Deleted up to the end: the row at index is the (empty) last one now.
  if (end < 0) lines_->Add(String());
  CloseRows();
}

void TIDEEditSynchronizer::InsertLines(int index, const TStrings& lines) {
  std::shared_ptr<IOTAEditView> view;
  const auto buffer = PrepareChange(&view);
  if (index < 0) throw EQoToolsException(kUnableToSynchronize);
  int position = Linear(*view, index + 1, 0);
  int padding = 0;
  if (position < 0) {
    // Missing rows are made by appending breaks, three at most. For "a\nb" and index 2, row 3 is
    // wanted and 2 exist, so one break is added and the lines go in at the new end.
    padding = index + 1 - RowCount(*buffer);
    // Checked before anything is written: a refusal leaves the text as it was.
    if (padding < 1 || padding > 3) throw EQoToolsException(kUnableToSynchronize);
    for (int i = 0; i < padding && position < 0; ++i) {
      Change(*buffer, kOTAMaxPos, kOTAMaxPos, break_);
      position = Linear(*view, index + 1, 0);
    }
    if (position < 0) throw EQoToolsException(kUnableToSynchronize);
  }
  if (depth_ > 0 && padding > 0) {
    OpenRows();
    for (int i = 0; i < padding; ++i) lines_->Add(String());
    CloseRows();
  }
  if (lines.Count() == 0) return;
  std::string payload;
  for (int i = 0; i < lines.Count(); ++i) {
    payload += ToUtf8(lines.Get(i));
    payload += break_;
  }
  Change(*buffer, position, position, payload);
  if (depth_ <= 0) return;
  OpenRows();
  lines_->InsertStrings(index, lines);
  CloseRows();
}

void TIDEEditSynchronizer::ReplaceLines(int index, int count, const TStrings& lines) {
  // The direct way needs a line behind the replaced ones, so that each of them ends in a break. Of
  // 5 lines, index 3 with count 1 passes (4 < 5), while index 4 goes to the base class.
  if (depth_ <= 0 || index < 0 || count < 1 || index + count >= lines_->Count()) {
    TEditSynchronizer::ReplaceLines(index, count, lines);
    return;
  }
  std::shared_ptr<IOTAEditView> view;
  const auto buffer = PrepareChange(&view);
  const int start = Linear(*view, index + 1, 0);
  const int end = Linear(*view, index + count + 1, 0);
  if (start < 0 || end < start) throw EQoToolsException(kUnableToSynchronize);
  std::string payload;
  for (int i = 0; i < lines.Count(); ++i) {
    payload += ToUtf8(lines.Get(i));
    payload += break_;
  }
  Change(*buffer, start, end, payload);
  // The last line stays: the empty row after it is not in question.
  const int common = std::min(count, lines.Count());
  // Shared positions are overwritten in place and only the difference is deleted or inserted: 3
  // lines replaced by 5 take 3 puts and 2 insertions at index + 3.
  for (int i = 0; i < common; ++i) lines_->Put(index + i, lines.Get(i));
  if (count > common) {
    lines_->DeleteRange(index + common, count - common);
  } else if (lines.Count() > common) {
    TStringList rest;
    for (int i = common; i < lines.Count(); ++i) rest.Add(lines.Get(i));
    lines_->InsertStrings(index + common, rest);
  }
}

// A valid block is replaced by the text, and line and charIndex are then not used; they count only
// without one. An empty text returns early and leaves the block standing.
void TIDEEditSynchronizer::InsertText(int line, int charIndex, const String& text) {
  if (text.empty() || line < 0) return;
  std::shared_ptr<IOTAEditView> view;
  const auto buffer = PrepareChange(&view);
  // The range replaced, as rows (1-based) and byte offsets.
  TOTACharPos from{}, to{};
  const auto block = view->GetBlock();
  if (block && block->GetIsValid()) {
    // The block's columns count from 1, the offsets here from 0. A block whose ends are reversed
    // is turned round, since the range below needs from before to.
    from = {block->GetStartingColumn() - 1, block->GetStartingRow()};
    to = {block->GetEndingColumn() - 1, block->GetEndingRow()};
    if (to.Line < from.Line || (to.Line == from.Line && to.CharIndex < from.CharIndex)) std::swap(from, to);
    switch (block->GetStyle()) {
      // The character at the block's end belongs to it, so the end moves on by one whole
      // character, which may be several bytes in UTF-8.
      case btInclusive: {
        const std::string row = LineBytes(*buffer, to.Line - 1);
        const int at = std::min<int>(to.CharIndex, static_cast<int>(row.size()));
        to.CharIndex = at + Utf8CharIndexToByteOffset(std::string_view(row).substr(static_cast<size_t>(at)), 1);
        break;
      }
      case btLine:
        // The range runs to the start of the row behind the last, which takes the last break
        // along. When there is no such row, it ends in the last row, with the largest column
        // standing for its end.
        from.CharIndex = 0;
        to = {0, to.Line + 1};
        if (Linear(*view, to.Line, 0) < 0) to = {kOTAMaxPos, to.Line - 1};
        break;
      case btColumn: to = from; break;
      default: break;
    }
  } else {
    // The lines as a string list holds them: without an empty last row.
    int count = lines_->Count();
    if (depth_ <= 0) {
      count = buffer->GetLinesInBuffer();
      if (count > 0 && LineBytes(*buffer, count - 1).empty()) --count;
    }
    // However far behind the end line lies, the text follows the last line directly. "x\ny\n"
    // splits into "x", "y" and "" and adds two lines.
    if (line >= count) {
      // Past the last line: the text becomes new last lines.
      std::vector<String> pieces;
      SplitRows(text, pieces);
      if (pieces.size() > 1 && pieces.back().empty()) pieces.pop_back();  // the text's final break
      TStringList added;
      added.AddStrings(pieces);
      InsertLines(count, added);
      return;
    }
    from = {Utf8CharIndexToByteOffset(LineBytes(*buffer, line), charIndex), line + 1};
    to = from;
  }
  const int start = Linear(*view, from.Line, from.CharIndex);
  int end = Linear(*view, to.Line, to.CharIndex);
  if (start < 0) return;
  if (end < start) end = start;
  // The range in the lines' character indexes, found before the write.
  const int fromLine = from.Line - 1, toLine = to.Line - 1;
  const int fromIndex = Utf8ByteOffsetToCharIndex(LineBytes(*buffer, fromLine), from.CharIndex);
  const int toIndex = Utf8ByteOffsetToCharIndex(LineBytes(*buffer, toLine), to.CharIndex);
  // The caret as a linear offset, to follow its place in the text.
  int caret = -1;
  if (depth_ <= 0) {
    TOTAEditPos caretEdit = view->GetCursorPos();
    TOTACharPos caretChar{};
    view->ConvertPos(true, caretEdit, caretChar);
    caret = Linear(*view, caretChar.Line, caretChar.CharIndex);
  } else {
    const TOTAEditPos caretEdit = Caret(*view);
    const std::string row = LineBytes(*buffer, caretEdit.Line - 1);
    const int byte =
        std::min(Utf8ByteOffsetAtVisualColumn(row, caretEdit.Col - 1, TabWidth()), static_cast<int>(row.size()));
    caret = Linear(*view, caretEdit.Line, byte);
  }

  const std::string bytes = ToUtf8(text);
  Change(*buffer, start, end, bytes);

  if (caret >= 0) {
    // With bytes 10 to 20 replaced by 4, a caret at 30 goes to 20 and then 24, one at 15 to 10 and
    // then 14, and one at 5 stays. A caret right at an insertion ends up behind the new text.
    if (caret >= end)
      caret -= end - start;
    else if (caret > start)
      caret = start;
    if (caret >= start) caret += static_cast<int>(bytes.size());
    TOTACharPos target = CharPosOf(*view, caret);
    TOTAEditPos edit{};
    if (depth_ <= 0) {
      view->ConvertPos(false, edit, target);
    } else {
      edit = {Utf8VisualColumn(LineBytes(*buffer, target.Line - 1), target.CharIndex, TabWidth()) + 1, target.Line};
    }
    SetCaret(*view, edit);
  }

  if (depth_ <= 0) return;
  OpenRows();
  const int rows = lines_->Count();
  if (fromLine >= 0 && fromLine < rows) {
    const int lastLine = std::clamp(toLine, fromLine, rows - 1);
    const String first = lines_->Get(fromLine);
    const String last = lines_->Get(lastLine);
    const size_t cut = std::min(static_cast<size_t>(std::max(fromIndex, 0)), first.size());
    const size_t keep =
        toLine > lastLine ? last.size() : std::min(static_cast<size_t>(std::max(toIndex, 0)), last.size());
    // What stays of the first and last line is joined around the text and split again. For "hello"
    // with cut 2 and keep 4, "X\nY" gives "heX" and "Yo".
    const String joined = first.substr(0, cut) + text + last.substr(keep);
    std::vector<String> pieces;
    SplitRows(joined, pieces);
    // Each deletion moves the next line up to fromLine, so the index stays the same. The pieces go
    // in from last to first at that one index and so end up in order.
    for (int i = fromLine; i <= lastLine; ++i) lines_->Delete(fromLine);
    for (size_t i = pieces.size(); i-- > 0;) lines_->Insert(fromLine, pieces[i]);
  }
  CloseRows();
}

void TIDEEditSynchronizer::SetText(const String& text) {
  const auto buffer = PrepareChange(nullptr);
  const std::string bytes = ToUtf8(text);
  Change(*buffer, 0, kOTAMaxPos, bytes);
  if (depth_ > 0) Load(bytes);
}

void TIDEEditSynchronizer::UndoLastEdit() {
  // Restore writes to the buffer itself, and an open transaction's working text and offsets would
  // no longer match it.
  if (depth_ > 0) throw EInvalidOperation(u"An edit cannot be undone inside an edit transaction");
  if (!CanUndoLastEdit()) throw EQoToolsException(kNoLastEdit);
  undoState_->Restore(FindEditBuffer());
  DiscardUndoState();
}

}  // namespace qor
