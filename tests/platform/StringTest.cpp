#include "platform/rtl/text/String.h"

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

// An ASCII text is narrowed whole; one with other characters after any run
// of ASCII is encoded character by character from there.
TEST(Utf8, AsciiRunsBeforeOtherCharacters) {
  struct Case {
    String text;
    std::string utf8;
  } cases[] = {
      {u"", ""},
      {u"plain/path/unit.pas", "plain/path/unit.pas"},
      {u"\u00e9t\u00e9", "\xc3\xa9t\xc3\xa9"},
      {u"caf\u00e9", "caf\xc3\xa9"},
      {u"0123456789abcdefghij\u20ac!", "0123456789abcdefghij\xe2\x82\xac!"},
      {u"ascii \U0001F600 then \xD800 lone", "ascii \xf0\x9f\x98\x80 then \xef\xbf\xbd lone"},
      {u"\x7f\x80", "\x7f\xc2\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToUtf8(c.text), c.utf8) << testing::PrintToString(c.utf8);
    EXPECT_EQ(ToFileNameBytes(c.text), c.utf8) << testing::PrintToString(c.utf8);
  }
}

TEST(FileNameBytes, ValidUtf8DecodesAsSuchAndOtherBytesSurvive) {
  struct Case {
    std::string bytes;
    String name;
  } cases[] = {
      {"plain.pas", u"plain.pas"},
      {"\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80.pas", u"\u00e4\u20ac\U0001F600.pas"},
      {"\xe4.pas", u"\xdce4.pas"},  // Latin-1 "ä": no UTF-8 sequence
      {"a\x80\xff", u"a\xdc80\xdcff"},
      {"\xc3", u"\xdcc3"},                                // truncated at the end
      {"\xe2\x82x", u"\xdce2\xdc82x"},                    // truncated before an ASCII byte
      {"\xc0\xaf", u"\xdcc0\xdcaf"},                      // overlong
      {"\xed\xa0\x80", u"\xdced\xdca0\xdc80"},            // an encoded surrogate
      {"\xf4\x90\x80\x80", u"\xdcf4\xdc90\xdc80\xdc80"},  // above U+10FFFF
      {"\xef\xbf\xbd\xe4", u"\ufffd\xdce4"},              // a real U+FFFD stays one
      {"\xc3\xa4\xe4\xc3\xa4", u"\u00e4\xdce4\u00e4"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FromFileNameBytes(c.bytes), c.name) << c.bytes;
    EXPECT_EQ(ToFileNameBytes(c.name), c.bytes) << c.bytes;
  }
  // Every byte pair round-trips.
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; b += 7) {
      const std::string bytes{static_cast<char>(a), static_cast<char>(b), 'x'};
      ASSERT_EQ(ToFileNameBytes(FromFileNameBytes(bytes)), bytes) << a << " " << b;
    }
  }
  // A surrogate pair whose low half lies in the escape range is a character,
  // not an escaped byte; other lone surrogates are written as ToUtf8 does.
  EXPECT_EQ(ToFileNameBytes(u"\U00010080"), ToUtf8(u"\U00010080"));
  EXPECT_EQ(ToFileNameBytes(String(1, Char(0xDC7F))), "\xef\xbf\xbd");
  EXPECT_EQ(ToFileNameBytes(String(1, Char(0xD800))), "\xef\xbf\xbd");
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

// Long texts are widened in blocks: a byte decodes as it does alone at every
// position of a block and of the tail after the last whole block.
TEST(Ansi, EveryByteAtEveryPositionOfALongText) {
  const std::string ascii = "The quick brown fox jumps over the lazy dog 0123";
  for (int b = 0; b < 256; ++b) {
    const Char alone = FromAnsi(std::string(1, static_cast<char>(b)))[0];
    for (size_t at = 0; at < ascii.size(); ++at) {
      std::string bytes = ascii;
      bytes[at] = static_cast<char>(b);
      String expected(ascii.begin(), ascii.end());
      expected[at] = alone;
      ASSERT_EQ(FromAnsi(bytes), expected) << "byte " << b << " at " << at;
    }
  }
}

// Runs of ASCII are widened in blocks: a sequence, valid or not, decodes as it
// does alone wherever it stands in a long ASCII text, and the ASCII around it
// stays as it was.
TEST(Utf8, EverySequenceAtEveryPositionOfALongText) {
  const std::string ascii = "The quick brown fox jumps over the lazy dog 0123";
  struct Case {
    std::string bytes;
    String expected;
  } cases[] = {
      {"\xc3\xa9", u"\u00e9"},     {"\xe2\x82\xac", u"\u20ac"}, {"\xf0\x9f\x98\x80", u"\U0001F600"},
      {"\x80", u"\ufffd"},         {"\x9f", u"\ufffd"},         {"\xc0\xaf", u"\ufffd\ufffd"},
      {"\xed\xa0\x80", u"\ufffd"}, {"\xe2\x82", u"\ufffd"},  // truncated before ASCII or at the end
      {"\xff", u"\ufffd"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(FromUtf8(c.bytes), c.expected) << testing::PrintToString(c.bytes);
    for (size_t at = 0; at <= ascii.size(); ++at) {
      const std::string bytes = ascii.substr(0, at) + c.bytes + ascii.substr(at);
      const String expected =
          String(ascii.begin(), ascii.begin() + at) + c.expected + String(ascii.begin() + at, ascii.end());
      ASSERT_EQ(FromUtf8(bytes), expected) << testing::PrintToString(c.bytes) << " at " << at;
    }
  }
}

// Texts far longer than the decoders' own buffer, with characters of every
// width (surrogate pairs too) falling on each of its boundaries.
TEST(Utf8, LongTextsOfMixedWidthsRoundTrip) {
  const String pieces[] = {u"a", u"\u00e9", u"\u20ac", u"\U0001F600", u"0123456789abcdefg"};
  for (size_t step = 1; step < 6; ++step) {
    String text;
    for (size_t i = 0; text.size() < 20000; i += step) text += pieces[i % 5];
    ASSERT_EQ(FromUtf8(ToUtf8(text)), text) << step;
  }
}

TEST(Ansi, LongTextsDecodeByteByByte) {
  std::string bytes;
  for (size_t i = 0; i < 20000; ++i) bytes.push_back(static_cast<char>(i % 7 == 0 ? 0x80 + i % 61 : 'a' + i % 26));
  const String text = FromAnsi(bytes);
  ASSERT_EQ(text.size(), bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(text[i], AnsiCharOf(static_cast<unsigned char>(bytes[i]))) << i;
  EXPECT_EQ(ToAnsi(text), bytes);
}

// The decoders widen ASCII 64 bytes a step, then 16, then byte by byte: in
// texts of every length around those steps, a byte above 0x7F (or a UTF-8
// sequence, valid or not) at any position, block ends and the tail included,
// decodes as it does alone, and the ASCII around it as itself.
TEST(Ansi, HighBytesAtEveryPositionOfTheWideSteps) {
  std::string ascii;
  for (size_t i = 0; i < 150; ++i) ascii.push_back(static_cast<char>(' ' + i * 7 % 95));
  for (const size_t length : {size_t(15), size_t(16), size_t(63), size_t(64), size_t(65), size_t(79), size_t(80),
                              size_t(127), size_t(128), size_t(129), size_t(150)}) {
    const std::string base = ascii.substr(0, length);
    ASSERT_EQ(FromAnsi(base), String(base.begin(), base.end())) << length;
    for (const int b : {0x80, 0x81, 0x9F, 0xA0, 0xE9, 0xFF}) {
      for (size_t at = 0; at < length; ++at) {
        std::string bytes = base;
        bytes[at] = static_cast<char>(b);
        String expected(base.begin(), base.end());
        expected[at] = AnsiCharOf(static_cast<unsigned char>(b));
        ASSERT_EQ(FromAnsi(bytes), expected) << "byte " << b << " at " << at << " of " << length;
      }
    }
  }
}

TEST(Utf8, SequencesAtEveryPositionOfTheWideSteps) {
  std::string ascii;
  for (size_t i = 0; i < 150; ++i) ascii.push_back(static_cast<char>(' ' + i * 7 % 95));
  struct Case {
    std::string bytes;
    String expected;
  } cases[] = {
      {"\xc3\xa9", u"\u00e9"},
      {"\xf0\x9f\x98\x80", u"\U0001F600"},
      {"\x80", u"\ufffd"},
      {"\xe2\x82", u"\ufffd"},  // truncated before ASCII or at the end
  };
  for (const size_t length :
       {size_t(0), size_t(15), size_t(48), size_t(63), size_t(64), size_t(65), size_t(127), size_t(128), size_t(150)}) {
    const std::string base = ascii.substr(0, length);
    ASSERT_EQ(FromUtf8(base), String(base.begin(), base.end())) << length;
    for (const auto& c : cases) {
      for (size_t at = 0; at <= length; ++at) {
        const std::string bytes = base.substr(0, at) + c.bytes + base.substr(at);
        const String expected =
            String(base.begin(), base.begin() + at) + c.expected + String(base.begin() + at, base.end());
        ASSERT_EQ(FromUtf8(bytes), expected) << testing::PrintToString(c.bytes) << " at " << at << " of " << length;
      }
    }
  }
}

TEST(Utf16LE, LongTextsRoundTrip) {
  String text;
  for (size_t i = 0; i < 20000; ++i) text.push_back(static_cast<Char>(i * 40503u));
  EXPECT_EQ(FromUtf16LE(ToUtf16LE(text)), text);
}

TEST(Utf16LE, OddLastByteIsDropped) {
  EXPECT_EQ(FromUtf16LE(std::string("a\0b\0c", 5)), u"ab");
  EXPECT_EQ(FromUtf16LE(ToUtf16LE(u"\u20ac!")), u"\u20ac!");
}

}  // namespace
}  // namespace qor
