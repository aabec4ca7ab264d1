/*
 * Selects the token at the caret or the body of a method, and pairs the token selection with a
 * clipboard action. SelectToken reads the caret's line and passes it to LanguageTokenAt, which
 * chooses the language; WordAtPosition then finds the token by tokenizing that single line.
 * Positions travel as columns counted from 1 and are turned into columns from 0 only for the
 * selection.
 */
#include "editing/text/lines/TokenSelection.h"

#include <memory>

#include "codemodel/lex/CSharpTokenizer.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/text/lines/SelectedLines.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"

namespace qor {

namespace {

// SelectToken leaves an existing selection alone, so the action then works on that selection
// instead of the token.
void SelectTokenThen(TModuleEditor& editor, void (TEditorInterface::*action)()) {
  SelectToken(editor);
  if (editor.EditorInterface() != nullptr) (editor.EditorInterface()->*action)();
}
}  // namespace

// On entry pos is the wanted column, on success the start of the word found. In "foo := bar", pos
// 5 gives ":=", while pos 4, just behind "foo", gives "foo" and sets pos to 1. On failure of the
// tokenizer search both arguments stay unchanged.
bool WordAtPosition(TSourceLanguageKind language, const String& text, int& pos, String& word) {
  std::unique_ptr<TQoBaseTokenizer> tokenizer;
  if (language == TSourceLanguageKind::lanPascal)
    tokenizer = std::make_unique<TPascalTokenizer>(StringView(text));
  else if (language == TSourceLanguageKind::lanCSharp)
    tokenizer = std::make_unique<TCSharpTokenizer>(StringView(text));
  else
    return WordAtPos(text, pos, word);
  tokenizer->SetTolerateInvalid(true);
  bool found = false;
  int start = 0;
  String token;
  for (TTokenKind kind = tokenizer->NextToken(); kind != TTokenKind::End; kind = tokenizer->NextToken()) {
    if (tokenizer->LineNo() > 1) break;
    const int column = tokenizer->TokenColumn();
    // Past pos: the token before wins, unless there is none yet.
    if (found && column > pos) break;
    found = true;
    start = column;
    token = tokenizer->TokenText();
    if (column + static_cast<int>(token.size()) > pos) break;
    // Stops at an invalid token, which becomes the result even if it ends before pos.
    if (kind == TTokenKind::Invalid) break;
  }
  if (!found) return false;
  pos = start;
  word = token;
  return true;
}

// With the option off the language stays undefined, so WordAtPosition falls back to the plain word
// search.
bool LanguageTokenAt(TModuleEditor& editor, const String& text, int& pos, String& word) {
  TSourceLanguageKind language = TSourceLanguageKind::lanUndefined;
  if (editor.Options().SelectLanguageToken()) {
    // The editor's language; a base editor takes the module's.
    language = editor.Language();
    TModuleItem* module = editor.GetModuleItem();
    if (language == TSourceLanguageKind::lanUndefined && module != nullptr)
      language = DefaultLanguageKind(module->GetLanguageKind());
  }
  return WordAtPosition(language, text, pos, word);
}

void SelectToken(TModuleEditor& editor) {
  TRect rect;
  if (FlushAndGetSelection(editor, rect)) return;
  int line = 0;
  int charIndex = 0;
  if (editor.EditorInterface() == nullptr || !editor.EditorInterface()->GetCursorPos(line, charIndex)) return;
  String text;
  {
    // The braces end the transaction before the selection is changed.
    TEditTransaction transaction(editor, true, true);
    text = editor.GetLine(line);
  }
  int pos = charIndex + 1;
  String word;
  if (!LanguageTokenAt(editor, text, pos, word)) return;
  editor.EditorInterface()->SelectRange(TRect{pos - 1, line, pos - 1 + static_cast<int>(word.size()), line});
}

void SelectTokenAndCopy(TModuleEditor& editor) { SelectTokenThen(editor, &TEditorInterface::CopyToClipboard); }

void SelectTokenAndCut(TModuleEditor& editor) { SelectTokenThen(editor, &TEditorInterface::CutToClipboard); }

void SelectTokenAndPaste(TModuleEditor& editor) { SelectTokenThen(editor, &TEditorInterface::PasteFromClipboard); }

// Refuses with an exception when there is no method body. Only the columns are shifted by one for
// the selection; the range's lines are passed on as they are.
void SelectMethodBody(TModuleEditor& editor) {
  if (editor.Synchronizer() != nullptr) editor.Synchronizer()->Flush();
  TTextRange range;
  if (!editor.GetMethodBodyRect(range)) throw EQoToolsException(kNoMethodBodyToSelect);
  if (editor.EditorInterface() != nullptr)
    editor.EditorInterface()->SelectRange(TRect{range.StartPos - 1, range.StartLine, range.EndPos - 1, range.EndLine});
}

}  // namespace qor
