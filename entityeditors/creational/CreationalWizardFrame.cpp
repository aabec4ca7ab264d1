/*
 * Lets the user pick the constructor that sets up a field and the destructor that cleans it up,
 * and proposes the code for both. SetData fills the combo boxes from the class; a choice or a
 * preset then leads to suggestions built from the host's field name and type. In both combos row 0
 * and "no selection" mean no method, so real methods start at index 1. Validate should run before
 * Store, because it stops the save by raising and Store clears the changed_ mark it checks.
 */
#include "entityeditors/creational/CreationalWizardFrame.h"

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/dialogs/CreationalWizardData.h"
#include "entityeditors/edits/ParamEditing.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/forms/FormEx.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "wizards/creational/CreationalChoices.h"
#include "wizards/creational/CreationalRules.h"

namespace qor {

namespace {

// A combo box as a list of methods: each item's object is its method.
class TComboChoices : public ICreationalChoices {
 public:
  // Holds a reference, so the combo box must outlive the adapter; SetData uses it just for the
  // length of one fill.
  explicit TComboChoices(TComboBox& combo) : combo_(combo) {}
  void ClearChoices() override { combo_.Items().Clear(); }
  // ChosenMethod later casts this object back to the method, so an item's row and its method
  // cannot drift apart.
  void AddChoice(const String& caption, TMethodItem* method) override { combo_.Items().AddObject(caption, method); }
  void SetChoicesEnabled(bool enabled) override { combo_.SetEnabled(enabled); }
  void SelectChoice(int index) override { combo_.SetItemIndex(index); }

 private:
  TComboBox& combo_;
};

TLabel* PlaceLabel(TWinControl* parent, StringView name, StringView caption, int left, int top) {
  auto* label = PlaceControl<TLabel>(parent, name, left, top, 120, 13);
  label->SetCaption(String(caption));
  return label;
}

}  // namespace

TCreationalWizardFrame::TCreationalWizardFrame(TComponent* owner) : TFrame(owner) {
  SetName(u"CreationalWizardFrame");
  BuildControls();
}

TCreationalWizardFrame::~TCreationalWizardFrame() = default;

// Handlers are attached while later controls are still null: ConstructorChanged, for example, uses
// constructorCode_ and paramBox_. Nothing in here may therefore select an item or toggle the box.
void TCreationalWizardFrame::BuildControls() {
  constructorGroup_ = PlaceControl<TGroupBox>(this, u"ConstructorGroup", 4, 28, 420, 170);
  constructorGroup_->SetCaption(u"Construction");
  PlaceLabel(constructorGroup_, u"ConstructorLabel", u"&constructor", 8, 16);
  constructorCombo_ = PlaceControl<TComboBox>(constructorGroup_, u"ConstructorCombo", 8, 32, 300, 21);
  constructorCombo_->SetStyle(TComboBoxStyle::csDropDownList);
  constructorCombo_->OnChange = [this](TObject*) { ConstructorChanged(); };
  PlaceLabel(constructorGroup_, u"ConstructorCodeLabel", u"&Initialization code", 8, 58);
  constructorCode_ = PlaceControl<TMemo>(constructorGroup_, u"ConstructorCodeEdit", 8, 74, 376, 40);
  suggestCtor_ = PlaceControl<TButton>(constructorGroup_, u"SuggestCtorBtn", 388, 74, 24, 22);
  suggestCtor_->SetHint(u"Suggest...");
  suggestCtor_->OnClick = [this](TObject*) { SuggestConstructionCode(); };
  paramBox_ = PlaceControl<TCheckBox>(constructorGroup_, u"ConstructorParamBox", 8, 120, 240, 17);
  paramBox_->SetCaption(u"&Add to constructor parameter list");
  paramBox_->OnClick = [this](TObject*) { ParamBoxClick(); };
  PlaceLabel(constructorGroup_, u"ParamNameLabel", u"&Parameter name", 8, 142);
  paramName_ = PlaceControl<TEdit>(constructorGroup_, u"ParamNameEdit", 100, 140, 150, 21);
  // Typing a name rewrites the initialization code on each change, replacing edits made there by
  // hand.
  paramName_->OnChange = [this](TObject*) { SuggestConstructionCode(); };
  PlaceLabel(constructorGroup_, u"ParamSpecLabel", u"&Modifier", 260, 142);
  // The modifier has no handler since it does not appear in the suggested code; Store reads it.
  paramSpec_ = PlaceControl<TComboBox>(constructorGroup_, u"ParamSpecCombo", 320, 140, 92, 21);
  paramSpec_->SetStyle(TComboBoxStyle::csDropDownList);

  destructorGroup_ = PlaceControl<TGroupBox>(this, u"DestructorGroup", 4, 204, 420, 110);
  destructorGroup_->SetCaption(u"Destruction");
  PlaceLabel(destructorGroup_, u"DestructorLabel", u"&destructor", 8, 16);
  destructorCombo_ = PlaceControl<TComboBox>(destructorGroup_, u"DestructorCombo", 8, 32, 300, 21);
  destructorCombo_->SetStyle(TComboBoxStyle::csDropDownList);
  destructorCombo_->OnChange = [this](TObject*) { DestructorChanged(); };
  PlaceLabel(destructorGroup_, u"DestructorCodeLabel", u"&Finalization code", 8, 58);
  destructorCode_ = PlaceControl<TMemo>(destructorGroup_, u"DestructorCodeEdit", 8, 74, 376, 30);
  suggestDtor_ = PlaceControl<TButton>(destructorGroup_, u"SuggestDtorBtn", 388, 74, 24, 22);
  suggestDtor_->SetHint(u"Suggest...");
  suggestDtor_->OnClick = [this](TObject*) { SuggestDestructionCode(); };

  presetsDock_ = PlaceControl<TToolbarDock>(this, u"PresetsDock", 0, 0, 0, 0);
  presetsDock_->SetPosition(TDockPosition::dpTop);
  presets_ = new TToolbar(this);
  presets_->SetName(u"Presets");
  presets_->SetCaption(u"Presets");
  presets_->SetDockMode(TToolbarDockMode::dmCannotFloatOrChangeDocks);
  presets_->SetCurrentDock(presetsDock_);
  compositionItem_ = AddPreset(u"CompositionItem", u"Composition (Created)", &TCreationalWizardFrame::Composition);
  aggregateItem_ = AddPreset(u"AggregateItem", u"Aggregate (Reference)", &TCreationalWizardFrame::Aggregate);
  ownedItem_ = AddPreset(u"OwnedItem", u"Owned (Destroyed)", &TCreationalWizardFrame::Owned);
  defaultValueItem_ =
      AddPreset(u"DefaultValueItem", u"Assign default value", &TCreationalWizardFrame::AssignDefaultValue);
  resetItem_ = AddPreset(u"ResetItem", u"Reset", &TCreationalWizardFrame::Reset);

  customize_ = PlaceControl<TButton>(this, u"CustomizeBtn", 4, 320, 200, 25);
  customize_->SetCaption(u"Customize Creational Wizard...");
  customize_->OnClick = [this](TObject*) { Customize(); };
}

TMenuItem* TCreationalWizardFrame::AddPreset(StringView name, StringView caption,
                                             void (TCreationalWizardFrame::*preset)()) {
  auto* item = new TMenuItem(presets_);
  item->SetName(String(name));
  item->SetCaption(String(caption));
  item->SetHint(String(caption));
  item->OnClick = [this, preset](TObject*) { (this->*preset)(); };
  presets_->Items().Add(item);
  return item;
}

// Puts a null-object host in place when none is set and keeps it, so callers can use the result
// without a check.
IMemberCreationalWizardHost& TCreationalWizardFrame::Host() {
  if (host_ == nullptr) host_ = std::make_shared<TNullCreationalWizardHost>();
  return *host_;
}

// Falls back to Pascal without data or class, which lets the suggestion code run before SetData.
TSourceLanguageKind TCreationalWizardFrame::Language() const {
  const TClassItem* cls = data_ != nullptr ? data_->ClassItem() : nullptr;
  return cls != nullptr ? DefaultLanguageKind(cls->GetLanguageKind()) : TSourceLanguageKind::lanPascal;
}

// One of constructor or destructor support is enough. The member body test is needed because the
// chosen code has to go into a method body.
bool TCreationalWizardFrame::IsApplicable() const {
  const TClassItem* cls = data_ != nullptr ? data_->ClassItem() : nullptr;
  if (cls == nullptr) return false;
  const std::shared_ptr<TClassifierKind> classifier = cls->GetClassifier();
  return classifier != nullptr && classifier->GetMemberKinds().Contains(ckMethod) && classifier->HasMemberBodies() &&
         (classifier->GetMethodKinds().Contains(mkConstructor) || classifier->GetMethodKinds().Contains(mkDestructor));
}

// A null data is accepted and takes the branch that empties and disables both combos. The pointer
// is kept, not copied, so the data must stay alive until it is replaced here or the frame is no
// longer used.
void TCreationalWizardFrame::SetData(TCreationalClassData* data) {
  changed_ = false;
  data_ = data;
  if (IsApplicable()) {
    TComboChoices constructors(*constructorCombo_);
    TComboChoices destructors(*destructorCombo_);
    FillCreationalCombos(*data_, constructors, destructors);
  } else {
    constructorCombo_->Items().Clear();
    destructorCombo_->Items().Clear();
    constructorCombo_->SetEnabled(false);
    destructorCombo_->SetEnabled(false);
  }
  const bool constructors = constructorCombo_->Enabled();
  suggestCtor_->SetEnabled(constructors);
  // Presets depend on the combo being enabled, not on a selection, because they pick a method
  // themselves. The suggest buttons are narrowed further by the two Changed calls below, which
  // also require a chosen method.
  compositionItem_->SetEnabled(constructors);
  aggregateItem_->SetEnabled(constructors);
  defaultValueItem_->SetEnabled(constructors);
  suggestDtor_->SetEnabled(destructorCombo_->Enabled());
  ownedItem_->SetEnabled(destructorCombo_->Enabled());
  ConstructorChanged();
  DestructorChanged();
  ParamModifierComboFill(*paramSpec_, Language());
}

String TCreationalWizardFrame::Assignment(const String& left, const String& right) const {
  // For FName and AName this gives "FName = AName;" in C# and "FName := AName;" in other
  // languages.
  const Char* pattern = Language() == TSourceLanguageKind::lanCSharp ? u"%s = %s;" : u"%s := %s;";
  return Format(pattern, {left, right});
}

// Gives nullptr for row 0, for no selection (-1) and for an item whose object is not a method.
TMethodItem* TCreationalWizardFrame::ChosenMethod(const TComboBox& combo) const {
  const int index = combo.ItemIndex();
  if (index < 1 || index >= combo.Items().Count()) return nullptr;
  return dynamic_cast<TMethodItem*>(combo.Items().Objects(index));
}

void TCreationalWizardFrame::ConstructorChanged() {
  const bool chosen = constructorCombo_->ItemIndex() >= 1;
  constructorCode_->SetEnabled(chosen);
  suggestCtor_->SetEnabled(chosen);
  paramBox_->SetEnabled(chosen);
  if (!chosen) {
    SetParamBox(false);
    constructorCode_->SetText(String());
    return;
  }
  // ParamBoxClick ends by overwriting the code, so the text is saved first and put back if it was
  // more than blanks. With the parameter box checked the new assignment stays, because it must
  // match the parameter name that was just reset.
  const String before = constructorCode_->Text();
  ParamBoxClick();
  if (!Trim(before).empty() && !paramBox_->Checked()) constructorCode_->SetText(before);
}

// Turning the box on replaces the name and modifier with defaults for the current field and type,
// so a name typed earlier is lost. ConstructorChanged calls this too, which means that switching
// constructors resets them as well.
void TCreationalWizardFrame::ParamBoxClick() {
  const bool on = paramBox_->Checked();
  paramName_->SetEnabled(on);
  paramSpec_->SetEnabled(on);
  if (on) {
    paramName_->SetText(LanguagePreferences(Language()).FieldParamName(Host().GetFieldName()));
    // The list can still be empty if SetData has not run; it has to be filled before a modifier
    // can be selected.
    if (paramSpec_->Items().Count() == 0) ParamModifierComboFill(*paramSpec_, Language());
    ParamModifierComboSelect(*paramSpec_, ParameterModifierFor(Language(), Host().GetTypeName()));
  } else {
    paramName_->SetText(String());
  }
  SuggestConstructionCode();
}

// Makes sure ParamBoxClick runs in both cases: a real change of the box is expected to raise
// OnClick, while setting the state it already has would raise nothing, so the handler is called
// directly.
void TCreationalWizardFrame::SetParamBox(bool checked) {
  if (paramBox_->Checked() == checked) {
    ParamBoxClick();
  } else {
    paramBox_->SetChecked(checked);
  }
}

// Overwrites the memo without asking; callers that want to keep the user's text must save it
// themselves. Without a chosen constructor the memo is left as it is.
void TCreationalWizardFrame::SuggestConstructionCode() {
  if (constructorCombo_->ItemIndex() < 1) return;
  IMemberCreationalWizardHost& host = Host();
  if (paramBox_->Checked()) {
    constructorCode_->SetText(Assignment(host.GetFieldName(), paramName_->Text()));
  } else {
    constructorCode_->SetText(ConstructionCodeFor(Language(), host.GetFieldName(), host.GetTypeName()));
  }
}

void TCreationalWizardFrame::DestructorChanged() {
  const bool chosen = destructorCombo_->ItemIndex() >= 1;
  destructorCode_->SetEnabled(chosen);
  suggestDtor_->SetEnabled(chosen);
  if (!chosen) {
    // Choosing none clears the code, so a later choice starts with a fresh suggestion. Moving from
    // one destructor to another keeps text that is already there.
    destructorCode_->SetText(String());
  } else if (Trim(destructorCode_->Text()).empty()) {
    SuggestDestructionCode();
  }
}

void TCreationalWizardFrame::SuggestDestructionCode() {
  if (destructorCombo_->ItemIndex() < 1) return;
  IMemberCreationalWizardHost& host = Host();
  destructorCode_->SetText(DestructionCodeFor(Language(), host.GetFieldName(), host.GetTypeName()));
}

// Keeps a constructor the user already chose. With fewer than two rows there is no method to pick,
// and the selection stays below 1, which the suggestion code treats as "nothing to do".
void TCreationalWizardFrame::EnsureConstructor() {
  if (constructorCombo_->ItemIndex() >= 1 || constructorCombo_->Items().Count() < 2) return;
  constructorCombo_->SetItemIndex(1);
  ConstructorChanged();
}

void TCreationalWizardFrame::SelectDestructor(int index) {
  // Also covers an empty list, where even row 0 does not exist (0 >= 0).
  if (index >= destructorCombo_->Items().Count()) return;
  destructorCombo_->SetItemIndex(index);
  // Called directly so that the code and buttons follow without relying on the combo's own change
  // event.
  DestructorChanged();
}

void TCreationalWizardFrame::Composition() {
  if (!constructorCombo_->Enabled()) return;
  // The constructor comes first since suggestions do nothing without one. After that the preset
  // replaces initialization code that ConstructorChanged would have kept.
  EnsureConstructor();
  SetParamBox(false);
  SuggestConstructionCode();
  // Objects in .NET are garbage collected, so the destructor part is left out there.
  if (!GetSourceLanguage(Language())->IsDotNet()) Owned();
}

void TCreationalWizardFrame::Aggregate() {
  if (!constructorCombo_->Enabled()) return;
  EnsureConstructor();
  // Fills in the parameter name that the assignment on the next step reads. Row 0 of the
  // destructors then clears the finalization code: a referenced object is not destroyed by this
  // class.
  SetParamBox(true);
  SuggestConstructionCode();
  SelectDestructor(0);
}

void TCreationalWizardFrame::Owned() {
  if (!destructorCombo_->Enabled()) return;
  if (destructorCombo_->ItemIndex() < 1) SelectDestructor(1);
  // Needed even after SelectDestructor, which fills an empty memo but keeps existing text; the
  // preset is meant to replace it.
  SuggestDestructionCode();
}

void TCreationalWizardFrame::AssignDefaultValue() {
  if (!constructorCombo_->Enabled()) return;
  EnsureConstructor();
  // Both this call and clearing the name can trigger a construction suggestion, so the default
  // value code has to be written after them.
  SetParamBox(false);
  paramName_->SetText(String());
  if (constructorCombo_->ItemIndex() >= 1) {
    IMemberCreationalWizardHost& host = Host();
    const String value = host.GetDefaultValue();
    // A default of 10 for FCount gives "FCount := 10;" in Pascal. An empty default falls back to
    // code derived from the type.
    constructorCode_->SetText(value.empty() ? DefaultValueCodeFor(Language(), host.GetFieldName(), host.GetTypeName())
                                            : Assignment(host.GetFieldName(), value));
  }
  SelectDestructor(0);
}

void TCreationalWizardFrame::Reset() {
  // An empty list has no row 0, so its selection becomes -1; the handlers treat both as no method
  // and clear the code.
  constructorCombo_->SetItemIndex(constructorCombo_->Items().Count() > 0 ? 0 : -1);
  ConstructorChanged();
  destructorCombo_->SetItemIndex(destructorCombo_->Items().Count() > 0 ? 0 : -1);
  DestructorChanged();
}

void TCreationalWizardFrame::Customize() { EditCreationalWizardSettings(); }

void TCreationalWizardFrame::ShowPage() {
  for (TWinControl* parent = Parent(); parent != nullptr; parent = parent->Parent()) {
    if (auto* page = dynamic_cast<TTabSheet*>(parent)) {
      // Activates the nearest enclosing tab sheet and stops there; outer page controls are left to
      // OnShowPage, which runs even when no sheet was found.
      if (TPageControl* pages = page->PageControl()) pages->SetActivePage(page);
      break;
    }
  }
  if (OnShowPage) OnShowPage();
}

// Returns normally when saving may go on and raises otherwise. Abort raises the RTL's silent
// exception, so the caller's save stops without an error message.
void TCreationalWizardFrame::Validate() {
  if (constructorCombo_->ItemIndex() >= 1 && paramBox_->Checked()) {
    const TMethodItem* method = ChosenMethod(*constructorCombo_);
    if (method != nullptr && method->MethodKind() != mkConstructor) throw EQoToolsException(kDesignerMethodsNoParams);
    // A bkStatic constructor passes without a question. A virtual one needs the user's consent to
    // the extra parameter, and the remaining binding kinds are refused.
    if (method != nullptr && method->GetBindingKind() != bkStatic) {
      if (method->GetBindingKind() != bkVirtual) throw EQoToolsException(kVirtualConstructorsNoParams);
      if (AskUser(kVirtualConstructorParam, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) !=
          mrOk)
        Abort();
    }
  }
  if (!changed_) return;
  // Cleared before asking, so a second attempt to save does not repeat the question unless the
  // member changes again.
  changed_ = false;
  if (constructorCombo_->ItemIndex() < 1 && destructorCombo_->ItemIndex() < 1) return;
  const TModalResult answer = AskUser(kMemberChangedSinceSettings, TMsgDlgType::mtWarning,
                                      {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel});
  if (answer == mrNo) return;
  // Yes and Cancel both stop the save; Yes also brings the page forward so the settings can be
  // checked. No accepts them as they are.
  if (answer == mrYes) ShowPage();
  Abort();
}

void TCreationalWizardFrame::Store() {
  // Also protects the dereferences below, since IsApplicable is false for null data.
  if (!IsApplicable()) return;
  data_->Constructor = ChosenMethod(*constructorCombo_);
  data_->Destructor = ChosenMethod(*destructorCombo_);
  // The frame edits a single member, the first; one is added when the data has none.
  if (data_->MemberCount() == 0) data_->AddMember(nullptr);
  TCreationalWizardMember& member = data_->Members(0);
  IMemberCreationalWizardHost& host = Host();
  member.ConstructionCode = constructorCode_->Text();
  // No flag for the parameter box is stored: unchecking it empties the name, so an empty name
  // stands for no parameter.
  member.ParamName = Trim(paramName_->Text());
  member.ParamModifier = ParamModifierComboValue(*paramSpec_);
  member.DestructionCode = destructorCode_->Text();
  // Name and type are read from the host now, while the code above may have been suggested for
  // earlier ones. That mismatch is what the question in Validate is about.
  member.Name = host.GetFieldName();
  member.TypeName = host.GetTypeName();
  changed_ = false;
}

}  // namespace qor
