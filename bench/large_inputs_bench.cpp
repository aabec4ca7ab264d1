// Inputs that grow in one direction: each benchmark runs at 1x, 10x and 100x
// its smallest size, so that a cost growing faster than the input shows at
// once (linear: ten times the time for ten times the input).
//   - the Pascal explorer over a unit of N routines, each local to the one
//     before it (N nesting levels);
//   - the explorer's classes tree (hierarchy, nested classes qualified) for
//     a unit of N classes, each nested in the one before: the time to build
//     it and the heap its nodes hold (node_bytes). The qualified texts hold
//     every class's whole path, so their sum grows with the square of the
//     depth (3,000 levels are some 29 million characters): the nodes keep
//     none, and make each when asked. BM_NestedClassesTreeTexts reads every
//     text once, as a printout of the tree does (text_chars: their sum);
//   - "Order implementations like interface" for a class of N methods whose
//     implementations stand in the reverse order.
//   build/bench/large_inputs_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "IdeBenchSupport.h"
#include "ParseSession.h"
#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/pascal/DelphiExplorerSupport.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "editing/core/ModuleEditor.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/sorting/Rearrangement.h"
#include "editing/text/lines/IdentifierReplacement.h"
#include "editing/views/EditorInterfaces.h"
#include "explorer/views/ClassTreeBuilder.h"
#include "explorer/views/ExplorerTreeState.h"
#include "host/core/EditBuffer.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/widgets/ComCtrls.h"

namespace {

using namespace qor;

using Session = bench::ParseSession;

void BM_ParseNestedRoutines(benchmark::State& state) {
  Session session;
  const int levels = static_cast<int>(state.range(0));
  const String text = FromUtf8(bench::MakeNestedRoutinesUnit(levels));
  for (auto _ : state) {
    TDelphiModuleExplorer explorer;
    explorer.ExploreText(nullptr, text);
    benchmark::DoNotOptimize(explorer.Model().GetChildCount());
  }
  state.counters["levels"] = levels;
}
BENCHMARK(BM_ParseNestedRoutines)->Arg(300)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

// What the heap has handed out.
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void BuildNestedClassesTree(TTreeView& view, TModuleItem& module) {
  TTreeViewContents tree(view);
  TClassTreeBuilder builder(tree, nullptr, module, nullptr);
  builder.SetQualifyNestedClasses(true);
  builder.Build(dmHierarchyOrder);
}

void BM_NestedClassesTree(benchmark::State& state) {
  Session session;
  const int levels = static_cast<int>(state.range(0));
  TDelphiModuleExplorer explorer;
  explorer.ExploreText(nullptr, FromUtf8(bench::MakeNestedClassesUnit(levels)));
  int nodes = 0;
  std::size_t nodeBytes = 0;
  for (auto _ : state) {
    TTreeView view(nullptr);
    const std::size_t before = HeapInUse();
    BuildNestedClassesTree(view, explorer.Model());
    nodeBytes = HeapInUse() - before;
    nodes = view.Items().Count();
  }
  state.counters["levels"] = levels;
  state.counters["nodes"] = nodes;
  state.counters["node_bytes"] = static_cast<double>(nodeBytes);
}
BENCHMARK(BM_NestedClassesTree)->Arg(30)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_NestedClassesTreeTexts(benchmark::State& state) {
  Session session;
  const int levels = static_cast<int>(state.range(0));
  TDelphiModuleExplorer explorer;
  explorer.ExploreText(nullptr, FromUtf8(bench::MakeNestedClassesUnit(levels)));
  TTreeView view(nullptr);
  BuildNestedClassesTree(view, explorer.Model());
  std::size_t chars = 0;
  for (auto _ : state) {
    chars = 0;
    for (TTreeNode* node = view.Items().GetFirstNode(); node != nullptr; node = node->GetNext())
      chars += node->Text().size();
    benchmark::DoNotOptimize(chars);
  }
  state.counters["levels"] = levels;
  state.counters["text_chars"] = static_cast<double>(chars);
}
BENCHMARK(BM_NestedClassesTreeTexts)->Arg(30)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_OrderImplementationsLikeInterface(benchmark::State& state) {
  Session session;
  const int methods = static_cast<int>(state.range(0));
  const String text = FromUtf8(bench::MakeReversedImplementationsUnit(methods));
  for (auto _ : state) {
    state.PauseTiming();
    TDelphiModuleExplorer explorer;
    explorer.ExploreText(nullptr, text);
    TStringList lines;
    lines.SetText(text);
    TStringsSynchronizer synchronizer(lines);
    TModuleEditor editor(&explorer.Model(), &synchronizer);
    TCodeItem* cls = explorer.Model().FindType(u"TBig");
    state.ResumeTiming();
    RearrangeClass(editor, cls, &ArrangeImplementationsLikeDeclarations);
    benchmark::DoNotOptimize(lines.Count());
  }
  state.counters["methods"] = methods;
}
BENCHMARK(BM_OrderImplementationsLikeInterface)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// N C# classes, each nested in the one before.
std::string MakeNestedCSharpClasses(int levels) {
  std::string text = "namespace Deep\n{\n";
  for (int i = 0; i < levels; ++i) {
    const std::string n = std::to_string(i);
    text += "public class C" + n + "\n{\n  private int f" + n + ";\n  public int P" + n + " { get { return f" + n +
            "; } set { f" + n + " = value; } }\n  public void M" + n + "(int a, string b) { }\n";
  }
  for (int i = 0; i < levels; ++i) text += "}\n";
  return text + "}\n";
}

void BM_ParseNestedCSharpClasses(benchmark::State& state) {
  Session session;
  const int levels = static_cast<int>(state.range(0));
  const String text = FromUtf8(MakeNestedCSharpClasses(levels));
  for (auto _ : state) {
    TCSharpModuleExplorer explorer;
    explorer.ExploreText(nullptr, text);
    benchmark::DoNotOptimize(explorer.Model().GetChildCount());
  }
  state.counters["levels"] = levels;
}
BENCHMARK(BM_ParseNestedCSharpClasses)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Count becomes Total in the whole unit, and back, through the IDE's buffer.
void BM_ReplaceIdentifierThroughTheIdeBuffer(benchmark::State& state) {
  const int methods = static_cast<int>(state.range(0));
  bench::TBenchIde ide(bench::MakeBigUnit(methods), "Big.pas");
  if (!ide.Ready()) {
    state.SkipWithError("the unit did not open and parse");
    return;
  }
  const auto buffer = ToolsAPIUtils().GetTopEditBuffer();
  auto* host = dynamic_cast<host::THostEditBuffer*>(buffer.get());
  if (host == nullptr) {
    state.SkipWithError("no host buffer");
    return;
  }
  TModuleEditor& editor = ide.Link().PascalModuleEditor();
  bool forth = true;
  int steps = 0;
  for (auto _ : state) {
    const int before = host->UndoCount();
    int last = 0;
    {
      TEditTransaction transaction(editor);
      last = editor.Lines()->Count() - 1;
    }
    if (!ReplaceIdentifierInLines(editor, 0, last, false, forth ? u"Total" : u"Count", forth ? u"Count" : u"Total")) {
      state.SkipWithError("nothing was replaced");
      return;
    }
    steps = host->UndoCount() - before;
    forth = !forth;
  }
  state.counters["lines"] = ide.Lines();
  state.counters["replacements"] = 2 * methods + 1;
  state.counters["undo steps"] = steps;
}
BENCHMARK(BM_ReplaceIdentifierThroughTheIdeBuffer)
    ->Arg(222)
    ->Arg(2221)
    ->Arg(22210)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
