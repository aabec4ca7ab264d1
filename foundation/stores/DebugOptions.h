// Switches that turn the module cache's background machinery off one by one.
//
// All of them are on by default and nothing in the user interface changes
// them; LogFileName and WriteToLog are kept for the settings file but read by
// nobody. The global instance is created on first use and freed by
// FinalizeDebugOptions. InitializeDebugOptions also installs a debug-log hook
// of this unit that does nothing (through SetDebugLogHook);
// FinalizeDebugOptions sets the hook back to the built-in one before freeing
// the options.
//
// Main thread only.
#pragma once

#include "platform/rtl/classes/Persistent.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TDebugOptions : public TPersistent {
  QOR_PERSISTENT_CLASS(TDebugOptions)

 public:
  TDebugOptions() = default;

  // Read by the load-stale-sources handler: parse stale modules in the
  // background.
  bool BkGndParsing() const { return bkGndParsing_; }
  void SetBkGndParsing(bool value) { bkGndParsing_ = value; }
  // Read by the module cache's constructor: start the refresh thread.
  bool CreateThread() const { return createThread_; }
  void SetCreateThread(bool value) { createThread_ = value; }
  const String& LogFileName() const { return logFileName_; }
  void SetLogFileName(const String& value) { logFileName_ = value; }
  bool WriteToLog() const { return writeToLog_; }
  void SetWriteToLog(bool value) { writeToLog_ = value; }
  // Read by the module cache's constructor: the idle and activate handlers.
  bool AppEvents() const { return appEvents_; }
  void SetAppEvents(bool value) { appEvents_ = value; }
  // Read by the file-age sweep.
  bool FileSyncCheck() const { return fileSyncCheck_; }
  void SetFileSyncCheck(bool value) { fileSyncCheck_ = value; }
  // Read by the file-age comparison.
  bool CheckTimeStamps() const { return checkTimeStamps_; }
  void SetCheckTimeStamps(bool value) { checkTimeStamps_ = value; }

  // Copies every property from another TDebugOptions; other sources: the
  // persistent base's error.
  void Assign(const TPersistent& source) override;

 private:
  bool bkGndParsing_ = true;
  bool createThread_ = true;
  String logFileName_;
  bool writeToLog_ = false;
  bool appEvents_ = true;
  bool fileSyncCheck_ = true;
  bool checkTimeStamps_ = true;
};

// The global options, created with the defaults on first use (also again
// after FinalizeDebugOptions).
TDebugOptions& DebugOptions();
// Installs the unit's do-nothing debug-log hook.
void InitializeDebugOptions();
// Sets the debug-log hook back to the built-in one, then frees the global
// options.
void FinalizeDebugOptions();

}  // namespace qor
