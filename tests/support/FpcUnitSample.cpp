/*
 * Supplies real Free Pascal units to tests that edit source text, and judges an edit by compiling
 * it. An edited text is written into a folder of its own and compiled there, and the path of its
 * .ppu can go to the two ppudump readers, which reduce the dump to strings that compare easily.
 * The edit step first compiles against the installed units and turns to the sources of the unit
 * group when fpc cannot find a unit. An empty path means there is no compiled unit, so test for
 * that before reading symbols or a checksum.
 */
#include "tests/support/FpcUnitSample.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace qor::test {

std::vector<std::string> FpcSampleCandidates() {
  std::vector<std::string> candidates;
  const std::string root = FpcSourceDir();
  // With an empty root the package folders would be looked up from /packages, so it counts as not
  // installed.
  if (root.empty() || !std::filesystem::exists(root)) return candidates;
  for (const char* package : {"fcl-base", "fcl-xml", "fcl-image", "fcl-json", "fcl-db", "fcl-passrc", "fcl-process",
                              "fcl-net", "fcl-web", "fcl-extra", "fcl-res", "fcl-registry"}) {
    const std::string folder = root + "/packages/" + package + "/src";
    if (!std::filesystem::exists(folder)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      const std::string ext = entry.path().extension().string();
      if (entry.is_regular_file() && (ext == ".pp" || ext == ".pas")) candidates.push_back(entry.path().string());
    }
  }
  // Directory iteration has no defined order; sorting keeps the sample in the same order from run
  // to run.
  std::sort(candidates.begin(), candidates.end());
  return candidates;
}

std::string CompileUnitText(const std::string& folder, const std::string& name, const std::string& text,
                            const std::string& includeDir, std::string* output, bool withSources) {
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/" + name;
  WriteBytes(path, text);
  std::vector<std::string> args{"-Fi" + includeDir};
  if (withSources) {
    args.push_back("-Fu" + includeDir);
    args.push_back("-B");  // the whole unit group from its sources
  }
  if (CompileWithFpc(folder, path, args, output) != 0) return std::string();
  // fpc names the compiled unit in lower case, whatever the case of the
  // source file's name.
  const auto lower = [](std::string word) {
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
    return word;
  };
  // For MyUnit.pas the wanted file is myunit.ppu. The folder's entries are lowered too, so case
  // does not matter on either side.
  const std::string wanted = lower(std::filesystem::path(name).stem().string()) + ".ppu";
  // A build with -B can leave the .ppu files of other units here as well, so the full name
  // decides, not the extension.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (lower(entry.path().filename().string()) == wanted) return entry.path().string();
  }
  return std::string();
}

EditedUnitResult CompileEditedUnit(const std::string& folder, const std::string& name, const std::string& original,
                                   const std::string& edited, const std::string& includeDir) {
  EditedUnitResult result;
  result.ppu = CompileUnitText(folder + "/b", name, edited, includeDir, &result.output);
  if (result.ppu.empty() && result.output.find("Can't find unit") != std::string::npos) {
    // Only when the unedited unit group rebuilds from the sources too.
    std::string originalOutput;
    // The control compile collects its messages apart, so result.output still holds those of the
    // failed edit on return.
    if (CompileUnitText(folder + "/d", name, original, includeDir, &originalOutput, true).empty()) {
      result.notChecked = "its unit group does not rebuild from the sources";
      return result;
    }
    // Replaces the messages of the first compile, so the check below judges the rebuild when there
    // was one.
    result.ppu = CompileUnitText(folder + "/c", name, edited, includeDir, &result.output, true);
  }
  if (result.ppu.empty() && result.output.find("Compilation raised exception internally") != std::string::npos) {
    // fpc itself fails while rebuilding the units that use this one (a fault
    // of the compiler, not an error it reports in the text).
    result.notChecked = "fpc fails internally rebuilding its unit group";
  }
  return result;
}

std::vector<std::string> PpuSymbols(const std::string& ppu) {
  std::string dump;
  // EXPECT_EQ records a failure and goes on, so a failed dump still returns a list, possibly an
  // empty one.
  EXPECT_EQ(RunProgram({FindProgram("ppudump"), ppu}, &dump), 0) << ppu;
  std::vector<std::string> out;
  std::istringstream in(dump);
  std::string line;
  std::string symbol;
  while (std::getline(in, line)) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const std::string text = line.substr(first);
    // Holds a heading until its Visibility line comes; a heading that follows before that takes
    // its place.
    if (text.find(" symbol ") != std::string::npos && text.find(':') == std::string::npos) {
      symbol = text;
    } else if (text.starts_with("Visibility") && !symbol.empty()) {
      out.push_back(symbol + " : " + text.substr(text.find(':') + 1));
      // Without this a second Visibility line would list the same symbol again.
      symbol.clear();
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// candidates keeps its old content when a program is missing, so look at the returned reason
// first.
std::string FpcSampleMissing(std::vector<std::string>& candidates) {
  if (FindProgram("fpc").empty() || FindProgram("ppudump").empty()) return "fpc or ppudump not found (package fpc)";
  candidates = FpcSampleCandidates();
  return candidates.empty() ? "fpc-source-3.2.2 is not installed" : "";
}

std::string PpuInterfaceChecksum(const std::string& ppu) {
  std::string dump;
  EXPECT_EQ(RunProgram({FindProgram("ppudump"), ppu}, &dump), 0) << ppu;
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with("Interface Checksum")) return line.substr(line.find(':') + 1);
  }
  return std::string();
}

}  // namespace qor::test
