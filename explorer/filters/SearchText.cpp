/*
 * Matches names against a typed text; preparing and matching must use the same options, or the two
 * sides differ in case.
 */
#include "explorer/filters/SearchText.h"

#include "platform/rtl/system/SysUtils.h"

namespace qor {

String PrepareSearchText(const String& text, TMemberSearchOptions options) {
  return options.CaseSensitive ? text : AnsiUpperCase(text);
}

bool MatchesSearchText(const String& name, const String& text, TMemberSearchOptions options) {
  const String subject = options.CaseSensitive ? name : AnsiUpperCase(name);
  const size_t at = subject.find(text);
  if (at == String::npos) return false;
  // Testing only the first occurrence suffices, since a prefix match is found first.
  return at == 0 || options.SubStrings;
}

}  // namespace qor
