#include "foundation/core/Timers.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace qor {

namespace {

std::atomic<bool> g_shuttingDown{false};
// Freed by FinalizeTimers only (no static destructor at exit).
TTimerPool* g_pool = nullptr;

constexpr WPARAM kPoolTimerId = 1;

}  // namespace

std::uint32_t GetTicks() { return GetTickCount32(); }

std::uint32_t TickDiff(std::uint32_t from, std::uint32_t to) {
  // Unsigned arithmetic is modulo 2^32: a wrapped count gives to + 2^32 - from.
  return to - from;
}

bool TimersShuttingDown() { return g_shuttingDown.load(std::memory_order_acquire); }

// ---- TPoolTimer ---------------------------------------------------------------

TPoolTimer::TPoolTimer(int id, std::uint32_t interval, TPoolTimerEvent onTimer, const void* owner)
    : id_(id), interval_(interval), onTimer_(std::move(onTimer)), owner_(owner) {}

bool TPoolTimer::IsDue() const { return running_ && TickDiff(startTick_, GetTicks()) > interval_; }

void TPoolTimer::Start() {
  if (finished_) return;
  startTick_ = GetTicks();
  running_ = true;
}

void TPoolTimer::StartIfStopped() {
  if (!running_) Start();
}

void TPoolTimer::Fire() {
  if (TimersShuttingDown() || !onTimer_) return;
  onTimer_(this, id_);
}

void TPoolTimer::Tick() {}

void TIntervalPoolTimer::Tick() {
  if (!IsDue()) return;
  Start();  // the next period counts from now
  Fire();
}

void TOneShotPoolTimer::Tick() {
  if (!IsDue()) return;
  Stop();
  try {
    Fire();
  } catch (...) {
    Finish();
    throw;
  }
  Finish();
}

// ---- TPoolTimerCollection -------------------------------------------------------

TPoolTimerCollection::TPoolTimerCollection() {
  SetOwnsItems(true);
  SetSortable(true);
  SetSorted(true);
  SetDuplicates(cdRaise);
}

int TPoolTimerCollection::Compare(TCollectionKey key1, TCollectionKey key2) const {
  const int a = *static_cast<const int*>(key1);
  const int b = *static_cast<const int*>(key2);
  return a < b ? -1 : (a > b ? 1 : 0);
}

TCollectionKey TPoolTimerCollection::KeyOf(const TObject* item) const {
  return &static_cast<const TPoolTimer*>(item)->id_;
}

TPoolTimer* TPoolTimerCollection::Find(int id) const {
  int index = 0;
  return Search(&id, index) ? Timer(index) : nullptr;
}

// ---- TTimerPool ---------------------------------------------------------------

TTimerPool::TTimerPool() : self_(std::make_shared<TTimerPool*>(this)) {}

TTimerPool::~TTimerPool() {
  *self_ = nullptr;
  StopAll();
  timers_.Clear();
  if (window_ != 0) {
    try {
      DeallocateHWnd(window_);
    } catch (...) {
      // Freed outside the main thread: the window stays with the loop until
      // it goes, and its procedure finds no pool.
    }
  }
}

void TTimerPool::EnsureWindowTimer() {
  TMainLoop* loop = MainLoop();
  // A window of an earlier loop is gone with that loop.
  if (window_ != 0 && loop && loop->IsWindow(window_)) return;
  window_ = AllocateHWnd([self = self_](TMessage& message) {
    if (message.Msg == WM_TIMER && *self) (*self)->TimerTick();
  });
  SetTimer(window_, kPoolTimerId, interval_);
}

int TTimerPool::NewTimerId() {
  const int count = timers_.GetCount();
  if (count == 0) {
    lastId_ = 9999;
  } else {
    // The collection is sorted by id: the first is the smallest.
    const int lowest = std::min(32000, timers_.Timer(0)->Id());
    const int highest = std::max(0, timers_.Timer(count - 1)->Id());
    lastId_ = lowest > 0 ? lowest - 1 : highest + 1;
  }
  return lastId_;
}

int TTimerPool::AddTimer(std::unique_ptr<TPoolTimer> timer) {
  TPoolTimer* raw = timer.get();
  timers_.Add(raw);
  timer.release();  // the collection owns it now
  raw->Start();
  return raw->Id();
}

int TTimerPool::AddIntervalTimer(std::uint32_t interval, TPoolTimerEvent handler, const void* owner) {
  EnsureWindowTimer();
  return AddTimer(std::make_unique<TIntervalPoolTimer>(NewTimerId(), interval, std::move(handler), owner));
}

int TTimerPool::AddOneShotTimer(std::uint32_t interval, TPoolTimerEvent handler, const void* owner) {
  EnsureWindowTimer();
  return AddTimer(std::make_unique<TOneShotPoolTimer>(NewTimerId(), interval, std::move(handler), owner));
}

void TTimerPool::RemoveTimer(const void* owner, int id) {
  TPoolTimer* timer = timers_.Find(id);
  if (timer && timer->Owner() == owner) {
    timer->Stop();
    timer->Finish();
  }
}

void TTimerPool::StopAll() {
  for (int i = 0; i < timers_.GetCount(); ++i) {
    timers_.Timer(i)->Stop();
    timers_.Timer(i)->Finish();
  }
}

void TTimerPool::TimerTick() {
  // Only the outermost walk deletes finished timers, so a timer whose Tick
  // is still on the stack (an event that runs a nested tick) stays alive;
  // and a pool released during the walk is freed when the walk has ended.
  struct Depth {
    TTimerPool* pool;
    explicit Depth(TTimerPool* p) : pool(p) { ++pool->tickDepth_; }
    ~Depth() {
      if (--pool->tickDepth_ == 0 && pool->freeAfterTick_) delete pool;
    }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
  } depth(this);

  const bool outermost = tickDepth_ == 1;
  int i = timers_.GetCount() - 1;
  while (i >= 0 && !freeAfterTick_) {
    TPoolTimer* timer = timers_.Timer(i);
    if (timer->Finished()) {
      if (outermost) timers_.Delete(i);
    } else {
      timer->Tick();
    }
    --i;
    // The step may have shortened the collection: go on from its new end.
    if (i >= timers_.GetCount()) i = timers_.GetCount() - 1;
  }
}

TTimerPool* TimerPool() { return g_pool; }

void InitializeTimers() {
  if (g_pool) return;
  g_shuttingDown.store(false, std::memory_order_release);
  g_pool = new TTimerPool();
}

void FinalizeTimers() {
  g_shuttingDown.store(true, std::memory_order_release);
  TTimerPool* pool = std::exchange(g_pool, nullptr);
  if (!pool) return;
  if (pool->tickDepth_ > 0) {
    // Called from a timer event: the walk stops and frees the pool.
    pool->StopAll();
    pool->freeAfterTick_ = true;
    return;
  }
  delete pool;
}

// ---- components -------------------------------------------------------------------

TTimerPoolComponent::TTimerPoolComponent(TComponent* owner) : TComponent(owner) {}

TTimerPoolComponent::~TTimerPoolComponent() {
  if (poolTimerId_ != -1) {
    if (TTimerPool* pool = TimerPool()) pool->RemoveTimer(this, poolTimerId_);
  }
}

void TTimerPoolComponent::SetEnabled(bool value) {
  enabled_ = value;
  UpdateTimer();
}

void TTimerPoolComponent::SetInterval(std::uint32_t value) {
  interval_ = value;
  UpdateTimer();
}

void TTimerPoolComponent::UpdateTimer() {
  TTimerPool* pool = TimerPool();
  const void* self = this;
  if (poolTimerId_ != -1) {
    if (pool) pool->RemoveTimer(self, poolTimerId_);
    poolTimerId_ = -1;
  }
  if (enabled_ && pool) {
    poolTimerId_ = AddPoolTimer(
        *pool, interval_, [this](TObject* sender, int id) { PoolTimerEvent(sender, id); }, self);
  }
}

void TTimerPoolComponent::PoolTimerEvent(TObject* /*sender*/, int id) {
  if (id != poolTimerId_) throw Exception(kTimerPoolHandlesDoNotMatch);
  if (TimersShuttingDown() || !OnTimer) return;
  // A copy: the handler may free this component.
  TNotifyEvent handler = OnTimer;
  handler(this);
}

int TIntervalTimer::AddPoolTimer(TTimerPool& pool, std::uint32_t interval, TPoolTimerEvent handler, const void* owner) {
  return pool.AddIntervalTimer(interval, std::move(handler), owner);
}

int TOneShotTimer::AddPoolTimer(TTimerPool& pool, std::uint32_t interval, TPoolTimerEvent handler, const void* owner) {
  return pool.AddOneShotTimer(interval, std::move(handler), owner);
}

void TOneShotTimer::SetEnabled(bool value) {
  if (!value) {
    TTimerPoolComponent::SetEnabled(false);
  } else if (!Enabled() || retriggerable_) {
    TTimerPoolComponent::SetEnabled(true);
  }
}

}  // namespace qor
