#include "codemodel/model/storage/ItemPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/storage/ChildList.h"

namespace qor {
namespace {

// A size class that no model object uses (items and child lists).
constexpr size_t kTestSize = 480;

using TBlocks = std::vector<void*>;

TBlocks AllocateBlocks(size_t count, size_t size = kTestSize) {
  TBlocks blocks;
  for (size_t i = 0; i < count; ++i) blocks.push_back(TItemPool::Allocate(size));
  return blocks;
}

void FreeBlocks(const TBlocks& blocks, size_t size = kTestSize) {
  for (void* block : blocks) TItemPool::Free(block, size);
}

// Takes everything the calling thread holds free of the class, so that its
// next blocks come from the depot; answers what it took.
TBlocks DrainThread(size_t size = kTestSize) { return AllocateBlocks(TItemPool::ThreadFreeCount(size), size); }

TEST(ItemPoolTest, SizesRoundUpToTheirClass) {
  const struct {
    size_t size;
    size_t classSize;
  } cases[] = {{1, 16}, {16, 16}, {17, 32}, {104, 112}, {112, 112}, {113, 128}, {511, 512}, {512, 512}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(TItemPool::ClassSize(c.size), c.classSize);
    void* block = TItemPool::Allocate(c.size);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % TItemPool::kGranule, 0u);
    // The whole class size is the caller's.
    std::fill_n(static_cast<char*>(block), c.classSize, '\x5a');
    TItemPool::Free(block, c.size);
    // Given back last, taken first, by any size of the class.
    EXPECT_EQ(TItemPool::Allocate(c.classSize), block);
    TItemPool::Free(block, c.classSize);
  }
}

// What a measure of the heap must take off: blocks given back count as free
// until they are taken again.
TEST(ItemPoolTest, FreeBytesCountTheBlocksNoObjectUses) {
  const TBlocks blocks = AllocateBlocks(3);
  const size_t taken = TItemPool::FreeBytes();
  FreeBlocks(blocks);
  EXPECT_EQ(TItemPool::FreeBytes(), taken + 3 * TItemPool::ClassSize(kTestSize));
  const TBlocks again = AllocateBlocks(3);
  EXPECT_EQ(TItemPool::FreeBytes(), taken);
  FreeBlocks(again);
}

TEST(ItemPoolTest, BlocksComeBackNewestFirst) {
  const TBlocks blocks = AllocateBlocks(3);
  FreeBlocks(blocks);
  const TBlocks again = AllocateBlocks(3);
  EXPECT_EQ(again, TBlocks(blocks.rbegin(), blocks.rend()));
  FreeBlocks(again);
}

TEST(ItemPoolTest, BlocksFreedOnAnotherThreadReachTheAllocatingThreadThroughTheDepot) {
  const size_t count = 2 * TItemPool::kBatch + 5;
  const TBlocks blocks = AllocateBlocks(count);
  const size_t depotBefore = TItemPool::DepotFreeCount(kTestSize);
  size_t freerKeeps = 0;
  size_t depotWhileFreerRuns = 0;
  std::thread freer([&] {
    FreeBlocks(blocks);
    freerKeeps = TItemPool::ThreadFreeCount(kTestSize);
    depotWhileFreerRuns = TItemPool::DepotFreeCount(kTestSize);
  });
  freer.join();
  // The freeing thread keeps one full batch and the rest; the batch before
  // went on at once, and everything went on when the thread ended.
  EXPECT_EQ(freerKeeps, TItemPool::kBatch + 5);
  EXPECT_EQ(depotWhileFreerRuns, depotBefore + TItemPool::kBatch);
  EXPECT_EQ(TItemPool::DepotFreeCount(kTestSize), depotBefore + count);

  // Once this thread's own lists are empty, the same blocks come back.
  const TBlocks own = DrainThread();
  TBlocks again = AllocateBlocks(count);
  EXPECT_EQ(TItemPool::DepotFreeCount(kTestSize), depotBefore);
  TBlocks expected = blocks;
  std::sort(expected.begin(), expected.end());
  std::sort(again.begin(), again.end());
  EXPECT_EQ(again, expected);
  FreeBlocks(again);
  FreeBlocks(own);
}

// A thread that outgrows what the pool holds carves its blocks from new
// slabs, several at a time, and a slab's last blocks are fewer than such a
// batch (a slab does not hold a whole number of batches of this class):
// every block is whole and apart from the others, and all of them count as
// free once given back.
TEST(ItemPoolTest, CarvedBlocksAreWholeAndApartAcrossSlabs) {
  const size_t count = 700;  // over five slabs of this class
  const size_t classSize = TItemPool::ClassSize(kTestSize);
  bool apart = false;
  bool whole = false;
  size_t freedBytes = 0;
  std::thread worker([&] {
    TBlocks blocks = AllocateBlocks(count);
    for (size_t i = 0; i < count; ++i) std::fill_n(static_cast<unsigned char*>(blocks[i]), classSize, i % 251);
    whole = true;
    for (size_t i = 0; i < count; ++i) {
      const auto* bytes = static_cast<const unsigned char*>(blocks[i]);
      whole = whole && std::all_of(bytes, bytes + classSize, [i](unsigned char b) { return b == i % 251; });
    }
    TBlocks sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    apart = true;
    for (size_t i = 1; i < count; ++i) {
      apart = apart && static_cast<char*>(sorted[i]) - static_cast<char*>(sorted[i - 1]) >= std::ptrdiff_t(classSize);
    }
    const size_t before = TItemPool::FreeBytes();
    FreeBlocks(blocks);
    freedBytes = TItemPool::FreeBytes() - before;
  });
  worker.join();
  EXPECT_TRUE(apart);
  EXPECT_TRUE(whole);
  EXPECT_EQ(freedBytes, count * classSize);
}

// Holds a block until the thread's objects are destroyed.
struct TLateHolder {
  void* block = nullptr;
  ~TLateHolder() { TItemPool::Free(block, kTestSize); }
};

TEST(ItemPoolTest, ABlockFreedAsItsThreadEndsGoesToTheDepot) {
  void* held = nullptr;
  std::thread worker([&held] {
    thread_local TLateHolder holder;
    holder.block = TItemPool::Allocate(kTestSize);
    held = holder.block;
  });
  worker.join();
  ASSERT_NE(held, nullptr);
  const TBlocks own = DrainThread();
  void* next = TItemPool::Allocate(kTestSize);
  EXPECT_EQ(next, held);
  TItemPool::Free(next, kTestSize);
  FreeBlocks(own);
}

TEST(ItemPoolTest, ARetiredThreadWorksThroughTheDepot) {
  size_t keeps = 1;
  size_t depot[2] = {0, 0};
  void* block = nullptr;
  void* again = nullptr;
  std::thread worker([&] {
    block = TItemPool::Allocate(kTestSize);
    TItemPool::RetireThisThread();
    depot[0] = TItemPool::DepotFreeCount(kTestSize);
    TItemPool::Free(block, kTestSize);
    keeps = TItemPool::ThreadFreeCount(kTestSize);
    depot[1] = TItemPool::DepotFreeCount(kTestSize);
    again = TItemPool::Allocate(kTestSize);
    TItemPool::Free(again, kTestSize);
  });
  worker.join();
  EXPECT_EQ(keeps, 0u);
  EXPECT_EQ(depot[1], depot[0] + 1);
  EXPECT_EQ(again, block);
}

TEST(ItemPoolTest, ItemsAndTheirChildListsUseThePoolUnlessAddressSanitizerRuns) {
  size_t items[2] = {0, 0};
  size_t lists[2] = {0, 0};
  // A thread of its own: its lists hold no full batch in reserve, so four
  // blocks given back cannot pass one on to the depot.
  std::thread worker([&] {
    auto* root = new TCodeItem();
    for (int i = 0; i < 3; ++i) root->Add<TCodeItem>();
    items[0] = TItemPool::ThreadFreeCount(sizeof(TCodeItem));
    // A child list of three is one 32-byte block.
    lists[0] = TItemPool::ThreadFreeCount(32);
    delete root;
    items[1] = TItemPool::ThreadFreeCount(sizeof(TCodeItem));
    lists[1] = TItemPool::ThreadFreeCount(32);
  });
  worker.join();
  const size_t pooled = QOR_ITEM_POOL ? 1 : 0;
  EXPECT_EQ(items[1], items[0] + 4 * pooled);
  EXPECT_EQ(lists[1], lists[0] + pooled);
}

TEST(ChildListTest, CapacitiesFillTheirPoolClass) {
  TChildList<TCodeItem> list;
  std::vector<size_t> capacities;
  for (int i = 0; i < 32; ++i) {
    list.emplace_back(new TCodeItem());
    if (capacities.empty() || capacities.back() != list.capacity()) capacities.push_back(list.capacity());
  }
  EXPECT_EQ(capacities, (std::vector<size_t>{3, 5, 7, 11, 15, 23, 31, 47}));
  for (size_t capacity : capacities) EXPECT_EQ((8 + capacity * 8) % TItemPool::kGranule, 0u) << capacity;
  while (list.size() > 4) list.erase(list.end() - 1);
  list.shrink_to_fit();
  EXPECT_EQ(list.capacity(), 5u);
  EXPECT_EQ(list.size(), 4u);
  list.clear();
  list.shrink_to_fit();
  EXPECT_EQ(list.capacity(), 0u);
}

TEST(ChildListTest, ReleaseEachHandsOverEveryItemInOrderAndKeepsTheRoom) {
  TChildList<TCodeItem> list;
  std::vector<TCodeItem*> taken;
  list.ReleaseEach([&taken](TCodeItem* item) { taken.push_back(item); });
  EXPECT_TRUE(taken.empty());
  std::vector<TCodeItem*> added;
  for (int i = 0; i < 5; ++i) {
    added.push_back(new TCodeItem());
    list.emplace_back(added.back());
  }
  list.ReleaseEach([&taken](TCodeItem* item) { taken.push_back(item); });
  EXPECT_EQ(taken, added);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.capacity(), 5u);
  // The items are the caller's: the list frees none of them, now or when
  // it is destroyed, and takes new ones in its kept room.
  const std::unique_ptr<TCodeItem> owned[] = {
      std::unique_ptr<TCodeItem>(taken[0]), std::unique_ptr<TCodeItem>(taken[1]), std::unique_ptr<TCodeItem>(taken[2]),
      std::unique_ptr<TCodeItem>(taken[3]), std::unique_ptr<TCodeItem>(taken[4])};
  list.emplace_back(new TCodeItem());
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(list.capacity(), 5u);
  EXPECT_NE(list.front().get(), owned[0].get());
}

}  // namespace
}  // namespace qor
