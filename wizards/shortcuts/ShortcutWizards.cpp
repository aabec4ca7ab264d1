/*
 * Shows the accelerators of a designed form in a modal window and lets the user change captions
 * there. FillRoots picks the trees, Refresh collects the rows of the chosen one, and row i of the
 * list is always meant to be rows_[i], which is how an edit finds its control. A caption edit ends
 * in Refresh and a filter edit in FillRoots, so the window is rebuilt from the live controls. The
 * wizard classes check the designer before anything is shown, and settings go through the same
 * shared filter object that the window edits.
 */
#include "wizards/shortcuts/ShortcutWizards.h"

#include <memory>

#include "editing/core/ModuleEditor.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/stores/FormStateStore.h"
#include "foundation/stores/ObjectAccess.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/dialogs/InputQuery.h"

namespace qor {

// ---- the window

TShortCutWizardForm::TShortCutWizardForm(TComponent* owner, TWinControl& designedRoot, TDesignerInterface* designer)
    : TFormEx(owner), designedRoot_(&designedRoot), designer_(designer), listRoot_(&designedRoot) {
  SetName(u"ShortCutWizardForm");
  SetCaption(kShortCutWizardCaption);
  SetBorderStyle(TFormBorderStyle::bsSizeToolWin);
  SetPosition(TPosition::poScreenCenter);
  SetClientWidth(440);
  SetClientHeight(330);
  auto* rootLabel = PlaceControl<TLabel>(this, u"RootLabel", 8, 12, 30, 13);
  rootLabel->SetCaption(u"&Root");
  rootCombo_ = PlaceControl<TComboBox>(this, u"RootCombo", 40, 8, 392, 21);
  rootCombo_->SetStyle(TComboBoxStyle::csDropDownList);
  rootLabel->SetFocusControl(rootCombo_);
  const auto rootChosen = [this](TObject*) {
    const int index = rootCombo_->ItemIndex();
    // The range check also covers -1, no selection; listRoot_ then keeps its former root.
    if (index >= 0 && index < static_cast<int>(roots_.size())) listRoot_ = roots_[static_cast<size_t>(index)];
    Refresh();
  };
  rootCombo_->OnSelect = rootChosen;
  list_ = PlaceControl<TListView>(this, u"AcceleratorList", 8, 36, 424, 222);
  list_->SetViewStyle(TViewStyle::vsReport);
  list_->SetRowSelect(true);
  list_->SetReadOnly(true);
  for (const Char* column : {u"Shortcut", u"Caption", u"Control", u"Classname"}) {
    list_->Columns().push_back(TListColumn{column, 100, false});
  }
  list_->OnChange = [this](TObject*) { UpdateButtons(); };
  list_->OnDblClick = [this](TObject*) { ModifyFocusedRow(); };
  auto* freeLabel = PlaceControl<TLabel>(this, u"FreeLabel", 8, 270, 30, 13);
  freeLabel->SetCaption(u"&Free");
  free_ = PlaceControl<TEdit>(this, u"FreeEdit", 40, 266, 392, 21);
  free_->SetReadOnly(true);
  freeLabel->SetFocusControl(free_);
  auto* refresh = PlaceControl<TButton>(this, u"RefreshBtn", 8, 297, 75, 25);
  refresh->SetCaption(u"Refresh");
  refresh->OnClick = [this](TObject*) { Refresh(); };
  modify_ = PlaceControl<TButton>(this, u"ModifyBtn", 89, 297, 75, 25);
  modify_->SetCaption(u"Modify");
  modify_->OnClick = [this](TObject*) { ModifyFocusedRow(); };
  auto* filter = PlaceControl<TButton>(this, u"FilterBtn", 170, 297, 130, 25);
  filter->SetCaption(u"Change Parent filter");
  filter->OnClick = [this](TObject*) { ChangeParentFilter(); };
  auto* close = PlaceControl<TButton>(this, u"CloseBtn", 357, 297, 75, 25);
  close->SetCaption(u"Close");
  close->SetModalResult(mrCancel);
  close->SetCancel(true);
  SetActiveControl(list_);
  // Has to come last: it fills the combo, the list and the free-keys box and sets the Modify
  // button, so all of them must exist.
  FillRoots();
}

void TShortCutWizardForm::DoCreate() {
  // Restored bounds need poDesigned, or the centring set in the constructor would move the window
  // again.
  if (FormStateStore().RestoreBounds(*this)) SetPosition(TPosition::poDesigned);
  TFormEx::DoCreate();
}

void TShortCutWizardForm::DoClose(TCloseAction& action) {
  FormStateStore().StoreBounds(*this);
  TFormEx::DoClose(action);
}

void TShortCutWizardForm::FillRoots() {
  roots_ = AcceleratorRoots(*designedRoot_);
  rootCombo_->Items().Clear();
  for (TWinControl* root : roots_) rootCombo_->Items().Add(AcceleratorRootText(*root));
  rootCombo_->SetItemIndex(0);
  // Goes back to the form itself, because the root chosen before may have dropped out of the new
  // filter. Set here directly, so nothing depends on the combo firing OnSelect when its index is
  // set from code.
  listRoot_ = roots_.front();
  Refresh();
}

void TShortCutWizardForm::Refresh() {
  rows_ = CollectAcceleratorRows(*listRoot_);
  // Read before the list is cleared, which would lose it.
  const int focused = list_->ItemFocused();
  list_->BeginUpdate();
  list_->Clear();
  for (const TAcceleratorRow& row : rows_) {
    TListItem& item = list_->AddItem(row.Key);
    item.SubItems = {row.Caption, row.Name, row.ClassName};
    item.ImageIndex = row.Marked ? 0 : -1;
  }
  list_->EndUpdate();
  // The focus returns by position, not by control: after an edit re-sorts the rows, the same index
  // can hold another control. With index 2 focused and only two rows left, nothing is selected
  // again.
  if (focused >= 0 && focused < list_->ItemCount()) list_->SetItemIndex(focused);
  free_->SetText(FreeAcceleratorKeys(rows_));
  UpdateButtons();
}

void TShortCutWizardForm::UpdateButtons() {
  const int focused = list_->ItemFocused();
  modify_->SetEnabled(focused >= 0 && focused < static_cast<int>(rows_.size()));
}

void TShortCutWizardForm::ModifyFocusedRow() {
  const int focused = list_->ItemFocused();
  if (focused < 0 || focused >= static_cast<int>(rows_.size())) return;
  // A copy, since Refresh replaces rows_ and a reference into it would dangle.
  const TAcceleratorRow row = rows_[static_cast<size_t>(focused)];
  // With "&Open" and "&Options" on the form in that order, the second row is marked; O is taken
  // and no other word starts, so the box opens with "O&ptions". An unmarked row starts from its
  // present caption.
  String text = row.Marked ? ProposeAcceleratorCaption(row.Caption, rows_) : row.Caption;
  if (!InputQuery(Format(u"%s: %s", {row.Name, row.ClassName}), u"Caption", text)) return;
  row.Control->SetCaption(text);
  // Reached only after an accepted input, so a cancelled box leaves both the control and the
  // designer untouched.
  if (designer_ != nullptr) designer_->Modified();
  Refresh();
}

void TShortCutWizardForm::ChangeParentFilter() {
  String text = FormShortcutOptions().ParentControls();
  if (!InputQuery(u"Parent controls", u"Class names", text)) return;
  // An input without names brings back the default ones. The change is made in the shared options,
  // so it outlives this window and is what SaveSettings writes.
  FormShortcutOptions().SetParentControls(text);
  // Refresh alone would not do, as the set of roots itself depends on the filter.
  FillRoots();
}

// ---- the wizards

void TFormAcceleratorWizard::LoadSettings(TRegistry& registry) {
  LoadPublishedPropsFromRegistry(&FormShortcutOptions(), registry);
}

void TFormAcceleratorWizard::SaveSettings(TRegistry& registry) {
  SavePublishedPropsToRegistry(&FormShortcutOptions(), registry);
}

void TFormAcceleratorWizard::Execute() {
  TDesignerInterface* designer = Editor().Designer();
  // An inactive designer is treated like none, so its root is not asked for.
  TComponent* root = designer != nullptr && designer->IsActive() ? designer->Root() : nullptr;
  if (root == nullptr) throw EQoToolsException(kNoFormEditorActive);
  auto* windowed = dynamic_cast<TWinControl*>(root);
  // A designed data module has no controls to give keys to.
  if (windowed == nullptr) throw EQoToolsException(kNoFormEditorActive);
  // Created without an owner, so the unique_ptr frees the window, also when ShowModal throws.
  std::unique_ptr<TShortCutWizardForm> form(CreateForm<TShortCutWizardForm>(nullptr, *windowed, designer));
  form->ShowModal();
}

// Ends in an exception on each path. The order matters: Root() may be called only once the
// designer is known to exist, and the last message appears only for an active designer with a
// root.
void TActionShortCutWizard::Execute() {
  TDesignerInterface* designer = Editor().Designer();
  if (designer == nullptr || !designer->IsActive()) throw EQoToolsException(kNoAssociatedDesigner);
  if (designer->Root() == nullptr) throw EQoToolsException(kNoVclDesignerFound);
  throw EQoToolsException(kActionShortcutDialogNotAvailable);
}

void RegisterShortcutWizards() {
  RegisterModuleEditorWizard(WizardClassOf<TFormAcceleratorWizard>());
  RegisterModuleEditorWizard(WizardClassOf<TActionShortCutWizard>());
}

// Keep in step with RegisterShortcutWizards: a class added only there would stay registered.
void UnregisterShortcutWizards() {
  UnregisterModuleEditorWizard(WizardClassOf<TFormAcceleratorWizard>());
  UnregisterModuleEditorWizard(WizardClassOf<TActionShortCutWizard>());
}

}  // namespace qor
