// The window helpers of the extended controls: layered transparency and the
// cover put over a tree while it is rebuilt.
#include "foundation/forms/ControlsEx.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/forms/Shutter.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

using test::Make;

TEST(ControlsExTest, SetWindowAlphaLayersEveryValueButOpaque) {
  TPanel window(nullptr);
  EXPECT_FALSE(window.Layered());
  struct Case {
    int alpha;
    bool layered;
    int shown;
  };
  for (const Case& c : {Case{200, true, 200}, Case{0, true, 0}, Case{255, false, 255}, Case{254, true, 254}}) {
    SCOPED_TRACE(c.alpha);
    SetWindowAlpha(window, c.alpha);
    EXPECT_EQ(window.Layered(), c.layered);
    EXPECT_EQ(window.Alpha(), c.shown);
  }
}

TEST(ControlsExTest, ACoverTakesTheTreesParentAndBoundsAndPaintsNothing) {
  TComponent owner(nullptr);
  auto* host = Make<TPanel>(&owner, nullptr, u"Host", 0, 0, 300, 200);
  auto* tree = Make<TTreeView>(&owner, host, u"Tree", 5, 7, 120, 90);
  {
    std::unique_ptr<TUpdateCoverControl> cover = CoverControl(*tree);
    EXPECT_EQ(cover->Owner(), nullptr);
    EXPECT_EQ(cover->Parent(), host);
    EXPECT_EQ(cover->BoundsRect(), tree->BoundsRect());
    // Background erasing is answered as done.
    EXPECT_EQ(cover->Perform(WM_ERASEBKGND), 1);
    cover->Paint();
    EXPECT_EQ(host->ControlCount(), 2);
  }
  // The caller's release takes it away again.
  EXPECT_EQ(host->ControlCount(), 1);
  delete host;
}

TEST(ControlsExTest, SplittersPaintThroughTheHookWhileOneIsInstalled) {
  TSplitterEx splitter(nullptr);
  splitter.SetBeveled(true);
  std::vector<TSplitterEx*> painted;
  EXPECT_FALSE(SetSplitterPaintHook([&](TSplitterEx& s) { painted.push_back(&s); }));
  splitter.Paint();
  EXPECT_EQ(painted, std::vector<TSplitterEx*>{&splitter});
  EXPECT_TRUE(splitter.Canvas().Ops().empty());
  // A shutter paints its button after the hook.
  TQoShutter shutter(nullptr);
  shutter.Paint();
  EXPECT_EQ(painted.back(), &shutter);
  EXPECT_FALSE(shutter.Canvas().Ops().empty());
  // Without the hook: the base splitter's bevel.
  EXPECT_TRUE(SetSplitterPaintHook(nullptr));
  splitter.Paint();
  EXPECT_EQ(painted.size(), 2u);
  EXPECT_EQ(splitter.Canvas().Ops().size(), 4u);
}

}  // namespace
}  // namespace qor
