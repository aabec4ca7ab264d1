/*
 * Edits a set of hint directives plus the message for deprecated. The button keeps both values; a
 * click passes copies to ExecuteHintDirsDialog, which loads them into a fresh form, places it
 * under the button, runs it modally and writes the copies back only after OK. The button then
 * stores them and rebuilds its hint from them.
 */
#include "entityeditors/controls/HintDirectives.h"

#include <algorithm>
#include <memory>

#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

namespace {

// The order is shared with boxes_ and the name, caption and position arrays in the form's
// constructor: index i means the same directive in each. The accessors such as DeprecatedBox()
// rely on it too, so reorder them all together.
constexpr THintDirective kDirectives[4] = {hdDeprecated, hdPlatform, hdLibrary, hdExperimental};

}  // namespace

// ---- the picker ---------------------------------------------------------------------------

TQoHintDirsForm::TQoHintDirsForm(TComponent* owner) : TFormEx(owner) {
  SetName(u"QoHintDirsForm");
  SetCaption(kHintDirsCaption);
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poScreenCenter);
  SetClientWidth(217);
  SetClientHeight(161);
  PlaceControl<TLabel>(this, u"HintDirsLbl", 8, 8, 200, 13)->SetCaption(kHintDirsLabel);
  const Char* names[4] = {u"DeprecatedBox", u"PlatformBox", u"LibraryBox", u"ExperimentalBox"};
  const Char* captions[4] = {u"&deprecated", u"&platform", u"&library", u"&experimental"};
  // The gap after the first box holds the message edit: the box ends at 28 + 17 = 45, the edit
  // spans 48 to 69, the next box starts at 76.
  const int tops[4] = {28, 76, 96, 116};
  for (int i = 0; i < 4; ++i) {
    boxes_[i] = PlaceControl<TCheckBox>(this, names[i], 8, tops[i], 120, 17);
    boxes_[i]->SetTabStop(true);
    boxes_[i]->SetCaption(captions[i]);
    boxes_[i]->SetFontStyle(fsBold);
  }
  infoEdit_ = PlaceControl<TEdit>(this, u"DeprecatedInfoEdit", 24, 48, 185, 21);
  infoEdit_->SetTabStop(true);
  infoEdit_->SetTextHint(kDeprecatedMessageHint);
  // The edit is created after all four boxes; this moves it to the tab position right behind the
  // deprecated box.
  infoEdit_->SetTabOrder(1);
  auto* ok = PlaceControl<TButton>(this, u"OKBtn", 54, 134, 75, 25);
  ok->SetTabStop(true);
  ok->SetCaption(u"OK");
  ok->SetModalResult(mrOk);
  ok->SetDefault(true);
  auto* cancel = PlaceControl<TButton>(this, u"CancelBtn", 134, 134, 75, 25);
  cancel->SetTabStop(true);
  cancel->SetCaption(u"Cancel");
  cancel->SetModalResult(mrCancel);
  cancel->SetCancel(true);
  DeprecatedBox()->OnClick = [this](TObject*) { infoEdit_->SetEnabled(DeprecatedBox()->Checked()); };
  infoEdit_->SetEnabled(false);
  SetActiveControl(ok);
}

void TQoHintDirsForm::SetDirectives(THintDirectives set, const String& message) {
  for (int i = 0; i < 4; ++i) boxes_[i]->SetChecked(set.Contains(kDirectives[i]));
  infoEdit_->SetText(message);
  // Set directly, so the edit's state is right whether or not SetChecked raises OnClick.
  infoEdit_->SetEnabled(DeprecatedBox()->Checked());
}

THintDirectives TQoHintDirsForm::Directives() const {
  THintDirectives set;
  for (int i = 0; i < 4; ++i) set.Set(kDirectives[i], boxes_[i]->Checked());
  return set;
}

TPoint HintDirsFormPlace(TPoint point, int formWidth, int formHeight) {
  const TRect area = Screen()->MonitorFromPoint(point).WorkareaRect;
  // The outer max decides when the form is larger than the work area: its left and top edges stay
  // visible. With an area from 0 to 1920 and a form 220 wide, X = 1800 becomes min(1800, 1700) =
  // 1700, and X = -30 becomes 0.
  return TPoint{std::max(area.Left, std::min(point.X, area.Right - formWidth)),
                std::max(area.Top, std::min(point.Y, area.Bottom - formHeight))};
}

bool ExecuteHintDirsDialog(THintDirectives& set, String& message, TControl* button) {
  std::unique_ptr<TQoHintDirsForm> form(CreateForm<TQoHintDirsForm>(Application()));
  form->SetDirectives(set, message);
  if (button) {
    const TPoint corner = button->ClientToScreen(TPoint{0, button->Height()});
    const TPoint place = HintDirsFormPlace(corner, form->Width(), form->Height());
    // The constructor asks for screen centring, which would override the bounds set next.
    form->SetPosition(TPosition::poDesigned);
    form->SetBounds(place.X, place.Y, form->Width(), form->Height());
  }
  if (form->ShowModal() != mrOk) return false;
  set = form->Directives();
  message = form->DeprecatedInfoEdit()->Text();
  return true;
}

String HintDirsHintText(THintDirectives set, const String& message) {
  return Format(kHintDirsHintFormat, {u"[" + HintDirectivesText(set, message, u", ") + u"]",
                                      u"[" + HintDirectivesText(kAllHintDirectives, u"", u", ") + u"]"});
}

// ---- the button -----------------------------------------------------------------------------

THintDirsButton::THintDirsButton(TComponent* owner) : TButton(owner) {
  SetCaption(kHintDirsButtonCaption);
  SetTabStop(true);
  SetShowHint(true);
  SetBounds(Left(), Top(), 101, 21);
  // Component names must be unique within an owner, so a second button on the same owner stays
  // unnamed.
  if (owner && !owner->FindComponent(kHintDirsButtonName)) SetName(kHintDirsButtonName);
  UpdateHint();
}

void THintDirsButton::SetDirectives(THintDirectives set) {
  directives_ = set;
  UpdateHint();
}

void THintDirsButton::SetMessage(const String& message) {
  message_ = message;
  UpdateHint();
}

void THintDirsButton::UpdateHint() { SetHint(HintDirsHintText(directives_, message_)); }

void THintDirsButton::Click() {
  // The inherited click comes first, so a handler can still change the directives or message
  // before they are copied for the picker.
  TButton::Click();
  THintDirectives set = directives_;
  String message = message_;
  if (ExecuteHintDirsDialog(set, message, this)) {
    // Both fields are assigned before the single UpdateHint, so no hint is built from a new set
    // with an old message.
    directives_ = set;
    message_ = message;
    UpdateHint();
  }
}

}  // namespace qor
