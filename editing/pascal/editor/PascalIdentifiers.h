// Identifier look-ups over the text of a Pascal module.
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

class TPascalModuleEditor;

// Whether an identifier token of the module text is name.
bool ContainsIdentifier(const TPascalModuleEditor& editor, const String& name);
// Whether an identifier token of the lines first .. last (comments,
// directives and the headings of the module's routines left out) is name,
// by Pascal's case rule.
bool IdentifierInLines(const TPascalModuleEditor& editor, const String& name, int first, int last);

}  // namespace qor
