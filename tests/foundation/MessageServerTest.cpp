/*
 * Follows a message from a server's text, format and file forms to the place that keeps it:
 * nowhere for the base server, a list for the capturing one, the installed sink for
 * TSinkMessageServer. Installed server and installed sink are separate process-wide state, so the
 * tests set both up and take them down again, the sink mostly through nested scopes. The last
 * tests write to the sink directly, also from inside its own callback and from several threads
 * while it is being exchanged.
 */
#include "foundation/core/MessageServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/MessageSink.h"
#include "platform/rtl/system/Exceptions.h"

namespace qor {
namespace {

// The base class as it stands: every operation is a no-op.
class BareServer : public TQorMessageServer {};

TEST(MessageServerTest, TheBaseServerDoesNothing) {
  auto sink = std::make_shared<TRecordingMessageSink>();
  // The recording sink is installed although the server should not reach it: with no sink, a
  // leaked line would be dropped and the checks below would pass anyway.
  TMessageSinkScope scope(sink);
  BareServer server;
  server.AddText(u"lost");
  server.AddTextFmt(u"%d", {1});
  server.AddMessage(u"a.pas", u"lost", 1, 2);
  server.ShowMessages();
  server.WriteTestMessages();
  EXPECT_TRUE(sink->Lines().empty());
  EXPECT_EQ(sink->ShowCount(), 0);
}

TEST(MessageServerTest, TheTextFormsReachAddMessageWithTheirArguments) {
  TCapturingMessageServer server;
  server.AddText(u"plain");
  server.AddTextFmt(u"%s has %d errors", {String(u"Unit1"), 3});
  server.AddMessageFmt(u"Undeclared identifier: '%s'", {String(u"Foo")}, 12, 7, u"/src/Unit1.pas");
  // A line holds file, text, line and column, in that order, while AddMessageFmt takes the format
  // first and the file last. The plain text forms leave the file empty and both numbers 0.
  EXPECT_EQ(server.Messages(), (std::vector<TMessageLine>{
                                   {u"", u"plain", 0, 0},
                                   {u"", u"Unit1 has 3 errors", 0, 0},
                                   {u"/src/Unit1.pas", u"Undeclared identifier: 'Foo'", 12, 7},
                               }));
  server.ShowMessages();
  server.WriteTestMessages();
  server.WriteTestMessages();
  EXPECT_EQ(server.ShowCount(), 1);
  EXPECT_EQ(server.WriteTestCount(), 2);
  // A broken format raises before anything is added.
  EXPECT_THROW(server.AddTextFmt(u"%d", {String(u"x")}), EConvertError);
  EXPECT_EQ(server.Messages().size(), 3u);
}

TEST(MessageServerTest, TheSinkServerHandsLinesToTheInstalledSink) {
  auto sink = std::make_shared<TRecordingMessageSink>();
  TMessageSinkScope scope(sink);
  TSinkMessageServer server;
  server.AddMessageFmt(u"line %d", {5}, 5, 1, u"b.cs");
  server.AddText(u"done");
  server.ShowMessages();
  EXPECT_EQ(sink->Lines(), (std::vector<TMessageLine>{{u"b.cs", u"line 5", 5, 1}, {u"", u"done", 0, 0}}));
  EXPECT_EQ(sink->ShowCount(), 1);
}

TEST(MessageServerTest, TheGlobalServerIsSilentUntilInstalledAndAfterFinalization) {
  // The server is process-wide and another test may have left one, so it is removed first;
  // otherwise the nullptr expected from SetMessageServer below would not hold.
  FinalizeMessageServer();
  EXPECT_FALSE(HasMessageServer());
  MessageServer().AddText(u"nobody listens");  // must not crash

  auto owned = std::make_unique<TCapturingMessageServer>();
  // Ownership moves into the global slot, so this raw pointer is the way to look at the server
  // afterwards.
  TCapturingMessageServer* capturing = owned.get();
  EXPECT_EQ(SetMessageServer(std::move(owned)), nullptr);
  EXPECT_TRUE(HasMessageServer());
  MessageServer().AddText(u"heard");
  EXPECT_EQ(capturing->Texts(), (std::vector<String>{u"heard"}));

  // The former server comes back with its ownership. Holding it in previous keeps capturing valid
  // for the last check, after the second server has been finalized.
  auto previous = SetMessageServer(std::make_unique<TCapturingMessageServer>());
  EXPECT_EQ(previous.get(), capturing);
  FinalizeMessageServer();
  EXPECT_FALSE(HasMessageServer());
  MessageServer().AddText(u"after finalization");
  EXPECT_EQ(capturing->Texts(), (std::vector<String>{u"heard"}));
}

// ---- the platform's sink --------------------------------------------------------

TEST(MessageSinkTest, LinesAreDroppedWithoutASinkAndScopesRestoreThePreviousOne) {
  // Remembers whatever sink was installed, to put it back at the end, and starts from none.
  auto before = SetMessageSink(nullptr);
  WriteMessageLine({u"", u"dropped", 0, 0});
  ShowMessageSink();

  auto outer = std::make_shared<TRecordingMessageSink>();
  auto inner = std::make_shared<TRecordingMessageSink>();
  {
    TMessageSinkScope a(outer);
    WriteMessageLine({u"", u"one", 0, 0});
    {
      TMessageSinkScope b(inner);
      WriteMessageLine({u"", u"two", 0, 0});
    }
    WriteMessageLine({u"", u"three", 0, 0});
    EXPECT_EQ(GetMessageSink(), outer);
  }
  EXPECT_EQ(GetMessageSink(), nullptr);
  EXPECT_EQ(outer->Texts(), (std::vector<String>{u"one", u"three"}));
  EXPECT_EQ(inner->Texts(), (std::vector<String>{u"two"}));
  SetMessageSink(before);
}

// A sink that swaps itself out on its first line.
class OneLineSink : public TMessageSink {
 public:
  void AddLine(const TMessageLine& line) override {
    // The text is stored before the exchange, because touching a member after the last reference
    // has gone would be a use of freed memory.
    texts.push_back(line.Text);
    SetMessageSink(nullptr);  // may drop the last reference to this sink
  }
  std::vector<String> texts;
};

TEST(MessageSinkTest, ASinkMayReplaceItselfWhileWriting) {
  auto sink = std::make_shared<OneLineSink>();
  TMessageSinkScope scope(sink);
  WriteMessageLine({u"", u"first", 0, 0});
  WriteMessageLine({u"", u"second", 0, 0});
  // The second line finds no sink and is dropped. The local shared_ptr still owns the sink, so its
  // texts can be read here.
  EXPECT_EQ(sink->texts, (std::vector<String>{u"first"}));
}

TEST(MessageSinkTest, WritersOnSeveralThreadsLoseNoLine) {
  auto sink = std::make_shared<TRecordingMessageSink>();
  TMessageSinkScope scope(sink);
  constexpr int kThreads = 4;
  constexpr int kLines = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // Each line carries its origin: Line is the thread and Column its counter, so {2, 499} is
      // the last line of the third thread.
      for (int i = 0; i < kLines; ++i) WriteMessageLine({u"", u"x", t, i});
    });
  }
  // Replacing the sink meanwhile is safe too: each line reaches the sink
  // installed when it was written.
  std::vector<std::shared_ptr<TRecordingMessageSink>> sinks = {sink};
  for (int i = 0; i < 50; ++i) {
    auto other = std::make_shared<TRecordingMessageSink>();
    sinks.push_back(other);
    auto previous = SetMessageSink(other);
    // Only this thread exchanges sinks and each round puts the old one back, so the sink taken out
    // is the first one every time.
    EXPECT_EQ(previous, sink);
    SetMessageSink(previous);
  }
  for (auto& th : threads) th.join();
  // Every line arrived exactly once, in one of the sinks, and each thread's
  // lines arrived in order within each sink.
  std::vector<std::vector<int>> seen(kThreads, std::vector<int>(kLines, 0));
  for (const auto& s : sinks) {
    std::vector<int> last(kThreads, -1);
    for (const auto& line : s->Lines()) {
      // Both numbers index the vectors below, so a value out of range has to end the test here.
      ASSERT_TRUE(line.Line >= 0 && line.Line < kThreads && line.Column >= 0 && line.Column < kLines);
      // Starting from -1 lets column 0 pass. Gaps are allowed, since the lines between may have
      // gone to another sink; a repeat or a step back fails.
      EXPECT_GT(line.Column, last[line.Line]);
      last[line.Line] = line.Column;
      ++seen[line.Line][line.Column];
    }
  }
  for (int t = 0; t < kThreads; ++t) {
    // Summed over all sinks, 0 would mean a lost line and 2 a doubled one.
    for (int i = 0; i < kLines; ++i) ASSERT_EQ(seen[t][i], 1) << "thread " << t << ", line " << i;
  }
}

}  // namespace
}  // namespace qor
