// Reading and writing whole text files, with byte-order-mark detection.
//
// Every text file of the system (settings, templates, sources, XML) passes
// through here. The encoding ids and the mark detection are those of
// platform/rtl/text/TextEncoding.h (0 ANSI, 1 UTF-8, 2 UTF-16LE, 3 UTF-16BE,
// 4 UTF-32LE, 5 UTF-32BE).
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

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/streams/Streams.h"
#include "platform/rtl/text/String.h"
#include "platform/rtl/text/TextEncoding.h"

namespace qor {

// ---- reading

// Reads the whole stream (from its start): true with the text and the id for
// ids 0 to 2; false for ids 3 to 5 (the text is then empty). An empty stream
// is the empty ANSI text. The mark is not part of the text; an odd last byte
// of UTF-16 becomes U+FFFD.
[[nodiscard]] bool TryLoadTextFromStream(TStream& stream, String& text, int& id);
// The same, raising EUnsupportedTextEncoding in place of false.
void LoadTextFromStream(TStream& stream, String& text);
// Opens the file for reading and applies TryLoadTextFromStream.
[[nodiscard]] bool TryLoadTextFile(const String& fileName, String& text, int& id);
// TryLoadTextFile, raising EUnsupportedTextEncoding in place of false.
void LoadTextFileEnc(const String& fileName, int& id, String& text);
void LoadTextFile(const String& fileName, String& text);
String LoadTextFile(const String& fileName);
// LoadTextFile that returns true (it raises on every failure).
[[nodiscard]] bool ReadTextFile(const String& fileName, String& text);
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
