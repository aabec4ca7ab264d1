#include "foundation/text/BufTextFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "foundation/core/QoExceptions.h"
#include "foundation/text/TextFiles.h"
#include "platform/rtl/system/Files.h"

namespace qor {

namespace {

constexpr const Char* kIllegalOperation = u"Illegal buffered text file operation";
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

[[noreturn]] void IllegalOperation() { throw Exception(kIllegalOperation); }

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

std::uint64_t Load8(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// Widens eight ASCII bytes to code units.
void Widen8(const unsigned char* bytes, Char* out) {
#if defined(__GNUC__)
  typedef unsigned char Bytes8 __attribute__((vector_size(8)));
  typedef std::uint16_t Units8 __attribute__((vector_size(16)));
  Bytes8 v;
  std::memcpy(&v, bytes, 8);
  const Units8 w = __builtin_convertvector(v, Units8);
  std::memcpy(out, &w, 16);
#else
  for (size_t k = 0; k < 8; ++k) out[k] = static_cast<Char>(bytes[k]);
#endif
}

// Widens ASCII bytes to code units, eight at a time (the last eight overlap
// the ones before); false, with out partly written, when a byte above 0x7F
// turns up.
bool WidenAscii(const unsigned char* bytes, size_t count, Char* out) {
  if (count < 8) {
    for (size_t i = 0; i < count; ++i) {
      if (bytes[i] >= 0x80) return false;
      out[i] = static_cast<Char>(bytes[i]);
    }
    return true;
  }
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    if (Load8(bytes + i) & kHighBits) return false;
    Widen8(bytes + i, out + i);
  }
  if (i < count) {
    if (Load8(bytes + count - 8) & kHighBits) return false;
    Widen8(bytes + count - 8, out + count - 8);
  }
  return true;
}

unsigned OpenMode(TTextStreamMode mode) {
  switch (mode) {
    case TTextStreamMode::Read: return fmOpenRead | fmShareDenyWrite;
    case TTextStreamMode::Write:
    case TTextStreamMode::Append: return fmOpenWrite | fmShareExclusive;
    case TTextStreamMode::Create: return fmCreate | fmShareExclusive;
    default: IllegalOperation();
  }
}

}  // namespace

// ---- TBufTextFile ------------------------------------------------------------------

TBufTextFile::TBufTextFile(const String& fileName, TTextStreamMode mode, TBufTextFileEncoding encoding,
                           size_t bufferSize)
    : mode_(mode) {
  if (mode == TTextStreamMode::ReadWrite || static_cast<std::uint8_t>(mode) > 4 || bufferSize == 0) {
    IllegalOperation();
  }
  buffer_.resize(bufferSize);
  encoding_ = (encoding == TBufTextFileEncoding::Default || encoding == TBufTextFileEncoding::Utf8) ? teUtf8 : teAnsi;
  file_ = std::make_unique<TFileStream>(fileName, OpenMode(mode));
  switch (mode) {
    case TTextStreamMode::Read: StartReading(); break;
    case TTextStreamMode::Write: truncateOnClose_ = true; break;
    case TTextStreamMode::Append:
      // An empty file still needs its mark; a file with content has one (or
      // is ANSI) already.
      bomDone_ = file_->Seek(0, soFromEnd) > 0;
      break;
    default: break;
  }
}

TBufTextFile::~TBufTextFile() {
  try {
    Close();
  } catch (...) {
    // A destructor never throws; callers that need the error call Close.
  }
}

void TBufTextFile::Close() {
  if (!file_) return;
  try {
    if (Writing()) {
      Flush();
      if (truncateOnClose_) file_->SetSize(file_->Position());
    }
  } catch (...) {
    file_.reset();
    throw;
  }
  file_.reset();
}

void TBufTextFile::CheckOpen() const {
  if (!file_) IllegalOperation();
}

// Reads the mark from the first bytes of the file, then positions the buffer
// just after it.
void TBufTextFile::StartReading() {
  fileSize_ = file_->Size();
  bufferStart_ = 0;
  bufferFill_ = 0;
  bufferPos_ = 0;
  nextCr_ = kUnknown;
  nextLf_ = kUnknown;
  lineCount_ = 0;
  encoding_ = teAnsi;
  file_->Seek(0, soFromBeginning);
  unsigned char head[4] = {0, 0, 0, 0};
  const long long headLength = std::min<long long>(fileSize_, 4);
  const long long got = headLength > 0 ? file_->Read(head, headLength) : 0;
  int bomSize = 0;
  if (got > 0) {
    const int id = DetectBom(head, static_cast<size_t>(got));
    if (CodeUnitSize(id) != 1) throw EUnsupportedTextEncoding();
    encoding_ = id;
    bomSize = BomSize(id);
  }
  if (file_->Seek(bomSize, soFromBeginning) != bomSize) fileSize_ = 0;
  bufferStart_ = bomSize;
}

// Moves the buffer to the next block of the file; false at the end.
bool TBufTextFile::Refill() {
  bufferStart_ += static_cast<long long>(bufferFill_);
  bufferPos_ = 0;
  bufferFill_ = 0;
  nextCr_ = kUnknown;
  nextLf_ = kUnknown;
  const long long remaining = fileSize_ - bufferStart_;
  if (remaining <= 0) return false;
  const long long want = std::min<long long>(static_cast<long long>(buffer_.size()), remaining);
  const long long got = file_->Read(buffer_.data(), want);
  if (got <= 0) {
    // The file is shorter than it was at opening (or cannot be read further).
    fileSize_ = bufferStart_;
    return false;
  }
  bufferFill_ = static_cast<size_t>(got);
  return true;
}

bool TBufTextFile::Eof() const {
  if (Writing() || !file_) return true;
  return bufferStart_ + static_cast<long long>(bufferPos_) >= fileSize_;
}

void TBufTextFile::Decode(const unsigned char* bytes, size_t count, String& line) const {
  if (encoding_ != teAnsi && encoding_ != teUtf8) {
    throw EUnsupportedTextEncoding(u"TBufferedTextFile only supports Ansi and Utf8");
  }
  line.resize(count);
  if (WidenAscii(bytes, count, line.data())) return;
  if (encoding_ == teUtf8) {
    line = FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes), count));
  } else {
    for (size_t i = 0; i < count; ++i) line[i] = AnsiCharOf(bytes[i]);
  }
}

// The buffer index of the next CR or LF at or after BufferPos, or BufferFill
// when the buffer holds none. The positions of the next CR and of the next LF
// are kept between calls, so each byte of a buffer is searched once for each
// (also in files that use only one of the two).
size_t TBufTextFile::NextLineEnd() {
  const char* base = buffer_.data();
  const size_t n = bufferFill_ - bufferPos_;
  if (nextCr_ == kUnknown || nextCr_ < bufferPos_) {
    const void* at = std::memchr(base + bufferPos_, '\r', n);
    nextCr_ = at ? static_cast<size_t>(static_cast<const char*>(at) - base) : bufferFill_;
  }
  if (nextLf_ == kUnknown || nextLf_ < bufferPos_) {
    const void* at = std::memchr(base + bufferPos_, '\n', n);
    nextLf_ = at ? static_cast<size_t>(static_cast<const char*>(at) - base) : bufferFill_;
  }
  return std::min(nextCr_, nextLf_);
}

void TBufTextFile::ReadLine(String& line) {
  CheckOpen();
  if (Writing() || Eof()) IllegalOperation();
  bool spanning = false;
  for (;;) {
    if (bufferPos_ >= bufferFill_ && !Refill()) break;
    const unsigned char* base = reinterpret_cast<const unsigned char*>(buffer_.data());
    const size_t end = NextLineEnd();
    if (end == bufferFill_) {
      if (!spanning) pending_.clear();
      pending_.append(buffer_.data() + bufferPos_, bufferFill_ - bufferPos_);
      bufferPos_ = bufferFill_;
      spanning = true;
      continue;
    }
    const unsigned char lineEnd = base[end];
    if (spanning) {
      pending_.append(buffer_.data() + bufferPos_, end - bufferPos_);
      Decode(reinterpret_cast<const unsigned char*>(pending_.data()), pending_.size(), line);
    } else {
      Decode(base + bufferPos_, end - bufferPos_, line);
    }
    bufferPos_ = end + 1;
    // CR LF and LF CR are one line end, also across a buffer boundary.
    if (bufferPos_ >= bufferFill_) Refill();
    if (bufferPos_ < bufferFill_) {
      const unsigned char next = static_cast<unsigned char>(buffer_[bufferPos_]);
      if ((lineEnd == '\r' && next == '\n') || (lineEnd == '\n' && next == '\r')) ++bufferPos_;
    }
    ++lineCount_;
    return;
  }
  // The last line of a file without a final line end.
  if (!spanning) pending_.clear();
  Decode(reinterpret_cast<const unsigned char*>(pending_.data()), pending_.size(), line);
  ++lineCount_;
}

void TBufTextFile::Reset() {
  CheckOpen();
  if (Writing()) {
    // What follows replaces the whole content: drop what is not yet written,
    // start at the beginning and cut the file at the new length on closing.
    bufferPos_ = 0;
    file_->Seek(0, soFromBeginning);
    bomDone_ = false;
    truncateOnClose_ = true;
    lineCount_ = 0;
  } else {
    StartReading();
  }
}

void TBufTextFile::Flush() {
  if (bufferPos_ == 0) return;
  const size_t n = bufferPos_;
  bufferPos_ = 0;
  file_->WriteBuffer(buffer_.data(), static_cast<long long>(n));
}

void TBufTextFile::PutBytes(const char* bytes, size_t count) {
  while (count > 0) {
    if (bufferPos_ == buffer_.size()) Flush();
    const size_t n = std::min(count, buffer_.size() - bufferPos_);
    std::memcpy(buffer_.data() + bufferPos_, bytes, n);
    bufferPos_ += n;
    bytes += n;
    count -= n;
  }
}

void TBufTextFile::Write(StringView text) {
  CheckOpen();
  if (!Writing()) IllegalOperation();
  if (!bomDone_) {
    bomDone_ = true;
    if (encoding_ == teUtf8) PutBytes(kUtf8Bom, 3);
  }
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    if (bufferPos_ == buffer_.size()) Flush();
    // ASCII goes straight into the buffer.
    char* out = buffer_.data() + bufferPos_;
    const size_t room = std::min(buffer_.size() - bufferPos_, n - i);
    size_t k = 0;
    while (k < room && text[i + k] < 0x80) {
      out[k] = static_cast<char>(text[i + k]);
      ++k;
    }
    bufferPos_ += k;
    i += k;
    if (i < n && text[i] >= 0x80) {
      // The rest in one piece, so that surrogate pairs stay whole.
      const StringView rest = text.substr(i);
      const std::string bytes = encoding_ == teUtf8 ? ToUtf8(rest) : ToAnsi(rest);
      PutBytes(bytes.data(), bytes.size());
      break;
    }
  }
}

void TBufTextFile::WriteLine(StringView text) {
  Write(text);
  PutBytes("\r\n", 2);
  ++lineCount_;
}

// ---- TLogStream --------------------------------------------------------------------

namespace {

// Opens for reading and writing, sharing both; a missing file is created.
unsigned LogOpenMode(const String& fileName) {
  return FileExists(fileName) ? (fmOpenReadWrite | fmShareDenyNone) : fmCreate;
}

}  // namespace

TLogStream::TLogStream(const String& fileName) : TFileStream(fileName, LogOpenMode(fileName)) {}

void TLogStream::AppendText(StringView text) {
  const long long end = Seek(0, soFromEnd);
  if (end == 0) WriteBuffer(std::string_view(kUtf8Bom, 3));
  WriteBuffer(ToUtf8(text));
}

void AppendToLogFile(const String& fileName, StringView text) {
  TLogStream log(fileName);
  log.AppendText(text);
}

}  // namespace qor
