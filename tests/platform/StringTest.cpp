#include "platform/rtl/String.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(Utf8, RoundTripsEveryPlane) {
  const String text = u"a\u00e9\u20ac\U0001F600z";
  EXPECT_EQ(ToUtf8(text), "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z");
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
}

TEST(Utf8, InvalidInputBecomesReplacementCharacters) {
  struct Case {
    std::string bytes;
    String expected;
  } cases[] = {
      {"\xff", u"\ufffd"},
      {"a\x80"
       "b",
       u"a\ufffdb"},
      {"\xc3", u"\ufffd"},  // truncated at the end
      {"\xe2\x82"
       "x",
       u"\ufffdx"},                     // truncated before an ASCII byte
      {"\xc0\xaf", u"\ufffd\ufffd"},    // overlong lead byte is never valid
      {"\xe0\x80\xaf", u"\ufffd"},      // overlong three-byte form
      {"\xed\xa0\x80", u"\ufffd"},      // encoded surrogate
      {"\xf4\x90\x80\x80", u"\ufffd"},  // above U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(FromUtf8(c.bytes), c.expected) << c.bytes;
}

TEST(Utf8, LoneSurrogatesAreReplacedOnOutput) {
  EXPECT_EQ(ToUtf8(String(1, Char(0xD800))), "\xef\xbf\xbd");
  EXPECT_EQ(ToUtf8(String(1, Char(0xDC00)) + u"a"),
            "\xef\xbf\xbd"
            "a");
}

TEST(Ansi, EveryByteSurvivesReadAndWrite) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  String text = FromAnsi(all);
  ASSERT_EQ(text.size(), 256u);
  EXPECT_EQ(ToAnsi(text), all);
  EXPECT_EQ(text[0x80], u'\u20ac');
  for (int undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(text[undefined], Char(undefined));
  EXPECT_EQ(ToAnsi(u"\u4e2d"), "?");
}

TEST(Utf16LE, OddLastByteIsDropped) {
  EXPECT_EQ(FromUtf16LE(std::string("a\0b\0c", 5)), u"ab");
  EXPECT_EQ(FromUtf16LE(ToUtf16LE(u"\u20ac!")), u"\u20ac!");
}

}  // namespace
}  // namespace qor
