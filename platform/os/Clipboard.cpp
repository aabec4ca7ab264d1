#include "platform/os/Clipboard.h"

#include <mutex>
#include <utility>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

namespace {

struct ClipboardState {
  std::mutex lock;
  std::shared_ptr<IClipboardBackend> backend = std::make_shared<TMemoryClipboardBackend>();
};

ClipboardState& State() {
  static ClipboardState state;
  return state;
}

// Cuts a text that is over the limit, keeping surrogate pairs whole.
void Bound(String& text) {
  if (text.size() <= kMaxClipboardTextLength) return;
  size_t n = kMaxClipboardTextLength;
  if (text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;  // high half of a pair
  text.resize(n);
}

}  // namespace

TClipboard::TClipboard() = default;

bool TClipboard::HasText() {
  ClipboardState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.backend->HasText();
}

String TClipboard::AsText() {
  ClipboardState& s = State();
  String text;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.backend->HasText()) return String();
    text = s.backend->GetText();
  }
  Bound(text);
  return text;
}

void TClipboard::SetAsText(const String& text) {
  if (text.size() > kMaxClipboardTextLength) {
    throw EOutOfResources(
        Format(u"Clipboard text too large (%d characters; at most %d)",
               {static_cast<long long>(text.size()), static_cast<long long>(kMaxClipboardTextLength)}));
  }
  ClipboardState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.backend->SetText(text);
}

void TClipboard::Clear() {
  ClipboardState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.backend->Clear();
}

std::shared_ptr<IClipboardBackend> TClipboard::SetBackend(std::shared_ptr<IClipboardBackend> backend) {
  if (!backend) backend = std::make_shared<TMemoryClipboardBackend>();
  ClipboardState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  std::swap(s.backend, backend);
  return backend;
}

TClipboard& Clipboard() {
  static TClipboard clipboard;
  return clipboard;
}

}  // namespace qor
