// Letter and case tests and mappings of UTF-16 code units.
//
// The tables behind these come from tools/gen_unicode_tables.py (checked-in
// output in UnicodeTables.cpp); ASCII and Latin-1 take a fast path, the rest a
// binary search over ranges. No locale is consulted and nothing allocates.
// Surrogate code units are never letters and map to themselves; a mapping
// whose result lies outside the Basic Multilingual Plane is not applied.
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

bool IsLetter(Char c);  // Unicode general categories Lu, Ll, Lt, Lm, Lo
bool IsUpper(Char c);   // Lu (and Lt with an upper-case mapping of itself)
bool IsLower(Char c);   // Ll
bool IsDigit(Char c);   // Nd (every script's decimal digits, not only '0'..'9')
bool IsLetterOrDigit(Char c);
bool IsWhiteSpace(Char c);  // Unicode White_Space
Char ToUpper(Char c);       // simple (one-to-one) upper-case mapping
Char ToLower(Char c);       // simple (one-to-one) lower-case mapping
// The case-insensitive key of a character: ToLower(ToUpper(c)). Two texts
// are equal ignoring case when their characters fold alike ('K', 'k' and
// the Kelvin sign; 'S', 's' and the long s; the three Greek sigmas).
Char FoldCase(Char c);

// Whole-string simple mappings (length never changes).
String ToUpper(StringView s);
String ToLower(StringView s);

}  // namespace qor
