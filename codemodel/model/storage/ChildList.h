// TChildList: the children of a code item, in one pointer.
//
// A parsed module holds one item per declaration, and most items have no
// child at all: a std::vector costs each of them three pointers. This list
// costs one, null while empty; its elements (the owning pointers) live in
// one heap block behind a small header with the count and the capacity.
//
// The interface is the subset of std::vector<std::unique_ptr<T>> that the
// tree uses, with the same meaning; iterators are plain pointers to the
// elements and stay valid until the list grows, shrinks or is cleared.
// The capacities are 3, 5, 7, 11, 15, 23, 31, ... (one below the powers of
// two and the steps half-way between them): with the header, each block
// fills its size class of the model's pool (ItemPool.h), and a list of more
// than three never holds more than half as much room again as it uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "codemodel/model/storage/ItemPool.h"

namespace qor {

template <class T>
class TChildList {
 public:
  using value_type = std::unique_ptr<T>;
  using iterator = value_type*;
  using const_iterator = const value_type*;

  TChildList() = default;
  ~TChildList() {
    clear();
    Free();
  }
  TChildList(const TChildList&) = delete;
  TChildList& operator=(const TChildList&) = delete;

  size_t size() const { return block_ != nullptr ? block_->size : 0; }
  size_t capacity() const { return block_ != nullptr ? block_->capacity : 0; }
  bool empty() const { return size() == 0; }

  iterator begin() { return Items(); }
  iterator end() { return Items() + size(); }
  const_iterator begin() const { return Items(); }
  const_iterator end() const { return Items() + size(); }

  value_type& operator[](size_t index) { return Items()[index]; }
  const value_type& operator[](size_t index) const { return Items()[index]; }
  value_type& front() { return Items()[0]; }
  const value_type& front() const { return Items()[0]; }
  value_type& back() { return Items()[size() - 1]; }
  const value_type& back() const { return Items()[size() - 1]; }

  // Room for at least count elements (rounded up to the next capacity).
  void reserve(size_t count) {
    if (count > capacity()) Reallocate(CapacityFor(count));
  }

  // Appends item; the list owns it from then on, also when growing the
  // list fails (std::bad_alloc: the item is freed).
  void emplace_back(T* item) {
    std::unique_ptr<T> owned(item);
    if (size() == capacity()) reserve(size() + 1);
    new (Items() + block_->size) value_type(std::move(owned));
    ++block_->size;
  }

  // Removes the element at position (freeing what it still owns) and
  // answers the position that follows.
  iterator erase(iterator position) {
    iterator last = end() - 1;
    for (iterator it = position; it != last; ++it) *it = std::move(*(it + 1));
    last->~value_type();
    --block_->size;
    return position;
  }

  // Hands each element's item, the first first, to take, which owns it from
  // then on (take must not throw), and leaves the list empty; keeps the
  // block.
  template <class Take>
  void ReleaseEach(Take take) noexcept {
    if (block_ == nullptr) return;
    value_type* items = Items();
    for (uint32_t i = 0, n = block_->size; i < n; ++i) take(items[i].release());
    // What is left of each element is an empty pointer: nothing to destroy.
    block_->size = 0;
  }

  // Frees the elements, the last first; keeps the block.
  void clear() {
    while (!empty()) {
      value_type& last = back();
      --block_->size;
      last.~value_type();
    }
  }

  // Frees the block when the list is empty, else fits it to the count.
  void shrink_to_fit() {
    if (empty()) {
      Free();
    } else {
      const size_t fitting = CapacityFor(size());
      if (fitting < capacity()) Reallocate(fitting);
    }
  }

 private:
  struct TBlock {
    uint32_t size;
    uint32_t capacity;
  };
  static_assert(sizeof(TBlock) % alignof(value_type) == 0);
  static_assert(sizeof(TBlock) == sizeof(value_type));

  // The smallest capacity that holds count elements.
  static size_t CapacityFor(size_t count) {
    size_t power = 4;
    while (power - 1 < count) power *= 2;
    const size_t between = power / 4 * 3 - 1;
    return power >= 8 && between >= count ? between : power - 1;
  }

  value_type* Items() const {
    return block_ != nullptr ? reinterpret_cast<value_type*>(reinterpret_cast<char*>(block_) + sizeof(TBlock))
                             : nullptr;
  }

  void Reallocate(size_t newCapacity) {
    void* memory = PooledNew(BlockBytes(newCapacity));
    auto* block = static_cast<TBlock*>(memory);
    block->size = static_cast<uint32_t>(size());
    block->capacity = static_cast<uint32_t>(newCapacity);
    auto* items = reinterpret_cast<value_type*>(static_cast<char*>(memory) + sizeof(TBlock));
    value_type* old = Items();
    for (size_t i = 0; i < block->size; ++i) {
      new (items + i) value_type(std::move(old[i]));
      old[i].~value_type();
    }
    Free();
    block_ = block;
  }

  static size_t BlockBytes(size_t capacity) { return sizeof(TBlock) + capacity * sizeof(value_type); }

  void Free() {
    if (block_ == nullptr) return;
    PooledDelete(block_, BlockBytes(block_->capacity));
    block_ = nullptr;
  }

  TBlock* block_ = nullptr;
};

}  // namespace qor
