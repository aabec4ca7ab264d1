// The module cache with the Pascal parser on generated units:
//
//   BM_ChangeToUpToDate   a change of a 20,000-line unit until its new model
//                         is swapped in: settle timer, load, background parse,
//                         result message, idle swap. The settle delay runs on
//                         a manual clock, so it is not part of the time.
//   BM_ParseNow           the synchronous parse of the same unit, for
//                         comparison.
//   Both report longest_lock_ms: the longest time any thread held the cache
//   lock during the measured runs (the main thread waits at most that long
//   while the unit is parsed).
//   BM_MemoryPerModule    the heap held per cached, parsed module (the text
//                         is dropped once a module is up to date), for units
//                         of 1,000 and of 20,000 lines; reported as counters.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "codemodel/cache/ModuleCache.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/storage/ItemPool.h"
#include "codemodel/pascal/DelphiExplorerSupport.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "foundation/core/Timers.h"
#include "foundation/stores/DebugOptions.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/SysUtils.h"

namespace {

using namespace qor;

// A unit of classes with fields, properties, methods and their bodies,
// about lines long.
String GeneratedUnit(int lines) {
  String text = u"unit Generated;\r\n\r\ninterface\r\n\r\nuses\r\n  SysUtils, Classes;\r\n\r\ntype\r\n";
  String bodies;
  int count = 10;
  int n = 0;
  while (count < lines - 8) {
    const String name = u"TItem" + IntToStr(n++);
    text += u"  " + name + u" = class(TObject)\r\n  private\r\n    FValue: Integer;\r\n    FName: string;\r\n" +
            u"    procedure SetName(const AName: string);\r\n  public\r\n" +
            u"    constructor Create(AValue: Integer);\r\n    destructor Destroy; override;\r\n" +
            u"    function GetValue: Integer; virtual;\r\n" +
            u"    property Value: Integer read FValue write FValue;\r\n" +
            u"    property Name: string read FName write SetName;\r\n  end;\r\n\r\n";
    bodies += u"constructor " + name + u".Create(AValue: Integer);\r\nbegin\r\n  inherited Create;\r\n" +
              u"  FValue := AValue;\r\nend;\r\n\r\n" + u"destructor " + name +
              u".Destroy;\r\nbegin\r\n  FName := '';\r\n  inherited Destroy;\r\nend;\r\n\r\n" + u"function " + name +
              u".GetValue: Integer;\r\nbegin\r\n  if FValue > 0 then\r\n    Result := FValue\r\n" +
              u"  else\r\n    Result := -FValue;\r\nend;\r\n\r\n" + u"procedure " + name +
              u".SetName(const AName: string);\r\nbegin\r\n  FName := Trim(AName);\r\nend;\r\n\r\n";
    count += 13 + 25;
  }
  return text + u"implementation\r\n\r\n" + bodies + u"end.\r\n";
}

int LineCount(const String& text) {
  int lines = 0;
  for (Char c : text) lines += c == u'\n' ? 1 : 0;
  return lines;
}

class TTextInfo : public TModuleInfo {
 public:
  explicit TTextInfo(String name) : name_(std::move(name)) {}
  String GetFileName() const override { return name_; }

 private:
  String name_;
};

class TTextCache : public TModuleCache {
 public:
  explicit TTextCache(const String* text) : text_(text) {}
  ~TTextCache() override { Shutdown(); }
  String GetModuleSource(TModuleInfo&) override { return *text_; }

 private:
  const String* text_;
};

// The parser, the main loop with a manual clock and the timers.
class Environment {
 public:
  explicit Environment(bool thread) {
    InitSourceLanguages();
    InitDelphiExplorerSupport();
    InitModuleExplorerRegistry();
    RegisterDelphiExplorer();
    DebugOptions().SetCreateThread(thread);
    SetModuleCacheSettleDelay(2500);
    loop_ = std::make_unique<TMainLoop>(&clock_);
    InitializeTimers();
  }
  ~Environment() {
    FinalizeTimers();
    loop_.reset();
    DoneModuleExplorerRegistry();
    DoneDelphiExplorerSupport();
    DoneSourceLanguages();
  }

  ManualClock& Clock() { return clock_; }
  TMainLoop& Loop() { return *loop_; }

 private:
  ManualClock clock_;
  std::unique_ptr<TMainLoop> loop_;
};

double LockMs(const TModuleCache& cache) {
  return std::chrono::duration<double, std::milli>(cache.LongestLockHold()).count();
}

// The heap that objects use: what the heap has handed out, less what the
// model's pool holds free in it.
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd - TItemPool::FreeBytes();
}

void BM_ChangeToUpToDate(benchmark::State& state) {
  Environment env(true);
  const String text = GeneratedUnit(static_cast<int>(state.range(0)));
  {
    TTextCache cache(&text);
    auto info = std::make_shared<TTextInfo>(u"/bench/Generated.pas");
    cache.AddModule(info);
    cache.ParseNow(*info);
    cache.ResetLockStatistics();
    for (auto _ : state) {
      info->Invalidate();
      // The settle delay passes at once on the manual clock.
      env.Clock().Advance(ModuleCacheSettleDelay() + 200);
      while (info->State() != msUpToDate) {
        if (env.Loop().ProcessMessages() == 0) std::this_thread::yield();
      }
    }
    state.counters["lines"] = LineCount(text);
    state.counters["types"] = static_cast<double>(info->Model()->GetTypeCount());
    state.counters["errors"] = info->Errors().GetMsgCount();
    state.counters["longest_lock_ms"] = LockMs(cache);
  }
}
BENCHMARK(BM_ChangeToUpToDate)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParseNow(benchmark::State& state) {
  Environment env(false);
  const String text = GeneratedUnit(static_cast<int>(state.range(0)));
  {
    TTextCache cache(&text);
    auto info = std::make_shared<TTextInfo>(u"/bench/Generated.pas");
    cache.AddModule(info);
    cache.ResetLockStatistics();
    for (auto _ : state) cache.ParseNow(*info);
    state.counters["lines"] = LineCount(text);
    state.counters["longest_lock_ms"] = LockMs(cache);
  }
}
BENCHMARK(BM_ParseNow)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_MemoryPerModule(benchmark::State& state) {
  Environment env(false);
  const String text = GeneratedUnit(static_cast<int>(state.range(0)));
  const int modules = static_cast<int>(state.range(1));
  for (auto _ : state) {
    TTextCache cache(&text);
    malloc_trim(0);
    const std::size_t before = HeapInUse();
    for (int i = 0; i < modules; ++i) {
      auto info = std::make_shared<TTextInfo>(u"/bench/Generated" + IntToStr(i) + u".pas");
      cache.AddModule(info);
      cache.ParseNow(*info);
    }
    env.Loop().ProcessMessages();
    const std::size_t after = HeapInUse();
    state.counters["bytes_per_module"] = static_cast<double>(after - before) / modules;
    state.counters["bytes_per_line"] = static_cast<double>(after - before) / modules / LineCount(text);
    state.counters["text_bytes"] = static_cast<double>(text.size() * sizeof(Char));
  }
  state.counters["lines"] = LineCount(text);
}
BENCHMARK(BM_MemoryPerModule)->Args({1000, 200})->Args({20000, 10})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
