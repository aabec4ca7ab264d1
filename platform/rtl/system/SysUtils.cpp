/*
 * Converts between numbers and text, compares and searches strings with or without case, trims,
 * replaces and quotes them, and takes '/' paths apart. Number parsing rests on two strict parsers
 * that report failure by false; the StrTo functions wrap them and either raise EConvertError or
 * return a default. Case-insensitive work comes in two strengths, one folding only a..z and one
 * using FoldCase on each Char. Pos, PosText, LastDelimiter and Copy count from 1, with 0 for not
 * found, while the internal search and the quote reader count from 0. The functions keep no state
 * between calls.
 */
#include "platform/rtl/system/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/Unicode.h"

namespace qor {
namespace {

inline Char AsciiUpper(Char c) { return (c >= u'a' && c <= u'z') ? static_cast<Char>(c - 32) : c; }
inline Char AsciiLower(Char c) { return (c >= u'A' && c <= u'Z') ? static_cast<Char>(c + 32) : c; }

// Compared rather than subtracted, since a difference of two size_t values would wrap.
inline int SignOfLengths(size_t a, size_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

String Widen(const char* first, const char* last) { return String(first, last); }

// The text of a message argument: the offending input, quoted by the caller.
[[noreturn]] void ThrowInvalidInteger(StringView s) {
  throw EConvertError(u"'" + String(s) + u"' is not a valid integer value");
}

[[noreturn]] void ThrowInvalidFloat(StringView s) {
  throw EConvertError(u"'" + String(s) + u"' is not a valid floating point value");
}

int HexDigitValue(Char c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The platform's Val for integers of the given bit width (32 or 64).
bool ParseInteger(StringView s, int bits, long long& value) {
  // Leading spaces are skipped, but a trailing space fails as a non-digit. value is written only
  // on success.
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && s[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) {
    negative = s[i] == u'-';
    ++i;
  }
  bool hex = false;
  // Hexadecimal is marked by "$", "x" or "0x", after the optional sign: "-$10" is -16.
  if (i < n && s[i] == u'$') {
    hex = true;
    ++i;
  } else if (i < n && (s[i] == u'x' || s[i] == u'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  // Nothing is left after the sign or prefix, as in "", "-" or "0x".
  if (i >= n) return false;
  unsigned long long acc = 0;
  if (hex) {
    // Hex input may use the full unsigned range and is taken as a bit pattern: "$FFFFFFFF" read as
    // 32 bits gives -1.
    const unsigned long long limit = bits == 32 ? 0xFFFFFFFFull : ~0ull;
    for (; i < n; ++i) {
      int d = HexDigitValue(s[i]);
      if (d < 0) return false;
      // Tests whether the next shift would push bits out. It looks at the value and not the digit
      // count, so leading zeros do no harm.
      if (acc > (limit >> 4)) return false;
      acc = (acc << 4) | static_cast<unsigned>(d);
    }
    if (negative) acc = ~acc + 1;  // two's complement, modulo 2^64
    if (bits == 32) {
      value = static_cast<int>(static_cast<unsigned>(acc & 0xFFFFFFFFull));
    } else {
      value = static_cast<long long>(acc);
    }
    return true;
  }
  // The negative limit is one larger, which lets "-2147483648" through while "2147483648" fails.
  const unsigned long long limit = bits == 32 ? (negative ? 2147483648ull : 2147483647ull)
                                              : (negative ? 9223372036854775808ull : 9223372036854775807ull);
  for (; i < n; ++i) {
    Char c = s[i];
    if (c < u'0' || c > u'9') return false;
    unsigned d = static_cast<unsigned>(c - u'0');
    // Asks whether acc * 10 + d would pass the limit without computing it. For "2147483648" in 32
    // bits, acc is 214748364 and (2147483647 - 8) / 10 is 214748363, so the last digit is refused.
    if (acc > (limit - d) / 10) return false;
    acc = acc * 10 + d;
  }
  if (negative) {
    // This magnitude has no positive long long, so it cannot be converted and then negated like
    // the others.
    value = acc == 9223372036854775808ull ? std::numeric_limits<long long>::min() : -static_cast<long long>(acc);
  } else {
    value = static_cast<long long>(acc);
  }
  return true;
}

bool EqualsIgnoreCaseAscii(Char a, Char b) { return a == b || AsciiUpper(a) == AsciiUpper(b); }
bool EqualsFolded(Char a, Char b) { return a == b || FoldCase(a) == FoldCase(b); }

// 0-based index of the first occurrence of sub in s at or after from, folded.
size_t FindFolded(StringView s, StringView sub, size_t from) {
  // Without this check the subtraction below would wrap to a huge last start.
  if (sub.size() > s.size()) return StringView::npos;
  const size_t lastStart = s.size() - sub.size();
  for (size_t i = from; i <= lastStart; ++i) {
    size_t k = 0;
    while (k < sub.size() && EqualsFolded(s[i + k], sub[k])) ++k;
    // An empty sub matches at once at from; callers that want something else test for it first.
    if (k == sub.size()) return i;
  }
  return StringView::npos;
}

inline bool IsPathDelimiter(Char c) { return c == u'/'; }

// 0-based index of the last '.' or '/' in path, npos when neither occurs.
size_t LastDotOrSlash(StringView path) { return path.find_last_of(u"./"); }

}  // namespace

// ---- numbers ---------------------------------------------------------------

String IntToStr(long long value) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return Widen(buf, r.ptr);
}

String UIntToStr(unsigned long long value) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return Widen(buf, r.ptr);
}

String IntToHex(unsigned long long value, int digits) {
  // Sixteen digits cover 64 bits. The buffer is filled from its right end, since the lowest digit
  // comes first.
  Char buf[16];
  int n = 0;
  // The body runs at least once, so 0 gives "0".
  do {
    buf[15 - n] = u"0123456789ABCDEF"[value & 0xF];
    value >>= 4;
    ++n;
  } while (value != 0);
  String result;
  // digits is a minimum: 255 with 4 gives "00FF", while 0x12345 with 2 still gives "12345".
  if (digits > n) result.assign(static_cast<size_t>(digits - n), u'0');
  result.append(buf + 16 - n, buf + 16);
  return result;
}

bool TryStrToInt(StringView s, int& value) {
  long long v;
  // Parsed against 32-bit limits, so the cast below cannot lose anything. On failure the caller's
  // value is left as it was.
  if (!ParseInteger(s, 32, v)) return false;
  value = static_cast<int>(v);
  return true;
}

bool TryStrToInt64(StringView s, long long& value) { return ParseInteger(s, 64, value); }

int StrToInt(StringView s) {
  int v;
  if (!TryStrToInt(s, v)) ThrowInvalidInteger(s);
  return v;
}

long long StrToInt64(StringView s) {
  long long v;
  if (!TryStrToInt64(s, v)) ThrowInvalidInteger(s);
  return v;
}

int StrToIntDef(StringView s, int defaultValue) {
  int v;
  // The default also stands in for numbers that are out of range, not only for text that is no
  // number.
  return TryStrToInt(s, v) ? v : defaultValue;
}

long long StrToInt64Def(StringView s, long long defaultValue) {
  long long v;
  return TryStrToInt64(s, v) ? v : defaultValue;
}

bool TryStrToFloat(StringView s, double& value) {
  // Spaces are dropped at both ends here, unlike in ParseInteger, which allows them only in front.
  size_t i = 0, n = s.size();
  while (i < n && s[i] == u' ') ++i;
  while (n > i && s[n - 1] == u' ') --n;
  bool negative = false;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) {
    negative = s[i] == u'-';
    ++i;
  }
  const StringView body = s.substr(i, n - i);
  // Only the input is upper-cased, so word must be given in capitals.
  auto sameAscii = [](StringView a, const char* word) {
    size_t k = 0;
    for (; word[k] != 0; ++k) {
      if (k >= a.size() || AsciiUpper(a[k]) != static_cast<Char>(word[k])) return false;
    }
    return k == a.size();
  };
  if (sameAscii(body, "INF") || sameAscii(body, "INFINITY")) {
    value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  if (sameAscii(body, "NAN")) {
    // A sign before NAN is accepted and ignored.
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  // Validate and copy to ASCII: digits ['.' digits] [E [sign] digits].
  std::string text;
  text.reserve(body.size() + 1);
  // from_chars takes a leading '-' but no leading '+', so a plus is not copied.
  if (negative) text.push_back('-');
  size_t k = 0;
  size_t intDigits = 0, fracDigits = 0;
  // Stays -1 while the mantissa holds only zeros. Together with intDigits it later gives the size
  // of a number that from_chars could not represent.
  long long firstNonZero = -1;  // index among all mantissa digits
  long long digitIndex = 0;
  while (k < body.size() && body[k] >= u'0' && body[k] <= u'9') {
    if (firstNonZero < 0 && body[k] != u'0') firstNonZero = digitIndex;
    text.push_back(static_cast<char>(body[k]));
    ++k;
    ++intDigits;
    ++digitIndex;
  }
  if (k < body.size() && body[k] == u'.') {
    text.push_back('.');
    ++k;
    while (k < body.size() && body[k] >= u'0' && body[k] <= u'9') {
      if (firstNonZero < 0 && body[k] != u'0') firstNonZero = digitIndex;
      text.push_back(static_cast<char>(body[k]));
      ++k;
      ++fracDigits;
      ++digitIndex;
    }
  }
  // One digit on either side of the point is enough: "5." and ".5" pass this test, "." and "E5" do
  // not.
  if (intDigits + fracDigits == 0) return false;
  long long exponent = 0;
  if (k < body.size() && (body[k] == u'e' || body[k] == u'E')) {
    text.push_back('e');
    ++k;
    bool expNegative = false;
    if (k < body.size() && (body[k] == u'+' || body[k] == u'-')) {
      expNegative = body[k] == u'-';
      text.push_back(static_cast<char>(body[k]));
      ++k;
    }
    size_t expDigits = 0;
    while (k < body.size() && body[k] >= u'0' && body[k] <= u'9') {
      // Stops growing at about 10^8, so an endless exponent cannot overflow; that is still far
      // beyond the range of a double. The text keeps its full digits.
      if (exponent < 100000000) exponent = exponent * 10 + (body[k] - u'0');
      text.push_back(static_cast<char>(body[k]));
      ++k;
      ++expDigits;
    }
    if (expDigits == 0) return false;
    if (expNegative) exponent = -exponent;
  }
  // Whatever follows the number makes the input invalid, as the comma in "1,5" does.
  if (k != body.size()) return false;
  double result = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), result);
  if (r.ptr != text.data() + text.size()) return false;
  if (r.ec == std::errc::result_out_of_range) {
    // Decimal magnitude of the value: it is about 0.d * 10^magnitude.
    long long magnitude = static_cast<long long>(intDigits) - firstNonZero + exponent;
    // from_chars reports the same error for too large and too small, so the magnitude decides.
    // "1E400" gives 1 - 0 + 400 = 401 and fails; "0.001E-400" gives 1 - 3 - 400 = -402 and becomes
    // zero with its sign kept.
    if (firstNonZero >= 0 && magnitude > 0) return false;  // overflow
    result = negative ? -0.0 : 0.0;                        // underflow
  } else if (r.ec != std::errc()) {
    return false;
  }
  if (std::isinf(result)) return false;
  value = result;
  return true;
}

double StrToFloat(StringView s) {
  double v;
  if (!TryStrToFloat(s, v)) ThrowInvalidFloat(s);
  return v;
}

// ---- case and comparison -----------------------------------------------------

String UpperCase(StringView s) {
  // Changes only a..z; letters beyond ASCII stay as they are.
  String r(s);
  for (Char& c : r) c = AsciiUpper(c);
  return r;
}

String LowerCase(StringView s) {
  String r(s);
  for (Char& c : r) c = AsciiLower(c);
  return r;
}

String AnsiUpperCase(StringView s) { return ToUpper(s); }
String AnsiLowerCase(StringView s) { return ToLower(s); }

// Orders by code unit, and a string that is a prefix of the other comes first. Only the sign of
// the result has a meaning, since it may be a difference of two characters.
int CompareStr(StringView a, StringView b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return static_cast<int>(a[i]) - static_cast<int>(b[i]);
  }
  return SignOfLengths(a.size(), b.size());
}

// Letters are compared as capitals, which affects the order against signs between 'Z' and 'a': "_"
// sorts after "a" here but before it in CompareStr.
int CompareText(StringView a, StringView b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) {
      Char x = AsciiUpper(a[i]), y = AsciiUpper(b[i]);
      if (x != y) return static_cast<int>(x) - static_cast<int>(y);
    }
  }
  return SignOfLengths(a.size(), b.size());
}

// Plain code unit order; no locale is consulted.
int AnsiCompareStr(StringView a, StringView b) { return CompareStr(a, b); }

int AnsiCompareText(StringView a, StringView b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) {
      // Folding is done only where the characters differ, so equal stretches cost no lookups.
      Char x = FoldCase(a[i]), y = FoldCase(b[i]);
      if (x != y) return static_cast<int>(x) - static_cast<int>(y);
    }
  }
  return SignOfLengths(a.size(), b.size());
}

bool SameStr(StringView a, StringView b) { return a == b; }

bool SameText(StringView a, StringView b) {
  // Characters are matched one to one, so strings of different length cannot be equal.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!EqualsIgnoreCaseAscii(a[i], b[i])) return false;
  }
  return true;
}

bool AnsiSameText(StringView a, StringView b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!EqualsFolded(a[i], b[i])) return false;
  }
  return true;
}

bool StartsStr(StringView prefix, StringView s) {
  return prefix.size() <= s.size() && s.substr(0, prefix.size()) == prefix;
}

bool StartsText(StringView prefix, StringView s) {
  return prefix.size() <= s.size() && AnsiSameText(prefix, s.substr(0, prefix.size()));
}

bool EndsStr(StringView suffix, StringView s) {
  // The length test must come first, because the subtraction would wrap for a suffix longer than
  // s.
  return suffix.size() <= s.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool EndsText(StringView suffix, StringView s) {
  return suffix.size() <= s.size() && AnsiSameText(suffix, s.substr(s.size() - suffix.size()));
}

// An empty sub is contained in every string, whereas PosText returns 0 for it.
bool ContainsText(StringView s, StringView sub) { return FindFolded(s, sub, 0) != StringView::npos; }

// ---- trimming, searching, replacing ----------------------------------------

String Trim(StringView s) {
  // Everything up to and including U+0020 counts as blank, so tabs, line breaks and other control
  // characters go too.
  size_t first = 0, last = s.size();
  while (first < last && s[first] <= u' ') ++first;
  while (last > first && s[last - 1] <= u' ') --last;
  return String(s.substr(first, last - first));
}

String TrimLeft(StringView s) {
  size_t first = 0;
  while (first < s.size() && s[first] <= u' ') ++first;
  return String(s.substr(first));
}

String TrimRight(StringView s) {
  size_t last = s.size();
  while (last > 0 && s[last - 1] <= u' ') --last;
  return String(s.substr(0, last));
}

size_t Pos(StringView sub, StringView s, size_t offset) {
  // offset is 1-based. An empty sub, offset 0 and an offset past the end are all reported as not
  // found.
  if (sub.empty() || offset == 0 || offset > s.size()) return 0;
  size_t i = s.find(sub, offset - 1);
  return i == StringView::npos ? 0 : i + 1;
}

size_t PosText(StringView sub, StringView s) {
  if (sub.empty()) return 0;
  size_t i = FindFolded(s, sub, 0);
  return i == StringView::npos ? 0 : i + 1;
}

size_t LastDelimiter(StringView delimiters, StringView s) {
  if (delimiters.empty()) return 0;
  // Looks for the last character that is one of the delimiters, not for the delimiters as a whole
  // string.
  size_t i = s.find_last_of(delimiters);
  return i == StringView::npos ? 0 : i + 1;
}

String Copy(StringView s, long long index, long long count) {
  // An index below 1 is moved to 1 without shortening count: index 0 and count 2 on "abc" give
  // "ab".
  if (index < 1) index = 1;
  if (count <= 0) return String();
  const unsigned long long start = static_cast<unsigned long long>(index - 1);
  if (start >= s.size()) return String();
  const unsigned long long avail = s.size() - start;
  // count is cut to what remains instead of being added to the start, so a huge count meaning "to
  // the end" cannot overflow.
  const unsigned long long n = std::min(avail, static_cast<unsigned long long>(count));
  return String(s.substr(static_cast<size_t>(start), static_cast<size_t>(n)));
}

String StringOfChar(Char c, long long count) {
  if (count <= 0) return String();
  return String(static_cast<size_t>(count), c);
}

String StringReplace(StringView s, StringView oldPattern, StringView newPattern, unsigned flags) {
  // An empty pattern would match without moving pos, and replacing all would not end.
  if (oldPattern.empty()) return String(s);
  const bool ignoreCase = (flags & rfIgnoreCase) != 0;
  const bool all = (flags & rfReplaceAll) != 0;
  String result;
  size_t pos = 0;
  for (;;) {
    size_t found = ignoreCase ? FindFolded(s, oldPattern, pos) : s.find(oldPattern, pos);
    if (found == StringView::npos) break;
    if (result.empty()) result.reserve(s.size());
    result.append(s.substr(pos, found - pos));
    result.append(newPattern);
    // The search goes on behind the match in s, so inserted text is not searched again: replacing
    // "a" with "aa" ends.
    pos = found + oldPattern.size();
    if (!all) break;
  }
  // A match moves pos by at least one, so 0 means that nothing was found.
  if (pos == 0) return String(s);
  result.append(s.substr(pos));
  return result;
}

String QuotedStr(StringView s) { return AnsiQuotedStr(s, u'\''); }

String AnsiQuotedStr(StringView s, Char quote) {
  String r;
  r.reserve(s.size() + 2);
  r.push_back(quote);
  for (Char c : s) {
    r.push_back(c);
    // A quote inside the text is doubled, the form AnsiExtractQuotedStr reads back: it's becomes
    // 'it''s'.
    if (c == quote) r.push_back(quote);
  }
  r.push_back(quote);
  return r;
}

String AnsiExtractQuotedStr(StringView s, size_t& pos, Char quote) {
  // pos is 0-based and stays put when no quote stands there; this is how a caller tells a missing
  // string from an empty quoted one.
  if (pos >= s.size() || s[pos] != quote) return String();
  String r;
  size_t i = pos + 1;
  while (i < s.size()) {
    if (s[i] == quote) {
      if (i + 1 < s.size() && s[i + 1] == quote) {
        r.push_back(quote);
        i += 2;
        continue;
      }
      ++i;  // the closing quote
      // Leaves pos just behind the closing quote, ready for the caller to read on.
      pos = i;
      return r;
    }
    r.push_back(s[i]);
    ++i;
  }
  // Without a closing quote the text collected so far is returned and pos moves to the end.
  pos = s.size();
  return r;
}

String AnsiDequotedStr(StringView s, Char quote) {
  size_t pos = 0;
  String r = AnsiExtractQuotedStr(s, pos, quote);
  // Text that is not enclosed in quotes comes back whole: abc stays abc, and 'abc without its
  // closing quote keeps the opening one. When a non-empty quoted part ends early only that part is
  // returned, so 'a'b gives a.
  if ((r.empty() || pos >= s.size()) && !s.empty() && (s.front() != quote || s.back() != quote)) {
    return String(s);
  }
  return r;
}

// ---- file names ------------------------------------------------------------

String ExtractFileName(StringView path) {
  // A path that ends in '/' has an empty file name.
  size_t i = path.rfind(u'/');
  return String(i == StringView::npos ? path : path.substr(i + 1));
}

String ExtractFilePath(StringView path) {
  size_t i = path.rfind(u'/');
  // The slash is kept, so this result followed by ExtractFileName's gives the path again.
  return i == StringView::npos ? String() : String(path.substr(0, i + 1));
}

String ExtractFileDir(StringView path) {
  size_t i = path.rfind(u'/');
  if (i == StringView::npos) return String();
  // Keep the root's slash, and a slash that follows another one.
  if (i > 0 && !IsPathDelimiter(path[i - 1])) return String(path.substr(0, i));
  // "/etc" gives "/" and "a//b" gives "a//", while "/a/b" has left above with "/a".
  return String(path.substr(0, i + 1));
}

String ExtractFileExt(StringView path) {
  size_t i = LastDotOrSlash(path);
  // The search stops at the last '/' as well, so a dot in a folder name is no extension: "a.d/b"
  // has none. The result includes its dot, and for ".profile" it is the whole name.
  if (i == StringView::npos || path[i] != u'.') return String();
  return String(path.substr(i));
}

String ChangeFileExt(StringView path, StringView ext) {
  size_t i = LastDotOrSlash(path);
  // ext is appended as given and must bring its own dot; an empty ext removes the old extension.
  String r(i == StringView::npos || path[i] != u'.' ? path : path.substr(0, i));
  r.append(ext);
  return r;
}

String IncludeTrailingPathDelimiter(StringView path) {
  String r(path);
  // An empty path becomes "/", which names the root.
  if (r.empty() || r.back() != u'/') r.push_back(u'/');
  return r;
}

String ExcludeTrailingPathDelimiter(StringView path) {
  // Removes a single slash, and does so for the root too: "/" becomes empty.
  if (!path.empty() && path.back() == u'/') path.remove_suffix(1);
  return String(path);
}

// ---- system errors ------------------------------------------------------------

namespace {

// The text strerror_r gave, for both of its forms (XSI: an int result; GNU:
// the text itself, which need not be in the buffer).
[[maybe_unused]] std::string ErrnoTextOf(int result, const char* buffer) {
  // The return type of strerror_r picks the overload at compile time, which leaves the other one
  // unused.
  return result == 0 ? std::string(buffer) : std::string();
}
[[maybe_unused]] std::string ErrnoTextOf(const char* result, const char*) {
  return result ? std::string(result) : std::string();
}

}  // namespace

String SysErrorMessage(int error) {
  char buffer[256] = {};
  std::string text = ErrnoTextOf(strerror_r(error, buffer, sizeof buffer), buffer);
  // Used when the system gave no text, for example "System error 9999".
  if (text.empty()) text = "System error " + std::to_string(error);
  return FromUtf8(text);
}

}  // namespace qor
