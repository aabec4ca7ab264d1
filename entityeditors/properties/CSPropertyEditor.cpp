/*
 * Implements the dialog that edits one C# property or indexer. LoadFromItem copies the item into
 * the controls with the handlers muted, then runs the rules once. After that each click enters a
 * Change method, which calls Rule methods to enable, clear or fill dependent controls; the two
 * groups call each other, and loadCount_ above zero stops the Change methods. ValidateEntries
 * checks the entries and SaveToItem writes them back to the item. The class, not the item, holds
 * the loaded name, index text and accessor state that the rules compare against.
 */
#include "entityeditors/properties/CSPropertyEditor.h"

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "editing/dialogs/EntityDialogs.h"
#include "editing/records/EditInfoItems.h"
#include "entityeditors/dialogs/ComboHistory.h"
#include "entityeditors/properties/CSPropertyLinkFields.h"
#include "entityeditors/properties/PropertyEditor.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"
#include "tools/doc/DocFrame.h"
#include "wizards/snippets/CodeSnippets.h"

namespace qor {

namespace {

TPreferences& Prefs() { return LanguagePreferences(TSourceLanguageKind::lanCSharp); }

void SetSnippet(TSnippetComboBox& combo, const String& name) {
  SetLanguageSnippet(TSourceLanguageKind::lanCSharp, combo, name);
}

// Answers the creational page from the form's controls at the time of the call, so it sees edits
// not yet saved. It holds a plain reference and must not be used after the form is gone.
class TCSPropertyCreationalHost : public IMemberCreationalWizardHost {
 public:
  explicit TCSPropertyCreationalHost(TQoCSPropertyEditorForm& form) : form_(form) {}
  String GetDefaultValue() override { return String(); }
  String GetFieldName() override {
    // With a state field the answer is the field name derived from the property name, otherwise
    // the property name itself.
    return form_.StateFieldBox()->Checked() ? form_.StateFieldName() : form_.NameEdit()->Text();
  }
  TCodeItemKind GetMemberKind() override { return ckProperty; }
  String GetTypeName() override { return form_.TypeEdit()->Text(); }

 private:
  TQoCSPropertyEditorForm& form_;
};

}  // namespace

TQoCSPropertyEditorForm::TQoCSPropertyEditorForm(TComponent* owner) : TEntityDialog(owner) {
  SetName(kCSPropertyEditorFormName);
  SetCaption(u"Edit property");
  SetBounds(0, 0, 600, 500);
  // Set before the controls get their handlers, because AutoImplementedRule and BindingChange
  // dereference it without a test.
  classifier_ = CSharpLanguage()->GetClassifier(clClass);
  BuildControls();
}

TQoCSPropertyEditorForm::~TQoCSPropertyEditorForm() {
  // The frame is a child control that is freed only after this body has run. Its handler captures
  // this, so it is removed before the form's members go away.
  if (modifiersFrame_ != nullptr) modifiersFrame_->OnChange = nullptr;
}

TCheckBox* TQoCSPropertyEditorForm::MakeBox(TWinControl* parent, StringView name, StringView caption, int left,
                                            int top) {
  auto* box = PlaceControl<TCheckBox>(parent, name, left, top, 150, 17);
  box->SetCaption(String(caption));
  return box;
}

void TQoCSPropertyEditorForm::BuildControls() {
  pages_ = PlaceControl<TPageControl>(this, u"PageControl", 0, 0, 600, 460);
  propertyPage_ = AddPage(*pages_, u"PropertyPage", u"Property");
  docPage_ = AddPage(*pages_, u"DocumentationPage", u"Documentation");
  creationalPage_ = AddPage(*pages_, u"CreationalPage", kCreationalWizardPageCaption);
  // creational_ is created near the end of this method, yet this handler and those of the name and
  // type edits dereference it. Nothing may switch pages or change those edits before then.
  pages_->OnChange = [this](TObject*) {
    if (pages_->ActivePage() == creationalPage_) creational_->MarkChanged(false);
  };
  TWinControl* page = propertyPage_;

  auto* signature = PlaceControl<TGroupBox>(page, u"SignatureGroup", 8, 8, 400, 110);
  signature->SetCaption(u"Signature");
  nameLabel_ = PlaceControl<TLabel>(signature, u"NameLabel", 8, 16, 60, 13);
  nameLabel_->SetCaption(u"&Name");
  nameEdit_ = PlaceControl<TEdit>(signature, u"NameEdit", 8, 32, 180, 21);
  nameEdit_->OnChange = [this](TObject*) {
    if (!Loading()) creational_->MarkChanged(true);
  };
  nameLabel_->SetFocusControl(nameEdit_);
  auto* typeLabel = PlaceControl<TLabel>(signature, u"TypeLabel", 196, 16, 100, 13);
  typeLabel->SetCaption(u"&Type");
  typeEdit_ = PlaceTypeEdit(*signature, *typeLabel, TRect{196, 32, 392, 53}, TSourceLanguageKind::lanCSharp);
  // Builds the suggestion from the current name: a class prefix T and the name Color would give
  // TColor.
  typeEdit_->OnSuggestType = [this](String& name) { name = Prefs().ClassPrefix() + nameEdit_->Text(); };
  typeEdit_->OnChange = [this](TObject*) {
    if (!Loading()) creational_->MarkChanged(true);
  };
  arrayBox_ = MakeBox(signature, u"ArrayBox", u"&Indexer", 8, 60);
  arrayBox_->OnClick = [this](TObject*) { IndexerChange(); };
  arrayEdit_ = PlaceControl<TComboBox>(signature, u"ArrayEdit", 8, 80, 384, 21);
  arrayEdit_->SetEnabled(false);

  visibility_ = PlaceControl<TVisibilitySelector>(page, u"VisibilitySelector", 416, 8, 170, 130);
  visibility_->SetCaption(u"&Visibility");
  visibility_->SetLanguage(CSharpLanguage());

  accessorsGroup_ = PlaceControl<TGroupBox>(page, u"AccessorsGroup", 8, 124, 400, 130);
  accessorsGroup_->SetCaption(u"Accessors");
  getBox_ = MakeBox(accessorsGroup_, u"GetBox", u"&get", 8, 18);
  getBox_->OnClick = [this](TObject*) { GetChange(); };
  setBox_ = MakeBox(accessorsGroup_, u"SetBox", u"&set", 8, 42);
  setBox_->OnClick = [this](TObject*) { SetChange(); };
  stateFieldBox_ = MakeBox(accessorsGroup_, u"StateFieldBox", u"&Field", 8, 66);
  stateFieldBox_->OnClick = [this](TObject*) { StateFieldChange(); };
  auto* codeLabel = PlaceControl<TLabel>(accessorsGroup_, u"AccessCodeLbl", 170, 2, 120, 13);
  codeLabel->SetCaption(u"Add access code");
  codeLabel->SetHint(kAccessCodeHint);
  getterCombo_ = PlaceControl<TSnippetComboBox>(accessorsGroup_, u"GetterCombo", 170, 16, 220, 21);
  getterCombo_->SetHint(kAccessCodeHint);
  setterCombo_ = PlaceControl<TSnippetComboBox>(accessorsGroup_, u"SetterCombo", 170, 40, 220, 21);
  setterCombo_->SetHint(kAccessCodeHint);
  autoBox_ = MakeBox(accessorsGroup_, u"AutoImplementedBox", u"Auto implemented property", 8, 100);
  autoBox_->SetHint(kAutoImplementedHint);
  autoBox_->OnClick = [this](TObject*) { AutoImplementedChange(); };

  modifiersFrame_ = PlaceControl<TQorCSModifiersFrame>(page, u"ModifiersFrame", 8, 260, 400, 150);
  modifiersFrame_->OnChange = [this](TObject*) { BindingChange(); };
  // The extern box shares the binding handler because StateFieldRule depends on both the binding
  // and this box.
  modifiersFrame_->ExternBox()->OnClick = [this](TObject*) { BindingChange(); };

  docFrame_ = PlaceDocFrame(*docPage_, 590, 430);
  creational_ = new TCreationalWizardFrame(this);
  creational_->SetName(u"CreationalWizard");
  creational_->SetBounds(0, 0, 590, 430);
  creational_->SetParent(creationalPage_);
  creational_->SetHost(std::make_shared<TCSPropertyCreationalHost>(*this));
  creational_->OnShowPage = [this] { pages_->SetActivePage(creationalPage_); };

  PlaceOkCancelButtons(428, 468, okBtn_, cancelBtn_);

  // Without a snippet store the combos are simply not attached to one.
  if (TCodeSnippetStore* store = LanguageSnippets(TSourceLanguageKind::lanCSharp)) {
    store->AttachCombo(kPropertyGetterSnippets, *getterCombo_);
    store->AttachCombo(kPropertySetterSnippets, *setterCombo_);
  }
}

// Null when there is no item or it is not a property. IndexerChange and BindingChange do nothing
// in that case, whereas ValidateEntries needs a property.
TPropertyItem* TQoCSPropertyEditorForm::PropertyItem() const { return dynamic_cast<TPropertyItem*>(Item()); }

String TQoCSPropertyEditorForm::StateFieldName() const { return Prefs().StateFieldName(nameEdit_->Text()); }

bool TQoCSPropertyEditorForm::SnippetRefersToField(StringView snippetType, const String& snippetName) {
  return SnippetUsesStateField(TSourceLanguageKind::lanCSharp, snippetType, snippetName);
}

// Mode 1 is the extraction mode: the get box is locked and the getter snippet can't be chosen.
// LoadFromItem resets the mode to 0, so set it after loading. SetterRule is not run here because
// it does not depend on the mode.
void TQoCSPropertyEditorForm::SetEditMode(int mode) {
  if (mode == editMode_) return;
  editMode_ = mode;
  const String owner = ownerClass_ != nullptr ? String(ownerClass_->Name()) : String();
  SetCaption(Format(mode == 1 ? kExtractPropertyCaption : kEditPropertyCaption, {owner}));
  GetBoxRule();
  SetBoxRule();
  GetterRule();
}

// Tries the base name, then the base name with 1, 2 and so on, until the owner class has no child
// of that name. Without an owner class the base name is returned at once.
String TQoCSPropertyEditorForm::FreePropertyName() const {
  const auto taken = [this](const String& name) { return ownerClass_ != nullptr && ownerClass_->FindChild(name); };
  String name = kNewPropertyBaseName;
  for (int n = 1; taken(name); ++n) name = String(kNewPropertyBaseName) + IntToStr(n);
  return name;
}

// ---- the rules ----------------------------------------------------------------------------------------

void TQoCSPropertyEditorForm::GetBoxRule() { getBox_->SetEnabled(editMode_ != 1 && !autoBox_->Checked()); }

// Unlike the get box, the set box stays free in mode 1.
void TQoCSPropertyEditorForm::SetBoxRule() { setBox_->SetEnabled(!autoBox_->Checked()); }

// An auto implemented property needs C# 3 or later, a classifier whose members have bodies, and no
// indexer. Both ways out run AutoImplementedChange: directly, or through the click that unchecking
// causes, which is why that branch returns early.
void TQoCSPropertyEditorForm::AutoImplementedRule() {
  const bool enabled = CSharpLanguageMode() >= clmCSharp3 && classifier_->HasMemberBodies() && !arrayBox_->Checked();
  autoBox_->SetEnabled(enabled);
  if (!enabled && autoBox_->Checked()) {
    autoBox_->SetChecked(false);  // its click runs the change
    return;
  }
  AutoImplementedChange();
}

void TQoCSPropertyEditorForm::StateFieldRule() {
  const bool enabled = !isInterface_ && !arrayBox_->Checked() && !modifiersFrame_->IsAbstractBinding() &&
                       !modifiersFrame_->ExternBox()->Checked() && !autoBox_->Checked();
  // Unchecking the box runs StateFieldChange, which enters this method again; by then the box is
  // clear, so it goes no deeper. The getter and setter rules come last because they read the box.
  stateFieldBox_->SetEnabled(enabled);
  if (!enabled) stateFieldBox_->SetChecked(false);
  GetterRule();
  SetterRule();
}

// Clears a snippet that can no longer apply: the combo is disabled, or the snippet uses a state
// field while the field box is clear. In mode 1 the combo is disabled too, but its snippet is kept
// unless the second reason holds.
void TQoCSPropertyEditorForm::GetterRule() {
  const bool enabled = !getterExists_ && getBox_->Checked() && editMode_ != 1 && !autoBox_->Checked();
  getterCombo_->SetEnabled(enabled);
  if ((!enabled && editMode_ != 1) ||
      (!stateFieldBox_->Checked() && SnippetRefersToField(kPropertyGetterSnippets, getterCombo_->SnippetName())))
    SetSnippet(*getterCombo_, String());
}

// Same as GetterRule, but a disabled combo is cleared in every mode.
void TQoCSPropertyEditorForm::SetterRule() {
  const bool enabled = !setterExists_ && setBox_->Checked() && !autoBox_->Checked();
  setterCombo_->SetEnabled(enabled);
  if (!enabled ||
      (!stateFieldBox_->Checked() && SnippetRefersToField(kPropertySetterSnippets, setterCombo_->SnippetName())))
    SetSnippet(*setterCombo_, String());
}

// ---- the handlers -------------------------------------------------------------------------------------

void TQoCSPropertyEditorForm::IndexerChange() {
  // LoadFromItem checks arrayBox_ while loading; without this guard that click would overwrite the
  // name and index text being loaded.
  if (loadCount_ > 0 || PropertyItem() == nullptr) return;
  const bool on = arrayBox_->Checked();
  if (on) {
    arrayEdit_->SetText(itemArrayStr_.empty() ? String(kCSDefaultIndexerParams) : itemArrayStr_);
    nameEdit_->SetText(u"this");
    // C# has no static indexers, so a static binding falls back to non-virtual.
    if (modifiersFrame_->GetBinding() == csmbStatic) modifiersFrame_->SetBinding(csmbNonVirtual);
  } else {
    arrayEdit_->SetText(String());
    // Going back restores the loaded name, not one typed since. An item loaded as Size becomes
    // "this" and then Size again; one loaded as "this" has no other name to return to and gets a
    // free one.
    if (nameEdit_->Text() == u"this") nameEdit_->SetText(itemName_ == u"this" ? FreePropertyName() : itemName_);
  }
  arrayEdit_->SetEnabled(on);
  nameEdit_->SetEnabled(!on);
  // The order matters: AutoImplementedRule may uncheck the auto box, which StateFieldRule reads.
  // BindingChange then refreshes the frame for the new indexer state and applies the field rule to
  // the result.
  AutoImplementedRule();
  StateFieldRule();
  BindingChange();
}

void TQoCSPropertyEditorForm::AutoImplementedChange() {
  if (loadCount_ > 0) return;
  // Turning the box on forces get and set on and the field off. Turning it off leaves get and set
  // checked and only unlocks them, through the calls below.
  if (autoBox_->Checked()) {
    if (!getBox_->Checked()) getBox_->SetChecked(true);
    if (!setBox_->Checked()) setBox_->SetChecked(true);
    if (stateFieldBox_->Checked()) stateFieldBox_->SetChecked(false);
  }
  StateFieldChange();
  GetBoxRule();
  SetBoxRule();
}

// Common path for field and auto implemented changes: the field rule first, then both accessors,
// so that default snippets are chosen against the final state of the field box.
void TQoCSPropertyEditorForm::StateFieldChange() {
  if (loadCount_ > 0) return;
  StateFieldRule();
  GetChange();
  SetChange();
  creational_->MarkChanged(true);
}

void TQoCSPropertyEditorForm::GetChange() {
  if (loadCount_ > 0) return;
  GetterRule();
  // The preferred snippet fills only an enabled, empty combo, so a snippet already chosen
  // survives. If the preferred one uses a state field and the field box is clear, the combo ends
  // up empty again.
  if (getterCombo_->Enabled() && getterCombo_->SnippetName().empty()) {
    SetSnippet(*getterCombo_, Prefs().PropReadSnippet());
    if (!stateFieldBox_->Checked() && SnippetRefersToField(kPropertyGetterSnippets, getterCombo_->SnippetName()))
      SetSnippet(*getterCombo_, String());
  }
}

void TQoCSPropertyEditorForm::SetChange() {
  if (loadCount_ > 0) return;
  SetterRule();
  // Mirrors GetChange with the preferred write snippet.
  if (setterCombo_->Enabled() && setterCombo_->SnippetName().empty()) {
    SetSnippet(*setterCombo_, Prefs().PropWriteSnippet());
    if (!stateFieldBox_->Checked() && SnippetRefersToField(kPropertySetterSnippets, setterCombo_->SnippetName()))
      SetSnippet(*setterCombo_, String());
  }
}

void TQoCSPropertyEditorForm::BindingChange() {
  if (loadCount_ > 0 || PropertyItem() == nullptr) return;
  // The states are updated before StateFieldRule runs, since that rule reads the binding and the
  // extern box from the frame.
  modifiersFrame_->UpdateStates(*classifier_, mkMethod, arrayBox_->Checked());
  StateFieldRule();
}

// ---- loading ----------------------------------------------------------------------------------------

void TQoCSPropertyEditorForm::LoadFromItem(TEditable& editable) {
  TPropertyItem& item = CastEditable<TPropertyItem>(editable);
  ownerClass_ = dynamic_cast<TClassItem*>(item.GetOwnerItem());
  // Assigned directly rather than through SetEditMode, which would run rules on controls not
  // loaded yet; the caption is therefore set here as well.
  editMode_ = 0;
  LoadComboHistory(*arrayEdit_, kCSPropArrayHistoryKey);
  const String ownerName = ownerClass_ != nullptr ? String(ownerClass_->Name()) : String(item.GetOwnerName());
  SetCaption(Format(kEditPropertyCaption, {ownerName}));
  classifier_ = CSharpLanguage()->GetClassifier(ownerClass_ != nullptr ? ownerClass_->ClassKind() : clClass);
  // An owner kind unknown to C# is treated as a class.
  if (!classifier_) classifier_ = CSharpLanguage()->GetClassifier(clClass);
  isInterface_ = ownerClass_ != nullptr && ownerClass_->IsInterface();
  typeEdit_->InvalidateTypeNames();
  visibility_->SetLanguage(CSharpLanguage());
  visibility_->RebuildItems();
  const TCSAccessorFields fields = LoadCSAccessorFields(item);
  itemName_ = String(item.Name());
  itemArrayStr_ = Trim(item.ArrayStr());
  {
    // Mutes the Change methods while the controls are filled one by one. The scope guard lowers
    // the count even if a setter throws; otherwise the dialog would stay mute.
    ++loadCount_;
    ScopeExit done([this] { --loadCount_; });
    // An accessor that already has its method gets no snippet: the flag empties its combo below
    // and keeps it disabled in GetterRule. The setter works the same way.
    getterExists_ = fields.ReadMethod && item.NeedsImplementation();
    setterExists_ = fields.WriteMethod && item.NeedsImplementation();
    nameEdit_->SetText(itemName_);
    typeEdit_->SetText(item.GetDataName());
    const TCSModifiers modifiers = item.GetCSModifiers();
    visibility_->SetEnabledVisibilities(classifier_->GetVisibilities());
    visibility_->SetVisibility(VisibilityFromCSModifiers(modifiers));
    modifiersFrame_->SetModifiers(modifiers);
    arrayBox_->SetChecked(item.HasPropertyDirective(prArray));
    arrayEdit_->SetText(itemArrayStr_);
    getBox_->SetChecked(fields.Get);
    setBox_->SetChecked(fields.Set);
    stateFieldBox_->SetChecked(fields.StateField);
    SetSnippet(*getterCombo_, getterExists_ ? String() : fields.GetterSnippet);
    SetSnippet(*setterCombo_, setterExists_ ? String() : fields.SetterSnippet);
    autoBox_->SetChecked(item.HasPropertyDirective(prAutoImplemented));
  }
  // The indexer change runs the other rules.
  IndexerChange();
  docFrame_->LoadFromEntity(item);
  MarkDefaultNameLabel(item.GetOwnerItem(), &item, *nameLabel_);
  creational_->SetData(nullptr);
  creationalPage_->SetTabVisible(creational_->IsApplicable());
  // Must follow the rules, because StateFieldChange marks the creational page as changed.
  creational_->MarkChanged(false);
  pages_->SetActivePage(propertyPage_);
}

// ---- OK -------------------------------------------------------------------------------------------

void TQoCSPropertyEditorForm::ConfirmOrAbort(const String& text) {
  // Any answer but OK calls Abort, which raises the silent exception, so the steps after the
  // question don't run.
  if (AskUser(text, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) != mrOk) Abort();
}

void TQoCSPropertyEditorForm::ValidateEntries() {
  TPropertyItem& item = *PropertyItem();
  // 1. - 2.
  const String name = WithoutBlanks(nameEdit_->Text());
  // The name without blanks goes back into the edit because SaveToItem takes the text from there
  // unaltered.
  if (name != nameEdit_->Text()) nameEdit_->SetText(name);
  // Index directive and text are put on the item first, so that ValidateName is called on an item
  // that already reflects the entries.
  item.SetDirective(prArray, arrayBox_->Checked());
  item.SetArrayStr(Trim(arrayEdit_->Text()));
  item.ValidateName(String(item.Name()), name);
  // 3. - 4.
  if (!getBox_->Checked() && !setBox_->Checked()) throw EQoToolsException(kCSNoReadOrWriteAccess);
  if (DataTypeOf(TSourceLanguageKind::lanCSharp, Trim(typeEdit_->Text())) == TDataType::dtVoid)
    throw EQoToolsException(kVoidProperty);
  // 5. The state field the name gives (exact comparison).
  if (stateFieldBox_->Checked() && Prefs().StateFieldName(name) == name) throw EQoToolsException(kStateFieldSameName);
  // 6. - 8.
  creational_->Validate();
  // A snippet that uses the state field without the field box is allowed, but only after the user
  // confirms.
  if (!stateFieldBox_->Checked() && (SnippetRefersToField(kPropertyGetterSnippets, getterCombo_->SnippetName()) ||
                                     SnippetRefersToField(kPropertySetterSnippets, setterCombo_->SnippetName())))
    ConfirmOrAbort(kRefersToStateField);
  const TCSModifiers modifiers = modifiersFrame_->GetModifiers();
  // Abstract and extern are questioned only in mode 1; ordinary editing accepts them silently.
  if (editMode_ == 1 && (modifiers.Contains(csAbstract) || modifiers.Contains(csExtern)))
    ConfirmOrAbort(kAbstractOrExternExtracted);
}

void TQoCSPropertyEditorForm::SaveToItem(TEditable& editable) {
  TPropertyItem& item = CastEditable<TPropertyItem>(editable);
  item.SetName(nameEdit_->Text());
  item.SetDataName(Trim(typeEdit_->Text()));
  typeEdit_->AddToHistory();
  item.SetCSModifiers(modifiersFrame_->GetModifiers() | CSModifiersFromVisibility(visibility_->GetVisibility()));
  item.SetDirective(prArray, arrayBox_->Checked());
  item.SetDirective(prAutoImplemented, autoBox_->Checked());
  item.SetArrayStr(Trim(arrayEdit_->Text()));
  // Starts from the item's present fields and overwrites five of them, so the others, such as
  // ReadMethod and WriteMethod, are stored back as they were.
  TCSAccessorFields fields = LoadCSAccessorFields(item);
  fields.Get = getBox_->Checked();
  fields.Set = setBox_->Checked();
  fields.StateField = stateFieldBox_->Checked();
  fields.GetterSnippet = getterCombo_->SnippetName();
  fields.SetterSnippet = setterCombo_->SnippetName();
  StoreCSAccessorFields(item, fields);
  docFrame_->SaveToEntity(item);
  AddComboHistory(kCSPropArrayHistoryKey, Trim(arrayEdit_->Text()));
  creational_->Store();
  // The plain pointer is not kept beyond the save; the methods that use it accept null.
  ownerClass_ = nullptr;
}

// Passes the edits themselves, so a macro can use text that is not saved yet.
bool TQoCSPropertyEditorForm::ResolveDocMacro(const String& name, String& value) {
  return ResolvePropertyDocMacro(PropertyItem(), *nameEdit_, *arrayEdit_, *typeEdit_,
                                 CSVisibilityKeyword(visibility_->GetVisibility()), name, value);
}

void InitCSPropertyEditor() { RegisterEntityEditor(TCSPropertyEditor::kClass); }

}  // namespace qor
