/*
 * Turns a text into the list of words to check, and turns option sets into comma-separated names
 * and back. The parser makes one forward pass: quoted lines, markup, separators and dotted
 * abbreviations are stepped over first, then a run of letters and digits is collected and filtered
 * by the options. The start and length of the last word kept are carried along so that an
 * immediate repeat can be marked; whatever is skipped clears them. The option names come from a
 * single table indexed by the enumeration value.
 */
#include "tools/spell/SpellWordParser.h"

#include <algorithm>

#include "platform/rtl/text/Unicode.h"

namespace qor {

namespace {

struct TOptionText {
  const Char* name;
  const Char* caption;
};

// Rows stand in the order of TSpellOption, because the enumeration value is the index. A row too
// few would still compile and leave null pointers at the end.
constexpr TOptionText kOptionTexts[kSpellOptionCount] = {
    {u"LiveSpelling", u"Check spelling as you type"},
    {u"Upcase", u"Ignore words in UPPERCASE"},
    {u"Numbers", u"Ignore words containing numbers"},
    {u"HTML", u"Ignore HTML tags"},
    {u"Quoted", u"Ignore quoted lines"},
    {u"Abbreviations", u"Ignore abbreviations (e.g.)"},
    {u"Repeated", u"Report repeated words"},
    {u"DualCaps", u"Report DUal capitals"},
    {u"User1", kConcatenatedWordsCaption},
};

bool IsApostrophe(Char c) { return c == u'\'' || c == 0x2019; }
bool IsBlank(Char c) { return c == u' ' || c == u'\t'; }
bool IsLineBreak(Char c) { return c == u'\r' || c == u'\n'; }

// The end of an HTML tag starting at pos ('<'), or 0 when it is none.
std::size_t TagEnd(StringView text, std::size_t pos) {
  if (pos + 1 >= text.size()) return 0;
  Char next = text[pos + 1];
  // A '<' before a blank or digit, as in "a < b", is plain text, so the words after it are still
  // checked.
  if (!IsLetter(next) && next != u'/' && next != u'!' && next != u'?') return 0;
  std::size_t gt = text.find(u'>', pos + 1);
  return gt == StringView::npos ? 0 : gt + 1;
}

// The end of an entity starting at pos ('&'), or 0.
std::size_t EntityEnd(StringView text, std::size_t pos) {
  std::size_t p = pos + 1;
  if (p < text.size() && text[p] == u'#') ++p;
  std::size_t first = p;
  while (p < text.size() && p - pos <= 10 && (IsLetterOrDigit(text[p]))) ++p;
  // Rejects "&;" and "&#;", which have nothing between the marks, and a ';' more than 10 units
  // after the '&'. For "&amp;" p stops 4 units after pos and the result is pos + 5.
  if (p == first || p >= text.size() || text[p] != u';' || p - pos > 10) return 0;
  return p + 1;
}

// The end of a dotted abbreviation whose first group is [start, end) and is
// followed by '.', or 0.
std::size_t AbbreviationEnd(StringView text, std::size_t start, std::size_t end) {
  if (end - start > 3) return 0;
  // The caller's run may hold digits or apostrophes, which no abbreviation group may.
  for (std::size_t i = start; i < end; ++i)
    if (!IsLetter(text[i])) return 0;
  int groups = 1;
  std::size_t p = end + 1;  // after the first '.'
  for (;;) {
    // Takes up to four letters, one more than allowed, so that a group that is too long can be
    // told from one of three.
    std::size_t q = p;
    while (q < text.size() && IsLetter(text[q]) && q - p < 4) ++q;
    if (q == p || q - p > 3 || q >= text.size() || text[q] != u'.') break;
    ++groups;
    p = q + 1;
  }
  // "e.g." has end 1: p starts at 2, the group "g" moves it to 4, and two groups are enough. A
  // single group such as "end." is an ordinary word before a full stop.
  if (groups < 2) return 0;
  if (p < text.size() && IsLetterOrDigit(text[p])) return 0;
  return p;
}

bool SameIgnoringCase(StringView a, StringView b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

}  // namespace

String SpellOptionName(TSpellOption option) { return kOptionTexts[static_cast<int>(option)].name; }
String SpellOptionCaption(TSpellOption option) { return kOptionTexts[static_cast<int>(option)].caption; }

String SpellOptionsToText(TSpellOptions options) {
  String out;
  for (int i = 0; i < kSpellOptionCount; ++i) {
    if (!options.Contains(static_cast<TSpellOption>(i))) continue;
    if (!out.empty()) out += u',';
    out += kOptionTexts[i].name;
  }
  return out;
}

TSpellOptions SpellOptionsFromText(StringView text) {
  TSpellOptions options;
  std::size_t start = 0;
  // With <= an empty text or a trailing comma gives one more, empty name, which matches no row;
  // start then passes the size and the loop ends.
  while (start <= text.size()) {
    std::size_t end = text.find(u',', start);
    if (end == StringView::npos) end = text.size();
    StringView name = text.substr(start, end - start);
    while (!name.empty() && IsWhiteSpace(name.front())) name.remove_prefix(1);
    while (!name.empty() && IsWhiteSpace(name.back())) name.remove_suffix(1);
    for (int i = 0; i < kSpellOptionCount; ++i)
      if (SameIgnoringCase(name, kOptionTexts[i].name)) options.Include(static_cast<TSpellOption>(i));
    start = end + 1;
  }
  return options;
}

bool HasDualCapitals(StringView word) {
  if (word.size() < 3 || !IsUpper(word[0]) || !IsUpper(word[1])) return false;
  for (std::size_t i = 2; i < word.size(); ++i)
    if (!IsLower(word[i])) return false;
  return word.substr(2) != u"s";
}

String FixDualCapitals(StringView word) {
  String out(word);
  if (out.size() > 1) out[1] = ToLower(out[1]);
  return out;
}

std::vector<TParsedWord> ParseSpellWords(StringView text, TSpellOptions options, StringView quoteChars) {
  std::vector<TParsedWord> words;
  const bool html = options.Contains(TSpellOption::soHTML);
  const bool quoted = options.Contains(TSpellOption::soQuoted) && !quoteChars.empty();
  const bool abbreviations = options.Contains(TSpellOption::soAbbreviations);
  const bool upcase = options.Contains(TSpellOption::soUpcase);
  const bool numbers = options.Contains(TSpellOption::soNumbers);
  const bool repeated = options.Contains(TSpellOption::soRepeated);

  const std::size_t n = text.size();
  std::size_t pos = 0;
  bool lineStart = true;
  // The word before, while only blanks and line breaks followed it.
  int prevStart = -1, prevLength = 0;
  // A negative prevStart alone marks the chain as broken; prevLength is not read then.
  auto breakChain = [&] { prevStart = -1; };

  while (pos < n) {
    Char c = text[pos];
    // The chain is kept here, so a word repeated across a line break is still found.
    if (IsLineBreak(c)) {
      ++pos;
      lineStart = true;
      continue;
    }
    // The quote test runs once a line and before blanks are skipped, since it looks past the
    // indentation itself.
    if (lineStart) {
      lineStart = false;
      if (quoted) {
        std::size_t q = pos;
        while (q < n && IsBlank(text[q])) ++q;
        if (q < n && quoteChars.find(text[q]) != StringView::npos) {
          while (q < n && !IsLineBreak(text[q])) ++q;
          // Stops at the line break, not after it, so that the main loop sees it and sets
          // lineStart for the next line.
          pos = q;
          breakChain();
          continue;
        }
      }
    }
    if (IsBlank(c)) {
      ++pos;
      continue;
    }
    if (html && (c == u'<' || c == u'&')) {
      std::size_t end = c == u'<' ? TagEnd(text, pos) : EntityEnd(text, pos);
      // Zero means no markup: the '<' or '&' falls through and is treated as a separator below.
      if (end) {
        pos = end;
        breakChain();
        continue;
      }
    }
    if (!IsLetterOrDigit(c)) {
      ++pos;
      breakChain();
      continue;
    }

    const std::size_t start = pos;
    bool hasLetter = false, hasDigit = false, hasLower = false;
    while (pos < n) {
      Char ch = text[pos];
      if (IsLetterOrDigit(ch)) {
        if (IsLetter(ch)) {
          hasLetter = true;
          if (IsLower(ch)) hasLower = true;
        } else {
          hasDigit = true;
        }
        ++pos;
      } else if (IsApostrophe(ch) && pos + 1 < n && IsLetter(text[pos - 1]) && IsLetter(text[pos + 1])) {
        ++pos;
      } else {
        break;
      }
    }
    // Must come before the filters and look at the run's end: only here is pos known to stand on
    // the dot. The whole abbreviation is then consumed, last dot included.
    if (abbreviations && pos < n && text[pos] == u'.') {
      if (std::size_t end = AbbreviationEnd(text, start, pos)) {
        pos = end;
        breakChain();
        continue;
      }
    }
    // A word dropped here also breaks the chain, so "the HTML the" with soUpcase gives no repeat.
    if (!hasLetter || (numbers && hasDigit) || (upcase && !hasLower)) {
      breakChain();
      continue;
    }
    TParsedWord w{static_cast<int>(start), static_cast<int>(pos - start), false};
    // In "the the" the second word starts at 4 and is compared with the three units at 0. A marked
    // word becomes the word before in its turn, so a third "the" is marked too.
    if (repeated && prevStart >= 0 &&
        SameIgnoringCase(text.substr(start, pos - start),
                         text.substr(static_cast<std::size_t>(prevStart), static_cast<std::size_t>(prevLength))))
      w.repeated = true;
    words.push_back(w);
    prevStart = w.start;
    prevLength = w.length;
  }
  return words;
}

}  // namespace qor
