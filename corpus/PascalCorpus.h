// What the parser's tools and tests share about real Pascal sources: the
// Delphi language mode by its name, which texts are units and which are in
// Delphi mode, how lines are counted, where the Lazarus sources are and which
// files below a folder are Pascal sources. Used by qor-dump, the parse
// benchmark (bench/qor_parse_bench.cpp with scripts/parse-bench.sh) and the
// corpus tests; not part of the add-in.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "platform/rtl/text/String.h"

namespace qor {

// The Delphi language mode of a name (dlmDelphi7Win32 .. dlmDelphiDotNet2,
// ignoring case); false, with mode unchanged, for any other name.
bool DelphiLanguageModeFromName(StringView name, TDelphiLanguageMode& mode);

// The module kind that the first token names (unit, program, library,
// package; comments and compiler directives passed over); mtNone for any
// other text (include files).
TModuleType ModuleKindOfText(StringView text);

// A "{$mode delphi}" directive in the text (any case, blanks between the
// words; delphiunicode too; the "(*$" form does not count). One inside a
// comment does not count: the text is searched first and the tokenizer
// confirms.
bool IsDelphiModeText(StringView text);

// Lines as an editor counts them: every line break (CR LF, LF or a lone CR)
// ends one, and a last line without a break counts too.
size_t CountLines(StringView text);

// The Lazarus sources: $QOR_LAZARUS_SOURCE when it is set ("" when that is
// no folder), else the newest /usr/lib/lazarus/<version> that holds lcl/, else
// "".
std::string LazarusSourceDir();

// The file name extensions of Pascal sources (lower case).
inline constexpr std::string_view kPascalSourceExtensions[] = {".pas", ".pp", ".dpr", ".lpr", ".dpk", ".inc"};

// The files below root whose extension (in any case) is one of extensions,
// relative to root and sorted bytewise; folders that cannot be read are
// passed over.
std::vector<std::string> PascalSources(const std::string& root,
                                       std::span<const std::string_view> extensions = kPascalSourceExtensions);

}  // namespace qor
