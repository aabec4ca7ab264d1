// The uses the analyzer reads from the Free Pascal sources, against the uses
// the compiler recorded in the compiled units of the same sources (ppudump
// lists them): Linux, x86-64, the compiler's own predefined symbols.
//
// Each package's units are analysed in one run, from a program that names
// every unit of the package with its source (an in-path), with the package's
// source folders as search path (Linux and Unix folders first, the folders of
// other targets left out).
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tests/tools/depends/FpcSourceFolders.h"
#include "tools/depends/DependencyAnalyzer.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using namespace test::fpc;

struct CompiledUnit {
  std::string ppu;
  std::string package;
  std::string name;
  std::string source;                // the main source's file name
  std::set<std::string> intf, impl;  // lower case
};

// Parses "ppudump -VHIM" output of several units.
std::vector<CompiledUnit> ParsePpuDump(const std::string& dump, const std::string& unitsDir) {
  std::vector<CompiledUnit> units;
  std::istringstream in(dump);
  std::string line;
  bool implementation = false;
  while (std::getline(in, line)) {
    if (line.rfind("Analyzing ", 0) == 0) {
      CompiledUnit u;
      u.ppu = line.substr(10, line.find(" (v") - 10);
      u.package = fs::relative(fs::path(u.ppu).parent_path(), unitsDir).begin()->string();
      units.push_back(u);
      implementation = false;
    } else if (units.empty()) {
      continue;
    } else if (line.rfind("Module Name: ", 0) == 0) {
      units.back().name = line.substr(13);
    } else if (line.rfind("Source file 1 : ", 0) == 0) {
      units.back().source = line.substr(16, line.find(' ', 16) - 16);
    } else if (line.rfind("Implementation section", 0) == 0) {
      implementation = true;
    } else if (line.rfind("Uses unit: ", 0) == 0) {
      const std::string name = Lower(line.substr(11, line.find(' ', 11) - 11));
      (implementation ? units.back().impl : units.back().intf).insert(name);
    }
  }
  return units;
}

// The units the compiler adds by itself: the system unit always, the mode's
// unit (objpas for objfpc and delphi modes, macpas, iso7185, extpas).
// The $IF atoms of these sources that hold for fpc 3.2.2, as a user enters
// them in the project's $IF expressions: the preprocessor compares no macro
// values of its own.
constexpr const char* kFpcIfExpressions = "FPC_FULLVERSION>=30101";

// Differences that remain, with the reason: what the compiler adds that no
// uses clause names.
struct KnownLimit {
  const char* unit;
  bool implementation;
  const char* name;
  const char* reason;
};
constexpr KnownLimit kKnownLimits[] = {
    {"sdo", true, "variants",
     "the compiler loads the unit variants by itself for code that works with the Variant type"},
};

bool ImplicitUnit(const std::string& lower) {
  return lower == "system" || lower == "objpas" || lower == "macpas" || lower == "iso7185" || lower == "extpas";
}

std::string Join(const std::set<std::string>& names) {
  std::string r;
  for (const std::string& n : names) r += (r.empty() ? "" : ",") + n;
  return r;
}

TEST(FpcUsesOracleTest, UsesEqualTheCompiledUnits) {
  const std::string src = test::FpcSourceDir();
  if (src.empty()) QOR_SKIP_MISSING() << "the Free Pascal sources are not installed (package fpc-source-3.2.2)";
  const std::string ppudump = test::FindProgram("ppudump");
  if (ppudump.empty()) QOR_SKIP_MISSING() << "ppudump is not installed (package fp-utils-3.2.2)";
  const std::string unitsDir = "/usr/lib/x86_64-linux-gnu/fpc/3.2.2/units/x86_64-linux";
  if (!fs::is_directory(unitsDir)) QOR_SKIP_MISSING() << "the compiled Free Pascal units are not installed (fpc)";

  std::vector<std::string> argv{ppudump, "-VHIM"};
  for (const auto& entry : fs::recursive_directory_iterator(unitsDir)) {
    if (entry.path().extension() == ".ppu") argv.push_back(entry.path().string());
  }
  std::sort(argv.begin() + 2, argv.end());
  std::string dump;
  ASSERT_EQ(test::RunProgram(argv, &dump), 0);
  std::vector<CompiledUnit> units = ParsePpuDump(dump, unitsDir);
  ASSERT_GT(units.size(), 1000u);

  std::map<std::string, std::vector<CompiledUnit*>> byPackage;
  for (CompiledUnit& u : units) byPackage[u.package].push_back(&u);

  test::TempDir temp;
  int compared = 0;
  int noSource = 0;
  std::string noSourceNames;
  std::map<std::string, int> errorKinds;  // what the preprocessor said, by message
  std::vector<std::string> differences;
  for (auto& [package, members] : byPackage) {
    const fs::path root = PackageSourceRoot(src, package);
    if (!fs::is_directory(root)) {
      noSource += static_cast<int>(members.size());
      for (const CompiledUnit* u : members) noSourceNames += " " + package + "/" + u->name;
      continue;
    }
    // The package's folders by rank, and its source files by name.
    std::vector<std::pair<int, std::string>> folders{{FolderRank(fs::path()), root.string()}};
    std::map<std::string, std::vector<std::pair<int, std::string>>> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
      const fs::path rel = fs::relative(it->path(), root);
      const int rank = FolderRank(it->is_directory() ? rel : rel.parent_path());
      if (rank < 0) {
        if (it->is_directory()) it.disable_recursion_pending();
        continue;
      }
      if (it->is_directory()) {
        folders.emplace_back(rank, it->path().string());
      } else {
        files[Lower(it->path().filename().string())].emplace_back(rank, it->path().string());
      }
    }
    std::stable_sort(folders.begin(), folders.end());
    std::string program = "program oracle;\nuses\n";
    std::vector<CompiledUnit*> listed;
    for (CompiledUnit* u : members) {
      auto found = files.find(Lower(u->source));
      if (found == files.end()) {
        ++noSource;
        noSourceNames += " " + package + "/" + u->name + " (" + u->source + ")";
        continue;
      }
      std::sort(found->second.begin(), found->second.end());
      program += std::string(listed.empty() ? "  " : ",\n  ") + u->name + " in '" + found->second.front().second + "'";
      listed.push_back(u);
    }
    if (listed.empty()) continue;
    program += ";\nbegin\nend.\n";
    const std::string programFile = temp.File("oracle_" + package + ".dpr");
    test::WriteBytes(programFile, program);

    TUnitDependencyAnalyzer analyzer;
    TProjectContext& context = analyzer.Context();
    context.SetRootFile(FromUtf8(programFile));
    std::string search;
    for (const auto& folder : folders) search += folder.second + ";";
    context.SetSearchPath(FromUtf8(search));
    context.Compiler().SetImplicitSymbols(false);
    context.Compiler().SetDefines(FromUtf8(kFpcDefines));
    context.Compiler().SetIfExpressions(FromUtf8(kFpcIfExpressions));
    analyzer.Analyze();
    for (int i = 0; i < analyzer.ModuleCount(); ++i) {
      for (const String& e : analyzer.Modules(i).Errors()) {
        ++errorKinds[ToUtf8(e.substr(0, e.find(u" at line ")))];
      }
    }

    for (CompiledUnit* u : listed) {
      const TDependencyModule* m = analyzer.ModuleList().FindModule(FromUtf8(u->name));
      ASSERT_NE(m, nullptr) << u->name;
      std::set<std::string> intf, impl, wantIntf, wantImpl;
      for (const String& n : m->InterfaceUses().Names()) intf.insert(Lower(ToUtf8(n)));
      for (const String& n : m->ImplementationUses().Names()) impl.insert(Lower(ToUtf8(n)));
      for (const std::string& n : u->intf) {
        if (!ImplicitUnit(n)) wantIntf.insert(n);
      }
      for (const std::string& n : u->impl) {
        if (!ImplicitUnit(n)) wantImpl.insert(n);
      }
      intf.erase("system");  // the system unit's own sources name no unit, others may name it
      for (const KnownLimit& limit : kKnownLimits) {
        if (Lower(u->name) != limit.unit) continue;
        std::set<std::string>& got = limit.implementation ? impl : intf;
        const std::set<std::string>& want = limit.implementation ? wantImpl : wantIntf;
        // The limit must still show, else it is no longer true.
        EXPECT_TRUE(want.count(limit.name) && !got.count(limit.name)) << u->name << ": " << limit.reason;
        std::cout << "known limit: " << u->name << " " << limit.name << ": " << limit.reason << "\n";
        got.insert(limit.name);
      }
      ++compared;
      if (intf != wantIntf || impl != wantImpl) {
        differences.push_back(package + "/" + u->name + " (" + ToUtf8(m->FileName()) + "): interface [" + Join(intf) +
                              "] want [" + Join(wantIntf) + "]; implementation [" + Join(impl) + "] want [" +
                              Join(wantImpl) + "]");
      }
    }
  }
  std::cout << "compared " << compared << " units, " << noSource << " without a source found, " << differences.size()
            << " differences\n";
  // Not compared, only shown: what reading these sources records as errors.
  for (const auto& [message, count] : errorKinds) std::cout << "  recorded " << count << " x " << message << "\n";
  EXPECT_EQ(noSource, 0);
  if (noSource) std::cout << "without a source in the package's folders:" << noSourceNames << "\n";
  for (const std::string& d : differences) std::cout << "  " << d << "\n";
  EXPECT_TRUE(differences.empty());
}

}  // namespace
}  // namespace qor
