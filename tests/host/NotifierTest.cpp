// Notifier registration on the IDE, modules and buffers: indexes, calls,
// removal inside callbacks, Destroyed and nothing after it.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/core/Services.h"
#include "tests/host/HostFixture.h"

namespace qor::host::test {
namespace {

// Changes, closes and shuts down host objects that carry recording notifiers, then compares the
// calls each one logged, in order. AddNotifier gives an index that RemoveNotifier takes back, and
// -1 means the registration was refused. The onCall hooks act in the middle of a round, where they
// remove entries or throw. The destroyed and afterDestroyed counters show whether an object's end
// was told once and whether calls followed it.
class NotifierTest : public THostFixture {};

TEST_F(NotifierTest, NotifiersFireUntilRemovedAndStaleIndexesRemoveNothing) {
  const auto buffer = OpenBuffer("a.pas", "x");
  auto first = std::make_shared<TRecordingNotifier>("first");
  auto second = std::make_shared<TRecordingNotifier>("second");
  const int a = buffer->AddNotifier(first);
  const int b = buffer->AddNotifier(second);
  EXPECT_NE(a, b);
  // A null notifier is refused instead of stored, so the rounds below have no empty entry to call.
  EXPECT_EQ(buffer->AddNotifier(nullptr), -1);
  buffer->Change("xy");
  buffer->RemoveNotifier(a);
  buffer->RemoveNotifier(a);      // again: nothing
  buffer->RemoveNotifier(12345);  // unknown: nothing
  buffer->Change("xyz");
  EXPECT_EQ(first->calls, std::vector<std::string>{"first: Modified"});
  EXPECT_EQ(second->calls, (std::vector<std::string>{"second: Modified", "second: Modified"}));
  // An index is never given out twice, so a stale one cannot hit a newcomer.
  auto third = std::make_shared<TRecordingNotifier>();
  const int c = buffer->AddNotifier(third);
  EXPECT_NE(c, a);
  buffer->RemoveNotifier(a);
  buffer->Change("xyz!");
  EXPECT_EQ(third->calls, std::vector<std::string>{"Modified"});
}

TEST_F(NotifierTest, ANotifierMayRemoveItselfOrANeighbourInsideACallback) {
  const auto buffer = OpenBuffer("a.pas", "x");
  auto self = std::make_shared<TRecordingNotifier>("self");
  auto victim = std::make_shared<TRecordingNotifier>("victim");
  auto last = std::make_shared<TRecordingNotifier>("last");
  // The hook below is set before the indexes exist. It captures these variables by reference and
  // reads them at the first Change, when both are filled in.
  int selfIndex = -1, victimIndex = -1;
  // A shared_ptr captured by the hook would make the notifier own itself, and it would never be
  // released.
  std::weak_ptr<TRecordingNotifier> selfWeak = self;
  self->onCall = [&](const std::string&) {
    buffer->RemoveNotifier(selfIndex);
    buffer->RemoveNotifier(victimIndex);
    // The host dropped its reference, but the object lives to the end of
    // its own call.
    EXPECT_FALSE(selfWeak.expired());
  };
  // The order of registration matters: self is called first and removes victim before its turn in
  // the same round.
  selfIndex = buffer->AddNotifier(self);
  victimIndex = buffer->AddNotifier(victim);
  buffer->AddNotifier(last);
  self.reset();  // the host holds the only reference now
  buffer->Change("xy");
  // The second round reaches last alone, which is why last has two calls and victim none.
  buffer->Change("xyz");
  EXPECT_TRUE(selfWeak.expired()) << "released once its call returned";
  EXPECT_TRUE(victim->calls.empty()) << "removed during the round, so not called later in it";
  EXPECT_EQ(last->calls, (std::vector<std::string>{"last: Modified", "last: Modified"}));
}

TEST_F(NotifierTest, DestroyedComesOnceOnCloseAndNothingAfterIt) {
  const auto buffer = OpenBuffer("a.pas", "x");
  const auto module = buffer->Module();
  auto onBuffer = std::make_shared<TRecordingNotifier>("buffer");
  auto onModule = std::make_shared<TRecordingNotifier>("module");
  const int bufferIndex = buffer->AddNotifier(onBuffer);
  module->AddNotifier(onModule);
  // Destroyed unregisters itself, as the add-in's notifiers do; harmless.
  onBuffer->onCall = [&](const std::string& call) {
    if (call == "Destroyed") buffer->RemoveNotifier(bufferIndex);
  };
  // Fetched while the buffer is alive, so that a view outliving its buffer can be used below.
  std::shared_ptr<IOTAEditView> view = buffer->TopView();

  ASSERT_TRUE(host->CloseModule(module, true));
  // The buffer's notifier hears of the view's removal before its own Destroyed; the module's
  // notifier hears neither of the buffer's events.
  EXPECT_EQ(onBuffer->calls, (std::vector<std::string>{"buffer: ViewRemoved", "buffer: Destroyed"}));
  EXPECT_EQ(onModule->calls, std::vector<std::string>{"module: Destroyed"});

  // Whatever happens to the dead objects afterwards reaches nobody.
  EXPECT_THROW(buffer->Change("y"), EInvalidOperation);
  EXPECT_EQ(buffer->AddNotifier(onBuffer), -1);
  EXPECT_EQ(module->AddNotifier(onModule), -1);
  EXPECT_FALSE(module->Close());
  view->GetPosition()->Move(1, 1);
  host->Shutdown();
  // Counted after Shutdown: telling these notifiers again there would make it 2.
  EXPECT_EQ(onBuffer->destroyed, 1);
  EXPECT_EQ(onModule->destroyed, 1);
  EXPECT_EQ(onBuffer->afterDestroyed, 0);
  EXPECT_EQ(onModule->afterDestroyed, 0);
}

TEST_F(NotifierTest, IdeNotifiersGetDestroyedAtShutdownAndServicesAnswerNothingAfterwards) {
  const auto services = host->Services();
  // Kept across Shutdown to show that an interface obtained earlier goes quiet too, not just new
  // queries.
  auto ideServices = QueryService<IOTAServices>(services);
  ASSERT_TRUE(ideServices);
  auto notifier = std::make_shared<TRecordingNotifier>();
  const int index = ideServices->AddNotifier(notifier);
  ASSERT_GE(index, 0);
  Write("a.pas", "x");
  host->OpenFile(u"a.pas");
  host->Shutdown();
  // The file is still open when Shutdown starts. Destroyed must come last, after the remaining
  // file notification.
  EXPECT_EQ(notifier->calls, (std::vector<std::string>{"FileNotification 0 a.pas", "FileNotification 1 a.pas",
                                                       "FileNotification 2 a.pas", "Destroyed"}));
  EXPECT_EQ(QueryService<IOTAServices>(services), nullptr);
  EXPECT_EQ(ideServices->AddNotifier(std::make_shared<TRecordingNotifier>()), -1);
  ideServices->RemoveNotifier(index);
  EXPECT_EQ(notifier->afterDestroyed, 0);
}

TEST_F(NotifierTest, WhatACallbackThrowsGoesToTheExceptionHandlerAndTheRoundGoesOn) {
  const auto buffer = OpenBuffer("a.pas", "x");
  auto thrower = std::make_shared<TRecordingNotifier>();
  thrower->onCall = [](const std::string&) { throw Exception(u"callback failed"); };
  auto next = std::make_shared<TRecordingNotifier>();
  // The thrower is registered first, so the call that next receives proves the round went on past
  // the exception.
  buffer->AddNotifier(thrower);
  buffer->AddNotifier(next);
  // The edit stands although a callback threw: Change answers true and the text is the new one.
  EXPECT_TRUE(buffer->Change("y"));
  EXPECT_EQ(buffer->Text(), "y");
  EXPECT_EQ(next->calls, std::vector<std::string>{"Modified"});
  EXPECT_EQ(errors, std::vector<std::string>{"callback failed"});
}

}  // namespace
}  // namespace qor::host::test
