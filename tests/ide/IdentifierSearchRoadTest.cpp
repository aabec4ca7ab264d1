// The searches of tools/search as a user runs them in qorhost on real Free
// Pascal units: the identifier search's match list holds every line a
// whole-word search of the text (grep -w) finds, and Locate Type opens the
// unit that declares TStringList with the caret on the declaration, from the
// known-modules store an earlier run left with the Free Pascal sources in the
// library path.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

const std::string kQorhost = QOR_QORHOST_PATH;

class IdentifierSearchRoadTest : public testing::Test {
 protected:
  // Runs the steps in the work folder; qorhost's output.
  std::string Run(const std::string& steps) {
    WriteBytes(scripts_.File("steps.txt"), "folder " + work_.Path() + "\n" + steps);
    const ProgramResult run = RunProgramCaptured({kQorhost, scripts_.File("steps.txt")});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }
  // grep's 1-based numbers of the lines holding the word (ignoring case).
  static std::vector<int> GrepLines(const std::string& word, const std::string& file) {
    const ProgramResult run = RunProgramCaptured({"grep", "-n", "-w", "-i", word, file});
    std::vector<int> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) lines.push_back(std::stoi(line.substr(0, line.find(':'))));
    return lines;
  }

  HomeScope home_;
  TempDir scripts_;
  TempDir work_;
};

TEST_F(IdentifierSearchRoadTest, TheMatchListHoldsEveryLineAWholeWordSearchFinds) {
  if (FpcSourceDir().empty()) QOR_SKIP_MISSING() << "Free Pascal sources not found (package fpc-source-3.2.2)";
  if (!std::filesystem::exists("/usr/bin/grep") && !std::filesystem::exists("/bin/grep"))
    QOR_SKIP_MISSING() << "grep is not installed";
  const std::string unit = FpcSourceDir() + "/rtl/objpas/fgl.pp";
  const std::vector<int> lines = GrepLines("QuickSort", unit);
  // The list shows the current match and two on each side: all of them here.
  ASSERT_EQ(lines.size(), 4u);
  const std::string first = ReadBytes(unit);
  // The caret in the first QuickSort, Shift+Alt+Right to the next one.
  std::istringstream in(first);
  std::string text;
  for (int row = 1; std::getline(in, text); ++row) {
    if (row == lines[0]) break;
  }
  const std::size_t column = text.find("QuickSort") + 1;
  const std::string out = Run("open " + unit + "\nelapse 1000\neditorfocus\ncaret " + std::to_string(lines[0]) + " " +
                              std::to_string(column) +
                              "\nelapse 1000\npress Shift+Alt+Right\nprint caret\nprint form IdentFindMatchForm\n");
  std::istringstream printed(out);
  std::string caret;
  std::getline(printed, caret);
  EXPECT_EQ(caret.substr(0, caret.find(' ')), std::to_string(lines[1])) << out;
  std::string header;
  std::getline(printed, header);
  EXPECT_EQ(header, "ListView: TListView");
  std::vector<int> listed;
  for (std::string row; std::getline(printed, row);) {
    // "  N | LINE | SOURCE"
    const std::size_t bar = row.find(" | ");
    ASSERT_NE(bar, std::string::npos) << row;
    EXPECT_EQ(std::stoi(row.substr(2, bar - 2)), static_cast<int>(listed.size()) + 1) << row;
    listed.push_back(std::stoi(row.substr(bar + 3)));
    EXPECT_NE(row.find("QuickSort"), std::string::npos) << row;
  }
  EXPECT_EQ(listed, lines);
}

TEST_F(IdentifierSearchRoadTest, LocateTypeOpensTheUnitDeclaringTStringList) {
  if (FpcSourceDir().empty()) QOR_SKIP_MISSING() << "Free Pascal sources not found (package fpc-source-3.2.2)";
  const std::string folder = FpcSourceDir() + "/rtl/objpas/classes";
  const std::string declaring = folder + "/classesh.inc";
  // The first run parses the unit; the store keeps its types for the next.
  Run("library " + folder + "\nopen " + declaring + "\nelapse 2000\n");
  WriteBytes(work_.File("A.pas"), "unit A;\ninterface\nimplementation\nend.\n");
  const std::string out = Run("library " + folder +
                              "\nopen A.pas\nelapse 1000\neditorfocus\n"
                              "action QorLocateTypeAction\n"
                              "type TypeEdit tstringlist\n"
                              "key Down\n"
                              "click OKBtn\n"
                              "print modules\nprint caret\n");
  // The class declaration, not the forward one before it.
  const std::string source = ReadBytes(declaring);
  const std::size_t at = source.find("TStringList = class(");
  ASSERT_NE(at, std::string::npos);
  int row = 1;
  for (std::size_t i = 0; i < at; ++i) row += source[i] == '\n';
  const std::size_t lineStart = source.rfind('\n', at) + 1;
  EXPECT_EQ(out, work_.Path() + "/A.pas\n" + declaring + "\n" + std::to_string(row) + " " +
                     std::to_string(at - lineStart + 1) + "\n");
}

TEST_F(IdentifierSearchRoadTest, LocateTypeWithNothingSelectedSaysSoAndStaysOpen) {
  WriteBytes(work_.File("A.pas"), "unit A;\ninterface\nimplementation\nend.\n");
  EXPECT_EQ(Run("open A.pas\nelapse 1000\neditorfocus\n"
                "action QorLocateTypeAction\n"
                "type TypeEdit NoSuchTypeAnywhere\n"
                "click OKBtn\n"
                "expect No module selected to open\n"
                "click CancelBtn\n"
                "print caret\n"),
            "1 1\n");
}

}  // namespace
}  // namespace qor::test
