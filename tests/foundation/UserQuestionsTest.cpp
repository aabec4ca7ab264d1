/*
 * Checks who answers when code asks the user something. AskUser and AskUserCaption hand the
 * question to the handler of the innermost live QuestionHandlerScope, and without one they return
 * an answer chosen from the offered buttons. ScriptedDialogs supplies prepared answers and records
 * the boxes shown, so a test can tell whether a question reached the dialog service.
 */
#include "foundation/core/UserQuestions.h"

#include <thread>

#include <gtest/gtest.h>

#include "platform/ui/base/Dialogs.h"

namespace qor {
namespace {

// Without a handler nothing reaches the dialog service, and each box gets the
// answer that changes nothing.
TEST(UserQuestions, SilentWithoutAHandler) {
  struct Case {
    TMsgDlgButtons buttons;
    TModalResult silent;
  } cases[] = {
      {mbOKCancel, mrCancel},   {mbYesNoCancel, mrCancel},
      {mbYesNo, mrNo},          {TMsgDlgButtons{TMsgDlgBtn::mbOK}, mrOk},
      {TMsgDlgButtons{}, mrOk}, {mbAbortRetryIgnore, mrAbort},  // no Cancel or No: its default button
  };
  // The scripted answer is mrYes throughout, which no row expects, so an answer taken from the
  // dialogs would fail the comparison as well as the count.
  ScriptedDialogs dialogs{mrYes, mrYes, mrYes, mrYes, mrYes, mrYes};
  for (const Case& c : cases) {
    EXPECT_EQ(AskUser(u"Go on?", TMsgDlgType::mtConfirmation, c.buttons), c.silent);
    EXPECT_EQ(AskUserCaption(u"Title", u"Go on?", TMsgDlgType::mtWarning, c.buttons), c.silent);
  }
  EXPECT_EQ(dialogs.Count(), 0);
}

TEST(UserQuestions, RoutedToTheDialogServiceOnTheThreadThatMadeTheRouting) {
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());
  ScriptedDialogs dialogs{mrNo, mrOk};
  EXPECT_EQ(AskUser(u"Remove it?", TMsgDlgType::mtConfirmation, mbYesNoCancel), mrNo);
  EXPECT_EQ(AskUserCaption(String(), u"Folder missing", TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}), mrOk);
  ASSERT_EQ(dialogs.Count(), 2);
  EXPECT_EQ(dialogs.Shown()[0].caption, u"Confirm");
  EXPECT_EQ(dialogs.Shown()[0].text, u"Remove it?");
  EXPECT_EQ(dialogs.Shown()[0].type, TMsgDlgType::mtConfirmation);
  EXPECT_EQ(dialogs.Shown()[0].buttons, mbYesNoCancel);
  EXPECT_EQ(dialogs.Shown()[0].defaultButton, TMsgDlgBtn::mbYes);
  EXPECT_EQ(dialogs.Shown()[1].caption, u"");
  EXPECT_EQ(dialogs.Shown()[1].type, TMsgDlgType::mtError);

  // Another thread (the background parse) never reaches the dialog service.
  TModalResult fromThread = mrNone;
  // join() comes before fromThread is read, so the lambda's write is complete by then. The start
  // value mrNone differs from the expected mrCancel, so a call that returned nothing useful would
  // show.
  std::thread([&] { fromThread = AskUser(u"Continue?", TMsgDlgType::mtWarning, mbOKCancel); }).join();
  EXPECT_EQ(fromThread, mrCancel);
  EXPECT_EQ(dialogs.Count(), 2);
}

TEST(UserQuestions, AScopeRestoresTheHandlerBefore) {
  int outer = 0;
  const QuestionHandlerScope first([&](TDialogRequest&) {
    ++outer;
    return mrYes;
  });
  {
    const QuestionHandlerScope second([](TDialogRequest&) { return mrIgnore; });
    EXPECT_EQ(AskUser(u"?", TMsgDlgType::mtCustom, mbYesNo), mrIgnore);
  }
  // The inner scope has ended, so the first handler answers again. outer ends at 1, not 2, because
  // the question inside the block stopped at the inner handler.
  EXPECT_EQ(AskUser(u"?", TMsgDlgType::mtCustom, mbYesNo), mrYes);
  EXPECT_EQ(outer, 1);
}

}  // namespace
}  // namespace qor
