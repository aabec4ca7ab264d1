// The words of token runs a reader scans in place on the current line
// (TScannedRun, PascalModuleExplorer.h): ASCII identifiers and plain decimal
// numbers, read as the Pascal tokenizer reads them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/lex/TokenizerChars.h"
#include "codemodel/pascal/PascalKeywords.h"
#include "codemodel/pascal/PascalModuleExplorer.h"
#include "platform/rtl/text/String.h"

namespace qor {

enum class TRunWord : unsigned char { None, Word, Refused };

// The first letters and lengths of the words of a keyword set: bit n of
// Lengths[l] is set when a word of the set has n characters and starts with
// the l-th letter. A word without its bit is none of the set in any mode,
// and a scan that looks for the set's words only does not look it up.
struct TKeywordLetters {
  uint16_t Lengths[26] = {};
};

constexpr TKeywordLetters KeywordLettersOf(TKeywordSet set) {
  TKeywordLetters letters;
  for (int id = 0; id < kPascalKeywordCount; ++id) {
    if (!set.Contains(id)) continue;
    const char* w = keyword_detail::kKeywordWords[id];
    const int l = w[0] - 'A';
    letters.Lengths[l] = static_cast<uint16_t>(letters.Lengths[l] | (1u << keyword_detail::WordLength(w)));
  }
  return letters;
}

// The block keywords' letters: the words a plain name refuses, and the
// passive loops' first-character table (PascalModuleExplorer.cpp).
inline constexpr TKeywordLetters kBlockKeywordLetters = KeywordLettersOf(TKeywordSet::Range(0, kLastBlockKeyword));

// Whether the identifier [w, w + n) may be a word of the set letters holds.
[[gnu::always_inline]] inline bool MayBeKeywordOf(const TKeywordLetters& letters, const Char* w, size_t n) {
  // '_' folds to no letter; keywords have at most 14 characters.
  const unsigned l = static_cast<unsigned>((w[0] | 0x20) - u'a');
  return l < 26 && n < 16 && ((letters.Lengths[l] >> n) & 1u) != 0;
}

// The ASCII identifier that starts at p (an identifier start): its end, and
// keywordId its LookupDirectiveKeyword id under mode; npos when a character
// above 127 follows it (the tokenizer reads a longer name then; a scanned
// run refuses such names, letters included). With letters, a reader that
// needs only the ids of a set's words gets kNoKeyword, without a look-up,
// for a word that MayBeKeywordOf turns away.
[[gnu::always_inline]] inline size_t ScanAsciiIdent(StringView line, size_t p, TDelphiLanguageMode mode, int& keywordId,
                                                    const TKeywordLetters* letters = nullptr) {
  const size_t e = lex_detail::SkipAsciiIdChars(line.data(), p + 1, line.size());
  if (e == lex_detail::npos) return e;
  if (letters != nullptr && !MayBeKeywordOf(*letters, line.data() + p, e - p)) {
    keywordId = kNoKeyword;
  } else {
    keywordId = LookupDirectiveKeyword(line.substr(p, e - p), mode);
  }
  return e;
}

// Makes the identifier [start, end) of the line the run's last token and
// last identifier.
inline void AddRunIdent(TScannedRun& run, size_t start, size_t end) {
  run.Last = TScannedToken{start, end, TTokenKind::Identifier};
  run.Ident[0] = run.Ident[1];
  run.Ident[1] = run.Last;
  ++run.Idents;
}

// At p (a character that is no blank): None when no identifier or digit
// starts there. Otherwise the word is scanned: Refused for what the
// tokenizer would read otherwise (a non-ASCII letter, "12ab", "1e5", "1.5"
// as one number), else Word with p after it, the word as the run's last
// token (and last identifier), and keywordId its LookupDirectiveKeyword id
// under mode (kNoKeyword for numbers; letters as for ScanAsciiIdent).
[[gnu::always_inline]] inline TRunWord ScanRunWord(StringView line, size_t& p, TScannedRun& run,
                                                   TDelphiLanguageMode mode, int& keywordId,
                                                   const TKeywordLetters* letters = nullptr) {
  using lex_detail::IsDigit09;
  using lex_detail::IsIdChar;
  using lex_detail::IsIdStart;
  const size_t n = line.size();
  const Char c = line[p];
  if (c >= 128) return TRunWord::Refused;
  size_t e = p + 1;
  if (IsIdStart(c)) {
    e = ScanAsciiIdent(line, p, mode, keywordId, letters);
    if (e == lex_detail::npos) return TRunWord::Refused;
    AddRunIdent(run, p, e);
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
