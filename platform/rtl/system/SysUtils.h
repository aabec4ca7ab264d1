// The run-time library's text, number and path routines.
//
// Positions are 1-based as in the platform (Pos, Copy); 0 means "not found".
// The plain case routines (UpperCase, SameText, CompareText) fold ASCII
// letters only; the Ansi* variants and the *Text searches fold every letter by
// the Unicode tables (simple mappings, so lengths never change).
// Number conversions are locale-free and use '.' as the decimal separator.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/rtl/text/String.h"

namespace qor {

// ---- Format ----------------------------------------------------------------

// One argument of Format: an integer, an unsigned integer, a float, a text, a
// character or a pointer. A text argument refers to the caller's string, which
// must outlive the Format call (temporaries in the argument list do).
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
  FormatArg(const Char* v) : kind_(Kind::Text), s_(v ? StringView(v) : StringView()) {}
  FormatArg(Char v) : kind_(Kind::Char), c_(v) {}
  FormatArg(const void* v) : kind_(Kind::Pointer), p_(v) {}
  // A narrow string would silently become a pointer argument: refuse it.
  FormatArg(const char*) = delete;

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
// with index, width and precision also given as "*" (taking an integer
// argument); the type letter is case-insensitive.
//   d  integer (signed or unsigned); precision = minimum digits, zero padded
//   u  integer as unsigned (a negative value in the 32-bit range as 32 bits,
//      as the platform's Integer; otherwise as 64 bits)
//   x  hexadecimal with upper-case digits (also %x); precision = minimum digits;
//      negative values as for u
//   f  fixed, precision decimals (default 2); beyond 18 integer digits the
//      general form is used
//   n  as f with ',' between thousands
//   e  scientific "-d.dddE+ddd", precision significant digits (default 15)
//   g  general, as FloatToStr, precision significant digits (default 15)
//   s  text (or a character); precision truncates
//   c  a character (or an integer character code); not in the platform
//   p  pointer as 16 upper-case hexadecimal digits
//   %% a percent sign
// An index sets the argument of this and the following specifiers. Width pads
// with blanks on the left, or on the right after "-". Floats use 15
// significant digits, rounded half away from zero, and print "NAN", "INF" and
// "-INF". A missing argument, a type that does not fit its argument, a broken
// specifier or a width or precision above 16M raises EConvertError
// ("Format '%s' invalid or incompatible with argument").
String Format(StringView fmt, std::initializer_list<FormatArg> args);
String Format(StringView fmt, const std::vector<FormatArg>& args);

// ---- numbers ---------------------------------------------------------------

String IntToStr(long long value);
String UIntToStr(unsigned long long value);
// Upper-case hexadecimal, at least digits long. A negative int converts to 64
// bits here; pass static_cast<unsigned>(v) for its 32-bit form.
String IntToHex(unsigned long long value, int digits);
// As the platform's Val: leading blanks (code 32) are skipped, then an
// optional '+' or '-', then decimal digits, or hexadecimal digits after '$',
// 'x', 'X', '0x' or '0X'. Nothing may follow (not even blanks). Decimal
// values out of range are errors; hexadecimal ones may use all bits of the
// type ("$FFFFFFFF" is -1 for StrToInt, "$100000000" an error).
// Raises EConvertError "'%s' is not a valid integer value".
int StrToInt(StringView s);
long long StrToInt64(StringView s);
[[nodiscard]] bool TryStrToInt(StringView s, int& value);
[[nodiscard]] bool TryStrToInt64(StringView s, long long& value);
int StrToIntDef(StringView s, int defaultValue);
long long StrToInt64Def(StringView s, long long defaultValue);
// The platform's general float format with 15 significant digits: trailing
// zeros dropped, fixed notation unless the decimal exponent calls for the
// scientific one ("0.1", "1.5", "100000000000000", "1E15", "0.0001",
// "1E-5", "1.23456789012346E-5"); "NAN", "INF", "-INF".
String FloatToStr(double value);
// Fixed notation with the given number of decimals (0 to 18; outside that
// range the nearest), as Format("%.*f").
String FloatToStrF(double value, int decimals);
// Blanks around are allowed; an optional sign, digits with an optional '.'
// and fraction (at least one digit), an optional exponent "E[+-]digits";
// "INF" and "NAN" in any case. A value that overflows a double is an error;
// one that underflows reads as zero.
double StrToFloat(StringView s);  // EConvertError "'%s' is not a valid floating point value"
[[nodiscard]] bool TryStrToFloat(StringView s, double& value);

// ---- case and comparison -----------------------------------------------------

String UpperCase(StringView s);      // ASCII letters only
String LowerCase(StringView s);      // ASCII letters only
String AnsiUpperCase(StringView s);  // every letter
String AnsiLowerCase(StringView s);  // every letter
// Ordinal comparisons: < 0, 0 or > 0 (only the sign is significant).
int CompareStr(StringView a, StringView b);
// ASCII letters folded to upper case, as the platform does: "a" < "_"
// because 'A' < '_'.
int CompareText(StringView a, StringView b);
int AnsiCompareStr(StringView a, StringView b);  // ordinal, as CompareStr
// Characters compared by FoldCase (Unicode.h), whose keys are lower case:
// "_" < "a" here, unlike CompareText.
int AnsiCompareText(StringView a, StringView b);
bool SameStr(StringView a, StringView b);
bool SameText(StringView a, StringView b);      // ASCII case folded
bool AnsiSameText(StringView a, StringView b);  // Unicode case folded
bool StartsStr(StringView prefix, StringView s);
bool StartsText(StringView prefix, StringView s);  // Unicode case folded
bool EndsStr(StringView suffix, StringView s);
bool EndsText(StringView suffix, StringView s);   // Unicode case folded
bool ContainsText(StringView s, StringView sub);  // Unicode case folded

// ---- trimming, searching, replacing ----------------------------------------

// Trim removes characters up to the blank (code 32) from both ends.
String Trim(StringView s);
String TrimLeft(StringView s);
String TrimRight(StringView s);
// 1-based position of sub in s at or after offset; 0 when absent, when sub is
// empty, or when offset is 0 or past the end of s.
size_t Pos(StringView sub, StringView s, size_t offset = 1);
size_t PosText(StringView sub, StringView s);               // Unicode case folded
size_t LastDelimiter(StringView delimiters, StringView s);  // 1-based, 0 when none
// Copy(s, index, count) with the platform's clamping: index below 1 counts as
// 1 (count unchanged), a negative count as 0, and the copy stops at the end.
String Copy(StringView s, long long index, long long count);
String StringOfChar(Char c, long long count);

// Replaces the first (or, with rfReplaceAll, every) non-overlapping
// occurrence, scanning left to right; rfIgnoreCase matches by FoldCase. An
// empty oldPattern leaves s unchanged.
enum ReplaceFlags : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
String StringReplace(StringView s, StringView oldPattern, StringView newPattern, unsigned flags);

// QuotedStr: apostrophes doubled and the whole text in apostrophes.
String QuotedStr(StringView s);
String AnsiQuotedStr(StringView s, Char quote);
// Reads a quoted text starting at pos (0-based index of the opening quote);
// doubled quotes stand for one. Leaves pos after the closing quote (or at the
// end when the text is unterminated). When s[pos] is not the quote, returns
// "" and leaves pos alone.
String AnsiExtractQuotedStr(StringView s, size_t& pos, Char quote);
// The quoted text s without its quotes; s itself when it does not start with
// the quote, and when it is unterminated and does not end with the quote.
String AnsiDequotedStr(StringView s, Char quote);

// ---- file names (paths use '/') ---------------------------------------------

String ExtractFileName(StringView path);  // after the last '/'
String ExtractFilePath(StringView path);  // up to and with the last '/'
// Without the trailing '/', except for the root ("/a" gives "/").
String ExtractFileDir(StringView path);
// From the last '.' after the last '/' ("a/b.tar.gz" gives ".gz",
// ".profile" gives ".profile"); "" when none.
String ExtractFileExt(StringView path);
// Replaces the extension (as ExtractFileExt finds it) or appends ext.
String ChangeFileExt(StringView path, StringView ext);
// Appends '/' unless the path ends with one ("" gives "/", as the platform).
String IncludeTrailingPathDelimiter(StringView path);
// Removes one trailing '/' ("/" gives "").
String ExcludeTrailingPathDelimiter(StringView path);

// ---- system errors ------------------------------------------------------------

// The system's text for an error number (errno), as "No such file or
// directory"; "System error N" when the system has no text for it. Safe from
// any thread.
String SysErrorMessage(int error);

}  // namespace qor
