// Text encodings of files: the byte-order mark, the UTF-8 validity check and
// the one routine that turns the bytes of a text file into a String.
//
// Encodings are small integer ids:
//
//   id  encoding              mark          bytes per code unit
//   0   ANSI (Windows-1252)   none          1
//   1   UTF-8                 EF BB BF      1
//   2   UTF-16 little-endian  FF FE         2
//   3   UTF-16 big-endian     FE FF         2
//   4   UTF-32 little-endian  FF FE 00 00   4
//   5   UTF-32 big-endian     00 00 FE FF   4
//
// Only ids 0, 1 and 2 are decoded; 3 to 5 are detected and refused (the
// caller reports them). Invalid UTF-8 decodes to U+FFFD, and so does an odd
// last byte of UTF-16LE text: no byte of a file is dropped without a trace.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/rtl/text/String.h"

namespace qor {

enum TTextEncodingId : int {
  teAnsi = 0,
  teUtf8 = 1,
  teUtf16LE = 2,
  teUtf16BE = 3,
  teUtf32LE = 4,
  teUtf32BE = 5,
};

// The encoding id from the first up to four bytes of a file (more are
// ignored; missing bytes count as zero). Fewer than two bytes give ANSI.
int DetectBom(const unsigned char* firstBytes, size_t count);
int DetectBom(std::string_view firstBytes);
// 3 for UTF-8, 2 for UTF-16, 4 for UTF-32, 0 for ANSI and unknown ids.
int BomSize(int id);
// 1, 1, 2, 2, 4, 4 for ids 0 to 5; 1 for unknown ids.
int CodeUnitSize(int id);

// True when the bytes are well-formed UTF-8: no overlong forms, no encoded
// surrogates, nothing above U+10FFFF, no truncated sequence. The empty text
// and plain ASCII are valid.
bool IsValidUtf8(std::string_view bytes);

// The text of bytes (without their mark) in encoding id: UTF-8 and UTF-16LE
// as such (an odd last byte of UTF-16LE becomes U+FFFD), anything else as
// ANSI.
String DecodeText(std::string_view bytes, int id);

// What bytes without a byte-order mark are.
enum class TUnmarkedText {
  Ansi,         // always Windows-1252 (every byte reads and writes back unchanged)
  Utf8IfValid,  // UTF-8 when they are valid UTF-8, else Windows-1252
  FileNames,    // file names as given: UTF-8, the bytes of an invalid sequence
                // kept as they are (FromFileNameBytes, String.h); id teUtf8
};

// The decode routine of text files: the byte-order mark decides; without one,
// unmarked says. True with the text (the mark is not part of it) and the id
// it was decoded as (teUtf8 for unmarked bytes read as UTF-8); false for ids
// 3 to 5, with the text empty and id the detected one. Empty bytes are the
// empty ANSI text.
[[nodiscard]] bool TryDecodeText(std::string_view bytes, TUnmarkedText unmarked, String& text, int& id);

}  // namespace qor
