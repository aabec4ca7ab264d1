// The cycle searches, the matrix and the cycles report on a real graph: every
// compiled unit of the Free Pascal packages, named by a program and read from
// the sources. What they find is checked against the strongly connected
// components of the same graph, computed here on their own.
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tests/tools/depends/FpcSourceFolders.h"
#include "tools/depends/DependencyReports.h"
#include "tools/depends/StructureGraph.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using namespace test::fpc;

// Tarjan's components over the modules' uses (interface and
// implementation), by module index.
std::vector<int> Components(const TUnitDependencyAnalyzer& a, std::vector<int>& sizes, std::vector<bool>& selfUse) {
  const int n = a.ModuleCount();
  std::vector<std::vector<int>> edges(static_cast<std::size_t>(n));
  selfUse.assign(static_cast<std::size_t>(n), false);
  for (int i = 0; i < n; ++i) {
    for (const TUsesList* uses : {&a.Modules(i).InterfaceUses(), &a.Modules(i).ImplementationUses()}) {
      for (const String& name : uses->Names()) {
        // Names without a module add no edge. A unit named twice adds its edge twice, which does
        // not change the components.
        if (auto j = a.FindModule(name)) {
          edges[static_cast<std::size_t>(i)].push_back(*j);
          // A unit that uses only itself forms a component of size 1, like one on no cycle, so
          // self use is recorded apart.
          if (*j == i) selfUse[static_cast<std::size_t>(i)] = true;
        }
      }
    }
  }
  // An index of -1 marks a unit not visited yet. The low value is the smallest visiting number
  // known to be reachable within the units still on the stack.
  std::vector<int> index(static_cast<std::size_t>(n), -1), low(static_cast<std::size_t>(n)),
      comp(static_cast<std::size_t>(n), -1);
  std::vector<bool> onStack(static_cast<std::size_t>(n));
  std::vector<int> stack;
  int counter = 0;
  // The lambda calls itself by name, which needs a declared std::function type and the capture by
  // reference. Its depth grows with the length of the uses path being followed.
  std::function<void(int)> connect = [&](int v) {
    const auto sv = static_cast<std::size_t>(v);
    index[sv] = low[sv] = counter++;
    stack.push_back(v);
    onStack[sv] = true;
    for (int w : edges[sv]) {
      const auto sw = static_cast<std::size_t>(w);
      if (index[sw] < 0) {
        connect(w);
        // Read only after connect(w) returns, when low[w] is final. With A and B using each other,
        // A gets 0 and B gets 1; B sees A on the stack, its low becomes 0, and A keeps 0.
        low[sv] = std::min(low[sv], low[sw]);
      } else if (onStack[sw]) {
        // A visited unit no longer on the stack belongs to a finished component and must not lower
        // this value, or separate components would run together.
        low[sv] = std::min(low[sv], index[sw]);
      }
    }
    // Equal values mean v was the first unit visited in its component, so all units above it on
    // the stack belong to it. For A and B above, this holds at A only, and the loop pops B, then
    // A.
    if (low[sv] == index[sv]) {
      // The id is the next position in sizes, so sizes[comp[v]] is the number of units in the
      // component of v.
      const int id = static_cast<int>(sizes.size());
      sizes.push_back(0);
      int w = -1;
      do {
        w = stack.back();
        stack.pop_back();
        onStack[static_cast<std::size_t>(w)] = false;
        comp[static_cast<std::size_t>(w)] = id;
        ++sizes.back();
      } while (w != v);
    }
  };
  for (int v = 0; v < n; ++v) {
    // One start may not reach every module, so each one still unvisited begins a search of its
    // own.
    if (index[static_cast<std::size_t>(v)] < 0) connect(v);
  }
  return comp;
}

bool Uses(const TUnitDependencyAnalyzer& a, const String& user, const String& used) {
  const TDependencyModule* m = a.ModuleList().FindModule(user);
  // An unknown user gives false before its lists are touched. Either section counts, as in
  // Components.
  return m && (m->InterfaceUses().Contains(used) || m->ImplementationUses().Contains(used));
}

TEST(FpcGraphTest, CyclesMatrixAndReportAgreeWithTheComponents) {
  const std::string src = test::FpcSourceDir();
  if (src.empty()) QOR_SKIP_MISSING() << "the Free Pascal sources are not installed (package fpc-source-3.2.2)";
  const std::string unitsDir = "/usr/lib/x86_64-linux-gnu/fpc/3.2.2/units/x86_64-linux";
  if (!fs::is_directory(unitsDir)) QOR_SKIP_MISSING() << "the compiled Free Pascal units are not installed (fpc)";

  std::set<std::string> names;
  std::set<std::string> packages;
  for (const auto& entry : fs::recursive_directory_iterator(unitsDir)) {
    if (entry.path().extension() != ".ppu") continue;
    // The set drops a name found in more than one folder, so the program below names each unit
    // once.
    names.insert(entry.path().stem().string());
    // The first part of the path below unitsDir is the package, however deep the unit lies:
    // rtl/system.ppu gives "rtl".
    packages.insert(fs::relative(entry.path().parent_path(), unitsDir).begin()->string());
  }
  std::string search = RankedFolders(PackageSourceRoot(src, "rtl"));
  for (const std::string& package : packages) {
    // rtl already stands at the head of the list and is left out here. Each list ends with ";", so
    // they can be joined directly.
    if (package != "rtl") search += RankedFolders(PackageSourceRoot(src, package));
  }
  test::TempDir dir;
  std::string program = "program everything;\nuses\n";
  bool first = true;
  for (const std::string& name : names) {
    program += (first ? "  " : ",\n  ") + name;
    first = false;
  }
  test::WriteBytes(dir.File("everything.dpr"), program + ";\nbegin\nend.\n");

  TUnitDependencyAnalyzer a;
  a.Context().SetRootFile(dir.FileU("everything.dpr"));
  a.Context().SetSearchPath(FromUtf8(search));
  a.Context().Compiler().SetImplicitSymbols(false);
  a.Context().Compiler().SetDefines(FromUtf8(kFpcDefines));
  a.Analyze();
  // ModuleCount includes the units not found, so these are taken off. Without this limit, a wrong
  // search path could leave a tiny graph on which the checks below say little.
  ASSERT_GT(a.ModuleCount() - a.NotFoundCount(), 1000);

  // FindCycles marks exactly the units of a component with more than one
  // unit, and those that use themselves.
  a.FindCycles();
  std::vector<int> sizes;
  std::vector<bool> selfUse;
  const std::vector<int> comp = Components(a, sizes, selfUse);
  int onCycle = 0;
  int largest = -1;
  for (int i = 0; i < a.ModuleCount(); ++i) {
    const auto si = static_cast<std::size_t>(i);
    const bool cyclic = sizes[static_cast<std::size_t>(comp[si])] > 1 || selfUse[si];
    EXPECT_EQ(a.Modules(i).HasFlag(kModuleOnCycle), cyclic) << ToUtf8(a.Modules(i).Name());
    if (cyclic) ++onCycle;
    // Holds a module index, not a component id. The strict comparison keeps the first unit met
    // when sets are equally large.
    if (largest < 0 || sizes[static_cast<std::size_t>(comp[si])] >
                           sizes[static_cast<std::size_t>(comp[static_cast<std::size_t>(largest)])]) {
      largest = i;
    }
  }
  std::cout << a.ModuleCount() << " units, " << onCycle << " on cycles, the largest cycle set "
            << sizes[static_cast<std::size_t>(comp[static_cast<std::size_t>(largest)])] << " units (with "
            << ToUtf8(a.Modules(largest).Name()) << ")\n";
  ASSERT_GT(onCycle, 0);

  // The matrix of the largest set: only units of its component, the start
  // among them, and the levels follow every edge that was never reversed.
  TStructureGraph graph;
  BuildStructureMatrix(a, &a.Modules(largest), graph);
  ASSERT_GT(graph.NodeCount(), 1);
  for (int i = 0; i < graph.NodeCount(); ++i) {
    // Graph nodes and modules are numbered separately, so the node goes back to its module by name
    // before the component ids are compared.
    EXPECT_EQ(comp[static_cast<std::size_t>(*a.FindModule(graph.Nodes(i).Name()))],
              comp[static_cast<std::size_t>(largest)]);
  }
  for (int i = 0; i < graph.DependencyCount(); ++i) {
    const TDependency& d = graph.Dependencies(i);
    // Order cannot rise along every edge of a cycle, since the last edge leads back to the start.
    // That is why reversed edges are left out.
    if (d.Active() && !d.WasReversed()) {
      EXPECT_LT(d.Source()->Order(), d.Target()->Order());
    }
  }

  // Every line of the cycles report is a path of uses from its unit back to it.
  TCyclesReport report;
  TTextString out;
  report.Execute(a, out);
  String heading;
  int cycles = 0;
  for (const String& line : report.Lines()) {
    if (line.empty()) continue;
    if (line.starts_with(u"Cycles for ")) {
      // The prefix "Cycles for " has 11 characters. In "Cycles for A (1)" the last " (" is at 12,
      // so one character is taken: "A".
      heading = line.substr(11, line.rfind(u" (") - 11);
      EXPECT_TRUE(a.ModuleList().FindModule(heading)->HasFlag(kModuleOnCycle)) << ToUtf8(line);
      continue;
    }
    // SplitList separates at semicolons, while the report writes commas, so "A,B,A" becomes
    // "A;B;A" and then three names.
    const std::vector<String> path = SplitList(StringReplace(line, u",", u";", rfReplaceAll));
    // The shortest cycle is a unit using itself, written with its name twice. An empty path must
    // stop here, before front and back are read.
    ASSERT_GE(path.size(), 2u) << ToUtf8(line);
    EXPECT_EQ(path.front(), heading);
    EXPECT_EQ(path.back(), heading);
    // Checks neighbouring pairs, so "A,B,A" asks whether A uses B and B uses A.
    for (std::size_t k = 0; k + 1 < path.size(); ++k) EXPECT_TRUE(Uses(a, path[k], path[k + 1])) << ToUtf8(line);
    ++cycles;
  }
  // The loop would pass without a single path line, so at least one must have been checked.
  EXPECT_GT(cycles, 0);
}

}  // namespace
}  // namespace qor
