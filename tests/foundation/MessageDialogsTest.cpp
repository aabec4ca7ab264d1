/*
 * Checks two kinds of message window: boxes with a check box whose state is handed back, and forms
 * that show long text in a memo. Layout is tested on forms that are created but not shown, by
 * comparing the bounds of their controls. Behaviour is tested with a scripted driver that answers
 * the modal calls, so its script must exist before the dialog opens. The scrolling test also
 * drives timers from a manual clock.
 */
#include "foundation/forms/MessageDialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/core/Timers.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/streams/Resources.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/dialogs/ScriptedDriver.h"

namespace qor {
namespace {

using B = TMsgDlgBtn;

class MessageDialogsTest : public ::testing::Test {
 protected:
  TApplication app_;
};

// The names come in the order of the form's control list, which the tests compare as well.
// Controls that are not a TButton, such as the check box, drop out.
std::vector<String> VisibleButtons(TMessageForm& form) {
  std::vector<String> names;
  for (int i = 0; i < form.ControlCount(); ++i) {
    if (auto* b = dynamic_cast<TButton*>(form.Controls(i)); b && b->Visible()) names.push_back(b->Name());
  }
  return names;
}

std::vector<String> HiddenButtons(TMessageForm& form) {
  std::vector<String> names;
  for (int i = 0; i < form.ControlCount(); ++i) {
    if (auto* b = dynamic_cast<TButton*>(form.Controls(i)); b && !b->Visible()) names.push_back(b->Name());
  }
  return names;
}

TEST_F(MessageDialogsTest, TheTwoHighestMissingKindsAreHiddenDummies) {
  // The kinds are tried from the highest down, Close, Help, YesToAll, NoToAll, and the first two
  // not requested become hidden buttons. With Close and YesToAll requested, these are Help and
  // NoToAll.
  struct Case {
    TMsgDlgButtons buttons;
    std::vector<String> visible;
    std::vector<String> hidden;
  } cases[] = {
      {mbOKCancel, {u"OK", u"Cancel"}, {u"Help", u"Close"}},
      {TMsgDlgButtons{B::mbYes, B::mbNo, B::mbClose, B::mbHelp},
       {u"Yes", u"No", u"Help", u"Close"},
       {u"NoToAll", u"YesToAll"}},
      {TMsgDlgButtons{}, {}, {u"Help", u"Close"}},
      {TMsgDlgButtons{B::mbClose, B::mbYesToAll}, {u"YesToAll", u"Close"}, {u"NoToAll", u"Help"}},
  };
  for (const Case& c : cases) {
    bool checked = false;
    auto form = CreateMessageDlgWithCheckBox(u"Remove the unit?", TMsgDlgType::mtConfirmation, c.buttons, u"",
                                             std::nullopt, checked);
    EXPECT_EQ(VisibleButtons(*form), c.visible);
    EXPECT_EQ(HiddenButtons(*form), c.hidden);
  }
}

TEST_F(MessageDialogsTest, ButtonsStandFromTheRightAndTheBoxIsCentredOnTheLeftmost) {
  bool checked = true;
  auto form = CreateMessageDlgWithCheckBox(u"Remove the unit?", TMsgDlgType::mtConfirmation,
                                           TMsgDlgButtons{B::mbYes, B::mbNo, B::mbCancel}, u"", std::nullopt, checked);
  TControl* yes = form->FindControl(u"Yes");
  TControl* no = form->FindControl(u"No");
  TControl* cancel = form->FindControl(u"Cancel");
  auto* box = dynamic_cast<TCheckBox*>(form->FindControl(u"CheckBox"));
  ASSERT_TRUE(yes && no && cancel && box);
  // Laid out from right to left with 8 pixels at the form's edge and between neighbours, so the
  // last button is placed first.
  EXPECT_EQ(cancel->Left() + cancel->Width(), form->ClientWidth() - 8);
  EXPECT_EQ(no->Left() + no->Width(), cancel->Left() - 8);
  EXPECT_EQ(yes->Left() + yes->Width(), no->Left() - 8);
  EXPECT_EQ(box->Left(), 8);
  EXPECT_EQ(box->Caption(), kDontAskMeAgain);
  // The width follows the caption: 18 characters plus 20 pixels for the box itself.
  EXPECT_EQ(box->Width(), 18 * TCanvas::kCharWidth + 20);
  // Compares the vertical centres in doubled form, since halving would round an odd sum: top 10
  // and height 17 give 37, not 18.
  EXPECT_EQ(2 * box->Top() + box->Height(), 2 * yes->Top() + yes->Height());
  EXPECT_TRUE(box->Checked());
  // The caption argument was empty, so the title comes from the message type; the second form
  // below passes its own.
  EXPECT_EQ(form->Caption(), u"Confirm");
  // With no requested button the box sits on the second hidden one (Help).
  auto empty = CreateMessageDlgWithCheckBox(u"Note", TMsgDlgType::mtInformation, TMsgDlgButtons{}, u"Note",
                                            String(u"Skip"), checked);
  // A hidden button still has a position, and that is what gives the box a line to stand on when
  // no button is visible.
  TControl* help = empty->FindControl(u"Help");
  TControl* emptyBox = empty->FindControl(u"CheckBox");
  EXPECT_EQ(2 * emptyBox->Top() + emptyBox->Height(), 2 * help->Top() + help->Height());
  EXPECT_EQ(emptyBox->Caption(), u"Skip");
  EXPECT_EQ(empty->Caption(), u"Note");
}

TEST_F(MessageDialogsTest, TheBoxStateComesBackWhicheverButtonClosed) {
  // The answers are used up in order, one for each modal call below.
  TScriptedDriver driver(
      u"answer Cancel checked\n"
      u"expect Remove the unit Foo?\n"
      u"answer Yes unchecked\n");
  bool checked = false;
  EXPECT_EQ(MessageDlgWithCheckBox(u"Remove the unit Foo?", TMsgDlgType::mtConfirmation, mbOKCancel, u"", std::nullopt,
                                   checked),
            mrCancel);
  EXPECT_TRUE(checked);
  // The variable carries true in from the first dialog and false out of this one. Mind the order:
  // here the caption, box text and state come before the buttons and the type.
  EXPECT_EQ(MessageDlgFmtWithCheckBox(u"Delete %d files?", {3}, u"Qor", String(u"Always"), checked, mbYesNo,
                                      TMsgDlgType::mtWarning),
            mrYes);
  EXPECT_FALSE(checked);
  // Must stop the test on failure, because both entries are accessed by index below.
  ASSERT_EQ(driver.Boxes().size(), 2u);
  const TDialogRequest& first = driver.Boxes()[0];
  EXPECT_EQ(first.buttons, mbOKCancel);  // the dummies are not offered
  EXPECT_EQ(first.checkBoxText, kDontAskMeAgain);
  EXPECT_FALSE(first.checkBoxChecked);
  const TDialogRequest& second = driver.Boxes()[1];
  EXPECT_EQ(second.text, u"Delete 3 files?");
  EXPECT_EQ(second.caption, u"Qor");
  EXPECT_EQ(second.checkBoxText, u"Always");
  EXPECT_TRUE(second.checkBoxChecked);
  EXPECT_EQ(driver.PendingSteps(), 0);
}

TEST_F(MessageDialogsTest, LongMessagesAreSizedToTheirText) {
  String hundredLines;
  for (int i = 0; i < 100; ++i) hundredLines += u"Unit" + IntToStr(i) + u" uses nothing\r\n";
  String longLine;
  for (int i = 0; i < 60; ++i) longLine += u"word ";
  struct Case {
    String text;
    bool icon;
    // The short text gets the least size, 201 each way, and a hundred lines grow only the height,
    // to 477.
    int clientWidth;
    int clientHeight;
  } cases[] = {
      {u"One line", false, 201, 201},
      {hundredLines, false, 201, 477},
      // 300 characters wrap within 601 pixels at 84 characters (17 words),
      // within 561 at 79 (16 words): 4 lines either way.
      {longLine, false, 601, 201},
      {longLine, true, 40 + 79 * TCanvas::kCharWidth + 32, 201},
  };
  for (const Case& c : cases) {
    // The form has an icon only if the resource is registered when it is created, so this comes
    // first, and the end of the loop unregisters it for the next case.
    if (c.icon) RegisterResource(kDialogIconName, "icon");
    TFormEx* form = CreateLongMessageForm(c.text, TMsgDlgType::mtInformation, false);
    EXPECT_EQ(form->ClientWidth(), c.clientWidth) << ToUtf8(c.text.substr(0, 20));
    EXPECT_EQ(form->ClientHeight(), c.clientHeight) << ToUtf8(c.text.substr(0, 20));
    EXPECT_EQ(form->Caption(), u"Information");
    auto* memo = dynamic_cast<TMemo*>(form->FindControl(u"Memo"));
    auto* ok = dynamic_cast<TButton*>(form->FindControl(u"OKBtn"));
    ASSERT_TRUE(memo && ok);
    // The icon takes a strip of 40 pixels on the left, and the memo starts behind it.
    int offset = c.icon ? 40 : 0;
    EXPECT_EQ(memo->BoundsRect(), (TRect{offset, 0, c.clientWidth, c.clientHeight - 36}));
    // The button fills the bottom right corner, 81 wide and 25 high. With a height of 201 the memo
    // ends at 165 and the button starts at 176, so 11 pixels lie between them.
    EXPECT_EQ(ok->BoundsRect(), (TRect{c.clientWidth - 81, c.clientHeight - 25, c.clientWidth, c.clientHeight}));
    // One button answers both Enter and Esc, which the scripted tests below rely on.
    EXPECT_TRUE(ok->Default() && ok->Cancel());
    EXPECT_TRUE(memo->ReadOnly());
    EXPECT_EQ(memo->Text(), c.text);
    EXPECT_EQ(form->FindControl(u"Image") != nullptr, c.icon);
    EXPECT_EQ(form->Icon(), c.icon ? kDialogIconName : u"");
    // Growing the form grows the memo and moves the button.
    form->SetClientHeight(form->ClientHeight() + 50);
    EXPECT_EQ(memo->Height(), c.clientHeight - 36 + 50);
    EXPECT_EQ(ok->Top(), c.clientHeight - 25 + 50);
    delete form;
    UnregisterResource(kDialogIconName);
  }
}

TEST_F(MessageDialogsTest, ALongMessageScrollsToItsEndAfterItIsShown) {
  ManualClock clock(1000);
  TMainLoop loop(&clock);
  // The loop comes first and is given the manual clock. At the end the form is deleted before the
  // timers are finalised, while the loop still exists.
  InitializeTimers();
  String text;
  for (int i = 0; i < 100; ++i) text += u"line " + IntToStr(i) + u"\r\n";
  TFormEx* form = CreateLongMessageForm(text, TMsgDlgType::mtInformation, true);
  auto* memo = static_cast<TMemo*>(form->FindControl(u"Memo"));
  std::vector<int> topLines;
  // Uses the close query as a probe: the first attempt records the top line and is refused, the
  // second records it again and lets the form close.
  form->OnCloseQuery = [&](TObject*, bool& canClose) {
    topLines.push_back(memo->TopLine());
    canClose = topLines.size() > 1;
  };
  {
    // The click comes after 5 on the clock, too early for the scroll, and Enter 200 later, when it
    // has happened.
    TScriptedDriver driver(u"wait 5\nclick OKBtn\nwait 200\nkey Enter\n");
    // The driver's waits advance the same clock as the loop's, otherwise the timer would never
    // come due.
    driver.SetClock(&clock);
    EXPECT_EQ(form->ShowModal(), mrOk);
  }
  // Nothing before the timer, the last line in view after it.
  ASSERT_EQ(topLines.size(), 2u);
  EXPECT_EQ(topLines[0], 0);
  // The lines are numbered 0 to 99, so with 20 visible lines the top one would be 99 - 20 + 1 =
  // 80.
  EXPECT_EQ(topLines[1], 99 - memo->VisibleLineCount() + 1);
  EXPECT_EQ(memo->CaretPos(), (TPoint{0, 99}));
  delete form;
  FinalizeTimers();
}

TEST_F(MessageDialogsTest, ShowLongMessageReportsItsText) {
  // The escaped \\r\\n keeps the expected text on one script line and stands for the line break in
  // the message, while the plain \n ends the step.
  TScriptedDriver driver(u"expect The report\\r\\nsecond line\nkey Esc\n");
  ShowLongMessage(u"The report\r\nsecond line", TMsgDlgType::mtCustom, false);
  EXPECT_EQ(driver.PendingSteps(), 0);
  EXPECT_EQ(driver.ShownTexts(), std::vector<String>{u"The report\r\nsecond line"});
}

}  // namespace
}  // namespace qor
