// Reverse Assignment of a module editor: the two sides of the assignment
// statements on the selected lines (or on the caret's line) swap places,
// "A := B;" becoming "B := A;" in Pascal and "a = b;" becoming "b = a;" in
// C#. After a flush of the synchronizer, the reverser the add-in installs
// runs (ModuleEditorHooks' ReverseAssignment), else the built-in one below.
//
// The built-in reverser reads the range's statements with the language's
// tokenizer: a statement is the tokens up to the assignment operator (the
// exact text ":=" or "="), then those up to ";" or an end word (Pascal
// "else", "end", "except", "finally", "goto", "until"), each side's text
// taken from the source with its lines trimmed and joined by one blank.
// The statements' lines are replaced by one line each, at the indentation
// of the first, and the caret goes to the start of the first. Statements
// follow one another while the one read ended on a line before the range's
// last line or more text follows it on its line. A statement that ends with
// an end word leaves that word's line alone, and the word must stand first
// on its line.
//
// Refusals, before anything is written (the caret goes to the token):
// EQoToolsException kUnexpectedAssignmentToken for the end of the text, a
// ";" or an end word before the operator, a start word ("if", "begin",
// "for", ... in Pascal; "if", "return", "while", ... in C#) anywhere, and a
// comment or directive inside the statements (it could not keep its place
// in the joined line). Another language than Pascal and C# is refused by
// the module editor's not-implemented error.
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

class TModuleEditor;

inline constexpr const Char* kUnexpectedAssignmentToken = u"Unexpected token \"%s\" in line %d : %d";

void ReverseAssignment(TModuleEditor& editor);
// The built-in reverser over the editor, in an edit transaction of its own.
void ReverseAssignments(TModuleEditor& editor);

}  // namespace qor
