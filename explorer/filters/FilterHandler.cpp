/*
 * Replaces two process-wide platform hooks, for checked changes and grey images, while the single
 * handler exists. A changed checked state enters through CheckedChanged, which reads the keyboard
 * and spreads the change over the item's group. The group methods collect members with GroupOf and
 * write them with SetItemChecked, and those writes can come back through the hook. The lock count
 * breaks that circle and also silences RunHandler.
 */
#include "explorer/filters/FilterHandler.h"

#include <memory>
#include <vector>

#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Keyboard.h"

namespace qor {

namespace {

std::unique_ptr<TTB2FilterHandler>& Instance() {
  static std::unique_ptr<TTB2FilterHandler> handler;
  return handler;
}

// The items of item's group (same parent and GroupIndex), item included;
// filterOnly: the filter items only.
std::vector<TMenuItem*> GroupOf(const TMenuItem& item, bool filterOnly) {
  std::vector<TMenuItem*> group;
  const TMenuItem* parent = item.Parent();
  // An item without a parent has no group, not even itself, so the group operations then change no
  // item.
  if (parent == nullptr) return group;
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem* sibling = parent->Items(i);
    if (sibling->GroupIndex() == item.GroupIndex() && (!filterOnly || sibling->IsFilter())) group.push_back(sibling);
  }
  return group;
}

// Through the action when the item has one (the action's items follow).
void SetItemChecked(TMenuItem& item, bool checked) {
  // Writing to the item directly would leave its action, and other items linked to that action,
  // with the old state.
  if (auto* action = dynamic_cast<TCustomAction*>(item.Action()))
    action->SetChecked(checked);
  else
    item.SetChecked(checked);
}

}  // namespace

TTB2FilterHandler::TTB2FilterHandler() {
  // The replaced hooks are kept only for the destructor to put back; they are not called in the
  // meantime.
  previousChecked_ =
      SetMenuItemCheckedHook([this](TMenuItem& item, bool& uncheckGroup) { CheckedChanged(item, uncheckGroup); });
  previousGrey_ = SetToolbarGreyImageHook([](const TMenuItem& item) { return DrawsGreyed(item); });
}

TTB2FilterHandler::~TTB2FilterHandler() {
  SetMenuItemCheckedHook(std::move(previousChecked_));
  SetToolbarGreyImageHook(std::move(previousGrey_));
}

bool TTB2FilterHandler::IsGroupDown(const TMenuItem& item) {
  if (item.Parent() == nullptr) return true;
  // Hidden members are skipped, so a group without a visible filter item counts as down.
  for (const TMenuItem* member : GroupOf(item, true))
    if (member->Visible() && !member->Checked()) return false;
  return true;
}

void TTB2FilterHandler::SetGroupDown(TMenuItem& item, bool down) {
  for (TMenuItem* member : GroupOf(item, true)) SetItemChecked(*member, down);
  RunHandler(item);
}

void TTB2FilterHandler::ToggleGroup(TMenuItem& item) {
  for (TMenuItem* member : GroupOf(item, true)) SetItemChecked(*member, !member->Checked());
  RunHandler(item);
}

void TTB2FilterHandler::RunHandler(TMenuItem& item) {
  if (Locked()) return;
  TBasicAction* action = item.Action();
  if (action != nullptr && action->OnExecute)
    action->OnExecute(action);
  else if (item.OnClick)
    item.OnClick(&item);
}

bool TTB2FilterHandler::DrawsGreyed(const TMenuItem& item) {
  return item.IsFilter() && item.Enabled() && !item.Checked();
}

void TTB2FilterHandler::CheckedChanged(TMenuItem& item, bool& uncheckGroup) {
  // Set before the lock test, so that changes made under the lock also leave the siblings alone.
  uncheckGroup = false;
  if (Locked()) return;
  Lock();
  const TShiftState shift = KeyboardShiftState();
  // Tested before Ctrl alone, which this combination would also satisfy. SetGroupDown runs under
  // the lock here, so its RunHandler call returns at once.
  if ((shift & ssCtrl) != 0 && (shift & ssShift) != 0) {
    SetGroupDown(item, true);
  } else if (item.Checked() && (shift & ssCtrl) != 0) {
    // With A and C checked, a Ctrl click that checks B leaves only B checked.
    for (TMenuItem* member : GroupOf(item, false))
      if (member != &item) SetItemChecked(*member, false);
  }
  Unlock();
}

void MakeFilterItem(TMenuItem& item) {
  item.SetIsFilter(true);
  item.SetAutoCheck(true);
  if (auto* action = dynamic_cast<TCustomAction*>(item.Action())) action->SetAutoCheck(true);
}

TTB2FilterHandler* FilterHandler() { return Instance().get(); }

void InitFilterHandler() {
  // A second call keeps the existing handler, so the hooks are not installed twice.
  if (!Instance()) Instance() = std::make_unique<TTB2FilterHandler>();
}

void DoneFilterHandler() { Instance().reset(); }

}  // namespace qor
