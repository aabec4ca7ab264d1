/*
 * Implements the clipboard over an exchangeable backend, with one process-wide state guarded by a
 * recursive lock. Open takes that lock and keeps it until the matching Close, so a session shuts
 * out other threads while its own calls can lock again. Text travels as a block of 16-bit units
 * through the same SetBlock and GetBlock as other data. Registered format names live in a separate
 * table with its own lock.
 */
#include "platform/os/Clipboard.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

struct ClipboardState {
  std::recursive_mutex lock;
  std::shared_ptr<IClipboardBackend> backend = std::make_shared<TMemoryClipboardBackend>();
  // The session's state, meaningful while a thread holds the lock in Open.
  bool emptied = false;
};

ClipboardState& State() {
  static ClipboardState state;
  return state;
}

// The calling thread's session depth.
thread_local int t_openDepth = 0;

// Names are only ever appended, so an id, being an index plus a fixed base, stays valid for the
// life of the table.
struct FormatNames {
  std::mutex lock;
  std::vector<String> names;  // index + kFirstRegisteredClipboardFormat
};

FormatNames& Names() {
  static FormatNames names;
  return names;
}

// Cuts a text that is over the limit, keeping surrogate pairs whole.
void Bound(String& text) {
  if (text.size() <= kMaxClipboardTextLength) return;
  size_t n = kMaxClipboardTextLength;
  // If the last unit kept were 0xD83D, its low half would already be cut off, so the text ends one
  // unit earlier.
  if (text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;  // high half of a pair
  text.resize(n);
}

// Callers run this before they touch the backend, so a refused block leaves the clipboard's
// content as it was.
void CheckBlockSize(size_t size) {
  if (size > kMaxClipboardBlockSize) {
    throw EOutOfResources(Format(u"Clipboard data too large (%d bytes; at most %d)",
                                 {static_cast<long long>(size), static_cast<long long>(kMaxClipboardBlockSize)}));
  }
}

}  // namespace

// ---- formats ---------------------------------------------------------------------

TClipboardFormat RegisterClipboardFormat(StringView name) {
  if (name.empty()) throw EConvertError(u"A clipboard format needs a name");
  FormatNames& n = Names();
  std::lock_guard<std::mutex> guard(n.lock);
  for (size_t i = 0; i < n.names.size(); ++i) {
    // SameText ignores case: registering "Abc" and then "ABC" gives one id, and the first spelling
    // is kept.
    if (SameText(n.names[i], name)) return kFirstRegisteredClipboardFormat + static_cast<TClipboardFormat>(i);
  }
  n.names.emplace_back(name);
  return kFirstRegisteredClipboardFormat + static_cast<TClipboardFormat>(n.names.size() - 1);
}

String ClipboardFormatName(TClipboardFormat format) {
  FormatNames& n = Names();
  std::lock_guard<std::mutex> guard(n.lock);
  // Tested before the subtraction below, which would otherwise give no usable index; ids below the
  // base get an empty name.
  if (format < kFirstRegisteredClipboardFormat) return String();
  size_t index = format - kFirstRegisteredClipboardFormat;
  return index < n.names.size() ? n.names[index] : String();
}

TClipboardBlock TextToClipboardBlock(const String& text) {
  // The extra unit stays zero and ends the text. Bytes are written low first on any host: "A"
  // becomes 41 00 00 00 in hex.
  TClipboardBlock block((text.size() + 1) * 2, 0);
  for (size_t i = 0; i < text.size(); ++i) {
    block[2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
    block[2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
  }
  return block;
}

String ClipboardBlockToText(const TClipboardBlock& block) {
  String text;
  // Needs two bytes per unit, so an odd last byte is ignored: 41 00 42 gives "A". The text ends at
  // the first zero unit or, without one, at the end of the block.
  for (size_t i = 0; i + 1 < block.size(); i += 2) {
    char16_t unit = static_cast<char16_t>(block[i] | (block[i + 1] << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

// ---- TMemoryClipboardBackend -------------------------------------------------------------

bool TMemoryClipboardBackend::HasFormat(TClipboardFormat format) {
  return std::any_of(blocks_.begin(), blocks_.end(), [&](const auto& b) { return b.first == format; });
}

bool TMemoryClipboardBackend::GetBlock(TClipboardFormat format, TClipboardBlock& block) {
  for (const auto& b : blocks_) {
    if (b.first == format) {
      block = b.second;
      return true;
    }
  }
  return false;
}

void TMemoryClipboardBackend::SetBlock(TClipboardFormat format, TClipboardBlock block) {
  for (auto& b : blocks_) {
    if (b.first == format) {
      // Replacing keeps the format's place, so Formats lists them in the order they were first set
      // since the last clear.
      b.second = std::move(block);
      return;
    }
  }
  blocks_.emplace_back(format, std::move(block));
}

std::vector<TClipboardFormat> TMemoryClipboardBackend::Formats() {
  std::vector<TClipboardFormat> formats;
  for (const auto& b : blocks_) formats.push_back(b.first);
  return formats;
}

// ---- TClipboard ----------------------------------------------------------------------

TClipboard::TClipboard() = default;

// The lock outlives this call, so the thread that opened must also close, once for each Open. Only
// the outermost Open resets emptied; a nested one must not, or the next SetBlock would wipe what
// the session has already stored.
void TClipboard::Open() {
  ClipboardState& s = State();
  s.lock.lock();
  if (t_openDepth++ == 0) s.emptied = false;
}

void TClipboard::Close() {
  // Without a session of this thread there is no lock to release, and unlocking a mutex the thread
  // does not own is undefined.
  if (t_openDepth == 0) return;
  --t_openDepth;
  State().lock.unlock();
}

bool TClipboard::IsOpen() const { return t_openDepth > 0; }

bool TClipboard::HasFormat(TClipboardFormat format) {
  ClipboardState& s = State();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  return s.backend->HasFormat(format);
}

std::vector<TClipboardFormat> TClipboard::Formats() {
  ClipboardState& s = State();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  return s.backend->Formats();
}

TClipboardBlock TClipboard::GetBlock(TClipboardFormat format) {
  ClipboardState& s = State();
  TClipboardBlock block;
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  // Makes sure a failed read answers an empty block, whatever the backend left in it.
  if (!s.backend->GetBlock(format, block)) block.clear();
  return block;
}

// Answers the full size of the block, not the number of bytes copied: a 10-byte block read with
// size 4 copies 4 and returns 10. With size 0 the buffer is not touched, so the call can ask for
// the size first.
size_t TClipboard::GetBuffer(TClipboardFormat format, void* buffer, size_t size) {
  TClipboardBlock block = GetBlock(format);
  size_t n = std::min(size, block.size());
  if (n > 0) std::memcpy(buffer, block.data(), n);
  return block.size();
}

void TClipboard::SetBlock(TClipboardFormat format, TClipboardBlock block) {
  CheckBlockSize(block.size());
  ClipboardState& s = State();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  // Outside a session each call replaces the whole content, so of two formats set one after the
  // other only the second remains. Inside one, only the first call clears, and later formats are
  // added beside it.
  if (t_openDepth == 0) {
    s.backend->Clear();
  } else if (!s.emptied) {
    s.backend->Clear();
    s.emptied = true;
  }
  s.backend->SetBlock(format, std::move(block));
}

void TClipboard::SetBuffer(TClipboardFormat format, const void* data, size_t size) {
  // Checked here as well as in SetBlock, so that an oversized buffer is refused before it is
  // copied.
  CheckBlockSize(size);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  SetBlock(format, TClipboardBlock(bytes, bytes + size));
}

String TClipboard::AsText() {
  String text = ClipboardBlockToText(GetBlock(CF_UNICODETEXT));
  // A block in the backend need not have come through SetAsText, so the limit is applied again;
  // here the text is cut instead of raising.
  Bound(text);
  return text;
}

void TClipboard::SetAsText(const String& text) {
  if (text.size() > kMaxClipboardTextLength) {
    throw EOutOfResources(
        Format(u"Clipboard text too large (%d characters; at most %d)",
               {static_cast<long long>(text.size()), static_cast<long long>(kMaxClipboardTextLength)}));
  }
  SetBlock(CF_UNICODETEXT, TextToClipboardBlock(text));
}

void TClipboard::Clear() {
  ClipboardState& s = State();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  s.backend->Clear();
  // Counts as the session's one emptying, so the next SetBlock adds without clearing again.
  if (t_openDepth > 0) s.emptied = true;
}

std::shared_ptr<IClipboardBackend> TClipboard::SetBackend(std::shared_ptr<IClipboardBackend> backend) {
  // Null selects a new, empty memory backend, so there is always one to call. After the swap the
  // parameter holds the previous backend, which the caller can keep and put back later.
  if (!backend) backend = std::make_shared<TMemoryClipboardBackend>();
  ClipboardState& s = State();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  std::swap(s.backend, backend);
  return backend;
}

TClipboard& Clipboard() {
  static TClipboard clipboard;
  return clipboard;
}

}  // namespace qor
