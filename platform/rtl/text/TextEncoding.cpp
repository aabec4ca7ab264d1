/*
 * Names the encoding of a text file from its first bytes and turns the bytes into a String.
 * TryDecodeText runs the steps in order: DetectBom reads the mark, ids without a decoder are
 * refused, BomSize tells how much to cut off, and DecodeText picks the conversion. The functions
 * keep no state between calls.
 */
#include "platform/rtl/text/TextEncoding.h"

namespace qor {

int DetectBom(const unsigned char* firstBytes, size_t count) {
  if (count > 4) count = 4;
  if (count < 2 || firstBytes == nullptr) return teAnsi;
  unsigned char b[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < count; ++i) b[i] = firstBytes[i];
  if (count > 2 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return teUtf8;
  // FF FE begins both little-endian marks, so the next two bytes decide. The count test matters
  // because b is padded with zeros: a file of just FF FE would otherwise pass for UTF-32LE.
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

bool IsValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    // Bounds of the second byte only, narrowed for four leads. After E0 a byte below A0 would be
    // overlong (E0 9F BF is U+07FF), after ED one above 9F a surrogate; F0 and F4 likewise guard
    // U+10000 and U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (n - i < len) return false;
    if (p[i + 1] < lo || p[i + 1] > hi) return false;
    for (size_t k = 2; k < len; ++k) {
      if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
    }
    i += len;
  }
  return true;
}

String DecodeText(std::string_view bytes, int id) {
  switch (id) {
    case teUtf8: return FromUtf8(bytes);
    case teUtf16LE: {
      String text = FromUtf16LE(bytes);
      if (bytes.size() % 2 != 0) text.push_back(u'\uFFFD');
      return text;
    }
    default: return FromAnsi(bytes);
  }
}

bool TryDecodeText(std::string_view bytes, TUnmarkedText unmarked, String& text, int& id) {
  text.clear();
  const int mark = DetectBom(bytes);
  id = mark;
  // Relies on the order of the ids: those with a decoder are the lowest.
  if (mark > teUtf16LE) return false;
  bytes.remove_prefix(static_cast<size_t>(BomSize(mark)));  // a detected mark is all there
  if (mark == teAnsi && unmarked == TUnmarkedText::FileNames && !bytes.empty()) {
    id = teUtf8;
    text = FromFileNameBytes(bytes);
    return true;
  }
  // Plain ASCII passes the check too, so unmarked "abc" is reported as teUtf8.
  if (mark == teAnsi && unmarked == TUnmarkedText::Utf8IfValid && !bytes.empty() && IsValidUtf8(bytes)) id = teUtf8;
  text = DecodeText(bytes, id);
  return true;
}

}  // namespace qor
