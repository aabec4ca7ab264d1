#include "entityeditors/dialogs/ProcedureEditor.h"

#include <algorithm>

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/ParamLists.h"
#include "entityeditors/controls/CollapsibleGroups.h"
#include "entityeditors/dialogs/ComboHistory.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"
#include "tools/doc/DocFrame.h"

namespace qor {

namespace {

constexpr int kPrivateIndex = 0;
constexpr int kPublicIndex = 1;

bool IsVoidType(const String& text) {
  return DataTypeOf(TSourceLanguageKind::lanPascal, Trim(text)) == TDataType::dtVoid;
}

String VisibilityText(bool isPublic) { return VisibilityKeyword(isPublic ? scPublic : scPrivate); }

}  // namespace

TQoProcedureEditorForm::TQoProcedureEditorForm(TComponent* owner) : TEntityDialog(owner) {
  SetName(kProcedureEditorFormName);
  SetCaption(kEditProcedureCaption);
  SetBounds(0, 0, 560, 520);
  BuildControls();
}

TQoProcedureEditorForm::~TQoProcedureEditorForm() = default;

TCheckBox* TQoProcedureEditorForm::MakeBox(StringView name, StringView caption, int left, int top) {
  auto* box = PlaceControl<TCheckBox>(directivesGroup_, name, left, top, 110, 17);
  box->SetCaption(String(caption));
  return box;
}

void TQoProcedureEditorForm::BuildControls() {
  pages_ = PlaceControl<TPageControl>(this, u"PageControl", 0, 0, 560, 480);
  procPage_ = AddPage(*pages_, u"ProcedurePage", u"Procedure");
  docPage_ = AddPage(*pages_, u"DocumentationPage", u"Documentation");
  TWinControl* page = procPage_;

  auto* nameLabel = PlaceControl<TLabel>(page, u"NameLabel", 8, 8, 60, 13);
  nameLabel->SetCaption(u"&Name");
  nameEdit_ = PlaceControl<TEdit>(page, u"NameEdit", 8, 24, 200, 21);
  nameLabel->SetFocusControl(nameEdit_);

  // The type edit in its stub's tab order, after the name.
  auto* typeLabel = PlaceControl<TLabel>(page, u"TypeLabel", 216, 8, 100, 13);
  typeLabel->SetCaption(u"Return &Type");
  typeEdit_ = PlaceTypeEdit(*page, *typeLabel, TRect{216, 24, 396, 45}, TSourceLanguageKind::lanPascal);
  typeEdit_->OnSuggestType = [this](String& name) {
    name = LanguagePreferences(TSourceLanguageKind::lanPascal).ClassPrefix() + Trim(nameEdit_->Text());
  };
  typeEdit_->OnChange = [this](TObject*) { TypeTextChanged(); };

  kindGroup_ = PlaceControl<TRadioGroup>(page, u"MethodKindGroup", 404, 8, 140, 40);
  kindGroup_->SetCaption(u"Procedure type");
  kindGroup_->SetColumns(2);
  kindGroup_->Items().Add(u"p&rocedure");
  kindGroup_->Items().Add(u"f&unction");
  kindGroup_->SetItemIndex(0);
  kindGroup_->OnClick = [this](TObject*) { KindChosen(); };

  auto* paramsLabel = PlaceControl<TLabel>(page, u"ParametersLabel", 8, 52, 100, 13);
  paramsLabel->SetCaption(u"P&arameters");
  paramsEdit_ = PlaceControl<TComboBox>(page, u"ParametersEdit", 8, 68, 388, 21);
  paramsLabel->SetFocusControl(paramsEdit_);
  paramWizard_ = PlaceControl<TQoParamWizardFrame>(page, u"ParamWizard", 8, 96, 536, 150);
  paramWizard_->SetLanguage(TSourceLanguageKind::lanPascal);
  paramWizard_->AttachParamsCombo(paramsEdit_);
  paramWizard_->OnWizardToggled = [this](TObject*) { paramWizard_->ReloadFromEditedCombo(); };
  // The frame's list: as wide as the kind group, down to 4 pixels above
  // the rename box.
  TListView* list = paramWizard_->ListView();
  list->SetBounds(list->Left(), list->Top(), kindGroup_->Width(),
                  std::max(0, paramWizard_->RenameBox()->Top() - 4 - list->Top()));

  directivesGroup_ = PlaceControl<TGroupBox>(page, u"DirectivesGroup", 8, 252, 536, 130);
  directivesGroup_->SetCaption(u"&Directives and Options");
  auto* callConvLabel = PlaceControl<TLabel>(directivesGroup_, u"CallConvLabel", 8, 18, 120, 13);
  callConvLabel->SetCaption(u"&Calling convention");
  callConvBox_ = PlaceControl<TCallConventionSelector>(directivesGroup_, u"CallConvBox", 8, 34, 120, 21);
  callConvLabel->SetFocusControl(callConvBox_);
  hintDirsBtn_ = PlaceControl<THintDirsButton>(directivesGroup_, u"HintDirsBtn", 8, 64, 120, 25);
  forwardBox_ = MakeBox(u"ForwardBox", u"&Forward", 144, 18);
  overloadBox_ = MakeBox(u"OverloadBox", u"&Overload", 144, 38);
  unsafeBox_ = MakeBox(u"UnsafeBox", u"Unsafe", 144, 58);
  inlineBox_ = MakeBox(u"InlineBox", u"&Inline", 144, 78);
  externalBox_ = MakeBox(u"ExternalBox", u"&External", 270, 18);
  externalBox_->OnClick = [this](TObject*) { ExternalChanged(); };
  externalEdit_ = PlaceControl<TComboBox>(directivesGroup_, u"ExternalEdit", 270, 38, 250, 21);
  delayedBox_ = MakeBox(u"IsDelayedBox", u"Dela&yed", 270, 64);

  visibilityGroup_ = PlaceControl<TRadioGroup>(page, u"VisibilityGroup", 8, 388, 200, 40);
  visibilityGroup_->SetCaption(u"&Visibility");
  visibilityGroup_->SetColumns(2);
  visibilityGroup_->Items().Add(u"private");
  visibilityGroup_->Items().Add(u"public");
  visibilityGroup_->SetItemIndex(kPrivateIndex);

  docFrame_ = PlaceDocFrame(*docPage_, 550, 450);

  PlaceOkCancelButtons(388, 488, okBtn_, cancelBtn_);
  MakeCollapsible(*directivesGroup_);
}

TProcData* TQoProcedureEditorForm::ProcItem() const { return dynamic_cast<TProcData*>(Item()); }

TMethodKind TQoProcedureEditorForm::SelectedMethodKind() const {
  return kindGroup_->ItemIndex() == 1 ? mkFunction : mkProcedure;
}

void TQoProcedureEditorForm::SelectMethodKind(TMethodKind kind) {
  kindGroup_->SetItemIndex(kind == mkProcedure ? 0 : 1);
}

String TQoProcedureEditorForm::ParamsText() const { return paramsEdit_->Text(); }

void TQoProcedureEditorForm::SetParamsText(const String& text) {
  paramsEdit_->SetTextSilently(text);
  paramWizard_->LoadParamsText(text);
}

bool TQoProcedureEditorForm::PublicChosen() const { return visibilityGroup_->ItemIndex() == kPublicIndex; }

TMethodDirectives TQoProcedureEditorForm::CheckedDirectives() const {
  TMethodDirectives d;
  d.Set(pdForward, forwardBox_->Checked());
  d.Set(pdOverload, overloadBox_->Checked());
  d.Set(pdExternal, externalBox_->Checked());
  d.Set(pdUnsafe, unsafeBox_->Checked());
  d.Set(pdInline, inlineBox_->Checked());
  d.Set(pdDelayed, delayedBox_->Checked());
  return d;
}

// ---- the enabled states and the cascades ---------------------------------------------------

void TQoProcedureEditorForm::UpdateEnabledStates() {
  const TDelphiLanguageMode mode = DelphiLanguageMode();
  unsafeBox_->SetEnabled(IsDotNetMode(mode));
  inlineBox_->SetEnabled(mode >= dlmDelphi9Win32 && mode <= dlmDelphi10_2Win32);
  const bool delayed = mode >= dlmD2010Win32 && mode <= dlmDelphi10_2Win32 && externalBox_->Checked();
  delayedBox_->SetEnabled(delayed);
  if (!delayed) delayedBox_->SetChecked(false);
}

void TQoProcedureEditorForm::KindChosen() {
  if (Loading() || cascade_ > 0) return;
  ++cascade_;
  ScopeExit done([this] { --cascade_; });
  if (SelectedMethodKind() == mkProcedure) {
    typeEdit_->SetText(String());
  } else if (IsVoidType(typeEdit_->Text())) {
    typeEdit_->SetText(PascalDataTypeName(TDataType::dtInteger));
  }
}

void TQoProcedureEditorForm::TypeTextChanged() {
  if (Loading() || cascade_ > 0) return;
  ++cascade_;
  ScopeExit done([this] { --cascade_; });
  // A blank text is left for the check of OK.
  const String text = typeEdit_->Text();
  if (text.empty()) {
    SelectMethodKind(mkProcedure);
  } else if (!IsVoidType(text)) {
    SelectMethodKind(mkFunction);
  }
}

void TQoProcedureEditorForm::ExternalChanged() {
  if (Loading()) return;
  if (externalBox_->Checked()) {
    if (externalEdit_->Text().empty()) externalEdit_->SetText(kDefaultExternalSpec);
  } else {
    externalEdit_->SetText(String());
    delayedBox_->SetChecked(false);
  }
  UpdateEnabledStates();
}

// ---- loading --------------------------------------------------------------------------------

void TQoProcedureEditorForm::LoadFromItem(TEditable& editable) {
  TProcData& item = CastEditable<TProcData>(editable);
  auto* info = dynamic_cast<TProcedureInfoItem*>(&item);
  typeEdit_->InvalidateTypeNames();
  paramWizard_->SetLanguage(TSourceLanguageKind::lanPascal);
  nameEdit_->SetText(String(item.Name()));
  LoadComboHistory(*paramsEdit_, kParametersHistoryKey);
  LoadComboHistory(*externalEdit_, kExternalHistoryKey);
  SetParamsText(String(item.Parameters()));
  SelectMethodKind(item.MethodKind() == mkProcedure ? mkProcedure : mkFunction);
  typeEdit_->SetText(String(item.DataNameField()));
  callConvBox_->SetCallConvention(item.CallConvention());
  forwardBox_->SetChecked(item.HasDirective(pdForward));
  overloadBox_->SetChecked(item.HasDirective(pdOverload));
  unsafeBox_->SetChecked(item.HasDirective(pdUnsafe));
  inlineBox_->SetChecked(item.HasDirective(pdInline));
  delayedBox_->SetChecked(item.HasDirective(pdDelayed) && item.HasDirective(pdExternal));
  hintDirsBtn_->SetDirectives(item.GetHintDirectives());
  hintDirsBtn_->SetMessage(item.DeprecatedText());
  // An external routine without a library ("external;") stays external:
  // the box follows the directive as well as the library text.
  const String spec(item.ExternalSpec());
  externalBox_->SetChecked(!spec.empty() || item.HasDirective(pdExternal));
  externalEdit_->SetText(spec);
  visibilityGroup_->SetItemIndex(item.GetIsPublic() ? kPublicIndex : kPrivateIndex);
  visibilityGroup_->SetVisible(item.ShowPublic() || (info != nullptr && info->CanBePublic));
  paramWizard_->SetRenameAllowed(info != nullptr);
  docFrame_->LoadFromEntity(item);
}

void TQoProcedureEditorForm::UpdateControls() { UpdateEnabledStates(); }

// ---- OK -------------------------------------------------------------------------------------------

void TQoProcedureEditorForm::ValidateEntries() {
  TProcData& item = *ProcItem();
  const String name = Trim(nameEdit_->Text());
  nameEdit_->SetText(name);
  item.SetParameters(ParamsText());
  item.SetDirectives(CheckedDirectives());
  item.ValidateName(String(item.Name()), name);
  if (SelectedMethodKind() == mkFunction && IsVoidType(typeEdit_->Text()))
    throw EQoToolsException(kFunctionsCannotBeVoid);
  if (visibilityGroup_->Visible() && PublicChosen() && forwardBox_->Checked())
    throw EQoToolsException(kForwardInInterface);
  if (paramWizard_->WizardVisible()) {
    paramWizard_->ValidateParams();
  } else {
    String text = ParamsText();
    CheckPascalParamList(text);
    SetParamsText(text);
  }
  if (delayedBox_->Checked() && !externalBox_->Checked()) throw EQoToolsException(kDelayedNotExternal);
}

void TQoProcedureEditorForm::SaveToItem(TEditable& editable) {
  TProcData& item = CastEditable<TProcData>(editable);
  typeEdit_->AddToHistory();
  item.SetName(Trim(nameEdit_->Text()));
  item.SetCallConvention(callConvBox_->GetCallConvention());
  item.SetDataName(Trim(typeEdit_->Text()));
  item.SetMethodKind(SelectedMethodKind());
  item.SetParameters(ParamsText());
  item.SetDirectives(CheckedDirectives());
  item.SetExternalSpec(externalBox_->Checked() ? externalEdit_->Text() : String());
  item.SetIsPublic(PublicChosen());
  item.SetHintDirectives(hintDirsBtn_->Directives());
  item.SetDeprecatedText(hintDirsBtn_->Message());
  if (auto* info = dynamic_cast<TProcedureInfoItem*>(&item)) {
    info->Renames.clear();
    TParamRenamePairs pairs;
    paramWizard_->CollectRenames(&pairs);
    for (const auto& [from, to] : pairs) info->Renames[from] = to;
  }
  AddComboHistory(kParametersHistoryKey, ParamsText());
  if (externalBox_->Checked()) AddComboHistory(kExternalHistoryKey, externalEdit_->Text());
  paramWizard_->RecordParamHistory();
  docFrame_->SaveToEntity(item);
}

// ---- form state and documentation --------------------------------------------------------------

void TQoProcedureEditorForm::ApplyCustomState(const TStrings& state) {
  paramWizard_->SetWizardVisible(CustomStateFlag(state, kParamWizardStateKey));
  if (!CustomStateFlag(state, kShowOptionsStateKey) && directivesGroup_->Visible()) ToggleGroup(*directivesGroup_);
}

void TQoProcedureEditorForm::CollectCustomState(TStrings& state) const {
  state.Add(String(kParamWizardStateKey) + u"=" + StateFlag(paramWizard_->WizardVisible()));
  state.Add(String(kShowOptionsStateKey) + u"=" + StateFlag(directivesGroup_->Visible()));
}

bool TQoProcedureEditorForm::ResolveDocMacro(const String& name, String& value) {
  return ResolveEntityDocMacro(ProcItem(),
                               {.memberName = nameEdit_->Text(),
                                .parameters = ParamsText(),
                                .typeName = typeEdit_->Text(),
                                .visibility = VisibilityText(PublicChosen())},
                               name, value);
}

}  // namespace qor
