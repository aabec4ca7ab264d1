// The Object Pascal tokenizer.
#pragma once

#include <cstddef>
#include <memory>

#include "codemodel/lex/Tokenizers.h"
#include "foundation/text/TextStreams.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

// ---- Object Pascal ------------------------------------------------------------------

// Numbers: "$" and hexadecimal digits, or digits with a fraction only when a
// digit follows the dot (1..9 is 1, "..", 9) and an exponent with an optional
// sign. Literals: quoted parts and #n / #$n codes with no blank between them
// form one token ('a'#13#10'b'). "{" and "(*" comments, directives when "$"
// follows the opener, "//" comments. Two-character symbols only "..", ":=",
// "<=", "<>" and ">=".
class TPascalTokenizer : public TQoBaseTokenizer {
 public:
  explicit TPascalTokenizer(StringView text);
  explicit TPascalTokenizer(const TStrings& strings);
  TPascalTokenizer(const TStrings* strings, StringView text);
  explicit TPascalTokenizer(std::unique_ptr<TTextStream> source);

  // TQoBaseTokenizer::NextToken with this class's scanner built in (no call
  // per token to ReadToken).
  TTokenKind NextToken();
  // NextToken is an identifier / the symbol s (as in TQoBaseTokenizer).
  bool NextIdent() { return NextToken() == TTokenKind::Identifier; }
  bool NextTokenIs(StringView s) { return NextToken() == TTokenKind::Symbol && TokenText() == s; }

  // For a reader that passes over runs of names and symbols itself, reading
  // the current line (the explorer between declarations): passes over the
  // blanks from 0-based index from; start is set to the next token (to the
  // length of the line when the line ends first). Returns that token's kind
  // when it is a name or a symbol (no comment opener), with end set after
  // it, as NextToken would read it; End at the end of the line and for every
  // other token (numbers, literals, comments, directives, and "&" and '"',
  // whose kinds the modes decide), which NextToken then reads. Changes
  // nothing.
  TTokenKind PeekPlainToken(std::size_t from, std::size_t& start, std::size_t& end) const {
    return PeekPlainToken(line_, from, start, end);
  }
  // The same over line, the current line's view, for a reader that keeps it
  // in hand while it passes over the line's tokens (LineView; it stays valid
  // until the tokenizer reads another line).
  static TTokenKind PeekPlainToken(StringView line, std::size_t from, std::size_t& start, std::size_t& end);
  // For the same reader, at a start where PeekPlainToken returned End before
  // a digit, "$", "#" or "'": makes the number or literal there the current
  // token, scanned as NextToken scans it (its text, kind and number kind),
  // and returns its kind: Number (Identifier without NumberMode), Literal,
  // or Invalid for a literal its line does not close, which the reader
  // leaves to NextToken (SkipTo(start)) to be reported. The skip set is not
  // consulted. Not while marking.
  TTokenKind TakeNumberOrLiteralAt(std::size_t start);
  // The character starts a token TakeNumberOrLiteralAt takes.
  static bool StartsNumberOrLiteral(Char c) { return (c >= u'0' && c <= u'9') || c == u'$' || c == u'#' || c == u'\''; }

  // Double-quoted texts are literals (the parser switches this on in asm blocks).
  bool AsmMode() const { return asmMode_; }
  void SetAsmMode(bool on) { asmMode_ = on; }
  // "&" directly before a letter or "_" is part of the identifier; copied from
  // PascalAmpersandEscapes at creation.
  bool AmpersandEscapes() const { return ampersandEscapes_; }
  void SetAmpersandEscapes(bool on) { ampersandEscapes_ = on; }

 protected:
  void InitSyntax() override;
  void ReadToken() final;

 private:
  // ReadToken's scanner, inlined into NextToken (kMayMark: as Emit).
  template <bool kMayMark>
  void ScanToken();
  // Takes a name, a symbol or a plain number of ASCII characters on the
  // current line, as the whole scanner would read it, when one is next and
  // its kind is not skipped; else changes nothing and returns false. Leaves
  // TokenSerial to the caller.
  bool TakeShortToken();
  // NextToken through the whole scanner; at the end of a line, the next
  // line's first token through TakeShortToken when it can.
  TTokenKind ReadNextToken();
  void ScanNumber(std::size_t start);
  void ScanString(std::size_t start);

  bool asmMode_ = false;
  bool ampersandEscapes_ = false;
};

// Inline: the explorer calls it for every token of a run it passes over.
[[gnu::always_inline]] inline TTokenKind TPascalTokenizer::PeekPlainToken(StringView line, std::size_t from,
                                                                          std::size_t& start, std::size_t& end) {
  const Char* s = line.data();
  const std::size_t n = line.size();
  std::size_t p = from;
  for (;; ++p) {
    if (p >= n) {
      start = p;
      return TTokenKind::End;
    }
    if (s[p] > u' ') break;
  }
  start = p;
  const Char c = s[p];
  // Every character from 128 up that is no letter is a symbol of its own.
  std::uint8_t first = lex_detail::kFirstSymbol;
  if (c < 128) {
    first = lex_detail::kPascalFirst[c];
  } else if (IsLetter(c)) {
    first = lex_detail::kFirstName;
  }
  if (first == lex_detail::kFirstName) {
    end = lex_detail::SkipIdChars(s, p + 1, n);
    return TTokenKind::Identifier;
  }
  // The one-character symbols first: most symbols are.
  std::size_t len = 1;
  if (first != lex_detail::kFirstSymbol) {
    if (first == lex_detail::kFirstPair) {
      len = lex_detail::PascalSymbolLength(c, p + 1 < n ? s[p + 1] : Char(0));
    } else if (first != lex_detail::kFirstOpen || (p + 1 < n && s[p + 1] == (c == u'(' ? u'*' : u'/'))) {
      // Numbers, literals, comments, directives, "&" and '"': NextToken's.
      return TTokenKind::End;
    }
  }
  end = p + len;
  return TTokenKind::Symbol;
}

// Names, symbols and plain numbers of ASCII characters, most of the tokens,
// are taken in this short path, which makes no call and so saves no
// registers. Everything else (the line's end, other numbers, literals,
// comments, "&", '"', other characters, a mark or a skipped kind) goes to the
// whole scanner, which reads again from the same place.
[[gnu::always_inline]] inline bool TPascalTokenizer::TakeShortToken() {
  const Char* s = line_.data();
  const std::size_t n = line_.size();
  std::size_t p = pos_;
  while (p < n && s[p] <= u' ') ++p;
  if (p >= n || s[p] >= 128) return false;
  const Char c = s[p];
  std::size_t end = p + 1;
  TTokenKind kind = TTokenKind::Symbol;
  TNumberKind number = TNumberKind::None;
  switch (lex_detail::kPascalFirst[c]) {
    case lex_detail::kFirstName:
      end = lex_detail::SkipAsciiIdChars(s, end, n);
      kind = TTokenKind::Identifier;
      break;
    case lex_detail::kFirstSymbol: break;
    case lex_detail::kFirstPair: end = p + lex_detail::PascalSymbolLength(c, end < n ? s[end] : Char(0)); break;
    case lex_detail::kFirstOpen:
      if (end < n && s[end] == (c == u'(' ? u'*' : u'/')) return false;
      break;
    case lex_detail::kFirstDigit:
      end = lex_detail::SkipDigits(s, end, n);
      // A fraction or an exponent: ScanNumber's.
      if (end < n && (s[end] == u'.' || s[end] == u'e' || s[end] == u'E')) return false;
      number = TNumberKind::Integer;
      break;
    case lex_detail::kFirstDollar:
      end = lex_detail::SkipHexDigits(s, end, n);
      number = TNumberKind::Hex;
      break;
    default: return false;
  }
  if (end == lex_detail::npos) return false;
  if (number != TNumberKind::None) kind = numberMode_ ? TTokenKind::Number : TTokenKind::Identifier;
  if (Skips(kind)) return false;
  if (number != TNumberKind::None) {
    numberType_ = TNumberType::None;
    numberKind_ = number;
  }
  pos_ = end;
  tokenView_ = StringView(s + p, end - p);
  textInLine_ = true;
  kind_ = kind;
  return true;
}

// Inline: the explorer reads most of its tokens through it.
[[gnu::always_inline]] inline TTokenKind TPascalTokenizer::NextToken() {
  if (!marking_ && TakeShortToken()) [[likely]] {
    ++tokenSerial_;
    return kind_;
  }
  return ReadNextToken();
}

inline TTokenKind TPascalTokenizer::TakeNumberOrLiteralAt(std::size_t start) {
  // The token state TakeTokenAt sets, then the scanners' own token from start.
  TakeTokenAt(start, start, TTokenKind::End);
  const Char c = line_[start];
  if (c == u'#' || c == u'\'') {
    ScanString(start);
  } else {
    ScanNumber(start);
  }
  return kind_;
}

}  // namespace qor
