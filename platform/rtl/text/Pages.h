// Memory pages of the process.
#pragma once

#include <cstddef>

namespace qor {

// Maps in one request the pages that hold [start, start + bytes), a block
// of the process's own writable memory, so that a block the process has
// never touched is filled without a fault for each of its pages (a page
// mapped in a batch costs about half as much). What the pages hold does not
// change, and pages already mapped stay as they are; a block smaller than
// kPrefaultMinBytes is left to fault in, and a system without the request
// does nothing.
void PrefaultPages(void* start, size_t bytes);
inline constexpr size_t kPrefaultMinBytes = 2 * 4096;

}  // namespace qor
