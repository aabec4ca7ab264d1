// Questions and notices of the code below the widgets.
//
// Foundation, the code model and the engines never show a dialog themselves:
// a question or a notice (a box with OK only) goes to AskUser, which hands it
// to the installed question handler. With none installed (the default, and
// what QorStrScan runs with) every call is silent: nothing is shown and a
// question gets the answer that changes nothing (SilentAnswer):
//
//   box                                           silent answer  effect
//   "... already exists. Continue?" and            Cancel         the name is not changed
//     "namespace ... already exists. Accept           (the edit ends with the silent abort)
//     anyway?" (code items, OK / Cancel)
//   "Remove illegal final ";" from parameter       Cancel         the text is not taken (silent abort)
//     list?" (Yes / No / Cancel)
//   Hungarian type prefixes, reload after           Cancel         the lookup is not reloaded
//     editing (OK / Cancel)
//   the character map, "edit that file now?"        No             nothing is written or opened
//     (Yes / No)
//   notices with OK only ("No editor found",        OK             nothing is shown
//     a folder that cannot be created, the
//     exception display of published properties)
//
// The add-in's main data module installs the handler RouteQuestionsToDialogs
// makes for its lifetime (unless one is installed already), and an entity
// dialog installs it while it is shown when no handler is installed: it shows
// each question through the dialog service (platform/ui/base/Dialogs.h) on the
// thread that made it (the main thread) and answers silently on every other
// one, so that a background thread (the parse thread) never reaches a modal
// dialog. Tests that script dialog answers install it with a
// QuestionHandlerScope.
//
// AskUser may be called from any thread; the handler slot is guarded.
#pragma once

#include <functional>

#include "platform/rtl/text/String.h"
#include "platform/ui/base/Dialogs.h"

namespace qor {

// Answers one box; the request is as MessageDlg would show it.
using TQuestionHandler = std::function<TModalResult(TDialogRequest& request)>;

// Installs handler (an empty one restores the silent default) and answers
// the one it replaces.
TQuestionHandler SetQuestionHandler(TQuestionHandler handler);

// The answer that changes nothing: mrCancel for a box with Cancel, else mrNo
// for one with No, else the result of its default button (mrOk for a notice).
TModalResult SilentAnswer(const TDialogRequest& request);

// A box as MessageDlg describes it (the caption from the box kind, the
// default button from the buttons), answered by the handler or silently.
TModalResult AskUser(const String& text, TMsgDlgType type, TMsgDlgButtons buttons);
// The same with an explicit caption (MessageDlgCaption).
TModalResult AskUserCaption(const String& caption, const String& text, TMsgDlgType type, TMsgDlgButtons buttons);

// A box with a check box of checkBoxText below the text ("Don't ask me
// again" of MessageDialogs.h for the confirmations a user may switch off):
// checked gives its first state and receives its state when the box closes.
// Answered silently, the box stays as it was given.
TModalResult AskUserWithCheckBox(const String& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                 const String& checkBoxText, bool& checked);

// The handler of the add-in: on the calling thread it shows the request
// through ShowDialog; on any other thread it answers SilentAnswer.
TQuestionHandler RouteQuestionsToDialogs();

// Installs a handler for its lifetime and puts the one before back.
class QuestionHandlerScope {
 public:
  explicit QuestionHandlerScope(TQuestionHandler handler) : previous_(SetQuestionHandler(std::move(handler))) {}
  ~QuestionHandlerScope() { SetQuestionHandler(std::move(previous_)); }
  QuestionHandlerScope(const QuestionHandlerScope&) = delete;
  QuestionHandlerScope& operator=(const QuestionHandlerScope&) = delete;

 private:
  TQuestionHandler previous_;
};

}  // namespace qor
