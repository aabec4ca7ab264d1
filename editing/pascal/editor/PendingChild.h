// TPendingChild: a new code item that an operation hands to its parent at
// once but may still give up.
//
// The item is created detached and the parent takes it (AddChild), so that
// it has one owner all along; the operation reads and fills it as a child
// (its dialog, its name checks and its placement see the parent). Unless
// Keep is called, the item leaves the parent again and is freed when the
// guard goes: a cancelled dialog or a failure before the item is in the text
// leaves the model as it was.
#pragma once

#include <memory>
#include <utility>

#include "codemodel/model/items/CodeItem.h"

namespace qor {

template <class T>
class TPendingChild {
 public:
  TPendingChild(TCodeItem& parent, std::unique_ptr<T> item) : item_(parent.AddChild(std::move(item))) {}
  ~TPendingChild() {
    if (item_ != nullptr) item_->Detach().reset();
  }
  TPendingChild(const TPendingChild&) = delete;
  TPendingChild& operator=(const TPendingChild&) = delete;

  T* Get() const { return item_; }
  T* operator->() const { return item_; }
  T& operator*() const { return *item_; }
  // The parent keeps the item (it is in the text now).
  void Keep() { item_ = nullptr; }

 private:
  T* item_;
};

}  // namespace qor
