// Reading and writing whole text files, with byte-order-mark detection.
//
// Every text file of the system (settings, templates, sources, XML) passes
// through here. Encodings are small integer ids:
//
//   id  encoding              mark          bytes per code unit
//   0   ANSI (Windows-1252)   none          1
//   1   UTF-8                 EF BB BF      1
//   2   UTF-16 little-endian  FF FE         2
//   3   UTF-16 big-endian     FE FF         2
//   4   UTF-32 little-endian  FF FE 00 00   4
//   5   UTF-32 big-endian     00 00 FE FF   4
//
// Only ids 0, 1 and 2 can be read or written; 3 to 5 are detected and
// refused with EUnsupportedTextEncoding ("Unsupported text encoding", or
// "Unsupported text encoding for output" when writing). A file without a mark
// is ANSI, so every byte 0..255 reads and writes back unchanged; invalid UTF-8
// decodes to U+FFFD. Errors opening, reading or writing a file pass on as
// the platform raises them (EFOpenError, EReadError, EFCreateError, ...).
//
// The writers create or replace the whole file through a temporary file in
// the same folder that is renamed over the target, so a failed write leaves
// an existing file as it was.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/String.h"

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

// ---- reading

// Reads the whole stream (from its start): true with the text and the id for
// ids 0 to 2; false for ids 3 to 5 (the text is then empty). An empty stream
// is the empty ANSI text. The mark is not part of the text; an odd last byte
// of UTF-16 is dropped.
bool TryLoadTextFromStream(TStream& stream, String& text, int& id);
// The same, raising EUnsupportedTextEncoding in place of false.
void LoadTextFromStream(TStream& stream, String& text);
// Opens the file for reading and applies TryLoadTextFromStream.
bool TryLoadTextFile(const String& fileName, String& text, int& id);
// TryLoadTextFile, raising EUnsupportedTextEncoding in place of false.
void LoadTextFileEnc(const String& fileName, int& id, String& text);
void LoadTextFile(const String& fileName, String& text);
String LoadTextFile(const String& fileName);
// LoadTextFile that returns true (it raises on every failure).
bool ReadTextFile(const String& fileName, String& text);
// LoadTextFileEnc, then the list's text is set from the result.
void LoadStringsFromFile(TStrings& list, const String& fileName);
void LoadStringsFromFileEnc(TStrings& list, const String& fileName, int& id);
// The file's bytes as UTF-8, skipping a leading UTF-8 mark; no other mark is
// recognised. An empty file gives the empty text.
String LoadUtf8TextFile(const String& fileName);

// ---- writing

// Id 0 writes the text in the ANSI code page ('?' for characters it lacks),
// id 1 EF BB BF and UTF-8, id 2 FF FE and UTF-16LE code units. Any other id
// raises EUnsupportedTextEncoding "Unsupported text encoding for output"
// before the file is touched.
void SaveTextFile(const String& fileName, StringView text, int id);
void SaveTextFileUtf8(const String& fileName, StringView text);
// SaveTextFileUtf8 of the list's text (each line ends with CR LF).
void SaveStringsUtf8(const TStrings& list, const String& fileName);

}  // namespace qor
