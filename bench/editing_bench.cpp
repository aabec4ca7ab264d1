// The module editor's primitives in a 20,000-line unit: a one-line
// ReplaceLines (a transaction, the write, the shift of the model, markers
// and edit result) and a module-wide ReplaceIdentifier, each over the
// string-list synchronizer and over the reference synchronizer on a host
// edit buffer (write-through, one host undo step per write), without and
// with the re-parse at the outermost end. A one-line replacement by two
// lines shifts every item below it: its cost against the number of items
// shows the shift is linear. The module-wide replacement also runs on units
// of 2,000, 20,000 and 200,000 lines (1x, 10x, 100x), and keys are typed
// into host buffers of 50 KB, 500 KB and 5 MB: a key must cost the same
// whatever the buffer's size.
//   build/bench/editing_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchSupport.h"
#include "ParseSession.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/pascal/DelphiExplorerSupport.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "editing/core/ModuleEditor.h"
#include "editing/text/lines/IdentifierReplacement.h"
#include "editing/views/BufferSynchronizer.h"
#include "host/core/EditBuffer.h"
#include "host/core/EditView.h"
#include "platform/rtl/text/String.h"

namespace {

using namespace qor;

using Session = bench::ParseSession;

// One unit, parsed, behind an editor over either synchronizer.
struct Fixture {
  Fixture(int methods, bool host, bool reparse) : text(bench::MakeBigUnit(methods)) {
    explorer.ExploreText(nullptr, FromUtf8(text));
    if (host) {
      buffer = std::make_shared<host::THostEditBuffer>(u"/bench/Big.pas", text, 0,
                                                       std::make_shared<host::TRegistrationDirectory>());
      auto sync = std::make_unique<TBufferSynchronizer>(buffer);
      if (reparse) sync->OnCommitted = [this](TObject*) { Reparse(FromUtf8(buffer->Text())); };
      synchronizer = std::move(sync);
    } else {
      strings.SetText(FromUtf8(text));
      auto sync = std::make_unique<TStringsSynchronizer>(strings);
      if (reparse)
        sync->OnChange = [this](TObject* s) {
          if (!static_cast<TStringsSynchronizer*>(s)->IsUpdating()) Reparse(strings.Text());
        };
      synchronizer = std::move(sync);
    }
    editor = std::make_unique<TModuleEditor>(&explorer.Model(), synchronizer.get());
    editor->OnGetModuleItem = [this] { return &explorer.Model(); };
  }
  void Reparse(const String& source) { explorer.ExploreText(nullptr, source); }
  int Lines() const {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
  }

  std::string text;
  TDelphiModuleExplorer explorer;
  TStringList strings;
  std::shared_ptr<host::THostEditBuffer> buffer;
  std::unique_ptr<TEditSynchronizer> synchronizer;
  std::unique_ptr<TModuleEditor> editor;
};

constexpr int kMethods = 2221;  // 20,000 lines

// Replaces the first line of the first method's body (one for one: no shift
// but the transaction and the write).
void BM_ReplaceOneLine(benchmark::State& state) {
  Session session;
  Fixture f(kMethods, state.range(0) != 0, state.range(1) != 0);
  const int line = f.explorer.Model().FindChild(u"TBig")->LineNr() + 3;
  int round = 0;
  for (auto _ : state) {
    TEditTransaction transaction(*f.editor);
    f.editor->Buffer().Clear();
    f.editor->Buffer().Add(FromUtf8("    Count: Integer; // " + std::to_string(round++ % 2)));
    f.editor->ReplaceLines(nullptr, line, false, 1);
  }
  state.counters["lines"] = f.Lines();
  state.SetLabel(std::string(state.range(0) ? "host buffer" : "string list") + (state.range(1) ? ", re-parse" : ""));
}
BENCHMARK(BM_ReplaceOneLine)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMicrosecond);

// One line near the top becomes two, then one again: every item below
// moves twice per iteration. Arg: methods (9 lines and 2 items each).
void BM_ShiftBelowTheTop(benchmark::State& state) {
  Session session;
  Fixture f(static_cast<int>(state.range(0)), false, false);
  const int line = f.explorer.Model().FindChild(u"TBig")->LineNr() + 3;
  for (auto _ : state) {
    TEditTransaction transaction(*f.editor);
    f.editor->Buffer().Clear();
    f.editor->Buffer().Add(u"    Count: Integer;");
    f.editor->Buffer().Add(u"");
    f.editor->ReplaceLines(nullptr, line, false, 1);
    f.editor->DeleteLines(nullptr, line + 1, 1);
  }
  state.counters["lines"] = f.Lines();
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ShiftBelowTheTop)->RangeMultiplier(2)->Range(250, 4000)->Complexity()->Unit(benchmark::kMicrosecond);

// Count becomes Total in the whole module of a unit of `methods` methods
// (one replacement a method, plus the field), and back.
void ReplaceIdentifierRounds(benchmark::State& state, int methods, bool host, bool reparse) {
  Session session;
  Fixture f(methods, host, reparse);
  bool forth = true;
  int last = 0;
  for (auto _ : state) {
    {
      TEditTransaction transaction(*f.editor);
      last = f.editor->Lines()->Count() - 1;
    }
    ReplaceIdentifierInLines(*f.editor, 0, last, false, forth ? u"Total" : u"Count", forth ? u"Count" : u"Total");
    forth = !forth;
  }
  state.counters["lines"] = f.Lines();
  state.counters["replacements"] = 2 * methods + 1;
  if (f.buffer) state.counters["undo steps"] = f.buffer->UndoCount();
  state.SetLabel(std::string(host ? "host buffer" : "string list") + (reparse ? ", re-parse" : ""));
}

void BM_ReplaceIdentifierModuleWide(benchmark::State& state) {
  ReplaceIdentifierRounds(state, kMethods, state.range(0) != 0, state.range(1) != 0);
}
BENCHMARK(BM_ReplaceIdentifierModuleWide)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

// The same by the unit's size, 2,000, 20,000 and 200,000 lines (methods
// 222, 2221 and 22210), without the re-parse.
void BM_ReplaceIdentifierBySize(benchmark::State& state) {
  ReplaceIdentifierRounds(state, static_cast<int>(state.range(0)), state.range(1) != 0, false);
}
BENCHMARK(BM_ReplaceIdentifierBySize)
    ->ArgsProduct({{222, 2221, 22210}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// One key typed into a host edit buffer of 50 KB, 500 KB or 5 MB (methods
// 285, 2850, 28500), in the middle row; every 64 keys the caret goes one row
// down, so that no row grows without end.
void BM_TypeKeyIntoBuffer(benchmark::State& state) {
  const std::string text = bench::MakeBigUnit(static_cast<int>(state.range(0)));
  auto buffer = std::make_shared<host::THostEditBuffer>(u"/bench/Big.pas", text, 0,
                                                        std::make_shared<host::TRegistrationDirectory>());
  const auto view = buffer->OpenView();
  const int middle = buffer->GetLinesInBuffer() / 2;
  int row = middle;
  int keys = 0;
  view->SetCursorPos({3, row});
  for (auto _ : state) {
    if (!view->InsertAtCaret("x")) {
      state.SkipWithError("the buffer refused the key");
      return;
    }
    if (++keys % 64 == 0) {
      row = row + 1 < buffer->GetLinesInBuffer() ? row + 1 : middle;
      view->SetCursorPos({3, row});
    }
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  buffer->Close();
}
BENCHMARK(BM_TypeKeyIntoBuffer)->Arg(285)->Arg(2850)->Arg(28500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
