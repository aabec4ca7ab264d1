// Renaming a class with its references in the simulated IDE, on generated
// units of 2,000 and 20,000 lines (1x, 10x), bound through the top-module
// tracker to the IDE module cache as the add-in binds it:
//
//   BM_RenameClassWithReferences  TBig becomes TGreat through the module
//                                 editor's rename (the explorer's in-place
//                                 rename and the entity dialogs call it):
//                                 the declaration and every reference of the
//                                 unit (one implementation header per
//                                 method) written into the IDE's edit buffer
//                                 as one undo step, and the module parsed
//                                 again at the end of the edit. Undo Last and
//                                 its re-parse between the rounds are not
//                                 timed. The aim is under 20 ms at 20,000
//                                 lines.
//   build/bench/rename_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <chrono>

#include "CommandBenchSupport.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/entities/EntityCommands.h"
#include "foundation/forms/Editable.h"

namespace {

using namespace qor;
using bench::Clock;

// 2,000 and 20,000 lines.
constexpr int kMethods1x = 222;
constexpr int kMethods10x = 2221;

// The rename opens no dialog; the fixture registers this one all the same.
constexpr TQoEditorClass kNoDialog{u"TNoDialog", 0xFFF0, &ConstructEditor<TQoEditor>};

void BM_RenameClassWithReferences(benchmark::State& state) {
  bench::TBoundBigUnit unit(static_cast<int>(state.range(0)), kNoDialog);
  if (!unit.Ready()) {
    state.SkipWithError("the unit did not open or parse in the simulated IDE");
    return;
  }
  for (auto _ : state) {
    TModuleEditor& editor = *unit.Link().GetModuleEditor();
    TCodeItem* cls = unit.Link().GetModuleItem()->FindChild(u"TBig");
    if (cls == nullptr) {
      state.SkipWithError("TBig is not in the model");
      return;
    }
    const Clock::time_point start = Clock::now();
    editor.RenameItem(cls, u"TBig", u"TGreat");
    const Clock::time_point done = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(done - start).count());
    TModuleItem* module = unit.Link().GetModuleItem();
    if (module->FindChild(u"TGreat") == nullptr || module->FindChild(u"TBig") != nullptr) {
      state.SkipWithError("the re-parsed model does not hold the renamed class");
      return;
    }
    UndoLastEdit(editor);
    unit.Link().UpdateModule();
  }
  state.counters["lines"] = unit.Lines();
}
BENCHMARK(BM_RenameClassWithReferences)
    ->Arg(kMethods1x)
    ->Arg(kMethods10x)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
