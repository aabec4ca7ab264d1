// Surround with Template: the selection (or the token, the method body, the
// caret line) put between the prefix and the suffix of a template, which a
// built-in wizard of the editor's language (GetSurroundWizardText) or the
// template chooser gives.
//
// The template's style says how: single line (prefix and suffix around the
// selected text or the word), multi-line (around the code of every
// selected line, optionally as a quoted string) or block (the selected
// lines indented between the prefix's and the suffix's lines). A caret
// marker in the template says where the caret goes.
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

class TModuleEditor;
class TStrings;

inline constexpr const Char* kNoMethodBodyToExpand = u"Cannot expand template: no method body at cursor position";

// The parentheses wizard ("ParenthesesWizard") without a selection first
// selects the expression at the caret (TModuleEditor::
// SelectParenthesesExpression); when none is selected and the caret stands
// inside a token, it refuses with kCaretInsideToken (ParenthesesWizard.h).
//
// macros: name=value, made from the caret (classname, membername) when
// nullptr; "token" is always the selected text or the word at the caret. A
// block template without a selection that selects the entity surrounds the
// method body at the caret (kNoMethodBodyToExpand without one). Nothing
// happens when the chooser is cancelled.
void SurroundWithTemplate(TModuleEditor& editor, const TStrings* macros, const String& wizardName);

}  // namespace qor
