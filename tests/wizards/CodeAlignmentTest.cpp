// Align Code: the columns of the alignment tokens, the order in which the
// chosen tokens are aligned, and the wizard with its dialog on a module
// editor's selected lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/tools/ModuleEditorWizards.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/editing/CommandFixture.h"
#include "tests/support/TestSupport.h"
#include "wizards/texttools/CodeAlignment.h"

namespace qor {
namespace {

using TextLines = std::vector<std::string>;

// Works on a copy in a string list, as AlignLines changes its list in place; the lines passed in
// stay as they were for the failure output.
TextLines Aligned(const TextLines& lines, uint16_t mask,
                  TSourceLanguageKind language = TSourceLanguageKind::lanPascal) {
  TStringList list;
  for (const std::string& line : lines) list.Add(FromUtf8(line));
  AlignLines(list, mask, language);
  TextLines result;
  for (int i = 0; i < list.Count(); ++i) result.push_back(ToUtf8(list.Get(i)));
  return result;
}

// The mask has one bit per token, by its index. The cases below use 0 for ":", 1 for ":=", 3 for
// "//", 8 for "read" and 9 for "write".
uint16_t Bit(int index) { return static_cast<uint16_t>(1u << index); }

class CodeAlignmentRulesTest : public test::EditingTest {};

TEST_F(CodeAlignmentRulesTest, TheColumnIsTheLastExactOccurrence) {
  struct Case {
    const char* line;
    const char* token;
    int column;
  };
  // Columns count from 1, and 0 means that the token is not in the line. In "a := b := c;" the
  // second ":=" starts at the eighth character, hence 8. Words are compared with their case, so
  // "Read" is no "read".
  const Case cases[] = {
      {"A: Integer;", ":", 2},
      {"X := Y;", ":", 0},  // ":=" is a token of its own
      {"X := Y;", ":=", 3},
      {"a := b := c;", ":=", 8},
      {"property P: Integer Read FP write FP;", "read", 0},
      {"property P: Integer read FP write FP;", "read", 21},
      {"x := 1; // note", "//", 9},
      {"x := 1; { note }", "{", 9},
      {"x := 1; (* note *)", "(*", 9},
      {"s := ':';", ":", 0},      // inside a literal
      {"{$IFDEF X}", "{", 0},     // a directive is no comment
      {"\tA: Integer;", ":", 3},  // a tab is one column
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AlignmentTokenColumn(FromUtf8(c.line), FromUtf8(c.token), TSourceLanguageKind::lanPascal), c.column)
        << c.line << " / " << c.token;
  }
  EXPECT_EQ(AlignmentTokenColumn(u"int x = 1; /* c */", u"=", TSourceLanguageKind::lanCSharp), 7);
  EXPECT_EQ(AlignmentTokenColumn(u"int x = 1; // c", u"//", TSourceLanguageKind::lanCSharp), 12);
}

TEST_F(CodeAlignmentRulesTest, ChosenTokensAlignLeftmostFirst) {
  struct Case {
    const char* what;
    TextLines lines;
    uint16_t mask;
    TextLines expected;
  };
  // In the second case the colons move first, which takes the first comment from column 13 to 20.
  // The comment of the LongName line is at 19 and needs one more blank. Measured before the colons
  // moved, the comment columns would be wrong.
  const Case cases[] = {
      {"colons", {"A: Integer;", "LongName: string;"}, Bit(0), {"A       : Integer;", "LongName: string;"}},
      {"colons, then comments after the move",
       {"A: Integer; // a", "LongName: string; // b", "X: Byte;"},
       static_cast<uint16_t>(Bit(0) | Bit(3)),
       {"A       : Integer; // a", "LongName: string;  // b", "X       : Byte;"}},
      {"read and write",
       {"property A: Integer read FA write FA;", "property Long: Integer read FLong write FLong;"},
       static_cast<uint16_t>(Bit(0) | Bit(8) | Bit(9)),
       {"property A   : Integer read FA    write FA;", "property Long: Integer read FLong write FLong;"}},
      {"a token nowhere changes nothing", {"a", "b"}, Bit(1), {"a", "b"}},
      {"the last occurrence", {"a := b := c;", "x := y;"}, Bit(1), {"a := b := c;", "x      := y;"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Aligned(c.lines, c.mask), c.expected) << c.what;
}

// ---- the wizard

constexpr const Char* kUnit =
    u"unit U;\r\n"                // 0
    u"interface\r\n"              // 1
    u"type\r\n"                   // 2
    u"  TA = class\r\n"           // 3
    u"    A: Integer;\r\n"        // 4
    u"    LongName: string;\r\n"  // 5
    u"    B: Byte;\r\n"           // 6
    u"  end;\r\n"                 // 7
    u"implementation\r\n"         // 8
    u"end.\r\n";                  // 9

class CodeAlignmentTest : public test::CommandTest {
 protected:
  // The wizard must be registered before Run can find it by name. The remembered mask outlives a
  // single test, so it is cleared here and again in TearDown; otherwise a token chosen in one test
  // would be preselected in the next.
  void SetUp() override {
    test::CommandTest::SetUp();
    RegisterCodeAlignmentWizard();
    SetRememberedAlignmentMask(0);
    Load(kUnit);
  }
  void TearDown() override {
    UnregisterCodeAlignmentWizard();
    SetRememberedAlignmentMask(0);
    test::CommandTest::TearDown();
  }
  void Run() { RunWizardByName(*editor_, u"TCodeAlignmentWizard"); }

  TApplication app_;
  test::HomeScope home_;
  // Sends questions and messages to dialogs, where the "expect" steps of a script can meet them.
  QuestionHandlerScope questions_{RouteQuestionsToDialogs()};
};

TEST_F(CodeAlignmentTest, ASelectionEndingAtColumnZeroLeavesItsLastLine) {
  view_.Select(4, 0, 6, 0);
  TScriptedDriver driver(u"click TokenBox0\nclick OKBtn\n");
  Run();
  EXPECT_EQ(driver.PendingSteps(), 0);
  EXPECT_EQ(Line(4), "    A       : Integer;");
  EXPECT_EQ(Line(5), "    LongName: string;");
  EXPECT_EQ(Line(6), "    B: Byte;");
  // TokenBox0 stands for bit 0, so the mask is 1.
  EXPECT_EQ(RememberedAlignmentMask(), 1);
}

TEST_F(CodeAlignmentTest, FewerThanTwoLinesOrNoSelectionRefuse) {
  EXPECT_EQ(Message([&] { Run(); }), ToUtf8(kSelectLinesToAlign));
  // Two lines are touched, but the second one ends at column 0 and does not count. One line is
  // left, which is refused like no selection at all.
  view_.Select(4, 0, 5, 0);
  EXPECT_EQ(Message([&] { Run(); }), ToUtf8(kSelectLinesToAlign));
  EXPECT_EQ(Line(4), "    A: Integer;");
}

TEST_F(CodeAlignmentTest, OkWithoutATokenStaysAndCancelChangesNothing) {
  view_.Select(4, 0, 6, 10);
  TScriptedDriver driver(
      u"click OKBtn\n"
      u"expect No alignment selected\n"
      u"click CancelBtn\n");
  Run();
  EXPECT_EQ(driver.PendingSteps(), 0);
  EXPECT_EQ(Line(4), "    A: Integer;");
  EXPECT_EQ(RememberedAlignmentMask(), 0);
}

TEST_F(CodeAlignmentTest, TheLastMaskIsPreselected) {
  SetRememberedAlignmentMask(1);
  view_.Select(4, 0, 6, 10);
  // The script clicks no token box: the box set from the remembered mask must be enough for OK to
  // align.
  TScriptedDriver driver(u"click OKBtn\n");
  Run();
  EXPECT_EQ(driver.PendingSteps(), 0);
  EXPECT_EQ(Line(4), "    A       : Integer;");
  EXPECT_EQ(Line(6), "    B       : Byte;");
}

TEST_F(CodeAlignmentTest, AlignedLinesSaySo) {
  // Both colons are at column 6 already, so there is nothing to move and the wizard says so
  // instead of editing.
  Load(u"unit U;\r\n  A  : Integer;\r\n  BB : Byte;\r\nend.\r\n");
  view_.Select(1, 0, 2, 5);
  TScriptedDriver driver(u"click TokenBox0\nclick OKBtn\nexpect Align Code: the selected lines are aligned already\n");
  Run();
  EXPECT_EQ(driver.PendingSteps(), 0);
}

}  // namespace
}  // namespace qor
