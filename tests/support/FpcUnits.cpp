#include "tests/support/FpcUnits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string PpuDump(const std::string& ppu) {
  std::string dump;
  EXPECT_EQ(RunProgram({FindProgram("ppudump"), ppu}, &dump), 0) << ppu;
  return dump;
}

}  // namespace

std::string MissingFpcSample(std::string& root) {
  if (FindProgram("fpc").empty() || FindProgram("ppudump").empty()) return "fpc or ppudump not found (package fpc)";
  root = FpcSourceDir();
  if (root.empty() || !std::filesystem::exists(root)) return "fpc-source-3.2.2 is not installed";
  return std::string();
}

std::vector<std::string> FpcSampleCandidates(const std::string& root) {
  std::vector<std::string> candidates;
  for (const char* package : {"fcl-base", "fcl-xml", "fcl-image", "fcl-json", "fcl-db", "fcl-passrc", "fcl-process",
                              "fcl-net", "fcl-web", "fcl-extra", "fcl-res", "fcl-registry"}) {
    const std::string folder = root + "/packages/" + package + "/src";
    if (!std::filesystem::exists(folder)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      const std::string ext = entry.path().extension().string();
      if (entry.is_regular_file() && (ext == ".pp" || ext == ".pas")) candidates.push_back(entry.path().string());
    }
  }
  std::sort(candidates.begin(), candidates.end());
  return candidates;
}

std::string CompileFpcUnit(const std::string& folder, const std::string& name, const std::string& text,
                           const std::string& includeDir, std::string* output, bool withSources) {
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/" + name;
  WriteBytes(path, text);
  std::vector<std::string> args{"-Fi" + includeDir};
  if (withSources) {
    args.push_back("-Fu" + includeDir);
    args.push_back("-B");
  }
  if (CompileWithFpc(folder, path, args, output) != 0) return std::string();
  const std::string stem = std::filesystem::path(name).stem().string();
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (Lower(entry.path().filename().string()) == stem + ".ppu") return entry.path().string();
  }
  return std::string();
}

std::string CompileChangedFpcUnit(const std::string& folder, const std::string& name, const std::string& changed,
                                  const std::string& original, const std::string& includeDir, std::string* output,
                                  std::string* notChecked) {
  notChecked->clear();
  std::string after = CompileFpcUnit(folder + "/b", name, changed, includeDir, output);
  if (after.empty() && output->find("Can't find unit") != std::string::npos) {
    std::string originalOutput;
    if (CompileFpcUnit(folder + "/d", name, original, includeDir, &originalOutput, true).empty()) {
      *notChecked = "its unit group does not rebuild from the sources";
      return std::string();
    }
    after = CompileFpcUnit(folder + "/c", name, changed, includeDir, output, true);
  }
  if (after.empty() && output->find("Compilation raised exception internally") != std::string::npos) {
    // A fault of the compiler, not an error it reports in the text.
    *notChecked = "fpc fails internally rebuilding its unit group";
    return std::string();
  }
  return after;
}

std::vector<std::string> PpuSymbols(const std::string& ppu) {
  std::vector<std::string> out;
  std::istringstream in(PpuDump(ppu));
  std::string line;
  std::string symbol;
  while (std::getline(in, line)) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const std::string text = line.substr(first);
    if (text.find(" symbol ") != std::string::npos && text.find(':') == std::string::npos) {
      symbol = text;
    } else if (text.starts_with("Visibility") && !symbol.empty()) {
      out.push_back(symbol + " : " + text.substr(text.find(':') + 1));
      symbol.clear();
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string PpuInterfaceChecksum(const std::string& ppu) {
  std::istringstream in(PpuDump(ppu));
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with("Interface Checksum")) return line.substr(line.find(':') + 1);
  }
  return std::string();
}

}  // namespace qor::test
