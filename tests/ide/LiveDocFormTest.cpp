// The live documentation window's life: one instance, tracking while shown,
// freed on close (the next command makes a new one), its captions.
#include "ide/docwindows/LiveDocForm.h"

#include <gtest/gtest.h>

#include "foundation/core/QoExceptions.h"
#include "foundation/core/Timers.h"
#include "ide/bridge/DockableForm.h"
#include "platform/os/MainLoop.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/Menus.h"
#include "platform/ui/widgets/ToolBars.h"

namespace qor::test {
namespace {

class LiveDocFormTest : public ::testing::Test {
 protected:
  LiveDocFormTest() { InitializeTimers(); }
  ~LiveDocFormTest() override {
    delete LiveDocumentationForm();
    FinalizeTimers();
  }
  void Settle() {
    for (int i = 0; i < 20; ++i) {
      clock_.Advance(10);
      loop_.ProcessMessages();
      application_.ProcessMessages();
    }
  }

  ManualClock clock_{1000};
  TMainLoop loop_{&clock_};
  TApplication application_;
};

TEST_F(LiveDocFormTest, OneWindowTrackingWhileShownFreedOnClose) {
  ASSERT_EQ(LiveDocumentationForm(), nullptr);
  TQorLiveDocumentationForm& first = ShowLiveDocumentation();
  EXPECT_EQ(&ShowLiveDocumentation(), &first);
  EXPECT_TRUE(first.Visible());
  EXPECT_TRUE(first.Editor().TrackEntity());
  EXPECT_EQ(first.Caption(), kLiveDocFloatingCaption);
  // The registered desktop variable holds it.
  bool registered = false;
  for (const TDockableWindow& window : DockableWindows()) {
    if (StringView(window.section) == kLiveDocSection) registered = *window.variable == &first;
  }
  EXPECT_TRUE(registered);
  // The toolbar's popup is the customise menu; its dialog is not built and
  // it says so.
  ASSERT_EQ(first.Editor().Toolbar()->PopupMenu(), &first.CustomizePopup());
  TMenuItem* customize = first.CustomizePopup().Items().Items(0);
  EXPECT_EQ(customize->Caption(), u"Customize...");
  EXPECT_THROW(customize->Click(), EQoToolsException);

  first.Hide();
  EXPECT_FALSE(first.Editor().TrackEntity());
  first.Show();
  EXPECT_TRUE(first.Editor().TrackEntity());

  first.Close();
  Settle();
  EXPECT_EQ(LiveDocumentationForm(), nullptr);
  TQorLiveDocumentationForm& second = ShowLiveDocumentation();
  EXPECT_TRUE(second.Editor().TrackEntity());
  EXPECT_EQ(LiveDocumentationForm(), &second);
}

}  // namespace
}  // namespace qor::test
