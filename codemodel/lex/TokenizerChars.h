// Character classes and small scanning helpers the tokenizers share (and
// the inline scanners of Tokenizers.h). Not part of the tokenizers'
// interface: other code uses the tokenizers.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/rtl/text/String.h"
#include "platform/rtl/text/Unicode.h"

namespace qor::lex_detail {

constexpr StringView kCrLf = u"\r\n";
constexpr std::size_t npos = static_cast<std::size_t>(-1);

// ---- ASCII character classes ------------------------------------------------------

enum : std::uint8_t { kIdStart = 1, kIdChar = 2, kDigit = 4, kHex = 8 };

constexpr std::array<std::uint8_t, 128> MakeAsciiTable() {
  std::array<std::uint8_t, 128> t{};
  for (int c = 'a'; c <= 'z'; ++c) t[c] = kIdStart | kIdChar;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = kIdStart | kIdChar;
  t['_'] = kIdStart | kIdChar;
  for (int c = '0'; c <= '9'; ++c) t[c] = kIdChar | kDigit | kHex;
  for (int c = 'a'; c <= 'f'; ++c) t[c] |= kHex;
  for (int c = 'A'; c <= 'F'; ++c) t[c] |= kHex;
  return t;
}

constexpr std::array<std::uint8_t, 128> kAscii = MakeAsciiTable();

// A letter or '_'.
inline bool IsIdStart(Char c) { return c < 128 ? (kAscii[c] & kIdStart) != 0 : IsLetter(c); }
// A letter, a digit '0'..'9' or '_'.
inline bool IsIdChar(Char c) { return c < 128 ? (kAscii[c] & kIdChar) != 0 : IsLetter(c); }
inline bool IsDigit09(Char c) { return c >= u'0' && c <= u'9'; }
inline bool IsHexDigit(Char c) { return c < 128 && (kAscii[c] & kHex) != 0; }
inline Char AsciiLower(Char c) { return (c >= u'A' && c <= u'Z') ? static_cast<Char>(c + 32) : c; }

#if defined(__SSE2__)
// The sixteen characters s[0, 16), one byte each: those above 255 become
// 0 or 255, neither of which is an identifier character.
struct TPackedChars16 {
  __m128i Low;
  __m128i High;
  __m128i Bytes;
};
[[gnu::always_inline]] inline TPackedChars16 PackChars16(const Char* s) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8));
  return {low, high, _mm_packus_epi16(low, high)};
}
// Bit i set when s[i] (PackChars16) is above 127: its byte's top bit with
// unsigned saturation (128 .. 32767) or with signed saturation (above that).
[[gnu::always_inline]] inline unsigned AboveAsciiMask16(const TPackedChars16& c) {
  return static_cast<unsigned>(_mm_movemask_epi8(c.Bytes) | _mm_movemask_epi8(_mm_packs_epi16(c.Low, c.High)));
}
// Bit i (i < 16) set when the character of byte i of c (PackChars16) is not
// an ASCII letter, digit or '_'.
[[gnu::always_inline]] inline unsigned AsciiNonIdMask16(__m128i c) {
  // "x - low >= count" for each range: x - low, wrapped, plus 128 - count
  // with unsigned saturation has its top bit set exactly then (each
  // constant an operand of its own, read straight from memory).
  const auto outside = [](__m128i offset, int count) {
    return _mm_adds_epu8(offset, _mm_set1_epi8(static_cast<char>(128 - count)));
  };
  const __m128i notLetter = outside(_mm_sub_epi8(_mm_or_si128(c, _mm_set1_epi8(0x20)), _mm_set1_epi8('a')), 26);
  const __m128i notDigit = outside(_mm_sub_epi8(c, _mm_set1_epi8('0')), 10);
  const __m128i notUnderscore = outside(_mm_xor_si128(c, _mm_set1_epi8('_')), 1);
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_and_si128(notLetter, notDigit), notUnderscore)));
}
[[gnu::always_inline]] inline unsigned AsciiNonIdMask16(const Char* s) {
  return AsciiNonIdMask16(PackChars16(s).Bytes);
}
#endif

#if defined(__SSE2__)
// SkipAsciiIdChars for a run longer than the sixteen characters from p.
[[gnu::noinline]] inline std::size_t SkipLongAsciiIdChars(const Char* s, std::size_t p, std::size_t n) {
  for (;;) {
    p += 16;
    if (p + 16 > n) {
      // The line's last sixteen characters, those before p left out (the
      // bits above the mask's sixteen stop the run at the line's end).
      if (p >= n) return p;
      const unsigned other = (AsciiNonIdMask16(s + n - 16) | ~0xFFFFu) >> (p + 16 - n);
      p += static_cast<std::size_t>(__builtin_ctz(other));
      return p == n || s[p] < 128 ? p : npos;
    }
    const unsigned other = AsciiNonIdMask16(s + p);
    if (other != 0) {
      p += static_cast<std::size_t>(__builtin_ctz(other));
      return s[p] < 128 ? p : npos;
    }
  }
}
#endif

// The end of the run of ASCII letters, digits and '_' that starts at p
// (p <= n); npos when the run reaches a character above 127 (IsIdChar
// decides those). Sixteen characters at a time where the processor allows,
// on lines of at least sixteen characters. Most names take the first step,
// which reads the sixteen characters from p, or the line's last sixteen
// when fewer are left, with no branch on which (a name near the line's end
// is as common as one before it); the few longer ones go on out of line,
// so that the first step reads its constants as operands rather than
// loading each into a register for a loop.
[[gnu::always_inline]] inline std::size_t SkipAsciiIdChars(const Char* s, std::size_t p, std::size_t n) {
#if defined(__SSE2__)
  if (n >= 16) {
    const std::size_t from = p + 16 <= n ? p : n - 16;
    const unsigned skip = static_cast<unsigned>(p - from);
    const TPackedChars16 c = PackChars16(s + from);
    // The bits above the sixteen stop the run after the window, at the
    // line's end when the window is the line's last sixteen characters.
    const unsigned at = static_cast<unsigned>(__builtin_ctz((AsciiNonIdMask16(c.Bytes) | ~0xFFFFu) >> skip));
    if (at == 16) [[unlikely]]
      return SkipLongAsciiIdChars(s, p, n);
    // Above 127 where the run stops (never past the window: the mask's bits
    // above the sixteen are clear).
    return ((AboveAsciiMask16(c) >> skip >> at) & 1u) != 0 ? npos : p + at;
  }
#endif
  for (; p < n; ++p) {
    const Char c = s[p];
    if (c >= 128) return npos;
    if ((kAscii[c] & kIdChar) == 0) return p;
  }
  return p;
}
// SkipIdChars past a character above 127.
[[gnu::noinline]] inline std::size_t SkipIdCharsAboveAscii(const Char* s, std::size_t p, std::size_t n) {
  while (p < n && IsIdChar(s[p])) ++p;
  return p;
}
// The end of the run of identifier characters (IsIdChar) that starts at p.
[[gnu::always_inline]] inline std::size_t SkipIdChars(const Char* s, std::size_t p, std::size_t n) {
  const std::size_t end = SkipAsciiIdChars(s, p, n);
  return end != npos ? end : SkipIdCharsAboveAscii(s, p, n);
}
// The index of the first character above the blank in s[p, n), n when
// there is none: eight characters at a time where the processor allows (for
// the indentation at the start of a line).
inline std::size_t SkipLeadingBlanks(const Char* s, std::size_t p, std::size_t n) {
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi16(static_cast<short>(u' '));
  const __m128i zero = _mm_setzero_si128();
  while (p + 8 <= n) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p));
    // c - ' ' saturates to 0 exactly for the characters up to the blank.
    const __m128i isBlank = _mm_cmpeq_epi16(_mm_subs_epu16(c, blank), zero);
    const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(isBlank)) & 0xFFFFu;
    if (other != 0) return p + static_cast<std::size_t>(__builtin_ctz(other)) / 2;
    p += 8;
  }
#endif
  while (p < n && s[p] <= u' ') ++p;
  return p;
}
// The index of the first c in s[from, n), npos when there is none; sixteen
// characters at a time where the processor allows (for comment closers and
// quotes, which often lie far ahead).
inline std::size_t FindChar(const Char* s, std::size_t from, std::size_t n, Char c) {
  std::size_t at = from;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(c));
  while (at + 16 <= n) {
    const __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at)), wanted);
    const __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at + 8)), wanted);
    // One byte of the mask per character: a's in the low half, b's in the high.
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(a, b)));
    if (mask != 0) return at + static_cast<std::size_t>(__builtin_ctz(mask));
    at += 16;
  }
#endif
  for (; at < n; ++at) {
    if (s[at] == c) return at;
  }
  return npos;
}
inline std::size_t SkipDigits(const Char* s, std::size_t p, std::size_t n) {
  while (p < n && IsDigit09(s[p])) ++p;
  return p;
}
inline std::size_t SkipHexDigits(const Char* s, std::size_t p, std::size_t n) {
  while (p < n && IsHexDigit(s[p])) ++p;
  return p;
}

// What a Pascal token that starts with a character below 128 can be, for the
// tokenizer's short path (kFirstOther: whatever the whole scanner decides).
enum : std::uint8_t {
  kFirstOther = 0,
  kFirstName,    // a letter or '_'
  kFirstSymbol,  // a symbol of one character
  kFirstPair,    // '.', ':', '<', '>': one or two characters (PascalSymbolLength)
  kFirstOpen,    // '(' and '/': a symbol unless "(*" or "//" opens a comment
  kFirstDigit,   // a decimal number
  kFirstDollar,  // a hexadecimal number
};

constexpr std::array<std::uint8_t, 128> MakePascalFirstTable() {
  std::array<std::uint8_t, 128> t{};
  for (int c = '!'; c < 127; ++c) t[c] = kFirstSymbol;
  t[127] = kFirstSymbol;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = kFirstName;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = kFirstName;
  t['_'] = kFirstName;
  for (int c = '0'; c <= '9'; ++c) t[c] = kFirstDigit;
  t['$'] = kFirstDollar;
  t['.'] = t[':'] = t['<'] = t['>'] = kFirstPair;
  t['('] = t['/'] = kFirstOpen;
  // Literals, comments, '&' and '"' (whose kinds the modes decide).
  t['#'] = t['\''] = t['"'] = t['&'] = t['{'] = kFirstOther;
  return t;
}

constexpr std::array<std::uint8_t, 128> kPascalFirst = MakePascalFirstTable();

// The length of the Pascal symbol that starts with c, followed by d: 2 for
// the two-character symbols "..", ":=", "<=", "<>" and ">=", else 1.
inline std::size_t PascalSymbolLength(Char c, Char d) {
  switch (c) {
    case u'.': return d == u'.' ? 2 : 1;
    case u':': return d == u'=' ? 2 : 1;
    case u'<': return d == u'=' || d == u'>' ? 2 : 1;
    case u'>': return d == u'=' ? 2 : 1;
    default: return 1;
  }
}

inline int ClampToInt(long long v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

}  // namespace qor::lex_detail
