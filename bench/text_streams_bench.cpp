// Throughput of the buffered text file, reading and writing a ~10 MB file
// made of Free Pascal sources, beside plain std::ifstream / std::ofstream
// line loops on the same file.
//
//   build/bench/text_streams_bench --benchmark_min_time=1
//
// The corpus is built in a temporary folder at start-up (and removed at the
// end) from /usr/share/fpcsrc/3.2.2 (or $QOR_FPC_SOURCE); without those
// sources the program says so and exits.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/text/BufTextFile.h"

namespace {

namespace fs = std::filesystem;

// main calls BuildCorpus before it registers or runs anything, because the benchmark functions
// take their input from the globals filled there. The two read benchmarks scan the corpus file
// from disk. The two write benchmarks send the lines already held in memory to out.pas in the same
// folder, so reading costs stay out of their figures. Opening and closing the files is part of
// each timed pass.
constexpr size_t kCorpusBytes = 10 * 1024 * 1024;

std::string g_dir;
std::string g_corpus;
// Counts the bytes written to the corpus, after byte-order marks are cut. The read benchmarks
// multiply it by the iteration count to get their throughput.
long long g_corpusSize = 0;
std::vector<qor::String> g_lines;

// A QOR_FPC_SOURCE that is set but names no directory gives an empty string; the default path is
// not tried then.
std::string SourceRoot() {
  const char* env = std::getenv("QOR_FPC_SOURCE");
  std::string root = env ? env : "/usr/share/fpcsrc/3.2.2";
  std::error_code ec;
  return fs::is_directory(root, ec) ? root : std::string();
}

// Concatenates Pascal sources (in a fixed order) until the file holds about
// kCorpusBytes.
bool BuildCorpus() {
  const std::string root = SourceRoot();
  if (root.empty()) return false;
  std::vector<fs::path> files;
  std::error_code ec;
  // The error_code forms end the walk at a failure instead of throwing, and the files found so far
  // are still used.
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const auto ext = it->path().extension();
    if (it->is_regular_file(ec) && (ext == ".pp" || ext == ".pas" || ext == ".inc")) files.push_back(it->path());
  }
  // Directory order is unspecified. Sorting makes the size cut-off below pick the same files on
  // each run over the same tree.
  std::sort(files.begin(), files.end());
  if (files.empty()) return false;

  std::string tmpl = (fs::temp_directory_path() / "qorbench.XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs the writable buffer of tmpl, which
  // then holds the real folder name.
  if (!mkdtemp(tmpl.data())) return false;
  g_dir = tmpl;
  g_corpus = g_dir + "/corpus.pas";
  std::ofstream out(g_corpus, std::ios::binary);
  size_t total = 0;
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only the first file may keep a byte-order mark.
    if (total > 0 && bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    total += bytes.size();
    // Tested after a whole file is written, so no source is cut short and the corpus may exceed
    // the limit: 10,400,000 bytes plus a file of 200,000 ends at 10,600,000.
    if (total >= kCorpusBytes) break;
  }
  // Flushes the stream's buffer, so the reader below sees the complete file.
  out.close();
  g_corpusSize = static_cast<long long>(total);

  qor::TBufTextFile reader(qor::FromUtf8(g_corpus), qor::TTextStreamMode::Read);
  qor::String line;
  while (!reader.Eof()) {
    reader.ReadLine(line);
    g_lines.push_back(line);
  }
  return true;
}

void BM_BufTextFileRead(benchmark::State& state) {
  const qor::String name = qor::FromUtf8(g_corpus);
  // The benchmark argument is the reader's buffer size.
  const size_t bufferSize = static_cast<size_t>(state.range(0));
  size_t lines = 0;
  for (auto _ : state) {
    qor::TBufTextFile file(name, qor::TTextStreamMode::Read, qor::TBufTextFileEncoding::Default, bufferSize);
    qor::String line;
    while (!file.Eof()) {
      file.ReadLine(line);
      benchmark::DoNotOptimize(line.data());
      ++lines;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * g_corpusSize);
  // lines adds up over all iterations, so the division gives the lines of one pass: 750,000 after
  // 3 iterations is reported as 250,000.
  state.counters["lines"] = static_cast<double>(lines) / static_cast<double>(state.iterations());
}

// Plain baseline: getline splits at the line feed alone and decodes nothing, so a carriage return
// stays in the line.
void BM_IfstreamGetline(benchmark::State& state) {
  size_t lines = 0;
  for (auto _ : state) {
    std::ifstream in(g_corpus, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      benchmark::DoNotOptimize(line.data());
      ++lines;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * g_corpusSize);
  state.counters["lines"] = static_cast<double>(lines) / static_cast<double>(state.iterations());
}

void BM_BufTextFileWrite(benchmark::State& state) {
  const qor::String name = qor::FromUtf8(g_dir + "/out.pas");
  const auto encoding = static_cast<qor::TBufTextFileEncoding>(state.range(0));
  long long bytes = 0;
  for (auto _ : state) {
    qor::TBufTextFile file(name, qor::TTextStreamMode::Create, encoding);
    for (const qor::String& line : g_lines) file.WriteLine(line);
    file.Close();
    // The size is taken from disk after Close, since the byte count depends on the encoding under
    // test.
    bytes += static_cast<long long>(fs::file_size(g_dir + "/out.pas"));
  }
  state.SetBytesProcessed(bytes);
}

void BM_OfstreamWrite(benchmark::State& state) {
  std::vector<std::string> lines;
  lines.reserve(g_lines.size());
  // Converted before the timed loop, so this baseline measures output alone.
  for (const qor::String& line : g_lines) lines.push_back(qor::ToAnsi(line));
  const std::string name = g_dir + "/out.pas";
  long long bytes = 0;
  for (auto _ : state) {
    {
      // The inner block destroys the stream, which flushes and closes it before file_size is
      // asked.
      std::ofstream out(name, std::ios::binary | std::ios::trunc);
      for (const std::string& line : lines) {
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
        out.write("\r\n", 2);
      }
    }
    bytes += static_cast<long long>(fs::file_size(name));
  }
  state.SetBytesProcessed(bytes);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!BuildCorpus()) {
    std::printf("text_streams_bench: skipped, the Free Pascal sources (fpc-source-3.2.2) are not installed\n");
    if (!g_dir.empty()) fs::remove_all(g_dir);
    return 0;
  }
  std::printf("corpus: %lld bytes, %zu lines\n", g_corpusSize, g_lines.size());
  benchmark::RegisterBenchmark("BufTextFile/read", BM_BufTextFileRead)
      ->Arg(16384)
      ->Arg(65535)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ifstream+getline/read", BM_IfstreamGetline)->Unit(benchmark::kMillisecond);
  // The encoding travels as an integer argument and is cast back in BM_BufTextFileWrite.
  benchmark::RegisterBenchmark("BufTextFile/write", BM_BufTextFileWrite)
      ->Arg(static_cast<int>(qor::TBufTextFileEncoding::Ansi))
      ->Arg(static_cast<int>(qor::TBufTextFileEncoding::Utf8))
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ofstream/write", BM_OfstreamWrite)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(g_dir, ec);
  return 0;
}
