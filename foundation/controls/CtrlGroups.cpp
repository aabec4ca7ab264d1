#include "foundation/controls/CtrlGroups.h"

#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

// ---- TControlGroup -----------------------------------------------------------------

void TControlGroupItem::SetControl(TControl* control) {
  if (control_ == control) return;
  control_ = control;
  if (control) control->FreeNotification(group_);
}

String TControlGroupItem::DisplayName() const {
  if (control_ && !control_->Name().empty()) return control_->Name();
  return Format(u"TControlGroupItem%d", {index_});
}

TControlGroup::~TControlGroup() {
  for (const auto& item : items_)
    if (item->control_) item->control_->RemoveFreeNotification(this);
}

TControlGroupItem& TControlGroup::Add(TControl* control) {
  items_.push_back(std::unique_ptr<TControlGroupItem>(new TControlGroupItem(this, Count())));
  items_.back()->SetControl(control);
  return *items_.back();
}

void TControlGroup::AssignControls(const TControlGroup& other) {
  for (const auto& item : items_)
    if (item->control_) item->control_->RemoveFreeNotification(this);
  items_.clear();
  for (const auto& item : other.items_) Add(item->control_);
}

void TControlGroup::Renumber() {
  for (int i = 0; i < Count(); ++i) items_[static_cast<size_t>(i)]->index_ = i;
}

void TControlGroup::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  std::erase_if(items_, [&](const auto& item) { return item->control_ == component; });
  Renumber();
}

void TControlGroup::SetGroupVisible(bool visible) {
  for (const auto& item : items_) {
    TControl* control = item->control_;
    if (!control) continue;
    control->SetVisible(visible);
    if (OnSetControlVisible) OnSetControlVisible(this, control, visible);
  }
}

void TControlGroup::SetGroupEnabled(bool enabled) {
  for (const auto& item : items_) {
    TControl* control = item->control_;
    if (!control) continue;
    control->SetEnabled(enabled);
    const TColor color = enabled ? editEnabledColor_ : editDisabledColor_;
    if (color != clNone && dynamic_cast<TCustomEdit*>(control)) control->SetColor(color);
    if (OnSetControlEnabled) OnSetControlEnabled(this, control, enabled);
  }
}

// ---- TModalFormState ---------------------------------------------------------------

void TModalFormState::Collect(TWinControl& container) {
  for (int i = 0; i < container.ControlCount(); ++i) {
    TControl* control = container.Controls(i);
    if (auto* button = dynamic_cast<TButton*>(control)) {
      if (button->Default()) {
        defaults_.emplace_back(button);
        if (active_) button->SetDefault(false);
      }
      if (button->Cancel()) {
        cancels_.emplace_back(button);
        if (active_) button->SetCancel(false);
      }
    }
    if (auto* child = dynamic_cast<TWinControl*>(control)) Collect(*child);
  }
}

void TModalFormState::SetActive(bool active) {
  defaults_.clear();
  cancels_.clear();
  active_ = active;
  TControl* reference = reference_.Get();
  if (!reference) reference = dynamic_cast<TControl*>(Owner());
  TWinControl* form = reference ? reference->ParentForm() : nullptr;
  if (!form) form = dynamic_cast<TWinControl*>(reference);
  if (form) Collect(*form);
}

void TModalFormState::RestoreButtons() {
  for (const auto& ref : defaults_)
    if (TButton* button = ref.Get()) button->SetDefault(true);
  for (const auto& ref : cancels_)
    if (TButton* button = ref.Get()) button->SetCancel(true);
}

}  // namespace qor
