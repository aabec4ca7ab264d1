/*
 * Mirrors an editor buffer as a list of lines for the length of a transaction and writes each
 * change through to the buffer at once. The outermost BeginUpdate reads the UTF-8 text; the edit
 * methods turn rows into byte offsets, and Write changes the buffer, text_ and rows_ together,
 * after which the caller brings lines_ into step. The last EndUpdate, or Reset, closes the
 * transaction, keeps the lines for reuse and records an undo state if something was written.
 */
#include "editing/views/BufferSynchronizer.h"

#include <algorithm>
#include <vector>

#include "foundation/core/MessageServer.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "platform/ota/OtaTypes.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

bool HasLineBreak(const String& s) { return s.find_first_of(u"\r\n") != String::npos; }

}  // namespace

TBufferSynchronizer::TBufferSynchronizer(std::shared_ptr<IOTAEditBuffer> buffer)
    : buffer_(std::move(buffer)), lines_(std::make_unique<TStringList>()), cache_(std::make_unique<TStringList>()) {}

// An open transaction is dropped without Finish, so OnCommitted is not called.
TBufferSynchronizer::~TBufferSynchronizer() {
  depth_ = 0;
  lines_->Clear();
}

void TBufferSynchronizer::SetBuffer(std::shared_ptr<IOTAEditBuffer> buffer) {
  if (buffer == buffer_) return;
  // Closes an open transaction while buffer_ is still the old one, so OnCommitted sees the buffer
  // that was edited.
  Reset();
  buffer_ = std::move(buffer);
  cacheValid_ = false;
}

std::string TBufferSynchronizer::ReadBufferText(IOTAEditBuffer& buffer) {
  std::string text;
  const auto reader = buffer.CreateReader();
  if (!reader) return text;
  std::vector<char> chunk(32768);
  for (;;) {
    // The length read so far is the next read position; a result of zero or less ends the text.
    const int n = reader->GetText(static_cast<int>(text.size()), chunk.data(), static_cast<int>(chunk.size()));
    if (n <= 0) break;
    text.append(chunk.data(), static_cast<size_t>(std::min<int>(n, static_cast<int>(chunk.size()))));
  }
  return text;
}

void TBufferSynchronizer::Load(std::string text) {
  rows_ = TLineIndex(text);
  // Only the first load of a transaction may take the kept lines: the list
  // a transaction has handed out stays the same object to its end.
  const bool cached = cacheValid_ && text == cacheText_;
  cacheValid_ = false;
  if (cached) {
    // The text the last transaction ended with: its lines are still right.
    text_ = TGapText(std::move(text));
    std::swap(lines_, cache_);
    return;
  }
  // One CR LF anywhere decides the break used for inserted lines; a text without any gets LF.
  break_ = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  finalBreak_ = text.empty() || text.back() == '\n';
  lines_->Clear();
  lines_->SetCapacity(rows_.RowCount());
  size_t start = 0;
  // A final break adds no empty row: "a\n" gives one row and "a\n\n" two. A CR is dropped only in
  // front of an LF, so one at the very end of the text stays in its row.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    if (end > start && end < text.size() && text[end - 1] == '\r') --end;
    const std::string_view row = std::string_view(text).substr(start, end - start);
    // Most rows are ASCII: widened as they are, without the decoder.
    if (std::all_of(row.begin(), row.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      lines_->Add(String(row.begin(), row.end()));
    else
      lines_->Add(FromUtf8(row));
    start = next;
  }
  // Moved only now, because the row views above point into text.
  text_ = TGapText(std::move(text));
}

size_t TBufferSynchronizer::RowStart(int row) const {
  if (row <= 0) return 0;
  if (row >= rows_.RowCount()) return text_.size();
  // Rows count from 0 here and from 1 in rows_. A row past the end maps to the end of the text,
  // which lets callers use index + count as an end.
  return rows_.RowStart(row + 1);
}

TStrings* TBufferSynchronizer::BeginUpdate(bool readOnly, bool force) {
  // A nested call gets the same list and its arguments are ignored: inside a read-only
  // transaction, writing stays forbidden.
  if (depth_++ > 0) return lines_.get();
  try {
    if (!buffer_) throw EInvalidOperation(kNoEditBuffer);
    const String fileName = buffer_->GetFileName();
    if (!force && HasParser && !HasParser(fileName)) throw EQoToolsException(Format(kNoParserForFile, {fileName}));
    if (IsOutOfSync && IsOutOfSync()) {
      MessageServer().AddText(kNotInSync);
      Abort();
    }
    if (!readOnly && buffer_->IsReadOnly()) {
      if (AskUser(kReadOnlyQuestion, TMsgDlgType::mtConfirmation, mbOKCancel) != mrOk) Abort();
      buffer_->SetIsReadOnly(false);
    }
    Load(ReadBufferText(*buffer_));
    const std::string& text = text_.Whole();
    if (const size_t nul = text.find('\0'); nul != std::string::npos) {
      const size_t rowStart = text.rfind('\n', nul) == std::string::npos ? 0 : text.rfind('\n', nul) + 1;
      const int line = static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(nul), '\n')) + 1;
      const int column = static_cast<int>(FromUtf8(std::string_view(text).substr(rowStart, nul - rowStart)).size()) + 1;
      throw EQoToolsException(Format(kBadNulCharacter, {line, column}));
    }
    readOnly_ = readOnly;
    written_ = false;
    pending_.reset();
    if (!readOnly && RecordUndo) pending_ = UndoState{fileName, text, std::string()};
  } catch (...) {
    // The depth was raised before the checks, so a failed start has to take it back, or the next
    // call would pass for a nested one.
    depth_ = 0;
    lines_->Clear();
    text_ = TGapText();
    rows_ = TLineIndex();
    pending_.reset();
    cacheValid_ = false;
    throw;
  }
  return lines_.get();
}

void TBufferSynchronizer::Finish() {
  depth_ = 0;
  // The lines are kept aside with their text: the next transaction on the
  // same text takes them back instead of splitting the text again.
  std::swap(lines_, cache_);
  lines_->Clear();
  cacheText_ = text_.Whole();
  cacheValid_ = true;
  // A transaction without writes leaves the earlier undo state in place.
  if (pending_ && written_) {
    pending_->After = cacheText_;
    undo_ = std::move(pending_);
  }
  pending_.reset();
  text_ = TGapText();
  rows_ = TLineIndex();
  written_ = false;
}

void TBufferSynchronizer::EndUpdate() {
  if (depth_ <= 0) return;
  if (--depth_ > 0) return;
  Finish();
  // Called after Finish, when the depth is 0 again, so the handler can start a transaction of its
  // own. It also runs when nothing was written.
  if (OnCommitted) OnCommitted(this);
}

// Closes every nesting level at once; EndUpdate calls still due from outer callers then find depth
// 0 and do nothing. Changes already written stay in the buffer.
void TBufferSynchronizer::Reset() {
  if (depth_ <= 0) return;
  Finish();
  if (OnCommitted) OnCommitted(this);
}

void TBufferSynchronizer::CheckWritable() {
  if (depth_ <= 0) throw EQoToolsException(kWriteOutsideTransaction);
  if (readOnly_) throw EQoToolsException(kWriteInReadOnlyTransaction);
  if (!buffer_) throw EInvalidOperation(kNoEditBuffer);
}

// Replaces the bytes from .. to - 1 by insert. Offsets are UTF-8 bytes of the current text, and
// lines_ is left to the caller.
void TBufferSynchronizer::Write(size_t from, size_t to, std::string_view insert) {
  if (!written_) {
    if (OnBeforeFirstChange) OnBeforeFirstChange(this);
    // Set after the handler, so one that throws leaves the buffer untouched and is asked again at
    // the next write.
    written_ = true;
  }
  {
    const auto writer = buffer_->CreateUndoableWriter();
    writer->CopyTo(static_cast<int>(from));
    if (to > from) writer->DeleteTo(static_cast<int>(to));
    if (!insert.empty()) writer->Insert(insert);
  }
  text_.Replace(from, to - from, insert);
  // rows_ is handed the text with the change already in it, so text_ has to be replaced first.
  rows_.Replace(text_, from, to - from, insert.size());
}

void TBufferSynchronizer::DeleteLines(int index, int count) {
  CheckWritable();
  const int n = lines_->Count();
  if (index < 0 || index >= n || count <= 0) return;
  count = std::min(count, n - index);
  size_t from = RowStart(index);
  const size_t to = RowStart(index + count);
  // Deleting row 1 of "a\r\nb" starts with from 3 and to 4; the CR at offset 1 moves from back to
  // 1, and "a" remains, again without a final break.
  if (index + count == n && !finalBreak_ && index > 0) {
    // The text ends without a break: the break before the deleted lines goes.
    from -= (from >= 2 && text_[from - 2] == '\r') ? 2 : 1;
  }
  Write(from, to, std::string_view());
  for (int i = 0; i < count; ++i) lines_->Delete(index);
}

void TBufferSynchronizer::InsertLines(int index, const TStrings& lines) {
  CheckWritable();
  const int n = lines_->Count();
  if (index < 0 || index > n) throw EQoToolsException(kUnableToSynchronize);
  if (lines.Count() == 0) return;
  std::string payload;
  for (int i = 0; i < lines.Count(); ++i) {
    payload += ToUtf8(lines.Get(i));
    payload += break_;
  }
  size_t at = RowStart(index);
  // Appending b and c to "a" builds "b\nc\n", drops the last break and puts one in front, so the
  // text becomes "a\nb\nc". An empty text gets no leading break.
  if (index == n && !finalBreak_) {
    // Appended to a text without a final break: the break goes in front.
    payload.resize(payload.size() - break_.size());
    if (n > 0) payload.insert(0, break_);
    at = text_.size();
  }
  Write(at, at, payload);
  // Going backwards at a fixed index leaves the lines in their given order.
  for (int i = lines.Count() - 1; i >= 0; --i) lines_->Insert(index, lines.Get(i));
}

void TBufferSynchronizer::InsertText(int line, int charIndex, const String& text) {
  if (text.empty() || line < 0) return;
  CheckWritable();
  // A line past the end becomes a new last line, and charIndex is ignored.
  if (line >= lines_->Count()) {
    TStringList one;
    one.Add(text);
    InsertLines(lines_->Count(), one);
    return;
  }
  String row = lines_->Get(line);
  const size_t at = std::min(charIndex < 0 ? size_t{0} : static_cast<size_t>(charIndex), row.size());
  // charIndex counts characters but the buffer counts bytes: behind a leading "é", index 1 is byte
  // 2 of the row.
  const size_t offset = RowStart(line) + ToUtf8(StringView(row).substr(0, at)).size();
  Write(offset, offset, ToUtf8(text));
  // A break changes the number of rows, so everything is split again; otherwise patching the one
  // row is enough.
  if (HasLineBreak(text)) {
    Load(std::string(text_.Whole()));
    return;
  }
  row.insert(at, text);
  lines_->Put(line, row);
}

void TBufferSynchronizer::SetText(const String& text) {
  CheckWritable();
  Write(0, text_.size(), ToUtf8(text));
  Load(std::string(text_.Whole()));
}

void TBufferSynchronizer::UndoLastEdit() {
  if (depth_ > 0) throw EInvalidOperation(kUndoInsideTransaction);
  if (!undo_) throw EInvalidOperation(kNoUndoState);
  if (!buffer_) throw EInvalidOperation(kNoEditBuffer);
  const String fileName = buffer_->GetFileName();
  if (!AnsiSameText(fileName, undo_->FileName))
    throw EQoToolsException(Format(kUndoOtherBuffer, {undo_->FileName, fileName}));
  // The whole text is compared, because restoring Before would discard any change made since the
  // transaction ended.
  if (ReadBufferText(*buffer_) != undo_->After) throw EQoToolsException(Format(kUndoBufferChanged, {fileName}));
  {
    const auto writer = buffer_->CreateUndoableWriter();
    writer->DeleteTo(kOTAMaxPos);
    writer->Insert(undo_->Before);
  }
  // The state is used up, so a second call raises kNoUndoState until another transaction has
  // recorded one.
  undo_.reset();
}

}  // namespace qor
