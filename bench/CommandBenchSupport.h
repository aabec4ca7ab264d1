// The fixture of the benchmarks that time one of the add-in's member
// commands from its dialog's OK to the re-parsed model: a generated unit
// (MakeBigUnit, class TBig) open, bound and parsed in the simulated IDE, the
// dialog's double registered in the editor factory, and the timed loop.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

#include "BenchSupport.h"
#include "IdeBenchSupport.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/HostEditorSync.h"
#include "editing/core/ModuleEditor.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/forms/Editable.h"

namespace qor::bench {

using Clock = std::chrono::steady_clock;

class TBoundBigUnit {
 public:
  // dialog: the double that stands for the command's dialog.
  TBoundBigUnit(int methods, const TQoEditorClass& dialog)
      : ide_(MakeBigUnit(methods), "Big.pas", [this, &dialog] { factory_.RegisterEditor(dialog); }) {}

  bool Ready() const { return ide_.Ready(); }
  int Lines() const { return ide_.Lines(); }
  TQorModuleLink& Link() const { return ide_.Link(); }
  // The caret on the class's header.
  void CaretInClass() const {
    const TCodeItem* cls = Link().GetModuleItem()->FindChild(u"TBig");
    Link().EditorInterface()->GotoPos(cls->LineNr(), 4);
  }
  int Members() const { return Link().GetModuleItem()->FindChild(u"TBig")->GetChildCount(); }

 private:
  TEditorFactory factory_;
  TBenchIde ide_;
};

// Runs command with the caret in TBig each round and times it from ok (the
// time the dialog's double answered OK) to its end, where the model is
// parsed again and must hold added more members of TBig; Undo Last and its
// re-parse between the rounds are not timed.
inline void TimeFromOk(benchmark::State& state, const TQoEditorClass& dialog, const Clock::time_point& ok, int added,
                       const std::function<void(TModuleEditor&)>& command) {
  TBoundBigUnit unit(static_cast<int>(state.range(0)), dialog);
  if (!unit.Ready()) {
    state.SkipWithError("the unit did not open or parse in the simulated IDE");
    return;
  }
  const int before = unit.Members();
  for (auto _ : state) {
    unit.CaretInClass();
    command(*unit.Link().GetModuleEditor());
    const Clock::time_point done = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(done - ok).count());
    if (unit.Members() != before + added) {
      state.SkipWithError("the re-parsed model does not hold the new members");
      return;
    }
    UndoLastEdit(*unit.Link().GetModuleEditor());
    unit.Link().UpdateModule();
  }
  state.counters["lines"] = unit.Lines();
}

}  // namespace qor::bench
