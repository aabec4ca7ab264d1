// TItemPool: the memory of the code model's small objects, by size class.
//
// A parsed module is one heap object per declaration (the item, its child
// list, its side block...), all of a few fixed sizes, and a re-parse frees
// them all at once. Through the general heap each costs a malloc and a free
// that sort the block into bins; freeing a whole model also makes the heap
// merge its many small free chunks. The pool serves these objects from free
// lists instead: one per size class (16-byte steps up to kMaxBlock), per
// thread, so that taking or giving back a block is a few instructions and
// takes no lock.
//
// Threads: a block may be given back on any thread, whichever thread took
// it (models move between threads: the background parse hands its model to
// the main thread, the module cache frees models on either). A block given
// back joins the list of the thread that gives it back. The pool's memory
// is never handed back to the heap, so a block stays valid memory whichever
// list holds it. So that a thread that mostly frees (the main thread,
// freeing the background parse's models) does not hoard what a thread that
// mostly allocates needs, a list that grows past a batch passes a batch on
// to a shared depot (one lock per batch), and a thread whose list runs dry
// takes a batch from the depot before it carves new memory. A thread that
// ends passes all its blocks to the depot.
//
// AddressSanitizer: the pooled operators (PooledNew / PooledDelete) step
// aside for the global heap, so that the sanitizer sees every item's own
// allocation, overrun and use after free. TItemPool itself stays usable (its
// tests drive it in every build).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QOR_ITEM_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QOR_ITEM_POOL 0
#endif
#endif
#ifndef QOR_ITEM_POOL
#define QOR_ITEM_POOL 1
#endif

namespace qor {

class TItemPool {
 public:
  // Blocks are multiples of kGranule bytes, aligned to kGranule; sizes above
  // kMaxBlock go to the global heap.
  static constexpr size_t kGranule = 16;
  static constexpr size_t kMaxBlock = 512;
  static constexpr size_t kClassCount = kMaxBlock / kGranule;
  // The blocks a thread passes to the depot at once.
  static constexpr uint32_t kBatch = 256;

  // A block of at least size bytes (1 .. kMaxBlock); std::bad_alloc when
  // no memory is left.
  static inline void* Allocate(size_t size);
  // Gives back a block that Allocate(size) answered, for the same size
  // class, on any thread. nullptr is ignored.
  static inline void Free(void* block, size_t size) noexcept;

  // Passes the calling thread's free blocks to the depot, as a thread does
  // when it ends; from then on the thread takes and gives back its blocks
  // through the depot.
  static void RetireThisThread();

  // What the pool holds free for size's class: in the calling thread's
  // lists, and in the depot.
  static size_t ThreadFreeCount(size_t size);
  static size_t DepotFreeCount(size_t size);
  // The bytes the pool holds that no object uses, as the calling thread sees
  // them: its own lists, the rest of the slabs it is carving, and the depot
  // (other threads' lists are not counted). The heap counts all of them as
  // in use, so a measure of what objects take subtracts this.
  static size_t FreeBytes();

  static constexpr size_t ClassOf(size_t size) { return (size + kGranule - 1) / kGranule - 1; }
  static constexpr size_t ClassSize(size_t size) { return (ClassOf(size) + 1) * kGranule; }

 private:
  // The paths past the thread's active list (ItemPool.cpp): kept out of
  // line, so that the inline paths cost no more than taking or setting the
  // head of a list.
  static void* AllocateSlow(size_t cls);
  static void FreeSlow(size_t cls, void* block) noexcept;
};

// The calling thread's free lists, which the inline fast paths of
// TItemPool::Allocate and Free below take blocks from and give them back to
// (ItemPool.cpp holds the rest).
namespace item_pool_detail {

// A free block: its first word links the next free block of its list.
struct TFreeBlock {
  TFreeBlock* next;
};

// A chain of free blocks of one class, and how many it holds. Without
// member initializers, so that the thread's lists below are trivially
// constructed (an empty chain is TChain{}).
struct TChain {
  TFreeBlock* head;
  uint32_t count;
};

// One thread's lists of one class: the blocks it takes first, a full batch
// in reserve, and the rest of the slab it is carving.
struct TClassList {
  TChain active;
  TChain spare;
  char* carve;
  char* carveEnd;
};

// A thread's lists. Trivially constructed and destroyed (zero-filled like
// all thread storage), so that reaching them costs no guard, and they stay
// usable after the thread's objects are destroyed (then retired: the blocks
// go straight to the depot).
enum : uint8_t { kUnregistered = 0, kActive = 1, kRetired = 2 };

struct TThreadLists {
  TClassList lists[TItemPool::kClassCount];
  // kUnregistered until the thread's first block registers it for its
  // end, kActive from then on, kRetired once its end was seen.
  uint8_t state;
};

extern thread_local constinit TThreadLists tLists;

}  // namespace item_pool_detail

// Inline, so that a pooled object's operators, whose size is known where
// they are called, find the class of the size at compile time.
inline void* TItemPool::Allocate(size_t size) {
  using namespace item_pool_detail;
  const size_t cls = ClassOf(size == 0 ? 1 : size);
  TChain& active = tLists.lists[cls].active;
  if (TFreeBlock* block = active.head) {
    TFreeBlock* next = block->next;
    active.head = next;
    --active.count;
    // The blocks of a list lie wherever they were freed, so reading a
    // block's link is mostly a cache miss, and so is building an object in
    // it: the next block of the class is fetched now (its first two cache
    // lines, where the items keep their tree links), while the caller
    // builds its object in this one.
    __builtin_prefetch(next, 1);
    __builtin_prefetch(reinterpret_cast<const char*>(next) + 64, 1);
    return block;
  }
  return AllocateSlow(cls);
}

inline void TItemPool::Free(void* memory, size_t size) noexcept {
  using namespace item_pool_detail;
  if (memory == nullptr) return;
  const size_t cls = ClassOf(size == 0 ? 1 : size);
  auto* block = static_cast<TFreeBlock*>(memory);
  TThreadLists& lists = tLists;
  TChain& active = lists.lists[cls].active;
  // The common case: a registered thread, not retired, whose list does not
  // fill a batch with this block.
  if (lists.state == kActive && active.count + 1 < kBatch) {
    block->next = active.head;
    active.head = block;
    ++active.count;
    return;
  }
  FreeSlow(cls, block);
}

// The pooled memory of a model object of size bytes (any size).
inline void* PooledNew(size_t size) {
#if QOR_ITEM_POOL
  if (size <= TItemPool::kMaxBlock) return TItemPool::Allocate(size);
#endif
  return ::operator new(size);
}

inline void PooledDelete(void* block, [[maybe_unused]] size_t size) noexcept {
#if QOR_ITEM_POOL
  if (size <= TItemPool::kMaxBlock) {
    TItemPool::Free(block, size);
    return;
  }
#endif
  // Unsized: not every compiler offers the sized global delete by default.
  ::operator delete(block);
}

// Gives a class the pooled operators new and delete (and so to every class
// derived from it: a virtual destructor passes the size of the object's own
// class).
#define QOR_POOLED_ALLOCATION                                                    \
  static void* operator new(std::size_t size) { return ::qor::PooledNew(size); } \
  static void operator delete(void* block, std::size_t size) noexcept { ::qor::PooledDelete(block, size); }

}  // namespace qor
