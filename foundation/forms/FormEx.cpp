/*
 * Supplies the behaviour shared by the add-in's forms, two process-wide settings (the dialog icon
 * and the help system) and a helper for the usual pair of buttons. Both settings live in
 * function-local statics, so they come into being on first use and need no start-up order. Keys
 * and dropped files are offered to the form's own handler first and only then passed on, to the
 * action lists beneath the form or to the main form.
 */
#include "foundation/forms/FormEx.h"

#include <string_view>

#include "platform/rtl/streams/Resources.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/StdCtrls.h"

namespace qor {

namespace {

String& DialogIconRef() {
  static String icon;
  return icon;
}

std::shared_ptr<IQoHelpSystem>& HelpSystemRef() {
  static std::shared_ptr<IQoHelpSystem> helpSystem;
  return helpSystem;
}

// Depth first through what owner owns, not into owned forms.
bool ActionListsTake(TComponent* owner, TWord key, TShiftState shift) {
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    TComponent* c = owner->Components(i);
    if (auto* list = dynamic_cast<TActionList*>(c)) {
      if (list->IsShortCut(key, shift)) return true;
    } else if (!dynamic_cast<TCustomForm*>(c) && ActionListsTake(c, key, shift)) {
      return true;
    }
  }
  return false;
}

}  // namespace

const String& DialogIcon() { return DialogIconRef(); }

void SetDialogIcon(const String& iconName) {
  std::string_view bytes;
  // The lookup serves only to prove that the resource exists; its bytes are dropped and just the
  // name is kept.
  DialogIconRef() = !iconName.empty() && FindResource(iconName, bytes) ? iconName : String();
}

void ApplyStartupFont(bool isProgram) {
  if (isProgram) SetDefaultFontName(u"Tahoma");
}

TFormEx::TFormEx(TComponent* owner) : TForm(owner) {
  SetPopupMode(TPopupMode::pmAuto);
  SetAutoScroll(false);
}

void TFormEx::Embed(TWinControl* parent) {
  SetBorderStyle(TFormBorderStyle::bsNone);
  SetParent(parent);
  SetAlign(TAlign::alClient);
  SetParentColor(true);
}

void TFormEx::FilesDropped(const TStrings&, int, int, bool&) {}

void TFormEx::SetBorderStyle(TFormBorderStyle value) {
  TForm::SetBorderStyle(value);
  if (value == TFormBorderStyle::bsSizeToolWin && ToolWindowTurnsAutoScrollOff()) SetAutoScroll(false);
}

bool TFormEx::IsShortCut(TWord key, TShiftState shift) {
  if (DoShortCut(key, shift)) return true;
  return ActionListsTake(this, key, shift);
}

void TFormEx::DropFiles(const TStrings& files, TPoint at) {
  // A form that does not accept files ends the drop here, so the main form is not offered it
  // either.
  if (!AcceptFiles()) return;
  bool handled = false;
  FilesDropped(files, at.X, at.Y, handled);
  if (handled) return;
  TApplication* app = Application();
  TCustomForm* main = app ? app->MainForm() : nullptr;
  // Without the second test the main form would hand an unhandled drop to itself without end.
  if (main && main != this) main->DropFiles(files, at);
}

void TFormEx::Loaded() {
  TForm::Loaded();
  if (Font().Name == u"MS Sans Serif") SetFontName(u"Tahoma");
  if (Scaled()) SetFontSize(8);
  SetAutoScroll(false);
  if (!DialogIcon().empty()) SetIcon(DialogIcon());
}

void TFormEx::DoShow() {
  TForm::DoShow();
  if (shownBefore_) {
    auto* edit = dynamic_cast<TCustomEdit*>(ActiveControl());
    if (edit && edit->AutoSelect() && !dynamic_cast<TCustomMemo*>(edit)) edit->SelectAll();
  }
  shownBefore_ = true;
}

IQoHelpSystem& QoHelpSystem() {
  std::shared_ptr<IQoHelpSystem>& h = HelpSystemRef();
  // Also runs after SetQoHelpSystem(nullptr). Callers should not keep the reference, since
  // installing another system can free the object behind it.
  if (!h) h = std::make_shared<TNullQoHelpSystem>();
  return *h;
}

void SetQoHelpSystem(std::shared_ptr<IQoHelpSystem> helpSystem) { HelpSystemRef() = std::move(helpSystem); }

void AddOkCancelButtons(TWinControl* form, int left, int top, TButton*& ok, TButton*& cancel) {
  ok = new TButton(form);
  ok->SetName(u"OKBtn");
  ok->SetParent(form);
  ok->SetCaption(u"OK");
  ok->SetBounds(left, top, 75, 25);
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  cancel = new TButton(form);
  cancel->SetName(u"CancelBtn");
  cancel->SetParent(form);
  cancel->SetCaption(u"Cancel");
  // 81 is the button width plus a gap of 6: with left 10, OK ends at 85 and Cancel starts at 91.
  cancel->SetBounds(left + 81, top, 75, 25);
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
}

}  // namespace qor
