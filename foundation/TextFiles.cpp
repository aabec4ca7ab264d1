/*
 * Loads and saves whole text files, turning bytes into text and back by encoding id. Apart from
 * LoadUtf8TextFile, which takes the bytes as UTF-8 with or without a mark, the loaders are thin
 * layers over TryLoadTextFromStream; the Try forms return false for a refused encoding where the
 * others raise. The writers end in SaveTextFile, which encodes everything in memory before
 * WriteFileAtomic is called.
 */
#include "foundation/TextFiles.h"

#include <string>

#include "foundation/QoExceptions.h"
#include "platform/rtl/Files.h"

namespace qor {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// Both views take their length from a C string, which ends at the first zero byte; a mark
// containing zeros would need its length given.
constexpr std::string_view kUtf16LEBom = "\xFF\xFE";

}  // namespace

// ---- reading ------------------------------------------------------------------

bool TryLoadTextFromStream(TStream& stream, String& text, int& id) {
  text.clear();
  id = teAnsi;
  stream.SetPosition(0);
  return TryDecodeText(stream.ReadRest(), TUnmarkedText::Ansi, text, id);
}

void LoadTextFromStream(TStream& stream, String& text) {
  int id = teAnsi;
  if (!TryLoadTextFromStream(stream, text, id)) RaiseUnsupportedEncoding();
}

bool TryLoadTextFile(const String& fileName, String& text, int& id) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  return TryLoadTextFromStream(file, text, id);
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
  // Decoding finishes in a local string, so a load that raises leaves the list unchanged.
  LoadTextFileEnc(fileName, id, text);
  list.SetText(text);
}

String LoadUtf8TextFile(const String& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  const std::string all = file.ReadRest();
  // The view points into all and must not outlive it. For a file shorter than the mark, substr
  // just gives fewer bytes and the comparison fails.
  std::string_view bytes = all;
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
      // The text A becomes the bytes FF FE 41 00.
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
