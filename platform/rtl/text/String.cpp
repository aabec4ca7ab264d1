#include "platform/rtl/text/String.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/rtl/text/Pages.h"
#include "platform/rtl/text/TextEncoding.h"

namespace qor {

namespace {

constexpr Char kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80..0x9F; the five undefined ones map to themselves.
constexpr std::array<Char, 32> kCp1252High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                              0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Reserves room for count code units in an empty out. A large decoded text
// lands in memory the process has not touched yet: its pages are mapped in
// one request instead of one fault each as the decoder reaches them, which
// takes a good part of the time of loading a large file.
void ReserveDecoded(String& out, size_t count) {
  out.reserve(count);
  PrefaultPages(out.data(), count * sizeof(Char));
}

// Builds a decoded text without first filling it with zeros: the decoders
// write into a small buffer on the stack, which goes to the end of the text
// (reserved once at its final or largest size) whenever it runs out of room.
// The buffer starts at the same offset within 64 bytes as the end of the
// text it goes to: the processor's block copy runs several times slower for
// some pairs of differing offsets (a source on 64 bytes, a target 16 past).
class TTextFiller {
 public:
  explicit TTextFiller(String& out) : out_(out) { AlignToEnd(); }
  TTextFiller(const TTextFiller&) = delete;
  TTextFiller& operator=(const TTextFiller&) = delete;

  // Room for at least count code units (count <= kSize).
  Char* Room(size_t count) {
    if (kSize - used_ < count) Flush();
    return buffer_ + used_;
  }
  void Commit(size_t count) { used_ += count; }
  void Put(Char c) {
    *Room(1) = c;
    ++used_;
  }
  void PutCodePoint(char32_t cp) {
    Char* o = Room(2);
    if (cp < 0x10000) {
      o[0] = static_cast<Char>(cp);
      ++used_;
    } else {
      cp -= 0x10000;
      o[0] = static_cast<Char>(0xD800 + (cp >> 10));
      o[1] = static_cast<Char>(0xDC00 + (cp & 0x3FF));
      used_ += 2;
    }
  }
  void Flush() {
    out_.append(buffer_, used_);
    used_ = 0;
    AlignToEnd();
  }

  static constexpr size_t kSize = 2048;

 private:
  static constexpr size_t kAlign = 64;

  void AlignToEnd() {
    const auto end = reinterpret_cast<std::uintptr_t>(out_.data() + out_.size());
    buffer_ = storage_ + (end % kAlign) / sizeof(Char);
  }

  String& out_;
  size_t used_ = 0;
  Char* buffer_ = nullptr;
  alignas(kAlign) Char storage_[kSize + kAlign / sizeof(Char)];
};

#if defined(__SSE2__)
// Widens a block of 16 bytes, all below 0x80, into the 16 code units at o.
inline void WidenAsciiBlock(__m128i block, Char* o) {
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(block, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(block, zero));
}

// Four blocks of 16 bytes from p, the 64 bytes that ASCII runs are widened by
// in one step.
struct TAsciiQuad {
  explicit TAsciiQuad(const unsigned char* p)
      : b0(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
        b1(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16))),
        b2(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32))),
        b3(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48))) {}
  // True when none of the 64 bytes is above 0x7F.
  bool IsAscii() const { return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(b0, b1), _mm_or_si128(b2, b3))) == 0; }
  void Widen(Char* o) const {
    WidenAsciiBlock(b0, o);
    WidenAsciiBlock(b1, o + 16);
    WidenAsciiBlock(b2, o + 32);
    WidenAsciiBlock(b3, o + 48);
  }
  __m128i b0, b1, b2, b3;
};
#endif

}  // namespace

void AppendCodePoint(String& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<Char>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<Char>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<Char>(0xDC00 + (cp & 0x3FF)));
  }
}

int DecodeUtf8Char(std::string_view utf8, size_t i, char32_t& cp) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t n = utf8.size();
  if (i >= n) return 0;
  const unsigned char b = p[i];
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  int trail;
  char32_t minimum;
  if (b >= 0xC2 && b <= 0xDF) {
    trail = 1;
    cp = b & 0x1F;
    minimum = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    trail = 2;
    cp = b & 0x0F;
    minimum = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    trail = 3;
    cp = b & 0x07;
    minimum = 0x10000;
  } else {
    cp = kReplacement;
    return 1;
  }
  size_t j = i + 1;
  bool ok = true;
  for (int k = 0; k < trail; ++k, ++j) {
    if (j >= n || (p[j] & 0xC0) != 0x80) {
      ok = false;
      break;
    }
    cp = (cp << 6) | (p[j] & 0x3F);
  }
  if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    cp = kReplacement;
    // The lead byte and any continuation bytes that belonged to it.
    return j > i + 1 ? static_cast<int>(j - i) : 1;
  }
  return static_cast<int>(j - i);
}

String FromUtf8(std::string_view utf8) {
  // Source text is mostly ASCII: blocks of 16 bytes below 0x80 are widened in
  // one step where the processor allows (64 bytes a step while they last);
  // every other byte starts a character decoded as DecodeUtf8Char decodes it.
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t n = utf8.size();
  String out;
  ReserveDecoded(out, n);  // never more code units than bytes
  TTextFiller filler(out);
  size_t i = 0;
  while (i < n) {
#if defined(__SSE2__)
    if (n - i >= 64) {
      const TAsciiQuad quad(p + i);
      if (quad.IsAscii()) {
        quad.Widen(filler.Room(64));
        filler.Commit(64);
        i += 64;
        continue;
      }
    }
    if (n - i >= 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      if (_mm_movemask_epi8(block) == 0) {
        WidenAsciiBlock(block, filler.Room(16));
        filler.Commit(16);
        i += 16;
        continue;
      }
    }
#endif
    const unsigned char b = p[i];
    if (b < 0x80) {
      filler.Put(b);
      ++i;
      continue;
    }
    char32_t cp = 0;
    i += static_cast<size_t>(DecodeUtf8Char(utf8, i, cp));
    filler.PutCodePoint(cp);
  }
  filler.Flush();
  return out;
}

std::string ToUtf8(StringView text) {
  // Most texts given out (file names, source) are ASCII: those are narrowed
  // in one step.
  const size_t n = text.size();
  size_t ascii = 0;
  while (ascii < n && text[ascii] < 0x80) ++ascii;
  if (ascii == n) return std::string(text.begin(), text.end());
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < ascii; ++i) out.push_back(static_cast<char>(text[i]));
  for (size_t i = ascii; i < n; ++i) {
    char32_t cp = text[i];
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

Char AnsiCharOf(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kCp1252High[byte - 0x80];
  return byte;
}

int AnsiByteOf(Char c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (size_t i = 0; i < kCp1252High.size(); ++i) {
    if (kCp1252High[i] == c) return static_cast<int>(0x80 + i);
  }
  return -1;
}

String FromAnsi(std::string_view bytes) {
  // Every byte as its own code, except the bytes 0x80..0x9F, which the code
  // page maps elsewhere. Source text is mostly ASCII: blocks of 16 bytes
  // without a byte above 0x7F are widened in one step where the processor
  // allows (64 bytes a step while they last), the other bytes looked up one
  // by one.
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  String out;
  ReserveDecoded(out, n);
  TTextFiller filler(out);
  size_t i = 0;
#if defined(__SSE2__)
  const auto widenBlock = [p](__m128i block, size_t at, Char* o) {
    if (_mm_movemask_epi8(block) == 0) {
      WidenAsciiBlock(block, o);
      return;
    }
    for (size_t k = 0; k < 16; ++k) o[k] = AnsiCharOf(p[at + k]);
  };
  for (; n - i >= 64; i += 64) {
    Char* o = filler.Room(64);
    filler.Commit(64);
    const TAsciiQuad quad(p + i);
    if (quad.IsAscii()) {
      quad.Widen(o);
      continue;
    }
    widenBlock(quad.b0, i, o);
    widenBlock(quad.b1, i + 16, o + 16);
    widenBlock(quad.b2, i + 32, o + 32);
    widenBlock(quad.b3, i + 48, o + 48);
  }
  for (; n - i >= 16; i += 16) {
    Char* o = filler.Room(16);
    filler.Commit(16);
    widenBlock(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), i, o);
  }
#endif
  for (; i < n; ++i) filler.Put(AnsiCharOf(p[i]));
  filler.Flush();
  return out;
}

std::string ToAnsi(StringView text) {
  std::string out(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    int b = AnsiByteOf(text[i]);
    out[i] = static_cast<char>(b < 0 ? '?' : b);
  }
  return out;
}

String FromUtf16LE(std::string_view bytes) {
  const size_t n = bytes.size() / 2;
  String out;
  ReserveDecoded(out, n);
  TTextFiller filler(out);
  for (size_t i = 0; i < n; ++i) {
    filler.Put(static_cast<Char>(static_cast<unsigned char>(bytes[2 * i]) |
                                 (static_cast<unsigned char>(bytes[2 * i + 1]) << 8)));
  }
  filler.Flush();
  return out;
}

std::string ToUtf16LE(StringView text) {
  std::string out(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    out[2 * i] = static_cast<char>(text[i] & 0xFF);
    out[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  return out;
}

namespace {

constexpr Char kFirstByteEscape = 0xDC80;
constexpr Char kLastByteEscape = 0xDCFF;

// The length of the sequence a UTF-8 lead byte starts (1 for a byte that
// starts none).
size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

}  // namespace

String FromFileNameBytes(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return FromUtf8(bytes);
  // Sequence by sequence: a valid one decodes, any other byte is kept.
  String name;
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      name.push_back(lead);
      ++i;
      continue;
    }
    const std::string_view sequence = bytes.substr(i, Utf8SequenceLength(lead));
    if (sequence.size() > 1 && IsValidUtf8(sequence)) {
      name += FromUtf8(sequence);
      i += sequence.size();
    } else {
      name.push_back(static_cast<Char>(0xDC00 + lead));
      ++i;
    }
  }
  return name;
}

int FileNameByteAt(StringView name, size_t i) {
  const Char c = name[i];
  if (c < kFirstByteEscape || c > kLastByteEscape) return -1;
  // The low half of a surrogate pair is part of a character.
  if (i > 0 && name[i - 1] >= 0xD800 && name[i - 1] <= 0xDBFF) return -1;
  return c - 0xDC00;
}

std::string ToFileNameBytes(StringView name) {
  if (std::none_of(name.begin(), name.end(), [](Char c) { return c >= kFirstByteEscape && c <= kLastByteEscape; }))
    return ToUtf8(name);
  std::string bytes;
  size_t from = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const int byte = FileNameByteAt(name, i);
    if (byte < 0) continue;
    bytes += ToUtf8(name.substr(from, i - from));
    bytes.push_back(static_cast<char>(byte));
    from = i + 1;
  }
  bytes += ToUtf8(name.substr(from));
  return bytes;
}

}  // namespace qor
