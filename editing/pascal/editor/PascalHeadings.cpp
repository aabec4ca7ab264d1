#include "editing/pascal/editor/PascalHeadings.h"

#include <algorithm>

#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/CodeItem.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

THeadingRewrite HeadingRewrite(const TPascalModuleEditor& editor, const TCodeItem& item) {
  const TStrings* lines = editor.TextLines();
  if (lines == nullptr || item.LineNr() < 0 || item.LineNr() >= lines->Count()) return {};
  const int first = item.LineNr();
  const int last = std::min(std::max(item.GetHeaderLastLine(), first), lines->Count() - 1);
  TStringList heading;
  for (int i = first; i <= last; ++i) heading.Add(lines->Get(i));
  const auto refusal = [&](int line) {
    return THeadingRewrite{Format(kHeadingKeepsDirective, {item.Name(), first + line + 1}), String()};
  };
  // The end of the last code token (0-based line of heading, column after
  // it) and the first comment after it.
  int codeLine = -1;
  size_t codeEnd = 0;
  int commentLine = -1;
  try {
    TPascalTokenizer tokenizer(heading);
    tokenizer.SetTolerateInvalid(true);
    for (TTokenKind kind = tokenizer.NextToken(); kind != TTokenKind::End; kind = tokenizer.NextToken()) {
      const int line = tokenizer.LineNo() - 1;
      if (kind == TTokenKind::Directive) return refusal(line);
      if (kind == TTokenKind::Comment) {
        // A comment over several lines is never a trailing one.
        if (tokenizer.TokenView().find_first_of(u"\r\n") != StringView::npos) return refusal(line);
        if (commentLine < 0) commentLine = line;
        continue;
      }
      if (commentLine >= 0) return refusal(commentLine);  // code after a comment
      codeLine = line;
      codeEnd = static_cast<size_t>(std::max(tokenizer.TokenColumn() - 1, 0)) + tokenizer.TokenView().size();
    }
  } catch (const Exception&) {
    return refusal(0);  // text the tokenizer cannot read is not rewritten
  }
  if (commentLine >= 0 && commentLine != codeLine) return refusal(commentLine);
  if (codeLine >= 0 && codeLine + 1 < heading.Count()) {
    // Lines of the range below the last token (blank ones only here).
    for (int i = codeLine + 1; i < heading.Count(); ++i)
      if (!Trim(heading.Get(i)).empty()) return refusal(i);
  }
  THeadingRewrite result;
  if (commentLine >= 0) {
    const String text = heading.Get(codeLine);
    if (codeEnd < text.size()) result.Tail = TrimRight(text.substr(codeEnd));
  }
  return result;
}

String HeadingRewriteRefusal(const TPascalModuleEditor& editor, const TCodeItem& item) {
  return HeadingRewrite(editor, item).Refusal;
}

void CheckHeadingRewritable(const TPascalModuleEditor& editor, const TCodeItem& item) {
  const String refusal = HeadingRewriteRefusal(editor, item);
  if (!refusal.empty()) throw EQoToolsException(refusal);
}

}  // namespace qor
