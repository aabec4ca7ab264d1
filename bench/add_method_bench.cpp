// "Add Method" in the simulated IDE on a generated unit of 20,000 lines,
// bound through the top-module tracker to the IDE module cache as the
// add-in binds it:
//
//   BM_AddMethodFromOk   from the method dialog's OK (a dialog double that
//                        fills name, kind, parameters and visibility and
//                        answers OK at once) to the re-parsed model: the
//                        declaration and the implementation written into the
//                        IDE's edit buffer as one undo step, and the module
//                        parsed again at the end of the edit. Undo Last and
//                        its re-parse between the rounds are not timed.
//   BM_ReparseAlone      the re-parse of the same unit by itself, for
//                        comparison.
//   build/bench/add_method_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "codemodel/model/ClassItems.h"
#include "codemodel/model/MemberItems.h"
#include "codemodel/model/ModuleItem.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "editing/EditorInterfaces.h"
#include "editing/ModuleEditor.h"
#include "foundation/DebugOptions.h"
#include "foundation/Editable.h"
#include "foundation/Timers.h"
#include "host/Host.h"
#include "host/Shell.h"
#include "ide/Expert.h"
#include "ide/ModuleLink.h"
#include "ide/QorModuleCache.h"
#include "ide/TopModuleTracker.h"
#include "platform/os/MainLoop.h"
#include "platform/ui/Forms.h"

namespace {

using namespace qor;
using Clock = std::chrono::steady_clock;

constexpr int kMethods = 2221;  // 20,000 lines

// The method dialog double: the user's entries, then OK; the time of the OK.
Clock::time_point g_ok;
class TOkMethodDialog : public TQoEditor {
 public:
  using TQoEditor::TQoEditor;
  bool Execute() override {
    auto& method = dynamic_cast<TMethodItem&>(Editable());
    method.SetName(u"DoRoadWork");
    method.SetMethodKind(mkProcedure);
    method.SetParameters(u"A: Integer; const B: string");
    method.SetVisibility(scPublic);
    g_ok = Clock::now();
    return true;
  }
};
constexpr TQoEditorClass kOkMethodDialog{u"TOkMethodDialog", eidMethod, &ConstructEditor<TOkMethodDialog>};

// The IDE with the unit open, bound and parsed.
class BoundUnit {
 public:
  BoundUnit() : text_(bench::MakeBigUnit(kMethods)) {
    char pattern[] = "/tmp/qor-add-method-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir_ = pattern;
    // The settings of the run stay in the folder.
    setenv("HOME", dir_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
    std::filesystem::create_directories(dir_ + "/src");
    std::ofstream(dir_ + "/src/Big.pas", std::ios::binary) << text_;
    debugOptions_.Assign(DebugOptions());
    DebugOptions().SetCreateThread(false);
    StartPascalParsing();
    InitializeTimers();
    factory_.RegisterEditor(kOkMethodDialog);
    host_ = host::THost::Create(FromUtf8(dir_ + "/src"));
    shell_ = std::make_unique<host::THostShell>(host_);
    BorlandIDEServices() = host_->Services();
    cache_ = std::make_unique<TQorModuleCache>();
    const auto module = host_->OpenFile(u"Big.pas");
    if (!module || !host_->Activate(module->SourceBuffer())) return;
    loop_.ProcessMessages();
    SetTopModuleTracker(std::make_unique<TDelphiTopModuleTracker>());
    TopModuleTracker()->CheckTopModule();
    Link().UpdateModule();
    loop_.ProcessMessages();
    ready_ = Link().IsUpToDate() && Link().GetModuleItem() != nullptr;
    for (char c : text_) lines_ += c == '\n';
  }
  ~BoundUnit() {
    FreeTopModuleTracker();
    cache_.reset();
    if (host_) {
      BorlandIDEServices().reset();
      host_->Shutdown();
    }
    shell_.reset();
    host_.reset();
    FinalizeTimers();
    StopPascalParsing();
    DebugOptions().Assign(debugOptions_);
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  bool Ready() const { return ready_; }
  int Lines() const { return lines_; }
  TQorModuleLink& Link() const { return TopModuleTracker()->GetModuleLink(); }
  // The caret on the class's header.
  void CaretInClass() const {
    const TCodeItem* cls = Link().GetModuleItem()->FindChild(u"TBig");
    Link().EditorInterface()->GotoPos(cls->LineNr(), 4);
  }
  int Methods() const { return Link().GetModuleItem()->FindChild(u"TBig")->GetChildCount(); }

 private:
  ManualClock clock_;
  TMainLoop loop_{&clock_};
  TApplication application_;
  TEditorFactory factory_;
  std::string text_;
  std::string dir_;
  TDebugOptions debugOptions_;
  std::shared_ptr<host::THost> host_;
  std::unique_ptr<host::THostShell> shell_;
  std::unique_ptr<TQorModuleCache> cache_;
  bool ready_ = false;
  int lines_ = 0;
};

void BM_AddMethodFromOk(benchmark::State& state) {
  BoundUnit unit;
  if (!unit.Ready()) {
    state.SkipWithError("the unit did not open or parse in the simulated IDE");
    return;
  }
  const int before = unit.Methods();
  for (auto _ : state) {
    unit.CaretInClass();
    unit.Link().GetModuleEditor()->AddMember(ckMethod);
    const Clock::time_point done = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(done - g_ok).count());
    if (unit.Methods() != before + 1) {
      state.SkipWithError("the re-parsed model does not hold the new method");
      return;
    }
    unit.Link().GetModuleEditor()->UndoLastEdit();
    unit.Link().UpdateModule();
  }
  state.counters["lines"] = unit.Lines();
}
BENCHMARK(BM_AddMethodFromOk)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReparseAlone(benchmark::State& state) {
  BoundUnit unit;
  if (!unit.Ready()) {
    state.SkipWithError("the unit did not open or parse in the simulated IDE");
    return;
  }
  for (auto _ : state) unit.Link().Reparse();
  state.counters["lines"] = unit.Lines();
}
BENCHMARK(BM_ReparseAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
