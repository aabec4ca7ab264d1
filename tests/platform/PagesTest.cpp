#include "platform/rtl/text/Pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace qor {
namespace {

constexpr size_t kPage = 4096;

// A fresh private mapping of count pages, none of them touched yet.
class FreshPages {
 public:
  explicit FreshPages(size_t count) : size_(count * kPage) {
    void* p = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
  }
  ~FreshPages() {
    if (base_ != nullptr) munmap(base_, size_);
  }
  FreshPages(const FreshPages&) = delete;
  FreshPages& operator=(const FreshPages&) = delete;

  char* Base() const { return base_; }
  // For each page, whether the system has it mapped in.
  std::vector<bool> Resident() const {
    std::vector<unsigned char> flags(size_ / kPage);
    std::vector<bool> resident(flags.size());
    if (mincore(base_, size_, flags.data()) != 0) return resident;
    for (size_t i = 0; i < flags.size(); ++i) resident[i] = (flags[i] & 1) != 0;
    return resident;
  }

 private:
  char* base_ = nullptr;
  size_t size_ = 0;
};

TEST(PagesTest, MapsThePagesThatHoldTheBlock) {
  struct Case {
    size_t offset;  // bytes from the mapping's start
    size_t bytes;
    std::vector<bool> resident;  // of the 8 pages
  };
  const Case cases[] = {
      // Page-aligned: exactly its pages.
      {0, 5 * kPage, {true, true, true, true, true, false, false, false}},
      // Starting and ending inside pages: those pages too, and no other.
      {100, 6 * kPage, {true, true, true, true, true, true, true, false}},
      {kPage - 1, 4 * kPage + 2, {true, true, true, true, true, true, false, false}},
      {3 * kPage + 10, kPrefaultMinBytes, {false, false, false, true, true, true, false, false}},
      // Smaller than the least block worth a request: left to fault in.
      {0, kPrefaultMinBytes - 1, {false, false, false, false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    FreshPages pages(8);
    ASSERT_NE(pages.Base(), nullptr);
    ASSERT_EQ(pages.Resident(), std::vector<bool>(8, false));
    PrefaultPages(pages.Base() + c.offset, c.bytes);
    EXPECT_EQ(pages.Resident(), c.resident) << "offset " << c.offset << ", " << c.bytes << " bytes";
  }
}

TEST(PagesTest, KeepsWhatThePagesHold) {
  FreshPages pages(6);
  ASSERT_NE(pages.Base(), nullptr);
  // Mapped pages with data, then the request over them and fresh ones.
  std::memset(pages.Base(), 0x5A, 2 * kPage);
  PrefaultPages(pages.Base(), 6 * kPage);
  for (size_t i = 0; i < 6 * kPage; ++i) {
    ASSERT_EQ(static_cast<unsigned char>(pages.Base()[i]), i < 2 * kPage ? 0x5A : 0) << "byte " << i;
  }
  PrefaultPages(nullptr, 6 * kPage);  // no block: nothing happens
}

}  // namespace
}  // namespace qor
