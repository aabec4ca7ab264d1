/*
 * Turns message box calls into a TDialogRequest and passes it through ShowDialog, the one place
 * here that asks a driver for an answer. Each entry point fills in the text, kind, buttons and
 * default button, and ShowDialog repairs an unusable button choice before the driver sees it. The
 * installed driver sits in a single process-wide slot, which SetModalDriver swaps and
 * ReportShownText also reads. Whoever installs a driver keeps ownership, so the slot has to be
 * reset before that driver is destroyed.
 */
#include "platform/ui/base/Dialogs.h"

#include <utility>

namespace qor {

namespace {

// Returns a reference to the slot itself, not a copy of the pointer, so that SetModalDriver can
// exchange it in place.
TModalDriver*& Driver() {
  static TModalDriver* driver = nullptr;
  return driver;
}

}  // namespace

std::vector<TMsgDlgBtn> TMsgDlgButtons::ToVector() const {
  std::vector<TMsgDlgBtn> result;
  // Walking the table rather than the set fixes the order: {mbCancel, mbOK} comes out as mbOK,
  // mbCancel.
  for (TMsgDlgBtn b : kMsgDlgButtonKinds) {
    if (Contains(b)) result.push_back(b);
  }
  return result;
}

TModalResult ModalResultOf(TMsgDlgBtn button) {
  switch (button) {
    case TMsgDlgBtn::mbYes: return mrYes;
    case TMsgDlgBtn::mbNo: return mrNo;
    case TMsgDlgBtn::mbOK: return mrOk;
    case TMsgDlgBtn::mbCancel: return mrCancel;
    case TMsgDlgBtn::mbAbort: return mrAbort;
    case TMsgDlgBtn::mbRetry: return mrRetry;
    case TMsgDlgBtn::mbIgnore: return mrIgnore;
    case TMsgDlgBtn::mbAll: return mrAll;
    case TMsgDlgBtn::mbNoToAll: return mrNoToAll;
    case TMsgDlgBtn::mbYesToAll: return mrYesToAll;
    case TMsgDlgBtn::mbHelp: return mrNone;
    case TMsgDlgBtn::mbClose: return mrClose;
  }
  // Reached only by a value that is none of the enumerators, as each case above returns.
  return mrNone;
}

String MsgDlgTypeCaption(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning: return u"Warning";
    case TMsgDlgType::mtError: return u"Error";
    case TMsgDlgType::mtInformation: return u"Information";
    case TMsgDlgType::mtConfirmation: return u"Confirm";
    case TMsgDlgType::mtCustom: return String();
  }
  return String();
}

TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons buttons) {
  // The empty test also protects the front() call below, which needs at least one button.
  if (buttons.Empty() || buttons.Contains(TMsgDlgBtn::mbOK)) return TMsgDlgBtn::mbOK;
  if (buttons.Contains(TMsgDlgBtn::mbYes)) return TMsgDlgBtn::mbYes;
  // For example, mbAbortRetryIgnore has neither mbOK nor mbYes and gives mbAbort.
  return buttons.ToVector().front();
}

TModalResult DefaultResult(const TDialogRequest& request) { return ModalResultOf(request.defaultButton); }

TModalDriver* SetModalDriver(TModalDriver* driver) { return std::exchange(Driver(), driver); }

TModalDriver* ModalDriver() { return Driver(); }

TModalResult ShowDialog(TDialogRequest& request) {
  // The set is filled before the default is checked against it. Both repairs change the caller's
  // request: mbYesNo with default mbOK goes on with mbYes.
  if (request.buttons.Empty()) request.buttons = TMsgDlgButtons{TMsgDlgBtn::mbOK};
  if (!request.buttons.Contains(request.defaultButton)) request.defaultButton = DefaultButtonOf(request.buttons);
  if (TModalDriver* driver = Driver()) return driver->MessageBox(request);
  return DefaultResult(request);
}

void ReportShownText(const String& text) {
  if (TModalDriver* driver = Driver()) driver->TextShown(text);
}

TDialogRequest MessageDlgRequest(const String& caption, const String& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                 int helpContext) {
  TDialogRequest request;
  request.caption = caption;
  request.text = text;
  request.type = type;
  request.buttons = buttons;
  request.defaultButton = DefaultButtonOf(buttons);
  request.helpContext = helpContext;
  return request;
}

TModalResult MessageDlgCaption(const String& caption, const String& text, TMsgDlgType type, TMsgDlgButtons buttons,
                               int helpContext) {
  TDialogRequest request = MessageDlgRequest(caption, text, type, buttons, helpContext);
  return ShowDialog(request);
}

TModalResult MessageDlg(const String& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) {
  return MessageDlgCaption(MsgDlgTypeCaption(type), text, type, buttons, helpContext);
}

TModalResult MessageDlg(const String& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
                        TMsgDlgBtn defaultButton) {
  // Filled by hand because MessageDlgRequest would choose the default itself. A defaultButton
  // missing from buttons is still replaced in ShowDialog.
  TDialogRequest request;
  request.caption = MsgDlgTypeCaption(type);
  request.text = text;
  request.type = type;
  request.buttons = buttons;
  request.defaultButton = defaultButton;
  request.helpContext = helpContext;
  return ShowDialog(request);
}

void ShowMessage(const String& text) {
  TDialogRequest request;
  request.text = text;
  request.type = TMsgDlgType::mtCustom;
  request.buttons = TMsgDlgButtons{TMsgDlgBtn::mbOK};
  request.defaultButton = TMsgDlgBtn::mbOK;
  // The result is dropped, as OK is the only button offered.
  ShowDialog(request);
}

}  // namespace qor
