// The process's resource table: named byte blobs compiled into the program
// or into a library (the table is one per process: the run-time library is
// shared).
//
// A resource is registered by an explicit call (the library's start-up makes
// these calls; nothing registers itself from a static initialiser) and looked
// up by name, ignoring the case of ASCII letters as resource names do. The
// bytes are not copied: they must stay valid while they are registered, which
// compiled-in arrays and string literals do. The table is thread-safe.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/rtl/streams/Streams.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"

namespace qor {

// "Resource %s not found".
QOR_DECLARE_EXCEPTION(EResNotFound, Exception);

// Registers the bytes under the name; a second registration of the same name
// (in any case) replaces the first, so registering twice is harmless.
void RegisterResource(StringView name, std::string_view bytes);
// Removes a resource; false when there was none of that name.
bool UnregisterResource(StringView name);
// True with the bytes when the resource exists.
[[nodiscard]] bool FindResource(StringView name, std::string_view& bytes);
// The bytes of the resource; raises EResNotFound "Resource %s not found".
std::string_view LoadResource(StringView name);
// The registered names (in the case they were registered with), ordered
// ignoring case.
std::vector<String> ResourceNames();
// Removes every resource whose bytes lie where inImage says (a library that
// is about to be unloaded) and answers their names, ordered ignoring case.
std::vector<String> UnregisterResourcesIn(const std::function<bool(const void* address)>& inImage);

// A read stream over a copy of a resource's bytes (position 0); raises
// EResNotFound when the name is unknown.
class TResourceStream : public TBytesStream {
 public:
  explicit TResourceStream(StringView name);
};

}  // namespace qor
