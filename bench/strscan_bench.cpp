// QorStrScan's engine over the Free Pascal sources (/usr/share/fpcsrc/3.2.2,
// or QOR_FPC_SOURCE): every Pascal file scanned for hard-coded strings as the
// program does (8-bit text, default settings), in MB/s of source text; and
// the same with the add-in's Unicode rules. Skips with a message when the
// sources are not installed.
//   build/bench/strscan_bench --benchmark_min_time=2
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/TextFiles.h"
#include "wizards/resstrings/ResStrUtils.h"

#include "BenchSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace qor;

struct Corpus {
  // As QorStrScan reads them and as the add-in holds them: by the byte-order
  // mark, 8-bit text without one (the 8-bit rules keep what the code page
  // cannot hold).
  std::vector<String> texts;
  size_t bytes = 0;
};

using bench::FpcSourceDir;

bool IsPascalFile(const fs::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(c | 0x20); });
  return ext == ".pas" || ext == ".pp" || ext == ".inc" || ext == ".lpr" || ext == ".dpr";
}

Corpus& FpcCorpus() {
  static Corpus corpus = [] {
    Corpus c;
    const std::string root = FpcSourceDir();
    if (root.empty()) return c;
    const std::vector<fs::path> files = bench::SortedFiles(root, IsPascalFile);
    std::error_code ec;
    for (const fs::path& file : files) {
      String text;
      int id = 0;
      try {
        if (!TryLoadTextFile(FromUtf8(file.string()), text, id)) continue;
      } catch (const Exception&) {
        continue;
      }
      c.bytes += static_cast<size_t>(fs::file_size(file, ec));
      c.texts.push_back(std::move(text));
    }
    return c;
  }();
  return corpus;
}

void ScanCorpus(benchmark::State& state, TResStrCharPolicy policy) {
  Corpus& corpus = FpcCorpus();
  if (corpus.texts.empty()) {
    state.SkipWithError("Free Pascal sources not found (package fpc-source-3.2.2, or set QOR_FPC_SOURCE)");
    return;
  }
  TResStrOptions options(policy, false);
  const std::vector<String>& texts = corpus.texts;
  long long unique = 0;
  long long fatal = 0;
  for (auto _ : state) {
    unique = 0;
    fatal = 0;
    for (const String& text : texts) {
      TStringTokenList list;
      try {
        CollectStringTokens(list, text, options);
      } catch (const Exception&) {
        ++fatal;  // a malformed literal ends that file's scan, as in QorStrScan
      }
      unique += list.Count();
    }
    benchmark::DoNotOptimize(unique);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(corpus.bytes));
  state.counters["files"] = static_cast<double>(texts.size());
  state.counters["unique_strings"] = static_cast<double>(unique);
  state.counters["fatal_files"] = static_cast<double>(fatal);
}

void BM_QorStrScanEngine(benchmark::State& state) { ScanCorpus(state, TResStrCharPolicy::Ansi8); }
void BM_ResStrEngineUnicode(benchmark::State& state) { ScanCorpus(state, TResStrCharPolicy::Unicode); }

BENCHMARK(BM_QorStrScanEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResStrEngineUnicode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
