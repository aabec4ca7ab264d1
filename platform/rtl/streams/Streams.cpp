#include "platform/rtl/streams/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Pages.h"

namespace qor {

namespace {

constexpr long long kCopyChunk = 64 * 1024;
// Largest single read() / write() request; the loops go round for more.
constexpr long long kIoChunk = 1LL << 30;

// A stream position plus an offset, or -1 when it would fall before the start
// or overflow.
long long AddPosition(long long base, long long offset) {
  long long result = 0;
  if (__builtin_add_overflow(base, offset, &result) || result < 0) return -1;
  return result;
}

// The rest of a stream that expects the given count of bytes, read into
// buffer by read(to, asked, got), which gives got bytes (at most asked) and
// false once the reading has ended. The bytes start at the buffer's first
// offset aligned on TStream::kReadAlign when aligned, else at its start.
template <typename ReadFn>
std::string_view ReadRestWith(std::string& buffer, long long expected, size_t beyondSize, bool aligned, ReadFn&& read) {
  // Room for one byte more than the stream says it has, so that a stream of
  // the expected size comes to its end without growing the buffer.
  if (expected < 0) expected = 0;
  const size_t slack = aligned ? TStream::kReadAlign - 1 : 0;
  if (static_cast<unsigned long long>(expected) >= buffer.max_size() - slack) throw EReadError(u"Stream read error");
  const size_t reported = static_cast<size_t>(expected);
  const size_t limit = beyondSize > buffer.max_size() - reported ? buffer.max_size() : reported + beyondSize;
  if (buffer.size() < slack + reported + 1) {
    // The buffer's bytes are those of an earlier read, if any: none of them is
    // copied into the larger room, whose fresh pages are mapped at once.
    buffer.clear();
    buffer.reserve(slack + reported + 1);
    PrefaultPages(buffer.data(), buffer.capacity());
    buffer.resize(slack + reported + 1);
  }
  const size_t start = aligned ? (0 - reinterpret_cast<std::uintptr_t>(buffer.data())) & (TStream::kReadAlign - 1) : 0;
  size_t used = 0;
  for (;;) {
    if (start + used == buffer.size()) {
      // More than expected: grow by half again (at least a page), one byte
      // past the limit at most, so that a stream beyond it is seen.
      if (used > limit) throw EReadError(u"Stream read error");
      buffer.resize(start + std::min(buffer.size() - start + std::max<size_t>(buffer.size() / 2, 4096), limit + 1));
    }
    size_t got = 0;
    const bool more = read(buffer.data() + start + used, buffer.size() - start - used, got);
    used += got;
    if (!more) break;
  }
  if (used > limit) throw EReadError(u"Stream read error");
  return {buffer.data() + start, used};
}

}  // namespace

// ---- TStream ----------------------------------------------------------------

long long TStream::Position() { return Seek(0, soFromCurrent); }

long long TStream::Size() {
  const long long pos = Seek(0, soFromCurrent);
  const long long end = Seek(0, soFromEnd);
  Seek(pos, soFromBeginning);
  return end;
}

void TStream::ReadBuffer(void* buffer, long long count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError(u"Stream read error");
}

void TStream::WriteBuffer(const void* buffer, long long count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError(u"Stream write error");
}

long long TStream::CopyFrom(TStream& source, long long count) {
  if (count <= 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  const long long total = count;
  std::vector<char> buffer(static_cast<size_t>(std::min(count, kCopyChunk)));
  while (count > 0) {
    const long long n = std::min(count, kCopyChunk);
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    count -= n;
  }
  return total;
}

size_t TStream::ReadRestInto(std::string& buffer, size_t beyondSize) {
  const long long pos = Position();
  const long long size = Size();
  return ReadRestExpecting(buffer, pos >= 0 && size > pos ? size - pos : 0, beyondSize, false).size();
}

std::string_view TStream::ReadRestAligned(std::string& buffer, size_t beyondSize) {
  const long long pos = Position();
  const long long size = Size();
  return ReadRestExpecting(buffer, pos >= 0 && size > pos ? size - pos : 0, beyondSize, true);
}

std::string_view TStream::ReadRestExpecting(std::string& buffer, long long expected, size_t beyondSize, bool aligned) {
  return ReadRestWith(buffer, expected, beyondSize, aligned, [this](char* to, size_t asked, size_t& got) {
    const long long n = Read(to, static_cast<long long>(asked));
    got = n > 0 ? static_cast<size_t>(n) : 0;
    return n > 0;
  });
}

std::string TStream::ReadRest() {
  std::string bytes;
  const size_t count = ReadRestInto(bytes);
  bytes.resize(count);
  return bytes;
}

// ---- TFileStream ------------------------------------------------------------

TFileStream::TFileStream(const String& fileName, unsigned mode) : fileName_(fileName) {
  const bool create = (mode & fmCreate) == fmCreate;
  int flags = O_CLOEXEC | O_NONBLOCK;  // non-blocking only while opening (FIFOs)
  if (create) {
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  } else {
    switch (mode & 3u) {
      case fmOpenRead: flags |= O_RDONLY; break;
      case fmOpenWrite: flags |= O_WRONLY; break;
      case fmOpenReadWrite: flags |= O_RDWR; break;
      default: throw EFOpenError(u"Cannot open file \"" + ExpandFileName(fileName) + u"\". " + SysErrorMessage(EINVAL));
    }
  }
  const std::string path = ToFileNameBytes(fileName);
  int error = 0;
  int fd = -1;
  if (!path.empty()) {
    do {
      fd = ::open(path.c_str(), flags | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
  }
  if (fd < 0) {
    error = path.empty() ? ENOENT : errno;
  } else {
    // A folder opens for reading on Linux but is not a file.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      error = errno;
    } else if (S_ISDIR(st.st_mode)) {
      error = EISDIR;
    } else {
      // The status flags the file was opened with, less O_NONBLOCK (and the
      // descriptor flag O_CLOEXEC; F_SETFL ignores the access mode and the
      // creation flags): the same as asking for them with F_GETFL first.
      if (::fcntl(fd, F_SETFL, flags & ~(O_NONBLOCK | O_CLOEXEC)) < 0) error = errno;
      openedSize_ = static_cast<long long>(st.st_size);
      regular_ = S_ISREG(st.st_mode);
    }
    if (error != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    const String message = u"\"" + ExpandFileName(fileName) + u"\". " + SysErrorMessage(error);
    if (create) throw EFCreateError(u"Cannot create file " + message);
    throw EFOpenError(u"Cannot open file " + message);
  }
  fd_ = fd;
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

long long TFileStream::Read(void* buffer, long long count) {
  untouched_ = false;
  long long done = 0;
  char* out = static_cast<char*>(buffer);
  while (done < count) {
    const ssize_t n = ::read(fd_, out + done, static_cast<size_t>(std::min(count - done, kIoChunk)));
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

long long TFileStream::Write(const void* buffer, long long count) {
  untouched_ = false;
  long long done = 0;
  const char* in = static_cast<const char*>(buffer);
  while (done < count) {
    const ssize_t n = ::write(fd_, in + done, static_cast<size_t>(std::min(count - done, kIoChunk)));
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

long long TFileStream::Seek(long long offset, TSeekOrigin origin) {
  untouched_ = false;
  int whence = SEEK_SET;
  if (origin == soFromCurrent) whence = SEEK_CUR;
  if (origin == soFromEnd) whence = SEEK_END;
  const off_t result = ::lseek(fd_, static_cast<off_t>(offset), whence);
  return result < 0 ? -1 : static_cast<long long>(result);
}

long long TFileStream::Size() {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return TStream::Size();
  return static_cast<long long>(st.st_size);
}

size_t TFileStream::ReadAllInto(std::string& buffer, size_t beyondSize) {
  return ReadAllFrom(buffer, beyondSize, false).size();
}

std::string_view TFileStream::ReadAllAligned(std::string& buffer, size_t beyondSize) {
  return ReadAllFrom(buffer, beyondSize, true);
}

std::string_view TFileStream::ReadAllFrom(std::string& buffer, size_t beyondSize, bool aligned) {
  // Just opened, the stream is at its start.
  long long expected = openedSize_;
  if (!untouched_) {
    SetPosition(0);
    expected = Size();
  }
  untouched_ = false;
  int error = 0;
  size_t total = 0;
  const std::string_view bytes =
      ReadRestWith(buffer, expected, beyondSize, aligned, [&](char* to, size_t asked, size_t& got) {
        const size_t want = std::min(asked, static_cast<size_t>(kIoChunk));
        const ssize_t n = ::read(fd_, to, want);
        if (n < 0) {
          if (errno == EINTR) return true;
          error = errno;
          return false;
        }
        got = static_cast<size_t>(n);
        total += got;
        // A short read of a regular file that has given all it had when its
        // size was taken is its end (files of /proc report size 0, which
        // says nothing).
        const bool whole = regular_ && expected > 0 && total >= static_cast<unsigned long long>(expected);
        return n > 0 && !(whole && got < want);
      });
  if (error != 0) throw EReadError(u"Stream read error");
  return bytes;
}

void TFileStream::SetSize(long long newSize) {
  if (newSize < 0) throw EInOutError(SysErrorMessage(EINVAL), EINVAL);
  untouched_ = false;
  const long long pos = Position();
  int rc;
  do {
    rc = ::ftruncate(fd_, static_cast<off_t>(newSize));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int error = errno;
    throw EInOutError(SysErrorMessage(error), error);
  }
  if (pos > newSize) Seek(newSize, soFromBeginning);
}

// ---- TMemoryStream ----------------------------------------------------------

long long TMemoryStream::Read(void* buffer, long long count) {
  const long long size = Size();
  if (count <= 0 || position_ >= size) return 0;
  const long long n = std::min(count, size - position_);
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

long long TMemoryStream::Write(const void* buffer, long long count) {
  if (count <= 0) return 0;
  long long end = 0;
  if (__builtin_add_overflow(position_, count, &end) || static_cast<unsigned long long>(end) > data_.max_size())
    return 0;
  if (end > Size()) data_.resize(static_cast<size_t>(end));
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

long long TMemoryStream::Seek(long long offset, TSeekOrigin origin) {
  long long base = 0;
  if (origin == soFromCurrent) base = position_;
  if (origin == soFromEnd) base = Size();
  const long long result = AddPosition(base, offset);
  if (result >= 0) position_ = result;
  return result;
}

void TMemoryStream::SetSize(long long newSize) {
  if (newSize < 0 || static_cast<unsigned long long>(newSize) > data_.max_size())
    throw EStreamError(u"Invalid stream size");
  data_.resize(static_cast<size_t>(newSize));
  if (position_ > newSize) position_ = newSize;
}

void TMemoryStream::Clear() {
  std::string().swap(data_);
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  const long long size = source.Size();
  std::string bytes(static_cast<size_t>(std::max(size, 0LL)), '\0');
  source.ReadBuffer(bytes.data(), static_cast<long long>(bytes.size()));
  data_.swap(bytes);
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const String& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& target) const {
  target.WriteBuffer(data_.data(), static_cast<long long>(data_.size()));
}

void TMemoryStream::SaveToFile(const String& fileName) const {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
}

// ---- TBytesStream / TStringStream -------------------------------------------

TBytesStream::TBytesStream(std::string bytes) { data_ = std::move(bytes); }

TStringStream::TStringStream(const String& text, TStringsEncoding encoding) : encoding_(encoding) {
  data_ = Encode(text);
}

std::string TStringStream::Encode(StringView text) const {
  switch (encoding_) {
    case TStringsEncoding::Ansi: return ToAnsi(text);
    case TStringsEncoding::Utf16LE: return ToUtf16LE(text);
    case TStringsEncoding::Utf8: break;
  }
  return ToUtf8(text);
}

String TStringStream::DataString() const {
  switch (encoding_) {
    case TStringsEncoding::Ansi: return FromAnsi(data_);
    case TStringsEncoding::Utf16LE: return FromUtf16LE(data_);
    case TStringsEncoding::Utf8: break;
  }
  return FromUtf8(data_);
}

void TStringStream::WriteString(StringView text) { WriteBuffer(Encode(text)); }

}  // namespace qor
