// The text type of the whole system and its conversions at the edges.
//
// String is UTF-16: positions, lengths and columns are code units. UTF-8 is
// used only where text leaves or enters the process (files, console, edit
// buffers). "ANSI" is Windows-1252 with all 256 bytes mapped both ways, so a
// byte string read as ANSI and written back never changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

using Char = char16_t;
using String = std::u16string;
using StringView = std::u16string_view;

// UTF-8 <-> UTF-16. Invalid or truncated UTF-8 sequences, overlong forms,
// surrogates encoded in UTF-8 and code points above U+10FFFF each become one
// U+FFFD. Lone surrogates in UTF-16 become U+FFFD in UTF-8.
String FromUtf8(std::string_view utf8);
std::string ToUtf8(StringView text);
// The character of UTF-8 text that starts at byte i, as FromUtf8 decodes
// it: answers its length in bytes (0 at or beyond the end) and sets cp to
// its code point, U+FFFD for an invalid or truncated sequence.
int DecodeUtf8Char(std::string_view utf8, std::size_t i, char32_t& cp);

// File names are bytes on this system, and most of them are UTF-8. The name
// form keeps every byte: valid UTF-8 decodes as FromUtf8 does, and each byte
// of an invalid sequence becomes the lone surrogate U+DC00 + byte (U+DC80 ..
// U+DCFF), which FromUtf8 never produces. ToFileNameBytes gives the bytes
// back: those lone surrogates as their byte, everything else as ToUtf8 does.
String FromFileNameBytes(std::string_view bytes);
std::string ToFileNameBytes(StringView name);
// The byte the name form keeps at index i (see above), or -1 for any other
// code unit.
int FileNameByteAt(StringView name, std::size_t i);

// Windows-1252 <-> UTF-16. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the same-valued control characters.
// Characters that have no byte become '?'.
String FromAnsi(std::string_view bytes);
std::string ToAnsi(StringView text);
// The byte for one character, or -1 when the code page has none.
int AnsiByteOf(Char c);
Char AnsiCharOf(unsigned char byte);

// UTF-16 little-endian code units from raw bytes (an odd last byte is dropped)
// and back.
String FromUtf16LE(std::string_view bytes);
std::string ToUtf16LE(StringView text);

// Appends one code point: itself below U+10000, else its surrogate pair. The
// caller passes a valid code point (at most U+10FFFF).
void AppendCodePoint(String& out, char32_t cp);

// Convenience for ASCII/UTF-8 literals in code that builds messages.
inline String S(std::string_view utf8) { return FromUtf8(utf8); }

}  // namespace qor
