#include "entityeditors/small/ParamWizardDialog.h"

#include <memory>

#include "codemodel/lex/ParamLists.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/forms/FormEx.h"
#include "platform/rtl/system/ScopeExit.h"

namespace qor {

TQoParamWizardForm::TQoParamWizardForm(TComponent* owner) : TEntityDialog(owner) {
  SetName(kParamWizardFormName);
  SetCaption(kParamWizardCaption);
  SetBorderStyle(TFormBorderStyle::bsSizeable);
  SetClientWidth(420);
  SetClientHeight(200);
  wizard_ = new TQoParamWizardFrame(this);
  wizard_->SetName(u"ParamWizard");
  wizard_->SetBounds(8, 8, 404, 150);
  wizard_->SetParent(this);
  wizard_->SetRaiseLoadErrors(true);
  // The button follows its action.
  if (TAction* toggle = wizard_->FindActionNamed(u"ToggleWizardAction")) {
    toggle->SetShortCut(scNone);
    toggle->SetVisible(false);
  }
  wizard_->ToggleButton()->SetVisible(false);
  PlaceOkCancelButtons(256, 166, okBtn_, cancelBtn_);
}

void TQoParamWizardForm::LoadFromItem(TEditable& item) {
  TParamWizardData& data = CastEditable<TParamWizardData>(item);
  wizard_->SetLanguage(DefaultLanguageKind(data.Language));
  wizard_->TypeEdit()->InvalidateTypeNames();
  wizard_->LoadParamsText(data.ParamsText);
  if (data.Mode == TParamWizardData::kModeDetect && !data.ProposedName.empty())
    wizard_->AddParam(data.ProposedName, data.ProposedType);
  else if (data.Mode == TParamWizardData::kModePropose && !data.ProposedName.empty())
    wizard_->SelectParamForRename(data.ProposedName);
}

void TQoParamWizardForm::ValidateEntries() { wizard_->ValidateParams(); }

void TQoParamWizardForm::SaveToItem(TEditable& item) {
  TParamWizardData& data = CastEditable<TParamWizardData>(item);
  data.ParamsText = wizard_->GetParamsText();
  TParamRenamePairs renames;
  wizard_->CollectRenames(&renames);
  data.Renames.Clear();
  for (const auto& [from, to] : renames) data.Renames.Add(from + u"=" + to);
  wizard_->RecordParamHistory();
}

TParameterWizardEditor::TParameterWizardEditor(TEditable& editable)
    : TQoEditor(editable), data_(&CastEditable<TParamWizardData>(editable)) {}

bool TParameterWizardEditor::Execute() {
  std::unique_ptr<TQoParamWizardForm> form(CreateForm<TQoParamWizardForm>(nullptr));
  try {
    form->LoadItem(*data_);
  } catch (const EParamListError&) {
    // The parser's errors and a list the frame could not write back alike;
    // the box is the user's even where no question handler is installed.
    TQuestionHandler previous = SetQuestionHandler(TQuestionHandler());
    SetQuestionHandler(previous ? previous : RouteQuestionsToDialogs());
    ScopeExit restore([&previous] { SetQuestionHandler(std::move(previous)); });
    AskUser(String(kCannotRunParamWizard) + u"\r\n" + data_->ParamsText, TMsgDlgType::mtError,
            TMsgDlgButtons{TMsgDlgBtn::mbOK});
    return false;
  }
  return form->ExecuteItem();
}

}  // namespace qor
