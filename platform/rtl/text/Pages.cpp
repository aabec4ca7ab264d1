#include "platform/rtl/text/Pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qor {

void PrefaultPages(void* start, size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  constexpr std::uintptr_t kPage = 4096;
  if (start == nullptr || bytes < kPrefaultMinBytes) return;
  const auto at = reinterpret_cast<std::uintptr_t>(start);
  // The pages at both ends hold part of the block, so they lie in the same
  // mapping as the rest of it.
  const std::uintptr_t first = at & ~(kPage - 1);
  const std::uintptr_t last = (at + bytes + kPage - 1) & ~(kPage - 1);
  // Advice only: where it is refused, the pages fault in as they are used.
  madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
  (void)start;
  (void)bytes;
#endif
}

}  // namespace qor
