#include "entityeditors/small/LocalVarDialog.h"

#include <memory>
#include <vector>

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/SourceLanguage.h"
#include "entityeditors/edits/ParamWizardFrame.h"
#include "entityeditors/small/RecordItem.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/forms/FormEx.h"
#include "platform/rtl/system/SysUtils.h"
#include "wizards/creational/CreationalRules.h"

namespace qor {

namespace {

using TLocalVarItem = TRecordItem<TLocalVarData>;

// The value of the creational wizard's default value statement
// ("Flag := False;" gives "False").
String DefaultValueOf(TSourceLanguageKind language, const String& name, const String& typeName) {
  const String code = DefaultValueCodeFor(language, name, typeName);
  const bool csharp = language == TSourceLanguageKind::lanCSharp;
  const size_t at = csharp ? code.find(u'=') : code.find(u":=");
  if (at == String::npos) return String();
  String value = Trim(code.substr(at + (csharp ? 1 : 2)));
  if (!value.empty() && value.back() == u';') value.pop_back();
  return Trim(value);
}

}  // namespace

TQoLocalVarEditorForm::TQoLocalVarEditorForm(TComponent* owner) : TEntityDialog(owner) {
  SetName(kLocalVarEditorFormName);
  SetCaption(kEditLocalVariableCaption);
  SetClientWidth(360);
  SetClientHeight(170);
  nameEdit_ = PlaceControl<TComboBox>(this, u"NameEdit", 88, 8, 264, 21);
  auto* nameLabel = PlaceControl<TLabel>(this, u"NameLabel", 8, 12, 76, 13);
  nameLabel->SetCaption(u"&Name");
  nameLabel->SetFocusControl(nameEdit_);
  auto* typeLabel = PlaceControl<TLabel>(this, u"TypeLabel", 8, 40, 76, 13);
  typeLabel->SetCaption(u"&Type name");
  typeEdit_ = PlaceTypeEdit(*this, *typeLabel, TRect{88, 36, 352, 57}, TSourceLanguageKind::lanPascal);
  initializerBox_ = PlaceControl<TCheckBox>(this, u"InitializerBox", 8, 68, 76, 17);
  initializerBox_->SetCaption(u"&Initialize");
  initializerEdit_ = PlaceControl<TEdit>(this, u"InitializerEdit", 88, 66, 264, 21);
  replaceAllBox_ = PlaceControl<TCheckBox>(this, u"ReplaceAllExpressionsBox", 8, 96, 344, 34);
  replaceAllBox_->SetWordWrap(true);
  PlaceOkCancelButtons(196, 138, okBtn_, cancelBtn_);
  initializerBox_->OnClick = [this](TObject*) { InitializerClicked(); };
  replaceAllBox_->OnClick = [this](TObject*) { InitializerClicked(); };
  nameEdit_->OnChange = [this](TObject*) { NameChanged(); };
  typeEdit_->OnSuggestType = [this](String& name) { name = SuggestParamType(Trim(nameEdit_->Text()), Language()); };
  InitLocalVarData(String(), data_, TSourceLanguageKind::lanPascal, 1);
}

TSourceLanguageKind TQoLocalVarEditorForm::Language() const {
  return data_.Language == static_cast<uint8_t>(TSourceLanguageKind::lanCSharp) ? TSourceLanguageKind::lanCSharp
                                                                                : TSourceLanguageKind::lanPascal;
}

void TQoLocalVarEditorForm::LoadFromItem(TEditable& item) {
  data_ = CastEditable<TLocalVarItem>(item).Data();
  const TSourceLanguageKind language = Language();
  typeEdit_->SetLanguage(language);
  typeEdit_->InvalidateTypeNames();
  // The names of the lookup history, sorted, each once by the language's
  // case rule.
  TStringList names;
  names.SetSorted(true);
  names.SetCaseSensitive(language == TSourceLanguageKind::lanCSharp);
  names.SetDuplicates(TDuplicates::dupIgnore);
  for (const String& entry : VarLookupHistory(language)) {
    const size_t eq = entry.find(u'=');
    const String name = Trim(eq == String::npos ? entry : entry.substr(0, eq));
    if (!name.empty()) names.Add(name);
  }
  nameEdit_->Items().Assign(names);
  nameEdit_->SetText(data_.Name);
  typeEdit_->SetTypeName(data_.TypeName);
  SetCaption(data_.Mode == 0   ? kAddLocalVariableCaption
             : data_.Mode == 2 ? kAddExplainingVariableCaption
                               : kEditLocalVariableCaption);
  const bool explaining = (data_.Options & TLocalVarData::kExplainingVariable) != 0;
  replaceAllBox_->SetVisible(explaining);
  initializerBox_->SetVisible(!explaining);
  initializerEdit_->SetVisible(!explaining);
  if (explaining) {
    replaceAllBox_->SetCaption(Format(kReplaceAllOccurrencesCaption, {data_.OccurrenceCount}));
    replaceAllBox_->SetEnabled(data_.OccurrenceCount > 1);
    replaceAllBox_->SetChecked(data_.ReplaceAll && replaceAllBox_->Enabled());
  } else {
    initializerBox_->SetEnabled((data_.Options & TLocalVarData::kWithInitializer) != 0);
    initializerBox_->SetChecked(false);
  }
  initializerEdit_->SetText(String());
  initializerEdit_->SetEnabled(false);
}

void TQoLocalVarEditorForm::DoShow() {
  TEntityDialog::DoShow();
  const bool toType =
      ((data_.Options & TLocalVarData::kFocusType) != 0 && !data_.Name.empty()) || !nameEdit_->CanFocus();
  TWinControl* first = toType ? static_cast<TWinControl*>(typeEdit_) : nameEdit_;
  if (first->CanFocus()) first->SetFocus();
}

void TQoLocalVarEditorForm::InitializerClicked() {
  const bool on = initializerBox_->Checked() && initializerBox_->Visible();
  initializerEdit_->SetEnabled(on);
  if (!on) {
    initializerEdit_->SetText(String());
    return;
  }
  initializerEdit_->SetText(DefaultValueOf(Language(), Trim(nameEdit_->Text()), Trim(typeEdit_->GetTypeName())));
}

void TQoLocalVarEditorForm::NameChanged() {
  if (Loading() || !nameEdit_->Focused()) return;
  const String text = nameEdit_->Text();
  if (text.empty() || text.back() != u':') return;
  nameEdit_->SetText(Trim(text.substr(0, text.size() - 1)));
  nameEdit_->SetSelStart(static_cast<int>(nameEdit_->Text().size()));
  if (typeEdit_->CanFocus()) typeEdit_->SetFocus();
  typeEdit_->ShowDropDown(false);
}

void TQoLocalVarEditorForm::ValidateEntries() {
  nameEdit_->SetText(Trim(nameEdit_->Text()));
  typeEdit_->SetTypeName(Trim(typeEdit_->GetTypeName()));
  initializerEdit_->SetText(Trim(initializerEdit_->Text()));
  const String name = nameEdit_->Text();
  if (name.empty() || typeEdit_->GetTypeName().empty()) throw EQoToolsException(kNameAndTypeRequired);
  if (initializerBox_->Visible() && initializerBox_->Checked() && initializerEdit_->Text().empty())
    throw EQoToolsException(kInitializerRequired);
  std::shared_ptr<TIdentifierValidator> validator;
  if (TSourceLanguage* language = GetSourceLanguage(Language())) validator = language->GetIdentifierValidator();
  bool valid = false;
  size_t start = 0;
  while (true) {
    const size_t comma = name.find(u',', start);
    const String part = Trim(name.substr(start, comma == String::npos ? String::npos : comma - start));
    valid = !part.empty() && (validator == nullptr || validator->IsValidName(ckVar, part));
    if (!valid || comma == String::npos) break;
    start = comma + 1;
  }
  if (!valid) {
    const String question = String(kNameListInvalid) + u"\r\n" + name + u"\r\n" + kAcceptAnyway;
    if (AskUser(question, TMsgDlgType::mtConfirmation, TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) != mrOk)
      Abort();
  }
}

void TQoLocalVarEditorForm::SaveToItem(TEditable& item) {
  TLocalVarData& data = CastEditable<TLocalVarItem>(item).Data();
  data.Name = nameEdit_->Text();
  data.TypeName = typeEdit_->GetTypeName();
  data.Initializer = initializerBox_->Visible() && initializerBox_->Checked() ? initializerEdit_->Text() : String();
  data.ReplaceAll = replaceAllBox_->Visible() && replaceAllBox_->Enabled() && replaceAllBox_->Checked();
  AddTypeNameHistory(data.TypeName, Language());
  AddVarLookupHistory(data.Name, data.TypeName, Language());
}

bool ShowLocalVarDialog(TLocalVarData& data) {
  std::unique_ptr<TQoLocalVarEditorForm> form(CreateForm<TQoLocalVarEditorForm>(nullptr));
  TLocalVarItem item(data);
  form->LoadItem(item);
  return form->ExecuteItem();
}

}  // namespace qor
