// The generated character tables behind Unicode.h (private to platform/rtl).
//
// UnicodeTables.cpp is written by tools/gen_unicode_tables.py; see the script
// for how the tables are laid out.
#pragma once

#include <cstddef>

namespace qor::unicode_tables {

// Flag bits of kLatin1Flags.
enum : unsigned char { kLetter = 1, kUpper = 2, kLower = 4, kDigit = 8, kSpace = 16 };

// A closed range [first, last] of code units.
struct Range {
  char16_t first;
  char16_t last;
};

// Every step-th code unit from first to last maps to (c + delta) mod 65536.
struct DeltaRange {
  char16_t first;
  char16_t last;
  unsigned short step;
  unsigned short delta;
};

// Code units 0..255.
extern const unsigned char kLatin1Flags[256];
extern const char16_t kLatin1Upper[256];
extern const char16_t kLatin1Lower[256];

// Code units from 256 on, sorted by first, not overlapping.
extern const Range kLetterRanges[];
extern const size_t kLetterRangesSize;
extern const Range kUpperRanges[];
extern const size_t kUpperRangesSize;
extern const Range kLowerRanges[];
extern const size_t kLowerRangesSize;
extern const Range kDigitRanges[];
extern const size_t kDigitRangesSize;
extern const Range kSpaceRanges[];
extern const size_t kSpaceRangesSize;
extern const DeltaRange kToUpperRanges[];
extern const size_t kToUpperRangesSize;
extern const DeltaRange kToLowerRanges[];
extern const size_t kToLowerRangesSize;

}  // namespace qor::unicode_tables
