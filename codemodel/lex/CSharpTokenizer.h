// The C# tokenizer.
#pragma once

#include <cstddef>
#include <memory>

#include "codemodel/lex/Tokenizers.h"
#include "foundation/text/TextStreams.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

// ---- C# ------------------------------------------------------------------------------

// Literals with backslash escapes; verbatim @"..." spanning lines; "#" takes
// the rest of the line as a directive; @identifiers; numbers with hex,
// exponent and the suffixes D, F, M, L, U, LU and UL; combined symbols "&&",
// "++", "--", "??", "||", "::" (version 2 on), "<<", ">>", "<<=", ">>=", "->"
// and the X= forms. "=>" is two symbols.
class TCSharpTokenizer : public TQoBaseTokenizer {
 public:
  explicit TCSharpTokenizer(StringView text);
  explicit TCSharpTokenizer(const TStrings& strings);
  TCSharpTokenizer(const TStrings* strings, StringView text);
  explicit TCSharpTokenizer(std::unique_ptr<TTextStream> source);

 protected:
  void ReadToken() override;

 private:
  void ScanNumber(std::size_t start);
  void ScanLiteral(std::size_t start);
  void ScanVerbatim(std::size_t start);
  void ScanSymbol(std::size_t start);
};

}  // namespace qor
