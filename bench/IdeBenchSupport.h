// The simulated IDE with one Pascal unit open, bound through the top-module
// tracker to the IDE module cache and parsed, as the add-in binds it: the
// fixture of the benchmarks that time the add-in's commands and trackers.
//
// The unit's text is written into a folder of its own (removed at the end),
// where the run's settings stay too. Parsing runs on the main thread (no
// refresh thread). Ready() tells whether the unit opened, bound and parsed.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "foundation/core/Timers.h"
#include "foundation/stores/DebugOptions.h"
#include "host/core/Host.h"
#include "host/shell/Shell.h"
#include "ide/addin/Expert.h"
#include "ide/trackers/ModuleLink.h"
#include "ide/trackers/QorModuleCache.h"
#include "ide/trackers/TopModuleTracker.h"
#include "platform/os/MainLoop.h"
#include "platform/ui/controls/Forms.h"

namespace qor::bench {

class TBenchIde {
 public:
  // fileName: the unit's name in the IDE; beforeBind runs after the cache
  // has taken the open file and the top-module tracker exists, before the
  // tracker binds the unit (more trackers and observers go there).
  TBenchIde(const std::string& text, const std::string& fileName, const std::function<void()>& beforeBind = {})
      : text_(text) {
    if (text_.empty()) return;
    char pattern[] = "/tmp/qor-ide-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir_ = pattern;
    // The settings of the run stay in the folder.
    setenv("HOME", dir_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
    std::filesystem::create_directories(dir_ + "/src");
    std::ofstream(dir_ + "/src/" + fileName, std::ios::binary) << text_;
    debugOptions_.Assign(DebugOptions());
    DebugOptions().SetCreateThread(false);
    StartPascalParsing();
    InitializeTimers();
    host_ = host::THost::Create(FromUtf8(dir_ + "/src"));
    shell_ = std::make_unique<host::THostShell>(host_);
    BorlandIDEServices() = host_->Services();
    cache_ = std::make_unique<TQorModuleCache>();
    const auto module = host_->OpenFile(FromUtf8(fileName));
    if (!module || !host_->Activate(module->SourceBuffer())) return;
    // The cache takes the open files first.
    loop_.ProcessMessages();
    SetTopModuleTracker(std::make_unique<TDelphiTopModuleTracker>());
    if (beforeBind) beforeBind();
    TopModuleTracker()->CheckTopModule();
    Link().UpdateModule();
    loop_.ProcessMessages();
    ready_ = Link().IsUpToDate() && Link().GetModuleItem() != nullptr;
    for (char c : text_) lines_ += c == '\n';
  }
  // What a benchmark made on top (trackers, observers) goes before this.
  ~TBenchIde() {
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
  TBenchIde(const TBenchIde&) = delete;
  TBenchIde& operator=(const TBenchIde&) = delete;

  bool Ready() const { return ready_; }
  int Lines() const { return lines_; }
  TQorModuleLink& Link() const { return TopModuleTracker()->GetModuleLink(); }

 private:
  ManualClock clock_;
  TMainLoop loop_{&clock_};
  TApplication application_;
  std::string text_;
  std::string dir_;
  TDebugOptions debugOptions_;
  std::shared_ptr<host::THost> host_;
  std::unique_ptr<host::THostShell> shell_;
  std::unique_ptr<TQorModuleCache> cache_;
  bool ready_ = false;
  int lines_ = 0;
};

}  // namespace qor::bench
