// The process's main loop: hidden windows, posted messages, window timers,
// idle handlers and the application exception handler.
//
// There is one loop per process, a TMainLoop object; the thread that creates
// it is the main thread. The free functions below (AllocateHWnd,
// PostMessage, SetTimer ...) act on that loop.
//
//   - A hidden window is a handle plus a window procedure (AllocateHWnd). A
//     handle is never reused within the process, so a stale handle never
//     reaches another window.
//   - PostMessage may be called from any thread; the message is queued and
//     dispatched on the main thread in posting order. A message whose window
//     has been deallocated by the time it is dispatched is dropped, and
//     posting to a window that is gone (or when there is no loop) answers
//     false.
//   - SendMessage calls the window procedure at once, on the main thread.
//   - SetTimer makes a window timer: every Interval ms the window receives
//     WM_TIMER with the timer id in WParam. Timers are checked after the
//     posted messages; a timer that is late fires once, not once per missed
//     period, and keeps its grid (the next period ends at the first multiple
//     of Interval after the set time that lies in the future).
//   - Idle handlers run when the queue has been emptied (after posted
//     messages and timers have been handled), as the platform's
//     Application.OnIdle does; several subscribers may be registered.
//   - Anything a window procedure, a timer or an idle handler throws is
//     caught and passed to the application exception handler; EAbort is
//     silent. Without an installed handler the message goes to standard
//     error.
//
// Time comes from a Clock: the real steady clock by default, or a
// ManualClock that tests advance by hand. ProcessMessages drains the loop
// deterministically for tests; Run blocks and waits for the next message or
// timer, as qorhost's loop does.
//
// No callback runs after its window is gone: deallocating a window (also
// from inside its own window procedure) drops its queued messages and
// timers, and destroying the loop drops everything.
//
// Window, timer, idle and dispatch operations belong to the main thread and
// raise EInvalidOperation elsewhere. PostMessage, Terminate, Wake and
// GetTickCount32 are safe from any thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"

namespace qor {

// ---- message types ---------------------------------------------------------

using HWND = std::uintptr_t;  // 0 is no window
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_USER = 0x0400;

// One message as a window procedure receives it; the procedure may set
// Result, which SendMessage answers.
struct TMessage {
  UINT Msg = WM_NULL;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

using TWndMethod = std::function<void(TMessage& message)>;
// An idle handler; leaving Done true lets the loop wait for the next message,
// setting it false asks for another idle call as soon as the queue is empty.
using TIdleHandler = std::function<void(bool& done)>;
using TIdleHandlerId = std::uint64_t;
using TExceptionHandler = std::function<void(const std::exception& e)>;

// ---- clocks -----------------------------------------------------------------

// A monotonic millisecond clock. NowMs is safe to call from any thread.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint64_t NowMs() const = 0;
};

// The real clock: milliseconds of std::chrono::steady_clock.
class SteadyClock : public Clock {
 public:
  std::uint64_t NowMs() const override;
  // The process's shared instance, the loop's default clock.
  static SteadyClock& Instance();
};

// A clock that stands still until a test advances it. The start value is
// free, so that a test can place the 32-bit tick count just before its wrap.
class ManualClock : public Clock {
 public:
  explicit ManualClock(std::uint64_t startMs = 0) : now_(startMs) {}
  std::uint64_t NowMs() const override { return now_.load(std::memory_order_acquire); }
  void Advance(std::uint64_t ms) { now_.fetch_add(ms, std::memory_order_acq_rel); }
  void Set(std::uint64_t ms) { now_.store(ms, std::memory_order_release); }

 private:
  std::atomic<std::uint64_t> now_;
};

// ---- the loop -----------------------------------------------------------------

void HandleException(const std::exception& e);

class TMainLoop {
 public:
  // Becomes the process's loop, with the calling thread as main thread and
  // clock (not owned; nullptr for the steady clock) as its time. Raises
  // EInvalidOperation when a loop exists already.
  explicit TMainLoop(Clock* clock = nullptr);
  // Drops every window, queued message, timer and idle handler; afterwards
  // posting answers false and the free functions find no loop. Must not run
  // from inside the loop's own dispatch.
  ~TMainLoop();
  TMainLoop(const TMainLoop&) = delete;
  TMainLoop& operator=(const TMainLoop&) = delete;

  Clock& GetClock() const { return *clock_; }
  bool IsMainThread() const { return std::this_thread::get_id() == mainThread_; }

  // ---- windows
  HWND AllocateHWnd(TWndMethod proc);
  // Unknown or already deallocated handles are ignored.
  void DeallocateHWnd(HWND window);
  bool IsWindow(HWND window) const;
  // Any thread.
  bool PostMessage(HWND window, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  // Calls the window procedure now; 0 for a window that is gone. An
  // exception of the procedure goes to the exception handler and the answer
  // is 0.
  LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

  // ---- window timers
  // Starts or restarts timer id of the window with the interval (raised to
  // 10 ms, the platform's minimum); false when the window is gone.
  bool SetTimer(HWND window, WPARAM id, UINT intervalMs);
  // False when there was no such timer.
  bool KillTimer(HWND window, WPARAM id);

  // ---- idle handlers
  TIdleHandlerId AddIdleHandler(TIdleHandler handler);
  // Safe from inside an idle handler; a removed handler is not called again,
  // also not later in the same idle run.
  void RemoveIdleHandler(TIdleHandlerId id);

  // ---- exceptions
  // Installs the application exception handler (empty: the default, which
  // writes the message to standard error); answers the previous one.
  TExceptionHandler SetExceptionHandler(TExceptionHandler handler);
  // Reports an exception as the loop does for its callbacks: EAbort is
  // silent; an exception thrown by the handler itself is written to
  // standard error. The handler runs on the calling thread.
  void HandleException(const std::exception& e);

  // ---- unloading a library
  // Drops the hidden windows (with their queued messages and timers), the
  // idle handlers and the exception handler whose callables are of a type
  // fromLibrary claims (the default handler comes back); answers a line for
  // each ("hidden window", "idle handler", "exception handler").
  std::vector<String> DropCallbacks(const std::function<bool(const std::type_info& type)>& fromLibrary);

  // ---- running
  // Handles every posted message (also those posted meanwhile) and every
  // timer due at the clock's current time (each at most once), then runs
  // the idle handlers once. Answers the number of messages and timer calls
  // dispatched. Messages posted by the idle handlers wait for the next call.
  int ProcessMessages();
  // Dispatches messages and timers and runs idle when the queue is empty,
  // waiting (not spinning) for the next posted message or timer, until
  // Terminate. The request is consumed when Run returns, so a Terminate
  // before Run makes it return at once.
  void Run();
  // As Run, but returns after at most maxMs of real time at the latest.
  // True when it ended by Terminate.
  bool RunFor(std::uint32_t maxMs);
  // Any thread: whether posted messages wait to be dispatched.
  bool HasPostedMessages() const;
  // Any thread: asks Run to return after the current message.
  void Terminate();
  // Any thread: wakes a waiting Run so that it looks at the clock again (a
  // test that advances a manual clock while Run waits calls it).
  void Wake();

 private:
  struct Window {
    TWndMethod proc;
  };
  struct Posted {
    HWND window;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
  };
  struct Timer {
    UINT interval;
    std::uint64_t due;
    std::uint64_t seq;  // order among timers due at the same time
  };
  struct IdleEntry {
    TIdleHandlerId id;
    TIdleHandler handler;
    bool removed = false;
  };

  friend void HandleException(const std::exception& e);

  void CheckMainThread(const char* operation) const;
  std::shared_ptr<const TExceptionHandler> ExceptionHandler() const;
  std::shared_ptr<Window> FindWindow(HWND window) const;
  // Calls the window procedure, reporting what it throws.
  void Dispatch(const std::shared_ptr<Window>& window, TMessage& message);
  // One posted message, else one timer due at now; false when there is none.
  bool DispatchOne(std::uint64_t now);
  // Runs the idle handlers once; false when one asked to be called again.
  bool RunIdle();
  // Answers true when Terminate was requested (and clears the request).
  bool TakeTerminate();
  bool RunUntil(const std::chrono::steady_clock::time_point* deadline);

  Clock* clock_;
  std::thread::id mainThread_;

  mutable std::mutex mutex_;  // guards windows_, queue_, terminate_, wake_
  std::condition_variable wakeup_;
  std::unordered_map<HWND, std::shared_ptr<Window>> windows_;
  std::deque<Posted> queue_;
  bool terminate_ = false;
  bool wake_ = false;

  // Main thread only.
  std::map<std::pair<HWND, WPARAM>, Timer> timers_;
  std::uint64_t timerSeq_ = 0;
  std::vector<std::shared_ptr<IdleEntry>> idle_;
  TIdleHandlerId nextIdleId_ = 1;
  std::shared_ptr<const TExceptionHandler> exceptionHandler_;
};

// ---- the process's loop ---------------------------------------------------------

// The loop, or nullptr when none exists. Main thread (use PostMessage from
// other threads).
TMainLoop* MainLoop();
// True on the thread that created the current loop.
bool IsMainThread();

// The operations of the current loop. Without a loop: AllocateHWnd and
// SetTimer raise EInvalidOperation, PostMessage answers false, SendMessage 0,
// and DeallocateHWnd and KillTimer do nothing.
HWND AllocateHWnd(TWndMethod proc);
void DeallocateHWnd(HWND window);
bool PostMessage(HWND window, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
bool SetTimer(HWND window, WPARAM id, UINT intervalMs);
bool KillTimer(HWND window, WPARAM id);

// Reports an exception to the current loop's handler (standard error
// without a loop); EAbort is silent.
void HandleException(const std::exception& e);

// The 32-bit millisecond tick count of the current loop's clock (of the
// steady clock without a loop); it wraps after about 49.7 days.
std::uint32_t GetTickCount32();

}  // namespace qor
