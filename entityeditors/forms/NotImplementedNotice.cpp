/*
 * Shows a modal message box whose text is composed from an optional description and a fixed
 * notice. ShowNotImplemented creates the form, fills the label and then shows it; DoShow reports
 * whatever the label holds at that moment, so the caption must be set before ShowModal.
 */
#include "entityeditors/forms/NotImplementedNotice.h"

#include <memory>

#include "platform/ui/base/Canvas.h"
#include "platform/ui/base/Dialogs.h"

namespace qor {

TQorCSNotImplementedForm::TQorCSNotImplementedForm(TComponent* owner) : TFormEx(owner) {
  SetName(u"QorCSNotImplementedForm");
  SetCaption(kNotImplementedCaption);
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poScreenCenter);
  SetClientWidth(360);
  SetClientHeight(140);
  messagePanel_ = PlaceControl<TPanel>(this, u"MessagePanel", 0, 0, 360, 100);
  messagePanel_->SetCaption(String());
  messagePanel_->SetColor(clWhite);
  messagePanel_->SetParentBackground(false);
  imagePanel_ = PlaceControl<TPanel>(messagePanel_, u"ImagePanel", 8, 8, 40, 40);
  imagePanel_->SetCaption(String());
  msgLbl_ = PlaceControl<TLabel>(messagePanel_, u"MsgLbl", 56, 8, 296, 84);
  msgLbl_->SetWordWrap(true);
  okBtn_ = PlaceControl<TButton>(this, u"OKBtn", 277, 108, 75, 25);
  okBtn_->SetCaption(u"OK");
  okBtn_->SetModalResult(mrOk);
  okBtn_->SetDefault(true);
  // The one button is also the cancel button, so Escape closes the form as Enter does.
  okBtn_->SetCancel(true);
}

void TQorCSNotImplementedForm::DoShow() {
  TFormEx::DoShow();
  ReportShownText(msgLbl_->Caption());
}

String NotImplementedText(const String& text) {
  return text.empty() ? String(kNotImplementedNotice) : text + u"\r\n" + kNotImplementedNotice;
}

void ShowNotImplemented(const String& text) {
  std::unique_ptr<TQorCSNotImplementedForm> form(new TQorCSNotImplementedForm(Application()));
  // Called by hand because a plain new does not run it.
  form->AfterConstruction();
  form->MsgLbl()->SetCaption(NotImplementedText(text));
  (void)form->ShowModal();
}

}  // namespace qor
