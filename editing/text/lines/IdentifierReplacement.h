// Replacing an identifier in a range of the module's lines: every
// identifier token with the old name (compared by the name rule of the
// model's language) becomes the new name, one line write per changed line,
// in one transaction of the editor. Comments and strings are not
// identifiers and stay, unless the text is tokenized as plain text.
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

class TModuleEditor;
struct TTextRange;

// True when at least one token was replaced; false when none was or the
// names are equal.
bool ReplaceIdentifier(TModuleEditor& editor, const TTextRange& range, const String& oldName, bool plainText,
                       const String& newName);
// ReplaceIdentifier over the whole lines firstLine .. lastLine.
bool ReplaceIdentifierInLines(TModuleEditor& editor, int firstLine, int lastLine, bool plainText, const String& newName,
                              const String& oldName);

}  // namespace qor
