#include "entityeditors/properties/PropertyEditor.h"

#include <algorithm>
#include <memory>

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/ParamLists.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/dialogs/EntityDialogs.h"
#include "editing/pascal/operations/members/PascalProperties.h"
#include "editing/records/EditInfoItems.h"
#include "entityeditors/controls/CollapsibleGroups.h"
#include "entityeditors/dialogs/ComboHistory.h"
#include "foundation/controls/StdCtrlsEx.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"
#include "tools/doc/DocFrame.h"
#include "wizards/properties/PropertyLinks.h"
#include "wizards/snippets/CodeSnippets.h"

namespace qor {

namespace {

TPreferences& Prefs() { return LanguagePreferences(TSourceLanguageKind::lanPascal); }

String SnippetOf(const TSnippetComboBox& combo) { return combo.SnippetName(); }

void SetSnippet(TSnippetComboBox& combo, const String& name) {
  SetLanguageSnippet(TSourceLanguageKind::lanPascal, combo, name);
}

bool IsIntegerText(const String& text) {
  long long value = 0;
  return TryStrToInt64(Trim(text), value);
}

std::shared_ptr<TIdentifierValidator> PascalValidator() { return PascalLanguage()->GetIdentifierValidator(); }

// The owner's member functions and fields whose type is typeName.
bool SameTypeName(const TMemberItem& member, const String& typeName) {
  return SameText(member.GetDataName(), Trim(typeName));
}

// The signature the access method lists compare: each parameter's modifier
// and type ("const:I;..."), ignoring case; a text that does not parse is
// compared as it is.
String AccessorSignature(StringView text) {
  std::unique_ptr<TParamList> params;
  try {
    params = ParseParamList(text, TSourceLanguageKind::lanPascal);
  } catch (const Exception&) {
    return u"?" + UpperCase(Trim(text));
  }
  String signature;
  for (int i = 0; params != nullptr && i < params->Count(); ++i) {
    const TParam& param = *params->GetParam(i);
    signature += ParamModifierToStr(param.Modifier()) + u":" + UpperCase(param.GetSignature()) + u";";
  }
  return signature;
}

class TPropertyCreationalHost : public IMemberCreationalWizardHost {
 public:
  explicit TPropertyCreationalHost(TQoPropertyEditorForm& form) : form_(form) {}
  String GetDefaultValue() override { return form_.CreationalDefaultValue(); }
  String GetFieldName() override { return form_.CreationalFieldName(); }
  TCodeItemKind GetMemberKind() override { return ckProperty; }
  String GetTypeName() override { return form_.CreationalTypeName(); }

 private:
  TQoPropertyEditorForm& form_;
};

}  // namespace

TBindingKind BindingOfIndex(int index) {
  switch (index) {
    case 1: return bkVirtual;
    case 2: return bkAbstract;
    case 3: return bkOverride;
    default: return bkStatic;
  }
}

int IndexOfBinding(TBindingKind binding) {
  switch (binding) {
    case bkVirtual: return 1;
    case bkAbstract: return 2;
    case bkOverride: return 3;
    default: return 0;
  }
}

// ---- the form ---------------------------------------------------------------------------

TQoPropertyEditorForm::TQoPropertyEditorForm(TComponent* owner) : TEntityDialog(owner) {
  SetName(kPropertyEditorFormName);
  SetCaption(u"Edit property");
  SetBounds(0, 0, 620, 600);
  classifier_ = PascalLanguage()->GetClassifier(clClass);
  BuildControls();
}

TQoPropertyEditorForm::~TQoPropertyEditorForm() = default;

TCheckBox* TQoPropertyEditorForm::MakeBox(TWinControl* parent, StringView name, StringView caption, int left, int top,
                                          int width) {
  auto* box = new TCheckBox(this);
  box->SetName(String(name));
  box->SetCaption(String(caption));
  box->SetBounds(left, top, width, 17);
  box->SetParent(parent);
  return box;
}

TLabel* TQoPropertyEditorForm::MakeLabel(TWinControl* parent, StringView name, StringView caption, int left, int top) {
  auto* label = new TLabel(this);
  label->SetName(String(name));
  label->SetCaption(String(caption));
  label->SetBounds(left, top, 120, 13);
  label->SetParent(parent);
  return label;
}

TGroupBox* TQoPropertyEditorForm::MakeAccessGroup(TWinControl* parent, StringView name, StringView caption, int left,
                                                  int top, bool readGroup) {
  auto* group = new TGroupBox(this);
  group->SetName(String(name));
  group->SetCaption(String(caption));
  group->SetBounds(left, top, 190, 130);
  group->SetParent(parent);
  static constexpr const Char* kReadNames[] = {u"ReadNoneRadio", u"ReadFieldRadio", u"ReadMethodRadio",
                                               u"ReadCustomRadio"};
  static constexpr const Char* kWriteNames[] = {u"WriteNoneRadio", u"WriteFieldRadio", u"WriteMethodRadio",
                                                u"WriteCustomRadio"};
  static constexpr const Char* kReadCaptions[] = {u"None", u"&Field", u"&Method", u"&Custom"};
  static constexpr const Char* kWriteCaptions[] = {u"None", u"Fi&eld", u"Met&hod", u"C&ustom"};
  TRadioButton** radios = readGroup ? readRadios_ : writeRadios_;
  for (int tag = 0; tag < 4; ++tag) {
    auto* radio = new TRadioButton(this);
    radio->SetName(readGroup ? kReadNames[tag] : kWriteNames[tag]);
    radio->SetCaption(readGroup ? kReadCaptions[tag] : kWriteCaptions[tag]);
    radio->SetTag(tag);
    radio->SetBounds(8, 18 + tag * 20, 90, 17);
    radio->SetParent(group);
    radio->OnClick = [this, readGroup](TObject*) {
      if (readGroup)
        ReadAccessChange();
      else
        WriteAccessChange();
    };
    radios[tag] = radio;
  }
  auto* spec = new TQoComboBoxEx(this);
  spec->SetName(readGroup ? u"ReadSpecEdit" : u"WriteSpecEdit");
  spec->SetBounds(8, 100, 174, 21);
  spec->SetParent(group);
  spec->OnDropDown = [this, readGroup](TObject*) {
    if (readGroup)
      FillReadSpecList();
    else
      FillWriteSpecList();
  };
  (readGroup ? readSpecEdit_ : writeSpecEdit_) = spec;
  return group;
}

void TQoPropertyEditorForm::MakeMethodGroup(TWinControl* parent, bool readGroup, int left, int top) {
  auto* group = new TGroupBox(this);
  group->SetName(readGroup ? u"ReadMethodGroup" : u"WriteMethodGroup");
  group->SetCaption(readGroup ? kReadMethodCaption : kWriteMethodCaption);
  group->SetBounds(left, top, 290, readGroup ? 80 : 130);
  group->SetParent(parent);
  auto* binding = new TComboBox(this);
  binding->SetName(readGroup ? u"ReadBindingCombo" : u"WriteBindingCombo");
  binding->SetStyle(TComboBoxStyle::csDropDownList);
  binding->SetHint(u"Method Binding");
  binding->SetBounds(8, 18, 130, 21);
  binding->SetParent(group);
  for (const Char* name : kBindingNames) binding->Items().Add(name);
  binding->SetItemIndex(0);
  binding->OnChange = [this, readGroup](TObject*) { BindingClick(readGroup); };
  auto* vis = new TVisibilityCombo(this);
  vis->SetName(readGroup ? u"ReadVisibilityCombo" : u"WriteVisibilityCombo");
  vis->SetHint(u"Method Visibility");
  vis->SetBounds(146, 18, 136, 21);
  vis->SetParent(group);
  auto* codeLbl = MakeLabel(group, readGroup ? u"ReadCodeLbl" : u"WriteCodeLbl",
                            readGroup ? kReadCodeCaption : kWriteCodeCaption, 8, 44);
  codeLbl->SetHint(u"Access code is only inserted in new access methods");
  auto* snippet = new TSnippetComboBox(this);
  snippet->SetName(readGroup ? u"GetterCombo" : u"SetterCombo");
  snippet->SetBounds(146, 42, 136, 21);
  snippet->SetParent(group);
  codeLbl->SetFocusControl(snippet);
  if (readGroup) {
    readMethodGroup_ = group;
    readBindingCombo_ = binding;
    readVisibilityCombo_ = vis;
    readCodeLbl_ = codeLbl;
    getterCombo_ = snippet;
    return;
  }
  writeMethodGroup_ = group;
  writeBindingCombo_ = binding;
  writeVisibilityCombo_ = vis;
  writeCodeLbl_ = codeLbl;
  setterCombo_ = snippet;
  constParBox_ = MakeBox(group, u"ConstParBox", u"const write param.", 8, 72, 130);
  constParBox_->SetEnabled(false);
  auto* parLabel = MakeLabel(group, u"WriteParLabel", u"&Write param name", 146, 70);
  writeParEdit_ = new TComboBox(this);
  writeParEdit_->SetName(u"WriteParEdit");
  writeParEdit_->SetBounds(146, 86, 136, 21);
  writeParEdit_->SetParent(group);
  parLabel->SetFocusControl(writeParEdit_);
}

void TQoPropertyEditorForm::BuildControls() {
  pages_ = new TPageControl(this);
  pages_->SetName(u"PageControl");
  pages_->SetBounds(0, 0, 620, 560);
  pages_->SetParent(this);
  propertyPage_ = AddPage(*pages_, u"PropertyPage", u"Property");
  docPage_ = AddPage(*pages_, u"DocumentationPage", u"Documentation");
  creationalPage_ = AddPage(*pages_, u"CreationalPage", kCreationalWizardPageCaption);
  pages_->OnChange = [this](TObject*) {
    if (pages_->ActivePage() == creationalPage_) creational_->MarkChanged(false);
  };
  TWinControl* page = propertyPage_;

  nameLabel_ = MakeLabel(page, u"NameLabel", u"&Name", 8, 8);
  nameEdit_ = new TEdit(this);
  nameEdit_->SetName(u"NameEdit");
  nameEdit_->SetBounds(8, 24, 200, 21);
  nameEdit_->SetParent(page);
  nameEdit_->OnChange = [this](TObject*) { NameChange(); };
  nameLabel_->SetFocusControl(nameEdit_);
  auto* typeLabel = MakeLabel(page, u"TypeLabel", u"&Type", 216, 8);
  typeEdit_ = PlaceTypeEdit(*page, *typeLabel, TRect{216, 24, 396, 45}, TSourceLanguageKind::lanPascal);
  typeEdit_->OnSuggestType = [this](String& name) { name = Prefs().ClassPrefix() + nameEdit_->Text(); };
  typeEdit_->OnChange = [this](TObject*) { TypeChange(); };

  arrayBox_ = MakeBox(page, u"ArrayBox", u"&array property", 8, 52);
  arrayBox_->OnClick = [this](TObject*) { ArrayChange(); };
  arrayEdit_ = new TComboBox(this);
  arrayEdit_->SetName(u"ArrayEdit");
  arrayEdit_->SetBounds(8, 70, 388, 21);
  arrayEdit_->SetParent(page);
  arrayEdit_->SetEnabled(false);
  defaultArrayBox_ = MakeBox(page, u"DefaultArrayBox", u"&Default array property", 216, 52, 180);
  defaultArrayBox_->OnClick = [this](TObject*) { DefaultArrayChange(); };

  visibility_ = new TVisibilitySelector(this);
  visibility_->SetName(u"VisibilitySelector");
  visibility_->SetCaption(u"&Visibility");
  visibility_->SetBounds(404, 8, 200, 110);
  visibility_->SetParent(page);
  visibility_->OnClick = [this](TObject*) { VisibilityChange(); };

  readGroup_ = MakeAccessGroup(page, u"ReadAccessGroup", kReadAccessCaption, 8, 98, true);
  writeGroup_ = MakeAccessGroup(page, u"WriteAccessGroup", kWriteAccessCaption, 206, 98, false);

  optionsGroup_ = new TGroupBox(this);
  optionsGroup_->SetName(u"OptionsGroup");
  optionsGroup_->SetCaption(u"&General Options");
  optionsGroup_->SetBounds(8, 234, 596, 130);
  optionsGroup_->SetParent(page);
  TWinControl* options = optionsGroup_;
  indexedBox_ = MakeBox(options, u"IndexedBox", u"&Index property", 8, 18);
  indexedBox_->OnClick = [this](TObject*) { IndexChange(); };
  indexEdit_ = new TEdit(this);
  indexEdit_->SetName(u"IndexEdit");
  indexEdit_->SetBounds(160, 16, 100, 21);
  indexEdit_->SetParent(options);
  TLabel* dispLabel = MakeLabel(options, u"DispIDLabel", u"DispID", 270, 18);
  dispIdEdit_ = new TEdit(this);
  dispIdEdit_->SetName(u"DispIDEdit");
  dispIdEdit_->SetBounds(330, 16, 100, 21);
  dispIdEdit_->SetParent(options);
  dispLabel->SetFocusControl(dispIdEdit_);
  storedBox_ = MakeBox(options, u"StoredBox", u"Sto&red specifier", 8, 42);
  storedBox_->OnClick = [this](TObject*) { StoredChange(); };
  storageEdit_ = new TQoComboBoxEx(this);
  storageEdit_->SetName(u"StorageEdit");
  storageEdit_->SetBounds(160, 40, 270, 21);
  storageEdit_->SetParent(options);
  MakeLabel(options, u"DefaultLabel", u"Default", 8, 68);
  defaultSpecGroup_ = new TComboBox(this);
  defaultSpecGroup_->SetName(u"DefaultSpecGroup");
  defaultSpecGroup_->SetStyle(TComboBoxStyle::csDropDownList);
  defaultSpecGroup_->SetBounds(60, 64, 92, 21);
  defaultSpecGroup_->SetParent(options);
  for (const Char* name : kDefaultSpecNames) defaultSpecGroup_->Items().Add(name);
  defaultSpecGroup_->SetItemIndex(0);
  defaultSpecGroup_->OnChange = [this](TObject*) { DefaultChange(); };
  defaultStrEdit_ = new TComboBox(this);
  defaultStrEdit_->SetName(u"DefaultStrEdit");
  defaultStrEdit_->SetBounds(160, 64, 270, 21);
  defaultStrEdit_->SetParent(options);
  defaultStrEdit_->OnChange = [this](TObject*) { MarkCreationalChanged(); };
  MakeLabel(options, u"ImplementsLabel", u"Implements", 8, 94);
  implementsEdit_ = new TQoComboBoxEx(this);
  implementsEdit_->SetName(u"ImplementsEdit");
  implementsEdit_->SetBounds(160, 90, 270, 21);
  implementsEdit_->SetParent(options);
  overrideBox_ = MakeBox(options, u"OverrideBox", u"Property &Override", 440, 18);
  overrideBox_->OnClick = [this](TObject*) { OverrideChange(); };
  staticBox_ = MakeBox(options, u"StaticBox", u"C&lass Property (Static)", 440, 42);
  staticBox_->OnClick = [this](TObject*) { StaticChange(); };
  multicastBox_ = MakeBox(options, u"MulticastBox", u"Multicast Event", 440, 66);
  multicastBox_->OnClick = [this](TObject*) { MulticastChange(); };

  MakeMethodGroup(page, true, 404, 120);
  MakeMethodGroup(page, false, 8, 370);
  stateFieldGroup_ = new TGroupBox(this);
  stateFieldGroup_->SetName(u"StateFieldGroup");
  stateFieldGroup_->SetCaption(u"Additional State Field");
  stateFieldGroup_->SetBounds(306, 370, 298, 50);
  stateFieldGroup_->SetParent(page);
  stateFieldBox_ =
      MakeBox(stateFieldGroup_, u"StateFieldBox", u"Create and maintain additional &State Field", 8, 20, 280);
  stateFieldBox_->OnClick = [this](TObject*) { StateFieldChange(); };

  docFrame_ = PlaceDocFrame(*docPage_, 610, 530);
  creational_ = new TCreationalWizardFrame(this);
  creational_->SetName(u"CreationalWizard");
  creational_->SetBounds(0, 0, 610, 530);
  creational_->SetParent(creationalPage_);
  creational_->SetHost(std::make_shared<TPropertyCreationalHost>(*this));
  creational_->OnShowPage = [this] { pages_->SetActivePage(creationalPage_); };

  presetsBtn_ = new TButton(this);
  presetsBtn_->SetName(u"PresetsBtn");
  presetsBtn_->SetCaption(u"&Presets");
  presetsBtn_->SetBounds(8, 568, 75, 25);
  presetsBtn_->SetParent(this);
  presetsBtn_->OnClick = [this](TObject*) { ShowPresets(); };
  PlaceOkCancelButtons(448, 568, okBtn_, cancelBtn_);

  if (TCodeSnippetStore* store = LanguageSnippets(TSourceLanguageKind::lanPascal)) {
    store->AttachCombo(kPropertyGetterSnippets, *getterCombo_);
    store->AttachCombo(kPropertySetterSnippets, *setterCombo_);
  }
  MakeCollapsible(*optionsGroup_);
}

TPropertyItem* TQoPropertyEditorForm::PropertyItem() const { return dynamic_cast<TPropertyItem*>(Item()); }

// ---- small helpers -------------------------------------------------------------------------

void TQoPropertyEditorForm::EnableEdit(TControl& control, bool enabled) { SetControlEnabled(control, enabled); }

void TQoPropertyEditorForm::SetGroupEnabled(TGroupBox& group, bool enabled) {
  group.SetEnabled(enabled);
  for (int i = 0; i < group.ControlCount(); ++i) group.Controls(i)->SetEnabled(enabled);
}

void TQoPropertyEditorForm::MarkCreationalChanged() { creational_->MarkChanged(true); }

TRWAccessEx TQoPropertyEditorForm::GroupAccess(TRadioButton* const (&radios)[4]) const {
  for (TRadioButton* radio : radios)
    if (radio->Checked()) return static_cast<TRWAccessEx>(radio->Tag());
  return rwNone;
}

TRWAccessEx TQoPropertyEditorForm::ReadAccess() const { return GroupAccess(readRadios_); }
TRWAccessEx TQoPropertyEditorForm::WriteAccess() const { return GroupAccess(writeRadios_); }

void TQoPropertyEditorForm::SetReadAccess(TRWAccessEx access) {
  for (TRadioButton* radio : readRadios_)
    if (radio->Tag() == access) radio->SetChecked(true);
}

void TQoPropertyEditorForm::SetWriteAccess(TRWAccessEx access) {
  for (TRadioButton* radio : writeRadios_)
    if (radio->Tag() == access) radio->SetChecked(true);
}

bool TQoPropertyEditorForm::StateFieldExists() const {
  return stateFieldBox_->Checked() || ReadAccess() == rwField || WriteAccess() == rwField;
}

bool SnippetUsesStateField(TSourceLanguageKind language, StringView snippetType, const String& snippetName) {
  if (snippetName.empty()) return false;
  TCodeSnippetStores* stores = CodeSnippetStores();
  TCodeSnippetStore* store = stores != nullptr ? stores->ExistingStore(static_cast<std::uint8_t>(language)) : nullptr;
  const TCodeSnippet* snippet = store != nullptr ? store->FindSnippet(snippetType, snippetName) : nullptr;
  if (snippet == nullptr) return false;
  return LowerCase(snippet->Code()).find(kFieldNameMacro) != String::npos;
}

bool TQoPropertyEditorForm::SnippetRefersToField(StringView snippetType, const String& snippetName) {
  return SnippetUsesStateField(TSourceLanguageKind::lanPascal, snippetType, snippetName);
}

String TQoPropertyEditorForm::ReadMethodName() const {
  return (multicastBox_->Checked() ? Prefs().MulticastAddPrefix() : Prefs().ReadMethodPrefix()) + nameEdit_->Text();
}

String TQoPropertyEditorForm::WriteMethodName() const {
  return (multicastBox_->Checked() ? Prefs().MulticastRemovePrefix() : Prefs().WriteMethodPrefix()) + nameEdit_->Text();
}

String TQoPropertyEditorForm::StateFieldName() const { return Prefs().StateFieldName(nameEdit_->Text()); }

bool TQoPropertyEditorForm::FieldAccessAllowed(bool readGroup) const {
  return !isInterface_ && (readGroup ? readGroup_ : writeGroup_)->Enabled() && !arrayBox_->Checked();
}

TVisibility TQoPropertyEditorForm::ProtectedOrLess() const {
  const TVisibility property = visibility_->GetVisibility();
  return property < scProtected ? property : scProtected;
}

// ---- the rules -------------------------------------------------------------------------------

void TQoPropertyEditorForm::FieldRadioRule(bool readGroup) {
  (readGroup ? readRadios_ : writeRadios_)[rwField]->SetEnabled(FieldAccessAllowed(readGroup));
}

void TQoPropertyEditorForm::IndexRule() {
  const TRWAccessEx read = ReadAccess();
  const TRWAccessEx write = WriteAccess();
  const bool enabled = read != rwField && write != rwField &&
                       (read != rwNone || write != rwNone || overrideBox_->Checked()) && editMode_ != 1 &&
                       !isInterface_;
  indexedBox_->SetEnabled(enabled);
  if (!enabled) indexedBox_->SetChecked(false);
}

void TQoPropertyEditorForm::IndexChange() {
  const bool enabled = indexedBox_->Checked();
  EnableEdit(*indexEdit_, enabled);
  if (enabled) {
    if (indexEdit_->Text().empty()) indexEdit_->SetText(itemIndexStr_.empty() ? String(u"0") : itemIndexStr_);
  } else {
    indexEdit_->SetText(String());
  }
  StateFieldRule();
}

void TQoPropertyEditorForm::DefaultRule() {
  const TDataType type = typeEdit_->GetDataType();
  const bool ordinal = (type >= TDataType::dtInteger && type <= TDataType::dtLongBool) || type == TDataType::dtChar ||
                       type == TDataType::dtAnsiChar || type == TDataType::dtWideChar || type == TDataType::dtUser;
  const bool enabled = !arrayBox_->Checked() && !isInterface_ && ordinal;
  EnableEdit(*defaultSpecGroup_, enabled);
  if (!enabled && defaultSpecGroup_->ItemIndex() != 0) {
    defaultSpecGroup_->SetItemIndex(0);
    DefaultChange();
  }
}

void TQoPropertyEditorForm::DefaultChange() {
  const bool enabled = defaultSpecGroup_->ItemIndex() == 1;
  EnableEdit(*defaultStrEdit_, enabled);
  if (enabled) {
    if (defaultStrEdit_->Text().empty())
      defaultStrEdit_->SetText(itemDefaultStr_.empty() ? String(u"1") : itemDefaultStr_);
  } else {
    defaultStrEdit_->SetText(String());
  }
  MarkCreationalChanged();
}

void TQoPropertyEditorForm::StoredRule() {
  const bool enabled = !isInterface_ && !arrayBox_->Checked() && !staticBox_->Checked();
  storedBox_->SetEnabled(enabled);
  if (!enabled) storedBox_->SetChecked(false);
}

void TQoPropertyEditorForm::StoredChange() {
  const bool enabled = storedBox_->Checked();
  EnableEdit(*storageEdit_, enabled);
  storageEdit_->SetText(enabled ? (itemStorageStr_.empty() ? String(u"False") : itemStorageStr_) : String());
}

void TQoPropertyEditorForm::VisibilityChange() {
  const bool enabled = visibility_->GetVisibility() == scAutomated || isInterface_;
  EnableEdit(*dispIdEdit_, enabled);
  if (!enabled) dispIdEdit_->SetText(String());
}

void TQoPropertyEditorForm::StateFieldRule() {
  const TRWAccessEx read = ReadAccess();
  const TRWAccessEx write = WriteAccess();
  const bool enabled = !isInterface_ && read != rwField && write != rwField && !(read == rwNone && write == rwNone) &&
                       !arrayBox_->Checked() && !indexedBox_->Checked();
  stateFieldBox_->SetEnabled(enabled);
  if (!enabled) stateFieldBox_->SetChecked(false);
  GetterRule();
  SetterRule();
}

void TQoPropertyEditorForm::GetterRule() {
  const bool enabled = ReadAccess() == rwMethod && !multicastBox_->Checked() && editMode_ != 1;
  EnableEdit(*getterCombo_, enabled);
  if (editMode_ == 1) return;
  if (!enabled || (!StateFieldExists() && SnippetRefersToField(kPropertyGetterSnippets, SnippetOf(*getterCombo_))))
    SetSnippet(*getterCombo_, String());
}

void TQoPropertyEditorForm::SetterRule() {
  const bool enabled = WriteAccess() == rwMethod && !multicastBox_->Checked();
  EnableEdit(*setterCombo_, enabled);
  if (!enabled || (!StateFieldExists() && SnippetRefersToField(kPropertySetterSnippets, SnippetOf(*setterCombo_))))
    SetSnippet(*setterCombo_, String());
}

void TQoPropertyEditorForm::ReadBindingRule() {
  const bool enabled =
      ReadAccess() == rwMethod && !staticBox_->Checked() && classifier_->GetBindingKinds().Contains(bkVirtual);
  EnableEdit(*readBindingCombo_, enabled);
  if (!enabled) readBindingCombo_->SetItemIndex(0);
}

void TQoPropertyEditorForm::WriteBindingRule() {
  const bool enabled =
      WriteAccess() == rwMethod && !staticBox_->Checked() && classifier_->GetBindingKinds().Contains(bkVirtual);
  EnableEdit(*writeBindingCombo_, enabled);
  if (!enabled) writeBindingCombo_->SetItemIndex(0);
}

void TQoPropertyEditorForm::ReadVisibilityRule() {
  EnableEdit(*readVisibilityCombo_, ReadAccess() == rwMethod && classifier_->HasVisibilitySections() &&
                                        !multicastBox_->Checked() && !readMethodExists_);
}

void TQoPropertyEditorForm::WriteVisibilityRule() {
  EnableEdit(*writeVisibilityCombo_, WriteAccess() == rwMethod && classifier_->HasVisibilitySections() &&
                                         !multicastBox_->Checked() && !writeMethodExists_);
}

void TQoPropertyEditorForm::ConstParRule() {
  const bool enabled = WriteAccess() == rwMethod;
  constParBox_->SetEnabled(enabled);
  constParBox_->SetChecked(enabled && Prefs().PropConstWriteParam());
}

void TQoPropertyEditorForm::WriteParRule() {
  const bool enabled = WriteAccess() == rwMethod;
  EnableEdit(*writeParEdit_, enabled);
  if (!enabled) {
    writeParEdit_->SetText(String());
  } else if (writeParEdit_->Text().empty()) {
    writeParEdit_->SetText(linksWriteParam_.empty() ? Prefs().PropWriteParam() : linksWriteParam_);
  }
}

void TQoPropertyEditorForm::DefaultSnippets() {
  if (editMode_ == 1) return;
  const bool noField = !StateFieldExists();
  if (!readMethodExists_ && getterCombo_->Enabled() && SnippetOf(*getterCombo_).empty()) {
    const String name = Prefs().PropReadSnippet();
    SetSnippet(*getterCombo_, noField && SnippetRefersToField(kPropertyGetterSnippets, name) ? String() : name);
  }
  if (!writeMethodExists_ && setterCombo_->Enabled() && SnippetOf(*setterCombo_).empty()) {
    const String name = Prefs().PropWriteSnippet();
    SetSnippet(*setterCombo_, noField && SnippetRefersToField(kPropertySetterSnippets, name) ? String() : name);
  }
}

void TQoPropertyEditorForm::SuggestSpecifiers() {
  const auto suggest = [this](TRWAccessEx access, TQoComboBoxEx& edit, const String& methodName) {
    switch (access) {
      case rwNone: edit.SetText(String()); break;
      case rwField: edit.SetText(StateFieldName()); break;
      case rwMethod: edit.SetText(methodName); break;
      default: break;
    }
  };
  suggest(ReadAccess(), *readSpecEdit_, ReadMethodName());
  suggest(WriteAccess(), *writeSpecEdit_, WriteMethodName());
}

// ---- the handlers ------------------------------------------------------------------------------

void TQoPropertyEditorForm::ReadAccessChange() {
  IndexRule();
  StateFieldRule();
  SuggestSpecifiers();
  GetterRule();
  SetterRule();
  const bool custom = ReadAccess() == rwCustom;
  EnableEdit(*readSpecEdit_, custom && readGroup_->Enabled());
  if (custom && readSpecEdit_->Text().empty())
    readSpecEdit_->SetText(itemReadSpec_.empty() ? ReadMethodName() : itemReadSpec_);
  ReadBindingRule();
  ReadVisibilityRule();
  DefaultSnippets();
  MarkCreationalChanged();
}

void TQoPropertyEditorForm::WriteAccessChange() {
  IndexRule();
  StateFieldRule();
  SuggestSpecifiers();
  GetterRule();
  SetterRule();
  const bool custom = WriteAccess() == rwCustom;
  EnableEdit(*writeSpecEdit_, custom);
  if (custom && writeSpecEdit_->Text().empty())
    writeSpecEdit_->SetText(itemWriteSpec_.empty() ? WriteMethodName() : itemWriteSpec_);
  WriteBindingRule();
  WriteVisibilityRule();
  DefaultSnippets();
  ConstParRule();
  WriteParRule();
  MarkCreationalChanged();
}

void TQoPropertyEditorForm::ArrayChange() {
  if (PropertyItem() == nullptr) return;
  if (arrayBox_->Checked()) {
    if (arrayEdit_->Text().empty())
      arrayEdit_->SetText(itemArrayStr_.empty() ? String(kDefaultArrayParams) : itemArrayStr_);
    multicastBox_->SetChecked(false);
    overrideBox_->SetChecked(false);
    stateFieldBox_->SetChecked(false);
    if (ReadAccess() == rwField) SetReadAccess(rwMethod);
    if (WriteAccess() == rwField) SetWriteAccess(rwMethod);
  } else {
    arrayEdit_->SetText(String());
    defaultArrayBox_->SetChecked(false);
  }
  EnableEdit(*arrayEdit_, arrayBox_->Checked());
  FieldRadioRule(true);
  FieldRadioRule(false);
  StoredRule();
  DefaultRule();
  StateFieldRule();
}

void TQoPropertyEditorForm::DefaultArrayChange() {
  if (!defaultArrayBox_->Checked()) return;
  if (arrayBox_->Checked())
    ArrayChange();
  else
    arrayBox_->SetChecked(true);
}

void TQoPropertyEditorForm::OverrideChange() {
  if (!Loading() && overrideBox_->Checked()) {
    SetReadAccess(rwNone);
    SetWriteAccess(rwNone);
    stateFieldBox_->SetChecked(false);
    arrayBox_->SetChecked(false);
  }
  IndexRule();
  FieldRadioRule(true);
  FieldRadioRule(false);
}

void TQoPropertyEditorForm::MulticastChange() {
  const bool on = multicastBox_->Checked();
  readGroup_->SetCaption(on ? kAddAccessCaption : kReadAccessCaption);
  writeGroup_->SetCaption(on ? kRemoveAccessCaption : kWriteAccessCaption);
  readMethodGroup_->SetCaption(on ? kAddMethodGroupCaption : kReadMethodCaption);
  writeMethodGroup_->SetCaption(on ? kRemoveMethodGroupCaption : kWriteMethodCaption);
  if (on) {
    typeEdit_->SetText(kMulticastTypeName);
    arrayBox_->SetChecked(false);
  }
  SuggestSpecifiers();
  StateFieldRule();
  WriteParRule();
  ReadVisibilityRule();
  WriteVisibilityRule();
}

void TQoPropertyEditorForm::StaticChange() {
  ReadBindingRule();
  WriteBindingRule();
  StoredRule();
}

void TQoPropertyEditorForm::StateFieldChange() {
  GetterRule();
  SetterRule();
  DefaultSnippets();
  MarkCreationalChanged();
}

void TQoPropertyEditorForm::TypeChange() {
  ConstParRule();
  DefaultRule();
  MarkCreationalChanged();
}

void TQoPropertyEditorForm::NameChange() {
  SuggestSpecifiers();
  GetterRule();
  SetterRule();
  MarkCreationalChanged();
}

void TQoPropertyEditorForm::BindingClick(bool readSide) {
  TComboBox& binding = readSide ? *readBindingCombo_ : *writeBindingCombo_;
  TVisibilityCombo& vis = readSide ? *readVisibilityCombo_ : *writeVisibilityCombo_;
  if (binding.ItemIndex() <= 0) return;
  const TVisibility current = vis.GetVisibility();
  if (current == scStrictPrivate || current == scPrivate) vis.SetVisibility(ProtectedOrLess());
}

void TQoPropertyEditorForm::SetEditMode(int mode) {
  if (mode == editMode_) return;
  editMode_ = mode;
  const String owner = ownerClass_ != nullptr ? String(ownerClass_->Name()) : String();
  SetCaption(Format(mode == 1 ? kExtractPropertyCaption : kEditPropertyCaption, {owner}));
  SetGroupEnabled(*readGroup_, mode == 0);
  FieldRadioRule(true);
  ReadAccessChange();
}

// ---- the lists ------------------------------------------------------------------------------------

String TQoPropertyEditorForm::ReadParamsText() const {
  String params = Trim(arrayBox_->Checked() ? arrayEdit_->Text() : String());
  if (indexedBox_->Checked()) params += (params.empty() ? u"" : u"; ") + String(u"Index: Integer");
  return params;
}

String TQoPropertyEditorForm::WriteParamsText() const {
  String params = ReadParamsText();
  params += (params.empty() ? u"" : u"; ") + String(u"Value: ") + Trim(typeEdit_->Text());
  return params;
}

void TQoPropertyEditorForm::FillReadSpecList() {
  if (multicastBox_->Checked()) {
    FillWriteSpecList();
    readSpecEdit_->Items().Assign(writeSpecEdit_->Items());
    return;
  }
  TStringList& items = readSpecEdit_->Items();
  items.Clear();
  if (ownerClass_ == nullptr) return;
  const bool fields = !arrayBox_->Checked() && !indexedBox_->Checked();
  const String wanted = AccessorSignature(ReadParamsText());
  for (int i = 0; i < ownerClass_->GetChildCount(); ++i) {
    const auto* member = dynamic_cast<const TMemberItem*>(ownerClass_->GetChild(i));
    if (member == nullptr || !SameTypeName(*member, typeEdit_->Text())) continue;
    if (member->Kind() == ckField && fields) {
      items.Add(String(member->Name()));
    } else if (const auto* method = dynamic_cast<const TMethodItem*>(member);
               method != nullptr && member->Kind() == ckMethod && method->MethodKind() == mkFunction &&
               AccessorSignature(method->Parameters()) == wanted) {
      items.Add(String(member->Name()));
    }
  }
}

void TQoPropertyEditorForm::FillWriteSpecList() {
  TStringList& items = writeSpecEdit_->Items();
  items.Clear();
  if (ownerClass_ == nullptr) return;
  const bool fields = !arrayBox_->Checked() && !indexedBox_->Checked();
  const String wanted = AccessorSignature(WriteParamsText());
  for (int i = 0; i < ownerClass_->GetChildCount(); ++i) {
    const auto* member = dynamic_cast<const TMemberItem*>(ownerClass_->GetChild(i));
    if (member == nullptr) continue;
    if (member->Kind() == ckField && fields && SameTypeName(*member, typeEdit_->Text())) {
      items.Add(String(member->Name()));
    } else if (const auto* method = dynamic_cast<const TMethodItem*>(member);
               method != nullptr && member->Kind() == ckMethod && method->MethodKind() == mkProcedure &&
               AccessorSignature(method->Parameters()) == wanted) {
      items.Add(String(member->Name()));
    }
  }
}

void TQoPropertyEditorForm::FillStorageList() {
  TStringList& items = storageEdit_->Items();
  items.Clear();
  if (ownerClass_ == nullptr) return;
  for (int i = 0; i < ownerClass_->GetChildCount(); ++i) {
    const auto* member = dynamic_cast<const TMemberItem*>(ownerClass_->GetChild(i));
    if (member == nullptr) continue;
    if (DataTypeOf(TSourceLanguageKind::lanPascal, member->GetDataName()) != TDataType::dtBoolean) continue;
    const auto* method = dynamic_cast<const TMethodItem*>(member);
    if (member->Kind() != ckMethod || (method != nullptr && method->MethodKind() == mkFunction))
      items.Add(String(member->Name()));
  }
}

// ---- loading ----------------------------------------------------------------------------------------

void TQoPropertyEditorForm::LoadFromItem(TEditable& editable) {
  TPropertyItem& item = CastEditable<TPropertyItem>(editable);
  // 1. The owner and the caption.
  ownerClass_ = dynamic_cast<TClassItem*>(item.GetOwnerItem());
  editMode_ = 0;
  LoadComboHistory(*arrayEdit_, kPropArrayHistoryKey);
  LoadComboHistory(*defaultStrEdit_, kPropDefaultSpecHistoryKey);
  LoadComboHistory(*writeParEdit_, kPropWriteParamHistoryKey);
  const String ownerName = ownerClass_ != nullptr ? String(ownerClass_->Name()) : String();
  SetCaption(Format(kEditPropertyCaption, {ownerName}));
  SetGroupEnabled(*readGroup_, true);
  // 2. The classifier and the language (an item without owner counts as
  // one of a class).
  classifier_ = PascalLanguage()->GetClassifier(ownerClass_ != nullptr ? ownerClass_->ClassKind() : clClass);
  if (!classifier_) classifier_ = PascalLanguage()->GetClassifier(clClass);
  isInterface_ = ownerClass_ != nullptr &&
                 (ownerClass_->ClassKind() == clInterface || ownerClass_->ClassKind() == clDispInterface);
  typeEdit_->InvalidateTypeNames();
  visibility_->SetLanguage(PascalLanguage());
  visibility_->RebuildItems();
  readVisibilityCombo_->SetLanguage(PascalLanguage());
  writeVisibilityCombo_->SetLanguage(PascalLanguage());
  // 3. The access methods there are.
  readMethodExists_ = ownerClass_ != nullptr && ownerClass_->FindChild(item.GetReadMethodName()) != nullptr;
  writeMethodExists_ = ownerClass_ != nullptr && ownerClass_->FindChild(item.GetWriteMethodName()) != nullptr;
  readCodeLbl_->SetCaption(readMethodExists_ ? kReplaceReadCodeCaption : kReadCodeCaption);
  writeCodeLbl_->SetCaption(writeMethodExists_ ? kReplaceWriteCodeCaption : kWriteCodeCaption);
  // 4. The interfaces the module knows.
  implementsEdit_->Items().Clear();
  if (const TModuleItem* module = item.GetModule()) {
    for (int i = 0; i < module->GetChildCount(); ++i) {
      const auto* cls = dynamic_cast<const TClassItem*>(module->GetChild(i));
      if (cls != nullptr && cls->IsInterface()) implementsEdit_->Items().Add(String(cls->Name()));
    }
  }
  // 5. The fields of the item.
  itemIndexStr_ = Trim(item.IndexStr());
  itemDefaultStr_ = item.DefaultStr();
  itemStorageStr_ = item.StorageStr();
  itemArrayStr_ = Trim(item.ArrayStr());
  itemReadSpec_ = item.ReadSpec();
  itemWriteSpec_ = item.WriteSpec();
  const auto* pascal = AsPascalClassifier(classifier_.get());
  // The access kinds first: the specifiers are derived from the name.
  for (TRadioButton* radio : readRadios_) radio->SetChecked(false);
  for (TRadioButton* radio : writeRadios_) radio->SetChecked(false);
  nameEdit_->SetText(String(item.Name()));
  staticBox_->SetEnabled(pascal == nullptr || pascal->SupportsClassVars());
  staticBox_->SetChecked(item.IsStaticProperty() && staticBox_->Enabled());
  overrideBox_->SetChecked(item.HasPropertyDirective(prOverride));
  multicastBox_->SetChecked(item.IsMulticast());
  MulticastChange();
  typeEdit_->SetText(item.GetDataName());
  const TVisibilities allowed = classifier_->GetVisibilities();
  visibility_->SetEnabledVisibilities(allowed);
  readVisibilityCombo_->SetEnabledVisibilities(allowed);
  writeVisibilityCombo_->SetEnabledVisibilities(allowed);
  readVisibilityCombo_->RebuildItems();
  writeVisibilityCombo_->RebuildItems();
  visibility_->SetVisibility(item.Visibility());
  readSpecEdit_->SetText(item.ReadSpec());
  writeSpecEdit_->SetText(item.WriteSpec());
  arrayEdit_->SetText(itemArrayStr_);
  arrayBox_->SetChecked(item.HasPropertyDirective(prArray));
  defaultArrayBox_->SetChecked(item.HasPropertyDirective(prDefaultArray));
  indexEdit_->SetText(itemIndexStr_);
  indexedBox_->SetChecked(item.HasPropertyDirective(prIndex));
  storedBox_->SetChecked(item.HasPropertyDirective(prStored));
  storageEdit_->SetText(itemStorageStr_);
  defaultSpecGroup_->SetItemIndex(static_cast<int>(item.DefaultSpec()));
  defaultStrEdit_->SetText(itemDefaultStr_);
  implementsEdit_->SetText(item.ImplementsStr());
  EnableEdit(*implementsEdit_, classifier_->SupportsInterfaces() && !IsDotNetMode(DelphiLanguageMode()));
  dispIdEdit_->SetText(item.DispID());
  // 6. The links.
  editLinks_ = dynamic_cast<TPascalPropertyEditLinks*>(item.Links());
  links_ = editLinks_ == nullptr ? dynamic_cast<TPascalPropertyLinks*>(item.GetPropertyLinks()) : nullptr;
  TRWAccessEx read = rwNone;
  TRWAccessEx write = rwNone;
  bool stateField = false;
  bool constParam = false;
  linksWriteParam_.clear();
  if (editLinks_ != nullptr) {
    read = editLinks_->ReadAccess;
    write = editLinks_->WriteAccess;
    stateField = editLinks_->CreateStateField;
    constParam = editLinks_->ConstWriteParam;
    linksWriteParam_ = editLinks_->WriteParamName;
  } else if (links_ != nullptr) {
    read = links_->ReadKind;
    write = links_->WriteKind;
    stateField = links_->HasBackingField;
    constParam = links_->Flag;
    linksWriteParam_ = links_->WriteParamName;
  }
  SetReadAccess(read);
  SetWriteAccess(write);
  stateFieldBox_->SetChecked(stateField);
  writeParEdit_->SetText(linksWriteParam_);
  if (editLinks_ != nullptr) {
    readBindingCombo_->SetItemIndex(IndexOfBinding(editLinks_->ReadBinding));
    writeBindingCombo_->SetItemIndex(IndexOfBinding(editLinks_->WriteBinding));
    readVisibilityCombo_->SetVisibility(editLinks_->ReadMethodVisibility);
    writeVisibilityCombo_->SetVisibility(editLinks_->WriteMethodVisibility);
    SetSnippet(*getterCombo_, readMethodExists_ ? String() : editLinks_->GetterSnippet);
    SetSnippet(*setterCombo_, writeMethodExists_ ? String() : editLinks_->SetterSnippet);
  } else {
    readBindingCombo_->SetItemIndex(0);
    writeBindingCombo_->SetItemIndex(0);
    readVisibilityCombo_->SetVisibility(Prefs().AccessVisibility());
    writeVisibilityCombo_->SetVisibility(Prefs().AccessVisibility());
    SetSnippet(*getterCombo_, String());
    SetSnippet(*setterCombo_, String());
  }
  // 7. The rules, in their order.
  ReadAccessChange();
  WriteAccessChange();
  ConstParRule();
  WriteParRule();
  StateFieldRule();
  VisibilityChange();
  FieldRadioRule(true);
  FieldRadioRule(false);
  IndexRule();
  StoredRule();
  StoredChange();
  DefaultRule();
  DefaultChange();
  IndexChange();
  ArrayChange();
  OverrideChange();
  // 8. Override and multicast where the classifier has them; the const
  // parameter as the links say.
  overrideBox_->SetEnabled(pascal != nullptr && pascal->SupportsPropertyOverride() && editMode_ != 1);
  if (!overrideBox_->Enabled()) overrideBox_->SetChecked(false);
  multicastBox_->SetEnabled((pascal == nullptr || pascal->SupportsEvents()) && editMode_ != 1);
  if (!multicastBox_->Enabled()) multicastBox_->SetChecked(false);
  if (constParBox_->Enabled()) constParBox_->SetChecked(constParam);
  // 9. Documentation, the duplicate default name's mark and the creational
  // page (only a property being added has creational data; none is handed
  // over here).
  docFrame_->LoadFromEntity(item);
  MarkDefaultNameLabel(item.GetOwnerItem(), &item, *nameLabel_);
  creational_->SetData(nullptr);
  creationalPage_->SetTabVisible(creational_->IsApplicable());
  creational_->MarkChanged(false);
  // 10. The storage list.
  FillStorageList();
  pages_->SetActivePage(propertyPage_);
}

// ---- OK -------------------------------------------------------------------------------------------

void TQoPropertyEditorForm::ConfirmOrAbort(const String& text, TMsgDlgType type) {
  if (AskUser(text, type, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) != mrOk) Abort();
}

void TQoPropertyEditorForm::ValidateEntries() {
  TPropertyItem& item = *PropertyItem();
  // 1. The blanks go; the cleaned name runs the name change.
  writeParEdit_->SetText(WithoutBlanks(writeParEdit_->Text()));
  storageEdit_->SetText(WithoutBlanks(storageEdit_->Text()));
  const String name = WithoutBlanks(nameEdit_->Text());
  if (name != nameEdit_->Text()) nameEdit_->SetText(name);
  // 2. The array part, then the item's own name rules.
  item.SetDirective(prArray, arrayBox_->Checked());
  item.SetDirective(prDefaultArray, defaultArrayBox_->Checked());
  item.SetArrayStr(Trim(arrayEdit_->Text()));
  item.ValidateName(String(item.Name()), name);
  const std::shared_ptr<TIdentifierValidator> rules = PascalValidator();
  const TIdentifierValidator& validator = *rules;
  const TRWAccessEx read = ReadAccess();
  const TRWAccessEx write = WriteAccess();
  const bool overriding = overrideBox_->Checked();
  // 3. - 6.
  if (write == rwMethod && !validator.IsValidIdentifier(writeParEdit_->Text()))
    throw EQoToolsException(Format(kInvalidWriteParam, {writeParEdit_->Text()}));
  if (indexedBox_->Checked() && !validator.IsValidDottedName(Trim(indexEdit_->Text())) &&
      !IsIntegerText(indexEdit_->Text()))
    throw EQoToolsException(Format(kInvalidIndexSpec, {indexEdit_->Text()}));
  if (storedBox_->Checked() && !validator.IsValidDottedName(storageEdit_->Text()))
    throw EQoToolsException(Format(kInvalidStorageSpec, {storageEdit_->Text()}));
  if (defaultSpecGroup_->ItemIndex() == 1 && IsBlankText(defaultStrEdit_->Text()))
    throw EQoToolsException(kUndefinedDefaultSpec);
  // 7. - 9.
  if (read == rwNone && write == rwNone && !overriding) throw EQoToolsException(kNoReadOrWriteSpec);
  if (multicastBox_->Checked() && !overriding && (read == rwNone || write == rwNone))
    throw EQoToolsException(kMulticastNeedsAddRemove);
  const TDataType type = DataTypeOf(TSourceLanguageKind::lanPascal, Trim(typeEdit_->Text()));
  if (type == TDataType::dtVoid && !overriding) throw EQoToolsException(kVoidProperty);
  // 10. - 11.
  const TVisibility visibility = visibility_->GetVisibility();
  if (visibility == scPublished) CheckPublishable(false, type);
  if (visibility == scAutomated) CheckAutomatable(type);
  creational_->Validate();
  // 12. Code that replaces the body of an existing access method.
  const bool replaceRead = readMethodExists_ && !SnippetOf(*getterCombo_).empty();
  const bool replaceWrite = writeMethodExists_ && !SnippetOf(*setterCombo_).empty();
  if (replaceRead || replaceWrite) {
    const String what = replaceRead && replaceWrite ? String(u"Read Code and Write Code")
                        : replaceRead               ? String(u"Read Code")
                                                    : String(u"Write Code");
    ConfirmOrAbort(String(kExistingPropertyCode) + what + kReplacedBySnippets, TMsgDlgType::mtConfirmation);
  }
  // 13. Code that uses a state field that is not made.
  if (!StateFieldExists() && (SnippetRefersToField(kPropertyGetterSnippets, SnippetOf(*getterCombo_)) ||
                              SnippetRefersToField(kPropertySetterSnippets, SnippetOf(*setterCombo_))))
    ConfirmOrAbort(kRefersToStateField, TMsgDlgType::mtWarning);
  // 14. An abstract read method cannot take the extracted code.
  if (editMode_ == 1 && ReadBinding() == bkAbstract) ConfirmOrAbort(kAbstractExtracted, TMsgDlgType::mtWarning);
  // 15. Access methods more visible than the property.
  TVisibility highest = visibility;
  if (readVisibilityCombo_->Enabled() && readVisibilityCombo_->GetVisibility() > highest)
    highest = readVisibilityCombo_->GetVisibility();
  if (writeVisibilityCombo_->Enabled() && writeVisibilityCombo_->GetVisibility() > highest)
    highest = writeVisibilityCombo_->GetVisibility();
  if (highest > visibility)
    ConfirmOrAbort(Format(kAccessMoreVisible, {VisibilityKeyword(highest), VisibilityKeyword(visibility)}),
                   TMsgDlgType::mtWarning);
}

void TQoPropertyEditorForm::SaveToItem(TEditable& editable) {
  TPropertyItem& item = CastEditable<TPropertyItem>(editable);
  item.SetName(nameEdit_->Text());
  item.SetStatic(staticBox_->Checked());
  item.SetDirective(prOverride, overrideBox_->Checked());
  item.SetVisibility(visibility_->GetVisibility());
  item.SetDataName(Trim(typeEdit_->Text()));
  typeEdit_->AddToHistory();
  item.SetIsMulticast(multicastBox_->Checked());
  item.SetReadSpec(Trim(readSpecEdit_->Text()));
  item.SetWriteSpec(Trim(writeSpecEdit_->Text()));
  item.SetDirective(prArray, arrayBox_->Checked());
  item.SetDirective(prDefaultArray, defaultArrayBox_->Checked());
  item.SetArrayStr(Trim(arrayEdit_->Text()));
  item.SetDirective(prIndex, indexedBox_->Checked());
  item.SetIndexStr(Trim(indexEdit_->Text()));
  item.SetDirective(prStored, storedBox_->Checked());
  item.SetStorageStr(storageEdit_->Text());
  item.SetDefaultSpec(static_cast<TDefaultSpecifier>(std::max(0, defaultSpecGroup_->ItemIndex())));
  item.SetDefaultStr(defaultStrEdit_->Text());
  item.SetImplementsStr(Trim(implementsEdit_->Text()));
  item.SetDispID(dispIdEdit_->Text());
  docFrame_->SaveToEntity(item);
  if (editLinks_ != nullptr) {
    editLinks_->ReadAccess = ReadAccess();
    editLinks_->WriteAccess = WriteAccess();
    editLinks_->CreateStateField = stateFieldBox_->Checked();
    editLinks_->ConstWriteParam = constParBox_->Checked();
    editLinks_->WriteParamName = writeParEdit_->Text();
    editLinks_->ReadBinding = ReadBinding();
    editLinks_->WriteBinding = WriteBinding();
    editLinks_->ReadMethodVisibility = readVisibilityCombo_->GetVisibility();
    editLinks_->WriteMethodVisibility = writeVisibilityCombo_->GetVisibility();
    editLinks_->GetterSnippet = SnippetOf(*getterCombo_);
    editLinks_->SetterSnippet = SnippetOf(*setterCombo_);
  } else if (links_ != nullptr) {
    links_->ReadKind = ReadAccess();
    links_->WriteKind = WriteAccess();
    links_->HasBackingField = stateFieldBox_->Checked();
    links_->Flag = constParBox_->Checked();
    links_->WriteParamName = writeParEdit_->Text();
  }
  creational_->Store();
  AddComboHistory(kPropArrayHistoryKey, Trim(arrayEdit_->Text()));
  AddComboHistory(kPropDefaultSpecHistoryKey, defaultStrEdit_->Text());
  AddComboHistory(kPropWriteParamHistoryKey, writeParEdit_->Text());
  ownerClass_ = nullptr;
  editLinks_ = nullptr;
  links_ = nullptr;
}

// ---- form state, the creational host, documentation ----------------------------------------------

void TQoPropertyEditorForm::ApplyCustomState(const TStrings& state) {
  if (!CustomStateFlag(state, kShowOptionsStateKey) && optionsGroup_->Visible()) ToggleGroup(*optionsGroup_);
}

void TQoPropertyEditorForm::CollectCustomState(TStrings& state) const {
  state.Add(String(kShowOptionsStateKey) + u"=" + StateFlag(optionsGroup_->Visible()));
}

String TQoPropertyEditorForm::CreationalDefaultValue() const { return defaultStrEdit_->Text(); }

String TQoPropertyEditorForm::CreationalFieldName() const {
  if (ReadAccess() == rwField || WriteAccess() == rwField || stateFieldBox_->Checked()) return StateFieldName();
  return nameEdit_->Text();
}

String TQoPropertyEditorForm::CreationalTypeName() const { return typeEdit_->Text(); }

bool ResolvePropertyDocMacro(const TPropertyItem* item, const TEdit& nameEdit, const TComboBox& arrayEdit,
                             const TTypeNameEdit& typeEdit, const String& visibility, const String& name,
                             String& value) {
  const TCodeItem* owner = item != nullptr ? item->GetOwnerItem() : nullptr;
  return ResolveEntityDocMacro(item,
                               {.className = owner != nullptr ? String(owner->Name()) : String(),
                                .memberName = nameEdit.Text(),
                                .parameters = Trim(arrayEdit.Text()),
                                .typeName = typeEdit.Text(),
                                .visibility = visibility},
                               name, value);
}

bool TQoPropertyEditorForm::ResolveDocMacro(const String& name, String& value) {
  return ResolvePropertyDocMacro(PropertyItem(), *nameEdit_, *arrayEdit_, *typeEdit_,
                                 VisibilityKeyword(visibility_->GetVisibility()), name, value);
}

void InitPropertyEditor() { RegisterEntityEditor(TPropertyEditor::kClass); }

}  // namespace qor
