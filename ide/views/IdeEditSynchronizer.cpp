#include "ide/views/IdeEditSynchronizer.h"

#include <algorithm>
#include <vector>

#include "codemodel/parse/ModuleExplorer.h"
#include "editing/views/BufferSynchronizer.h"
#include "foundation/core/MessageServer.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "ide/bridge/OtaNotifications.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "ide/views/EditorInterface.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

namespace {

std::string ReadAll(IOTAEditBuffer& buffer) { return ToolsAPIUtils().ReadBufferBytes(buffer, 0, -1); }

// The rows of a text as the buffer splits it: at LF, a CR before it dropped.
template <class Text, class Row>
void SplitRows(const Text& text, std::vector<Row>& rows) {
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

// The linear offset of a character position; -1 outside the buffer.
int Linear(IOTAEditView& view, int row, int byteOffset) { return view.CharPosToPos(TOTACharPos{byteOffset, row}); }

// One undoable write: keep up to from, drop up to to, insert.
void Write(IOTAEditBuffer& buffer, int from, int to, std::string_view insert) {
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
  viewInterface.GetCursorPos(caretLine_, caretCharIndex_);
  topPos_ = view->GetTopPos();
  fileName_ = buffer->GetFileName();
  if (fileName_.empty()) return;
  const auto module = buffer->GetModule();
  if (!module) return;
  watcher_ = std::make_shared<TOTAModuleNotifier>(module);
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

void TEditorUndoState::StopWatching() {
  if (const auto watcher = std::move(watcher_)) {
    watcher->OnModified = nullptr;
    watcher->OnModuleRenamed = nullptr;
    watcher->OnDestroyed = nullptr;
    watcher->Unregister();
  }
}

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

void TEditorUndoState::Restore(const std::shared_ptr<IOTAEditBuffer>& buffer) {
  if (!buffer || !HasState()) Abort();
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
    if (hadSelection_)
      viewInterface.SelectRange(selection_);
    else
      viewInterface.GotoPos(caretLine_, caretCharIndex_);
    view->Paint();
  }
  Clear();
}

// ---- TIDEEditSynchronizer ----------------------------------------------------------

TIDEEditSynchronizer::TIDEEditSynchronizer() : lines_(std::make_unique<TStringList>()) {}

TIDEEditSynchronizer::~TIDEEditSynchronizer() {
  DiscardUndoState();
  lines_->Clear();
}

std::shared_ptr<IOTAEditBuffer> TIDEEditSynchronizer::GetEditBuffer() { return buffer_ ? buffer_ : FindEditBuffer(); }

std::shared_ptr<IOTAEditBuffer> TIDEEditSynchronizer::FindEditBuffer() { return ToolsAPIUtils().GetTopEditBuffer(); }

bool TIDEEditSynchronizer::IsSupportedFile(const String& fileName) {
  TModuleExplorerRegistry* registry = ModuleExplorerRegistry();
  return registry && registry->IsSupportedFile(fileName);
}

void TIDEEditSynchronizer::OpenRows() {
  if (emptyLastRow_) lines_->Add(String());
}

void TIDEEditSynchronizer::CloseRows() {
  const int n = lines_->Count();
  emptyLastRow_ = n > 0 && lines_->Get(n - 1).empty();
  if (emptyLastRow_) lines_->Delete(n - 1);
}

void TIDEEditSynchronizer::Load(std::string_view text) {
  break_ = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  std::vector<std::string_view> rows;
  SplitRows(text, rows);
  lines_->Clear();
  lines_->SetCapacity(static_cast<int>(rows.size()));
  for (const std::string_view row : rows) lines_->Add(FromUtf8(row));
  CloseRows();
}

TStrings* TIDEEditSynchronizer::BeginUpdate(bool readOnly, bool force) {
  if (++depth_ > 1) return lines_.get();
  try {
    DiscardUndoState();
    lines_->Clear();
    buffer_ = FindEditBuffer();
    const auto buffer = GetEditBuffer();
    if (!buffer) Abort();
    buffer_ = buffer;
    const String fileName = buffer->GetFileName();
    if (!force && !IsSupportedFile(fileName)) Abort();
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
    if (!readOnly && UndoRecording) undoState_ = std::make_unique<TEditorUndoState>(std::move(text), buffer);
  } catch (...) {
    depth_ = 0;
    lines_->Clear();
    emptyLastRow_ = false;
    buffer_.reset();
    DiscardUndoState();
    firstChangePending_ = false;
    throw;
  }
  firstChangePending_ = true;
  return lines_.get();
}

void TIDEEditSynchronizer::Finish() {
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
}

void TIDEEditSynchronizer::EndUpdate() {
  if (depth_ <= 0) return;
  if (--depth_ > 0) return;
  Finish();
}

void TIDEEditSynchronizer::Reset() {
  if (depth_ > 0) Finish();
  buffer_.reset();
}

void TIDEEditSynchronizer::RefreshBuffer() {
  if (const auto buffer = buffer_ ? buffer_ : FindEditBuffer()) ToolsAPIUtils().RewriteBufferFile(*buffer);
}

std::shared_ptr<IOTAEditBuffer> TIDEEditSynchronizer::PrepareChange(std::shared_ptr<IOTAEditView>* view) {
  auto buffer = GetEditBuffer();
  if (!buffer) Abort();
  if (view) {
    *view = buffer->GetTopView();
    if (!*view) Abort();
  }
  ConfirmWritable(*buffer);
  if (firstChangePending_ && depth_ > 0) {
    firstChangePending_ = false;
    AfterEdit();
  }
  return buffer;
}

void TIDEEditSynchronizer::DeleteLines(int index, int count) {
  std::shared_ptr<IOTAEditView> view;
  const auto buffer = PrepareChange(&view);
  if (index < 0 || count <= 0) return;
  const int start = Linear(*view, index + 1, 0);
  if (start < 0) return;  // past the end: nothing to delete
  const int end = Linear(*view, index + count + 1, 0);
  Write(*buffer, start, end < 0 ? kOTAMaxPos : end, std::string_view());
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
    padding = index + 1 - buffer->GetLinesInBuffer();
    // Checked before anything is written: a refusal leaves the text as it was.
    if (padding < 1 || padding > 3) throw EQoToolsException(kUnableToSynchronize);
    for (int i = 0; i < padding && position < 0; ++i) {
      Write(*buffer, kOTAMaxPos, kOTAMaxPos, break_);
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
  Write(*buffer, position, position, payload);
  if (depth_ <= 0) return;
  OpenRows();
  lines_->InsertStrings(index, lines);
  CloseRows();
}

void TIDEEditSynchronizer::InsertText(int line, int charIndex, const String& text) {
  if (text.empty() || line < 0) return;
  std::shared_ptr<IOTAEditView> view;
  const auto buffer = PrepareChange(&view);
  TToolsAPIUtils& utils = ToolsAPIUtils();
  // The range replaced, as rows (1-based) and byte offsets.
  TOTACharPos from{}, to{};
  const auto block = view->GetBlock();
  if (block && block->GetIsValid()) {
    from = {block->GetStartingColumn() - 1, block->GetStartingRow()};
    to = {block->GetEndingColumn() - 1, block->GetEndingRow()};
    if (to.Line < from.Line || (to.Line == from.Line && to.CharIndex < from.CharIndex)) std::swap(from, to);
    switch (block->GetStyle()) {
      case btInclusive: {
        const std::string row = utils.GetLineBytes(*buffer, to.Line - 1);
        const int at = std::min<int>(to.CharIndex, static_cast<int>(row.size()));
        to.CharIndex = at + Utf8CharIndexToByteOffset(std::string_view(row).substr(static_cast<size_t>(at)), 1);
        break;
      }
      case btLine:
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
      if (count > 0 && utils.GetLineBytes(*buffer, count - 1).empty()) --count;
    }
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
    from = {utils.CharIndexToByteOffset(buffer.get(), line, charIndex), line + 1};
    to = from;
  }
  const int start = Linear(*view, from.Line, from.CharIndex);
  int end = Linear(*view, to.Line, to.CharIndex);
  if (start < 0) return;
  if (end < start) end = start;
  // The range in the lines' character indexes, found before the write.
  const int fromLine = from.Line - 1, toLine = to.Line - 1;
  const int fromIndex = utils.ByteOffsetToCharIndex(buffer.get(), fromLine, from.CharIndex);
  const int toIndex = utils.ByteOffsetToCharIndex(buffer.get(), toLine, to.CharIndex);
  // The caret as a linear offset, to follow its place in the text.
  TOTAEditPos caretEdit = view->GetCursorPos();
  TOTACharPos caretChar{};
  view->ConvertPos(true, caretEdit, caretChar);
  int caret = Linear(*view, caretChar.Line, caretChar.CharIndex);

  const std::string bytes = ToUtf8(text);
  Write(*buffer, start, end, bytes);

  if (caret >= 0) {
    if (caret >= end)
      caret -= end - start;
    else if (caret > start)
      caret = start;
    if (caret >= start) caret += static_cast<int>(bytes.size());
    TOTACharPos target = view->PosToCharPos(caret);
    TOTAEditPos edit{};
    view->ConvertPos(false, edit, target);
    view->SetCursorPos(edit);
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
    const String joined = first.substr(0, cut) + text + last.substr(keep);
    std::vector<String> pieces;
    SplitRows(joined, pieces);
    for (int i = fromLine; i <= lastLine; ++i) lines_->Delete(fromLine);
    for (size_t i = pieces.size(); i-- > 0;) lines_->Insert(fromLine, pieces[i]);
  }
  CloseRows();
}

void TIDEEditSynchronizer::SetText(const String& text) {
  const auto buffer = PrepareChange(nullptr);
  const std::string bytes = ToUtf8(text);
  Write(*buffer, 0, kOTAMaxPos, bytes);
  if (depth_ > 0) Load(bytes);
}

void TIDEEditSynchronizer::UndoLastEdit() {
  if (depth_ > 0 || !CanUndoLastEdit()) Abort();
  undoState_->Restore(FindEditBuffer());
  DiscardUndoState();
}

}  // namespace qor
