// The top-module tracker in the simulated IDE on the fake clock: a switch
// unbinds at once and binds after the sync delay, with the observers told
// in order; the debounce, the bound module left alone, closing and saving,
// the options, the file shown through the link, and the observers' list.
#include "ide/trackers/TopModuleTracker.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/core/Timers.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "ide/settings/RavonOptions.h"
#include "tests/ide/BufferModuleCache.h"
#include "tests/ide/IdeHostFixture.h"

namespace qor::test {
namespace {

// Drives the tracker through three open buffers and checks the file its link is bound to, the file
// still pending, the state of its sync timer and a log of observer events. The fixture builds the
// buffers, module cache, tracker and observer, and Listen turns each event into a line of log_.
// Tests switch buffers with Activate, move the fake clock with Elapse, and read events with
// TakeLog, which empties the log so that a check sees just what happened since the last one. Tests
// that start from a bound file call BindNow first.
constexpr const char* kUnitA = "unit A;\ninterface\ntype\n  TA = class\n  end;\nimplementation\nend.\n";
constexpr const char* kUnitB = "unit B;\ninterface\nimplementation\nend.\n";

class TopModuleTrackerTest : public IdeHostFixture {
 protected:
  // The buffers are opened before the tracker and observer exist, so their opening leaves nothing
  // in log_. The observer comes after the tracker because it registers itself while being
  // constructed.
  TopModuleTrackerTest() {
    InitializeTimers();
    // Kept for the destructor, since a test may change this delay in the shared options.
    delay_ = RavonOptions().GeneralSyncDelay();
    cache_ = std::make_unique<TBufferCache>();
    for (const char* name : {"A.pas", "B.pas", "C.cs"}) {
      const std::string text = name[0] == 'A' ? kUnitA : name[0] == 'B' ? kUnitB : "namespace N { class K { } }\n";
      Open(name, text);
      // The host's resolved name is stored, as the link and the tracker report files in that form;
      // indexes 0, 1 and 2 are A.pas, B.pas and C.cs.
      names_.push_back(host_->Files().Resolve(FromUtf8(name)));
    }
    cache_->Watch();
    SetTopModuleTracker(std::make_unique<TDelphiTopModuleTracker>());
    observer_ = std::make_unique<TTopModuleObserver>();
    Listen(*observer_, "");
  }
  // The observer goes while the tracker can still drop it from its list, and the timers are
  // finalized last because the tracker owns one.
  ~TopModuleTrackerTest() override {
    observer_.reset();
    FreeTopModuleTracker();
    cache_.reset();
    RavonOptions().SetGeneralSyncDelay(delay_);
    FreeRavonOptions();
    FinalizeTimers();
  }

  void Listen(TTopModuleObserver& o, const std::string& prefix) {
    // Builds a handler that owns its copy of the prefix; `what` stays a bare pointer, so pass
    // string literals. The handlers also hold the fixture, which must outlive the observer.
    const auto note = [this, prefix](const char* what) {
      return [this, prefix, what](TTopModuleObserver&) { log_.push_back(prefix + what); };
    };
    o.OnBeginEdit = note("begin edit");
    o.OnEditReset = note("edit reset");
    o.OnModuleChanged = note("changed");
    o.OnViewActivated = note("view activated");
    o.OnEndEdit = note("end edit");
    o.OnLanguageChanged = note("language");
    o.OnModuleSwitched = note("switched");
    o.OnModuleSwitching = note("switching");
    o.OnTopFileSet = [this, prefix](TTopModuleObserver&, const String& name) {
      log_.push_back(prefix + "top file " + ToUtf8(ExtractFileName(name)));
    };
    o.OnStateChanged = [this, prefix](TTopModuleObserver&, TModuleState state) {
      log_.push_back(prefix + "state " + ToUtf8(ModuleStateName(state)));
    };
  }
  // Time moves in 10 ms steps with the messages processed after each, so a timer started by a
  // handler midway still gets the rest of the span. A span that is no multiple of 10 is rounded
  // up: 25 advances 30.
  void Elapse(int ms) {
    for (int t = 0; t < ms; t += 10) {
      clock_.Advance(10);
      loop_.ProcessMessages();
    }
  }
  std::vector<std::string> TakeLog() { return std::exchange(log_, {}); }
  // Needs a live tracker; neither this nor Link() may be used after FreeTopModuleTracker.
  TDelphiTopModuleTracker& Tracker() { return static_cast<TDelphiTopModuleTracker&>(*TopModuleTracker()); }
  TQorModuleLink& Link() { return Tracker().GetModuleLink(); }
  std::string Bound() { return ToUtf8(ExtractFileName(Link().GetFileName())); }
  // Looked up by name on each call, so closing or reopening a file leaves no stale pointer in the
  // fixture.
  std::shared_ptr<host::THostEditBuffer> Buffer(int index) {
    return std::dynamic_pointer_cast<host::THostEditBuffer>(ToolsAPIUtils().FindEditBuffer(names_[index]));
  }
  // A failed ASSERT returns from this helper only; the calling test carries on.
  void Activate(int index) { ASSERT_TRUE(host_->Activate(Buffer(index))); }
  // Bound to the file at once, the log emptied.
  void BindNow(int index) {
    Activate(index);
    // Binds without waiting for the sync timer, so the clock does not move.
    Tracker().CheckTopModule();
    ASSERT_EQ(Link().GetFileName(), names_[index]);
    // Messages still queued by the activation are delivered before the log is emptied; otherwise
    // they would turn up in the test's first check.
    loop_.ProcessMessages();
    TakeLog();
  }

  std::vector<String> names_;
  TCodeModelScope codeModel_;
  int delay_ = 0;
  std::unique_ptr<TBufferCache> cache_;
  std::unique_ptr<TTopModuleObserver> observer_;
  std::vector<std::string> log_;
};

TEST_F(TopModuleTrackerTest, ActivatingABufferBindsTheLinkAfterTheSyncDelayWithTheEventsInOrder) {
  // The waits below are chosen for this default: 150 ms falls short of it, and 150 + 200 = 350 ms
  // is past it.
  ASSERT_EQ(RavonOptions().GeneralSyncDelay(), 200);
  EXPECT_EQ(Tracker().SyncTimer().Interval(), 200u);
  EXPECT_EQ(ModuleCacheSettleDelay(), static_cast<std::uint32_t>(RavonOptions().ModifiedSyncDelay()));
  Activate(0);
  // Nothing was bound yet, so there is no unbinding to report.
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"view activated"});
  EXPECT_EQ(Bound(), "");
  EXPECT_EQ(Tracker().PendingFileName(), names_[0]);
  Elapse(150);
  EXPECT_EQ(Bound(), "");
  EXPECT_TRUE(TakeLog().empty());
  Elapse(200);
  EXPECT_EQ(Bound(), "A.pas");
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"switching", "changed", "language", "state msStale", "switched"}));
  EXPECT_EQ(Tracker().PendingFileName(), u"");
  EXPECT_EQ(Tracker().GetLanguageKind(), TSourceLanguageKind::lanPascal);

  // Another module unbinds at once.
  Activate(2);
  // Unbinding reports msNoSource and no language event, and it is complete before the view's
  // activation is told.
  EXPECT_EQ(TakeLog(),
            (std::vector<std::string>{"switching", "changed", "state msNoSource", "switched", "view activated"}));
  Elapse(350);
  EXPECT_EQ(Bound(), "C.cs");
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"switching", "changed", "language", "state msStale", "switched"}));
  EXPECT_EQ(Tracker().GetLanguageKind(), TSourceLanguageKind::lanCSharp);
}

TEST_F(TopModuleTrackerTest, SwitchingAwayAndBackWithinTheDelayBindsOnceOneDelayAfterTheReturn) {
  BindNow(0);
  Activate(1);
  EXPECT_EQ(Bound(), "");
  Elapse(100);
  Activate(0);
  Elapse(150);  // 250 ms after the switch to B, 150 after the return
  EXPECT_EQ(Bound(), "");
  // Now 350 ms after the return, past the 200 ms delay.
  Elapse(200);
  EXPECT_EQ(Bound(), "A.pas");
  int switched = 0;
  for (const std::string& line : TakeLog()) switched += line == "switched";
  EXPECT_EQ(switched, 2);  // the unbinding and one binding
  // A timer left over from the switch to B would show up here as a further event.
  Elapse(500);
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(TopModuleTrackerTest, TheBoundModuleActivatedAgainStaysBound) {
  BindNow(0);
  Activate(0);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"view activated"});
  EXPECT_EQ(Bound(), "A.pas");
  // No switch is scheduled, so no later tick can rebind the module.
  EXPECT_FALSE(Tracker().SyncTimer().Enabled());
}

TEST_F(TopModuleTrackerTest, ClosingTheBoundFileUnbindsAtOnceAndAnotherFileChangesNothing) {
  BindNow(0);
  ASSERT_TRUE(host_->CloseModule(Buffer(1)->Module(), true));
  // Longer than the 200 ms delay, so a switch wrongly scheduled by closing B would have taken
  // effect.
  Elapse(300);
  EXPECT_EQ(Bound(), "A.pas");
  ASSERT_TRUE(host_->CloseModule(Buffer(0)->Module(), true));
  EXPECT_EQ(Bound(), "");
  EXPECT_EQ(TakeLog().at(0), "switching");
}

TEST_F(TopModuleTrackerTest, TheLastClosedViewUnbindsWhenItsMessageArrives) {
  BindNow(0);
  // Gives the tracker a pending file and a running timer, so the checks below show that both are
  // cancelled.
  Tracker().QueueTopFile(names_[1]);
  ASSERT_TRUE(Tracker().SyncTimer().Enabled());
  // Closed from the last to the first, so the bound A.pas goes last.
  for (int i = 2; i >= 0; --i) ASSERT_TRUE(host_->CloseModule(Buffer(i)->Module(), true));
  loop_.ProcessMessages();
  EXPECT_FALSE(ToolsAPIUtils().GetTopEditView());
  EXPECT_EQ(Tracker().PendingFileName(), u"");
  EXPECT_FALSE(Tracker().SyncTimer().Enabled());
  EXPECT_EQ(Bound(), "");
}

TEST_F(TopModuleTrackerTest, SavingTheBoundModuleReparsesItAndAnotherModuleIsLeftAlone) {
  BindNow(0);
  // Parsed first, so that the edit below is what makes the link out of date.
  ASSERT_TRUE(Link().UpdateModule());
  const auto other = cache_->FindOrAddModule(names_[1]);
  ToolsAPIUtils().SetEditorText(*Buffer(1), u"unit B;\ninterface\nimplementation\nend.\n// b\n");
  ToolsAPIUtils().SetEditorText(*Buffer(0), u"unit A;\ninterface\nimplementation\nend.\n// a\n");
  ASSERT_FALSE(Link().IsUpToDate());
  ASSERT_TRUE(host_->SaveModule(Buffer(1)->Module()));
  // Saving B must reparse neither the bound module nor B's own cached one.
  EXPECT_FALSE(Link().IsUpToDate());
  EXPECT_NE(other->State(), msUpToDate);
  ASSERT_TRUE(host_->SaveModule(Buffer(0)->Module()));
  EXPECT_TRUE(Link().IsUpToDate());
  EXPECT_NE(other->State(), msUpToDate);
}

TEST_F(TopModuleTrackerTest, ANewSyncDelayIsUsedFromTheNextSwitchOn) {
  RavonOptions().SetGeneralSyncDelay(1000);
  RavonOptions().SetModifiedSyncDelay(700);
  // The interval follows the option as soon as it is set, without a switch; ModifiedSyncDelay goes
  // to the cache's settle delay instead.
  EXPECT_EQ(Tracker().SyncTimer().Interval(), 1000u);
  EXPECT_EQ(ModuleCacheSettleDelay(), 700u);
  Activate(1);
  Elapse(600);
  EXPECT_EQ(Bound(), "");
  // 1200 ms in all, past the new delay of 1000.
  Elapse(600);
  EXPECT_EQ(Bound(), "B.pas");
  // Changes of other groups leave the timer alone.
  Tracker().SyncTimer().SetInterval(5);
  // The 5 set above is a marker: it survives a colour change and is overwritten with 1000 by a
  // synchronization change.
  Tracker().OptionsChanged(ChangeBit(mcColors));
  EXPECT_EQ(Tracker().SyncTimer().Interval(), 5u);
  Tracker().OptionsChanged(ChangeBit(mcSynchronization));
  EXPECT_EQ(Tracker().SyncTimer().Interval(), 1000u);
}

TEST_F(TopModuleTrackerTest, AFileOpenedThroughTheLinkIsBoundAtOnce) {
  BindNow(0);
  EXPECT_TRUE(Link().EditorInterface()->OpenFile(names_[1]));
  EXPECT_EQ(Bound(), "B.pas");
  const std::vector<std::string> log = TakeLog();
  ASSERT_FALSE(log.empty());
  // The top file is announced after the events of the binding itself.
  EXPECT_EQ(log.back(), "top file B.pas");
  EXPECT_FALSE(Tracker().SyncTimer().Enabled());
}

TEST_F(TopModuleTrackerTest, ObserversAreToldInListOrderWhileEnabledAndLeaveTheListWhenFreed) {
  auto second = std::make_unique<TTopModuleObserver>();
  Listen(*second, "2 ");
  auto third = std::make_unique<TTopModuleObserver>();
  Listen(*third, "3 ");
  // A disabled observer keeps its place, so the list counts three, yet no line prefixed "3 "
  // appears in the logs below.
  third->Enabled = false;
  Tracker().AddObserver(second.get());  // listed once
  EXPECT_EQ(Tracker().Observers().size(), 3u);
  second->Unregister();  // told first from now on
  BindNow(0);
  ASSERT_TRUE(Link().UpdateModule());
  loop_.ProcessMessages();
  // Drops the events of the binding and the parse, leaving those of the update alone.
  TakeLog();
  Link().Synchronizer()->BeginUpdate(true, true);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"2 begin edit", "begin edit"}));
  Link().Synchronizer()->EndUpdate();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"2 end edit", "end edit"}));
  second.reset();
  third.reset();
  EXPECT_EQ(Tracker().Observers().size(), 1u);
}

TEST_F(TopModuleTrackerTest, TheProjectFileOfABdsprojIsItsDpr) {
  Open("P.bdsproj", "<xml/>\n");
  const auto module = host_->FindModule(u"P.bdsproj");
  ASSERT_TRUE(module);
  // EndsText takes the ending first. No P.dpr is opened here: the name is derived from the
  // .bdsproj, while a .pas module keeps its own.
  EXPECT_TRUE(EndsText(u"P.dpr", TDelphiTopModuleTracker::ModuleFileName(*module)));
  EXPECT_TRUE(EndsText(u"A.pas", TDelphiTopModuleTracker::ModuleFileName(*Buffer(0)->Module())));
}

TEST_F(TopModuleTrackerTest, DestroyingTheTrackerClearsTheProcesssTracker) {
  BindNow(0);
  // The fixture's observer outlives the tracker here, and the destructor later frees the tracker a
  // second time, so both must be harmless.
  FreeTopModuleTracker();
  EXPECT_EQ(TopModuleTracker(), nullptr);
  TTopModuleObserver late;  // no tracker: nothing to register with
  EXPECT_TRUE(late.Enabled);
}

TEST_F(TopModuleTrackerTest, AnInsertedViewIsUnfoldedWhenTheUnfoldModeIsOne) {
  class TOptions : public TIDEIntegrationOptions {
   public:
    int mode = 0;
    int GetUnElideMode() const override { return mode; }
  };
  auto options = std::make_unique<TOptions>();
  // Ownership moves to the shared options below; this reference lets the loop change the mode and
  // is valid until the reset at the end.
  TOptions& held = *options;
  IDEIntegrationOptions() = std::move(options);
  for (const int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    held.mode = mode;
    // A new file for each mode, so each pass has a newly inserted view.
    const auto buffer = Open("D" + std::to_string(mode) + ".pas", kUnitA);
    ASSERT_TRUE(buffer);
    const auto view = buffer->TopView();
    view->AddFold(3, 4, true);
    // The fold is added after opening and before the messages run, so it is there when the tracker
    // handles the inserted view.
    loop_.ProcessMessages();
    EXPECT_EQ(view->Folds().at(0).Elided, mode != 1);
  }
  // The options are shared by the process and would otherwise reach later tests.
  IDEIntegrationOptions().reset();
}

TEST_F(TopModuleTrackerTest, AModifiedModuleRecordsItsLastEditingPosition) {
  std::vector<std::string> positions;
  Tracker().OnLastEditPosition = [&](const String& name, int top, int caret) {
    positions.push_back(ToUtf8(ExtractFileName(name)) + " " + std::to_string(top) + " " + std::to_string(caret));
  };
  const auto view = Buffer(0)->TopView();
  view->SetCursorPos(TOTAEditPos{1, 3});
  ToolsAPIUtils().SetEditorText(*Buffer(0), u"unit A;\ninterface\nimplementation\nend.\n");
  ASSERT_FALSE(positions.empty());
  EXPECT_EQ(positions.back(), "A.pas 0 2");
}

}  // namespace
}  // namespace qor::test
