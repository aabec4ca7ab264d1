/*
 * Takes the place of the process's handler for program starts, notes each start with the answer it
 * got, and prints the notes as text.
 */
#include "host/shell/Programs.h"

namespace qor::host {

THostPrograms::THostPrograms() {
  // The handler captures this object and the exchange returns the one before it, which the
  // destructor puts back. Each record copies the outcome, so a later SetOutcome does not change
  // earlier records.
  previous_ = ExchangeShellExecuteHandler([this](const TShellExecuteRequest& request, int timeoutMs) {
    starts_.push_back({request, timeoutMs, outcome_});
    return outcome_;
  });
}

THostPrograms::~THostPrograms() { ExchangeShellExecuteHandler(std::move(previous_)); }

std::string THostPrograms::Describe() const {
  std::string out;
  for (const TStart& start : starts_) {
    out += ToUtf8(start.Request.File);
    // Empty parameters and an empty folder are left out of the line.
    if (!start.Request.Parameters.empty()) out += " " + ToUtf8(start.Request.Parameters);
    if (!start.Request.Directory.empty()) out += " in " + ToUtf8(start.Request.Directory);
    out += " wait " + std::to_string(start.TimeoutMs) + ": ";
    switch (start.Answer.Outcome) {
      case TShellExecuteOutcome::Finished: out += "exit " + std::to_string(start.Answer.ExitCode); break;
      case TShellExecuteOutcome::NotStarted: out += "not started"; break;
      case TShellExecuteOutcome::StillRunning: out += "still running"; break;
    }
    out += "\n";
  }
  return out;
}

}  // namespace qor::host
