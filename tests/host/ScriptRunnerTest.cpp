// The script runner inside the test process: the IDE's clock driving timers,
// the message view as a script prints it, and the reading of scripts.

#include "host/shell/ScriptRunner.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/BackgroundWork.h"
#include "platform/ota/OtaServices.h"
#include "platform/ui/base/Dialogs.h"
#include "platform/ui/controls/Controls.h"
#include "tests/support/TestSupport.h"

namespace qor::host::test {
namespace {

// Runs scripts against a host without a shell, on a clock that starts at 1000 ms and moves only
// when it is told to. Run reads the script, executes it and returns the failure, or nullopt when
// each step succeeded. The host, the clock and output_ outlive a single Run, so open files, the
// selection and the recorded keys carry over from one script to the next within a test. Exceptions
// that reach the main loop are collected in errors_.
class ScriptRunnerTest : public ::testing::Test {
 protected:
  ScriptRunnerTest() {
    loop_.SetExceptionHandler([this](const std::exception& e) { errors_.push_back(e.what()); });
    host_ = THost::Create(dir_.PathU());
  }
  ~ScriptRunnerTest() override { host_->Shutdown(); }

  // The wait is real time, not the clock's: it limits how long an elapse step waits for background
  // work that is due. The constructor of the runner reads the script and throws EScriptError for a
  // line it cannot read, while a step that fails comes back as the returned text.
  std::optional<String> Run(const std::string& script, std::uint32_t backgroundWaitMs = 10000) {
    TScriptRunner runner(FromUtf8(script), dir_.PathU());
    runner.SetBackgroundWaitMs(backgroundWaitMs);
    return runner.Run(*host_, clock_, output_);
  }

  qor::test::TempDir dir_;
  ManualClock clock_{1000};
  // Takes the address of clock_, so the clock is declared first and is destroyed after the loop.
  TMainLoop loop_{&clock_};
  std::shared_ptr<THost> host_;
  // Not cleared between runs; a test that wants only the next script's output clears it first.
  std::string output_;
  std::vector<std::string> errors_;
};

TEST_F(ScriptRunnerTest, TimersOnTheIdesClockFireInTheOrderOfTheirTimes) {
  std::vector<std::pair<WPARAM, std::uint64_t>> fired;
  // The lambda refers to window before the declaration is complete. That works because timer
  // messages arrive only while a script lets time pass, after the handle has been assigned.
  const HWND window = AllocateHWnd([&](TMessage& message) {
    if (message.Msg != WM_TIMER) return;
    // Stores the time since the start of the test, as the clock begins at 1000.
    fired.emplace_back(message.WParam, clock_.NowMs() - 1000);
    if (message.WParam == 4) KillTimer(window, 4);  // a one-shot timer
  });
  ASSERT_TRUE(SetTimer(window, 1, 70));
  ASSERT_TRUE(SetTimer(window, 2, 30));
  ASSERT_TRUE(SetTimer(window, 3, 110));
  ASSERT_TRUE(SetTimer(window, 4, 50));
  // Two steps of 100 and 130 ms. Timer 3, set for 110, shows that a timer's time is counted across
  // steps and does not start again with the second one.
  ASSERT_EQ(Run("elapse 100\n# the rest later\nelapse 130\n"), std::nullopt);
  // Each timer repeats at multiples of its interval: timer 2 at 30, 60, 90 and so on up to 210,
  // timer 1 at 70, 140 and 210. Timer 4 appears once because its handler kills it at 50. At 210
  // two are due, and timer 1 comes first.
  const std::vector<std::pair<WPARAM, std::uint64_t>> expected = {{2, 30},  {4, 50},  {2, 60},  {1, 70},  {2, 90},
                                                                  {3, 110}, {2, 120}, {1, 140}, {2, 150}, {2, 180},
                                                                  {1, 210}, {2, 210}, {3, 220}};
  // Timers due at the same millisecond come in the order they were set.
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(clock_.NowMs(), 1230u);
  DeallocateHWnd(window);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ScriptRunnerTest, TheMessageViewKeepsItsGroupsAndLinesInOrder) {
  const auto messages = QueryService<IOTAMessageServices>(host_->Services());
  ASSERT_TRUE(messages);
  const auto build = messages->AddMessageGroup(u"Build");
  const auto search = messages->AddMessageGroup(u"Search");
  EXPECT_EQ(messages->AddMessageGroup(u"build"), build);  // one group of a name, ignoring case
  TOTAMessageRef first = 0;
  TOTAMessageRef second = 0;
  messages->AddTitleMessage(u"Compiling", build);
  messages->AddToolMessage(u"/src/a.pas", u"Identifier not found", u"[Error]", 12, 5, 0, first, build);
  messages->AddToolMessage(u"/src/b.pas", u"found here", u"", 3, 1, 0, second, search);
  messages->AddToolMessage(String(), u"a note", u"[Hint]", 0, 0, first, second, build);
  messages->ShowMessageView(search);
  ASSERT_EQ(Run("print messages\n"), std::nullopt);
  EXPECT_EQ(output_,
            "[Build] Compiling\n"
            "[Build] /src/a.pas(12,5): [Error] Identifier not found\n"
            "[Search] /src/b.pas(3,1): found here\n"
            "[Build] [Hint] a note\n");
  ASSERT_GE(messages->GetGroupCount(), 2);
  std::vector<String> groups;
  for (int i = 0; i < messages->GetGroupCount(); ++i) groups.push_back(messages->GetGroup(i)->GetGroupName());
  EXPECT_EQ(std::vector<String>(groups.end() - 2, groups.end()), (std::vector<String>{u"Build", u"Search"}));
  EXPECT_EQ(host_->Messages().Shown(), std::vector<String>{u"Search"});
  EXPECT_EQ(host_->Messages().Records()[3].Parent, first);
  // clearmessages empties the view; what comes later is printed alone.
  output_.clear();
  messages->AddTitleMessage(u"Later", build);
  ASSERT_EQ(Run("clearmessages\nprint messages\n"), std::nullopt);
  EXPECT_EQ(output_, "");
  messages->AddTitleMessage(u"After", build);
  ASSERT_EQ(Run("print messages\n"), std::nullopt);
  EXPECT_EQ(output_, "[Build] After\n");
}

TEST_F(ScriptRunnerTest, LinesThatCannotBeReadFailBeforeAnyStepRuns) {
  // The file exists, so the open step at the head of most cases would succeed if it ran. The check
  // for no modules at the end relies on that.
  qor::test::WriteBytes(dir_.File("a.pas"), "unit a;\n");
  const std::pair<const char*, const char*> cases[] = {
      {"open a.pas\ncaret 0 1\n", "line 2: caret 0 1: the row and the column are numbers from 1 on"},
      {"open a.pas\ncaret 1\n", "line 2: caret 1: the caret needs a row and a column"},
      {"open a.pas\npress Ctrl+Nothing\n", "line 2: press Ctrl+Nothing: \"Ctrl+Nothing\" is no key"},
      {"open a.pas\n\n\nwait soon\n", "line 4: wait soon: the wait needs a number of milliseconds"},
      {"open a.pas\nprint everything\n",
       "line 2: print everything: print what: buffer, caret, selection, messages, modules, keys, shown, window, "
       "actions, menu, focus, mouse, toolbars, programs, designer or form NAME"},
      {"open a.pas\nelapse 86400001\n", "line 2: elapse 86400001: one elapse step lets at most 86400000 ms pass"},
      {"open a.pas\nselect 1 1 2\n",
       "line 2: select 1 1 2: the selection needs a row and a column where it starts and where it ends"},
      {"open a.pas\nselect 1 1 0 2\n", "line 2: select 1 1 0 2: the row and the column are numbers from 1 on"},
      {"form\n",
       "line 1: form: form FORM [Ctrl|Shift|Alt]... click|dblclick NAME [ITEM], form FORM key KEY... or form FORM "
       "type NAME TEXT"},
      {"form F Ctrl click\n",
       "line 1: form F Ctrl click: form FORM [Ctrl|Shift|Alt]... click|dblclick NAME [ITEM], form FORM key KEY... or "
       "form FORM type NAME TEXT"},
      {"form F Ctrl key Esc\n", "line 1: form F Ctrl key Esc: only a click or a double-click takes Ctrl, Shift or Alt"},
      {"form F key Ctrl+Nothing\n", "line 1: form F key Ctrl+Nothing: \"Ctrl+Nothing\" is no key"},
      {"open a.pas\npage form\n", "line 2: page form: the page is code or designer"},
      {"open\n", "line 1: open: a file name is needed"},
  };
  for (const auto& [script, message] : cases) {
    SCOPED_TRACE(script);
    try {
      // Constructing the runner is enough to read the whole script. Run is never called, and
      // reaching the next line means that the bad line was accepted.
      TScriptRunner runner(FromUtf8(script), dir_.PathU());
      ADD_FAILURE() << "read without an error";
    } catch (const EScriptError& e) {
      EXPECT_EQ(ToUtf8(e.Message()), message);
    }
  }
  EXPECT_TRUE(host_->Modules().empty());
}

TEST_F(ScriptRunnerTest, TheFolderStepNamesTheFolderTheHostWorksIn) {
  // Without a folder step the folder is the one handed to the constructor. A relative name is
  // joined to it, while an absolute one is taken as it is, spaces included.
  EXPECT_EQ(TScriptRunner(u"# nothing\n", u"/scripts").Folder(), u"/scripts");
  EXPECT_EQ(TScriptRunner(u"folder work\nsave\n", u"/scripts").Folder(), u"/scripts/work");
  EXPECT_EQ(TScriptRunner(u"  folder /tmp/x y\n", u"/scripts").Folder(), u"/tmp/x y");
}

TEST_F(ScriptRunnerTest, KeysReachTheBindingsOnTheCodePageOnly) {
  qor::test::WriteBytes(dir_.File("a.pas"), "unit a;\n");
  ASSERT_EQ(Run("open a.pas\npage designer\npress Ctrl+K\npage code\nprint keys\n"), std::nullopt);
  // The key pressed on the designer page is recorded as one that went on to the IDE.
  EXPECT_EQ(output_, "Ctrl+K\n");
  EXPECT_EQ(host_->PageKind(), THost::TPageKind::Code);
  // The script opens nothing, since a.pas is still open from the run before. The edit fails on its
  // page, and the buffer keeps its text.
  EXPECT_EQ(Run("page designer\nedit x\n"), u"line 2: edit x: the form designer is in front, not the code editor");
  EXPECT_EQ(host_->TopBuffer()->Text(), "unit a;\n");
}

TEST_F(ScriptRunnerTest, ASelectionRunsFromTheFirstPlaceToTheSecondWithTheCaretAtTheSecond) {
  qor::test::WriteBytes(dir_.File("a.pas"), "unit a;\ninterface\nend.\n");
  // Either way round, the selection's text is the same; the caret ends where
  // the drag ended.
  ASSERT_EQ(Run("open a.pas\nselect 1 6 2 4\nprint selection\nprint caret\n"
                "select 2 4 1 6\nprint selection\nprint caret\n"),
            std::nullopt);
  // Column 6 of "unit a;" is the a, and column 4 of the next line lies after "int", so the end
  // column is not part of the text. The bounds are printed in the order of the text for both
  // directions; only the caret differs, 2 4 and then 1 6.
  EXPECT_EQ(output_, "1 6 2 4\na;\nint\n2 4\n1 6 2 4\na;\nint\n1 6\n");
  output_.clear();
  // Nothing selected yet in a file opened anew.
  qor::test::WriteBytes(dir_.File("b.pas"), "unit b;\n");
  EXPECT_EQ(Run("open b.pas\nprint selection\n"), u"line 2: print selection: nothing is selected");
  // "unit b;" and its line break count as two lines, the second one empty, so row 3 is the first
  // that does not exist.
  EXPECT_EQ(Run("select 1 1 3 1\n"), u"line 1: select 1 1 3 1: the file has 2 lines");
}

// Binds keys to procedures that answer as given: unhandled is what the
// binding of a disabled command answers. Counts the handled presses.
class TAnsweringBinding final : public IOTAKeyboardBinding {
 public:
  explicit TAnsweringBinding(std::vector<std::pair<String, TKeyBindingResult>> answers)
      : answers_(std::move(answers)) {}
  void BindKeyboard(IOTAKeyBindingServices& services) override {
    for (const auto& [key, answer] : answers_) {
      // Each handler gets its own copy of the answer for its key. It also keeps a plain pointer to
      // this object, which must live as long as the key is bound.
      const TKeyBindingResult given = answer;
      services.AddKeyBinding(
          {TextToShortCut(key)},
          [this, given](IOTAKeyContext&, TShortCut, TKeyBindingResult& result) {
            // Only presses answered with krHandled count, which lets a test see how far a press
            // step got.
            if (given == krHandled) ++handled;
            result = given;
          },
          nullptr);
    }
  }
  TBindingType GetBindingType() override { return btPartial; }
  String GetName() override { return u"answering"; }
  String GetDisplayName() override { return GetName(); }
  int handled = 0;

 private:
  std::vector<std::pair<String, TKeyBindingResult>> answers_;
};

TEST_F(ScriptRunnerTest, AKeyWhoseBindingDoesNotRunItsCommandFailsThePressSayingWhy) {
  qor::test::WriteBytes(dir_.File("a.pas"), "unit a;\n");
  const auto binding = std::make_shared<TAnsweringBinding>(
      std::vector<std::pair<String, TKeyBindingResult>>{{u"Ctrl+K", krUnhandled}, {u"Ctrl+J", krHandled}});
  QueryService<IOTAKeyboardServices>(host_->Services())->AddKeyboardBinding(binding);
  // Soon after the caret was placed: the failure says how long ago.
  EXPECT_EQ(Run("open a.pas\ncaret 1 3\nelapse 40\npress Ctrl+J Ctrl+K Ctrl+J\n"),
            u"line 4: press Ctrl+J Ctrl+K Ctrl+J: a key binding took Ctrl+K, but its command did not run (it is "
            u"disabled here); the caret was placed 40 ms ago on the IDE's clock, and the add-in may not follow it "
            u"yet (elapse lets it)");
  // The step stops at Ctrl+K, so the second Ctrl+J is never pressed and the count stays at one.
  EXPECT_EQ(binding->handled, 1);
  // Long after, the reason alone.
  EXPECT_EQ(Run("caret 1 2\nelapse 1000\npress Ctrl+K\n"),
            u"line 3: press Ctrl+K: a key binding took Ctrl+K, but its command did not run (it is disabled here)");
  // A key that no binding has goes on to the IDE, as ever; one on the
  // designer page too.
  output_.clear();
  ASSERT_EQ(Run("press Ctrl+B\npage designer\npress Ctrl+K\npage code\nprint keys\n"), std::nullopt);
  // The list of keys belongs to the host and is not emptied with output_. Its first two entries
  // are the Ctrl+K presses that failed above; an unhandled key is passed on as well.
  EXPECT_EQ(output_, "Ctrl+K\nCtrl+K\nCtrl+B\nCtrl+K\n");
}

// A worker with one job slot: Queue (main thread) makes a job due; the
// thread takes it, holds the result back until the main thread has asked
// whether work is due (so that only a waiting caller can see the result),
// and posts it to a window, whose procedure delivers it. The job is due from
// Queue until it has been delivered.
class TJobWorker {
 public:
  // The thread starts last, when the window it posts to and the probe it waits for exist.
  explicit TJobWorker(ManualClock& clock) : clock_(clock) {
    window_ = AllocateHWnd([this](TMessage& message) {
      if (message.Msg != WM_USER) return;
      deliveredAt_.push_back(clock_.NowMs());
      // The job stops being due only here, after delivery. Cleared any earlier, a result still
      // waiting in the message queue would look like finished work.
      due_.store(false, std::memory_order_release);
    });
    probe_ = RegisterBackgroundWork([this] {
      asked_.store(true, std::memory_order_release);
      return due_.load(std::memory_order_acquire);
    });
    thread_ = std::thread([this] { Execute(); });
  }
  // The order matters. The probe goes first so that nobody asks a dying object, stopping_ then
  // ends the thread's spin, and stop_ ends its wait. The window is released only after the join,
  // as the thread may still post to it.
  ~TJobWorker() {
    UnregisterBackgroundWork(probe_);
    stopping_.store(true, std::memory_order_release);
    {
      // stop_ changes under the mutex so that the thread cannot miss it between testing its
      // condition and going to sleep.
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    signal_.notify_one();
    thread_.join();
    DeallocateHWnd(window_);
  }

  void Queue() {
    due_.store(true, std::memory_order_release);
    // Must be reset before the job is handed over. Otherwise an answer given for an earlier job
    // would let the thread post at once.
    asked_.store(false, std::memory_order_release);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queued_ = true;
    }
    signal_.notify_one();
  }
  // The clock's times at which results were delivered.
  const std::vector<std::uint64_t>& DeliveredAt() const { return deliveredAt_; }

 private:
  void Execute() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      // The condition is tested under the lock, so a job queued before the thread got here is not
      // lost and a spurious wake-up does nothing.
      signal_.wait(lock, [this] { return queued_ || stop_; });
      if (stop_) return;
      queued_ = false;
      // Released while spinning, since Queue and the destructor need the mutex on the main thread.
      lock.unlock();
      // Waits until the probe has been called since Queue; stopping_ is the way out when no one
      // asks again.
      while (!asked_.load(std::memory_order_acquire) && !stopping_.load(std::memory_order_acquire)) {
        std::this_thread::yield();
      }
      PostMessage(window_, WM_USER);
      lock.lock();
    }
  }

  ManualClock& clock_;
  HWND window_ = 0;
  TBackgroundWorkId probe_ = 0;
  std::atomic<bool> due_{false};
  std::atomic<bool> asked_{false};
  std::atomic<bool> stopping_{false};
  std::vector<std::uint64_t> deliveredAt_;  // main thread
  std::mutex mutex_;
  std::condition_variable signal_;
  // Guarded by mutex_, as is stop_. It is a flag and not a count, so queuing again before the
  // thread has taken the job still makes one job.
  bool queued_ = false;
  bool stop_ = false;
  std::thread thread_;
};

TEST_F(ScriptRunnerTest, ElapseWaitsForTheBackgroundWorkThatIsDueAndNotForAnIdleWorker) {
  TJobWorker worker(clock_);
  // Idle: nothing is due, the milliseconds pass.
  ASSERT_EQ(Run("elapse 5\n"), std::nullopt);
  EXPECT_EQ(clock_.NowMs(), 1005u);
  EXPECT_TRUE(worker.DeliveredAt().empty());
  // A queued job's result is delivered within the first millisecond.
  worker.Queue();
  ASSERT_EQ(Run("elapse 3\n"), std::nullopt);
  // The clock stood at 1005, so 1006 is the first millisecond of the step. The other two pass
  // afterwards and bring it to 1008.
  EXPECT_EQ(worker.DeliveredAt(), std::vector<std::uint64_t>({1006}));
  EXPECT_EQ(clock_.NowMs(), 1008u);
  // Also by an elapse of no time.
  worker.Queue();
  ASSERT_EQ(Run("elapse 0\n"), std::nullopt);
  EXPECT_EQ(worker.DeliveredAt(), std::vector<std::uint64_t>({1006, 1008}));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ScriptRunnerTest, ElapseFailsWhenBackgroundWorkStaysDue) {
  const TBackgroundWorkId probe = RegisterBackgroundWork([] { return true; });
  const std::optional<String> failure = Run("elapse 20\n", 50);
  // Taken out before the assertion, which could leave the test and would otherwise leave a probe
  // that reports work forever.
  UnregisterBackgroundWork(probe);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(ToUtf8(*failure), "line 1: elapse 20: background work was still due after 50 ms of real time");
  // The step stopped at its first millisecond.
  EXPECT_EQ(clock_.NowMs(), 1001u);
}

}  // namespace
}  // namespace qor::host::test
