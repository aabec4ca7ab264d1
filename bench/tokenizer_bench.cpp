// The Pascal tokenizer over the concatenated Free Pascal sources
// (/usr/share/fpcsrc/3.2.2, or QOR_FPC_SOURCE): tokens per second and MB/s of
// source text. Skips with a message when the sources are not installed.
//   build/bench/tokenizer_bench --benchmark_min_time=2
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/lex/Tokenizers.h"
#include "foundation/text/TextFiles.h"
#include "foundation/text/TextStreams.h"

#include "BenchSupport.h"
#include "codemodel/lex/PascalTokenizer.h"

namespace {

namespace fs = std::filesystem;
using namespace qor;

struct Corpus {
  std::unique_ptr<TPascalTokenizer> tokenizer;  // over the whole text
  double megabytes = 0;                         // of the files on disk
  size_t files = 0;
};

using bench::FpcSourceDir;

Corpus& FpcCorpus() {
  static Corpus corpus = [] {
    Corpus c;
    const std::string root = FpcSourceDir();
    if (root.empty()) return c;
    const std::vector<fs::path> files = bench::SortedFiles(root, [](const fs::path& p) {
      const std::string ext = p.extension().string();
      return ext == ".pas" || ext == ".pp" || ext == ".inc";
    });
    std::error_code ec;
    String all;
    size_t bytes = 0;
    for (const fs::path& file : files) {
      String text;
      int id = 0;
      if (!TryLoadTextFile(FromUtf8(file.string()), text, id)) continue;
      all += text;
      all += u"\r\n";
      bytes += static_cast<size_t>(fs::file_size(file, ec));
      ++c.files;
    }
    c.megabytes = static_cast<double>(bytes) / 1e6;
    c.tokenizer = std::make_unique<TPascalTokenizer>(std::make_unique<TTextString>(std::move(all)));
    return c;
  }();
  return corpus;
}

// parserSettings: as the Pascal parser reads (comments and directives
// skipped, comment texts not copied); otherwise every token with whole
// comment texts, as CreateLanguageTokenizer makes it.
void PascalTokenizer(benchmark::State& state, bool parserSettings) {
  Corpus& corpus = FpcCorpus();
  if (!corpus.tokenizer) {
    state.SkipWithError("Free Pascal sources not found (package fpc-source-3.2.2, or set QOR_FPC_SOURCE)");
    return;
  }
  TPascalTokenizer& t = *corpus.tokenizer;
  t.SetNumberMode(true);
  t.SetTolerateInvalid(true);
  t.SetCommentTextMode(parserSettings ? TCommentTextMode::Opener : TCommentTextMode::Whole);
  t.SetSkipKinds(parserSettings ? TTokenKinds{TTokenKind::Comment, TTokenKind::Directive} : TTokenKinds{});
  size_t tokens = 0;
  for (auto _ : state) {
    t.GotoLine(0, 1, false);
    size_t n = 0;
    while (t.NextToken() != TTokenKind::End) ++n;
    benchmark::DoNotOptimize(n);
    tokens += n;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
  state.counters["MB/s"] = benchmark::Counter(corpus.megabytes * iterations, benchmark::Counter::kIsRate);
  state.counters["files"] = static_cast<double>(corpus.files);
  state.counters["tokens"] = iterations > 0 ? static_cast<double>(tokens) / iterations : 0;
}

BENCHMARK_CAPTURE(PascalTokenizer, AllTokens, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(PascalTokenizer, ParserSettings, true)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
