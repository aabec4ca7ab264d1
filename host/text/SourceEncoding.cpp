/*
 * Converts between a source file's bytes and the UTF-8 text of a buffer. Decoding tries the
 * byte-order mark first, then UTF-8 validity, and falls back to Windows-1252. The encoding it
 * returns has to be handed back to EncodeSourceFile with the text, which then restores the mark.
 * Both directions raise an exception instead of returning a text or bytes that lost something.
 */
#include "host/text/SourceEncoding.h"

#include <algorithm>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/TextEncoding.h"

namespace qor::host {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEBom = "\xFF\xFE";

String Quoted(const String& fileName) { return u"\"" + fileName + u"\""; }

// Never returning is what lets the refusing cases in DecodeSourceFile stand without a break.
[[noreturn]] void Refuse(const String& fileName, const String& why) {
  throw EFOpenError(u"Cannot open file " + Quoted(fileName) + u": " + why);
}

// The index of the first lone surrogate, or npos.
std::size_t LoneSurrogate(StringView text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Char c = text[i];
    if (c < 0xD800 || c > 0xDFFF) continue;
    // A high surrogate counts as paired only with a low one right after it: D83D DE00 is skipped
    // as a whole, while DE00 alone or D83D at the end is reported.
    if (c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
      continue;
    }
    return i;
  }
  return StringView::npos;
}

int LineOf(StringView text, std::size_t index) {
  return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(index), u'\n')) + 1;
}

}  // namespace

String EncodingName(TFileEncoding encoding) {
  switch (encoding) {
    case TFileEncoding::Utf8: return u"UTF-8";
    case TFileEncoding::Utf8Bom: return u"UTF-8 with a byte-order mark";
    case TFileEncoding::Ansi: return u"Windows-1252";
    case TFileEncoding::Utf16LE: return u"UTF-16LE";
  }
  return u"UTF-8";
}

TDecodedFile DecodeSourceFile(const String& fileName, std::string_view bytes) {
  TDecodedFile file;
  switch (DetectBom(bytes)) {
    case teUtf8:
      file.encoding = TFileEncoding::Utf8Bom;
      file.text = bytes.substr(kUtf8Bom.size());
      return file;
    case teUtf16LE: {
      const std::string_view units = bytes.substr(kUtf16LEBom.size());
      if (units.size() % 2 != 0) Refuse(fileName, u"its UTF-16LE text ends with half a character");
      const String text = FromUtf16LE(units);
      // Has to come before ToUtf8, since well-formed UTF-8 has no form for a lone surrogate.
      if (const std::size_t at = LoneSurrogate(text); at != StringView::npos) {
        Refuse(fileName, Format(u"its UTF-16LE text holds half a surrogate pair on line %d", {LineOf(text, at)}));
      }
      file.encoding = TFileEncoding::Utf16LE;
      file.text = ToUtf8(text);
      return file;
    }
    case teUtf16BE: Refuse(fileName, u"its encoding, UTF-16BE, is not supported");
    case teUtf32LE: Refuse(fileName, u"its encoding, UTF-32LE, is not supported");
    case teUtf32BE: Refuse(fileName, u"its encoding, UTF-32BE, is not supported");
    default: break;
  }
  // Plain ASCII ends here too and keeps the default encoding, Utf8.
  if (IsValidUtf8(bytes)) {
    file.text = bytes;
    return file;
  }
  file.encoding = TFileEncoding::Ansi;
  file.text = ToUtf8(FromAnsi(bytes));
  return file;
}

std::string EncodeSourceFile(const String& fileName, std::string_view text, TFileEncoding encoding) {
  switch (encoding) {
    case TFileEncoding::Utf8: return std::string(text);
    case TFileEncoding::Utf8Bom: {
      std::string bytes(kUtf8Bom);
      bytes += text;
      return bytes;
    }
    case TFileEncoding::Ansi: {
      const String chars = FromUtf8(text);
      // Looks at every character before converting, so a failed save yields no partial bytes.
      for (std::size_t i = 0; i < chars.size(); ++i) {
        if (AnsiByteOf(chars[i]) >= 0) continue;
        throw EFCreateError(Format(u"Cannot save file %s: line %d holds a character that Windows-1252 has no byte for",
                                   {Quoted(fileName), LineOf(chars, i)}));
      }
      return ToAnsi(chars);
    }
    case TFileEncoding::Utf16LE: {
      std::string bytes(kUtf16LEBom);
      bytes += ToUtf16LE(FromUtf8(text));
      return bytes;
    }
  }
  return std::string(text);
}

}  // namespace qor::host
