/*
 * Renames identifiers by tokenizing a private copy of the affected lines and writing each match
 * back into the editor at once. ReplaceIdentifierInLines only widens its arguments to a range over
 * whole lines and calls ReplaceIdentifier, which does the work inside one transaction. Token
 * positions refer to the unchanged copy, so a running offset translates them to the line as
 * already rewritten; SameIdentifier decides what counts as a match.
 */
#include "editing/text/lines/IdentifierReplacement.h"

#include <algorithm>
#include <memory>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/CSharpTokenizer.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/PlainTextTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// Uses the language object's own name comparison; without one, C# names must match exactly and
// others may differ in case, so "Count" equals "count" in Pascal.
bool SameIdentifier(TSourceLanguageKind kind, const String& a, const String& b) {
  if (TSourceLanguage* language = GetSourceLanguage(kind)) return language->CompareNames(a, b) == 0;
  return kind == TSourceLanguageKind::lanCSharp ? a == b : AnsiSameText(a, b);
}

}  // namespace

bool ReplaceIdentifierInLines(TModuleEditor& editor, int firstLine, int lastLine, bool plainText, const String& newName,
                              const String& oldName) {
  return ReplaceIdentifier(editor, TTextRange{firstLine, 1, lastLine, kMaxPosition}, oldName, plainText, newName);
}

bool ReplaceIdentifier(TModuleEditor& editor, const TTextRange& range, const String& oldName, bool plainText,
                       const String& newName) {
  if (oldName == newName) return false;
  TEditTransaction transaction(editor);
  const int count = editor.LineCount();
  const int firstLine = std::max(range.StartLine, 0);
  const int lastLine = std::min(range.EndLine, count - 1);
  if (firstLine > lastLine) return false;
  // The tokenizer reads a copy: the lines themselves change as the
  // replacements are written back.
  TStringList copy;
  for (int i = firstLine; i <= lastLine; ++i) copy.Add(editor.GetLine(i));
  // Text before the start column is blanked rather than cut, so token columns still fit the
  // editor's line: with StartPos 5, columns 1 to 4 become blanks.
  if (range.StartPos > 1) {
    String head = copy.Get(0);
    const size_t blanks = std::min(static_cast<size_t>(std::max(range.StartPos, 1) - 1), head.size());
    head.replace(0, blanks, blanks, u' ');
    copy.Put(0, head);
  }
  TModuleItem* module = editor.GetModuleItem();
  const TSourceLanguageKind language =
      module != nullptr ? DefaultLanguageKind(module->GetLanguageKind()) : TSourceLanguageKind::lanPascal;
  std::unique_ptr<TQoBaseTokenizer> tokenizer;
  if (plainText)
    tokenizer = std::make_unique<TPlainTextTokenizer>(copy);
  else if (language == TSourceLanguageKind::lanCSharp)
    tokenizer = std::make_unique<TCSharpTokenizer>(copy);
  else
    tokenizer = std::make_unique<TPascalTokenizer>(copy);
  tokenizer->SetTolerateInvalid(true);

  bool replaced = false;
  int offsetLine = -1;
  int offset = 0;
  for (TTokenKind kind = tokenizer->NextToken(); kind != TTokenKind::End; kind = tokenizer->NextToken()) {
    if (kind != TTokenKind::Identifier) continue;
    const int line = firstLine + tokenizer->LineNo() - 1;
    const int column = tokenizer->TokenColumn();
    const int tokenEnd = column + static_cast<int>(tokenizer->TokenText().size());
    // EndPos is exclusive: a token over columns 3 to 5 has tokenEnd 6 and is still replaced when
    // EndPos is 6.
    if (line > range.EndLine || (line == range.EndLine && tokenEnd > range.EndPos)) break;
    if (!SameIdentifier(language, tokenizer->TokenText(), oldName)) continue;
    // Columns come from the copy, so earlier replacements on a line shift later ones: "ab" to
    // "abcd" adds 2, and a second match at column 6 is replaced at index 7. Another line starts
    // again at 0.
    if (line != offsetLine) {
      offsetLine = line;
      offset = 0;
    }
    String text = editor.GetLine(line);
    const size_t at = static_cast<size_t>(column - 1 + offset);
    if (at > text.size()) continue;
    text.replace(at, tokenizer->TokenText().size(), newName);
    offset += static_cast<int>(newName.size()) - static_cast<int>(tokenizer->TokenText().size());
    editor.Buffer().Clear();
    editor.Buffer().Add(text);
    editor.ReplaceLines(nullptr, line, false, 1);
    replaced = true;
  }
  return replaced;
}

}  // namespace qor
