// The options dialog driven by the user's steps.
#include "tools/depends/DependencyOptionsForm.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/os/MainLoop.h"
#include "platform/os/Registry.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// Drives the modal options dialog with scripted focus, key, type, choose and click steps and
// checks what reaches the TProjectContext after OK or Cancel. A TScriptedDriver is created before
// ExecuteDependencyOptions, which runs the dialog on the context and returns true for OK, false
// for Cancel. One test works without a script: it builds the form itself and calls LoadContext and
// StoreContext. The fixture gives each test its own main loop and application, with the registry
// cache flushed on both sides.
std::string U8(StringView s) { return ToUtf8(s); }

class DependencyOptionsFormTest : public testing::Test {
 protected:
  void SetUp() override {
    // home_ is constructed before SetUp and destroyed after TearDown, so both flushes run while it
    // is in force.
    FlushRegistryCache();
    loop_ = std::make_unique<TMainLoop>();
    app_ = std::make_unique<TApplication>();
  }
  void TearDown() override {
    // The application goes before the loop it was created after, and both go before the last
    // flush.
    app_.reset();
    loop_.reset();
    FlushRegistryCache();
  }

  test::HomeScope home_;
  std::unique_ptr<TMainLoop> loop_;
  std::unique_ptr<TApplication> app_;
};

TEST_F(DependencyOptionsFormTest, OkStoresWhatTheUserChanged) {
  TProjectContext ctx;
  ctx.SetRootFile(u"/p/old.dpr");
  // Namespace prefixes are enabled from version 4 on, so going from 13 to Delphi 7 (3) turns an
  // enabled edit off.
  ctx.Compiler().SetCompilerVersion(13);
  ctx.SetNamespacePrefixes(u"System");
  // Two Up keys lead to the page with the root file, and each later Down moves one page on. The
  // script therefore ends on page 2, the index read back after OK.
  TScriptedDriver driver(
      u"focus PageTree\nkey Up\nkey Up\n"
      "type RootFileEdit /p/new.dpr\n"
      "focus PageTree\nkey Down\n"
      "type SearchPathEdit lib;src\n"
      "choose CompilerVersionCombo Delphi 7\n"
      "focus PageTree\nkey Down\n"
      "click Switch_R_Box\n"
      "click Switch_Y_Box\n"
      "click OKBtn");
  ASSERT_TRUE(ExecuteDependencyOptions(ctx));
  EXPECT_EQ(U8(ctx.RootFile()), "/p/new.dpr");
  EXPECT_EQ(U8(ctx.SearchPath()), "lib;src");
  EXPECT_EQ(ctx.Compiler().CompilerVersion(), 3);
  // The namespace edit was disabled by the version, its text stored all the same.
  EXPECT_EQ(U8(ctx.NamespacePrefixes()), "System");
  EXPECT_EQ(ctx.Compiler().GetSwitch(u'R'), 1);
  // Unchecking "Reference info" stores Y off though "Definitions only" was on.
  EXPECT_EQ(ctx.Compiler().GetSwitch(u'Y'), 0);

  // The page of the last OK comes back; Cancel changes nothing.
  TDependencyOptionsForm form(nullptr);
  EXPECT_EQ(form.ActivePageIndex(), 2);
  // No PageTree step is needed here: the dialog reopens on page 2, where the R box is. The click
  // unchecks R in the dialog only, so the context keeps 1.
  TScriptedDriver cancel(u"click Switch_R_Box\nclick CancelBtn");
  EXPECT_FALSE(ExecuteDependencyOptions(ctx));
  EXPECT_EQ(ctx.Compiler().GetSwitch(u'R'), 1);
}

TEST_F(DependencyOptionsFormTest, ControlsFollowTheContext) {
  TProjectContext ctx;
  ctx.Compiler().SetSwitch(u'A', 16);
  ctx.Compiler().SetCompilerVersion(2);
  TDependencyOptionsForm form(nullptr);
  form.LoadContext(ctx);
  // The cast gives null for a missing component as well as for one of another type, so the
  // assertion covers both.
  auto* alignment = dynamic_cast<TComboBox*>(form.FindComponent(u"AlignmentCombo"));
  ASSERT_NE(alignment, nullptr);
  EXPECT_EQ(alignment->ItemIndex(), -1);  // 16 is not listed
  auto* ifs = dynamic_cast<TEdit*>(form.FindComponent(u"IfExpressionsEdit"));
  ASSERT_NE(ifs, nullptr);
  EXPECT_FALSE(ifs->Enabled());  // Delphi 6
  auto* definitions = dynamic_cast<TCheckBox*>(form.FindComponent(u"Switch_YD_Box"));
  ASSERT_NE(definitions, nullptr);
  EXPECT_TRUE(definitions->Checked());
  form.StoreContext(ctx);
  EXPECT_EQ(ctx.Compiler().GetSwitch(u'A'), 16);
}

TEST_F(DependencyOptionsFormTest, MissingDialogsSaySoAndChangeNothing) {
  TProjectContext ctx;
  ctx.SetRootFile(u"/p/x.dpr");
  TScriptedDriver driver(
      u"focus PageTree\nkey Up\nkey Up\n"
      "click RootFileBrowseBtn\nexpect The file dialog is not available yet.\n"
      "focus PageTree\nkey Down\n"
      "click SearchPathEditBtn\nexpect The list editor is not available yet.\n"
      "click CancelBtn");
  EXPECT_FALSE(ExecuteDependencyOptions(ctx));
  EXPECT_EQ(U8(ctx.RootFile()), "/p/x.dpr");
}

}  // namespace
}  // namespace qor
