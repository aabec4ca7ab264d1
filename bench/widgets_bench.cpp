// The explorer's filter box over 100,000 rows: an owner-data list view and
// a tree view are filled with 100,000 generated member names, then each
// iteration filters the names by a substring (ignoring case) and refills
// the view with the matches: the list view gets the new row count and
// paints its visible rows (asking OnData for those only), the tree view is
// cleared and rebuilt inside BeginUpdate / EndUpdate with one group node
// per class and the matching members under it (the previous result of the
// same filter cleared first). "all" is the empty filter, every one of the
// 100,000 rows; "customer" keeps about a sixth. The aim is under 20 ms for
// a refill.
//   build/bench/widgets_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/widgets/ComCtrls.h"

namespace {

using namespace qor;

constexpr int kRows = 100000;
constexpr int kMembersPerClass = 50;

// Names like "GetCustomerName12" in classes like "TOrderList17".
struct Model {
  std::vector<String> names;
  std::vector<String> upper;  // for the filter
  std::vector<String> classes;
};

const Model& TheModel() {
  static const Model model = [] {
    static const char16_t* const verbs[] = {u"Get", u"Set", u"Find", u"Load", u"Save", u"Update", u"Check", u"Make"};
    static const char16_t* const nouns[] = {u"Customer", u"Order", u"Invoice", u"Item", u"Stream", u"Buffer"};
    static const char16_t* const parts[] = {u"Name", u"Count", u"Total", u"Index", u"State", u"Flags", u"Text"};
    Model m;
    unsigned seed = 12345;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int i = 0; i < kRows; ++i) {
      String name = String(verbs[next() % 8]) + nouns[next() % 6] + parts[next() % 7] + IntToStr(i % 97);
      m.upper.push_back(UpperCase(name));
      m.names.push_back(std::move(name));
    }
    for (int c = 0; c < kRows / kMembersPerClass; ++c) m.classes.push_back(u"TClass" + IntToStr(c));
    return m;
  }();
  return model;
}

std::vector<int> Filter(const Model& m, const String& filter) {
  std::vector<int> rows;
  rows.reserve(m.names.size());
  String f = UpperCase(filter);
  for (size_t i = 0; i < m.upper.size(); ++i) {
    if (f.empty() || m.upper[i].find(f) != String::npos) rows.push_back(static_cast<int>(i));
  }
  return rows;
}

void FillTree(TTreeView& tree, const Model& m, const std::vector<int>& rows) {
  tree.Items().BeginUpdate();
  tree.Items().Clear();
  TTreeNode* group = nullptr;
  int groupClass = -1;
  for (int row : rows) {
    int cls = row / kMembersPerClass;
    if (cls != groupClass) {
      group = tree.Items().AddChildObject(nullptr, m.classes[static_cast<size_t>(cls)], cls);
      groupClass = cls;
    }
    tree.Items().AddChildObject(group, m.names[static_cast<size_t>(row)], row);
  }
  tree.Items().EndUpdate();
}

void BM_VirtualListFilterAndRefill(benchmark::State& state, const char16_t* filter) {
  const Model& m = TheModel();
  TListView list(nullptr);
  list.SetBounds(0, 0, 300, 600);
  list.SetOwnerData(true);
  std::vector<int> rows = Filter(m, u"");
  list.OnData = [&](TObject*, TListItem& item) {
    item.Caption = m.names[static_cast<size_t>(rows[static_cast<size_t>(item.Index())])];
  };
  list.SetItemCount(static_cast<int>(rows.size()));
  std::size_t shown = 0;
  for (auto _ : state) {
    rows = Filter(m, filter);
    list.SetItemCount(static_cast<int>(rows.size()));
    list.SetTopIndex(0);
    list.Canvas().ClearOps();
    list.Paint();
    shown += rows.size();
    benchmark::DoNotOptimize(list.Canvas().Ops().size());
  }
  state.counters["rows/refill"] =
      benchmark::Counter(static_cast<double>(shown) / static_cast<double>(state.iterations()));
}

void BM_TreeFilterAndRefill(benchmark::State& state, const char16_t* filter) {
  const Model& m = TheModel();
  TTreeView tree(nullptr);
  tree.SetBounds(0, 0, 300, 600);
  FillTree(tree, m, Filter(m, filter));
  std::size_t nodes = 0;
  for (auto _ : state) {
    FillTree(tree, m, Filter(m, filter));
    tree.Canvas().ClearOps();
    tree.Paint();
    nodes += static_cast<std::size_t>(tree.Items().Count());
  }
  state.counters["nodes/refill"] =
      benchmark::Counter(static_cast<double>(nodes) / static_cast<double>(state.iterations()));
}

BENCHMARK_CAPTURE(BM_VirtualListFilterAndRefill, all, u"")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VirtualListFilterAndRefill, customer, u"customer")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TreeFilterAndRefill, all, u"")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TreeFilterAndRefill, customer, u"customer")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
