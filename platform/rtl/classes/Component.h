// The platform's component: an object with an owner, a name, the components
// it owns and notifications about components that go away.
//
// A component created with an owner belongs to it: the owner frees its
// components (the last first) when it is destroyed. A component deleted on
// its own first leaves its owner. Before a component leaves (and before it
// is freed) its owner and every component the owner holds receive
// Notification(component, opRemove), and so does every component that asked
// for FreeNotification; opInsert announces a component joining an owner.
// Components that may be freed by their owner must not also be held in a
// std::unique_ptr by someone else.
//
// The destructor sets csDestroying before it frees the owned components
// (which get the flag before any of their destructors runs); a subclass that
// wants the flag during its own destructor calls Destroying() first.
//
// Names are not validated here; FindComponent compares them ignoring case
// (ASCII letters). Main thread only, like everything that components make
// up.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/classes/Persistent.h"
#include "platform/rtl/text/String.h"

namespace qor {

enum TOperation { opInsert, opRemove };

enum TComponentStateFlag : std::uint32_t {
  csLoading = 1u << 0,
  csReading = 1u << 1,
  csWriting = 1u << 2,
  csDestroying = 1u << 3,
  csDesigning = 1u << 4,
  csAncestor = 1u << 5,
  csUpdating = 1u << 6,
  csFreeNotification = 1u << 7,
};
using TComponentState = std::uint32_t;

class TComponent : public TPersistent {
  QOR_PERSISTENT_CLASS(TComponent)

 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const String& Name() const { return name_; }
  virtual void SetName(const String& name) { name_ = name; }
  std::intptr_t Tag() const { return tag_; }
  void SetTag(std::intptr_t tag) { tag_ = tag; }

  // ---- owned components
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  // EListError "List index out of bounds (%d)" outside 0 .. count-1.
  TComponent* Components(int index) const;
  // Position in the owner's list; -1 without owner.
  int ComponentIndex() const;
  // The owned component with the name (ignoring case); nullptr when absent
  // or when name is empty.
  TComponent* FindComponent(StringView name) const;
  // Takes component over from its previous owner (if any) and announces it
  // with opInsert.
  void InsertComponent(TComponent* component);
  // Gives component up without freeing it, after announcing opRemove.
  void RemoveComponent(TComponent* component);
  // Frees every owned component, the last first.
  void DestroyComponents();

  // ---- notifications
  // component will be told (Notification(this, opRemove)) when this
  // component is freed, and this one when component is. A component's owner
  // is told anyway.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  // ---- state
  TComponentState ComponentState() const { return state_; }
  bool HasState(TComponentStateFlag flag) const { return (state_ & flag) != 0; }
  // Marks this component and its owned components (recursively) as being
  // destroyed.
  void Destroying();
  void SetDesigning(bool value, bool setChildren = true);
  // Called when loading has finished: clears csLoading.
  virtual void Loaded();

 protected:
  // The base forgets a removed component from the free-notification list
  // and passes the notification on to every owned component.
  virtual void Notification(TComponent* component, TOperation operation);
  void IncludeState(TComponentStateFlag flag) { state_ |= flag; }
  void ExcludeState(TComponentStateFlag flag) { state_ &= ~static_cast<TComponentState>(flag); }

 private:
  void RemoveNotification(TComponent* component);

  TComponent* owner_ = nullptr;
  String name_;
  std::intptr_t tag_ = 0;
  TComponentState state_ = 0;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
};

}  // namespace qor
