// The "Create Operators" dialog driven as a user would: its rows, OK with
// nothing checked, the check boxes by click and by Space, Cancel, and the
// bounds it keeps.
#include "entityeditors/dialogs/OperatorsDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editing/pascal/operations/members/RecordOperators.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/os/MainLoop.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

class OperatorsDialogTest : public ::testing::Test {
 protected:
  OperatorsDialogTest() { FormStateStore().States().Clear(); }
  test::HomeScope home_;
  TMainLoop loop_;
  TApplication app_;
};

TEST_F(OperatorsDialogTest, TheRowsAreTheTableInItsOrderUnchecked) {
  std::unique_ptr<TDelphiOperatorsForm> form(CreateForm<TDelphiOperatorsForm>(nullptr));
  EXPECT_EQ(form->Caption(), u"Create Operators");
  TListViewEx& list = *form->ListView();
  ASSERT_EQ(list.ItemCount(), kOperatorCount);
  EXPECT_EQ(list.Item(0).Caption, u"Implicit ( implicit typecast )");
  EXPECT_EQ(list.Item(10).Caption, u"Equal ( = )");
  EXPECT_EQ(list.Item(31).Caption, u"BitwiseXor ( xor )");
  EXPECT_TRUE(list.Checkboxes());
  EXPECT_TRUE(form->CheckedOperators().empty());
}

TEST_F(OperatorsDialogTest, OkNeedsACheckedRowAndAnswersTheRowsInTableOrder) {
  std::vector<int> indices{99};
  {
    // OK with nothing checked shows the error and the dialog stays; a click
    // checks the row named and focuses it, Space the focused row.
    TScriptedDriver driver(
        u"click OKBtn\n"
        u"answer OK\n"
        u"choose ListView Add ( + )\n"
        u"focus ListView\n"
        u"key Down\n"
        u"key Space\n"
        u"choose ListView Equal ( = )\n"
        u"choose ListView Equal ( = )\n"
        u"click OKBtn\n");
    EXPECT_TRUE(ExecuteOperatorsDialog(u"TVec", indices));
    ASSERT_EQ(driver.Boxes().size(), 1u);
    EXPECT_EQ(driver.Boxes()[0].text, u"No operator selected.");
  }
  EXPECT_EQ(indices, (std::vector<int>{99, 16, 17}));
  {
    // Cancel leaves the indices; the next dialog starts unchecked.
    TScriptedDriver driver(u"choose ListView Add ( + )\nclick CancelBtn\n");
    EXPECT_FALSE(ExecuteOperatorsDialog(u"TVec", indices));
  }
  EXPECT_EQ(indices, (std::vector<int>{99, 16, 17}));
  {
    TScriptedDriver driver(u"choose ListView Negative ( - )\nclick OKBtn\n");
    std::vector<int> fresh;
    EXPECT_TRUE(ExecuteOperatorsDialog(u"TVec", fresh));
    EXPECT_EQ(fresh, std::vector<int>{2});
  }
}

TEST_F(OperatorsDialogTest, TheBoundsOutliveTheDialog) {
  TRect closed;
  {
    std::unique_ptr<TDelphiOperatorsForm> form(CreateForm<TDelphiOperatorsForm>(nullptr));
    EXPECT_EQ(form->Position(), TPosition::poScreenCenter);
    form->SetHeight(500);
    TScriptedDriver driver(u"click CancelBtn\n");
    EXPECT_EQ(form->ShowModal(), mrCancel);
    closed = form->BoundsRect();
  }
  std::unique_ptr<TDelphiOperatorsForm> form(CreateForm<TDelphiOperatorsForm>(nullptr));
  EXPECT_EQ(form->Position(), TPosition::poDesigned);
  EXPECT_EQ(form->BoundsRect(), closed);
  EXPECT_EQ(form->Height(), 500);
}

}  // namespace
}  // namespace qor
