/*
 * Keeps a tree of owned components and, beside it, links between components that do not share an
 * owner. Ownership is recorded at both ends, as an entry in the owner's components_ and as owner_
 * in the child. Links in freeNotifies_ are mutual as well, each end listing the other.
 * Notification carries news down through the owned components, while the destructor tells linked
 * components directly.
 */
#include "platform/rtl/classes/Component.h"

#include <algorithm>

#include "platform/rtl/system/SysUtils.h"

namespace qor {

TComponent::TComponent(TComponent* owner) {
  // Joins the owner before any subclass constructor body runs, so handlers of opInsert must not
  // rely on the subclass part.
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  // Everyone who asked to hear about this component's end is told, last
  // first; each entry leaves both lists before its notification runs.
  while (!freeNotifies_.empty()) {
    TComponent* other = freeNotifies_.back();
    freeNotifies_.pop_back();
    other->RemoveNotification(this);
    other->Notification(this, opRemove);
  }
  DestroyComponents();
  // Null when DestroyComponents started the deletion, since it cuts this link first.
  if (owner_) owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return components_[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  const auto& list = owner_->components_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(StringView name) const {
  // Components without a name hold an empty one and would match otherwise.
  if (name.empty()) return nullptr;
  for (TComponent* c : components_) {
    if (SameText(c->name_, name)) return c;
  }
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  if (!component || component->owner_ == this) return;
  if (component->owner_) component->owner_->RemoveComponent(component);
  components_.push_back(component);
  component->owner_ = this;
  if (HasState(csDesigning)) component->SetDesigning(true);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (!component || component->owner_ != this) return;
  Notification(component, opRemove);
  // Looked up only now because handlers of the notification may have changed the list.
  auto it = std::find(components_.begin(), components_.end(), component);
  if (it != components_.end()) components_.erase(it);
  component->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* component = components_.back();
    // Without the flag the component goes quietly: this owner sends its siblings no opRemove.
    if (component->HasState(csFreeNotification)) {
      // It asked to be watched: the owner's family hears about it.
      RemoveComponent(component);
    } else {
      components_.pop_back();
      component->owner_ = nullptr;
    }
    delete component;
  }
}

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  // Siblings need no link, as their common owner passes opRemove to them.
  if (!owner_ || component->owner_ != owner_) {
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end()) {
      freeNotifies_.push_back(component);
      // Adds the reverse link; the call this makes in turn finds its entry already listed and goes
      // no deeper.
      component->FreeNotification(this);
    }
  }
  // Set for siblings too, so that DestroyComponents announces this component before deleting it.
  IncludeState(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  RemoveNotification(component);
  component->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* component) {
  auto it = std::find(freeNotifies_.begin(), freeNotifies_.end(), component);
  if (it != freeNotifies_.end()) freeNotifies_.erase(it);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component) RemoveFreeNotification(component);
  // Last to first; a notified component may change the list, so the index
  // is brought back into range after every call.
  for (int i = ComponentCount() - 1; i >= 0; --i) {
    components_[static_cast<size_t>(i)]->Notification(component, operation);
    // With i at 5 and 3 components left, i becomes 3 and the decrement gives 2, the last valid
    // index.
    if (i > ComponentCount()) i = ComponentCount();
  }
}

void TComponent::Destroying() {
  if (HasState(csDestroying)) return;
  IncludeState(csDestroying);
  for (TComponent* c : components_) c->Destroying();
}

void TComponent::SetDesigning(bool value, bool setChildren) {
  if (value) {
    IncludeState(csDesigning);
  } else {
    ExcludeState(csDesigning);
  }
  if (setChildren) {
    for (TComponent* c : components_) c->SetDesigning(value, true);
  }
}

void TComponent::Loaded() { ExcludeState(csLoading); }

}  // namespace qor
