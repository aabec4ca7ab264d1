#include "codemodel/model/storage/ItemPool.h"

#include <pthread.h>

#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rtl/text/Pages.h"

namespace qor {

thread_local constinit item_pool_detail::TThreadLists item_pool_detail::tLists{};

namespace {

using item_pool_detail::kActive;
using item_pool_detail::kRetired;
using item_pool_detail::kUnregistered;
using item_pool_detail::TChain;
using item_pool_detail::TClassList;
using item_pool_detail::TFreeBlock;
using item_pool_detail::tLists;
using item_pool_detail::TThreadLists;

// The memory the pool carves blocks from; never handed back.
constexpr size_t kSlabBytes = 64 * 1024;
// The blocks carved from a slab at a time (fewer when the slab ends).
constexpr uint32_t kCarvedAtOnce = 32;

static_assert(std::is_trivially_default_constructible_v<TThreadLists>);
static_assert(std::is_trivially_destructible_v<TThreadLists>);

// What the threads share, behind one lock. Never destroyed: items freed by
// static objects at exit still reach it.
struct TDepot {
  std::mutex lock;
  std::vector<TChain> chains[TItemPool::kClassCount];
  // Every slab, so that what the pool holds stays reachable.
  std::vector<void*> slabs;
};

TDepot& Depot() {
  static TDepot* const depot = new TDepot;
  return *depot;
}

// False when the depot has no room left for it (the chain stays the
// caller's).
bool PushChain(size_t cls, TChain chain) noexcept {
  if (chain.head == nullptr) return true;
  TDepot& depot = Depot();
  const std::lock_guard<std::mutex> guard(depot.lock);
  try {
    depot.chains[cls].push_back(chain);
  } catch (...) {
    return false;
  }
  return true;
}

// The blocks left of a slab being carved, as a chain.
TChain ChainOfRest(TClassList& list, size_t blockSize) {
  TChain chain{};
  while (list.carve != nullptr && static_cast<size_t>(list.carveEnd - list.carve) >= blockSize) {
    auto* block = reinterpret_cast<TFreeBlock*>(list.carve);
    block->next = chain.head;
    chain.head = block;
    ++chain.count;
    list.carve += blockSize;
  }
  list.carve = list.carveEnd = nullptr;
  return chain;
}

// Passes everything a thread holds to the depot (what finds no room there
// is lost to the pool, not freed twice). The blocks freed last go last, so
// that they are taken first.
void RetireThread() {
  for (size_t cls = 0; cls < TItemPool::kClassCount; ++cls) {
    TClassList& list = tLists.lists[cls];
    PushChain(cls, ChainOfRest(list, (cls + 1) * TItemPool::kGranule));
    PushChain(cls, std::exchange(list.spare, TChain{}));
    PushChain(cls, std::exchange(list.active, TChain{}));
  }
  tLists.state = kRetired;
}

// A thread that ends retires through a thread-specific key, not a
// thread_local object with a destructor: such an object would keep a
// library that holds the model mapped after it is unloaded, until every
// thread that used it ended. Unloading the library deletes the key, so no
// ending thread calls into it afterwards.
class TThreadEndKey {
 public:
  TThreadEndKey() {
    valid_ = pthread_key_create(&key_, [](void*) { RetireThread(); }) == 0;
  }
  ~TThreadEndKey() {
    if (valid_) pthread_key_delete(key_);
    valid_ = false;
  }
  TThreadEndKey(const TThreadEndKey&) = delete;
  TThreadEndKey& operator=(const TThreadEndKey&) = delete;

  // False when the thread cannot be told of its end (its blocks then stay
  // with it).
  bool Watch() const { return valid_ && pthread_setspecific(key_, &tLists) == 0; }

 private:
  pthread_key_t key_{};
  bool valid_ = false;
};

TThreadEndKey gThreadEnd;

// The first block a thread holds registers it for RetireThread.
void RegisterThread() {
  gThreadEnd.Watch();
  tLists.state = kActive;
}

// A retired thread's blocks come from, and go to, the depot directly.
void* AllocateRetired(size_t cls) {
  TDepot& depot = Depot();
  {
    const std::lock_guard<std::mutex> guard(depot.lock);
    std::vector<TChain>& chains = depot.chains[cls];
    if (!chains.empty()) {
      TChain& chain = chains.back();
      TFreeBlock* block = chain.head;
      chain.head = block->next;
      if (--chain.count == 0) chains.pop_back();
      return block;
    }
  }
  // Becomes a pool block once given back; the heap never sees it again.
  return ::operator new((cls + 1) * TItemPool::kGranule);
}

void FreeRetired(size_t cls, void* memory) {
  auto* block = static_cast<TFreeBlock*>(memory);
  TDepot& depot = Depot();
  const std::lock_guard<std::mutex> guard(depot.lock);
  std::vector<TChain>& chains = depot.chains[cls];
  if (chains.empty()) {
    try {
      chains.push_back({});
    } catch (...) {
      return;  // no room to keep it: lost to the pool
    }
  }
  TChain& chain = chains.back();
  block->next = chain.head;
  chain.head = block;
  ++chain.count;
}

}  // namespace

// The slow path of Allocate: the spare batch, a batch from the depot, the
// slab being carved, a new slab.
void* TItemPool::AllocateSlow(size_t cls) {
  if (tLists.state == kUnregistered) RegisterThread();
  if (tLists.state == kRetired) return AllocateRetired(cls);
  TClassList& list = tLists.lists[cls];
  if (list.spare.head != nullptr) {
    list.active = std::exchange(list.spare, TChain{});
  } else {
    TDepot& depot = Depot();
    const std::lock_guard<std::mutex> guard(depot.lock);
    std::vector<TChain>& chains = depot.chains[cls];
    if (!chains.empty()) {
      list.active = chains.back();
      chains.pop_back();
    }
  }
  if (TFreeBlock* block = list.active.head) {
    list.active.head = block->next;
    --list.active.count;
    return block;
  }
  const size_t blockSize = (cls + 1) * TItemPool::kGranule;
  if (list.carve == nullptr || static_cast<size_t>(list.carveEnd - list.carve) < blockSize) {
    char* slab = static_cast<char*>(::operator new(kSlabBytes));
    // A new slab is mostly memory the process never touched: its pages are
    // mapped at once rather than one fault per page as blocks are carved.
    PrefaultPages(slab, kSlabBytes);
    {
      TDepot& depot = Depot();
      const std::lock_guard<std::mutex> guard(depot.lock);
      try {
        depot.slabs.push_back(slab);
      } catch (...) {
        ::operator delete(slab);
        throw;
      }
    }
    list.carve = slab;
    list.carveEnd = slab + kSlabBytes;
  }
  void* block = list.carve;
  list.carve += blockSize;
  // A model that outgrows what the pool holds takes thousands of new blocks
  // of a class: the next ones go to the (empty) active list at once, so
  // that they are taken without a visit to the depot each.
  for (uint32_t i = 1; i < kCarvedAtOnce && static_cast<size_t>(list.carveEnd - list.carve) >= blockSize; ++i) {
    auto* carved = reinterpret_cast<TFreeBlock*>(list.carve);
    carved->next = list.active.head;
    list.active.head = carved;
    ++list.active.count;
    list.carve += blockSize;
  }
  return block;
}

// The slow path of Free: a thread not registered yet, a retired thread, a
// batch made full.
void TItemPool::FreeSlow(size_t cls, void* memory) noexcept {
  auto* block = static_cast<TFreeBlock*>(memory);
  if (tLists.state == kUnregistered) RegisterThread();
  if (tLists.state == kRetired) {
    FreeRetired(cls, block);
    return;
  }
  TClassList& list = tLists.lists[cls];
  block->next = list.active.head;
  list.active.head = block;
  if (++list.active.count < TItemPool::kBatch) return;
  // A full batch: kept in reserve; the reserve it replaces goes to the
  // depot for the threads that allocate more than they free.
  const TChain full = std::exchange(list.spare, std::exchange(list.active, TChain{}));
  // No room in the depot's list: the batch stays with this thread.
  if (!PushChain(cls, full)) list.active = full;
}

void TItemPool::RetireThisThread() {
  if (tLists.state != kRetired) RetireThread();
}

size_t TItemPool::ThreadFreeCount(size_t size) {
  const TClassList& list = tLists.lists[ClassOf(size)];
  return list.active.count + list.spare.count;
}

size_t TItemPool::DepotFreeCount(size_t size) {
  TDepot& depot = Depot();
  const std::lock_guard<std::mutex> guard(depot.lock);
  size_t count = 0;
  for (const TChain& chain : depot.chains[ClassOf(size)]) count += chain.count;
  return count;
}

size_t TItemPool::FreeBytes() {
  size_t bytes = 0;
  for (size_t cls = 0; cls < kClassCount; ++cls) {
    const TClassList& list = tLists.lists[cls];
    const size_t blockSize = (cls + 1) * kGranule;
    bytes += (size_t{list.active.count} + list.spare.count) * blockSize;
    if (list.carve != nullptr) bytes += static_cast<size_t>(list.carveEnd - list.carve);
  }
  TDepot& depot = Depot();
  const std::lock_guard<std::mutex> guard(depot.lock);
  for (size_t cls = 0; cls < kClassCount; ++cls) {
    for (const TChain& chain : depot.chains[cls]) bytes += size_t{chain.count} * (cls + 1) * kGranule;
  }
  return bytes;
}

}  // namespace qor
