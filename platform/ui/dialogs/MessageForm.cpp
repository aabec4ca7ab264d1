/*
 * Builds message boxes as real forms, then shows them through the shared ShowDialog call.
 * CreateMessageDialog measures the text, lays out icon, label and buttons, and names the controls.
 * When the form is run modally, RunModalLoop has Request read those controls back into a
 * TDialogRequest, so changes a caller makes between creation and showing still count. The control
 * names link the two halves: a renamed label or button is no longer found.
 */
#include "platform/ui/dialogs/MessageForm.h"

#include <algorithm>

#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor {

namespace {

struct KindText {
  TMsgDlgBtn kind;
  const Char* name;
  const Char* caption;
};

// The name identifies the control and the caption is what it shows, with & before the accelerator:
// mbNoToAll is the control NoToAll reading "N&o to All".
constexpr KindText kKindTexts[] = {
    {TMsgDlgBtn::mbYes, u"Yes", u"&Yes"},
    {TMsgDlgBtn::mbNo, u"No", u"&No"},
    {TMsgDlgBtn::mbOK, u"OK", u"OK"},
    {TMsgDlgBtn::mbCancel, u"Cancel", u"Cancel"},
    {TMsgDlgBtn::mbAbort, u"Abort", u"&Abort"},
    {TMsgDlgBtn::mbRetry, u"Retry", u"&Retry"},
    {TMsgDlgBtn::mbIgnore, u"Ignore", u"&Ignore"},
    {TMsgDlgBtn::mbAll, u"All", u"&All"},
    {TMsgDlgBtn::mbNoToAll, u"NoToAll", u"N&o to All"},
    {TMsgDlgBtn::mbYesToAll, u"YesToAll", u"Yes to &All"},
    {TMsgDlgBtn::mbHelp, u"Help", u"&Help"},
    {TMsgDlgBtn::mbClose, u"Close", u"&Close"},
};

// Dialog units of the recording canvas: a quarter of the average character
// width, an eighth of the line height.
int MulDiv(int a, int b, int c) { return static_cast<int>((static_cast<long long>(a) * b + c / 2) / c); }
// MulDiv adds half the divisor first, so sizes from zero up round to the nearest pixel: MulDiv(3,
// 5, 4) is (15 + 2) / 4 = 4, where plain division gives 3.
int HorzUnits(int n) { return MulDiv(n, TCanvas::kCharWidth, 4); }
int VertUnits(int n) { return MulDiv(n, TCanvas::kLineHeight, 8); }

}  // namespace

String MsgDlgButtonName(TMsgDlgBtn button) {
  for (const KindText& k : kKindTexts) {
    if (k.kind == button) return k.name;
  }
  return String();
}

String MsgDlgButtonCaption(TMsgDlgBtn button) {
  for (const KindText& k : kKindTexts) {
    if (k.kind == button) return k.caption;
  }
  return String();
}

TMessageForm::TMessageForm(TComponent* owner, TMsgDlgType type) : TForm(owner), type_(type) {
  SetBorderStyle(TFormBorderStyle::bsDialog);
}

TDialogRequest TMessageForm::Request() const {
  TDialogRequest request;
  request.caption = Caption();
  request.type = type_;
  request.helpContext = HelpContext();
  if (auto* message = dynamic_cast<TLabel*>(FindChildControl(u"Message"))) request.text = message->Caption();
  request.buttons = TMsgDlgButtons{};
  for (TMsgDlgBtn kind : kMsgDlgButtonKinds) {
    auto* button = dynamic_cast<TButton*>(FindChildControl(MsgDlgButtonName(kind)));
    // A button that was removed, renamed or hidden drops out of the request, and a hidden default
    // button is not reported as the default.
    if (!button || !button->Visible()) continue;
    request.buttons.Include(kind);
    if (button->Default()) request.defaultButton = kind;
  }
  // Takes the first check box in control order; RunModalLoop searches the same way, so the answer
  // goes back to the box it was read from.
  for (int i = 0; i < ControlCount(); ++i) {
    if (auto* box = dynamic_cast<TCheckBox*>(Controls(i))) {
      request.checkBoxText = box->Caption();
      request.checkBoxChecked = box->Checked();
      break;
    }
  }
  return request;
}

void TMessageForm::RunModalLoop(TModalDriver* /*driver*/) {
  TDialogRequest request = Request();
  TModalResult result = ShowDialog(request);
  // A check box without a caption is skipped here. SetChecked fires the box's OnClick when the
  // state differs from before.
  if (!request.checkBoxText.empty()) {
    for (int i = 0; i < ControlCount(); ++i) {
      if (auto* box = dynamic_cast<TCheckBox*>(Controls(i))) {
        box->SetChecked(request.checkBoxChecked);
        break;
      }
    }
  }
  // Without a choice the form still ends with a result, mrCancel, even if it has no Cancel button.
  SetModalResult(result == mrNone ? mrCancel : result);
}

std::unique_ptr<TMessageForm> CreateMessageDialog(const String& message, TMsgDlgType type, TMsgDlgButtons buttons,
                                                  TMsgDlgBtn defaultButton) {
  // Must precede the default check: an empty set with mbYes as default becomes OK alone, and the
  // default is then chosen anew from that set.
  if (buttons.Empty()) buttons = TMsgDlgButtons{TMsgDlgBtn::mbOK};
  if (!buttons.Contains(defaultButton)) defaultButton = DefaultButtonOf(buttons);
  // The button for Esc is Cancel, else No, else OK. With Abort and Retry alone nothing matches in
  // the loop below, so no button is marked.
  TMsgDlgBtn cancelButton = buttons.Contains(TMsgDlgBtn::mbCancel) ? TMsgDlgBtn::mbCancel
                            : buttons.Contains(TMsgDlgBtn::mbNo)   ? TMsgDlgBtn::mbNo
                                                                   : TMsgDlgBtn::mbOK;
  auto form = std::make_unique<TMessageForm>(nullptr, type);
  TMessageForm* f = form.get();
  int horzMargin = HorzUnits(8);
  int vertMargin = VertUnits(8);
  int horzSpacing = HorzUnits(10);
  int vertSpacing = VertUnits(10);
  int buttonWidth = HorzUnits(50);
  int buttonHeight = VertUnits(14);
  int buttonSpacing = HorzUnits(4);
  TCanvas& canvas = f->Canvas();
  for (TMsgDlgBtn kind : kMsgDlgButtonKinds) {
    if (buttons.Contains(kind)) {
      // All buttons share the width of the widest caption plus 8, measured without the & that is
      // not drawn.
      buttonWidth = std::max(buttonWidth, canvas.TextWidth(StripHotKey(MsgDlgButtonCaption(kind))) + 8);
    }
  }
  TScreen* screen = Screen();
  int screenWidth = screen ? screen->Width() : 1920;
  int screenHeight = screen ? screen->Height() : 1080;
  TRect textRect = canvas.MeasureWrapped(message, screenWidth / 2);
  bool hasIcon = type != TMsgDlgType::mtCustom;
  int iconTextWidth = textRect.Right;
  int iconTextHeight = textRect.Bottom;
  if (hasIcon) {
    iconTextWidth += 32 + horzSpacing;
    iconTextHeight = std::max(iconTextHeight, 32);
  }
  int count = static_cast<int>(buttons.ToVector().size());
  // Gaps lie only between buttons: three of 75 with gaps of 6 take 225 + 12 = 237. The count is at
  // least 1 because an empty set was replaced above.
  int groupWidth = buttonWidth * count + buttonSpacing * (count - 1);
  f->SetClientWidth(std::max(iconTextWidth, groupWidth) + horzMargin * 2);
  f->SetClientHeight(iconTextHeight + buttonHeight + vertSpacing + vertMargin * 2);
  // Centring reads Width and Height, so the client size has to be set first.
  f->SetBounds(screenWidth / 2 - f->Width() / 2, screenHeight / 2 - f->Height() / 2, f->Width(), f->Height());
  String caption = MsgDlgTypeCaption(type);
  if (caption.empty()) caption = Application() ? Application()->Title() : String();
  f->SetCaption(caption);
  if (hasIcon) {
    auto* image = new TImage(f);
    image->SetName(u"Image");
    image->SetParent(f);
    image->SetBounds(horzMargin, vertMargin, 32, 32);
  }
  auto* label = new TLabel(f);
  label->SetName(u"Message");
  label->SetParent(f);
  label->SetWordWrap(true);
  label->SetCaption(message);
  // Subtracting the text width leaves just the icon's share, 32 plus the spacing, or 0 without an
  // icon. The bounds follow the caption because an AutoSize label fits itself to its caption on
  // one line.
  label->SetBounds(iconTextWidth - textRect.Right + horzMargin, vertMargin, textRect.Width(), textRect.Height());
  int x = (f->ClientWidth() - groupWidth) / 2;
  for (TMsgDlgBtn kind : kMsgDlgButtonKinds) {
    if (!buttons.Contains(kind)) continue;
    auto* button = new TButton(f);
    button->SetName(MsgDlgButtonName(kind));
    button->SetParent(f);
    button->SetCaption(MsgDlgButtonCaption(kind));
    button->SetModalResult(ModalResultOf(kind));
    button->SetDefault(kind == defaultButton);
    button->SetCancel(kind == cancelButton);
    button->SetBounds(x, iconTextHeight + vertMargin + vertSpacing, buttonWidth, buttonHeight);
    x += buttonWidth + buttonSpacing;
  }
  f->AfterConstruction();
  return form;
}

std::unique_ptr<TMessageForm> CreateMessageDialog(const String& message, TMsgDlgType type, TMsgDlgButtons buttons) {
  return CreateMessageDialog(message, type, buttons, DefaultButtonOf(buttons));
}

}  // namespace qor
