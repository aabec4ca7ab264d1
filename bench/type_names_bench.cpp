// The type name edit's suggestion list over the type names of the Free
// Pascal sources: the class, record, object and interface types declared in
// the .pp, .pas and .inc files (the first 20,000 distinct names, as the
// module cache would report them) reach a type name edit through the code
// item model. Each iteration types "TStr" key by key into the emptied edit
// with the list open: every keystroke completes the prefix from the names
// and refills the alphabetical list of matches. "open" opens the list on an
// empty text (all 20,000 names). The aim is under 5 ms per keystroke.
//   build/bench/type_names_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/CodeItemModel.h"
#include "entityeditors/edits/TypeNames.h"
#include "platform/os/MainLoop.h"
#include "platform/ui/controls/Forms.h"

namespace {

using namespace qor;

constexpr size_t kNames = 20000;

std::vector<String> FpcTypeNames() {
  std::vector<String> names;
  const std::string root = bench::FpcSourceDir();
  if (root.empty()) return names;
  const std::regex decl(R"(^\s*([A-Za-z_]\w*)\s*=\s*(packed\s+)?(class|record|object|interface|dispinterface)\b)",
                        std::regex::icase);
  std::set<std::string> seen;
  auto files = bench::SortedFiles(root, [](const std::filesystem::path& p) {
    auto ext = p.extension().string();
    return ext == ".pp" || ext == ".pas" || ext == ".inc";
  });
  for (const auto& file : files) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line) && names.size() < kNames) {
      std::smatch m;
      if (line.size() < 400 && std::regex_search(line, m, decl) && seen.insert(m[1].str()).second) {
        names.push_back(FromUtf8(m[1].str()));
      }
    }
    if (names.size() >= kNames) break;
  }
  return names;
}

class FpcModel : public TCodeItemModel {
 public:
  explicit FpcModel(std::vector<String> names) : names_(std::move(names)) {}
  void GetTypeNames(TStrings& strings, TCodeItems, const TSourceLanguage*) override { strings.AddStrings(names_); }

 private:
  std::vector<String> names_;
};

struct Fixture {
  Fixture() {
    InitSourceLanguages();
    InitTypeNameStores();
    std::vector<String> names = FpcTypeNames();
    count = names.size();
    SetCodeItemModel(std::make_shared<FpcModel>(std::move(names)));
    form = CreateForm<TForm>(&app);
    edit = new TTypeNameEdit(form);
    edit->SetBounds(8, 8, 200, 21);
    edit->SetParent(form);
    form->Show();
    edit->SetFocus();
    edit->GetTypeNameList();  // the first rebuild is not timed
  }
  ~Fixture() {
    delete form;
    SetCodeItemModel(nullptr);
    DoneTypeNameStores();
    DoneSourceLanguages();
  }
  TMainLoop loop;
  TApplication app;
  TForm* form = nullptr;
  TTypeNameEdit* edit = nullptr;
  size_t count = 0;
};

Fixture& TheFixture() {
  static Fixture* fixture = new Fixture();
  return *fixture;
}

void BM_TypeKeystrokes(benchmark::State& state) {
  Fixture& f = TheFixture();
  if (f.count < kNames) {
    state.SkipWithError("the Free Pascal sources are missing or hold fewer than 20,000 type names");
    return;
  }
  for (auto _ : state) {
    f.edit->Clear();
    f.form->TypeText(u"TStr");
    benchmark::DoNotOptimize(f.edit->Text());
  }
  state.SetItemsProcessed(state.iterations() * 4);
  state.counters["names"] = static_cast<double>(f.count);
  state.counters["us_per_key"] = benchmark::Counter(static_cast<double>(state.iterations() * 4),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TypeKeystrokes)->Unit(benchmark::kMillisecond);

void BM_OpenOnEmptyText(benchmark::State& state) {
  Fixture& f = TheFixture();
  if (f.count < kNames) {
    state.SkipWithError("the Free Pascal sources are missing or hold fewer than 20,000 type names");
    return;
  }
  f.edit->Clear();
  for (auto _ : state) {
    f.edit->CloseUp();
    f.edit->ShowDropDown(false);
    benchmark::DoNotOptimize(f.edit->IsDroppedDown());
  }
}
BENCHMARK(BM_OpenOnEmptyText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
