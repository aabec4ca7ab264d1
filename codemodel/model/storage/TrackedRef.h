// Non-owning references that never dangle.
//
// An object that others refer to without owning it holds a TRefAnchor; a
// reference to it is a TTrackedRef<T>. While a reference points at an
// object it is linked into that object's anchor, so destroying the object
// (or calling ReleaseAll on its anchor) sets every reference to it to
// nullptr. Pointing a reference elsewhere, or destroying it, unlinks it in
// constant time, however many references an object has.
//
// The code model uses them for the references between its trees: an item's
// region and documentation items, a region's first and last item.
//
// A reference and an anchor belong to the thread that uses their objects
// (the trees have no locks); neither can be copied.
#pragma once

namespace qor {

class TRefAnchor;

class TTrackedRefBase {
 public:
  TTrackedRefBase(const TTrackedRefBase&) = delete;
  TTrackedRefBase& operator=(const TTrackedRefBase&) = delete;

 protected:
  TTrackedRefBase() = default;
  ~TTrackedRefBase() { Unlink(); }

  // Points at target (nullptr: at nothing), linked into anchor.
  void Point(TRefAnchor* anchor, void* target);
  void* target_ = nullptr;

 private:
  friend class TRefAnchor;
  void Unlink();

  TTrackedRefBase* next_ = nullptr;
  // The link that points at this reference: the anchor's head or the
  // previous reference's next_.
  TTrackedRefBase** prevLink_ = nullptr;
};

class TRefAnchor {
 public:
  TRefAnchor() = default;
  ~TRefAnchor() { ReleaseAll(); }
  TRefAnchor(const TRefAnchor&) = delete;
  TRefAnchor& operator=(const TRefAnchor&) = delete;

  // Every reference to the anchor's object becomes nullptr.
  void ReleaseAll();
  bool HasReferences() const { return head_ != nullptr; }

 private:
  friend class TTrackedRefBase;
  TTrackedRefBase* head_ = nullptr;
};

// T answers its anchor through `TRefAnchor& RefAnchor() const`.
template <class T>
class TTrackedRef : public TTrackedRefBase {
 public:
  TTrackedRef() = default;

  T* Get() const { return static_cast<T*>(target_); }
  void Set(T* target) {
    if (static_cast<void*>(target) == target_) return;
    Point(target != nullptr ? &target->RefAnchor() : nullptr, target);
  }
};

inline void TTrackedRefBase::Unlink() {
  if (prevLink_ != nullptr) {
    *prevLink_ = next_;
    if (next_ != nullptr) next_->prevLink_ = prevLink_;
  }
  next_ = nullptr;
  prevLink_ = nullptr;
  target_ = nullptr;
}

inline void TTrackedRefBase::Point(TRefAnchor* anchor, void* target) {
  Unlink();
  if (anchor == nullptr || target == nullptr) return;
  target_ = target;
  next_ = anchor->head_;
  if (next_ != nullptr) next_->prevLink_ = &next_;
  prevLink_ = &anchor->head_;
  anchor->head_ = this;
}

inline void TRefAnchor::ReleaseAll() {
  while (head_ != nullptr) head_->Unlink();
}

}  // namespace qor
