/*
 * Checks the classification and case mapping of 16-bit characters, first on chosen samples and
 * then over the whole range from 0 to 0xFFFF. The samples pin exact answers, while the sweeps
 * check rules that tie the functions together, such as a mapping undoing its reverse. Case folding
 * and the string versions come last and rest on the same one-to-one mappings, so that a string
 * never changes its length.
 */
#include "platform/rtl/text/Unicode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <utility>

namespace qor {
namespace {

// Pads to four digits. The buffer has room for eight digits, the prefix and the terminator, so no
// 32-bit value is cut off.
std::string Hex(unsigned c) {
  char buf[16];
  snprintf(buf, sizeof buf, "U+%04X", c);
  return buf;
}

// Neighbouring entries such as 0x4DBF and 0x4DC0, or 0x200A and 0x200B, sit on both sides of a
// range boundary and catch a table that is off by one. 0x2160 is a Roman numeral, which has a case
// mapping but is a number and not a letter.
TEST(UnicodeClasses, SamplesAcrossScriptsAndTableEdges) {
  struct Case {
    Char c;
    bool letter, upper, lower, digit, space;
  } cases[] = {
      {u'A', 1, 1, 0, 0, 0},
      {u'z', 1, 0, 1, 0, 0},
      {u'_', 0, 0, 0, 0, 0},
      {u'5', 0, 0, 0, 1, 0},
      {u' ', 0, 0, 0, 0, 1},
      {u'\t', 0, 0, 0, 0, 1},
      {0x001C, 0, 0, 0, 0, 0},  // a separator control, but not
                                // White_Space
      {0x0085, 0, 0, 0, 0, 1},
      {0x00A0, 0, 0, 0, 0, 1},
      {0x00AA, 1, 0, 0, 0, 0},  // Lo
      {0x00B2, 0, 0, 0, 0, 0},  // superscript two is No, not a decimal digit
      {0x00B5, 1, 0, 1, 0, 0},
      {0x00D7, 0, 0, 0, 0, 0},
      {0x00DF, 1, 0, 1, 0, 0},
      {0x00FF, 1, 0, 1, 0, 0},
      {0x0100, 1, 1, 0, 0, 0},
      {0x0101, 1, 0, 1, 0, 0},
      {0x01C5, 1, 0, 0, 0, 0},  // title case with an upper-case
                                // mapping of its own
      {0x1F88, 1, 1, 0, 0, 0},  // title case that is its own upper case
      {0x02B0, 1, 0, 0, 0, 0},
      {0x02FF, 0, 0, 0, 0, 0},
      {0x0345, 0, 0, 0, 0, 0},
      {0x03A3, 1, 1, 0, 0, 0},
      {0x03C2, 1, 0, 1, 0, 0},
      {0x0416, 1, 1, 0, 0, 0},
      {0x05D0, 1, 0, 0, 0, 0},
      {0x0663, 0, 0, 0, 1, 0},
      {0x0966, 0, 0, 0, 1, 0},
      {0x1680, 0, 0, 0, 0, 1},
      {0x2000, 0, 0, 0, 0, 1},
      {0x200A, 0, 0, 0, 0, 1},
      {0x200B, 0, 0, 0, 0, 0},
      {0x2028, 0, 0, 0, 0, 1},
      {0x3000, 0, 0, 0, 0, 1},
      {0x2160, 0, 0, 0, 0, 0},
      {0x4DBF, 1, 0, 0, 0, 0},
      {0x4DC0, 0, 0, 0, 0, 0},
      {0x4E00, 1, 0, 0, 0, 0},
      {0x9FFF, 1, 0, 0, 0, 0},
      {0xAC00, 1, 0, 0, 0, 0},
      {0xD800, 0, 0, 0, 0, 0},
      {0xDFFF, 0, 0, 0, 0, 0},
      {0xFF10, 0, 0, 0, 1, 0},
      {0xFF21, 1, 1, 0, 0, 0},
      {0xFFDC, 1, 0, 0, 0, 0},
      {0xFFDD, 0, 0, 0, 0, 0},
      {0xFFFF, 0, 0, 0, 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(Hex(k.c));
    EXPECT_EQ(IsLetter(k.c), k.letter);
    EXPECT_EQ(IsUpper(k.c), k.upper);
    EXPECT_EQ(IsLower(k.c), k.lower);
    EXPECT_EQ(IsDigit(k.c), k.digit);
    EXPECT_EQ(IsWhiteSpace(k.c), k.space);
    // Derived from the two columns, so the combined function cannot drift from the separate ones.
    EXPECT_EQ(IsLetterOrDigit(k.c), k.letter || k.digit);
  }
}

// The two directions are independent. 0x1E9E maps down to 0x00DF, but 0x00DF has no single
// upper-case character and stays as it is.
TEST(UnicodeMappings, SimpleOneToOneMappings) {
  struct Case {
    Char c, upper, lower;
  } cases[] = {
      {u'a', u'A', u'a'},       {u'Z', u'Z', u'z'},       {u'@', u'@', u'@'},
      {u'[', u'[', u'['},       {0x00E9, 0x00C9, 0x00E9}, {0x00FF, 0x0178, 0x00FF},
      {0x00B5, 0x039C, 0x00B5}, {0x00DF, 0x00DF, 0x00DF},  // no one-character upper case
      {0x1E9E, 0x1E9E, 0x00DF}, {0x0130, 0x0130, 0x0069},  // lower case drops the dot
      {0x0131, 0x0049, 0x0131}, {0x017F, 0x0053, 0x017F}, {0x01C4, 0x01C4, 0x01C6},
      {0x01C5, 0x01C4, 0x01C6}, {0x01C6, 0x01C4, 0x01C6}, {0x0345, 0x0399, 0x0345},
      {0x03C2, 0x03A3, 0x03C2}, {0x0436, 0x0416, 0x0436}, {0x04C1, 0x04C1, 0x04C2},
      {0x1F80, 0x1F88, 0x1F80}, {0x1F88, 0x1F88, 0x1F80}, {0x1FB3, 0x1FBC, 0x1FB3},
      {0x10D0, 0x1C90, 0x10D0}, {0xAB70, 0x13A0, 0xAB70}, {0x212A, 0x212A, 0x006B},
      {0x2170, 0x2160, 0x2170}, {0x24D0, 0x24B6, 0x24D0}, {0xFF41, 0xFF21, 0xFF41},
      {0xD800, 0xD800, 0xD800}, {0xFFFF, 0xFFFF, 0xFFFF},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(Hex(k.c));
    EXPECT_EQ(ToUpper(k.c), k.upper);
    EXPECT_EQ(ToLower(k.c), k.lower);
  }
}

// Every mapping, checked through its round trip: lower-casing an upper-case
// mapping (and the reverse) gives the character back except for a known set
// of characters. A wrong delta or step in the range tables breaks the trip.
TEST(UnicodeMappings, RoundTripsExceptForKnownCharacters) {
  // Here several characters share one upper case. 0x03C2 goes up to 0x03A3, which comes down to
  // 0x03C3, not back to 0x03C2.
  const std::set<unsigned> upperExceptions = {0x00B5, 0x0131, 0x017F, 0x01C5, 0x01C8, 0x01CB, 0x01F2, 0x0345, 0x03C2,
                                              0x03D0, 0x03D1, 0x03D5, 0x03D6, 0x03F0, 0x03F1, 0x03F5, 0x1C80, 0x1C81,
                                              0x1C82, 0x1C83, 0x1C84, 0x1C85, 0x1C86, 0x1C87, 0x1C88, 0x1E9B, 0x1FBE};
  // The same in reverse: 0x212A goes down to k, which comes up as the ordinary K. Title-case
  // characters such as 0x01C5 are in both sets because they map away in each direction.
  const std::set<unsigned> lowerExceptions = {0x0130, 0x01C5, 0x01C8, 0x01CB, 0x01F2,
                                              0x03F4, 0x1E9E, 0x2126, 0x212A, 0x212B};
  std::set<unsigned> upperSeen, lowerSeen;
  unsigned upperMapped = 0, lowerMapped = 0;
  // The counter must be wider than Char: a 16-bit one would wrap from 0xFFFF to 0 and the loop
  // would never end.
  for (unsigned u = 0; u <= 0xFFFF; ++u) {
    const Char c = static_cast<Char>(u);
    Char up = ToUpper(c), lo = ToLower(c);
    if (up != c) {
      ++upperMapped;
      if (ToLower(up) != c) upperSeen.insert(u);
    }
    if (lo != c) {
      ++lowerMapped;
      if (ToUpper(lo) != c) lowerSeen.insert(u);
    }
  }
  // Comparing whole sets reports a new exception as well as one that has disappeared.
  EXPECT_EQ(upperSeen, upperExceptions);
  EXPECT_EQ(lowerSeen, lowerExceptions);
  // Well over a thousand characters have a mapping each way in the BMP.
  EXPECT_GT(upperMapped, 1000u);
  EXPECT_GT(lowerMapped, 1000u);
}

TEST(UnicodeMappings, ClassesAgreeWithMappings) {
  // Assertions stop the sweep at the first bad character instead of reporting thousands of
  // failures.
  for (unsigned u = 0; u <= 0xFFFF; ++u) {
    const Char c = static_cast<Char>(u);
    SCOPED_TRACE(Hex(u));
    if (IsUpper(c) || IsLower(c)) {
      ASSERT_TRUE(IsLetter(c));
    }
    ASSERT_FALSE(IsUpper(c) && IsLower(c));
    ASSERT_FALSE(IsLetter(c) && IsDigit(c));
    // An upper-case letter with a lower-case mapping maps to a letter.
    if (IsUpper(c) && ToLower(c) != c) {
      ASSERT_TRUE(IsLetter(ToLower(c)));
    }
    // Surrogate halves must have no class or mapping of their own, so that converting a string
    // unit by unit leaves pairs intact.
    if (u >= 0xD800 && u <= 0xDFFF) {
      ASSERT_FALSE(IsLetter(c));
      ASSERT_EQ(ToUpper(c), c);
      ASSERT_EQ(ToLower(c), c);
    }
  }
}

TEST(UnicodeMappings, FoldCaseUnitesCaseVariants) {
  // One mapping alone would not unite all of these. Lower-casing keeps 0x03C2 and 0x03C3 apart,
  // and upper-casing keeps 0x00DF and 0x1E9E apart; upper-casing and then lower-casing brings both
  // pairs together.
  const std::pair<Char, Char> same[] = {
      {u'K', u'k'},     {0x212A, u'k'},   {u'S', 0x017F}, {0x03A3, 0x03C2}, {0x03C3, 0x03C2}, {0x00DF, 0x1E9E},
      {0x01C4, 0x01C5}, {0x01C5, 0x01C6}, {u'I', 0x0131}, {0x00C5, 0x212B}, {0x0416, 0x0436},
  };
  for (auto [a, b] : same) EXPECT_EQ(FoldCase(a), FoldCase(b)) << Hex(a) << " " << Hex(b);
  EXPECT_NE(FoldCase(u'a'), FoldCase(u'b'));
  // These two differ only in bit 0x20, just as A and a do, so folding by that bit without a range
  // check would merge them.
  EXPECT_NE(FoldCase(u'['), FoldCase(u'{'));  // ASCII folding leaves punctuation alone
  EXPECT_EQ(FoldCase(u'A'), u'a');
}

TEST(UnicodeMappings, StringsKeepTheirLength) {
  const String s = u"Stra\u00dfe \u0130stanbul \u01c5 x\U0001F600";
  EXPECT_EQ(ToUpper(s), u"STRA\u00dfE \u0130STANBUL \u01c4 X\U0001F600");
  EXPECT_EQ(ToLower(s), u"stra\u00dfe istanbul \u01c6 x\U0001F600");
  EXPECT_EQ(ToUpper(String()), String());
}

}  // namespace
}  // namespace qor
