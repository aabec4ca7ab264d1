// The accelerator key wizard as a user runs it in qorhost on a real Lazarus
// form unit (the .pas with its .lfm): the window lists the clashes, Modify
// takes the proposal for each marked row, and the designed form ends with a
// distinct accelerator on every control, the designer told of each change.
// The action list wizard, without its dialog, says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

const std::string kQorhost = QOR_QORHOST_PATH;
constexpr const char* kFormUnit = "components/pas2js/frmpas2jsatompackagesettings";

std::string LazarusDir() {
  for (const char* dir : {"/usr/lib/lazarus/2.2.6", "/usr/share/lazarus/2.2.6"}) {
    if (std::filesystem::exists(std::string(dir) + "/" + kFormUnit + ".lfm")) return dir;
  }
  return std::string();
}

class ShortcutWizardsRoadTest : public testing::Test {
 protected:
  // Runs the steps on a copy of the form unit; qorhost's output.
  std::string Run(const std::string& steps) {
    const std::string dir = LazarusDir();
    const std::string source = dir + "/" + kFormUnit;
    WriteBytes(work_.File("Form.pas"), ReadBytes(source + ".pas"));
    WriteBytes(work_.File("Form.lfm"), ReadBytes(source + ".lfm"));
    WriteBytes(scripts_.File("steps.txt"),
               "folder " + work_.Path() + "\nopen Form.pas\nelapse 1000\neditorfocus\n" + steps);
    const ProgramResult run = RunProgramCaptured({kQorhost, scripts_.File("steps.txt")});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }

  HomeScope home_;
  TempDir scripts_;
  TempDir work_;
};

TEST_F(ShortcutWizardsRoadTest, ModifyGivesEachClashingControlAFreeKey) {
  if (LazarusDir().empty()) QOR_SKIP_MISSING() << "the Lazarus sources (lazarus-src-2.2) are not installed";
  // The rows: A, C &Commands, C* &Class Name, D &Description, D* &Directory,
  // K, L, N.
  const std::string out =
      Run("action QorAcceleratorWizardAction\n"
          "focus AcceleratorList\n"
          "key Down\nkey Down\nkey Down\n"
          "click ModifyBtn\n"
          "click OK\n"
          "focus AcceleratorList\n"
          "key Down\n"
          "click ModifyBtn\n"
          "click OK\n"
          "key Esc\n"
          "print shown\n"
          "print designer\n");
  EXPECT_NE(out.find("lblClassName: TLabel control in AtomPackageSettingsForm\n  Caption = Cla&ss Name\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("lblDescription1: TLabel control in AtomPackageSettingsForm\n  Caption = D&irectory\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  Caption = &Commands\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  Caption = &Activation \nCommands\n"), std::string::npos) << out;
  EXPECT_NE(out.find("modified 2\n"), std::string::npos) << out;
}

TEST_F(ShortcutWizardsRoadTest, TheActionListWizardSaysItsDialogIsNotThereYet) {
  if (LazarusDir().empty()) QOR_SKIP_MISSING() << "the Lazarus sources (lazarus-src-2.2) are not installed";
  EXPECT_EQ(Run("action QorShortcutWizardAction\nprint shown\n"), "Action list Shortcut wizard is not available yet\n");
}

}  // namespace
}  // namespace qor::test
