/*
 * Owns the single options object through a plain pointer and switches the debug-log hook at start
 * and end.
 */
#include "foundation/stores/DebugOptions.h"

#include "foundation/core/QoStrUtils.h"

namespace qor {

namespace {

// Freed by FinalizeDebugOptions only (no static destructor at exit).
TDebugOptions* g_options = nullptr;

}  // namespace

void TDebugOptions::Assign(const TPersistent& source) {
  if (auto* other = dynamic_cast<const TDebugOptions*>(&source)) {
    bkGndParsing_ = other->bkGndParsing_;
    createThread_ = other->createThread_;
    logFileName_ = other->logFileName_;
    writeToLog_ = other->writeToLog_;
    appEvents_ = other->appEvents_;
    fileSyncCheck_ = other->fileSyncCheck_;
    checkTimeStamps_ = other->checkTimeStamps_;
    return;
  }
  TPersistent::Assign(source);
}

TDebugOptions& DebugOptions() {
  if (!g_options) g_options = new TDebugOptions();
  return *g_options;
}

void InitializeDebugOptions() {
  // The hook captures nothing, so it can be installed before the options object exists.
  SetDebugLogHook([] {});
}

void FinalizeDebugOptions() {
  SetDebugLogHook(nullptr);
  delete g_options;
  // Clearing the pointer lets a later DebugOptions call build a new object, and makes a second
  // finalize harmless because deleting null does nothing.
  g_options = nullptr;
}

}  // namespace qor
