/*
 * Checks how message dialogs are answered without a user. With no handler installed, the default
 * button answers at once; a ScriptedDialogs object installs itself as the handler for its
 * lifetime, records each request and answers from a queue. The handler is shared by the whole
 * program, so these tests rely on every scope removing its own again.
 */
#include "platform/ui/base/Dialogs.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using B = TMsgDlgBtn;

TEST(DialogsTest, WithoutHandlerTheDefaultButtonAnswers) {
  // A handler left over from elsewhere would answer instead of the default button, so the test
  // stops here if there is one.
  ASSERT_FALSE(HasDialogHandler());
  struct Case {
    TMsgDlgButtons buttons;
    TModalResult expected;
  } cases[] = {
      {mbOKCancel, mrOk},
      {mbYesNoCancel, mrYes},
      {TMsgDlgButtons{B::mbCancel, B::mbOK}, mrOk},
      {mbAbortRetryIgnore, mrAbort},
      {TMsgDlgButtons{B::mbNo, B::mbCancel}, mrNo},
      {TMsgDlgButtons{}, mrOk},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageDlg(u"Proceed?", TMsgDlgType::mtConfirmation, c.buttons), c.expected);
  }
  // A named default button answers when it is one of the buttons.
  EXPECT_EQ(MessageDlg(u"Delete?", TMsgDlgType::mtWarning, mbYesNo, 0, B::mbNo), mrNo);
  // Cancel is not among the buttons, so the named default is ignored and Yes answers.
  EXPECT_EQ(MessageDlg(u"Delete?", TMsgDlgType::mtWarning, mbYesNo, 0, B::mbCancel), mrYes);
  ShowMessage(u"nobody sees this");
}

TEST(DialogsTest, ScriptedDialogsRecordAndAnswerFromTheQueue) {
  // ShowMessage uses up an answer too: No goes to the first question, Cancel to the message, and
  // the third dialog finds the queue empty.
  ScriptedDialogs dialogs{mrNo, mrCancel};
  EXPECT_EQ(MessageDlg(u"Save changes?", TMsgDlgType::mtConfirmation, mbYesNoCancel), mrNo);
  ShowMessage(u"Done");
  EXPECT_EQ(MessageDlg(u"Overwrite?", TMsgDlgType::mtWarning, mbOKCancel), mrOk);  // queue empty: default
  EXPECT_EQ(dialogs.Texts(), (std::vector<String>{u"Save changes?", u"Done", u"Overwrite?"}));
  EXPECT_EQ(dialogs.Results(), (std::vector<TModalResult>{mrNo, mrCancel, mrOk}));
  EXPECT_EQ(dialogs.PendingAnswers(), 0);
  const TDialogRequest& first = dialogs.Shown()[0];
  EXPECT_EQ(first.caption, u"Confirm");
  EXPECT_EQ(first.type, TMsgDlgType::mtConfirmation);
  EXPECT_EQ(first.buttons, mbYesNoCancel);
  EXPECT_EQ(first.defaultButton, B::mbYes);
  // ShowMessage arrives at the handler as a custom dialog with just an OK button.
  EXPECT_EQ(dialogs.Shown()[1].type, TMsgDlgType::mtCustom);
  EXPECT_EQ(dialogs.Shown()[1].buttons, TMsgDlgButtons{B::mbOK});
  EXPECT_EQ(dialogs.Shown()[2].caption, u"Warning");
}

TEST(DialogsTest, ScriptedDialogsNestAndRestoreTheHandler) {
  {
    ScriptedDialogs outer{mrYes};
    {
      // The inner script hides the outer one, which neither records this question nor spends its
      // answer on it.
      ScriptedDialogs inner{mrNo};
      EXPECT_EQ(MessageDlg(u"inner", TMsgDlgType::mtConfirmation, mbYesNo), mrNo);
    }
    EXPECT_EQ(MessageDlg(u"outer", TMsgDlgType::mtConfirmation, mbYesNo), mrYes);
    EXPECT_EQ(outer.Texts(), std::vector<String>{u"outer"});
  }
  EXPECT_FALSE(HasDialogHandler());
}

TEST(DialogsTest, CheckBoxStateComesBackFromTheHandler) {
  ScriptedDialogs dialogs{mrCancel};
  // The prepared tick waits for a dialog that has check box text, so the plain request in between
  // leaves it pending.
  dialogs.CheckNextBox(true);
  TDialogRequest plain;
  plain.text = u"no check box here";
  EXPECT_EQ(ShowDialog(plain), mrCancel);
  EXPECT_FALSE(plain.checkBoxChecked);
  TDialogRequest request;
  request.text = u"Remove the unit?";
  request.type = TMsgDlgType::mtConfirmation;
  request.buttons = mbYesNo;
  request.checkBoxText = u"Don't ask me again";
  // ShowDialog writes the tick and the resolved default button back into the request.
  EXPECT_EQ(ShowDialog(request), mrYes);  // the queue is used up: the default button
  EXPECT_TRUE(request.checkBoxChecked);
  EXPECT_EQ(request.defaultButton, B::mbYes);  // mbOK is not among the buttons
  EXPECT_EQ(dialogs.Shown()[1].checkBoxText, u"Don't ask me again");
}

TEST(DialogsTest, ModalResultsAndCaptions) {
  EXPECT_EQ(ModalResultOf(B::mbYesToAll), mrYesToAll);
  // Help has no modal result of its own.
  EXPECT_EQ(ModalResultOf(B::mbHelp), mrNone);
  EXPECT_EQ(MsgDlgTypeCaption(TMsgDlgType::mtError), u"Error");
  EXPECT_EQ(MsgDlgTypeCaption(TMsgDlgType::mtInformation), u"Information");
  EXPECT_EQ(mbYesNo.ToVector(), (std::vector<TMsgDlgBtn>{B::mbYes, B::mbNo}));
}

}  // namespace
}  // namespace qor
