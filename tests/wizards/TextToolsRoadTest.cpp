// The text tools as a user runs them in qorhost with the project's add-in:
// open a unit, select lines where the command wants them, run the command
// from the action list, answer its dialog; the buffer holds the change with
// its own line breaks, and Undo Last gives the bytes back.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

// The path is compiled in through a macro, so the tests start exactly that program as a separate
// process.
const std::string kQorhost = QOR_QORHOST_PATH;

constexpr const char* kUnit =
    "unit Road;\n"                // 1
    "\n"                          // 2
    "interface\n"                 // 3
    "\n"                          // 4
    "type\n"                      // 5
    "\tTNode = class\n"           // 6
    "\t\tA: Integer;\n"           // 7
    "\t\tLongName: string;   \n"  // 8
    "\tend;\n"                    // 9
    "\n"                          // 10
    "implementation\n"            // 11
    "\n"                          // 12
    "procedure Run;\n"            // 13
    "Begin\n"                     // 14
    "  WriteLn('begin');\n"       // 15
    "End;\n"                      // 16
    "\n"                          // 17
    "END.\n"                      // 18
    "\n"                          // 19
    "\n";                         // 20

// One command, its script steps and the whole buffer it must leave. The state after the undo has
// no field, since it is kUnit in all cases.
struct TRoadCase {
  const char* command;
  const char* steps;  // after the caret is placed
  const char* expected;
};

const TRoadCase kCases[] = {
    {"Untabify", "action QorExpandTabsAction",
     "unit Road;\n\ninterface\n\ntype\n  TNode = class\n    A: Integer;\n    LongName: string;   \n  end;\n\n"
     "implementation\n\nprocedure Run;\nBegin\n  WriteLn('begin');\nEnd;\n\nEND.\n"},
    {"Trim white space", "action QorWhiteSpaceWizardAction",
     "unit Road;\n\ninterface\n\ntype\n\tTNode = class\n\t\tA: Integer;\n\t\tLongName: string;\n\tend;\n\n"
     "implementation\n\nprocedure Run;\nBegin\n  WriteLn('begin');\nEnd;\n\nEND.\n"},
    {"Tabify", "action QorOptimalFillTabsAction",
     "unit Road;\n\ninterface\n\ntype\n\tTNode = class\n\t\tA: Integer;\n\t\tLongName: string;   \n\tend;\n\n"
     "implementation\n\nprocedure Run;\nBegin\n\tWriteLn('begin');\nEnd;\n\nEND.\n"},
    {"Format Reserved Words", "action QorFmtResWordsAction\nchoose StyleGroup &Lower case\nclick OKBtn",
     "unit Road;\n\ninterface\n\ntype\n\tTNode = class\n\t\tA: Integer;\n\t\tLongName: string;   \n\tend;\n\n"
     "implementation\n\nprocedure Run;\nbegin\n  WriteLn('begin');\nend;\n\nend.\n\n\n"},
    {"Convert Code To String", "select 14 1 16 1\nelapse 1000\neditorfocus\naction QorCodeToStringWizardAction",
     "unit Road;\n\ninterface\n\ntype\n\tTNode = class\n\t\tA: Integer;\n\t\tLongName: string;   \n\tend;\n\n"
     "implementation\n\nprocedure Run;\n'Begin'#13#10 + //0\n'  WriteLn(''begin'');'#13#10 + //1\nEnd;\n\n"
     "END.\n\n\n"},
    {"Align Code",
     "select 7 1 9 1\nelapse 1000\neditorfocus\naction QorCodeAlignmentAction\nclick TokenBox0\nclick OKBtn",
     "unit Road;\n\ninterface\n\ntype\n\tTNode = class\n\t\tA       : Integer;\n\t\tLongName: string;   \n\tend;\n\n"
     "implementation\n\nprocedure Run;\nBegin\n  WriteLn('begin');\nEnd;\n\nEND.\n\n\n"},
};

class TextToolsRoadTest : public testing::TestWithParam<TRoadCase> {
 protected:
  HomeScope home_;
  TempDir scripts_;
  TempDir work_;
};

TEST_P(TextToolsRoadTest, TheCommandChangesTheBufferAndUndoLastGivesItBack) {
  const TRoadCase& c = GetParam();
  WriteBytes(work_.File("Road.pas"), kUnit);
  // The output is one text: the messages shown, the buffer after the command, then the buffer
  // after Ctrl+Alt+Z. As the expected text begins with the unit itself, an unexpected message
  // fails the comparison.
  const std::string script = "folder " + work_.Path() + "\nopen Road.pas\ncaret 15 3\nelapse 1000\neditorfocus\n" +
                             c.steps +
                             "\nprint shown\nprint buffer\nelapse 1000\neditorfocus\npress Ctrl+Alt+Z\nprint buffer\n";
  WriteBytes(scripts_.File("steps.txt"), script);
  const ProgramResult run = RunProgramCaptured({kQorhost, scripts_.File("steps.txt")});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string expected = c.expected;
  // The second print must equal the unit as written, down to its tabs, trailing blanks and final
  // blank lines.
  expected.append(kUnit);
  EXPECT_EQ(run.out, expected);
  // The change is the buffer's: the file on disk waits for a save.
  EXPECT_EQ(ReadBytes(work_.File("Road.pas")), kUnit);
}

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of TRoadCase.
void PrintTo(const TRoadCase& c, std::ostream* os) { *os << c.command; }

// gtest takes only letters, digits and underscores in a case name, so "Trim white space" becomes
// "Trimwhitespace". The names must stay distinct after the blanks are dropped.
std::string CaseName(const testing::TestParamInfo<TRoadCase>& info) {
  std::string name;
  for (const char* p = info.param.command; *p != '\0'; ++p) {
    if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) name += *p;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Commands, TextToolsRoadTest, testing::ValuesIn(kCases), CaseName);

// A command without a selection says why and leaves the buffer.
TEST(TextToolsRoadRefusals, WithoutASelectionTheCommandsSayWhy) {
  HomeScope home;
  TempDir scripts;
  TempDir work;
  WriteBytes(work.File("Road.pas"), kUnit);
  // The caret is placed but nothing is selected, so both actions end in their refusal, and the
  // messages print in the order of the actions.
  WriteBytes(scripts.File("steps.txt"), "folder " + work.Path() +
                                            "\nopen Road.pas\ncaret 15 3\nelapse 1000\neditorfocus\n"
                                            "action QorCodeToStringWizardAction\naction QorCodeAlignmentAction\n"
                                            "print shown\nprint buffer\n");
  const ProgramResult run = RunProgramCaptured({kQorhost, scripts.File("steps.txt")});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string expected = "Nothing selected\nPlease, select multiple lines of text to align\n";
  expected.append(kUnit);
  EXPECT_EQ(run.out, expected);
}

}  // namespace
}  // namespace qor::test
