// Image speed buttons, filter buttons and filter groups.
#include "foundation/forms/ImgButtons.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "platform/ui/widgets/ToolBars.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

using test::Make;

// Clicks, paints and links speed buttons, filter buttons and list images, then checks their state,
// the events they fire and the operations their canvas records. MakeGroup builds three checked
// filter buttons that share one event counter, which shows whether a change to a whole group is
// told once or per button. The keyboard state and the Ctrl-makes-exclusive setting are global, so
// the fixture resets the keys around each test and puts the setting back afterwards. The controls
// belong to owner_, and group_ holds plain pointers to them.
class ImgButtonsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetKeyboardState(); }
  void TearDown() override {
    ResetKeyboardState();
    SetCtrlMakesExclusive(true);
  }

  // A group of three filter buttons in panel_, all checked; each counts
  // its change events.
  void MakeGroup(int groupIndex = 1) {
    for (int i = 0; i < 3; ++i) {
      auto* button = Make<TFilterButton>(&owner_, panel_, u"", i * 22, 0, 22, 22);
      button->SetGroupIndex(groupIndex);
      button->SetChecked(true);
      // Set after the button is checked, so building the group cannot add to the count. The sender
      // must be the button itself.
      button->OnFilterChange = [this, button](TObject* sender) {
        EXPECT_EQ(sender, button);
        ++events_;
      };
      group_.push_back(button);
    }
  }
  std::vector<bool> Checked() const {
    std::vector<bool> checked;
    for (TFilterButton* button : group_) checked.push_back(button->Checked());
    return checked;
  }

  // Must stay ahead of panel_, whose initializer already uses it: members are initialized in the
  // order they are declared.
  TComponent owner_{nullptr};
  TPanel* panel_ = Make<TPanel>(&owner_, nullptr, u"Panel", 0, 0, 200, 30);
  std::vector<TFilterButton*> group_;
  int events_ = 0;
};

TEST_F(ImgButtonsTest, ClicksInAFilterGroupOfThree) {
  MakeGroup();
  // A plain click unchecks only the clicked button.
  group_[0]->MouseClick();
  EXPECT_EQ(Checked(), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(events_, 1);
  // A plain click on it again checks only it.
  group_[0]->MouseClick();
  EXPECT_EQ(Checked(), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(events_, 2);
  group_[1]->MouseClick();
  // Ctrl+click on an unchecked one checks it and unchecks the others.
  {
    // The key counts as held until the scope object goes, so the braces keep it from affecting the
    // clicks that follow.
    TKeyDownScope ctrl(VK_CONTROL, ssCtrl);
    group_[1]->MouseClick();
  }
  EXPECT_EQ(Checked(), (std::vector<bool>{false, true, false}));
  // The plain click on button 1 was event 3. The Ctrl+click is a single event 4, although it
  // changed all three buttons.
  EXPECT_EQ(events_, 4);
  // Ctrl+click that unchecks the button touches nothing else.
  {
    TKeyDownScope ctrl(VK_CONTROL, ssCtrl);
    group_[1]->MouseClick();
  }
  EXPECT_EQ(Checked(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(events_, 5);
  // Ctrl+Shift+click checks all.
  {
    TKeyDownScope ctrlShift(VK_CONTROL, ssCtrl | ssShift);
    group_[2]->MouseClick();
  }
  EXPECT_EQ(Checked(), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(events_, 6);
  // Ctrl+Shift+click on a checked button leaves it checked with the rest.
  group_[0]->MouseClick();
  {
    TKeyDownScope ctrlShift(VK_CONTROL, ssCtrl | ssShift);
    // The plain click before it unchecked button 0 as event 7, so this click has something to
    // check again and is event 8.
    group_[1]->MouseClick();
  }
  EXPECT_EQ(Checked(), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(events_, 8);
}

TEST_F(ImgButtonsTest, WithoutCtrlMakesExclusiveAPlainClickIsExclusive) {
  MakeGroup();
  group_[0]->MouseClick();
  // Switched only after the first click, which still worked the usual way and left button 0
  // unchecked. The next plain click then checks it and unchecks the other two.
  SetCtrlMakesExclusive(false);
  group_[0]->MouseClick();
  EXPECT_EQ(Checked(), (std::vector<bool>{true, false, false}));
  {
    // With the setting off the roles are swapped: Ctrl+click toggles the clicked button and leaves
    // the rest alone.
    TKeyDownScope ctrl(VK_CONTROL, ssCtrl);
    group_[1]->MouseClick();
  }
  EXPECT_EQ(Checked(), (std::vector<bool>{true, true, false}));
  EXPECT_EQ(events_, 3);
}

TEST_F(ImgButtonsTest, CheckedFromCodeFiresNothingAndADisabledButtonIgnoresClicks) {
  MakeGroup();
  // Down and Checked show the same state, so a change from code is visible in both.
  group_[0]->SetChecked(false);
  EXPECT_FALSE(group_[0]->Down());
  group_[1]->SetEnabled(false);
  group_[1]->MouseClick();
  EXPECT_TRUE(group_[1]->Checked());
  EXPECT_EQ(events_, 0);
}

TEST_F(ImgButtonsTest, GroupRoutinesStayInTheGroupAndFireOnce) {
  MakeGroup();
  // Another group in the same panel, and a button of group 1 elsewhere.
  auto* otherGroup = Make<TFilterButton>(&owner_, panel_, u"", 100, 0, 22, 22);
  otherGroup->SetGroupIndex(2);
  otherGroup->SetChecked(true);
  // It has the same group index but no parent in common. A group is made of buttons that share
  // both, so the routines must leave this one alone.
  auto* elsewhere = Make<TFilterButton>(&owner_, nullptr, u"", 0, 0, 22, 22);
  elsewhere->SetGroupIndex(1);
  elsewhere->SetChecked(true);

  // Any member can stand for its group. Three buttons change, yet only one event is fired.
  SetGroupChecked(*group_[1], false);
  EXPECT_EQ(Checked(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(events_, 1);
  // This fires nothing, so the count stays at 1. The group is now off, off, on, and inverting
  // gives on, on, off with the second event.
  group_[2]->SetChecked(true);
  InvertGroup(*group_[0]);
  EXPECT_EQ(Checked(), (std::vector<bool>{true, true, false}));
  EXPECT_EQ(events_, 2);
  EXPECT_TRUE(otherGroup->Checked());
  EXPECT_TRUE(elsewhere->Checked());
  EXPECT_EQ(FilterGroup(*group_[0]).size(), 3u);
}

TEST_F(ImgButtonsTest, AllCheckedIgnoresHiddenButtons) {
  MakeGroup();
  EXPECT_TRUE(FilterGroupAllChecked(*group_[0]));
  group_[2]->SetChecked(false);
  EXPECT_FALSE(FilterGroupAllChecked(*group_[0]));
  // The unchecked button is what made the result false; once hidden it is left out, and the two
  // visible ones are both checked.
  group_[2]->SetVisible(false);
  EXPECT_TRUE(FilterGroupAllChecked(*group_[0]));
  // Without a parent: true whatever the button's state.
  auto* alone = Make<TFilterButton>(&owner_, nullptr, u"", 0, 0, 22, 22);
  alone->SetGroupIndex(1);
  EXPECT_TRUE(FilterGroupAllChecked(*alone));
}

TEST_F(ImgButtonsTest, ToggleFilterGroup) {
  MakeGroup();
  // Without keys all buttons get checked, unless all are checked already, in which case all are
  // unchecked. With Shift or Ctrl each button is inverted: on, off, off becomes off, on, on.
  const struct {
    std::vector<bool> before;
    TShiftState shift;
    std::vector<bool> after;
  } cases[] = {
      {{true, false, true}, 0, {true, true, true}},        {{true, true, true}, 0, {false, false, false}},
      {{false, false, false}, 0, {true, true, true}},      {{true, false, true}, ssShift, {false, true, false}},
      {{true, false, false}, ssCtrl, {false, true, true}}, {{true, true, true}, ssCtrl, {false, false, false}},
  };
  for (const auto& c : cases) {
    for (size_t i = 0; i < group_.size(); ++i) group_[i]->SetChecked(c.before[i]);
    // Starts each case from zero, since the toggle of the case before left its event in the count.
    events_ = 0;
    {
      // Held through a pointer because a case without a shift state must press no key at all. The
      // inner block releases the key before the checks run.
      std::unique_ptr<TKeyDownScope> keys;
      if (c.shift) keys = std::make_unique<TKeyDownScope>(c.shift & ssCtrl ? VK_CONTROL : VK_SHIFT, c.shift);
      ToggleFilterGroup(*group_[1]);
    }
    EXPECT_EQ(Checked(), c.after) << "shift " << c.shift;
    EXPECT_EQ(events_, 1);
  }
}

TEST_F(ImgButtonsTest, SpeedButtonsOfAGroupWithoutAllowAllUp) {
  auto* a = Make<TImageSpeedButton>(&owner_, panel_, u"A", 0, 0, 22, 23);
  auto* b = Make<TImageSpeedButton>(&owner_, panel_, u"B", 22, 0, 22, 23);
  int clicks = 0;
  for (TImageSpeedButton* button : {a, b}) {
    button->SetGroupIndex(3);
    button->OnClick = [&clicks](TObject*) { ++clicks; };
  }
  a->MouseClick();
  EXPECT_TRUE(a->Down());
  // Clicking the down one leaves it down.
  a->MouseClick();
  EXPECT_TRUE(a->Down());
  // Clicking the other moves the down state.
  b->MouseClick();
  EXPECT_FALSE(a->Down());
  EXPECT_TRUE(b->Down());
  // The click on the button that was already down counts too, although it changed nothing.
  EXPECT_EQ(clicks, 3);
  // AllowAllUp set on one goes to the group: now the down one can go up.
  a->SetAllowAllUp(true);
  // Read from the other button to show that the setting reached it.
  EXPECT_TRUE(b->AllowAllUp());
  b->MouseClick();
  EXPECT_FALSE(b->Down());
}

TEST_F(ImgButtonsTest, ASpeedButtonWithoutGroupIsNeverDown) {
  auto* button = Make<TImageSpeedButton>(&owner_, panel_, u"A", 0, 0, 22, 23);
  int clicks = 0;
  button->OnClick = [&clicks](TObject*) { ++clicks; };
  // Has no effect with group index 0: a button outside a group can be clicked but does not stay
  // down.
  button->SetDown(true);
  button->MouseClick();
  EXPECT_FALSE(button->Down());
  EXPECT_EQ(clicks, 1);
  // The size comes from the constructor, with no owner or parent needed.
  EXPECT_EQ(TImageSpeedButton(nullptr).Width(), 22);
  EXPECT_EQ(TImageSpeedButton(nullptr).Height(), 23);
}

TEST_F(ImgButtonsTest, ADownButtonOfAGroupUnchecksTheOthersActions) {
  TActionList list(&owner_);
  auto* action = new TAction(&owner_);
  action->SetActionList(&list);
  auto* a = Make<TImageSpeedButton>(&owner_, panel_, u"A", 0, 0, 22, 23);
  auto* b = Make<TImageSpeedButton>(&owner_, panel_, u"B", 22, 0, 22, 23);
  a->SetGroupIndex(1);
  b->SetGroupIndex(1);
  a->SetAction(action);
  // The checked state reaches the button through its action link and puts it down.
  action->SetChecked(true);
  EXPECT_TRUE(a->Down());
  // Putting b down raises a, and the action of a must be unchecked with it, or the two would
  // disagree.
  b->MouseClick();
  EXPECT_FALSE(a->Down());
  EXPECT_FALSE(action->Checked());
}

TEST_F(ImgButtonsTest, PaintingShowsTheImageGreyedWhileUp) {
  auto* images = new TImageList(&owner_);
  images->SetName(u"Images");
  // Five images give the indexes 0 to 4, so 4 is the last one that draws and 5 the first that does
  // not.
  images->AddBlank(5);
  MakeGroup();
  TFilterButton* button = group_[0];
  button->SetImages(images);
  button->SetImageIndex(4);
  // The image is drawn enabled only when the button is both down and enabled. Its position depends
  // on down alone: 3 while up, 4 while down.
  const struct {
    bool down;
    bool enabled;
    int x;
    bool drawnEnabled;
  } cases[] = {
      {true, true, 4, true},     // centred in 22 x 22, one pixel right and down
      {false, true, 3, false},   // up: the grey image
      {true, false, 4, false},   // disabled
      {false, false, 3, false},  // up and disabled
  };
  // The classic look: the flat edge, then the image in the rectangle one
  // pixel smaller.
  button->SetIsThemed(false);
  for (const auto& c : cases) {
    button->SetChecked(c.down);
    button->SetEnabled(c.enabled);
    // The canvas keeps its recorded operations, so those of the case before must go first.
    button->Canvas().ClearOps();
    button->Paint();
    const auto& ops = button->Canvas().Ops();
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops[0].kind, TCanvas::OpKind::FillRect);
    // The image has to come last, on top of the background filled first.
    const TCanvas::Op& image = ops.back();
    EXPECT_EQ(image.kind, TCanvas::OpKind::DrawImage);
    // The button is square, so one value serves for both coordinates.
    EXPECT_EQ(image.at, (TPoint{c.x, c.x}));
    EXPECT_EQ(image.text, u"Images");
    EXPECT_EQ(image.image, 4);
    EXPECT_EQ(image.enabled, c.drawnEnabled) << c.down << c.enabled;
  }
  // An index outside the list draws no image; a freed list is forgotten.
  button->SetImageIndex(5);
  button->Canvas().ClearOps();
  button->Paint();
  for (const TCanvas::Op& op : button->Canvas().Ops()) EXPECT_NE(op.kind, TCanvas::OpKind::DrawImage);
  delete images;
  EXPECT_EQ(button->Images(), nullptr);
}

TEST_F(ImgButtonsTest, TheThemePaintsTheButtonInItsState) {
  using S = TImageSpeedButton::TButtonState;
  constexpr unsigned kView = TThemedButtonInfo::kNormalToolbar;
  constexpr unsigned kEmbedded = TThemedButtonInfo::kEmbedded;
  constexpr unsigned kOptions = TThemedButtonInfo::kItemOptions;
  std::vector<TThemedButtonInfo> painted;
  TButtonThemePainter previous =
      SetButtonThemePainter([&](TCanvas&, const TRect&, const TThemedButtonInfo& info) { painted.push_back(info); });
  auto* images = new TImageList(&owner_);
  images->AddBlank(1);
  auto* button = Make<TImageSpeedButton>(&owner_, panel_, u"B", 0, 0, 22, 23);
  button->SetGroupIndex(1);
  // Lets SetDown(false) raise the only button of its group again between the cases.
  button->SetAllowAllUp(true);
  button->SetImages(images);
  button->SetImageIndex(0);
  auto* toolbar = Make<TToolbar>(&owner_, panel_, u"Bar", 0, 0, 100, 24);
  struct Case {
    const char* what;
    bool down, mouseInside, embedded, onToolbar;
    TThemedButtonInfo want;
  };
  // The last three flags of the expected info follow the columns: the first is set only when the
  // button is down and hovered, the second when it is down, the third when it is hovered.
  // Embedding adds kEmbedded to the view, except on a toolbar.
  const Case cases[] = {
      {"up", false, false, false, false, {kView, kOptions, true, false, false, false}},
      {"hovered", false, true, false, false, {kView, kOptions, true, false, false, true}},
      {"checked", true, false, false, false, {kView, kOptions, true, false, true, false}},
      {"checked, hovered", true, true, false, false, {kView, kOptions, true, true, true, true}},
      {"embedded", false, false, true, false, {kView | kEmbedded, kOptions, true, false, false, false}},
      {"embedded on a toolbar", false, false, true, true, {kView, kOptions, true, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cast gives both branches a common type, since a toolbar pointer and a panel pointer do
    // not convert to each other.
    button->SetParent(c.onToolbar ? static_cast<TWinControl*>(toolbar) : panel_);
    button->SetAllowEmbedded(c.embedded);
    button->SetDown(c.down);
    // One button serves all the cases, so the hover state has to be set both ways or it would
    // carry over.
    if (c.mouseInside) {
      button->MouseEnter(0);
    } else {
      button->MouseLeave();
    }
    // Changing the parent or the state may paint as well; only what the explicit Paint below
    // reports is compared.
    painted.clear();
    button->Canvas().ClearOps();
    button->Paint();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0], c.want);
    EXPECT_EQ(button->State(), c.down ? S::Exclusive : S::Up);
    // The image centred, not moved while down.
    ASSERT_EQ(button->Canvas().Ops().size(), 1u);
    // The position is the same in the down cases, unlike the classic look, where a down button
    // moves its image by one pixel.
    EXPECT_EQ(button->Canvas().Ops()[0].at, (TPoint{3, 3}));
  }
  // The installed painter refers to the local vector, so the previous one must be back before that
  // vector goes out of scope.
  SetButtonThemePainter(std::move(previous));
}

// Mouse sequences on a 22 x 23 speed button: press, moves, release.
TEST_F(ImgButtonsTest, TheSpeedButtonStateFollowsThePressAndTheRelease) {
  using S = TImageSpeedButton::TButtonState;
  // Every case presses at (5, 5); without moves the state stays as the press left it. The click is
  // decided by where the release happens: on a 22 x 23 button (21, 23) still counts, while (22, 5)
  // is outside.
  struct Case {
    const char* name;
    int groupIndex;
    bool downBefore;
    std::vector<TPoint> moves;
    TPoint release;
    S whilePressed;  // after the moves
    S after;
    bool down;
    int clicks;
  } cases[] = {
      {"plain click", 0, false, {{5, 5}}, {5, 5}, S::Down, S::Up, false, 1},
      {"dragged out and released outside", 0, false, {{30, 5}}, {30, 5}, S::Up, S::Up, false, 0},
      {"dragged out and back", 0, false, {{30, 5}, {5, 5}}, {5, 5}, S::Down, S::Up, false, 1},
      {"grouped click puts it down", 1, false, {{5, 5}}, {5, 5}, S::Down, S::Exclusive, true, 1},
      {"grouped release outside", 1, false, {{40, 40}}, {40, 40}, S::Up, S::Up, false, 0},
      {"a down button stays exclusive while pressed", 1, true, {{5, 5}}, {5, 5}, S::Exclusive, S::Exclusive, true, 1},
      {"the bottom edge still counts", 0, false, {}, {21, 23}, S::Down, S::Up, false, 1},
      {"right of the last column does not", 0, false, {}, {22, 5}, S::Down, S::Up, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* button = Make<TImageSpeedButton>(&owner_, panel_, u"", 0, 0, 22, 23);
    button->SetGroupIndex(c.groupIndex);
    button->SetDown(c.downBefore);  // AllowAllUp off: a down one stays down
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    // The press starts dragging in every case, and the release must end it even when it falls
    // outside.
    button->MouseDown(TMouseButton::mbLeft, ssLeft, 5, 5);
    EXPECT_TRUE(button->Dragging());
    // Moving out of the button raises it and moving back in presses it again, so the state is read
    // only after the last move.
    for (TPoint p : c.moves) button->MouseMove(ssLeft, p.X, p.Y);
    EXPECT_EQ(button->State(), c.whilePressed);
    button->MouseUp(TMouseButton::mbLeft, 0, c.release.X, c.release.Y);
    EXPECT_FALSE(button->Dragging());
    EXPECT_EQ(button->State(), c.after);
    EXPECT_EQ(button->Down(), c.down);
    EXPECT_EQ(clicks, c.clicks);
    // Freed in each round: a button left down in group 1 would otherwise share the panel and the
    // group with those of later cases.
    delete button;
  }
}

TEST_F(ImgButtonsTest, DisabledButtonsAndTracking) {
  using S = TImageSpeedButton::TButtonState;
  auto* button = Make<TImageSpeedButton>(&owner_, panel_, u"", 0, 0, 22, 23);
  button->SetGroupIndex(1);
  button->SetDown(true);
  button->SetEnabled(false);
  // Painting brings the state in line with Enabled, so the state is read after a Paint, here and
  // after enabling again.
  button->Paint();
  EXPECT_EQ(button->State(), S::Disabled);
  // A disabled button starts no drag and does not track the mouse either.
  button->MouseDown(TMouseButton::mbLeft, ssLeft, 5, 5);
  EXPECT_FALSE(button->Dragging());
  button->MouseEnter(0);
  EXPECT_FALSE(button->MouseInControl());
  button->SetEnabled(true);
  button->Paint();
  EXPECT_EQ(button->State(), S::Exclusive);  // down in a group
  button->MouseEnter(ssLeft);                // a held button: no tracking
  EXPECT_FALSE(button->MouseInControl());
  // Taken just before entering, so that the one repaint for the hover look can be told from
  // earlier ones.
  const int repaints = button->RepaintCount();
  button->MouseEnter(0);
  EXPECT_TRUE(button->MouseInControl());
  EXPECT_EQ(button->RepaintCount(), repaints + 1);
  button->MouseLeave();
  EXPECT_FALSE(button->MouseInControl());
  // Only a flat button tracks the mouse; without Flat, entering leaves MouseInControl false.
  button->SetFlat(false);
  button->MouseEnter(0);
  EXPECT_FALSE(button->MouseInControl());
}

TEST_F(ImgButtonsTest, AnImageListImageDrawsItsImageAndForgetsAFreedList) {
  auto* images = new TImageList(&owner_);
  static_cast<void>(images->AddBlank(3));
  auto* image = Make<TImageListImage>(&owner_, panel_, u"", 4, 4, 16, 16);
  EXPECT_EQ(image->Width(), 16);
  image->SetImages(images);
  TActionList actions(&owner_);
  auto* action = new TAction(&actions);
  action->SetActionList(&actions);
  // The last of the three images. The image control takes the index over when the action is
  // assigned.
  action->SetImageIndex(2);
  image->SetAction(action);
  EXPECT_EQ(image->ImageIndex(), 2);
  // A disabled control still draws its image, but marks it as not enabled.
  image->SetEnabled(false);
  image->Canvas().ClearOps();
  image->Paint();
  ASSERT_EQ(image->Canvas().Ops().size(), 1u);
  EXPECT_EQ(image->Canvas().Ops()[0].at, (TPoint{0, 0}));
  EXPECT_EQ(image->Canvas().Ops()[0].image, 2);
  EXPECT_FALSE(image->Canvas().Ops()[0].enabled);
  delete images;
  EXPECT_EQ(image->Images(), nullptr);
  image->Canvas().ClearOps();
  // With the list gone, painting must record nothing rather than use the old pointer.
  image->Paint();
  EXPECT_TRUE(image->Canvas().Ops().empty());
}

TEST_F(ImgButtonsTest, AFilterButtonTakesItsActionButNeverTheCaption) {
  TActionList list(&owner_);
  auto* action = new TAction(&owner_);
  action->SetActionList(&list);
  // Set so that the empty button caption is proof: the other values are taken over, the caption is
  // not.
  action->SetCaption(u"Fields");
  action->SetHint(u"Show fields");
  action->SetGroupIndex(4);
  action->SetChecked(true);
  action->SetImageIndex(3);
  std::vector<TObject*> executedFor;
  action->OnExecute = [&](TObject* sender) { executedFor.push_back(sender); };
  auto* button = Make<TFilterButton>(&owner_, panel_, u"", 0, 0, 22, 22);
  button->SetAction(action);
  EXPECT_EQ(button->Caption(), u"");
  EXPECT_EQ(button->Hint(), u"Show fields");
  EXPECT_EQ(button->GroupIndex(), 4);
  EXPECT_TRUE(button->Checked());
  EXPECT_EQ(button->ImageIndex(), 3);
  // A click runs the action once; the group routines run its handler with
  // the button as sender while the button has none of its own.
  button->MouseClick();
  EXPECT_FALSE(button->Checked());
  // On a click the handler runs through the action, so the sender is the action and not the
  // button.
  EXPECT_EQ(executedFor, std::vector<TObject*>{action});
  executedFor.clear();
  SetGroupChecked(*button, true);
  EXPECT_EQ(executedFor, std::vector<TObject*>{button});
  int own = 0;
  // A handler of its own takes the place of the action's in the group routines, and it also ends
  // the link for OnExecute.
  button->OnFilterChange = [&](TObject*) { ++own; };
  executedFor.clear();
  SetGroupChecked(*button, false);
  EXPECT_EQ(own, 1);
  EXPECT_TRUE(executedFor.empty());
  EXPECT_FALSE(button->ActionLink().IsOnExecuteLinked());
}

TEST_F(ImgButtonsTest, AFilterButtonFollowsItsActionOnlyWhileLinked) {
  TActionList list(&owner_);
  auto* action = new TAction(&owner_);
  action->SetActionList(&list);
  action->SetGroupIndex(1);
  action->SetImageIndex(3);
  auto* button = Make<TFilterButton>(&owner_, panel_, u"", 0, 0, 22, 22);
  button->SetAction(action);
  ASSERT_FALSE(button->Checked());

  // Linked values follow; caption and shortcut never do.
  action->SetChecked(true);
  action->SetImageIndex(5);
  action->SetCaption(u"Methods");
  action->SetShortCut(ShortCut(u'M', ssCtrl));
  action->SetEnabled(false);
  EXPECT_TRUE(button->Checked());
  EXPECT_EQ(button->ImageIndex(), 5);
  EXPECT_EQ(button->Caption(), u"");
  EXPECT_FALSE(button->Enabled());
  action->SetEnabled(true);

  // Values given to the button since are kept.
  button->SetImageIndex(7);
  button->SetChecked(false);
  // A value counts as linked while the button and the action agree. Here the button has image 7
  // and the action 5, and the checked states differ as well.
  EXPECT_FALSE(button->ActionLink().IsImageIndexLinked());
  EXPECT_FALSE(button->ActionLink().IsCheckedLinked());
  // The action moves from 5 to 6, and the button keeps its 7 because the link was already broken.
  action->SetImageIndex(6);
  action->SetChecked(false);
  EXPECT_EQ(button->ImageIndex(), 7);
  EXPECT_FALSE(button->Checked());
  // The action came back to the button's state: linked again.
  EXPECT_TRUE(button->ActionLink().IsCheckedLinked());
  action->SetChecked(true);
  EXPECT_TRUE(button->Checked());

  // Still equal at 1, so the button follows to 2. Once it is given 9 itself, the later change of
  // the action to 3 passes it by.
  action->SetGroupIndex(2);
  EXPECT_EQ(button->GroupIndex(), 2);
  button->SetGroupIndex(9);
  action->SetGroupIndex(3);
  EXPECT_EQ(button->GroupIndex(), 9);

  // A freed action leaves nothing linked.
  delete action;
  EXPECT_EQ(button->ActionLink().Action(), nullptr);
  EXPECT_FALSE(button->ActionLink().IsOnExecuteLinked());
  // Nothing is checked after this click: it has to run without reaching for the freed action.
  button->MouseClick();
}

}  // namespace
}  // namespace qor
