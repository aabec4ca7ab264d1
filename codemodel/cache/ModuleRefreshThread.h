// The module cache's background parser: one thread that keeps the cached
// models current without blocking the main thread.
//
// The thread and the main thread meet through the cache's re-entrant lock,
// its auto-reset wake event and the messages it posts to the cache's hidden
// window (ModuleCache.h). One round of the loop:
//
//   1. under the lock, walk the entries from index 0: stale entries are
//      noted (locked and unlocked ones apart); the first queued entry is
//      taken (the thread keeps a reference to it and to its text, which is
//      never changed but only replaced, and sets it to msParsing);
//   2. when nothing was taken, an unlocked stale entry was seen and the
//      cache is not loading, MC_LOADSTALE asks the main thread to load a
//      batch of stale sources;
//   3. outside the lock, the cache creates the parser and it parses the
//      text; the parser polls a cancel callback at every declaration step,
//      which reports the thread's terminated flag. Nothing taken: the
//      thread waits on the wake event, 2000 ms when a locked stale entry
//      was seen, else 5000 ms;
//   4. under the lock again, a result is stored in the entry's pending slots
//      (msResultPending, then MC_RESULTSPENDING) only when the entry is
//      still in msParsing; otherwise it was changed, reloaded, parsed
//      synchronously or deleted meanwhile, and the result is discarded.
//
// The thread touches no window but by posting to the cache window, calls no
// observer and reads no source: loading happens on the main thread. Any
// exception of a round is swallowed and the loop goes on; a parse that
// raises yields the part of the model that was built, with the exception's
// message among its errors, so an entry never stays in msParsing for good.
//
// The cache owns the thread object and stops it in Shutdown (terminate,
// signal, join); a parse in progress ends at its next declaration step and
// its result is discarded (the entry goes back to msQueued). Whoever stops
// the thread may hold the cache lock for the whole wait: once told to stop,
// the thread gives up waiting for that lock (the cache's Lock raises
// ERefreshThreadStopped on it), and an entry it could not put back in the
// queue for that reason is put back by the stopper after the join
// (RequeueAbandoned). RunRound runs one round on the calling thread, which
// lets tests walk the loop by hand on a worker that was created without a
// thread.
//
// While the thread runs it reports its due work to the process's background
// work registry (platform/os/BackgroundWork.h), so that the simulated IDE's
// scripted steps can wait for the results of parses they caused.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/os/BackgroundWork.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TModuleCache;
class TModuleInfo;
class TModuleExplorer;

// An auto-reset event: SetEvent lets exactly one wait end (or the next one,
// when nobody waits yet). Any thread.
class TAutoResetEvent {
 public:
  TAutoResetEvent() = default;
  TAutoResetEvent(const TAutoResetEvent&) = delete;
  TAutoResetEvent& operator=(const TAutoResetEvent&) = delete;

  void SetEvent();
  void ResetEvent();
  // Waits until the event is set or timeoutMs of real time have passed;
  // true when it was set (which resets it).
  bool WaitFor(std::uint32_t timeoutMs);
  bool IsSet() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable signal_;
  bool set_ = false;
};

// Raised by the cache's Lock on the refresh thread when the thread has been
// told to stop while it waited for the lock.
QOR_DECLARE_EXCEPTION(ERefreshThreadStopped, Exception);

// How long an idle round waits on the wake event.
inline constexpr std::uint32_t kRefreshIdleWaitMs = 5000;
inline constexpr std::uint32_t kRefreshLockedStaleWaitMs = 2000;

class TModuleRefreshThread {
 public:
  // What one round did.
  struct TRound {
    bool Took = false;             // an entry was taken and parsed
    int Id = 0;                    // the taken entry's Id
    bool LockedStale = false;      // a locked stale entry was seen
    bool UnlockedStale = false;    // an unlocked stale entry was seen
    bool PostedLoadStale = false;  // MC_LOADSTALE was posted
    bool Stored = false;           // the result went to the pending slots
    std::uint32_t WaitMs = 0;      // the wait chosen when nothing was taken
  };

  // Works on cache (its list, lock, wake event and window). start: the loop
  // runs at once on a new thread; otherwise only RunRound runs rounds.
  TModuleRefreshThread(TModuleCache& cache, bool start);
  // Stop.
  ~TModuleRefreshThread();
  TModuleRefreshThread(const TModuleRefreshThread&) = delete;
  TModuleRefreshThread& operator=(const TModuleRefreshThread&) = delete;

  // One round of the loop on the calling thread; wait false skips the wait
  // of a round that took nothing (WaitMs still tells how long it would be).
  // A terminated worker does nothing.
  TRound RunRound(bool wait);

  // Sets the terminated flag and signals the wake event (any thread).
  void Terminate();
  // Terminate, then waits until the thread has ended (nothing more when it
  // was never started or has been joined). Not from the thread itself.
  void Stop();
  bool Terminated() const { return terminated_.load(std::memory_order_acquire); }
  // Started and not yet joined.
  bool Running() const { return thread_.joinable(); }
  // Whether the calling thread is this worker's thread.
  bool IsCurrentThread() const { return thread_.get_id() == std::this_thread::get_id(); }
  // The worker whose loop runs on the calling thread; nullptr on any other.
  static TModuleRefreshThread* OfCallingThread();
  TModuleCache& Cache() const { return cache_; }
  // After the thread has ended, under the cache lock: an entry the thread
  // left in msParsing because it was stopped while it waited for the lock
  // goes back to msQueued (its text kept), as after any cancelled parse.
  void RequeueAbandoned();

 private:
  void Execute();
  // The background work probe: work is due while a wake signal has not been
  // followed by a round that took nothing, or while the cache has entries
  // that wait for the thread or for their results to be swapped in.
  bool Busy();
  // Parses the taken entry outside the lock, then stores or discards the
  // result under it. Answers whether it was stored.
  [[nodiscard]] bool ParseCurrent();

  TModuleCache& cache_;
  std::atomic<bool> terminated_{false};
  std::thread thread_;
  // The cache's wake signals that a round which took nothing had seen when
  // it began.
  std::atomic<std::uint64_t> handledSignals_{0};
  TBackgroundWorkId probe_ = 0;

  // Used by the round that runs (one at a time).
  std::shared_ptr<TModuleInfo> current_;
  // The taken entry's text (shared with the entry, never changed).
  std::shared_ptr<const String> sourceCopy_;
  std::unique_ptr<TModuleExplorer> explorer_;
  // The entry being parsed until its result has been dealt with under the
  // lock (read after the join).
  std::shared_ptr<TModuleInfo> abandoned_;
};

}  // namespace qor
