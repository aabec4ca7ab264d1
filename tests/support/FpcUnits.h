// Real Free Pascal units for the suites that change them and check the
// outcome with the compiler: the sample of candidate units, compiling a
// text as a unit, and what ppudump says of the compiled unit.
#pragma once

#include <string>
#include <vector>

namespace qor::test {

// "" when fpc, ppudump and the Free Pascal sources are installed (root is
// then the sources' folder), else why the sample cannot be used.
std::string MissingFpcSample(std::string& root);

// The .pp and .pas files below the src folders of a fixed list of fcl
// packages of the Free Pascal sources at root, sorted by path.
std::vector<std::string> FpcSampleCandidates(const std::string& root);

// Compiles text as file name into folder (created) with -Fi includeDir;
// withSources adds -Fu includeDir and -B (the whole unit group from its
// sources). The compiled unit's path, or "" when it did not compile
// (fpc's messages in *output).
std::string CompileFpcUnit(const std::string& folder, const std::string& name, const std::string& text,
                           const std::string& includeDir, std::string* output, bool withSources = false);

// Compiles changed (the text original changed) into folder + "/b". When
// that fails because fpc wants to rebuild the installed units that use this
// one (a new interface), the whole unit group is built from the sources in
// includeDir, into folder + "/c", provided the original text builds that
// way too (into folder + "/d"). *notChecked gets the reason when the
// outcome cannot be checked: the unit group does not rebuild from the
// sources, or fpc fails internally rebuilding it. The compiled unit's path,
// or "".
std::string CompileChangedFpcUnit(const std::string& folder, const std::string& name, const std::string& changed,
                                  const std::string& original, const std::string& includeDir, std::string* output,
                                  std::string* notChecked);

// ppudump's symbols as "<symbol line> : <visibility>", sorted (the ids and
// offsets that a new order changes left out).
std::vector<std::string> PpuSymbols(const std::string& ppu);

// The "Interface Checksum" ppudump prints; "" when it prints none.
std::string PpuInterfaceChecksum(const std::string& ppu);

}  // namespace qor::test
