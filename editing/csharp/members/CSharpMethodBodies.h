// Method bodies of C#: the code snippet of the method-implementation store
// written into the bodies of methods.
#pragma once

#include "editing/core/ModuleEditorIntf.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCSharpModuleEditor;
class TMethodItem;

// The snippet's lines (with the method's macros) above the closing brace of
// the method's body; nothing for a method without a body or a blank
// snippet.
void AddImplementationBody(TCSharpModuleEditor& editor, TMethodItem& method, const String& snippetName);
// AddImplementationBody on every method of the list, last line first, in
// one transaction.
void AddMethodImplementations(TCSharpModuleEditor& editor, const TEntityList& list, const String& bodyCode);

}  // namespace qor
