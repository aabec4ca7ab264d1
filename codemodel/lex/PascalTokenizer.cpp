#include "codemodel/lex/PascalTokenizer.h"

#include "codemodel/lex/TokenizerChars.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"

namespace qor {

using namespace lex_detail;

// ---- TPascalTokenizer -----------------------------------------------------------------

TPascalTokenizer::TPascalTokenizer(std::unique_ptr<TTextStream> source) : TQoBaseTokenizer(std::move(source)) {
  InitSyntax();
}
TPascalTokenizer::TPascalTokenizer(StringView text) : TPascalTokenizer(TextSource(text)) {}
TPascalTokenizer::TPascalTokenizer(const TStrings& strings) : TPascalTokenizer(StringsSource(strings)) {}
TPascalTokenizer::TPascalTokenizer(const TStrings* strings, StringView text)
    : TPascalTokenizer(SourceOf(strings, text)) {}

void TPascalTokenizer::InitSyntax() { ampersandEscapes_ = PascalAmpersandEscapes.load(std::memory_order_relaxed); }

// The whole scanner, built into ReadNextToken. Most names and symbols are
// taken before it by TakeShortToken; it reads the rest, with kMayMark false
// (not marking) leaving the mark alone. Its first cases repeat the plain-token
// rules (as PeekPlainToken and TakeShortToken do) on purpose: it also reads
// names with characters above 127, and a call per token to a shared routine
// costs the tokenizer about a tenth more.
template <bool kMayMark>
[[gnu::always_inline]] inline void TPascalTokenizer::ScanToken() {
  const std::size_t start = pos_;
  const Char* s = line_.data();
  const std::size_t n = line_.size();
  const Char c = s[start];
  if (IsIdStart(c)) {
    pos_ = SkipIdChars(s, start + 1, n);
    Emit<kMayMark>(start, TTokenKind::Identifier);
    return;
  }
  // The character after c, 0 at the end of the line.
  const Char d = start + 1 < n ? s[start + 1] : Char(0);
  std::size_t len = 1;
  switch (c) {
    case u'$':
    case u'0':
    case u'1':
    case u'2':
    case u'3':
    case u'4':
    case u'5':
    case u'6':
    case u'7':
    case u'8':
    case u'9': ScanNumber(start); return;
    case u'#':
    case u'\'': ScanString(start); return;
    case u'"':
      if (asmMode_) {
        const std::size_t close = FindChar(s, start + 1, n, u'"');
        if (close == npos) {
          pos_ = n;
          Emit(start, TTokenKind::Invalid);
        } else {
          pos_ = close + 1;
          Emit(start, TTokenKind::Literal);
        }
        return;
      }
      break;
    case u'&':
      if (ampersandEscapes_ && IsIdStart(d)) {
        pos_ = SkipIdChars(s, start + 1, n);
        Emit<kMayMark>(start, TTokenKind::Identifier);
        return;
      }
      break;
    case u'{':
      tokenText_.assign(u"{");
      pos_ = start + 1;
      ScanBlockComment(start, u'}', 0, TCommentStyle::Brace, true);
      return;
    case u'(':
      if (d == u'*') {
        tokenText_.assign(u"(*");
        pos_ = start + 2;
        ScanBlockComment(start, u'*', u')', TCommentStyle::Block, true);
        return;
      }
      break;
    case u'/':
      if (d == u'/') {
        ScanLineComment(start);
        return;
      }
      break;
    case u'.':
    case u':':
    case u'<':
    case u'>': len = PascalSymbolLength(c, d); break;
    default: break;
  }
  // Every other character is a symbol of its own.
  pos_ = start + len;
  Emit<kMayMark>(start, TTokenKind::Symbol);
}

void TPascalTokenizer::ReadToken() { ScanToken<true>(); }

[[gnu::noinline]] TTokenKind TPascalTokenizer::ReadNextToken() {
  if (marking_) {
    // The short path's token and the blanks before it go to the mark as the
    // whole scanner records them.
    const std::size_t from = pos_;
    if (!TakeShortToken()) return NextTokenWith([this] { ScanToken<true>(); });
    ++tokenSerial_;
    tokenText_.clear();
    RecordToken(from, pos_ - tokenView_.size());
    return kind_;
  }
  ++tokenSerial_;
  const std::size_t n = line_.size();
  if (pos_ < n) {
    std::size_t p = pos_;
    while (p < n && line_[p] <= u' ') ++p;
    pos_ = p;
  }
  if (pos_ >= n) {
    // The line has ended: the next one is read as the whole read reads it
    // (the token is cleared while empty lines are reported), then its
    // first token is taken in the short path when it can be.
    textInLine_ = false;
    kind_ = TTokenKind::End;
    if (NextLine(true) && !marking_ && TakeShortToken()) return kind_;
  }
  return ReadTokensWith<false>([this] { ScanToken<false>(); });
}

void TPascalTokenizer::ScanNumber(std::size_t start) {
  const Char* s = line_.data();
  const std::size_t n = line_.size();
  std::size_t p = start;
  numberType_ = TNumberType::None;
  if (s[p] == u'$') {
    p = SkipHexDigits(s, p + 1, n);
    numberKind_ = TNumberKind::Hex;
  } else {
    p = SkipDigits(s, p, n);
    numberKind_ = TNumberKind::Integer;
    if (p + 1 < n && s[p] == u'.' && IsDigit09(s[p + 1])) {
      p = SkipDigits(s, p + 2, n);
      numberKind_ = TNumberKind::Real;
    }
    if (p < n && (s[p] == u'e' || s[p] == u'E')) {
      ++p;
      numberKind_ = TNumberKind::Real;
      if (p + 1 < n && (s[p] == u'-' || s[p] == u'+') && IsDigit09(s[p + 1])) p += 2;
      p = SkipDigits(s, p, n);
    }
  }
  pos_ = p;
  Emit(start, numberMode_ ? TTokenKind::Number : TTokenKind::Identifier);
}

void TPascalTokenizer::ScanString(std::size_t start) {
  const StringView line(line_);
  const std::size_t n = line.size();
  std::size_t p = start;
  while (p < n) {
    const Char c = line[p];
    if (c == u'\'') {
      ++p;
      for (;;) {
        const std::size_t q = FindChar(line.data(), p, n, u'\'');
        if (q == npos) {
          pos_ = n;
          Emit(start, TTokenKind::Invalid);
          return;
        }
        if (q + 1 < n && line[q + 1] == u'\'') {
          p = q + 2;
          continue;
        }
        p = q + 1;
        break;
      }
    } else if (c == u'#') {
      ++p;
      if (p < n && line[p] == u'$') {
        p = SkipHexDigits(line.data(), p + 1, n);
      } else {
        p = SkipDigits(line.data(), p, n);
      }
    } else {
      break;
    }
  }
  pos_ = p;
  Emit(start, TTokenKind::Literal);
}

}  // namespace qor
