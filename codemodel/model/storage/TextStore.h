// TTextStore and TItemText: texts of a parsed module kept apart from the
// general heap.
//
// A parse gives most routines a text (the parameter list) that lives exactly
// as long as the model: through the general heap each one costs a malloc
// while the module is read and a free, somewhere in the heap, when the
// module is cleared. The module's TTextStore instead appends the texts in
// order into a few large chunks and forgets them all in one step when the
// module's children are freed; the next parse fills the same chunks again,
// in the same order.
//
// A TItemText is the item's side of it: a view into the store of the module
// the item hangs in, or a copy of its own. An item only keeps a view while
// it hangs below that module (CodeItem.h moves an item that leaves it to a
// copy of its own first), so a view never outlives the texts it points at.
//
// AddressSanitizer: a reset store frees its chunks instead of keeping them,
// so that a text read after the reset is reported as a use after free.
//
// Neither class has locks: like the tree, a module is used by one thread at
// a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codemodel/model/storage/ItemPool.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TTextStore {
 public:
  TTextStore() = default;
  ~TTextStore();
  TTextStore(const TTextStore&) = delete;
  TTextStore& operator=(const TTextStore&) = delete;

  // A copy of text, valid until Reset or the store's end; an empty text is
  // not stored.
  StringView Add(StringView text) {
    if (text.empty()) return StringView();
    if (text.size() > static_cast<size_t>(end_ - next_)) MakeRoom(text.size());
    Char* copy = next_;
    text.copy(copy, text.size());
    next_ += text.size();
    used_ += text.size();
    return StringView(copy, text.size());
  }
  // Forgets every text. The chunks (up to kKeptChars of them) stay for the
  // texts of the next parse, unless the build runs under AddressSanitizer.
  void Reset();

  // The characters the chunks hold room for, used or not.
  size_t Capacity() const;
  // The characters stored since the last reset.
  size_t Used() const { return used_; }

  // The first chunk's room; each new chunk doubles the last one's, up to
  // kMaxChunkChars (a longer text gets a chunk of its own size).
  static constexpr size_t kFirstChunkChars = 512;
  static constexpr size_t kMaxChunkChars = 32768;
  // The room a reset keeps: enough for the texts of a large unit, so that
  // parsing it again takes no chunk from the heap (a request of this size,
  // and freeing it, make the heap merge all its small free blocks).
  static constexpr size_t kKeptChars = 262144;

 private:
  struct TChunk {
    TChunk* next;
    size_t capacity;
    Char* Data() { return reinterpret_cast<Char*>(this + 1); }
  };
  void MakeRoom(size_t size);
  static TChunk* NewChunk(size_t capacity);

  // The chunks in the order they are filled; current_ is being filled,
  // those after it are kept from before the last reset.
  TChunk* first_ = nullptr;
  TChunk* current_ = nullptr;
  Char* next_ = nullptr;
  Char* end_ = nullptr;
  size_t used_ = 0;
  size_t nextChunkChars_ = kFirstChunkChars;
};

class TItemText {
 public:
  TItemText() = default;
  ~TItemText() { FreeOwn(); }
  TItemText(const TItemText&) = delete;
  TItemText& operator=(const TItemText&) = delete;
  // Moving hands the text over (a view stays a view into the same store);
  // the source is left empty.
  TItemText(TItemText&& other) noexcept : data_(other.data_), size_(other.size_), owned_(other.owned_) {
    other.Forget();
  }
  TItemText& operator=(TItemText&& other) noexcept {
    if (this != &other) {
      FreeOwn();
      data_ = other.data_;
      size_ = other.size_;
      owned_ = other.owned_;
      other.Forget();
    }
    return *this;
  }

  StringView View() const { return StringView(data_, size_); }
  bool Empty() const { return size_ == 0; }
  // The text is a view into a module's store.
  bool InStore() const { return !owned_ && size_ != 0; }

  // A copy of text of the item's own (text may be this item's own text).
  void SetOwn(StringView text);
  // A copy of text in store.
  void SetStored(TTextStore& store, StringView text);
  // A copy of text in store when one is given, else of the item's own.
  void Set(StringView text, TTextStore* store) {
    if (store != nullptr) {
      SetStored(*store, text);
    } else {
      SetOwn(text);
    }
  }
  // A text in a store becomes a copy of the item's own.
  void LeaveStore() {
    if (InStore()) SetOwn(View());
  }

 private:
  void FreeOwn() {
    if (owned_) delete[] data_;
  }
  void Forget() {
    data_ = nullptr;
    size_ = 0;
    owned_ = false;
  }
  static uint32_t CheckedSize(StringView text);

  const Char* data_ = nullptr;
  uint32_t size_ = 0;
  // data_ is this item's own array.
  bool owned_ = false;
};

}  // namespace qor
