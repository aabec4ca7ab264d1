/*
 * Deletes matches, inserts at the top, then trims the tail.
 */
#include "foundation/core/MruList.h"

#include "platform/rtl/system/SysUtils.h"

namespace qor {

void AddToMRU(TStrings& list, const String& item, int maxCount, bool caseSensitive) {
  if (item.empty()) return;
  // Runs backwards, so a deletion never shifts entries still to be compared.
  for (int i = list.Count() - 1; i >= 0; --i) {
    const String entry = list.Get(i);
    if (caseSensitive ? entry == item : AnsiSameText(entry, item)) list.Delete(i);
  }
  list.Insert(0, item);
  const int keep = maxCount < 1 ? 1 : maxCount;
  while (list.Count() > keep) list.Delete(list.Count() - 1);
}

}  // namespace qor
