// Drives the process's main loop (MainLoop()) by hand in the module cache tests: dispatching what
// is posted, moving a manual clock on in steps of the timer pool's tick, and
// waiting in real time for what a background thread does.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/os/MainLoop.h"

namespace qor::test {

class LoopDriver {
 public:
  explicit LoopDriver(ManualClock& clock) : clock_(clock) {}

  // Dispatches until the queue stays empty (idle runs after every pass);
  // answers how many messages ran.
  int Pump() {
    int total = 0;
    for (int i = 0; i < 100; ++i) {
      const int n = MainLoop()->ProcessMessages();
      total += n;
      if (n == 0) break;
    }
    return total;
  }
  // Moves the manual clock on in steps of the timer pool's tick (100 ms),
  // pumping after each.
  void Advance(std::uint64_t ms) {
    for (std::uint64_t done = 0; done < ms; done += 100) {
      clock_.Advance(std::min<std::uint64_t>(100, ms - done));
      Pump();
    }
  }
  // Real time: pumps the loop until done() holds or the limit passes, then
  // once more for the notices of the last change.
  bool PumpUntil(const std::function<bool()>& done, int limitMs = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Pump();
    return true;
  }

 private:
  ManualClock& clock_;
};

}  // namespace qor::test
