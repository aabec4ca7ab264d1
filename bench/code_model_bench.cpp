// The code model under load:
//
//   BM_SortOverloads      a class's overloads of one name sorted by
//                         CompareName (equal names compare by signature)
//   BM_ConflictLevel      the overload check of one more routine against
//                         every overload of its name (CanAddTo)
//   BM_ParseNested        the Pascal parser, linking passes and the freeing of
//                         the previous model, over units nested N levels
//                         deep: regions, local procedures, nested classes
//                         (the innermost with a method and its body)
//   BM_DumpNestedRegions  the model dump of N nested regions
#include <benchmark/benchmark.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/model/services/ModelDump.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "platform/rtl/system/SysUtils.h"

namespace {

using namespace qor;

// A module with one class holding count overloads of Foo, each with its own
// parameter list, in an order that is not the sorted one.
std::unique_ptr<TModuleItem> OverloadedClass(int count, TClassItem*& cls) {
  auto module = std::make_unique<TModuleItem>();
  cls = module->Add<TClassItem>();
  cls->SetName(u"TOverloads");
  for (int i = 0; i < count; ++i) {
    const int n = (i * 7919) % count;
    auto* method = cls->Add<TMethodItem>();
    method->SetName(u"Foo");
    method->SetDirective(pdOverload, true);
    method->SetParameters(u"const AName: string; AValue: TValue" + IntToStr(n) + u"; var ACount: Integer");
  }
  return module;
}

void BM_SortOverloads(benchmark::State& state) {
  InitSourceLanguages();
  TClassItem* cls = nullptr;
  const std::unique_ptr<TModuleItem> module = OverloadedClass(static_cast<int>(state.range(0)), cls);
  std::unordered_map<const TCodeItem*, int> created;
  for (int i = 0; i < cls->GetChildCount(); ++i) created[cls->GetChild(i)] = i;
  for (auto _ : state) {
    state.PauseTiming();
    // Back to the order of creation, which is not the sorted one.
    cls->SortChildren([&](TCodeItem* a, TCodeItem* b) { return created[a] - created[b]; });
    state.ResumeTiming();
    cls->SortChildren([](TCodeItem* a, TCodeItem* b) { return a->CompareName(*b); });
  }
}
BENCHMARK(BM_SortOverloads)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_ConflictLevel(benchmark::State& state) {
  InitSourceLanguages();
  TClassItem* cls = nullptr;
  const std::unique_ptr<TModuleItem> module = OverloadedClass(static_cast<int>(state.range(0)), cls);
  TMethodItem candidate;
  candidate.SetName(u"Foo");
  candidate.SetDirective(pdOverload, true);
  candidate.SetParameters(u"const AName: string; AValue: TOther");
  for (auto _ : state) benchmark::DoNotOptimize(candidate.CanAddTo(cls));
}
BENCHMARK(BM_ConflictLevel)->Arg(3000)->Unit(benchmark::kMicrosecond);

enum Nesting { kRegions, kProcedures, kClasses };

String NestedUnit(Nesting nesting, int depth) {
  String text;
  switch (nesting) {
    case kRegions:
      text = u"unit R;\ninterface\nimplementation\n";
      for (int i = 0; i < depth; ++i) text += u"{$REGION 'r" + IntToStr(i) + u"'}\n";
      text += u"procedure P; begin end;\n";
      for (int i = 0; i < depth; ++i) text += u"{$ENDREGION}\n";
      text += u"end.\n";
      break;
    case kProcedures:
      text = u"unit P;\ninterface\nimplementation\n";
      for (int i = 0; i < depth; ++i) text += u"procedure P" + IntToStr(i) + u";\n";
      for (int i = 0; i < depth; ++i) text += u"begin end;\n";
      text += u"end.\n";
      break;
    case kClasses: {
      text = u"unit C;\ninterface\ntype\n  TC0 = class\n";
      String path = u"TC0";
      for (int i = 1; i < depth; ++i) {
        text += u"  type TC" + IntToStr(i) + u" = class\n";
        path += u".TC" + IntToStr(i);
      }
      text += u"  procedure Foo;\n";
      for (int i = 0; i < depth; ++i) text += u"  end;\n";
      text += u"implementation\nprocedure " + path + u".Foo; begin end;\nend.\n";
      break;
    }
  }
  return text;
}

void BM_ParseNested(benchmark::State& state) {
  StartPascalParsing();
  const String text = NestedUnit(static_cast<Nesting>(state.range(0)), static_cast<int>(state.range(1)));
  std::unique_ptr<TModuleExplorer> explorer = ModuleExplorerRegistry()->CreateExplorer(TSourceLanguageKind::lanPascal);
  for (auto _ : state) explorer->ExploreText(nullptr, text);
  state.counters["types"] = static_cast<double>(explorer->Model().GetTypeCount());
  state.counters["errors"] = explorer->Messages().GetMsgCount();
}
BENCHMARK(BM_ParseNested)
    ->ArgNames({"kind", "depth"})
    ->Args({kRegions, 1000})
    ->Args({kRegions, 100000})
    ->Args({kProcedures, 1000})
    ->Args({kProcedures, 100000})
    ->Args({kClasses, 1000})
    ->Args({kClasses, 10000})
    ->Unit(benchmark::kMillisecond);

void BM_DumpNestedRegions(benchmark::State& state) {
  StartPascalParsing();
  const String text = NestedUnit(kRegions, static_cast<int>(state.range(0)));
  std::unique_ptr<TModuleExplorer> explorer = ModuleExplorerRegistry()->CreateExplorer(TSourceLanguageKind::lanPascal);
  explorer->ExploreText(nullptr, text);
  for (auto _ : state) benchmark::DoNotOptimize(DumpModel(explorer->Model(), &explorer->Messages()).size());
}
BENCHMARK(BM_DumpNestedRegions)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
