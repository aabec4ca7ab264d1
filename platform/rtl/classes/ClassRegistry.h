// Class registries: the stand-in for the platform's virtual constructors and
// class references.
//
// A registry maps a key (a class name, an editor id ...) to a value that
// stands for a class: usually a factory function that constructs an object
// of it, or a pointer to a constant class descriptor. Entries are kept in
// key order; the first registration of a key wins and later ones are
// ignored. Registries are filled by explicit registration calls that the
// library's start-up makes, never by static initialisers, so the order is
// the order of those calls and nothing runs before main.
//
//   TClassRegistry<String, std::function<std::unique_ptr<TShape>()>, TextLess> shapes;
//   shapes.Register(u"TCircle", [] { return std::make_unique<TCircle>(); });
//   std::unique_ptr<TShape> s = shapes.Create(u"tcircle");   // nullptr when absent
//
// Not thread-safe: registries are filled at start-up and read afterwards by
// the main thread.
#pragma once

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"

namespace qor {

// Orders names ignoring case (ASCII letters), as class names of the platform
// are compared.
struct TextLess {
  bool operator()(StringView a, StringView b) const { return CompareText(a, b) < 0; }
};

template <class Key, class Value, class Less = std::less<Key>>
class TClassRegistry {
 public:
  struct Entry {
    Key key;
    Value value;
  };

  // Adds value under key, before the first entry with a greater key. Answers
  // false, and changes nothing, when the key is already registered.
  bool Register(Key key, Value value) {
    size_t pos = 0;
    while (pos < entries_.size() && less_(entries_[pos].key, key)) ++pos;
    if (pos < entries_.size() && !less_(key, entries_[pos].key)) return false;
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(pos), Entry{std::move(key), std::move(value)});
    return true;
  }

  // Removes the entry registered under key, whichever value it holds.
  // Answers false when there is none.
  bool Unregister(const Key& key) {
    int index = IndexOf(key);
    if (index < 0) return false;
    entries_.erase(entries_.begin() + index);
    return true;
  }

  // Index of the entry for key, -1 when absent.
  int IndexOf(const Key& key) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (!less_(entries_[i].key, key) && !less_(key, entries_[i].key)) return static_cast<int>(i);
    }
    return -1;
  }
  bool Contains(const Key& key) const { return IndexOf(key) >= 0; }

  // The value registered under key, nullptr when absent. The pointer is valid
  // until the next Register or Unregister.
  const Value* Find(const Key& key) const {
    int index = IndexOf(key);
    return index < 0 ? nullptr : &entries_[static_cast<size_t>(index)].value;
  }

  // Calls the factory registered under key with args. Answers a
  // value-initialised result (nullptr for pointers) when the key is absent.
  template <class... Args>
  requires std::invocable<const Value&, Args...>
  auto Create(const Key& key, Args&&... args) const -> std::invoke_result_t<const Value&, Args...> {
    const Value* factory = Find(key);
    if (!factory) return {};
    return std::invoke(*factory, std::forward<Args>(args)...);
  }

  int Count() const { return static_cast<int>(entries_.size()); }
  bool Empty() const { return entries_.empty(); }
  // Entries in key order; index from 0 to Count() - 1.
  const Entry& At(int index) const { return entries_.at(static_cast<size_t>(index)); }
  const std::vector<Entry>& Entries() const { return entries_; }
  void Clear() { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
  [[no_unique_address]] Less less_{};
};

}  // namespace qor
