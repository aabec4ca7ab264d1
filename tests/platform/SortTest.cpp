/*
 * Checks SafeSort, a stable sort driven by a three-way comparison, for order, stability and good
 * behaviour when the comparison is broken. Sound comparisons are checked against the standard
 * sorts or a known result. For inconsistent or throwing ones no order can be expected, so the
 * tests check that the elements survive, and for inconsistent ones also which addresses are
 * compared and how many calls are made. A seeded generator supplies the random data, so a failing
 * run can be repeated.
 */
#include "platform/rtl/system/Sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qor {
namespace {

struct Keyed {
  int key;
  int order;  // position before sorting, to see stability
};

// Compares instead of subtracting, so no pair of keys can overflow. The order field is left out on
// purpose: equal keys must return 0, or stability would not be tested.
int CompareKeys(const Keyed& a, const Keyed& b) { return a.key < b.key ? -1 : a.key > b.key ? 1 : 0; }

// A small deterministic generator, so failures repeat.
class Lcg {
 public:
  explicit Lcg(uint32_t seed) : state_(seed) {}
  uint32_t Next() {
    // Unsigned arithmetic wraps modulo 2^32, which is well defined. The low 8 bits are dropped
    // because they repeat after short periods in this kind of generator.
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }

 private:
  uint32_t state_;
};

// Keys fall in 0 to distinct - 1, so distinct must be at least 1, as it is the divisor of a
// remainder. A small value forces many ties.
std::vector<Keyed> RandomKeys(size_t n, int distinct, uint32_t seed) {
  Lcg rng(seed);
  std::vector<Keyed> items;
  for (size_t i = 0; i < n; ++i) {
    items.push_back({static_cast<int>(rng.Next() % static_cast<uint32_t>(distinct)), static_cast<int>(i)});
  }
  return items;
}

// Every run length around the insertion-sort runs and the merge widths, and a
// few large sizes, against the standard stable sort.
TEST(SafeSort, SortsStablyLikeAStableSort) {
  std::vector<size_t> sizes;
  for (size_t n = 0; n <= 70; ++n) sizes.push_back(n);
  for (size_t n : {127u, 128u, 129u, 255u, 256u, 257u, 1000u, 4099u}) sizes.push_back(n);
  for (size_t n : sizes) {
    // One distinct key makes the whole result a stability check, three give long runs of ties, and
    // a million give almost none.
    for (int distinct : {1, 3, 1000000}) {
      std::vector<Keyed> items = RandomKeys(n, distinct, static_cast<uint32_t>(n * 31 + distinct));
      std::vector<Keyed> expected = items;
      std::stable_sort(expected.begin(), expected.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
      SafeSort(items, CompareKeys);
      ASSERT_EQ(items.size(), expected.size());
      for (size_t i = 0; i < n; ++i) {
        ASSERT_EQ(items[i].key, expected[i].key) << "n=" << n << " i=" << i;
        ASSERT_EQ(items[i].order, expected[i].order) << "not stable: n=" << n << " i=" << i;
      }
    }
  }
}

TEST(SafeSort, OrderedAndReversedInputs) {
  for (size_t n : {2u, 16u, 17u, 33u, 500u}) {
    std::vector<int> ascending(n), descending(n);
    for (size_t i = 0; i < n; ++i) {
      ascending[i] = static_cast<int>(i);
      // Runs from n down to 1, so the sorted result is 1 to n. The values stay small enough for
      // cmp to subtract without overflow.
      descending[i] = static_cast<int>(n - i);
    }
    auto cmp = [](int a, int b) { return a - b; };
    std::vector<int> a = ascending;
    SafeSort(a, cmp);
    EXPECT_EQ(a, ascending);
    SafeSort(descending, cmp);
    std::vector<int> expected(n);
    for (size_t i = 0; i < n; ++i) expected[i] = static_cast<int>(i + 1);
    EXPECT_EQ(descending, expected);
  }
}

TEST(SafeSort, MovesNonTrivialElements) {
  std::vector<std::string> words = {"pear", "apple",    "fig",  "banana",  "cherry", "date",   "kiwi",
                                    "lime", "mango",    "nut",  "olive",   "plum",   "quince", "rasp",
                                    "sloe", "tamarind", "ugli", "vanilla", "walnut", "yam"};
  std::vector<std::string> expected = words;
  std::sort(expected.begin(), expected.end());
  // Only the sign of compare matters, not its size. The words are all different, so the unstable
  // std::sort gives the one possible result.
  SafeSort(words, [](const std::string& a, const std::string& b) { return a.compare(b); });
  EXPECT_EQ(words, expected);
}

// Comparisons that are not strict weak orders: the sort must finish, compare
// only elements of the range, keep every element and stay within n log n calls.
TEST(SafeSort, SurvivesComparisonsThatAreNoOrder) {
  // The generator is passed in for the random case alone. In the huge results case INT32_MIN has
  // no positive counterpart, so a sort that negated a result to swap its sides would go wrong.
  struct Case {
    const char* name;
    std::function<int(int, int, Lcg&)> compare;
  } cases[] = {
      {"random", [](int, int, Lcg& rng) { return static_cast<int>(rng.Next() % 3) - 1; }},
      {"always less", [](int, int, Lcg&) { return -1; }},
      {"always greater", [](int, int, Lcg&) { return 1; }},
      {"always equal", [](int, int, Lcg&) { return 0; }},
      {"rock paper scissors",
       [](int a, int b, Lcg&) {
         // Adding 3 keeps the remainder from going negative. By remainder, 1 beats 0, 2 beats 1,
         // and 0 beats 2, since (0 - 2 + 3) % 3 is 1, so the order is a cycle.
         const int d = ((a % 3) - (b % 3) + 3) % 3;
         return d == 0 ? 0 : d == 1 ? 1 : -1;
       }},
      {"not antisymmetric", [](int a, int b, Lcg&) { return a % 5 == 0 || b % 5 == 0 ? -1 : a - b; }},
      {"huge results", [](int a, int b, Lcg&) { return a < b   ? INT32_MIN
                                                       : a > b ? INT32_MAX
                                                               : 0; }},
  };
  for (const auto& c : cases) {
    for (size_t n : {2u, 15u, 16u, 17u, 100u, 1000u}) {
      Lcg rng(static_cast<uint32_t>(n));
      std::vector<int> items(n);
      for (size_t i = 0; i < n; ++i) items[i] = static_cast<int>(rng.Next() % 50);
      std::vector<int> before = items;
      size_t calls = 0;
      bool outside = false;
      // The elements are taken by reference so that their addresses can be checked. By value the
      // lambda would see copies and could not tell where they came from.
      SafeSort(items, [&](const int& a, const int& b) {
        ++calls;
        const int* lo = items.data();
        const int* hi = lo + items.size();
        if (&a < lo || &a >= hi || &b < lo || &b >= hi) outside = true;
        return c.compare(a, b, rng);
      });
      EXPECT_FALSE(outside) << c.name << " n=" << n << ": compared an element outside the range";
      // Allows a linear part for the short runs plus the merge levels. For n = 16 that is 16 * 16
      // + 2 * 16 * 4 = 384 calls.
      const double bound =
          16.0 * static_cast<double>(n) + 2.0 * static_cast<double>(n) * std::ceil(std::log2(static_cast<double>(n)));
      EXPECT_LE(static_cast<double>(calls), bound) << c.name << " n=" << n;
      // The order of the result means nothing here, so both copies are sorted and compared as
      // collections.
      std::sort(before.begin(), before.end());
      std::vector<int> after = items;
      std::sort(after.begin(), after.end());
      EXPECT_EQ(after, before) << c.name << " n=" << n << ": elements lost or duplicated";
    }
  }
}

TEST(SafeSort, AlwaysEqualKeepsTheOriginalOrder) {
  std::vector<int> items = {9, 1, 8, 2, 7, 3, 6, 4, 5, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  const std::vector<int> original = items;
  SafeSort(items, [](int, int) { return 0; });
  EXPECT_EQ(items, original);
}

TEST(SafeSort, AThrowingComparisonLeavesAllElements) {
  std::vector<int> items(300);
  // 7919 and 300 share no factor, so this gives each of 0 to 299 once, in scattered order: 0, 119,
  // 238, 57 and so on.
  for (size_t i = 0; i < items.size(); ++i) items[i] = static_cast<int>((i * 7919) % 300);
  int calls = 0;
  EXPECT_THROW(SafeSort(items,
                        [&](int a, int b) {
                          // Throws while the sort is under way, when elements may be on the move.
                          // The check after it finds 0 to 299 only if none was lost or left twice.
                          if (++calls == 1000) throw std::runtime_error("stop");
                          return a - b;
                        }),
               std::runtime_error);
  std::vector<int> sorted = items;
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(sorted[i], static_cast<int>(i));
}

}  // namespace
}  // namespace qor
