// The explorer form's panes: the split arithmetic, the split and its
// clamping on resize, the two layouts, and the desktop values the host
// keeps.
#include "explorerform/ExplorerPanes.h"

#include <gtest/gtest.h>

#include "explorerform/ExplorerForm.h"
#include "tests/explorerform/ExplorerFormFixture.h"

namespace qor::test {
namespace {

class ExplorerPanesTest : public ExplorerFormFixture {};

TEST(ExplorerSplitTest, ClampSplitKeepsThePaneInsideTheClientExtent) {
  struct Case {
    int client, current, minSize, splitter, expected;
  };
  const Case cases[] = {
      {25, 10, 30, 5, 10},     // smaller than the minimum: unchanged
      {30, 10, 30, 5, 10},     // equal to the minimum: unchanged
      {600, 200, 30, 5, 200},  // inside: unchanged
      {600, 10, 30, 5, 30},    // below the minimum: raised to it
      {600, 590, 30, 5, 565},  // beyond: client - minimum - splitter
      {65, 40, 30, 5, 30},     // 2 * 30 + 5 fits exactly
      {64, 40, 30, 5, 29},     // does not fit: half of (64 - 5)
      {31, 40, 30, 5, 13},     // half of 26
      {32, 1, 30, 31, 1},      // half of 1 is 0: at least 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClampSplitExtent(c.client, c.current, c.minSize, c.splitter), c.expected)
        << c.client << " " << c.current << " " << c.minSize << " " << c.splitter;
  }
}

TEST_F(ExplorerPanesTest, SplitZeroChangesNothingAndASmallFormKeepsItsPaneOnResize) {
  TQoExplorerForm& form = Form();
  form.Show();
  form.Panes().SetResizeSuspended(false);
  form.Panes().SetSplit(120);
  EXPECT_EQ(form.Panes().Split(), 120);
  EXPECT_EQ(form.Controls().ContentsPnl->Height(), 120);
  form.Panes().SetSplit(0);
  EXPECT_EQ(form.Panes().Split(), 120);

  // Shorter than the splitter's minimum: the pane keeps its size.
  form.SetBounds(0, 0, 300, form.Controls().VSplitter->MinSize() - 5);
  EXPECT_EQ(form.Panes().Split(), 120);
  // Tall enough again: the pane is clamped into the form.
  form.SetBounds(0, 0, 300, 140);
  EXPECT_EQ(form.Panes().Split(),
            form.ClientHeight() - form.Controls().VSplitter->MinSize() - form.Controls().VSplitter->Extent());
  EXPECT_GT(form.Panes().Split(), form.Controls().VSplitter->MinSize());
  // While resizing is suspended nothing is clamped; switching it off clamps once.
  form.Panes().SetSplit(120);
  form.Panes().SetResizeSuspended(true);
  form.SetBounds(0, 0, 300, 139);
  EXPECT_EQ(form.Panes().Split(), 120);
  form.Panes().SetResizeSuspended(false);
  EXPECT_EQ(form.Panes().Split(),
            form.ClientHeight() - form.Controls().VSplitter->MinSize() - form.Controls().VSplitter->Extent());
  // A hidden form is not clamped.
  form.Hide();
  form.Panes().SetSplit(120);
  form.SetBounds(0, 0, 300, 138);
  EXPECT_EQ(form.Panes().Split(), 120);
}

TEST_F(ExplorerPanesTest, EachLayoutToggleGivesTheContentsPaneOneThird) {
  TQoExplorerForm& form = Form();
  form.SetBounds(0, 0, 300, 600);
  form.Panes().ApplyLayout(1);
  EXPECT_EQ(form.Panes().Layout(), 1);
  EXPECT_EQ(RavonOptions().Layout(), 1);
  EXPECT_EQ(form.Controls().ContentsPnl->Align(), TAlign::alLeft);
  EXPECT_EQ(form.Controls().ContentsPnl->Width(), form.ClientWidth() / 3);
  EXPECT_EQ(form.Panes().Split(), form.ClientWidth() / 3);
  EXPECT_TRUE(form.Controls().HSplitter->Visible());
  EXPECT_FALSE(form.Controls().VSplitter->Visible());
  EXPECT_EQ(form.Controls().DetailsPnl->Align(), TAlign::alClient);

  form.Panes().ApplyLayout(0);
  EXPECT_EQ(RavonOptions().Layout(), 0);
  EXPECT_EQ(form.Controls().ContentsPnl->Align(), TAlign::alTop);
  EXPECT_EQ(form.Controls().ContentsPnl->Height(), form.ClientHeight() / 3);
  EXPECT_TRUE(form.Controls().VSplitter->Visible());
  EXPECT_FALSE(form.Controls().HSplitter->Visible());
  EXPECT_EQ(Action("LayoutAction").ImageIndex(), 0);

  // The option set from outside reaches the form through its observer.
  RavonOptions().SetLayout(1);
  EXPECT_EQ(form.Panes().Layout(), 1);
  EXPECT_EQ(Action("LayoutAction").ImageIndex(), 1);
  // The same layout again changes nothing, not even a pane sized by hand.
  form.Panes().SetSplit(77);
  form.Panes().ApplyLayout(1);
  EXPECT_EQ(form.Panes().Split(), 77);
}

TEST_F(ExplorerPanesTest, DesktopValuesKeepTheSplitPendingUntilTheHostAppliesIt) {
  TQoExplorerForm& form = Form();
  form.Panes().LoadDesktopState(TExplorerDesktopValues{1, 111, true});
  EXPECT_EQ(form.Panes().Layout(), 1);
  EXPECT_EQ(form.Panes().PendingSplit(), 111);
  EXPECT_NE(form.Panes().Split(), 111);
  EXPECT_TRUE(form.Panes().ContentsClosed());
  EXPECT_FALSE(form.Controls().ContentsPnl->Visible());
  form.Panes().ApplyPendingSplit();
  EXPECT_EQ(form.Panes().Split(), 111);
  EXPECT_EQ(form.Panes().PendingSplit(), 0);
  const TExplorerDesktopValues saved = form.Panes().SaveDesktopState();
  EXPECT_EQ(saved.Layout, 1);
  EXPECT_EQ(saved.Split, 111);
  EXPECT_TRUE(saved.ContentsClosed);
  form.Panes().SetContentsClosed(false);
  EXPECT_TRUE(form.Controls().ContentsPnl->Visible());
}

}  // namespace
}  // namespace qor::test
