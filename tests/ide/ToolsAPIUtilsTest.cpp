// The IDE access routines: reading buffers in chunks (short chunks, a
// character across a chunk's end, reader results that make no sense), the
// byte offset / character index / visual column arithmetic checked against
// Python's UTF-8 decoder and `expand -t N`, and the same through the host's
// buffers and views.
#include "ide/bridge/ToolsAPIUtils.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/core/QoExceptions.h"
#include "host/core/EditView.h"
#include "tests/ide/IdeHostFixture.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

// A source editor over fixed bytes whose reader answers at most `limit`
// bytes a request (or a made-up answer), recording every request.
class TFakeSource final : public IOTASourceEditor {
 public:
  struct Request {
    int position;
    int count;
    int answer;
  };
  explicit TFakeSource(std::string bytes, int limit = 0) : bytes_(std::move(bytes)), limit_(limit) {}

  String GetFileName() override { return u"/fake.pas"; }
  bool GetModified() override { return false; }
  void MarkModified() override {}
  void Show() override {}
  std::shared_ptr<IOTAModule> GetModule() override { return nullptr; }
  int AddNotifier(std::shared_ptr<IOTANotifier>) override { return -1; }
  void RemoveNotifier(int) override {}
  std::shared_ptr<IOTAEditReader> CreateReader() override { return std::make_shared<TReader>(*this); }
  std::shared_ptr<IOTAEditWriter> CreateUndoableWriter() override { return nullptr; }
  int GetEditViewCount() override { return 0; }
  std::shared_ptr<IOTAEditView> GetEditView(int) override { return nullptr; }
  int GetLinesInBuffer() override { return 1; }

  std::vector<Request> requests;
  // Answered instead of the bytes at this request (0-based), when set.
  int badAt = -1;
  int badAnswer = 0;

 private:
  class TReader final : public IOTAEditReader {
   public:
    explicit TReader(TFakeSource& source) : source_(source) {}
    int GetText(int position, char* buffer, int count) override {
      TFakeSource& s = source_;
      int n = 0;
      if (static_cast<int>(s.requests.size()) == s.badAt) {
        n = s.badAnswer;
      } else if (position >= 0 && count > 0 && static_cast<std::size_t>(position) < s.bytes_.size()) {
        n = std::min<int>(count, static_cast<int>(s.bytes_.size()) - position);
        if (s.limit_ > 0) n = std::min(n, s.limit_);
        s.bytes_.copy(buffer, static_cast<std::size_t>(n), static_cast<std::size_t>(position));
      }
      s.requests.push_back({position, count, n});
      return n;
    }

   private:
    TFakeSource& source_;
  };
  std::string bytes_;
  int limit_;
};

// A text of 1-, 2-, 3- and 4-byte characters, long enough for several
// chunks, so that characters cross the chunks' ends at every byte.
String MixedText(std::size_t bytesAtLeast) {
  const String pieces[] = {u"a", u"\u00e9", u"\u20ac", u"\U0001F600", u"\r\n", u"\t"};
  String text;
  std::size_t bytes = 0;
  for (std::size_t i = 0; bytes < bytesAtLeast; ++i) {
    const String& piece = pieces[(i * 7 + i / 5) % 6];
    text += piece;
    bytes += ToUtf8(piece).size();
  }
  return text;
}

TEST(ReadEditorText, ChunksAreJoinedBeforeDecodingWhateverSizeTheHostHandsOut) {
  const String text = MixedText(3 * kEditorChunkSize + 100);
  const std::string bytes = ToUtf8(text);
  for (const int limit : {0, 1, 2, 3, 1000, 4095, kEditorChunkSize - 1, kEditorChunkSize}) {
    SCOPED_TRACE(limit);
    TFakeSource source(bytes, limit);
    EXPECT_EQ(ToolsAPIUtils().ReadEditorText(source), text);
    // Every request at the next offset, each asking for a whole chunk, the
    // last one answering 0.
    int position = 0;
    for (const auto& request : source.requests) {
      EXPECT_EQ(request.position, position);
      EXPECT_EQ(request.count, kEditorChunkSize);
      position += request.answer;
    }
    EXPECT_EQ(position, static_cast<int>(bytes.size()));
    ASSERT_FALSE(source.requests.empty());
    EXPECT_EQ(source.requests.back().answer, 0);
  }
}

TEST(ReadEditorText, AnExactChunkTakesTwoRequestsTheSecondAnsweringZero) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{kEditorChunkSize - 1},
                                 std::size_t{kEditorChunkSize}, std::size_t{kEditorChunkSize + 1}}) {
    SCOPED_TRACE(size);
    TFakeSource source(std::string(size, 'x'));
    EXPECT_EQ(ToolsAPIUtils().ReadEditorText(source).size(), size);
    const std::size_t expected = size / kEditorChunkSize + 1 + (size % kEditorChunkSize != 0 ? 1 : 0);
    EXPECT_EQ(source.requests.size(), size == 0 ? 1 : expected);
  }
}

TEST(ReadEditorText, AReaderAnswerOutsideTheRequestRaises) {
  for (const int bad : {-1, kEditorChunkSize + 1, -100000}) {
    SCOPED_TRACE(bad);
    TFakeSource source(std::string(100000, 'x'));
    source.badAt = 1;
    source.badAnswer = bad;
    try {
      ToolsAPIUtils().ReadEditorText(source);
      ADD_FAILURE() << "no exception";
    } catch (const EQoToolsException& e) {
      EXPECT_EQ(e.Message(), kUnexpectedEditorResult);
    }
    TFakeSource bytes(std::string(100000, 'x'));
    bytes.badAt = 0;
    bytes.badAnswer = bad;
    try {
      ToolsAPIUtils().ReadBufferBytes(bytes, 0, 50);
      ADD_FAILURE() << "no exception";
    } catch (const EQoToolsException& e) {
      EXPECT_EQ(e.Message(), String(kUnexpectedEditorResult) + u" " + IntToStr(bad));
    }
  }
  // An answer of more than a shorter request asked for is just as wrong.
  TFakeSource source(std::string(100, 'x'));
  source.badAt = 0;
  source.badAnswer = 20;
  EXPECT_THROW(ToolsAPIUtils().ReadBufferBytes(source, 0, 10), EQoToolsException);
}

TEST(ReadBufferBytes, RangesOfTheBufferInChunks) {
  const String text = MixedText(2 * kEditorChunkSize + 7);
  const std::string bytes = ToUtf8(text);
  const int size = static_cast<int>(bytes.size());
  struct Case {
    int start, stop;
  } cases[] = {{0, -1},
               {0, size},
               {5, 5},
               {7, 3},
               {-1, 10},
               {1, kEditorChunkSize + 3},
               {size - 3, -1},
               {size, -1},
               {size - 2, size + 100},
               {kEditorChunkSize, 2 * kEditorChunkSize}};
  for (const int limit : {0, 333}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(limit) + ": " + std::to_string(c.start) + ".." + std::to_string(c.stop));
      TFakeSource source(bytes, limit);
      std::string expected;
      if (c.start >= 0 && (c.stop < 0 || c.stop > c.start)) {
        const std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(c.start), bytes.size());
        const std::size_t to =
            c.stop < 0 ? bytes.size() : std::min<std::size_t>(static_cast<std::size_t>(c.stop), bytes.size());
        expected = bytes.substr(from, to - from);
      }
      EXPECT_EQ(ToolsAPIUtils().ReadBufferBytes(source, c.start, c.stop), expected);
      for (const auto& request : source.requests) EXPECT_LE(request.count, kEditorChunkSize);
    }
  }
}

// ---- the arithmetic against Python and expand ------------------------------------------------

// Lines of valid UTF-8: tabs leading, inside and trailing, characters of
// every length, blanks.
const std::vector<std::string>& OracleLines() {
  static const std::vector<std::string> lines = {
      "",
      "abc",
      "a\xe2\x82\xac"
      "b",  // 1, 3, 1 bytes
      "\tx",
      "\t\tcaf\xc3\xa9\tz",
      "\t\xf0\x9f\x98\x80\ty",  // a character beyond U+FFFF
      "ab\tc\td\t",
      "   \t \t\xe2\x82\xac\xe2\x82\xac\t\xc3\xa9",
      "\xd0\x9f\xd1\x80\xd0\xb8\tx\t\xf0\x9f\x98\x80\xf0\x9f\x98\x80",
      "\t",
      "x\t\t\t\xc3\xa9",
  };
  return lines;
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::vector<std::vector<int>> ParseRows(const std::string& text) {
  std::vector<std::vector<int>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<int> row;
    for (int v; fields >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// For each line, Python answers two rows: the character index of every byte
// offset 0 .. length (code units of the characters that start before it),
// and the byte offset of every code-unit count 0 .. units.
constexpr const char* kPythonCounts = R"(
import sys
for hexline in sys.stdin.read().split():
    b = bytes.fromhex(hexline[1:])
    s = b.decode('utf-8')
    starts = []   # (byte start, units before)
    pos = units = 0
    for ch in s:
        starts.append((pos, units))
        pos += len(ch.encode('utf-8'))
        units += len(ch.encode('utf-16-le')) // 2
    index = []
    for off in range(len(b) + 1):
        index.append(sum(len(ch.encode('utf-16-le')) // 2 for (st, _), ch in zip(starts, s) if st < off))
    offsets = []
    for count in range(units + 1):
        offsets.append(len(s.encode('utf-16-le')[:2 * count].decode('utf-16-le', 'ignore').encode('utf-8'))
                       if count < units else len(b))
    print(' '.join(map(str, index)))
    print(' '.join(map(str, offsets)))
)";

TEST(LineArithmetic, ByteOffsetsAndCharacterIndexesAgreeWithPython) {
  const std::string python = FindProgram("python3");
  ASSERT_FALSE(python.empty()) << "python3 is the oracle of these checks";
  std::string input;
  for (const std::string& line : OracleLines()) input += "x" + Hex(line) + "\n";
  std::string output;
  ASSERT_EQ(RunProgram({python, "-c", kPythonCounts}, &output, input), 0);
  const auto rows = ParseRows(output);
  ASSERT_EQ(rows.size(), 2 * OracleLines().size());
  for (std::size_t i = 0; i < OracleLines().size(); ++i) {
    const std::string& line = OracleLines()[i];
    SCOPED_TRACE(Hex(line));
    const auto& index = rows[2 * i];
    const auto& offsets = rows[2 * i + 1];
    ASSERT_EQ(index.size(), line.size() + 1);
    for (std::size_t off = 0; off <= line.size(); ++off)
      EXPECT_EQ(Utf8ByteOffsetToCharIndex(line, static_cast<int>(off)), index[off]) << "offset " << off;
    // A count inside a surrogate pair takes the whole character; Python's
    // slice drops the half, so those counts are compared with the next.
    const String units = FromUtf8(line);
    ASSERT_EQ(offsets.size(), units.size() + 1);
    for (std::size_t count = 0; count <= units.size(); ++count) {
      const bool half = count > 0 && count < units.size() && units[count - 1] >= 0xD800 && units[count - 1] <= 0xDBFF;
      EXPECT_EQ(Utf8CharIndexToByteOffset(line, static_cast<int>(count)), half ? offsets[count + 1] : offsets[count])
          << "count " << count;
    }
    // Beyond both ends.
    EXPECT_EQ(Utf8ByteOffsetToCharIndex(line, -5), 0);
    EXPECT_EQ(Utf8ByteOffsetToCharIndex(line, static_cast<int>(line.size()) + 9), static_cast<int>(units.size()));
    EXPECT_EQ(Utf8CharIndexToByteOffset(line, -1), 0);
    EXPECT_EQ(Utf8CharIndexToByteOffset(line, static_cast<int>(units.size()) + 3), static_cast<int>(line.size()));
  }
  // The case everyone quotes: characters of 1, 3 and 1 bytes, offset 4.
  EXPECT_EQ(Utf8ByteOffsetToCharIndex("a\xe2\x82\xac"
                                      "b",
                                      4),
            2);
}

// For each line and tab width: every character boundary's prefix, each
// character but the tab made one 'x' (expand counts bytes, the editor
// characters), expanded by `expand -t N`; its length is the visual column.
TEST(LineArithmetic, VisualColumnsAgreeWithExpand) {
  const std::string expand = FindProgram("expand");
  ASSERT_FALSE(expand.empty()) << "expand is the oracle of these checks";
  for (const int tabWidth : {1, 2, 4, 8}) {
    SCOPED_TRACE(tabWidth);
    std::string input;
    struct Probe {
      std::size_t line;
      int offset;
    };
    std::vector<Probe> probes;
    for (std::size_t i = 0; i < OracleLines().size(); ++i) {
      const std::string& line = OracleLines()[i];
      std::string shape;  // one byte per character
      for (std::size_t at = 0;;) {
        input += shape + "\n";
        probes.push_back({i, static_cast<int>(at)});
        if (at >= line.size()) break;
        const int length = Utf8CharIndexToByteOffset(line.substr(at), 1);
        shape += line[at] == '\t' ? '\t' : 'x';
        at += static_cast<std::size_t>(length);
      }
    }
    std::string output;
    ASSERT_EQ(RunProgram({expand, "-t", std::to_string(tabWidth)}, &output, input), 0);
    std::istringstream lines(output);
    std::vector<int> columns;
    for (std::string l; std::getline(lines, l);) columns.push_back(static_cast<int>(l.size()));
    ASSERT_EQ(columns.size(), probes.size());
    for (std::size_t k = 0; k < probes.size(); ++k) {
      const std::string& line = OracleLines()[probes[k].line];
      SCOPED_TRACE(Hex(line) + " offset " + std::to_string(probes[k].offset));
      EXPECT_EQ(Utf8VisualColumn(line, probes[k].offset, tabWidth), columns[k]);
      // And back: the column of a character's start gives that start; every
      // column inside a tab's span gives the tab.
      EXPECT_EQ(Utf8ByteOffsetAtVisualColumn(line, columns[k], tabWidth), probes[k].offset);
      if (k + 1 < probes.size() && probes[k + 1].line == probes[k].line) {
        for (int col = columns[k]; col < columns[k + 1]; ++col)
          EXPECT_EQ(Utf8ByteOffsetAtVisualColumn(line, col, tabWidth), probes[k].offset) << "column " << col;
        // An offset inside a multi-byte character gives its column.
        for (int off = probes[k].offset + 1; off < probes[k + 1].offset; ++off)
          EXPECT_EQ(Utf8VisualColumn(line, off, tabWidth), columns[k]);
      }
    }
  }
  // Beyond the line: one column per byte.
  EXPECT_EQ(Utf8VisualColumn("\tab", 5, 4), 4 + 2 + 2);
  EXPECT_EQ(Utf8ByteOffsetAtVisualColumn("\tab", 8, 4), 3 + 2);
}

TEST(LineArithmetic, InvalidBytesCountAsTheDecoderCountsThem) {
  // Each invalid sequence is one character, as FromUtf8 makes it one U+FFFD.
  const std::string lines[] = {
      "a\x80"
      "b",
      "\xe2\x82"
      "x",
      "\xff\xfe",
      "\xf0\x9f\x98"
      "z",
      "\xc3"};
  for (const std::string& line : lines) {
    SCOPED_TRACE(Hex(line));
    const String decoded = FromUtf8(line);
    EXPECT_EQ(Utf8ByteOffsetToCharIndex(line, static_cast<int>(line.size())), static_cast<int>(decoded.size()));
    for (std::size_t count = 0; count <= decoded.size(); ++count) {
      const int offset = Utf8CharIndexToByteOffset(line, static_cast<int>(count));
      EXPECT_EQ(FromUtf8(line.substr(0, static_cast<std::size_t>(offset))), decoded.substr(0, count));
    }
  }
}

// ---- through the host --------------------------------------------------------------------

class ToolsAPIUtilsHostTest : public IdeHostFixture {};

TEST_F(ToolsAPIUtilsHostTest, TheHostsBuffersReadInShortChunksDecodeExactly) {
  const String text = MixedText(2 * kEditorChunkSize + 50);
  const auto buffer = Open("mixed.pas", ToUtf8(text));
  ASSERT_TRUE(buffer);
  for (const int limit : {0, 1, 5, 1000, kEditorChunkSize}) {
    SCOPED_TRACE(limit);
    buffer->SetReaderChunkLimit(limit);
    EXPECT_EQ(ToolsAPIUtils().ReadEditorText(*buffer), text);
  }
}

TEST_F(ToolsAPIUtilsHostTest, ConversionsOnTheHostsLinesMatchTheLineArithmeticAndTheViewsOwnColumns) {
  std::string text;
  for (const std::string& line : OracleLines()) text += line + "\r\n";
  const auto buffer = Open("lines.pas", text);
  ASSERT_TRUE(buffer);
  const auto view = View(buffer);
  for (const auto& [stops, width] :
       std::vector<std::pair<String, int>>{{u"5 9", 4}, {u"9 17", 8}, {u"", 2}, {u"3", 2}}) {
    SCOPED_TRACE(ToUtf8(stops));
    buffer->Options()->SetTabStops(stops);
    buffer->Options()->SetTabWidth(2);
    ASSERT_EQ(ToolsAPIUtils().GetTabWidth(buffer.get()), width);
    for (std::size_t i = 0; i < OracleLines().size(); ++i) {
      const std::string& line = OracleLines()[i];
      const int row = static_cast<int>(i);
      ASSERT_EQ(ToolsAPIUtils().GetLineBytes(*buffer, row), line);
      for (int off = 0; off <= static_cast<int>(line.size()); ++off) {
        EXPECT_EQ(ToolsAPIUtils().ByteOffsetToCharIndex(buffer.get(), row, off), Utf8ByteOffsetToCharIndex(line, off));
        const int column = ToolsAPIUtils().CharOffsetToVisualColumn(view.get(), row, off);
        EXPECT_EQ(column, Utf8VisualColumn(line, off, width));
        // The view converts the same byte offset to the same edit column.
        TOTAEditPos edit;
        TOTACharPos pos{off, row + 1};
        view->ConvertPos(false, edit, pos);
        EXPECT_EQ(ToolsAPIUtils().VisualColumnToEditPos(view.get(), row, column), edit) << "offset " << off;
      }
      const int units = static_cast<int>(FromUtf8(line).size());
      for (int count = 0; count <= units; ++count)
        EXPECT_EQ(ToolsAPIUtils().CharIndexToByteOffset(buffer.get(), row, count),
                  Utf8CharIndexToByteOffset(line, count));
    }
  }
  EXPECT_EQ(ToolsAPIUtils().ByteOffsetToCharIndex(nullptr, 0, 3), 0);
  EXPECT_EQ(ToolsAPIUtils().CharIndexToByteOffset(nullptr, 0, 3), 0);
  EXPECT_EQ(ToolsAPIUtils().CharOffsetToVisualColumn(nullptr, 0, 3), 0);
  EXPECT_EQ(ToolsAPIUtils().VisualColumnToEditPos(view.get(), -3, -2), (TOTAEditPos{1, 1}));
}

TEST_F(ToolsAPIUtilsHostTest, LinesTextTakesTheLinesWithTheirBreaks) {
  const auto buffer = Open("l.pas", "zero\r\n\xc3\xa9ins\r\ntwo\nthree");
  ASSERT_TRUE(buffer);
  struct Case {
    int first, last;
    const char16_t* text;
  } cases[] = {{0, 0, u"zero\r\n"},
               {1, 2, u"\u00e9ins\r\ntwo\n"},
               {2, 3, u"two\nthree"},
               {3, 9, u"three"},
               {0, 3, u"zero\r\n\u00e9ins\r\ntwo\nthree"},
               {4, 5, u""},
               {-1, 2, u""},
               {2, 1, u""},
               {1, -1, u""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
    EXPECT_EQ(ToolsAPIUtils().GetLinesText(*buffer, c.first, c.last), c.text);
  }
}

}  // namespace
}  // namespace qor::test
