// The kind filter control: its buttons, their clicks and the panel's size.
#include "explorer/filters/CodeItemFilterPanel.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Keyboard.h"

namespace qor {
namespace {

class CodeItemFilterPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The keyboard state is shared by the whole process. Resetting it before and after each test
    // keeps a held Ctrl from turning a plain click into a Ctrl+click.
    ResetKeyboardState();
    // The handler is attached after the panel is built, so events_ counts only changes made by the
    // test. It also checks that the panel, not an inner object, is the sender.
    panel_->OnFilterChange = [this](TObject* sender) {
      EXPECT_EQ(sender, panel_.get());
      ++events_;
    };
  }
  void TearDown() override { ResetKeyboardState(); }

  // The kinds whose buttons are down, hidden ones included.
  TCodeItems DownButtons() const {
    TCodeItems down;
    for (int k = 0; k < kCodeItemKindCount; ++k) {
      const auto kind = static_cast<TCodeItemKind>(k);
      // Button gives null for a kind that cannot be filtered. Visibility is not asked, so this set
      // can be larger than Items.
      if (TFilterButton* button = panel_->Button(kind); button && button->Down()) down.Include(kind);
    }
    return down;
  }

  std::unique_ptr<TCodeItemFilterPanel> panel_ = std::make_unique<TCodeItemFilterPanel>(nullptr);
  int events_ = 0;
};

TEST_F(CodeItemFilterPanelTest, OneDownFilterButtonPerFilterableKind) {
  EXPECT_EQ(panel_->BevelOuter(), TBevelCut::bvNone);
  EXPECT_EQ(panel_->BevelInner(), TBevelCut::bvNone);
  int buttons = 0;
  for (int k = 0; k < kCodeItemKindCount; ++k) {
    const auto kind = static_cast<TCodeItemKind>(k);
    TFilterButton* button = panel_->Button(kind);
    // ASSERT stops the test on a mismatch; after it, a null button simply means a kind without a
    // filter.
    ASSERT_EQ(button != nullptr, kFilterableKinds.Contains(kind)) << k;
    if (!button) continue;
    ++buttons;
    EXPECT_EQ(button->Parent(), panel_.get());
    EXPECT_EQ(button->GroupIndex(), 1);
    EXPECT_TRUE(button->Down());
    EXPECT_EQ(button->ImageIndex(), CodeItemKindImageIndex(kind));
    EXPECT_EQ(button->Tag(), k);
    EXPECT_EQ(button->Visible(), kDefaultFilterKinds.Contains(kind));
  }
  // 7 class kinds, 6 other kinds that start hidden and 5 member kinds.
  EXPECT_EQ(buttons, 18);
  EXPECT_EQ(ToUtf8(panel_->Button(ckField)->Hint()), "@Fields|Show Fields");
  EXPECT_EQ(ToUtf8(panel_->Button(ckClass)->Hint()), "@Classes|Show Classes");
  TImageSpeedButton* showAll = panel_->ShowAllButton();
  EXPECT_EQ(showAll->ImageIndex(), 47);
  EXPECT_TRUE(showAll->Flat());
  EXPECT_EQ(ToUtf8(showAll->Hint()), "@Show all entities|Show all entities or Ctrl+Click to invert filter");
  EXPECT_EQ(panel_->Items(), kDefaultFilterKinds);
}

TEST_F(CodeItemFilterPanelTest, TheButtonsAndThePanelTakeTheFiltersGeometry) {
  // 7 class kinds, a separator, 5 member kinds and "show all".
  EXPECT_EQ(panel_->Width(), 265);
  // The length is 13 buttons * 20, plus 4 for the separator, plus 1, which gives 265; the height
  // is one button.
  EXPECT_EQ(panel_->Height(), 20);
  EXPECT_EQ(panel_->Button(ckClass)->BoundsRect(), (TRect{0, 0, 20, 20}));
  // Seven class buttons and the separator come first: 7 * 20 + 4 = 144. Five member buttons later,
  // "show all" starts at 144 + 100 = 244.
  EXPECT_EQ(panel_->Button(ckField)->BoundsRect(), (TRect{144, 0, 164, 20}));
  EXPECT_EQ(panel_->ShowAllButton()->BoundsRect(), (TRect{244, 0, 264, 20}));
  // A requested size is ignored.
  panel_->SetBounds(5, 6, 500, 100);
  // The position is taken but the size stays: 5 + 265 = 270 and 6 + 20 = 26.
  EXPECT_EQ(panel_->BoundsRect(), (TRect{5, 6, 270, 26}));

  panel_->SetStyle(TCodeItemFilterStyle::cifsVertical);
  panel_->SetButtonWidth(30);
  panel_->SetButtonHeight(10);  // below 20: 20
  EXPECT_EQ(panel_->Width(), 30);
  // Vertically the button heights add up, so the height raised to 20 gives 13 * 20 + 4 + 1 = 265,
  // and the width of 30 runs across.
  EXPECT_EQ(panel_->Height(), 265);
  EXPECT_EQ(panel_->Button(ckField)->BoundsRect(), (TRect{0, 144, 30, 164}));

  // Only two member kinds, no "show all": no separator.
  panel_->SetStyle(TCodeItemFilterStyle::cifsHorizontal);
  panel_->SetVisibleItems(TCodeItems{ckField, ckMethod});
  panel_->SetShowAllVisible(false);
  // The button width of 30 is still set, so two buttons take 2 * 30 + 1 = 61.
  EXPECT_EQ(panel_->Width(), 61);
  EXPECT_EQ(panel_->Height(), 20);
  EXPECT_FALSE(panel_->ShowAllButton()->Visible());
  EXPECT_FALSE(panel_->Button(ckClass)->Visible());
  EXPECT_EQ(panel_->Button(ckMethod)->BoundsRect(), (TRect{30, 0, 60, 20}));
}

TEST_F(CodeItemFilterPanelTest, AClickTakesTheDownButtonsAndTellsOnce) {
  panel_->Button(ckField)->MouseClick();
  EXPECT_EQ(panel_->Items(), kDefaultFilterKinds - TCodeItems{ckField});
  EXPECT_EQ(events_, 1);
  // Ctrl+click: the clicked filter alone.
  {
    TKeyDownScope ctrl(VK_CONTROL, ssCtrl);
    panel_->Button(ckField)->MouseClick();
  }
  // Field was up after the first click, so Ctrl+click puts its button down as well as raising the
  // others, and still tells once.
  EXPECT_EQ(panel_->Items(), TCodeItems{ckField});
  EXPECT_EQ(events_, 2);
  // During an update the clicks wait for its end, then tell once.
  panel_->BeginUpdate();
  panel_->Button(ckClass)->MouseClick();
  panel_->Button(ckMethod)->MouseClick();
  EXPECT_EQ(events_, 2);
  panel_->EndUpdate();
  EXPECT_EQ(events_, 3);
  // Ctrl+click had left Class and Method up, so the two clicks put them down beside Field.
  EXPECT_EQ(panel_->Items(), (TCodeItems{ckClass, ckField, ckMethod}));
  // A click on a hidden kind's button changes no Items: no event.
  panel_->Button(ckProcedure)->MouseClick();
  EXPECT_EQ(events_, 3);
}

TEST_F(CodeItemFilterPanelTest, SetItemsPutsEachButtonDownInOneUpdate) {
  panel_->SetItems(TCodeItems{ckClass, ckProcedure, ckEvent});
  EXPECT_EQ(DownButtons(), (TCodeItems{ckClass, ckProcedure, ckEvent}));
  // The Procedure button goes down but is hidden, so Items leaves it out.
  EXPECT_EQ(panel_->Items(), (TCodeItems{ckClass, ckEvent}));
  EXPECT_EQ(events_, 1);
  panel_->SetItems(TCodeItems{ckClass, ckEvent});
  // This call raises the Procedure button, yet Items is the same before and after, so no event
  // follows.
  EXPECT_EQ(events_, 1);
}

TEST_F(CodeItemFilterPanelTest, EnabledButtons) {
  panel_->SetEnabledItems(TCodeItems{ckClass, ckField});
  for (int k = 0; k < kCodeItemKindCount; ++k) {
    const auto kind = static_cast<TCodeItemKind>(k);
    if (TFilterButton* button = panel_->Button(kind)) {
      EXPECT_EQ(button->Enabled(), kind == ckClass || kind == ckField) << k;
    }
  }
  panel_->SetEnabled(false);
  EXPECT_FALSE(panel_->Button(ckClass)->Enabled());
  // A click on a disabled button must change nothing, hence no event.
  panel_->Button(ckClass)->MouseClick();
  EXPECT_EQ(events_, 0);
  panel_->SetEnabled(true);
  EXPECT_TRUE(panel_->Button(ckClass)->Enabled());
  // The panel's own switch leaves the set of enabled kinds alone: once it is on again, Method is
  // still disabled.
  EXPECT_FALSE(panel_->Button(ckMethod)->Enabled());
}

TEST_F(CodeItemFilterPanelTest, ShowAllTogglesTheGroup) {
  // All down: all go up, hidden ones too.
  panel_->ShowAllButton()->MouseClick();
  EXPECT_TRUE(DownButtons().Empty());
  EXPECT_TRUE(panel_->Items().Empty());
  EXPECT_EQ(events_, 1);
  // Not all down: all go down.
  panel_->Button(ckField)->MouseClick();
  panel_->ShowAllButton()->MouseClick();
  EXPECT_EQ(DownButtons(), kFilterableKinds);
  // The click on Field is the second event. With just that button down the group is not complete,
  // so "show all" puts the rest down as the third.
  EXPECT_EQ(events_, 3);
  // A hidden button up does not count (and changes no Items).
  panel_->SetItems(kFilterableKinds - TCodeItems{ckProcedure});
  panel_->ShowAllButton()->MouseClick();
  EXPECT_TRUE(DownButtons().Empty());
  // SetItems told nothing, since only a hidden kind was left out; the fourth event is the click's.
  EXPECT_EQ(events_, 4);
  // Ctrl+click inverts.
  panel_->SetItems(TCodeItems{ckClass, ckProcedure});
  {
    TKeyDownScope ctrl(VK_CONTROL, ssCtrl);
    panel_->ShowAllButton()->MouseClick();
  }
  EXPECT_EQ(DownButtons(), (kFilterableKinds - TCodeItems{ckClass, ckProcedure}));
  EXPECT_EQ(panel_->Items(), kDefaultFilterKinds - TCodeItems{ckClass});
  // SetItems takes Items from empty to Class, the fifth event, and the inversion is the sixth.
  EXPECT_EQ(events_, 6);
}

TEST_F(CodeItemFilterPanelTest, TheButtonsShowThePanelsImages) {
  TImageList images(nullptr);
  panel_->SetImages(&images);
  EXPECT_EQ(panel_->Images(), &images);
  EXPECT_EQ(panel_->Button(ckEvent)->Images(), &images);
  panel_->SetFlat(false);
  // The panel passes its look on to its buttons; one button stands for the rest here.
  EXPECT_FALSE(panel_->Button(ckEvent)->Flat());
  EXPECT_FALSE(panel_->Flat());
}

}  // namespace
}  // namespace qor
