// The parentheses wizard: before "Surround with Parentheses" puts "(" and
// ")" around the selection, with nothing selected it selects the expression
// at the caret, so that the pair never lands inside a token.
//
// The expression is the operand under the caret together with the operators
// and operands around it, inside the routine body at the caret: it starts
// after the nearest token that ends an expression (a reserved word, ":=",
// ";", a C# assignment or brace), after the innermost open bracket or after
// the last comma of an argument list, and ends before the next terminator,
// comma or closing bracket. Positions are (column, line), 0-based; the
// tokenizer reads numbers as numbers and skips comments and directives.
//
//   x := a + b * c;      caret in b   selects  a + b * c
//   Foo(a + b, c);       caret in b   selects  a + b
//   Foo(a, b + c);       caret in c   selects  b + c
//   if x > y then        caret in y   selects  x > y
//   N:=TObject.Create;   caret in :=  selects  N
//
// Outside a routine implementation (a declaration with a separate body does
// not count), past the routine's body or with no expression at the caret
// nothing is selected; the surround then refuses when the caret stands
// inside a token (kCaretInsideToken) and inserts the pair otherwise.
//
// Main thread only.
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

class TModuleEditor;

inline constexpr const Char* kCaretInsideToken =
    u"Cannot surround with parentheses here: the caret stands inside \"%s\". Select the text to surround";

// Select the expression at the caret of a Pascal or a C# module editor, or
// leave the selection alone.
void SelectPascalExpression(TModuleEditor& editor);
void SelectCSharpExpression(TModuleEditor& editor);

// The token of the editor's line that holds the caret strictly inside it
// (after its first character, before its end); false when the caret stands
// between tokens, at a token's edge or in blanks.
bool CaretInsideToken(TModuleEditor& editor, String& token);

}  // namespace qor
