/*
 * Pins down the text that Format makes from a format string and a list of arguments of mixed
 * types. Specifiers take their arguments in turn unless an index moves the position, and width,
 * precision and index may come from the list themselves. The first tests go through the types one
 * by one, later ones cover indexes and argument lists, and the last expects EConvertError for
 * formats that are malformed or do not suit their arguments. The tests share no state.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <vector>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {
namespace {

TEST(Format, IntegersWithWidthPrecisionAndAlignment) {
  EXPECT_EQ(Format(u"%d", {42}), u"42");
  EXPECT_EQ(Format(u"%d", {-42}), u"-42");
  EXPECT_EQ(Format(u"%5d|%-5d|", {42, 42}), u"   42|42   |");
  // For integers the precision is the least number of digits, filled with zeros and not counting
  // the sign: -7 becomes -007. The width then fills with spaces.
  EXPECT_EQ(Format(u"%.3d|%.3d|%6.3d", {7, -7, 7}), u"007|-007|   007");
  EXPECT_EQ(Format(u"%.0d|%.1d", {0, 0}), u"0|0");
  EXPECT_EQ(Format(u"%2d", {12345}), u"12345");  // width never truncates
  // The magnitude of LLONG_MIN does not fit a long long, so simply negating the value would
  // overflow.
  EXPECT_EQ(Format(u"%d", {LLONG_MIN}), u"-9223372036854775808");
  EXPECT_EQ(Format(u"%d", {ULLONG_MAX}), u"18446744073709551615");
  EXPECT_EQ(Format(u"%d %D", {size_t{3}, 4u}), u"3 4");
}

TEST(Format, UnsignedAndHexadecimal) {
  EXPECT_EQ(Format(u"%u", {-1}), u"4294967295");                      // a negative Integer as 32 bits
  // 2^64 - 2^40 = 18446742974197923840.
  EXPECT_EQ(Format(u"%u", {-(1LL << 40)}), u"18446742974197923840");  // below 32 bits: 64
  EXPECT_EQ(Format(u"%x|%X", {255, 255}), u"FF|FF");                  // upper-case digits either way
  EXPECT_EQ(Format(u"%.4x|%8x|%-6x|", {10, 0xBEEF, 1}), u"000A|    BEEF|1     |");
  EXPECT_EQ(Format(u"%x", {-1}), u"FFFFFFFF");
  EXPECT_EQ(Format(u"%x", {ULLONG_MAX}), u"FFFFFFFFFFFFFFFF");
}

TEST(Format, Floats) {
  // Halves round away from zero, judged by the decimal value as written: 2.675 gives 2.68 although
  // the stored double lies slightly below it. A result that rounds to zero loses its minus sign.
  // For %e and %g the precision counts significant digits, not decimals, so %.3e of 123456 is
  // 1.23E+005.
  struct Case {
    const char16_t* fmt;
    double value;
    const char16_t* expected;
  } cases[] = {
      {u"%f", 3.14159, u"3.14"},
      {u"%.0f", 2.5, u"3"},
      {u"%.f", 2.5, u"3"},
      {u"%.3f", -0.0001, u"0.000"},
      {u"%.1f", 0.05, u"0.1"},
      {u"%.1f", 0.15, u"0.2"},
      {u"%.2f", 2.675, u"2.68"},
      {u"%8.2f", -1.5, u"   -1.50"},
      {u"%-8.2f|", 1.5, u"1.50    |"},
      {u"%f", 1e17, u"100000000000000000.00"},
      {u"%f", 1e20, u"1E20"},  // beyond 18 integer digits: the general form
      {u"%n", 1234567.891, u"1,234,567.89"},
      {u"%.0n", 1234.5, u"1,235"},
      {u"%n", -123.0, u"-123.00"},
      {u"%.1n", 999999.96, u"1,000,000.0"},
      {u"%n", 0.5, u"0.50"},
      {u"%e", 1.5, u"1.50000000000000E+000"},
      {u"%.3e", 123456.0, u"1.23E+005"},
      {u"%.3e", -0.00012345, u"-1.23E-004"},
      {u"%.2e", 9.96, u"1.0E+001"},
      {u"%e", 0.0, u"0.00000000000000E+000"},
      {u"%.2e", 1e300, u"1.0E+300"},
      {u"%g", 1e20, u"1E20"},
      {u"%g", 0.1, u"0.1"},
      {u"%g", 0.0, u"0"},
      {u"%.3g", 1234567.0, u"1.23E6"},
      {u"%.3g", 123.0, u"123"},
      {u"%.2g", 0.000123, u"0.00012"},
      {u"%G", 1e-5, u"1E-5"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.fmt, {c.value}), c.expected) << ToUtf8(c.fmt);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // NaN and the infinities become words in each form, and the width still applies to them.
  EXPECT_EQ(Format(u"%f|%e|%g|%5n", {nan, inf, -inf, inf}), u"NAN|INF|-INF|  INF");
}

TEST(Format, TextsAndCharacters) {
  EXPECT_EQ(Format(u"%s-%s", {u"ab", String(u"cd")}), u"ab-cd");
  // For texts the precision is a maximum: "xyz" is cut to "x" first and then padded to four
  // characters.
  EXPECT_EQ(Format(u"[%5s][%-5s][%.2s][%4.1s]", {u"ab", u"cd", u"efg", u"xyz"}), u"[   ab][cd   ][ef][   x]");
  EXPECT_EQ(Format(u"%s", {StringView(u"view")}), u"view");
  EXPECT_EQ(Format(u"%s", {static_cast<const Char*>(nullptr)}), u"");
  // %s also takes a single character, and %c takes an integer as a character code, here 0x41 for
  // "A".
  EXPECT_EQ(Format(u"%s%c%c", {Char(u'x'), Char(u'y'), 0x41}), u"xyA");
  EXPECT_EQ(Format(u"%3c|", {Char(u'z')}), u"  z|");
  EXPECT_EQ(Format(u"%s", {u"\U0001F600"}), u"\U0001F600");
  EXPECT_EQ(Format(u"100%% of %s%%", {u"it"}), u"100% of it%");
  EXPECT_EQ(Format(u"no specifiers", {}), u"no specifiers");
  // Arguments left over are ignored, whereas missing ones raise.
  EXPECT_EQ(Format(u"", {1}), u"");
}

TEST(Format, PointerPrintsAllHexDigits) {
  const void* p = reinterpret_cast<const void*>(std::uintptr_t{0xABC});
  // Zeros fill up the 16 digits of a 64-bit pointer.
  EXPECT_EQ(Format(u"%p", {p}), u"0000000000000ABC");
  EXPECT_EQ(Format(u"%p", {static_cast<const void*>(nullptr)}), u"0000000000000000");
}

TEST(Format, IndexesAndStarArguments) {
  // An index also moves the position for what follows: after %0:s the plain %s takes argument 1,
  // "b".
  EXPECT_EQ(Format(u"%1:s %0:s %s", {u"a", u"b", u"c"}), u"b a b");
  EXPECT_EQ(Format(u"%0:s%0:s%s", {u"a", u"b"}), u"aab");
  EXPECT_EQ(Format(u"%2:s %s", {u"a", u"b", u"c", u"d"}), u"c d");
  // Each star takes its number from the list just before the value: 5 is the width for 42, 4 the
  // width for 7, and 1 the precision for 3.14159.
  EXPECT_EQ(Format(u"%*d|%-*d|%.*f", {5, 42, 4, 7, 1, 3.14159}), u"   42|7   |3.1");
  EXPECT_EQ(Format(u"%*.*f", {8, 3, 2.0}), u"   2.000");
  EXPECT_EQ(Format(u"%1:-4d|", {9, 8}), u"8   |");
  EXPECT_EQ(Format(u"%*d", {-3, 1}), u"1");  // a negative width pads nothing
  // A negative precision counts as none, so nothing is cut off.
  EXPECT_EQ(Format(u"%.*s", {-1, u"abc"}), u"abc");
  EXPECT_EQ(Format(u"%*:s", {1, u"a", u"b"}), u"a");  // index from the list
}

TEST(Format, VectorOfArguments) {
  const String name = u"unit";
  std::vector<FormatArg> args{name, 3, 1.25};
  // 1.25 is exact in binary, a true half, and rounds up to 1.3.
  EXPECT_EQ(Format(u"%s:%d:%.1f", args), u"unit:3:1.3");
}

TEST(Format, InvalidOrIncompatibleRaises) {
  const char16_t* bad[] = {
      u"%d",                      // missing argument
      u"%s %s",                   // one too few
      u"%",                       // no type
      u"%5",                      // no type after the width
      u"%.",                      // no type after the dot
      u"%q",                      // unknown type
      u"%5%",                     // '%' is not a type
      u"%3:s",                    // index past the arguments
      u"%99999999999999999999d",  // width overflows
      u"%100000000d",             // absurd width
      u"%-:d",                    // index out of place
  };
  for (const char16_t* f : bad) {
    SCOPED_TRACE(ToUtf8(f));
    try {
      Format(f, {u"x"});
      if (String(f) != u"%s %s") ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      // The message quotes the whole format string, whatever part of it was at fault.
      EXPECT_EQ(e.Message(), u"Format '" + String(f) + u"' invalid or incompatible with argument");
    }
  }
  EXPECT_THROW(Format(u"%s %s", {u"x"}), EConvertError);
  // Types that do not fit their arguments.
  EXPECT_THROW(Format(u"%d", {1.5}), EConvertError);
  EXPECT_THROW(Format(u"%x", {u"a"}), EConvertError);
  // Numbers are not converted between kinds: an integer does not serve for %f, nor a float for %d.
  EXPECT_THROW(Format(u"%f", {1}), EConvertError);
  EXPECT_THROW(Format(u"%e", {Char(u'a')}), EConvertError);
  EXPECT_THROW(Format(u"%s", {7}), EConvertError);
  EXPECT_THROW(Format(u"%c", {1.0}), EConvertError);
  // 0x10000 is one more than a 16-bit Char can hold.
  EXPECT_THROW(Format(u"%c", {0x10000}), EConvertError);
  EXPECT_THROW(Format(u"%p", {5}), EConvertError);
  // The star needs an integer for the width, and the text comes first in the list.
  EXPECT_THROW(Format(u"%*d", {u"w", 1}), EConvertError);
  EXPECT_THROW(Format(u"%d", {static_cast<const void*>(nullptr)}), EConvertError);
}

}  // namespace
}  // namespace qor
