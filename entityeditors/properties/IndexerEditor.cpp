#include "entityeditors/properties/IndexerEditor.h"

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/ParamLists.h"
#include "codemodel/model/items/ClassItems.h"
#include "editing/pascal/operations/members/PascalIndexers.h"
#include "editing/pascal/operations/members/PascalProperties.h"
#include "entityeditors/dialogs/ComboHistory.h"
#include "entityeditors/properties/PropertyEditor.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"
#include "tools/doc/DocFrame.h"

namespace qor {

namespace {

TBindingKind IndexerBindingOf(int index) {
  switch (index) {
    case 1: return bkVirtual;
    case 2: return bkOverride;
    default: return bkStatic;
  }
}

int IndexOfIndexerBinding(TBindingKind binding) {
  switch (binding) {
    case bkVirtual: return 1;
    case bkOverride: return 2;
    default: return 0;
  }
}

// A Pascal accessor's whole body from a template's code: code that starts
// a body (begin, var, const, asm) as it is, statements inside begin and
// end.
String PascalAccessorBody(const String& code) {
  if (IsBlankText(code)) return String();
  const String trimmed = LowerCase(TrimLeft(code));
  for (const Char* start : {u"begin", u"var", u"const", u"asm"}) {
    const size_t n = std::char_traits<Char>::length(start);
    if (trimmed.compare(0, n, start) == 0 && (trimmed.size() == n || !IsIdentChar(trimmed[n]))) return code;
  }
  TStringList lines;
  lines.SetText(code);
  String body = u"begin\r\n";
  for (int i = 0; i < lines.Count(); ++i) body += u"  " + lines.Get(i) + u"\r\n";
  return body + u"end;";
}

TComboBox* MakeBindingCombo(TWinControl* parent, StringView name, int top) {
  auto* combo = PlaceControl<TComboBox>(parent, name, 8, top, 120, 21);
  combo->SetStyle(TComboBoxStyle::csDropDownList);
  for (const Char* binding : kIndexerBindingNames) combo->Items().Add(binding);
  combo->SetItemIndex(0);
  combo->SetHint(u"Method Binding");
  return combo;
}

}  // namespace

TQorIndexerForm::TQorIndexerForm(TComponent* owner) : TEntityDialog(owner) {
  SetName(kIndexerFormName);
  SetCaption(u"Add indexer property");
  SetBounds(0, 0, 560, 440);
  BuildControls();
}

TQorIndexerForm::~TQorIndexerForm() = default;

void TQorIndexerForm::BuildControls() {
  pages_ = PlaceControl<TPageControl>(this, u"PageControl", 0, 0, 560, 400);
  indexerPage_ = AddPage(*pages_, u"IndexerPage", u"Indexer");
  docPage_ = AddPage(*pages_, u"DocumentationPage", u"Documentation");
  TWinControl* page = indexerPage_;

  nameLabel_ = PlaceControl<TLabel>(page, u"NameLabel", 8, 8, 60, 13);
  nameLabel_->SetCaption(u"&Name");
  nameEdit_ = PlaceControl<TEdit>(page, u"NameEdit", 8, 24, 180, 21);
  nameLabel_->SetFocusControl(nameEdit_);
  defaultArrayBox_ = PlaceControl<TCheckBox>(page, u"DefaultArrayBox", 196, 26, 170, 17);
  defaultArrayBox_->SetCaption(u"Default &array property");
  auto* paramsLabel = PlaceControl<TLabel>(page, u"ArrayLabel", 8, 52, 100, 13);
  paramsLabel->SetCaption(u"&Parameters");
  arrayEdit_ = PlaceControl<TComboBox>(page, u"ArrayEdit", 8, 68, 358, 21);
  paramsLabel->SetFocusControl(arrayEdit_);
  auto* typeLabel = PlaceControl<TLabel>(page, u"TypeLabel", 8, 96, 100, 13);
  typeLabel->SetCaption(u"&Type");
  typeEdit_ = PlaceTypeEdit(*page, *typeLabel, TRect{8, 112, 188, 133}, TSourceLanguageKind::lanPascal);
  // The language's class prefix (empty for C#, whose name is "this").
  typeEdit_->OnSuggestType = [this](String& name) {
    name = LanguagePreferences(DefaultLanguageKind(language_)).ClassPrefix() + nameEdit_->Text();
  };
  auto* visibilityLabel = PlaceControl<TLabel>(page, u"VisibilityLabel", 196, 96, 100, 13);
  visibilityLabel->SetCaption(u"&Visibility");
  visibility_ = PlaceControl<TVisibilityCombo>(page, u"VisibilityCombo", 196, 112, 170, 21);
  visibilityLabel->SetFocusControl(visibility_);

  auto* implementationGroup = PlaceControl<TGroupBox>(page, u"ImplementationGroup", 8, 140, 540, 50);
  implementationGroup->SetCaption(u"Indexer Implementation");
  implementationCombo_ = PlaceControl<TComboBox>(implementationGroup, u"ImplementationCombo", 8, 18, 520, 21);
  implementationCombo_->SetStyle(TComboBoxStyle::csDropDownList);
  implementationCombo_->OnChange = [this](TObject*) { ImplementationChange(); };

  auto* readGroup = PlaceControl<TGroupBox>(page, u"ReadMethodGroup", 8, 196, 266, 100);
  readGroup->SetCaption(u"Read Method / getter");
  readBinding_ = MakeBindingCombo(readGroup, u"ReadBindingCombo", 18);
  readVisibility_ = PlaceControl<TVisibilityCombo>(readGroup, u"ReadVisibilityCombo", 136, 18, 120, 21);
  readVisibility_->SetHint(u"Method Visibility");
  getterBox_ = PlaceControl<TCheckBox>(readGroup, u"GetterBox", 8, 48, 150, 17);
  getterBox_->SetCaption(u"Create &getter");
  getterBox_->SetEnabled(false);
  auto* writeGroup = PlaceControl<TGroupBox>(page, u"WriteMethodGroup", 282, 196, 266, 100);
  writeGroup->SetCaption(u"Write Method / setter");
  writeBinding_ = MakeBindingCombo(writeGroup, u"WriteBindingCombo", 18);
  writeVisibility_ = PlaceControl<TVisibilityCombo>(writeGroup, u"WriteVisibilityCombo", 136, 18, 120, 21);
  writeVisibility_->SetHint(u"Method Visibility");
  setterBox_ = PlaceControl<TCheckBox>(writeGroup, u"SetterBox", 8, 48, 150, 17);
  setterBox_->SetCaption(u"Create &setter");
  setterBox_->SetEnabled(false);

  docFrame_ = PlaceDocFrame(*docPage_, 550, 370);
  PlaceOkCancelButtons(388, 408, okBtn_, cancelBtn_);
}

TIndexerTemplateInfo* TQorIndexerForm::IndexerItem() const { return dynamic_cast<TIndexerTemplateInfo*>(Item()); }

const TIndexerTemplate* TQorIndexerForm::SelectedTemplate() const {
  // Item 0 is «do not apply» (or «none found»); item i is template i - 1.
  const int index = implementationCombo_->ItemIndex();
  if (store_ == nullptr || index <= 0 || index > store_->Count()) return nullptr;
  return &store_->Items(index - 1);
}

void TQorIndexerForm::SetLanguage(TSourceLanguageKind language) {
  if (language == language_ && store_ != nullptr) return;
  language_ = language;
  TSourceLanguage* source = GetSourceLanguage(language);
  visibility_->SetLanguage(source);
  readVisibility_->SetLanguage(source);
  writeVisibility_->SetLanguage(source);
  typeEdit_->SetLanguage(language);
  store_ = std::make_unique<TIndexerTemplateStore>(language);
  implementationCombo_->SetHint(kIndexerTemplateHint + store_->Folder());
  TStringList& items = implementationCombo_->Items();
  items.Clear();
  if (store_->Count() == 0) {
    items.Add(kNoIndexerTemplatesFound);
  } else {
    items.Add(kNoIndexerTemplate);
    for (int i = 0; i < store_->Count(); ++i) items.Add(store_->Items(i).Description);
  }
  implementationCombo_->SetItemIndex(0);
  const bool pascal = language != TSourceLanguageKind::lanCSharp;
  defaultArrayBox_->SetVisible(pascal);
  nameEdit_->SetEnabled(pascal);
}

void TQorIndexerForm::ImplementationChange() {
  const TIndexerTemplate* chosen = SelectedTemplate();
  const bool getter = chosen != nullptr && chosen->HasGetterCode();
  const bool setter = chosen != nullptr && chosen->HasSetterCode();
  getterBox_->SetChecked(getter);
  setterBox_->SetChecked(setter);
  const bool pascal = language_ != TSourceLanguageKind::lanCSharp;
  const bool accessorVisibility = pascal || CSharpLanguageMode() >= clmCSharp2;
  readBinding_->SetEnabled(pascal && getter);
  readVisibility_->SetEnabled(getter && accessorVisibility);
  writeBinding_->SetEnabled(pascal && setter);
  writeVisibility_->SetEnabled(setter && accessorVisibility);
}

// ---- loading ----------------------------------------------------------------------------------------

void TQorIndexerForm::LoadFromItem(TEditable& editable) {
  TIndexerTemplateInfo& item = CastEditable<TIndexerTemplateInfo>(editable);
  LoadComboHistory(*arrayEdit_, kPropArrayHistoryKey);
  ownerClass_ = dynamic_cast<TClassItem*>(item.GetOwnerItem());
  const String ownerName = ownerClass_ != nullptr ? String(ownerClass_->Name()) : String(item.GetOwnerName());
  SetCaption(Format(kAddIndexerCaption, {ownerName}));
  SetLanguage(item.GetLanguageKind() == TSourceLanguageKind::lanCSharp ? TSourceLanguageKind::lanCSharp
                                                                       : TSourceLanguageKind::lanPascal);
  ImplementationChange();
  typeEdit_->InvalidateTypeNames();
  nameEdit_->SetText(String(item.Name()));
  typeEdit_->SetText(item.GetDataName());
  arrayEdit_->SetText(item.ArrayStr());
  defaultArrayBox_->SetChecked(item.HasPropertyDirective(prDefaultArray));
  TSourceLanguage* language = GetSourceLanguage(language_);
  std::shared_ptr<TClassifierKind> classifier =
      language->GetClassifier(ownerClass_ != nullptr ? ownerClass_->ClassKind() : clClass);
  if (!classifier) classifier = language->GetClassifier(clClass);
  const TVisibilities allowed = classifier->GetVisibilities();
  for (TVisibilityCombo* combo : {visibility_, readVisibility_, writeVisibility_}) {
    combo->SetEnabledVisibilities(allowed);
    combo->RebuildItems();
  }
  visibility_->SetVisibility(item.Visibility());
  docFrame_->LoadFromEntity(item);
  if (auto* links = dynamic_cast<TPascalPropertyEditLinks*>(item.Links())) {
    readBinding_->SetItemIndex(IndexOfIndexerBinding(links->ReadBinding));
    writeBinding_->SetItemIndex(IndexOfIndexerBinding(links->WriteBinding));
    readVisibility_->SetVisibility(links->ReadMethodVisibility);
    writeVisibility_->SetVisibility(links->WriteMethodVisibility);
  } else {
    const TVisibility access = LanguagePreferences(language_).AccessVisibility();
    readVisibility_->SetVisibility(access);
    writeVisibility_->SetVisibility(access);
  }
  chosen_.SetUnassigned(true);
  pages_->SetActivePage(indexerPage_);
}

// ---- OK -------------------------------------------------------------------------------------------

void TQorIndexerForm::ValidateEntries() {
  TIndexerTemplateInfo& item = *IndexerItem();
  // 1. - 3.
  const String name = WithoutBlanks(nameEdit_->Text());
  if (name != nameEdit_->Text()) nameEdit_->SetText(name);
  if (IsBlankText(arrayEdit_->Text())) throw EQoToolsException(kIndexerNeedsParams);
  String params = Trim(arrayEdit_->Text());
  CheckParamList(params, language_);
  if (params != arrayEdit_->Text()) arrayEdit_->SetText(params);
  item.SetDirective(prArray, true);
  item.SetDirective(prDefaultArray, defaultArrayBox_->Checked());
  item.SetArrayStr(params);
  // 4. The language's name rules (a C# indexer is "this").
  item.ValidateName(String(item.Name()), name);
  // 5. - 8.
  if (SelectedTemplate() == nullptr) throw EQoToolsException(kNoIndexerTemplateSelected);
  if (!getterBox_->Checked() && !setterBox_->Checked()) throw EQoToolsException(kIndexerWithoutAccessors);
  const TDataType type = DataTypeOf(language_, Trim(typeEdit_->Text()));
  if (type == TDataType::dtVoid) throw EQoToolsException(kVoidProperty);
  if (visibility_->GetVisibility() == scPublished) CheckPublishable(false, type);
  if (visibility_->GetVisibility() == scAutomated) CheckAutomatable(type);
}

void TQorIndexerForm::SaveToItem(TEditable& editable) {
  TIndexerTemplateInfo& item = CastEditable<TIndexerTemplateInfo>(editable);
  const bool getter = getterBox_->Checked();
  const bool setter = setterBox_->Checked();
  item.SetName(nameEdit_->Text());
  item.SetStatic(false);
  item.SetDirective(prOverride, false);
  item.SetVisibility(visibility_->GetVisibility());
  item.SetDataName(Trim(typeEdit_->Text()));
  typeEdit_->AddToHistory();
  item.SetIsMulticast(false);
  item.SetDirective(prArray, true);
  item.SetDirective(prDefaultArray, defaultArrayBox_->Checked());
  item.SetArrayStr(Trim(arrayEdit_->Text()));
  item.SetReadSpec(getter ? item.GetReadMethodName() : String());
  item.SetWriteSpec(setter ? item.GetWriteMethodName() : String());
  chosen_.Assign(SelectedTemplate());
  if (auto* links = dynamic_cast<TPascalPropertyEditLinks*>(item.Links())) {
    links->ReadAccess = getter ? rwMethod : rwNone;
    links->WriteAccess = setter ? rwMethod : rwNone;
    links->CreateStateField = false;
    links->ReadBinding = IndexerBindingOf(readBinding_->ItemIndex());
    links->WriteBinding = IndexerBindingOf(writeBinding_->ItemIndex());
    links->ReadMethodVisibility = readVisibility_->GetVisibility();
    links->WriteMethodVisibility = writeVisibility_->GetVisibility();
    links->ConstWriteParam = true;
    links->WriteParamName = LanguagePreferences(TSourceLanguageKind::lanPascal).PropWriteParam();
  }
  if (auto* pascal = dynamic_cast<TPascalIndexerTemplateInfo*>(&item)) {
    pascal->NoTemplate = chosen_.Unassigned();
    pascal->GetterCode = PascalAccessorBody(chosen_.GetterCode);
    pascal->SetterCode = PascalAccessorBody(chosen_.SetterCode);
    pascal->ConstructionCode = chosen_.CtorCode;
    pascal->DestructionCode = chosen_.DtorCode;
    pascal->TemplateText = chosen_.FileName;
  }
  docFrame_->SaveToEntity(item);
  AddComboHistory(kPropArrayHistoryKey, Trim(arrayEdit_->Text()));
  ownerClass_ = nullptr;
}

bool TQorIndexerForm::ResolveDocMacro(const String& name, String& value) {
  return ResolveEntityDocMacro(
      IndexerItem(),
      {.className = ownerClass_ != nullptr ? String(ownerClass_->Name()) : String(),
       .memberName = nameEdit_->Text(),
       .parameters = arrayEdit_->Text(),
       .typeName = typeEdit_->Text(),
       .visibility =
           GetSourceLanguage(DefaultLanguageKind(language_))->GetVisibilityKeyword(visibility_->GetVisibility())},
      name, value);
}

void InitIndexerEditor() { RegisterEntityEditor(TIndexerTemplateEditor::kClass); }

}  // namespace qor
