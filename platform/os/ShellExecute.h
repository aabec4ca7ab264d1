// Starting a program and waiting for it, as the add-in starts a helper
// program and reads its exit code.
//
// ShellExecuteWait starts Request.File with the words of Request.Parameters
// as its arguments, in Request.Directory when one is given, and waits at
// most timeoutMs for it to end. Parameters are split as a command line is:
// blanks separate words, double quotes group blanks into a word (and are
// dropped), \" is a quote of its own; no shell ever sees them, so no
// character is interpreted. A program still running at the timeout keeps
// running; it is reaped in the background.
//
// The process has one service slot for it: the IDE installs its own handler
// (a recorder that answers outcomes instead of running anything) with
// ExchangeShellExecuteHandler, an empty handler puts the real one back;
// ShellExecuteWait goes through whatever is installed. Thread-safe.
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/text/String.h"

namespace qor {

struct TShellExecuteRequest {
  String File;
  String Parameters;
  String Directory;     // empty: the current one
  bool Hidden = false;  // no window (the layer's programs have none anyway)
};

enum class TShellExecuteOutcome {
  NotStarted,    // no such program, or it could not be run
  Finished,      // ended within the time; ExitCode holds its code
  StillRunning,  // the wait ran out
};

struct TShellExecuteResult {
  TShellExecuteOutcome Outcome = TShellExecuteOutcome::NotStarted;
  int ExitCode = 0;  // a program ended by a signal answers 128 + the signal
};

using TShellExecuteHandler = std::function<TShellExecuteResult(const TShellExecuteRequest&, int timeoutMs)>;

// Through the installed handler.
TShellExecuteResult ShellExecuteWait(const TShellExecuteRequest& request, int timeoutMs);
// The real start, whatever is installed.
TShellExecuteResult RunProgramAndWait(const TShellExecuteRequest& request, int timeoutMs);
// Installs handler and answers the one installed before (empty while the
// real one is).
TShellExecuteHandler ExchangeShellExecuteHandler(TShellExecuteHandler handler);

// The words of a command line (see the header).
std::vector<String> SplitCommandLine(StringView parameters);

}  // namespace qor
