// Most-recently-used lists: a string list whose first entry is the latest.
#pragma once

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

// Puts item at the top of list: an entry equal to it (ignoring case unless
// caseSensitive, Unicode case folding) is removed first, so the item stands
// once; then the list is cut to maxCount entries (a maxCount below 1 keeps
// only the item). An empty item changes nothing.
void AddToMRU(TStrings& list, const String& item, int maxCount, bool caseSensitive = false);

}  // namespace qor
