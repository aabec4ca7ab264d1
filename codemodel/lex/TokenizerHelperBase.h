// What the declaration readers of both languages (PascalTokenizerHelpers.h,
// CSharpTokenizerHelpers.h) share: the tokenizer they read (not owned), the
// context every token passes through, the refusal and warning calls, the
// identifier read and the loop of a bracketed run. The rules that differ per
// language (which symbols open, close or refuse a run) stay with each
// language's reader and are passed to the loop inline, so the loop costs no
// call per token.
#pragma once

#include <memory>
#include <utility>

#include "codemodel/lex/Tokenizers.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"

namespace qor {

template <class TTokenizer>
class TTokenizerHelperBase : public TObject {
 public:
  // The tokenizer is not owned; without a context a TDefaultTokenizerContext
  // over the tokenizer is used.
  TTokenizerHelperBase(TTokenizer& tokenizer, std::shared_ptr<ITokenizerContext> context)
      : tokenizer_(tokenizer), context_(std::move(context)) {
    if (!context_) context_ = std::make_shared<TDefaultTokenizerContext>(tokenizer_);
  }
  ~TTokenizerHelperBase() override = default;
  TTokenizerHelperBase(const TTokenizerHelperBase&) = delete;
  TTokenizerHelperBase& operator=(const TTokenizerHelperBase&) = delete;

  // Forward to the context (Error never returns: a context whose Error
  // returns is a wiring error, EInvalidOperation, and the reader stops).
  [[noreturn]] void Error(const String& msg = String()) {
    context_->Error(msg);
    throw EInvalidOperation(u"The tokenizer context's Error returned");
  }
  void Warning(const String& msg) { context_->Warning(msg); }

  // Reads the next token, which must be an identifier; ValidateName is
  // called on it. Its text is the tokenizer's (TokenView): a reader that only
  // looks at it, or appends it, makes no string of its own.
  void PassIdent() {
    if (Next() != TTokenKind::Identifier) Error();
    context_->ValidateName();
  }
  // PassIdent, and the identifier's text.
  String NextIdent() {
    PassIdent();
    return tokenizer_.TokenText();
  }

  // The type name that starts at the current token, as each language reads
  // it.
  virtual String ReadTypeName() = 0;
  // PassIdent, then ReadTypeName.
  String NextTypeName() {
    PassIdent();
    return ReadTypeName();
  }

  ITokenizerContext& Context() const { return *context_; }
  TTokenizer& Tokenizer() const { return tokenizer_; }

 protected:
  TTokenKind Next() { return context_->NextToken(); }

  // The loop of an attribute bracket run, up to the "]" that closes depth
  // open "[" (it stays current): an end, an invalid token or a reserved word
  // is an error, each identifier goes to ValidateIdentifier, and every
  // symbol but "[" and "]" to symbolRule(text).
  template <class SymbolRule>
  void SkipSquareRun(int depth, SymbolRule&& symbolRule) {
    for (;;) {
      switch (Next()) {
        case TTokenKind::End:
        case TTokenKind::Invalid:
        case TTokenKind::Reserved: Error();
        case TTokenKind::Identifier: context_->ValidateIdentifier(); break;
        case TTokenKind::Symbol: {
          const StringView t = tokenizer_.TokenView();
          if (t == u"[") {
            ++depth;
          } else if (t == u"]") {
            if (depth <= 1) return;
            --depth;
          } else {
            symbolRule(t);
          }
          break;
        }
        default: break;
      }
    }
  }

  // The loop of a bracketed run, from the opener (the current token) until
  // depth 1 is closed. Comments and directives are read, not skipped, during
  // the run ("//" comments and directives give warnings, the skip set is put
  // back afterwards); an end, an invalid token or a reserved word is an
  // error; each identifier goes to CheckBracketAfterKeyword(open); "," at
  // depth 1 counts an item (count starts at 1). Every other symbol goes to
  // symbolRule(text, depth), which adjusts depth (or refuses). Unless keepMark,
  // the mark is started at the opener and the result is the context's
  // NormalizeText of the marked text without the closer; with keepMark the
  // caller's mark goes on and the result is empty.
  template <class SymbolRule>
  String ReadBracketedRun(Char open, bool keepMark, int* count, SymbolRule&& symbolRule) {
    if (!keepMark) tokenizer_.StartMark();
    int depth = 1;
    int items = 1;
    {
      SkipKindsGuard guard(*context_);
      context_->SetSkipKinds(guard.Saved() - TTokenKinds{TTokenKind::Comment, TTokenKind::Directive});
      while (depth > 0) {
        switch (Next()) {
          case TTokenKind::End:
          case TTokenKind::Invalid:
          case TTokenKind::Reserved: Error();
          case TTokenKind::Identifier: context_->CheckBracketAfterKeyword(open); break;
          case TTokenKind::Comment:
            if (IsLineComment(tokenizer_.TokenText())) Warning(kLineCommentInParams);
            break;
          case TTokenKind::Directive: Warning(kDirectiveInParams); break;
          case TTokenKind::Symbol: {
            const StringView t = tokenizer_.TokenView();
            if (t == u",") {
              if (depth == 1) ++items;
            } else {
              symbolRule(t, depth);
            }
            break;
          }
          default: break;
        }
      }
    }
    if (count) *count = items;
    if (keepMark) return String();
    return context_->NormalizeMarkedText(tokenizer_.GetMarkedText(false));
  }

  TTokenizer& tokenizer_;
  std::shared_ptr<ITokenizerContext> context_;
};

}  // namespace qor
