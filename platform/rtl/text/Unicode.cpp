/*
 * Classifies single UTF-16 code units and maps their case from constant tables. Below 0x100 a
 * class test or mapping is one array lookup, or plain arithmetic for ASCII case; from there on
 * InRanges and MapByRanges search sorted ranges. The String overloads send each non-ASCII unit
 * through the single-character mappings.
 */
#include "platform/rtl/text/Unicode.h"

#include <cstddef>

#include "platform/rtl/text/UnicodeTables.h"

namespace qor {
namespace {

using namespace unicode_tables;

bool InRanges(const Range* ranges, size_t count, Char c) {
  // Last range whose first is <= c.
  size_t lo = 0, hi = count;
  // lo ends as the number of ranges that start at or before c, so lo - 1 is the one range that can
  // hold c, and 0 means c lies before them all. This holds only while the table is sorted without
  // overlaps.
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (ranges[mid].first <= c) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo > 0 && c <= ranges[lo - 1].last;
}

Char MapByRanges(const DeltaRange* ranges, size_t count, Char c) {
  size_t lo = 0, hi = count;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (ranges[mid].first <= c) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo == 0) return c;
  const DeltaRange& r = ranges[lo - 1];
  // With first 0x100, step 2 and delta 1, 0x102 would become 0x103 while 0x101 stays as it is.
  if (c > r.last || (c - r.first) % r.step != 0) return c;
  // The sum wraps at 65536, which lets the unsigned delta map downwards: 0xFFFF gives c - 1.
  return static_cast<Char>((static_cast<unsigned>(c) + r.delta) & 0xFFFFu);
}

inline bool Latin1Flag(Char c, unsigned char flag) { return (kLatin1Flags[c] & flag) != 0; }

}  // namespace

bool IsLetter(Char c) {
  if (c < 0x100) return Latin1Flag(c, kLetter);
  return InRanges(kLetterRanges, kLetterRangesSize, c);
}

bool IsUpper(Char c) {
  if (c < 0x100) return Latin1Flag(c, kUpper);
  return InRanges(kUpperRanges, kUpperRangesSize, c);
}

bool IsLower(Char c) {
  if (c < 0x100) return Latin1Flag(c, kLower);
  return InRanges(kLowerRanges, kLowerRangesSize, c);
}

bool IsDigit(Char c) {
  if (c < 0x100) return Latin1Flag(c, kDigit);
  return InRanges(kDigitRanges, kDigitRangesSize, c);
}

bool IsLetterOrDigit(Char c) {
  // Either bit is enough, since Latin1Flag tests the masked value for non-zero.
  if (c < 0x100) return Latin1Flag(c, kLetter | kDigit);
  return IsLetter(c) || IsDigit(c);
}

bool IsWhiteSpace(Char c) {
  if (c < 0x100) return Latin1Flag(c, kSpace);
  return InRanges(kSpaceRanges, kSpaceRangesSize, c);
}

Char ToUpper(Char c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<Char>(c - 32) : c;
  if (c < 0x100) return kLatin1Upper[c];
  return MapByRanges(kToUpperRanges, kToUpperRangesSize, c);
}

Char ToLower(Char c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<Char>(c + 32) : c;
  if (c < 0x100) return kLatin1Lower[c];
  return MapByRanges(kToLowerRanges, kToLowerRangesSize, c);
}

Char FoldCase(Char c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<Char>(c + 32) : c;
  // Going up first joins small letters that share a capital: final sigma U+03C2 becomes U+03A3,
  // then U+03C3. ToLower alone would leave it apart.
  return ToLower(ToUpper(c));
}

// ASCII in place (most text), the rest through the tables.
String ToUpper(StringView s) {
  String r(s);
  for (Char& c : r) {
    if (c < 0x80) {
      if (c >= u'a' && c <= u'z') c = static_cast<Char>(c - 32);
    } else {
      c = ToUpper(c);
    }
  }
  return r;
}

String ToLower(StringView s) {
  String r(s);
  for (Char& c : r) {
    if (c < 0x80) {
      if (c >= u'A' && c <= u'Z') c = static_cast<Char>(c + 32);
    } else {
      c = ToLower(c);
    }
  }
  return r;
}

}  // namespace qor
