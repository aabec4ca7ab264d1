// Real Free Pascal units for the suites that rewrite classes and check the
// outcome with fpc: the candidate units of the fcl packages, compiling one
// unit alone into a folder of its own, and the lines a rewritten class body
// must still hold.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/String.h"

namespace qor::test {

// The .pp and .pas files below <root>/packages/<fcl package>/src, sorted.
std::vector<std::string> FpcFclCandidateUnits(const std::string& root);

// Compiles text as file name into folder (created); the ppu's path, or ""
// when it did not compile. withSources: the unit's folder is also a unit
// path, and the whole unit group is built from its sources (-B).
std::string CompileUnitAlone(const std::string& folder, const std::string& name, const std::string& text,
                             const std::string& includeDir, std::string* output, bool withSources = false);

// Compiles a rewritten unit (text; original: the unit as it was) into
// folder/b. When fpc then has to rebuild the installed units that use it,
// the unit group is built from its sources (folder/c), but only when the
// original group builds that way too (folder/d). The ppu's path, or "" when
// it did not compile; notChecked receives why the rewritten unit could not
// be judged (the group does not rebuild from its sources, or fpc failed
// internally rebuilding it), else "".
std::string CompileRewrittenUnit(const std::string& folder, const std::string& name, const std::string& text,
                                 const std::string& original, const std::string& includeDir, std::string* output,
                                 std::string* notChecked);

// The trimmed lines that are not blank, without a leading section keyword
// (those a sorter writes anew), in sorted order: what a body must still
// hold after its members moved.
std::vector<std::string> ContentLines(const std::vector<String>& lines);

}  // namespace qor::test
