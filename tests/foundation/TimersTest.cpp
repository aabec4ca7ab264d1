#include "foundation/core/Timers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace qor {
namespace {

// A manual-clock loop with the global pool. Step() advances the clock and
// drains the loop, as the main thread would between ticks.
class TimerHarness {
 public:
  explicit TimerHarness(std::uint64_t clockStart) : clock_(clockStart), loop_(&clock_), start_(clockStart) {
    loop_.SetExceptionHandler([this](const std::exception& e) { errors.push_back(e.what()); });
    InitializeTimers();
  }
  ~TimerHarness() { FinalizeTimers(); }

  // Milliseconds since the harness started.
  std::uint64_t Now() const { return clock_.NowMs() - start_; }
  void Step(std::uint64_t ms = 10) {
    clock_.Advance(ms);
    loop_.ProcessMessages();
  }
  void RunFor(std::uint64_t ms) {
    for (std::uint64_t t = 0; t < ms; t += 10) Step(10);
  }
  TPoolTimerEvent Recorder(std::vector<std::uint64_t>& at) {
    return [this, &at](TObject*, int) { at.push_back(Now()); };
  }
  TNotifyEvent NotifyRecorder(std::vector<std::uint64_t>& at) {
    return [this, &at](TObject*) { at.push_back(Now()); };
  }
  TMainLoop& Loop() { return loop_; }

  std::vector<std::string> errors;

 private:
  ManualClock clock_;
  TMainLoop loop_;
  std::uint64_t start_;
};

class TimersTest : public ::testing::Test {
 protected:
  TimerHarness h_{5000};
  int keeper_ = 0;  // owner tag of timers that only create the pool's window
};

TEST(TimerTicksTest, TickDiffReadsBothCountsAsUnsignedAndHandlesTheWrap) {
  struct Case {
    std::uint32_t from, to, diff;
  } cases[] = {
      {0, 0, 0},           {10, 25, 15},        {0xFFFFFFF0u, 0x10u, 0x20u},
      {0xFFFFFFFFu, 0, 1}, {5, 4, 0xFFFFFFFFu}, {0x80000000u, 0x7FFFFFFFu, 0xFFFFFFFFu},
  };
  for (const auto& c : cases) EXPECT_EQ(TickDiff(c.from, c.to), c.diff) << c.from << " -> " << c.to;
}

TEST_F(TimersTest, IdsCountDownFrom9999AndAreReusedOnceTheTimerIsGone) {
  TTimerPool& pool = *TimerPool();
  int a = 0;
  int b = 0;
  EXPECT_EQ(pool.AddIntervalTimer(1000, nullptr, &a), 9999);
  EXPECT_EQ(pool.AddOneShotTimer(1000, nullptr, &a), 9998);
  EXPECT_EQ(pool.LastId(), 9998);
  // Another owner cannot remove it.
  pool.RemoveTimer(&b, 9998);
  EXPECT_FALSE(pool.Timers().Find(9998)->Finished());
  pool.RemoveTimer(&a, 9998);
  EXPECT_TRUE(pool.Timers().Find(9998)->Finished());
  EXPECT_FALSE(pool.Timers().Find(9998)->Running());
  // Until the next tick the finished timer is still there.
  EXPECT_EQ(pool.NewTimerId(), 9997);
  h_.RunFor(100);
  EXPECT_EQ(pool.Timers().Find(9998), nullptr);
  EXPECT_EQ(pool.AddIntervalTimer(1000, nullptr, &a), 9998);
  EXPECT_EQ(pool.Timers().GetCount(), 2);
}

TEST_F(TimersTest, IdsGoAboveTheLargestOnceZeroIsTaken) {
  TTimerPool& pool = *TimerPool();
  for (int expected = 9999; expected >= 0; --expected) {
    ASSERT_EQ(pool.AddIntervalTimer(1000, nullptr, &keeper_), expected);
  }
  EXPECT_EQ(pool.AddIntervalTimer(1000, nullptr, &keeper_), 10000);
  EXPECT_EQ(pool.AddIntervalTimer(1000, nullptr, &keeper_), 10001);
  // Binary search over the sorted collection.
  EXPECT_EQ(pool.Timers().Find(5000)->Id(), 5000);
  EXPECT_EQ(pool.Timers().Find(20000), nullptr);
}

// A one-shot of 250 ms fires on the first pool tick after more than 250 ms,
// whatever the phase of the 100 ms grid and also across the 32-bit wrap.
class OneShotTimerWindowTest : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(OneShotTimerWindowTest, FiresOnceOnTheFirstTickAfterMoreThanItsInterval) {
  struct Case {
    std::uint64_t phase;  // start, in ms after a pool tick
    std::uint64_t fires;  // elapsed at the firing tick
  } cases[] = {{0, 300}, {10, 290}, {40, 260}, {50, 350}, {60, 340}, {90, 310}};
  for (const auto& c : cases) {
    TimerHarness h(GetParam());
    int keeper = 0;
    TimerPool()->AddIntervalTimer(100000, nullptr, &keeper);  // starts the 100 ms grid now
    h.RunFor(c.phase);
    const std::uint64_t start = h.Now();
    std::vector<std::uint64_t> at;
    int owner = 0;
    TimerPool()->AddOneShotTimer(250, h.Recorder(at), &owner);
    h.RunFor(2000);
    ASSERT_EQ(at.size(), 1u) << "phase " << c.phase;
    EXPECT_EQ(at[0] - start, c.fires) << "phase " << c.phase;
    EXPECT_GT(at[0] - start, 250u);
    EXPECT_LE(at[0] - start, 350u);
  }
}

INSTANTIATE_TEST_SUITE_P(ClockStarts, OneShotTimerWindowTest,
                         ::testing::Values(std::uint64_t{1000},
                                           // the tick count wraps 120 ms after the start
                                           std::uint64_t{0xFFFFFFFFull - 120}));

TEST_F(TimersTest, IntervalTimersCountEachPeriodFromTheirFiring) {
  std::vector<std::uint64_t> every;
  std::vector<std::uint64_t> slow;
  int owner = 0;
  TimerPool()->AddIntervalTimer(0, h_.Recorder(every), &owner);
  TimerPool()->AddIntervalTimer(250, h_.Recorder(slow), &owner);
  h_.RunFor(1000);
  EXPECT_EQ(every, (std::vector<std::uint64_t>{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}));
  EXPECT_EQ(slow, (std::vector<std::uint64_t>{300, 600, 900}));
}

TEST_F(TimersTest, ARetriggerableOneShotFiresOnceCountedFromTheLastEnable) {
  TimerPool()->AddIntervalTimer(100000, nullptr, &keeper_);
  std::vector<std::uint64_t> at;
  TOneShotTimer timer(nullptr);
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1000u);
  EXPECT_EQ(timer.PoolTimerId(), -1);
  EXPECT_TRUE(timer.Retriggerable());
  timer.OnTimer = h_.NotifyRecorder(at);
  timer.SetInterval(250);
  timer.SetEnabled(true);
  h_.RunFor(200);
  timer.SetEnabled(true);
  h_.RunFor(2000);
  EXPECT_EQ(at, (std::vector<std::uint64_t>{500}));
  EXPECT_TRUE(timer.Enabled());  // stays set after firing
  // Enabling again starts another shot.
  timer.SetEnabled(true);
  h_.RunFor(1000);
  EXPECT_EQ(at, (std::vector<std::uint64_t>{500, 2500}));
}

TEST_F(TimersTest, ANonRetriggerableOneShotIgnoresEnableUntilDisabled) {
  TimerPool()->AddIntervalTimer(100000, nullptr, &keeper_);
  std::vector<std::uint64_t> at;
  TOneShotTimer timer(nullptr);
  timer.SetRetriggerable(false);
  timer.OnTimer = h_.NotifyRecorder(at);
  timer.SetInterval(250);
  timer.SetEnabled(true);
  h_.RunFor(200);
  timer.SetEnabled(true);  // ignored: counted from the first call
  h_.RunFor(1000);
  EXPECT_EQ(at, (std::vector<std::uint64_t>{300}));
  timer.SetEnabled(true);  // still ignored after firing
  h_.RunFor(1000);
  EXPECT_EQ(at.size(), 1u);
  timer.SetEnabled(false);
  timer.SetEnabled(true);
  h_.RunFor(1000);
  EXPECT_EQ(at, (std::vector<std::uint64_t>{300, 2500}));
}

TEST_F(TimersTest, IntervalComponentRestartsOnEveryChangeAndStopsWhenDisabled) {
  TimerPool()->AddIntervalTimer(100000, nullptr, &keeper_);
  std::vector<std::uint64_t> at;
  TIntervalTimer timer(nullptr);
  timer.OnTimer = h_.NotifyRecorder(at);
  timer.SetInterval(150);
  h_.RunFor(500);
  EXPECT_TRUE(at.empty()) << "fired while disabled";
  timer.SetEnabled(true);  // at 500
  h_.RunFor(300);
  EXPECT_EQ(at, (std::vector<std::uint64_t>{700}));
  timer.SetEnabled(true);  // at 800: restarts the period
  h_.RunFor(100);
  EXPECT_EQ(at.size(), 1u);
  h_.RunFor(100);
  EXPECT_EQ(at, (std::vector<std::uint64_t>{700, 1000}));
  timer.SetInterval(350);  // at 1000
  h_.RunFor(400);
  EXPECT_EQ(at, (std::vector<std::uint64_t>{700, 1000, 1400}));
  const int id = timer.PoolTimerId();
  timer.SetEnabled(false);
  EXPECT_EQ(timer.PoolTimerId(), -1);
  h_.RunFor(1000);
  EXPECT_EQ(at.size(), 3u);
  EXPECT_EQ(TimerPool()->Timers().Find(id), nullptr) << "the finished pool timer was not deleted";
}

TEST_F(TimersTest, AComponentFreedInsideItsOwnEventNeverFiresAgain) {
  int intervalCalls = 0;
  int oneShotCalls = 0;
  auto* interval = new TIntervalTimer(nullptr);
  interval->SetInterval(100);
  interval->OnTimer = [&](TObject* sender) {
    ++intervalCalls;
    delete static_cast<TIntervalTimer*>(sender);
  };
  interval->SetEnabled(true);
  auto* oneShot = new TOneShotTimer(nullptr);
  oneShot->SetInterval(100);
  oneShot->OnTimer = [&](TObject* sender) {
    ++oneShotCalls;
    delete static_cast<TOneShotTimer*>(sender);
  };
  oneShot->SetEnabled(true);
  h_.RunFor(1000);
  EXPECT_EQ(intervalCalls, 1);
  EXPECT_EQ(oneShotCalls, 1);
  EXPECT_EQ(TimerPool()->Timers().GetCount(), 0);
}

TEST_F(TimersTest, FreeingTheOwnerInsideAnEventSilencesItsOtherTimersInTheSameTick) {
  auto* owner = new TComponent(nullptr);
  std::vector<std::string> log;
  // Both due in the same tick; the walk goes from the highest id down, so
  // the first one created runs first.
  auto* first = new TIntervalTimer(owner);
  first->SetInterval(100);
  first->OnTimer = [&](TObject*) {
    log.push_back("first");
    delete owner;
  };
  auto* second = new TIntervalTimer(owner);
  second->SetInterval(100);
  second->OnTimer = [&](TObject*) { log.push_back("second"); };
  first->SetEnabled(true);
  second->SetEnabled(true);
  h_.RunFor(1000);
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
}

TEST_F(TimersTest, AnEventThatRunsTheLoopAgainKeepsItsOwnTimerAlive) {
  // The one-shot finishes its pool timer and then ticks the pool again from
  // inside its event; the timer must survive until the outer tick is done
  // with it (ASan sees it otherwise).
  TOneShotTimer shot(nullptr);
  shot.SetInterval(100);
  TIntervalTimer other(nullptr);
  other.SetInterval(0);
  std::vector<std::uint64_t> shotAt;
  std::vector<std::uint64_t> otherAt;
  other.OnTimer = h_.NotifyRecorder(otherAt);
  shot.OnTimer = [&](TObject*) {
    shotAt.push_back(h_.Now());
    shot.SetEnabled(false);
    h_.Step(100);  // a nested tick
  };
  shot.SetEnabled(true);
  other.SetEnabled(true);
  h_.RunFor(500);
  EXPECT_EQ(shotAt, (std::vector<std::uint64_t>{200}));
  // The nested tick at 300 ran inside the one at 200, and the outer walk
  // then found the interval timer freshly restarted.
  EXPECT_EQ(otherAt, (std::vector<std::uint64_t>{100, 300, 400, 500, 600}));
  EXPECT_EQ(TimerPool()->Timers().GetCount(), 1);
}

TEST_F(TimersTest, NothingFiresAfterShutdown) {
  std::vector<std::uint64_t> at;
  TOneShotTimer oneShot(nullptr);
  oneShot.SetInterval(250);
  oneShot.OnTimer = h_.NotifyRecorder(at);
  oneShot.SetEnabled(true);
  TIntervalTimer interval(nullptr);
  interval.SetInterval(0);
  interval.OnTimer = h_.NotifyRecorder(at);
  interval.SetEnabled(true);
  h_.RunFor(100);
  ASSERT_EQ(at.size(), 1u);  // the interval timer's first tick
  const HWND window = TimerPool()->Window();
  EXPECT_TRUE(h_.Loop().IsWindow(window));

  FinalizeTimers();
  EXPECT_TRUE(TimersShuttingDown());
  EXPECT_EQ(TimerPool(), nullptr);
  EXPECT_FALSE(h_.Loop().IsWindow(window));
  h_.RunFor(1000);
  EXPECT_EQ(at.size(), 1u);
  // The components outlive the pool safely, and enabling them does nothing.
  interval.SetEnabled(true);
  EXPECT_EQ(interval.PoolTimerId(), -1);
  h_.RunFor(500);
  EXPECT_EQ(at.size(), 1u);

  // A new pool starts afresh.
  InitializeTimers();
  EXPECT_FALSE(TimersShuttingDown());
  interval.SetEnabled(true);
  h_.RunFor(100);
  EXPECT_EQ(at.size(), 2u);
}

TEST_F(TimersTest, ShutdownFromInsideATimerEventEndsTheTickSafely) {
  std::vector<std::string> log;
  int owner = 0;
  TimerPool()->AddIntervalTimer(
      0,
      [&](TObject*, int) {
        log.push_back("first");
        FinalizeTimers();
      },
      &owner);
  TimerPool()->AddIntervalTimer(
      0, [&](TObject*, int) { log.push_back("second"); }, &owner);
  h_.RunFor(1000);
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  EXPECT_EQ(TimerPool(), nullptr);
}

TEST_F(TimersTest, AnEventThatRaisesIsReportedAndAOneShotIsFinishedAllTheSame) {
  std::vector<std::uint64_t> at;
  int owner = 0;
  // The one-shot has the higher id, so the walk reaches it first; its
  // exception ends that tick's walk.
  const int shot = TimerPool()->AddOneShotTimer(
      250, [](TObject*, int) { throw Exception(u"event failed"); }, &owner);
  TimerPool()->AddIntervalTimer(250, h_.Recorder(at), &owner);
  h_.RunFor(1000);
  EXPECT_EQ(h_.errors, (std::vector<std::string>{"event failed"}));
  EXPECT_EQ(TimerPool()->Timers().Find(shot), nullptr);
  EXPECT_EQ(at, (std::vector<std::uint64_t>{400, 700, 1000}));
}

// Exposes the pool callback, as the pool would call it.
class ProbeTimer : public TIntervalTimer {
 public:
  using TIntervalTimer::TIntervalTimer;
  void Deliver(int id) { PoolTimerEvent(nullptr, id); }
};

TEST_F(TimersTest, AStaleIdIsRefused) {
  ProbeTimer timer(nullptr);
  int calls = 0;
  timer.OnTimer = [&](TObject* sender) {
    EXPECT_EQ(sender, &timer);
    ++calls;
  };
  timer.SetEnabled(true);
  const int id = timer.PoolTimerId();
  ASSERT_EQ(id, 9999);
  try {
    timer.Deliver(id - 1);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Timer pool handles do not match");
  }
  EXPECT_EQ(calls, 0);
  timer.Deliver(id);
  EXPECT_EQ(calls, 1);
}

TEST_F(TimersTest, DestroyingAComponentRemovesItsPoolTimer) {
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* timer = new TOneShotTimer(owner.get());
  timer->SetEnabled(true);
  const int id = timer->PoolTimerId();
  ASSERT_NE(TimerPool()->Timers().Find(id), nullptr);
  owner.reset();  // frees the timer with it
  EXPECT_TRUE(TimerPool()->Timers().Find(id)->Finished());
  h_.RunFor(100);
  EXPECT_EQ(TimerPool()->Timers().Find(id), nullptr);
}

// ---- the component base the timer components stand on -----------------------------

// Records what it is told and whether it saw csDestroying in its destructor.
class Watcher : public TComponent {
 public:
  Watcher(TComponent* owner, String name, std::vector<std::string>& log) : TComponent(owner), log_(log) {
    SetName(name);
  }
  ~Watcher() override { log_.push_back("free " + ToUtf8(Name()) + (HasState(csDestroying) ? " destroying" : "")); }

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (component != this) {
      log_.push_back(ToUtf8(Name()) + (operation == opInsert ? " +" : " -") + ToUtf8(component->Name()));
    }
  }

 private:
  std::vector<std::string>& log_;
};

TEST(TimerOwnerComponentTest, AnOwnerFreesItsComponentsLastFirstAndAComponentFreedFirstLeavesIt) {
  std::vector<std::string> log;
  auto owner = std::make_unique<TComponent>(nullptr);
  new Watcher(owner.get(), u"A", log);
  auto* b = new Watcher(owner.get(), u"B", log);
  new Watcher(owner.get(), u"C", log);
  EXPECT_EQ(owner->ComponentCount(), 3);
  EXPECT_EQ(owner->FindComponent(u"b"), b);
  EXPECT_EQ(owner->FindComponent(u""), nullptr);
  EXPECT_EQ(b->ComponentIndex(), 1);
  EXPECT_THROW(owner->Components(3), EListError);
  log.clear();
  delete b;
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->FindComponent(u"B"), nullptr);
  // The siblings heard of it, last first, after its own destructor ran.
  EXPECT_EQ(log, (std::vector<std::string>{"free B", "C -B", "A -B"}));
  log.clear();
  owner.reset();
  EXPECT_EQ(log, (std::vector<std::string>{"free C destroying", "free A destroying"}));
}

TEST(TimerOwnerComponentTest, FreeNotificationWorksBothWaysAndMovingChangesTheOwner) {
  std::vector<std::string> log;
  auto left = std::make_unique<TComponent>(nullptr);
  auto right = std::make_unique<TComponent>(nullptr);
  auto* watcher = new Watcher(left.get(), u"W", log);
  auto* target = new Watcher(right.get(), u"T", log);
  watcher->FreeNotification(target);
  log.clear();
  delete target;
  EXPECT_EQ(log, (std::vector<std::string>{"free T", "W -T"}));
  // The watcher is gone first: the other side forgets it (no dangling call).
  auto* other = new Watcher(right.get(), u"O", log);
  watcher->FreeNotification(other);
  delete watcher;
  log.clear();
  delete other;
  EXPECT_EQ(log, (std::vector<std::string>{"free O"}));

  auto* moved = new TComponent(left.get());
  right->InsertComponent(moved);
  EXPECT_EQ(moved->Owner(), right.get());
  EXPECT_EQ(left->ComponentCount(), 0);
  EXPECT_EQ(right->ComponentCount(), 1);
}

// ---- the real clock ------------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr auto kLatest = std::chrono::milliseconds(2000);
#else
constexpr auto kLatest = std::chrono::milliseconds(400);
#endif

// One run of a 250 ms one-shot on the real clock: when it fired (or a
// negative duration when it did not), and how often.
struct RealShot {
  std::chrono::steady_clock::duration at{-1};
  int count = 0;
};

RealShot RunRealOneShot() {
  TMainLoop loop;
  InitializeTimers();
  RealShot shot;
  TOneShotTimer timer(nullptr);
  timer.SetInterval(250);
  const auto start = std::chrono::steady_clock::now();
  timer.OnTimer = [&](TObject*) {
    shot.at = std::chrono::steady_clock::now() - start;
    ++shot.count;
    loop.Terminate();
  };
  timer.SetEnabled(true);
  loop.RunFor(10000);
  loop.RunFor(300);  // it must not fire again
  FinalizeTimers();
  return shot;
}

TEST(TimersRealClockTest, AOneShotOf250MsFiresBetween250And400Ms) {
  // Never early; a late firing is tried again (up to three runs), since a
  // loaded machine may hold the main thread back.
  RealShot shot;
  for (int attempt = 0; attempt < 3; ++attempt) {
    shot = RunRealOneShot();
    ASSERT_EQ(shot.count, 1);
    ASSERT_GE(shot.at, std::chrono::milliseconds(250)) << "fired early";
    if (shot.at <= kLatest) break;
  }
  EXPECT_LE(shot.at, kLatest) << "fired late three times";
}

}  // namespace
}  // namespace qor
