// The platform's audible signals: the system's default beep and a tone of
// the PC speaker. Nothing sounds here; every signal is recorded in a
// process-wide log that tests and the simulated IDE read.
//
// Main thread only.
#pragma once

#include <vector>

namespace qor {

struct TBeepSignal {
  // 0 for the system's default beep, else the tone's frequency in hertz.
  int Frequency = 0;
  // 0 for the default beep, else the tone's length in milliseconds.
  int Duration = 0;
  bool operator==(const TBeepSignal&) const = default;
};

// The system's default beep (the platform's MessageBeep(0)).
void SystemBeep();
// A tone of the speaker (the platform's Beep(frequency, duration)).
void SpeakerTone(int frequency, int durationMs);

// Every signal since the last ClearBeepLog, oldest first.
const std::vector<TBeepSignal>& BeepLog();
void ClearBeepLog();

}  // namespace qor
