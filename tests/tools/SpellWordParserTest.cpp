/*
 * Table-driven checks of how ParseSpellWords cuts a text into words under different TSpellOption
 * sets, with checks of the dual-capital helpers and of the text form of an option set at the end.
 * A table row goes through RunCases to Words, which turns the parser's start and length pairs back
 * into strings, so a wrong offset shows up as a wrong word. The tests share no state.
 */
#include "tools/spell/SpellWordParser.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/text/String.h"

namespace qor {
namespace {

using O = TSpellOption;

// The words of text as strings, a repeated word marked with a leading '+'.
std::vector<String> Words(StringView text, TSpellOptions options, StringView quotes = u">") {
  std::vector<String> out;
  for (const TParsedWord& w : ParseSpellWords(text, options, quotes)) {
    String word(text.substr(static_cast<std::size_t>(w.start), static_cast<std::size_t>(w.length)));
    // The mark lets one list of strings check both the word and its repeated flag.
    out.push_back(w.repeated ? u"+" + word : word);
  }
  return out;
}

// Empty braces for options mean that none is set, so two rows with the same text show what an
// option takes away.
struct Case {
  const Char* text;
  TSpellOptions options;
  std::vector<String> words;
};

void RunCases(const std::vector<Case>& cases) {
  // The rows of a table share one source line, so the text is printed to tell which row failed. An
  // EXPECT lets the later rows still run.
  for (const Case& c : cases) EXPECT_EQ(Words(c.text, c.options), c.words) << ToUtf8(c.text);
}

// An apostrophe, straight or curly, belongs to a word only between letters: don't stays whole,
// users' loses its last character. Digits alone are no word, so 42 and 3.14 vanish, while 0x1F
// holds letters and stays.
TEST(SpellWordParserTest, WordsAndSeparators) {
  RunCases({
      {u"", {}, {}},
      {u"Hello, world!", {}, {u"Hello", u"world"}},
      {u"don't stop Pascal’s 'quoted' users'", {}, {u"don't", u"stop", u"Pascal’s", u"quoted", u"users"}},
      {u"my_value SysUtils.FindFirst well-known", {}, {u"my", u"value", u"SysUtils", u"FindFirst", u"well", u"known"}},
      {u"42 3.14 0x1F 64bit Int64", {}, {u"0x1F", u"64bit", u"Int64"}},
      {u"naïve café Ärger", {}, {u"naïve", u"café", u"Ärger"}},
      {u"line\r\nbreaks\rand\ttabs", {}, {u"line", u"breaks", u"and", u"tabs"}},
  });
}

TEST(SpellWordParserTest, UpperCaseAndDigitsOptions) {
  RunCases({
      {u"Use HTML and MAX_PATH in I/O", {}, {u"Use", u"HTML", u"and", u"MAX", u"PATH", u"in", u"I", u"O"}},
      {u"Use HTML and MAX_PATH in I/O", {O::soUpcase}, {u"Use", u"and", u"in"}},
      {u"Int64 UTF8 x64 64 plain", {}, {u"Int64", u"UTF8", u"x64", u"plain"}},
      {u"Int64 UTF8 x64 64 plain", {O::soNumbers}, {u"plain"}},
      {u"UTF8 INT", {O::soNumbers, O::soUpcase}, {}},
  });
}

// An entity needs its semicolon to be skipped, and a tag needs its closing bracket; otherwise
// their letters are read as words.
TEST(SpellWordParserTest, HtmlOption) {
  RunCases({
      {u"<summary>Returns the <c>Count</c> &amp; more</summary>",
       {},
       {u"summary", u"Returns", u"the", u"c", u"Count", u"c", u"amp", u"more", u"summary"}},
      {u"<summary>Returns the <c>Count</c> &amp; more</summary>", {O::soHTML}, {u"Returns", u"the", u"Count", u"more"}},
      // A tag may run over lines; a '<' that is no tag is plain text.
      {u"<param name=\"x\"\r\n  kind=\"y\">The x</param>", {O::soHTML}, {u"The", u"x"}},
      {u"if a < b then <br/> &#160; x &nosemicolon y",
       {O::soHTML},
       {u"if", u"a", u"b", u"then", u"x", u"nosemicolon", u"y"}},
      {u"a <b without end", {O::soHTML}, {u"a", u"b", u"without", u"end"}},
      {u"<!-- note --> <?xml?> text", {O::soHTML}, {u"text"}},
  });
}

// The quote mark must be the first non-blank of its line, so "  >> also" is skipped but "not >
// quoted" is read.
TEST(SpellWordParserTest, QuotedLinesOption) {
  RunCases({
      {u"Reply\r\n> quoted teh text\r\n  >> also\r\nmine",
       {},
       {u"Reply", u"quoted", u"teh", u"text", u"also", u"mine"}},
      {u"Reply\r\n> quoted teh text\r\n  >> also\r\nmine", {O::soQuoted}, {u"Reply", u"mine"}},
      {u"> first\nnot > quoted", {O::soQuoted}, {u"not", u"quoted"}},
  });
  // The given marks replace the default one, so here a line starting with '>' is ordinary text.
  EXPECT_EQ(Words(u"| piped\n> kept", {O::soQuoted}, u"|"), (std::vector<String>{u"kept"}));
  // Without marks no line counts as quoted, even with the option on.
  EXPECT_EQ(Words(u"> kept", {O::soQuoted}, u""), (std::vector<String>{u"kept"}));
}

TEST(SpellWordParserTest, AbbreviationsOption) {
  RunCases({
      {u"see e.g. the U.S.A. and Ph.D. etc.",
       {},
       {u"see", u"e", u"g", u"the", u"U", u"S", u"A", u"and", u"Ph", u"D", u"etc"}},
      {u"see e.g. the U.S.A. and Ph.D. etc.", {O::soAbbreviations}, {u"see", u"the", u"and", u"etc"}},
      // Not abbreviations: one group, a group of four letters, a letter right after.
      {u"vs. Unit.pas e.gx Abcd.e.", {O::soAbbreviations}, {u"vs", u"Unit", u"pas", u"e", u"gx", u"Abcd", u"e"}},
  });
}

// Each word is compared with the one just before it, ignoring case, so the third "the" in a row is
// marked as well. Blanks and line breaks keep the chain; the skipped 42 breaks it.
TEST(SpellWordParserTest, RepeatedWordsOption) {
  RunCases({
      {u"the the end", {}, {u"the", u"the", u"end"}},
      {u"the the end", {O::soRepeated}, {u"the", u"+the", u"end"}},
      {u"The\r\n  the THE", {O::soRepeated}, {u"The", u"+the", u"+THE"}},
      // Punctuation and skipped text break the chain.
      {u"that, that. that <b> that", {O::soRepeated, O::soHTML}, {u"that", u"that", u"that", u"that"}},
      {u"is 42 is", {O::soRepeated}, {u"is", u"is"}},
  });
}

// Two capitals followed by small letters make the error. TH has no small letter, TStringList has a
// later capital, and IDs is not reported although it starts like THe.
TEST(SpellWordParserTest, DualCapitals) {
  struct DualCase {
    const Char* word;
    bool dual;
  } cases[] = {{u"THe", true},  {u"MOnday", true}, {u"IDs", false},         {u"The", false},
               {u"THE", false}, {u"TH", false},    {u"TStringList", false}, {u"ÄÖu", true}};
  for (const DualCase& c : cases) EXPECT_EQ(HasDualCapitals(c.word), c.dual) << ToUtf8(c.word);
  EXPECT_EQ(FixDualCapitals(u"THe"), u"The");
  EXPECT_EQ(FixDualCapitals(u"MOnday"), u"Monday");
}

TEST(SpellWordParserTest, OptionNamesRoundTrip) {
  EXPECT_EQ(SpellOptionsToText(kDefaultSpellOptions), u"LiveSpelling,HTML,Abbreviations,Repeated,DualCaps,User1");
  EXPECT_EQ(SpellOptionsFromText(SpellOptionsToText(kAvailableSpellOptions)), kAvailableSpellOptions);
  // Names are read ignoring case and surrounding blanks; unknown and empty entries are dropped
  // without an error.
  EXPECT_EQ(SpellOptionsFromText(u" html , upcase,Unknown,,"), (TSpellOptions{O::soHTML, O::soUpcase}));
  EXPECT_EQ(SpellOptionsFromText(u""), TSpellOptions{});
  EXPECT_EQ(SpellOptionCaption(O::soUser1), u"Allow concatenated WordsLikeThis");
}

}  // namespace
}  // namespace qor
