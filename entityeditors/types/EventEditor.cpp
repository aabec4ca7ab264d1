/*
 * Fills the event dialog from an event item, checks the entries and writes them back, with a
 * common form and a Pascal form on top of it. Loading comes first: it finds the owning class and
 * its classifier, which decide what controls are enabled and which class the dispatch method is
 * checked against. Validation reports a refusal by throwing, and saving then trims and copies the
 * controls. The dispatch settings pass through DispatchFields, a set of references, so loading and
 * saving share one path whatever the item's type.
 */
#include "entityeditors/types/EventEditor.h"

#include <cstdint>

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItemModel.h"
#include "editing/dialogs/EntityDialogs.h"
#include "editing/pascal/operations/members/PascalProperties.h"
#include "entityeditors/controls/CollapsibleGroups.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/SysUtils.h"
#include "tools/doc/DocFrame.h"

namespace qor {

namespace {

// The focus control is passed in, so the constructor creates each edit before its label.
TLabel* PlaceLabel(TWinControl* parent, StringView name, StringView caption, int left, int top, TWinControl* focus) {
  auto* label = PlaceControl<TLabel>(parent, name, left, top, 120, 13);
  label->SetCaption(String(caption));
  label->SetFocusControl(focus);
  return label;
}

// The binding travels as a number in the list's object slot; the pointer refers to nothing and
// must not be dereferenced or freed. SelectedBinding casts it back.
TObject* BindingObject(TBindingKind binding) { return reinterpret_cast<TObject*>(static_cast<intptr_t>(binding)); }

// Plain ASCII only: an accented capital after "On" does not count as a word start, so such a name
// keeps its "On".
bool IsUpperAscii(Char c) { return c >= u'A' && c <= u'Z'; }

}  // namespace

// With the prefix "Do", OnChange gives DoChange and Once gives DoOnce. A bare "On" stays whole, as
// the size test requires a third character before base[2] is read.
String EventDispatchName(const String& eventName, TSourceLanguageKind language) {
  const TBasicIdentValidator validator(language);
  String base = validator.GetUnqualifiedName(Trim(eventName));
  // "On" goes only where it starts a word: OnChange, not Once.
  if (base.size() > 2 && StartsText(u"On", base) &&
      (IsUpperAscii(base[2]) || base[2] == u'_' || (base[2] >= u'0' && base[2] <= u'9')))
    base.erase(0, 2);
  // The comparison uses the whole trimmed event name. With an empty prefix OnChange becomes
  // Change, which differs and stays, while On3D becomes 3D, no identifier, and ends as _3D. The
  // name is not tested again after the "_" is added.
  String name = LanguagePreferences(language).EventDispatchPrefix() + base;
  if (name == Trim(eventName) || !validator.IsValidMethodName(name)) name = u"_" + name;
  return name;
}

// Returning accepts the clash and lets the signature check go on; an exception refuses it. Nothing
// is marked as overload here, only the consent is obtained.
void TEventDispatchDuplicateHandler::ReportDuplicate(const TProcItem& item, const String& oldName, int level,
                                                     const String& newName) {
  const bool pascal = item.GetLanguageKind() != TSourceLanguageKind::lanCSharp;
  if (!pascal || (level != rcNotOverloaded && level != rcSameSignature)) {
    TMethodDuplicateHandler::ReportDuplicate(item, oldName, level, newName);
    return;
  }
  // Abort raises the silent exception, which leaves ValidateEntries through the signature check
  // without a second message.
  if (AskUserCaption(kEventDispatchMethodCaption, Format(kMarkDispatchOverloadQuestion, {newName}),
                     TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) != mrOk)
    Abort();
}

// ---- the common form -------------------------------------------------------------------------------

TQoEventEditorForm::TDispatchFields TQoEventEditorForm::DispatchFields(TEventInfoItem& /*item*/) {
  // The item is ignored here. What saving writes to the spare fields, the next load of the same
  // form reads back as binding and visibility.
  return {spareCreate_, spareName_, spareBinding_, spareVisibility_};
}

TQoEventEditorForm::TQoEventEditorForm(TComponent* owner, TSourceLanguageKind language)
    : TEntityDialog(owner), language_(language) {
  SetCaption(u"Create Event");
  SetBounds(0, 0, 460, 420);
  pages_ = PlaceControl<TPageControl>(this, u"PageControl", 0, 0, 460, 380);
  eventPage_ = AddPage(*pages_, u"EventPage", u"Event");
  docPage_ = AddPage(*pages_, u"DocumentationPage", u"Documentation");

  eventGroup_ = PlaceControl<TGroupBox>(eventPage_, u"EventGroup", 8, 8, 436, 120);
  eventGroup_->SetCaption(u"Event Declaration");
  nameEdit_ = PlaceControl<TEdit>(eventGroup_, u"NameEdit", 8, 36, 200, 21);
  nameLabel_ = PlaceLabel(eventGroup_, u"NameLabel", u"&Name", 8, 20, nameEdit_);
  visibility_ = PlaceControl<TVisibilityCombo>(eventGroup_, u"VisibilitySelector", 216, 36, 120, 21);
  PlaceLabel(eventGroup_, u"VisibilityLabel", u"&Visibility", 216, 20, visibility_);
  dataNameCombo_ = PlaceControl<TComboBox>(eventGroup_, u"DataNameCombo", 8, 80, 200, 21);
  // Sorting puts the default delegate type, which LoadFromItem adds after the others, in its
  // alphabetical place.
  dataNameCombo_->SetSorted(true);
  dataNameCombo_->SetDropDownCount(16);
  PlaceLabel(eventGroup_, u"DataNameLabel", u"Delegate &type name", 8, 64, dataNameCombo_);
  multicastBox_ = PlaceControl<TCheckBox>(eventGroup_, u"MulticastBox", 216, 82, 210, 17);
  multicastBox_->SetCaption(u"&Multicast Event");

  dispatchGroup_ = PlaceControl<TGroupBox>(eventPage_, u"DispatchGroup", 8, 136, 436, 110);
  dispatchGroup_->SetCaption(u"&Dispatch Method");
  hasDispatchBox_ = PlaceControl<TCheckBox>(dispatchGroup_, u"HasDispatchBox", 8, 20, 260, 17);
  hasDispatchBox_->SetCaption(u"&Create new Dispatch Method");
  hasDispatchBox_->SetHint(
      u"Add a Dispatch Method, even if one already exists. This option does not modify an existing dispatch method");
  hasDispatchBox_->OnClick = [this](TObject*) { HasDispatchClicked(); };
  dispatchNameEdit_ = PlaceControl<TEdit>(dispatchGroup_, u"DispatchNameEdit", 8, 60, 176, 21);
  PlaceLabel(dispatchGroup_, u"DispatchNameLabel", u"N&ame", 8, 44, dispatchNameEdit_);
  copyBtn_ = PlaceControl<TButton>(dispatchGroup_, u"CopyBtn", 186, 60, 22, 21);
  copyBtn_->SetCaption(u"<");
  copyBtn_->SetHint(u"Copy event name");
  copyBtn_->OnClick = [this](TObject*) { CopyEventName(); };
  dispatchBinding_ = PlaceControl<TComboBox>(dispatchGroup_, u"DispatchBindingBox", 216, 60, 100, 21);
  // A pure list without typing, so a selected entry always carries one of the binding values added
  // below.
  dispatchBinding_->SetStyle(TComboBoxStyle::csDropDownList);
  dispatchBinding_->Items().AddObject(u"Non Virtual", BindingObject(bkStatic));
  dispatchBinding_->Items().AddObject(u"Virtual", BindingObject(bkVirtual));
  dispatchBinding_->Items().AddObject(u"Dynamic", BindingObject(bkDynamic));
  dispatchBinding_->SetItemIndex(0);
  PlaceLabel(dispatchGroup_, u"DispatchBindingLabel", u"&Binding", 216, 44, dispatchBinding_);
  dispatchVisibility_ = PlaceControl<TVisibilityCombo>(dispatchGroup_, u"DispatchVisibilitySelector", 324, 60, 104, 21);
  PlaceLabel(dispatchGroup_, u"DispatchVisibilityLabel", u"Vi&sibility", 324, 44, dispatchVisibility_);

  docFrame_ = PlaceDocFrame(*docPage_, 450, 350);
  PlaceOkCancelButtons(288, 388, okBtn_, cancelBtn_);
  MakeCollapsible(*dispatchGroup_);
  // A starting value, because the click handler and HasMemberBodies use the classifier without a
  // null test; loading replaces it with the one for the owner's class kind.
  classifier_ = Language().GetClassifier(clClass);
}

TQoEventEditorForm::~TQoEventEditorForm() = default;

// Null when the form holds no item or one that is not an event.
TEventInfoItem* TQoEventEditorForm::EventItem() const { return dynamic_cast<TEventInfoItem*>(Item()); }

// Every kind other than C# is served by the Pascal language.
TSourceLanguage& TQoEventEditorForm::Language() const {
  if (language_ == TSourceLanguageKind::lanCSharp) return *CSharpLanguage();
  return *PascalLanguage();
}

bool TQoEventEditorForm::HasMemberBodies() const { return classifier_->HasMemberBodies(); }

// No selection counts as not virtual, the same as the first entry.
TBindingKind TQoEventEditorForm::SelectedBinding() const {
  const int index = dispatchBinding_->ItemIndex();
  if (index < 0) return bkStatic;
  return static_cast<TBindingKind>(reinterpret_cast<intptr_t>(dispatchBinding_->Items().Objects(index)));
}

// A binding that is not in the list falls back to index 0, "Non Virtual".
void TQoEventEditorForm::SelectBinding(TBindingKind binding) {
  const TStrings& items = dispatchBinding_->Items();
  int selected = 0;
  for (int i = 0; i < items.Count(); ++i)
    if (items.Objects(i) == BindingObject(binding)) selected = i;
  dispatchBinding_->SetItemIndex(selected);
}

void TQoEventEditorForm::CopyEventName() {
  dispatchNameEdit_->SetText(EventDispatchName(nameEdit_->Text(), language_));
}

// The name and its copy button follow the check mark alone, while visibility and binding also need
// a class kind that supports them. A name is proposed only into an empty field, so a typed one
// survives unchecking and checking again.
void TQoEventEditorForm::HasDispatchClicked() {
  const bool on = hasDispatchBox_->Checked() && hasDispatchBox_->Enabled();
  dispatchNameEdit_->SetEnabled(hasDispatchBox_->Checked());
  copyBtn_->SetEnabled(hasDispatchBox_->Checked());
  if (hasDispatchBox_->Checked() && Trim(dispatchNameEdit_->Text()).empty()) CopyEventName();
  dispatchVisibility_->SetEnabled(on && classifier_->HasVisibilitySections());
  dispatchBinding_->SetEnabled(on && classifier_->GetBindingKinds().Contains(bkVirtual));
}

void TQoEventEditorForm::LoadFromItem(TEditable& editable) {
  TEventInfoItem& item = CastEditable<TEventInfoItem>(editable);
  // An event without an owning class cannot be edited: the caption, the visibilities and the
  // dispatch check all depend on the class.
  owner_ = dynamic_cast<TClassItem*>(item.GetOwnerItem());
  if (owner_ == nullptr) throw EInvalidCast(kInvalidTypecast);
  // If the language has no classifier for this class kind, the current one stays, so the pointer
  // never becomes null here.
  if (std::shared_ptr<TClassifierKind> classifier = Language().GetClassifier(owner_->ClassKind()))
    classifier_ = std::move(classifier);
  SetCaption(Format(kEditEventCaption, {String(owner_->Name())}));
  for (TVisibilityCombo* combo : {visibility_, dispatchVisibility_}) {
    combo->SetLanguage(&Language());
    combo->SetEnabledVisibilities(classifier_->GetVisibilities());
  }
  visibility_->SetEnabled(classifier_->HasVisibilitySections());
  nameEdit_->SetText(String(item.Name()));
  multicastBox_->SetChecked(item.IsMulticast());
  TStringList delegates;
  CodeItemModelGetDelegateNames(delegates, &Language());
  dataNameCombo_->Items().Assign(delegates);
  dataNameCombo_->SetText(item.GetDataName());
  visibility_->SetVisibility(item.Visibility());
  const TDispatchFields fields = DispatchFields(item);
  dispatchVisibility_->SetVisibility(fields.visibility);
  SelectBinding(fields.binding);
  // The item's own create flag and dispatch name are not shown: each load starts with no dispatch
  // method requested.
  dispatchNameEdit_->SetText(String());
  hasDispatchBox_->SetChecked(false);
  const TCodeItems members = classifier_->GetMemberKinds();
  // Offered only where the class kind can hold both fields and methods.
  hasDispatchBox_->SetEnabled(members.Contains(ckField) && members.Contains(ckMethod));
  // Called directly because the enabled states depend on the classifier and on the box's Enabled
  // just set, even if the check mark itself did not change. The box is unchecked by now, so no
  // name is proposed.
  HasDispatchClicked();
  docFrame_->LoadFromEntity(item);
  MarkDefaultNameLabel(owner_, &item, *nameLabel_);
  // The type every event may take is listed.
  const String fallback = DefaultDelegateName();
  if (dataNameCombo_->Items().IndexOf(fallback) < 0) dataNameCombo_->Items().Add(fallback);
}

// The order decides which message the user sees first, since the first failing check throws and
// ends the validation.
void TQoEventEditorForm::ValidateEntries() {
  TEventInfoItem& item = *EventItem();
  const String name = Trim(nameEdit_->Text());
  // The trimmed texts go back into the controls, so the checks below and the later save work on
  // the same values.
  nameEdit_->SetText(name);
  dispatchNameEdit_->SetText(Trim(dispatchNameEdit_->Text()));
  dataNameCombo_->SetText(Trim(dataNameCombo_->Text()));
  // Cleared before the name check, so that it sees an event without array parameters.
  item.SetDirective(prArray, false);
  item.SetDirective(prDefaultArray, false);
  item.SetArrayStr(String());
  item.ValidateName(String(item.Name()), name);
  if (DataTypeOf(language_, dataNameCombo_->Text()) == TDataType::dtVoid)
    throw EQoToolsException(kVoidEventsNotAllowed);
  // Without a dispatch method the remaining checks are skipped, so a leftover name in the disabled
  // field cannot block OK.
  if (!hasDispatchBox_->Checked()) return;
  const String dispatchName = dispatchNameEdit_->Text();
  // Equality follows the language's own rule for names, not a plain string comparison.
  if (Language().SameName(dispatchName, name)) throw EQoToolsException(kDispatchSameNameAsEvent);
  if (!Language().GetIdentifierValidator()->IsValidMethodName(dispatchName)) RaiseInvalidIdentifier(dispatchName);
  // The check runs on a method the class never holds: nothing is left
  // behind in the model, whatever the check does.
  TMethodItem probe;
  probe.SetOwnerOverride(owner_);
  probe.SetName(dispatchName);
  probe.SetMethodKind(mkProcedure);
  TEventDispatchDuplicateHandler handler;
  // The old name is empty because the method is new. Clashes reach the handler, and an exception
  // from it ends the validation.
  probe.ValidateSignature(String(), dispatchName, handler);
}

void TQoEventEditorForm::SaveToItem(TEditable& editable) {
  TEventInfoItem& item = CastEditable<TEventInfoItem>(editable);
  item.SetName(Trim(nameEdit_->Text()));
  item.SetDirective(prOverride, false);
  item.SetDataName(Trim(dataNameCombo_->Text()));
  item.SetIsMulticast(multicastBox_->Checked());
  for (TPropertyDirective directive : {prArray, prDefaultArray, prIndex, prStored}) item.SetDirective(directive, false);
  item.SetArrayStr(String());
  item.SetIndexStr(String());
  item.SetStorageStr(String());
  item.SetDefaultSpec(dsUnspecified);
  item.SetDefaultStr(String());
  item.SetImplementsStr(String());
  item.SetDispID(String());
  // The members are references, so the assignments below change the item itself, or the spare
  // fields, although the struct is const. Name, visibility and binding are stored even when no
  // dispatch method is wanted.
  const TDispatchFields fields = DispatchFields(item);
  fields.create = hasDispatchBox_->Checked();
  fields.name = Trim(dispatchNameEdit_->Text());
  fields.visibility = dispatchVisibility_->GetVisibility();
  fields.binding = SelectedBinding();
  docFrame_->SaveToEntity(item);
}

// Only collapses: the group is toggled when the stored flag is off and it is still showing. A
// stored "expanded" leaves it as it is.
void TQoEventEditorForm::ApplyCustomState(const TStrings& state) {
  if (!CustomStateFlag(state, kDispatchMethodStateKey) && dispatchGroup_->Visible()) ToggleGroup(*dispatchGroup_);
}

void TQoEventEditorForm::CollectCustomState(TStrings& state) const {
  state.Add(String(kDispatchMethodStateKey) + u"=" + StateFlag(dispatchGroup_->Visible()));
}

// Takes the values from the controls, not the item, so the documentation reflects edits that are
// not saved yet.
bool TQoEventEditorForm::ResolveDocMacro(const String& name, String& value) {
  return ResolveEntityDocMacro(EventItem(),
                               {.className = owner_ != nullptr ? String(owner_->Name()) : String(),
                                .memberName = nameEdit_->Text(),
                                .typeName = dataNameCombo_->Text(),
                                .visibility = visibility_->Text()},
                               name, value);
}

// ---- Pascal ----------------------------------------------------------------------------------------------

TQoPascalEventEditorForm::TQoPascalEventEditorForm(TComponent* owner)
    : TQoEventEditorForm(owner, TSourceLanguageKind::lanPascal) {
  SetName(u"QoPascalEventEditorForm");
  // Sits directly under MulticastBox, which ends at 82 + 17 = 99, and ends at 117 within the
  // group's height of 120.
  staticBox_ = PlaceControl<TCheckBox>(EventGroup(), u"StaticBox", 216, 100, 210, 17);
  staticBox_->SetCaption(u"&Class Property (Static)");
}

// Binds directly to the Pascal item's members; any other event type uses the spare fields of the
// base.
TQoEventEditorForm::TDispatchFields TQoPascalEventEditorForm::DispatchFields(TEventInfoItem& item) {
  if (auto* pascal = dynamic_cast<TPascalEventInfoItem*>(&item))
    return {pascal->CreateDispatchMethod, pascal->DispatchMethodName, pascal->DispatchBinding,
            pascal->DispatchVisibility};
  return TQoEventEditorForm::DispatchFields(item);
}

void TQoPascalEventEditorForm::LoadFromItem(TEditable& editable) {
  // Must run first: it sets the classifier that the lines below query.
  TQoEventEditorForm::LoadFromItem(editable);
  TEventInfoItem& item = *EventItem();
  // Null when the classifier is not a Pascal one; both boxes are then disabled but keep their
  // check marks.
  const TPascalClassifierKind* classifier = AsPascalClassifier(&Classifier());
  staticBox_->SetChecked(item.IsStaticProperty());
  staticBox_->SetEnabled(classifier != nullptr && classifier->SupportsClassVars());
  MulticastBox()->SetEnabled(classifier != nullptr && classifier->SupportsEvents());
}

void TQoPascalEventEditorForm::SaveToItem(TEditable& editable) {
  // The base stores name, type and multicast first, so the specifiers below are asked of an item
  // that is already up to date.
  TQoEventEditorForm::SaveToItem(editable);
  TEventInfoItem& item = CastEditable<TEventInfoItem>(editable);
  item.SetStatic(staticBox_->Checked());
  // The common save leaves the event's visibility alone, so it is stored here.
  item.SetVisibility(VisibilitySelector()->GetVisibility());
  const TPascalPropertyEditLinks& links = PascalEditLinks(item);
  // Each side is chosen separately: with field access for reading and a method for writing, the
  // read specifier names the state field and the write specifier the write method.
  item.SetReadSpec(links.ReadAccess == rwField ? item.StateFieldNameFor() : item.GetReadMethodName());
  item.SetWriteSpec(links.WriteAccess == rwField ? item.StateFieldNameFor() : item.GetWriteMethodName());
}

}  // namespace qor
