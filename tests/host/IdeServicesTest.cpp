// The IDE's services around the edit window that scripts reach: programs
// started through the process's program service are recorded, not run, and
// the focus goes back to the code editor.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/shell/ScriptRunner.h"
#include "host/shell/Shell.h"
#include "platform/os/ShellExecute.h"
#include "tests/host/ShellFixture.h"
#include "tests/support/TestSupport.h"

namespace qor::host::test {
namespace {

// Runs scripts against the shell and checks both the state they leave and the text their print
// steps collect in output_. A program step sets the outcome that a following ShellExecuteWait
// answers with, and the start itself goes into a list the script can print. Steps are read when a
// TScriptRunner is constructed, so a malformed one throws there, while a step refused by the IDE's
// state comes back from Run as a failure text.
class IdeServicesTest : public ShellScriptTest {
 protected:
  IdeServicesTest() { qor::test::WriteBytes(dir_.File("a.pas"), "unit a;\nend.\n"); }
};

TEST_F(IdeServicesTest, ProgramStartsAreRecordedAndAnsweredWithTheOutcomeTheScriptSets) {
  // The marker would exist if the program really ran.
  const std::string marker = dir_.File("ran");
  TShellExecuteRequest request{u"/bin/sh", FromUtf8("-c \"touch '" + marker + "'\""), dir_.PathU(), true};
  TShellExecuteResult result = ShellExecuteWait(request, 60000);
  // No program step has run yet, so this is the default answer: finished with exit code 0.
  EXPECT_EQ(result.Outcome, TShellExecuteOutcome::Finished);
  EXPECT_EQ(result.ExitCode, 0);
  ASSERT_FALSE(Run("program exit 5\n"));
  result = ShellExecuteWait({u"importer", u"\"a.dll\" \"a.pas\" -pascal", u"", true}, 60000);
  EXPECT_EQ(result.Outcome, TShellExecuteOutcome::Finished);
  EXPECT_EQ(result.ExitCode, 5);
  ASSERT_FALSE(Run("program nostart\n"));
  EXPECT_EQ(ShellExecuteWait({u"importer", u"", u"", true}, 10).Outcome, TShellExecuteOutcome::NotStarted);
  ASSERT_FALSE(Run("program running\n"));
  EXPECT_EQ(ShellExecuteWait({u"importer", u"", u"", true}, 10).Outcome, TShellExecuteOutcome::StillRunning);
  EXPECT_FALSE(std::filesystem::exists(marker)) << "nothing was run";

  const auto failure = Run("print programs\n");
  ASSERT_FALSE(failure) << ToUtf8(*failure);
  // The folder appears as "in ..." just where a start named one, and empty parameters leave no gap
  // before "wait".
  EXPECT_EQ(output_, "/bin/sh -c \"touch '" + marker + "'\" in " + dir_.Path() + " wait 60000: exit 0\n" +
                         "importer \"a.dll\" \"a.pas\" -pascal wait 60000: exit 5\n"
                         "importer wait 10: not started\n"
                         "importer wait 10: still running\n");
  ASSERT_EQ(shell_->Programs().Starts().size(), 4u);

  // Gone with the shell: the real service is back.
  host_->Shutdown();
  shell_.reset();
  EXPECT_FALSE(ExchangeShellExecuteHandler(nullptr));
}

TEST_F(IdeServicesTest, ProgramStepsThatCannotBeRead) {
  // In turn: no outcome, no exit code, an exit code that is no number, an unknown outcome and a
  // word too many.
  for (const char* bad : {"program", "program exit", "program exit soon", "program stop", "program nostart 1"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(TScriptRunner(FromUtf8(bad), dir_.PathU()), EScriptError);
  }
}

TEST_F(IdeServicesTest, EditorFocusGivesTheFocusBackToTheCodeEditor) {
  TEditWindow& window = shell_->EditWindow();
  window.Show();
  // The focus starts away from the editor, so finding it there later takes a real move.
  window.FocusControl(window.SearchTextBox());
  ASSERT_EQ(Screen()->ActiveControl(), window.SearchTextBox());
  auto failure = Run("open a.pas\neditorfocus\nprint focus\n");
  ASSERT_FALSE(failure) << ToUtf8(*failure);
  EXPECT_EQ(Screen()->ActiveControl(), window.Editor());
  // The focus is printed from the focused control outwards to its window.
  EXPECT_EQ(output_, "Editor: TEditControl\nEditorPanel: TPanel\nEditWindow_0: TEditWindow\n");
  // Not while the designer is in front.
  failure = Run("page designer\neditorfocus\n");
  ASSERT_TRUE(failure);
  EXPECT_EQ(ToUtf8(*failure), "line 2: editorfocus: the form designer is in front, not the code editor");
  EXPECT_THROW(TScriptRunner(u"editorfocus now", dir_.PathU()), EScriptError);
}

}  // namespace
}  // namespace qor::host::test
