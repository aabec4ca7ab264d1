// The spell checker over the comments of 500 Free Pascal units
// (/usr/share/fpcsrc/3.2.2, or QOR_FPC_SOURCE): Hunspell's en_US dictionary
// (hunspell-en-us) behind the checking core with the default options, as
// the documentation editor checks a comment. The units are the first 500
// .pp and .pas files, by path, whose first token is "unit"; every comment
// (compiler directives left out) is one text to check. Reports words per
// second; skips with a message when the sources or the dictionary are not
// installed.
//   build/bench/spell_bench --benchmark_min_time=2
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
#include "platform/rtl/system/SysUtils.h"
#include "platform/spell/HunspellEngine.h"
#include "tools/spell/Speller.h"

#include "BenchSupport.h"
#include "codemodel/lex/PascalTokenizer.h"

namespace {

namespace fs = std::filesystem;
using namespace qor;

constexpr std::size_t kUnits = 500;

struct Corpus {
  std::vector<String> comments;
  std::size_t units = 0;
  std::size_t words = 0;  // as the word parser splits the comments
};

using bench::FpcSourceDir;

// The comments of text when it is a unit (its first token "unit"); false
// for a program, a library or an include file.
bool UnitComments(const String& text, std::vector<String>& comments) {
  TPascalTokenizer t(std::make_unique<TTextString>(text));
  t.SetNumberMode(true);
  t.SetTolerateInvalid(true);
  t.SetCommentTextMode(TCommentTextMode::Whole);
  bool first = true;
  std::vector<String> found;
  for (TTokenKind kind = t.NextToken(); kind != TTokenKind::End; kind = t.NextToken()) {
    if (kind == TTokenKind::Comment) {
      String body = t.TokenText();
      if (StripCommentDelimiters(body) && !body.empty()) found.push_back(std::move(body));
      continue;
    }
    if (kind == TTokenKind::Directive) continue;
    if (first && (kind != TTokenKind::Identifier || !SameText(t.TokenText(), u"unit"))) return false;
    first = false;
  }
  if (first) return false;
  for (String& c : found) comments.push_back(std::move(c));
  return true;
}

Corpus& FpcCorpus() {
  static Corpus corpus = [] {
    Corpus c;
    const std::string root = FpcSourceDir();
    if (root.empty()) return c;
    const std::vector<fs::path> files = bench::SortedFiles(root, [](const fs::path& p) {
      const std::string ext = p.extension().string();
      return ext == ".pas" || ext == ".pp";
    });
    for (const fs::path& file : files) {
      if (c.units == kUnits) break;
      String text;
      int id = 0;
      if (!TryLoadTextFile(FromUtf8(file.string()), text, id)) continue;
      if (UnitComments(text, c.comments)) ++c.units;
    }
    for (const String& comment : c.comments) c.words += ParseSpellWords(comment, kDefaultSpellOptions, u">").size();
    return c;
  }();
  return corpus;
}

void SpellCheckComments(benchmark::State& state) {
  Corpus& corpus = FpcCorpus();
  if (corpus.units < kUnits) {
    state.SkipWithError("Free Pascal sources not found (package fpc-source-3.2.2, or set QOR_FPC_SOURCE)");
    return;
  }
  auto engine = HunspellEngine::Open(u"en_US", StandardDictionaryFolders());
  if (!engine) {
    state.SkipWithError("no en_US dictionary (package hunspell-en-us)");
    return;
  }
  TSpeller speller;
  speller.SetEngine(std::move(engine));
  // The add-in's concatenated-words rule, as the checker installs it.
  speller.OnWordCheck = [&speller](const String& word, TWordCheck& result) {
    if (result == TWordCheck::wcDenied &&
        ConcatenatedWordAcceptable(word, [&](StringView part) { return speller.WordAcceptable(part); }))
      result = TWordCheck::wcAccepted;
  };
  std::size_t issues = 0;
  for (auto _ : state) {
    issues = 0;
    for (const String& comment : corpus.comments) issues += speller.CheckText(comment).size();
    benchmark::DoNotOptimize(issues);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["words/s"] =
      benchmark::Counter(static_cast<double>(corpus.words) * iterations, benchmark::Counter::kIsRate);
  state.counters["units"] = static_cast<double>(corpus.units);
  state.counters["comments"] = static_cast<double>(corpus.comments.size());
  state.counters["words"] = static_cast<double>(corpus.words);
  state.counters["issues"] = static_cast<double>(issues);
}

BENCHMARK(SpellCheckComments)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
