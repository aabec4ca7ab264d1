#include "foundation/text/TextFiles.h"

#include <pthread.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/Files.h"

namespace qor {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEBom = "\xFF\xFE";

// A buffer larger than this is given back after use instead of kept.
constexpr size_t kKeptReadBuffer = size_t(4) << 20;

struct TKeptBuffer {
  std::string bytes;
  bool inUse = false;
};

// Set when the kept buffers are gone (the library is unloaded or the process
// ends): reads then use buffers of their own. Trivially destructible, so it
// can still be read by the static destructors that run after.
bool gKeptBuffersGone = false;
// The buffers the threads keep, each the value of a thread-specific key for
// its thread. Each is freed when its thread ends, and those of the threads
// still running when the library goes. Not a thread_local object with a
// destructor: the first such object a thread makes would keep a library that
// is unloaded mapped, with every hook it installed, until that thread ended.
class TKeptBuffers {
 public:
  TKeptBuffers() { valid_ = pthread_key_create(&key_, &ThreadEnded) == 0; }
  ~TKeptBuffers() {
    if (valid_) pthread_key_delete(key_);
    const std::lock_guard<std::mutex> guard(lock_);
    for (TKeptBuffer* kept : all_) delete kept;
    all_.clear();
    gKeptBuffersGone = true;
  }
  TKeptBuffers(const TKeptBuffers&) = delete;
  TKeptBuffers& operator=(const TKeptBuffers&) = delete;

  // The calling thread's buffer, made on first use; nullptr when the thread
  // cannot be told of its end (it then keeps none).
  TKeptBuffer* ForThisThread() {
    if (!valid_) return nullptr;
    if (void* value = pthread_getspecific(key_)) return static_cast<TKeptBuffer*>(value);
    auto kept = std::make_unique<TKeptBuffer>();
    {
      const std::lock_guard<std::mutex> guard(lock_);
      all_.insert(kept.get());
    }
    if (pthread_setspecific(key_, kept.get()) != 0) {
      const std::lock_guard<std::mutex> guard(lock_);
      all_.erase(kept.get());
      return nullptr;
    }
    return kept.release();
  }

 private:
  static void ThreadEnded(void* value);

  pthread_key_t key_{};
  bool valid_ = false;
  std::mutex lock_;
  std::unordered_set<TKeptBuffer*> all_;
};

TKeptBuffers& KeptBuffers() {
  static TKeptBuffers buffers;
  return buffers;
}

void TKeptBuffers::ThreadEnded(void* value) {
  auto* kept = static_cast<TKeptBuffer*>(value);
  if (gKeptBuffersGone) return;  // freed with the others
  TKeptBuffers& buffers = KeptBuffers();
  {
    const std::lock_guard<std::mutex> guard(buffers.lock_);
    buffers.all_.erase(kept);
  }
  delete kept;
}

// The bytes of a stream being read, in memory kept by the thread for the next
// file: loading many sources in a row then neither allocates nor clears (nor
// faults in) a fresh byte buffer for each. A read that starts while the
// thread's buffer is in use (a stream whose Read loads a file) takes a buffer
// of its own.
class TReadBuffer {
 public:
  TReadBuffer() {
    kept_ = gKeptBuffersGone ? nullptr : KeptBuffers().ForThisThread();
    if (kept_ != nullptr && !kept_->inUse) {
      kept_->inUse = true;
      buffer_ = &kept_->bytes;
    } else {
      kept_ = nullptr;
    }
  }
  ~TReadBuffer() {
    if (kept_ == nullptr) return;
    if (buffer_->size() > kKeptReadBuffer) std::string().swap(*buffer_);
    kept_->inUse = false;
  }
  TReadBuffer(const TReadBuffer&) = delete;
  TReadBuffer& operator=(const TReadBuffer&) = delete;

  // The rest of the stream's bytes; valid while this object lives. Aligned
  // bytes are copied in by the system several times faster.
  std::string_view ReadRest(TStream& stream) { return stream.ReadRestAligned(*buffer_); }
  // The whole file's bytes; valid while this object lives.
  std::string_view ReadAll(TFileStream& file) { return file.ReadAllAligned(*buffer_); }

 private:
  TKeptBuffer* kept_ = nullptr;
  std::string own_;
  std::string* buffer_ = &own_;
};

}  // namespace

// ---- reading ------------------------------------------------------------------

bool TryLoadTextFromStream(TStream& stream, String& text, int& id) {
  text.clear();
  id = teAnsi;
  stream.SetPosition(0);
  TReadBuffer buffer;
  return TryDecodeText(buffer.ReadRest(stream), TUnmarkedText::Ansi, text, id);
}

void LoadTextFromStream(TStream& stream, String& text) {
  int id = teAnsi;
  if (!TryLoadTextFromStream(stream, text, id)) RaiseUnsupportedEncoding();
}

bool TryLoadTextFile(const String& fileName, String& text, int& id) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  text.clear();
  id = teAnsi;
  TReadBuffer buffer;
  return TryDecodeText(buffer.ReadAll(file), TUnmarkedText::Ansi, text, id);
}

void LoadTextFileEnc(const String& fileName, int& id, String& text) {
  if (!TryLoadTextFile(fileName, text, id)) RaiseUnsupportedEncoding();
}

void LoadTextFile(const String& fileName, String& text) {
  int id = teAnsi;
  LoadTextFileEnc(fileName, id, text);
}

String LoadTextFile(const String& fileName) {
  String text;
  LoadTextFile(fileName, text);
  return text;
}

bool ReadTextFile(const String& fileName, String& text) {
  LoadTextFile(fileName, text);
  return true;
}

void LoadStringsFromFile(TStrings& list, const String& fileName) {
  int id = teAnsi;
  LoadStringsFromFileEnc(list, fileName, id);
}

void LoadStringsFromFileEnc(TStrings& list, const String& fileName, int& id) {
  String text;
  LoadTextFileEnc(fileName, id, text);
  list.SetText(text);
}

String LoadUtf8TextFile(const String& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  TReadBuffer buffer;
  std::string_view bytes = buffer.ReadAll(file);
  if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) bytes.remove_prefix(kUtf8Bom.size());
  return FromUtf8(bytes);
}

// ---- writing ------------------------------------------------------------------

void SaveTextFile(const String& fileName, StringView text, int id) {
  std::string bytes;
  switch (id) {
    case teAnsi: bytes = ToAnsi(text); break;
    case teUtf8:
      bytes = kUtf8Bom;
      bytes += ToUtf8(text);
      break;
    case teUtf16LE:
      bytes = kUtf16LEBom;
      bytes += ToUtf16LE(text);
      break;
    default: throw EUnsupportedTextEncoding(kUnsupportedTextEncodingForOutput);
  }
  WriteFileAtomic(fileName, bytes);
}

void SaveTextFileUtf8(const String& fileName, StringView text) { SaveTextFile(fileName, text, teUtf8); }

void SaveStringsUtf8(const TStrings& list, const String& fileName) { SaveTextFileUtf8(fileName, list.Text()); }

}  // namespace qor
