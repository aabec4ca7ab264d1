// The three position units of an edit view, checked against tools nobody
// here wrote: Python's UTF-8 decoder gives where each character starts, and
// `expand -t` gives the visual column of each character (expand counts
// bytes, so Python first stands one ASCII letter in for every character
// that is not a tab or ASCII).
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/core/EditView.h"
#include "tests/host/HostFixture.h"

namespace qor::host::test {
namespace {

// Per input line: the byte offset where each character starts and the
// line's length, a tab, then the line with a stand-in for every character
// that is neither ASCII nor a tab.
constexpr char kDecodeScript[] = R"(import sys
for raw in sys.stdin.buffer.read().split(b'\n'):
    text = raw.decode('utf-8')
    offsets, at = [], 0
    for ch in text:
        offsets.append(at)
        at += len(ch.encode('utf-8'))
    offsets.append(at)
    standin = ''.join(ch if ch == '\t' or ord(ch) < 128 else 'x' for ch in text)
    sys.stdout.write(','.join(map(str, offsets)) + '\t' + standin + '\n')
)";

struct DecodedLine {
  std::vector<int> offsets;  // one per character, then the length
  std::string standin;
};

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const std::vector<std::string> kLines = {
    "\tbegin",
    "\t\tx := '\xC3\xA9';\tend",                  // é
    "\xC3\xA4\tb",                                // ä before a tab
    "\xE2\x82\xAC\t\xE2\x82\xAC\xE2\x82\xAC\t|",  // €
    "\xF0\x9D\x84\x9E\ta\t\tz",                   // 𝄞, four bytes
    "",
    "abc\t",
    "\t\t\t",
    "  \t x",
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\tx\t\xC3\xBC",  // 日本語
    "1234567\t8\t",
};

struct TabCase {
  int tabWidth;
  const char16_t* tabStops;
  const char* expandList;
};

const std::vector<TabCase> kTabCases = {
    {8, u"", "8"},           {4, u"", "4"},           {2, u"", "2"},
    {3, u"", "3"},           {1, u"", "1"},           {8, u"9", "8"},
    {8, u"9 17", "8,16,+8"}, {8, u"5 11", "4,10,+6"}, {8, u"3 7 15", "2,6,14,+8"},
    {4, u"not stops", "4"},  {6, u"9 5", "6"},
};

class ViewConversionTest : public THostFixture {};

TEST_F(ViewConversionTest, ConversionsMatchPythonAndExpandOnLinesWithTabsAndMultiByteCharacters) {
  const std::string python = qor::test::FindProgram("python3");
  const std::string expand = qor::test::FindProgram("expand");
  if (python.empty() || expand.empty()) QOR_SKIP_MISSING() << "python3 and expand are needed";

  std::string joined;
  for (std::size_t i = 0; i < kLines.size(); ++i) joined += (i ? "\n" : "") + kLines[i];
  std::string decodedText;
  ASSERT_EQ(qor::test::RunProgram({python, "-c", kDecodeScript}, &decodedText, joined), 0);
  std::vector<DecodedLine> decoded;
  for (const std::string& line : SplitLines(decodedText)) {
    const auto tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos);
    DecodedLine d;
    std::istringstream numbers(line.substr(0, tab));
    for (std::string n; std::getline(numbers, n, ',');) d.offsets.push_back(std::stoi(n));
    d.standin = line.substr(tab + 1);
    decoded.push_back(d);
  }
  ASSERT_EQ(decoded.size(), kLines.size());

  // The buffer: the lines with CR LF between them.
  std::string text;
  std::vector<int> lineStarts;
  for (std::size_t i = 0; i < kLines.size(); ++i) {
    lineStarts.push_back(static_cast<int>(text.size()));
    text += kLines[i] + (i + 1 < kLines.size() ? "\r\n" : "");
  }
  const auto buffer = OpenBuffer("Tabs.pas", text);
  const auto view = buffer->TopView();
  ASSERT_TRUE(view);

  for (const TabCase& tabs : kTabCases) {
    SCOPED_TRACE(std::string("expand -t ") + tabs.expandList);
    buffer->Options()->SetTabWidth(tabs.tabWidth);
    buffer->Options()->SetTabStops(tabs.tabStops);

    // Every prefix of every stand-in line, one per input line of expand.
    std::string prefixes;
    for (const DecodedLine& d : decoded) {
      const std::size_t chars = d.offsets.size() - 1;
      for (std::size_t k = 0; k <= chars; ++k) prefixes += d.standin.substr(0, k) + "\n";
    }
    std::string expanded;
    ASSERT_EQ(qor::test::RunProgram({expand, "-t", tabs.expandList}, &expanded, prefixes), 0);
    const std::vector<std::string> widths = SplitLines(expanded);

    std::size_t next = 0;
    for (std::size_t i = 0; i < decoded.size(); ++i) {
      const DecodedLine& d = decoded[i];
      const int row = static_cast<int>(i) + 1;
      SCOPED_TRACE("row " + std::to_string(row));
      const std::size_t chars = d.offsets.size() - 1;
      std::vector<int> columns;  // 1-based column of each character, then of the end
      for (std::size_t k = 0; k <= chars; ++k) {
        ASSERT_LT(next, widths.size());
        columns.push_back(static_cast<int>(widths[next++].size()) + 1);
      }
      for (std::size_t k = 0; k <= chars; ++k) {
        const int offset = d.offsets[k];
        const int column = columns[k];
        // Character position -> edit position, also from inside a character.
        const int lastByte = k < chars ? d.offsets[k + 1] - 1 : offset;
        for (int byte = offset; byte <= lastByte; ++byte) {
          TOTAEditPos edit;
          TOTACharPos charPos{byte, row};
          view->ConvertPos(false, edit, charPos);
          EXPECT_EQ(edit, (TOTAEditPos{column, row})) << "byte " << byte;
        }
        // Edit position -> character position, also from inside a tab's span.
        const int lastColumn = k < chars ? columns[k + 1] - 1 : column + 3;
        for (int col = column; col <= lastColumn; ++col) {
          TOTAEditPos edit{col, row};
          TOTACharPos charPos;
          view->ConvertPos(true, edit, charPos);
          EXPECT_EQ(charPos, (TOTACharPos{offset, row})) << "column " << col;
        }
        // Character position <-> linear offset.
        EXPECT_EQ(view->CharPosToPos({offset, row}), lineStarts[i] + offset);
        EXPECT_EQ(view->PosToCharPos(lineStarts[i] + offset), (TOTACharPos{offset, row}));
      }
      // Beyond the row's text: virtual columns one way, the row's end the other.
      const int length = d.offsets.back();
      TOTAEditPos edit;
      TOTACharPos beyond{length + 3, row};
      view->ConvertPos(false, edit, beyond);
      EXPECT_EQ(edit.Col, columns.back() + 3);
      EXPECT_EQ(view->CharPosToPos({length + 3, row}), lineStarts[i] + length);
      if (i + 1 < decoded.size()) {
        // The line break's bytes belong to the end of its row.
        EXPECT_EQ(view->PosToCharPos(lineStarts[i] + length + 1), (TOTACharPos{length, row}));
      }
    }
  }
  EXPECT_EQ(view->CharPosToPos({0, static_cast<int>(kLines.size()) + 1}), -1);
  EXPECT_EQ(view->CharPosToPos({0, 0}), -1);
  EXPECT_EQ(view->PosToCharPos(static_cast<int>(text.size()) + 10),
            (TOTACharPos{static_cast<int>(kLines.back().size()), static_cast<int>(kLines.size())}));
}

TEST_F(ViewConversionTest, ARowAfterAFinalLineBreakExistsAndTheOneAfterItDoesNot) {
  const auto buffer = OpenBuffer("Rows.pas", "a\r\nb\r\n");
  const auto view = buffer->TopView();
  EXPECT_EQ(buffer->GetLinesInBuffer(), 3);
  EXPECT_EQ(view->CharPosToPos({0, 3}), 6);
  EXPECT_EQ(view->CharPosToPos({0, 4}), -1);
  view->SetCursorPos({5, 9});
  EXPECT_EQ(view->GetCursorPos(), (TOTAEditPos{5, 3})) << "the caret stays within the rows";
}

}  // namespace
}  // namespace qor::host::test
