// The IDE's message server over the simulated IDE's message view: lines,
// the "Qor" group, and showing the view only once the IDE is ready, through
// one retry that the server owns.
#include <gtest/gtest.h>

#include "foundation/core/Timers.h"
#include "host/core/Host.h"
#include "ide/addin/Expert.h"
#include "ide/bridge/IdeMessageServer.h"
#include "ide/bridge/IdeQueries.h"
#include "platform/os/MainLoop.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

using host::THost;
using host::TMessageRecord;

// Drives TQorD7MessageServer against a simulated IDE and reads back what reached its message view.
// The server finds the host through the services root, the question whether an editor window
// exists is answered from a flag that a test flips, and the timers run on a manual clock. A
// waiting retry therefore comes due only when Elapse moves the time and drains the loop. Lines
// renders the recorded messages for comparison, while the host's Shown list tells how often the
// view was brought up, and for which group.
class IdeMessageServerTest : public ::testing::Test {
 protected:
  IdeMessageServerTest() {
    host_ = THost::Create(dir_.PathU());
    BorlandIDEServices() = host_->Services();
    IdeQueries().EditorWindowExists = [this] { return editorWindow_; };
    InitializeTimers();
  }
  // ResetIdeQueries drops the lambda that captured this fixture, which must not outlive it. The
  // services root lets go of the host before the host shuts down.
  ~IdeMessageServerTest() override {
    FinalizeTimers();
    ResetIdeQueries();
    BorlandIDEServices().reset();
    host_->Shutdown();
  }
  // Advances the clock by ms in steps of 10 ms, draining the loop.
  void Elapse(std::uint64_t ms) {
    // Small steps let a timer fire close to its due time and start again within one call. An ms
    // that is no multiple of 10 is rounded up to the next step.
    for (std::uint64_t t = 0; t < ms; t += 10) {
      clock_.Advance(10);
      loop_.ProcessMessages();
    }
  }
  std::vector<String> Lines() const {
    std::vector<String> lines;
    for (const TMessageRecord& r : host_->Messages().Records()) {
      lines.push_back(Format(u"[%s] %s(%d,%d) %s %s", {r.Group, r.FileName, r.Line, r.Column, r.Prefix, r.Text}));
    }
    return lines;
  }

  TempDir dir_;
  ManualClock clock_{100000};
  // Holds the clock's address, so it has to be declared after the clock.
  TMainLoop loop_{&clock_};
  std::shared_ptr<THost> host_;
  bool editorWindow_ = false;
};

TEST_F(IdeMessageServerTest, EveryLineWithTextIsOneToolMessageAtTheSamePlaceInTheQorGroup) {
  TQorD7MessageServer server;
  // The text mixes all three line breaks: \r\n, a lone \r and a lone \n. The line of a space and a
  // tab is dropped, so three messages remain, each at 7,3 and not at a position counted on per
  // line.
  server.AddMessage(u"/p/Unit1.pas", u"first\r\n \t \nthird\rfourth\n", 7, 3);
  server.AddText(u"");
  server.AddText(u"  \r\n  ");
  server.AddText(u"last");
  EXPECT_EQ(Lines(), (std::vector<String>{u"[Qor] /p/Unit1.pas(7,3) Qor first", u"[Qor] /p/Unit1.pas(7,3) Qor third",
                                          u"[Qor] /p/Unit1.pas(7,3) Qor fourth", u"[Qor] (0,0) Qor last"}));
  // One group, made by the first line.
  int qorGroups = 0;
  for (const auto& group : host_->Messages().Groups()) qorGroups += group->GetGroupName() == u"Qor" ? 1 : 0;
  EXPECT_EQ(qorGroups, 1);
}

TEST_F(IdeMessageServerTest, AGroupThatDiffersOnlyInCaseIsTaken) {
  host_->Messages().AddGroup(u"QOR");
  const std::size_t groups = host_->Messages().Groups().size();
  TQorD7MessageServer server;
  server.AddText(u"a line");
  EXPECT_EQ(host_->Messages().Groups().size(), groups);
  // The message carries the existing group's spelling, QOR, which shows that it went into that
  // group.
  EXPECT_EQ(Lines(), std::vector<String>{u"[QOR] (0,0) Qor a line"});
}

TEST_F(IdeMessageServerTest, WithoutTheGroupShowingDoesNothing) {
  editorWindow_ = true;
  TQorD7MessageServer server;
  server.ShowMessages();
  // The editor window is there, so the missing group alone stops the view; no retry is queued for
  // it either.
  EXPECT_TRUE(host_->Messages().Shown().empty());
  EXPECT_FALSE(server.RetryPending());
}

TEST_F(IdeMessageServerTest, AnEditorWindowLetsTheViewShowAtOnce) {
  editorWindow_ = true;
  TQorD7MessageServer server;
  server.AddText(u"x");
  server.ShowMessages();
  EXPECT_EQ(host_->Messages().Shown(), std::vector<String>{u"Qor"});
}

TEST_F(IdeMessageServerTest, BeforeAnEditorWindowTheViewShowsOnTheFirstRetryAfterOneAppears) {
  TQorD7MessageServer server;
  server.AddText(u"x");
  server.ShowMessages();
  server.ShowMessages();  // a second request while one waits adds no retry
  EXPECT_TRUE(server.RetryPending());
  Elapse(5000);  // two retries, both refused
  EXPECT_TRUE(host_->Messages().Shown().empty());
  EXPECT_TRUE(server.RetryPending());
  // The second ShowMessages shared the first one's timer, and refused retries did not add more.
  EXPECT_EQ(TimerPool()->Timers().GetCount(), 1);
  editorWindow_ = true;
  // Long enough to reach the next retry, the first one that sees the window.
  Elapse(2600);
  EXPECT_EQ(host_->Messages().Shown(), std::vector<String>{u"Qor"});
  EXPECT_FALSE(server.RetryPending());
  Elapse(10000);
  EXPECT_EQ(host_->Messages().Shown().size(), 1u);
}

TEST_F(IdeMessageServerTest, WithoutAnEditorWindowTheViewShowsOnTheFirstRetryAfterOneMinute) {
  TQorD7MessageServer server;
  server.AddText(u"x");
  server.ShowMessages();
  // One second short of the minute, so the retries up to here are refused.
  Elapse(59000);
  EXPECT_TRUE(host_->Messages().Shown().empty());
  // Brings the total to 62500 ms: past the minute, with room for the retry that follows it.
  Elapse(3500);
  EXPECT_EQ(host_->Messages().Shown(), std::vector<String>{u"Qor"});
  // Later requests show at once.
  server.ShowMessages();
  EXPECT_EQ(host_->Messages().Shown().size(), 2u);
}

TEST_F(IdeMessageServerTest, AServerDestroyedWithARetryPendingLeavesNoTimerBehind) {
  {
    TQorD7MessageServer server;
    server.AddText(u"x");
    server.ShowMessages();
    ASSERT_TRUE(server.RetryPending());
  }
  editorWindow_ = true;
  Elapse(5000);
  EXPECT_TRUE(host_->Messages().Shown().empty());
  // The pool may still hold the timer's entry; what counts is that it is finished and cannot call
  // into the destroyed server.
  for (int i = 0; i < TimerPool()->Timers().GetCount(); ++i) EXPECT_TRUE(TimerPool()->Timers().Timer(i)->Finished());
}

TEST_F(IdeMessageServerTest, TheTestMessagesNameTheTopBuffersFile) {
  WriteBytes(dir_.File("Unit1.pas"), "unit Unit1;\n");
  ASSERT_TRUE(host_->OpenFile(u"Unit1.pas"));
  editorWindow_ = true;
  TQorD7MessageServer server;
  server.WriteTestMessages();
  const String file = host_->TopBuffer()->GetFileName();
  EXPECT_EQ(Lines(),
            (std::vector<String>{u"[Qor] (0,0) Qor Simple message", u"[Qor] " + file + u"(1,500) Qor Line message"}));
  EXPECT_EQ(host_->Messages().Shown(), std::vector<String>{u"Qor"});
}

}  // namespace
}  // namespace qor::test
