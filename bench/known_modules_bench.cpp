// The file module cache over the whole Free Pascal source tree, and a second
// start answered from the known-modules store:
//
//   BM_FirstStart    every .pas, .pp and .inc file below the tree (the Pascal extensions and FPC's .pp) is added to a
//                    file cache and parsed (synchronously, on the calling
//                    thread), then the cache shuts down and hands its models
//                    to the known-modules store, which is saved. Counters:
//                    modules, cache_bytes_per_module (heap held by the
//                    cached, parsed modules), store_file_bytes.
//   BM_SecondStart   a new process's start: the store file is loaded and the
//                    declaring module of every class and interface the first
//                    start saw is found in it, without a parse. Counters:
//                    lookups, found, parses (0), store_bytes_per_module
//                    (heap held by the loaded store).
// Each runs once per repetition; the ratio of their times is the gain of the
// store. $QOR_FPC_SOURCE names another tree (see BenchSupport.h).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "codemodel/cache/FileModuleCache.h"
#include "codemodel/cache/KnownModules.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "foundation/core/Timers.h"
#include "foundation/stores/DebugOptions.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"

namespace {

using namespace qor;

class TCountingCache : public TFileModuleCache {
 public:
  ~TCountingCache() override { Shutdown(); }
  std::unique_ptr<TModuleExplorer> CreateExplorer(TModuleInfo& info) override {
    ++parses;
    return TFileModuleCache::CreateExplorer(info);
  }
  std::atomic<int> parses{0};
};

std::size_t HeapInUse() { return mallinfo2().uordblks; }

// The process's set-up, once: a private data folder (so the real user's
// store is never touched), the parser with .pp files, a main loop on a
// manual clock and the files of the tree.
struct Setup {
  Setup() {
    char pattern[] = "/tmp/qor-known-modules-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    home = pattern;
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    StartPascalParsing();
    ModuleExplorerRegistry()->Options(TSourceLanguageKind::lanPascal).SetFileExtensions(u"pas;pp;inc");
    DebugOptions().SetCreateThread(false);
    loop = std::make_unique<TMainLoop>(&clock);
    InitializeTimers();
    KnownModulesCache().SetPrefix(u"BENCH");
    const std::string root = bench::FpcSourceDir();
    if (root.empty()) return;
    for (const auto& path : bench::SortedFiles(root, [](const std::filesystem::path& p) {
           return p.extension() == ".pas" || p.extension() == ".pp" || p.extension() == ".inc";
         })) {
      files.push_back(FromUtf8(path.string()));
    }
  }
  ~Setup() {
    FinalizeTimers();
    loop.reset();
    StopPascalParsing();
    if (!home.empty()) std::filesystem::remove_all(home);
  }

  std::string home;
  ManualClock clock;
  std::unique_ptr<TMainLoop> loop;
  std::vector<String> files;
  // What the first start saw: the names of the saved classes and interfaces.
  std::vector<String> typeNames;
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

// One first start; answers the heap its parsed modules held and their count.
void FirstStart(Setup& setup, std::size_t& bytesPerModule, int& modules) {
  static_cast<void>(DeleteFile(KnownModulesCache().FileName()));
  KnownModulesCache().Clear();
  const std::size_t before = HeapInUse();
  auto cache = std::make_unique<TCountingCache>();
  cache->SetPersistentModuleInfo(true);
  for (const String& file : setup.files) {
    if (const std::shared_ptr<TModuleInfo> info = cache->FindOrAddModule(file)) cache->GetModel(info.get());
  }
  modules = cache->Count();
  bytesPerModule = modules > 0 ? (HeapInUse() - before) / static_cast<std::size_t>(modules) : 0;
  cache.reset();  // shut down: the models go to the store, which is saved
}

void BM_FirstStart(benchmark::State& state) {
  Setup& setup = TheSetup();
  if (setup.files.empty()) {
    state.SkipWithError("no Free Pascal sources (set QOR_FPC_SOURCE)");
    return;
  }
  std::size_t bytesPerModule = 0;
  int modules = 0;
  for (auto _ : state) FirstStart(setup, bytesPerModule, modules);
  state.counters["modules"] = modules;
  state.counters["cache_bytes_per_module"] = static_cast<double>(bytesPerModule);
  state.counters["store_file_bytes"] = static_cast<double>(FileSize(KnownModulesCache().FileName()));
  state.counters["store_modules"] = KnownModulesCache().ModuleCount();
}
BENCHMARK(BM_FirstStart)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SecondStart(benchmark::State& state) {
  Setup& setup = TheSetup();
  if (setup.files.empty()) {
    state.SkipWithError("no Free Pascal sources (set QOR_FPC_SOURCE)");
    return;
  }
  if (!FileExists(KnownModulesCache().FileName())) {
    std::size_t bytes = 0;
    int modules = 0;
    FirstStart(setup, bytes, modules);
  }
  setup.typeNames.clear();
  {
    TStringList names;
    KnownModulesCache().GetTopLevelNames(TSourceLanguageKind::lanPascal, TCodeItems{ckClass, ckInterface}, names);
    for (int i = 0; i < names.Count(); ++i) setup.typeNames.push_back(names.Get(i));
  }
  int found = 0;
  int parses = 0;
  std::size_t storeBytes = 0;
  for (auto _ : state) {
    KnownModulesCache().Clear();
    const std::size_t before = HeapInUse();
    auto cache = std::make_unique<TCountingCache>();
    KnownModulesCache().LoadIfExists();
    storeBytes = HeapInUse() - before;
    found = 0;
    for (const String& name : setup.typeNames) {
      String module;
      if (cache->FindDeclaringModule(TSourceLanguageKind::lanPascal, name, false, module, kClassLikeKinds)) ++found;
    }
    parses = cache->parses.load();
  }
  const int modules = KnownModulesCache().ModuleCount();
  state.counters["lookups"] = static_cast<double>(setup.typeNames.size());
  state.counters["found"] = found;
  state.counters["parses"] = parses;
  state.counters["store_modules"] = modules;
  state.counters["store_bytes_per_module"] = modules > 0 ? static_cast<double>(storeBytes) / modules : 0;
}
BENCHMARK(BM_SecondStart)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
