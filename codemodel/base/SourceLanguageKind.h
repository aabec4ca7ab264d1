// The source languages the code model knows, and their display names.
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

// 0 is "undefined" and is treated as Pascal wherever a language is needed.
enum class TSourceLanguageKind : unsigned char { lanUndefined = 0, lanPascal = 1, lanCSharp = 2 };

// lanUndefined becomes lanPascal; the other kinds stay as they are.
TSourceLanguageKind DefaultLanguageKind(TSourceLanguageKind kind);
// "Object Pascal" for lanPascal, "C#" for lanCSharp, "Default language" for
// any other value.
String LanguageKindName(TSourceLanguageKind kind);
// lanPascal or lanCSharp when name equals that display name ignoring case,
// else lanUndefined ("Default language" too gives lanUndefined).
TSourceLanguageKind LanguageKindFromName(StringView name);

}  // namespace qor
