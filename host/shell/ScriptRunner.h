// The script runner of qorhost: a user's session at the simulated IDE, one
// step a line.
//
// A script mixes the IDE's steps (the verb table in ScriptRunner.cpp, which
// qorhost --help lists) with the dialog steps of the scripted modal driver
// (type, key, click, choose, focus, close, answer, expect, wait, popup,
// dismiss; see ScriptedDriver.h and the README). The dialog steps after an
// IDE step belong to the dialogs and questions that step brings up: they are
// handed to the driver before the step runs, and the step fails when one of
// them is left unused (the failure names the first unused line, also when a
// key step of several keys was used in part). The host's questions (save a
// modified file before closing it?) are message boxes with Yes, No and
// Cancel, answered by an answer step.
//
// Lines are read as the driver reads them: blanks at the start skipped,
// empty lines and lines starting with '#' are comments, TEXT is the rest of
// the line with \n, \r, \t, \s and \\ for LF, CR, Tab, a blank and a
// backslash.
//
// The verb table. Each IDE step is one row: its name, its usage lines for
// --help, what it needs (a file in front, the edit window), the check of its
// words when the script is read, and what it does. The reading, the help
// text and the dispatch are all made from those rows.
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
// Limits (TScriptLimits). One elapse step covers at most a day of the IDE's
// clock; the caret's column lies at most 32768 columns past the end of its
// row (the gap is filled with blanks when text is typed there). A script
// beyond them fails at reading (elapse) or at the step (caret), naming the
// limit.
//
// Keys. A key that a key binding of the IDE takes but whose command does not
// run (the binding answers "unhandled": its command is disabled here) fails
// the press step with that reason, naming how long ago the caret was placed
// when that was less than a second of the IDE's clock ago: an add-in
// follows the caret on its own timers, so its commands may see the old place
// until time passes (elapse).
//
// Output. What print steps print goes to the output sink after each step
// (also a failing step's output so far), so a run that ends abruptly has
// given out everything printed before.
//
// A run stops at the first step that fails; the failure names the line
// and the step ("line 7: saveas ../x.pas: ...").
//
// Main thread only; the caller provides the main loop with the manual
// clock, the application and the host.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/EditView.h"
#include "host/core/Host.h"
#include "host/shell/Shell.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/text/String.h"

namespace qor::host {

struct TScriptLimits {
  // The IDE's clock time one elapse step may cover: one day.
  std::uint32_t maxElapseMs = 24u * 60u * 60u * 1000u;
  // How far past the end of its row the caret may be placed.
  int maxColumnsPastRowEnd = kMaxCaretColumnsPastRowEnd;
};

// One line of a script as the runner read it.
struct TScriptStep {
  int line = 0;
  String source;  // the line without leading blanks
  String verb;    // lower case; empty for a dialog step
  std::vector<String> words;
  String text;  // unescaped rest after the verb
};

class TScriptRunner {
 public:
  // Reads the script; a line that cannot be read raises EScriptError
  // ("line N: ..."). defaultFolder is the folder the script lies in.
  TScriptRunner(StringView script, const String& defaultFolder, const TScriptLimits& limits = {});

  // The folder the host is to work in (must exist; the caller creates the
  // host over it).
  const String& Folder() const { return folder_; }

  // Receives what the steps print, once after each step; false stops the
  // run (with the failure "the output cannot be written").
  using TOutputSink = std::function<bool(std::string_view text)>;

  // Runs every step against host, advancing clock for elapse and wait
  // steps; the steps of the edit window and the IDE's actions need shell.
  // Answers the failure ("line N: STEP: why"), nothing on success.
  std::optional<String> Run(THost& host, ManualClock& clock, const TOutputSink& sink, THostShell* shell = nullptr);
  // The same, appending what the steps print to output.
  std::optional<String> Run(THost& host, ManualClock& clock, std::string& output, THostShell* shell = nullptr);

  // How long one elapse step waits in all, in real time, for the background
  // work that is due (platform/os/BackgroundWork.h) before it fails; 10 s.
  void SetBackgroundWaitMs(std::uint32_t ms) { backgroundWaitMs_ = ms; }

  // The IDE's steps, as qorhost --help lists them.
  static std::string StepHelp();

 private:
  std::vector<TScriptStep> steps_;
  String folder_;
  TScriptLimits limits_;
  std::uint32_t backgroundWaitMs_ = 10000;
};

}  // namespace qor::host
