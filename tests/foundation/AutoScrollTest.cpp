// Lists and trees that scroll while something is dragged over their edges:
// the zones, the accelerating pauses and the steps.
#include "foundation/controls/AutoScroll.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/os/MainLoop.h"

namespace qor {
namespace {

// A manual clock, the loop and the timer pool.
class AutoScrollTest : public testing::Test {
 protected:
  // clock_ is declared before loop_, so it is constructed before its address is handed over and
  // destroyed after the loop. The timer pool is started once both exist and is shut down in the
  // destructor body, before either goes.
  AutoScrollTest() : loop_(&clock_) { InitializeTimers(); }
  ~AutoScrollTest() override { FinalizeTimers(); }
  // Time moves in slices of 10 ms with the messages processed after each, so a timer is handled
  // close to the moment it falls due. A value that is no multiple of 10 is rounded up: 25 runs
  // three slices, 30 ms.
  void Step(int ms) {
    for (int t = 0; t < ms; t += 10) {
      clock_.Advance(10);
      loop_.ProcessMessages();
    }
  }
  ManualClock clock_;
  TMainLoop loop_;
};

TEST_F(AutoScrollTest, TheTreeZonesAndTheIntervalSequence) {
  TAutoScrollTreeView tree(nullptr);
  tree.SetBounds(0, 0, 200, 170);  // 10 rows of 17
  for (int i = 0; i < 30; ++i) tree.Items().Add(nullptr, u"node");
  // Starting at the sixth root leaves exactly five rows to scroll up.
  tree.SetTopItem(tree.Items().Root(5));
  // y = 100 lies between the zones, which end at 17 and begin at 153, so entering here starts
  // nothing.
  tree.DragEnter(50, 100);
  EXPECT_EQ(tree.AutoScroll().TopZone(), (TRect{0, 0, 200, 17}));
  EXPECT_EQ(tree.AutoScroll().BottomZone(), (TRect{0, 153, 200, 170}));
  EXPECT_EQ(tree.AutoScroll().Direction(), TAutoScroller::TDirection::None);
  EXPECT_EQ(tree.AutoScroll().CurrentInterval(), 0);
  tree.DragMove(50, 5);
  EXPECT_EQ(tree.AutoScroll().Direction(), TAutoScroller::TDirection::Up);
  std::vector<int> pauses;
  for (int i = 0; i < 6; ++i) {
    // The pause is read before the tick that shortens it. Each is three quarters of the last, cut
    // to a whole number: 250, 187, 140, 105, 78. The next would be 58, but 78 stays.
    pauses.push_back(tree.AutoScroll().CurrentInterval());
    tree.AutoScrollTick();
  }
  EXPECT_EQ(pauses, (std::vector<int>{250, 187, 140, 105, 78, 78}));
  EXPECT_EQ(tree.TopItem(), tree.Items().Root(0));  // five steps up, then the first node
  tree.AutoScrollTick();
  EXPECT_EQ(tree.TopItem(), tree.Items().Root(0));
  EXPECT_EQ(tree.AutoScroll().CurrentInterval(), 78);  // the timer runs on
  // Out of the zone it stops; the bottom zone scrolls down.
  tree.DragMove(50, 100);
  EXPECT_EQ(tree.AutoScroll().CurrentInterval(), 0);
  tree.DragMove(50, 160);
  // Entering a zone again starts from the full 250 ms, not from the 78 reached before.
  EXPECT_EQ(tree.AutoScroll().CurrentInterval(), 250);
  tree.AutoScrollTick();
  EXPECT_EQ(tree.TopItem(), tree.Items().Root(1));
  tree.DragLeave();
  EXPECT_EQ(tree.AutoScroll().Direction(), TAutoScroller::TDirection::None);
  EXPECT_EQ(tree.AutoScroll().CurrentInterval(), 0);
}

TEST_F(AutoScrollTest, ThePoolTimerScrollsOneRowPerTick) {
  TAutoScrollTreeView tree(nullptr);
  tree.SetBounds(0, 0, 200, 170);
  for (int i = 0; i < 30; ++i) tree.Items().Add(nullptr, u"node");
  tree.DragEnter(50, 160);
  Step(200);
  EXPECT_EQ(tree.TopItem(), nullptr);  // not before 250 ms
  Step(100);
  // 300 ms have passed: the pause of 250 ms ended between two pool ticks, so the first step came
  // with the tick after it.
  EXPECT_EQ(tree.TopItem(), tree.Items().Root(1));
  Step(1000);
  // The nodes are all roots and the scrolling began at the first, so the index of the top node is
  // the number of steps taken.
  const int steps = tree.TopItem()->Index();
  EXPECT_GE(steps, 8);  // faster pauses: at least one step per pool tick of 100 ms from 105 ms down
  Step(3000);
  EXPECT_EQ(tree.TopItem(), tree.Items().Root(20));  // the last ten rows show: no further
  tree.DragLeave();
}

TEST_F(AutoScrollTest, ZoneSizesAndIntervalLimits) {
  // The zones shrink with the control and stop at 0. At height 10 the tree gives (10 - 17) div 2,
  // which is negative, so the zone is empty; at 170 the half would be 76, but one row of 17 is the
  // most.
  struct Case {
    int height;
    int treeZone;
    int listBottom;
  } cases[] = {
      {170, 17, 17},
      {40, 11, 3},  // (40 - 17) div 2 = 11; (40 - 34) div 2 = 3
      {20, 1, 0},
      {10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    TAutoScrollTreeView tree(nullptr);
    tree.SetBounds(0, 0, 100, c.height);
    tree.Items().Add(nullptr, u"x");
    tree.DragEnter(0, 0);
    EXPECT_EQ(tree.AutoScroll().TopZone().Height(), c.treeZone);
    EXPECT_EQ(tree.AutoScroll().BottomZone().Height(), c.treeZone);
    TAutoScrollListView list(nullptr);
    list.SetViewStyle(TViewStyle::vsReport);
    list.SetBounds(0, 0, 100, c.height);
    list.AddItem(u"x");
    list.DragEnter(0, 0);
    // The list's top zone is taller than the bottom one by a row height, even when the bottom zone
    // is empty.
    EXPECT_EQ(list.AutoScroll().TopZone().Height(), list.ItemHeight() + c.listBottom);
    EXPECT_EQ(list.AutoScroll().BottomZone().Height(), c.listBottom);
  }
  TAutoScrollTreeView tree(nullptr);
  tree.AutoScroll().SetInterval(10);
  tree.AutoScroll().SetMinInterval(20);
  // Both values were set below 50 and are raised to it.
  EXPECT_EQ(tree.AutoScroll().Interval(), 50);
  EXPECT_EQ(tree.AutoScroll().MinInterval(), 50);
  tree.AutoScroll().SetInterval(80);
  tree.AutoScroll().SetMinInterval(120);
  // The minimum was set to 120, above the interval of 80; after Loaded it is down to the interval.
  tree.Loaded();
  EXPECT_EQ(tree.AutoScroll().MinInterval(), 80);
  EXPECT_EQ(tree.AutoScroll().Delay(), 750);
}

TEST_F(AutoScrollTest, TheListScrollsOnlyInReportViewAndWhenEnabled) {
  TAutoScrollListView list(nullptr);
  list.SetBounds(0, 0, 200, 170);
  for (int i = 0; i < 30; ++i) list.AddItem(u"row");
  for (TViewStyle style : {TViewStyle::vsIcon, TViewStyle::vsSmallIcon, TViewStyle::vsList}) {
    list.SetViewStyle(style);
    list.DragEnter(50, 5);
    // In report view the same point starts a scroll, so the 0 here is due to the view style alone.
    EXPECT_EQ(list.AutoScroll().CurrentInterval(), 0);
  }
  list.SetViewStyle(TViewStyle::vsReport);
  list.AutoScroll().SetEnabled(false);
  list.DragEnter(50, 5);
  EXPECT_EQ(list.AutoScroll().CurrentInterval(), 0);
  list.AutoScroll().SetEnabled(true);
  list.SetTopIndex(3);
  list.DragEnter(50, 5);  // the header row is in the top zone
  EXPECT_EQ(list.AutoScroll().CurrentInterval(), 250);
  list.AutoScrollTick();
  EXPECT_EQ(list.TopIndex(), 2);
  // The drag jumps from the top zone straight into the bottom one, and the next tick already
  // scrolls the other way.
  list.DragMove(50, 165);
  list.AutoScrollTick();
  EXPECT_EQ(list.TopIndex(), 3);
}

}  // namespace
}  // namespace qor
