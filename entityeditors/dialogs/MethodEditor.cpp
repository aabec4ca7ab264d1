/*
 * Edits a Pascal method in one form: LoadFromItem spreads the item over the controls, the click
 * handlers keep kind, binding, type and boxes consistent, ValidateEntries checks the result and
 * SaveToItem writes it back. Checking a radio from code runs the same cascade as a click, so the
 * order of assignments matters in loading, presets and cascades alike. Two flags restrain this:
 * Loading() stops the handlers from putting defaults over loaded values, and suppress_ holds back
 * UpdateEnabledStates. The classifier of the owner's class kind and the Delphi language mode
 * decide which controls are enabled. Directives without a control travel in hiddenDirectives_ from
 * loading to saving.
 */
#include "entityeditors/dialogs/MethodEditor.h"

#include <algorithm>

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/ParamLists.h"
#include "codemodel/model/items/ClassItems.h"
#include "editing/core/ModuleEditor.h"
#include "entityeditors/controls/CollapsibleGroups.h"
#include "entityeditors/dialogs/ComboHistory.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"
#include "tools/doc/DocFrame.h"

namespace qor {

// Builds a sample signature from the kind of the entry. A comparison called X reads "X(a, b:
// type): Boolean;", another binary operator "X(a, b: type): returnType;", and the remaining kinds
// take one operand, "X(a: type): returnType;".
String OperatorPresetHint(const TOperatorEntry& entry) {
  const bool twoOperands = entry.kind == okComparison || entry.kind == okBinary;
  const String signature =
      Format(u"%s%s: %s;", {String(entry.name), String(twoOperands ? u"(a, b: type)" : u"(a: type)"),
                            String(entry.kind == okComparison ? u"Boolean" : u"returnType")});
  return Format(kOperatorHintFormat, {String(entry.name), String(entry.symbol), signature});
}

// Splits after the second character and upper-cases both halves: WMPaint becomes WM_PAINT. The min
// keeps short names in range, so A gives A_ and an empty name gives a lone underscore.
String MessageIdentifierFor(const String& name) {
  const size_t head = std::min<size_t>(2, name.size());
  return UpperCase(StringView(name).substr(0, head)) + u"_" + UpperCase(StringView(name).substr(head));
}

// ---- the radio tables and the parameters history --------------------------------------

namespace {

// The position in this table is the index into kindRadios_, and kBindingOrder does the same for
// bindingRadios_. The loops over both arrays count to 5, so a new entry needs a new radio and new
// bounds together.
constexpr TMethodKind kKindOrder[5] = {mkConstructor, mkDestructor, mkOperator, mkProcedure, mkFunction};
constexpr TBindingKind kBindingOrder[5] = {bkStatic, bkVirtual, bkDynamic, bkOverride, bkMessage};
// The directives the dialog has no control for.
constexpr TMethodDirectives kHiddenDirectives{pdForward, pdExternal, pdDelayed, pdPartial, pdAsync, pdLocked, pdEmpty};
// The directives the boxes and the hidden set give.
constexpr TMethodDirectives kDialogDirectives{pdClassMethod, pdOverload, pdReintroduce, pdUnsafe,  pdInline,
                                              pdSealed,      pdStatic,   pdAbstract,    pdForward, pdExternal,
                                              pdDelayed,     pdPartial,  pdAsync,       pdLocked,  pdEmpty};

int KindSlot(TMethodKind kind) {
  for (int i = 0; i < 5; ++i)
    if (kKindOrder[i] == kind) return i;
  return 4;  // mkMethod is shown as a function
}

int BindingSlot(TBindingKind binding) {
  for (int i = 0; i < 5; ++i)
    if (kBindingOrder[i] == binding) return i;
  return 1;  // bkAbstract is shown as virtual
}

String PascalIntegerName() { return PascalDataTypeName(TDataType::dtInteger); }

// The text is trimmed and judged by the Pascal type names, so spaces around a void type make no
// difference.
bool IsVoidType(const String& text) {
  return DataTypeOf(TSourceLanguageKind::lanPascal, Trim(text)) == TDataType::dtVoid;
}

}  // namespace

std::vector<String> ParametersComboHistory() { return ComboHistory(kParametersHistoryKey); }
void ClearParametersComboHistory() { ClearComboHistory(kParametersHistoryKey); }

// ---- the duplicate handler ------------------------------------------------------------

void TEditorMethodDuplicateHandler::ReportDuplicate(const TProcItem& item, const String& oldName, int level,
                                                    const String& newName) {
  // Only the case of a method that shares its name without being marked overload is settled here;
  // other levels go to the base handler.
  if (level != rcNotOverloaded) {
    TMethodDuplicateHandler::ReportDuplicate(item, oldName, level, newName);
    return;
  }
  // Operators raise no question: a record operator name is marked at once, and for another name
  // the mark stays as the constructor received it.
  if (item.MethodKind() == mkOperator) {
    if (IsRecordOperatorName(newName)) markOverload_ = true;
    return;
  }
  switch (AskUser(Format(kMarkOverloadQuestion, {newName}), TMsgDlgType::mtConfirmation,
                  {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel})) {
    case mrYes: markOverload_ = true; break;
    case mrNo: markOverload_ = false; break;
    // Cancel, or closing the question, raises the silent abort exception. It leaves
    // ValidateEntries before the remaining checks, and because CloseQuery has reset the modal
    // result the dialog stays open.
    default: Abort();
  }
}

// ---- the form ---------------------------------------------------------------------------

TQoMethodEditorForm::TQoMethodEditorForm(TComponent* owner) : TEntityDialog(owner) {
  SetName(kMethodEditorFormName);
  SetCaption(u"Edit Method");
  SetBounds(0, 0, 600, 560);
  // A usable classifier is in place before the controls are built; LoadFromItem replaces it with
  // the one for the owner of the loaded item.
  classifier_ = PascalLanguage()->GetClassifier(clClass);
  BuildControls();
}

TQoMethodEditorForm::~TQoMethodEditorForm() = default;

// The form owns the box, while parent decides where it shows and what its position is relative to.
TCheckBox* TQoMethodEditorForm::MakeBox(TWinControl* parent, StringView name, StringView caption, int left, int top) {
  auto* box = new TCheckBox(this);
  box->SetName(String(name));
  box->SetCaption(String(caption));
  box->SetBounds(left, top, 150, 17);
  box->SetParent(parent);
  return box;
}

TRadioButton* TQoMethodEditorForm::MakeKindRadio(TWinControl* parent, StringView name, StringView caption, int top,
                                                 TMethodKind kind) {
  auto* radio = new TRadioButton(this);
  radio->SetName(String(name));
  radio->SetCaption(String(caption));
  radio->SetBounds(8, top, 110, 17);
  radio->SetParent(parent);
  // The kind is captured by value, so the handler knows its radio's meaning without asking which
  // one is checked. The same handler serves SelectMethodKind, since checking the radio fires the
  // click.
  radio->OnClick = [this, kind](TObject*) { KindChosen(kind); };
  kindRadios_[KindSlot(kind)] = radio;
  return radio;
}

TRadioButton* TQoMethodEditorForm::MakeBindingRadio(TWinControl* parent, StringView name, StringView caption, int top,
                                                    TBindingKind binding) {
  auto* radio = new TRadioButton(this);
  radio->SetName(String(name));
  radio->SetCaption(String(caption));
  radio->SetBounds(8, top, 110, 17);
  radio->SetParent(parent);
  radio->OnClick = [this, binding](TObject*) { BindingChosen(binding); };
  // Files the radio under its binding, which lets BindingRadio, SelectedBinding and
  // UpdateEnabledStates address it by slot.
  bindingRadios_[BindingSlot(binding)] = radio;
  return radio;
}

// Creates the controls once per form. The form owns them and later loads reuse them, so whatever
// depends on an item has to be set in LoadFromItem and not here.
void TQoMethodEditorForm::BuildControls() {
  pages_ = new TPageControl(this);
  pages_->SetName(u"PageControl");
  pages_->SetBounds(0, 0, 600, 520);
  pages_->SetParent(this);
  methodPage_ = AddPage(*pages_, u"MethodPage", u"Method");
  docPage_ = AddPage(*pages_, u"DocumentationPage", u"Documentation");
  TWinControl* page = methodPage_;

  nameLabel_ = new TLabel(this);
  nameLabel_->SetName(u"NameLabel");
  nameLabel_->SetCaption(u"&Name");
  nameLabel_->SetBounds(8, 8, 60, 13);
  nameLabel_->SetParent(page);
  nameEdit_ = new TEdit(this);
  nameEdit_->SetName(u"NameEdit");
  nameEdit_->SetBounds(8, 24, 200, 21);
  nameEdit_->SetParent(page);
  nameLabel_->SetFocusControl(nameEdit_);

  typeLabel_ = new TLabel(this);
  typeLabel_->SetName(u"TypeLabel");
  typeLabel_->SetCaption(u"&Type");
  typeLabel_->SetBounds(216, 8, 100, 13);
  typeLabel_->SetParent(page);
  // UpdateEnabledStates replaces this caption while the binding is a message and needs the
  // original to put it back.
  typeLabelCaption_ = typeLabel_->Caption();
  typeEdit_ = PlaceTypeEdit(*page, *typeLabel_, TRect{216, 24, 396, 45}, TSourceLanguageKind::lanPascal);
  // Suggests a type name from the method name: with a class prefix of T and the name Foo, the
  // suggestion is TFoo.
  typeEdit_->OnSuggestType = [this](String& name) {
    name = LanguagePreferences(TSourceLanguageKind::lanPascal).ClassPrefix() + Trim(nameEdit_->Text());
  };
  typeEdit_->OnChange = [this](TObject*) { TypeTextChanged(); };
  // Lies on the same rectangle as the type edit. A message method needs an identifier instead of a
  // result type, so UpdateEnabledStates shows one of the two and hides the other.
  msgIdentifier_ = new TEdit(this);
  msgIdentifier_->SetName(u"MsgIdentifier");
  msgIdentifier_->SetBounds(216, 24, 180, 21);
  msgIdentifier_->SetParent(page);
  msgIdentifier_->SetVisible(false);

  visibility_ = new TVisibilitySelector(this);
  visibility_->SetName(u"VisibilitySelector");
  visibility_->SetCaption(u"&Visibility");
  visibility_->SetBounds(404, 8, 180, 110);
  visibility_->SetParent(page);
  visibility_->OnClick = [this](TObject*) { VisibilityChanged(); };

  auto* paramsLabel = new TLabel(this);
  paramsLabel->SetName(u"ParametersLabel");
  paramsLabel->SetCaption(u"Parameters");
  paramsLabel->SetBounds(8, 52, 100, 13);
  paramsLabel->SetParent(page);
  paramsEdit_ = new TComboBox(this);
  paramsEdit_->SetName(u"ParametersEdit");
  paramsEdit_->SetBounds(8, 68, 388, 21);
  paramsEdit_->SetParent(page);
  paramWizard_ = new TQoParamWizardFrame(this);
  paramWizard_->SetName(u"ParamWizard");
  paramWizard_->SetBounds(8, 96, 388, 150);
  paramWizard_->SetParent(page);
  paramWizard_->SetLanguage(TSourceLanguageKind::lanPascal);
  // The combo and the wizard show the same parameters. Attaching links them for edits by the user,
  // while SetParamsText updates both sides itself.
  paramWizard_->AttachParamsCombo(paramsEdit_);
  // The wizard rereads the combo when it is shown or hidden, so it takes over text typed there in
  // the meantime.
  paramWizard_->OnWizardToggled = [this](TObject*) { paramWizard_->ReloadFromEditedCombo(); };

  kindGroup_ = new TGroupBox(this);
  kindGroup_->SetName(u"MethodKindGroup");
  kindGroup_->SetCaption(u"Met&hod type");
  kindGroup_->SetBounds(8, 252, 150, 170);
  kindGroup_->SetParent(page);
  MakeKindRadio(kindGroup_, u"ConstructorRadio", u"&constructor", 18, mkConstructor);
  MakeKindRadio(kindGroup_, u"DestructorRadio", u"&destructor", 38, mkDestructor);
  MakeKindRadio(kindGroup_, u"OperatorRadio", u"operator", 58, mkOperator);
  MakeKindRadio(kindGroup_, u"ProcedureRadio", u"procedure", 78, mkProcedure);
  MakeKindRadio(kindGroup_, u"FunctionRadio", u"&function", 98, mkFunction);
  operatorPresetsBtn_ = new TBitBtn(this);
  operatorPresetsBtn_->SetName(u"OperatorPresetsBtn");
  operatorPresetsBtn_->SetBounds(120, 56, 22, 21);
  operatorPresetsBtn_->SetParent(kindGroup_);
  operatorPresetsBtn_->SetHint(kOperatorPresetsHint);
  operatorPresetsBtn_->OnClick = [this](TObject*) {
    operatorMenu_->SetPopupComponent(operatorPresetsBtn_);
    // Opens the menu at the lower left corner of the button. The menu itself is made later, in
    // BuildOperatorMenu, which is fine because operatorMenu_ is read at the click.
    const TPoint at = operatorPresetsBtn_->ClientToScreen(TPoint{0, operatorPresetsBtn_->Height()});
    operatorMenu_->Popup(at.X, at.Y);
  };
  classMethodBox_ = MakeBox(kindGroup_, u"ClassMethodBox", u"C&lass Method", 8, 122);
  classMethodBox_->OnClick = [this](TObject*) { ClassMethodChanged(); };
  staticBox_ = MakeBox(kindGroup_, u"StaticBox", u"&Static Class Method", 8, 142);
  staticBox_->OnClick = [this](TObject*) { StaticChanged(); };

  bindingGroup_ = new TGroupBox(this);
  bindingGroup_->SetName(u"BindingGroup");
  bindingGroup_->SetCaption(u"Method &binding kind");
  bindingGroup_->SetBounds(166, 252, 150, 170);
  bindingGroup_->SetParent(page);
  MakeBindingRadio(bindingGroup_, u"BindStatic", u"Non Virtual", 18, bkStatic);
  MakeBindingRadio(bindingGroup_, u"BindVirtual", u"Virtual", 38, bkVirtual);
  MakeBindingRadio(bindingGroup_, u"BindDynamic", u"Dynamic", 58, bkDynamic);
  MakeBindingRadio(bindingGroup_, u"BindOverride", u"Override", 78, bkOverride);
  MakeBindingRadio(bindingGroup_, u"BindMessage", u"Message", 98, bkMessage);
  abstractBox_ = MakeBox(bindingGroup_, u"AbstractBox", u"&Abstract", 8, 122);
  abstractBox_->OnClick = [this](TObject*) { AbstractChanged(); };

  directivesGroup_ = new TGroupBox(this);
  directivesGroup_->SetName(u"DirectivesGroup");
  directivesGroup_->SetCaption(u"&Options and Directives");
  directivesGroup_->SetBounds(324, 252, 260, 170);
  directivesGroup_->SetParent(page);
  reintroduceBox_ = MakeBox(directivesGroup_, u"ReintroduceBox", u"&Reintroduce", 8, 18);
  overloadBox_ = MakeBox(directivesGroup_, u"OverloadBox", u"Overload", 8, 38);
  unsafeBox_ = MakeBox(directivesGroup_, u"UnsafeBox", u"&Unsafe", 8, 58);
  inlineBox_ = MakeBox(directivesGroup_, u"InlineBox", u"Inline", 8, 78);
  finalBox_ = MakeBox(directivesGroup_, u"FinalBox", u"Final", 8, 98);
  auto* dispLabel = new TLabel(this);
  dispLabel->SetName(u"DispIDLabel");
  dispLabel->SetCaption(u"DISP ID");
  dispLabel->SetBounds(130, 18, 60, 13);
  dispLabel->SetParent(directivesGroup_);
  dispIdEdit_ = new TEdit(this);
  dispIdEdit_->SetName(u"DispIDEdit");
  dispIdEdit_->SetBounds(130, 34, 120, 21);
  dispIdEdit_->SetParent(directivesGroup_);
  dispLabel->SetFocusControl(dispIdEdit_);
  auto* callConvLabel = new TLabel(this);
  callConvLabel->SetName(u"CallConvLabel");
  callConvLabel->SetCaption(kCallConventionCaption);
  callConvLabel->SetBounds(130, 60, 120, 13);
  callConvLabel->SetParent(directivesGroup_);
  callConvBox_ = new TCallConventionSelector(this);
  callConvBox_->SetName(u"CallConvBox");
  callConvBox_->SetBounds(130, 76, 120, 21);
  callConvBox_->SetParent(directivesGroup_);
  callConvLabel->SetFocusControl(callConvBox_);
  hintDirsBtn_ = new THintDirsButton(this);
  hintDirsBtn_->SetBounds(130, 104, 120, 25);
  hintDirsBtn_->SetParent(directivesGroup_);

  implementationGroup_ = new TGroupBox(this);
  implementationGroup_->SetName(u"ImplementationGroup");
  implementationGroup_->SetCaption(u"&Implementation");
  implementationGroup_->SetBounds(8, 428, 576, 60);
  implementationGroup_->SetParent(page);
  addCodeLabel_ = new TLabel(this);
  addCodeLabel_->SetName(u"AddCodeLabel");
  addCodeLabel_->SetCaption(u"Add code");
  addCodeLabel_->SetBounds(8, 18, 60, 13);
  addCodeLabel_->SetParent(implementationGroup_);
  implementationCombo_ = new TSnippetComboBox(this);
  implementationCombo_->SetName(u"ImplementationCombo");
  implementationCombo_->SetBounds(8, 32, 180, 21);
  implementationCombo_->SetParent(implementationGroup_);
  addCodeLabel_->SetFocusControl(implementationCombo_);
  // Occupies the place of the Add code label and its combo. LoadFromItem shows this pair when
  // extracting a method and the other pair otherwise.
  extractLabel_ = new TLabel(this);
  extractLabel_->SetName(u"ExtractMethodLabel");
  extractLabel_->SetCaption(u"How should E&xtract Method treat extracted code in original method.");
  extractLabel_->SetBounds(8, 18, 300, 13);
  extractLabel_->SetParent(implementationGroup_);
  extractCombo_ = new TComboBox(this);
  extractCombo_->SetName(u"ExtractMethodCombo");
  extractCombo_->SetStyle(TComboBoxStyle::csDropDownList);
  extractCombo_->SetBounds(8, 32, 180, 21);
  extractCombo_->SetParent(implementationGroup_);
  // The position in this list is what SaveToItem stores as ExtractMethodMode, so the order of the
  // names is part of the data.
  for (const Char* mode : kExtractModeNames) extractCombo_->Items().Add(mode);
  extractCombo_->SetItemIndex(0);
  extractLabel_->SetFocusControl(extractCombo_);
  addTodoBox_ = MakeBox(implementationGroup_, u"AddTodoItemBox", u"Add ToDo item", 196, 34);
  auto* insertionLabel = new TLabel(this);
  insertionLabel->SetName(u"InsertionModeLabel");
  insertionLabel->SetCaption(u"Insertion position");
  insertionLabel->SetBounds(356, 18, 120, 13);
  insertionLabel->SetParent(implementationGroup_);
  insertionCombo_ = new TComboBox(this);
  insertionCombo_->SetName(u"InsertionModeCombo");
  insertionCombo_->SetStyle(TComboBoxStyle::csDropDownList);
  insertionCombo_->SetBounds(356, 32, 210, 21);
  insertionCombo_->SetParent(implementationGroup_);
  insertionLabel->SetFocusControl(insertionCombo_);

  docFrame_ = PlaceDocFrame(*docPage_, 590, 490);

  presetsBtn_ = new TButton(this);
  presetsBtn_->SetName(u"PresetsBtn");
  presetsBtn_->SetCaption(u"&Presets");
  presetsBtn_->SetBounds(8, 528, 75, 25);
  presetsBtn_->SetParent(this);
  presetsBtn_->OnClick = [this](TObject*) { ShowPresets(); };
  PlaceOkCancelButtons(428, 528, okBtn_, cancelBtn_);

  BuildOperatorMenu();
  // Without the snippet stores the combo is left unattached, and the rest of the form works on.
  if (TCodeSnippetStores* stores = CodeSnippetStores()) {
    stores->StoreFor(static_cast<std::uint8_t>(TSourceLanguageKind::lanPascal))
        .AttachCombo(kMethodImplementationSnippets, *implementationCombo_);
  }
  // These are the two groups that ToggleGroup opens and closes, and whose state ApplyCustomState
  // and CollectCustomState carry from one form to the next.
  MakeCollapsible(*implementationGroup_);
  MakeCollapsible(*directivesGroup_);
}

void TQoMethodEditorForm::BuildOperatorMenu() {
  operatorMenu_ = new TPopupMenu(this);
  operatorMenu_->SetName(u"OperatorPresetsMenu");
  for (int i = 0; i < kOperatorCount; ++i) {
    auto* item = new TMenuItem(operatorMenu_);
    item->SetCaption(kOperatorTable[i].name);
    item->SetHint(OperatorPresetHint(kOperatorTable[i]));
    // The index is captured by value; it points into kOperatorTable, and ChooseOperatorPreset
    // checks its range again.
    item->OnClick = [this, i](TObject*) { ChooseOperatorPreset(i); };
    operatorMenu_->Items().Add(item);
  }
}

// Null without a loaded item and for an item of another class, so callers that can run outside an
// edit have to test it.
TMethodInfoItem* TQoMethodEditorForm::MethodItem() const { return dynamic_cast<TMethodInfoItem*>(Item()); }

TRadioButton* TQoMethodEditorForm::KindRadio(TMethodKind kind) const { return kindRadios_[KindSlot(kind)]; }

TRadioButton* TQoMethodEditorForm::BindingRadio(TBindingKind binding) const {
  return bindingRadios_[BindingSlot(binding)];
}

// Falls back to a procedure when no radio is checked. An item of kind mkMethod comes back as
// mkFunction, because it shares that radio.
TMethodKind TQoMethodEditorForm::SelectedMethodKind() const {
  for (int i = 0; i < 5; ++i)
    if (kindRadios_[i]->Checked()) return kKindOrder[i];
  return mkProcedure;
}

void TQoMethodEditorForm::SelectMethodKind(TMethodKind kind) { KindRadio(kind)->SetChecked(true); }

TBindingKind TQoMethodEditorForm::SelectedBinding() const {
  for (int i = 0; i < 5; ++i)
    if (bindingRadios_[i]->Checked()) return kBindingOrder[i];
  return bkStatic;
}

// An abstract binding has no radio of its own: it checks Virtual and, for an owner of class kind
// clClass, the Abstract box. The box is set second, after the cascade of the radio has run.
void TQoMethodEditorForm::SelectBinding(TBindingKind binding) {
  BindingRadio(binding)->SetChecked(true);
  if (binding == bkAbstract && ownerClassKind_ == clClass) abstractBox_->SetChecked(true);
}

String TQoMethodEditorForm::ParamsText() const { return paramsEdit_->Text(); }

void TQoMethodEditorForm::SetParamsText(const String& text) {
  // The silent set keeps the combo from announcing the change; the wizard is then loaded directly,
  // so both hold the same text.
  paramsEdit_->SetTextSilently(text);
  paramWizard_->LoadParamsText(text);
}

// ---- the enabled states ------------------------------------------------------------------

void TQoMethodEditorForm::UpdateEnabledStates() {
  // While LoadFromItem fills the fields, half the controls still show the previous item, so the
  // states are not worked out until suppress_ falls. Without an item there is nothing to work them
  // out for.
  if (suppress_ || Item() == nullptr) return;
  const TClassifierKind& k = *classifier_;
  // Null when the classifier is not a Pascal one. Class Method and Reintroduce are then disabled,
  // while Overload stays enabled.
  const TPascalClassifierKind* pascal = AsPascalClassifier(&k);
  const TDelphiLanguageMode mode = DelphiLanguageMode();
  const TMethodKind kind = SelectedMethodKind();
  const bool op = kind == mkOperator;
  const TBindingKind binding = SelectedBinding();
  const bool message = binding == bkMessage;

  // An operator is offered the non-virtual binding alone, whatever the classifier would allow.
  // This disables radios but unchecks none; moving the choice is the work of KindChosen.
  const TBindingKinds bindings = op ? TBindingKinds{bkStatic} : k.GetBindingKinds();
  for (int i = 0; i < 5; ++i) bindingRadios_[i]->SetEnabled(bindings.Contains(kBindingOrder[i]));
  abstractBox_->SetEnabled(bindings.Contains(bkVirtual));

  if (message) {
    typeLabel_->SetCaption(kMessageIdentifierLabel);
    typeLabel_->SetFocusControl(msgIdentifier_);
    msgIdentifier_->SetVisible(true);
    typeEdit_->SetVisible(false);
  } else {
    typeLabel_->SetCaption(typeLabelCaption_);
    typeLabel_->SetFocusControl(typeEdit_);
    typeEdit_->SetVisible(true);
    msgIdentifier_->SetVisible(false);
  }

  const TMethodKinds kinds = k.GetMethodKinds();
  // A message method is a procedure, as BindingChosen sets it, so the kind cannot be changed until
  // another binding is chosen.
  for (int i = 0; i < 5; ++i) kindRadios_[i]->SetEnabled(!message && kinds.Contains(kKindOrder[i]));
  // Reads the state the loop above has just given the Operator radio, so it has to follow it.
  operatorPresetsBtn_->SetEnabled(KindRadio(mkOperator)->Enabled());

  classMethodBox_->SetEnabled(pascal != nullptr && pascal->SupportsClassMethods() && !message && !op);
  reintroduceBox_->SetEnabled(pascal != nullptr && pascal->SupportsReintroduce() && !op);
  overloadBox_->SetEnabled(pascal == nullptr || pascal->IsNotObject());
  // Enabled under the non-virtual binding only, which matches BindingChosen clearing the box for
  // the other bindings.
  staticBox_->SetEnabled(k.SupportsNestedTypes() && binding == bkStatic && !op);
  unsafeBox_->SetEnabled(IsDotNetMode(mode) && !message && !op && k.HasMemberBodies());
  // Compares modes by their order in the enumeration: both ends of the range count, and modes
  // before or after it have no Inline box. Constructors and destructors are left out, and
  // KindChosen unchecks the box for them.
  inlineBox_->SetEnabled(mode >= dlmDelphi9Win32 && mode <= dlmDelphi10_2Win32 && binding == bkStatic &&
                         k.HasMemberBodies() && kind != mkConstructor && kind != mkDestructor);
  finalBox_->SetEnabled(mode != dlmDelphi7Win32);
  visibility_->SetEnabledVisibilities(k.GetVisibilities());
}

// Tells whether a method body belongs to the declaration. The empty and external directives have
// no box here, so they are looked up in the hidden set; an owner such as one without member bodies
// also answers false.
bool TQoMethodEditorForm::GetsBody() const {
  return !abstractBox_->Checked() && !hiddenDirectives_.Contains(pdEmpty) && !hiddenDirectives_.Contains(pdExternal) &&
         classifier_->HasMemberBodies();
}

void TQoMethodEditorForm::UpdateImplementationState() {
  TMethodInfoItem* item = MethodItem();
  if (item == nullptr) return;
  const bool body = GetsBody();
  const bool enable = body && editMode_ != mimExtracted;
  implementationCombo_->SetEnabled(enable);
  addTodoBox_->SetEnabled(enable);
  // Offers the default body only on the change from disabled to enabled, with no existing
  // implementation and no snippet chosen. Checking Abstract and unchecking it again therefore
  // fills an empty combo, while a snippet the user cleared is not refilled by further calls in the
  // enabled state.
  if (enable && !implementationEnabled_ && item->ImplRef() == nullptr && implementationCombo_->SnippetName().empty()) {
    if (TCodeSnippetStores* stores = CodeSnippetStores()) {
      stores->StoreFor(static_cast<std::uint8_t>(TSourceLanguageKind::lanPascal))
          .SetSnippetComboText(*implementationCombo_, kDefaultMethodBodySnippet);
    }
  }
  implementationEnabled_ = enable;
  // An insertion position matters for a body still to be placed, so editing an existing method
  // leaves the combo disabled.
  insertionCombo_->SetEnabled(body && editMode_ != mimEdit);
}

// A dispatch id belongs to the automated section and to interfaces and dispinterfaces. Elsewhere
// the edit is disabled and emptied, so SaveToItem does not carry an old id along.
void TQoMethodEditorForm::UpdateDispID() {
  const bool enabled = visibility_->GetVisibility() == scAutomated || ownerClassKind_ == clInterface ||
                       ownerClassKind_ == clDispInterface;
  dispIdEdit_->SetEnabled(enabled);
  if (!enabled) dispIdEdit_->SetText(String());
}

// ---- the cascades ---------------------------------------------------------------------------

void TQoMethodEditorForm::KindChosen(TMethodKind kind) {
  // These kinds have no result type. The radio is already checked when this runs, so a change
  // event from clearing the text finds a kind that agrees with it.
  if (kind == mkConstructor || kind == mkDestructor || kind == mkProcedure) {
    typeEdit_->SetText(String());
  } else if (IsVoidType(typeEdit_->Text())) {
    // Functions and operators need a result, so a void type is replaced by the Pascal integer
    // type; another type is kept.
    typeEdit_->SetText(PascalIntegerName());
  }
  // Puts the controls into the one shape an operator can have. This runs during loading too, where
  // the steps after the kind in LoadFromItem write the item's own visibility, boxes and calling
  // convention over it.
  if (kind == mkOperator) {
    visibility_->SetVisibility(scPublic);
    classMethodBox_->SetChecked(true);
    for (TCheckBox* box : {staticBox_, abstractBox_, finalBox_, reintroduceBox_, unsafeBox_}) box->SetChecked(false);
    // These directives have no control on the form, so the user could not remove them by hand.
    hiddenDirectives_.Exclude(pdAsync).Exclude(pdEmpty).Exclude(pdLocked);
    SelectBinding(bkStatic);
    callConvBox_->SetCallConvention(ccDefault);
  }
  // Defaults for a kind the user has just picked. While loading they would replace the name and
  // visibility of the item.
  if (!Loading()) {
    if (kind == mkConstructor) {
      visibility_->SetVisibility(scPublic);
      nameEdit_->SetText(u"Create");
    } else if (kind == mkDestructor) {
      visibility_->SetVisibility(scPublic);
      nameEdit_->SetText(u"Destroy");
      SetParamsText(String());
      // A destructor overrides the inherited one. The selection runs BindingChosen, which also
      // clears Static, Inline and Abstract.
      SelectBinding(bkOverride);
    }
  }
  if (kind == mkConstructor || kind == mkDestructor) inlineBox_->SetChecked(false);
  UpdateEnabledStates();
}

void TQoMethodEditorForm::BindingChosen(TBindingKind binding) {
  // Abstract goes with Virtual and Dynamic in this cascade; choosing one of the other three
  // bindings takes the mark away.
  if (binding == bkStatic || binding == bkOverride || binding == bkMessage) abstractBox_->SetChecked(false);
  if (binding != bkStatic) {
    staticBox_->SetChecked(false);
    inlineBox_->SetChecked(false);
  }
  // Gives a message handler its fixed shape: protected, the message parameter, a procedure, no
  // class method. The identifier is derived from the name, so a method WMPaint proposes WM_PAINT.
  // During loading LoadFromItem writes the item's own values afterwards.
  if (binding == bkMessage) {
    visibility_->SetVisibility(scProtected);
    SetParamsText(kMessageParameters);
    // The kind first: choosing a procedure clears the type text.
    SelectMethodKind(mkProcedure);
    // Leaves a text in the hidden type edit although the kind is a procedure. TypeTextChanged
    // makes an exception for the message binding, otherwise this text would turn the method into a
    // function.
    typeEdit_->SetDataType(TDataType::dtUser);
    classMethodBox_->SetChecked(false);
    unsafeBox_->SetChecked(false);
    msgIdentifier_->SetText(MessageIdentifierFor(Trim(nameEdit_->Text())));
  }
  UpdateEnabledStates();
  UpdateImplementationState();
}

void TQoMethodEditorForm::TypeTextChanged() {
  const String text = typeEdit_->Text();
  // Typing the void type means no result, so the text is cleared and the handling of an empty type
  // applies.
  if (!text.empty() && DataTypeOf(TSourceLanguageKind::lanPascal, text) == TDataType::dtVoid) {
    typeEdit_->SetText(String());
    return;
  }
  if (!Loading()) {
    const TMethodKind kind = SelectedMethodKind();
    // Keeps kind and type in step. Emptying the type of a function makes it a procedure; entering
    // Integer for a procedure makes it a function, and KindChosen then leaves Integer in place
    // because it is not void.
    if (text.empty()) {
      if (kind == mkFunction || kind == mkOperator) SelectMethodKind(mkProcedure);
    } else if ((kind == mkConstructor || kind == mkDestructor || kind == mkProcedure) &&
               SelectedBinding() != bkMessage) {
      SelectMethodKind(mkFunction);
    }
  }
  UpdateEnabledStates();
}

void TQoMethodEditorForm::ClassMethodChanged() {
  if (!Loading()) {
    const TMethodKind kind = SelectedMethodKind();
    // A static class method must be a class method, so Static falls with this box; StaticChanged
    // covers the opposite direction.
    if (!classMethodBox_->Checked()) {
      staticBox_->SetChecked(false);
    } else if (kind == mkConstructor) {
      SetParamsText(String());
      SelectBinding(bkStatic);
      if (IsDotNetMode(DelphiLanguageMode())) {
        visibility_->SetVisibility(scStrictPrivate);
        nameEdit_->SetText(u"Create");
      }
    } else if (kind == mkDestructor) {
      SetParamsText(String());
    }
  }
  UpdateEnabledStates();
}

void TQoMethodEditorForm::StaticChanged() {
  // Checking Static brings Class Method with it, since DialogDirectives writes pdStatic only when
  // both are checked.
  if (!Loading() && staticBox_->Checked()) classMethodBox_->SetChecked(true);
  UpdateEnabledStates();
}

void TQoMethodEditorForm::AbstractChanged() {
  if (!Loading() && abstractBox_->Checked()) {
    const TBindingKind binding = SelectedBinding();
    // An abstract method needs a binding that can be overridden, so Non Virtual and Message move
    // to Virtual. That cascade does not clear the Abstract box, and Dynamic and Override are kept.
    if (binding == bkStatic || binding == bkMessage) SelectBinding(bkVirtual);
  }
  // The mark decides through GetsBody whether there is a body, so the implementation controls are
  // worked out again, also while loading.
  UpdateImplementationState();
}

void TQoMethodEditorForm::VisibilityChanged() { UpdateDispID(); }

// ---- loading -------------------------------------------------------------------------------

void TQoMethodEditorForm::RebuildInsertionCombo(const TMethodInfoItem& item) {
  TStringList& items = insertionCombo_->Items();
  items.BeginUpdate();
  items.Clear();
  items.Add(kInsertedSorted);
  items.Add(kInsertAppend);
  // The position in the list is the value of ImplPlacement: 0 sorted, 1 appended, 2 after and 3
  // before the method at the caret. The last two exist only with such a method.
  if (item.ImplAtCaret != nullptr) {
    items.Add(String(kInsertAfterMethod) + String(item.ImplAtCaret->Name()));
    items.Add(String(kInsertBeforeMethod) + String(item.ImplAtCaret->Name()));
  }
  items.EndUpdate();
  // A placement beyond the list falls back to sorted: a stored 2 without a method at the caret
  // meets a count of 2 and selects 0.
  insertionCombo_->SetItemIndex(item.ImplPlacement < items.Count() ? item.ImplPlacement : 0);
}

void TQoMethodEditorForm::LoadFromItem(TEditable& editable) {
  TMethodInfoItem& item = CastEditable<TMethodInfoItem>(editable);
  editMode_ = item.Mode;
  // The form is shared between edits, so the state left by the last item is reset. The first
  // enabling for this item then counts as a change in UpdateImplementationState.
  implementationEnabled_ = false;
  // 1. The language.
  typeEdit_->InvalidateTypeNames();
  visibility_->SetLanguage(PascalLanguage());
  visibility_->RebuildItems();
  paramWizard_->SetLanguage(TSourceLanguageKind::lanPascal);
  // 2. The owner.
  auto* owner = dynamic_cast<TClassItem*>(item.GetOwnerItem());
  ownerClassKind_ = owner != nullptr ? owner->ClassKind() : clClass;
  ownerName_ = owner != nullptr ? owner->Name() : item.GetOwnerName();
  classifier_ = PascalLanguage()->GetClassifier(ownerClassKind_);
  // An owner kind without a classifier is edited by the rules of a class, as the other methods use
  // classifier_ without testing it.
  if (!classifier_) classifier_ = PascalLanguage()->GetClassifier(clClass);
  // 3. The fields.
  {
    // Works beside Loading(): this flag stops the enabled states, while Loading() stops the
    // handlers from inserting default names and the like.
    suppress_ = true;
    ScopeExit done([this] { suppress_ = false; });
    // Picks the directives that have no control out of the item, to be joined in again by
    // DialogDirectives.
    hiddenDirectives_ = TMethodDirectives::FromBits(item.Directives().ToBits() & kHiddenDirectives.ToBits());
    nameEdit_->SetText(String(item.Name()));
    const TBindingKind binding = item.GetBindingKind();
    typeEdit_->SetText(binding == bkMessage ? String(kUserDefinedTypeName) : String(item.DataNameField()));
    // The type text above goes in first: for a procedure this selection clears it, and for a
    // function with a void type it puts in the integer type.
    SelectMethodKind(item.MethodKind() == mkMethod ? mkFunction : item.MethodKind());
    // The binding follows the kind, because a message selects a procedure and refills the type
    // edit. The identifier, visibility and parameters it proposes are then replaced by the item's
    // own in the lines below.
    SelectBinding(binding);
    msgIdentifier_->SetText(binding == bkMessage ? String(item.DataNameField()) : String());
    visibility_->SetVisibility(item.Visibility());
    // Has to precede the dispatch id further down, which is loaded only when its edit is enabled
    // for this visibility and owner.
    UpdateDispID();
    LoadComboHistory(*paramsEdit_, kParametersHistoryKey);
    SetParamsText(String(item.Parameters()));
    classMethodBox_->SetChecked(item.HasDirective(pdClassMethod));
    overloadBox_->SetChecked(item.HasDirective(pdOverload));
    reintroduceBox_->SetChecked(item.HasDirective(pdReintroduce));
    unsafeBox_->SetChecked(item.HasDirective(pdUnsafe));
    inlineBox_->SetChecked(item.HasDirective(pdInline));
    finalBox_->SetChecked(item.HasDirective(pdSealed));
    // Static without a class method is not shown, the same rule DialogDirectives applies on the
    // way back.
    staticBox_->SetChecked(item.HasDirective(pdStatic) && item.HasDirective(pdClassMethod));
    abstractBox_->SetChecked(item.HasDirective(pdAbstract) && ownerClassKind_ == clClass);
    if (dispIdEdit_->Enabled()) dispIdEdit_->SetText(item.DispID());
    hintDirsBtn_->SetDirectives(item.GetHintDirectives());
    hintDirsBtn_->SetMessage(item.DeprecatedText());
    callConvBox_->SetCallConvention(item.CallConvention());
  }
  UpdateEnabledStates();
  // 4. Caption and implementation controls.
  const Char* caption = editMode_ == mimEdit        ? kEditMethodCaption
                        : editMode_ == mimExtracted ? kExtractMethodCaption
                                                    : kAddMethodCaption;
  SetCaption(Format(caption, {ownerName_}));
  const bool extracting = editMode_ == mimExtracted;
  extractLabel_->SetVisible(extracting);
  extractCombo_->SetVisible(extracting);
  addCodeLabel_->SetVisible(!extracting);
  implementationCombo_->SetVisible(!extracting);
  UpdateImplementationState();
  // 5. Documentation and the remaining fields.
  docFrame_->LoadFromEntity(item);
  // Renames are followed only for an existing method; SaveToItem collects them under the same
  // mode.
  paramWizard_->SetRenameAllowed(editMode_ == mimEdit);
  if (TCodeSnippetStores* stores = CodeSnippetStores()) {
    // Comes after UpdateImplementationState, so the snippet of the item replaces the default that
    // call may have chosen. The later call from UpdateControls finds the state unchanged and
    // leaves even an empty choice alone.
    stores->StoreFor(static_cast<std::uint8_t>(TSourceLanguageKind::lanPascal))
        .SetSnippetComboText(*implementationCombo_, item.BodySnippet);
  }
  addTodoBox_->SetChecked(item.AddToDo);
  // An extract mode outside the list selects the first entry.
  extractCombo_->SetItemIndex(item.ExtractMethodMode < extractCombo_->Items().Count() ? item.ExtractMethodMode : 0);
  RebuildInsertionCombo(item);
}

void TQoMethodEditorForm::UpdateControls() {
  UpdateEnabledStates();
  UpdateImplementationState();
}

// ---- OK -------------------------------------------------------------------------------------

TMethodDirectives TQoMethodEditorForm::DialogDirectives(TMethodDirectives base) const {
  // Works in three steps: drop the directives the dialog is responsible for, join in the hidden
  // ones, then set the rest from the boxes. With Overload unchecked, pdOverload in base is gone
  // afterwards, while a directive outside kDialogDirectives passes through unchanged.
  TMethodDirectives d = TMethodDirectives::FromBits(base.ToBits() & ~kDialogDirectives.ToBits());
  d = TMethodDirectives::FromBits(d.ToBits() | hiddenDirectives_.ToBits());
  const bool classMethod = classMethodBox_->Checked();
  d.Set(pdClassMethod, classMethod);
  d.Set(pdOverload, overloadBox_->Checked());
  d.Set(pdReintroduce, reintroduceBox_->Checked());
  d.Set(pdUnsafe, unsafeBox_->Checked());
  d.Set(pdInline, inlineBox_->Checked());
  d.Set(pdSealed, finalBox_->Checked());
  d.Set(pdStatic, staticBox_->Checked() && classMethod);
  // Abstract is written only for an owner of class kind clClass; for other owners a checked box is
  // ignored.
  d.Set(pdAbstract, abstractBox_->Checked() && ownerClassKind_ == clClass);
  return d;
}

// ValidateSignature works on the item, so it needs the signature from the controls before
// SaveToItem runs. The name is left out on purpose of the call that follows, which passes the old
// and the new name separately.
void TQoMethodEditorForm::WriteSignatureFields(TMethodInfoItem& item) const {
  item.SetParameters(ParamsText());
  item.SetBindingKind(SelectedBinding());
  item.SetDirectives(DialogDirectives(item.Directives()));
  item.SetMethodKind(SelectedMethodKind());
}

void TQoMethodEditorForm::ValidateEntries() {
  // CloseQuery calls this with an item set, and LoadFromItem has already cast it to this class, so
  // the pointer is used without a test.
  TMethodInfoItem& item = *MethodItem();
  const String name = Trim(nameEdit_->Text());
  nameEdit_->SetText(name);
  const TMethodKind kind = SelectedMethodKind();
  const TBindingKind binding = SelectedBinding();
  const bool dotNet = IsDotNetMode(DelphiLanguageMode());
  const bool hasParams = !Trim(ParamsText()).empty();
  if (classMethodBox_->Checked() && kind == mkConstructor) {
    // The visibility and the name are prescribed in a .NET mode only; having no parameters and no
    // virtual binding applies in every mode.
    if (dotNet) {
      if (visibility_->GetVisibility() != scStrictPrivate)
        throw EQoToolsException(Format(kClassCtorVisibility, {VisibilityKeyword(scStrictPrivate)}));
      if (!SameText(name, u"Create")) throw EQoToolsException(kClassCtorName);
    }
    if (hasParams) throw EQoToolsException(kClassCtorParams);
    if (binding != bkStatic) throw EQoToolsException(kClassCtorVirtual);
  }
  if (classMethodBox_->Checked() && kind == mkDestructor) {
    // In a .NET mode a class destructor is refused outright, before its parameters and binding are
    // looked at.
    if (dotNet) throw EQoToolsException(kClassDtorNotAllowed);
    if (hasParams) throw EQoToolsException(kClassDtorParams);
    if (binding == bkMessage) throw EQoToolsException(kClassDtorMessage);
  }
  WriteSignatureFields(item);
  // The handler starts with the mark the item already has and hands back the answer given during
  // the check. Item.Name() is still the old name here.
  TEditorMethodDuplicateHandler handler(item.MarkOverloads);
  item.ValidateSignature(String(item.Name()), name, handler);
  item.MarkOverloads = handler.MarkOverload();
  // SaveToItem builds the directives from the boxes, so a Yes to the overload question has to
  // reach the box to be stored.
  if (item.MarkOverloads) overloadBox_->SetChecked(true);
  const String typeText = Trim(typeEdit_->Text());
  // The type edit may have been emptied or filled with a void type after the kind was chosen, so
  // the result type is checked again.
  if ((kind == mkFunction || kind == mkOperator) && IsVoidType(typeText))
    throw EQoToolsException(kFunctionsCannotBeVoid);
  const TVisibility visibility = visibility_->GetVisibility();
  if (visibility == scPublished) CheckPublishable(false, DataTypeOf(TSourceLanguageKind::lanPascal, typeText));
  if (visibility == scAutomated) CheckAutomatable(DataTypeOf(TSourceLanguageKind::lanPascal, typeText));
  // A visible wizard checks its own rows. Otherwise the text is checked as a local copy and set
  // again, which also brings the hidden wizard up to date.
  if (paramWizard_->WizardVisible()) {
    paramWizard_->ValidateParams();
  } else {
    String text = ParamsText();
    CheckPascalParamList(text);
    SetParamsText(text);
  }
}

void TQoMethodEditorForm::SaveToItem(TEditable& editable) {
  TMethodInfoItem& item = CastEditable<TMethodInfoItem>(editable);
  const TMethodKind kind = SelectedMethodKind();
  const TBindingKind binding = SelectedBinding();
  item.SetName(Trim(nameEdit_->Text()));
  item.SetMethodKind(kind);
  item.SetBindingKind(binding);
  item.SetCallConvention(callConvBox_->GetCallConvention());
  // The data name field has three uses: the result type of a function or operator, the message
  // identifier, or void for the rest. LoadFromItem reads it back by the same distinction, and only
  // a real type enters the type history.
  if (kind == mkFunction || kind == mkOperator) {
    item.SetDataName(Trim(typeEdit_->Text()));
    typeEdit_->AddToHistory();
  } else if (binding == bkMessage) {
    item.SetDataName(Trim(msgIdentifier_->Text()));
  } else {
    item.SetDataName(PascalDataTypeName(TDataType::dtVoid));
  }
  // Computed again although ValidateEntries has written the directives, because the overload
  // question may have checked the Overload box after that.
  item.SetDirectives(DialogDirectives(item.Directives()));
  item.SetVisibility(visibility_->GetVisibility());
  item.SetParameters(ParamsText());
  item.SetDispID(dispIdEdit_->Text());
  item.SetHintDirectives(hintDirsBtn_->Directives());
  item.SetDeprecatedText(hintDirsBtn_->Message());
  AddComboHistory(kParametersHistoryKey, ParamsText());
  paramWizard_->RecordParamHistory();
  // Pairs from an earlier run must not survive, so the map is emptied in every mode and filled
  // only when an existing method is edited.
  item.Renames.clear();
  if (editMode_ == mimEdit) {
    TParamRenamePairs pairs;
    paramWizard_->CollectRenames(&pairs);
    for (const auto& [from, to] : pairs) item.Renames[from] = to;
  }
  item.BodySnippet = implementationCombo_->SnippetName();
  // A box that is checked but disabled does not count, for instance after the method became
  // abstract.
  item.AddToDo = addTodoBox_->Checked() && addTodoBox_->Enabled();
  // The max turns an index of -1, no selection, into the first entry, so the cast to an unsigned
  // byte cannot wrap to 255.
  item.ExtractMethodMode = static_cast<uint8_t>(std::max(0, extractCombo_->ItemIndex()));
  item.ImplPlacement = static_cast<uint8_t>(std::max(0, insertionCombo_->ItemIndex()));
  docFrame_->SaveToEntity(item);
}

// ---- form state ----------------------------------------------------------------------------

void TQoMethodEditorForm::ApplyCustomState(const TStrings& state) {
  paramWizard_->SetWizardVisible(CustomStateFlag(state, kParamWizardStateKey));
  // ToggleGroup flips the state, so it is called only for a group that is open and should be
  // closed. A missing key counts as true and leaves the group open.
  if (!CustomStateFlag(state, kShowOptionsStateKey) && directivesGroup_->Visible()) ToggleGroup(*directivesGroup_);
  if (!CustomStateFlag(state, kImplementationStateKey) && implementationGroup_->Visible())
    ToggleGroup(*implementationGroup_);
}

void TQoMethodEditorForm::CollectCustomState(TStrings& state) const {
  // Writes the three keys that ApplyCustomState reads, as in ParamWizard=True; a key added on one
  // side has to be added on the other.
  state.Add(String(kParamWizardStateKey) + u"=" + StateFlag(paramWizard_->WizardVisible()));
  state.Add(String(kShowOptionsStateKey) + u"=" + StateFlag(directivesGroup_->Visible()));
  state.Add(String(kImplementationStateKey) + u"=" + StateFlag(implementationGroup_->Visible()));
}

// ---- presets and operator presets -------------------------------------------------------------

void TQoMethodEditorForm::ShowPresets() { ShowDialogPresets(std::make_shared<TMethodEditorPresetTarget>(*this)); }

// A kind or binding without a keyword is left out, and ApplyPresetValues then keeps the current
// choice. The method name is not written.
void TQoMethodEditorForm::StorePresetValues(TDictionary& attributes) const {
  attributes.SetValue(u"parameters", ParamsText());
  const String kind = MethodKindKeyword(SelectedMethodKind());
  if (!kind.empty()) attributes.SetValue(u"methodkind", kind);
  attributes.SetValue(u"returntype", typeEdit_->Text());
  attributes.SetValue(u"visibility", VisibilityKeyword(visibility_->GetVisibility()));
  const String binding = BindingKindKeyword(SelectedBinding());
  if (!binding.empty()) attributes.SetValue(u"binding", binding);
  attributes.SetValue(u"abstract", StateFlag(abstractBox_->Checked()));
  attributes.SetValue(u"class-method", StateFlag(classMethodBox_->Checked()));
}

// Changes just the controls whose attribute is present. The order follows the cascades: the kind
// comes before the binding and the return type, because choosing a kind can clear or fill the type
// text, and the visibility comes after the binding, because a message sets it to protected.
void TQoMethodEditorForm::ApplyPresetValues(const TDictionary& attributes) {
  const TClassifierKind& k = *classifier_;
  if (attributes.Contains(u"name")) nameEdit_->SetText(attributes.GetValue(u"name"));
  if (attributes.Contains(u"parameters")) SetParamsText(attributes.GetValue(u"parameters"));
  if (attributes.Contains(u"methodkind")) {
    TMethodKind kind = mkProcedure;
    // An unknown keyword, or a kind the owner does not support, leaves the current kind.
    if (MethodKindFromKeyword(Trim(attributes.GetValue(u"methodkind")), kind) && k.GetMethodKinds().Contains(kind)) {
      SelectMethodKind(kind);
      UpdateEnabledStates();
    }
  }
  if (attributes.Contains(u"binding") && SelectedMethodKind() != mkOperator) {
    TBindingKind binding = bkStatic;
    // Abstract is not taken as a binding here, since it has an attribute of its own further down.
    if (BindingKindFromKeyword(Trim(attributes.GetValue(u"binding")), binding) && binding != bkAbstract &&
        k.GetBindingKinds().Contains(binding)) {
      SelectBinding(binding);
      // Called directly so that the cascade also runs when the radio was already checked and fires
      // no click.
      BindingChosen(binding);
    }
  }
  if (attributes.Contains(u"returntype")) typeEdit_->SetText(attributes.GetValue(u"returntype"));
  if (attributes.Contains(u"visibility") && k.HasVisibilitySections() && visibility_->Enabled()) {
    const String value = attributes.GetValue(u"visibility");
    // A blank value means the default visibility, unlike an unknown word, which changes nothing.
    if (Trim(value).empty()) {
      visibility_->SetVisibility(scDefault);
    } else {
      // Walks the visibility values 0 to 7 and compares their keywords ignoring case. The first
      // match ends the search, even when the owner does not support it and the selector stays as
      // it is.
      for (int v = 0; v < 8; ++v) {
        const auto visibility = static_cast<TVisibility>(v);
        if (!SameText(VisibilityKeyword(visibility), Trim(value))) continue;
        if (k.GetVisibilities().Contains(visibility)) visibility_->SetVisibility(visibility);
        break;
      }
    }
  }
  if (attributes.Contains(u"abstract") && abstractBox_->Enabled()) {
    try {
      abstractBox_->SetChecked(StrToBoolean(Trim(attributes.GetValue(u"abstract"))));
    } catch (const EConvertError&) {
      // An unreadable value keeps the box as it is.
    }
    // Runs the cascade even when the box kept its value, so a non-virtual binding chosen before
    // gives way to Virtual under a checked box.
    AbstractChanged();
  }
  if (attributes.Contains(u"class-method") && classMethodBox_->Enabled()) {
    const TPascalClassifierKind* pascal = AsPascalClassifier(&k);
    // Starts from the current state, which therefore survives a value that cannot be read as a
    // boolean.
    bool on = classMethodBox_->Checked();
    try {
      on = StrToBoolean(Trim(attributes.GetValue(u"class-method")));
    } catch (const EConvertError&) {
      // The current state stays the default.
    }
    classMethodBox_->SetChecked(on && pascal != nullptr && pascal->SupportsClassMethods());
    ClassMethodChanged();
  }
}

void TQoMethodEditorForm::ChooseOperatorPreset(int index) {
  if (index < 0 || index >= kOperatorCount) return;
  const TOperatorEntry& entry = kOperatorTable[index];
  // Checking a radio that is already checked fires no click, so the operator defaults are applied
  // by a direct call in that case.
  if (SelectedMethodKind() == mkOperator) {
    KindChosen(mkOperator);
  } else {
    SelectMethodKind(mkOperator);
  }
  nameEdit_->SetText(entry.name);
  // Parameters already entered are kept. For an empty list and the owner TPoint, a comparison or
  // binary operator gets "A, B: TPoint" and the others "A: TPoint"; without an owner item the
  // integer type stands in.
  if (Trim(ParamsText()).empty()) {
    const bool twoOperands = entry.kind == okComparison || entry.kind == okBinary;
    auto* owner = MethodItem() != nullptr ? dynamic_cast<TClassItem*>(MethodItem()->GetOwnerItem()) : nullptr;
    SetParamsText(String(twoOperands ? u"A, B: " : u"A: ") +
                  (owner != nullptr ? String(owner->Name()) : PascalIntegerName()));
  }
  if (entry.kind == okComparison) typeEdit_->SetText(PascalDataTypeName(TDataType::dtBoolean));
  // Conversions to and from different types share one operator name, so they are marked overload
  // from the start.
  if (entry.kind == okConversion) overloadBox_->SetChecked(true);
}

// ---- documentation macros ----------------------------------------------------------------------

bool TQoMethodEditorForm::ResolveDocMacro(const String& name, String& value) {
  TMethodInfoItem* item = MethodItem();
  // The class name comes from the item's owner and is empty without one; the other values are read
  // from the controls, so the documentation follows unsaved edits. For a message the type stays
  // empty, because the hidden type edit holds a mere placeholder.
  auto* owner = item != nullptr ? dynamic_cast<TClassItem*>(item->GetOwnerItem()) : nullptr;
  return ResolveEntityDocMacro(item,
                               {.className = owner != nullptr ? String(owner->Name()) : String(),
                                .memberName = nameEdit_->Text(),
                                .parameters = ParamsText(),
                                .typeName = SelectedBinding() == bkMessage ? String() : typeEdit_->Text(),
                                .visibility = VisibilityKeyword(visibility_->GetVisibility())},
                               name, value);
}

}  // namespace qor
