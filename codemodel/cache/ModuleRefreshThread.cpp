/*
 * Parses queued cache entries on one background thread while the cache lock is held only for short
 * steps. A round claims an entry under the lock by setting msParsing, parses its shared text with
 * the lock released, then retakes the lock and stores the result only if the claim still stands.
 * The terminated flag cuts both the parse and the waits short, and has to be set before anything
 * is woken. Busy compares the cache's wake counter with the value the last empty round began with.
 */
#include "codemodel/cache/ModuleRefreshThread.h"

#include <chrono>
#include <utility>

#include "codemodel/cache/ModuleCache.h"
#include "foundation/core/QoExceptions.h"

namespace qor {

// ---- TAutoResetEvent ---------------------------------------------------------------------

void TAutoResetEvent::SetEvent() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
  }
  signal_.notify_one();
}

void TAutoResetEvent::ResetEvent() {
  std::lock_guard<std::mutex> lock(mutex_);
  set_ = false;
}

bool TAutoResetEvent::WaitFor(std::uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate covers a SetEvent that came before the wait as well as spurious wakeups.
  // Clearing set_ under the same lock hold lets one signal end only one wait.
  if (!signal_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return set_; })) return false;
  set_ = false;
  return true;
}

bool TAutoResetEvent::IsSet() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return set_;
}

// ---- TModuleRefreshThread -----------------------------------------------------------------

namespace {

// Set by Execute alone, so a caller that drives RunRound by hand still gets nullptr from
// OfCallingThread.
thread_local TModuleRefreshThread* t_worker = nullptr;

}  // namespace

TModuleRefreshThread* TModuleRefreshThread::OfCallingThread() { return t_worker; }

TModuleRefreshThread::TModuleRefreshThread(TModuleCache& cache, bool start) : cache_(cache) {
  if (!start) return;
  // Taken before the probe is registered, so that signals older than this worker do not count as
  // due work.
  handledSignals_.store(cache_.WakeSignals(), std::memory_order_release);
  probe_ = RegisterBackgroundWork([this] { return Busy(); });
  try {
    thread_ = std::thread([this] { Execute(); });
  } catch (...) {
    // The destructor does not run when a constructor throws, so the probe, which captures this,
    // has to be removed here.
    UnregisterBackgroundWork(std::exchange(probe_, 0));
    throw;
  }
}

bool TModuleRefreshThread::Busy() {
  if (Terminated()) return false;
  // With 4 handled and the counter at 5, work is due until a round that began at 5 takes nothing.
  if (cache_.WakeSignals() != handledSignals_.load(std::memory_order_acquire)) return true;
  return cache_.BackgroundWorkDue();
}

TModuleRefreshThread::~TModuleRefreshThread() { Stop(); }

void TModuleRefreshThread::Terminate() {
  // The flag goes first: a waiter woken by the next two calls must find it set, or it would go
  // back to waiting.
  terminated_.store(true, std::memory_order_release);
  cache_.WakeThread();
  cache_.WakeLockWaiters();
}

void TModuleRefreshThread::Stop() {
  Terminate();
  // On the worker's own thread both steps are skipped, since a thread cannot join itself. The
  // exchange to 0 makes a second Stop harmless.
  if (probe_ != 0 && !IsCurrentThread()) UnregisterBackgroundWork(std::exchange(probe_, 0));
  if (thread_.joinable() && !IsCurrentThread()) thread_.join();
}

void TModuleRefreshThread::Execute() {
  t_worker = this;
  while (!Terminated()) {
    try {
      RunRound(true);
    } catch (...) {
      // The loop goes on with the next round.
      current_.reset();
      explorer_.reset();
    }
  }
}

TModuleRefreshThread::TRound TModuleRefreshThread::RunRound(bool wait) {
  TRound round;
  // Signals from here on are seen by this round's walk or by a later one.
  const std::uint64_t signals = cache_.WakeSignals();
  current_.reset();
  sourceCopy_.reset();
  explorer_.reset();
  {
    TModuleCacheLock guard(cache_);
    if (Terminated()) return round;
    TModuleInfoList& list = cache_.GetList();
    for (int i = 0; i < list.Count(); ++i) {
      TModuleInfo& info = *list.Get(i);
      const TModuleState state = info.State();
      if (state == msStale) {
        (info.Locked() ? round.LockedStale : round.UnlockedStale) = true;
      } else if (state == msQueued) {
        current_ = list.Ptr(i);
        sourceCopy_ = info.sourceText_;
        info.SetState(msParsing);
        round.Took = true;
        round.Id = info.Id();
        // One entry per round, so the stale flags cover only entries ahead of the taken one.
        break;
      }
    }
    if (!round.Took && round.UnlockedStale && !cache_.Loading() && cache_.Handle() != 0) {
      round.PostedLoadStale = PostMessage(cache_.Handle(), MC_LOADSTALE, 0, 1);
    }
  }
  if (round.Took) {
    round.Stored = ParseCurrent();
  } else {
    round.WaitMs = round.LockedStale ? kRefreshLockedStaleWaitMs : kRefreshIdleWaitMs;
    // What the walk found was queued; a stale load it asked for is a posted
    // message until the main thread has handled it.
    handledSignals_.store(signals, std::memory_order_release);
    if (wait) cache_.WakeEvent().WaitFor(round.WaitMs);
  }
  return round;
}

bool TModuleRefreshThread::ParseCurrent() {
  try {
    explorer_ = cache_.CreateExplorer(*current_);
  } catch (const std::exception&) {
    explorer_.reset();
  }
  if (explorer_) {
    explorer_->OnProgress = [this](int, bool& cancel) {
      if (Terminated()) cancel = true;
    };
  }
  // Freed (when not stored) after the lock has been left.
  TModuleCache::TParseResult result =
      TModuleCache::RunExplorer(explorer_.get(), sourceCopy_ ? StringView(*sourceCopy_) : StringView(), false);
  const std::shared_ptr<TModuleInfo> info = std::move(current_);
  bool stored = false;
  // Kept when the thread is stopped before it gets the lock.
  abandoned_ = info;
  {
    TModuleCacheLock guard(cache_);
    if (!Terminated()) {
      if (info->State() == msParsing) {
        if (info->UnsupportedEncoding())
          result.Errors->AddMessage(kUnsupportedTextEncoding, 0, 0, TMessageSeverity::Error);
        info->SetPendingModel(std::move(result.Model));
        info->PendingErrors().Assign(*result.Errors);
        info->PendingHints().Assign(*result.Hints);
        info->SetState(msResultPending);
        if (cache_.Handle() != 0) PostMessage(cache_.Handle(), MC_RESULTSPENDING, 0, info->Id());
        stored = true;
      } else {
        // Changed, reloaded, parsed or deleted meanwhile: parsed again from
        // its new text, when it is still wanted.
        info->SetPendingModel(nullptr);
        info->PendingErrors().ClearMessages();
        info->PendingHints().ClearMessages();
      }
    } else if (info->State() == msParsing) {
      // Shut down mid-parse: the entry keeps its text for a later parse.
      info->SetState(msQueued);
    }
    // Not reached when taking the lock raises because of a stop; abandoned_ then still names the
    // entry for RequeueAbandoned.
    abandoned_.reset();
  }
  sourceCopy_.reset();
  explorer_.reset();
  return stored;
}

void TModuleRefreshThread::RequeueAbandoned() {
  const std::shared_ptr<TModuleInfo> info = std::move(abandoned_);
  // An entry that has left msParsing in the meantime keeps its newer state.
  if (info && info->State() == msParsing) info->SetState(msQueued);
}

}  // namespace qor
