// The data files compiled into the wizards library: the default template
// stores (wizards/data/*.xml). The build turns every file of wizards/data
// into a byte array of a generated source, so the bytes are exactly those of
// the file in the tree.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/rtl/text/String.h"

namespace qor {

struct TEmbeddedFile {
  const Char* name;  // the file name, without folder
  std::string_view bytes;
};

// Every embedded file, ordered by name.
extern const TEmbeddedFile kEmbeddedFiles[];
extern const std::size_t kEmbeddedFileCount;

// The bytes of the file of that name (compared ignoring case); EResNotFound
// "Resource %s not found" for an unknown name.
std::string_view EmbeddedDataFile(StringView name);

}  // namespace qor
