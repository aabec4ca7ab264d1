/*
 * Runs a modal editor for a list of type names and writes the result back only after OK.
 * ExecuteTypePresetsDialog fills the memo, sets the language and shows the form; on OK, CloseQuery
 * normalises the memo's text, so the lines copied back are already normalised. language_ selects
 * both the defaults and the normalisation, so it has to be set before the form is shown.
 */
#include "entityeditors/edits/TypePresetsDialog.h"

#include <memory>

#include "entityeditors/edits/TypeNames.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

TQoTypePresetsForm::TQoTypePresetsForm(TComponent* owner) : TFormEx(owner) {
  SetName(u"QoTypePresetsForm");
  SetCaption(kTypesPresetsCaption);
  SetBorderStyle(TFormBorderStyle::bsSizeable);
  SetPosition(TPosition::poScreenCenter);
  SetClientWidth(281);
  SetClientHeight(361);
  languageLbl_ = PlaceControl<TLabel>(this, u"LanguageLbl", 8, 8, 200, 13);
  memo_ = PlaceControl<TMemo>(this, u"Memo", 8, 26, 265, 287);
  memo_->SetScrollBars(TScrollStyle::ssVertical);
  memo_->SetWordWrap(false);
  memo_->SetAnchors(akLeft | akTop | akRight | akBottom);
  memo_->SetTabStop(true);
  countLbl_ = PlaceControl<TLabel>(this, u"CountLbl", 8, 320, 100, 13);
  countLbl_->SetAnchors(akLeft | akBottom);
  defaultsBtn_ = PlaceControl<TButton>(this, u"DefaultsBtn", 8, 332, 75, 25);
  defaultsBtn_->SetCaption(u"Defaults");
  defaultsBtn_->SetAnchors(akLeft | akBottom);
  defaultsBtn_->SetTabStop(true);
  okBtn_ = PlaceControl<TButton>(this, u"OKBtn", 117, 332, 75, 25);
  okBtn_->SetCaption(u"OK");
  okBtn_->SetModalResult(mrOk);
  okBtn_->SetDefault(true);
  okBtn_->SetAnchors(akRight | akBottom);
  okBtn_->SetTabStop(true);
  cancelBtn_ = PlaceControl<TButton>(this, u"CancelBtn", 198, 332, 75, 25);
  cancelBtn_->SetCaption(u"Cancel");
  cancelBtn_->SetModalResult(mrCancel);
  cancelBtn_->SetCancel(true);
  cancelBtn_->SetAnchors(akRight | akBottom);
  cancelBtn_->SetTabStop(true);
  // Attached once all the controls exist, since UpdateCount writes to countLbl_, which is created
  // after the memo.
  memo_->OnChange = [this](TObject*) { UpdateCount(); };
  defaultsBtn_->OnClick = [this](TObject*) { LoadDefaults(); };
  SetActiveControl(memo_);
}

void TQoTypePresetsForm::DoCreate() {
  // Centring would override restored bounds, so poScreenCenter stays in force only when nothing
  // was restored.
  if (FormStateStore().RestoreBounds(*this)) SetPosition(TPosition::poDesigned);
  TFormEx::DoCreate();
}

void TQoTypePresetsForm::DoClose(TCloseAction& action) {
  FormStateStore().StoreBounds(*this);
  TFormEx::DoClose(action);
}

void TQoTypePresetsForm::SetLanguage(TSourceLanguageKind language) {
  language_ = language;
  languageLbl_->SetCaption(Format(kLanguageLabelFormat, {LanguageKindName(DefaultLanguageKind(language))}));
}

void TQoTypePresetsForm::UpdateCount() {
  TStrings& lines = memo_->Lines();
  int count = lines.Count();
  // An empty last line is not a type: "Integer", "Byte", "" counts as 2. Only one line is dropped,
  // so empty lines further up still count.
  if (count > 0 && lines.Get(count - 1).empty()) --count;
  countLbl_->SetCaption(Format(kTypeCountFormat, {count}));
}

void TQoTypePresetsForm::LoadDefaults() {
  TStringList defaults;
  TTypePresets::LoadDefaultPresets(language_, defaults);
  memo_->Lines().Assign(defaults);
  UpdateCount();
}

bool TQoTypePresetsForm::CloseQuery() {
  // Any other result leaves the memo as typed. Writing the normalised lines back to the memo is
  // what hands them to ExecuteTypePresetsDialog, which reads the memo after ShowModal.
  if (ModalResult() == mrOk) {
    TStringList lines;
    lines.Assign(memo_->Lines());
    TTypePresets::NormalizePresets(lines, language_);
    memo_->Lines().Assign(lines);
  }
  return TFormEx::CloseQuery();
}

bool ExecuteTypePresetsDialog(TStrings& presets, TSourceLanguageKind language) {
  std::unique_ptr<TQoTypePresetsForm> form(CreateForm<TQoTypePresetsForm>(nullptr));
  form->Memo()->Lines().Assign(presets);
  form->SetLanguage(language);
  form->UpdateCount();
  if (form->ShowModal() != mrOk) return false;
  TStringList lines;
  lines.Assign(form->Memo()->Lines());
  // The caller's list is first touched here, after OK. The update pair groups the clearing and
  // refilling into one change for whoever listens to the list.
  presets.BeginUpdate();
  presets.Clear();
  presets.AddStrings(lines);
  presets.EndUpdate();
  return true;
}

}  // namespace qor
