// Letter and case tests and mappings of UTF-16 code units.
//
// The tables behind these come from tools/gen_unicode_tables.py (checked-in
// output in UnicodeTables.cpp); ASCII takes a fast path. No locale is consulted.
// Surrogate code units are never letters and map to themselves.
#pragma once

#include "platform/rtl/String.h"

namespace qor {

bool IsLetter(Char c);          // Unicode general categories Lu, Ll, Lt, Lm, Lo
bool IsUpper(Char c);           // Lu (and Lt with an upper-case mapping of itself)
bool IsLower(Char c);           // Ll
bool IsDigit(Char c);           // Nd
bool IsLetterOrDigit(Char c);
bool IsWhiteSpace(Char c);      // Unicode White_Space
Char ToUpper(Char c);           // simple (one-to-one) upper-case mapping
Char ToLower(Char c);           // simple (one-to-one) lower-case mapping

// Whole-string simple mappings (length never changes).
String ToUpper(StringView s);
String ToLower(StringView s);

}  // namespace qor
