// The editor commands as a user meets them in qorhost with the project's
// add-in: open a unit, put the caret somewhere, run the command by its key or
// as an IDE action, answer its dialog; then the buffer holds the command's
// change, or the command has said why it did nothing. No command may end
// without a change, a dialog or a message, and a command that cannot run
// says the same whether it came from its key or from the action list.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

const std::string kQorhost = QOR_QORHOST_PATH;

constexpr const char* kUnit =
    "unit Road;\n"                                     // 1
    "\n"                                               // 2
    "{$mode delphi}\n"                                 // 3
    "\n"                                               // 4
    "interface\n"                                      // 5
    "\n"                                               // 6
    "uses\n"                                           // 7
    "  SysUtils;\n"                                    // 8
    "\n"                                               // 9
    "type\n"                                           // 10
    "  TNode = class\n"                                // 11
    "  private\n"                                      // 12
    "    FCount: Integer;\n"                           // 13
    "  public\n"                                       // 14
    "    procedure Clear;\n"                           // 15
    "    function Total(A: Integer): Integer;\n"       // 16
    "    procedure Reset(A: Integer);\n"               // 17
    "  end;\n"                                         // 18
    "\n"                                               // 19
    "implementation\n"                                 // 20
    "\n"                                               // 21
    "procedure TNode.Clear;\n"                         // 22
    "var\n"                                            // 23
    "  N: TObject;\n"                                  // 24
    "begin\n"                                          // 25
    "  N:=TObject.Create;\n"                           // 26
    "  FCount := FCount + 1;\n"                        // 27
    "  with Self do\n"                                 // 28
    "    FCount := 0;\n"                               // 29
    "  N.Free;\n"                                      // 30
    "end;\n"                                           // 31
    "\n"                                               // 32
    "function TNode.Total(A: Integer): Integer;\n"     // 33
    "begin\n"                                          // 34
    "  Result := A * 2 + FCount;\n"                    // 35
    "  Writeln('hello');\n"                            // 36
    "end;\n"                                           // 37
    "\n"                                               // 38
    "procedure TNode.Reset(A: Integer; B: string);\n"  // 39
    "begin\n"                                          // 40
    "end;\n"                                           // 41
    "\n"                                               // 42
    "end.\n";                                          // 43

// One run: the caret (1-based row and column), the steps that run the
// command (a key or an action, then the answers to its dialogs), the text
// the host must have shown or listed in the message view ("" for none),
// the text of the unit that changes and what it becomes ("" for a command
// that must leave the buffer alone), and the caret afterwards ("" when it
// does not matter).
struct TCommandCase {
  const char* command;
  int row;
  int column;
  const char* steps;
  const char* shown;
  const char* before;
  const char* after;
  const char* caret;
};

const TCommandCase kCases[] = {
    // Surround with Parentheses: the expression at the caret, never a part
    // of a token.
    {"Parentheses in :=", 26, 5, "press Shift+Alt+9", "", "  N:=TObject", "  (N):=TObject", "26 6"},
    {"Parentheses in an identifier", 26, 8, "press Shift+Alt+9", "", "N:=TObject.", "N:=(TObject).", ""},
    {"Parentheses in an expression", 35, 17, "press Shift+Alt+9", "", "Result := A * 2 + FCount;",
     "Result := (A * 2 + FCount);", "35 29"},
    {"Parentheses in a declaration's name", 16, 15, "press Shift+Alt+9",
     "Cannot surround with parentheses here: the caret stands inside \"Total\". Select the text to surround", "", "",
     ""},
    // Surround With Template: the built-in templates.
    {"Surround With Template", 27, 5, "press Ctrl+Alt+A\npopup blocks/begin end", "", "  FCount := FCount + 1;\n",
     "  begin\n    FCount := FCount + 1;\n  end;\n", ""},
    {"Use...", 26, 4, "press Ctrl+U\ntype Value Classes\nclick OK", "", "implementation\n\nprocedure",
     "implementation\n\nuses\n  Classes;\n\nprocedure", ""},
    {"Sync Declaration/Implementation", 39, 12, "press Ctrl+Alt+Y", "", "    procedure Reset(A: Integer);",
     "    procedure Reset(A: Integer; B: string);", ""},
    {"Sync Declaration/Implementation, in sync", 22, 12, "press Ctrl+Alt+Y",
     "The declaration and the implementation already agree: nothing to change", "", "", ""},
    // Add Parameter: the parameter wizard, with the identifier at the caret
    // proposed and one more added by the user, into the declaration and the
    // implementation.
    {"Add Parameter", 22, 12,
     "press Shift+Alt+P\nfocus ParamWizard.ParamList\nkey Ctrl+Insert\ntype ParamWizard.NameEdit Level\n"
     "type ParamWizard.TypeEdit Word\nclick OKBtn",
     "",
     "    procedure Clear;\n    function Total(A: Integer): Integer;\n    procedure Reset(A: Integer);\n  end;\n\n"
     "implementation\n\nprocedure TNode.Clear;\n",
     "    procedure Clear(TNode: Integer; Level: Word);\n    function Total(A: Integer): Integer;\n"
     "    procedure Reset(A: Integer);\n  end;\n\nimplementation\n\nprocedure TNode.Clear(TNode: Integer; Level: "
     "Word);\n",
     ""},
    // Add Local Var and Add Explaining Var: the local variable dialog.
    {"Add Local Var", 27, 5, "press Ctrl+L\ntype NameEdit Step\nclick OKBtn", "", "  N: TObject;\nbegin",
     "  N: TObject;\n  Step: Integer;\nbegin", ""},
    {"Add Local Var, action", 27, 5, "action QorAddLocalVarAction\ntype NameEdit Step\ntype TypeEdit Word\nclick OKBtn",
     "", "  N: TObject;\nbegin", "  N: TObject;\n  Step: Word;\nbegin", ""},
    {"Add Explaining Var", 27, 5,
     "select 27 13 27 23\nelapse 1000\neditorfocus\npress Shift+Alt+L\ntype NameEdit Next\nclick OKBtn", "",
     "  N: TObject;\nbegin\n  N:=TObject.Create;\n  FCount := FCount + 1;\n",
     "  N: TObject;\n  Next: Integer;\nbegin\n  N:=TObject.Create;\n  Next := FCount + 1;\n  FCount := Next;\n", ""},
    {"Add Explaining Var without a selection", 27, 5, "press Shift+Alt+L", "No text selected to extract", "", "", ""},
    // Rename in Scope: its dialog; a field that a with statement may hide
    // is refused.
    {"Rename in Scope", 26, 3, "press Ctrl+Alt+L\ntype ReplaceCombo Obj\nclick OKBtn", "",
     "  N: TObject;\nbegin\n  N:=TObject.Create;\n  FCount := FCount + 1;\n  with Self do\n    FCount := 0;\n  N.Free;",
     "  Obj: TObject;\nbegin\n  Obj:=TObject.Create;\n  FCount := FCount + 1;\n  with Self do\n    FCount := 0;\n"
     "  Obj.Free;",
     ""},
    {"Rename in Scope under a with", 27, 5, "press Ctrl+Alt+L\ntype ReplaceCombo FSum\nclick OKBtn",
     "Cannot decide which FCount is meant at line 29: a with statement may hide it. Nothing was renamed", "", "", ""},
    {"Convert to const", 36, 12, "press Ctrl+Alt+N", "Convert to const is not available yet", "", "", ""},
    {"Convert to const, action", 36, 12, "action QorConvertConstAction", "Convert to const is not available yet", "",
     "", ""},
    {"String to resourcestring", 36, 12, "press Ctrl+Alt+R", "String to resourcestring is not available yet", "", "",
     ""},
    {"Convert with statement", 28, 4, "press Shift+Alt+W", "Convert with statement is not available yet", "", "", ""},
    {"Reverse Assignment", 26, 3, "press Shift+Alt+R", "", "  N:=TObject.Create;", "  TObject.Create := N;", "26 1"},
    {"try..finally", 27, 5, "press Ctrl+Alt+J", "try..finally Wizard is not available yet", "", "", ""},
    {"try..finally, action", 27, 5, "action QorTryFinallyWizardAction", "try..finally Wizard is not available yet", "",
     "", ""},
    {"Back to Editing Position, nothing edited", 27, 5, "press Ctrl+Alt+Left",
     "There is no editing position to go back to yet", "", "", ""},
    {"Back to Editing Position", 27, 5,
     "edit x\nelapse 1000\ncaret 36 3\nelapse 1000\neditorfocus\npress Ctrl+Alt+Left", "",
     "  FCount := ", "  FCxount := ", "27 1"},
    {"Go to previous History Entry", 22, 12,
     "press Ctrl+H\nelapse 1000\ncaret 34 3\nelapse 1000\neditorfocus\naction QorHistoryBackAction", "", "", "",
     "22 12"},
    {"Toggle Favorite", 22, 12, "action QorToggleFavoriteAction\naction QorToggleFavoriteAction",
     "Clear is a favorite now\n", "", "", ""},
};

class CommandRoadTest : public testing::TestWithParam<TCommandCase> {
 protected:
  // What the host printed after the command: the shown texts and the
  // message view, the caret, and the buffer.
  struct TRun {
    std::string report;
    std::string caret;
    std::string buffer;
  };

  TRun Run(const TCommandCase& c) {
    WriteBytes(work_.File("Road.pas"), kUnit);
    const std::string script = "folder " + work_.Path() + "\nopen Road.pas\ncaret " + std::to_string(c.row) + " " +
                               std::to_string(c.column) + "\nelapse 1000\neditorfocus\nclearmessages\n" + c.steps +
                               "\nprint messages\nprint shown\nprint caret\nprint buffer\n";
    // (clearmessages: the start-up's report of the new key bindings is not
    // the command's.)
    WriteBytes(scripts_.File("steps.txt"), script);
    const ProgramResult run = RunProgramCaptured({kQorhost, scripts_.File("steps.txt")});
    EXPECT_EQ(run.status, 0) << run.err;
    TRun result;
    // The buffer starts at the unit's first line, the caret is the line
    // before it.
    const size_t buffer = run.out.rfind("unit Road;\n");
    if (buffer == std::string::npos || buffer == 0) {
      ADD_FAILURE() << "no buffer printed:\n" << run.out;
      return result;
    }
    const size_t caret = run.out.rfind('\n', buffer - 2);
    const size_t caretStart = caret == std::string::npos ? 0 : caret + 1;
    result.report = run.out.substr(0, caretStart);
    result.caret = run.out.substr(caretStart, buffer - 1 - caretStart);
    result.buffer = run.out.substr(buffer);
    return result;
  }

  HomeScope home_;
  TempDir scripts_;
  TempDir work_;
};

TEST_P(CommandRoadTest, ChangesTheTextOrSaysWhy) {
  const TCommandCase& c = GetParam();
  const TRun run = Run(c);
  std::string expected = kUnit;
  if (*c.before != '\0') {
    const size_t at = expected.find(c.before);
    ASSERT_NE(at, std::string::npos) << c.before;
    expected.replace(at, std::string(c.before).size(), c.after);
  }
  EXPECT_EQ(run.buffer, expected);
  if (*c.shown != '\0') {
    EXPECT_NE(run.report.find(c.shown), std::string::npos) << "shown and listed:\n" << run.report;
  } else {
    EXPECT_EQ(run.report, "");
  }
  // What changes neither the text nor the caret must say something.
  if (run.buffer == kUnit && *c.caret == '\0') {
    EXPECT_NE(run.report, "") << "the command did nothing and said nothing";
  }
  if (*c.caret != '\0') {
    EXPECT_EQ(run.caret, c.caret);
  }
}

void PrintTo(const TCommandCase& c, std::ostream* os) { *os << c.command; }

std::string CaseName(const testing::TestParamInfo<TCommandCase>& info) {
  std::string name;
  for (const char* p = info.param.command; *p != '\0'; ++p) {
    if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')) name += *p;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandRoadTest, testing::ValuesIn(kCases), CaseName);

// The built-in surround templates are the add-in's data: written to the
// shared folder byte for byte the first time the store is used, and a file
// that xmllint reads as well-formed XML.
TEST(CommandRoadTemplates, TheDefaultSurroundTemplatesAreWrittenOnFirstUse) {
  HomeScope home;
  TempDir scripts;
  TempDir work;
  WriteBytes(work.File("Road.pas"), kUnit);
  WriteBytes(scripts.File("steps.txt"), "folder " + work.Path() +
                                            "\nopen Road.pas\ncaret 27 5\nelapse 1000\neditorfocus\n"
                                            "press Ctrl+Alt+A\ndismiss\nprint shown\n");
  const ProgramResult run = RunProgramCaptured({kQorhost, scripts.File("steps.txt")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");  // no "Resource ... not found", no "Cannot open file"
  const std::string written = home.File(".config/Orvel Software/Shared/EmbraceTemplates.xml");
  EXPECT_EQ(ReadBytes(written), ReadBytes(DataDir() + "/../../wizards/data/EmbraceTemplates.xml"));
  const std::string xmllint = FindProgram("xmllint");
  if (xmllint.empty()) QOR_SKIP_MISSING() << "xmllint is not installed";
  EXPECT_EQ(RunProgram({xmllint, "--noout", written}, nullptr), 0);
}

// Add Operators in a record: the dialog's rows checked as a user does,
// what the record has already left out, the bodies written, and the whole
// addition taken back by one Undo Last.
TEST(CommandRoadOperators, TheCheckedOperatorsAreAddedAndOneUndoTakesThemBack) {
  HomeScope home;
  TempDir scripts;
  TempDir work;
  const std::string unit =
      "unit Vec;\n\n{$mode delphi}\n\ninterface\n\ntype\n  TVec = record\n    X, Y: Integer;\n"
      "    class operator Add(A, B: TVec): TVec;\n  end;\n\nimplementation\n\n"
      "class operator TVec.Add(A, B: TVec): TVec;\nbegin\n  Result.X := A.X + B.X;\n  Result.Y := A.Y + B.Y;\n"
      "end;\n\nend.\n";
  WriteBytes(work.File("Vec.pas"), unit);
  WriteBytes(scripts.File("steps.txt"), "folder " + work.Path() +
                                            "\nopen Vec.pas\ncaret 9 5\nelapse 1000\neditorfocus\nclearmessages\n"
                                            "action QorAddOperatorsAction\n"
                                            "choose ListView Subtract ( - )\nchoose ListView Add ( + )\n"
                                            "click OKBtn\nprint messages\nprint shown\nprint buffer\n"
                                            "editorfocus\npress Ctrl+Alt+Z\nprint buffer\n");
  const ProgramResult run = RunProgramCaptured({kQorhost, scripts.File("steps.txt")});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string added = unit;
  added.replace(added.find("  end;\n"), 7, "  public\n    class operator Subtract(A, B: TVec): TVec;\n  end;\n");
  added.replace(added.find("end.\n"), 5,
                "class operator TVec.Subtract(A, B: TVec): TVec;\nbegin\n"
                "  // TODO -cQo: TVec.Subtract default body inserted\nend;\n\nend.\n");
  EXPECT_EQ(run.out, added + unit);
}

}  // namespace
}  // namespace qor::test
