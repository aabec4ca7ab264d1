/*
 * Answers whether a name occurs as an identifier in the text of a Pascal module, in all of it or
 * in a range of lines. Both searches copy the lines into a list of their own and stop at the first
 * matching token, so the editor's text is only read. An editor without text gives false.
 */
#include "editing/pascal/editor/PascalIdentifiers.h"

#include <algorithm>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/PlainTextTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

bool ContainsIdentifier(const TPascalModuleEditor& editor, const String& name) {
  TModuleItem* module = editor.GetModuleItem();
  const TSourceLanguage* language = module != nullptr ? module->GetLanguage() : nullptr;
  TStringList text;
  if (const TStrings* lines = editor.TextLines()) text.Assign(*lines);
  TPlainTextTokenizer tokenizer(text);
  tokenizer.SetTolerateInvalid(true);
  for (TTokenKind kind = tokenizer.NextToken(); kind != TTokenKind::End; kind = tokenizer.NextToken()) {
    if (kind != TTokenKind::Identifier) continue;
    // The module's language decides how names compare; without a module or a language the
    // comparison ignores case, as Pascal does.
    if (language != nullptr ? language->CompareNames(tokenizer.TokenText(), name) == 0
                            : AnsiSameText(tokenizer.TokenText(), name))
      return true;
  }
  return false;
}

bool IdentifierInLines(const TPascalModuleEditor& editor, const String& name, int first, int last) {
  const TStrings* lines = editor.TextLines();
  if (lines == nullptr) return false;
  first = std::max(first, 0);
  // The range is cut to the text first; one that is empty then, such as 5 to 3, holds no
  // identifier.
  last = std::min(last, lines->Count() - 1);
  if (last < first) return false;
  TStringList text;
  for (int i = first; i <= last; ++i) text.Add(lines->Get(i));
  // The headings of the module's routines name routines, they call none.
  if (const TModuleItem* module = editor.GetModuleItem()) {
    for (int i = 0; i < module->GetChildCount(); ++i) {
      const TCodeItem* child = module->GetChild(i);
      if (dynamic_cast<const TProcData*>(child) == nullptr || child->LineNr() < 0) continue;
      for (int line = std::max(child->LineNr(), first); line <= std::min(child->GetHeaderLastLine(), last); ++line)
        text.Put(line - first, String());
    }
  }
  try {
    TPascalTokenizer tokenizer(text);
    tokenizer.SetSkipKinds(TTokenKinds{TTokenKind::Comment, TTokenKind::Directive});
    tokenizer.SetTolerateInvalid(true);
    for (TTokenKind kind = tokenizer.NextToken(); kind != TTokenKind::End; kind = tokenizer.NextToken())
      if (kind == TTokenKind::Identifier && AnsiSameText(tokenizer.TokenText(), name)) return true;
  } catch (const Exception&) {
    return true;  // text the tokenizer cannot read: assume the worst
  }
  return false;
}

}  // namespace qor
