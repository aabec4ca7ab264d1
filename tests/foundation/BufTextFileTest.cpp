/*
 * Exercises the buffered text file class against real files in a temporary folder, for reading,
 * opening and writing, and then the log stream built for appending. Most reading tests write raw
 * bytes, then read them through ReadFile with several buffer sizes, because the result must not
 * depend on where a refill falls. Writing tests go the other way: they let the file object close
 * and compare the bytes on disk, mark and line ends included. ReferenceSplit is a second,
 * unbuffered implementation of the line rule, used to check random content.
 */
#include "foundation/text/BufTextFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "foundation/core/QoExceptions.h"
#include "foundation/text/TextFiles.h"
#include "platform/rtl/system/Files.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

using Lines = std::vector<String>;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Sizes of one to five bytes make refills fall inside CR LF pairs, multi-byte characters and the
// three-byte mark; 16384 holds these small test files in one piece.
constexpr size_t kSizes[] = {1, 2, 3, 4, 5, 7, 16, 16384};

// Opens the file with the default encoding request and collects lines until Eof, so a file without
// text gives an empty vector and not one empty line. The encoding is fetched before the first line
// is read, so it must be known from opening alone. The line counter is checked here too, which
// covers it for the tests that read through this helper.
Lines ReadFile(const String& name, size_t bufferSize = TBufTextFile::kDefaultBufferSize, int* encoding = nullptr) {
  TBufTextFile file(name, TTextStreamMode::Read, TBufTextFileEncoding::Default, bufferSize);
  if (encoding) *encoding = file.GetEncoding();
  Lines lines;
  String line;
  while (!file.Eof()) {
    file.ReadLine(line);
    lines.push_back(line);
  }
  EXPECT_EQ(file.GetLineNr(), static_cast<int>(lines.size()));
  return lines;
}

// Passes only when f raises an E, or a type derived from it, with exactly this message. An
// exception of another type is not caught here and fails the calling test through the framework.
template <class E, class F>
void ExpectRaises(F&& f, const String& message) {
  try {
    f();
    ADD_FAILURE() << "no exception, expected " << ToUtf8(message);
  } catch (const E& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

// Splits bytes the way the buffered file must: CR LF and LF CR are one line
// end, a lone CR or LF is one, and no empty line follows a final line end.
std::vector<std::string> ReferenceSplit(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t p = 0;
  while (p < bytes.size()) {
    size_t e = p;
    while (e < bytes.size() && bytes[e] != '\r' && bytes[e] != '\n') ++e;
    lines.push_back(bytes.substr(p, e - p));
    // The last line had no line end. When the bytes do finish with a line end, p has reached the
    // size and the outer loop stops instead, which is why no empty line is added: "a\n" gives one
    // line.
    if (e == bytes.size()) break;
    p = e + 1;
    // Only a different second character joins the pair. In "a\r\rb" the second CR equals the first
    // and stays, so the next round finds an empty line: a, empty, b. In "a\r\nb" the LF is skipped
    // and the result is a, b.
    if (p < bytes.size() && (bytes[p] == '\r' || bytes[p] == '\n') && bytes[p] != bytes[e]) ++p;
  }
  return lines;
}

// ---- reading ---------------------------------------------------------------------

TEST(BufTextFileRead, SplitsLinesAtEveryKindOfLineEnd) {
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"a\r\nb\r\n", {u"a", u"b"}},
      {"a\nb", {u"a", u"b"}},
      {"a\rb\r", {u"a", u"b"}},
      {"a\n\rb", {u"a", u"b"}},  // LF CR is one line end here
      {"a\r\n\r\nb", {u"a", u"", u"b"}},
      {"a\r\rb", {u"a", u"", u"b"}},
      {"\n", {u""}},
      {"", {}},
      {"\xEF\xBB\xBF", {}},
      {"\xEF\xBB\xBF"
       "x\r\ny",
       {u"x", u"y"}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    WriteBytes(dir.File("t.txt"), c.bytes);
    // The buffer size must not change the result, so the same bytes are read once per size.
    for (size_t size : kSizes) {
      EXPECT_EQ(ReadFile(dir.FileU("t.txt"), size), c.lines) << c.bytes << " buffer " << size;
    }
  }
}

TEST(BufTextFileRead, ALineEndSplitByTheBufferBoundaryIsOneLineEnd) {
  TempDir dir;
  // Buffers of three bytes: "ab\r" | "\ncd" and "ab\n" | "\rcd".
  WriteBytes(dir.File("crlf.txt"), "ab\r\ncd");
  WriteBytes(dir.File("lfcr.txt"), "ab\n\rcd");
  EXPECT_EQ(ReadFile(dir.FileU("crlf.txt"), 3), (Lines{u"ab", u"cd"}));
  EXPECT_EQ(ReadFile(dir.FileU("lfcr.txt"), 3), (Lines{u"ab", u"cd"}));
  // A lone CR at the end of a buffer followed by a CR is two line ends.
  WriteBytes(dir.File("crcr.txt"), "ab\r\rcd");
  EXPECT_EQ(ReadFile(dir.FileU("crcr.txt"), 3), (Lines{u"ab", u"", u"cd"}));
}

TEST(BufTextFileRead, DecodesByTheByteOrderMark) {
  TempDir dir;
  int encoding = -1;
  // In the Windows ANSI code page E9 is an accented e and 80 is the euro sign. Neither is valid
  // UTF-8 in this place, so a wrong guess at the encoding would show in the text.
  WriteBytes(dir.File("ansi.txt"), "\xE9t\xE9\r\n\x80");
  EXPECT_EQ(ReadFile(dir.FileU("ansi.txt"), 16384, &encoding), (Lines{u"\u00e9t\u00e9", u"\u20ac"}));
  EXPECT_EQ(encoding, teAnsi);
  // Without a mark UTF-8 bytes are ANSI, as every file without one.
  WriteBytes(dir.File("bare.txt"), "\xC3\xA9");
  EXPECT_EQ(ReadFile(dir.FileU("bare.txt"), 16384, &encoding), (Lines{u"\u00c3\u00a9"}));
  // A multi-byte character split between buffers decodes whole.
  WriteBytes(dir.File("utf8.txt"),
             "\xEF\xBB\xBF"
             "z\xC3\xA9ro \xE2\x82\xAC\xF0\x9F\x98\x80\nok");
  // The four-byte character becomes a surrogate pair in the UTF-16 string. With a buffer of one
  // byte its bytes arrive in four separate refills, as do the bytes of the mark before it.
  for (size_t size : kSizes) {
    EXPECT_EQ(ReadFile(dir.FileU("utf8.txt"), size, &encoding), (Lines{u"z\u00e9ro \u20ac\U0001F600", u"ok"}));
    EXPECT_EQ(encoding, teUtf8);
  }
}

TEST(BufTextFileRead, RefusesMarksOfWiderEncodings) {
  TempDir dir;
  // The explicit length of 4 keeps the zero bytes; without it the string would end at the first
  // one, and the last case would be empty. The literal is split before the letter a because a is a
  // hex digit and would be taken into the escape.
  for (const std::string& bytes :
       {std::string("\xFF\xFE"),
        std::string("\xFF\xFE"
                    "a\0",
                    4),
        std::string("\xFE\xFF\0a", 4), std::string("\xFF\xFE\0\0", 4), std::string("\0\0\xFE\xFF", 4)}) {
    WriteBytes(dir.File("wide.txt"), bytes);
    // The lambda covers both opening and reading, so the test does not fix which of the two
    // raises.
    ExpectRaises<EUnsupportedTextEncoding>([&] { ReadFile(dir.FileU("wide.txt")); }, u"Unsupported text encoding");
  }
}

TEST(BufTextFileRead, AgreesWithAReferenceSplitOnRandomContent) {
  // The fixed seed gives the same content on each run, so a reported round can be repeated.
  std::mt19937 rng(11);
  // The multi-byte pieces are whole characters, which keeps the content valid UTF-8. Line-end
  // pieces can also meet by chance: a CR followed by an LF piece becomes one line end.
  const char* pieces[] = {"a", "bc", "\r", "\n", "\r\n", "\n\r", "\xC3\xA9", "\xE2\x82\xAC", " ", "xyz"};
  TempDir dir;
  for (int round = 0; round < 40; ++round) {
    std::string bytes;
    const size_t length = rng() % 200;
    while (bytes.size() < length) bytes += pieces[rng() % std::size(pieces)];
    WriteBytes(dir.File("r.txt"), "\xEF\xBB\xBF" + bytes);
    Lines expected;
    // Splitting before decoding is sound because the bytes of CR and LF do not occur inside a
    // multi-byte UTF-8 character.
    for (const std::string& line : ReferenceSplit(bytes)) expected.push_back(FromUtf8(line));
    for (size_t size : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{8}, size_t{13}, size_t{64}}) {
      ASSERT_EQ(ReadFile(dir.FileU("r.txt"), size), expected) << "round " << round << " buffer " << size;
    }
  }
}

TEST(BufTextFileRead, DecodesLinesOfEveryLength) {
  // ASCII lines of every length, and the same with one non-ASCII character
  // at each position, both ANSI and UTF-8.
  std::string ansi, utf8 = "\xEF\xBB\xBF";
  Lines expected;
  // Starts at length 0, so the first line is empty and must still be delivered.
  for (size_t n = 0; n <= 40; ++n) {
    std::string line;
    for (size_t k = 0; k < n; ++k) line.push_back(static_cast<char>('a' + k % 26));
    ansi += line + "\r\n";
    utf8 += line + "\r\n";
    expected.push_back(FromUtf8(line));
  }
  // Moves the one non-ASCII character through the line, so a decoder that handles runs of ASCII in
  // blocks meets it at different offsets within a block. It takes one byte in the ANSI file and
  // two in the UTF-8 file, yet both must give the same expected line.
  for (size_t at = 0; at < 40; ++at) {
    std::string line(40, 'x');
    ansi += line.substr(0, at) + "\xE9" + line.substr(at) + "\n";
    utf8 += line.substr(0, at) + "\xC3\xA9" + line.substr(at) + "\n";
    const String text = FromUtf8(line.substr(0, at)) + u"\u00e9" + FromUtf8(line.substr(at));
    expected.push_back(text);
  }
  TempDir dir;
  WriteBytes(dir.File("ansi.txt"), ansi);
  WriteBytes(dir.File("utf8.txt"), utf8);
  for (size_t size : {size_t{16}, size_t{16384}}) {
    EXPECT_EQ(ReadFile(dir.FileU("ansi.txt"), size), expected);
    EXPECT_EQ(ReadFile(dir.FileU("utf8.txt"), size), expected);
  }
}

TEST(BufTextFileRead, ReadsRealSourcesAsTheStringListDoes) {
  const std::string root = test::FpcSourceDir();
  if (root.empty()) QOR_SKIP_MISSING() << "Free Pascal sources (fpc-source-3.2.2) are not installed";
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root + "/rtl/inc")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".inc") continue;
    const String name = FromUtf8(entry.path().string());
    const std::string bytes = ReadBytes(entry.path().string());
    if (bytes.find("\n\r") != std::string::npos) continue;  // the list reads LF CR as two line ends
    TStringList list;
    LoadStringsFromFile(list, name);
    EXPECT_EQ(ReadFile(name, 4096), list.ToVector()) << entry.path();
    // Skipped files do not reach this count, so the limit applies to files really compared.
    if (++files == 40) break;
  }
  // Without this the test would pass when the folder held no suitable file.
  EXPECT_GT(files, 0);
}

TEST(BufTextFileRead, ResetStartsOverAndReadingIsGuarded) {
  TempDir dir;
  WriteBytes(dir.File("t.txt"),
             "\xEF\xBB\xBF"
             "one\ntwo");
  // A buffer of two bytes is smaller than the mark, so skipping it, and skipping it again after
  // Reset, spans refills.
  TBufTextFile file(dir.FileU("t.txt"), TTextStreamMode::Read, TBufTextFileEncoding::Default, 2);
  EXPECT_EQ(file.NextLine(), u"one");
  EXPECT_EQ(file.NextLine(), u"two");
  EXPECT_TRUE(file.Eof());
  // Reading past the end raises; callers must ask Eof before the next line.
  ExpectRaises<Exception>([&] { file.NextLine(); }, u"Illegal buffered text file operation");
  ExpectRaises<Exception>([&] { file.WriteLine(u"x"); }, u"Illegal buffered text file operation");
  file.Reset();
  EXPECT_EQ(file.GetLineNr(), 0);
  EXPECT_EQ(file.NextLine(), u"one");  // the mark is skipped again
  // One line has already been read here, yet the whole text comes back, so GetText does not
  // continue from the current place. It ends each line with CR LF, including the last, which has
  // no line end in the file.
  EXPECT_EQ(file.GetText(), u"one\r\ntwo\r\n");
}

// ---- opening -------------------------------------------------------------------------

TEST(BufTextFileOpen, RefusesIllegalRequestsBeforeTouchingTheFile) {
  TempDir dir;
  const String name = dir.FileU("never.txt");
  // Three requests are refused: the read-write mode, a buffer of zero bytes and a number cast to a
  // mode. The second asks for Create, which would leave a file behind if the arguments were
  // checked after opening.
  ExpectRaises<Exception>([&] { TBufTextFile f(name, TTextStreamMode::ReadWrite); },
                          u"Illegal buffered text file operation");
  ExpectRaises<Exception>([&] { TBufTextFile f(name, TTextStreamMode::Create, TBufTextFileEncoding::Utf8, 0); },
                          u"Illegal buffered text file operation");
  ExpectRaises<Exception>([&] { TBufTextFile f(name, static_cast<TTextStreamMode>(5)); },
                          u"Illegal buffered text file operation");
  EXPECT_FALSE(FileExists(name));
  // These modes need an existing file. Write and Append must not create one, which the check after
  // the loop confirms.
  for (auto mode : {TTextStreamMode::Read, TTextStreamMode::Write, TTextStreamMode::Append}) {
    EXPECT_THROW(TBufTextFile f(name, mode), EFOpenError);
  }
  EXPECT_FALSE(FileExists(name));
}

// ---- writing ---------------------------------------------------------------------------

TEST(BufTextFileWrite, CreateWritesTheRequestedEncoding) {
  // For a new file the default request means UTF-8 with a mark, so the first two cases expect the
  // same bytes. ANSI writes no mark.
  struct Case {
    TBufTextFileEncoding request;
    std::string bytes;
  } cases[] = {
      {TBufTextFileEncoding::Default,
       "\xEF\xBB\xBF"
       "a\r\n\xC3\xA9\xE2\x82\xAC\r\n"},
      {TBufTextFileEncoding::Utf8,
       "\xEF\xBB\xBF"
       "a\r\n\xC3\xA9\xE2\x82\xAC\r\n"},
      {TBufTextFileEncoding::Ansi, "a\r\n\xE9\x80\r\n"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    for (size_t size : kSizes) {
      {
        // The inner block destroys the file before its bytes are read back. With the large buffer
        // the text may reach the disk only then.
        TBufTextFile file(dir.FileU("w.txt"), TTextStreamMode::Create, c.request, size);
        EXPECT_TRUE(file.Eof());
        file.WriteLine(u"a");
        file.Write(u"\u00e9");
        file.WriteLine(u"\u20ac");
        // Three calls but two lines: Write adds text without ending the line, so only the
        // WriteLine calls count.
        EXPECT_EQ(file.GetLineNr(), 2);
      }
      EXPECT_EQ(ReadBytes(dir.File("w.txt")), c.bytes) << "buffer " << size;
    }
  }
}

TEST(BufTextFileWrite, WriteModeCutsTheOldTail) {
  TempDir dir;
  // The old content is longer than the new, so overwriting without cutting would leave its rest
  // after the new line.
  WriteBytes(dir.File("w.txt"), "a much longer old content that must not survive\r\n");
  {
    TBufTextFile file(dir.FileU("w.txt"), TTextStreamMode::Write, TBufTextFileEncoding::Ansi);
    file.WriteLine(u"new");
  }
  EXPECT_EQ(ReadBytes(dir.File("w.txt")), "new\r\n");
}

TEST(BufTextFileWrite, AppendWritesTheMarkOnlyIntoAnEmptyFile) {
  TempDir dir;
  WriteBytes(dir.File("empty.txt"), "");
  {
    TBufTextFile file(dir.FileU("empty.txt"), TTextStreamMode::Append);
    file.WriteLine(u"\u00e9");
  }
  EXPECT_EQ(ReadBytes(dir.File("empty.txt")), "\xEF\xBB\xBF\xC3\xA9\r\n");
  {
    // The file now has content, so no second mark may be written; one in the middle would be read
    // as part of the text.
    TBufTextFile file(dir.FileU("empty.txt"), TTextStreamMode::Append);
    file.WriteLine(u"more");
  }
  EXPECT_EQ(ReadBytes(dir.File("empty.txt")), "\xEF\xBB\xBF\xC3\xA9\r\nmore\r\n");
  int encoding = -1;
  EXPECT_EQ(ReadFile(dir.FileU("empty.txt"), 16384, &encoding), (Lines{u"\u00e9", u"more"}));
  EXPECT_EQ(encoding, teUtf8);
}

TEST(BufTextFileWrite, ResetStartsTheFileOver) {
  TempDir dir;
  {
    // With four bytes of buffer, much of the long line is already on disk when Reset comes. Reset
    // must therefore cut the file itself, not just empty the buffer, and the mark must be written
    // again.
    TBufTextFile file(dir.FileU("w.txt"), TTextStreamMode::Create, TBufTextFileEncoding::Utf8, 4);
    file.WriteLine(u"a first version that is long");
    file.Reset();
    EXPECT_EQ(file.GetLineNr(), 0);
    file.SetText(u"x\r\ny");
  }
  EXPECT_EQ(ReadBytes(dir.File("w.txt")),
            "\xEF\xBB\xBF"
            "x\r\ny\r\n");
}

TEST(BufTextFileWrite, EveryAnsiCharacterSurvivesAWriteAndARead) {
  std::string all;
  // CR and LF are left out because they would split the line on reading. The other 254 values
  // stay, the zero byte included, so the text must not be treated as zero-terminated.
  for (int b = 0; b < 256; ++b) {
    if (b != '\r' && b != '\n') all.push_back(static_cast<char>(b));
  }
  TempDir dir;
  {
    TBufTextFile file(dir.FileU("a.txt"), TTextStreamMode::Create, TBufTextFileEncoding::Ansi, 7);
    file.WriteLine(FromAnsi(all));
  }
  EXPECT_EQ(ReadBytes(dir.File("a.txt")), all + "\r\n");
  EXPECT_EQ(ReadFile(dir.FileU("a.txt"), 5), (Lines{FromAnsi(all)}));
}

TEST(BufTextFileWrite, WritingAfterCloseIsRefused) {
  TempDir dir;
  TBufTextFile file(dir.FileU("c.txt"), TTextStreamMode::Create);
  file.WriteLine(u"x");
  // Close brings the buffered line to the disk while the object still lives, so the bytes can be
  // checked before it is destroyed.
  file.Close();
  EXPECT_EQ(ReadBytes(dir.File("c.txt")),
            "\xEF\xBB\xBF"
            "x\r\n");
  ExpectRaises<Exception>([&] { file.WriteLine(u"y"); }, u"Illegal buffered text file operation");
  file.Close();  // a second close does nothing
}

// ---- TLogStream --------------------------------------------------------------------------

TEST(LogStream, AppendsUtf8AndMarksOnlyAnEmptyFile) {
  TempDir dir;
  const String name = dir.FileU("log.txt");
  AppendToLogFile(name, u"first \u00e9\r\n");  // a missing file is created
  AppendToLogFile(name, u"second");
  EXPECT_EQ(ReadBytes(dir.File("log.txt")),
            "\xEF\xBB\xBF"
            "first \xC3\xA9\r\nsecond");
  WriteBytes(dir.File("empty.txt"), "");
  {
    TLogStream log(dir.FileU("empty.txt"));
    // AppendText adds no line end; callers supply their own. Two appends on one stream still give
    // a single mark.
    log.AppendText(u"a");
    log.AppendText(u"b");
  }
  EXPECT_EQ(ReadBytes(dir.File("empty.txt")),
            "\xEF\xBB\xBF"
            "ab");
  WriteBytes(dir.File("old.txt"), "old\n");
  // A file with content but no mark is left without one, and the new text follows directly.
  AppendToLogFile(dir.FileU("old.txt"), u"new");
  EXPECT_EQ(ReadBytes(dir.File("old.txt")), "old\nnew");
  // A missing file is created, but a missing folder is not.
  EXPECT_THROW(AppendToLogFile(dir.FileU("missing/folder/log.txt"), u"x"), EFileStreamError);
}

}  // namespace
}  // namespace qor
