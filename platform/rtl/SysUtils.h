// The run-time library's text, number and path routines.
//
// Positions are 1-based as in the platform (Pos, Copy); 0 means "not found".
// The plain case routines (UpperCase, SameText, CompareText) fold ASCII
// letters only; the Ansi* variants fold every letter by the Unicode tables.
// Number conversions are locale-free and use '.' as the decimal separator.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/rtl/String.h"

namespace qor {

// ---- Format ----------------------------------------------------------------

// One argument of Format: an integer, an unsigned integer, a float, a text or
// a character.
class FormatArg {
 public:
  enum class Kind { Int, UInt, Float, Text, Char, Pointer };
  FormatArg(int v) : kind_(Kind::Int), i_(v) {}
  FormatArg(long v) : kind_(Kind::Int), i_(v) {}
  FormatArg(long long v) : kind_(Kind::Int), i_(v) {}
  FormatArg(unsigned v) : kind_(Kind::UInt), u_(v) {}
  FormatArg(unsigned long v) : kind_(Kind::UInt), u_(v) {}
  FormatArg(unsigned long long v) : kind_(Kind::UInt), u_(v) {}
  FormatArg(double v) : kind_(Kind::Float), f_(v) {}
  FormatArg(const String& v) : kind_(Kind::Text), s_(v) {}
  FormatArg(StringView v) : kind_(Kind::Text), s_(v) {}
  FormatArg(const Char* v) : kind_(Kind::Text), s_(v) {}
  FormatArg(Char v) : kind_(Kind::Char), c_(v) {}
  FormatArg(const void* v) : kind_(Kind::Pointer), p_(v) {}

  Kind kind() const { return kind_; }
  long long AsInt() const { return i_; }
  unsigned long long AsUInt() const { return u_; }
  double AsFloat() const { return f_; }
  StringView AsText() const { return s_; }
  Char AsChar() const { return c_; }
  const void* AsPointer() const { return p_; }

 private:
  Kind kind_;
  long long i_ = 0;
  unsigned long long u_ = 0;
  double f_ = 0;
  StringView s_;
  Char c_ = 0;
  const void* p_ = nullptr;
};

// The platform's Format: "%" [index ":"] ["-"] [width] ["." precision] type,
// with width and precision also given as "*"; types d, u, x, X, f, g, e, n, s,
// c (not in the platform but convenient), p and "%%". A missing argument or
// a type that does not fit its argument raises EConvertError
// ("Format '%s' invalid or incompatible with argument").
String Format(StringView fmt, std::initializer_list<FormatArg> args);
String Format(StringView fmt, const std::vector<FormatArg>& args);

// ---- numbers ---------------------------------------------------------------

String IntToStr(long long value);
String UIntToStr(unsigned long long value);
String IntToHex(unsigned long long value, int digits);
// Decimal, with optional sign and blanks around; "$" or "0x" prefix for hex.
// Raises EConvertError "'%s' is not a valid integer value".
int StrToInt(StringView s);
long long StrToInt64(StringView s);
bool TryStrToInt(StringView s, int& value);
bool TryStrToInt64(StringView s, long long& value);
int StrToIntDef(StringView s, int defaultValue);
// Shortest text that reads back as the same double ("1.5", "0.1", "1E20").
String FloatToStr(double value);
// Fixed notation with the given number of decimals.
String FloatToStrF(double value, int decimals);
double StrToFloat(StringView s);  // EConvertError "'%s' is not a valid floating point value"
bool TryStrToFloat(StringView s, double& value);

// ---- case and comparison -----------------------------------------------------

String UpperCase(StringView s);      // ASCII letters only
String LowerCase(StringView s);      // ASCII letters only
String AnsiUpperCase(StringView s);  // every letter
String AnsiLowerCase(StringView s);  // every letter
// Ordinal comparisons: < 0, 0 or > 0.
int CompareStr(StringView a, StringView b);
int CompareText(StringView a, StringView b);      // ASCII case folded
int AnsiCompareStr(StringView a, StringView b);   // ordinal, as CompareStr
int AnsiCompareText(StringView a, StringView b);  // Unicode case folded
bool SameStr(StringView a, StringView b);
bool SameText(StringView a, StringView b);        // ASCII case folded
bool AnsiSameText(StringView a, StringView b);    // Unicode case folded
bool StartsStr(StringView prefix, StringView s);
bool StartsText(StringView prefix, StringView s);  // Unicode case folded
bool EndsStr(StringView suffix, StringView s);
bool EndsText(StringView suffix, StringView s);    // Unicode case folded
bool ContainsText(StringView s, StringView sub);   // Unicode case folded

// ---- trimming, searching, replacing ----------------------------------------

// Trim removes characters up to the blank (code 32) from both ends.
String Trim(StringView s);
String TrimLeft(StringView s);
String TrimRight(StringView s);
// 1-based position of sub in s at or after offset; 0 when absent or sub empty.
size_t Pos(StringView sub, StringView s, size_t offset = 1);
size_t PosText(StringView sub, StringView s);  // Unicode case folded
size_t LastDelimiter(StringView delimiters, StringView s);  // 1-based, 0 when none
// Copy(s, index, count) with the platform's clamping: index below 1 counts as 1.
String Copy(StringView s, long long index, long long count);
String StringOfChar(Char c, long long count);

enum ReplaceFlags : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
String StringReplace(StringView s, StringView oldPattern, StringView newPattern, unsigned flags);

// QuotedStr: apostrophes doubled and the whole text in apostrophes.
String QuotedStr(StringView s);
String AnsiQuotedStr(StringView s, Char quote);
// Reads a quoted text starting at pos (0-based index of the opening quote);
// doubled quotes stand for one. Leaves pos after the closing quote (or at the end).
String AnsiExtractQuotedStr(StringView s, size_t& pos, Char quote);
String AnsiDequotedStr(StringView s, Char quote);

// ---- file names (paths use '/') ---------------------------------------------

String ExtractFileName(StringView path);
String ExtractFilePath(StringView path);   // with trailing '/'
String ExtractFileDir(StringView path);    // without trailing '/'
String ExtractFileExt(StringView path);    // from the last '.', "" when none
String ChangeFileExt(StringView path, StringView ext);
String IncludeTrailingPathDelimiter(StringView path);
String ExcludeTrailingPathDelimiter(StringView path);

}  // namespace qor
