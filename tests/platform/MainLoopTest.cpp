/*
 * Exercises a message loop, its hidden windows, timers and idle handlers through free functions
 * such as PostMessage and SetTimer, which take no loop argument and work on the one loop of the
 * process. The fixture tests move a manual clock and then call ProcessMessages, so timers come due
 * at exact milliseconds without sleeping. The tests near the end run a loop on real time with
 * RunFor, until a window procedure or another thread calls Terminate. Many callbacks capture
 * locals of the test by reference although the fixture's loop outlives these, so destroying a loop
 * must not run callbacks.
 */
#include "platform/os/MainLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace qor {
namespace {

// A loop on a manual clock with a recording exception handler.
class MainLoopTest : public ::testing::Test {
 protected:
  MainLoopTest() : loop_(&clock_) {
    loop_.SetExceptionHandler([this](const std::exception& e) { errors_.push_back(e.what()); });
  }

  // A window that records every message it receives as "msg:wParam:lParam".
  HWND RecordingWindow(std::vector<std::string>& log) {
    // The closure holds a reference to the log, so the log must live for as long as the loop may
    // still dispatch to this window.
    return AllocateHWnd([&log](TMessage& m) {
      log.push_back(std::to_string(m.Msg) + ":" + std::to_string(m.WParam) + ":" + std::to_string(m.LParam));
    });
  }

  // Advances the clock in steps, draining the loop after each.
  void AdvanceBy(std::uint64_t ms, std::uint64_t step = 10) {
    // Whole steps are taken, so the time passed is ms rounded up to a multiple of step: 25 with
    // step 10 moves the clock by 30. A step of 0 would never end.
    for (std::uint64_t t = 0; t < ms; t += step) {
      clock_.Advance(step);
      loop_.ProcessMessages();
    }
  }

  // Declared before loop_, which is given its address: members are built in this order and
  // destroyed in reverse, so the clock outlives the loop.
  ManualClock clock_{1000};
  TMainLoop loop_;
  // Destroyed before loop_, so the exception handler, which appends here, must not run while the
  // loop is torn down.
  std::vector<std::string> errors_;
};

TEST_F(MainLoopTest, PostedMessagesArriveInOrderOnlyWhenTheLoopRuns) {
  std::vector<std::string> log;
  HWND a = RecordingWindow(log);
  std::vector<std::string> logB;
  HWND b = RecordingWindow(logB);
  EXPECT_TRUE(PostMessage(a, WM_USER, 1, -1));
  EXPECT_TRUE(PostMessage(b, WM_USER + 1, 2, 0));
  EXPECT_TRUE(PostMessage(a, WM_USER + 2, 3, 7));
  EXPECT_TRUE(log.empty());
  // The count covers the messages of both windows in this drain.
  EXPECT_EQ(loop_.ProcessMessages(), 3);
  // WM_USER is 1024, so 1026 is the third post. The -1 shows that LParam keeps its sign.
  EXPECT_EQ(log, (std::vector<std::string>{"1024:1:-1", "1026:3:7"}));
  EXPECT_EQ(logB, (std::vector<std::string>{"1025:2:0"}));
  EXPECT_EQ(loop_.ProcessMessages(), 0);
}

TEST_F(MainLoopTest, MessagesPostedWhileDispatchingAreHandledInTheSameDrain) {
  int depth = 0;
  // Declared first and captured by reference, because the procedure needs the handle that
  // AllocateHWnd answers only after the closure is made.
  HWND w = 0;
  w = AllocateHWnd([&](TMessage& m) {
    ++depth;
    if (m.WParam < 5) PostMessage(w, WM_USER, m.WParam + 1);
  });
  PostMessage(w, WM_USER, 0);
  // WParam runs from 0 to 5 and the call with 5 posts nothing, which makes six messages from one
  // outside post.
  EXPECT_EQ(loop_.ProcessMessages(), 6);
  EXPECT_EQ(depth, 6);
}

TEST_F(MainLoopTest, DropCallbacksTakesOutOnlyTheClaimedWindowsIdleHandlersAndExceptionHandler) {
  std::vector<std::string> log;
  // The two claimed lambdas have names so that typeid can be taken of them below. Every lambda
  // expression has its own type, which is what tells them apart from the kept ones.
  const auto claimed = [&log](TMessage& m) { log.push_back("claimed " + std::to_string(m.Msg)); };
  const auto claimedIdle = [&log](bool&) { log.push_back("claimed idle"); };
  const HWND mine = AllocateHWnd(claimed);
  const HWND kept = RecordingWindow(log);
  loop_.AddIdleHandler(claimedIdle);
  loop_.AddIdleHandler([&log](bool&) { log.push_back("kept idle"); });
  // A message and a timer are left pending for the claimed window. If either survived the drop, a
  // "claimed" entry would show up in the log.
  ASSERT_TRUE(PostMessage(mine, WM_USER));
  ASSERT_TRUE(SetTimer(mine, 1, 10));
  const auto claimedType = [&](const std::type_info& type) {
    return type == typeid(claimed) || type == typeid(claimedIdle);
  };
  // The comparison fixes the order of the answer too: the window comes before the idle handler.
  EXPECT_EQ(loop_.DropCallbacks(claimedType), (std::vector<String>{u"hidden window", u"idle handler"}));
  EXPECT_FALSE(loop_.IsWindow(mine));
  EXPECT_TRUE(loop_.IsWindow(kept));
  ASSERT_TRUE(PostMessage(kept, WM_USER, 1, 2));
  // Two steps of 10 ms: the first delivers the posted message and then runs idle, the second has
  // only idle to run. The dropped timer would have been due in the first.
  AdvanceBy(20);
  EXPECT_EQ(log, (std::vector<std::string>{"1024:1:2", "kept idle", "kept idle"}));

  // The exception handler goes too when it is claimed, and only then.
  const auto handler = [](const std::exception&) {};
  loop_.SetExceptionHandler(handler);
  EXPECT_TRUE(loop_.DropCallbacks([](const std::type_info&) { return false; }).empty());
  EXPECT_EQ(loop_.DropCallbacks([&](const std::type_info& type) { return type == typeid(handler); }),
            (std::vector<String>{u"exception handler"}));
  // The answer is the handler that was set until now, so an empty one shows that the drop really
  // removed it.
  EXPECT_FALSE(loop_.SetExceptionHandler(nullptr));
}

TEST_F(MainLoopTest, SendMessageCallsAtOnceAndAnswersTheResult) {
  HWND w = AllocateHWnd([](TMessage& m) { m.Result = static_cast<LRESULT>(m.WParam) * 2 + m.LParam; });
  EXPECT_EQ(SendMessage(w, WM_USER, 20, 2), 42);
  DeallocateHWnd(w);
  // Sending to a freed handle is no error and answers 0.
  EXPECT_EQ(SendMessage(w, WM_USER, 20, 2), 0);
}

TEST_F(MainLoopTest, MessagesToAWindowThatIsGoneAreDropped) {
  std::vector<std::string> log;
  HWND w = RecordingWindow(log);
  PostMessage(w, WM_USER, 1);
  PostMessage(w, WM_USER, 2);
  DeallocateHWnd(w);
  EXPECT_FALSE(loop_.IsWindow(w));
  EXPECT_FALSE(PostMessage(w, WM_USER, 3));
  // Both messages were accepted while the window lived, but they are not counted once it is gone.
  EXPECT_EQ(loop_.ProcessMessages(), 0);
  EXPECT_TRUE(log.empty());
  // A new window never reuses the handle.
  std::vector<std::string> log2;
  HWND w2 = RecordingWindow(log2);
  EXPECT_NE(w2, w);
  // Were the handle reused, this post would reach w2 and log2 would hold two entries instead of
  // one.
  EXPECT_FALSE(PostMessage(w, WM_USER, 4));
  DeallocateHWnd(w);  // twice: ignored
  EXPECT_TRUE(PostMessage(w2, WM_USER, 5));
  loop_.ProcessMessages();
  EXPECT_EQ(log2.size(), 1u);
}

TEST_F(MainLoopTest, AWindowDeallocatedInsideItsOwnProcedureGetsNothingMore) {
  // The procedure's captured state must stay valid while it runs after its
  // window is gone (ASan would see a use after free).
  auto calls = std::make_shared<std::vector<WPARAM>>();
  HWND w = 0;
  w = AllocateHWnd([calls, &w](TMessage& m) {
    calls->push_back(m.WParam);
    if (m.WParam == 1) DeallocateHWnd(w);
    calls->push_back(m.WParam + 100);
  });
  // The timer and the second message are both outstanding when the first message frees the window.
  // Neither may arrive, though 500 ms cover ten periods of the timer.
  SetTimer(w, 7, 50);
  PostMessage(w, WM_USER, 1);
  PostMessage(w, WM_USER, 2);
  AdvanceBy(500);
  EXPECT_EQ(*calls, (std::vector<WPARAM>{1, 101}));
}

TEST_F(MainLoopTest, WindowTimersKeepTheirGridAndDoNotCatchUp) {
  std::vector<std::uint64_t> fired;
  const std::uint64_t start = clock_.NowMs();
  HWND w = AllocateHWnd([&](TMessage& m) {
    // ASSERT macros return from the enclosing function, here only the lambda, which must therefore
    // return void. The test body itself goes on.
    ASSERT_EQ(m.Msg, WM_TIMER);
    ASSERT_EQ(m.WParam, 5u);
    fired.push_back(clock_.NowMs() - start);
  });
  ASSERT_TRUE(SetTimer(w, 5, 100));
  clock_.Advance(99);
  loop_.ProcessMessages();
  EXPECT_TRUE(fired.empty());
  clock_.Advance(1);
  loop_.ProcessMessages();
  loop_.ProcessMessages();  // not twice for the same period
  EXPECT_EQ(fired, (std::vector<std::uint64_t>{100}));
  // Late by more than two periods: one call, and the grid stays.
  clock_.Advance(250);
  // The time is now 350, past the grid points 200 and 300, yet only one call is made. The next one
  // is due at 400, on the grid, and not at 450, a full period after the late call.
  loop_.ProcessMessages();
  clock_.Advance(50);
  loop_.ProcessMessages();
  EXPECT_EQ(fired, (std::vector<std::uint64_t>{100, 350, 400}));
  EXPECT_TRUE(KillTimer(w, 5));
  EXPECT_FALSE(KillTimer(w, 5));
  AdvanceBy(500);
  EXPECT_EQ(fired.size(), 3u);
}

TEST_F(MainLoopTest, SetTimerRestartsAndTimersDieWithTheirWindow) {
  int ticks = 0;
  HWND w = AllocateHWnd([&](TMessage&) { ++ticks; });
  SetTimer(w, 1, 100);
  clock_.Advance(80);
  SetTimer(w, 1, 100);  // restarts the period
  clock_.Advance(80);
  loop_.ProcessMessages();
  // 160 ms have passed since the first SetTimer but only 80 since the second. Without the restart
  // the timer would have fired at 100.
  EXPECT_EQ(ticks, 0);
  clock_.Advance(20);
  loop_.ProcessMessages();
  EXPECT_EQ(ticks, 1);
  DeallocateHWnd(w);
  EXPECT_FALSE(SetTimer(w, 1, 100));
  AdvanceBy(500);
  EXPECT_EQ(ticks, 1);
}

TEST_F(MainLoopTest, ATimerCanKillItselfAndTimersFireInDueOrderAfterPostedMessages) {
  std::vector<std::string> log;
  HWND w = 0;
  w = AllocateHWnd([&](TMessage& m) {
    log.push_back(m.Msg == WM_TIMER ? "timer" + std::to_string(m.WParam) : "posted");
    if (m.Msg == WM_TIMER && m.WParam == 2) KillTimer(w, 2);
  });
  SetTimer(w, 1, 30);
  SetTimer(w, 2, 20);
  clock_.Advance(100);
  PostMessage(w, WM_USER);
  // Both timers are overdue at 100. Timer 2 was due at 20 and timer 1 at 30, so due time decides
  // and not the order of setting. The posted message goes first although it was posted last.
  loop_.ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"posted", "timer2", "timer1"}));
  clock_.Advance(100);
  loop_.ProcessMessages();
  EXPECT_EQ(log.back(), "timer1");
  // Only timer 1 adds an entry in the second round, which makes four. Killing timer 2 from its own
  // call held.
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(MainLoopTest, IdleHandlersRunAfterTheQueueIsEmptyAndCanBeRemovedMidRun) {
  std::vector<std::string> log;
  HWND w = RecordingWindow(log);
  // Filled in only after the first handler is added, hence the capture by reference. It holds the
  // real id before the loop first runs idle.
  TIdleHandlerId second = 0;
  const TIdleHandlerId first = loop_.AddIdleHandler([&](bool&) {
    log.push_back("idle1");
    loop_.RemoveIdleHandler(second);  // removed before its turn in this run
  });
  second = loop_.AddIdleHandler([&](bool&) { log.push_back("idle2"); });
  loop_.AddIdleHandler([&](bool&) { log.push_back("idle3"); });
  PostMessage(w, WM_USER, 0);
  loop_.ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"1024:0:0", "idle1", "idle3"}));
  loop_.RemoveIdleHandler(first);
  log.clear();
  // Idle handlers run even when the drain found no message at all.
  loop_.ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"idle3"}));
}

TEST_F(MainLoopTest, CallbacksReportExceptionsAndTheLoopGoesOn) {
  HWND w = AllocateHWnd([](TMessage& m) {
    switch (m.WParam) {
      case 0: throw Exception(u"proc failed");
      case 1: throw std::runtime_error("std failed");
      // Abort must not return, or control would fall through and throw 42 as well. Its exception
      // is swallowed without a report, so case 2 leaves no entry in errors_.
      case 2: Abort();
      // Not derived from std::exception, so it has no text of its own and is reported as "Unknown
      // exception".
      case 3: throw 42;
      default: break;
    }
  });
  int idleCalls = 0;
  loop_.AddIdleHandler([&](bool&) {
    ++idleCalls;
    throw EInvalidOperation(u"idle failed");
  });
  for (WPARAM i = 0; i < 5; ++i) PostMessage(w, WM_USER, i);
  // Messages whose procedure threw still count as handled.
  EXPECT_EQ(loop_.ProcessMessages(), 5);
  EXPECT_EQ(errors_, (std::vector<std::string>{"proc failed", "std failed", "Unknown exception", "idle failed"}));
  EXPECT_EQ(idleCalls, 1);

  errors_.clear();
  HWND t = AllocateHWnd([](TMessage&) { throw Exception(u"timer failed"); });
  SetTimer(t, 1, 10);
  clock_.Advance(10);
  loop_.ProcessMessages();
  EXPECT_EQ(errors_, (std::vector<std::string>{"timer failed", "idle failed"}));
  // An exception in a sent message goes to the handler too, and does not reach the caller, who
  // gets 0.
  EXPECT_EQ(SendMessage(w, WM_USER, 0), 0);
  EXPECT_EQ(errors_.back(), "proc failed");
}

TEST_F(MainLoopTest, AThrowingExceptionHandlerDoesNotEscapeTheLoop) {
  loop_.SetExceptionHandler([](const std::exception&) { throw std::runtime_error("handler failed"); });
  HWND w = AllocateHWnd([](TMessage&) { throw Exception(u"x"); });
  PostMessage(w, WM_USER);
  // With the handler itself failing, standard error is the last place for the report, so the
  // capture must start before the loop runs.
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW(loop_.ProcessMessages());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("handler failed"), std::string::npos);
}

TEST_F(MainLoopTest, TickCountFollowsTheClockAndWraps) {
  clock_.Set(0xFFFFFFF0ull);
  EXPECT_EQ(GetTickCount32(), 0xFFFFFFF0u);
  // The start lies 16 below 2^32, so 32 more milliseconds end 16 past the wrap, which is 0x10.
  clock_.Advance(0x20);
  EXPECT_EQ(GetTickCount32(), 0x10u);
  // Window timers run on the full clock and are not disturbed by the wrap.
  int ticks = 0;
  HWND w = AllocateHWnd([&](TMessage&) { ++ticks; });
  clock_.Set(0xFFFFFFF0ull);
  SetTimer(w, 1, 100);
  clock_.Advance(100);
  loop_.ProcessMessages();
  EXPECT_EQ(ticks, 1);
}

TEST_F(MainLoopTest, OneLoopPerProcessAndOperationsBelongToTheMainThread) {
  EXPECT_EQ(MainLoop(), &loop_);
  EXPECT_TRUE(IsMainThread());
  EXPECT_THROW(TMainLoop second(&clock_), EInvalidOperation);
  // The failed constructor must leave the first loop registered.
  EXPECT_EQ(MainLoop(), &loop_);

  HWND w = AllocateHWnd([](TMessage&) {});
  bool threw = false;
  bool posted = false;
  bool mainThere = true;
  std::thread other([&] {
    try {
      AllocateHWnd([](TMessage&) {});
    } catch (const EInvalidOperation&) {
      threw = true;
    }
    posted = PostMessage(w, WM_USER);
    mainThere = IsMainThread();
  });
  // The flags are plain bools: the join orders the other thread's writes before the reads below.
  other.join();
  EXPECT_TRUE(threw);
  EXPECT_TRUE(posted);
  EXPECT_FALSE(mainThere);
}

// Uses no fixture, since that would already hold the one loop allowed.
TEST(MainLoopLifetimeTest, NothingRunsAfterTheLoopIsGone) {
  ManualClock clock;
  int calls = 0;
  // Lives outside the loop's scope so that the stale handle can be tried afterwards.
  HWND w = 0;
  {
    TMainLoop loop(&clock);
    w = AllocateHWnd([&](TMessage&) { ++calls; });
    PostMessage(w, WM_USER);
    SetTimer(w, 1, 10);
  }
  EXPECT_EQ(MainLoop(), nullptr);
  EXPECT_FALSE(PostMessage(w, WM_USER));
  EXPECT_EQ(SendMessage(w, WM_USER), 0);
  EXPECT_FALSE(KillTimer(w, 1));
  DeallocateHWnd(w);
  EXPECT_THROW(AllocateHWnd([](TMessage&) {}), EInvalidOperation);
  // A later loop knows nothing of the old window.
  TMainLoop next(&clock);
  EXPECT_FALSE(PostMessage(w, WM_USER));
  clock.Advance(100);
  next.ProcessMessages();
  EXPECT_EQ(calls, 0);
}

// ---- threads and the blocking loop (real clock) ----------------------------------

TEST(MainLoopThreadsTest, PostsFromSeveralThreadsArriveInEachThreadsOrder) {
  TMainLoop loop;
  constexpr int kThreads = 6;
  constexpr int kPerThread = 2000;
  // Touched only by the window procedure, which runs on the thread of the loop, so neither this
  // nor total needs a lock.
  std::vector<std::vector<int>> received(kThreads);
  int total = 0;
  HWND w = AllocateHWnd([&](TMessage& m) {
    received[m.WParam].push_back(static_cast<int>(m.LParam));
    if (++total == kThreads * kPerThread) loop.Terminate();
  });
  // Holds the threads back until all of them are started, so that their posts overlap.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kPerThread; ++i) {
        ASSERT_TRUE(PostMessage(w, WM_USER, static_cast<WPARAM>(t), i));
        // The pauses give the loop a chance to empty its queue and wait again between bursts.
        if (i % 256 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
  }
  go = true;
  const bool terminated = loop.RunFor(60000);
  // Joined before the first ASSERT, because an early return would destroy joinable threads and end
  // the process.
  for (auto& th : threads) th.join();
  ASSERT_TRUE(terminated) << "only " << total << " messages arrived";
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(received[t].size(), static_cast<size_t>(kPerThread));
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(received[t][i], i) << "thread " << t;
  }
  // When idle runs between these batches depends on the scheduler; the next
  // test checks the idle handler after a post from another thread.
}

TEST(MainLoopThreadsTest, RunWaitsForAPostFromAnotherThreadAndIdleRunsAgainAfterIt) {
  TMainLoop loop;
  std::vector<std::string> log;
  // Atomic because the poster reads it while the loop's thread counts. The log is used on the
  // loop's thread alone.
  std::atomic<int> idles{0};
  HWND w = AllocateHWnd([&](TMessage& m) {
    log.push_back("msg" + std::to_string(m.WParam));
    if (m.WParam == 2) loop.Terminate();
  });
  loop.AddIdleHandler([&](bool&) {
    log.push_back("idle");
    ++idles;
  });
  // The poster waits for the loop to go idle before each post, so the loop is
  // waiting for it however slowly either thread is scheduled.
  std::thread poster([w, &idles] {
    // The wait has a time limit, so that the poster ends and can be joined even if the loop never
    // goes idle.
    const auto waitFor = [&idles](int n) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (idles.load() < n && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    waitFor(1);
    // The count rises inside the idle handler; the pause lets the loop get from there into its
    // wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostMessage(w, WM_USER, 1);
    waitFor(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostMessage(w, WM_USER, 2);
  });
  const bool terminated = loop.RunFor(30000);
  poster.join();
  ASSERT_TRUE(terminated);
  // Idle once while waiting for the first message and once after it (not
  // again while waiting, since nothing arrived); the loop ended right after
  // the second.
  EXPECT_EQ(log, (std::vector<std::string>{"idle", "msg1", "idle", "msg2"}));
}

TEST(MainLoopThreadsTest, TerminateFromAnotherThreadWakesAWaitingLoop) {
  TMainLoop loop;
  std::thread stopper([&loop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    loop.Terminate();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(loop.RunFor(30000));
  stopper.join();
  // Well below the 30 seconds given to RunFor, so the loop was woken and did not merely reach its
  // time limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  // A request made before Run is kept for it.
  loop.Terminate();
  EXPECT_TRUE(loop.RunFor(30000));
  // And consumed: the next run waits until its time is up.
  EXPECT_FALSE(loop.RunFor(20));
}

TEST(MainLoopThreadsTest, TheBlockingLoopWakesForWindowTimers) {
  TMainLoop loop;
  std::vector<std::chrono::steady_clock::duration> at;
  // Taken before SetTimer, so the measured times cannot come out shorter for a late start.
  const auto start = std::chrono::steady_clock::now();
  HWND w = AllocateHWnd([&](TMessage&) {
    at.push_back(std::chrono::steady_clock::now() - start);
    if (at.size() == 3) loop.Terminate();
  });
  SetTimer(w, 1, 40);
  ASSERT_TRUE(loop.RunFor(30000));
  ASSERT_EQ(at.size(), 3u);
  // The clock counts whole milliseconds, so a period may end up to 1 ms
  // before the exact real time.
  EXPECT_GE(at[0], std::chrono::milliseconds(39));
  // The third call is due at 3 * 40 = 120 ms, less the 1 ms of rounding. There is no upper bound,
  // since a busy system may delay the calls.
  EXPECT_GE(at[2], std::chrono::milliseconds(119));
}

}  // namespace
}  // namespace qor
