#include "entityeditors/types/DelegateEditor.h"

#include <algorithm>

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/ParamLists.h"
#include "editing/dialogs/EntityDialogs.h"
#include "entityeditors/dialogs/ComboHistory.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"
#include "tools/doc/DocFrame.h"

namespace qor {

namespace {

constexpr int kProcedureIndex = 0;
constexpr int kFunctionIndex = 1;
constexpr int kMethodIndex = 2;

bool ReadsAsVoid(TSourceLanguageKind language, const String& text) {
  return DataTypeOf(language, Trim(text)) == TDataType::dtVoid;
}

TLabel* PlaceLabel(TWinControl* parent, StringView name, StringView caption, int left, int top) {
  auto* label = PlaceControl<TLabel>(parent, name, left, top, 120, 13);
  label->SetCaption(String(caption));
  return label;
}

}  // namespace

// ---- the common form ----------------------------------------------------------------------------

TQoDelegateEditorForm::TQoDelegateEditorForm(TComponent* owner, TSourceLanguageKind language)
    : TEntityDialog(owner), language_(language) {
  SetCaption(kEditDelegateCaption);
  SetBounds(0, 0, 560, 470);
  pages_ = PlaceControl<TPageControl>(this, u"PageControl", 0, 0, 560, 430);
  delegatePage_ = AddPage(*pages_, u"DelegatePage", u"Delegate");
  docPage_ = AddPage(*pages_, u"DocumentationPage", u"Documentation");
  TWinControl* page = delegatePage_;
  nameLabel_ = PlaceLabel(page, u"NameLabel", u"&Name", 8, 8);
  nameEdit_ = PlaceControl<TEdit>(page, u"EventNameEdit", 8, 24, 200, 21);
  nameLabel_->SetFocusControl(nameEdit_);
  TLabel* typeLabel = PlaceLabel(page, u"TypeLabel", u"Return &type", 216, 8);
  typeEdit_ = PlaceTypeEdit(*page, *typeLabel, TRect{216, 24, 396, 45}, language);
  typeEdit_->SetShowSecondButton(false);
  typeEdit_->OnChange = [this](TObject*) { TypeChanged(); };
  TLabel* paramsLabel = PlaceLabel(page, u"Label2", u"&Parameters", 8, 52);
  paramsEdit_ = PlaceControl<TComboBox>(page, u"ParametersEdit", 8, 68, 388, 21);
  paramsLabel->SetFocusControl(paramsEdit_);
  paramWizard_ = PlaceControl<TQoParamWizardFrame>(page, u"ParamWizard", 8, 96, 536, 170);
  paramWizard_->SetLanguage(language);
  paramWizard_->AttachParamsCombo(paramsEdit_);
  paramWizard_->OnWizardToggled = [this](TObject*) {
    paramWizard_->SetRenameAllowed(false);
    paramWizard_->ReloadFromEditedCombo();
  };
  paramWizard_->SetRenameAllowed(false);
  TListView* list = paramWizard_->ListView();
  list->SetBounds(list->Left(), list->Top(), paramWizard_->Width() - 2 * list->Left(),
                  std::max(0, paramWizard_->RenameBox()->Top() - 4 - list->Top()));
  docFrame_ = PlaceDocFrame(*docPage_, 550, 400);
  PlaceOkCancelButtons(388, 438, okBtn_, cancelBtn_);
}

TQoDelegateEditorForm::~TQoDelegateEditorForm() = default;

TDelegateItem* TQoDelegateEditorForm::DelegateItem() const { return dynamic_cast<TDelegateItem*>(Item()); }

const Char* TQoDelegateEditorForm::HistoryKey() const {
  return language_ == TSourceLanguageKind::lanCSharp ? kCSParametersHistoryKey : kParametersHistoryKey;
}

void TQoDelegateEditorForm::SetParamsText(const String& text) {
  paramsEdit_->SetTextSilently(text);
  paramWizard_->LoadParamsText(text);
}

void TQoDelegateEditorForm::LoadFromItem(TEditable& editable) {
  TDelegateItem& item = CastEditable<TDelegateItem>(editable);
  LoadComboHistory(*paramsEdit_, HistoryKey());
  typeEdit_->SetLanguage(language_);
  paramWizard_->SetLanguage(language_);
  typeEdit_->InvalidateTypeNames();
  paramWizard_->SetRenameAllowed(false);
  typeEdit_->SetText(String(item.DataNameField()));
  nameEdit_->SetText(String(item.Name()));
  SetMethodKind(item.MethodKind());
  SetParamsText(String(item.Parameters()));
  docFrame_->LoadFromEntity(item);
  MarkDefaultNameLabel(item.GetOwnerItem(), &item, *nameLabel_);
}

void TQoDelegateEditorForm::ValidateEntries() {
  TDelegateItem& item = *DelegateItem();
  const String name = Trim(nameEdit_->Text());
  nameEdit_->SetText(name);
  typeEdit_->SetText(Trim(typeEdit_->Text()));
  item.ValidateName(String(item.Name()), name);
  if (paramWizard_->WizardVisible()) {
    paramWizard_->ValidateParams();
  } else {
    String text = ParamsText();
    CheckParamList(text, language_);
    SetParamsText(text);
  }
}

void TQoDelegateEditorForm::SaveToItem(TEditable& editable) {
  TDelegateItem& item = CastEditable<TDelegateItem>(editable);
  item.SetName(Trim(nameEdit_->Text()));
  item.SetMethodKind(GetMethodKind());
  item.SetDataName(Trim(typeEdit_->Text()));
  typeEdit_->AddToHistory();
  AddComboHistory(HistoryKey(), ParamsText());
  paramWizard_->RecordParamHistory();
  item.SetParameters(ParamsText());
  docFrame_->SaveToEntity(item);
}

void TQoDelegateEditorForm::ApplyCustomState(const TStrings& state) {
  paramWizard_->SetWizardVisible(CustomStateFlag(state, kParametersStateKey));
}

void TQoDelegateEditorForm::CollectCustomState(TStrings& state) const {
  state.Add(String(kParametersStateKey) + u"=" + StateFlag(paramWizard_->WizardVisible()));
}

bool TQoDelegateEditorForm::ResolveDocMacro(const String& name, String& value) {
  return ResolveEntityDocMacro(DelegateItem(),
                               {.memberName = nameEdit_->Text(),
                                .parameters = ParamsText(),
                                .typeName = typeEdit_->Text(),
                                .visibility = VisibilityText()},
                               name, value);
}

// ---- Pascal -----------------------------------------------------------------------------------------

TQoPascalDelegateEditorForm::TQoPascalDelegateEditorForm(TComponent* owner)
    : TQoDelegateEditorForm(owner, TSourceLanguageKind::lanPascal) {
  SetName(u"QoPascalDelegateEditorForm");
  TWinControl* page = DelegatePage();
  if (auto* label = dynamic_cast<TLabel*>(FindComponent(u"TypeLabel"))) label->SetCaption(u"&Return type");
  if (auto* label = dynamic_cast<TLabel*>(FindComponent(u"Label2"))) label->SetCaption(u"P&arameters");
  kindGroup_ = PlaceControl<TRadioGroup>(page, u"MethodKindGroup", 404, 8, 140, 40);
  kindGroup_->SetCaption(u"Method kind");
  kindGroup_->SetColumns(2);
  kindGroup_->Items().Add(u"&procedure");
  kindGroup_->Items().Add(u"&function");
  kindGroup_->SetItemIndex(kProcedureIndex);
  kindGroup_->OnClick = [this](TObject*) { MethodKindClicked(); };
  PlaceLabel(page, u"CallConvLabel", u"&Calling convention", 8, 274);
  callConvention_ = PlaceControl<TCallConventionSelector>(page, u"CallConventionSelector", 8, 290, 140, 21);
  TLabel* kindLabel = PlaceLabel(page, u"VisibilityLbl", u"&Kind", 160, 274);
  delegateKind_ = PlaceControl<TComboBox>(page, u"DelegateKindCombo", 160, 290, 200, 21);
  delegateKind_->SetStyle(TComboBoxStyle::csDropDownList);
  kindLabel->SetFocusControl(delegateKind_);
  visibility_ = PlaceControl<TVisibilityCombo>(page, u"VisibilityCombo", 368, 290, 120, 21);
  visibility_->SetLanguage(PascalLanguage());
  visibility_->SetVisible(false);
}

TMethodKind TQoPascalDelegateEditorForm::GetMethodKind() const {
  switch (kindGroup_->ItemIndex()) {
    case kFunctionIndex: return mkFunction;
    case kMethodIndex: return mkMethod;
    default: return mkProcedure;
  }
}

void TQoPascalDelegateEditorForm::SetMethodKind(TMethodKind kind) {
  kindGroup_->SetItemIndex(kind == mkFunction ? kFunctionIndex : kProcedureIndex);
}

TCodeItemKind TQoPascalDelegateEditorForm::SelectedDelegateKind() const {
  const int index = delegateKind_->ItemIndex();
  if (index < 0) return ckDelegate;
  return static_cast<TCodeItemKind>(reinterpret_cast<intptr_t>(delegateKind_->Items().Objects(index)));
}

void TQoPascalDelegateEditorForm::MethodKindClicked() {
  if (Loading() || cascade_ > 0) return;
  ++cascade_;
  ScopeExit done([this] { --cascade_; });
  const TMethodKind kind = GetMethodKind();
  if (kind == mkProcedure) {
    TypeEdit()->SetText(String());
  } else if (kind == mkFunction && ReadsAsVoid(LanguageKind(), TypeEdit()->Text())) {
    TypeEdit()->SetText(PascalDataTypeName(TDataType::dtInteger));
  }
}

void TQoPascalDelegateEditorForm::TypeChanged() {
  if (Loading() || cascade_ > 0) return;
  ++cascade_;
  ScopeExit done([this] { --cascade_; });
  const String text = TypeEdit()->Text();
  const bool isVoid = ReadsAsVoid(LanguageKind(), text);
  // A blank or void text reads as no type; a typed "void" word goes.
  if (isVoid && !Trim(text).empty()) TypeEdit()->SetText(String());
  if (GetMethodKind() != mkMethod) SetMethodKind(isVoid ? mkProcedure : mkFunction);
}

void TQoPascalDelegateEditorForm::LoadFromItem(TEditable& editable) {
  TQoDelegateEditorForm::LoadFromItem(editable);
  TDelegateItem& item = *DelegateItem();
  TStrings& kinds = delegateKind_->Items();
  kinds.Clear();
  kinds.AddObject(kMethodPointerKindText, reinterpret_cast<TObject*>(static_cast<intptr_t>(ckDelegate)));
  kinds.AddObject(kFunctionPointerKindText, reinterpret_cast<TObject*>(static_cast<intptr_t>(ckFunctionPointer)));
  if (PascalLanguage()->SupportsGenerics())
    kinds.AddObject(kMethodReferenceKindText, reinterpret_cast<TObject*>(static_cast<intptr_t>(ckMethodReference)));
  int selected = 0;
  for (int i = 0; i < kinds.Count(); ++i)
    if (reinterpret_cast<intptr_t>(kinds.Objects(i)) == static_cast<intptr_t>(item.Kind())) selected = i;
  delegateKind_->SetItemIndex(selected);
  callConvention_->SetCallConvention(item.CallConvention());
  visibility_->SetEnabledVisibilities(TVisibilities{scDefault, scPrivate, scPublic});
  visibility_->SetVisibility(item.Visibility());
}

void TQoPascalDelegateEditorForm::ValidateEntries() {
  TQoDelegateEditorForm::ValidateEntries();
  if (IsFunctionLikeKind(GetMethodKind()) && ReadsAsVoid(LanguageKind(), TypeEdit()->Text()))
    throw EQoToolsException(kFunctionsCannotBeVoid);
}

void TQoPascalDelegateEditorForm::SaveToItem(TEditable& editable) {
  TQoDelegateEditorForm::SaveToItem(editable);
  TDelegateItem& item = CastEditable<TDelegateItem>(editable);
  if (GetMethodKind() != mkFunction) item.SetDataName(String());
  item.SetCallConvention(callConvention_->GetCallConvention());
  item.SetVisibility(visibility_->GetVisibility());
  item.SetKind(SelectedDelegateKind());
}

String TQoPascalDelegateEditorForm::VisibilityText() const { return VisibilityKeyword(scPublic); }

// ---- C# -------------------------------------------------------------------------------------------------

TQoCSDelegateEditorForm::TQoCSDelegateEditorForm(TComponent* owner)
    : TQoDelegateEditorForm(owner, TSourceLanguageKind::lanCSharp) {
  SetName(u"QoCSDelegateEditorForm");
  TWinControl* page = DelegatePage();
  TLabel* label = PlaceLabel(page, u"VisibilityLabel", u"&Visibility", 404, 8);
  visibility_ = PlaceControl<TVisibilityCombo>(page, u"VisibilityCombo", 404, 24, 140, 21);
  visibility_->SetLanguage(CSharpLanguage());
  label->SetFocusControl(visibility_);
  newBox_ = PlaceControl<TCheckBox>(page, u"NewBox", 8, 290, 100, 17);
  newBox_->SetCaption(u"Ne&w");
  unsafeBox_ = PlaceControl<TCheckBox>(page, u"UnsafeBox", 120, 290, 100, 17);
  unsafeBox_->SetCaption(u"Unsafe");
}

void TQoCSDelegateEditorForm::LoadFromItem(TEditable& editable) {
  TQoDelegateEditorForm::LoadFromItem(editable);
  TDelegateItem& item = *DelegateItem();
  if (Trim(TypeEdit()->Text()).empty()) TypeEdit()->SetText(CSharpDataTypeName(TDataType::dtVoid));
  newBox_->SetChecked(item.Directives().Contains(doReintroduce));
  unsafeBox_->SetChecked(item.Directives().Contains(doUnsafe));
  visibility_->SetVisibility(item.Visibility());
}

void TQoCSDelegateEditorForm::SaveToItem(TEditable& editable) {
  TQoDelegateEditorForm::SaveToItem(editable);
  TDelegateItem& item = CastEditable<TDelegateItem>(editable);
  TDelegateDirectives directives = item.Directives();
  directives.Set(doReintroduce, newBox_->Checked());
  directives.Set(doUnsafe, unsafeBox_->Checked());
  item.SetDirectives(directives);
  item.SetVisibility(visibility_->GetVisibility());
}

String TQoCSDelegateEditorForm::VisibilityText() const { return CSVisibilityKeyword(visibility_->GetVisibility()); }

}  // namespace qor
