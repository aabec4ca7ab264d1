// The IDE's program starts (ShellExecute.h) recorded instead of run: while
// it exists it is the process's handler; every start is recorded with its
// file, parameters, folder and the time it may take, and answered with the
// outcome set last (at first: finished with exit code 0).
//
// Main thread only; one at a time.
#pragma once

#include <string>
#include <vector>

#include "platform/os/ShellExecute.h"

namespace qor::host {

class THostPrograms {
 public:
  THostPrograms();
  // Puts the handler back that was installed before.
  ~THostPrograms();
  THostPrograms(const THostPrograms&) = delete;
  THostPrograms& operator=(const THostPrograms&) = delete;

  void SetOutcome(TShellExecuteResult outcome) { outcome_ = outcome; }
  struct TStart {
    TShellExecuteRequest Request;
    int TimeoutMs = 0;
    TShellExecuteResult Answer;
  };
  const std::vector<TStart>& Starts() const { return starts_; }
  // One line a start: FILE PARAMETERS [in DIR] wait MS: exit N | not started
  // | still running.
  std::string Describe() const;

 private:
  TShellExecuteHandler previous_;
  TShellExecuteResult outcome_{TShellExecuteOutcome::Finished, 0};
  std::vector<TStart> starts_;
};

}  // namespace qor::host
