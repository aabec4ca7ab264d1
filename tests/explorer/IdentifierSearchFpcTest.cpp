// The identifier search on real Free Pascal units, against counts made here
// without the tokenizers: for the most frequent identifiers of each unit,
// the words with non-ASCII letters, the words written with the "&" escape
// and the most frequent number, the searcher's exact plain-text match count
// equals a word-boundary count over the unit's lines; with plain text off it
// equals the same count over the lines with every comment, directive and
// string blanked out, so matches inside them disappear.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "codemodel/lex/Tokenizers.h"
#include "editing/views/EditorInterfaces.h"
#include "explorer/navigation/IdentifierSearch.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"
#include "platform/rtl/text/TextEncoding.h"
#include "platform/rtl/text/Unicode.h"
#include "platform/ui/base/Beep.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

constexpr std::size_t kUnits = 40;

bool IsAsciiDigit(Char c) { return c >= u'0' && c <= u'9'; }
// A word character: a letter of any script, an ASCII digit or "_".
bool IsWordChar(Char c) { return c == u'_' || IsAsciiDigit(c) || IsLetter(c); }
bool IsHexDigit(Char c) { return IsAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// The lines of a text split at CR LF, CR and LF.
std::vector<String> SplitLines(const String& text) {
  std::vector<String> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Char c = text[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

// Occurrences of word on the line standing as a word of their own. A word
// may follow a run of digits (a number written against it, as in "12px");
// a number stands alone when no digit or "." touches it.
int CountWord(const String& line, const String& word) {
  int count = 0;
  const bool number = IsAsciiDigit(word[0]);
  for (std::size_t p = line.find(word); p != String::npos; p = line.find(word, p + 1)) {
    const std::size_t end = p + word.size();
    bool before;
    if (p == 0) {
      before = true;
    } else if (number) {
      before = !IsWordChar(line[p - 1]) && line[p - 1] != u'.';
    } else {
      std::size_t run = p;
      while (run > 0 && IsWordChar(line[run - 1])) --run;
      bool digits = true;
      for (std::size_t i = run; i < p; ++i) digits = digits && IsAsciiDigit(line[i]);
      before = digits;
    }
    bool after;
    if (end == line.size()) {
      after = true;
    } else if (number) {
      after = !IsAsciiDigit(line[end]) && line[end] != u'.';
    } else {
      after = !IsWordChar(line[end]);
    }
    if (before && after) ++count;
  }
  return count;
}

int CountWord(const std::vector<String>& lines, const String& word) {
  int count = 0;
  for (const String& line : lines) count += CountWord(line, word);
  return count;
}

// The lines with Pascal comments ({ }, (* *), //), directives, string
// literals, character codes (#13, #$0D) and hexadecimal numbers ($FF)
// replaced by blanks.
std::vector<String> BlankCommentsAndStrings(std::vector<String> lines) {
  enum { Code, Brace, Block } state = Code;
  for (String& line : lines) {
    std::size_t i = 0;
    auto blank = [&](std::size_t from, std::size_t to) {
      for (std::size_t k = from; k < to && k < line.size(); ++k) line[k] = u' ';
    };
    while (i < line.size()) {
      if (state == Brace) {
        const std::size_t close = line.find(u'}', i);
        const std::size_t to = close == String::npos ? line.size() : close + 1;
        blank(i, to);
        i = to;
        if (close != String::npos) state = Code;
        continue;
      }
      if (state == Block) {
        const std::size_t close = line.find(u"*)", i);
        const std::size_t to = close == String::npos ? line.size() : close + 2;
        blank(i, to);
        i = to;
        if (close != String::npos) state = Code;
        continue;
      }
      const Char c = line[i];
      const Char next = i + 1 < line.size() ? line[i + 1] : Char(0);
      if (c == u'{') {
        state = Brace;
      } else if (c == u'(' && next == u'*') {
        blank(i, i + 2);
        i += 2;
        state = Block;
      } else if (c == u'/' && next == u'/') {
        blank(i, line.size());
        i = line.size();
      } else if (c == u'\'') {
        const std::size_t close = line.find(u'\'', i + 1);
        const std::size_t to = close == String::npos ? line.size() : close + 1;
        blank(i, to);
        i = to;
      } else if (c == u'#' || (c == u'$' && (i == 0 || !IsWordChar(line[i - 1])))) {
        // A character code or a hexadecimal number: "#13", "#$0D", "$FF".
        std::size_t to = i + 1;
        const bool hex = c == u'$' || (to < line.size() && line[to] == u'$');
        if (c == u'#' && hex) ++to;
        while (to < line.size() && (hex ? IsHexDigit(line[to]) : IsAsciiDigit(line[to]))) ++to;
        blank(i, to);
        i = to;
      } else {
        ++i;
      }
    }
  }
  return lines;
}

// The words of the unit as this test sees them, by frequency.
std::map<String, int> WordFrequencies(const std::vector<String>& lines) {
  std::map<String, int> words;
  for (const String& line : lines) {
    std::size_t i = 0;
    while (i < line.size()) {
      if (!IsWordChar(line[i])) {
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < line.size() && IsWordChar(line[end])) ++end;
      ++words[line.substr(i, end - i)];
      i = end;
    }
  }
  return words;
}

bool HasNonAscii(const String& s) {
  return std::any_of(s.begin(), s.end(), [](Char c) { return c > 127; });
}
bool IsAllDigits(const String& s) { return std::all_of(s.begin(), s.end(), IsAsciiDigit); }

// The first identifier written with the "&" escape in the lines, or "".
String EscapedWord(const std::vector<String>& lines) {
  for (const String& line : lines) {
    for (std::size_t p = line.find(u'&'); p != String::npos; p = line.find(u'&', p + 1)) {
      std::size_t end = p + 1;
      while (end < line.size() && IsWordChar(line[end])) ++end;
      if (end > p + 1 && !IsAsciiDigit(line[p + 1]) && (p == 0 || !IsWordChar(line[p - 1])))
        return line.substr(p + 1, end - p - 1);
    }
  }
  return String();
}

// The words to search in one unit (code: its lines without comments and
// strings).
std::vector<String> ChooseWords(const std::vector<String>& lines, const std::vector<String>& code) {
  const std::map<String, int> words = WordFrequencies(lines);
  std::vector<std::pair<int, String>> byCount;
  for (const auto& [word, count] : words) byCount.emplace_back(-count, word);
  std::sort(byCount.begin(), byCount.end());
  std::vector<String> chosen;
  std::set<String> seen;
  auto take = [&](const String& word) {
    if (seen.insert(word).second) chosen.push_back(word);
  };
  int identifiers = 0;
  bool numberTaken = false;
  for (const auto& [negative, word] : byCount) {
    if (IsAllDigits(word)) {
      if (!numberTaken) take(word);
      numberTaken = true;
    } else if (!IsAsciiDigit(word[0]) && identifiers < 6) {
      take(word);
      ++identifiers;
    }
  }
  int nonAscii = 0;
  for (const auto& [word, count] : words) {
    if (HasNonAscii(word) && !IsAsciiDigit(word[0]) && nonAscii++ < 4) take(word);
  }
  if (const String escaped = EscapedWord(code); !escaped.empty()) take(escaped);
  if (const String escaped = EscapedWord(lines); !escaped.empty()) take(escaped);
  return chosen;
}

// The editor of the unit: its lines and a caret.
class TUnitEditor : public TStringsEditorInterface {
 public:
  explicit TUnitEditor(TStrings& lines) : TStringsEditorInterface(lines) {}
  bool GetCursorPos(int& line, int& charIndex) override {
    line = line_;
    charIndex = char_;
    return true;
  }
  void GotoPos(int line, int charIndex) override {
    line_ = line;
    char_ = charIndex;
  }
  int line_ = 0;
  int char_ = 0;
};

// The plain-text match count of the searcher over the unit, with the caret
// on line 1, character 0 (so no pick list and no identifier at a blank
// start of the line is needed: the last identifier is searched).
int SearcherCount(TUnitEditor& editor, const String& word, std::uint8_t language, bool plainText) {
  IdentifierSearchOptions().SetPlainText(plainText);
  TIdentifierSearcher searcher(editor, language);
  TIdentifierSearcherMatches& matches = searcher.Matches();
  matches.Clear();
  matches.SetSearchText(word);
  matches.SetCaseSensitive(true);
  matches.SetLanguage(plainText ? kIdentLanguagePlainText : language);
  return matches.GetCount();
}

TEST(IdentifierSearchFpcTest, ExactCountsEqualWordBoundaryCounts) {
  std::vector<std::string> candidates = test::FpcSampleCandidates();
  if (candidates.empty()) QOR_SKIP_MISSING() << "the Free Pascal sources are not installed (fpc-source)";
  DoneIdentifierSearch();
  const bool escapes = PascalAmpersandEscapes;
  PascalAmpersandEscapes = true;
  IdentifierSearchOptions().SetCaseSensitive(true);
  int words = 0;
  int nonAsciiWords = 0;
  int escapedWords = 0;
  int plainTotal = 0;
  int codeTotal = 0;
  std::size_t units = 0;
  // The first units of the sample, and every later one that writes an
  // identifier with the escape.
  for (const std::string& path : candidates) {
    String text;
    int id = 0;
    if (!TryDecodeText(test::ReadBytes(path), TUnmarkedText::Utf8IfValid, text, id)) continue;
    const std::vector<String> lines = SplitLines(text);
    const std::vector<String> code = BlankCommentsAndStrings(lines);
    if (units >= kUnits && EscapedWord(code).empty()) continue;
    ++units;
    TStringList strings;
    for (const String& line : lines) strings.Add(line);
    TUnitEditor editor(strings);
    const String escapedInCode = EscapedWord(code);
    for (const String& word : ChooseWords(lines, code)) {
      SCOPED_TRACE(path + ": " + ToUtf8(word));
      const int expected = CountWord(lines, word);
      EXPECT_EQ(SearcherCount(editor, word, kIdentLanguagePascal, true), expected);
      ++words;
      if (HasNonAscii(word)) ++nonAsciiWords;
      if (word == escapedInCode) ++escapedWords;
      plainTotal += expected;
      if (IsAllDigits(word)) continue;  // character codes and numbers are Pascal literals of their own
      const int inCode = CountWord(code, word);
      EXPECT_EQ(SearcherCount(editor, word, kIdentLanguagePascal, false), inCode);
      codeTotal += inCode;
    }
  }
  PascalAmpersandEscapes = escapes;
  DoneIdentifierSearch();
  ClearBeepLog();

  EXPECT_GT(units, kUnits);
  EXPECT_GT(words, 200);
  EXPECT_GT(nonAsciiWords, 0) << "no unit of the sample has a word with a non-ASCII letter";
  EXPECT_GT(escapedWords, 0) << "no unit of the sample writes an identifier with the escape";
  EXPECT_LT(codeTotal, plainTotal);
}

// A whole search command on a real unit: stepping forward from the first
// occurrence visits every occurrence in text order, then beeps, then wraps.
TEST(IdentifierSearchFpcTest, SteppingVisitsEveryOccurrenceThenWraps) {
  std::vector<std::string> candidates = test::FpcSampleCandidates();
  if (candidates.empty()) QOR_SKIP_MISSING() << "the Free Pascal sources are not installed (fpc-source)";
  DoneIdentifierSearch();
  ClearBeepLog();
  IdentifierSearchOptions().SetCaseSensitive(true);
  String text;
  int id = 0;
  ASSERT_TRUE(TryDecodeText(test::ReadBytes(candidates.front()), TUnmarkedText::Utf8IfValid, text, id));
  const std::vector<String> lines = SplitLines(text);
  TStringList strings;
  for (const String& line : lines) strings.Add(line);
  TUnitEditor editor(strings);
  const String word = ChooseWords(lines, BlankCommentsAndStrings(lines)).front();
  const int expected = CountWord(lines, word);
  ASSERT_GT(expected, 2);
  // The caret on the first occurrence that stands between two non-word
  // characters.
  bool placed = false;
  for (int l = 0; l < static_cast<int>(lines.size()) && !placed; ++l) {
    const String& line = lines[static_cast<std::size_t>(l)];
    for (std::size_t p = line.find(word); p != String::npos && !placed; p = line.find(word, p + 1)) {
      const std::size_t end = p + word.size();
      if ((p == 0 || !IsWordChar(line[p - 1])) && (end == line.size() || !IsWordChar(line[end]))) {
        editor.GotoPos(l, static_cast<int>(p));
        placed = true;
      }
    }
  }
  ASSERT_TRUE(placed);
  int visited = 1;
  int previousLine = editor.line_;
  int previousChar = editor.char_;
  for (int step = 1; step < expected; ++step) {
    TIdentifierSearcher searcher(editor, kIdentLanguagePascal);
    searcher.Search(true, false);
    ASSERT_EQ(searcher.Index(), step);
    EXPECT_TRUE(editor.line_ > previousLine || (editor.line_ == previousLine && editor.char_ > previousChar));
    EXPECT_EQ(lines[static_cast<std::size_t>(editor.line_)].substr(static_cast<std::size_t>(editor.char_), word.size()),
              word);
    previousLine = editor.line_;
    previousChar = editor.char_;
    ++visited;
  }
  EXPECT_EQ(visited, expected);
  EXPECT_TRUE(BeepLog().empty());
  {
    TIdentifierSearcher searcher(editor, kIdentLanguagePascal);
    searcher.Search(true, false);
    EXPECT_EQ(searcher.Index(), expected - 1);
    EXPECT_EQ(IdentifierSearchBoundary(), 2);
  }
  TIdentifierSearcher searcher(editor, kIdentLanguagePascal);
  searcher.Search(true, false);
  EXPECT_EQ(searcher.Index(), 0);
  EXPECT_EQ(BeepLog().size(), 1u);
  DoneIdentifierSearch();
  ClearBeepLog();
}

}  // namespace
}  // namespace qor
