// The explorer's members list of a parsed class of 2,000 members: filling
// the rows (code order and sorted by name with the dispatch grouping), and
// one keystroke of the member search: the rows rebuilt for a search text as
// it grows letter by letter (the aim: under 5 ms a keystroke).
//
//   build/bench/members_view_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "explorer/views/DisplayCache.h"
#include "explorer/views/MembersViewBuilder.h"
#include "platform/rtl/system/SysUtils.h"

namespace {

using namespace qor;

constexpr int kMembers = 2000;

// A unit with one class: fields, methods, properties and events in turn,
// with names of several words so that a search text narrows them down.
String LargeClassUnit() {
  static const Char* const kWords[] = {u"Add", u"Item", u"Count", u"Change", u"Value", u"Text", u"Draw", u"Size"};
  String text = u"unit Large;\ninterface\nuses Classes;\ntype\n  TLarge = class\n";
  for (int i = 0; i < kMembers; ++i) {
    const String name = String(kWords[i % 8]) + kWords[(i / 8) % 8] + IntToStr(i);
    switch (i % 4) {
      case 0: text += u"  private\n    F" + name + u": Integer;\n"; break;
      case 1: text += u"  protected\n    procedure Do" + name + u"(A: Integer);\n"; break;
      case 2: text += u"  public\n    function Get" + name + u": Integer;\n"; break;
      default: text += u"  published\n    property OnX" + name + u": TNotifyEvent read FOnX write FOnX;\n"; break;
    }
  }
  text += u"  end;\nimplementation\nend.\n";
  return text;
}

struct TFixture {
  TFixture() {
    StartPascalParsing();
    explorer = ModuleExplorerRegistry()->CreateExplorer(TSourceLanguageKind::lanPascal);
    explorer->ExploreText(nullptr, LargeClassUnit());
    cls = dynamic_cast<TClassItem*>(explorer->Model().FindType(u"TLarge"));
    state.Module = &explorer->Model();
    state.ViewKind = ckClass;
    state.ClassMemFilter = TCodeItems{ckField, ckMethod, ckProperty, ckEvent};
    state.ShowAccessors = true;
  }
  int Fill() {
    TDisplayCache cache;
    CreateMembersViewBuilder(state, *cls, cache)->Build();
    return cache.Count();
  }
  std::unique_ptr<TModuleExplorer> explorer;
  TClassItem* cls = nullptr;
  TMembersViewState state;
};

TFixture& Fixture() {
  static TFixture fixture;
  return fixture;
}

void BM_MemberRows(benchmark::State& state) {
  TFixture& f = Fixture();
  f.state.SearchPanelVisible = false;
  f.state.SearchText.clear();
  f.state.DetailsSortMode = state.range(0) != 0 ? moName : moCode;
  f.state.MemberSortOptions = TDetailsSortOptions{dsoGroupDispatchMethods};
  int rows = 0;
  for (auto _ : state) rows = f.Fill();
  state.counters["children"] = f.cls->GetChildCount();
  state.counters["rows"] = rows;
}
BENCHMARK(BM_MemberRows)->ArgName("sorted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One keystroke: the text typed so far, the rows rebuilt for it.
void BM_SearchKeystroke(benchmark::State& state) {
  TFixture& f = Fixture();
  static const Char* const kTyped[] = {u"d", u"do", u"doa", u"doad", u"doadd", u"doaddi"};
  f.state.SearchPanelVisible = true;
  f.state.DetailsSortMode = state.range(0) != 0 ? moName : moCode;
  f.state.Search.SubStrings = true;
  size_t key = 0;
  int rows = 0;
  for (auto _ : state) {
    f.state.SearchText = kTyped[key];
    key = (key + 1) % std::size(kTyped);
    rows += f.Fill();
  }
  state.counters["children"] = f.cls->GetChildCount();
  state.counters["rows/key"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SearchKeystroke)->ArgName("sorted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
