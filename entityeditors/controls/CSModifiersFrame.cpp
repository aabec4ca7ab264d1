/*
 * Keeps eight exclusive radio buttons and three check boxes in step with a C# member's binding and
 * modifier set. A binding change, by click or through SetBinding, ends in OnChange, and
 * GetModifiers computes the set from the controls on demand, so no second copy of the state
 * exists. UpdateStates bases the boxes' availability on the radio checked at that moment, so it
 * has to run again after the binding changes.
 */
#include "entityeditors/controls/CSModifiersFrame.h"

#include "foundation/forms/FormEx.h"

namespace qor {

namespace {

// An entry's position in the table gives the button's row on screen; its binding gives the slot in
// radios_.
struct TBindingRadio {
  TCSMethodBinding binding;
  const Char* name;
  const Char* caption;
};

// In the order the group shows them.
constexpr TBindingRadio kBindingRadios[kCSBindingCount] = {
    {csmbNonVirtual, u"BindNonVirtual", u"Non Virtual"},
    {csmbVirtual, u"BindVirtual", u"Virtual"},
    {csmbOverride, u"BindOverride", u"Override"},
    {csmbStatic, u"BindStatic", u"Static"},
    {csmbOverrideAbstract, u"BindOverrideAbstract", u"Override Abstract"},
    {csmbOverrideSealed, u"BindOverrideSealed", u"Override Sealed"},
    {csmbAbstract, u"BindAbstract", u"Abstract"},
    {csmbUndefined, u"BindUnchangedRadio", u"Unchanged"},
};

}  // namespace

TQorCSModifiersFrame::TQorCSModifiersFrame(TComponent* owner) : TFrame(owner) {
  SetName(u"CSModifiersFrame");
  SetBounds(0, 0, 260, 200);
  bindingGroup_ = PlaceControl<TGroupBox>(this, u"BindingGroup", 0, 0, 140, 200);
  bindingGroup_->SetCaption(u"&Binding kind");
  for (int i = 0; i < kCSBindingCount; ++i) {
    const TBindingRadio& entry = kBindingRadios[i];
    auto* radio = new TRadioButton(this);
    radio->SetName(entry.name);
    radio->SetCaption(entry.caption);
    // Rows are 20 apart starting at 18, so the eighth entry (i = 7) sits at 158 and ends at 175,
    // inside the group's height of 200.
    radio->SetBounds(8, 18 + 20 * i, 124, 17);
    radio->SetParent(bindingGroup_);
    radio->OnClick = [this](TObject*) { BindingChange(); };
    // Slots follow the binding's value, not the row. The table must name each binding once, with a
    // value below kCSBindingCount, because GetBinding and UpdateStates dereference the slots
    // without a null check.
    radios_[entry.binding] = radio;
  }
  // Unchanged is the last row, so hiding it leaves no gap between the other buttons.
  radios_[csmbUndefined]->SetVisible(false);
  directivesGroup_ = PlaceControl<TGroupBox>(this, u"DirectivesGroup", 148, 0, 112, 90);
  directivesGroup_->SetCaption(u"Options");
  const auto box = [this](const Char* name, const Char* caption, int top) {
    auto* b = new TCheckBox(this);
    b->SetName(name);
    b->SetCaption(caption);
    b->SetBounds(8, top, 96, 17);
    b->SetParent(directivesGroup_);
    return b;
  };
  unsafeBox_ = box(u"UnsafeBox", u"&Unsafe", 18);
  externBox_ = box(u"ExternBox", u"External", 38);
  newBox_ = box(u"NewBox", u"New", 58);
  // The frame's design: Non Virtual (set before the click handlers matter).
  radios_[csmbNonVirtual]->SetChecked(true);
}

TCSMethodBinding TQorCSModifiersFrame::GetBinding() const {
  for (const TBindingRadio& entry : kBindingRadios)
    if (radios_[entry.binding]->Checked()) return entry.binding;
  return csmbNonVirtual;
}

void TQorCSModifiersFrame::SetBinding(TCSMethodBinding binding) {
  // A value outside radios_ is ignored instead of used as an index, and setting the current
  // binding again does not fire OnChange.
  if (binding >= kCSBindingCount || binding == GetBinding()) return;
  radios_[binding]->SetChecked(true);
  Changed();
}

TCSModifiers TQorCSModifiersFrame::GetModifiers() const {
  TCSModifiers modifiers = CSModifiersFromBinding(GetBinding());
  if (externBox_->Checked()) modifiers.Include(csExtern);
  if (newBox_->Checked()) modifiers.Include(csNew);
  if (unsafeBox_->Checked()) modifiers.Include(csUnsafe);
  return modifiers;
}

// The boxes are written after the binding because a binding change may uncheck New or External; in
// the other order those flags could be lost. An OnChange listener called from SetBinding therefore
// runs before the boxes hold their new values.
void TQorCSModifiersFrame::SetModifiers(TCSModifiers modifiers) {
  SetBinding(CSBindingFromModifiers(modifiers));
  newBox_->SetChecked(modifiers.Contains(csNew));
  unsafeBox_->SetChecked(modifiers.Contains(csUnsafe));
  externBox_->SetChecked(modifiers.Contains(csExtern));
}

bool TQorCSModifiersFrame::IsOverrideBinding() const {
  const TCSMethodBinding binding = GetBinding();
  return binding == csmbOverride || binding == csmbOverrideAbstract || binding == csmbOverrideSealed;
}

bool TQorCSModifiersFrame::IsAbstractBinding() const {
  const TCSMethodBinding binding = GetBinding();
  return binding == csmbAbstract || binding == csmbOverrideAbstract;
}

void TQorCSModifiersFrame::SetShowUnchanged(bool show) { radios_[csmbUndefined]->SetVisible(show); }

void TQorCSModifiersFrame::SetCheckEnabled(TCheckBox& box, bool enabled) {
  box.SetEnabled(enabled);
  // A greyed box keeps its state, so disabling it does not turn an undecided value into a definite
  // "off".
  if (!enabled && box.State() != TCheckBoxState::cbGrayed) box.SetChecked(false);
}

// Changes availability only: a checked radio stays checked even when it becomes disabled. Static
// is decided apart from the allowed set, so for an operator the set is empty and the six radios
// that follow it are disabled, while Static can still be enabled.
void TQorCSModifiersFrame::UpdateStates(const TClassifierKind& classifier, TMethodKind kind, bool noStatic) {
  const TMethodKind k = OverloadKindOf(kind);
  TBindingKinds allowed = classifier.GetBindingKinds();
  // Replaces the classifier's kinds instead of intersecting with them: a constructor gets Non
  // Virtual even if the classifier does not list bkStatic.
  if (k == mkConstructor || k == mkDestructor) allowed = TBindingKinds{bkStatic};
  if (k == mkOperator) allowed = TBindingKinds{};
  radios_[csmbNonVirtual]->SetEnabled(allowed.Contains(bkStatic));
  radios_[csmbVirtual]->SetEnabled(allowed.Contains(bkVirtual));
  radios_[csmbOverride]->SetEnabled(allowed.Contains(bkOverride));
  radios_[csmbOverrideSealed]->SetEnabled(allowed.Contains(bkOverride));
  radios_[csmbAbstract]->SetEnabled(allowed.Contains(bkAbstract));
  radios_[csmbOverrideAbstract]->SetEnabled(allowed.Contains(bkAbstract) && allowed.Contains(bkOverride));
  const bool interfaceKind = IsInterfaceClassKind(classifier);
  const TClassKind classKind = classifier.ClassKind();
  radios_[csmbStatic]->SetEnabled(!interfaceKind && k != mkDestructor && !noStatic && classKind != clUndefined &&
                                  classKind != clModule);
  SetCheckEnabled(*newBox_, k == mkMethod && !IsOverrideBinding());
  SetCheckEnabled(*externBox_, !IsAbstractBinding() && classifier.HasMemberBodies());
  SetCheckEnabled(*unsafeBox_, !interfaceKind);
}

// New is dropped for the three override bindings and External for the two abstract ones. Override
// Abstract belongs to both sets, so it clears both boxes.
void TQorCSModifiersFrame::BindingChange() {
  if (IsOverrideBinding() && newBox_->State() != TCheckBoxState::cbGrayed) newBox_->SetChecked(false);
  if (IsAbstractBinding() && externBox_->State() != TCheckBoxState::cbGrayed) externBox_->SetChecked(false);
  Changed();
}

void TQorCSModifiersFrame::Changed() {
  if (OnChange) OnChange(this);
}

void TQorCSModifiersFrame::EnabledChanged() {
  TFrame::EnabledChanged();
  // Enabling turns on each radio and box whatever UpdateStates decided earlier, so UpdateStates
  // has to follow to narrow the choice again.
  const bool on = Enabled();
  bindingGroup_->SetEnabled(on);
  directivesGroup_->SetEnabled(on);
  for (TRadioButton* radio : radios_) radio->SetEnabled(on);
  for (TCheckBox* box : {unsafeBox_, externBox_, newBox_}) box->SetEnabled(on);
}

}  // namespace qor
