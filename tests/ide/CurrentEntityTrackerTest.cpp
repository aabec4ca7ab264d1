// The current-entity tracker in the simulated IDE on the fake clock: the
// observers' events in order, no file, a stale module, moving inside and
// between methods, the qualified names; the method sampler's threshold once
// per stay (across the wrap of the tick count); the history navigator's
// capture and navigation; the data module's trackers; and the tracker at
// every line of real Free Pascal units.
#include "editing/core/CaretTargets.h"
#include "ide/trackers/CurrentEntityTracker.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/views/EditorInterfaces.h"
#include "explorer/navigation/NavigationHistory.h"
#include "foundation/core/Timers.h"
#include "host/core/EditView.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "ide/commands/RavonDataModule.h"
#include "ide/settings/RavonOptions.h"
#include "ide/trackers/TopModuleTracker.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/ide/BufferModuleCache.h"
#include "tests/ide/IdeHostFixture.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

// Lines (0-based) named in the tests.
constexpr int kClassLine = 3;
constexpr int kBarDeclLine = 5;
constexpr int kBazDeclLine = 6;
constexpr int kItemsLine = 7;
constexpr int kBarBodyLine = 13;
constexpr int kBarBodyLine2 = 14;
constexpr int kBazBodyLine = 17;
constexpr int kFreeDeclLine = 9;
constexpr int kFreeBodyLine = 21;

constexpr const char* kUnitA =
    "unit A;\n"                                          // 0
    "interface\n"                                        // 1
    "type\n"                                             // 2
    "  TFoo = class\n"                                   // 3
    "  public\n"                                         // 4
    "    procedure Bar(A: Integer; const S: string);\n"  // 5
    "    function Baz: string;\n"                        // 6
    "    property Items[Index: Integer]: string read Baz;\n"
    "  end;\n"                                            // 8
    "procedure Free1(X: Double);\n"                       // 9
    "implementation\n"                                    // 10
    "procedure TFoo.Bar(A: Integer; const S: string);\n"  // 11
    "begin\n"                                             // 12
    "  A := 1;\n"                                         // 13
    "  A := 2;\n"                                         // 14
    "end;\n"                                              // 15
    "function TFoo.Baz: string;\n"                        // 16
    "begin\n"                                             // 17
    "  Result := '';\n"                                   // 18
    "end;\n"                                              // 19
    "procedure Free1(X: Double);\n"                       // 20
    "begin\n"                                             // 21
    "end;\n"                                              // 22
    "end.\n";

constexpr const char* kUnitB = "unit B;\ninterface\nimplementation\nprocedure P;\nbegin\nend;\nend.\n";

// A unit with 300 numbered lines inside one routine.
std::string LongUnit() {
  std::string text = "unit L;\ninterface\nimplementation\nprocedure Long;\nbegin\n";
  for (int i = 0; i < 300; ++i) text += "  // line " + std::to_string(i) + "\n";
  return text + "end;\nend.\n";
}

// A sampler whose additions to the history are recorded (and passed on).
class TRecordingSampler : public TMethodSampler {
 public:
  std::vector<TCurrentItemCaptureData> Added;

 protected:
  bool AddCaptured(const TCurrentItemCaptureData& data) override {
    Added.push_back(data);
    return TMethodSampler::AddCaptured(data);
  }
};

class EntityTrackerFixture : public IdeHostFixture {
 protected:
  EntityTrackerFixture() {
    InitializeTimers();
    cache_ = std::make_unique<TBufferCache>();
  }
  ~EntityTrackerFixture() override {
    observer_.reset();
    FreeCurrentEntityTracker();
    FreeTopModuleTracker();
    cache_.reset();
    RavonOptions().SetEntityTrackInterval(interval_);
    FreeRavonOptions();
    FinalizeTimers();
  }

  // Opens the files, watches them, creates both trackers and a logging
  // observer.
  void Start(std::initializer_list<std::pair<const char*, std::string>> files) {
    for (const auto& [name, text] : files) {
      Open(name, text);
      names_[name] = host_->Files().Resolve(FromUtf8(name));
    }
    cache_->Watch();
    SetTopModuleTracker(std::make_unique<TDelphiTopModuleTracker>());
    SetCurrentEntityTracker(std::make_unique<TCurrentEntityTracker>());
    observer_ = std::make_unique<TCurrentEntityObserver>();
    observer_->OnEntityChanged = [this](TCurrentEntityObserver&, TCurrentEntityInfo& info) { Note("changed", info); };
    observer_->OnEntityUpdated = [this](TCurrentEntityObserver&, TCurrentEntityInfo& info) { Note("updated", info); };
  }
  void Note(const char* what, const TCurrentEntityInfo& info) {
    std::string line = std::string(what) + " " + std::to_string(info.Status);
    if (!info.QualifiedName.empty()) line += " " + ToUtf8(info.QualifiedName);
    log_.push_back(line);
    last_ = info;
  }
  std::vector<std::string> TakeLog() { return std::exchange(log_, {}); }
  void Elapse(int ms) {
    for (int t = 0; t < ms; t += 10) {
      clock_.Advance(10);
      loop_.ProcessMessages();
    }
  }
  TDelphiTopModuleTracker& Top() { return static_cast<TDelphiTopModuleTracker&>(*TopModuleTracker()); }
  TCurrentEntityTracker& Tracker() { return *CurrentEntityTracker(); }
  TQorModuleLink& Link() { return Top().GetModuleLink(); }
  std::shared_ptr<host::THostEditBuffer> Buffer(const char* name) {
    return std::dynamic_pointer_cast<host::THostEditBuffer>(ToolsAPIUtils().FindEditBuffer(names_.at(name)));
  }
  // Bound and parsed at once, the caret on line, the log emptied.
  void BindParsed(const char* name, int line = 0) {
    ASSERT_TRUE(host_->Activate(Buffer(name)));
    Top().CheckTopModule();
    ASSERT_EQ(Link().GetFileName(), names_.at(name));
    ASSERT_TRUE(Link().UpdateModule());
    loop_.ProcessMessages();
    Caret(line);
    Tracker().Update();
    TakeLog();
  }
  void Caret(int line, int charIndex = 2) { Link().EditorInterface()->GotoPos(line, charIndex); }
  // The caret on line, then one update; the qualified name found.
  std::string NameAt(int line, int charIndex = 2) {
    Caret(line, charIndex);
    Tracker().Update();
    return ToUtf8(Tracker().Info().QualifiedName);
  }

  TCodeModelScope codeModel_;
  int interval_ = RavonOptions().EntityTrackInterval();
  std::unique_ptr<TBufferCache> cache_;
  std::map<std::string, String> names_;
  std::unique_ptr<TCurrentEntityObserver> observer_;
  std::vector<std::string> log_;
  TCurrentEntityInfo last_;
};

using CurrentEntityTrackerTest = EntityTrackerFixture;

TEST_F(CurrentEntityTrackerTest, OnTheFakeClockTheEventsComeInOrder) {
  Start({{"A.pas", kUnitA}, {"B.pas", kUnitB}});
  const int interval = RavonOptions().EntityTrackInterval();
  ASSERT_GE(interval, 10);
  EXPECT_EQ(Tracker().IntervalTimer().Interval(), static_cast<std::uint32_t>(interval));
  EXPECT_EQ(Tracker().SettleTimer().Interval(), kEntitySettleDelay);
  EXPECT_FALSE(Tracker().IntervalTimer().Enabled());
  EXPECT_EQ(Tracker().ModuleLink(), &Link());

  // A view activated starts the settle timer; the link binds after the
  // sync delay; the switch forces an evaluation of the stale module.
  ASSERT_TRUE(host_->Activate(Buffer("A.pas")));
  EXPECT_TRUE(Tracker().SettleTimer().Enabled());
  Elapse(RavonOptions().GeneralSyncDelay() + 200);
  ASSERT_EQ(Link().GetFileName(), names_.at("A.pas"));
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"changed 0", "updated 0", "changed 1", "updated 1"}));
  EXPECT_EQ(last_.FileName, names_.at("A.pas"));
  EXPECT_TRUE(Tracker().IntervalTimer().Enabled());

  // The module parsed: its change forces the next evaluation.
  Caret(kBarBodyLine);
  ASSERT_TRUE(Link().UpdateModule());
  loop_.ProcessMessages();
  const std::vector<std::string> parsed = TakeLog();
  ASSERT_EQ(parsed.size(), 2u);
  EXPECT_EQ(parsed[0].substr(0, 10), "changed 2 ");
  EXPECT_EQ(parsed[1], "updated" + parsed[0].substr(7));
  EXPECT_EQ(last_.Line, kBarBodyLine);
  EXPECT_EQ(last_.CharIndex, 2);

  // Polling: one update per interval, no change.
  Elapse(interval + 100);
  std::vector<std::string> polled = TakeLog();
  ASSERT_FALSE(polled.empty());
  for (const std::string& line : polled) EXPECT_EQ(line, parsed[1]);

  // A new interval from the options.
  RavonOptions().SetEntityTrackInterval(1500);
  EXPECT_EQ(Tracker().IntervalTimer().Interval(), 1500u);
  TakeLog();
  Elapse(1400);
  EXPECT_TRUE(TakeLog().empty());
  Elapse(300);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{parsed[1]});
}

TEST_F(CurrentEntityTrackerTest, WithNoFileTheStatusIsZeroTheIntervalTimerOffAndUpdatesStillCome) {
  Start({{"A.pas", kUnitA}});
  BindParsed("A.pas", kBarBodyLine);
  ASSERT_EQ(Tracker().Info().Status, kEntityFound);
  ASSERT_TRUE(Tracker().IntervalTimer().Enabled());

  Top().QueueTopFile(String());  // unbinds at once
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"changed 0", "updated 0"}));
  EXPECT_EQ(last_.FileName, u"");
  EXPECT_EQ(last_.Item, nullptr);
  EXPECT_EQ(last_.Path, u"");
  EXPECT_EQ(Tracker().LastQualifiedName(), u"");
  EXPECT_FALSE(Tracker().IntervalTimer().Enabled());
  Elapse(3000);
  EXPECT_TRUE(TakeLog().empty());

  // One more update: OnEntityUpdated once more with the empty record.
  Tracker().Update();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"updated 0"});
  EXPECT_EQ(last_.FileName, u"");
  EXPECT_EQ(last_.Status, kEntityNoFile);
  EXPECT_FALSE(Tracker().IntervalTimer().Enabled());
}

TEST_F(CurrentEntityTrackerTest, AModuleBeingReparsedGivesStatusOneAndNoEntity) {
  Start({{"A.pas", kUnitA}});
  BindParsed("A.pas", kBarBodyLine);
  TCodeItem* item = Tracker().CurrentItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(Tracker().Info().Item, item);

  // The buffer changed: the entry is no longer up to date; the record's item
  // is none from then on, before and after the next evaluation.
  ASSERT_TRUE(View(Buffer("A.pas"))->InsertAtCaret(" "));
  ASSERT_TRUE(Link().IsStale());
  EXPECT_EQ(Tracker().CurrentItem(), nullptr);
  EXPECT_EQ(Tracker().Info().Item, nullptr);
  Tracker().Update();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"changed 1", "updated 1"}));
  EXPECT_EQ(last_.Item, nullptr);
  EXPECT_EQ(last_.QualifiedName, u"");

  // Parsed again: a new model, the entity found again in it.
  ASSERT_TRUE(Link().UpdateModule());
  loop_.ProcessMessages();
  TakeLog();
  Tracker().Update();
  EXPECT_EQ(Tracker().Info().Status, kEntityFound);
  ASSERT_NE(Tracker().CurrentItem(), nullptr);
  EXPECT_EQ(Tracker().CurrentItem()->GetModule(), Link().GetModuleItem());

  // A re-parse swaps the model: the item of the old one is not handed out.
  ASSERT_NE(Link().BoundModule(), nullptr);
  Link().BoundModule()->SetModel(nullptr);
  EXPECT_EQ(Tracker().CurrentItem(), nullptr);
  EXPECT_EQ(Tracker().Info().Item, nullptr);
}

TEST_F(CurrentEntityTrackerTest, MovingInsideAMethodFiresNoChangeMovingIntoAnotherDoes) {
  Start({{"A.pas", kUnitA}});
  BindParsed("A.pas", kBarBodyLine);
  const std::string bar = ToUtf8(Tracker().Info().QualifiedName);
  ASSERT_FALSE(bar.empty());

  Caret(kBarBodyLine2, 4);
  Tracker().Update();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"updated 2 " + bar});

  Caret(kBazBodyLine, 0);
  Tracker().Update();
  const std::string baz = ToUtf8(Tracker().Info().QualifiedName);
  EXPECT_NE(baz, bar);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"changed 2 " + baz, "updated 2 " + baz}));

  // A disabled observer hears nothing; ForceUpdate notifies without a change.
  Tracker().ForceUpdate();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"changed 2 " + baz, "updated 2 " + baz}));
  observer_->Enabled = false;
  Tracker().ForceUpdate();
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(CurrentEntityTrackerTest, QualifiedNamesAndPaths) {
  Start({{"A.pas", kUnitA}});
  BindParsed("A.pas");
  const std::string barDecl = NameAt(kBarDeclLine, 6);
  const std::string barImpl = NameAt(kBarBodyLine);
  const std::string bazDecl = NameAt(kBazDeclLine, 6);
  const std::string bazImpl = NameAt(kBazBodyLine, 0);
  const std::string freeDecl = NameAt(kFreeDeclLine, 2);
  const std::string freeImpl = NameAt(kFreeBodyLine, 0);
  // The class name, ".", the method name, its signature and "|".
  ASSERT_EQ(barDecl.rfind("TFoo.", 0), 0u) << barDecl;
  EXPECT_NE(barDecl.find("Bar"), std::string::npos) << barDecl;
  EXPECT_EQ(barImpl, barDecl + "|");
  EXPECT_EQ(bazImpl, bazDecl + "|");
  EXPECT_EQ(freeImpl, freeDecl + "|");
  EXPECT_EQ(freeDecl.rfind("A.Free1", 0), 0u) << freeDecl;  // module level: the unit's name first
  EXPECT_NE(barDecl, bazDecl);
  // The signature is part of the name: it follows the method's name.
  const TProcItem* bar = dynamic_cast<TProcItem*>(FindChildAt(Link().GetModuleItem(), kBarDeclLine, 6));
  ASSERT_NE(bar, nullptr);
  ASSERT_FALSE(bar->GetSignatureText().empty());
  EXPECT_EQ(barDecl.substr(barDecl.size() - ToUtf8(bar->GetSignatureText()).size()), ToUtf8(bar->GetSignatureText()));

  // The class itself: stops before the module.
  EXPECT_EQ(NameAt(kClassLine, 2), "TFoo");
  EXPECT_EQ(ToUtf8(Tracker().Info().Path), "TFoo");
  // The indexed property: its index signature follows its name.
  const std::string items = NameAt(kItemsLine, 6);
  const auto* property = dynamic_cast<TPropertyItem*>(FindChildAt(Link().GetModuleItem(), kItemsLine, 6));
  ASSERT_NE(property, nullptr);
  ASSERT_FALSE(property->GetIndexSignature().empty());
  EXPECT_EQ(items.rfind("TFoo.", 0), 0u) << items;
  EXPECT_EQ(items.substr(items.size() - ToUtf8(property->GetIndexSignature()).size()),
            ToUtf8(property->GetIndexSignature()));
  // The path runs from the innermost item outward.
  NameAt(kBarDeclLine, 6);
  const std::string path = ToUtf8(Tracker().Info().Path);
  EXPECT_EQ(path.rfind("Bar>>", 0), 0u) << path;
  EXPECT_EQ(path.substr(path.size() - 6), ">>TFoo") << path;
}

TEST_F(CurrentEntityTrackerTest, ATrackerWhoseTopModuleTrackerIsGoneDoesNothing) {
  Start({{"A.pas", kUnitA}});
  BindParsed("A.pas", kBarBodyLine);
  FreeTopModuleTracker();
  EXPECT_EQ(Tracker().ModuleLink(), nullptr);
  EXPECT_EQ(Tracker().CurrentItem(), nullptr);
  Tracker().ForceUpdate();
  Elapse(3000);  // the interval timer still runs
  EXPECT_TRUE(TakeLog().empty());
}

// ---- the method sampler -----------------------------------------------------------------

TEST_F(CurrentEntityTrackerTest, StayingForTheThresholdAddsAMethodOncePerStayAcrossTheTickWrap) {
  // Just before the 32-bit tick count wraps.
  clock_.Set(0xFFFFFFFFull - 1500);
  Start({{"A.pas", kUnitA}});
  TRecordingSampler sampler;
  BindParsed("A.pas", kClassLine);
  const std::uint64_t threshold = static_cast<std::uint64_t>(HistoryOptions().SamplingThreshold()) * 1000;
  ASSERT_TRUE(HistoryOptions().AddSampledMethods());
  ASSERT_GE(threshold, 1000u);
  EXPECT_EQ(sampler.LastName(), u"");  // not a routine

  // Into the implementation of Bar: the stay begins.
  Caret(kBarBodyLine);
  Tracker().Update();
  EXPECT_EQ(sampler.LastName(), Tracker().Info().QualifiedName);
  clock_.Advance(threshold - 1);
  Tracker().Update();
  EXPECT_TRUE(sampler.Added.empty());
  clock_.Advance(1);  // exactly the threshold, after the wrap
  ASSERT_LT(GetTicks(), 0x10000000u);
  Tracker().Update();
  ASSERT_EQ(sampler.Added.size(), 1u);
  // The declaration, with the caret of the record and the file.
  const TCurrentItemCaptureData data = sampler.Added[0];
  ASSERT_NE(data.Item, nullptr);
  EXPECT_EQ(data.Item->Kind(), ckMethod);
  EXPECT_EQ(data.Item->LineNr(), kBarDeclLine);
  EXPECT_EQ(data.Line, kBarBodyLine);
  EXPECT_EQ(data.Column, 2);
  EXPECT_EQ(data.FileName, names_.at("A.pas"));
  clock_.Advance(threshold * 3);
  Tracker().Update();
  Caret(kBarBodyLine2);
  Tracker().Update();
  EXPECT_EQ(sampler.Added.size(), 1u);

  // Away and back: the measurement starts again.
  Caret(kBazBodyLine, 0);
  Tracker().Update();
  clock_.Advance(threshold / 2);
  Caret(kBarBodyLine);
  Tracker().Update();
  clock_.Advance(threshold / 2 + threshold / 4);
  Tracker().Update();
  EXPECT_EQ(sampler.Added.size(), 1u);
  clock_.Advance(threshold);
  Tracker().Update();
  ASSERT_EQ(sampler.Added.size(), 2u);
  EXPECT_EQ(sampler.Added[1].Item, data.Item);

  // A stale module changes nothing; no file forgets the method.
  ASSERT_TRUE(View(Buffer("A.pas"))->InsertAtCaret(" "));
  Tracker().Update();
  EXPECT_EQ(sampler.LastName(), Tracker().LastQualifiedName());
  Top().QueueTopFile(String());
  EXPECT_EQ(sampler.LastName(), u"");
  EXPECT_EQ(sampler.Added.size(), 2u);
}

// ---- the history navigator ----------------------------------------------------------------

class HistoryNavigatorTest : public EntityTrackerFixture {
 protected:
  void SetUp() override {
    Start({{"A.pas", kUnitA}, {"L.pas", LongUnit()}});
    navigator_ = std::make_unique<THistoryNavigator>();
  }
  void TearDown() override { navigator_.reset(); }
  std::shared_ptr<host::THostEditView> LongView() {
    auto view = View(Buffer("L.pas"));
    view->SetViewSize({200, 100});
    return view;
  }
  // Navigates to line 150 of L.pas with the stored top line; the view's
  // 0-based top row and caret row afterwards.
  std::pair<int, int> Navigate(int topLine, int lineOffset = 0) {
    TQorHistoryItem entry;
    entry.FileName = names_.at("L.pas");
    entry.LineNr = 150;
    entry.TopLine = topLine;
    entry.LineOffset = lineOffset;
    entry.Column = 2;
    EXPECT_TRUE(QorHistoryManager().OnNavigate);
    QorHistoryManager().OnNavigate(entry);
    const auto view = LongView();
    return {view->GetTopPos().Line - 1, view->GetCursorPos().Line - 1};
  }

  std::unique_ptr<THistoryNavigator> navigator_;
};

TEST_F(HistoryNavigatorTest, TheTopLineIsAtMostFortyLinesAboveTheEntrysLine) {
  BindParsed("L.pas");
  LongView();
  EXPECT_EQ(Navigate(50), std::make_pair(110, 150));   // 100 above: line - 40
  EXPECT_EQ(Navigate(120), std::make_pair(120, 150));  // 30 above: kept
  EXPECT_EQ(Navigate(110), std::make_pair(110, 150));  // 40 above: kept
  EXPECT_EQ(Navigate(109), std::make_pair(110, 150));  // 41 above: line - 40
  EXPECT_EQ(Navigate(-1), std::make_pair(150, 150));   // none: the line
  EXPECT_EQ(Navigate(120, 3), std::make_pair(120, 153));
  EXPECT_EQ(THistoryNavigator::TopLineFor(150, 50), 110);
  EXPECT_EQ(THistoryNavigator::TopLineFor(150, 120), 120);
}

TEST_F(HistoryNavigatorTest, AnEntryOfAnotherFileOpensItAndTheTrackerFollows) {
  BindParsed("A.pas", kBarBodyLine);
  ASSERT_TRUE(Link().UpdateModule());
  Navigate(120);
  EXPECT_EQ(Link().GetFileName(), names_.at("L.pas"));
  ASSERT_TRUE(Link().UpdateModule());
  loop_.ProcessMessages();
  TakeLog();
  // A forced evaluation with every navigation that is not the last editing
  // position.
  Navigate(120);
  const std::string name = ToUtf8(Tracker().Info().QualifiedName);
  EXPECT_EQ(name.rfind("L.Long", 0), 0u) << name;
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"changed 2 " + name, "updated 2 " + name}));

  // A file that cannot be opened moves nothing.
  TQorHistoryItem missing;
  missing.FileName = host_->Files().Resolve(u"Missing.pas");
  missing.LineNr = 3;
  QorHistoryManager().OnNavigate(missing);
  EXPECT_EQ(Link().GetFileName(), names_.at("L.pas"));
  EXPECT_EQ(LongView()->GetCursorPos().Line - 1, 150);
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(HistoryNavigatorTest, TheLastEditingPositionIsShownWithoutAForcedEvaluation) {
  BindParsed("L.pas");
  LongView();
  TQorLastEditingPosition& last = QorHistoryManager().LastEditingPosition();
  last.SetPosition(names_.at("L.pas"), 100, 140);
  ASSERT_TRUE(last.IsSet());
  QorHistoryManager().OnNavigate(last);
  EXPECT_EQ(LongView()->GetCursorPos().Line - 1, 140);
  EXPECT_EQ(LongView()->GetTopPos().Line - 1, 100);
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(HistoryNavigatorTest, CaptureGivesTheCaretTheEntityAndTheFile) {
  BindParsed("A.pas");
  Caret(kBarBodyLine, 3);
  TCurrentItemCaptureData data;
  data.Line = 77;
  ASSERT_TRUE(QorHistoryManager().OnCapture);
  QorHistoryManager().OnCapture(data);
  EXPECT_EQ(data.Line, kBarBodyLine);
  EXPECT_EQ(data.Column, 3);
  EXPECT_EQ(data.FileName, names_.at("A.pas"));
  ASSERT_NE(data.Item, nullptr);
  EXPECT_EQ(data.Item->Kind(), ckMethodImpl);
  EXPECT_EQ(data.Item, EntityAtCursor(*Link().GetModuleEditor(), false));

  navigator_.reset();
  EXPECT_FALSE(QorHistoryManager().OnCapture);
  EXPECT_FALSE(QorHistoryManager().OnNavigate);
}

// ---- the data module ----------------------------------------------------------------------

TEST(EntityTrackerDataModuleTest, TheDataModuleCreatesTheTrackersAndWiresTheLastEditingPosition) {
  HomeScope home;
  ManualClock clock;
  TMainLoop loop{&clock};
  TApplication application;
  {
    TRavonDataModule module;
    ASSERT_NE(TopModuleTracker(), nullptr);
    ASSERT_NE(CurrentEntityTracker(), nullptr);
    EXPECT_EQ(CurrentEntityTracker()->ModuleLink(), &TopModuleTracker()->GetModuleLink());
    EXPECT_TRUE(QorHistoryManager().OnCapture);
    EXPECT_TRUE(QorHistoryManager().OnNavigate);
    auto* top = dynamic_cast<TDelphiTopModuleTracker*>(TopModuleTracker());
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(top->OnLastEditPosition);
    top->OnLastEditPosition(u"/src/X.pas", 12, 30);
    const TQorLastEditingPosition& last = QorHistoryManager().LastEditingPosition();
    EXPECT_TRUE(last.IsSet());
    EXPECT_EQ(last.FileName, u"/src/X.pas");
    EXPECT_EQ(last.TopLine, 12);
    EXPECT_EQ(last.LineNr, 30);
  }
  EXPECT_EQ(TopModuleTracker(), nullptr);
  EXPECT_EQ(CurrentEntityTracker(), nullptr);
  EXPECT_FALSE(QorHistoryManager().OnCapture);
  EXPECT_FALSE(QorHistoryManager().OnNavigate);
  FlushRegistryCache();
  FreeRavonOptions();
}

// ---- real Free Pascal units -----------------------------------------------------------------

const char* const kFpcUnits[] = {"fcl-passrc/src/pparser.pp",
                                 "fcl-passrc/src/pastree.pp",
                                 "fcl-passrc/src/pscanner.pp",
                                 "fcl-base/src/fpexprpars.pp",
                                 "fcl-json/src/fpjson.pp",
                                 "fcl-xml/src/xmltextreader.pp",
                                 "fcl-xml/src/dom.pp",
                                 "fcl-xml/src/xpath.pp",
                                 "fcl-base/src/contnrs.pp",
                                 "fcl-web/src/base/httpdefs.pp",
                                 "fcl-web/src/base/fphttpclient.pp",
                                 "fcl-xml/src/dom_html.pp",
                                 "fcl-passrc/src/paswrite.pp",
                                 "fcl-image/src/fpqrcodegen.pp",
                                 "fcl-base/src/avl_tree.pp",
                                 "fcl-web/src/base/fphtml.pp",
                                 "fcl-base/src/inifiles.pp",
                                 "fcl-base/src/fpobserver.pp",
                                 "fcl-image/src/fpbarcode.pp",
                                 "fcl-web/src/base/restbase.pp"};

TEST_F(CurrentEntityTrackerTest, EveryCaretPositionOfRealFreePascalUnits) {
  const std::string root = FpcSourceDir();
  ASSERT_FALSE(root.empty()) << "the Free Pascal sources are not installed (fpc-source-3.2.2)";
  Start({});
  int pairs = 0;
  int found = 0;
  for (const char* unit : kFpcUnits) {
    SCOPED_TRACE(unit);
    const std::string bytes = ReadBytes(root + "/packages/" + unit);
    ASSERT_FALSE(bytes.empty());
    // The parsers take Pascal units by the extension ".pas".
    const std::string name = std::filesystem::path(unit).stem().string() + ".pas";
    const auto buffer = Open(name, bytes);
    ASSERT_NE(buffer, nullptr);
    ASSERT_TRUE(host_->Activate(buffer));
    Top().CheckTopModule();
    ASSERT_TRUE(Link().UpdateModule());
    loop_.ProcessMessages();
    TEditorInterface& editor = *Link().EditorInterface();
    TStringList lines;
    lines.SetText(FromUtf8(bytes));
    std::map<const TCodeItem*, String> names;
    for (int line = 0; line < lines.Count(); ++line) {
      const int length = static_cast<int>(lines[line].size());
      for (int charIndex : {0, length / 3, length / 2, length}) {
        editor.GotoPos(line, charIndex);
        Tracker().Update();
        const TCurrentEntityInfo& info = last_;
        // Up to date all the time: never "not ready".
        ASSERT_NE(info.Status, kEntityNotReady) << line << ":" << charIndex;
        if (info.Status != kEntityFound) continue;
        ++found;
        ASSERT_NE(info.Item, nullptr);
        ASSERT_FALSE(info.QualifiedName.empty()) << line;
        // The same item always has the same name.
        const auto it = names.emplace(info.Item, info.QualifiedName).first;
        ASSERT_EQ(it->second, info.QualifiedName) << line << ":" << charIndex;
      }
    }
    // A declaration and its implementation differ only by the trailing "|".
    for (const auto& [item, qualified] : names) {
      const auto* proc = dynamic_cast<const TProcItem*>(item);
      if (proc == nullptr || proc->DeclRef() == nullptr) continue;
      EXPECT_EQ(ToUtf8(qualified).back(), '|') << ToUtf8(qualified);
      const auto decl = names.find(proc->DeclRef());
      if (decl == names.end()) continue;
      ++pairs;
      EXPECT_EQ(qualified, decl->second + u"|");
    }
    // Stale after a change, and only then.
    editor.GotoPos(0, 0);
    ASSERT_TRUE(View(buffer)->InsertAtCaret(" "));
    ASSERT_TRUE(Link().IsStale());
    Tracker().Update();
    EXPECT_EQ(last_.Status, kEntityNotReady);
    ASSERT_TRUE(Link().UpdateModule());
    loop_.ProcessMessages();
    Tracker().Update();
    EXPECT_NE(last_.Status, kEntityNotReady);
  }
  EXPECT_GT(found, 100000);
  EXPECT_GT(pairs, 1000);
}

}  // namespace
}  // namespace qor::test
