/*
 * Runs the dialog that edits one field, C# or Pascal, in a form whose controls are built once and
 * refilled for each item. Loading settles the language and the classifier first, since the kinds,
 * visibilities and modifier boxes depend on them. On OK, ValidateEntries refuses bad input by
 * exception, and SaveToItem copies the controls into the item. The change handlers test Loading()
 * so that filling the controls is not taken for user input, and the creational wizard pulls the
 * name and type from the form through a host object.
 */
#include "entityeditors/properties/FieldEditor.h"

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "editing/dialogs/EntityDialogs.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"
#include "tools/doc/DocFrame.h"

namespace qor {

namespace {

// Answers the creational wizard from the live edits, so it sees text that is not yet stored in the
// item and not trimmed. It holds a plain reference to the form, which must therefore outlive it.
class TFieldCreationalHost : public IMemberCreationalWizardHost {
 public:
  explicit TFieldCreationalHost(TQoFieldEditorForm& form) : form_(form) {}
  String GetDefaultValue() override { return String(); }
  String GetFieldName() override { return form_.NameEdit()->Text(); }
  TCodeItemKind GetMemberKind() override { return ckField; }
  String GetTypeName() override { return form_.TypeEdit()->Text(); }

 private:
  TQoFieldEditorForm& form_;
};

// Gives the radio position of a kind, or -1 for a kind that is not in kFieldKindOrder;
// LoadFromItem then selects position 0, the instance radio.
int KindIndex(TFieldKind kind) {
  for (int i = 0; i < static_cast<int>(std::size(kFieldKindOrder)); ++i)
    if (kFieldKindOrder[i] == kind) return i;
  return -1;
}

}  // namespace

TQoFieldEditorForm::TQoFieldEditorForm(TComponent* owner) : TEntityDialog(owner) {
  SetName(kFieldEditorFormName);
  SetCaption(u"Edit Class Field");
  SetBounds(0, 0, 520, 440);
  // LoadFromItem replaces this classifier, but Capabilities() dereferences the pointer, so it gets
  // a value before an item is loaded. The language is still the member's default, Pascal.
  classifier_ = GetSourceLanguage(language_)->GetClassifier(clClass);
  BuildControls();
}

void TQoFieldEditorForm::BuildControls() {
  pages_ = PlaceControl<TPageControl>(this, u"PageControl", 0, 0, 520, 400);
  fieldPage_ = AddPage(*pages_, u"FieldPage", u"Field");
  docPage_ = AddPage(*pages_, u"DocumentationPage", u"Documentation");
  creationalPage_ = AddPage(*pages_, u"CreationalPage", kCreationalWizardPageCaption);
  // Opening the creational page resets its changed mark, which edits of the name or the type set
  // again.
  pages_->OnChange = [this](TObject*) {
    if (pages_->ActivePage() == creationalPage_) creational_->MarkChanged(false);
  };
  TWinControl* page = fieldPage_;

  nameLabel_ = PlaceControl<TLabel>(page, u"NameLabel", 8, 8, 60, 13);
  nameLabel_->SetCaption(u"&Name");
  nameEdit_ = PlaceControl<TEdit>(page, u"NameEdit", 8, 24, 200, 21);
  nameEdit_->OnChange = [this](TObject*) { NameChange(); };
  nameLabel_->SetFocusControl(nameEdit_);

  auto* typeLabel = PlaceControl<TLabel>(page, u"TypeLabel", 216, 8, 100, 13);
  typeLabel->SetCaption(u"&Type");
  typeEdit_ = PlaceTypeEdit(*page, *typeLabel, TRect{216, 24, 396, 45}, language_);
  typeEdit_->OnSuggestType = [this](String& name) { name = SuggestedTypeName(); };
  typeEdit_->OnChange = [this](TObject*) {
    if (!Loading()) creational_->MarkChanged(true);
  };

  auto* initLabel = PlaceControl<TLabel>(page, u"InitializerLabel", 8, 52, 100, 13);
  initLabel->SetCaption(u"&Initializer");
  initializerEdit_ = PlaceControl<TEdit>(page, u"InitializerEdit", 8, 68, 388, 21);
  initLabel->SetFocusControl(initializerEdit_);

  kindGroup_ = PlaceControl<TRadioGroup>(page, u"FieldKindGroup", 8, 100, 260, 60);
  kindGroup_->SetCaption(u"&Field Type");
  kindGroup_->SetColumns(2);
  // The radios are added in kFieldKindOrder, so a button's index is also the index of its kind.
  // SelectedFieldKind and LoadFromItem depend on this match; a new kind belongs in the array, not
  // here.
  for (TFieldKind kind : kFieldKindOrder) kindGroup_->Items().Add(FieldKindName(kind));
  for (int i = 0; i < kindGroup_->ButtonCount(); ++i)
    kindGroup_->Buttons(i)->SetTag(static_cast<std::intptr_t>(kFieldKindOrder[i]));
  kindGroup_->OnClick = [this](TObject*) { KindChange(); };

  modifiersGroup_ = PlaceControl<TGroupBox>(page, u"ModifiersGroup", 276, 100, 120, 100);
  modifiersGroup_->SetCaption(u"Modifiers");
  readOnlyBox_ = PlaceControl<TCheckBox>(modifiersGroup_, u"ReadOnlyBox", 8, 18, 100, 17);
  readOnlyBox_->SetCaption(u"&Read Only");
  newBox_ = PlaceControl<TCheckBox>(modifiersGroup_, u"NewBox", 8, 38, 100, 17);
  newBox_->SetCaption(u"Ne&w");
  volatileBox_ = PlaceControl<TCheckBox>(modifiersGroup_, u"VolatileBox", 8, 58, 100, 17);
  volatileBox_->SetCaption(u"Vol&atile");
  unsafeBox_ = PlaceControl<TCheckBox>(modifiersGroup_, u"UnsafeBox", 8, 78, 100, 17);
  unsafeBox_->SetCaption(u"&Unsafe");

  visibility_ = PlaceControl<TVisibilitySelector>(page, u"VisibilitySelector", 404, 8, 100, 190);
  visibility_->SetCaption(u"&Visibility");
  visibility_->SetLanguage(GetSourceLanguage(language_));

  hintDirsBtn_ = PlaceControl<THintDirsButton>(page, kHintDirsButtonName, 8, 208, 120, 25);

  docFrame_ = PlaceDocFrame(*docPage_, 510, 370);

  creational_ = new TCreationalWizardFrame(this);
  creational_->SetName(u"CreationalWizard");
  creational_->SetBounds(0, 0, 510, 370);
  creational_->SetParent(creationalPage_);
  creational_->SetHost(std::make_shared<TFieldCreationalHost>(*this));
  creational_->OnShowPage = [this] { pages_->SetActivePage(creationalPage_); };

  PlaceOkCancelButtons(348, 408, okBtn_, cancelBtn_);
}

TFieldItem* TQoFieldEditorForm::FieldItem() const { return dynamic_cast<TFieldItem*>(Item()); }

TFieldKind TQoFieldEditorForm::SelectedFieldKind() const {
  const int index = kindGroup_->ItemIndex();
  // The range test also covers an index of -1, when no radio is selected.
  return index >= 0 && index < static_cast<int>(std::size(kFieldKindOrder)) ? kFieldKindOrder[index] : fkInstance;
}

String TQoFieldEditorForm::OwnerName() const {
  const TFieldItem* item = FieldItem();
  if (item == nullptr) return String();
  // The linked owner item is preferred, as it carries the current name; the owner name kept by the
  // field serves when there is no link.
  if (const TCodeItem* owner = item->GetOwnerItem()) return String(owner->Name());
  return item->GetOwnerName();
}

// With the state-field prefix "F", the class prefix "T" and no Hungarian match, "FCustomer" gives
// "TCustomer". "Foo" gives "TFoo", because the lower-case "o" after the "F" shows that the letter
// belongs to the name.
String TQoFieldEditorForm::SuggestedTypeName() const {
  const TPreferences& preferences = LanguagePreferences(language_);
  String name = Trim(nameEdit_->Text());
  const String& prefix = preferences.StateFieldPrefix();
  // The size test comes before the upper-case test, so the index is in range and a name that is
  // nothing but the prefix stays whole.
  if (!prefix.empty() && name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
      IsUpper(name[prefix.size()]))
    name.erase(0, prefix.size());
  // The lookup gets its own copy, so the fallback below still starts from the stripped name
  // whatever the lookup does to its argument.
  String ident = name;
  String typeName;
  if (HungarianLookup(language_, ident, typeName, false)) return typeName;
  // Matters for names whose prefix was not removed, since a removed prefix leaves an upper-case
  // letter in front: "customer" becomes "Customer". Letters outside a to z stay as they are.
  if (preferences.StateFieldCase() == sfcCamelCase && !name.empty() && name[0] >= u'a' && name[0] <= u'z')
    name[0] = static_cast<Char>(name[0] - u'a' + u'A');
  return preferences.ClassPrefix() + name;
}

// ---- the handlers ---------------------------------------------------------------------------------

void TQoFieldEditorForm::KindChange() {
  // Called by a click on the group and also by LoadFromItem, which needs the initializer's enabled
  // state to fit the loaded kind.
  const TFieldKind kind = SelectedFieldKind();
  initializerEdit_->SetEnabled(language_ == TSourceLanguageKind::lanCSharp || kind == fkConst);
  // The Loading() test keeps the type text that LoadFromItem has just filled in; without it,
  // opening a Pascal constant would clear that text.
  if (kind == fkConst && language_ != TSourceLanguageKind::lanCSharp && !Loading()) typeEdit_->SetText(String());
}

void TQoFieldEditorForm::NameChange() {
  if (Loading()) return;
  creational_->MarkChanged(true);
  // The colon shortcut is meant for typing, so text set by code while the focus is elsewhere does
  // not move the focus.
  if (!nameEdit_->Focused()) return;
  const String text = Trim(nameEdit_->Text());
  if (text.empty() || text.back() != u':') return;
  // The colon must go before the suggestion is asked for, because SuggestedTypeName reads the name
  // edit: "FCustomer:" has to be "FCustomer" by then.
  nameEdit_->SetText(Trim(text.substr(0, text.size() - 1)));
  typeEdit_->SetFocus();
  typeEdit_->SetText(typeEdit_->SuggestTypeName());
}

// ---- loading ----------------------------------------------------------------------------------------

void TQoFieldEditorForm::LoadFromItem(TEditable& editable) {
  TFieldItem& item = CastEditable<TFieldItem>(editable);
  // 1. The language.
  language_ = item.GetLanguageKind() == TSourceLanguageKind::lanCSharp ? TSourceLanguageKind::lanCSharp
                                                                       : TSourceLanguageKind::lanPascal;
  // A language other than C# was mapped to Pascal above, so this flag is enough to separate the
  // two cases.
  const bool csharp = language_ == TSourceLanguageKind::lanCSharp;
  TSourceLanguage* language = GetSourceLanguage(language_);
  visibility_->SetLanguage(language);
  visibility_->RebuildItems();
  typeEdit_->SetLanguage(language_);
  modifiersGroup_->SetVisible(csharp);
  readOnlyBox_->SetVisible(csharp);
  newBox_->SetVisible(csharp);
  volatileBox_->SetVisible(csharp);
  unsafeBox_->SetVisible(csharp);
  // 2. The caption and the classifier.
  typeEdit_->InvalidateTypeNames();
  SetCaption(Format(kEditFieldCaption, {OwnerName()}));
  // The cast gives null both without an owner and for an owner that is not a class item; both
  // cases use clClass.
  const auto* owner = dynamic_cast<const TClassItem*>(item.GetOwnerItem());
  classifier_ = language->GetClassifier(owner != nullptr ? owner->ClassKind() : clClass);
  // The classifier is dereferenced below and by Capabilities(), so a class kind the language has
  // no classifier for falls back to clClass.
  if (!classifier_) classifier_ = language->GetClassifier(clClass);
  // 3. The name and the kinds.
  nameEdit_->SetText(String(item.Name()));
  const TFieldKinds allowed = classifier_->GetFieldKinds();
  for (int i = 0; i < kindGroup_->ButtonCount(); ++i)
    kindGroup_->Buttons(i)->SetEnabled(allowed.Contains(kFieldKindOrder[i]));
  // A group with a single possible answer offers no choice: {fkInstance} disables it, while
  // {fkInstance, fkConst} leaves it enabled with the static radio greyed.
  kindGroup_->SetEnabled(!(allowed.Empty() || allowed == TFieldKinds{fkInstance}));
  TFieldKind kind = item.FieldKind();
  // 5. A C# field's static modifier decides between instance and static.
  const TCSModifiers modifiers = item.GetCSModifiers();
  if (csharp && kind != fkConst) kind = modifiers.Contains(csStatic) ? fkStatic : fkInstance;
  const int index = KindIndex(kind);
  kindGroup_->SetItemIndex(index >= 0 ? index : 0);
  // 4. The type and the initializer.
  typeEdit_->SetText(item.GetDataName());
  // The initializer is filled in for every kind; KindChange further down decides whether it can be
  // edited.
  initializerEdit_->SetText(item.Initializer());
  readOnlyBox_->SetChecked(csharp && modifiers.Contains(csReadonly));
  newBox_->SetChecked(csharp && modifiers.Contains(csNew));
  volatileBox_->SetChecked(csharp && modifiers.Contains(csVolatile));
  unsafeBox_->SetChecked(csharp && modifiers.Contains(csUnsafe));
  // 6. The visibility, never automated.
  TVisibilities visibilities = classifier_->GetVisibilities();
  visibilities.Exclude(scAutomated);
  visibility_->SetEnabledVisibilities(visibilities);
  const TVisibility visibility = csharp ? VisibilityFromCSModifiers(modifiers) : item.Visibility();
  // Both sources are tested, because for C# the visibility comes from the modifiers while the
  // item's own value may still be automated. Such a field is stored as public on OK even if the
  // user changes nothing.
  visibility_->SetVisibility(visibility == scAutomated || item.Visibility() == scAutomated ? scPublic : visibility);
  // 7. The rest.
  KindChange();
  docFrame_->LoadFromEntity(item);
  hintDirsBtn_->SetDirectives(item.HintDirectivesField());
  hintDirsBtn_->SetMessage(item.DeprecatedText());
  MarkDefaultNameLabel(item.GetOwnerItem(), &item, *nameLabel_);
  creational_->SetData(creationalData_);
  creationalData_ = nullptr;  // the frame keeps it for this run
  // Asked after SetData, as the answer depends on the data of this run.
  creationalPage_->SetTabVisible(creational_->IsApplicable());
  creational_->MarkChanged(false);
  // The form is shared between runs, so another page may still be active from the last one, even
  // the creational page that may now be hidden.
  pages_->SetActivePage(fieldPage_);
}

// ---- OK -------------------------------------------------------------------------------------------

void TQoFieldEditorForm::ValidateEntries() {
  // Needs a loaded field item. The checks leave by exception, so the first one that fails decides
  // the message and the later ones do not run.
  TFieldItem& item = *FieldItem();
  const String name = Trim(nameEdit_->Text());
  // Writes the edit back just when trimming changed something, which spares a needless change
  // event.
  if (name != nameEdit_->Text()) nameEdit_->SetText(name);
  item.ValidateName(String(item.Name()), name);
  const bool csharp = language_ == TSourceLanguageKind::lanCSharp;
  const TFieldKind kind = SelectedFieldKind();
  // Blank text counts as empty, so an initializer of spaces is refused too, in both languages.
  if (kind == fkConst && IsBlankText(initializerEdit_->Text())) throw EQoToolsException(kConstantInitializerEmpty);
  const TDataType type = DataTypeOf(language_, Trim(typeEdit_->Text()));
  // A Pascal constant may go without a type, so void passes there; a disabled type edit is not
  // checked at all.
  if (typeEdit_->Enabled() && type == TDataType::dtVoid && (kind != fkConst || csharp))
    throw EQoToolsException(kVoidField);
  if (visibility_->GetVisibility() == scPublished) CheckPublishable(true, type);
  creational_->Validate();
}

void TQoFieldEditorForm::SaveToItem(TEditable& editable) {
  TFieldItem& item = CastEditable<TFieldItem>(editable);
  const bool csharp = language_ == TSourceLanguageKind::lanCSharp;
  const TFieldKind kind = SelectedFieldKind();
  item.SetName(Trim(nameEdit_->Text()));
  item.SetFieldKind(kind);
  item.SetInitializer(initializerEdit_->Text());
  item.SetDataName(Trim(typeEdit_->Text()));
  const TVisibility visibility = visibility_->GetVisibility();
  if (csharp) {
    // The set is built anew from the visibility and replaces the item's modifiers, so a modifier
    // box that LoadFromItem fills also needs its Include here.
    TCSModifiers modifiers = CSModifiersFromVisibility(visibility);
    if (readOnlyBox_->Checked()) modifiers.Include(csReadonly);
    if (newBox_->Checked()) modifiers.Include(csNew);
    if (volatileBox_->Checked()) modifiers.Include(csVolatile);
    if (unsafeBox_->Checked()) modifiers.Include(csUnsafe);
    // Static has no box of its own: it comes from the kind group, and LoadFromItem reads this
    // modifier, not the field kind, to select the static radio again.
    if (kind == fkStatic) modifiers.Include(csStatic);
    item.SetCSModifiers(modifiers);
  }
  item.SetVisibility(visibility);
  item.SetHintDirectives(hintDirsBtn_->Directives());
  item.SetDeprecatedText(hintDirsBtn_->Message());
  // The disabled edit can still hold text, for example when an initializer was typed for a
  // constant and the kind was then switched to instance. Clearing it here keeps that text out of
  // the item.
  if (!csharp && kind != fkConst) item.SetInitializer(String());
  docFrame_->SaveToEntity(item);
  creational_->Store();
  typeEdit_->AddToHistory();
}

bool TQoFieldEditorForm::ResolveDocMacro(const String& name, String& value) {
  // The member name, type and visibility come from the controls, so documentation macros follow
  // unsaved edits; the class name comes from the item's owner.
  return ResolveEntityDocMacro(
      FieldItem(),
      {.className = OwnerName(),
       .memberName = nameEdit_->Text(),
       .typeName = typeEdit_->Text(),
       .visibility = GetSourceLanguage(language_)->GetVisibilityKeyword(visibility_->GetVisibility())},
      name, value);
}

void InitFieldEditor() { RegisterEntityEditor(TFieldEditor::kClass); }

}  // namespace qor
