#include "foundation/TextFiles.h"

#include <algorithm>
#include <string>

#include "foundation/QoExceptions.h"
#include "platform/rtl/Files.h"

namespace qor {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEBom = "\xFF\xFE";

String DecodeBytes(std::string_view bytes, int id) {
  bytes.remove_prefix(std::min(static_cast<size_t>(BomSize(id)), bytes.size()));
  switch (id) {
    case teUtf8: return FromUtf8(bytes);
    case teUtf16LE: return FromUtf16LE(bytes);
    default: return FromAnsi(bytes);
  }
}

}  // namespace

int DetectBom(const unsigned char* firstBytes, size_t count) {
  if (count > 4) count = 4;
  if (count < 2 || firstBytes == nullptr) return teAnsi;
  unsigned char b[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < count; ++i) b[i] = firstBytes[i];
  if (count > 2 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return teUtf8;
  if (b[0] == 0xFF && b[1] == 0xFE) return count > 3 && b[2] == 0 && b[3] == 0 ? teUtf32LE : teUtf16LE;
  if (b[0] == 0xFE && b[1] == 0xFF) return teUtf16BE;
  if (count > 3 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) return teUtf32BE;
  return teAnsi;
}

int DetectBom(std::string_view firstBytes) {
  return DetectBom(reinterpret_cast<const unsigned char*>(firstBytes.data()), firstBytes.size());
}

int BomSize(int id) {
  switch (id) {
    case teUtf8: return 3;
    case teUtf16LE:
    case teUtf16BE: return 2;
    case teUtf32LE:
    case teUtf32BE: return 4;
    default: return 0;
  }
}

int CodeUnitSize(int id) {
  switch (id) {
    case teUtf16LE:
    case teUtf16BE: return 2;
    case teUtf32LE:
    case teUtf32BE: return 4;
    default: return 1;
  }
}

// ---- reading ------------------------------------------------------------------

bool TryLoadTextFromStream(TStream& stream, String& text, int& id) {
  text.clear();
  id = teAnsi;
  stream.SetPosition(0);
  const std::string bytes = stream.ReadRest();
  if (bytes.empty()) return true;
  id = DetectBom(bytes);
  if (id > teUtf16LE) return false;
  text = DecodeBytes(bytes, id);
  return true;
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
  LoadTextFileEnc(fileName, id, text);
  list.SetText(text);
}

String LoadUtf8TextFile(const String& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  const std::string all = file.ReadRest();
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
