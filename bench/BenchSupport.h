// Helpers the benchmarks share: where the Free Pascal sources are, and their
// files; a generated unit of any size.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace qor::bench {

// $QOR_FPC_SOURCE, else /usr/share/fpcsrc/3.2.2; empty when it is no folder.
inline std::string FpcSourceDir() {
  const char* env = std::getenv("QOR_FPC_SOURCE");
  const std::string dir = env ? env : "/usr/share/fpcsrc/3.2.2";
  return std::filesystem::is_directory(dir) ? dir : std::string();
}

// The regular files below root that wanted accepts, sorted by path; the walk
// stops at the first folder it cannot read.
inline std::vector<std::filesystem::path> SortedFiles(const std::string& root,
                                                      const std::function<bool(const std::filesystem::path&)>& wanted) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (ec) break;
    if (it->is_regular_file(ec) && wanted(it->path())) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A unit with one class TBig of `methods` methods, each declared on one
// line and implemented in eight: 9 * methods + 14 lines in all.
inline std::string MakeBigUnit(int methods) {
  std::string text = "unit Big;\n\ninterface\n\ntype\n  TBig = class\n  private\n    Count: Integer;\n  public\n";
  for (int i = 0; i < methods; ++i) text += "    procedure Step" + std::to_string(i) + "(Value: Integer);\n";
  text += "  end;\n\nimplementation\n\n";
  for (int i = 0; i < methods; ++i) {
    text += "procedure TBig.Step" + std::to_string(i) + "(Value: Integer);\nvar\n  I: Integer;\nbegin\n";
    text += "  for I := 0 to Value do\n    Count := Count + I;\nend;\n\n";
  }
  text += "end.\n";
  return text;
}

// A unit of `levels` procedures, each local to the one before it: the
// headers, then the bodies from the innermost out.
inline std::string MakeNestedRoutinesUnit(int levels) {
  std::string text = "unit Nested;\n\ninterface\n\nimplementation\n\n";
  for (int i = 0; i < levels; ++i) text += "procedure P" + std::to_string(i) + ";\n";
  for (int i = 0; i < levels; ++i) text += "begin\nend;\n";
  text += "\nend.\n";
  return text;
}

// A unit of `levels` classes, each declared in a type section of the one
// before it, the innermost empty.
inline std::string MakeNestedClassesUnit(int levels) {
  std::string text = "unit Nested;\n\ninterface\n\ntype\n";
  for (int i = 0; i < levels; ++i) text += "TC" + std::to_string(i) + " = class\npublic\ntype\n";
  text += "TLeaf = class\nend;\n";
  for (int i = 0; i < levels; ++i) text += "end;\n";
  text += "\nimplementation\n\nend.\n";
  return text;
}

// A unit with one class TBig of `methods` parameterless methods, declared
// M0, M1, ... and implemented in the reverse order.
inline std::string MakeReversedImplementationsUnit(int methods) {
  std::string text = "unit Reversed;\n\ninterface\n\ntype\n  TBig = class\n  public\n";
  for (int i = 0; i < methods; ++i) text += "    procedure M" + std::to_string(i) + ";\n";
  text += "  end;\n\nimplementation\n\n";
  for (int i = methods; i-- > 0;) text += "procedure TBig.M" + std::to_string(i) + ";\nbegin\nend;\n\n";
  text += "end.\n";
  return text;
}

}  // namespace qor::bench
