/*
 * Splits C# source into tokens one at a time. ReadToken looks at the character at pos_ and hands
 * over to a scanner for numbers, quoted literals, verbatim strings or symbols, with symbols as the
 * fallback. The scanners share line_ and pos_ with the base class: each finds the end of its token
 * and stores it in pos_, and this must happen before Emit is called with the start. Malformed
 * numbers and unterminated literals become Invalid tokens instead of exceptions, so the caller
 * decides how to react.
 */
#include "codemodel/lex/CSharpTokenizer.h"

#include "codemodel/lex/TokenizerChars.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"

namespace qor {

using namespace lex_detail;

// ---- TCSharpTokenizer -------------------------------------------------------------------

TCSharpTokenizer::TCSharpTokenizer(std::unique_ptr<TTextStream> source) : TQoBaseTokenizer(std::move(source)) {
  InitSyntax();
}
// These three only build a text source and delegate to the stream constructor, so InitSyntax runs
// exactly once for each tokenizer.
TCSharpTokenizer::TCSharpTokenizer(StringView text) : TCSharpTokenizer(TextSource(text)) {}
TCSharpTokenizer::TCSharpTokenizer(const TStrings& strings) : TCSharpTokenizer(StringsSource(strings)) {}
TCSharpTokenizer::TCSharpTokenizer(const TStrings* strings, StringView text)
    : TCSharpTokenizer(SourceOf(strings, text)) {}

// Reads one token starting at pos_, which must lie inside line_ because s[start] is read without a
// check. The order of the tests matters: identifiers come first, then numbers, and whatever no
// case claims ends in ScanSymbol.
void TCSharpTokenizer::ReadToken() {
  const std::size_t start = pos_;
  const Char* s = line_.data();
  const std::size_t n = line_.size();
  const Char c = s[start];
  if (IsIdStart(c)) {
    pos_ = SkipIdChars(s, start + 1, n);
    Emit(start, TTokenKind::Identifier);
    return;
  }
  // A dot starts a number only when a digit follows, so ".5" is one number while the dot in "a.b"
  // stays a symbol. Outside numberMode_ nothing reaches ScanNumber.
  if (numberMode_ && (IsDigit09(c) || (c == u'.' && start + 1 < n && IsDigit09(s[start + 1])))) {
    ScanNumber(start);
    return;
  }
  switch (c) {
    case u'"':
    case u'\'': ScanLiteral(start); return;
    case u'#': EmitToLineEnd(start, TTokenKind::Directive, StringView(line_).substr(start)); return;
    case u'@':
      if (start + 1 < n && s[start + 1] == u'"') {
        ScanVerbatim(start);
        return;
      }
      // The "@" stays part of the identifier's text. An "@" followed by neither a quote nor an
      // identifier start breaks out and becomes a one-character symbol.
      if (start + 1 < n && IsIdStart(s[start + 1])) {
        pos_ = SkipIdChars(s, start + 1, n);
        Emit(start, TTokenKind::Identifier);
        return;
      }
      break;
    default: break;
  }
  ScanSymbol(start);
}

// Scans digits, fraction, exponent and suffix in that order. numberKind_ tells how the number is
// written and numberType_ what type it has, and the two are independent: "5f" is Integer and
// Float, "1.5" is Real and Double, "0x1FL" is Hex and Long.
void TCSharpTokenizer::ScanNumber(std::size_t start) {
  const Char* s = line_.data();
  const std::size_t n = line_.size();
  std::size_t p = start;
  bool real = false;
  bool hex = false;
  numberKind_ = TNumberKind::Integer;
  numberType_ = TNumberType::Int;
  // Emits what was read so far as one Invalid token ending at end, so scanning goes on behind the
  // malformed part.
  auto invalid = [&](std::size_t end) {
    pos_ = end;
    Emit(start, TTokenKind::Invalid);
  };
  if (s[p] == u'.') {
    p = SkipDigits(s, p + 1, n);
    real = true;
  } else {
    ++p;  // the first digit
    if (p < n && (s[p] == u'x' || s[p] == u'X')) {
      ++p;
      if (p >= n || !IsHexDigit(s[p])) return invalid(p);
      p = SkipHexDigits(s, p, n);
      hex = true;
      numberKind_ = TNumberKind::Hex;
    } else {
      p = SkipDigits(s, p, n);
      if (p < n && s[p] == u'.') {
        if (p + 1 < n && IsDigit09(s[p + 1])) {
          p = SkipDigits(s, p + 2, n);
          real = true;
        } else {
          return invalid(p + 1);
        }
      }
    }
  }
  // Skipped for hex, where "e" is a digit that SkipHexDigits has already taken. A sign is optional
  // but a digit is required: "1e+" becomes Invalid.
  if (!hex && p < n && (s[p] == u'e' || s[p] == u'E')) {
    ++p;
    real = true;
    if (p < n && (s[p] == u'+' || s[p] == u'-')) ++p;
    if (p >= n || !IsDigit09(s[p])) return invalid(p);
    p = SkipDigits(s, p, n);
  }
  if (real) {
    numberKind_ = TNumberKind::Real;
    numberType_ = TNumberType::Double;
  }
  if (p < n) {
    switch (AsciiLower(s[p])) {
      case u'd':
        numberType_ = TNumberType::Double;
        ++p;
        break;
      case u'f':
        numberType_ = TNumberType::Float;
        ++p;
        break;
      case u'm':
        // On a hex number "m" is not consumed and starts the next token.
        if (!hex) {
          numberType_ = TNumberType::Decimal;
          ++p;
        }
        break;
      case u'l':
        ++p;
        // L and U need an integer. The suffix letter is already counted in p, so "1.5L" becomes
        // one Invalid token that includes the "L".
        if (real) return invalid(p);
        if (p < n && AsciiLower(s[p]) == u'u') {
          ++p;
          numberType_ = TNumberType::ULong;
        } else {
          numberType_ = TNumberType::Long;
        }
        break;
      case u'u':
        ++p;
        if (real) return invalid(p);
        if (p < n && AsciiLower(s[p]) == u'l') {
          ++p;
          numberType_ = TNumberType::ULong;
        } else {
          numberType_ = TNumberType::UInt;
        }
        break;
      default: break;
    }
  }
  pos_ = p;
  Emit(start, TTokenKind::Number);
}

// Serves both quote characters; only the one that opened the literal closes it. The literal must
// end on its own line, and the number of characters between single quotes is not checked.
void TCSharpTokenizer::ScanLiteral(std::size_t start) {
  const Char* s = line_.data();
  const std::size_t n = line_.size();
  const Char quote = s[start];
  std::size_t p = start + 1;
  for (;;) {
    if (p >= n) {
      pos_ = n;
      Emit(start, TTokenKind::Invalid);
      return;
    }
    const Char c = s[p];
    if (c == u'\\') {
      if (p + 1 >= n) {
        pos_ = n;
        Emit(start, TTokenKind::Invalid);
        return;
      }
      // Steps over the backslash and the character after it, so an escaped quote cannot close the
      // literal.
      p += 2;
      continue;
    }
    ++p;
    if (c == quote) break;
  }
  pos_ = p;
  Emit(start, TTokenKind::Literal);
}

// Backslashes have no meaning here and a doubled quote stands for one. The text can span lines, so
// it is collected in tokenText_ chunk by chunk and kind_ is set directly instead of through Emit.
// For @"a""b" the search finds the quote at 3, sees another at 4, goes on from 5 and closes at 6,
// which leaves p at 7.
void TCSharpTokenizer::ScanVerbatim(std::size_t start) {
  tokenText_.clear();
  std::size_t chunkStart = start;
  std::size_t p = start + 2;
  for (;;) {
    // Taken anew in each round because ReadContinuationLine changes line_, and a view of the old
    // line must not be used after that.
    const StringView line(line_);
    bool closed = false;
    while (p < line.size()) {
      const std::size_t q = line.find(u'"', p);
      if (q == StringView::npos) {
        p = line.size();
        break;
      }
      if (q + 1 < line.size() && line[q + 1] == u'"') {
        p = q + 2;
        continue;
      }
      p = q + 1;
      closed = true;
      break;
    }
    tokenText_.append(line_.data() + chunkStart, p - chunkStart);
    Record(chunkStart, p);
    if (closed) {
      pos_ = p;
      kind_ = TTokenKind::Literal;
      return;
    }
    if (!ReadContinuationLine()) {
      pos_ = line_.size();
      kind_ = TTokenKind::Invalid;
      return;
    }
    rawMark_ = true;
    tokenText_.append(kCrLf);
    chunkStart = 0;
    p = 0;
  }
}

// Takes the longest symbol the switch knows, with one character as the default. At the end of the
// line d is 0, which matches no case.
void TCSharpTokenizer::ScanSymbol(std::size_t start) {
  const Char* s = line_.data();
  const std::size_t n = line_.size();
  const Char c = s[start];
  const Char d = start + 1 < n ? s[start + 1] : Char(0);
  std::size_t len = 1;
  switch (c) {
    case u'/':
      if (d == u'*') {
        tokenText_.assign(u"/*");
        pos_ = start + 2;
        ScanBlockComment(start, u'*', u'/', TCommentStyle::Block, false);
        return;
      }
      if (d == u'/') {
        ScanLineComment(start);
        return;
      }
      if (d == u'=') len = 2;
      break;
    case u'&':
    case u'+':
    case u'|':
      if (d == c || d == u'=') len = 2;
      break;
    case u'-':
      if (d == u'-' || d == u'=' || d == u'>') len = 2;
      break;
    case u'?':
      if (d == u'?') len = 2;
      break;
    case u':':
      if (d == u':' && CSharpLanguageVersion.load(std::memory_order_relaxed) >= kCSharpGenericsVersion) len = 2;
      break;
    case u'<':
    case u'>':
      // ">>" comes out as a single symbol even where it closes two generic lists, so readers of
      // type arguments have to count it as two closers.
      if (d == c) {
        len = (start + 2 < n && s[start + 2] == u'=') ? 3 : 2;
      } else if (d == u'=') {
        len = 2;
      }
      break;
    case u'!':
    case u'%':
    case u'*':
    case u'=':
    case u'^':
      if (d == u'=') len = 2;
      break;
    default: break;
  }
  pos_ = start + len;
  Emit(start, TTokenKind::Symbol);
}

}  // namespace qor
