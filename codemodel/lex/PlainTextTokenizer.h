// The plain-text tokenizer.
#pragma once

#include <cstddef>
#include <memory>

#include "codemodel/lex/Tokenizers.h"
#include "foundation/text/TextStreams.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

// ---- plain text --------------------------------------------------------------------

// Words of identifier characters, numbers (NumberMode; at most one fraction)
// and one-character symbols.
class TPlainTextTokenizer : public TQoBaseTokenizer {
 public:
  explicit TPlainTextTokenizer(StringView text);
  explicit TPlainTextTokenizer(const TStrings& strings);
  TPlainTextTokenizer(const TStrings* strings, StringView text);
  explicit TPlainTextTokenizer(std::unique_ptr<TTextStream> source);

 protected:
  void ReadToken() override;
};

}  // namespace qor
