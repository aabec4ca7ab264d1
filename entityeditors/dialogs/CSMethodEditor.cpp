/*
 * Drives a dialog that adds, edits or extracts a C# method: an item is loaded into controls, the
 * controls are kept in line with the language rules, and the result is checked and written back.
 * LoadFromItem fills the controls with updating_ raised so that their handlers stay quiet, then
 * applies the kind rule once. Later kind and modifier changes go through the same ApplyKindRule,
 * which forces the fields a kind dictates and then refreshes the enabled states and the
 * implementation group. ValidateEntries throws on the first broken rule and must run before
 * SaveToItem, which does not repeat those checks.
 */
#include "entityeditors/dialogs/CSMethodEditor.h"

#include <algorithm>

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/IdentValidators.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/ParamLists.h"
#include "codemodel/model/items/ClassItems.h"
#include "editing/core/ModuleEditor.h"
#include "editing/dialogs/EntityDialogs.h"
#include "entityeditors/controls/CollapsibleGroups.h"
#include "entityeditors/dialogs/CSMethodItemFields.h"
#include "entityeditors/dialogs/ComboHistory.h"
#include "entityeditors/dialogs/MethodEditor.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"
#include "tools/doc/DocFrame.h"
#include "wizards/snippets/CodeSnippets.h"

namespace qor {

namespace {

// The position in this array is also the index into kindRadios_, so KindSlot and
// SelectedMethodKind agree only while both use this order.
constexpr TMethodKind kKindOrder[4] = {mkConstructor, mkDestructor, mkOperator, mkMethod};
constexpr int kOperatorPresetCount = static_cast<int>(std::size(kCSOperatorPresets));

// Falls back to slot 3 for a kind not in kKindOrder, so the result is always a valid index into
// kindRadios_. For example mkOperator gives 2 and mkFunction gives 3.
int KindSlot(TMethodKind kind) {
  for (int i = 0; i < 4; ++i)
    if (kKindOrder[i] == kind) return i;
  return 3;  // procedures and functions are methods
}

String CSharpVoidName() { return CSharpDataTypeName(TDataType::dtVoid); }

// Blank text counts as void, which matches SaveToItem storing void for an empty type. A
// constructor with a cleared type field therefore passes validation, while an operator with one is
// refused.
bool IsCSharpVoid(const String& text) {
  const String trimmed = Trim(text);
  return trimmed.empty() || CSharpDataTypeOf(trimmed) == TDataType::dtVoid;
}

// The first letter (A to Z only) lower-cased.
String LowerFirst(const String& name) {
  // Used for the suggested operator parameter: "Money" becomes "money". An empty name, or one
  // starting with an underscore, a digit or a non-ASCII letter, comes back unchanged.
  String result = name;
  if (!result.empty() && result[0] >= u'A' && result[0] <= u'Z') result[0] = static_cast<Char>(result[0] - u'A' + u'a');
  return result;
}

}  // namespace

TQoCSMethodEditorForm::TQoCSMethodEditorForm(TComponent* owner) : TEntityDialog(owner) {
  SetName(kCSMethodEditorFormName);
  SetCaption(u"Edit Method");
  SetBounds(0, 0, 600, 560);
  // The class rules stand in until LoadFromItem picks the classifier of the item's real owner.
  classifier_ = CSharpLanguage()->GetClassifier(clClass);
  BuildControls();
}

TQoCSMethodEditorForm::~TQoCSMethodEditorForm() {
  // The frame's notification goes with the form.
  if (modifiersFrame_ != nullptr) modifiersFrame_->OnChange = nullptr;
}

// Needs kindGroup_ to exist. All radios share one handler, which reads the chosen kind back from
// the radios, so no kind is captured here.
TRadioButton* TQoCSMethodEditorForm::MakeKindRadio(StringView name, StringView caption, int top, TMethodKind kind) {
  auto* radio = PlaceControl<TRadioButton>(kindGroup_, name, 8, top, 100, 17);
  radio->SetCaption(String(caption));
  radio->OnClick = [this](TObject*) { KindChosen(); };
  kindRadios_[KindSlot(kind)] = radio;
  return radio;
}

// Order matters where one control is handed to another: the group box comes before its radios, and
// the parameters combo before the wizard that attaches to it. A handler that reaches ApplyKindRule
// during construction does nothing, because no item is loaded yet.
void TQoCSMethodEditorForm::BuildControls() {
  pages_ = PlaceControl<TPageControl>(this, u"PageControl", 0, 0, 600, 520);
  methodPage_ = AddPage(*pages_, u"MethodPage", u"Method");
  docPage_ = AddPage(*pages_, u"DocumentationPage", u"Documentation");
  TWinControl* page = methodPage_;

  nameLabel_ = PlaceControl<TLabel>(page, u"NameLabel", 8, 8, 60, 13);
  nameLabel_->SetCaption(u"&Name");
  nameEdit_ = PlaceControl<TEdit>(page, u"NameEdit", 8, 24, 200, 21);
  nameLabel_->SetFocusControl(nameEdit_);

  auto* typeLabel = PlaceControl<TLabel>(page, u"TypeLabel", 216, 8, 100, 13);
  typeLabel->SetCaption(u"&Type");
  typeEdit_ = PlaceTypeEdit(*page, *typeLabel, TRect{216, 24, 396, 45}, TSourceLanguageKind::lanCSharp);
  typeEdit_->SetAllowVoid(true);
  // The suggestion is the language's class prefix followed by the trimmed method name: with prefix
  // "T" and name "Order" it is "TOrder".
  typeEdit_->OnSuggestType = [this](String& name) {
    name = LanguagePreferences(TSourceLanguageKind::lanCSharp).ClassPrefix() + Trim(nameEdit_->Text());
  };

  visibility_ = PlaceControl<TVisibilitySelector>(page, u"VisibilitySelector", 404, 8, 180, 110);
  visibility_->SetCaption(u"&Visibility");
  visibility_->SetLanguage(CSharpLanguage());

  auto* paramsLabel = PlaceControl<TLabel>(page, u"ParametersLabel", 8, 52, 100, 13);
  paramsLabel->SetCaption(u"&Parameters");
  paramsEdit_ = PlaceControl<TComboBox>(page, u"ParametersEdit", 8, 68, 388, 21);
  paramsLabel->SetFocusControl(paramsEdit_);
  paramWizard_ = PlaceControl<TQoParamWizardFrame>(page, u"ParamWizard", 8, 96, 388, 150);
  paramWizard_->SetLanguage(TSourceLanguageKind::lanCSharp);
  paramWizard_->AttachParamsCombo(paramsEdit_);
  // The combo may have been edited while the wizard was hidden, so the wizard rereads it on every
  // toggle.
  paramWizard_->OnWizardToggled = [this](TObject*) { paramWizard_->ReloadFromEditedCombo(); };

  kindGroup_ = PlaceControl<TGroupBox>(page, u"MethodKindGroup", 8, 252, 150, 130);
  kindGroup_->SetCaption(u"M&ethod type");
  MakeKindRadio(u"ConstructorRadio", u"&constructor", 18, mkConstructor);
  MakeKindRadio(u"DestructorRadio", u"&destructor", 38, mkDestructor);
  MakeKindRadio(u"OperatorRadio", u"&operator", 58, mkOperator);
  MakeKindRadio(u"MethodRadio", u"met&hod", 100, mkMethod);
  opPresetCombo_ = PlaceControl<TComboBox>(kindGroup_, u"OpPresetCombo", 24, 76, 110, 21);
  opPresetCombo_->SetStyle(TComboBoxStyle::csDropDownList);
  for (const Char* entry : kCSOperatorPresets) opPresetCombo_->Items().Add(entry);
  // The list opens tall enough to show every preset without scrolling.
  opPresetCombo_->SetDropDownCount(kOperatorPresetCount);
  // Entry 0 is the resting position and not an operator; ChooseOperatorPreset ignores it.
  opPresetCombo_->SetItemIndex(0);
  opPresetCombo_->OnChange = [this](TObject*) { OperatorPresetChosen(); };

  modifiersFrame_ = PlaceControl<TQorCSModifiersFrame>(page, u"ModifiersFrame", 166, 252, 260, 200);
  // Binding changes need the whole kind rule and not just new enabled states: making a constructor
  // static, for instance, clears its parameters and visibility.
  modifiersFrame_->OnChange = [this](TObject*) {
    if (updating_ > 0) return;
    ApplyKindRule();
  };
  // An extern method gets no body.
  modifiersFrame_->ExternBox()->OnClick = [this](TObject*) {
    if (updating_ == 0) UpdateImplementationState();
  };
  partialBox_ = PlaceControl<TCheckBox>(page, u"IsPartialBox", 440, 260, 100, 17);
  partialBox_->SetCaption(u"Partial");
  asyncBox_ = PlaceControl<TCheckBox>(page, u"IsAsyncBox", 440, 280, 100, 17);
  asyncBox_->SetCaption(u"As&ync");

  implementationGroup_ = PlaceControl<TGroupBox>(page, u"ImplementationGroup", 8, 456, 576, 60);
  implementationGroup_->SetCaption(u"&Implementation");
  addCodeLabel_ = PlaceControl<TLabel>(implementationGroup_, u"AddCodeLabel", 8, 18, 60, 13);
  addCodeLabel_->SetCaption(u"Add code");
  implementationCombo_ = PlaceControl<TSnippetComboBox>(implementationGroup_, u"ImplementationCombo", 8, 32, 180, 21);
  addCodeLabel_->SetFocusControl(implementationCombo_);
  // The extract label and combo occupy the same place as the snippet label and combo above.
  // LoadFromItem shows one pair and hides the other, according to the edit mode.
  extractLabel_ = PlaceControl<TLabel>(implementationGroup_, u"ExtractMethodLabel", 8, 18, 300, 13);
  extractLabel_->SetCaption(u"How should E&xtract Method treat extracted code in original method.");
  extractCombo_ = PlaceControl<TComboBox>(implementationGroup_, u"ExtractMethodCombo", 8, 32, 180, 21);
  extractCombo_->SetStyle(TComboBoxStyle::csDropDownList);
  // The item index is what gets stored as ExtractMethodMode, so the order of kCSExtractModeNames
  // is part of the data's meaning.
  for (const Char* mode : kCSExtractModeNames) extractCombo_->Items().Add(mode);
  extractCombo_->SetItemIndex(0);
  extractLabel_->SetFocusControl(extractCombo_);
  addTodoBox_ = PlaceControl<TCheckBox>(implementationGroup_, u"AddTodoItemBox", 196, 34, 150, 17);
  addTodoBox_->SetCaption(u"Add ToDo item");
  auto* insertionLabel = PlaceControl<TLabel>(implementationGroup_, u"InsertionModeLabel", 356, 18, 120, 13);
  insertionLabel->SetCaption(u"Insertion position");
  insertionCombo_ = PlaceControl<TComboBox>(implementationGroup_, u"InsertionModeCombo", 356, 32, 210, 21);
  insertionCombo_->SetStyle(TComboBoxStyle::csDropDownList);
  insertionLabel->SetFocusControl(insertionCombo_);

  docFrame_ = PlaceDocFrame(*docPage_, 590, 490);

  PlaceOkCancelButtons(428, 528, okBtn_, cancelBtn_);

  if (TCodeSnippetStore* store = LanguageSnippets(TSourceLanguageKind::lanCSharp))
    store->AttachCombo(kMethodImplementationSnippets, *implementationCombo_);
  MakeCollapsible(*implementationGroup_);
}

// Null when no item is loaded or the item is not a method; ValidateEntries dereferences the result
// and so needs a loaded method.
TMethodInfoItem* TQoCSMethodEditorForm::MethodItem() const { return dynamic_cast<TMethodInfoItem*>(Item()); }

TRadioButton* TQoCSMethodEditorForm::KindRadio(TMethodKind kind) const { return kindRadios_[KindSlot(kind)]; }

// Returns mkMethod when no radio is checked. Procedures and functions also come back as mkMethod,
// because they share its radio.
TMethodKind TQoCSMethodEditorForm::SelectedMethodKind() const {
  for (int i = 0; i < 4; ++i)
    if (kindRadios_[i]->Checked()) return kKindOrder[i];
  return mkMethod;
}

void TQoCSMethodEditorForm::SelectMethodKind(TMethodKind kind) { KindRadio(kind)->SetChecked(true); }

String TQoCSMethodEditorForm::ParamsText() const { return paramsEdit_->Text(); }

// The combo and the wizard both show the parameter list, so both are set here. Code that writes
// only to the combo would leave the wizard with the old list.
void TQoCSMethodEditorForm::SetParamsText(const String& text) {
  paramsEdit_->SetTextSilently(text);
  paramWizard_->LoadParamsText(text);
}

// The combo is open for typing only while the wizard is hidden, so that the list is edited in one
// place at a time.
void TQoCSMethodEditorForm::SetParamsEnabled(bool enabled) {
  paramWizard_->SetEnabled(enabled);
  paramsEdit_->SetEnabled(enabled && !paramWizard_->WizardVisible());
}

bool TQoCSMethodEditorForm::IsVoidType() const { return IsCSharpVoid(typeEdit_->Text()); }

// ---- the kind rule, the enabled states ----------------------------------------------------------

void TQoCSMethodEditorForm::KindChosen() {
  if (updating_ > 0) return;
  ApplyKindRule();
}

// Forces the fields that the selected kind dictates, then refreshes the enabled states. It does
// nothing while updating_ is raised, so the changes it makes to the controls cannot start it again
// through their handlers.
void TQoCSMethodEditorForm::ApplyKindRule() {
  if (updating_ > 0 || Item() == nullptr) return;
  bool paramsOn = true;
  {
    // This block must close before UpdateEnabledStates is called below, since that method returns
    // at once while updating_ is above zero. The scope guard lowers the counter even if a setter
    // throws.
    ++updating_;
    ScopeExit done([this] { --updating_; });
    TQorCSModifiersFrame& frame = *modifiersFrame_;
    switch (SelectedMethodKind()) {
      case mkConstructor:
        nameEdit_->SetText(ctorName_);
        typeEdit_->SetText(CSharpVoidName());
        // A constructor may be an instance or a static one, so those two bindings are kept. Any
        // other, such as virtual left over from a method, falls back to non-virtual.
        if (frame.GetBinding() != csmbNonVirtual && frame.GetBinding() != csmbStatic) frame.SetBinding(csmbNonVirtual);
        frame.NewBox()->SetChecked(false);
        // C# static constructors take neither an access modifier nor parameters, so both are
        // cleared and parameter entry is switched off.
        if (frame.GetBinding() == csmbStatic) {
          visibility_->SetVisibility(kCSDefault);
          SetParamsText(String());
          paramsOn = false;
        }
        break;
      case mkDestructor:
        nameEdit_->SetText(ctorName_);
        typeEdit_->SetText(CSharpVoidName());
        // Like a static constructor, a C# destructor has no access modifier and no parameters; it
        // cannot be static or virtual by keyword either.
        visibility_->SetVisibility(kCSDefault);
        frame.SetBinding(csmbNonVirtual);
        frame.NewBox()->SetChecked(false);
        SetParamsText(String());
        paramsOn = false;
        break;
      case mkOperator:
        // C# requires operators to be public and static.
        frame.SetBinding(csmbStatic);
        visibility_->SetVisibility(kCSPublic);
        frame.NewBox()->SetChecked(false);
        // ValidateEntries refuses a void operator, so the owner type is offered as the result. A
        // type the user already entered is kept.
        if (IsVoidType()) typeEdit_->SetText(ownerName_);
        // C# wants an operand of the declaring type. For class Money an empty list becomes "Money
        // money", which also satisfies the minimum of one parameter.
        if (Trim(ParamsText()).empty()) SetParamsText(ownerName_ + u" " + LowerFirst(ctorName_));
        opPresetCombo_->SetItemIndex(0);
        break;
      // A plain method keeps what the previous kind left behind: going from constructor to method
      // leaves the class name and void in the fields for the user to change.
      default: break;
    }
  }
  const TMethodKind kind = SelectedMethodKind();
  // Constructors and destructors take their name from the class, so the name can be edited only
  // for the other two kinds.
  nameEdit_->SetEnabled(kind == mkOperator || kind == mkMethod);
  SetParamsEnabled(paramsOn);
  UpdateEnabledStates();
}

// Derives what may be changed from the classifier, the selected kind, the binding and the language
// mode. It raises updating_ itself, so handlers fired by its changes do not lead back into the
// kind rule.
void TQoCSMethodEditorForm::UpdateEnabledStates() {
  if (updating_ > 0 || Item() == nullptr) return;
  ++updating_;
  ScopeExit done([this] { --updating_; });
  const TClassifierKind& k = *classifier_;
  const TMethodKinds kinds = k.GetMethodKinds();
  const TMethodKind kind = SelectedMethodKind();
  for (TMethodKind each : {mkConstructor, mkDestructor, mkOperator}) KindRadio(each)->SetEnabled(kinds.Contains(each));
  // One radio stands for three model kinds, so it is available as soon as the classifier allows
  // one of them.
  KindRadio(mkMethod)->SetEnabled(kinds.Contains(mkProcedure) || kinds.Contains(mkFunction) ||
                                  kinds.Contains(mkMethod));
  opPresetCombo_->SetEnabled(KindRadio(mkOperator)->Enabled());
  modifiersFrame_->UpdateStates(k, kind, false);
  TVisibilities visibilities = k.GetVisibilities();
  // Narrows the choice to the values ApplyKindRule has already selected for these kinds. The two
  // places have to agree, or the selected visibility would not be among the enabled ones.
  if ((kind == mkConstructor && modifiersFrame_->GetBinding() == csmbStatic) || kind == mkDestructor)
    visibilities = TVisibilities{kCSDefault};
  if (kind == mkOperator) visibilities = TVisibilities{kCSPublic};
  visibility_->SetEnabledVisibilities(visibilities);
  const TCSharpLanguageMode mode = CSharpLanguageMode();
  const bool methodWithBody = kind == mkMethod && k.HasMemberBodies();
  // Partial methods arrived with C# 3 and async with C# 5, so an older language mode disables the
  // boxes.
  partialBox_->SetEnabled(mode >= clmCSharp3 && methodWithBody);
  asyncBox_->SetEnabled(mode >= clmCSharp5 && methodWithBody);
  UpdateImplementationState();
}

// An abstract or extern method has no body, and neither has a member of a type kind without member
// bodies, such as an interface under the classic rules.
bool TQoCSMethodEditorForm::GetsBody() const {
  return !modifiersFrame_->IsAbstractBinding() && !modifiersFrame_->ExternBox()->Checked() &&
         classifier_->HasMemberBodies();
}

// Does not test updating_, because UpdateEnabledStates calls it with the counter raised. An
// extracted method brings its own code, so it gets no snippet or to-do item; the insertion
// position matters only for a method that is not yet in the class.
void TQoCSMethodEditorForm::UpdateImplementationState() {
  if (Item() == nullptr) return;
  const bool enable = GetsBody() && editMode_ != mimExtracted;
  implementationCombo_->SetEnabled(enable);
  addTodoBox_->SetEnabled(enable);
  insertionCombo_->SetEnabled(editMode_ != mimEdit);
}

// ---- operator presets -------------------------------------------------------------------------------

void TQoCSMethodEditorForm::OperatorPresetChosen() {
  if (updating_ > 0) return;
  ChooseOperatorPreset(opPresetCombo_->ItemIndex());
}

void TQoCSMethodEditorForm::ChooseOperatorPreset(int index) {
  // Index 0 is the resting entry, and -1 means nothing is selected.
  if (index <= 0 || index >= kOperatorPresetCount) return;
  const String entry = kCSOperatorPresets[index];
  // The kind comes first because its rule may replace a void type with the owner's name. The type
  // and name set afterwards then win: preset "true" ends with a bool result and the name "true".
  if (SelectedMethodKind() != mkOperator) SelectMethodKind(mkOperator);
  if (entry == u"true" || entry == u"false") typeEdit_->SetText(CSharpDataTypeName(TDataType::dtBoolean));
  nameEdit_->SetText(entry);
  // Returning to entry 0 lets the same preset be picked again. The raised counter keeps this reset
  // from being taken as another choice.
  ++updating_;
  ScopeExit done([this] { --updating_; });
  opPresetCombo_->SetItemIndex(0);
}

// ---- loading --------------------------------------------------------------------------------------------

void TQoCSMethodEditorForm::RebuildInsertionCombo(const TMethodInfoItem& item) {
  // The fields wrapper wants a non-const item; here it is only read from.
  const TMethodItemFields fields(const_cast<TMethodInfoItem&>(item));
  TStringList& items = insertionCombo_->Items();
  items.BeginUpdate();
  items.Clear();
  items.Add(kInsertedSorted);
  items.Add(kInsertAppend);
  // The two relative positions exist only when there is a reference item. The indexes are then 0
  // sorted, 1 append, 2 after and 3 before, and SaveToItem stores the index as the placement.
  if (TCodeItem* current = fields.Reference()) {
    const String kind = CodeItemKindDisplayName(current->Kind());
    items.Add(Format(kInsertAfterFormat, {kind, String(current->Name())}));
    items.Add(Format(kInsertBeforeFormat, {kind, String(current->Name())}));
  }
  items.EndUpdate();
  const int placement = fields.Placement();
  // A stored placement of 2 or 3 without a reference item lies past the two entries present, so it
  // falls back to 0, sorted.
  insertionCombo_->SetItemIndex(placement < items.Count() ? placement : 0);
}

void TQoCSMethodEditorForm::LoadFromItem(TEditable& editable) {
  TMethodInfoItem& item = CastEditable<TMethodInfoItem>(editable);
  const TMethodItemFields fields(item);
  editMode_ = item.Mode;
  {
    // Setting the controls one by one would otherwise apply the kind rule to a half-loaded form
    // and overwrite values still to be read from the item.
    ++updating_;
    ScopeExit done([this] { --updating_; });
    typeEdit_->InvalidateTypeNames();
    visibility_->SetLanguage(CSharpLanguage());
    visibility_->RebuildItems();
    paramWizard_->SetLanguage(TSourceLanguageKind::lanCSharp);
    auto* owner = dynamic_cast<TClassItem*>(item.GetOwnerItem());
    ownerClassKind_ = owner != nullptr ? owner->ClassKind() : clClass;
    // Without a class item as owner, the name recorded in the method item is used and the kind is
    // taken to be a class.
    ownerName_ = owner != nullptr ? String(owner->Name()) : String(item.GetOwnerName());
    // Kept apart from ownerName_ because constructors and destructors are named without type
    // parameters, while the operator's types use the full owner name.
    ctorName_ = StripGenericSuffix(*CSharpLanguage()->GetIdentifierValidator(), ownerName_);
    classifier_ = CSharpLanguage()->GetClassifier(ownerClassKind_);
    // UpdateEnabledStates and GetsBody dereference classifier_, so an owner kind without a
    // classifier falls back to the class rules.
    if (!classifier_) classifier_ = CSharpLanguage()->GetClassifier(clClass);
    SelectMethodKind(item.MethodKind());
    nameEdit_->SetText(String(item.Name()));
    typeEdit_->SetText(String(item.DataNameField()));
    LoadComboHistory(*paramsEdit_, kCSParametersHistoryKey);
    SetParamsText(String(item.Parameters()));
    const Char* caption = editMode_ == mimEdit        ? kEditMethodCaption
                          : editMode_ == mimExtracted ? kExtractMethodCaption
                                                      : kAddMethodCaption;
    SetCaption(Format(caption, {ownerName_}));
    const bool extracting = editMode_ == mimExtracted;
    extractLabel_->SetVisible(extracting);
    extractCombo_->SetVisible(extracting);
    addCodeLabel_->SetVisible(!extracting);
    implementationCombo_->SetVisible(!extracting);
    paramWizard_->SetRenameAllowed(editMode_ == mimEdit);
    addTodoBox_->SetChecked(fields.AddToDo());
    // A stored mode beyond the list selects the first entry.
    extractCombo_->SetItemIndex(item.ExtractMethodMode < extractCombo_->Items().Count() ? item.ExtractMethodMode : 0);
    if (TCodeSnippetStore* store = LanguageSnippets(TSourceLanguageKind::lanCSharp))
      store->SetSnippetComboText(*implementationCombo_, fields.Snippet());
    RebuildInsertionCombo(item);
    const TCSModifiers modifiers = item.GetCSModifiers();
    // Every visibility the classifier allows is enabled while the item's own is selected; the kind
    // rule below narrows the set.
    visibility_->SetEnabledVisibilities(classifier_->GetVisibilities());
    visibility_->SetVisibility(VisibilityFromCSModifiers(modifiers));
    modifiersFrame_->SetModifiers(modifiers);
    asyncBox_->SetChecked(modifiers.Contains(csAsync));
    partialBox_->SetChecked(item.HasDirective(pdPartial));
    opPresetCombo_->SetItemIndex(0);
    docFrame_->LoadFromEntity(item);
  }
  // Runs only now that updating_ is back down, since it would return at once inside the block. It
  // also brings the enabled states up to date for the loaded item.
  ApplyKindRule();
  MarkDefaultNameLabel(item.GetOwnerItem(), &item, *nameLabel_);
}

void TQoCSMethodEditorForm::UpdateControls() { UpdateEnabledStates(); }

// ---- OK --------------------------------------------------------------------------------------------------

TCSModifiers TQoCSMethodEditorForm::DialogModifiers() const {
  TCSModifiers modifiers = modifiersFrame_->GetModifiers() | CSModifiersFromVisibility(visibility_->GetVisibility());
  // A box ticked for a method and then disabled by a change of kind adds no async modifier.
  if (asyncBox_->Checked() && asyncBox_->Enabled()) modifiers.Include(csAsync);
  return modifiers;
}

// Reports the first broken rule by exception. The item is written to only at the end, after the
// checks on type, visibility, kind and parameters have passed.
void TQoCSMethodEditorForm::ValidateEntries() {
  TMethodInfoItem& item = *MethodItem();
  const String name = Trim(nameEdit_->Text());
  nameEdit_->SetText(name);
  // The visible wizard checks its own rows; otherwise the typed text is trimmed, put back into
  // both controls and checked as a C# parameter list.
  if (paramWizard_->WizardVisible()) {
    paramWizard_->ValidateParams();
  } else {
    const String text = Trim(ParamsText());
    SetParamsText(text);
    CheckCSharpParamList(text);
  }
  const TMethodKind kind = SelectedMethodKind();
  const TCSMethodBinding binding = modifiersFrame_->GetBinding();
  const TVisibility visibility = visibility_->GetVisibility();
  // C# does not allow a private member to be virtual, abstract or an override, so only the
  // non-virtual and static bindings go with private.
  if (visibility == kCSPrivate && binding != csmbNonVirtual && binding != csmbStatic)
    throw EQoToolsException(kPrivateNotVirtual);
  if (partialBox_->Checked()) {
    if (!IsVoidType()) throw EQoToolsException(kPartialMustBeVoid);
    // Default passes as well as private, since a C# member without an access modifier is private.
    if (visibility != kCSDefault && visibility != kCSPrivate) throw EQoToolsException(kPartialVisibility);
    if (kind != mkMethod) throw EQoToolsException(Format(kCannotBePartial, {MethodKindKeyword(kind)}));
  }
  if (asyncBox_->Checked() && kind != mkMethod)
    throw EQoToolsException(Format(kCannotBeAsync, {MethodKindKeyword(kind)}));
  if (kind == mkConstructor && !IsVoidType()) throw EQoToolsException(kConstructorsVoid);
  if (kind == mkDestructor && !IsVoidType()) throw EQoToolsException(kDestructorsVoid);
  if (kind == mkOperator) {
    const int count = ParseParamList(ParamsText(), TSourceLanguageKind::lanCSharp)->Count();
    // C# operators are unary or binary, so "Money a" and "Money a, Money b" pass while an empty
    // list or three parameters fail.
    if (count < 1 || count > 2) throw EQoToolsException(kOperatorParameterCount);
    if (IsVoidType()) throw EQoToolsException(kOperatorsNotVoid);
  }
  item.SetParameters(ParamsText());
  item.SetMethodKind(kind);
  item.SetCSModifiers(DialogModifiers());
  // The name is checked last, when the item already holds the new parameters, kind and modifiers,
  // so the check sees the method as it will be and not as it was.
  item.ValidateName(String(item.Name()), name);
}

void TQoCSMethodEditorForm::SaveToItem(TEditable& editable) {
  TMethodInfoItem& item = CastEditable<TMethodInfoItem>(editable);
  const TMethodItemFields fields(item);
  const TMethodKind kind = SelectedMethodKind();
  item.SetName(Trim(nameEdit_->Text()));
  item.SetMethodKind(kind);
  // Only kinds that carry a result type take it from the field and add it to the type history; the
  // others are stored as void whatever the field shows.
  if (IsFunctionLikeKind(kind)) {
    const String type = Trim(typeEdit_->Text());
    item.SetDataName(type.empty() ? CSharpVoidName() : type);
    typeEdit_->AddToHistory();
  } else {
    item.SetDataName(CSharpVoidName());
  }
  item.SetCSModifiers(DialogModifiers());
  item.SetParameters(ParamsText());
  item.SetDirective(pdPartial, partialBox_->Checked());
  AddComboHistory(kCSParametersHistoryKey, ParamsText());
  paramWizard_->RecordParamHistory();
  // Old pairs are dropped in every mode, so an added or extracted method carries no renames from
  // an earlier pass. Only an edited method can have parameters to rename.
  item.Renames.clear();
  if (editMode_ == mimEdit) {
    TParamRenamePairs pairs;
    paramWizard_->CollectRenames(&pairs);
    for (const auto& [from, to] : pairs) item.Renames[from] = to;
  }
  // A disabled box counts as unticked, so a method that became abstract or extern gets no to-do
  // item.
  fields.SetAddToDo(addTodoBox_->Checked() && addTodoBox_->Enabled());
  // An ItemIndex of -1, with nothing selected, would turn into 255 in the cast; it is stored as 0
  // instead.
  item.ExtractMethodMode = static_cast<uint8_t>(std::max(0, extractCombo_->ItemIndex()));
  fields.SetPlacement(std::max(0, insertionCombo_->ItemIndex()));
  fields.SetSnippet(implementationCombo_->Enabled() ? implementationCombo_->SnippetName() : String());
  docFrame_->SaveToEntity(item);
}

// ---- form state, documentation macros ----------------------------------------------------------------

void TQoCSMethodEditorForm::ApplyCustomState(const TStrings& state) {
  paramWizard_->SetWizardVisible(CustomStateFlag(state, kParamWizardStateKey));
  // The group is toggled only while it is visible, so applying a collapsed state to an already
  // collapsed group does not open it again.
  if (!CustomStateFlag(state, kImplementationStateKey) && implementationGroup_->Visible())
    ToggleGroup(*implementationGroup_);
}

void TQoCSMethodEditorForm::CollectCustomState(TStrings& state) const {
  state.Add(String(kParamWizardStateKey) + u"=" + StateFlag(paramWizard_->WizardVisible()));
  state.Add(String(kImplementationStateKey) + u"=" + StateFlag(implementationGroup_->Visible()));
}

// Values come from the controls and not from the item, so the documentation follows entries that
// are not saved yet. An empty type is given as void, just as it would be stored.
bool TQoCSMethodEditorForm::ResolveDocMacro(const String& name, String& value) {
  return ResolveEntityDocMacro(MethodItem(),
                               {.className = ownerName_,
                                .memberName = nameEdit_->Text(),
                                .parameters = ParamsText(),
                                .typeName = Trim(typeEdit_->Text()).empty() ? CSharpVoidName() : typeEdit_->Text(),
                                .visibility = CSVisibilityKeyword(visibility_->GetVisibility())},
                               name, value);
}

}  // namespace qor
