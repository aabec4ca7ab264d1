// The words of token runs a reader scans in place on the current line
// (TScannedRun, PascalModuleExplorer.h): ASCII identifiers and plain decimal
// numbers, read as the Pascal tokenizer reads them.
#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/lex/TokenizerChars.h"
#include "codemodel/pascal/PascalModuleExplorer.h"
#include "platform/rtl/String.h"

namespace qor {

enum class TRunWord : unsigned char { None, Word, Refused };

// The end of the ASCII letters, digits and '_' in s from p (before n): eight
// characters at a time where the processor allows. Unlike
// lex_detail::SkipIdChars it stops at every character above 127, letters
// included, since a scanned run refuses those.
inline size_t AsciiIdCharsEnd(const Char* s, size_t p, size_t n) {
#if defined(__SSE2__)
  const __m128i lowerA = _mm_set1_epi16(static_cast<short>(0x8000 + u'a'));
  const __m128i digit0 = _mm_set1_epi16(static_cast<short>(0x8000 + u'0'));
  const __m128i letters = _mm_set1_epi16(static_cast<short>(0x8000 + 26));
  const __m128i digits = _mm_set1_epi16(static_cast<short>(0x8000 + 10));
  const __m128i caseBit = _mm_set1_epi16(0x20);
  const __m128i underscore = _mm_set1_epi16(static_cast<short>(u'_'));
  while (p + 8 <= n) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p));
    // Unsigned "x - low < count" as a signed comparison of biased values;
    // a character above 127 is neither letter nor digit here.
    const __m128i letter = _mm_cmplt_epi16(_mm_sub_epi16(_mm_or_si128(c, caseBit), lowerA), letters);
    const __m128i digit = _mm_cmplt_epi16(_mm_sub_epi16(c, digit0), digits);
    const __m128i id = _mm_or_si128(_mm_or_si128(letter, digit), _mm_cmpeq_epi16(c, underscore));
    const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(id)) & 0xFFFFu;
    if (other != 0) return p + static_cast<size_t>(__builtin_ctz(other)) / 2;
    p += 8;
  }
#endif
  while (p < n && s[p] < 128 && lex_detail::IsIdChar(s[p])) ++p;
  return p;
}

// At p (a character that is no blank): None when no identifier or digit
// starts there. Otherwise the word is scanned: Refused for what the
// tokenizer would read otherwise (a non-ASCII letter, "12ab", "1e5", "1.5"
// as one number), else Word with p after it, the word as the run's last
// token (and last identifier), and keywordId its LookupDirectiveKeyword id
// under mode (kNoKeyword for numbers).
[[gnu::always_inline]] inline TRunWord ScanRunWord(StringView line, size_t& p, TScannedRun& run,
                                                   TDelphiLanguageMode mode, int& keywordId) {
  using lex_detail::IsDigit09;
  using lex_detail::IsIdChar;
  using lex_detail::IsIdStart;
  const size_t n = line.size();
  const Char c = line[p];
  if (c >= 128) return TRunWord::Refused;
  size_t e = p + 1;
  if (IsIdStart(c)) {
    e = AsciiIdCharsEnd(line.data(), e, n);
    if (e < n && line[e] >= 128) return TRunWord::Refused;
    keywordId = LookupDirectiveKeyword(line.substr(p, e - p), mode);
    run.Last = TScannedToken{p, e, TTokenKind::Identifier};
    run.Ident[0] = run.Ident[1];
    run.Ident[1] = run.Last;
    ++run.Idents;
  } else if (IsDigit09(c)) {
    while (e < n && IsDigit09(line[e])) ++e;
    if (e < n && line[e] < 128 && IsIdChar(line[e])) return TRunWord::Refused;
    if (e + 1 < n && line[e] == u'.' && IsDigit09(line[e + 1])) return TRunWord::Refused;
    keywordId = kNoKeyword;
    run.Last = TScannedToken{p, e, TTokenKind::Number};
  } else {
    return TRunWord::None;
  }
  p = e;
  return TRunWord::Word;
}

// The part of line from from up to to (a scanned run's close), without the
// blanks and control characters at either end.
inline StringView ScannedRunView(StringView line, size_t from, size_t to) {
  while (from < to && line[from] <= u' ') ++from;
  while (to > from && line[to - 1] <= u' ') --to;
  return line.substr(from, to - from);
}

// ScannedRunView as a text of its own.
inline String ScannedRunText(StringView line, size_t from, size_t to) { return String(ScannedRunView(line, from, to)); }

}  // namespace qor
