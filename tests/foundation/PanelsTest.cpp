// The sizing panel's grip drag and its defaults, and the themed panel's
// gradient and theme painting.
#include "foundation/forms/Panels.h"

#include <gtest/gtest.h>

#include "platform/ui/controls/StdCtrls.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

using test::Make;

// Loaded fills in the default hint only where none is set, so a hint assigned before loading
// survives.
TEST(SizingPanelTest, DefaultsAndTheHintGivenWhenLoaded) {
  TSizingPanel panel(nullptr);
  EXPECT_EQ(panel.Width(), 65);
  EXPECT_EQ(panel.BevelOuter(), TBevelCut::bvNone);
  EXPECT_EQ(panel.Caption(), u"");
  panel.Loaded();
  EXPECT_EQ(panel.Hint(), u"@Resize|Drag handle to resize");
  TSizingPanel own(nullptr);
  own.SetHint(u"Mine");
  own.Loaded();
  EXPECT_EQ(own.Hint(), u"Mine");
}

// The new width is the starting 65 plus the distance moved since the press, then clamped. Moving
// by -60 would give 5 and stops at 21; moving by 64 lands exactly on 129.
TEST(SizingPanelTest, DraggingTheGripIsKeptBetween21And129) {
  struct Case {
    int pressX;  // in the grip (61..64) or not
    int moveBy;
    int width;
  } cases[] = {
      {62, 30, 95}, {62, -10, 55}, {62, -60, 21}, {64, 200, 129}, {61, 64, 129}, {60, 30, 65},  // 60: not the grip
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pressX << " by " << c.moveBy);
    // A fresh panel per case makes each drag start from width 65 again.
    TSizingPanel panel(nullptr);
    panel.SetHeight(20);
    panel.MouseDown(TMouseButton::mbLeft, ssLeft, c.pressX, 5);
    EXPECT_EQ(panel.Dragging(), c.pressX >= 61);
    panel.MouseMove(ssLeft, c.pressX + c.moveBy, 5);
    EXPECT_EQ(panel.Width(), c.width);
    panel.MouseUp(TMouseButton::mbLeft, 0, c.pressX + c.moveBy, 5);
    EXPECT_FALSE(panel.Dragging());
  }
}

TEST(SizingPanelTest, CursorHeightAndCancel) {
  TComponent owner(nullptr);
  TSizingPanel* panel = Make<TSizingPanel>(&owner, nullptr, u"Sizer", 0, 0, 65, 40);
  TEdit* edit = Make<TEdit>(&owner, panel, u"Edit", 0, 0, 60, 21);
  panel->MouseMove(0, 10, 5);
  EXPECT_EQ(panel->Cursor(), crDefault);
  panel->MouseMove(0, 63, 5);
  EXPECT_EQ(panel->Cursor(), crHSplit);
  panel->MouseDown(TMouseButton::mbLeft, ssLeft, 63, 5);
  panel->MouseMove(ssLeft, 20, 5);  // far left of the grip, still dragging
  EXPECT_EQ(panel->Cursor(), crHSplit);
  // Pressed at 63 and moved to 20 is a shift of -43, and 65 - 43 = 22.
  EXPECT_EQ(panel->Width(), 22);
  panel->CancelMode();
  EXPECT_FALSE(panel->Dragging());
  // This move would change the width if the drag were still active after CancelMode.
  panel->MouseMove(0, 40, 5);
  EXPECT_EQ(panel->Width(), 22);
  // The height follows the single child after loading and a font change.
  panel->Loaded();
  EXPECT_EQ(panel->Height(), 21);
  edit->SetHeight(30);
  // The test resizes the child first, then uses the font change as the trigger that makes the
  // panel take over the new height.
  panel->SetFontSize(12);
  EXPECT_EQ(panel->Height(), 30);
  Make<TEdit>(&owner, panel, u"Second", 0, 0, 60, 50);
  panel->SetFontSize(10);
  EXPECT_EQ(panel->Height(), 30);  // two children: left alone
  // The grip is painted at the right edge.
  panel->Canvas().ClearOps();
  panel->Paint();
  ASSERT_EQ(panel->Canvas().Ops().size(), 2u);
  // The grip is the last 4 pixels of the current width, 22 - 4 = 18, just as 61..64 is at width
  // 65.
  EXPECT_EQ(panel->Canvas().Ops()[0].rect, (TRect{18, 0, 22, 30}));
  EXPECT_EQ(panel->Canvas().Ops()[0].color, clBtnShadow);
  EXPECT_EQ(panel->Canvas().Ops()[1].color, clBtnHighlight);
  delete panel;
}

TEST(ThemedPanelTest, AGradientFillsTheInnerAreaLineByLine) {
  TThemedPanel panel(nullptr);
  EXPECT_EQ(panel.GradientColor(), 536870911);
  EXPECT_EQ(panel.PanelTheme(), TPanelTheme::ptGradient);
  panel.SetBounds(0, 0, 12, 5);  // raised bevel of 1: inner 10 x 3
  panel.SetColor(0x000000);
  panel.Canvas().ClearOps();
  panel.Paint();
  EXPECT_EQ(panel.Canvas().Ops().size(), 1u);  // no gradient: the panel's own fill only
  panel.SetGradientColor(0x0000FF);            // to red
  panel.Canvas().ClearOps();
  panel.Paint();
  const auto& ops = panel.Canvas().Ops();
  // One operation for the panel's own fill plus one for each of the 10 inner columns.
  ASSERT_EQ(ops.size(), 11u);
  EXPECT_EQ(ops[1].rect, (TRect{1, 1, 2, 4}));
  EXPECT_EQ(ops[1].color, 0x000000);
  // Column i of 10 gets 255 * i / 9 in integer arithmetic, so the first has exactly the start
  // colour and the last exactly the end colour.
  EXPECT_EQ(ops[2].color, 255 * 1 / 9);
  EXPECT_EQ(ops[10].rect, (TRect{10, 1, 11, 4}));
  EXPECT_EQ(ops[10].color, 0x0000FF);
  panel.SetIsVertical(true);
  panel.Canvas().ClearOps();
  panel.Paint();
  // Vertical runs from top to bottom: the fill plus 3 rows. The middle row is 255 * 1 / 2 = 127,
  // rounded down.
  ASSERT_EQ(panel.Canvas().Ops().size(), 4u);
  EXPECT_EQ(panel.Canvas().Ops()[2].rect, (TRect{1, 2, 11, 3}));
  EXPECT_EQ(panel.Canvas().Ops()[2].color, 127);
  // System colours go through their values.
  TCanvas canvas;
  // A single line has no steps to divide by and takes the start colour.
  GradientFillRect(canvas, TRect{0, 0, 1, 1}, clBtnFace, clBlack, false);
  EXPECT_EQ(canvas.Ops()[0].color, 0xF0F0F0);
}

TEST(ThemedPanelTest, OtherThemesGoToThePainterAndRepaintOnAThemeChange) {
  TThemedPanel panel(nullptr);
  panel.SetBounds(0, 0, 40, 20);
  panel.SetPanelTheme(TPanelTheme::ptDockSite);
  panel.SetIsVertical(true);
  panel.SetEnabled(false);
  int calls = 0;
  // The painter is shared by all panels and this one captures a local by reference, so the
  // previous one must be put back before the test ends.
  const TPanelThemePainter previous =
      SetPanelThemePainter([&](TCanvas&, const TRect& rect, TPanelTheme theme, bool enabled, bool vertical) {
        ++calls;
        // The painter receives the full bounds, not the area inside the bevel that the gradient
        // fills.
        EXPECT_EQ(rect, (TRect{0, 0, 40, 20}));
        EXPECT_EQ(theme, TPanelTheme::ptDockSite);
        EXPECT_FALSE(enabled);
        EXPECT_TRUE(vertical);
      });
  panel.Paint();
  // Without this count the expectations inside the painter would pass unnoticed if it were never
  // called.
  EXPECT_EQ(calls, 1);
  SetPanelThemePainter(previous);
  // Taken after the setters, so that only the repaint caused by the notification is counted.
  const int before = panel.RepaintCount();
  NotifyPanelThemeChanged();
  EXPECT_EQ(panel.RepaintCount(), before + 1);
  panel.SetPanelTheme(TPanelTheme::ptDockSite);  // unchanged: no repaint
  EXPECT_EQ(panel.RepaintCount(), before + 1);
}

}  // namespace
}  // namespace qor
