// Filter groups on a toolbar: group down and toggle, Ctrl+click leaves one
// filter, Ctrl+Shift+click checks all, the lock, the greyed images.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "explorer/filters/FilterHandler.h"
#include "platform/ui/base/ImgList.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/widgets/ToolBars.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

class FilterHandlerTest : public ::testing::Test {
 protected:
  FilterHandlerTest() {
    ResetKeyboardState();
    InitFilterHandler();
    form_ = CreateForm<TForm>(&app_);
    form_->SetBounds(0, 0, 600, 400);
    dock_ = test::Make<TToolbarDock>(form_, form_, u"TopDock", 0, 0, 0, 0);
    bar_ = new TToolbar(form_);
    bar_->SetCurrentDock(dock_);
    images_ = new TImageList(form_);
    images_->AddBlank(30);
    bar_->SetImages(images_);
    // Fields, methods and properties in filter group 1 (through actions,
    // as the explorer's are); a plain radio item in the group too.
    for (const Char* caption : {u"Fields", u"Methods", u"Properties"}) {
      auto* action = new TAction(form_);
      action->SetCaption(caption);
      action->SetImageIndex(static_cast<int>(actions_.size()) + 1);
      action->SetChecked(true);
      action->OnExecute = [this](TObject*) { ++executed_; };
      auto* item = new TMenuItem(form_);
      item->SetGroupIndex(1);
      bar_->Items().Add(item);
      item->SetAction(action);
      MakeFilterItem(*item);
      actions_.push_back(action);
      items_.push_back(item);
    }
    plain_ = new TMenuItem(form_);
    plain_->SetCaption(u"Plain");
    plain_->SetGroupIndex(1);
    plain_->SetRadioItem(true);
    plain_->SetChecked(true);
    bar_->Items().Add(plain_);
  }
  ~FilterHandlerTest() override {
    DoneFilterHandler();
    ResetKeyboardState();
  }
  std::string Checked() const {
    std::string out;
    for (const TMenuItem* item : items_) out += item->Checked() ? 'x' : '.';
    return out + (plain_->Checked() ? 'x' : '.');
  }

  TApplication app_;
  TForm* form_;
  TToolbarDock* dock_;
  TToolbar* bar_;
  TImageList* images_;
  std::vector<TAction*> actions_;
  std::vector<TMenuItem*> items_;
  TMenuItem* plain_;
  int executed_ = 0;
};

TEST_F(FilterHandlerTest, MakeFilterItemMarksTheItemAndItsAction) {
  EXPECT_TRUE(items_[0]->IsFilter());
  EXPECT_TRUE(items_[0]->AutoCheck());
  EXPECT_TRUE(actions_[0]->AutoCheck());
  EXPECT_FALSE(plain_->IsFilter());
}

TEST_F(FilterHandlerTest, AClickTogglesOneFilterAndKeepsTheOthers) {
  bar_->ClickItem(items_[1]);
  EXPECT_EQ(Checked(), "x.xx");
  EXPECT_EQ(executed_, 1);
  EXPECT_FALSE(TTB2FilterHandler::IsGroupDown(*items_[0]));
  bar_->ClickItem(items_[1]);
  EXPECT_EQ(Checked(), "xxxx");
  EXPECT_TRUE(TTB2FilterHandler::IsGroupDown(*items_[0]));
  // A checked radio item no longer unchecks its group.
  plain_->SetChecked(false);
  plain_->SetChecked(true);
  EXPECT_EQ(Checked(), "xxxx");
}

TEST_F(FilterHandlerTest, CtrlClickLeavesOnlyTheClickedFilter) {
  actions_[0]->SetChecked(false);  // "Show Fields" off
  {
    TKeyDownScope ctrl(VK_CONTROL, ssCtrl);
    bar_->ClickItem(items_[0]);
  }
  EXPECT_EQ(Checked(), "x...");  // every other item of the group, of any kind
  EXPECT_EQ(executed_, 1);       // the clicked one's action only
  {
    TKeyDownScope ctrlShift(VK_CONTROL, ssCtrl | ssShift);
    bar_->ClickItem(items_[2]);
  }
  EXPECT_EQ(Checked(), "xxx.");  // all filters of the group
  EXPECT_EQ(executed_, 2);
}

TEST_F(FilterHandlerTest, GroupDownToggleAndTheLock) {
  TTB2FilterHandler& handler = *FilterHandler();
  handler.SetGroupDown(*items_[0], false);
  EXPECT_EQ(Checked(), "...x");
  EXPECT_EQ(executed_, 1);
  handler.ToggleGroup(*items_[1]);
  EXPECT_EQ(Checked(), "xxxx");
  EXPECT_EQ(executed_, 2);
  actions_[2]->SetVisible(false);
  actions_[2]->SetChecked(false);
  EXPECT_TRUE(TTB2FilterHandler::IsGroupDown(*items_[0]));  // the hidden one does not count
  handler.Lock();
  handler.ToggleGroup(*items_[0]);
  EXPECT_EQ(Checked(), "..xx");
  EXPECT_EQ(executed_, 2);  // no handler while locked
  {
    // Nor does the checked hook act while locked.
    TKeyDownScope ctrl(VK_CONTROL, ssCtrl);
    bar_->ClickItem(items_[0]);
  }
  EXPECT_EQ(Checked(), "x.xx");
  handler.Unlock();
  TMenuItem loose(form_);
  EXPECT_TRUE(TTB2FilterHandler::IsGroupDown(loose));
}

TEST_F(FilterHandlerTest, UncheckedFiltersAreDrawnGreyed) {
  actions_[1]->SetChecked(false);
  plain_->SetChecked(false);
  plain_->SetImageIndex(9);
  bar_->Paint();
  std::vector<bool> enabled;
  for (const auto& op : bar_->Canvas().Ops())
    if (op.kind == TCanvas::OpKind::DrawImage) enabled.push_back(op.enabled);
  // The plain item is not a filter: drawn normally even unchecked.
  EXPECT_EQ(enabled, (std::vector<bool>{true, false, true, true}));
  DoneFilterHandler();
  bar_->Canvas().ClearOps();
  bar_->Paint();
  enabled.clear();
  for (const auto& op : bar_->Canvas().Ops())
    if (op.kind == TCanvas::OpKind::DrawImage) enabled.push_back(op.enabled);
  EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, true}));
}

}  // namespace
}  // namespace qor
