/*
 * Searches the table from the start, ignoring case, and returns a view of the first match without
 * copying its bytes.
 */
#include "wizards/data/EmbeddedData.h"

#include "platform/rtl/streams/Resources.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

std::string_view EmbeddedDataFile(StringView name) {
  for (std::size_t i = 0; i < kEmbeddedFileCount; ++i) {
    if (SameText(kEmbeddedFiles[i].name, name)) return kEmbeddedFiles[i].bytes;
  }
  throw EResNotFound(Format(u"Resource %s not found", {name}));
}

}  // namespace qor
