/*
 * Builds the modal form that edits the modifiers of several members at once, and reduces its
 * controls to two sets: the bits to touch and the values to give them. The constructor places the
 * controls and ends in Prepare, which ExecuteCSModifiersDialog runs again with the caller's
 * classifier before showing the form. Mask reads each control's state to see whether it counts,
 * and Modifiers starts from Mask, so both must be read while the form still exists.
 */
#include "entityeditors/forms/CSModifiersDialog.h"

#include <cstdint>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "foundation/stores/FormStateStore.h"

namespace qor {

namespace {

// The object of the "unchanged" entry: no visibility (those are 0 to 7).
constexpr std::intptr_t kUnchangedMarker = 255;

// Null when the C# language or its class classifier is not available, so callers test the result
// before use.
std::shared_ptr<TClassifierKind> CSharpClassClassifier() {
  TCSharpLanguage* language = CSharpLanguage();
  return language != nullptr ? language->GetClassifier(clClass) : nullptr;
}

// The three-state box of the dialog, greyed: not applied.
TCheckBox* GreyedBox(TWinControl* parent, const Char* name, const Char* caption, int left, int top) {
  auto* box = PlaceControl<TCheckBox>(parent, name, left, top, 120, 17);
  box->SetCaption(caption);
  box->SetAllowGrayed(true);
  box->SetState(TCheckBoxState::cbGrayed);
  return box;
}

}  // namespace

TQorCSModifiersForm::TQorCSModifiersForm(TComponent* owner) : TFormEx(owner) {
  SetName(u"QorCSModifiersForm");
  SetCaption(kChangeModifiersCaption);
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poScreenCenter);
  SetClientWidth(300);
  SetClientHeight(330);
  auto* visibilityLabel = PlaceControl<TLabel>(this, u"VisibilityLabel", 8, 8, 60, 13);
  visibilityLabel->SetCaption(u"&Visibility");
  visibilityCombo_ = PlaceControl<TVisibilityCombo>(this, u"VisibilityCombo", 8, 24, 180, 21);
  // The items are the C# ones with the "unchanged" entry in front: a
  // change of the Pascal mode must not rebuild them.
  visibilityCombo_->SetTrackLanguageChanges(false);
  visibilityLabel->SetFocusControl(visibilityCombo_);
  frame_ = PlaceControl<TQorCSModifiersFrame>(this, u"ModifiersFrame", 8, 52, 260, 200);
  frame_->SetShowUnchanged(true);
  frame_->SetBinding(csmbUndefined);
  for (TCheckBox* box : {frame_->UnsafeBox(), frame_->ExternBox(), frame_->NewBox()}) {
    box->SetAllowGrayed(true);
    box->SetState(TCheckBoxState::cbGrayed);
  }
  // These two boxes sit inside the frame's group but belong to the form's own fields. Mask and
  // Modifiers therefore read them directly instead of through the frame.
  volatileBox_ = GreyedBox(frame_->DirectivesGroup(), u"VolatileBox", u"Volatile", 8, 78);
  readonlyBox_ = GreyedBox(frame_->DirectivesGroup(), u"ReadonlyBox", u"Readonly", 8, 98);
  // The lower box ends at 98 + 17 = 115, so the group is set to a height of 124 to hold both.
  frame_->DirectivesGroup()->SetBounds(148, 0, 112, 124);
  infoPanel_ = PlaceControl<TPanel>(this, u"InfoPanel", 8, 256, 284, 34);
  infoPanel_->SetCaption(kChangeModifiersInfo);
  okBtn_ = PlaceControl<TButton>(this, u"OKBtn", 136, 298, 75, 25);
  okBtn_->SetCaption(u"OK");
  okBtn_->SetModalResult(mrOk);
  okBtn_->SetDefault(true);
  cancelBtn_ = PlaceControl<TButton>(this, u"CancelBtn", 217, 298, 75, 25);
  cancelBtn_->SetCaption(u"Cancel");
  cancelBtn_->SetModalResult(mrCancel);
  cancelBtn_->SetCancel(true);
  // classifier_ stays null when no classifier was found, hence the test.
  frame_->OnChange = [this](TObject*) {
    if (classifier_) frame_->UpdateStates(*classifier_, mkMethod, false);
  };
  Prepare(CSharpClassClassifier());
}

TQorCSModifiersForm::~TQorCSModifiersForm() = default;

// Null selects the C# class classifier, not the one prepared before. If that is missing too, the
// form keeps its present state.
void TQorCSModifiersForm::Prepare(std::shared_ptr<TClassifierKind> classifier) {
  if (!classifier) classifier = CSharpClassClassifier();
  if (!classifier) return;
  classifier_ = std::move(classifier);
  frame_->UpdateStates(*classifier_, mkMethod, false);
  visibilityCombo_->SetLanguage(CSharpLanguage());
  visibilityCombo_->SetEnabledVisibilities(classifier_->GetVisibilities());
  TStrings& items = visibilityCombo_->Items();
  // Prepare runs more than once, so the marker test keeps a second "unchanged" entry out when the
  // items were not rebuilt. The count is tested first because Objects(0) needs an item.
  if (items.Count() == 0 || reinterpret_cast<std::intptr_t>(items.Objects(0)) != kUnchangedMarker)
    items.InsertObject(0, kUnchangedVisibility, reinterpret_cast<TObject*>(kUnchangedMarker));
  visibilityCombo_->SetItemIndex(0);
  // Only Enabled changes here. Mask looks at the state alone, so a disabled box is left out
  // because it is still greyed, not because it is disabled.
  const bool fields = classifier_->GetMemberKinds().Contains(ckField);
  readonlyBox_->SetEnabled(fields);
  volatileBox_->SetEnabled(fields);
}

// A negative index means nothing is selected; it counts as unchanged and must be caught before
// Objects is asked for that index.
bool TQorCSModifiersForm::VisibilityUnchanged() const {
  const int index = visibilityCombo_->ItemIndex();
  return index < 0 || reinterpret_cast<std::intptr_t>(visibilityCombo_->Items().Objects(index)) == kUnchangedMarker;
}

// An unchecked box counts as touched. With Unsafe unchecked and everything else left alone, the
// mask holds just csUnsafe and Modifiers does not contain it, which tells the caller to clear it.
TCSModifiers TQorCSModifiersForm::Mask() const {
  TCSModifiers mask;
  if (!VisibilityUnchanged()) mask = mask | kCSAccessModifiers;
  if (frame_->GetBinding() != csmbUndefined) mask = mask | kCSBindingModifiers;
  const struct {
    TCheckBox* box;
    TCSModifier modifier;
  } boxes[] = {{frame_->NewBox(), csNew},
               {frame_->UnsafeBox(), csUnsafe},
               {frame_->ExternBox(), csExtern},
               {readonlyBox_, csReadonly},
               {volatileBox_, csVolatile}};
  for (const auto& b : boxes)
    if (b.box->State() != TCheckBoxState::cbGrayed) mask.Include(b.modifier);
  return mask;
}

TCSModifiers TQorCSModifiersForm::Modifiers() const {
  TCSModifiers modifiers = Mask() & frame_->GetModifiers();
  if (!VisibilityUnchanged()) modifiers = modifiers | CSModifiersFromVisibility(visibilityCombo_->GetVisibility());
  if (readonlyBox_->Checked()) modifiers.Include(csReadonly);
  if (volatileBox_->Checked()) modifiers.Include(csVolatile);
  return modifiers;
}

void TQorCSModifiersForm::DoCreate() {
  // With poScreenCenter still set, showing the form would centre it and lose the restored
  // position.
  if (FormStateStore().RestoreBounds(*this)) SetPosition(TPosition::poDesigned);
  TFormEx::DoCreate();
}

void TQorCSModifiersForm::DoClose(TCloseAction& action) {
  // Runs for OK and Cancel alike.
  FormStateStore().StoreBounds(*this);
  TFormEx::DoClose(action);
}

bool ExecuteCSModifiersDialog(std::shared_ptr<TClassifierKind> classifier, TCSModifiers& modifiers,
                              TCSModifiers& mask) {
  std::unique_ptr<TQorCSModifiersForm> form(CreateForm<TQorCSModifiersForm>(nullptr));
  form->Prepare(std::move(classifier));
  if (form->ShowModal() != mrOk) return false;
  modifiers = form->Modifiers();
  mask = form->Mask();
  return true;
}

}  // namespace qor
