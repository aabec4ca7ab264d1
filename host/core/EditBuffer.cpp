/*
 * Holds an edited file's bytes with their line index, undo and redo steps, views and notifiers.
 * Replace turns an edit into an undo step: Change narrows a whole new text down to one Replace,
 * and a writer collects its edits and hands them over as one Replace when it is released. Undo and
 * Redo play steps back through the same Splice, which keeps text and line index together. After a
 * change the views are told first, then the buffer's notifiers, then the module's. Replace, Undo
 * and Redo are refused while a writer lives.
 */
#include "host/core/EditBuffer.h"

#include <algorithm>
#include <cstring>

#include "host/core/EditView.h"
#include "host/core/Host.h"
#include "host/core/Modules.h"
#include "platform/rtl/system/Exceptions.h"

namespace qor::host {

namespace {

class THostEditReader final : public IOTAEditReader {
 public:
  // Held weakly, so a reader kept for long does not keep the buffer alive; GetText then answers 0.
  explicit THostEditReader(std::weak_ptr<THostEditBuffer> buffer) : buffer_(std::move(buffer)) {}

  // Copies raw bytes without a terminating zero and answers how many. With 10 bytes of text,
  // position 8 and count 4 give 2, and position 10 gives 0.
  int GetText(int position, char* buffer, int count) override {
    const auto edit = buffer_.lock();
    if (!edit || edit->IsClosed() || position < 0 || count <= 0 || !buffer) return 0;
    const auto start = static_cast<std::size_t>(position);
    const std::size_t size = edit->Size();
    if (start >= size) return 0;
    std::size_t n = std::min(static_cast<std::size_t>(count), size - start);
    // With a chunk limit set, a short count does not mean the end of the text; only 0 does for a
    // valid request.
    if (edit->ReaderChunkLimit() > 0) n = std::min(n, static_cast<std::size_t>(edit->ReaderChunkLimit()));
    const std::string_view bytes = edit->ByteView(start, n);
    std::memcpy(buffer, bytes.data(), n);
    return static_cast<int>(n);
  }

 private:
  std::weak_ptr<THostEditBuffer> buffer_;
};

}  // namespace

// The writer keeps what it is told, not the text: the buffer refuses every
// other change while it lives, so its offsets stay those of the text it
// began with. Its release hands the one range it changed (from its first
// deletion or insertion to its last) to the buffer, as one change; what it
// copies after its last change is never copied at all.
class THostEditWriter final : public IOTAEditWriter {
 public:
  // size_ is read through buffer_ because the parameter has been moved from by then, so buffer_
  // must stay declared before size_.
  explicit THostEditWriter(std::shared_ptr<THostEditBuffer> buffer)
      : buffer_(std::move(buffer)), size_(buffer_->Size()) {}
  ~THostEditWriter() override { buffer_->WriterDone(first_, done_, changed_ ? &replacement_ : nullptr); }
  THostEditWriter(const THostEditWriter&) = delete;
  THostEditWriter& operator=(const THostEditWriter&) = delete;

  void CopyTo(int offset) override { pos_ = Target(offset, "CopyTo"); }
  void DeleteTo(int offset) override {
    const std::size_t to = Target(offset, "DeleteTo");
    // Deleting nothing leaves changed_ alone, so it does not make the release commit anything.
    if (to == pos_) return;
    CatchUp();
    pos_ = done_ = to;
  }
  void Insert(std::string_view text) override {
    if (text.empty()) return;
    CatchUp();
    replacement_.append(text);
  }
  // Counts bytes of the original text: Insert does not move it.
  int GetCurrentPos() override { return static_cast<int>(pos_); }

 private:
  // Before a change: the bytes copied since the last one join the replacement.
  void CatchUp() {
    if (!changed_) {
      changed_ = true;
      first_ = done_ = pos_;
    }
    // On "abcdef", CopyTo(2), DeleteTo(4), Insert("X"), CopyTo(5), Insert("Y") sets first_ to 2,
    // and the second insertion first fetches the copied "e". The release replaces bytes 2 to 5 by
    // "XeY", which gives "abXeYf".
    buffer_->AppendBytes(replacement_, done_, pos_ - done_);
    done_ = pos_;
  }
  std::size_t Target(int offset, const char* operation) const {
    // An offset past the end means the end, while one behind pos_ raises: the writer only moves
    // forward.
    const std::size_t to = offset < 0 ? 0 : std::min(static_cast<std::size_t>(offset), size_);
    if (offset < 0 || to < pos_) {
      throw EInvalidOperation(FromUtf8(operation) + u": offset " + FromUtf8(std::to_string(offset)) +
                              u" lies before the writer's position " + FromUtf8(std::to_string(pos_)));
    }
    return to;
  }

  std::shared_ptr<THostEditBuffer> buffer_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool changed_ = false;
  std::size_t first_ = 0;    // where the first change happened
  std::size_t done_ = 0;     // the original bytes from first_ to here are in the replacement
  std::string replacement_;  // what stands for them
};

// The initializers read text_ and fileName_, not the moved-from parameters, so both must be
// declared before the members built from them.
THostEditBuffer::THostEditBuffer(String fileName, std::string text, long long initialDate,
                                 std::shared_ptr<TRegistrationDirectory> directory)
    : fileName_(std::move(fileName)),
      text_(std::move(text)),
      lines_(text_.Whole()),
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
  // A buffer without a view (or a host shutting down) stays where it is.
  if (host) (void)host->Activate(shared_from_this());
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
  // Set only once the writer exists; if its creation threw, no release would ever clear the flag.
  writerAlive_ = true;
  return writer;
}

std::shared_ptr<IOTAEditView> THostEditBuffer::GetEditView(int index) {
  if (index < 0 || index >= static_cast<int>(views_.size())) return nullptr;
  return views_[static_cast<std::size_t>(index)];
}

std::shared_ptr<IOTAEditView> THostEditBuffer::GetTopView() { return topView_; }

// Raises where Step merely answers false for the same three states.
void THostEditBuffer::CheckChangeable() const {
  if (closed_) throw EInvalidOperation(u"The edit buffer is closed");
  if (readOnly_) throw EInvalidOperation(u"The edit buffer " + fileName_ + u" is read only");
  if (writerAlive_) throw EInvalidOperation(u"A writer of the edit buffer " + fileName_ + u" is still open");
}

bool THostEditBuffer::Replace(std::size_t start, std::size_t count, std::string_view text,
                              const std::function<void()>& beforeNotices) {
  // Start and count are cut to the text below, so a range past the end becomes an append or a
  // shorter replacement.
  CheckChangeable();
  start = std::min(start, text_.size());
  count = std::min(count, text_.size() - start);
  // The step covers only what differs.
  std::size_t prefix = 0;
  const std::size_t limit = std::min(count, text.size());
  while (prefix < limit && text_[start + prefix] == text[prefix]) ++prefix;
  // The bound keeps the suffix off bytes the prefix already took. For "aa" replaced by "a" the
  // prefix is 1 and the suffix must stay 0; counting that "a" twice would make the lengths below
  // wrap around.
  std::size_t suffix = 0;
  while (suffix < limit - prefix && text_[start + count - 1 - suffix] == text[text.size() - 1 - suffix]) ++suffix;
  start += prefix;
  count -= prefix + suffix;
  text = text.substr(prefix, text.size() - prefix - suffix);
  // Replacing text by itself leaves no undo step, no modified flag and no notice.
  if (count == 0 && text.empty()) return false;
  UndoStep step;
  step.start = start;
  // Taken before Splice, while the old bytes are still there. Replacing "bc" in "abcd" by "bx"
  // stores start 2, removed "c", inserted "x".
  step.removed = text_.Substr(start, count);
  step.inserted = text;
  undo_.push_back(std::move(step));
  // The redo steps' offsets belong to the text as it was before this edit.
  redo_.clear();
  modified_ = true;
  Splice(start, count, text);
  // Runs when the text is already new but no view or notifier has heard of it.
  if (beforeNotices) beforeNotices();
  NotifyChanged();
  return true;
}

bool THostEditBuffer::Change(std::string newText) {
  CheckChangeable();
  const std::size_t size = text_.size();
  std::size_t prefix = 0;
  const std::size_t limit = std::min(size, newText.size());
  while (prefix < limit && text_[prefix] == newText[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < limit - prefix && text_[size - 1 - suffix] == newText[newText.size() - 1 - suffix]) ++suffix;
  // Only the differing middle is passed on; equal texts arrive as an empty replacement, for which
  // Replace answers false.
  return Replace(prefix, size - prefix - suffix,
                 std::string_view(newText).substr(prefix, newText.size() - prefix - suffix));
}

std::string THostEditBuffer::Bytes(std::size_t start, std::size_t count) const {
  start = std::min(start, text_.size());
  return text_.Substr(start, std::min(count, text_.size() - start));
}

void THostEditBuffer::AppendBytes(std::string& out, std::size_t start, std::size_t count) const {
  start = std::min(start, text_.size());
  text_.AppendTo(out, start, std::min(count, text_.size() - start));
}

void THostEditBuffer::Reload(std::string text, long long date) {
  if (closed_) return;
  // The steps' offsets and bytes belong to the old text, so a reload cannot be undone.
  undo_.clear();
  redo_.clear();
  modified_ = false;
  initialDate_ = date;
  // The index is built before the next line moves the text away.
  lines_ = TLineIndex(text);
  text_ = TGapText(std::move(text));
  NotifyChanged();
}

bool THostEditBuffer::Step(std::vector<UndoStep>& from, std::vector<UndoStep>& to, bool back) {
  if (closed_ || readOnly_ || writerAlive_ || from.empty()) return false;
  UndoStep step = std::move(from.back());
  from.pop_back();
  // Undo puts removed where inserted stands, redo the reverse. The start still fits because steps
  // are taken back in strict reverse order, so the text is just as the step left it.
  if (back) {
    Splice(step.start, step.inserted.size(), step.removed);
  } else {
    Splice(step.start, step.removed.size(), step.inserted);
  }
  // Moved to the other stack before the notices, so whoever is notified finds both stacks in
  // order.
  to.push_back(std::move(step));
  // Undoing all the way back still counts as modified.
  modified_ = true;
  NotifyChanged();
  return true;
}

bool THostEditBuffer::Undo() { return Step(undo_, redo_, true); }

bool THostEditBuffer::Redo() { return Step(redo_, undo_, false); }

void THostEditBuffer::Splice(std::size_t start, std::size_t count, std::string_view text) {
  text_.Replace(start, count, text);
  // The index is updated from the text after the change, so text_ must be replaced first.
  lines_.Replace(text_, start, count, text.size());
}

void THostEditBuffer::NotifyChanged() {
  for (const auto& view : views_) view->TextChanged();
  NotifyModified();
}

void THostEditBuffer::NotifyModified() {
  notifiers_.ForEach([](IOTANotifier& notifier) { notifier.Modified(); });
  if (const auto module = Module()) {
    if (!module->IsClosed()) module->Notifiers().ForEach([](IOTAModuleNotifier& notifier) { notifier.Modified(); });
  }
}

void THostEditBuffer::WriterDone(std::size_t start, std::size_t end, const std::string* replacement) noexcept {
  // Cleared first, because Replace below would otherwise refuse the change on account of this very
  // writer.
  writerAlive_ = false;
  if (!replacement || closed_) return;
  // This runs from the writer's destructor, which must not let an exception out.
  Guarded([&] {
    // Read only may have been set while the writer was open; the IDE
    // refuses the commit then, as it refuses any change.
    if (readOnly_) throw EInvalidOperation(u"The edit buffer " + fileName_ + u" became read only; the edit is lost");
    Replace(start, end - start, *replacement);
  });
}

// ---- views -----------------------------------------------------------------------------------

std::shared_ptr<THostEditView> THostEditBuffer::OpenView() {
  // Refusing while closing_ lets the loop in Close come to an end even if a notifier asks for a
  // new view.
  if (closed_ || closing_) return nullptr;
  auto view = std::make_shared<THostEditView>(shared_from_this());
  const std::shared_ptr<IOTAEditView> asView = view;
  // Notifiers hear of the view before it is listed, so GetEditView does not find it yet.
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
  // Searched again, since a notifier may have changed the list.
  const auto it = std::find(views_.begin(), views_.end(), view);
  if (it != views_.end()) views_.erase(it);
  if (topView_ == view) topView_ = views_.empty() ? nullptr : views_.back();
  view->Close();
}

void THostEditBuffer::SetTopView(const std::shared_ptr<THostEditView>& view) {
  // A view that is not listed here is ignored.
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
  // Set before any notice goes out, so a Close called from a notifier returns at once.
  closing_ = true;
  while (!views_.empty()) CloseView(views_.back());  // each call unlists its view
  // Comes after the views, whose removal is still announced through these notifiers.
  notifiers_.Close();
  closed_ = true;
  topView_.reset();
  undo_.clear();
  redo_.clear();
  text_ = TGapText();
  lines_ = TLineIndex();
}

}  // namespace qor::host
