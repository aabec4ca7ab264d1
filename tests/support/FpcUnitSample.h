// The sample of real Free Pascal units that the editing suites change and
// compile again: the unit sources of a fixed list of fcl packages, and the
// compile steps around an edit (the unit as it was, then as it is, rebuilding
// the units of its group from their sources when its interface changed).
#pragma once

#include <string>
#include <vector>

namespace qor::test {

// The .pp and .pas files of the sample's packages below the Free Pascal
// sources (FpcSourceDir), sorted; empty when the sources are not installed.
std::vector<std::string> FpcSampleCandidates();
// Why the sample cannot be used (fpc, ppudump or the sources missing), or ""
// when it can; candidates receives the sample's units.
std::string FpcSampleMissing(std::vector<std::string>& candidates);

// Writes text as file name into folder and compiles it there (the unit's own
// folder as include folder; with withSources also as unit folder, building
// every unit it needs from its sources). The compiled unit's path, or ""
// when it did not compile; fpc's messages land in *output.
std::string CompileUnitText(const std::string& folder, const std::string& name, const std::string& text,
                            const std::string& includeDir, std::string* output, bool withSources = false);

// The second compile of an edited unit (in folder "/b"; "/c" and "/d" when
// the group has to be rebuilt from the sources).
struct EditedUnitResult {
  std::string ppu;         // the compiled unit, "" when it did not compile
  std::string output;      // fpc's messages of the last compile
  std::string notChecked;  // why the edit could not be checked ("" when it was)
};
// A new interface makes fpc rebuild the installed units that use this one;
// their sources are in the unit's own folder, so then the whole group is
// compiled from the sources, both before (original) and after the edit. When
// the original group does not rebuild, or fpc fails internally rebuilding
// it, the edit is not checked.
EditedUnitResult CompileEditedUnit(const std::string& folder, const std::string& name, const std::string& original,
                                   const std::string& edited, const std::string& includeDir);

// ppudump's symbols of a compiled unit as "<symbol line> : <visibility>",
// sorted (the ids and offsets that a new order changes left out).
std::vector<std::string> PpuSymbols(const std::string& ppu);
// The "Interface Checksum" ppudump prints; "" when it prints none.
std::string PpuInterfaceChecksum(const std::string& ppu);

}  // namespace qor::test
