#include "entityeditors/small/ResClauseEditor.h"

#include <memory>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/CodeItemModel.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/forms/FormEx.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

TLabel* PlaceLabel(TWinControl* parent, StringView name, StringView caption, int left, int top, TWinControl* focus) {
  auto* label = PlaceControl<TLabel>(parent, name, left, top, 60, 13);
  label->SetCaption(String(caption));
  label->SetFocusControl(focus);
  return label;
}

}  // namespace

TQoResClauseEditorForm::TQoResClauseEditorForm(TComponent* owner) : TEntityDialog(owner) {
  SetName(kResClauseEditorFormName);
  SetClientWidth(330);
  SetClientHeight(270);
  auto* interfaceGroup = PlaceControl<TGroupBox>(this, u"InterfaceGroup", 8, 8, 314, 76);
  interfaceGroup->SetCaption(u"Interface");
  interfaceNameEdit_ = PlaceControl<TComboBox>(interfaceGroup, u"InterfaceNameEdit", 80, 18, 222, 21);
  PlaceLabel(interfaceGroup, u"InterfaceNameLabel", u"&Name", 12, 22, interfaceNameEdit_);
  intfMethodEdit_ = PlaceControl<TComboBox>(interfaceGroup, u"IntfMethodEdit", 80, 46, 222, 21);
  PlaceLabel(interfaceGroup, u"IntfMethodLabel", u"&Method", 12, 50, intfMethodEdit_);
  auto* impByGroup = PlaceControl<TGroupBox>(this, u"ImpByGroup", 8, 90, 314, 50);
  impByGroup->SetCaption(u"Implemented by");
  impMethodEdit_ = PlaceControl<TComboBox>(impByGroup, u"ImpMethodEdit", 80, 18, 222, 21);
  PlaceLabel(impByGroup, u"ImpMethodLabel", u"M&ethod", 12, 22, impMethodEdit_);
  methodKindGroup_ = PlaceControl<TRadioGroup>(this, u"MethodKindGroup", 8, 146, 150, 80);
  methodKindGroup_->SetCaption(u"Method &kind");
  methodKindGroup_->Items().Add(u"&procedure");
  methodKindGroup_->Items().Add(u"&function");
  auto* visGroup = PlaceControl<TGroupBox>(this, u"VisGroup", 166, 146, 156, 80);
  visGroup->SetCaption(u"Placing Visibility");
  visibilityCombo_ = PlaceControl<TVisibilityCombo>(visGroup, u"VisibilityCombo", 12, 36, 132, 21);
  PlaceLabel(visGroup, u"VisibilityLabel", u"&Visibility", 12, 18, visibilityCombo_);
  PlaceOkCancelButtons(166, 236, okBtn_, cancelBtn_);
  intfMethodEdit_->OnDropDown = [this](TObject*) { FillInterfaceMethods(); };
  intfMethodEdit_->OnChange = [this](TObject*) { InterfaceMethodChanged(); };
  impMethodEdit_->OnChange = [this](TObject*) { ImplementingMethodChanged(); };
}

void TQoResClauseEditorForm::LoadFromItem(TEditable& item) {
  TResClauseItem& clause = CastEditable<TResClauseItem>(item);
  auto* owner = dynamic_cast<TClassItem*>(clause.Parent());
  if (owner == nullptr) throw EInvalidCast(kInvalidTypecast);
  clause_ = &clause;
  owner_ = owner;
  SetCaption(Format(kEditResClauseCaption, {String(owner->Name())}));

  TStringList interfaces;
  owner->GetInterfaceList(interfaces);
  TStringList names;
  for (int i = 0; i < interfaces.Count(); ++i) names.Add(Trim(interfaces.Get(i)));
  TStringList known;
  CodeItemModelGetTypeNames(known, TCodeItems{ckInterface, ckDispInterface}, clause.GetLanguage());
  names.AddStrings(known);
  interfaceNameEdit_->Items().Assign(names);

  TStringList methods;
  for (int i = 0; i < owner->GetChildCount(); ++i) {
    auto* method = dynamic_cast<TMethodItem*>(owner->GetChild(i));
    if (method == nullptr || method->Kind() != ckMethod) continue;
    const TMethodKind kind = method->MethodKind();
    if (kind != mkProcedure && kind != mkFunction && kind != mkMethod) continue;
    const TVisibility visibility = method->Visibility();
    if (visibility == scStrictPrivate || visibility == scPrivate) continue;
    methods.Add(String(method->Name()));
  }
  impMethodEdit_->Items().Assign(methods);

  String interfaceName;
  String methodName;
  clause.SplitName(interfaceName, methodName);
  interfaceNameEdit_->SetText(interfaceName);
  intfMethodEdit_->Items().Clear();
  intfMethodEdit_->SetText(methodName);
  impMethodEdit_->SetText(clause.ImplMethod());
  methodKindGroup_->SetItemIndex(clause.MethodKind() == mkFunction ? 1 : 0);

  TSourceLanguage* language = clause.GetLanguage();
  TVisibilities visibilities = language != nullptr ? language->GetVisibilities() : kAllVisibilities;
  if (const std::shared_ptr<TClassifierKind> classifier = owner->GetClassifier())
    visibilities = classifier->GetVisibilities();
  visibilities.Exclude(scAutomated);
  visibilityCombo_->SetLanguage(language);
  visibilityCombo_->SetEnabledVisibilities(visibilities);
  const TVisibility visibility = clause.Visibility() == scAutomated ? scDefault : clause.Visibility();
  visibilityCombo_->SetVisibility(visibility);
}

void TQoResClauseEditorForm::DoShow() {
  TEntityDialog::DoShow();
  if (interfaceNameEdit_->CanFocus()) interfaceNameEdit_->SetFocus();
}

void TQoResClauseEditorForm::FillInterfaceMethods() {
  TStringList methods;
  if (clause_ != nullptr) {
    if (TCodeItem* intf = clause_->FindInterface(Trim(interfaceNameEdit_->Text()))) {
      for (int i = 0; i < intf->GetChildCount(); ++i) {
        TCodeItem* child = intf->GetChild(i);
        if (child->Kind() == ckMethod) methods.Add(String(child->Name()));
      }
    }
  }
  intfMethodEdit_->Items().Assign(methods);
}

void TQoResClauseEditorForm::SetKindFrom(const TCodeItem* method) {
  const auto* item = dynamic_cast<const TMethodItem*>(method);
  if (item == nullptr) return;
  methodKindGroup_->SetItemIndex(item->MethodKind() == mkFunction ? 1 : 0);
}

void TQoResClauseEditorForm::InterfaceMethodChanged() {
  if (Loading() || clause_ == nullptr) return;
  SetKindFrom(clause_->FindInterfaceMethod(Trim(interfaceNameEdit_->Text()), Trim(intfMethodEdit_->Text())));
}

void TQoResClauseEditorForm::ImplementingMethodChanged() {
  if (Loading() || owner_ == nullptr) return;
  SetKindFrom(owner_->FindChild(Trim(impMethodEdit_->Text()), TCodeItems{ckMethod}));
}

void TQoResClauseEditorForm::ValidateEntries() {
  for (TComboBox* edit : {impMethodEdit_, interfaceNameEdit_, intfMethodEdit_})
    edit->SetTextSilently(WithoutBlanks(edit->Text()));
  if (const std::shared_ptr<TIdentifierValidator> validator = clause_->GetIdentifierValidator()) {
    if (!validator->IsValidName(ckMethod, impMethodEdit_->Text())) RaiseInvalidIdentifier(impMethodEdit_->Text());
  }
  clause_->ValidateName(String(clause_->Name()),
                        Format(u"%s.%s", {interfaceNameEdit_->Text(), intfMethodEdit_->Text()}));
}

void TQoResClauseEditorForm::SaveToItem(TEditable& item) {
  TResClauseItem& clause = CastEditable<TResClauseItem>(item);
  clause.SetName(interfaceNameEdit_->Text() + u"." + intfMethodEdit_->Text());
  clause.SetMethodKind(methodKindGroup_->ItemIndex() == 1 ? mkFunction : mkProcedure);
  clause.SetImplMethod(impMethodEdit_->Text());
  clause.SetVisibility(visibilityCombo_->GetVisibility());
  clause_ = nullptr;
  owner_ = nullptr;
}

}  // namespace qor
