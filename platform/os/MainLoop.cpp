#include "platform/os/MainLoop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace qor {

namespace {

// The current loop. Written on the main thread under LoopMutex(); other
// threads read it under the same lock so that the loop cannot go away while
// they post to it. Main-thread code reads it without the lock.
std::mutex& LoopMutex() {
  static std::mutex m;
  return m;
}

std::atomic<TMainLoop*>& CurrentLoop() {
  static std::atomic<TMainLoop*> loop{nullptr};
  return loop;
}

// Handles are unique in the process, so a stale handle never names a later
// window (also not one of a later loop).
std::atomic<HWND>& NextHandle() {
  static std::atomic<HWND> next{0x100};
  return next;
}

constexpr UINT kMinTimerInterval = 10;

void WriteToStdErr(const std::exception& e) {
  std::string text;
  if (auto* qe = dynamic_cast<const Exception*>(&e)) {
    text = std::string(qe->ClassName()) + ": " + qe->what();
  } else {
    text = e.what();
  }
  text += '\n';
  std::fputs(text.c_str(), stderr);
}

bool IsAbort(const std::exception& e) { return dynamic_cast<const EAbort*>(&e) != nullptr; }

}  // namespace

// ---- clocks -------------------------------------------------------------------

std::uint64_t SteadyClock::NowMs() const {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

SteadyClock& SteadyClock::Instance() {
  // Never destroyed, so that tick counts stay available during exit.
  static SteadyClock* clock = new SteadyClock();
  return *clock;
}

// ---- construction --------------------------------------------------------------

TMainLoop::TMainLoop(Clock* clock)
    : clock_(clock ? clock : &SteadyClock::Instance()), mainThread_(std::this_thread::get_id()) {
  std::lock_guard<std::mutex> lock(LoopMutex());
  if (CurrentLoop().load() != nullptr) throw EInvalidOperation(u"A main loop exists already");
  CurrentLoop().store(this);
}

TMainLoop::~TMainLoop() {
  {
    std::lock_guard<std::mutex> lock(LoopMutex());
    if (CurrentLoop().load() == this) CurrentLoop().store(nullptr);
  }
  // Nobody can post any more; what is left is released here, outside the
  // loop's lock (a window procedure's captures may do anything when freed).
  std::unordered_map<HWND, std::shared_ptr<Window>> windows;
  std::deque<Posted> queue;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    windows.swap(windows_);
    queue.swap(queue_);
  }
  timers_.clear();
  idle_.clear();
}

void TMainLoop::CheckMainThread(const char* operation) const {
  if (!IsMainThread()) throw EInvalidOperation(S(operation) + u" called outside the main thread");
}

// ---- windows ------------------------------------------------------------------

HWND TMainLoop::AllocateHWnd(TWndMethod proc) {
  CheckMainThread("AllocateHWnd");
  auto window = std::make_shared<Window>();
  window->proc = std::move(proc);
  const HWND handle = NextHandle().fetch_add(1);
  std::lock_guard<std::mutex> lock(mutex_);
  windows_.emplace(handle, std::move(window));
  return handle;
}

void TMainLoop::DeallocateHWnd(HWND window) {
  CheckMainThread("DeallocateHWnd");
  std::shared_ptr<Window> gone;  // released after the lock
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    gone = std::move(it->second);
    windows_.erase(it);
    std::erase_if(queue_, [window](const Posted& p) { return p.window == window; });
  }
  std::erase_if(timers_, [window](const auto& entry) { return entry.first.first == window; });
}

bool TMainLoop::IsWindow(HWND window) const { return FindWindow(window) != nullptr; }

std::shared_ptr<TMainLoop::Window> TMainLoop::FindWindow(HWND window) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : it->second;
}

bool TMainLoop::PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (windows_.find(window) == windows_.end()) return false;
    queue_.push_back(Posted{window, msg, wParam, lParam});
  }
  wakeup_.notify_one();
  return true;
}

bool TMainLoop::HasPostedMessages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !queue_.empty();
}

LRESULT TMainLoop::SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  CheckMainThread("SendMessage");
  auto target = FindWindow(window);
  if (!target) return 0;
  TMessage message{msg, wParam, lParam, 0};
  Dispatch(target, message);
  return message.Result;
}

void TMainLoop::Dispatch(const std::shared_ptr<Window>& window, TMessage& message) {
  // The shared pointer keeps the procedure alive when it deallocates its own
  // window.
  try {
    if (window->proc) window->proc(message);
  } catch (const std::exception& e) {
    message.Result = 0;
    HandleException(e);
  } catch (...) {
    message.Result = 0;
    HandleException(Exception(u"Unknown exception"));
  }
}

// ---- timers -------------------------------------------------------------------

bool TMainLoop::SetTimer(HWND window, WPARAM id, UINT intervalMs) {
  CheckMainThread("SetTimer");
  if (!IsWindow(window)) return false;
  const UINT interval = std::max(intervalMs, kMinTimerInterval);
  timers_[{window, id}] = Timer{interval, clock_->NowMs() + interval, ++timerSeq_};
  return true;
}

bool TMainLoop::KillTimer(HWND window, WPARAM id) {
  CheckMainThread("KillTimer");
  return timers_.erase({window, id}) > 0;
}

// ---- idle ---------------------------------------------------------------------

TIdleHandlerId TMainLoop::AddIdleHandler(TIdleHandler handler) {
  CheckMainThread("AddIdleHandler");
  auto entry = std::make_shared<IdleEntry>();
  entry->id = nextIdleId_++;
  entry->handler = std::move(handler);
  idle_.push_back(entry);
  return entry->id;
}

void TMainLoop::RemoveIdleHandler(TIdleHandlerId id) {
  CheckMainThread("RemoveIdleHandler");
  for (auto it = idle_.begin(); it != idle_.end(); ++it) {
    if ((*it)->id == id) {
      (*it)->removed = true;
      idle_.erase(it);
      return;
    }
  }
}

std::vector<String> TMainLoop::DropCallbacks(const std::function<bool(const std::type_info& type)>& fromLibrary) {
  CheckMainThread("DropCallbacks");
  std::vector<String> dropped;
  std::vector<HWND> windows;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [handle, window] : windows_) {
      if (window->proc && fromLibrary(window->proc.target_type())) windows.push_back(handle);
    }
  }
  std::sort(windows.begin(), windows.end());
  for (HWND window : windows) {
    DeallocateHWnd(window);
    dropped.push_back(u"hidden window");
  }
  for (std::size_t i = idle_.size(); i-- > 0;) {
    if (idle_[i]->handler && fromLibrary(idle_[i]->handler.target_type())) {
      RemoveIdleHandler(idle_[i]->id);
      dropped.push_back(u"idle handler");
    }
  }
  const auto handler = ExceptionHandler();
  if (handler && *handler && fromLibrary(handler->target_type())) {
    SetExceptionHandler(nullptr);
    dropped.push_back(u"exception handler");
  }
  return dropped;
}

bool TMainLoop::RunIdle() {
  // A copy, so that handlers may add and remove handlers while it runs.
  const auto handlers = idle_;
  bool allDone = true;
  for (const auto& entry : handlers) {
    if (entry->removed || !entry->handler) continue;
    bool done = true;
    try {
      entry->handler(done);
    } catch (const std::exception& e) {
      HandleException(e);
    } catch (...) {
      HandleException(Exception(u"Unknown exception"));
    }
    if (!done) allDone = false;
  }
  return allDone;
}

// ---- exceptions -------------------------------------------------------------------

TExceptionHandler TMainLoop::SetExceptionHandler(TExceptionHandler handler) {
  std::shared_ptr<const TExceptionHandler> next;
  if (handler) next = std::make_shared<const TExceptionHandler>(std::move(handler));
  std::shared_ptr<const TExceptionHandler> old;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    old = std::exchange(exceptionHandler_, std::move(next));
  }
  return old ? *old : TExceptionHandler();
}

std::shared_ptr<const TExceptionHandler> TMainLoop::ExceptionHandler() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return exceptionHandler_;
}

namespace {

void Report(const std::shared_ptr<const TExceptionHandler>& handler, const std::exception& e) {
  if (IsAbort(e)) return;
  if (!handler) {
    WriteToStdErr(e);
    return;
  }
  try {
    (*handler)(e);
  } catch (const std::exception& inner) {
    WriteToStdErr(inner);
  } catch (...) {
    std::fputs("Unknown exception in the exception handler\n", stderr);
  }
}

}  // namespace

void TMainLoop::HandleException(const std::exception& e) { Report(ExceptionHandler(), e); }

// ---- running ------------------------------------------------------------------

bool TMainLoop::DispatchOne(std::uint64_t now) {
  std::shared_ptr<Window> target;
  TMessage message;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    while (!queue_.empty() && !target) {
      const Posted posted = queue_.front();
      queue_.pop_front();
      auto it = windows_.find(posted.window);
      if (it == windows_.end()) continue;  // the window went away
      target = it->second;
      message = TMessage{posted.msg, posted.wParam, posted.lParam, 0};
    }
  }
  if (target) {
    Dispatch(target, message);
    return true;
  }

  for (;;) {
    auto due = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->second.due > now) continue;
      if (due == timers_.end() || it->second.due < due->second.due ||
          (it->second.due == due->second.due && it->second.seq < due->second.seq)) {
        due = it;
      }
    }
    if (due == timers_.end()) return false;
    const auto [window, id] = due->first;
    Timer& timer = due->second;
    // The next period on the timer's grid that ends after now; missed
    // periods are not made up for. Updated before the call, so the
    // procedure may kill or reset the timer.
    timer.due += (static_cast<std::uint64_t>(now - timer.due) / timer.interval + 1) * timer.interval;
    auto w = FindWindow(window);
    if (!w) {
      timers_.erase(due);
      continue;
    }
    message = TMessage{WM_TIMER, id, 0, 0};
    Dispatch(w, message);
    return true;
  }
}

int TMainLoop::ProcessMessages() {
  CheckMainThread("ProcessMessages");
  // One time for the whole call: a timer fires at most once, and the call
  // ends even under a running clock.
  const std::uint64_t now = clock_->NowMs();
  int count = 0;
  while (DispatchOne(now)) ++count;
  RunIdle();
  return count;
}

bool TMainLoop::TakeTerminate() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(terminate_, false);
}

void TMainLoop::Run() { RunUntil(nullptr); }

bool TMainLoop::RunFor(std::uint32_t maxMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
  return RunUntil(&deadline);
}

bool TMainLoop::RunUntil(const std::chrono::steady_clock::time_point* deadline) {
  CheckMainThread("Run");
  using std::chrono::steady_clock;
  bool needIdle = true;
  for (;;) {
    if (TakeTerminate()) return true;
    if (deadline && steady_clock::now() >= *deadline) return false;
    if (DispatchOne(clock_->NowMs())) {
      needIdle = true;
      continue;
    }
    if (needIdle) {
      // Idle runs once the queue has been emptied; a handler that is not
      // done is called again after the queue has been looked at.
      needIdle = !RunIdle();
      continue;
    }

    // Wait for a posted message, Terminate, Wake, the next timer or the
    // deadline.
    std::unique_lock<std::mutex> lock(mutex_);
    if (terminate_ || wake_ || !queue_.empty()) {
      wake_ = false;
      continue;
    }
    const steady_clock::time_point start = steady_clock::now();
    const std::uint64_t clockNow = clock_->NowMs();
    bool haveUntil = false;
    steady_clock::time_point until;
    for (const auto& [key, timer] : timers_) {
      const auto at = start + std::chrono::milliseconds(timer.due > clockNow ? timer.due - clockNow : 0);
      if (!haveUntil || at < until) until = at;
      haveUntil = true;
    }
    if (deadline && (!haveUntil || *deadline < until)) {
      until = *deadline;
      haveUntil = true;
    }
    auto ready = [this] { return terminate_ || wake_ || !queue_.empty(); };
    if (haveUntil) {
      wakeup_.wait_until(lock, until, ready);
    } else {
      wakeup_.wait(lock, ready);
    }
    wake_ = false;
    // After a wait the platform's loop looks at idle again.
    needIdle = true;
  }
}

void TMainLoop::Terminate() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    terminate_ = true;
  }
  wakeup_.notify_all();
}

void TMainLoop::Wake() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wake_ = true;
  }
  wakeup_.notify_all();
}

// ---- the process's loop ---------------------------------------------------------

TMainLoop* MainLoop() { return CurrentLoop().load(); }

bool IsMainThread() {
  std::lock_guard<std::mutex> lock(LoopMutex());
  TMainLoop* loop = CurrentLoop().load();
  return loop && loop->IsMainThread();
}

namespace {

TMainLoop& RequireLoop() {
  TMainLoop* loop = CurrentLoop().load();
  if (!loop) throw EInvalidOperation(u"There is no main loop");
  return *loop;
}

}  // namespace

HWND AllocateHWnd(TWndMethod proc) { return RequireLoop().AllocateHWnd(std::move(proc)); }

void DeallocateHWnd(HWND window) {
  if (TMainLoop* loop = CurrentLoop().load()) loop->DeallocateHWnd(window);
}

bool PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> lock(LoopMutex());
  TMainLoop* loop = CurrentLoop().load();
  return loop && loop->PostMessage(window, msg, wParam, lParam);
}

LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  TMainLoop* loop = CurrentLoop().load();
  return loop ? loop->SendMessage(window, msg, wParam, lParam) : 0;
}

bool SetTimer(HWND window, WPARAM id, UINT intervalMs) { return RequireLoop().SetTimer(window, id, intervalMs); }

bool KillTimer(HWND window, WPARAM id) {
  TMainLoop* loop = CurrentLoop().load();
  return loop && loop->KillTimer(window, id);
}

void HandleException(const std::exception& e) {
  std::shared_ptr<const TExceptionHandler> handler;
  {
    // Under the lock, so that a report from another thread never meets a
    // loop that is being destroyed; the handler runs outside it.
    std::lock_guard<std::mutex> lock(LoopMutex());
    if (TMainLoop* loop = CurrentLoop().load()) handler = loop->ExceptionHandler();
  }
  Report(handler, e);
}

std::uint32_t GetTickCount32() {
  std::lock_guard<std::mutex> lock(LoopMutex());
  TMainLoop* loop = CurrentLoop().load();
  const Clock& clock = loop ? loop->GetClock() : SteadyClock::Instance();
  return static_cast<std::uint32_t>(clock.NowMs());
}

}  // namespace qor
