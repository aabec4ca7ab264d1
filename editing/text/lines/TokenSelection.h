// The token commands of a module editor: the token at a position, selecting
// the token at the caret (and copying, cutting or pasting over it), and
// selecting the method body at the caret.
#pragma once

#include "codemodel/base/SourceLanguageKind.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TModuleEditor;

inline constexpr const Char* kNoMethodBodyToSelect = u"Cannot select method body at this position";

// The token of text around pos (1-based): the token holding it, else the
// one before it, else the first; pos becomes the token's start. language
// 1 Pascal and 2 C# take their tokenizers, anything else plain words.
bool WordAtPosition(TSourceLanguageKind language, const String& text, int& pos, String& word);
// WordAtPosition of the editor's language (a base editor: the module's)
// when the options' SelectLanguageToken is on, else plain words.
bool LanguageTokenAt(TModuleEditor& editor, const String& text, int& pos, String& word);
// Without a selection: selects the token at the caret.
void SelectToken(TModuleEditor& editor);
// SelectToken, then the editor view's copy, cut or paste.
void SelectTokenAndCopy(TModuleEditor& editor);
void SelectTokenAndCut(TModuleEditor& editor);
void SelectTokenAndPaste(TModuleEditor& editor);
// kNoMethodBodyToSelect without a method body at the caret.
void SelectMethodBody(TModuleEditor& editor);

}  // namespace qor
