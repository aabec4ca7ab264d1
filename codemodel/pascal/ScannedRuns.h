// The words of token runs a reader scans in place on the current line
// (TScannedRun, PascalModuleExplorer.h): ASCII identifiers and plain decimal
// numbers, read as the Pascal tokenizer reads them.
#pragma once

#include <cstddef>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/lex/TokenizerChars.h"
#include "codemodel/pascal/PascalModuleExplorer.h"
#include "platform/rtl/String.h"

namespace qor {

enum class TRunWord : unsigned char { None, Word, Refused };

// The ASCII identifier that starts at p (an identifier start): its end, and
// keywordId its LookupDirectiveKeyword id under mode; npos when a character
// above 127 follows it (the tokenizer reads a longer name then; a scanned
// run refuses such names, letters included).
[[gnu::always_inline]] inline size_t ScanAsciiIdent(StringView line, size_t p, TDelphiLanguageMode mode,
                                                    int& keywordId) {
  const size_t e = lex_detail::SkipAsciiIdChars(line.data(), p + 1, line.size());
  if (e != lex_detail::npos) keywordId = LookupDirectiveKeyword(line.substr(p, e - p), mode);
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
    e = ScanAsciiIdent(line, p, mode, keywordId);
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
