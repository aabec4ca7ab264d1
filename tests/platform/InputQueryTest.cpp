// The input box: OK takes the typed text, Cancel and the close box keep
// the value, and the driver sees the caption and the prompt.
#include "platform/ui/dialogs/InputQuery.h"

#include <gtest/gtest.h>

#include "platform/os/MainLoop.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/dialogs/ScriptedDriver.h"

namespace qor {
namespace {

class InputQueryTest : public ::testing::Test {
 protected:
  TMainLoop loop_;
  TApplication app_;
};

TEST_F(InputQueryTest, OkTakesTheTextCancelAndCloseKeepTheValue) {
  struct Case {
    const Char* script;
    bool ok;
    const Char* value;
  };
  const Case cases[] = {
      // The proposal is selected: typing replaces it.
      {u"type Value Mine\nclick OK", true, u"Mine"},
      {u"click OK", true, u"proposal"},
      {u"key End\ntype Value 2\nkey Enter", true, u"proposal2"},
      {u"key Del\nclick OK", true, u""},
      {u"type Value Mine\nclick Cancel", false, u"proposal"},
      {u"type Value Mine\nkey Esc", false, u"proposal"},
      {u"type Value Mine\nclose", false, u"proposal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.script));
    TScriptedDriver driver(c.script);
    String value = u"proposal";
    EXPECT_EQ(InputQuery(u"New item", u"&Name", value), c.ok);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(driver.PendingSteps(), 0);
    EXPECT_FALSE(driver.Failure().has_value());
  }
}

// Looks at the form the way a user does, then presses OK.
class LookingDriver : public TModalDriver {
 public:
  TModalResult MessageBox(TDialogRequest&) override { return mrOk; }
  void Step(TCustomForm& form) override {
    caption = form.Caption();
    if (auto* label = dynamic_cast<TLabel*>(form.FindComponent(u"Prompt"))) prompt = label->Caption();
    if (auto* edit = dynamic_cast<TEdit*>(form.FindComponent(u"Value"))) {
      text = edit->Text();
      focused = edit->Focused();
      selected = edit->SelLength();
    }
    form.SetModalResult(mrOk);
  }
  String caption;
  String prompt;
  String text;
  bool focused = false;
  int selected = -1;
};

TEST_F(InputQueryTest, TheFormShowsCaptionPromptAndTheSelectedValue) {
  LookingDriver driver;
  TModalDriver* previous = SetModalDriver(&driver);
  String value = u"new";
  const bool ok = InputQuery(u"New preset", u"&Name", value);
  SetModalDriver(previous);
  EXPECT_TRUE(ok);
  EXPECT_EQ(driver.caption, u"New preset");
  EXPECT_EQ(driver.prompt, u"&Name");
  EXPECT_EQ(driver.text, u"new");
  EXPECT_TRUE(driver.focused);
  EXPECT_EQ(driver.selected, 3);
}

}  // namespace
}  // namespace qor
