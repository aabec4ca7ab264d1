// Reading and writing an XML file the size of the known-modules store:
// 5,000 module elements with attributes (names, file names, time stamps,
// flags) and a few child elements, about 1 MB.
//
//   build/bench/xml_bench --benchmark_min_time=1
//
// The file is generated in a temporary folder at start-up and removed at the
// end. Load is LoadXMLFile (file bytes, decoding, scanning and building the
// tree); Parse the reader alone over the decoded text; Save is SaveXMLFile
// (writing and the atomic replace); ToText the writer into a string;
// ManyAttributes the reader over one element with 100 to 100,000 attributes.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/text/Xml.h"
#include "platform/rtl/system/SysUtils.h"

namespace {

namespace fs = std::filesystem;
using namespace qor;

constexpr int kModules = 5000;

std::string g_dir;
String g_file;
String g_text;
long long g_fileSize = 0;

void Fill(TXMLDocument& doc) {
  doc.SetName(u"modulecache");
  TXMLElement* modules = doc.AddElement(u"modules");
  modules->Attributes().AddInt(u"version", 3);
  for (int i = 0; i < kModules; ++i) {
    TXMLElement* m = modules->AddElement(u"module");
    const String name = Format(u"Unit%d", {i});
    m->Attributes().Add(u"name", name);
    m->Attributes().Add(u"file", Format(u"/home/dev/projects/lib/src/sub%d/%s.pas", {i % 37, name}));
    m->Attributes().AddInt(u"age", 1700000000LL + i * 61);
    m->Attributes().AddInt(u"size", 1000 + (i * 7919) % 90000);
    m->Attributes().AddBool(u"library", i % 3 == 0);
    m->Attributes().Add(u"description", Format(u"Module %d & friends <%s>", {i, name}));
    if (i % 4 == 0) {
      TXMLElement* uses = m->AddElement(u"uses");
      uses->AddElement(u"unit")->Attributes().Add(u"name", u"SysUtils");
      uses->AddElement(u"unit")->Attributes().Add(u"name", u"Classes");
    }
  }
}

bool Setup() {
  std::string tmpl = (fs::temp_directory_path() / "qorbench.XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return false;
  g_dir = tmpl;
  g_file = FromUtf8(g_dir + "/modules.xml");
  TXMLDocument doc;
  Fill(doc);
  TXMLFiler::SaveXMLFile(g_file, doc);
  g_text = TXMLFiler::XMLToText(doc);
  std::error_code ec;
  g_fileSize = static_cast<long long>(fs::file_size(ToUtf8(g_file), ec));
  return !ec;
}

void BM_LoadXMLFile(benchmark::State& state) {
  for (auto _ : state) {
    TXMLDocument doc;
    TXMLFiler::LoadXMLFile(g_file, doc);
    benchmark::DoNotOptimize(doc.GetRootElement());
  }
  state.SetBytesProcessed(state.iterations() * g_fileSize);
  state.counters["elements"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kModules, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadXMLFile)->Unit(benchmark::kMillisecond);

void BM_ParseText(benchmark::State& state) {
  for (auto _ : state) {
    TXMLDocument doc;
    TXMLFiler::LoadXMLText(g_text, doc);
    benchmark::DoNotOptimize(doc.GetRootElement());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long long>(g_text.size() * sizeof(Char)));
}
BENCHMARK(BM_ParseText)->Unit(benchmark::kMillisecond);

void BM_SaveXMLFile(benchmark::State& state) {
  TXMLDocument doc;
  TXMLFiler::LoadXMLFile(g_file, doc);
  const String target = FromUtf8(g_dir + "/saved.xml");
  for (auto _ : state) TXMLFiler::SaveXMLFile(target, doc);
  state.SetBytesProcessed(state.iterations() * g_fileSize);
}
BENCHMARK(BM_SaveXMLFile)->Unit(benchmark::kMillisecond);

void BM_XMLToText(benchmark::State& state) {
  TXMLDocument doc;
  TXMLFiler::LoadXMLFile(g_file, doc);
  for (auto _ : state) {
    String text = TXMLFiler::XMLToText(doc);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long long>(g_text.size() * sizeof(Char)));
}
BENCHMARK(BM_XMLToText)->Unit(benchmark::kMillisecond);

// One element with many attributes (a hostile or broken file): reading
// stays linear in their number.
void BM_ParseManyAttributes(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  String text = u"<root";
  for (int i = 0; i < count; ++i) text += Format(u" attribute%d=\"v\"", {i});
  text += u"/>";
  for (auto _ : state) {
    TXMLDocument doc;
    TXMLFiler::LoadXMLText(text, doc);
    benchmark::DoNotOptimize(doc.GetRootElement());
  }
  state.SetComplexityN(count);
}
BENCHMARK(BM_ParseManyAttributes)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

int main(int argc, char** argv) {
  if (!Setup()) {
    std::fprintf(stderr, "xml_bench: cannot create the test file in a temporary folder\n");
    return 1;
  }
  std::printf("known-modules file: %d modules, %lld bytes\n", kModules, g_fileSize);
  benchmark::Initialize(&argc, argv);
  int rc = 0;
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    rc = 1;
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(g_dir, ec);
  return rc;
}
