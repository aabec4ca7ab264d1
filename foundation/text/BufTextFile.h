// The buffered text file (how source files are read and reports written) and
// the append-only log file.
//
// TBufTextFile reads and writes a file through one buffer of fixed size:
// reading takes whole blocks and decodes each line straight from the buffer
// (ASCII lines without any conversion step), so a line costs one String and
// nothing per character. Only ANSI (Windows-1252) and UTF-8 files are
// handled. Lines end at CR, LF, CR LF or LF CR (a pair counts as one line end
// even when a buffer boundary falls between its two bytes); written lines end
// with CR LF.
//
// Opening modes (TTextStreamMode):
//   Read    the file must exist; its byte-order mark decides the encoding
//           (no mark: ANSI; UTF-8 mark: UTF-8; any other mark raises
//           EUnsupportedTextEncoding "Unsupported text encoding");
//   Write   the file must exist; writing starts at its beginning and the file
//           is cut at the written length when it is closed;
//   Create  creates the file or empties an existing one;
//   Append  the file must exist; writing continues at its end. When the file
//           is empty, a UTF-8 stream writes the byte-order mark first; when
//           it is not, no second mark is written.
// ReadWrite, an unknown mode and a buffer size of 0 raise
// "Illegal buffered text file operation" before the file is touched; so do
// reading in a writing mode, reading at Eof and writing in Read mode. A file
// that cannot be opened raises the file stream's EFOpenError / EFCreateError.
//
// A writing stream in UTF-8 starts the file with EF BB BF. Close (or the
// destructor, which drops errors) writes what remains in the buffer. Reset in
// a writing mode starts the file over: what follows replaces the whole
// content.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/text/TextStreams.h"
#include "platform/rtl/streams/Streams.h"

namespace qor {

// The encoding a TBufTextFile writes with. The values are not encoding ids:
// 0 (the default) and 2 select UTF-8 and 1 selects ANSI; any other value
// selects ANSI. Reading always follows the file's byte-order mark.
enum class TBufTextFileEncoding : std::uint8_t { Default = 0, Ansi = 1, Utf8 = 2 };

class TBufTextFile : public TTextStream {
 public:
  static constexpr size_t kDefaultBufferSize = 16384;

  TBufTextFile(const String& fileName, TTextStreamMode mode,
               TBufTextFileEncoding encoding = TBufTextFileEncoding::Default, size_t bufferSize = kDefaultBufferSize);
  // Close, dropping its errors (a destructor never throws).
  ~TBufTextFile() override;

  int GetLineNr() const override { return lineCount_; }
  bool Eof() const override;
  void ReadLine(String& line) override;
  void Reset() override;
  void Write(StringView text) override;
  void WriteLine(StringView text) override;

  // Writes the rest of the buffer, cuts a Write-mode (or reset) file at the
  // written length and closes the file. Errors of the file pass on. Any use
  // of the stream afterwards raises "Illegal buffered text file operation".
  void Close();

  TTextStreamMode Mode() const { return mode_; }
  size_t BufferSize() const { return buffer_.size(); }
  // The size of the file when it was opened (Read mode).
  long long FileSize() const { return fileSize_; }

 private:
  bool Writing() const { return mode_ != TTextStreamMode::Read; }
  void CheckOpen() const;
  void StartReading();
  bool Refill();
  void Decode(const unsigned char* bytes, size_t count, String& line) const;
  size_t NextLineEnd();
  void PutBytes(const char* bytes, size_t count);
  void Flush();

  long long fileSize_ = 0;
  bool bomDone_ = false;
  bool truncateOnClose_ = false;
  std::string buffer_;
  size_t bufferFill_ = 0;
  size_t bufferPos_ = 0;
  long long bufferStart_ = 0;
  int lineCount_ = 0;
  TTextStreamMode mode_;
  std::unique_ptr<TFileStream> file_;
  std::string pending_;  // bytes of a line that spans buffers
  // Buffer indexes of the next CR and LF found by the last search.
  static constexpr size_t kUnknown = static_cast<size_t>(-1);
  size_t nextCr_ = kUnknown;
  size_t nextLf_ = kUnknown;
};

// The append-only log file: a file stream opened for reading and writing
// (created when missing) to which AppendText adds UTF-8 text at the end.
class TLogStream : public TFileStream {
 public:
  explicit TLogStream(const String& fileName);
  // Seeks to the end; an empty file first gets EF BB BF. The text is written
  // as UTF-8 as it is (callers supply their own line ends).
  void AppendText(StringView text);
};

// Opens the log file, appends the text and closes it.
void AppendToLogFile(const String& fileName, StringView text);

}  // namespace qor
