// The C# local variable: a variable declared on the line after the opening
// brace of the method at the caret.
//
// Without a selection a caret line "ident = ..." proposes ident, else the
// selected text or word; the type is that of the assigned expression, else
// the remembered one (CSharpRememberedType). Nothing when the dialog is
// cancelled. Main thread only.
#pragma once

namespace qor {

class TCustomCSModuleEditor;
class TMethodItem;

// May a declaration go into method: refused as bad formatted when its body
// is one line that holds statements (the declaration would follow them).
void CheckLocalVariableBody(TCustomCSModuleEditor& editor, TMethodItem& method);

// The command; kOnlyOnMethodImplementations outside a method body.
void AddCSharpLocalVariable(TCustomCSModuleEditor& editor);

}  // namespace qor
