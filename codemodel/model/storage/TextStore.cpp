#include "codemodel/model/storage/TextStore.h"

#include <limits>
#include <new>
#include <stdexcept>

#include "platform/rtl/text/Pages.h"

namespace qor {

namespace {

// Under AddressSanitizer a reset frees every chunk.
constexpr bool kKeepChunks = QOR_ITEM_POOL != 0;

}  // namespace

TTextStore::~TTextStore() {
  while (first_ != nullptr) {
    TChunk* chunk = first_;
    first_ = chunk->next;
    ::operator delete(chunk);
  }
}

TTextStore::TChunk* TTextStore::NewChunk(size_t capacity) {
  const size_t bytes = sizeof(TChunk) + capacity * sizeof(Char);
  auto* chunk = static_cast<TChunk*>(::operator new(bytes));
  // The larger chunks are mostly memory the process never touched: mapped
  // at once rather than a fault per page as texts fill them.
  PrefaultPages(chunk, bytes);
  chunk->next = nullptr;
  chunk->capacity = capacity;
  return chunk;
}

void TTextStore::MakeRoom(size_t size) {
  // A chunk kept from before the last reset, when the text fits it; the
  // rest of the current chunk is left unused.
  if (current_ != nullptr && current_->next != nullptr && current_->next->capacity >= size) {
    current_ = current_->next;
  } else {
    TChunk* chunk = NewChunk(size > nextChunkChars_ ? size : nextChunkChars_);
    if (nextChunkChars_ < kMaxChunkChars) nextChunkChars_ *= 2;
    if (current_ == nullptr) {
      chunk->next = first_;
      first_ = chunk;
    } else {
      chunk->next = current_->next;
      current_->next = chunk;
    }
    current_ = chunk;
  }
  next_ = current_->Data();
  end_ = next_ + current_->capacity;
}

void TTextStore::Reset() {
  used_ = 0;
  current_ = nullptr;
  next_ = nullptr;
  end_ = nullptr;
  // The chunks kept, from the first, while they hold no more than
  // kKeptChars; under AddressSanitizer none.
  size_t kept = 0;
  TChunk** link = &first_;
  while (kKeepChunks && *link != nullptr && kept + (*link)->capacity <= kKeptChars) {
    kept += (*link)->capacity;
    link = &(*link)->next;
  }
  TChunk* chunk = *link;
  *link = nullptr;
  while (chunk != nullptr) {
    TChunk* next = chunk->next;
    ::operator delete(chunk);
    chunk = next;
  }
  // The first kept chunk is filled first again.
  if (first_ != nullptr) {
    current_ = first_;
    next_ = first_->Data();
    end_ = next_ + first_->capacity;
  }
}

size_t TTextStore::Capacity() const {
  size_t capacity = 0;
  for (const TChunk* chunk = first_; chunk != nullptr; chunk = chunk->next) capacity += chunk->capacity;
  return capacity;
}

uint32_t TItemText::CheckedSize(StringView text) {
  if (text.size() > std::numeric_limits<uint32_t>::max()) throw std::length_error("item text too long");
  return static_cast<uint32_t>(text.size());
}

void TItemText::SetOwn(StringView text) {
  const uint32_t size = CheckedSize(text);
  Char* copy = nullptr;
  if (size != 0) {
    copy = new Char[size];
    text.copy(copy, size);
  }
  FreeOwn();
  data_ = copy;
  size_ = size;
  owned_ = copy != nullptr;
}

void TItemText::SetStored(TTextStore& store, StringView text) {
  const uint32_t size = CheckedSize(text);
  const StringView stored = store.Add(text);
  FreeOwn();
  data_ = stored.data();
  size_ = size;
  owned_ = false;
}

}  // namespace qor
