// The unit dependency analyzer over the Lazarus IDE's main program with its
// search paths (the IDE's folders, Lazarus' packages with the gtk2 widget
// set, the Free Pascal run-time library and packages for Linux): the whole
// uses graph each iteration. Counters: units (modules in the graph) and
// units per second. A second benchmark analyses generated projects of 250 to
// 4000 units, to show the cost per unit stays flat.
//   build/bench/depends_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "BenchSupport.h"
#include "platform/rtl/system/Files.h"
#include "tools/depends/DependencyAnalyzer.h"

namespace {

namespace fs = std::filesystem;
using namespace qor;

// Two benchmarks time the dependency analyzer, and both prepare their input before the timed loop:
// one gathers a semicolon-separated search path by walking installed source folders, the other
// writes a small project into a temporary folder and deletes it after the loop. Each iteration
// makes a new analyzer, so no graph is carried over and its construction and destruction count in
// the time.
constexpr const char* kLazarusDir = "/usr/lib/lazarus/2.2.6";

// Entries must be lower case, because Foreign lowers a folder's name before looking it up. Whole
// names are compared: "win" does not exclude "winunits".
const std::set<std::string> kForeign = {
    "win",    "win32",     "win64",   "wince",    "windows", "darwin",    "macos",   "macosx",   "freebsd",
    "netbsd", "openbsd",   "solaris", "aix",      "haiku",   "beos",      "amiga",   "morphos",  "aros",
    "os2",    "emx",       "go32v2",  "msdos",    "watcom",  "nativent",  "netware", "netwlibc", "wii",
    "gba",    "nds",       "android", "embedded", "symbian", "atari",     "palmos",  "qnx",      "bsd",
    "i386",   "i8086",     "arm",     "aarch64",  "powerpc", "powerpc64", "sparc",   "sparc64",  "m68k",
    "mips",   "mipsel",    "avr",     "jvm",      "java",    "wasm",      "riscv32", "riscv64",  "xtensa",
    "z80",    "tests",     "test",    "examples", "example", "demo",      "demos",   "lib",      "units",
    "backup", "languages", "images",  "docs",     "doc",     "tools",     "install", "debian"};

// One matching component anywhere in rel is enough. Names in skip must be lower case too.
bool Foreign(const fs::path& rel, const std::set<std::string>& skip) {
  for (const fs::path& part : rel) {
    std::string p = part.string();
    // The lambda takes unsigned char because std::tolower is undefined for negative char values.
    std::transform(p.begin(), p.end(), p.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (kForeign.count(p) || skip.count(p)) return true;
  }
  return false;
}

// root and its folders, but those of other targets and those named in skip.
void AddFolders(const fs::path& root, std::string& path, const std::set<std::string>& skip = {}) {
  std::error_code ec;
  // The root goes in untested; the exclusions apply just to what lies below it.
  path += root.string() + ";";
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (ec) break;
    if (!it->is_directory()) continue;
    // The test uses the path relative to root: the absolute one contains "lib" from /usr/lib,
    // which is in kForeign, and would exclude every Lazarus folder.
    if (Foreign(fs::relative(it->path(), root), skip)) {
      // Without this the walk would still descend into the excluded folder.
      it.disable_recursion_pending();
      continue;
    }
    path += it->path().string() + ";";
  }
}

void LazarusIDE(benchmark::State& state) {
  const std::string fpc = bench::FpcSourceDir();
  if (fpc.empty() || !fs::exists(std::string(kLazarusDir) + "/ide/lazarus.pp")) {
    state.SkipWithError("the Lazarus or Free Pascal sources are not installed");
    return;
  }
  std::string search;
  // These are single folders relative to ide, added without their subfolders.
  for (const char* folder : {"frames", "../converter", "../debugger", "../debugger/frames", "../packager",
                             "../designer", "../packager/frames", "include", "include/linux"}) {
    search += std::string(kLazarusDir) + "/ide/" + folder + ";";
  }
  // The LCL with one widget set.
  AddFolders(std::string(kLazarusDir) + "/lcl", search, {"interfaces"});
  // The walk above left out interfaces with everything below it, so the folder is added here by
  // itself and then gtk2 alone from its subfolders.
  search += std::string(kLazarusDir) + "/lcl/interfaces;";
  AddFolders(std::string(kLazarusDir) + "/lcl/interfaces/gtk2", search);
  for (const char* folder : {"components", "ide", "packager", "designer", "debugger", "converter"}) {
    AddFolders(std::string(kLazarusDir) + "/" + folder, search);
  }
  AddFolders(fpc + "/rtl", search);
  AddFolders(fpc + "/packages", search);

  int units = 0;
  int found = 0;
  for (auto _ : state) {
    TUnitDependencyAnalyzer analyzer;
    TProjectContext& context = analyzer.Context();
    context.SetRootFile(FromUtf8(std::string(kLazarusDir) + "/ide/lazarus.pp"));
    context.SetSearchPath(FromUtf8(search));
    context.Compiler().SetImplicitSymbols(false);
    // The symbols describe the same target as the folders chosen above: Linux, x86-64 and gtk2.
    context.Compiler().SetDefines(
        u"FPC;FPC_VERSION;FPC_FULLVERSION;VER3;VER3_2;VER3_2_2;LINUX;UNIX;HASUNIX;CPUX86_64;CPU64;CPUAMD64;"
        u"ENDIAN_LITTLE;FPC_LITTLE_ENDIAN;LCLGTK2;LCL");
    analyzer.Analyze();
    units = analyzer.ModuleCount();
    // The module count includes units whose source was not found.
    found = units - analyzer.NotFoundCount();
    benchmark::DoNotOptimize(units);
  }
  state.counters["units"] = units;
  state.counters["found"] = found;
  // The rate multiplies the last graph's size by the iterations: 1000 units in 10 iterations
  // taking 2 s give 5000 units/s.
  state.counters["units/s"] = benchmark::Counter(static_cast<double>(units) * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(LazarusIDE)->Unit(benchmark::kMillisecond);

// A project of n units, each using the next four (and the first, a cycle).
void GeneratedProject(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const fs::path dir = fs::temp_directory_path() / ("qor-depends-bench-" + std::to_string(n));
  fs::create_directories(dir);
  {
    // The inner scope closes the stream, so the file is fully written before the analyzer reads
    // it.
    std::ofstream root(dir / "P.dpr");
    root << "program P;\nuses U0;\nbegin end.\n";
  }
  for (int i = 0; i < n; ++i) {
    std::ofstream unit(dir / ("U" + std::to_string(i) + ".pas"));
    unit << "unit U" << i << ";\ninterface\nuses U0";
    for (int k = 1; k <= 4; ++k) {
      // The last units use fewer: with n = 250, U247 adds U248 and U249, and U249 uses just U0.
      if (i + k < n) unit << ", U" << i + k;
    }
    unit << ";\n{$IFDEF NEVER} uses X; {$ENDIF}\ntype T" << i << " = class end;\nimplementation\nend.\n";
  }
  for (auto _ : state) {
    TUnitDependencyAnalyzer analyzer;
    analyzer.Context().SetRootFile(FromUtf8((dir / "P.dpr").string()));
    analyzer.Analyze();
    benchmark::DoNotOptimize(analyzer.ModuleCount());
  }
  // Inverting the rate gives seconds per unit: 1000 units in 10 iterations taking 2 s give 0.0002.
  state.counters["per unit"] = benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // With the error code, a failed removal does not throw.
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(GeneratedProject)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
