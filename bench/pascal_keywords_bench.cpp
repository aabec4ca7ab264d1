// The keyword look-up of the Pascal parser (LookupDirectiveKeyword) over the
// identifiers of the Free Pascal run-time library sources
// (/usr/share/fpcsrc/3.2.2/rtl, or QOR_FPC_SOURCE), beside the plain way: an
// upper-cased copy of the word searched in a hash map of the keywords.
// Skips with a message when the sources are not installed.
//   build/bench/pascal_keywords_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "codemodel/lex/Tokenizers.h"
#include "codemodel/pascal/PascalKeywords.h"
#include "foundation/text/TextFiles.h"
#include "foundation/text/TextStreams.h"

#include "BenchSupport.h"
#include "codemodel/lex/PascalTokenizer.h"

namespace {

namespace fs = std::filesystem;
using namespace qor;

// The identifiers in text order, as the parser's tokenizer reads them.
const std::vector<String>& Identifiers() {
  static const std::vector<String> words = [] {
    std::vector<String> w;
    const std::string root = bench::FpcSourceDir();
    if (root.empty()) return w;
    const std::vector<fs::path> files = bench::SortedFiles(root + "/rtl", [](const fs::path& p) {
      const std::string ext = p.extension().string();
      return ext == ".pas" || ext == ".pp" || ext == ".inc";
    });
    for (const fs::path& file : files) {
      String text;
      int id = 0;
      if (!TryLoadTextFile(FromUtf8(file.string()), text, id)) continue;
      TPascalTokenizer t(std::make_unique<TTextString>(std::move(text)));
      t.SetTolerateInvalid(true);
      t.SetSkipKinds(TTokenKinds{TTokenKind::Comment, TTokenKind::Directive});
      while (t.NextToken() != TTokenKind::End) {
        if (t.TokenKind() == TTokenKind::Identifier) w.emplace_back(t.TokenView());
      }
      if (w.size() >= 2'000'000) break;
    }
    return w;
  }();
  return words;
}

void Report(benchmark::State& state, size_t keywords) {
  const double lookups = static_cast<double>(Identifiers().size()) * static_cast<double>(state.iterations());
  state.counters["lookups/s"] = benchmark::Counter(lookups, benchmark::Counter::kIsRate);
  state.counters["words"] = static_cast<double>(Identifiers().size());
  state.counters["keywords"] = static_cast<double>(keywords);
}

void BM_LookupDirectiveKeyword(benchmark::State& state) {
  const std::vector<String>& words = Identifiers();
  if (words.empty()) {
    state.SkipWithError("Free Pascal sources not found (package fpc-source-3.2.2, or set QOR_FPC_SOURCE)");
    return;
  }
  size_t keywords = 0;
  for (auto _ : state) {
    keywords = 0;
    for (const String& w : words) keywords += LookupDirectiveKeyword(w, dlmDelphi10_1Win32) != kNoKeyword;
    benchmark::DoNotOptimize(keywords);
  }
  Report(state, keywords);
}

// The plain way, without the mode rules: a folded copy and a hash map.
void BM_UpperCaseCopyAndHashMap(benchmark::State& state) {
  const std::vector<String>& words = Identifiers();
  if (words.empty()) {
    state.SkipWithError("Free Pascal sources not found (package fpc-source-3.2.2, or set QOR_FPC_SOURCE)");
    return;
  }
  std::unordered_map<String, int> table;
  for (int id = 0; id < kPascalKeywordCount; ++id) table.emplace(PascalKeywordText(id), id);
  size_t keywords = 0;
  for (auto _ : state) {
    keywords = 0;
    for (const String& w : words) {
      String upper = w;
      for (Char& c : upper) {
        if (c >= u'a' && c <= u'z') c = static_cast<Char>(c - 32);
      }
      keywords += table.count(upper);
    }
    benchmark::DoNotOptimize(keywords);
  }
  Report(state, keywords);
}

BENCHMARK(BM_LookupDirectiveKeyword)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpperCaseCopyAndHashMap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
