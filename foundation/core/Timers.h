// Pooled timers: many delays on one 100 ms window timer of the main loop.
//
// TTimerPool holds every running TPoolTimer of the add-in and checks them on
// each tick of a single window timer (Interval 100 ms) that it creates on the
// main loop when its first timer is added. A timer fires on the first tick at
// which more than its Interval has passed since it started, so the
// resolution is one pool tick. Ids count down from 9999 and may be reused
// once their timer is gone.
//
// TIntervalTimer and TOneShotTimer are components that put a pool timer
// behind the usual Enabled / Interval / OnTimer interface.
//
// The global pool is created by InitializeTimers and freed by
// FinalizeTimers, which first sets the process-wide shutting-down flag: from
// then on no timer event is delivered. A pool freed while it is ticking
// (FinalizeTimers from inside a timer event) stops its walk and goes away
// when the tick returns. A component freed inside its own OnTimer is safe,
// and its pool timer never fires again. An event that runs the main loop
// again (a nested tick) is safe too: only the outermost walk deletes
// finished timers.
//
// An exception from an event leaves TimerTick (the rest of the walk waits
// for the next tick) and reaches the main loop's exception handler; a
// one-shot is finished all the same.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/core/Collections.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/Component.h"
#include "platform/rtl/text/String.h"

namespace qor {

inline constexpr const Char* kTimerPoolHandlesDoNotMatch = u"Timer pool handles do not match";

// The system's millisecond tick count (32 bits, wrapping).
std::uint32_t GetTicks();
// to - from, both read as unsigned 32-bit numbers; when to is below from the
// count has wrapped and the answer is to + 2^32 - from.
std::uint32_t TickDiff(std::uint32_t from, std::uint32_t to);

// True from FinalizeTimers until the next InitializeTimers.
bool TimersShuttingDown();

using TPoolTimerEvent = std::function<void(TObject* sender, int id)>;

// One timer of the pool.
class TPoolTimer : public TObject {
 public:
  TPoolTimer(int id, std::uint32_t interval, TPoolTimerEvent onTimer, const void* owner);

  int Id() const { return id_; }
  std::uint32_t Interval() const { return interval_; }
  // The object the event is bound to (RemoveTimer checks it).
  const void* Owner() const { return owner_; }
  bool Running() const { return running_; }
  bool Finished() const { return finished_; }
  std::uint32_t StartTick() const { return startTick_; }

  // Running and more than Interval ms since StartTick.
  bool IsDue() const;
  // Unless finished: StartTick := now, Running := true.
  void Start();
  void StartIfStopped();
  void Stop() { running_ = false; }
  // The pool removes and frees a finished timer at its next tick.
  void Finish() { finished_ = true; }
  // Unless shutting down, the event (self, Id) when assigned.
  void Fire();
  // What a pool tick does with the timer; the base does nothing.
  virtual void Tick();

 private:
  friend class TPoolTimerCollection;

  int id_;
  std::uint32_t interval_;
  TPoolTimerEvent onTimer_;
  const void* owner_;
  bool running_ = false;
  std::uint32_t startTick_ = 0;
  bool finished_ = false;
};

// Fires every Interval; the next period counts from the firing.
class TIntervalPoolTimer : public TPoolTimer {
 public:
  using TPoolTimer::TPoolTimer;
  void Tick() override;
};

// Fires once, then finishes (also when the event raised).
class TOneShotPoolTimer : public TPoolTimer {
 public:
  using TPoolTimer::TPoolTimer;
  void Tick() override;
};

// The pool's timers, owned, sorted by Id (binary search).
class TPoolTimerCollection : public TCollection {
  QOR_PERSISTENT_CLASS(TPoolTimerCollection)

 public:
  TPoolTimerCollection();
  int Compare(TCollectionKey key1, TCollectionKey key2) const override;
  TCollectionKey KeyOf(const TObject* item) const override;

  TPoolTimer* Timer(int index) const { return static_cast<TPoolTimer*>(GetItem(index)); }
  // The timer with the id, or nullptr.
  TPoolTimer* Find(int id) const;
};

class TTimerPool {
 public:
  TTimerPool();
  // Stops and finishes every timer, then frees them and the window timer.
  ~TTimerPool();
  TTimerPool(const TTimerPool&) = delete;
  TTimerPool& operator=(const TTimerPool&) = delete;

  // Registers a started timer whose event is handler, bound to owner, and
  // answers its id. The window timer is created with the first timer (this
  // raises EInvalidOperation when there is no main loop).
  int AddIntervalTimer(std::uint32_t interval, TPoolTimerEvent handler, const void* owner);
  int AddOneShotTimer(std::uint32_t interval, TPoolTimerEvent handler, const void* owner);
  // 9999 for an empty pool; else one below the smallest id while that is
  // above 0, else one above the largest. Also kept in LastId.
  int NewTimerId();
  // Stops and finishes the timer with the id when its event is bound to
  // owner; nothing otherwise.
  void RemoveTimer(const void* owner, int id);
  void StopAll();
  // The window timer's event: walks the timers from the last to the first,
  // deleting finished ones and ticking the others.
  void TimerTick();

  int LastId() const { return lastId_; }
  std::uint32_t Interval() const { return interval_; }
  const TPoolTimerCollection& Timers() const { return timers_; }
  // The hidden window that carries the window timer; 0 before the first
  // timer was added.
  HWND Window() const { return window_; }

 private:
  friend void FinalizeTimers();

  int AddTimer(std::unique_ptr<TPoolTimer> timer);
  void EnsureWindowTimer();

  int lastId_ = 0;
  TPoolTimerCollection timers_;
  std::uint32_t interval_ = 100;
  HWND window_ = 0;
  // What the window procedure calls through; cleared by the destructor, so
  // a window that outlives the pool never reaches it.
  std::shared_ptr<TTimerPool*> self_;
  int tickDepth_ = 0;
  // Set when the pool was released while ticking: the outermost tick frees
  // it.
  bool freeAfterTick_ = false;
};

// The global pool; nullptr before InitializeTimers and after FinalizeTimers.
TTimerPool* TimerPool();
// Creates the global pool (clearing the shutting-down flag); a second call
// while it exists does nothing.
void InitializeTimers();
// Sets the shutting-down flag, then frees the global pool.
void FinalizeTimers();

// ---- components -----------------------------------------------------------------

// A component with Enabled / Interval / OnTimer over one pool timer.
class TTimerPoolComponent : public TComponent {
  QOR_PERSISTENT_CLASS(TTimerPoolComponent)

 public:
  // Enabled false, Interval 1000, no pool timer.
  explicit TTimerPoolComponent(TComponent* owner);
  // Removes the pool timer when there is one and the pool exists.
  ~TTimerPoolComponent() override;

  bool Enabled() const { return enabled_; }
  // Enabled := value, then UpdateTimer (also when the value did not change,
  // which restarts a running timer).
  virtual void SetEnabled(bool value);
  std::uint32_t Interval() const { return interval_; }
  // Interval := value, then UpdateTimer.
  void SetInterval(std::uint32_t value);
  // -1 when no pool timer is registered.
  int PoolTimerId() const { return poolTimerId_; }

  TNotifyEvent OnTimer;

 protected:
  // Raises Exception "Timer pool handles do not match" when id is not
  // PoolTimerId; else OnTimer(self) unless shutting down.
  virtual void PoolTimerEvent(TObject* sender, int id);
  // Removes the registered pool timer; when Enabled, registers a new one
  // (through AddPoolTimer) and keeps its id.
  virtual void UpdateTimer();
  // Registers the kind of pool timer the component stands for, bound to
  // owner, and answers its id.
  virtual int AddPoolTimer(TTimerPool& pool, std::uint32_t interval, TPoolTimerEvent handler, const void* owner) = 0;

 private:
  bool enabled_ = false;
  int poolTimerId_ = -1;
  std::uint32_t interval_ = 1000;
};

class TIntervalTimer : public TTimerPoolComponent {
  QOR_PERSISTENT_CLASS(TIntervalTimer)

 public:
  using TTimerPoolComponent::TTimerPoolComponent;

 protected:
  int AddPoolTimer(TTimerPool& pool, std::uint32_t interval, TPoolTimerEvent handler, const void* owner) override;
};

// Fires once per Enabled := true. Retriggerable (the default) restarts the
// full interval on every Enabled := true; a non-retriggerable one ignores
// Enabled := true while Enabled is set (also after it has fired), until
// Enabled has been set false.
class TOneShotTimer : public TTimerPoolComponent {
  QOR_PERSISTENT_CLASS(TOneShotTimer)

 public:
  using TTimerPoolComponent::TTimerPoolComponent;

  bool Retriggerable() const { return retriggerable_; }
  void SetRetriggerable(bool value) { retriggerable_ = value; }
  void SetEnabled(bool value) override;

 protected:
  int AddPoolTimer(TTimerPool& pool, std::uint32_t interval, TPoolTimerEvent handler, const void* owner) override;

 private:
  bool retriggerable_ = true;
};

}  // namespace qor
