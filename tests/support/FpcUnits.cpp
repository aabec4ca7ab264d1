/*
 * Finds fcl units, compiles a rewritten one with fpc and reduces class bodies to lines that can be
 * compared. A rewritten unit is compiled up to three times in sibling folders: alone, then, if fpc
 * misses a unit, the original text with its whole group as a control, and last the new text in the
 * same way. An empty path together with an empty notChecked therefore means the rewritten text
 * itself did not compile.
 */
#include "tests/support/FpcUnits.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/rtl/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace qor::test {

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

std::vector<std::string> FpcFclCandidateUnits(const std::string& root) {
  std::vector<std::string> candidates;
  for (const char* package : {"fcl-base", "fcl-xml", "fcl-image", "fcl-json", "fcl-db", "fcl-passrc", "fcl-process",
                              "fcl-net", "fcl-web", "fcl-extra", "fcl-res", "fcl-registry"}) {
    const std::string folder = root + "/packages/" + package + "/src";
    // recursive_directory_iterator throws on a missing folder, so a package that is not there is
    // passed over.
    if (!std::filesystem::exists(folder)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      const std::string ext = entry.path().extension().string();
      if (entry.is_regular_file() && (ext == ".pp" || ext == ".pas")) candidates.push_back(entry.path().string());
    }
  }
  std::sort(candidates.begin(), candidates.end());
  return candidates;
}

// Success takes both a zero exit code from fpc and a matching .ppu in folder; either one missing
// gives "".
std::string CompileUnitAlone(const std::string& folder, const std::string& name, const std::string& text,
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
  const std::string stem = Lower(std::filesystem::path(name).stem().string());
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (Lower(entry.path().filename().string()) == stem + ".ppu") return entry.path().string();
  return std::string();
}

std::string CompileRewrittenUnit(const std::string& folder, const std::string& name, const std::string& text,
                                 const std::string& original, const std::string& includeDir, std::string* output,
                                 std::string* notChecked) {
  // Set below just where no verdict is possible, so a reason left from an earlier call has to go
  // first.
  notChecked->clear();
  std::string ppu = CompileUnitAlone(folder + "/b", name, text, includeDir, output);
  // A new interface makes fpc rebuild the installed units that use this
  // one; their sources are in the unit's own folder.
  if (ppu.empty() && output->find("Can't find unit") != std::string::npos) {
    // Keeps the control's messages out of output, which still describes the rewritten text if the
    // control fails.
    std::string unchanged;
    if (CompileUnitAlone(folder + "/d", name, original, includeDir, &unchanged, true).empty()) {
      *notChecked = "its unit group does not rebuild from the sources";
      return ppu;
    }
    ppu = CompileUnitAlone(folder + "/c", name, text, includeDir, output, true);
  }
  // fpc itself fails while rebuilding the units that use this one (a fault
  // of the compiler, not an error it reports in the text).
  if (ppu.empty() && output->find("Compilation raised exception internally") != std::string::npos)
    *notChecked = "fpc fails internally rebuilding its unit group";
  return ppu;
}

// Compares as a multiset: sorting hides where a line stood, but a lost or doubled line still
// shows.
std::vector<std::string> ContentLines(const std::vector<String>& lines) {
  static const char* const kKeywords[] = {"strict private", "strict protected", "private",   "protected", "public",
                                          "published",      "automated",        "class var", "var",       "const"};
  std::vector<std::string> out;
  for (const String& line : lines) {
    std::string text = ToUtf8(Trim(line));
    const std::string lower = Lower(text);
    for (const std::string keyword : kKeywords) {
      // The keyword has to end there: "var Count: Integer;" loses its "var", while "variant1:
      // Integer;" stays whole.
      if (lower.starts_with(keyword) &&
          (lower.size() == keyword.size() || !std::isalnum(static_cast<unsigned char>(lower[keyword.size()])))) {
        // Cut from text, not from lower, so the rest keeps its case. "public" alone on a line
        // leaves nothing and is dropped below.
        text = ToUtf8(Trim(FromUtf8(text.substr(keyword.size()))));
        break;
      }
    }
    if (!text.empty()) out.push_back(text);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace qor::test
