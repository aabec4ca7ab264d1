// The IDE's shell around the host's model: the edit window (EditWindow.h,
// shown, so among the screen's forms)
// and the IDE's action list with the predefined actions an add-in looks up
// by name:
//
//   SearchFindCommand, SearchFileFindCommand, actnQoFindLocalRefs,
//   actnQoFindRefs   record their runs
//   ViewToggleFormCommand
//                    records its run and switches the edit window between
//                    the code editor and the form designer
//
// An add-in may take an action over by setting its OnExecute; every run
// through RunAction is recorded by name, whoever handles it.
//
// Main thread only; an application (Forms.h) must exist.
#pragma once

#include <memory>
#include <vector>

#include "host/EditWindow.h"
#include "host/Host.h"
#include "platform/ui/ActnList.h"

namespace qor::host {

class THostShell {
 public:
  explicit THostShell(std::shared_ptr<THost> host);
  ~THostShell();
  THostShell(const THostShell&) = delete;
  THostShell& operator=(const THostShell&) = delete;

  TEditWindow& EditWindow() const { return *window_; }
  TActionList& Actions() const { return *actions_; }
  // By name, ignoring case; nullptr when there is none.
  TCustomAction* FindAction(StringView name) const;
  // Records the run and executes the action: false when there is no such
  // action, it is disabled, or nothing handled it.
  bool RunAction(StringView name);
  const std::vector<String>& ActionRuns() const { return runs_; }

 private:
  std::shared_ptr<THost> host_;
  std::unique_ptr<TEditWindow> window_;
  std::unique_ptr<TActionList> actions_;
  std::vector<String> runs_;
};

}  // namespace qor::host
