// Routine headings of real Pascal sources, for the suites that test
// parameter lists on real code: a small scanner that finds the parameter
// lists of procedure, function, constructor and destructor headings and of
// procedural types, and the sample of Free Pascal source files it runs on.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include "platform/rtl/text/String.h"

namespace qor::test {

bool IsIdentStart(Char c);
bool IsIdentChar(Char c);

// The text between the parentheses of a routine heading, as an offset range
// of the source.
struct ParamText {
  size_t begin = 0;
  size_t end = 0;
  String text;
};

// Headings of procedures, functions, constructors, destructors and
// procedural types ("procedure Name(...)", "procedure TFoo.Bar<T>(...)",
// "= procedure(...) of object"): the text between their parentheses.
std::vector<ParamText> ExtractParamTexts(const String& s);

// The .pp, .pas and .inc files (up to 400 KiB) of a fixed list of folders
// of the Free Pascal sources below root, each folder sorted, at most
// maxFiles in all.
std::vector<std::filesystem::path> CorpusFiles(const std::filesystem::path& root, size_t maxFiles);

}  // namespace qor::test
