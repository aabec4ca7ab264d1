// The script runner of qorhost: a user's session at the simulated IDE, one
// step a line.
//
// A script mixes the IDE's steps (below) with the dialog steps of the
// scripted modal driver (type, key, click, choose, focus, close, answer,
// expect, wait, popup, dismiss; see ScriptedDriver.h and the README). The
// dialog steps after an IDE step belong to the dialogs and questions that
// step brings up: they are handed to the driver before the step runs, and
// the step fails when one of them is left unused. The host's questions (save
// a modified file before closing it?) are message boxes with Yes, No and
// Cancel, answered by an answer step.
//
// Lines are read as the driver reads them: blanks at the start skipped,
// empty lines and lines starting with '#' are comments, TEXT is the rest of
// the line with \n, \r, \t, \s and \\ for LF, CR, Tab, a blank and a
// backslash.
//
// Files. The host works in one folder, the script's folder step or else the
// folder the script lies in: relative names are taken below it, and only
// files below it are ever written (save, saveas). open may name a file
// anywhere else by its absolute name: that file's folder becomes readable,
// not writable. The registry store is the other place that is written (by
// the add-in).
//
// Time. elapse advances the manual clock a millisecond at a time and runs
// the main loop's messages at each one; then it waits, in real time, until
// no background work registered with platform/os/BackgroundWork.h is due
// and no posted message is left (the add-in's parses on its cache's thread,
// for instance), so that a script sees what a step caused however long the
// work takes. One elapse step waits 10 s at most in all, then fails.
//
// A run stops at the first step that fails; the failure names the line
// and the step ("line 7: saveas ../x.pas: ..."). What print steps print is
// appended to the output.
//
// Main thread only; the caller provides the main loop with the manual
// clock, the application and the host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/Host.h"
#include "host/Shell.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/String.h"

namespace qor {
class TScriptedDriver;
}

namespace qor::host {

class TScriptRunner {
 public:
  // Reads the script; a line that cannot be read raises EScriptError
  // ("line N: ..."). defaultFolder is the folder the script lies in.
  TScriptRunner(StringView script, const String& defaultFolder);

  // The folder the host is to work in (must exist; the caller creates the
  // host over it).
  const String& Folder() const { return folder_; }

  // Runs every step against host, advancing clock for elapse and wait
  // steps; the steps of the edit window and the IDE's actions need shell.
  // Answers the failure ("line N: STEP: why"), nothing on success.
  std::optional<String> Run(THost& host, ManualClock& clock, std::string& output, THostShell* shell = nullptr);

  // How long one elapse step waits in all, in real time, for the background
  // work that is due (platform/os/BackgroundWork.h) before it fails; 10 s.
  void SetBackgroundWaitMs(std::uint32_t ms) { backgroundWaitMs_ = ms; }

  // The IDE's steps, as qorhost --help lists them.
  static const char* StepHelp();

 private:
  struct TStep {
    int line = 0;
    String source;  // the line without leading blanks
    String verb;    // lower case; empty for a dialog step
    std::vector<String> words;
    String text;  // unescaped rest after the verb
  };

  std::optional<String> RunStep(THost& host, ManualClock& clock, TScriptedDriver& driver, THostShell* shell,
                                const TStep& step, std::string& output);

  std::vector<TStep> steps_;
  String folder_;
  std::uint32_t backgroundWaitMs_ = 10000;
};

}  // namespace qor::host
