/*
 * Pins down the text routines of SysUtils: number parsing and formatting, case folding and
 * comparison, trimming, searching, replacing, quoting and file name parts. Most tests walk a table
 * of inputs and expected results, so a new edge case is usually one more row. Where a parser can
 * fail, the same row drives its Try, Def and throwing forms, so the three have to agree on what is
 * valid. Texts are UTF-16 and pass through ToUtf8 only to label failures. The tests share no state
 * and can run in any order.
 */
#include "platform/rtl/system/SysUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "platform/rtl/system/Exceptions.h"

namespace qor {
namespace {

// Reduces a comparison result to -1, 0 or 1, so the tests rely on its sign and not on its
// magnitude.
int Sign(int v) { return (v > 0) - (v < 0); }

// ---- integers ----------------------------------------------------------------

TEST(SysUtilsIntegerText, IntToStrAndHex) {
  EXPECT_EQ(IntToStr(0), u"0");
  EXPECT_EQ(IntToStr(-42), u"-42");
  // The magnitude 9223372036854775808 does not fit in a long long, so a conversion that simply
  // negated the value first would overflow here.
  EXPECT_EQ(IntToStr(LLONG_MIN), u"-9223372036854775808");
  EXPECT_EQ(UIntToStr(ULLONG_MAX), u"18446744073709551615");
  EXPECT_EQ(IntToHex(255, 4), u"00FF");
  EXPECT_EQ(IntToHex(0xABCDEF, 2), u"ABCDEF");  // digits is a minimum
  EXPECT_EQ(IntToHex(0, 0), u"0");
  // An unsigned argument has to keep its 32-bit width: widening it with its sign would print
  // sixteen F digits instead of eight.
  EXPECT_EQ(IntToHex(static_cast<unsigned>(-1), 1), u"FFFFFFFF");
  // A negative digit count means no padding; it neither fails nor shortens the number.
  EXPECT_EQ(IntToHex(~0ull, -3), u"FFFFFFFFFFFFFFFF");
}

// Decimal text has to fit the signed range, while hexadecimal text may fill all 32 bits and is
// reinterpreted: $FFFFFFFF gives -1, but 2147483648 fails. $100000000 needs a 33rd bit and fails
// too.
TEST(SysUtilsIntegerText, StrToIntReadsAsTheValProcedure) {
  struct Case {
    const char16_t* text;
    bool ok;
    int value;
  } cases[] = {
      {u"0", true, 0},
      {u"123", true, 123},
      {u"  -17", true, -17},  // leading blanks allowed
      {u"+5", true, 5},
      {u"007", true, 7},
      {u"$FF", true, 255},
      {u"$ff", true, 255},
      {u"0x1F", true, 31},
      {u"0X1f", true, 31},
      {u"x10", true, 16},
      {u"-$10", true, -16},
      {u"$FFFFFFFF", true, -1},  // hexadecimal may use the sign bit
      {u"$7FFFFFFF", true, INT_MAX},
      {u"2147483647", true, INT_MAX},
      {u"-2147483648", true, INT_MIN},
      {u"2147483648", false, 0},
      {u"-2147483649", false, 0},
      {u"99999999999999999999999", false, 0},
      {u"$100000000", false, 0},
      {u"12 ", false, 0},  // trailing blanks are not
      {u"\t12", false, 0},
      {u"", false, 0},
      {u"   ", false, 0},
      {u"-", false, 0},
      {u"$", false, 0},
      {u"0x", false, 0},
      {u"1.0", false, 0},
      {u"1e3", false, 0},
      {u"12a", false, 0},
      {u"--1", false, 0},
      {u"\uff11", false, 0},  // full-width digit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    // No row expects 12345, so finding it afterwards proves that a failed parse wrote nothing, not
    // even a zero.
    int v = 12345;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
      EXPECT_EQ(StrToInt(c.text), c.value);
    } else {
      EXPECT_EQ(v, 12345);  // untouched on failure
      EXPECT_EQ(StrToIntDef(c.text, -7), -7);
      try {
        // Only an EConvertError is caught. A normal return reaches ADD_FAILURE, and another
        // exception type leaves the test body and fails it.
        StrToInt(c.text);
        ADD_FAILURE() << "no exception";
      } catch (const EConvertError& e) {
        // The message quotes the text as passed in, blanks included, so "12 " is reported with its
        // trailing blank.
        EXPECT_EQ(e.Message(), u"'" + String(c.text) + u"' is not a valid integer value");
      }
    }
  }
}

TEST(SysUtilsIntegerText, StrToInt64Range) {
  EXPECT_EQ(StrToInt64(u"9223372036854775807"), LLONG_MAX);
  EXPECT_EQ(StrToInt64(u"-9223372036854775808"), LLONG_MIN);
  EXPECT_EQ(StrToInt64(u"$FFFFFFFFFFFFFFFF"), -1);
  // Nine hexadecimal digits overflow StrToInt but are an ordinary positive value here; the sign
  // bit comes into play only at sixteen digits.
  EXPECT_EQ(StrToInt64(u"$100000000"), 0x100000000LL);
  EXPECT_EQ(StrToInt64Def(u"9223372036854775808", 3), 3);
  // Seventeen digits need a 65th bit, so the default is returned instead of a value cut down to 64
  // bits.
  EXPECT_EQ(StrToInt64Def(u"$10000000000000000", 3), 3);
  EXPECT_THROW(StrToInt64(u"abc"), EConvertError);
}

// ---- floats --------------------------------------------------------------------

TEST(SysUtilsFloatText, FloatToStrUsesFifteenDigitGeneralFormat) {
  struct Case {
    double value;
    const char16_t* text;
  } cases[] = {
      {0.0, u"0"},
      {-0.0, u"0"},
      {1.0, u"1"},
      {-2.5, u"-2.5"},
      {0.1, u"0.1"},
      {1.5, u"1.5"},
      {0.1 + 0.2, u"0.3"},  // 15 digits, not the shortest round trip
      {1.0 / 3, u"0.333333333333333"},
      {2.0 / 3, u"0.666666666666667"},
      {100.0, u"100"},
      {123.456, u"123.456"},
      {1e14, u"100000000000000"},
      {123456789012345.0, u"123456789012345"},
      {1e15, u"1E15"},
      {1e20, u"1E20"},
      {-1e100, u"-1E100"},
      {1.7976931348623157e308, u"1.79769313486232E308"},
      {0.0001, u"0.0001"},
      {0.00012345, u"0.00012345"},
      {0.00001, u"1E-5"},
      {1.23456789012346E-5, u"1.23456789012346E-5"},
      {9.999999999999999e-5, u"0.0001"},  // rounding moves it into fixed notation
      {5e-324, u"4.94065645841247E-324"},
      {999999999999999.9, u"1E15"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
  EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN()), u"NAN");
  EXPECT_EQ(FloatToStr(std::numeric_limits<double>::infinity()), u"INF");
  EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity()), u"-INF");
}

// Rounding works on the 15-digit decimal text and not on the binary value, which is why 2.675 goes
// up to 2.68. The decimal count is clamped to 0 through 18: -1 acts as 0, and 20 yields 18
// decimals. A result that rounds to zero loses its minus sign.
TEST(SysUtilsFloatText, FloatToStrFRoundsHalfAwayFromZeroOnDecimalDigits) {
  struct Case {
    double value;
    int decimals;
    const char16_t* text;
  } cases[] = {
      {2.675, 2, u"2.68"},  // the double is 2.67499999..., its 15 digits are 2.675
      {0.125, 2, u"0.13"},
      {-0.125, 2, u"-0.13"},
      {2.5, 0, u"3"},
      {0.5, 0, u"1"},
      {0.4, 0, u"0"},
      {9.995, 2, u"10.00"},
      {-0.001, 2, u"0.00"},  // no negative zero
      {1234.5, 1, u"1234.5"},
      {1e17, 2, u"100000000000000000.00"},
      {0.1, 20, u"0.100000000000000000"},  // at most 18 decimals
      {3.7, -1, u"4"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStrF(c.value, c.decimals), c.text) << c.value;
}

// Unlike StrToInt, blanks are accepted on both sides, though a tab is still rejected. Range is
// judged on the whole number: 100000000000000000000e300 is 1e320 and fails although its exponent
// alone would fit, while a result too small for a double reads as zero.
TEST(SysUtilsFloatText, StrToFloatAcceptsThePlatformSyntaxOnly) {
  struct Case {
    const char16_t* text;
    bool ok;
    double value;
  } cases[] = {
      {u"0", true, 0.0},
      {u"1.5", true, 1.5},
      {u"  -2.25  ", true, -2.25},
      {u"+3", true, 3.0},
      {u".5", true, 0.5},
      {u"5.", true, 5.0},
      {u"1e3", true, 1000.0},
      {u"1E+3", true, 1000.0},
      {u"2.5e-2", true, 0.025},
      {u"0.1", true, 0.1},
      {u"1e-400", true, 0.0},  // underflow reads as zero
      {u"0.000000000000000000000000000000000000000000001e-300", true, 0.0},
      {u"1e400", false, 0},
      {u"100000000000000000000e300", false, 0},
      {u"1e99999999999999999999", false, 0},
      {u"", false, 0},
      {u" ", false, 0},
      {u".", false, 0},
      {u"-", false, 0},
      {u"1e", false, 0},
      {u"1e+", false, 0},
      {u"1,5", false, 0},  // '.' is the only decimal separator
      {u"1.2.3", false, 0},
      {u"0x10", false, 0},
      {u"1 000", false, 0},
      {u"\t1", false, 0},
      {u"abc", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    double v = 77;
    // A wrong outcome ends the whole test here, so the rows after it are not checked.
    ASSERT_EQ(TryStrToFloat(c.text, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    } else {
      EXPECT_EQ(v, 77);
      try {
        StrToFloat(c.text);
        ADD_FAILURE() << "no exception";
      } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"'" + String(c.text) + u"' is not a valid floating point value");
      }
    }
  }
  // The special names are read in any of the letter cases tried here, which lets the INF and NAN
  // texts written by FloatToStr be read back.
  EXPECT_TRUE(std::isinf(StrToFloat(u"INF")));
  EXPECT_LT(StrToFloat(u"-inf"), 0);
  EXPECT_TRUE(std::isnan(StrToFloat(u"NaN")));
}

TEST(SysUtilsFloatText, FifteenDigitTextReadsBackClosely) {
  const double values[] = {0.1, 1.0 / 3, 123456.789, 6.02214076e23, 1.602176634e-19, -42.0};
  for (double v : values) {
    double back = StrToFloat(FloatToStr(v));
    // A double can need 17 digits to be restored exactly, so 15-digit text only comes close. The
    // tolerance is relative: for 1/3 the text is off by about 3.3e-16, and 3.3e-15 is allowed.
    // fabs keeps the tolerance positive for -42.
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << v;
  }
}

// ---- case and comparison -----------------------------------------------------

TEST(SysUtilsCaseText, PlainRoutinesFoldAsciiOnly) {
  EXPECT_EQ(UpperCase(u"abc \u00e9\u00df xyz"), u"ABC \u00e9\u00df XYZ");
  EXPECT_EQ(LowerCase(u"ABC \u00c9 XYZ"), u"abc \u00c9 xyz");
  // The capital of U+00FF is U+0178, outside Latin-1, so folding by a fixed offset would not pass.
  EXPECT_EQ(AnsiUpperCase(u"abc \u00e9\u00ff"), u"ABC \u00c9\u0178");
  EXPECT_EQ(AnsiLowerCase(u"ABC \u00c9\u0416"), u"abc \u00e9\u0436");
  EXPECT_TRUE(SameText(u"Hello", u"hELLO"));
  EXPECT_FALSE(SameText(u"\u00e9", u"\u00c9"));
  EXPECT_TRUE(AnsiSameText(u"\u00e9t\u00c9", u"\u00c9T\u00e9"));
  EXPECT_FALSE(SameText(u"abc", u"abcd"));
  EXPECT_FALSE(AnsiSameText(u"abc", u"ab"));
  EXPECT_TRUE(SameStr(u"a", u"a"));
  EXPECT_FALSE(SameStr(u"a", u"A"));
}

// The two case-blind orders fold in opposite directions, which shows for characters between 'Z'
// and 'a'. CompareText sees 'A' (0x41) before '_' (0x5F), while AnsiCompareText matches a fold to
// lower case, with 'a' (0x61) after it. The U+FFFF row needs code units compared as unsigned: a
// difference cut to 16 signed bits would be -2 and turn the order round.
TEST(SysUtilsCaseText, ComparisonsOrderAsThePlatform) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int str, text, ansiText;
  } cases[] = {
      {u"", u"", 0, 0, 0},
      {u"a", u"", 1, 1, 1},
      {u"abc", u"abd", -1, -1, -1},
      {u"abc", u"ABC", 1, 0, 0},
      {u"ab", u"ABC", 1, -1, -1},
      {u"a", u"_", 1, -1, 1},  // CompareText folds to upper case: 'A' < '_'
      {u"Z", u"[", -1, -1, 1},
      {u"\u00e9", u"\u00c9", 1, 1, 0},
      {u"\u00e9", u"f", 1, 1, 1},
      {u"\u03c3", u"\u03a3", 1, 1, 0},
      {u"\uffff", u"\u0001", 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.a) + " vs " + ToUtf8(c.b));
    EXPECT_EQ(Sign(CompareStr(c.a, c.b)), c.str);
    EXPECT_EQ(Sign(AnsiCompareStr(c.a, c.b)), c.str);
    EXPECT_EQ(Sign(CompareText(c.a, c.b)), c.text);
    EXPECT_EQ(Sign(AnsiCompareText(c.a, c.b)), c.ansiText);
    // Swapping the sides swaps the sign.
    EXPECT_EQ(Sign(CompareStr(c.b, c.a)), -c.str);
    EXPECT_EQ(Sign(CompareText(c.b, c.a)), -c.text);
    EXPECT_EQ(Sign(AnsiCompareText(c.b, c.a)), -c.ansiText);
    // Equality has to agree with the matching comparison, so a change to the folding of one must
    // be made in the other.
    EXPECT_EQ(SameText(c.a, c.b), c.text == 0);
    EXPECT_EQ(AnsiSameText(c.a, c.b), c.ansiText == 0);
  }
}

TEST(SysUtilsCaseText, PrefixSuffixAndContainment) {
  EXPECT_TRUE(StartsStr(u"ab", u"abc"));
  EXPECT_FALSE(StartsStr(u"AB", u"abc"));
  EXPECT_TRUE(StartsStr(u"", u""));
  EXPECT_FALSE(StartsStr(u"abcd", u"abc"));
  EXPECT_TRUE(StartsText(u"\u00c9T", u"\u00e9t\u00e9"));
  EXPECT_TRUE(EndsStr(u"bc", u"abc"));
  EXPECT_FALSE(EndsStr(u"abcd", u"bcd"));
  EXPECT_TRUE(EndsText(u"BC", u"abc"));
  EXPECT_FALSE(EndsText(u"xabc", u"abc"));
  // The argument order differs: ContainsText takes the text first and the part second, while the
  // Starts and Ends routines take the part first.
  EXPECT_TRUE(ContainsText(u"Hello World", u"O W"));
  EXPECT_TRUE(ContainsText(u"abc", u""));
  EXPECT_FALSE(ContainsText(u"ab", u"abc"));
}

// ---- trimming, searching, replacing ----------------------------------------

TEST(SysUtilsTrimText, RemovesControlsAndBlanksOnly) {
  // The expected results show that characters up to U+0020 are stripped from the ends, while the
  // blank between a and b stays.
  const String s = u"\t\r\n \x01 a b \x1f\x20";
  EXPECT_EQ(Trim(s), u"a b");
  EXPECT_EQ(TrimLeft(s), u"a b \x1f ");
  EXPECT_EQ(TrimRight(s), u"\t\r\n \x01 a b");
  EXPECT_EQ(Trim(u"\u00a0x\u00a0"), u"\u00a0x\u00a0");  // no-break space is above the blank
  EXPECT_EQ(Trim(u"   "), u"");
  EXPECT_EQ(TrimLeft(u""), u"");
  EXPECT_EQ(TrimRight(u" "), u"");
}

TEST(SysUtilsSearchText, PosAndLastDelimiter) {
  EXPECT_EQ(Pos(u"b", u"abcb"), 2u);
  // Positions count from 1 and 0 means not found. The offset only moves the start of the search;
  // the result still counts from the beginning of the text, hence 4 and not 2.
  EXPECT_EQ(Pos(u"b", u"abcb", 3), 4u);
  EXPECT_EQ(Pos(u"b", u"abcb", 4), 4u);
  EXPECT_EQ(Pos(u"b", u"abcb", 5), 0u);  // past the end
  EXPECT_EQ(Pos(u"b", u"abcb", 0), 0u);
  // An empty pattern is not found, although ContainsText accepts an empty part.
  EXPECT_EQ(Pos(u"", u"abc"), 0u);
  EXPECT_EQ(Pos(u"x", u""), 0u);
  EXPECT_EQ(Pos(u"abcd", u"abc"), 0u);
  EXPECT_EQ(Pos(u"cb", u"abcb"), 3u);
  EXPECT_EQ(PosText(u"CB", u"abcb"), 3u);
  EXPECT_EQ(PosText(u"\u00c9", u"x\u00e9"), 2u);
  EXPECT_EQ(PosText(u"", u"abc"), 0u);
  // The first argument is a set of single characters, not a substring: the last of '/' or '.' is
  // the slash at position 6.
  EXPECT_EQ(LastDelimiter(u"/.", u"a/b.c/d"), 6u);
  EXPECT_EQ(LastDelimiter(u".", u"abc"), 0u);
  EXPECT_EQ(LastDelimiter(u"", u"abc"), 0u);
}

// An index below 1 is moved to 1 without shortening the count, so (-5, 2) still yields two
// characters. The rows with extreme values rule out computing index plus count, which would
// overflow; the count has to be limited by the characters left.
TEST(SysUtilsSearchText, CopyClampsLikeThePlatform) {
  struct Case {
    long long index, count;
    const char16_t* expected;
  } cases[] = {
      {1, 2, u"ab"},
      {2, 100, u"bcde"},
      {0, 2, u"ab"},
      {-5, 2, u"ab"},
      {5, 1, u"e"},
      {6, 1, u""},
      {100, 1, u""},
      {2, 0, u""},
      {2, -1, u""},
      {1, LLONG_MAX, u"abcde"},
      {LLONG_MIN, LLONG_MAX, u"abcde"},
      {LLONG_MAX, LLONG_MAX, u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Copy(u"abcde", c.index, c.count), c.expected) << c.index << "," << c.count;
  }
  EXPECT_EQ(StringOfChar(u'x', 3), u"xxx");
  EXPECT_EQ(StringOfChar(u'x', 0), u"");
  EXPECT_EQ(StringOfChar(u'x', -4), u"");
}

// Without rfReplaceAll only the first match changes. The scan resumes after the matched source
// text and never enters the replacement: "aaaa" matches at offsets 0 and 2, giving "aa", and
// replacing b by bb terminates.
TEST(SysUtilsReplaceText, StringReplaceFlags) {
  struct Case {
    const char16_t* s;
    const char16_t* from;
    const char16_t* to;
    unsigned flags;
    const char16_t* expected;
  } cases[] = {
      {u"aXbXc", u"X", u"--", 0, u"a--bXc"},
      {u"aXbXc", u"X", u"--", rfReplaceAll, u"a--b--c"},
      {u"aXbxc", u"x", u"_", rfReplaceAll, u"aXb_c"},
      {u"aXbxc", u"x", u"_", rfReplaceAll | rfIgnoreCase, u"a_b_c"},
      {u"aXbxc", u"x", u"_", rfIgnoreCase, u"a_bxc"},
      {u"aaaa", u"aa", u"a", rfReplaceAll, u"aa"},   // non-overlapping, no rescan
      {u"abc", u"b", u"bb", rfReplaceAll, u"abbc"},  // replacement not searched again
      {u"abc", u"", u"x", rfReplaceAll, u"abc"},     // empty pattern: unchanged
      {u"abc", u"abc", u"", rfReplaceAll, u""},
      {u"abc", u"abcd", u"x", rfReplaceAll, u"abc"},
      {u"", u"a", u"b", rfReplaceAll, u""},
      {u"\u00c9t\u00e9", u"\u00e9", u"e", rfReplaceAll | rfIgnoreCase, u"ete"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StringReplace(c.s, c.from, c.to, c.flags), c.expected)
        << ToUtf8(c.s) << " " << ToUtf8(c.from) << " " << c.flags;
  }
}

// ---- quoting -------------------------------------------------------------------

TEST(SysUtilsQuoteText, QuotedStrDoublesTheQuote) {
  EXPECT_EQ(QuotedStr(u"It's"), u"'It''s'");
  EXPECT_EQ(QuotedStr(u""), u"''");
  // The three quotes at the end are the doubled inner quote followed by the closing one.
  EXPECT_EQ(AnsiQuotedStr(u"say \"hi\"", u'"'), u"\"say \"\"hi\"\"\"");
}

// The position is zero-based, in contrast to Pos, and moves just past the closing quote. In "x
// 'a''' y" the text opens at 2, the pair at 4 and 5 stands for one quote, and the quote at 6
// closes it, leaving 7. A start beyond the end, as in the last row, yields nothing and stays put.
TEST(SysUtilsQuoteText, ExtractQuotedStr) {
  struct Case {
    const char16_t* s;
    size_t start;
    const char16_t* expected;
    size_t endPos;
  } cases[] = {
      {u"'abc' rest", 0, u"abc", 5}, {u"'It''s' x", 0, u"It's", 7},
      {u"x 'a''' y", 2, u"a'", 7},   {u"''", 0, u"", 2},
      {u"''''", 0, u"'", 4},         {u"'abc", 0, u"abc", 4},  // unterminated: to the end
      {u"'ab''", 0, u"ab'", 5},      {u"'", 0, u"", 1},
      {u"abc", 0, u"", 0},  // not at a quote: nothing, pos unchanged
      {u"abc", 7, u"", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.s));
    size_t pos = c.start;
    EXPECT_EQ(AnsiExtractQuotedStr(c.s, pos, u'\''), c.expected);
    EXPECT_EQ(pos, c.endPos);
  }
}

// Unterminated "'abc" comes back whole here, whereas AnsiExtractQuotedStr returns its content.
// Text after the closing quote is dropped, and text that does not begin with a quote is returned
// unchanged.
TEST(SysUtilsQuoteText, DequotedStr) {
  struct Case {
    const char16_t* s;
    const char16_t* expected;
  } cases[] = {
      {u"'abc'", u"abc"}, {u"'It''s'", u"It's"}, {u"abc", u"abc"}, {u"'abc", u"'abc"}, {u"'ab'c", u"ab"},
      {u"''", u""},       {u"'", u""},           {u"", u""},       {u"a'b'", u"a'b'"},
  };
  for (const auto& c : cases) EXPECT_EQ(AnsiDequotedStr(c.s, u'\''), c.expected) << ToUtf8(c.s);
}

// ---- file names ------------------------------------------------------------

TEST(SysUtilsFileNames, PartsOfSlashSeparatedPaths) {
  // In these rows filePath followed by name gives the path again. dir drops the final slash except
  // where that would lose the root or split a double slash, so "/" and "a//" stay. ext starts at
  // the last dot of the name and includes it, so ".profile" is all extension.
  struct Case {
    const char16_t* path;
    const char16_t* name;
    const char16_t* filePath;
    const char16_t* dir;
    const char16_t* ext;
  } cases[] = {
      {u"/home/u/unit.pas", u"unit.pas", u"/home/u/", u"/home/u", u".pas"},
      {u"unit.pas", u"unit.pas", u"", u"", u".pas"},
      {u"/unit", u"unit", u"/", u"/", u""},
      {u"a/b.d/c", u"c", u"a/b.d/", u"a/b.d", u""},  // a dot in a folder is no extension
      {u"a/b.tar.gz", u"b.tar.gz", u"a/", u"a", u".gz"},
      {u"a/.profile", u".profile", u"a/", u"a", u".profile"},
      {u"a/b.", u"b.", u"a/", u"a", u"."},
      {u"a//b", u"b", u"a//", u"a//", u""},
      {u"a/", u"", u"a/", u"a", u""},
      {u"", u"", u"", u"", u""},
      {u"C:\\dir\\f.txt", u"C:\\dir\\f.txt", u"", u"", u".txt"},  // backslash is no separator
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    EXPECT_EQ(ExtractFileName(c.path), c.name);
    EXPECT_EQ(ExtractFilePath(c.path), c.filePath);
    EXPECT_EQ(ExtractFileDir(c.path), c.dir);
    EXPECT_EQ(ExtractFileExt(c.path), c.ext);
  }
}

TEST(SysUtilsFileNames, ChangeExtAndTrailingDelimiters) {
  EXPECT_EQ(ChangeFileExt(u"a/b.pas", u".dcu"), u"a/b.dcu");
  EXPECT_EQ(ChangeFileExt(u"a/b", u".dcu"), u"a/b.dcu");
  EXPECT_EQ(ChangeFileExt(u"a.d/b", u".x"), u"a.d/b.x");
  // Only the last extension is replaced, and the new one brings its own dot, so an empty one
  // simply removes ".gz".
  EXPECT_EQ(ChangeFileExt(u"a/b.tar.gz", u""), u"a/b.tar");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"/tmp"), u"/tmp/");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"/tmp/"), u"/tmp/");
  // An empty path turns into the root, so a caller that means the current folder has to handle the
  // empty case itself.
  EXPECT_EQ(IncludeTrailingPathDelimiter(u""), u"/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/tmp/"), u"/tmp");
  EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/tmp"), u"/tmp");
  // The root is stripped to nothing here, while ExtractFileDir keeps it as "/".
  EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/"), u"");
}

}  // namespace
}  // namespace qor
