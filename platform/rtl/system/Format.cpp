// Format and the float-to-text conversions it shares with FloatToStr.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {
namespace {

// ---- decimal digits of a double ----------------------------------------------

// A double as decimal digits: value = (-)0.d1 d2 ... dn * 10^exponent, without
// trailing zeros (count 0 for zero).
struct Decimal {
  // Set for -0.0 too, and kept when rounding leaves no digits, so the printing code tests count
  // before it writes a minus sign.
  bool negative = false;
  // Places the decimal point relative to the digits: 123.45 is "12345" with exponent 3, and 0.05
  // is "5" with exponent -1.
  int exponent = 0;
  int count = 0;
  // Entries at or past count may be stale after rounding; DigitAt reads them as '0'.
  char digits[20] = {};
};

constexpr int kFloatDigits = 15;  // significant digits of a double, as the platform prints them

// When no digit is left the exponent returns to 0, so that a value rounded away looks the same as
// a true zero to the code that prints it.
void StripTrailingZeros(Decimal& d) {
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
  if (d.count == 0) d.exponent = 0;
}

// The 15 significant digits of a finite value, correctly rounded.
Decimal ToDecimal(double value) {
  Decimal d;
  d.negative = std::signbit(value);
  // Zero leaves here with count 0 and exponent 0; only the sign of -0.0 is recorded.
  if (value == 0) return d;
  char buf[40];
  // In scientific form the precision counts the digits after the point, so one less than
  // kFloatDigits gives 15 in total. The sign is already stored, hence fabs.
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, kFloatDigits - 1);
  // buf: "d.dddddddddddddde[+-]xx"
  const char* p = buf;
  d.digits[d.count++] = *p++;
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') d.digits[d.count++] = *p++;
  }
  ++p;  // 'e'
  int exp10 = 0;
  // from_chars accepts a '-' but not a '+', so the plus has to be stepped over.
  std::from_chars(p[0] == '+' ? p + 1 : p, r.ptr, exp10);
  // Moves the point from behind the first digit to before it: 1.5e+02 becomes digits "15" with
  // exponent 3, that is 0.15 * 10^3.
  d.exponent = exp10 + 1;
  StripTrailingZeros(d);
  return d;
}

// Keeps the first keep digits, rounding half away from zero on the digits.
void RoundDigits(Decimal& d, int keep) {
  if (keep >= d.count) return;
  // The value is below a tenth of the last kept place, so it rounds to zero whatever its digits
  // are.
  if (keep < 0) {
    d.count = 0;
    d.exponent = 0;
    return;
  }
  // Only the first dropped digit decides, and it comes from the 15-digit form rather than the
  // exact binary value: 2.675 is stored slightly low, yet its digits are "2675", so two decimals
  // give 2.68.
  const bool up = d.digits[keep] >= '5';
  d.count = keep;
  if (up) {
    // Carries through trailing nines; the zeros they turn into are stripped at the end.
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') {
      d.digits[i] = '0';
      --i;
    }
    if (i >= 0) {
      ++d.digits[i];
    } else {
      // All nines (or nothing kept): the value becomes 1 * 10^exponent.
      d.digits[0] = '1';
      // 9.99 kept to two digits becomes "1" with exponent 2, that is 10. With keep 0 the same path
      // turns 0.006 at two decimals into 0.01.
      d.count = 1;
      ++d.exponent;
    }
  }
  StripTrailingZeros(d);
}

// Reads '0' on both sides of the stored digits, which supplies trailing zeros as well as the zeros
// between the point and the first digit of a small number.
char DigitAt(const Decimal& d, int i) { return i >= 0 && i < d.count ? d.digits[i] : '0'; }

void AppendAscii(String& out, const char* s) {
  while (*s) out.push_back(static_cast<Char>(*s++));
}

void AppendInt(String& out, long long v) {
  // 24 bytes hold the longest 64-bit value, 19 digits and a sign.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// Returns true (and appends the text) for NaN and infinities.
bool AppendSpecial(String& out, double value) {
  // The sign of a NaN is not printed.
  if (std::isnan(value)) {
    AppendAscii(out, "NAN");
    return true;
  }
  if (std::isinf(value)) {
    AppendAscii(out, value < 0 ? "-INF" : "INF");
    return true;
  }
  return false;
}

// The platform's general format with the given significant digits (1..15):
// fixed when the exponent lies in -3..precision, else "d.dddE[-]x".
void AppendGeneral(String& out, double value, int precision) {
  if (AppendSpecial(out, value)) return;
  Decimal d = ToDecimal(value);
  RoundDigits(d, precision);
  // Tested after rounding and before the sign is written, so -0.0 prints as "0".
  if (d.count == 0) {
    out.push_back(u'0');
    return;
  }
  if (d.negative) out.push_back(u'-');
  // With precision 15, 0.0001 (exponent -3) stays fixed and 0.00001 becomes "1E-5"; 1E15 has
  // exponent 16 and leaves fixed notation.
  if (d.exponent > precision || d.exponent < -3) {
    out.push_back(static_cast<Char>(d.digits[0]));
    if (d.count > 1) {
      out.push_back(u'.');
      for (int i = 1; i < d.count; ++i) out.push_back(static_cast<Char>(d.digits[i]));
    }
    out.push_back(u'E');
    AppendInt(out, d.exponent - 1);
    return;
  }
  if (d.exponent <= 0) {
    out.append(u"0.");
    // An exponent of -1 puts one zero after the point, so 0.05 prints as "0.05"; exponent 0 adds
    // none.
    out.append(static_cast<size_t>(-d.exponent), u'0');
    for (int i = 0; i < d.count; ++i) out.push_back(static_cast<Char>(d.digits[i]));
    return;
  }
  // The integer part may be longer than the stored digits: 1200 is "12" with exponent 4, and
  // DigitAt fills the last two places.
  for (int i = 0; i < d.exponent; ++i) out.push_back(static_cast<Char>(DigitAt(d, i)));
  if (d.count > d.exponent) {
    out.push_back(u'.');
    for (int i = d.exponent; i < d.count; ++i) out.push_back(static_cast<Char>(d.digits[i]));
  }
}

constexpr int kMaxFixedIntegerDigits = 18;
constexpr int kMaxDecimals = 18;

// Fixed notation with decimals (0..18), thousands separated by ',' when asked.
void AppendFixed(String& out, double value, int decimals, bool thousands) {
  if (AppendSpecial(out, value)) return;
  Decimal d = ToDecimal(value);
  // From 1E18 upwards the requested decimals and separators are dropped and the general format is
  // used, so 1E18 prints as "1E18".
  if (d.exponent > kMaxFixedIntegerDigits) {
    AppendGeneral(out, value, kFloatDigits);
    return;
  }
  // The digits to keep are counted from the first significant one: 1234.567 has exponent 4, so two
  // decimals keep 6 digits and give 1234.57.
  RoundDigits(d, d.exponent + decimals);
  // A negative value that rounds to nothing loses its sign: -0.001 with two decimals prints
  // "0.00".
  if (d.negative && d.count > 0) out.push_back(u'-');
  if (d.exponent <= 0) {
    out.push_back(u'0');
  } else {
    for (int i = 0; i < d.exponent; ++i) {
      // A comma goes where the number of integer digits still to come is a multiple of three:
      // 1234567 gets one before i = 1 and one before i = 4.
      if (thousands && i > 0 && (d.exponent - i) % 3 == 0) out.push_back(u',');
      out.push_back(static_cast<Char>(DigitAt(d, i)));
    }
  }
  if (decimals > 0) {
    out.push_back(u'.');
    // For a negative exponent the index starts below zero, and DigitAt gives the leading zeros:
    // 0.05 with three decimals reads indexes -1, 0 and 1 and prints "050".
    for (int i = 0; i < decimals; ++i) out.push_back(static_cast<Char>(DigitAt(d, d.exponent + i)));
  }
}

// Scientific "-d.dddE+ddd" with precision significant digits (1..18).
void AppendScientific(String& out, double value, int precision) {
  if (AppendSpecial(out, value)) return;
  Decimal d = ToDecimal(value);
  // A precision above 15 is accepted, but the places past the 15th are printed as zeros.
  RoundDigits(d, precision < kFloatDigits ? precision : kFloatDigits);
  if (d.negative && d.count > 0) out.push_back(u'-');
  out.push_back(static_cast<Char>(DigitAt(d, 0)));
  if (precision > 1) {
    out.push_back(u'.');
    for (int i = 1; i < precision; ++i) out.push_back(static_cast<Char>(DigitAt(d, i)));
  }
  // Zero has exponent 0 by convention, which would otherwise come out as E-001.
  int e = d.count > 0 ? d.exponent - 1 : 0;
  out.push_back(u'E');
  out.push_back(e < 0 ? u'-' : u'+');
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, e < 0 ? -e : e);
  // The exponent has at least three digits, as in "1.5E+005".
  for (ptrdiff_t k = r.ptr - buf; k < 3; ++k) out.push_back(u'0');
  out.append(buf, r.ptr);
}

// ---- Format ------------------------------------------------------------------

constexpr long long kMaxWidth = 1 << 24;

// Expands one format string. Run copies the literal text and hands each specifier to Spec, which
// reads index, width and precision, lets Expand append the converted argument and then pads it.
// The string and the arguments are only referred to, so they must outlive the call to Run.
class Formatter {
 public:
  Formatter(StringView fmt, const FormatArg* args, size_t count) : fmt_(fmt), args_(args), count_(count) {}

  String Run() {
    String out;
    out.reserve(fmt_.size() + 16);
    size_t i = 0;
    const size_t n = fmt_.size();
    while (i < n) {
      size_t pct = fmt_.find(u'%', i);
      if (pct == StringView::npos) {
        out.append(fmt_.substr(i));
        break;
      }
      out.append(fmt_.substr(i, pct - i));
      i = pct + 1;
      // "%%" prints one percent sign and takes no argument.
      if (i < n && fmt_[i] == u'%') {
        out.push_back(u'%');
        ++i;
        continue;
      }
      i = Spec(i, out);
    }
    return out;
  }

 private:
  [[noreturn]] void Invalid() const {
    throw EConvertError(u"Format '" + String(fmt_) + u"' invalid or incompatible with argument");
  }

  const FormatArg& NextArg() {
    // Checked at the point of use, so it also catches an explicit index past the end of the
    // arguments.
    if (next_ >= count_) Invalid();
    return args_[next_++];
  }

  long long IntArg() {
    const FormatArg& a = NextArg();
    if (a.kind() == FormatArg::Kind::Int) return a.AsInt();
    if (a.kind() == FormatArg::Kind::UInt) {
      // A value too large for long long is clamped; Number then refuses it as wider than
      // kMaxWidth.
      return a.AsUInt() > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(a.AsUInt());
    }
    Invalid();
  }

  // A number or "*" at i; -1 when there is none.
  long long Number(size_t& i) {
    if (i < fmt_.size() && fmt_[i] == u'*') {
      ++i;
      long long v = IntArg();
      if (v > kMaxWidth) Invalid();
      // A negative "*" argument counts as not given; it does not switch to left alignment.
      return v < 0 ? -1 : v;
    }
    if (i >= fmt_.size() || fmt_[i] < u'0' || fmt_[i] > u'9') return -1;
    long long v = 0;
    while (i < fmt_.size() && fmt_[i] >= u'0' && fmt_[i] <= u'9') {
      v = v * 10 + (fmt_[i] - u'0');
      // Checked after each digit, so v cannot overflow however long the number is.
      if (v > kMaxWidth) Invalid();
      ++i;
    }
    return v;
  }

  // Parses and expands the specifier after a '%' at i; returns the index after it.
  size_t Spec(size_t i, String& out) {
    const size_t n = fmt_.size();
    bool left = false;
    long long width = -1, precision = -1;
    // [index ":"] or [width]
    size_t start = i;
    // A leading number may be an argument index or a width; only the character after it tells
    // which.
    long long first = Number(i);
    if (i < n && fmt_[i] == u':') {
      if (first < 0) Invalid();
      // The index is 0-based, and later specifiers without one go on from there: after "%2:s" a
      // plain "%s" takes argument 3.
      next_ = static_cast<size_t>(first);
      ++i;
      first = -1;
      start = i;
    }
    // The position is compared as well because a "*" with a negative argument moves i but yields
    // -1; it has still used up the width.
    if (first >= 0 || i != start) {
      width = first;
    } else {
      if (i < n && fmt_[i] == u'-') {
        left = true;
        ++i;
      }
      width = Number(i);
    }
    if (i < n && fmt_[i] == u'.') {
      ++i;
      const size_t at = i;
      precision = Number(i);
      // A "*" with a negative argument moves i, so precision stays -1 and the type's default
      // applies.
      if (i == at) precision = 0;  // "." without digits
    }
    if (i >= n) Invalid();
    const Char type = fmt_[i++];
    const size_t before = out.size();
    Expand(type, precision, out);
    const size_t len = out.size() - before;
    // Width is a minimum: longer text is not cut. Padding is measured on what Expand has just
    // appended.
    if (width > 0 && static_cast<size_t>(width) > len) {
      const size_t pad = static_cast<size_t>(width) - len;
      if (left) {
        out.append(pad, u' ');
      } else {
        out.insert(before, pad, u' ');
      }
    }
    return i;
  }

  // The argument must be an Int or UInt, which the caller has checked. With "%x", -1 prints as
  // FFFFFFFF, while values below INT_MIN keep their 64-bit pattern.
  static unsigned long long AsUnsigned(const FormatArg& a) {
    if (a.kind() == FormatArg::Kind::UInt) return a.AsUInt();
    long long v = a.AsInt();
    // A negative Integer prints as its 32-bit pattern, as the platform's does.
    if (v < 0 && v >= INT_MIN) return static_cast<unsigned>(static_cast<int>(v));
    return static_cast<unsigned long long>(v);
  }

  // For integers precision is the least number of digits. The sign is written before this call, so
  // "%.3d" of -5 gives "-005".
  static void AppendDigits(String& out, const char* first, const char* last, long long precision) {
    const long long len = last - first;
    if (precision > len) out.append(static_cast<size_t>(precision - len), u'0');
    out.append(first, last);
  }

  // Each type letter accepts only certain argument kinds and does not convert between integer and
  // float: "%d" of a Float and "%f" of an Int both raise EConvertError.
  void Expand(Char type, long long precision, String& out) {
    using K = FormatArg::Kind;
    switch (type) {
      case u'd':
      case u'D': {
        const FormatArg& a = NextArg();
        char buf[24];
        std::to_chars_result r;
        if (a.kind() == K::Int) {
          long long v = a.AsInt();
          if (v < 0) out.push_back(u'-');
          // Negated as unsigned, because the magnitude of the lowest long long does not fit in a
          // long long.
          unsigned long long mag =
              v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
          r = std::to_chars(buf, buf + sizeof buf, mag);
        } else if (a.kind() == K::UInt) {
          r = std::to_chars(buf, buf + sizeof buf, a.AsUInt());
        } else {
          Invalid();
        }
        AppendDigits(out, buf, r.ptr, precision);
        return;
      }
      case u'u':
      case u'U':
      case u'x':
      case u'X': {
        const FormatArg& a = NextArg();
        if (a.kind() != K::Int && a.kind() != K::UInt) Invalid();
        const bool hex = type == u'x' || type == u'X';
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, AsUnsigned(a), hex ? 16 : 10);
        // to_chars writes hexadecimal in lower case; decimal digits pass through unchanged.
        for (char* p = buf; p < r.ptr; ++p) {
          if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
        }
        AppendDigits(out, buf, r.ptr, precision);
        return;
      }
      case u'f':
      case u'F':
      case u'n':
      case u'N': {
        const FormatArg& a = NextArg();
        if (a.kind() != K::Float) Invalid();
        // Two decimals when no precision is given; larger requests are cut to kMaxDecimals.
        int decimals = precision < 0 ? 2 : static_cast<int>(std::min<long long>(precision, kMaxDecimals));
        AppendFixed(out, a.AsFloat(), decimals, type == u'n' || type == u'N');
        return;
      }
      case u'e':
      case u'E': {
        const FormatArg& a = NextArg();
        if (a.kind() != K::Float) Invalid();
        int p = precision < 0 ? kFloatDigits : static_cast<int>(std::min<long long>(precision, 18));
        AppendScientific(out, a.AsFloat(), p < 1 ? 1 : p);
        return;
      }
      case u'g':
      case u'G': {
        const FormatArg& a = NextArg();
        if (a.kind() != K::Float) Invalid();
        int p = precision < 0 ? kFloatDigits : static_cast<int>(std::min<long long>(precision, kFloatDigits));
        AppendGeneral(out, a.AsFloat(), p < 1 ? 1 : p);
        return;
      }
      case u's':
      case u'S': {
        const FormatArg& a = NextArg();
        StringView text;
        // Declared outside the branches because text may point at it until the append below.
        Char one = 0;
        if (a.kind() == K::Text) {
          text = a.AsText();
        } else if (a.kind() == K::Char) {
          one = a.AsChar();
          text = StringView(&one, 1);
        } else {
          Invalid();
        }
        // For text, precision is the greatest length: "%.3s" of "abcdef" gives "abc".
        if (precision >= 0 && static_cast<size_t>(precision) < text.size()) {
          text = text.substr(0, static_cast<size_t>(precision));
        }
        out.append(text);
        return;
      }
      case u'c':
      case u'C': {
        const FormatArg& a = NextArg();
        if (a.kind() == K::Char) {
          // Besides a Char, an integer that fits one 16-bit code unit is accepted.
          out.push_back(a.AsChar());
        } else if (a.kind() == K::Int && a.AsInt() >= 0 && a.AsInt() <= 0xFFFF) {
          out.push_back(static_cast<Char>(a.AsInt()));
        } else if (a.kind() == K::UInt && a.AsUInt() <= 0xFFFF) {
          out.push_back(static_cast<Char>(a.AsUInt()));
        } else {
          Invalid();
        }
        return;
      }
      case u'p':
      case u'P': {
        const FormatArg& a = NextArg();
        if (a.kind() != K::Pointer) Invalid();
        // Zero-padded to the full pointer size, 16 digits where pointers have 8 bytes.
        out.append(IntToHex(static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(a.AsPointer())),
                            static_cast<int>(sizeof(void*) * 2)));
        return;
      }
      default: Invalid();
    }
  }

  StringView fmt_;
  const FormatArg* args_;
  size_t count_;
  // Index of the argument taken next. "*" widths and precisions advance it too, and an "index:"
  // prefix sets it.
  size_t next_ = 0;
};

}  // namespace

String Format(StringView fmt, std::initializer_list<FormatArg> args) {
  return Formatter(fmt, args.begin(), args.size()).Run();
}

String Format(StringView fmt, const std::vector<FormatArg>& args) {
  return Formatter(fmt, args.data(), args.size()).Run();
}

String FloatToStr(double value) {
  String out;
  // Fifteen digits hide the last binary noise: 0.1 + 0.2 prints as 0.3.
  AppendGeneral(out, value, kFloatDigits);
  return out;
}

String FloatToStrF(double value, int decimals) {
  String out;
  // Decimals outside 0..18 are clamped rather than refused.
  AppendFixed(out, value, decimals < 0 ? 0 : (decimals > kMaxDecimals ? kMaxDecimals : decimals), false);
  return out;
}

}  // namespace qor
