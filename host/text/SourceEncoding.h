// The encodings of the source files the host opens: how a file's bytes
// become the UTF-8 text of an edit buffer and how a save turns the text back
// into bytes of the same encoding.
//
// A file with a byte-order mark is what its mark says; one without is UTF-8
// when its bytes are valid UTF-8, else Windows-1252 (every byte maps to a
// character and back). The buffer never holds the mark: a save writes it
// again. UTF-16 big-endian and UTF-32 files, and UTF-16LE text that is not
// well-formed (an odd last byte, a lone surrogate), are refused: no buffer
// could give their bytes back. Reading and writing back a text that was not
// changed gives the file's bytes, byte for byte.
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/text/String.h"

namespace qor::host {

enum class TFileEncoding {
  Utf8,     // no mark
  Utf8Bom,  // EF BB BF
  Ansi,     // Windows-1252, no mark
  Utf16LE,  // FF FE
};

// "UTF-8", "UTF-8 with a byte-order mark", "Windows-1252", "UTF-16LE".
String EncodingName(TFileEncoding encoding);

struct TDecodedFile {
  std::string text;  // UTF-8, without the mark
  TFileEncoding encoding = TFileEncoding::Utf8;
};

// The text of a file's bytes. Raises EFOpenError naming the file and the
// encoding it refuses ("Cannot open file "x.pas": its encoding, UTF-16BE,
// is not supported").
TDecodedFile DecodeSourceFile(const String& fileName, std::string_view bytes);
// The bytes of a buffer's text in the file's encoding. Raises EFCreateError
// naming the file, the encoding and the line of the first character it
// cannot hold (Windows-1252 has no byte for most characters).
std::string EncodeSourceFile(const String& fileName, std::string_view text, TFileEncoding encoding);

}  // namespace qor::host
