/*
 * Covers splitting text into words with TWordScanner, its interface IWordScanner, and the
 * SplitFields and JoinFields helpers. A scan uses the separators, the AllowEmpty switch and the
 * quote character set beforehand, and records where each word lies; the accessors then return
 * words or joined ranges of the last text scanned. Settings changed later leave the recorded words
 * alone until the next scan, so the tests configure first and scan second.
 */
#include "foundation/core/WordScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

std::vector<String> Words(const TWordScanner& scanner) {
  std::vector<String> words;
  for (int i = 0; i < scanner.GetCount(); ++i) words.push_back(scanner.GetWord(i));
  return words;
}

// Brackets make empty words visible in a failure message: a, empty, b prints as [a][][b].
std::string Show(const std::vector<String>& words) {
  std::string r;
  for (const auto& w : words) r += "[" + ToUtf8(w) + "]";
  return r;
}

struct ScanCase {
  const char* name;
  String text;
  String separators;  // empty: the default set #0..' '
  bool allowEmpty;
  // 0 means that no character quotes, so a '"' is then part of the word.
  Char quote;
  std::vector<String> words;
};

// With AllowEmpty each separator ends a word, so "a,," gives a and two empty words, while empty
// text gives none at all. A quote counts only at the start of a word, and an unclosed one runs to
// the end of the text. A closing quote ends its word and takes one following separator with it:
// "ab",,c gives ab, one empty word and c. Text directly after the closing quote starts a new word.
TEST(WordScanner, ScanTable) {
  const ScanCase cases[] = {
      {"blanks around and between", u"   one \t  two  ", u"", false, u'"', {u"one", u"two"}},
      {"blanks with AllowEmpty", u" one   two ", u"", true, u'"', {u"", u"one", u"", u"", u"two", u""}},
      {"a,,b", u"a,,b", u",", true, u'"', {u"a", u"", u"b"}},
      {"a,", u"a,", u",", true, u'"', {u"a", u""}},
      {",a", u",a", u",", true, u'"', {u"", u"a"}},
      {"lone comma", u",", u",", true, u'"', {u"", u""}},
      {"a,,", u"a,,", u",", true, u'"', {u"a", u"", u""}},
      {"a,,b without AllowEmpty", u"a,,b", u",", false, u'"', {u"a", u"b"}},
      {"empty text", u"", u",", true, u'"', {}},
      {"quoted words", u"say \"hello world\" now", u"", false, u'"', {u"say", u"hello world", u"now"}},
      {"unterminated quote", u"say \"hello world now", u"", false, u'"', {u"say", u"hello world now"}},
      {"text right after a closing quote", u"\"ab\"cd", u"", false, u'"', {u"ab", u"cd"}},
      {"closing quote then separators", u"\"ab\",,c", u",", true, u'"', {u"ab", u"", u"c"}},
      {"quoted with trailing separator", u"\"ab\",", u",", true, u'"', {u"ab", u""}},
      {"quoted separator", u"\"a,b\",c", u",", true, u'"', {u"a,b", u"c"}},
      {"two quotes are an empty word", u"x,\"\",y", u",", true, u'"', {u"x", u"", u"y"}},
      {"two quotes without AllowEmpty", u"x \"\" y", u"", false, u'"', {u"x", u"y"}},
      {"two quotes then text", u"\"\"z", u",", true, u'"', {u"", u"z"}},
      {"quote inside a word is ordinary", u"ab\"cd ef\"", u"", false, u'"', {u"ab\"cd", u"ef\""}},
      {"no quote character", u"\"a b\"", u"", false, 0, {u"\"a", u"b\""}},
      {"other quote character", u"'a b' c", u"", false, u'\'', {u"a b", u"c"}},
      {"characters above 255 never separate", u"a\u2028b\u00A0c", u"\u2028\u00A0", false, u'"', {u"a\u2028b", u"c"}},
  };
  for (const auto& c : cases) {
    // A new scanner for each row keeps one row's separators from reaching the next, as rows with
    // the default set do not call SetSeparators.
    TWordScanner scanner;
    if (!c.separators.empty()) scanner.SetSeparators(MakeCharSet(c.separators));
    scanner.SetAllowEmpty(c.allowEmpty);
    scanner.SetQuoteChar(c.quote);
    EXPECT_EQ(scanner.Scan(c.text), static_cast<int>(c.words.size())) << c.name;
    EXPECT_EQ(Words(scanner), c.words) << c.name << ": " << Show(Words(scanner));
    EXPECT_EQ(scanner.GetText(), c.text);
  }
}

TEST(WordScanner, WordAccessAndRanges) {
  TWordScanner scanner;
  scanner.Scan(u"alpha \" beta \" gamma");
  ASSERT_EQ(scanner.GetCount(), 3);
  EXPECT_EQ(scanner.GetFirst(), u"alpha");
  EXPECT_EQ(scanner.GetLast(), u"gamma");
  EXPECT_EQ(scanner.GetWord(1), u" beta ");
  EXPECT_EQ(scanner.GetWordRange(0, 2, u"|", false), u"alpha| beta |gamma");
  // The last argument trims each word before joining, so the blanks kept by the quotes around beta
  // disappear.
  EXPECT_EQ(scanner.GetWordRange(0, 2, u"|", true), u"alpha|beta|gamma");
  EXPECT_EQ(scanner.GetWordRange(1, 1, u", ", true), u"beta");
  EXPECT_EQ(scanner.GetWordRange(2, 1, u",", false), u"");  // last before first

  // Indexes out of range read as empty text, never out of bounds.
  EXPECT_EQ(scanner.GetWord(3), u"");
  EXPECT_EQ(scanner.GetWord(-1), u"");
  EXPECT_EQ(scanner.GetWord(1 << 30), u"");
  // A range with either end outside the words gives empty text as a whole; it is not cut down to
  // the words that exist.
  EXPECT_EQ(scanner.GetWordRange(0, 3, u",", false), u"");
  EXPECT_EQ(scanner.GetWordRange(-1, 1, u",", false), u"");
  EXPECT_EQ(scanner.GetWordRange(-5, 100, u",", true), u"");

  // A rescan with fewer words forgets the old ones.
  scanner.Scan(u"only");
  EXPECT_EQ(scanner.GetCount(), 1);
  EXPECT_EQ(scanner.GetWord(1), u"");
  EXPECT_EQ(scanner.GetLast(), u"only");
  scanner.Scan(u"");
  EXPECT_EQ(scanner.GetFirst(), u"");
  EXPECT_EQ(scanner.GetLast(), u"");
  // There is no word 0 after scanning empty text, yet the call must still return an entry, one of
  // length 0.
  EXPECT_EQ(scanner.WordIndex(0).Length, 0);
}

TEST(WordScanner, WordIndexPositions) {
  TWordScanner scanner;
  scanner.Scan(u" ab \"cd\"");
  ASSERT_EQ(scanner.GetCount(), 2);
  EXPECT_EQ(scanner.WordIndex(0).Start, 2);  // 1-based
  EXPECT_EQ(scanner.WordIndex(0).Length, 2);
  // The opening quote is character 5, so the word starts at 6, and neither quote counts towards
  // its length of 2.
  EXPECT_EQ(scanner.WordIndex(1).Start, 6);
  EXPECT_EQ(scanner.WordIndex(1).Length, 2);
}

// Scans a text that grows by one word per round and records the capacity whenever it changes. The
// quarter is rounded down: 76 + 19 = 95, 95 + 23 = 118, 118 + 29 = 147. Reaching the last step
// takes more than 118 words, hence the 120 rounds.
TEST(WordScanner, CapacityGrowthRule) {
  TWordScanner scanner;
  EXPECT_EQ(scanner.Capacity(), 0);
  String text;
  std::vector<int> seen;
  for (int words = 1; words <= 120; ++words) {
    text += u"w ";
    scanner.Scan(text);
    ASSERT_EQ(scanner.GetCount(), words);
    if (seen.empty() || seen.back() != scanner.Capacity()) seen.push_back(scanner.Capacity());
  }
  // +4 up to 8, +16 up to 64, then a quarter.
  EXPECT_EQ(seen, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95, 118, 147}));
  scanner.Scan(u"x");
  EXPECT_EQ(scanner.Capacity(), 147);  // kept across scans
}

TEST(WordScanner, DefaultsAndSettings) {
  TWordScanner scanner;
  EXPECT_FALSE(scanner.AllowEmpty());
  EXPECT_EQ(scanner.QuoteChar(), u'"');
  EXPECT_EQ(scanner.Separators(), DefaultWordSeparators());
  // 33 characters are the codes 0 to 32, so the blank is the last separator and '!' the first
  // character that is not one.
  EXPECT_EQ(DefaultWordSeparators().count(), 33u);
  EXPECT_TRUE(DefaultWordSeparators().test(0));
  EXPECT_TRUE(DefaultWordSeparators().test(' '));
  EXPECT_FALSE(DefaultWordSeparators().test('!'));

  // Settings take effect at the next scan.
  scanner.Scan(u"a;b");
  scanner.SetSeparators(MakeCharSet(u";"));
  // Still 1: the words were recorded before ';' became a separator.
  EXPECT_EQ(scanner.GetCount(), 1);
  scanner.Scan(u"a;b");
  EXPECT_EQ(scanner.GetCount(), 2);
}

TEST(WordScanner, InterfaceForwards) {
  std::shared_ptr<IWordScanner> scanner = NewWordScanner();
  scanner->SetSeparators(MakeCharSet(u","));
  scanner->SetAllowEmpty(true);
  scanner->SetQuoteChar(u'\'');
  // No separate scan call follows, so the settings have to be in place before the text is set.
  scanner->SetText(u"'x,y',,z");
  EXPECT_TRUE(scanner->GetAllowEmpty());
  EXPECT_EQ(scanner->GetQuoteChar(), u'\'');
  EXPECT_EQ(scanner->GetSeparators(), MakeCharSet(u","));
  EXPECT_EQ(scanner->GetText(), u"'x,y',,z");
  ASSERT_EQ(scanner->GetCount(), 3);
  EXPECT_EQ(scanner->GetFirst(), u"x,y");
  EXPECT_EQ(scanner->GetWord(1), u"");
  EXPECT_EQ(scanner->GetLast(), u"z");
  // The empty middle word still gets its delimiters, which puts two '+' next to each other.
  EXPECT_EQ(scanner->GetWords(0, 2, u"+", false), u"x,y++z");
  auto* impl = dynamic_cast<TIWordScanner*>(scanner.get());
  // The cast gives null if the factory returned another class, so the test must stop here before
  // using impl.
  ASSERT_NE(impl, nullptr);
  EXPECT_EQ(impl->Scanner().GetCount(), 3);
}

TEST(WordScanner, SplitAndJoinFields) {
  TStringList list;
  list.Add(u"old");
  // The list is replaced, not extended, so "old" must be gone; empty fields are kept.
  SplitFields(u"a;;b", MakeCharSet(u";"), list);
  EXPECT_EQ(list.ToVector(), (std::vector<String>{u"a", u"", u"b"}));
  EXPECT_EQ(JoinFields(list, u';'), u"a;;b");

  // No quote character: quotes stay in the fields.
  SplitFields(u"\"a;b\";c", MakeCharSet(u";"), list);
  EXPECT_EQ(list.ToVector(), (std::vector<String>{u"\"a", u"b\"", u"c"}));

  SplitFields(u"", MakeCharSet(u";"), list);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(JoinFields(list, u';'), u"");

  list.Add(u"");
  // A single empty field is written as two quotes, because an empty result already stands for a
  // list without fields. With two empty fields the separator alone makes the difference.
  EXPECT_EQ(JoinFields(list, u';'), u"\"\"");
  list.Add(u"");
  EXPECT_EQ(JoinFields(list, u';'), u";");

  // Round trips of several shapes.
  for (const String text : {u"x", u"x;y", u";", u";;a;", u"a b;c"}) {
    // ";;a;" splits into four fields, three of them empty, and joins to the same text; in "a b;c"
    // the blank stays inside its field.
    SplitFields(text, MakeCharSet(u";"), list);
    EXPECT_EQ(JoinFields(list, u';'), text) << ToUtf8(text);
  }
}

}  // namespace
}  // namespace qor
