/*
 * Turns the parameters of a question into one TDialogRequest and passes it to the handler kept in
 * a process-wide slot, or to SilentAnswer when the slot is empty. The AskUser forms differ in how
 * they fill the request, and Ask does the dispatch for them. The request travels by reference, so
 * what a handler writes into it can reach the caller.
 */
#include "foundation/core/UserQuestions.h"

#include <mutex>
#include <thread>
#include <utility>

namespace qor {

namespace {

struct QuestionSlot {
  std::mutex mutex;
  TQuestionHandler handler;
};

// A local static is built on first use with the language's thread-safe initialisation, so even a
// question asked during static initialisation finds a ready slot.
QuestionSlot& Slot() {
  static QuestionSlot slot;
  return slot;
}

TModalResult Ask(TDialogRequest& request) {
  TQuestionHandler handler;
  {
    QuestionSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    handler = slot.handler;  // called outside the lock: it may ask again or replace itself
  }
  return handler ? handler(request) : SilentAnswer(request);
}

}  // namespace

TQuestionHandler SetQuestionHandler(TQuestionHandler handler) {
  QuestionSlot& slot = Slot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  return std::exchange(slot.handler, std::move(handler));
}

TModalResult SilentAnswer(const TDialogRequest& request) {
  // A request without buttons counts as an OK notice, so DefaultButtonOf is not handed an empty
  // set.
  const TMsgDlgButtons buttons = request.buttons.Empty() ? TMsgDlgButtons{TMsgDlgBtn::mbOK} : request.buttons;
  if (buttons.Contains(TMsgDlgBtn::mbCancel)) return mrCancel;
  if (buttons.Contains(TMsgDlgBtn::mbNo)) return mrNo;
  return ModalResultOf(buttons.Contains(request.defaultButton) ? request.defaultButton : DefaultButtonOf(buttons));
}

TModalResult AskUserCaption(const String& caption, const String& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  TDialogRequest request = MessageDlgRequest(caption, text, type, buttons);
  return Ask(request);
}

TModalResult AskUser(const String& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  return AskUserCaption(MsgDlgTypeCaption(type), text, type, buttons);
}

TModalResult AskUserWithCheckBox(const String& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                 const String& checkBoxText, bool& checked) {
  TDialogRequest request = MessageDlgRequest(MsgDlgTypeCaption(type), text, type, buttons);
  request.checkBoxText = checkBoxText;
  request.checkBoxChecked = checked;
  const TModalResult result = Ask(request);
  // Copied back whatever the answer was, so a cancelled box can change checked too.
  checked = request.checkBoxChecked;
  return result;
}

TQuestionHandler RouteQuestionsToDialogs() {
  // Taken when the handler is made, not when it is installed or called.
  const std::thread::id owner = std::this_thread::get_id();
  return [owner](TDialogRequest& request) {
    return std::this_thread::get_id() == owner ? ShowDialog(request) : SilentAnswer(request);
  };
}

}  // namespace qor
