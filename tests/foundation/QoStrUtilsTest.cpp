/*
 * Tests the string, line-list, path and UTF-8 helpers, mostly with tables whose rows hold an input
 * and the result expected for it. The loops stream the row's input into the failure message, so a
 * broken row can be found without a debugger. Line-list tests fill a list, run a routine that
 * edits it in place and compare all lines, with the next step often building on the result of the
 * last. The path tests work in temporary folders and assume slash-separated paths. Positions need
 * care: text columns start at 1, while line indexes start at 0.
 */
#include "foundation/core/QoStrUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// Converts to narrow text, which the test streams can print.
std::string U8(const String& s) { return ToUtf8(s); }

// Builds a list from lines.
void Fill(TStrings& list, std::initializer_list<const Char*> lines) {
  // Clears first, so a test can refill the same list for its next case.
  list.Clear();
  for (const Char* line : lines) list.Add(line);
}

std::vector<String> Lines(const TStrings& list) { return list.ToVector(); }

// ---- debug-log hook

TEST(QoStrUtilsDebugHook, InstalledHookRunsAndEmptyRestoresDoNothing) {
  int calls = 0;
  SetDebugLogHook([&calls] { ++calls; });
  CallDebugLogHook();
  CallDebugLogHook();
  EXPECT_EQ(calls, 2);
  // An empty hook uninstalls the old one, and a call then does nothing instead of failing.
  SetDebugLogHook(nullptr);
  CallDebugLogHook();
  EXPECT_EQ(calls, 2);
}

TEST(QoStrUtilsDebugHook, HookMayReplaceItselfAndConcurrentCallsAreSafe) {
  std::atomic<int> calls{0};
  // The hook empties the slot during the first call, so the second call finds nothing to run and
  // the count stays at 1.
  SetDebugLogHook([&calls] {
    ++calls;
    SetDebugLogHook(nullptr);  // no deadlock: the hook runs outside the slot's lock
  });
  CallDebugLogHook();
  CallDebugLogHook();
  EXPECT_EQ(calls.load(), 1);

  // Threads replace the hook while others call it: every call runs exactly
  // one installed hook (each a counting one, so the slot is never empty).
  // A hook replaced during its call must stay alive until it returns (the
  // sanitizer builds see a use after free).
  constexpr int kCallers = 2;
  constexpr int kCalls = 2000;
  std::atomic<int> counted{0};
  auto makeHook = [&counted] {
    auto owned = std::make_shared<std::atomic<int>>(0);  // freed with the last copy of the hook
    // Each hook shares ownership of its own heap counter and touches it when run. If the slot
    // freed a replaced hook too early, that access would hit released memory.
    return [&counted, owned] {
      ++*owned;
      ++counted;
    };
  };
  // A hook must be in place before the threads start, or an early caller could find the slot empty
  // and the final count would fall short.
  SetDebugLogHook(makeHook());
  std::vector<std::thread> threads;
  for (int t = 0; t < 2 + kCallers; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        // Threads 0 and 1 replace the hook and the other two call it, so 2 * 2000 = 4000 runs are
        // expected.
        if (t < 2) {
          SetDebugLogHook(makeHook());
        } else {
          CallDebugLogHook();
        }
      }
    });
  }
  // Wait for the threads before reading the total, as calls may still be running until then.
  for (auto& th : threads) th.join();
  EXPECT_EQ(counted.load(), kCallers * kCalls);
  // The installed hook refers to the local counter, so it must be removed before this test
  // returns.
  SetDebugLogHook(nullptr);
  CallDebugLogHook();
  EXPECT_EQ(counted.load(), kCallers * kCalls);
}

// ---- numbers and text tests

TEST(QoStrUtilsNumbers, MaxMinCompare) {
  EXPECT_EQ(MaxIntOf({3, -7, 12, 5}), 12);
  EXPECT_EQ(MaxIntOf({-7}), -7);
  // An empty span is not an error: it gives the smallest int, the neutral start value of a
  // maximum.
  EXPECT_EQ(MaxIntOf(std::span<const int>()), INT_MIN);
  EXPECT_EQ(MinInt(3, -2), -2);
  EXPECT_EQ(CompareInt(INT_MIN, INT_MAX), -1);  // no overflow of a subtraction
  EXPECT_EQ(CompareInt(INT_MAX, INT_MIN), 1);
  EXPECT_EQ(CompareInt(4, 4), 0);
}

TEST(QoStrUtilsText, CharacterAndTextTests) {
  EXPECT_TRUE(IsBlankText(u""));
  // The length is passed because the text ends in a zero character, at which a constructor taking
  // only a pointer would stop. Blank means the space character and those below it.
  EXPECT_TRUE(IsBlankText(String(u" \t\r\n\0", 5)));
  EXPECT_FALSE(IsBlankText(u"  !"));
  EXPECT_FALSE(IsBlankText(u"\u00A0"));  // above the blank, though white in Unicode

  // Letters outside ASCII count as identifier characters; the dash and the middle dot in the next
  // line do not.
  for (Char c : String(u"09_azAZ\u00E9\u0416\u4E2D")) EXPECT_TRUE(IsIdentChar(c)) << int(c);
  for (Char c : String(u" .$#-\u2013\u00B7")) EXPECT_FALSE(IsIdentChar(c)) << int(c);

  EXPECT_TRUE(HasCasePrefix(u"F", u"FName"));
  EXPECT_TRUE(HasCasePrefix(u"btn", u"btnOK"));
  EXPECT_TRUE(HasCasePrefix(u"F", u"F\u00C9t\u00E9"));  // Unicode upper case
  // The prefix must be followed by an upper-case letter. A lower-case letter, an underscore or the
  // end of the name fails, and so does an empty prefix.
  EXPECT_FALSE(HasCasePrefix(u"F", u"Fname"));
  EXPECT_FALSE(HasCasePrefix(u"F", u"F"));
  EXPECT_FALSE(HasCasePrefix(u"", u"Name"));
  EXPECT_FALSE(HasCasePrefix(u"f", u"FName"));  // the prefix compares case-sensitively
  EXPECT_FALSE(HasCasePrefix(u"F", u"F_Name"));

  // Positions start at 1 and the first match wins, which leaves 0 free to mean not found.
  EXPECT_EQ(CharPosIn(u'c', u"abcabc"), 3);
  EXPECT_EQ(CharPosIn(u'x', u"abc"), 0);
  EXPECT_EQ(CharPosIn(u'a', u""), 0);
}

// Only a CR directly followed by LF counts as a proper break. In "a\r\r\nb" the first CR stands
// alone, and in "a\r\n\nb" the second LF does, so both rows are true.
TEST(QoStrUtilsText, HasNonCrLfLineBreak) {
  struct Case {
    String text;
    bool expected;
  } cases[] = {
      {u"", false},        {u"a\r\nb", false},   {u"a\r\nb\r\n", false}, {u"a\nb", true},
      {u"a\rb", true},     {u"a\r", true},       {u"\n", true},          {u"a\r\n\nb", true},
      {u"a\r\r\nb", true}, {u"\r\n\r\n", false}, {u"plain", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HasNonCrLfLineBreak(c.text), c.expected) << U8(c.text);
}

// ---- booleans

TEST(QoStrUtilsBoolean, WordsAndErrors) {
  // Case is ignored, but the words must match exactly otherwise: there is no trimming, and -1 is
  // accepted while +1 and 2 are not.
  for (const Char* w : {u"1", u"True", u"yes", u"YES", u"ja", u"t", u"-1"}) EXPECT_TRUE(StrToBoolean(w)) << U8(w);
  for (const Char* w : {u"0", u"false", u"No", u"nee", u"NEE", u"f"}) EXPECT_FALSE(StrToBoolean(w)) << U8(w);
  for (const Char* w : {u"2", u"", u" true", u"nein", u"on", u"+1"}) {
    try {
      StrToBoolean(w);
      ADD_FAILURE() << "no error for " << U8(w);
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), String(w) + u" is not a valid Boolean value");
    }
  }
  EXPECT_EQ(BoolToText(true), u"True");
  EXPECT_EQ(BoolToText(false), u"False");
  // The texts written must be among the words read, so that a stored value comes back unchanged.
  EXPECT_TRUE(StrToBoolean(BoolToText(true)));
  EXPECT_FALSE(StrToBoolean(BoolToText(false)));
}

// ---- Pascal literals

TEST(QoStrUtilsPascalLiteral, DecodingTable) {
  // Decoding runs over quoted parts and # codes and stops at the first other character, which is
  // no error: 'a'b' gives a. Input that starts with neither comes back unchanged. Only an unclosed
  // quote fails, and the text then holds what was decoded so far: in 'x'#13' the last quote opens
  // a part that never ends, leaving x and CR.
  struct Case {
    String literal;
    bool ok;
    String text;
  } cases[] = {
      {u"'It''s'#13#10'ok'", true, u"It's\r\nok"},
      {u"'a'#$41", true, u"aA"},
      {u"'a'#$0D#$0A'b'", true, u"a\r\nb"},
      {u"#$ff#$FFFF", true, u"\u00FF\uFFFF"},
      {u"#$10041", true, u"A"},  // hexadecimal codes wrap to 16 bits as well
      {u"#65601", true, u"A"},   // 65601 = 65536 + 65
      {u"#65", true, u"A"},
      {u"#0065'x'", true, u"Ax"},
      {u"#99999999999999999999", true, u"\uFFFF"},  // (10^20 - 1) mod 65536, no overflow on the way
      {u"'abc", false, u"abc"},
      {u"'ab''", false, u"ab'"},
      {u"'ab\ncd'", false, u"ab"},
      {u"'ab\rcd'", false, u"ab"},
      {u"'x'#13'", false, u"x\r"},
      {u"abc", true, u"abc"},
      {u" 'abc'", true, u" 'abc'"},
      {u"", true, u""},
      {u"''", true, u""},
      {u"''''", true, u"'"},
      {u"'a' + 'b'", true, u"a"},
      {u"'a'b'", true, u"a"},
      {u"#", true, String(1, u'\0')},
      {u"#'a'", true, String(u"\0a", 2)},
      {u"#$", true, String(1, u'\0')},  // "#$" without a digit: character 0, then the end
      {u"#$'a'", true, String(1, u'\0')},
      {u"#$G", true, String(1, u'\0')},
      {u"'\u00E9\u20AC'#$20AC", true, u"\u00E9\u20AC\u20AC"},
      {u"'a'^M", true, u"a"},
  };
  for (const auto& c : cases) {
    // The old text shows that the output is overwritten in each case, also on failure and when the
    // result is empty.
    String text = u"old";
    EXPECT_EQ(TryPascalStrToStr(c.literal, text), c.ok) << U8(c.literal);
    EXPECT_EQ(text, c.text) << U8(c.literal);
  }
}

TEST(QoStrUtilsPascalLiteral, PascalStrToStrRaisesOnUnterminated) {
  EXPECT_EQ(PascalStrToStr(u"'It''s'#13#10'ok'"), u"It's\r\nok");
  try {
    PascalStrToStr(u"'abc");
    FAIL() << "no exception";
  } catch (const EConvertError&) {
    FAIL() << "should be the general exception class";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.ClassName(), "Exception");
    EXPECT_EQ(e.Message(), u"Invalid string constant");
  }
}

// ---- escapes

TEST(QoStrUtilsEscape, EscapeLineBreaksTable) {
  // A backslash is doubled and each line break becomes \N, whatever its kind. CR LF is matched as
  // a pair first, so it yields one \N, while LF CR yields two.
  struct Case {
    String in, out;
  } cases[] = {
      {u"a\\b\r\nc", u"a\\\\b\\Nc"},
      {u"a\rb", u"a\\Nb"},
      {u"a\nb", u"a\\Nb"},
      {u"\n\r", u"\\N\\N"},  // LF CR is two breaks
      {u"\r\n\r\n", u"\\N\\N"},
      {u"\r\r\n", u"\\N\\N"},
      {u"\\N", u"\\\\N"},
      {u"", u""},
      {u"\\", u"\\\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeLineBreaks(c.in), c.out) << U8(c.in);
    // No input character yields more than two output characters, so twice the input length is a
    // sufficient buffer size.
    EXPECT_LE(EscapeLineBreaks(c.in).size(), 2 * c.in.size());
  }
}

// The escape does not record which kind of break it replaced, so the way back writes CR LF for all
// of them. CR LF, LF, CR in a row returns as three CR LF pairs.
TEST(QoStrUtilsEscape, RoundTripNormalisesBreaksToCrLf) {
  struct Case {
    String in, back;
  } cases[] = {
      {u"a\\b\r\nc", u"a\\b\r\nc"},   {u"lone\rcr", u"lone\r\ncr"},   {u"lone\nlf", u"lone\r\nlf"},
      {u"\\\\\r\n\\", u"\\\\\r\n\\"}, {u"\\N\\L", u"\\N\\L"},  // escaped escapes come back literally
      {u"x\\\ny", u"x\\\r\ny"},       {u"\r\n\n\r", u"\r\n\r\n\r\n"}, {u"end\\", u"end\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnescapeLineBreaks(EscapeLineBreaks(c.in)), c.back) << U8(c.in);
}

// Read from left to right, \N becomes CR LF, \L vanishes, and before other characters only the
// backslash goes. A doubled backslash is used up as a pair, so the N behind it is plain text.
// Vertical tabs are dropped, escaped or not, and a single backslash at the end stays.
TEST(QoStrUtilsEscape, UnescapeLineBreaksTable) {
  struct Case {
    String in, out;
  } cases[] = {
      {u"x\\Ly", u"xy"},     {u"\\q", u"q"},       {u"\\\\", u"\\"}, {u"a\\", u"a\\"},
      {u"a\\Nb", u"a\r\nb"}, {u"a\vb\v", u"ab"},   {u"\\\v", u""},   {u"\\n", u"n"},
      {u"\\\\N", u"\\N"},    {u"\\L\\N", u"\r\n"}, {u"", u""},       {u"\\", u"\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnescapeLineBreaks(c.in), c.out) << U8(c.in);
}

// A break of each kind becomes \n, and CR LF gives just one. Both quote characters and the
// backslash are escaped, the zero character becomes \0, and characters outside ASCII pass through.
TEST(QoStrUtilsEscape, CEscapeString) {
  struct Case {
    String in, out;
  } cases[] = {
      {String(u"a\0b", 3), u"a\\0b"},
      {u"\t\n", u"\\t\\n"},
      {u"x\r\ny", u"x\\ny"},
      {u"x\ry\n\r", u"x\\ny\\n\\n"},
      {u"say \"hi\" it's C:\\", u"say \\\"hi\\\" it\\'s C:\\\\"},
      {u"\u20AC", u"\u20AC"},
  };
  for (const auto& c : cases) EXPECT_EQ(CEscapeString(c.in), c.out) << U8(c.in);
}

// ---- identifiers

TEST(QoStrUtilsWords, WordAtPos) {
  // The position goes in and out: on success it becomes the start of the word, counted from 1. The
  // search goes backwards first, so column 6 of "a.bcd(e)", the bracket, finds bcd at 3. Column
  // 100 is clamped to 8 and from there finds e at 7.
  struct Case {
    String text;
    int pos;
    bool found;
    String word;
    int newPos;
  } cases[] = {
      {u"  foo  ", 7, true, u"foo", 3},
      {u"  foo  ", 1, true, u"foo", 3},  // nothing before: search forwards
      {u"  foo  ", 4, true, u"foo", 3},
      {u"a.bcd(e)", 5, true, u"bcd", 3},
      {u"a.bcd(e)", 6, true, u"bcd", 3},  // just after the word: searched backwards
      {u"a.bcd(e)", 100, true, u"e", 7},  // clamped to the end
      {u"a.bcd(e)", -5, true, u"a", 1},   // clamped to 1
      {u"x_1\u00E9z", 2, true, u"x_1\u00E9z", 1},
      {u"   ", 2, false, u"", 2},
      {u"", 1, false, u"", 1},
  };
  for (const auto& c : cases) {
    int pos = c.pos;
    String word = u"untouched";
    EXPECT_EQ(WordAtPos(c.text, pos, word), c.found) << U8(c.text) << " @" << c.pos;
    if (c.found) {
      EXPECT_EQ(word, c.word) << U8(c.text) << " @" << c.pos;
      EXPECT_EQ(pos, c.newPos) << U8(c.text) << " @" << c.pos;
    } else {
      // When no word is found, the caller's word and position must both stay as they were.
      EXPECT_EQ(word, u"untouched");
      EXPECT_EQ(pos, c.pos);
    }
  }
}

// Removes the leading run of a to z. A name of lower-case letters alone ends up empty, and a digit
// ends the run just as an upper-case letter does.
TEST(QoStrUtilsWords, StripLowerCasePrefix) {
  EXPECT_EQ(StripLowerCasePrefix(u"btnOK"), u"OK");
  EXPECT_EQ(StripLowerCasePrefix(u"lower"), u"");
  EXPECT_EQ(StripLowerCasePrefix(u"Upper"), u"Upper");
  EXPECT_EQ(StripLowerCasePrefix(u"\u00E9tat"), u"\u00E9tat");  // only a..z
  EXPECT_EQ(StripLowerCasePrefix(u"ed1Name"), u"1Name");
}

// ---- leading white space

TEST(QoStrUtilsLeading, ScanLeadingWhiteSpace) {
  // The start values of -1 cannot be results, so they show that both outputs are set.
  int tabs = -1, first = -1;
  ScanLeadingWhiteSpace(u"\t \tx\ty", tabs, first);
  EXPECT_EQ(tabs, 2);
  // This is an index from 0, past tab, blank, tab. The later tab behind the x is not counted. For
  // a line of white space alone the index equals the length.
  EXPECT_EQ(first, 3);
  ScanLeadingWhiteSpace(u" \t ", tabs, first);
  EXPECT_EQ(tabs, 1);
  EXPECT_EQ(first, 3);
  ScanLeadingWhiteSpace(u"", tabs, first);
  EXPECT_EQ(tabs, 0);
  EXPECT_EQ(first, 0);
}

TEST(QoStrUtilsLeading, ExpandCompressIndentTable) {
  // A tab advances to the next multiple of the width. In the row with width 8, the first tab
  // reaches column 8, two blanks reach 10 and the second tab reaches 16. Compressing turns 16
  // columns into two tabs, and 6 columns at width 4 into one tab and two blanks.
  struct Case {
    String in;
    int width;
    String expanded, compressed;
    int indent;
  } cases[] = {
      {u" \tx", 4, u"    x", u"\tx", 4},
      {u" \tx\ty", 4, u"    x\ty", u"\tx\ty", 4},  // a tab after the text is left alone
      {u"      x", 4, u"      x", u"\t  x", 6},
      {u"\t  \tx", 8, u"                x", u"\t\tx", 16},
      {u"   \t  x", 4, u"      x", u"\t  x", 6},
      {u"\t\f x", 4, u"      x", u"\t  x", 6},  // other white characters become one blank
      {u"\f x", 4, u"\f x", u"\f x", 0},        // no tab: unchanged
      {u"  \t", 4, u"    ", u"\t", 4},          // an all-blank line counts whole
      {u"     ", 4, u"     ", u"\t ", 5},
      {u"x", 4, u"x", u"x", 0},
      {u"", 4, u"", u"", 0},
      {u"\tx", 1, u" x", u"\tx", 1},
      {u"\tx", 0, u" x", u"\tx", 1},  // width below 1 counts as 1
      {u"\t\u20AC", 3, u"   \u20AC", u"\t\u20AC", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExpandLeadingTabs(c.in, c.width), c.expanded) << U8(c.in) << " w" << c.width;
    EXPECT_EQ(CompressLeadingSpaces(c.in, c.width), c.compressed) << U8(c.in) << " w" << c.width;
    EXPECT_EQ(IndentWidth(c.in, c.width), c.indent) << U8(c.in) << " w" << c.width;
    // The flag chooses the direction, true for tabs and false for blanks, so the same row checks
    // both.
    EXPECT_EQ(ConvertLeadingWhiteSpace(c.in, c.width, true), c.compressed);
    EXPECT_EQ(ConvertLeadingWhiteSpace(c.in, c.width, false), c.expanded);
  }
}

// ---- line lists

// Counts the outermost update brackets of a list.
class CountingList : public TStringList {
 public:
  int brackets = 0;

 protected:
  void SetUpdateState(bool updating) override {
    // The base class must still run, as this override only adds the count. Only the opening call
    // is counted, so one pair gives 1.
    TStringList::SetUpdateState(updating);
    if (updating) ++brackets;
  }
};

TEST(QoStrUtilsLines, IndentLineRange) {
  CountingList lines;
  Fill(lines, {u"a", u"", u"\tb", u"c"});
  // The end index 99 is cut to the last line. The empty line gets no blanks, which would only be
  // trailing white space.
  IndentLineRange(lines, 1, 99, 2);
  EXPECT_EQ(Lines(lines), (std::vector<String>{u"a", u"", u"  \tb", u"  c"}));
  // Filling the list opens no bracket, so the single one comes from the indenting: the whole range
  // is one update.
  EXPECT_EQ(lines.brackets, 1);
  IndentLines(lines, 0);
  EXPECT_EQ(Lines(lines), (std::vector<String>{u"a", u"", u"  \tb", u"  c"}));
  // A negative amount is refused before a line is touched, as the unchanged lines below confirm.
  EXPECT_THROW(IndentLines(lines, -1), EInvalidOperation);
  EXPECT_THROW(IndentLineRange(lines, 0, 0, -3), EInvalidOperation);
  EXPECT_EQ(Lines(lines), (std::vector<String>{u"a", u"", u"  \tb", u"  c"}));
  IndentLineRange(lines, 5, 9, 1);  // outside: nothing
  EXPECT_EQ(lines.Count(), 4);
}

TEST(QoStrUtilsLines, UnindentLineRange) {
  CountingList lines;
  Fill(lines, {u" one", u"none", u"\ttab", u"\t\tkeep", u"   ", u"  \tx\ty"});
  // Removes up to 2 columns at tab width 4. The leading tabs are expanded first: two tabs are 8
  // columns and leave 6 blanks. " one" has a single blank to lose, and the tab after the x in the
  // last line is kept.
  UnindentLines(lines, 2, 4);
  EXPECT_EQ(Lines(lines), (std::vector<String>{u"one", u"none", u"  tab", u"      keep", u" ", u"  x\ty"}));
  EXPECT_EQ(lines.brackets, 1);

  // A line from which nothing is removed keeps its tabs.
  Fill(lines, {u"x", u"\ty"});
  UnindentLineRange(lines, 0, 0, 4, 3);
  EXPECT_EQ(Lines(lines), (std::vector<String>{u"x", u"\ty"}));
  UnindentLineRange(lines, 0, 1, 8, 0);
  EXPECT_EQ(Lines(lines), (std::vector<String>{u"x", u"\ty"}));
  EXPECT_THROW(UnindentLines(lines, -1, 4), EInvalidOperation);
  EXPECT_EQ(Lines(lines), (std::vector<String>{u"x", u"\ty"}));
}

TEST(QoStrUtilsLines, MinIndentAndRemoveCommonIndent) {
  TStringList lines;
  Fill(lines, {u"    a", u"", u"  \t", u"\tb", u"      c"});
  // Blank lines do not count, otherwise the empty one would force the result to 0. At width 4 the
  // tab equals the four blanks of the first line; at width 8 those four blanks are the minimum.
  EXPECT_EQ(MinIndentOfLines(lines, 4), 4);
  EXPECT_EQ(MinIndentOfLines(lines, 8), 4);
  EXPECT_EQ(MinIndentOfLines(lines, 1), 1);  // a tab is one column
  EXPECT_EQ(MinIndentOfLineRange(lines, 4, 4, 4), 6);
  EXPECT_EQ(MinIndentOfText(u"  \r\n\t\r\n", 4), 0);  // only blank lines
  // The three lines are split at LF and at CR and have 3, 2 and 1 blanks, so the result is 1.
  EXPECT_EQ(MinIndentOfText(u"   x\n  y\r z", 4), 1);

  // Takes 4 columns off each line, so the six blanks before c become two and the white-space line
  // becomes empty.
  RemoveCommonIndent(lines, 4);
  EXPECT_EQ(Lines(lines), (std::vector<String>{u"a", u"", u"", u"b", u"  c"}));

  // The final break of the input is kept. The next case has none and gets none, although its LF is
  // rewritten as CR LF.
  EXPECT_EQ(RemoveCommonIndentText(u"    if x then\r\n      y;\r\n", 4), u"if x then\r\n  y;\r\n");
  EXPECT_EQ(RemoveCommonIndentText(u"\tif x then\n\t\ty;", 2), u"if x then\r\n  y;");
  EXPECT_EQ(RemoveCommonIndentText(u"", 4), u"");
}

TEST(QoStrUtilsLines, TrimsAndDuplicates) {
  TStringList lines;
  Fill(lines, {u"", u" \t", u"a ", u"", u" b\t", u"  ", u""});
  // Blank lines are removed from both ends only; the empty line between the texts stays until
  // TrimLinesDropEmpty below.
  TrimBlankLinesAtEnds(lines);
  EXPECT_EQ(Lines(lines), (std::vector<String>{u"a ", u"", u" b\t"}));
  TrimRightLines(lines);
  EXPECT_EQ(Lines(lines), (std::vector<String>{u"a", u"", u" b"}));
  TrimLinesDropEmpty(lines);
  EXPECT_EQ(Lines(lines), (std::vector<String>{u"a", u"b"}));
  Fill(lines, {u"  ", u""});
  TrimBlankLinesAtEnds(lines);
  EXPECT_EQ(lines.Count(), 0);

  TObject tag;
  // Repetitions are found without regard to case, for accented letters as well. The first spelling
  // of each line stays and the order is kept.
  Fill(lines, {u"Foo", u"bar", u"FOO", u"\u00C9t\u00E9", u"Bar", u"\u00E9T\u00C9", u"baz"});
  lines.SetObjects(1, &tag);
  RemoveDuplicateLines(lines);
  EXPECT_EQ(Lines(lines), (std::vector<String>{u"Foo", u"bar", u"\u00C9t\u00E9", u"baz"}));
  EXPECT_EQ(lines.Objects(1), &tag);  // the first occurrence stays with its object
}

TEST(QoStrUtilsLines, ConvertAndJoin) {
  TStringList lines;
  Fill(lines, {u"\tx", u"        y", u"z"});
  ConvertLinesLeadingWhiteSpace(lines, 4, false);
  EXPECT_EQ(Lines(lines), (std::vector<String>{u"    x", u"        y", u"z"}));
  ConvertLinesLeadingWhiteSpace(lines, 4, true);
  // At width 4 the eight blanks become two tabs. The tab that was expanded before is restored.
  EXPECT_EQ(Lines(lines), (std::vector<String>{u"\tx", u"\t\ty", u"z"}));

  Fill(lines, {u" a ", u"b", u"  c"});
  EXPECT_EQ(JoinLines(lines, u", ", false), u" a , b,   c");
  // With the flag set, each line is trimmed before joining; the separator itself is added as
  // given.
  EXPECT_EQ(JoinLines(lines, u", ", true), u"a, b, c");
  lines.Clear();
  EXPECT_EQ(JoinLines(lines, u", ", true), u"");
}

TEST(QoStrUtilsLines, ExtractLineRange) {
  TStringList lines;
  Fill(lines, {u"begin  foo(1);  ", u"  bar;", u"", u"  baz; qux;", u"end"});
  // Columns start at 1 and the end column is not included: in the first row f stands at 8 and the
  // semicolon at 14, so foo(1) remains. The seven blanks in front keep the text at its old column.
  // In the row 1,7,3,3 both end parts are blank and dropped, but the empty line between them is
  // kept.
  struct Case {
    int startLine, startCol, endCol, endLine;
    std::vector<String> expected;
  } cases[] = {
      {0, 8, 14, 0, {u"       foo(1)"}},  // one line, cut before column 14
      {0, 8, 99, 0, {u"       foo(1);"}},
      {0, 8, 6, 3, {u"       foo(1);", u"  bar;", u"", u"  baz"}},  // inner lines unchanged, blank kept
      {0, 1, 0, 2, {u"begin  foo(1);", u"  bar;"}},                 // EndCol 0: nothing of the last line
      {1, 7, 3, 3, {u""}},                                          // blank end parts are dropped
      {3, 1, 1, 3, {}},
      {4, 1, 2, 9, {u"end"}},  // lines outside are skipped
      {-3, 1, 3, 1, {u"begin  foo(1);  "}},
      {7, 1, 3, 9, {}},
  };
  for (const auto& c : cases) {
    TStringList target;
    // A line already in the target must survive, as the routine appends.
    target.Add(u"kept");
    ExtractLineRange(lines, c.startLine, c.startCol, target, c.endCol, c.endLine);
    std::vector<String> expected{u"kept"};
    for (const auto& e : c.expected) expected.push_back(e);
    EXPECT_EQ(Lines(target), expected) << c.startLine << "," << c.startCol << " .. " << c.endLine << "," << c.endCol;
  }
}

TEST(QoStrUtilsLines, SetDelimitedTextWith) {
  TStringList list;
  list.Add(u"old");
  SetDelimitedTextWith(list, u';', u"a;\"b;c\";d e");
  EXPECT_EQ(list.Delimiter(), u';');
  // Quotes protect the separator in "b;c". A blank outside quotes separates too, so "d e" becomes
  // two items. The old content is gone and the new separator stays set on the list.
  EXPECT_EQ(Lines(list), (std::vector<String>{u"a", u"b;c", u"d", u"e"}));
}

// An object that records its destruction.
struct Tracked : TObject {
  // Points to a counter of the test, which must outlive the object.
  int* deaths;
  explicit Tracked(int* d) : deaths(d) {}
  ~Tracked() override { ++*deaths; }
};

TEST(QoStrUtilsLines, PointerLists) {
  int a = 1, b = 2, c = 3;
  TList list;
  for (void* p : {static_cast<void*>(&a), static_cast<void*>(&b), static_cast<void*>(&a), static_cast<void*>(&c),
                  static_cast<void*>(&b), static_cast<void*>(nullptr), static_cast<void*>(nullptr)}) {
    list.Add(p);
  }
  RemoveDuplicatePointers(list);
  // The first occurrence of each pointer stays, in the old order. Null is treated like any other
  // value, so one null remains.
  EXPECT_EQ(list.Items(), (std::vector<void*>{&a, &b, &c, nullptr}));

  TList copy;
  copy.Add(&c);
  // The target's former content is replaced, not added to.
  CopyPointerList(list, copy);
  EXPECT_EQ(copy.Items(), list.Items());
  EXPECT_GE(copy.Capacity(), list.Capacity());
  CopyPointerList(copy, copy);  // onto itself: unchanged
  EXPECT_EQ(copy.Items(), list.Items());

  // An owning object list keeps the object whose repetition is removed.
  int deaths = 0;
  {
    TObjectList objects;
    auto* one = new Tracked(&deaths);
    auto* two = new Tracked(&deaths);
    objects.Add(one);
    objects.Add(two);
    objects.Add(one);
    RemoveDuplicatePointers(objects);
    // The third entry repeats an object that the list still holds at index 0. Freeing it on
    // removal would leave that entry dangling.
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(objects.Count(), 2);
    EXPECT_TRUE(objects.OwnsObjects());
  }
  // The list is destroyed at the end of the block and frees each of the two objects once.
  EXPECT_EQ(deaths, 2);
}

// ---- paths, folders and files

TEST(QoStrUtilsPaths, NamesAndJoins) {
  EXPECT_EQ(ExtractFileNameNoExt(u"/src/Unit1.pas"), u"Unit1");
  // Only the last extension goes, and a dot in a folder name is not taken for one.
  EXPECT_EQ(ExtractFileNameNoExt(u"/src/archive.tar.gz"), u"archive.tar");
  EXPECT_EQ(ExtractFileNameNoExt(u"/my.dir/noext"), u"noext");
  EXPECT_EQ(ExtractFileNameNoExt(u"plain"), u"plain");

  // An empty path stays empty, since a lone slash would turn it into the root folder.
  EXPECT_EQ(AddBackslashIfNotEmpty(u""), u"");
  EXPECT_EQ(AddBackslashIfNotEmpty(u"/a"), u"/a/");
  EXPECT_EQ(AddBackslashIfNotEmpty(u"/a/"), u"/a/");

  EXPECT_TRUE(IsAbsolutePath(u"/usr"));
  EXPECT_FALSE(IsAbsolutePath(u"usr/lib"));
  EXPECT_FALSE(IsAbsolutePath(u"c:file"));  // ':' is an ordinary character here
  EXPECT_FALSE(IsAbsolutePath(u""));

  EXPECT_EQ(MakeAbsolutePath(u"/base", u"sub/f.pas"), u"/base/sub/f.pas");
  EXPECT_EQ(MakeAbsolutePath(u"/base/", u"f.pas"), u"/base/f.pas");
  EXPECT_EQ(MakeAbsolutePath(u"/base", u"/abs/f.pas"), u"/abs/f.pas");
  // A base that is not absolute cannot make the result absolute, so the file name comes back
  // unchanged.
  EXPECT_EQ(MakeAbsolutePath(u"rel", u"f.pas"), u"f.pas");
}

TEST(QoStrUtilsPaths, FileTestsAndCopy) {
  test::TempDir dir;
  const String file = dir.FileU("f.txt");
  // The length is given because the content holds a zero byte. Together with the byte FF it shows
  // that copying does not treat the file as text.
  test::WriteBytes(dir.File("f.txt"), std::string("abc\0\xff", 5));
  EXPECT_TRUE(DirExists(dir.PathU()));
  // The two tests exclude each other: a file is no folder, and below a folder is no file.
  EXPECT_FALSE(DirExists(file));
  EXPECT_FALSE(DirExists(dir.FileU("missing")));
  EXPECT_TRUE(FileExistsSilent(file));
  EXPECT_FALSE(FileExistsSilent(dir.PathU()));
  EXPECT_FALSE(FileExistsSilent(dir.FileU("missing")));

  CopyFileByStreams(file, dir.FileU("copy.txt"));
  EXPECT_EQ(test::ReadBytes(dir.File("copy.txt")), std::string("abc\0\xff", 5));

  // A failed copy leaves an existing target as it was.
  test::WriteBytes(dir.File("target.txt"), "precious");
  EXPECT_THROW(CopyFileByStreams(dir.FileU("missing"), dir.FileU("target.txt")), Exception);
  EXPECT_EQ(test::ReadBytes(dir.File("target.txt")), "precious");
}

TEST(QoStrUtilsPaths, GetTrueCasePath) {
  test::TempDir dir;
  // Both files differ only in case, so this test needs a file system that tells them apart.
  ASSERT_TRUE(ForceDirectories(dir.FileU("Src/SubDir")));
  test::WriteBytes(dir.File("Src/SubDir/MyUnit.pas"), "x");
  test::WriteBytes(dir.File("Src/SubDir/myunit.PAS"), "y");  // same name but for case
  const String root = dir.PathU();

  EXPECT_EQ(GetTrueCasePath(root + u"/src/subdir/MYUNIT.pas"), root + u"/Src/SubDir/MyUnit.pas");
  EXPECT_EQ(GetTrueCasePath(root + u"/src/subdir/myunit.PAS"), root + u"/Src/SubDir/myunit.PAS");  // exact wins
  // The closing slash is kept, and so is the "." part in the next case.
  EXPECT_EQ(GetTrueCasePath(root + u"/SRC/SUBDIR/"), root + u"/Src/SubDir/");
  EXPECT_EQ(GetTrueCasePath(root + u"/src/./subdir"), root + u"/Src/./SubDir");
  // A path that does not exist is the input in upper case, the folders
  // that exist included.
  EXPECT_EQ(GetTrueCasePath(root + u"/src/Missing/file.pas"), AnsiUpperCase(root + u"/src/Missing/file.pas"));
  EXPECT_EQ(GetTrueCasePath(root + u"/src/subdir/new.pas"), AnsiUpperCase(root + u"/src/subdir/new.pas"));
  // A file cannot serve as a folder, so a path through one counts as missing.
  EXPECT_EQ(GetTrueCasePath(root + u"/src/subdir/MyUnit.pas/x"), AnsiUpperCase(root + u"/src/subdir/MyUnit.pas/x"));
  EXPECT_EQ(GetTrueCasePath(u""), u"");
}

TEST(QoStrUtilsPaths, KnownFoldersAndVersionDirs) {
  // The test main points XDG_CONFIG_HOME and XDG_DATA_HOME at a temporary folder.
  const String roaming = FromUtf8(std::getenv("XDG_CONFIG_HOME"));
  const String local = FromUtf8(std::getenv("XDG_DATA_HOME"));
  EXPECT_EQ(GetAppDataDir(), roaming);
  EXPECT_EQ(GetLocalAppDataDir(), local);
  // The folders are joined in order, and the version is written as major, dot, minor without
  // padding.
  EXPECT_EQ(AppDataVersionDir(u"Acme", u"Qor", 19, 2), roaming + u"/Acme/Qor/19.2");
  EXPECT_EQ(LocalAppDataVersionDir(u"Acme", u"Qor", 1, 0), local + u"/Acme/Qor/1.0");

  const String module = GetModuleFileNameStr();
  ASSERT_FALSE(module.empty());
  EXPECT_TRUE(FileExists(module));
  EXPECT_EQ(GetModuleDir().back(), u'/');
  // The folder ends in a slash, so adding the file name gives the full path again without a
  // separator.
  EXPECT_EQ(GetModuleDir() + ExtractFileName(module), module);
}

TEST(QoStrUtilsPaths, ShellExecuteErrorText) {
  EXPECT_EQ(ShellExecuteErrorText(2), u"The specified file was not found.");
  EXPECT_EQ(ShellExecuteErrorText(26), u"Sharing error");
  EXPECT_EQ(ShellExecuteErrorText(32), u"The specified dynamic-link library was not found.");
  EXPECT_EQ(ShellExecuteErrorText(1), u"Unknown error");
  EXPECT_EQ(ShellExecuteErrorText(-1), u"Unknown error");
  int known = 0;
  // Adds 1 for each code with a text of its own. The total catches an entry that was lost or added
  // without this test being updated.
  for (int code = 0; code <= 40; ++code) known += ShellExecuteErrorText(code) != u"Unknown error";
  EXPECT_EQ(known, 13);
}

// ---- UTF-8

TEST(QoStrUtilsUtf8, NextUtf8CharSteps) {
  // The lead byte sets the length, but a step ends early at the terminating zero. Bytes that
  // cannot lead a character, such as 80 and FF, count as one. Some literals are split because a
  // hex escape swallows all hex digits after it, and A, B and a are such digits.
  struct Case {
    std::string bytes;
    std::vector<int> steps;  // offsets visited from 0 until the terminating zero
  } cases[] = {
      {"ab", {1, 2}},
      {"\xC3\xA9x", {2, 3}},
      {"\xE2\x82\xAC!", {3, 4}},
      {"\xF0\x9F\x98\x80z", {4, 5}},
      {"\xC3", {1}},  // truncated: stops at the zero
      {"\xE2\x82", {2}},
      {"\xE2", {1}},
      {"\xE2"
       "A"
       "B",
       {2, 3}},  // second byte not a continuation byte: two bytes
      {"\xF0\x9F", {2}},
      {"\xF8\x88\x80\x80\x80"
       "a",
       {5, 6}},
      {"\xFC\x84\x80\x80\x80\x80", {6}},
      {"\xFF", {1}},
      {"\x80x", {1, 2}},
  };
  for (const auto& c : cases) {
    const char* base = c.bytes.c_str();
    const char* p = base;
    std::vector<int> visited;
    while (*p) {
      const char* q = NextUtf8Char(p);
      // Each step has to move forward, or this loop would never end. ASSERT stops the test before
      // a bad pointer is read.
      ASSERT_GT(q, p);
      ASSERT_LE(q, base + c.bytes.size());  // never past the terminating zero
      visited.push_back(static_cast<int>(q - base));
      p = q;
    }
    EXPECT_EQ(visited, c.steps) << c.bytes;
    // At the terminating zero the pointer must stay where it is.
    EXPECT_EQ(NextUtf8Char(p), p);
  }
  EXPECT_EQ(NextUtf8Char(nullptr), nullptr);
}

// Counts the 16-bit units a character takes in a String: 2 for a valid four-byte sequence, which
// becomes a surrogate pair, and 1 for a shorter or malformed one. The terminating zero and null
// give 0.
TEST(QoStrUtilsUtf8, CharUnits) {
  EXPECT_EQ(Utf8CharUnits("a"), 1);
  EXPECT_EQ(Utf8CharUnits("\xC3\xA9"), 1);
  EXPECT_EQ(Utf8CharUnits("\xE2\x82\xAC"), 1);
  EXPECT_EQ(Utf8CharUnits("\xF0\x9F\x98\x80"), 2);
  EXPECT_EQ(Utf8CharUnits("\xF4\x8F\xBF\xBF"), 2);  // U+10FFFF
  EXPECT_EQ(Utf8CharUnits("\xF4\x90\x80\x80"), 1);  // above U+10FFFF
  EXPECT_EQ(Utf8CharUnits("\xF0\x8F\xBF\xBF"), 1);  // overlong
  EXPECT_EQ(Utf8CharUnits("\xF0\x9F\x98"), 1);      // truncated
  EXPECT_EQ(Utf8CharUnits(""), 0);
  EXPECT_EQ(Utf8CharUnits(nullptr), 0);
}

TEST(QoStrUtilsUtf8, ColumnsAgreeWithTheStringOfTheLine) {
  // For valid UTF-8 lines, the String column of every character start must index
  // the same character in FromUtf8(line), also after characters outside the BMP.
  const std::string lines[] = {
      "plain ascii",
      "x := '\xF0\x9F\x98\x80' + '\xC3\xA9t\xC3\xA9'; // \xE2\x82\xAC",
      "\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x98\x82"
      "abc",
      "\xE4\xB8\xAD\xE6\x96\x87 \xF0\x90\x8D\x88 end",
  };
  for (const std::string& line : lines) {
    const String text = FromUtf8(line);
    size_t charIndex = 0;  // index into text of the character starting at byte b
    // Walks the line by bytes and by String index side by side. In the second line the four-byte
    // character starts at column 7 in both counts. The quote after it is at byte column 11 but
    // String column 9, as the character takes 4 bytes and 2 units.
    for (size_t b = 0; b < line.size();) {
      const int col = Utf8ColumnToStringColumn(line.c_str(), static_cast<int>(b) + 1);
      EXPECT_EQ(col, static_cast<int>(charIndex) + 1) << line << " byte " << b;
      EXPECT_EQ(StringColumnToUtf8Column(line.c_str(), col), static_cast<int>(b) + 1) << line;
      const size_t next = static_cast<size_t>(NextUtf8Char(line.c_str() + b) - line.c_str());
      charIndex += static_cast<size_t>(Utf8CharUnits(line.c_str() + b));
      // a byte inside the character maps to its column
      for (size_t inner = b + 1; inner < next; ++inner) {
        EXPECT_EQ(Utf8ColumnToStringColumn(line.c_str(), static_cast<int>(inner) + 1), col);
      }
      b = next;
    }
    // The units added up must equal the length of the converted line, which ties both counts to
    // FromUtf8.
    EXPECT_EQ(charIndex, text.size()) << line;
    const int endCol = static_cast<int>(text.size()) + 1;
    EXPECT_EQ(Utf8ColumnToStringColumn(line.c_str(), static_cast<int>(line.size()) + 1), endCol);
    // virtual columns past the end map one to one
    EXPECT_EQ(Utf8ColumnToStringColumn(line.c_str(), static_cast<int>(line.size()) + 4), endCol + 3);
    EXPECT_EQ(StringColumnToUtf8Column(line.c_str(), endCol + 3), static_cast<int>(line.size()) + 4);
  }
  // A column inside a surrogate pair maps to the lead's byte.
  EXPECT_EQ(StringColumnToUtf8Column("a\xF0\x9F\x98\x80z", 3), 2);
  // The z follows one byte and a four-byte character, so it is at byte column 6; in the String it
  // follows three units, at column 4.
  EXPECT_EQ(StringColumnToUtf8Column("a\xF0\x9F\x98\x80z", 4), 6);
  // Columns below 1 are raised to 1 in both directions.
  EXPECT_EQ(Utf8ColumnToStringColumn("abc", 0), 1);
  EXPECT_EQ(StringColumnToUtf8Column("abc", -2), 1);
}

}  // namespace
}  // namespace qor
