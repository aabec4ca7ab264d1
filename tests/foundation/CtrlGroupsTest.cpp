// Control groups shown and enabled together, and the dialog buttons taken
// away while an in-place edit runs.
#include "foundation/controls/CtrlGroups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls/Forms.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

using test::Make;

// Both tests put live controls on a form, switch them through a wrapper object and read the result
// back from the controls. A TControlGroup is taken through hiding, a freed member, disabling and
// copying, and its handler records the order in which controls are told. A TModalFormState first
// only collects the Default and Cancel buttons, then takes the flags away, and gives them back on
// RestoreButtons. In both tests a control is freed halfway, so the wrapper must drop it before its
// next pass.
TEST(ControlGroupTest, VisibleAndEnabledTogetherAndFreedControlsLeave) {
  TApplication app;
  TForm* form = CreateForm<TForm>(&app);
  auto* edit = Make<TEdit>(form, form, u"NameEdit", 0, 0, 100, 21);
  auto* label = Make<TLabel>(form, form, u"", 0, 30, 100, 13);
  auto* check = Make<TCheckBox>(form, form, u"VirtualCheck", 0, 50, 100, 17);
  TControlGroup group(form);
  group.Add(edit);
  group.Add(label);
  group.Add();  // no control: skipped
  group.Add(check);
  EXPECT_EQ(group.Items(0).DisplayName(), u"NameEdit");
  // The label was made with an empty name, so its display name falls back to the item's class name
  // plus its index, 1.
  EXPECT_EQ(group.Items(1).DisplayName(), u"TControlGroupItem1");
  std::vector<std::string> told;
  group.OnSetControlVisible = [&](TObject* sender, TControl* control, bool value) {
    EXPECT_EQ(sender, &group);
    EXPECT_EQ(control->Visible(), value);  // after the change
    told.push_back(ToUtf8(control->Name()) + (value ? "+" : "-"));
  };
  group.SetGroupVisible(false);
  EXPECT_FALSE(edit->Visible());
  EXPECT_FALSE(check->Visible());
  // The bare "-" is the nameless label. The item without a control causes no call.
  EXPECT_EQ(told, (std::vector<std::string>{"NameEdit-", "-", "VirtualCheck-"}));
  delete check;
  // Four items were added, the empty one included. Freeing the check box takes away its item only:
  // 4 - 1 = 3.
  EXPECT_EQ(group.Count(), 3);
  told.clear();
  group.SetGroupVisible(true);
  EXPECT_EQ(told, (std::vector<std::string>{"NameEdit+", "+"}));
  group.SetEditDisabledColor(clBtnFace);
  group.SetGroupEnabled(false);
  EXPECT_FALSE(edit->Enabled());
  EXPECT_EQ(edit->Color(), clBtnFace);
  EXPECT_FALSE(label->Enabled());
  group.SetGroupEnabled(true);  // no enabled colour: the colour stays
  EXPECT_TRUE(edit->Enabled());
  EXPECT_EQ(edit->Color(), clBtnFace);
  TControlGroup copy(form);
  copy.AssignControls(group);
  // The item without a control is copied too.
  EXPECT_EQ(copy.Count(), 3);
  EXPECT_EQ(copy.Items(0).Control(), edit);
}

TEST(ModalFormStateTest, DefaultAndCancelButtonsAreTakenAndGivenBack) {
  TApplication app;
  TForm* form = CreateForm<TForm>(&app);
  auto* panel = Make<TPanel>(form, form, u"Buttons", 0, 0, 200, 40);
  auto* ok = Make<TButton>(form, panel, u"OKBtn", 0, 0, 75, 25);
  auto* cancel = Make<TButton>(form, panel, u"CancelBtn", 80, 0, 75, 25);
  auto* other = Make<TButton>(form, form, u"Other", 0, 50, 75, 25);
  ok->SetDefault(true);
  cancel->SetCancel(true);
  TModalFormState state(form);
  state.SetActive(false);  // only collects
  EXPECT_EQ(state.DefaultButtonCount(), 1);
  EXPECT_EQ(state.CancelButtonCount(), 1);
  EXPECT_TRUE(ok->Default());
  state.RestoreButtons();  // harmless
  EXPECT_TRUE(ok->Default());
  EXPECT_FALSE(other->Default());
  // A button that never had Default serves as reference, and it must not gain the flag on
  // restoring.
  state.SetReferenceControl(other);
  state.SetActive(true);
  EXPECT_FALSE(ok->Default());
  EXPECT_FALSE(cancel->Cancel());
  // Freed between taking and giving back: RestoreButtons must pass over it and still restore the
  // OK button.
  delete cancel;
  state.RestoreButtons();
  EXPECT_TRUE(ok->Default());
  EXPECT_FALSE(other->Default());
}

}  // namespace
}  // namespace qor
