// "Add Method" in the simulated IDE on generated units of 2,000, 20,000 and
// 200,000 lines (1x, 10x, 100x), bound through the top-module tracker to the
// IDE module cache as the add-in binds it:
//
//   BM_AddMethodFromOk   from the method dialog's OK (a dialog double that
//                        fills name, kind, parameters and visibility and
//                        answers OK at once) to the re-parsed model: the
//                        declaration and the implementation written into the
//                        IDE's edit buffer as one undo step, and the module
//                        parsed again at the end of the edit. Undo Last and
//                        its re-parse between the rounds are not timed.
//   BM_ReparseAlone      the re-parse of the same unit by itself, for
//                        comparison.
//   build/bench/add_method_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "CommandBenchSupport.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/HostEditorSync.h"
#include "editing/core/ModuleEditor.h"
#include "editing/entities/EntityCommands.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/forms/Editable.h"

namespace {

using namespace qor;
using bench::Clock;

// 2,000, 20,000 and 200,000 lines.
constexpr int kMethods1x = 222;
constexpr int kMethods10x = 2221;
constexpr int kMethods100x = 22210;

// The method dialog double: the user's entries, then OK; the time of the OK.
Clock::time_point g_ok;
class TOkMethodDialog : public TQoEditor {
 public:
  using TQoEditor::TQoEditor;
  bool Execute() override {
    auto& method = dynamic_cast<TMethodItem&>(Editable());
    method.SetName(u"DoRoadWork");
    method.SetMethodKind(mkProcedure);
    method.SetParameters(u"A: Integer; const B: string");
    method.SetVisibility(scPublic);
    g_ok = Clock::now();
    return true;
  }
};
constexpr TQoEditorClass kOkMethodDialog{u"TOkMethodDialog", eidMethod, &ConstructEditor<TOkMethodDialog>};

void BM_AddMethodFromOk(benchmark::State& state) {
  bench::TimeFromOk(state, kOkMethodDialog, g_ok, 1, [](TModuleEditor& editor) { AddMember(editor, ckMethod); });
}
BENCHMARK(BM_AddMethodFromOk)
    ->Arg(kMethods1x)
    ->Arg(kMethods10x)
    ->Arg(kMethods100x)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ReparseAlone(benchmark::State& state) {
  bench::TBoundBigUnit unit(static_cast<int>(state.range(0)), kOkMethodDialog);
  if (!unit.Ready()) {
    state.SkipWithError("the unit did not open or parse in the simulated IDE");
    return;
  }
  for (auto _ : state) unit.Link().Reparse();
  state.counters["lines"] = unit.Lines();
}
BENCHMARK(BM_ReparseAlone)->Arg(kMethods1x)->Arg(kMethods10x)->Arg(kMethods100x)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
