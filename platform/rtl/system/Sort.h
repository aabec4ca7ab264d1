// Sorting with the system's comparisons.
//
// Several comparisons of the system are not strict weak orders (they may be
// inconsistent or intransitive); std::sort on them is undefined behaviour.
// SafeSort is a stable merge sort that only ever compares elements inside the
// range and terminates for any comparison. The comparison returns < 0, 0 or
// > 0 as the platform's compare functions do.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace qor {

template <class T, class Compare>
void SafeSort(std::vector<T>& items, Compare compare) {
  const size_t n = items.size();
  if (n < 2) return;
  // Insertion sort on small runs, then bottom-up merging.
  constexpr size_t kRun = 16;
  for (size_t lo = 0; lo < n; lo += kRun) {
    size_t hi = lo + kRun < n ? lo + kRun : n;
    for (size_t i = lo + 1; i < hi; ++i) {
      size_t j = i;
      while (j > lo && compare(items[j - 1], items[j]) > 0) {
        std::swap(items[j - 1], items[j]);
        --j;
      }
    }
  }
  std::vector<T> buffer;
  buffer.reserve(n);
  for (size_t width = kRun; width < n; width *= 2) {
    buffer.clear();
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      size_t mid = lo + width < n ? lo + width : n;
      size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
      size_t a = lo, b = mid;
      while (a < mid && b < hi) {
        if (compare(items[b], items[a]) < 0) {
          buffer.push_back(std::move(items[b++]));
        } else {
          buffer.push_back(std::move(items[a++]));
        }
      }
      while (a < mid) buffer.push_back(std::move(items[a++]));
      while (b < hi) buffer.push_back(std::move(items[b++]));
    }
    for (size_t i = 0; i < n; ++i) items[i] = std::move(buffer[i]);
  }
}

}  // namespace qor
