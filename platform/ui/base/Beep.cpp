/*
 * Appends signals to one list built on first use; BeepLog hands out that list itself, so later
 * signals and clearing show through.
 */
#include "platform/ui/base/Beep.h"

namespace qor {

namespace {
std::vector<TBeepSignal>& Log() {
  static std::vector<TBeepSignal> log;
  return log;
}
}  // namespace

void SystemBeep() { Log().push_back(TBeepSignal{}); }

void SpeakerTone(int frequency, int durationMs) { Log().push_back(TBeepSignal{frequency, durationMs}); }

const std::vector<TBeepSignal>& BeepLog() { return Log(); }

void ClearBeepLog() { Log().clear(); }

}  // namespace qor
