/*
 * Builds and runs a modal dialog in which each check box stands for one bit of a 16-bit mask. A
 * box's tag is both its index in kAlignmentTokens and its bit number, and Mask and SetMask
 * translate through that tag alone. ShowAlignmentDialog fills the boxes before showing the form
 * and reads them back while the form still exists.
 */
#include "wizards/texttools/CodeAlignmentDialog.h"

#include <memory>

#include "foundation/core/QoExceptions.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/rtl/system/SysUtils.h"
#include "wizards/texttools/CodeAlignment.h"

namespace qor {

namespace {

constexpr int kBoxTop = 28;
constexpr int kBoxStep = 20;

}  // namespace

TCodeAlignmentForm::TCodeAlignmentForm(TComponent* owner) : TFormEx(owner) {
  SetName(u"CodeAlignmentForm");
  SetCaption(u"Align Statements");
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poScreenCenter);
  SetClientWidth(177);
  auto* label = PlaceControl<TLabel>(this, u"PositioningLabel", 8, 8, 161, 13);
  label->SetCaption(u"Positioning");
  for (int i = 0; i < kAlignmentTokenCount; ++i) {
    auto* box = PlaceControl<TCheckBox>(this, u"TokenBox" + IntToStr(i), 16, kBoxTop + i * kBoxStep, 153, 17);
    box->SetCaption(kAlignmentTokens[static_cast<size_t>(i)]);
    box->SetFontStyle(fsBold);
    box->SetTag(i);
    boxes_.push_back(box);
  }
  const int buttonsTop = kBoxTop + kAlignmentTokenCount * kBoxStep + 8;
  auto* ok = PlaceControl<TButton>(this, u"OKBtn", 8, buttonsTop, 75, 25);
  ok->SetCaption(u"OK");
  ok->SetModalResult(mrOk);
  ok->SetDefault(true);
  auto* cancel = PlaceControl<TButton>(this, u"CancelBtn", 94, buttonsTop, 75, 25);
  cancel->SetCaption(u"Cancel");
  cancel->SetModalResult(mrCancel);
  cancel->SetCancel(true);
  SetClientHeight(buttonsTop + 33);
  // front() needs at least one box, so the token table must not be empty.
  SetActiveControl(boxes_.front());
}

uint16_t TCodeAlignmentForm::Mask() const {
  uint16_t mask = 0;
  for (const TCheckBox* box : boxes_) {
    // Boxes 0 and 3 ticked give 1 | 8 = 9. The cast keeps 16 bits, so a tag above 15 would be
    // lost.
    if (box->Checked()) mask = static_cast<uint16_t>(mask | (1u << box->Tag()));
  }
  return mask;
}

void TCodeAlignmentForm::SetMask(uint16_t mask) {
  for (TCheckBox* box : boxes_) box->SetChecked((mask & (1u << box->Tag())) != 0);
}

bool TCodeAlignmentForm::CloseQuery() {
  // Cancel is not held to this rule and closes with no box ticked.
  if (ModalResult() == mrOk && Mask() == 0) throw EQoToolsException(kNoAlignmentSelected);
  return TFormEx::CloseQuery();
}

void TCodeAlignmentForm::DoCreate() {
  // Centring stays in force unless stored bounds were restored; poDesigned then leaves the form
  // where they put it.
  if (FormStateStore().RestoreBounds(*this)) SetPosition(TPosition::poDesigned);
  TFormEx::DoCreate();
}

void TCodeAlignmentForm::DoClose(TCloseAction& action) {
  FormStateStore().StoreBounds(*this);
  TFormEx::DoClose(action);
}

bool ShowAlignmentDialog(uint16_t& mask) {
  std::unique_ptr<TCodeAlignmentForm> form(CreateForm<TCodeAlignmentForm>(nullptr));
  form->SetMask(mask);
  // On any result but OK the caller's mask keeps its value.
  if (form->ShowModal() != mrOk) return false;
  mask = form->Mask();
  return true;
}

}  // namespace qor
