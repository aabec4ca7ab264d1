#include "entityeditors/dialogs/OperatorsDialog.h"

#include <memory>

#include "editing/pascal/operations/members/RecordOperators.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

TDelphiOperatorsForm::TDelphiOperatorsForm(TComponent* owner) : TFormEx(owner) {
  SetName(u"DelphiOperatorsForm");
  SetCaption(kCreateOperatorsCaption);
  SetBorderStyle(TFormBorderStyle::bsSizeable);
  SetPosition(TPosition::poScreenCenter);
  SetClientWidth(290);
  SetClientHeight(420);
  panel_ = PlaceControl<TPanel>(this, u"Panel1", 0, 379, 290, 41);
  panel_->SetAlign(TAlign::alBottom);
  panel_->SetCaption(u"");
  listView_ = PlaceControl<TListViewEx>(this, u"ListView", 0, 0, 290, 379);
  listView_->SetAlign(TAlign::alClient);
  listView_->SetViewStyle(TViewStyle::vsList);
  listView_->SetShowColumnHeaders(false);
  listView_->SetReadOnly(true);
  listView_->SetCheckboxes(true);
  listView_->SetTabStop(true);
  okBtn_ = PlaceControl<TButton>(panel_, u"OKBtn", 126, 8, 75, 25);
  okBtn_->SetCaption(u"OK");
  okBtn_->SetModalResult(mrOk);
  okBtn_->SetDefault(true);
  okBtn_->SetAnchors(akRight | akBottom);
  okBtn_->SetTabStop(true);
  cancelBtn_ = PlaceControl<TButton>(panel_, u"CancelBtn", 207, 8, 75, 25);
  cancelBtn_->SetCaption(u"Cancel");
  cancelBtn_->SetModalResult(mrCancel);
  cancelBtn_->SetCancel(true);
  cancelBtn_->SetAnchors(akRight | akBottom);
  cancelBtn_->SetTabStop(true);
  SetActiveControl(listView_);
}

void TDelphiOperatorsForm::DoCreate() {
  // The constructor asks for screen centring, which would override restored bounds, so the
  // position is switched to poDesigned when there are any; without stored bounds the dialog still
  // opens centred.
  if (FormStateStore().RestoreBounds(*this)) SetPosition(TPosition::poDesigned);
  listView_->BeginUpdate();
  for (int i = 0; i < kOperatorCount; ++i) {
    const TOperatorEntry& entry = kOperatorTable[i];
    // The index i travels as the row's data, which is what CheckedOperators returns, so the result
    // does not depend on the caption.
    listView_->AddItem(Format(u"%s ( %s )", {String(entry.name), String(entry.symbol)}), i);
  }
  listView_->EndUpdate();
  TFormEx::DoCreate();
}

void TDelphiOperatorsForm::DoClose(TCloseAction& action) {
  FormStateStore().StoreBounds(*this);
  TFormEx::DoClose(action);
}

std::vector<int> TDelphiOperatorsForm::CheckedOperators() const {
  std::vector<int> operators;
  for (int row : listView_->CheckedIndexes()) operators.push_back(static_cast<int>(listView_->Item(row).Data));
  return operators;
}

bool TDelphiOperatorsForm::CloseQuery() {
  // Tested for mrOk alone, so Cancel closes with nothing checked; the exception leaves before the
  // base class is asked.
  if (ModalResult() == mrOk && listView_->CheckedIndexes().empty()) throw EQoToolsException(kNoOperatorSelected);
  return TFormEx::CloseQuery();
}

bool ExecuteOperatorsDialog(const String& /*typeName*/, std::vector<int>& indices) {
  std::unique_ptr<TDelphiOperatorsForm> form(CreateForm<TDelphiOperatorsForm>(nullptr));
  if (form->ShowModal() != mrOk) return false;
  const std::vector<int> operators = form->CheckedOperators();
  indices.insert(indices.end(), operators.begin(), operators.end());
  return true;
}

}  // namespace qor
