// The current-entity tracker on a real Free Pascal unit of about 30,000
// lines (fcl-passrc's pasresolver.pp, from the installed Free Pascal
// sources) in the simulated IDE, bound through the top-module tracker to the
// IDE module cache:
//
//   BM_TrackingStep        one Update at a fixed caret (the interval timer's
//                          step): the caret read, the item at the caret, its
//                          path and qualified name, the observers told.
//   BM_TrackingStepMoving  the same with the caret moved to the next of 1,000
//                          positions spread over the unit before each step
//                          (the caret move through the IDE is included).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "editing/EditorInterfaces.h"
#include "foundation/DebugOptions.h"
#include "foundation/Timers.h"
#include "host/Host.h"
#include "host/Shell.h"
#include "ide/CurrentEntityTracker.h"
#include "ide/Expert.h"
#include "ide/ModuleLink.h"
#include "ide/QorModuleCache.h"
#include "ide/TopModuleTracker.h"
#include "platform/os/MainLoop.h"
#include "platform/ui/Forms.h"

namespace {

using namespace qor;

const char* const kUnit = "/usr/share/fpcsrc/3.2.2/packages/fcl-passrc/src/pasresolver.pp";

// The IDE with the unit open, bound and parsed.
class TrackedUnit {
 public:
  TrackedUnit() {
    std::ifstream in(kUnit, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    text_ = bytes.str();
    if (text_.empty()) return;
    char pattern[] = "/tmp/qor-entity-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir_ = pattern;
    // The settings of the run stay in the folder.
    setenv("HOME", dir_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
    std::filesystem::create_directories(dir_ + "/src");
    std::ofstream(dir_ + "/src/pasresolver.pas", std::ios::binary) << text_;
    debugOptions_.Assign(DebugOptions());
    DebugOptions().SetCreateThread(false);
    StartPascalParsing();
    InitializeTimers();
    host_ = host::THost::Create(FromUtf8(dir_ + "/src"));
    shell_ = std::make_unique<host::THostShell>(host_);
    BorlandIDEServices() = host_->Services();
    cache_ = std::make_unique<TQorModuleCache>();
    const auto module = host_->OpenFile(u"pasresolver.pas");
    if (!module || !host_->Activate(module->SourceBuffer())) return;
    // The cache takes the open files first.
    loop_.ProcessMessages();
    SetTopModuleTracker(std::make_unique<TDelphiTopModuleTracker>());
    SetCurrentEntityTracker(std::make_unique<TCurrentEntityTracker>());
    observer_ = std::make_unique<TCurrentEntityObserver>();
    observer_->OnEntityUpdated = [this](TCurrentEntityObserver&, TCurrentEntityInfo& info) { status_ = info.Status; };
    TopModuleTracker()->CheckTopModule();
    TopModuleTracker()->GetModuleLink().UpdateModule();
    loop_.ProcessMessages();
    ready_ = TopModuleTracker()->GetModuleLink().IsUpToDate();
    for (char c : text_) lines_ += c == '\n';
  }
  ~TrackedUnit() {
    observer_.reset();
    FreeCurrentEntityTracker();
    FreeTopModuleTracker();
    cache_.reset();
    if (host_) {
      BorlandIDEServices().reset();
      host_->Shutdown();
    }
    shell_.reset();
    host_.reset();
    FinalizeTimers();
    StopPascalParsing();
    DebugOptions().Assign(debugOptions_);
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  bool Ready() const { return ready_; }
  int Lines() const { return lines_; }
  int Status() const { return status_; }
  TEditorInterface& Editor() const { return *TopModuleTracker()->GetModuleLink().EditorInterface(); }

 private:
  ManualClock clock_;
  TMainLoop loop_{&clock_};
  TApplication application_;
  std::string text_;
  std::string dir_;
  TDebugOptions debugOptions_;
  std::shared_ptr<host::THost> host_;
  std::unique_ptr<host::THostShell> shell_;
  std::unique_ptr<TQorModuleCache> cache_;
  std::unique_ptr<TCurrentEntityObserver> observer_;
  bool ready_ = false;
  int lines_ = 0;
  int status_ = -1;
};

void BM_TrackingStep(benchmark::State& state) {
  TrackedUnit unit;
  if (!unit.Ready()) {
    state.SkipWithError("the Free Pascal sources (fpc-source-3.2.2) are not installed or did not parse");
    return;
  }
  // Inside a method implementation three quarters down the unit.
  unit.Editor().GotoPos(unit.Lines() * 3 / 4, 4);
  TCurrentEntityTracker& tracker = *CurrentEntityTracker();
  for (auto _ : state) tracker.Update();
  state.counters["lines"] = unit.Lines();
  state.counters["status"] = unit.Status();
}
BENCHMARK(BM_TrackingStep)->Unit(benchmark::kMicrosecond);

void BM_TrackingStepMoving(benchmark::State& state) {
  TrackedUnit unit;
  if (!unit.Ready()) {
    state.SkipWithError("the Free Pascal sources (fpc-source-3.2.2) are not installed or did not parse");
    return;
  }
  std::vector<int> lines;
  for (int i = 0; i < 1000; ++i) lines.push_back(static_cast<int>(static_cast<long long>(unit.Lines()) * i / 1000));
  TCurrentEntityTracker& tracker = *CurrentEntityTracker();
  TEditorInterface& editor = unit.Editor();
  size_t next = 0;
  for (auto _ : state) {
    editor.GotoPos(lines[next], 2);
    tracker.Update();
    next = (next + 1) % lines.size();
  }
  state.counters["lines"] = unit.Lines();
}
BENCHMARK(BM_TrackingStepMoving)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
