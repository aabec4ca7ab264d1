/*
 * Keeps one open file's text and takes every edit, undo and reload of it through Apply, which
 * swaps the text in, rebuilds the line index and then tells the views and the notifiers. Edits are
 * recorded as steps holding only the differing middle part; undo and redo move the same step
 * between two stacks. A writer gathers its result on its own copy of the text and commits it when
 * it is released, and until then other edits, undo and redo are refused. Closing takes the views
 * down first, while the text is still there, and empties the rest afterwards.
 */
#include "host/EditBuffer.h"

#include <algorithm>
#include <cstring>

#include "host/EditView.h"
#include "host/Host.h"
#include "host/Modules.h"
#include "platform/rtl/Exceptions.h"

namespace qor::host {

namespace {

class THostEditReader final : public IOTAEditReader {
 public:
  explicit THostEditReader(std::weak_ptr<THostEditBuffer> buffer) : buffer_(std::move(buffer)) {}

  // Returns how many bytes were copied, which may be fewer than asked for, so a caller must
  // advance by the result and not by count. With a text of 10 bytes, position 8 and count 4 yield
  // 2. Zero means the end, a bad argument or a closed buffer, and no terminating NUL is written.
  int GetText(int position, char* buffer, int count) override {
    const auto edit = buffer_.lock();
    if (!edit || edit->IsClosed() || position < 0 || count <= 0 || !buffer) return 0;
    const std::string& text = edit->Text();
    const auto start = static_cast<std::size_t>(position);
    if (start >= text.size()) return 0;
    std::size_t n = std::min(static_cast<std::size_t>(count), text.size() - start);
    if (edit->ReaderChunkLimit() > 0) n = std::min(n, static_cast<std::size_t>(edit->ReaderChunkLimit()));
    std::memcpy(buffer, text.data() + start, n);
    return static_cast<int>(n);
  }

 private:
  // Weak, so that a reader somebody keeps does not hold the buffer alive; once the buffer is gone
  // GetText returns 0.
  std::weak_ptr<THostEditBuffer> buffer_;
};

}  // namespace

// The writer builds the new text from the original as it goes; its release
// hands the result to the buffer.
class THostEditWriter final : public IOTAEditWriter {
 public:
  explicit THostEditWriter(std::shared_ptr<THostEditBuffer> buffer)
      : buffer_(std::move(buffer)), original_(buffer_->Text()) {}
  // What lies behind the last position is kept. From "abcdef", CopyTo(2), DeleteTo(4) and
  // Insert("X") make "abXef", and a writer that was never used hands back the same text, which
  // Change takes as no change. Nothing may leave a destructor, so when the append fails the buffer
  // only learns that the writer is gone.
  ~THostEditWriter() override {
    try {
      output_.append(original_, pos_, std::string::npos);
      buffer_->WriterDone(&output_);
    } catch (...) {
      buffer_->WriterDone(nullptr);
    }
  }
  THostEditWriter(const THostEditWriter&) = delete;
  THostEditWriter& operator=(const THostEditWriter&) = delete;

  // Offsets count in the original text, never in the output, so earlier inserts do not shift them.
  void CopyTo(int offset) override {
    const std::size_t to = Target(offset, "CopyTo");
    output_.append(original_, pos_, to - pos_);
    pos_ = to;
  }
  void DeleteTo(int offset) override { pos_ = Target(offset, "DeleteTo"); }
  void Insert(std::string_view text) override { output_.append(text); }
  int GetCurrentPos() override { return static_cast<int>(pos_); }

 private:
  // An offset beyond the end is cut to the end. One before pos_ is refused, because that part of
  // the original has already been copied or skipped and the output cannot be taken back.
  std::size_t Target(int offset, const char* operation) const {
    const std::size_t to =
        offset < 0 ? 0 : std::min(static_cast<std::size_t>(offset), static_cast<std::size_t>(original_.size()));
    if (offset < 0 || to < pos_) {
      throw EInvalidOperation(FromUtf8(operation) + u": offset " + FromUtf8(std::to_string(offset)) +
                              u" lies before the writer's position " + FromUtf8(std::to_string(pos_)));
    }
    return to;
  }

  std::shared_ptr<THostEditBuffer> buffer_;
  std::string original_;
  std::string output_;
  std::size_t pos_ = 0;
};

// The later initializers read the members fileName_ and text_, since the parameters of those names
// have been moved from; both members must therefore be declared before lines_ and notifiers_.
THostEditBuffer::THostEditBuffer(String fileName, std::string text, long long initialDate,
                                 std::shared_ptr<TRegistrationDirectory> directory)
    : fileName_(std::move(fileName)),
      text_(std::move(text)),
      lines_(text_),
      initialDate_(initialDate),
      options_(std::make_shared<THostBufferOptions>()),
      notifiers_(u"notifiers of the buffer " + fileName_, std::move(directory)) {}

THostEditBuffer::~THostEditBuffer() = default;

void THostEditBuffer::SetFileName(String fileName) {
  fileName_ = std::move(fileName);
  notifiers_.SetName(u"notifiers of the buffer " + fileName_);
}

void THostEditBuffer::MarkModified() {
  if (!closed_) modified_ = true;
}

void THostEditBuffer::Show() {
  if (closed_) return;
  const auto module = Module();
  const auto host = module ? module->Host() : nullptr;
  if (host) host->Activate(shared_from_this());
}

std::shared_ptr<IOTAModule> THostEditBuffer::GetModule() {
  if (closed_) return nullptr;
  return Module();
}

std::shared_ptr<IOTAEditReader> THostEditBuffer::CreateReader() {
  return std::make_shared<THostEditReader>(weak_from_this());
}

std::shared_ptr<IOTAEditWriter> THostEditBuffer::CreateUndoableWriter() {
  CheckChangeable();
  auto writer = std::make_shared<THostEditWriter>(shared_from_this());
  // Set only after the writer exists, so that a failed construction does not leave the buffer
  // locked against changes.
  writerAlive_ = true;
  return writer;
}

std::shared_ptr<IOTAEditView> THostEditBuffer::GetEditView(int index) {
  if (index < 0 || index >= static_cast<int>(views_.size())) return nullptr;
  return views_[static_cast<std::size_t>(index)];
}

std::shared_ptr<IOTAEditView> THostEditBuffer::GetTopView() { return topView_; }

void THostEditBuffer::CheckChangeable() const {
  if (closed_) throw EInvalidOperation(u"The edit buffer is closed");
  if (readOnly_) throw EInvalidOperation(u"The edit buffer " + fileName_ + u" is read only");
  if (writerAlive_) throw EInvalidOperation(u"A writer of the edit buffer " + fileName_ + u" is still open");
}

// Turning "abcd" into "abXd" finds a prefix of 2 and a suffix of 1, and records "c" removed and
// "X" inserted at 2. An equal text leaves the undo stack, the redo stack and the modified flag as
// they are.
bool THostEditBuffer::Change(std::string newText) {
  CheckChangeable();
  if (newText == text_) return false;
  // The step covers what lies between the common start and the common end.
  std::size_t prefix = 0;
  const std::size_t limit = std::min(text_.size(), newText.size());
  while (prefix < limit && text_[prefix] == newText[prefix]) ++prefix;
  std::size_t suffix = 0;
  // The bound keeps the suffix from overlapping the prefix. For "aa" to "aaa" the prefix takes 2
  // of the limit of 2, so the suffix stays 0 and the step inserts one "a" at 2.
  while (suffix < limit - prefix && text_[text_.size() - 1 - suffix] == newText[newText.size() - 1 - suffix]) {
    ++suffix;
  }
  UndoStep step;
  step.start = prefix;
  step.removed = text_.substr(prefix, text_.size() - prefix - suffix);
  step.inserted = newText.substr(prefix, newText.size() - prefix - suffix);
  undo_.push_back(std::move(step));
  // The redo steps hold offsets into a text that this change has just replaced.
  redo_.clear();
  modified_ = true;
  Apply(std::move(newText));
  return true;
}

// The steps on both stacks no longer fit the new text and are dropped. Flag and date are set
// before Apply, so notifiers already find an unmodified buffer.
void THostEditBuffer::Reload(std::string text, long long date) {
  if (closed_) return;
  undo_.clear();
  redo_.clear();
  modified_ = false;
  initialDate_ = date;
  Apply(std::move(text));
}

// Going back, the text at step.start holds what was inserted; going forward, what was removed.
// Both stacks are up to date before Apply lets the notifiers run. The buffer counts as modified
// even when an undo restores the saved text.
bool THostEditBuffer::Step(std::vector<UndoStep>& from, std::vector<UndoStep>& to, bool back) {
  if (closed_ || readOnly_ || writerAlive_ || from.empty()) return false;
  UndoStep step = std::move(from.back());
  from.pop_back();
  std::string text = text_;
  if (back) {
    text.replace(step.start, step.inserted.size(), step.removed);
  } else {
    text.replace(step.start, step.removed.size(), step.inserted);
  }
  to.push_back(std::move(step));
  modified_ = true;
  Apply(std::move(text));
  return true;
}

bool THostEditBuffer::Undo() { return Step(undo_, redo_, true); }

bool THostEditBuffer::Redo() { return Step(redo_, undo_, false); }

void THostEditBuffer::Apply(std::string text) {
  text_ = std::move(text);
  lines_ = TLineIndex(text_);
  // TextChanged must not open or close a view, as that would change the list during this loop.
  for (const auto& view : views_) view->TextChanged();
  NotifyModified();
}

void THostEditBuffer::NotifyModified() {
  notifiers_.ForEach([](IOTANotifier& notifier) { notifier.Modified(); });
  if (const auto module = Module()) {
    if (!module->IsClosed()) module->Notifiers().ForEach([](IOTAModuleNotifier& notifier) { notifier.Modified(); });
  }
}

void THostEditBuffer::WriterDone(std::string* newText) noexcept {
  // Cleared first, because Change refuses to work while a writer is alive.
  writerAlive_ = false;
  if (!newText || closed_) return;
  // This runs inside the writer's destructor and the function is noexcept, so an exception that
  // got past this call would end the process.
  Guarded([&] {
    // Read only may have been set while the writer was open; the IDE
    // refuses the commit then, as it refuses any change.
    if (readOnly_) throw EInvalidOperation(u"The edit buffer " + fileName_ + u" became read only; the edit is lost");
    Change(std::move(*newText));
  });
}

// ---- views -----------------------------------------------------------------------------------

std::shared_ptr<THostEditView> THostEditBuffer::OpenView() {
  if (closed_ || closing_) return nullptr;
  auto view = std::make_shared<THostEditView>(shared_from_this());
  const std::shared_ptr<IOTAEditView> asView = view;
  // The notifiers hear of the view before it is listed, so GetEditView does not return it yet.
  notifiers_.ForEach([&](IOTANotifier& notifier) {
    if (auto* editor = dynamic_cast<IOTAEditorNotifier*>(&notifier)) editor->ViewNotification(asView, opInsert);
  });
  if (closed_) return nullptr;  // a notifier closed the buffer meanwhile
  views_.push_back(view);
  topView_ = view;
  return view;
}

void THostEditBuffer::CloseView(const std::shared_ptr<THostEditView>& view) {
  if (!view || std::find(views_.begin(), views_.end(), view) == views_.end()) return;
  const std::shared_ptr<IOTAEditView> asView = view;
  notifiers_.ForEach([&](IOTANotifier& notifier) {
    if (auto* editor = dynamic_cast<IOTAEditorNotifier*>(&notifier)) editor->ViewNotification(asView, opRemove);
  });
  // Searched again, since a notifier may have closed this view or others and made the first
  // search's position stale.
  const auto it = std::find(views_.begin(), views_.end(), view);
  if (it != views_.end()) views_.erase(it);
  if (topView_ == view) topView_ = views_.empty() ? nullptr : views_.back();
  view->Close();
}

void THostEditBuffer::SetTopView(const std::shared_ptr<THostEditView>& view) {
  if (view && std::find(views_.begin(), views_.end(), view) != views_.end()) topView_ = view;
}

void THostEditBuffer::NotifyViewActivated(const std::shared_ptr<THostEditView>& view) {
  const std::shared_ptr<IOTAEditView> asView = view;
  notifiers_.ForEach([&](IOTANotifier& notifier) {
    if (auto* editor = dynamic_cast<IOTAEditorNotifier*>(&notifier)) editor->ViewActivated(asView);
  });
}

void THostEditBuffer::Close() {
  if (closed_ || closing_) return;
  // Stops a nested Close and keeps notifiers from opening new views while the loop empties the
  // list. closed_ follows later, so they can still read the text.
  closing_ = true;
  while (!views_.empty()) CloseView(views_.back());  // each call unlists its view
  notifiers_.Close();
  closed_ = true;
  topView_.reset();
  undo_.clear();
  redo_.clear();
  text_.clear();
  lines_ = TLineIndex();
}

}  // namespace qor::host
