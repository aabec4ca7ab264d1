// The host's lists of what the add-in registered: notifiers, wizards,
// keyboard bindings.
//
// TRegistrations<T> is one such list. Add answers an index (counting up from
// 0 per list, never reused, so a stale index never removes another entry);
// Remove takes it. ForEach calls every entry registered when the round
// starts and still registered when its turn comes, so a callback may remove
// itself or others; what a callback throws goes to the application's
// exception handler and the round goes on. Close ends the list: notifiers
// get Destroyed once each (a callback of it may still call Remove, which
// then does nothing) and nothing is ever called or added again.
//
// Every list joins its host's TRegistrationDirectory, where the library
// loader looks for what an unloaded add-in left behind: each entry reports
// the dynamic type of its object, whose type information lives in the
// library that defined the class.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/os/MainLoop.h"
#include "platform/ota/OtaNotifiers.h"
#include "platform/rtl/text/String.h"

namespace qor::host {

// One entry as the directory reports it.
struct TRegistration {
  const std::type_info* Type = nullptr;  // dynamic type of the registered object
  String List;                           // which list, e.g. "notifiers of /p/Unit1.pas"
  int Index = -1;
};

using TRegistrationFilter = std::function<bool(const std::type_info& type)>;

class TRegistrationList {
 public:
  virtual ~TRegistrationList() = default;
  virtual void ListRegistrations(std::vector<TRegistration>& out) const = 0;
  // Removes the entries whose type the filter picks and answers them.
  virtual std::vector<TRegistration> Drop(const TRegistrationFilter& filter) = 0;
};

class TRegistrationDirectory {
 public:
  void Join(TRegistrationList* list) { lists_.insert(list); }
  void Leave(TRegistrationList* list) { lists_.erase(list); }
  std::vector<TRegistration> List() const;
  // Drops the picked entries of every list; a list that leaves while an
  // entry of another is dropped is skipped.
  std::vector<TRegistration> Drop(const TRegistrationFilter& filter);

 private:
  std::set<TRegistrationList*> lists_;
};

// Calls fn and reports what it throws to the application's exception
// handler.
template <class F>
void Guarded(F&& fn) noexcept {
  try {
    fn();
  } catch (const std::exception& e) {
    try {
      HandleException(e);
    } catch (...) {
    }
  } catch (...) {
    try {
      HandleException(Exception(u"Unknown exception in a callback"));
    } catch (...) {
    }
  }
}

// What Drop does with a dropped entry besides letting it go.
enum class TDropCall { None, Destroyed };

template <class T>
class TRegistrations final : public TRegistrationList {
 public:
  TRegistrations(String name, std::shared_ptr<TRegistrationDirectory> directory, TDropCall dropCall = TDropCall::None)
      : name_(std::move(name)), directory_(std::move(directory)), dropCall_(dropCall) {
    if (directory_) directory_->Join(this);
  }
  ~TRegistrations() override {
    if (directory_) directory_->Leave(this);
  }
  TRegistrations(const TRegistrations&) = delete;
  TRegistrations& operator=(const TRegistrations&) = delete;

  void SetName(String name) { name_ = std::move(name); }

  // -1 for a null item or a closed list.
  int Add(std::shared_ptr<T> item) {
    if (!item || closed_) return -1;
    auto entry = std::make_shared<Entry>();
    entry->index = next_++;
    const T& object = *item;
    entry->type = &typeid(object);  // the dynamic type: the class the registrant defined
    entry->item = std::move(item);
    entries_.push_back(entry);
    return entry->index;
  }

  // False for an unknown index. The list's reference is dropped after the
  // entry left the list (so a destructor that runs then sees it gone).
  bool Remove(int index) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if ((*it)->index != index) continue;
      auto entry = *it;
      entries_.erase(it);
      entry->live = false;
      auto item = std::move(entry->item);
      item.reset();
      return true;
    }
    return false;
  }

  std::shared_ptr<T> Find(int index) const {
    for (const auto& entry : entries_) {
      if (entry->index == index) return entry->item;
    }
    return nullptr;
  }

  int Count() const { return static_cast<int>(entries_.size()); }
  bool Closed() const { return closed_; }
  std::vector<std::shared_ptr<T>> Items() const {
    std::vector<std::shared_ptr<T>> items;
    for (const auto& entry : entries_) items.push_back(entry->item);
    return items;
  }
  std::vector<int> Indexes() const {
    std::vector<int> indexes;
    for (const auto& entry : entries_) indexes.push_back(entry->index);
    return indexes;
  }

  // fn(T&) for each entry, as described above.
  template <class F>
  void ForEach(F&& fn) {
    const auto round = entries_;
    for (const auto& entry : round) {
      if (!entry->live) continue;
      const std::shared_ptr<T> item = entry->item;  // alive through the call, even if removed meanwhile
      Guarded([&] { fn(*item); });
    }
  }

  // Ends the list; notifiers get Destroyed once each.
  void Close() {
    if (closed_) return;
    closed_ = true;
    auto last = std::move(entries_);
    entries_.clear();
    for (auto& entry : last) entry->live = false;
    if constexpr (std::is_base_of_v<IOTANotifier, T>) {
      for (auto& entry : last) {
        const std::shared_ptr<T> item = entry->item;
        Guarded([&] { item->Destroyed(); });
      }
    }
    for (auto& entry : last) entry->item.reset();
  }

  void ListRegistrations(std::vector<TRegistration>& out) const override {
    for (const auto& entry : entries_) out.push_back({entry->type, name_, entry->index});
  }

  std::vector<TRegistration> Drop(const TRegistrationFilter& filter) override {
    std::vector<std::shared_ptr<Entry>> picked;
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (filter(*(*it)->type)) {
        (*it)->live = false;
        picked.push_back(*it);
        it = entries_.erase(it);
      } else {
        ++it;
      }
    }
    std::vector<TRegistration> dropped;
    for (auto& entry : picked) {
      dropped.push_back({entry->type, name_, entry->index});
      if constexpr (std::is_base_of_v<IOTANotifier, T>) {
        if (dropCall_ == TDropCall::Destroyed) {
          const std::shared_ptr<T> item = entry->item;
          Guarded([&] { item->Destroyed(); });
        }
      }
      entry->item.reset();
    }
    return dropped;
  }

 private:
  struct Entry {
    int index = -1;
    const std::type_info* type = nullptr;
    std::shared_ptr<T> item;
    bool live = true;
  };

  String name_;
  std::shared_ptr<TRegistrationDirectory> directory_;
  TDropCall dropCall_;
  std::vector<std::shared_ptr<Entry>> entries_;
  int next_ = 0;
  bool closed_ = false;
};

}  // namespace qor::host
