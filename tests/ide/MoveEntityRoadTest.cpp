// Move Entity Up and Down (Shift+Ctrl+Alt+Up / Down) as a user takes them in
// qorhost with the project's add-in: on a member, Down then Up gives back the
// buffer's bytes and the caret stays on the moved entity both ways; on a uses
// clause the unit at the caret goes to the other section's clause, and a
// clause with a conditional directive is refused with a message naming the
// line, the buffer unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

const std::string kQorhost = QOR_QORHOST_PATH;

constexpr const char* kUnit =
    "unit Moves;\n"  // 1
    "\n"
    "interface\n"
    "\n"
    "uses\n"  // 5
    "  SysUtils, Classes;\n"
    "\n"
    "type\n"
    "  TA = class\n"
    "    procedure P1;\n"  // 10
    "    procedure P2;\n"
    "    procedure P3;\n"
    "    procedure P4;\n"
    "  end;\n"
    "\n"  // 15
    "implementation\n"
    "\n"
    "uses\n"
    "  {$ifdef pas2js} js, {$endif} Math;\n"
    "\n"  // 20
    "procedure TA.P1;\n"
    "begin\n"
    "end;\n"
    "\n"
    "procedure TA.P2;\n"  // 25
    "begin\n"
    "end;\n"
    "\n"
    "procedure TA.P3;\n"
    "begin\n"  // 30
    "end;\n"
    "\n"
    "procedure TA.P4;\n"
    "begin\n"
    "end;\n"  // 35
    "\n"
    "end.\n";

class MoveEntityRoadTest : public ::testing::Test {
 protected:
  // The script's printed output; a failed run fails the test.
  std::string Run(const std::string& steps) {
    WriteBytes(work_.File("Moves.pas"), kUnit);
    WriteBytes(scriptPath_, "folder " + work_.Path() + "\nopen Moves.pas\n" + steps);
    const ProgramResult run = RunProgramCaptured({kQorhost, scriptPath_});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }
  static std::vector<std::string> Rows(const std::string& text) {
    std::vector<std::string> rows;
    size_t from = 0;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
      rows.push_back(text.substr(from, at - from));
      from = at + 1;
    }
    return rows;
  }

  HomeScope home_;
  TempDir scripts_;
  TempDir work_;
  std::string scriptPath_ = scripts_.File("steps.txt");
};

TEST_F(MoveEntityRoadTest, DownThenUpGivesBackTheBytesAndTheCaretFollowsTheEntity) {
  struct Case {
    int row;  // the caret's 1-based row, on the moved entity
    int column;
    int rowAfterDown;
  };
  const std::vector<std::string> original = Rows(kUnit);
  for (const Case& c : {Case{10, 15, 11}, Case{11, 7, 12}, Case{12, 5, 13}, Case{21, 3, 25}, Case{26, 2, 30}}) {
    SCOPED_TRACE(c.row);
    const std::string at = std::to_string(c.row) + " " + std::to_string(c.column);
    const std::string down = std::to_string(c.rowAfterDown) + " " + std::to_string(c.column);
    const std::string out = Run("caret " + at +
                                "\nelapse 1000\npress Shift+Ctrl+Alt+Down\nprint caret\nprint buffer\n"
                                "elapse 1000\npress Shift+Ctrl+Alt+Up\nprint caret\nprint buffer\n");
    const std::vector<std::string> rows = Rows(out);
    ASSERT_EQ(rows.size(), 2 * (original.size() + 1)) << out;
    EXPECT_EQ(rows[0], down);
    const std::vector<std::string> moved(rows.begin() + 1, rows.begin() + 1 + static_cast<long>(original.size()));
    EXPECT_EQ(moved[static_cast<size_t>(c.rowAfterDown - 1)], original[static_cast<size_t>(c.row - 1)]);
    EXPECT_EQ(moved[static_cast<size_t>(c.row - 1)], original[static_cast<size_t>(c.rowAfterDown - 1)]);
    EXPECT_EQ(rows[original.size() + 1], at);
    EXPECT_EQ(out.substr(out.size() - std::string(kUnit).size()), kUnit);  // byte for byte
  }
}

TEST_F(MoveEntityRoadTest, OnAUsesClauseTheUnitAtTheCaretGoesToTheOtherClause) {
  const std::string out = Run("caret 6 15\nelapse 1000\npress Shift+Ctrl+Alt+Down\nprint buffer\n");
  const std::vector<std::string> rows = Rows(out);
  ASSERT_GE(rows.size(), 19u) << out;
  EXPECT_EQ(rows[5], "  SysUtils;");
  EXPECT_EQ(rows[18], "  {$ifdef pas2js} js, {$endif} Math, Classes;");
}

TEST_F(MoveEntityRoadTest, AUsesClauseWithADirectiveIsRefusedNamingTheLine) {
  const std::string out = Run("caret 19 34\nelapse 1000\npress Shift+Ctrl+Alt+Up\nprint shown\nprint buffer\n");
  EXPECT_EQ(out,
            "Unable to move module Math: the uses clause holds a compiler directive (line 19).\n" + std::string(kUnit));
}

}  // namespace
}  // namespace qor::test
