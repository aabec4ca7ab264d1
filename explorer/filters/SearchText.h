// The one rule by which the explorer's search bars match names: the typed
// text at a name's first character, or anywhere with SubStrings; case is
// ignored (by the Unicode upper-case rule) unless CaseSensitive.
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

struct TMemberSearchOptions {
  bool SubStrings = false;
  bool CaseSensitive = false;
};

// True when text (already prepared by PrepareSearchText) occurs in name at
// its first character, or at any position with SubStrings.
bool MatchesSearchText(const String& name, const String& text, TMemberSearchOptions options);
// The search text as MatchesSearchText takes it.
String PrepareSearchText(const String& text, TMemberSearchOptions options);

}  // namespace qor
