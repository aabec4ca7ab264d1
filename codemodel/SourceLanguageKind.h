// The source languages the code model knows.
#pragma once

namespace qor {

// 0 is "undefined" and is treated as Pascal wherever a language is needed.
enum class TSourceLanguageKind : unsigned char { lanUndefined = 0, lanPascal = 1, lanCSharp = 2 };

}  // namespace qor
