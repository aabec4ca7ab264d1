// The C# editor's type, entity and rename commands as a user meets them in
// qorhost with the project's add-in: open a .cs file, put the caret
// somewhere, run the command by its key or as an IDE action, answer its
// dialog; then the buffer holds the change, or the command has said why it
// did nothing (a dialog that is not built yet says so).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

// Drives the qorhost program as a child process, one run for each row of the table, and compares
// the whole resulting buffer with the expected text. The fixture writes the module and a step
// script to temporary folders, runs the script and splits the captured output into a report and
// the buffer. The test derives its expectation from the same module constant by one replacement,
// so a row states just the part that changes. The split relies on the script printing the buffer
// last and on no command changing the module's first line.
const std::string kQorhost = QOR_QORHOST_PATH;

// The row numbers at the right are the ones the carets in kCases refer to, so a line added or
// removed here moves the carets of the rows below it.
constexpr const char* kModule =
    "using System;\n"                        // 1
    "\n"                                     // 2
    "namespace Road\n"                       // 3
    "{\n"                                    // 4
    "    public class Node\n"                // 5
    "    {\n"                                // 6
    "        private int count;\n"           // 7
    "\n"                                     // 8
    "        public int Total(int scale)\n"  // 9
    "        {\n"                            // 10
    "            return count * scale;\n"    // 11
    "        }\n"                            // 12
    "\n"                                     // 13
    "        public void Clear()\n"          // 14
    "        {\n"                            // 15
    "            count = 0;\n"               // 16
    "        }\n"                            // 17
    "    }\n"                                // 18
    "}\n";                                   // 19

// One run: the caret (1-based row and column), the steps, the text shown or
// listed ("" for none), the text that changes and what it becomes ("" for a
// command that must leave the buffer alone).
struct TCSharpCommandCase {
  // Labels failures and, reduced to letters and digits, becomes the test's name, so two rows must
  // still differ once punctuation is dropped.
  const char* command;
  int row;
  int column;
  // Script lines parted by newlines, without a last one: Run adds it before its print steps.
  const char* steps;
  // Looked for as a part of the report. When it is empty the report must be empty too, so an
  // unexpected message fails the row.
  const char* shown;
  // The first occurrence in kModule is replaced, so the text must be long enough to be unique. The
  // closing brace of a method occurs twice there; followed by those of the class and the namespace
  // it occurs once.
  const char* before;
  // Empty beside a filled before means that the text is deleted, as in the Cut Entity row.
  const char* after;
};

// The caret picks what a command works on: 9 20 is the T of Total, 5 19 is inside the class name
// Node, and 11 22 is inside count in the return line. Rename in Scope changes that one use by
// default, and all three places once the class is chosen as the scope.
const TCSharpCommandCase kCases[] = {
    {"Use", 9, 20, "press Ctrl+U\ntype Value System.Text\nclick OK", "", "using System;\n",
     "using System;\nusing System.Text;\n"},
    {"Use, not a namespace name", 9, 20, "press Ctrl+U\ntype Value System..Text\nclick OK",
     "\"System..Text\" is not a valid namespace name", "", ""},
    {"Add Class", 9, 20, "action QorAddClassAction\ntype NameEdit Lane\nclick OKBtn", "", "        }\n    }\n}\n",
     "        }\n    }\n\n    public class Lane {\n\n    }\n}\n"},
    {"Add Class, cancelled", 9, 20, "action QorAddClassAction\ntype NameEdit Lane\nclick CancelBtn", "", "", ""},
    {"Add Interface", 9, 20, "action QorAddInterfaceAction\nclick OKBtn", "", "        }\n    }\n}\n",
     "        }\n    }\n\n    public interface Total {\n\n    }\n}\n"},
    {"Add Descendant", 5, 19, "action QorAddDescendantAction\nclick OKBtn", "", "        }\n    }\n}\n",
     "        }\n    }\n\n    public class Node1: Node {\n\n    }\n}\n"},
    {"Add Delegate", 9, 20,
     "press Ctrl+Alt+D\nclick ParamWizard.ToggleWizardBtn\ntype ParametersEdit object sender, int lane\nclick OKBtn",
     "", "        }\n    }\n}\n",
     "        }\n    }\n\n    public delegate void NewDelegate(object sender, int lane);\n}\n"},
    {"Delegate from Method", 9, 20, "action QorDelegateFromMethodAction\nclick OKBtn", "", "        }\n    }\n}\n",
     "        }\n    }\n\n    public delegate int TotalEvent(int scale);\n}\n"},
    {"Edit Entity on a field", 7, 22, "press Ctrl+E\nclick ReadOnlyBox\nclick OKBtn", "",
     "        private int count;\n", "        private readonly int count;\n"},
    {"Edit Entity on a method", 14, 22, "press Ctrl+E\ntype NameEdit Reset\nclick OKBtn", "",
     "        public void Clear()\n", "        public void Reset()\n"},
    {"Rename in Scope", 11, 22, "press Ctrl+Alt+L\ntype ReplaceCombo amount\nclick OKBtn", "",
     "            return count * scale;\n", "            return amount * scale;\n"},
    {"Rename in Scope, the class", 11, 22,
     "press Ctrl+Alt+L\ntype ReplaceCombo amount\nchoose ScopeCombo Class:: Node\nclick OKBtn", "",
     "        private int count;\n\n        public int Total(int scale)\n        {\n            return count * scale;\n"
     "        }\n\n        public void Clear()\n        {\n            count = 0;\n",
     "        private int amount;\n\n        public int Total(int scale)\n        {\n            return amount * "
     "scale;\n"
     "        }\n\n        public void Clear()\n        {\n            amount = 0;\n"},
    {"Cut Entity", 14, 22, "press Ctrl+Alt+X", "",
     "        public void Clear()\n        {\n            count = 0;\n        }\n", ""},
    // Several places to put a class: the paste options menu at the mouse.
    {"Copy and Paste a class into its namespace", 5, 19,
     "press Ctrl+Alt+C\ncaret 5 19\npress Ctrl+Alt+V\npopup Add Class Node to namespace Road",
     "Warning: Renamed duplicate Class Node to Node1.", "            count = 0;\n        }\n    }\n}\n",
     "            count = 0;\n        }\n    }\n\n    public class Node1\n    {\n        private int count;\n\n"
     "        public int Total(int scale)\n        {\n            return count * scale;\n        }\n\n"
     "        public void Clear()\n        {\n            count = 0;\n        }\n    }\n}\n"},
    {"Copy and Paste Entity", 14, 22, "press Ctrl+Alt+C\ncaret 11 14\npress Ctrl+Alt+V",
     "Warning: Renamed duplicate Method Clear to Clear1.", "            count = 0;\n        }\n    }\n",
     "            count = 0;\n        }\n\n        public void Clear1()\n        {\n            count = 0;\n        "
     "}\n    }\n"},
};

class CSharpCommandRoadTest : public testing::TestWithParam<TCSharpCommandCase> {
 protected:
  struct TRun {
    std::string report;
    std::string buffer;
  };

  // Puts the row's steps between a fixed opening, which opens the file and sets the caret, and the
  // three print steps. For the first row the caret line reads "caret 9 20".
  TRun Run(const TCSharpCommandCase& c) {
    WriteBytes(work_.File("Road.cs"), kModule);
    const std::string script = "folder " + work_.Path() + "\nopen Road.cs\ncaret " + std::to_string(c.row) + " " +
                               std::to_string(c.column) + "\nelapse 1000\neditorfocus\nclearmessages\n" + c.steps +
                               "\nprint messages\nprint shown\nprint buffer\n";
    // (clearmessages: the start-up's report of the new key bindings is not
    // the command's.)
    WriteBytes(scripts_.File("steps.txt"), script);
    const ProgramResult run = RunProgramCaptured({kQorhost, scripts_.File("steps.txt")});
    // Not fatal: a method that returns a value cannot use the ASSERT macros, and the output is
    // still worth splitting.
    EXPECT_EQ(run.status, 0) << run.err;
    TRun result;
    // Searching from the end skips the same line quoted in an earlier message. The line "using
    // System.Text;" added by the Use row does not match, because the semicolon must follow System.
    const size_t buffer = run.out.rfind("using System;\n");
    if (buffer == std::string::npos) {
      ADD_FAILURE() << "no buffer printed:\n" << run.out;
      return result;
    }
    result.report = run.out.substr(0, buffer);
    result.buffer = run.out.substr(buffer);
    return result;
  }

  HomeScope home_;
  TempDir scripts_;
  TempDir work_;
};

TEST_P(CSharpCommandRoadTest, ChangesTheTextOrSaysWhy) {
  const TCSharpCommandCase& c = GetParam();
  const TRun run = Run(c);
  std::string expected = kModule;
  if (*c.before != '\0') {
    const size_t at = expected.find(c.before);
    // Stops on a row whose before text is not in kModule; replace would throw when given npos.
    ASSERT_NE(at, std::string::npos) << c.before;
    expected.replace(at, std::string(c.before).size(), c.after);
  }
  EXPECT_EQ(run.buffer, expected);
  if (*c.shown != '\0') {
    EXPECT_NE(run.report.find(c.shown), std::string::npos) << "shown and listed:\n" << run.report;
  } else {
    EXPECT_EQ(run.report, "");
  }
}

// Googletest finds this overload through the argument's type and prints the command in place of
// the struct's bytes.
void PrintTo(const TCSharpCommandCase& c, std::ostream* os) { *os << c.command; }

// Googletest wants unique names without blanks or punctuation, so "Use, not a namespace name"
// becomes "Usenotanamespacename".
std::string CaseName(const testing::TestParamInfo<TCSharpCommandCase>& info) {
  std::string name;
  for (const char* p = info.param.command; *p != '\0'; ++p) {
    if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')) name += *p;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Commands, CSharpCommandRoadTest, testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace qor::test
