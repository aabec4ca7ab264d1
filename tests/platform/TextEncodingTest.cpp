/*
 * Checks UTF-8 validation, text decoding, code-point appending and system error texts in two ways.
 * Tables of hand-picked inputs pin the edges, and for bulk data a python3 process serves as the
 * reference. The Python checks take their input from a fixed list or a fixed-seed generator, run a
 * script through RunProgram, and compare its output with what the library returns. Random samples
 * pass through files in a temporary directory, so the script must finish successfully before any
 * result is read.
 */
#include "platform/rtl/text/TextEncoding.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/rtl/system/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// A missing interpreter is recorded as a failure here, but EXPECT does not stop the caller. An
// empty string comes back instead, so callers must test for it and return before they run
// anything.
std::string Python() {
  const std::string python = test::FindProgram("python3");
  EXPECT_FALSE(python.empty()) << "python3 is the oracle of these checks";
  return python;
}

// ---- UTF-8 validity ------------------------------------------------------------------

TEST(Utf8Validity, EdgesOfEachSequenceLength) {
  struct Case {
    // A std::string, not a char pointer, so that a case can hold a NUL. Such a case passes its
    // length, as in std::string("a\0b", 3), because the plain constructor would stop at the NUL.
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {std::string("a\0b", 3), true},
      {"\x7F", true},
      {"\x80", false},          // a lone continuation byte
      {"\xC1\xBF", false},      // overlong two-byte form
      {"\xC2\x80", true},       // U+0080
      {"\xDF\xBF", true},       // U+07FF
      {"\xC2", false},          // truncated
      {"\xE0\x9F\xBF", false},  // overlong three-byte form
      {"\xE0\xA0\x80", true},   // U+0800
      {"\xED\x9F\xBF", true},   // U+D7FF
      {"\xED\xA0\x80", false},  // a surrogate
      {"\xEF\xBF\xBF", true},   // U+FFFF
      {"\xEF\xBF", false},
      {"\xF0\x8F\xBF\xBF", false},  // overlong four-byte form
      {"\xF0\x90\x80\x80", true},   // U+10000
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xE2\x82\xAC\xE2\x82", false},  // a whole sequence, then a cut one
      {"caf\xC3\xA9", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

// Random byte strings, heavy on the bytes where the rules change, judged by
// Python's strict UTF-8 decoder.
TEST(Utf8Validity, AgreesWithPythonOnRandomBytes) {
  const std::string python = Python();
  if (python.empty()) return;
  // The values sit on both sides of the limits: 0x7F/0x80 ends ASCII, 0xC1/0xC2 starts the legal
  // lead bytes and 0xF4/0xF5 ends them. 0x8F/0x90 and 0x9F/0xA0 are where the second byte's range
  // changes after 0xF0, 0xF4, 0xE0 and 0xED.
  static const unsigned char kBytes[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                                         0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF3, 0xF4, 0xF5, 0xFF};
  std::mt19937 rng(20240611);
  // Up to seven bytes leave room for a whole four-byte sequence with other bytes around it; length
  // zero tests the empty string.
  std::uniform_int_distribution<size_t> length(0, 7);
  // The upper bound is inclusive, hence the minus one. kBytes is a plain byte array without a
  // terminator, so its last index is 0xFF's.
  std::uniform_int_distribution<size_t> pick(0, sizeof kBytes - 1);
  std::vector<std::string> samples;
  std::string hexLines;
  static const char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 4000; ++i) {
    std::string s;
    for (size_t n = length(rng); n > 0; --n) s.push_back(static_cast<char>(kBytes[pick(rng)]));
    for (unsigned char b : s) {
      // Samples travel as hexadecimal, one a line, because raw ones may hold NULs and bytes that
      // are not text. The bytes C2 80 become the line "c280", and an empty sample becomes an empty
      // line.
      hexLines.push_back(kHex[b >> 4]);
      hexLines.push_back(kHex[b & 15]);
    }
    hexLines.push_back('\n');
    samples.push_back(s);
  }
  test::TempDir dir;
  test::WriteBytes(dir.File("samples.txt"), hexLines);
  // Splitting leaves an empty piece after the final newline, and [:-1] drops just that one, so
  // empty samples still get a verdict. The answers form one string of 1s and 0s in sample order.
  const std::string script =
      "import sys\n"
      "out = []\n"
      "for line in open(sys.argv[1]).read().split('\\n')[:-1]:\n"
      "    try:\n"
      "        bytes.fromhex(line).decode('utf-8', 'strict'); out.append('1')\n"
      "    except UnicodeDecodeError:\n"
      "        out.append('0')\n"
      "print(''.join(out))\n";
  std::string verdicts;
  ASSERT_EQ(test::RunProgram({python, "-c", script, dir.File("samples.txt")}, &verdicts), 0);
  // The output is longer than the samples, since print ends it with a newline. The assertion keeps
  // verdicts[i] below within range.
  ASSERT_GE(verdicts.size(), samples.size());
  int valid = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const bool expected = verdicts[i] == '1';
    valid += expected;
    EXPECT_EQ(IsValidUtf8(samples[i]), expected) << testing::PrintToString(samples[i]);
  }
  // The sample holds both kinds in numbers.
  EXPECT_GT(valid, 400);
  // With 4000 samples, valid must lie between 401 and 3599. A validator that gave one constant
  // answer would then fail hundreds of comparisons.
  EXPECT_LT(valid, 3600);
}

// ---- the decode routine ------------------------------------------------------------------

// Long texts, so that the decoders' block paths, their own buffer and the
// bytes after the last whole block all play a part: ANSI from random bytes
// (Windows-1252, its five undefined bytes as the same-valued controls) and
// UTF-8 of random characters, both decoded as python3 decodes them (and its
// UTF-16 read back). Each is large enough for the decoders to map its pages
// in advance.
TEST(TextDecode, LongTextsAgreeWithPython) {
  const std::string python = Python();
  if (python.empty()) return;
  std::mt19937 rng(20261227);
  std::string ansi;
  // About one byte in eight is high, 0x80 to 0xFF; the others are 0x20 to 0x7E. The count is odd,
  // so blocks of any even size leave bytes over at the end.
  for (int i = 0; i < 30011; ++i) {
    // Mostly ASCII, as sources are, with runs of high bytes.
    const unsigned b = rng() % 8 == 0 ? 0x80 + rng() % 0x80 : 0x20 + rng() % 0x5F;
    ansi.push_back(static_cast<char>(b));
  }
  std::string codePoints;  // hexadecimal, one a line
  for (int i = 0; i < 20011; ++i) {
    unsigned cp = 0x20 + rng() % 0x5F;
    // One draw in ten goes to each longer UTF-8 form: two bytes for 0x80 to 0x7FF, three for 0x800
    // to 0xD7FF, four for 0x10000 to 0x10FFFF. The other seven stay ASCII. Surrogates must stay
    // out, because Python refuses to encode them.
    switch (rng() % 10) {
      case 0: cp = 0x80 + rng() % 0x780; break;
      case 1: cp = 0x800 + rng() % 0xD000; break;  // below the surrogates
      case 2: cp = 0x10000 + rng() % 0x100000; break;
      default: break;
    }
    char line[16];
    std::snprintf(line, sizeof line, "%x\n", cp);
    codePoints += line;
  }
  test::TempDir dir;
  test::WriteBytes(dir.File("ansi.bin"), ansi);
  test::WriteBytes(dir.File("cps.txt"), codePoints);
  // Python writes the expected UTF-16 and also the UTF-8 input, so the library's own encoder has
  // no part in making the test data. The utf-16-le codec writes no byte order mark.
  const std::string script =
      "import sys\n"
      "d = sys.argv[1] + '/'\n"
      "def one(b):\n"
      "    try:\n"
      "        return bytes([b]).decode('cp1252')\n"
      "    except UnicodeDecodeError:\n"
      "        return chr(b)\n"
      "text = ''.join(one(b) for b in open(d + 'ansi.bin', 'rb').read())\n"
      "open(d + 'ansi.utf16', 'wb').write(text.encode('utf-16-le'))\n"
      "text = ''.join(chr(int(h, 16)) for h in open(d + 'cps.txt').read().split())\n"
      "open(d + 'text.utf8', 'wb').write(text.encode('utf-8'))\n"
      "open(d + 'text.utf16', 'wb').write(text.encode('utf-16-le'))\n";
  std::string output;
  ASSERT_EQ(test::RunProgram({python, "-c", script, dir.File("")}, &output), 0);
  EXPECT_EQ(ToUtf16LE(DecodeText(ansi, teAnsi)), test::ReadBytes(dir.File("ansi.utf16")));
  const std::string utf8 = test::ReadBytes(dir.File("text.utf8"));
  // Characters average 0.7 + 0.2 + 0.3 + 0.4 = 1.6 bytes, so 20011 of them give about 32000. A
  // short or empty file stops the test here.
  ASSERT_GT(utf8.size(), 30000u);
  const std::string utf16 = test::ReadBytes(dir.File("text.utf16"));
  EXPECT_EQ(ToUtf16LE(DecodeText(utf8, teUtf8)), utf16);
  EXPECT_EQ(ToUtf16LE(DecodeText(utf16, teUtf16LE)), utf16);
}

// A mark in the bytes outranks the caller's rule for unmarked text. In the file-name cases a byte
// that is not UTF-8 becomes 0xDC00 plus its value, so E9 gives U+DCE9; after a UTF-8 mark a bad
// byte gives U+FFFD instead.
TEST(TextDecode, MarkElseUtf8IfValidElseAnsi) {
  using enum TUnmarkedText;
  struct Case {
    const char* what;
    std::string bytes;
    TUnmarkedText unmarked;
    // The encoding reported back. Empty unmarked input reports teAnsi, although an empty string is
    // valid UTF-8.
    int id;
    String text;
  } cases[] = {
      {"empty", "", Utf8IfValid, teAnsi, u""},
      {"ascii", "abc", Utf8IfValid, teUtf8, u"abc"},
      {"utf-8 without mark", "caf\xC3\xA9", Utf8IfValid, teUtf8, u"caf\u00e9"},
      {"utf-8 without mark, ansi rule", "caf\xC3\xA9", Ansi, teAnsi, u"caf\u00c3\u00a9"},
      {"invalid utf-8 keeps every byte", "caf\xE9\x80", Utf8IfValid, teAnsi, u"caf\u00e9\u20ac"},
      {"utf-8 mark", "\xEF\xBB\xBFx\xC3\xA9", Ansi, teUtf8, u"x\u00e9"},
      {"utf-8 mark, invalid after it", "\xEF\xBB\xBFx\xFF", Utf8IfValid, teUtf8, u"x\ufffd"},
      {"utf-16le mark", std::string("\xFF\xFEx\0\xAC\x20", 6), Utf8IfValid, teUtf16LE, u"x\u20ac"},
      {"utf-16le, odd last byte", std::string("\xFF\xFEx\0y", 5), Ansi, teUtf16LE, u"x\ufffd"},
      {"utf-16le, mark and one byte", "\xFF\xFEy", Utf8IfValid, teUtf16LE, u"\ufffd"},
      {"utf-16le, only the mark", "\xFF\xFE", Ansi, teUtf16LE, u""},
      {"file names: utf-8", "caf\xC3\xA9", FileNames, teUtf8, u"caf\u00e9"},
      {"file names: other bytes kept", "caf\xE9\n\xC3\xA9", FileNames, teUtf8, u"caf\xdce9\n\u00e9"},
      {"file names: a mark decides", "\xEF\xBB\xBFx\xFF", FileNames, teUtf8, u"x\ufffd"},
      {"file names: empty", "", FileNames, teAnsi, u""},
  };
  for (const Case& c : cases) {
    // Both outputs start with wrong values, so a call that left either untouched would be noticed,
    // even for empty input.
    String text = u"stale";
    int id = -1;
    ASSERT_TRUE(TryDecodeText(c.bytes, c.unmarked, text, id)) << c.what;
    EXPECT_EQ(id, c.id) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
  }
  // These are the marks of UTF-16BE, UTF-32LE and UTF-32BE. The second begins with the UTF-16LE
  // mark FF FE, so the longer mark has to win or the bytes would be decoded as UTF-16LE.
  for (const std::string& refused :
       {std::string("\xFE\xFF\0a", 4), std::string("\xFF\xFE\0\0", 4), std::string("\0\0\xFE\xFF", 4)}) {
    String text = u"stale";
    int id = -1;
    EXPECT_FALSE(TryDecodeText(refused, TUnmarkedText::Utf8IfValid, text, id));
    EXPECT_EQ(id, DetectBom(refused));
    EXPECT_TRUE(text.empty());
  }
}

TEST(TextDecode, KnownEncodingWithoutMark) {
  EXPECT_EQ(DecodeText("\xC3\xA9", teUtf8), u"\u00e9");
  EXPECT_EQ(DecodeText("\xC3\xA9", teAnsi), u"\u00c3\u00a9");
  // Five bytes make two whole units and half of a third; the half becomes U+FFFD and is not
  // dropped.
  EXPECT_EQ(DecodeText(std::string("a\0b\0c", 5), teUtf16LE), u"ab\ufffd");
  EXPECT_EQ(DecodeText(std::string("a\0b\0", 4), teUtf16LE), u"ab");
  EXPECT_EQ(DecodeText("\x80", teUtf32BE), u"\u20ac");  // not decodable here: ANSI
}

// ---- the code-point appender ---------------------------------------------------------------

TEST(CodePoints, AppendsUnitsOrASurrogatePair) {
  struct Case {
    char32_t cp;
    // For 0x1F600, subtracting 0x10000 leaves 0xF600. Its upper ten bits, 0x3D, give 0xD83D and
    // its lower ten, 0x200, give 0xDE00.
    String units;
  } cases[] = {
      {U'A', u"A"},
      {0xFFFF, String(1, Char(0xFFFF))},
      {0x10000, String{Char(0xD800), Char(0xDC00)}},
      {0x1F600, String{Char(0xD83D), Char(0xDE00)}},
      {0x10FFFF, String{Char(0xDBFF), Char(0xDFFF)}},
  };
  for (const Case& c : cases) {
    // Existing text shows that the call appends and does not replace.
    String out = u"x";
    AppendCodePoint(out, c.cp);
    EXPECT_EQ(out, u"x" + c.units) << static_cast<unsigned>(c.cp);
  }
}

// ---- system error texts -------------------------------------------------------------------

// The texts are the C library's, as Python reports them.
TEST(SystemErrors, TextOfEachErrorNumberAsTheSystemGivesIt) {
  const std::string python = Python();
  if (python.empty()) return;
  // Zero and 9999 stand beside the ordinary error numbers to cover "no error" and a number far
  // outside them.
  const std::vector<int> errors = {EPERM,  ENOENT, EIO,          EACCES, EEXIST,      ENOTDIR, EISDIR, EINVAL,
                                   ENOSPC, EROFS,  ENAMETOOLONG, ELOOP,  EWOULDBLOCK, 0,       9999};
  std::string script = "import os\n";
  for (int e : errors) script += "print(os.strerror(" + std::to_string(e) + "))\n";
  std::string texts;
  ASSERT_EQ(test::RunProgram({python, "-c", script}, &texts), 0);
  size_t start = 0;
  for (int e : errors) {
    // The script prints one text a line in the order of errors, so start moves past a newline for
    // each number. A missing line stops the test before npos is used as a position.
    const size_t end = texts.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(ToUtf8(SysErrorMessage(e)), texts.substr(start, end - start)) << e;
    start = end + 1;
  }
}

}  // namespace
}  // namespace qor
