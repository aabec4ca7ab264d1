/*
 * Splits plain text into numbers, identifiers and one-character symbols. Three of the constructors
 * delegate to the one taking a stream, which calls InitSyntax; ReadToken then classifies the text
 * at pos_ in the current line, moves pos_ past the token and emits it.
 */
#include "codemodel/lex/PlainTextTokenizer.h"

#include "codemodel/lex/TokenizerChars.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"

namespace qor {

using namespace lex_detail;

// ---- TPlainTextTokenizer --------------------------------------------------------------

TPlainTextTokenizer::TPlainTextTokenizer(std::unique_ptr<TTextStream> source) : TQoBaseTokenizer(std::move(source)) {
  InitSyntax();
}
TPlainTextTokenizer::TPlainTextTokenizer(StringView text) : TPlainTextTokenizer(TextSource(text)) {}
TPlainTextTokenizer::TPlainTextTokenizer(const TStrings& strings) : TPlainTextTokenizer(StringsSource(strings)) {}
TPlainTextTokenizer::TPlainTextTokenizer(const TStrings* strings, StringView text)
    : TPlainTextTokenizer(SourceOf(strings, text)) {}

// The character at pos_ is read unchecked, so pos_ must lie inside the line on entry.
void TPlainTextTokenizer::ReadToken() {
  const std::size_t start = pos_;
  const Char* s = line_.data();
  const std::size_t n = line_.size();
  const Char c = s[start];
  if (numberMode_ && (IsDigit09(c) || (c == u'.' && start + 1 < n && IsDigit09(s[start + 1])))) {
    numberKind_ = TNumberKind::Integer;
    numberType_ = TNumberType::Int;
    std::size_t p = start;
    if (c == u'.') {
      p = SkipDigits(s, p + 1, n);
      numberKind_ = TNumberKind::Real;
    } else {
      p = SkipDigits(s, p, n);
      if (p < n && s[p] == u'.') {
        if (p + 1 < n && IsDigit09(s[p + 1])) {
          p = SkipDigits(s, p + 2, n);
          numberKind_ = TNumberKind::Real;
        } else {
          // A point without a digit after it spoils the number: "12." becomes one Invalid token
          // that includes the point. After a complete fraction the number simply ends, so "1.5.2"
          // gives 1.5 and then .2.
          pos_ = p + 1;
          Emit(start, TTokenKind::Invalid);
          return;
        }
      }
    }
    if (numberKind_ == TNumberKind::Real) numberType_ = TNumberType::Double;
    pos_ = p;
    Emit(start, TTokenKind::Number);
    return;
  }
  if (IsIdChar(c)) {
    pos_ = SkipIdChars(s, start + 1, n);
    Emit(start, TTokenKind::Identifier);
    return;
  }
  pos_ = start + 1;
  Emit(start, TTokenKind::Symbol);
}

}  // namespace qor
