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

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "IdeBenchSupport.h"
#include "editing/views/EditorInterfaces.h"
#include "ide/trackers/CurrentEntityTracker.h"

namespace {

using namespace qor;

const char* const kUnit = "/usr/share/fpcsrc/3.2.2/packages/fcl-passrc/src/pasresolver.pp";

std::string ReadUnit() {
  std::ifstream in(kUnit, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The IDE with the unit open, bound and parsed, and the current-entity
// tracker following it.
class TrackedUnit {
 public:
  TrackedUnit()
      : ide_(ReadUnit(), "pasresolver.pas", [this] {
          SetCurrentEntityTracker(std::make_unique<TCurrentEntityTracker>());
          observer_ = std::make_unique<TCurrentEntityObserver>();
          observer_->OnEntityUpdated = [this](TCurrentEntityObserver&, TCurrentEntityInfo& info) {
            status_ = info.Status;
          };
        }) {}
  ~TrackedUnit() {
    observer_.reset();
    FreeCurrentEntityTracker();
  }

  bool Ready() const { return ide_.Ready(); }
  int Lines() const { return ide_.Lines(); }
  int Status() const { return status_; }
  TEditorInterface& Editor() const { return *ide_.Link().EditorInterface(); }

 private:
  std::unique_ptr<TCurrentEntityObserver> observer_;
  int status_ = -1;
  bench::TBenchIde ide_;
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
