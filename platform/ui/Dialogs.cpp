/*
 * Carries a message box from the caller to one process-wide handler and brings its modal result
 * back. The MessageDlg variants and ShowMessage fill a TDialogRequest, and ShowDialog settles its
 * buttons and default before calling the handler; with none installed, the default button's result
 * is the answer. ScriptedDialogs puts its own Handle in that slot while it lives and gives the
 * previous handler back at its end, so nested instances must end in reverse order of creation.
 */
#include "platform/ui/Dialogs.h"

#include <utility>

namespace qor {

namespace {

// In the order of TMsgDlgBtn, which is the order ToVector reports; a button left out here would
// never appear in its result.
constexpr TMsgDlgBtn kAllButtons[] = {TMsgDlgBtn::mbYes,      TMsgDlgBtn::mbNo,    TMsgDlgBtn::mbOK,
                                      TMsgDlgBtn::mbCancel,   TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry,
                                      TMsgDlgBtn::mbIgnore,   TMsgDlgBtn::mbAll,   TMsgDlgBtn::mbNoToAll,
                                      TMsgDlgBtn::mbYesToAll, TMsgDlgBtn::mbHelp,  TMsgDlgBtn::mbClose};

// Built on the first call, so static initialisers elsewhere can already install a handler.
TDialogHandler& Handler() {
  static TDialogHandler handler;
  return handler;
}

}  // namespace

std::vector<TMsgDlgBtn> TMsgDlgButtons::ToVector() const {
  std::vector<TMsgDlgBtn> result;
  for (TMsgDlgBtn b : kAllButtons) {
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
  // The empty set is settled first, because front() below needs at least one button; {mbRetry,
  // mbAbort} gives mbAbort, the earlier one in display order.
  if (buttons.Empty() || buttons.Contains(TMsgDlgBtn::mbOK)) return TMsgDlgBtn::mbOK;
  if (buttons.Contains(TMsgDlgBtn::mbYes)) return TMsgDlgBtn::mbYes;
  return buttons.ToVector().front();
}

TModalResult DefaultResult(const TDialogRequest& request) { return ModalResultOf(request.defaultButton); }

TDialogHandler SetDialogHandler(TDialogHandler handler) { return std::exchange(Handler(), std::move(handler)); }

bool HasDialogHandler() { return static_cast<bool>(Handler()); }

TModalResult ShowDialog(TDialogRequest& request) {
  if (request.buttons.Empty()) request.buttons = TMsgDlgButtons{TMsgDlgBtn::mbOK};
  // Runs after the empty set is filled, so the default is checked against the final buttons:
  // mbYesNo with mbOK as default becomes mbYes. Both changes are made in the caller's request.
  if (!request.buttons.Contains(request.defaultButton)) request.defaultButton = DefaultButtonOf(request.buttons);
  // Call a copy: a handler may replace itself while it runs.
  if (TDialogHandler handler = Handler()) return handler(request);
  return DefaultResult(request);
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

// Fills the request itself, since MessageDlgRequest would pick the default; a button named outside
// the set is still replaced in ShowDialog.
TModalResult MessageDlg(const String& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
                        TMsgDlgBtn defaultButton) {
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
  ShowDialog(request);
}

// ---- ScriptedDialogs -----------------------------------------------------------

ScriptedDialogs::ScriptedDialogs() {
  // The handler holds this object's address, so it must not stay installed past the destructor.
  previous_ = SetDialogHandler([this](TDialogRequest& request) { return Handle(request); });
}

ScriptedDialogs::ScriptedDialogs(std::initializer_list<TModalResult> answers) : ScriptedDialogs() {
  answers_.assign(answers.begin(), answers.end());
}

ScriptedDialogs::~ScriptedDialogs() { SetDialogHandler(std::move(previous_)); }

std::vector<String> ScriptedDialogs::Texts() const {
  std::vector<String> texts;
  texts.reserve(shown_.size());
  for (const TDialogRequest& r : shown_) texts.push_back(r.text);
  return texts;
}

TModalResult ScriptedDialogs::Handle(TDialogRequest& request) {
  // Recorded before the check box is touched, so Shown keeps the state the box opened with.
  shown_.push_back(request);
  if (!request.checkBoxText.empty() && !checks_.empty()) {
    request.checkBoxChecked = checks_.front();
    checks_.pop_front();
  }
  TModalResult result = DefaultResult(request);
  // A scripted answer is not compared with the box's buttons. With only mrNo queued, two mbYesNo
  // boxes answer mrNo and then mrYes, the default.
  if (!answers_.empty()) {
    result = answers_.front();
    answers_.pop_front();
  }
  results_.push_back(result);
  return result;
}

}  // namespace qor
