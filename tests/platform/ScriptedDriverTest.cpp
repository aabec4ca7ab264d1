/*
 * Drives message boxes and modal forms from a text script instead of a user. A TScriptedDriver
 * parses its script into a queue of steps, and while it exists, dialogs and ShowModal take their
 * clicks, keys, waits and answers from that queue. A step that does not fit raises EScriptError
 * and is also kept in Failure(). The tests go from parsing, through plain message boxes, to real
 * forms with controls, timers and message dialogs. Drivers are locals because installation ends
 * with their lifetime.
 */
#include "platform/ui/dialogs/ScriptedDriver.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/os/MainLoop.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/dialogs/MessageForm.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

using test::Make;

TEST(ScriptedDriverTest, LinesItCannotReadAreRefusedWithTheirNumber) {
  struct Case {
    const Char* script;
    int line;
  } cases[] = {
      {u"frobnicate Edit", 1},
      {u"# comment\n\n  type\n", 3},
      {u"key Enter Ctrl+Nope", 1},
      {u"click A\r\nanswer Maybe\r\n", 2},
      {u"answer OK sometimes", 1},
      {u"wait soon", 1},
      {u"wait -5", 1},
      {u"click A extra", 1},
      {u"close now", 1},
      {u"key", 1},
  };
  for (const Case& c : cases) {
    try {
      TScriptedDriver driver(c.script);
      ADD_FAILURE() << ToUtf8(c.script);
    } catch (const EScriptError& e) {
      EXPECT_TRUE(StartsStr(Format(u"Script line %d: ", {c.line}), e.Message())) << ToUtf8(e.Message());
    }
  }
  // Nothing is left installed by a refused script.
  EXPECT_FALSE(HasDialogHandler());
  // The comment and the blank line add nothing; click gives one step and the three keys give
  // three.
  TScriptedDriver driver(u"# steps\r\n  click A\r\n\r\nkey Tab Shift+Tab Enter\n");
  EXPECT_EQ(driver.PendingSteps(), 4);  // one step per key
}

TEST(ScriptedDriverTest, AddedLinesContinueTheNumbering) {
  TScriptedDriver driver(u"click A\nclick B\n");
  try {
    driver.Add(u"click C\nbogus\n");
    FAIL() << "bogus must be refused";
  } catch (const EScriptError& e) {
    EXPECT_TRUE(StartsStr(u"Script line 4: ", e.Message())) << ToUtf8(e.Message());
  }
}

TEST(ScriptedDriverTest, BoxesWithChoicesNeedAnAnswerAndOkBoxesDoNot) {
  // A real line break would end the step, so the expected text spells it as the escapes \r\n,
  // which are decoded before the comparison. Each box with a choice uses up one answer, in script
  // order.
  TScriptedDriver driver(
      u"expect Line one\\r\\nline two\n"
      u"answer No\n"
      u"answer default\n"
      u"answer Cancel checked\n"
      u"expect Remove?\n"
      u"answer OK\n");
  EXPECT_EQ(MessageDlg(u"Line one\r\nline two", TMsgDlgType::mtConfirmation, mbYesNoCancel), mrNo);
  // The script says default here, so the result comes from the mbNo passed as the default button.
  EXPECT_EQ(MessageDlg(u"Overwrite?", TMsgDlgType::mtWarning, mbYesNo, 0, TMsgDlgBtn::mbNo), mrNo);
  TDialogRequest request;
  request.text = u"Remove?";
  request.buttons = mbOKCancel;
  request.checkBoxText = u"Don't ask me again";
  // One answer step supplies both the returned button and the checked state written back into the
  // request.
  EXPECT_EQ(ShowDialog(request), mrCancel);
  EXPECT_TRUE(request.checkBoxChecked);
  // The expect after the answer was checked with its box.
  EXPECT_EQ(driver.PendingSteps(), 1);
  // A box with only OK takes an answer that is there, and needs none.
  ShowMessage(u"Saved");
  // Saved has used up the last answer, so this box meets an empty queue and still returns mrOk.
  ShowMessage(u"Done");
  EXPECT_EQ(driver.PendingSteps(), 0);
  EXPECT_EQ(driver.ShownTexts(),
            (std::vector<String>{u"Line one\r\nline two", u"Overwrite?", u"Remove?", u"Saved", u"Done"}));
  EXPECT_EQ(driver.Results(), (std::vector<TModalResult>{mrNo, mrNo, mrCancel, mrOk, mrOk}));
  EXPECT_FALSE(driver.Failure().has_value());
}

TEST(ScriptedDriverTest, FailuresNameTheStepAndStick) {
  struct Case {
    const Char* script;
    const Char* failure;
  } cases[] = {
      {u"", u"The message box \"Save?\" was shown, but the script has no step left to answer it"},
      {u"click Save\n", u"The message box \"Save?\" was shown, but the next step is line 1: click Save"},
      {u"answer OK\n", u"Script line 1: the message box \"Save?\" has no button OK"},
      {u"expect Save it?\nanswer Yes\n",
       u"Script line 1: expected the shown text \"Save it?\", but the last shown text is \"Save?\""},
  };
  // A failure leaves the dialog call as an exception and stays readable in Failure() with the same
  // text. In the last case the expect step is checked when the box appears, so the Yes after it is
  // never given.
  for (const Case& c : cases) {
    TScriptedDriver driver(c.script);
    try {
      MessageDlg(u"Save?", TMsgDlgType::mtConfirmation, mbYesNoCancel);
      ADD_FAILURE() << ToUtf8(c.script);
    } catch (const EScriptError& e) {
      EXPECT_EQ(e.Message(), c.failure);
    }
    ASSERT_TRUE(driver.Failure().has_value());
    EXPECT_EQ(*driver.Failure(), c.failure);
    // Whoever swallowed the first one meets it again.
    EXPECT_THROW(ShowMessage(u"later"), EScriptError);
  }
}

TEST(ScriptedDriverTest, ScriptedDialogsKeepAnsweringTheDefaultWhenTheQueueIsEmpty) {
  ScriptedDialogs dialogs{mrCancel};
  // The mrCancel from the constructor is already queued, so this Yes goes to the second box. The
  // first box gets mrCancel although it offers only Yes and No.
  dialogs.Driver().Add(u"answer Yes\n");
  EXPECT_EQ(MessageDlg(u"first", TMsgDlgType::mtConfirmation, mbYesNo), mrCancel);  // not checked against the box
  EXPECT_EQ(MessageDlg(u"second", TMsgDlgType::mtConfirmation, mbYesNo), mrYes);
  EXPECT_EQ(MessageDlg(u"third", TMsgDlgType::mtConfirmation, mbYesNo), mrYes);  // the default button
  EXPECT_EQ(dialogs.Count(), 3);
}

class ScriptedFormTest : public ::testing::Test {
 protected:
  TApplication app_;
};

TEST_F(ScriptedFormTest, StepsThatDoNotFitTheFormFail) {
  struct Case {
    const Char* script;
    const Char* part;
  } cases[] = {
      {u"click Missing\n", u"has no control named Missing"},  {u"click Off\n", u"Off is disabled"},
      {u"type Hidden x\n", u"Hidden is not visible"},         {u"choose Edit x\n", u"Edit has no items to choose from"},
      {u"answer OK\n", u"no message box is shown to answer"}, {u"expect anything\n", u"but nothing was shown"},
      {u"type Label x\n", u"Label cannot take the focus"},
  };
  // The form is built anew for each case, with one control per obstacle: Off is disabled, Hidden
  // is invisible, Label takes no focus and Edit has no items. The error must come out of ShowModal
  // and still leave the form hidden.
  for (const Case& c : cases) {
    auto* form = CreateForm<TForm>(&app_);
    form->SetName(u"Probe");
    Make<TEdit>(form, form, u"Edit", 0, 0, 50, 21);
    Make<TButton>(form, form, u"Off", 0, 30, 50, 21)->SetEnabled(false);
    Make<TEdit>(form, form, u"Hidden", 0, 60, 50, 21)->SetVisible(false);
    Make<TLabel>(form, form, u"Label", 0, 90, 50, 21);
    TScriptedDriver driver(c.script);
    EXPECT_THROW(form->ShowModal(), EScriptError) << ToUtf8(c.script);
    ASSERT_TRUE(driver.Failure().has_value());
    // Only the telling part is compared, since the full message also holds other text.
    EXPECT_NE(driver.Failure()->find(c.part), String::npos) << ToUtf8(*driver.Failure());
    EXPECT_FALSE(form->Visible());
    delete form;
  }
}

TEST_F(ScriptedFormTest, WaitLetsTheClockRunTheTimers) {
  ManualClock clock(5000);
  TMainLoop loop(&clock);
  // The application made before the loop does not run the loop's idle, but
  // its message processing still drains the loop.
  bool fired = false;
  // The handler writes to a local by reference, so the window is released before the test returns.
  HWND window = AllocateHWnd([&](TMessage& m) {
    if (m.Msg == WM_TIMER) fired = true;
  });
  auto* form = CreateForm<TForm>(&app_);
  // The timer starts when the form is shown, with the clock at 5000, so it is due at 5050. The
  // first wait reaches 5040 and Check sees false; the second reaches 5060 and Check sees true.
  form->OnShow = [&](TObject*) { SetTimer(window, 1, 50); };
  auto* check = Make<TButton>(form, form, u"Check", 0, 0, 75, 25);
  std::vector<bool> seen;
  check->OnClick = [&](TObject*) { seen.push_back(fired); };
  auto* done = Make<TButton>(form, form, u"Done", 0, 30, 75, 25);
  done->SetModalResult(mrOk);
  TScriptedDriver driver(u"wait 40\nclick Check\nwait 20\nclick Check\nclick Done\n");
  // The waits must advance the same clock that the loop reads for its timers, so this is set
  // before the form is shown.
  driver.SetClock(&clock);
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  DeallocateHWnd(window);
}

TEST_F(ScriptedFormTest, MessageFormsAreLaidOutAndAnsweredLikeBoxes) {
  auto form = CreateMessageDialog(u"Proceed?", TMsgDlgType::mtConfirmation, mbOKCancel);
  // The icon, the text and two buttons of 88 x 23 in dialog units of the
  // canvas (margins 14 / 13, spacing 18 / 16, 7 between the buttons).
  EXPECT_EQ(form->ClientWidth(), 211);
  // The height is 13 + 32 for the icon + 16 + 23 for the buttons + 13 = 97. The width above is 14
  // + 88 + 7 + 88 + 14 = 211.
  EXPECT_EQ(form->ClientHeight(), 97);
  EXPECT_EQ(form->Caption(), u"Confirm");
  auto* ok = dynamic_cast<TButton*>(form->FindControl(u"OK"));
  auto* cancel = dynamic_cast<TButton*>(form->FindControl(u"Cancel"));
  ASSERT_TRUE(ok && cancel);
  // The top is 13 + 32 + 16 = 61. Cancel starts 7 after the right edge of OK, at 109, and ends at
  // 197, which leaves the margin of 14.
  EXPECT_EQ(ok->BoundsRect(), (TRect{14, 61, 102, 84}));
  EXPECT_EQ(cancel->BoundsRect(), (TRect{109, 61, 197, 84}));
  EXPECT_TRUE(ok->Default());
  EXPECT_TRUE(cancel->Cancel());
  // The text begins right of the icon, at 14 + 32 + 18 = 64.
  EXPECT_EQ(form->FindControl(u"Message")->BoundsRect(), (TRect{64, 13, 120, 26}));
  EXPECT_EQ(form->FindControl(u"Image")->BoundsRect(), (TRect{14, 13, 46, 45}));
  // Centred on the screen.
  EXPECT_EQ(form->Left() + form->Width() / 2, 960);
  EXPECT_EQ(MsgDlgButtonName(TMsgDlgBtn::mbNoToAll), u"NoToAll");
  EXPECT_EQ(MsgDlgButtonCaption(TMsgDlgBtn::mbNoToAll), u"N&o to All");

  // Without a driver it answers its default button.
  EXPECT_EQ(form->ShowModal(), mrOk);
  // A check box and a hidden button: the request shows what is visible.
  auto* box = Make<TCheckBox>(form.get(), form.get(), u"Box", 8, 70, 100, 17);
  box->SetCaption(u"Don't ask me again");
  // Hiding the button has to remove mbCancel from the recorded request, which leaves mbOK alone.
  cancel->SetVisible(false);
  // The word checked has to travel back from the request into the form's own check box.
  TScriptedDriver driver(u"answer OK checked\n");
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_TRUE(box->Checked());
  ASSERT_EQ(driver.Boxes().size(), 1u);
  EXPECT_EQ(driver.Boxes()[0].buttons, TMsgDlgButtons{TMsgDlgBtn::mbOK});
  EXPECT_EQ(driver.Boxes()[0].text, u"Proceed?");
  EXPECT_EQ(driver.Boxes()[0].checkBoxText, u"Don't ask me again");
}

}  // namespace
}  // namespace qor
