// "Add Property" in the simulated IDE on generated units of 2,000 and
// 20,000 lines (1x, 10x), bound through the top-module tracker to the IDE
// module cache as the add-in binds it:
//
//   BM_AddPropertyFromOk  from the property dialog's OK (a dialog double
//                         that names the property, chooses a getter and a
//                         setter method and answers OK at once) to the
//                         re-parsed model: the state field, the getter and
//                         setter with their implementations and the property
//                         written into the IDE's edit buffer as one undo
//                         step, and the module parsed again at the end of the
//                         edit. Undo Last and its re-parse between the
//                         rounds are not timed. The aim is under 20 ms at
//                         20,000 lines.
//   build/bench/add_property_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "CommandBenchSupport.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/entities/EntityCommands.h"
#include "editing/pascal/operations/members/PascalProperties.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/forms/Editable.h"

namespace {

using namespace qor;
using bench::Clock;

// 2,000 and 20,000 lines.
constexpr int kMethods1x = 222;
constexpr int kMethods10x = 2221;

// The property dialog double: the user's entries, then OK; the time of the
// OK.
Clock::time_point g_ok;
class TOkPropertyDialog : public TQoEditor {
 public:
  using TQoEditor::TQoEditor;
  bool Execute() override {
    auto& property = dynamic_cast<TPropertyItem&>(Editable());
    property.SetName(u"RoadValue");
    property.SetDataName(u"Integer");
    property.SetVisibility(scPublic);
    TPascalPropertyEditLinks& links = PascalEditLinks(property);
    links.ReadAccess = rwMethod;
    links.WriteAccess = rwMethod;
    links.CreateStateField = true;
    g_ok = Clock::now();
    return true;
  }
};
constexpr TQoEditorClass kOkPropertyDialog{u"TOkPropertyDialog", eidProperty, &ConstructEditor<TOkPropertyDialog>};

void BM_AddPropertyFromOk(benchmark::State& state) {
  // The state field, the getter, the setter and the property.
  bench::TimeFromOk(state, kOkPropertyDialog, g_ok, 4, [](TModuleEditor& editor) { AddMember(editor, ckProperty); });
}
BENCHMARK(BM_AddPropertyFromOk)->Arg(kMethods1x)->Arg(kMethods10x)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
