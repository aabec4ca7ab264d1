// The run-time library's byte streams.
//
// TStream is the abstract, seekable byte stream: Read and Write move up to a
// number of bytes and return how many moved; ReadBuffer and WriteBuffer move
// exactly that many or raise EReadError "Stream read error" / EWriteError
// "Stream write error". Positions and sizes are byte counts from the start.
//
// TFileStream is a file opened by name with the platform's open modes (the
// share flags are accepted and have no effect on Linux); it raises
// EFOpenError "Cannot open file \"%s\". %s" or EFCreateError
// "Cannot create file \"%s\". %s" with the full file name and the system's
// reason. TMemoryStream keeps its bytes in memory; TBytesStream is a memory
// stream over a given byte string, and TStringStream one over a text in a
// chosen encoding.
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

enum TSeekOrigin { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

// Open modes of TFileStream: one access mode, optionally or-ed with a share
// flag; fmCreate creates the file or empties an existing one and opens it for
// reading and writing.
enum TFileMode : unsigned {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareCompat = 0x0000,
  fmShareExclusive = 0x0010,
  fmShareDenyWrite = 0x0020,
  fmShareDenyRead = 0x0030,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFF00,
};

class TStream : public TObject {
 public:
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;
  ~TStream() override = default;

  // Up to count bytes from the current position; returns the number read
  // (0 at the end, for a negative count, or when the system refuses).
  virtual long long Read(void* buffer, long long count) = 0;
  // Up to count bytes at the current position; returns the number written.
  virtual long long Write(const void* buffer, long long count) = 0;
  // Moves the position and returns the new one. A position before the start
  // is refused: the position stays and the result is -1. Positions after the
  // end are allowed; writing there fills the gap with zero bytes.
  virtual long long Seek(long long offset, TSeekOrigin origin) = 0;

  virtual long long Position();
  void SetPosition(long long position) { Seek(position, soFromBeginning); }
  virtual long long Size();
  // Cuts or extends the stream (new bytes are zero); a position beyond the
  // new end moves to the end.
  virtual void SetSize(long long newSize) = 0;

  void ReadBuffer(void* buffer, long long count);
  void WriteBuffer(const void* buffer, long long count);
  void WriteBuffer(std::string_view bytes) { WriteBuffer(bytes.data(), static_cast<long long>(bytes.size())); }

  // Copies count bytes from the source's current position; a count of 0
  // copies the whole source from its start. Returns the number of bytes
  // copied. Raises EReadError / EWriteError when fewer can be moved.
  long long CopyFrom(TStream& source, long long count);

  // The bytes from the current position to the end, leaving the position at
  // the end. Reading goes on until Read gives nothing more, so a stream that
  // grows while it is read, one that reports a wrong size or none (files of
  // /proc, pipes) and one that gives its bytes in short pieces are read whole.
  std::string ReadRest();
  // An endless stream (a device such as /dev/zero reports size 0) is refused
  // with EReadError "Stream read error" once it has given more than
  // kReadRestBeyondSize bytes beyond the size it reported.
  static constexpr size_t kReadRestBeyondSize = size_t(1) << 30;
  // ReadRest into buffer, reusing its memory: the bytes are the first
  // returned-count bytes of buffer, what follows them is unspecified. The
  // buffer's size only grows (to the expected size plus one, or more when the
  // stream gives more), so a buffer kept for the next stream is not allocated
  // and cleared again. beyondSize bounds the bytes beyond the reported size.
  size_t ReadRestInto(std::string& buffer, size_t beyondSize = kReadRestBeyondSize);
  // ReadRestInto with the bytes placed from the first offset of buffer whose
  // address is a multiple of kReadAlign (the buffer is then up to
  // kReadAlign - 1 bytes larger); the view of them is valid until the buffer
  // changes. The system copies a file's bytes many times faster to such an
  // address than to one 8 or 16 bytes past it.
  std::string_view ReadRestAligned(std::string& buffer, size_t beyondSize = kReadRestBeyondSize);
  static constexpr size_t kReadAlign = 64;

 protected:
  // ReadRestInto for a stream that expects the given count of bytes from its
  // position (it is not asked again), aligned as ReadRestAligned aligns them
  // or from the buffer's start.
  std::string_view ReadRestExpecting(std::string& buffer, long long expected, size_t beyondSize, bool aligned);
};

class TFileStream : public TStream {
 public:
  TFileStream(const String& fileName, unsigned mode);
  ~TFileStream() override;

  long long Read(void* buffer, long long count) override;
  long long Write(const void* buffer, long long count) override;
  long long Seek(long long offset, TSeekOrigin origin) override;
  long long Size() override;
  // Raises EInOutError with the system's reason when the file cannot change.
  void SetSize(long long newSize) override;

  // The whole file from its start into buffer, as ReadRestInto reads it: to
  // its real end, with the same bound beyond the reported size, the position
  // left at the end. A stream not yet read, written or sought since it was
  // opened is at its start and expects the size the file had then, so that
  // reading a file asks the system for nothing but its bytes (the handle is
  // not to be moved behind the stream's back). Raises EReadError "Stream read
  // error" when the system fails a read (Read and ReadRestInto take that as
  // the end).
  //
  // A regular file that gives, in a read shorter than asked, at least the
  // bytes it had when its size was taken has come to its end then: it is not
  // asked again for the nothing that would follow.
  size_t ReadAllInto(std::string& buffer, size_t beyondSize = kReadRestBeyondSize);
  // ReadAllInto with the bytes aligned as ReadRestAligned aligns them.
  std::string_view ReadAllAligned(std::string& buffer, size_t beyondSize = kReadRestBeyondSize);

  const String& FileName() const { return fileName_; }
  int Handle() const { return fd_; }

 private:
  std::string_view ReadAllFrom(std::string& buffer, size_t beyondSize, bool aligned);

  String fileName_;
  int fd_ = -1;
  long long openedSize_ = 0;  // the size when opened
  bool regular_ = false;      // a regular file (not a device, FIFO or socket)
  bool untouched_ = true;     // nothing read, written or sought since then
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;

  long long Read(void* buffer, long long count) override;
  long long Write(const void* buffer, long long count) override;
  long long Seek(long long offset, TSeekOrigin origin) override;
  long long Position() override { return position_; }
  long long Size() override { return static_cast<long long>(data_.size()); }
  void SetSize(long long newSize) override;

  // The bytes themselves (Size() of them); valid until the size changes.
  char* Memory() { return data_.data(); }
  const char* Memory() const { return data_.data(); }
  std::string_view Bytes() const { return data_; }

  // Empties the stream and releases its memory.
  void Clear();
  // Replaces the content with the whole other stream (read from its start)
  // or file; the position goes to 0.
  void LoadFromStream(TStream& source);
  void LoadFromFile(const String& fileName);
  // Writes the whole content (whatever the position) at the target's
  // position, or into a created or emptied file.
  void SaveToStream(TStream& target) const;
  void SaveToFile(const String& fileName) const;

 protected:
  std::string data_;
  long long position_ = 0;
};

// A memory stream that starts with the given bytes (position 0).
class TBytesStream : public TMemoryStream {
 public:
  explicit TBytesStream(std::string bytes = {});
  // A copy of the content.
  std::string BytesCopy() const { return data_; }
};

// A memory stream holding a text as bytes of one encoding: ANSI (the
// Windows-1252 mapping), UTF-8 (the default, so that every text survives)
// or UTF-16LE. No byte-order mark is written or expected.
class TStringStream : public TMemoryStream {
 public:
  explicit TStringStream(const String& text = u"", TStringsEncoding encoding = TStringsEncoding::Utf8);
  // The whole content decoded in the stream's encoding.
  String DataString() const;
  // Writes the text's bytes at the position.
  void WriteString(StringView text);
  TStringsEncoding Encoding() const { return encoding_; }

 private:
  std::string Encode(StringView text) const;
  TStringsEncoding encoding_;
};

}  // namespace qor
