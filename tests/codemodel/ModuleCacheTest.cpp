/*
 * Tests a module cache whose entries move through states such as msStale, msChanged, msQueued,
 * msParsing, msResultPending and msUpToDate while their text is loaded, parsed and swapped in. A
 * scripted parser is registered for Pascal and a table of texts stands in for the disk, so a test
 * decides what a source contains and what happens in the middle of a load or a parse. By default
 * the fixture keeps the cache's own thread off; tests then call RunRound themselves and move a
 * manual clock, while the tests that switch the thread on wait with PumpUntil. The parser's
 * counters and gate are one object shared by the whole process, so the fixture resets them, and it
 * also saves and restores the global options, settle delay and registered parser.
 */
#include "codemodel/cache/ModuleCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItemModel.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/pascal/DelphiExplorerSupport.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/Timers.h"
#include "foundation/stores/DebugOptions.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/codemodel/LoopDriver.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

constexpr TSourceLanguageKind kPascal = TSourceLanguageKind::lanPascal;
constexpr TSourceLanguageKind kCSharp = TSourceLanguageKind::lanCSharp;

// Gives the state name as UTF-8, because gtest messages are streamed as narrow text. Loops over
// states append it so that a failure names the pass it came from.
std::string StateText(TModuleState state) { return ToUtf8(ModuleStateName(state)); }

// ---- a small parser with a line grammar -----------------------------------------------
//
// One declaration per line, words separated by blanks:
//   class NAME [ANCESTOR|-] [INTF,INTF]   interface NAME   record NAME
//   delegate NAME                          method CLASS NAME ctor|dtor|proc|func
//   error TEXT   hint TEXT   csharp (the model becomes C#)
//   wait         blocks until the gate opens, polling the cancel callback
//   throw        raises an exception
// The cancel callback is polled before every line.

struct FakeControl {
  // The counters and the gate are atomic because a parse may run on the refresh thread while the
  // test's thread reads or changes them.
  std::atomic<int> explores{0};
  // Raised at both places where a poll ends a parse, before a line and inside `wait`. Each of them
  // leaves the parse at once, so a cancelled parse counts exactly once.
  std::atomic<int> cancels{0};
  // The number of parses that are inside a `wait` line right now, not a running total.
  // StartLongParse takes the value 1 as proof that the thread has reached the gate.
  std::atomic<int> waiting{0};
  // Open from the start, so a `wait` line passes straight through unless a test closes the gate
  // first.
  std::atomic<bool> gateOpen{true};
  // Runs at the start of every parse (on the parsing thread).
  std::function<void()> onExplore;
};

// A function-local static, created on first use and kept until the process ends. What one test
// leaves here is seen by the next, which is why SetUp resets it. `waiting` needs no reset, as both
// ways out of the wait loop lower it again.
FakeControl& Fake() {
  static FakeControl control;
  return control;
}

// Splits at blanks only and drops empty pieces, so two blanks in a row act as one and a blank line
// gives an empty vector. Tabs and carriage returns would become part of a word.
std::vector<String> Words(StringView line) {
  std::vector<String> words;
  String word;
  for (Char c : line) {
    if (c == u' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Builds the model directly from the line grammar, without a token stage. Every parse goes through
// the shared control object, so tests can count parses, cut in at their start or hold them at the
// gate.
class TFakeExplorer : public TModuleExplorer {
 public:
  TFakeExplorer() : TModuleExplorer(kPascal) {}

  // Walks the text line by line and hands the words to Declare; the first two arguments are
  // ignored. Whatever ends the walk early, be it a cancel, a false from Declare or an exception,
  // the items added so far stay in the model. "class A", "throw", "class B" therefore leaves one
  // child.
  void Explore(const TStrings*, bool, StringView text) override {
    ++Fake().explores;
    // Runs before the model is cleared and outside any synchronisation of its own. The function
    // object is not atomic, so set or clear it only while no other thread can be parsing.
    if (Fake().onExplore) Fake().onExplore();
    ClearModel();
    int lineNo = 0;
    std::size_t start = 0;
    // `<=` lets an empty text still count as one line and visits the empty line after a final
    // newline. For "x\n" (size 2) the first turn sets start to 2, the second reads an empty line
    // and sets start to 3, which ends the loop. substr accepts a start equal to the size.
    while (start <= text.size()) {
      std::size_t end = text.find(u'\n', start);
      if (end == StringView::npos) end = text.size();
      const StringView line = text.substr(start, end - start);
      start = end + 1;
      ++lineNo;
      // Polling with the line number before the line is handled means that a cancel takes effect
      // at the next line at the latest, and that the line itself is not declared.
      if (PollCancel(lineNo)) {
        ++Fake().cancels;
        return;
      }
      if (!Declare(Words(line), lineNo)) return;
    }
  }

 private:
  // Returns false only when a cancelled `wait` must end the parse. Empty lines, unknown first
  // words and methods of an unknown class are skipped with true. A line that lacks a required word
  // throws std::out_of_range from at(), so a mistyped test text does not pass unnoticed.
  bool Declare(const std::vector<String>& w, int lineNo) {
    if (w.empty()) return true;
    TModuleItem& model = Model();
    if (w[0] == u"class" || w[0] == u"interface" || w[0] == u"record") {
      auto* item = model.Add<TClassItem>();
      item->SetClassKind(w[0] == u"class" ? clClass : w[0] == u"interface" ? clInterface : clRecord);
      item->SetName(w.at(1));
      // "-" keeps the ancestor's place free so that interfaces can follow: "class TBase - IFoo"
      // sets no ancestor and the interface IFoo. The interface list must be written without
      // blanks, since a blank would split it, so "IBar,IFoo" is widened here to "IBar, IFoo".
      if (w.size() > 2 && w[2] != u"-") item->SetAncestorText(w[2]);
      if (w.size() > 3) item->SetInterfaces(StringReplace(w[3], u",", u", ", rfReplaceAll));
    } else if (w[0] == u"delegate") {
      auto* item = model.Add<TDelegateItem>();
      item->SetName(w.at(1));
      // The same parameter text for every delegate; the FindDelegate test relies on it to see that
      // a copy carries its parameters along.
      item->SetParameters(u"Sender: TObject");
    } else if (w[0] == u"method") {
      // The class must stand on an earlier line of the same text, because the lookup sees only
      // what has already been added. A name that is not found, or is not a TClassItem, drops the
      // method without an error.
      auto* owner = dynamic_cast<TClassItem*>(model.FindChild(w.at(1)));
      if (owner == nullptr) return true;
      auto* method = owner->Add<TMethodItem>();
      method->SetName(w.at(2));
      const String& kind = w.at(3);
      // Any kind word other than ctor, dtor or func gives a procedure, "proc" included.
      method->SetMethodKind(kind == u"ctor"   ? mkConstructor
                            : kind == u"dtor" ? mkDestructor
                            : kind == u"func" ? mkFunction
                                              : mkProcedure);
    } else if (w[0] == u"error") {
      // Errors and hints go to two separate collections, which tests later read from the entry as
      // Errors() and Hints(). Both record the line number, with 1 as the next argument.
      Messages().AddMessage(w.at(1), lineNo, 1, TMessageSeverity::Error);
    } else if (w[0] == u"hint") {
      MetricsHandler().Hints().AddMessage(w.at(1), lineNo, 1, TMessageSeverity::Hint);
    } else if (w[0] == u"csharp") {
      // Changes the language of the model during the parse, although this parser is registered for
      // Pascal. Texts that start with "csharp" thus give C# models without a second parser.
      model.SetLanguageKind(kCSharp);
    } else if (w[0] == u"wait") {
      // Raised even when the gate is open and lowered on both ways out. The loop polls for a
      // cancel about once per millisecond, so a closed gate cannot keep a stopping thread from
      // ending, and `waiting` is back at 0 before Explore returns.
      ++Fake().waiting;
      while (!Fake().gateOpen.load()) {
        if (PollCancel(lineNo)) {
          --Fake().waiting;
          ++Fake().cancels;
          return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      --Fake().waiting;
    } else if (w[0] == u"throw") {
      // Leaves Explore by an exception after the earlier lines were declared. The tests expect the
      // text to appear among the entry's errors, and the entry to reach msUpToDate all the same.
      throw Exception(u"fake parser failure");
    }
    return true;
  }
};

// Has static storage duration, so it is still valid when TearDown uses it to unregister the
// parser. The factory builds a new parser on each call.
const TModuleExplorerClass kFakeExplorerClass{u"TFakeExplorer", kPascal,
                                              [] { return std::unique_ptr<TModuleExplorer>(new TFakeExplorer()); }};

// ---- a cache over a table of texts ----------------------------------------------------------

class TTestInfo : public TModuleInfo {
 public:
  explicit TTestInfo(String name) : name_(std::move(name)) {}
  // The name is plain data held by the entry; no file has to exist under it.
  String GetFileName() const override { return name_; }
  void SetFileName(const String& name) override { name_ = name; }

 private:
  String name_;
};

// Supplies the source text and the name lookup that the cache asks its subclass for. The public
// maps and the hook let a test change a text, count the reads or act in the middle of one.
class TTestCache : public TModuleCache {
 public:
  // Shutdown has to run here and not only in the base destructor. Once this body ends, the maps
  // are destroyed and virtual calls no longer reach GetModuleSource of this class, so a refresh
  // thread must have stopped by then.
  ~TTestCache() override { Shutdown(); }

  // Counts the read, copies the text and only then runs onSource. A hook that edits `texts`
  // therefore changes the next read, not this one, which is how a test makes a source change while
  // it is being read. An unknown name gives an empty text and creates its map entries.
  String GetModuleSource(TModuleInfo& info) override {
    const String name = info.GetFileName();
    ++loads[name];
    String text = texts[name];
    if (onSource) onSource(info);
    return text;
  }
  // Only finds and never adds: a name that is not listed gives nullptr. The cache lock is held
  // over the whole walk so that the indexes stay valid, and the returned handle keeps the entry
  // alive after the lock is released.
  std::shared_ptr<TModuleInfo> FindOrAddModule(const String& fileName) override {
    TModuleCacheLock guard(this);
    for (int i = 0; i < GetList().Count(); ++i) {
      if (AnsiSameText(GetList().Get(i)->GetFileName(), fileName)) return GetList().Ptr(i);
    }
    return nullptr;
  }

  // The text is stored before the entry is listed, so a refresh thread that notices the new entry
  // already finds its source. There is no check for an existing name: a second call replaces the
  // text and lists another entry.
  std::shared_ptr<TModuleInfo> Add(const String& name, const String& text) {
    texts[name] = text;
    auto info = std::make_shared<TTestInfo>(name);
    AddModule(info);
    return info;
  }

  std::map<String, String> texts;
  // Reads per file name. Clear() empties the list but not this map, so the counts add up over
  // several entries with the same name.
  std::map<String, int> loads;
  // Runs after a text was read, before it is returned.
  std::function<void(TModuleInfo&)> onSource;
};

// Records what the observers hear.
struct Heard {
  // Tells the two kinds of record apart. A list notice fills `cleared` and `id` and leaves `state`
  // at msStale as a filler; an entry notice fills `id` and `state` and leaves `cleared` false.
  bool list = false;
  bool cleared = false;
  int id = 0;
  TModuleState state = msStale;
};

// Sets up languages, options, parser, main loop and timers for each test. The cache itself is
// created by the first call of Cache(), so a test can still change options such as the thread
// switch beforehand.
class ModuleCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSourceLanguages();
    // The options are process-wide, so they are copied before the first change and assigned back
    // in TearDown. The same holds for the settle delay below.
    debugOptions_.Assign(DebugOptions());
    DebugOptions().SetCreateThread(false);
    DebugOptions().SetAppEvents(true);
    DebugOptions().SetBkGndParsing(true);
    settleDelay_ = ModuleCacheSettleDelay();
    // A fixed delay that the clock steps in the tests are built on: 2400 ms is still too early,
    // 2600 ms is past it.
    SetModuleCacheSettleDelay(2500);
    // The registry may already exist. Only when it is created here does ownRegistry_ make TearDown
    // remove it again.
    if (ModuleExplorerRegistry() == nullptr) {
      InitModuleExplorerRegistry();
      ownRegistry_ = true;
    }
    // Has to be read before the fake parser takes the Pascal slot. It is nullptr when no parser
    // was registered, and TearDown then unregisters the fake one instead of putting one back.
    previousExplorer_ = ModuleExplorerRegistry()->ExplorerClass(kPascal);
    ModuleExplorerRegistry()->RegisterExplorer(kFakeExplorerClass);
    Fake().explores = 0;
    Fake().cancels = 0;
    Fake().gateOpen = true;
    Fake().onExplore = nullptr;
    loop_ = std::make_unique<TMainLoop>(&clock_);
    InitializeTimers();
  }

  // Takes things down against the order of use: first the observer, then the cache it is attached
  // to, then the timers and the loop that the cache's entries and messages depend on. The former
  // parser comes back only once the cache is gone, so no entry can be parsed with it by accident.
  void TearDown() override {
    observer_.reset();
    cache_.reset();
    FinalizeTimers();
    loop_.reset();
    Fake().onExplore = nullptr;
    Fake().gateOpen = true;
    if (previousExplorer_ != nullptr) {
      ModuleExplorerRegistry()->RegisterExplorer(*previousExplorer_);
    } else {
      ModuleExplorerRegistry()->UnregisterExplorer(kFakeExplorerClass);
    }
    if (ownRegistry_) DoneModuleExplorerRegistry();
    SetModuleCacheSettleDelay(settleDelay_);
    DebugOptions().Assign(debugOptions_);
    DoneSourceLanguages();
  }

  // Creates the cache on first use. There can be one cache per process, so a test must reach it
  // through here and not build a second one beside it.
  TTestCache& Cache() {
    if (!cache_) cache_ = std::make_unique<TTestCache>();
    return *cache_;
  }

  // An observer that records every notification.
  void Listen() {
    // The cache must exist before the observer does. An observer attaches itself to the process's
    // cache and creates one when there is none; that would not be a TTestCache, and the later
    // attempt to build one would be refused.
    Cache();
    observer_ = std::make_unique<TModuleObserver>();
    observer_->OnListChanged = [this](bool cleared, int id) { heard_.push_back({true, cleared, id, msStale}); };
    observer_->OnModuleChanged = [this](TModuleInfo& info) {
      heard_.push_back({false, false, info.Id(), info.State()});
    };
  }
  // List notices carry an id as well, so the flag has to be checked along with the id to count
  // entry notices alone.
  int ModuleNotices(int id) const {
    int n = 0;
    for (const Heard& h : heard_) n += (!h.list && h.id == id) ? 1 : 0;
    return n;
  }

  int Pump() { return driver_.Pump(); }
  void Advance(std::uint64_t ms) { driver_.Advance(ms); }

  // A refresh thread that is parsing "a.pas" and waits at its gate; nullptr
  // when the parse did not start in time.
  std::shared_ptr<TModuleInfo> StartLongParse() {
    // The thread is allowed and the gate is closed before the entry is added, so that no parse can
    // run past the gate. Class A is declared before the wait and class B after it, which lets a
    // test tell a cancelled parse from a complete one. Callers must check for nullptr before they
    // use the entry.
    DebugOptions().SetCreateThread(true);
    Fake().gateOpen = false;
    auto info = Cache().Add(u"a.pas", u"class A\nwait\nclass B");
    Cache().LoadSource(*info);
    Cache().WakeThread();
    if (!PumpUntil([] { return Fake().waiting.load() == 1; })) return nullptr;
    return info;
  }

  bool PumpUntil(const std::function<bool()>& done, int limitMs = 20000) { return driver_.PumpUntil(done, limitMs); }

  // Declared before driver_ and loop_, which refer to it. Members are destroyed in reverse order,
  // so the clock outlives both.
  ManualClock clock_;
  test::LoopDriver driver_{clock_};
  std::unique_ptr<TMainLoop> loop_;
  std::unique_ptr<TTestCache> cache_;
  std::unique_ptr<TModuleObserver> observer_;
  std::vector<Heard> heard_;

 private:
  TDebugOptions debugOptions_;
  std::uint32_t settleDelay_ = kInitialSettleDelay;
  bool ownRegistry_ = false;
  const TModuleExplorerClass* previousExplorer_ = nullptr;
};

// ---- states ---------------------------------------------------------------------------------

TEST_F(ModuleCacheTest, ChangedReachesStateOneFromEveryStateButDeleted) {
  // Each pass takes a fresh entry, and Clear at its end keeps one pass from influencing the next.
  // msDeleted is treated separately below, since it is the one state that Invalidate must not
  // leave.
  for (TModuleState from : {msStale, msChanged, msQueued, msParsing, msResultPending, msUpToDate, msNoSource}) {
    auto info = Cache().Add(u"a.pas", u"class A");
    info->SetState(from);
    info->Invalidate();
    EXPECT_EQ(info->State(), msChanged) << StateText(from);
    EXPECT_TRUE(info->HasChangeTimer()) << StateText(from);
    Cache().Clear();
  }
  auto info = Cache().Add(u"a.pas", u"class A");
  // Clearing the list is what turns the entry to msDeleted; `info` keeps the object alive. From
  // there neither Invalidate nor SetState moves it, and no timer is started.
  Cache().Clear();
  EXPECT_EQ(info->State(), msDeleted);
  info->Invalidate();
  info->SetState(msQueued);
  EXPECT_EQ(info->State(), msDeleted);
  EXPECT_FALSE(info->HasChangeTimer());
}

TEST_F(ModuleCacheTest, SetStatePostsOnlyRealChangesOfListedEntries) {
  Listen();
  auto info = Cache().Add(u"a.pas", u"class A");
  // Handles the notices of the Add first, so that what is recorded afterwards comes from the
  // SetState calls alone.
  Pump();
  heard_.clear();
  info->SetState(msStale);  // the state it has
  Pump();
  EXPECT_EQ(ModuleNotices(info->Id()), 0);

  // Both changes are made before the loop runs. That gives two notices, but each is handled after
  // the second change and so reports msUpToDate; the msQueued in between is never seen by the
  // observer.
  info->SetState(msQueued);
  info->SetState(msUpToDate);
  Pump();
  ASSERT_EQ(ModuleNotices(info->Id()), 2);
  // The handler reads the state when it runs.
  EXPECT_EQ(heard_.back().state, msUpToDate);

  // Outside the list nothing is posted.
  auto loose = std::make_shared<TTestInfo>(u"b.pas");
  // An entry outside the list gets no id from the cache, so the test sets one that it can look for
  // among the notices.
  loose->SetId(99);
  loose->SetState(msQueued);
  Pump();
  EXPECT_EQ(ModuleNotices(99), 0);
  EXPECT_EQ(loose->State(), msQueued);
}

TEST_F(ModuleCacheTest, EnteringStaleOrLaterStatesDropsTextAndTimer) {
  struct Case {
    TModuleState to;
    bool keeps;
  };
  // Every case starts from msChanged with both a text and a timer, and the two share one expected
  // value: msChanged, msQueued and msParsing keep them, the others drop them. In the msChanged row
  // the state does not change at all.
  const Case cases[] = {{msStale, false},         {msChanged, true},   {msQueued, true},    {msParsing, true},
                        {msResultPending, false}, {msUpToDate, false}, {msNoSource, false}, {msDeleted, false}};
  for (const Case& c : cases) {
    auto info = Cache().Add(u"a.pas", u"class A");
    Cache().LoadSource(*info);
    info->Invalidate();  // msChanged with its timer; the text stays
    ASSERT_EQ(info->SourceText(), u"class A");
    info->SetState(c.to);
    EXPECT_EQ(!info->SourceText().empty(), c.keeps) << StateText(c.to);
    EXPECT_EQ(info->HasChangeTimer(), c.keeps) << StateText(c.to);
    Cache().Clear();
  }
}

// LoadSource reads the text again whatever the entry was doing, even when it is up to date or
// being parsed, and leaves it queued with that text. A deleted entry keeps its state and stays
// without text.
TEST_F(ModuleCacheTest, LoadSourceQueuesFromAnyStateButDeleted) {
  for (TModuleState from : {msStale, msChanged, msQueued, msParsing, msResultPending, msUpToDate, msNoSource}) {
    auto info = Cache().Add(u"a.pas", u"class A");
    info->SetState(from);
    Cache().LoadSource(*info);
    EXPECT_EQ(info->State(), msQueued) << StateText(from);
    EXPECT_EQ(info->SourceText(), u"class A") << StateText(from);
    Cache().Clear();
  }
  auto info = Cache().Add(u"a.pas", u"class A");
  Cache().Clear();
  Cache().LoadSource(*info);
  EXPECT_EQ(info->State(), msDeleted);
  EXPECT_TRUE(info->SourceText().empty());
}

TEST_F(ModuleCacheTest, RoundTripWalksQueuedParsingPendingUpToDate) {
  Listen();
  auto info = Cache().Add(u"a.pas", u"class A\nerror bad\nhint long");
  // The test calls RunRound on its own thread, so it can look at the entry between the steps,
  // which it could not do with a running thread.
  TModuleRefreshThread worker(Cache(), false);
  Cache().LoadSource(*info);
  ASSERT_EQ(info->State(), msQueued);

  // Starts with a value other than the expected msParsing, so a hook that never ran would make the
  // check below fail.
  TModuleState during = msStale;
  String textDuring;
  Fake().onExplore = [&] {
    during = info->State();
    textDuring = info->SourceText();
  };
  // Holding the old model lets the test show that the round did not replace it: until the swap,
  // Model() must return this very object.
  const std::shared_ptr<TModuleItem> before = info->Model();
  const TModuleRefreshThread::TRound round = worker.RunRound(false);
  EXPECT_TRUE(round.Took);
  EXPECT_TRUE(round.Stored);
  EXPECT_EQ(round.Id, info->Id());
  EXPECT_EQ(during, msParsing);
  EXPECT_EQ(textDuring, u"class A\nerror bad\nhint long");

  // The result waits; readers still see the old model.
  EXPECT_EQ(info->State(), msResultPending);
  EXPECT_TRUE(info->SourceText().empty());
  EXPECT_EQ(info->Model(), before);
  ASSERT_TRUE(info->PendingModel());
  EXPECT_EQ(info->PendingErrors().GetMsgCount(), 1);

  Pump();  // MC_RESULTSPENDING, then idle time swaps it in
  EXPECT_EQ(info->State(), msUpToDate);
  EXPECT_FALSE(info->PendingModel());
  EXPECT_EQ(info->Model()->GetChildCount(), 1);
  EXPECT_EQ(info->Model()->GetChild(0)->Name(), u"A");
  EXPECT_EQ(info->Errors().GetMsgCount(), 1);
  EXPECT_EQ(info->Errors().GetMessage(0)->Text, u"bad");
  EXPECT_EQ(info->Hints().GetMsgCount(), 1);
  EXPECT_EQ(info->PendingErrors().GetMsgCount(), 0);
  EXPECT_FALSE(Cache().ResultsPending());

  std::vector<TModuleState> states;
  for (const Heard& h : heard_) {
    if (!h.list) states.push_back(h.state);
  }
  // Each notice reads the state current when it is handled.
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back(), msUpToDate);
}

TEST_F(ModuleCacheTest, SynchronousParseBringsEveryStateBelowUpToDateUpToDate) {
  // msParsing and msResultPending are set by hand here, without a running parse or a waiting
  // result. GetModel must not wait for anyone in these states; it parses the text itself.
  for (TModuleState from : {msStale, msChanged, msQueued, msParsing, msResultPending}) {
    auto info = Cache().Add(u"a.pas", u"class A\nclass B");
    info->SetState(from);
    const std::shared_ptr<TModuleItem> model = Cache().GetModel(info.get());
    EXPECT_EQ(info->State(), msUpToDate) << StateText(from);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetChildCount(), 2) << StateText(from);
    EXPECT_EQ(model, info->Model());
    EXPECT_FALSE(info->HasChangeTimer());
    Cache().Clear();
  }
  // Up to date and without source: no parse.
  for (TModuleState from : {msUpToDate, msNoSource}) {
    // Neither state parses, but EnsureParsed tells them apart: true for msUpToDate, false for
    // msNoSource.
    auto info = Cache().Add(u"a.pas", u"class A");
    info->SetState(from);
    const int explores = Fake().explores;
    Cache().GetModel(info.get());
    EXPECT_EQ(Fake().explores, explores) << StateText(from);
    EXPECT_EQ(info->State(), from);
    EXPECT_EQ(info->EnsureParsed(), from == msUpToDate);
    Cache().Clear();
  }
  EXPECT_EQ(Cache().GetModel(nullptr), nullptr);
}

TEST_F(ModuleCacheTest, FailingOrUnsupportedParsesStillReachUpToDate) {
  struct Case {
    const Char* text;
    bool unsupported;
    int children;
    std::vector<String> errors;
  };
  // In the first text class A comes before the throw and class B is never reached, so one child is
  // left. In the second the encoding error does not stop the parse. The third fixes the order of
  // the messages: the parser's own, then the exception's text, then the encoding error.
  const Case cases[] = {
      {u"class A\nthrow\nclass B", false, 1, {u"fake parser failure"}},
      {u"class A", true, 1, {kUnsupportedTextEncoding}},
      {u"error first\nthrow", true, 0, {u"first", u"fake parser failure", kUnsupportedTextEncoding}},
  };
  for (const Case& c : cases) {
    // Runs each text once through a refresh round with its later swap and once directly through
    // ParseNow; both must end with the same state, children and errors.
    for (bool background : {false, true}) {
      auto info = Cache().Add(u"a.pas", c.text);
      info->SetUnsupportedEncoding(c.unsupported);
      if (background) {
        TModuleRefreshThread worker(Cache(), false);
        Cache().LoadSource(*info);
        worker.RunRound(false);
        Pump();
      } else {
        Cache().ParseNow(*info);
      }
      EXPECT_EQ(info->State(), msUpToDate) << ToUtf8(c.text);
      EXPECT_EQ(info->Model()->GetChildCount(), c.children) << ToUtf8(c.text);
      std::vector<String> errors;
      for (int i = 0; i < info->Errors().GetMsgCount(); ++i) errors.push_back(info->Errors().GetMessage(i)->Text);
      EXPECT_EQ(errors, c.errors) << ToUtf8(c.text) << " background " << background;
      Cache().Clear();
    }
  }
}

TEST_F(ModuleCacheTest, LeavingResultPendingOtherwiseDropsTheResult) {
  struct Case {
    const char* name;
    std::function<void(TTestCache&, TModuleInfo&)> leave;
    TModuleState after;
  };
  // Four ways out of msResultPending. GetModel ends in msUpToDate just as the swap does, but it
  // parses anew, so the waiting result is freed there as well; only the swap keeps it.
  const Case cases[] = {
      {"parsed", [](TTestCache& cache, TModuleInfo& info) { cache.GetModel(&info); }, msUpToDate},
      {"invalidated", [](TTestCache&, TModuleInfo& info) { info.Invalidate(); }, msChanged},
      {"file changed", [](TTestCache&, TModuleInfo& info) { info.SetState(msStale); }, msStale},
      {"swapped", [](TTestCache&, TModuleInfo& info) { info.ApplyPendingResult(); }, msUpToDate},
  };
  for (const Case& c : cases) {
    auto info = Cache().Add(u"a.pas", u"class A\nerror e\nhint h");
    TModuleRefreshThread worker(Cache(), false);
    Cache().LoadSource(*info);
    ASSERT_TRUE(worker.RunRound(false).Stored) << c.name;
    // A weak pointer, so the test itself does not keep the result alive. The handle returned by
    // PendingModel() is gone at the end of this statement, and expired() then shows whether the
    // entry let go of the model.
    std::weak_ptr<TModuleItem> pending = info->PendingModel();
    c.leave(Cache(), *info);
    EXPECT_EQ(info->State(), c.after) << c.name;
    EXPECT_FALSE(info->PendingModel()) << c.name;
    EXPECT_EQ(info->PendingErrors().GetMsgCount(), 0) << c.name;
    EXPECT_EQ(info->PendingHints().GetMsgCount(), 0) << c.name;
    // Swapped in, the result lives on as the model; otherwise it is freed.
    EXPECT_EQ(pending.expired(), std::string(c.name) != "swapped") << c.name;
    Cache().Clear();
  }
}

TEST_F(ModuleCacheTest, RemovalDeletesAndTheEntryStaysAliveForItsHolders) {
  Listen();
  auto a = Cache().Add(u"a.pas", u"class A");
  auto b = Cache().Add(u"b.pas", u"class B");
  EXPECT_EQ(a->Id(), 1);
  EXPECT_EQ(b->Id(), 2);
  // After two entries NextId() is 2, the id handed out last, not the one that the next entry would
  // get.
  EXPECT_EQ(Cache().NextId(), 2);
  EXPECT_TRUE(a->InCache());
  EXPECT_EQ(b->CacheIndex(), 1);

  // Removes one entry while the test still holds it. The object stays usable but reports msDeleted
  // and index -1, and its id is no longer found.
  Cache().GetList().Remove(a.get());
  EXPECT_EQ(a->State(), msDeleted);
  EXPECT_FALSE(a->InCache());
  EXPECT_EQ(a->CacheIndex(), -1);
  EXPECT_EQ(Cache().FindById(1), nullptr);
  // A deleted entry cannot come back, and no entry is listed twice.
  EXPECT_THROW(Cache().AddModule(a), EInvalidOperation);
  EXPECT_THROW(Cache().AddModule(b), EInvalidOperation);
  EXPECT_EQ(Cache().Count(), 1);

  Pump();
  heard_.clear();
  Cache().Clear();
  EXPECT_EQ(b->State(), msDeleted);
  Pump();
  // One list notice stands for the whole Clear: cleared is true and the id is 0. No separate
  // notice arrives for b, although its state changed to msDeleted.
  ASSERT_EQ(heard_.size(), 1u);
  EXPECT_TRUE(heard_[0].list);
  EXPECT_TRUE(heard_[0].cleared);
  EXPECT_EQ(heard_[0].id, 0);
}

TEST_F(ModuleCacheTest, AChangeWhileTheSourceIsReadIsNotLost) {
  struct Load {
    const char* name;
    std::function<void(TModuleInfo&)> run;
  };
  // The three ways in which a source gets read and queued. The timer case advances 2600 ms to pass
  // the delay of 2500 ms, and the batch case uses SendMessage, which returns only after the
  // message has been handled.
  const Load loads[] = {
      {"LoadSource", [this](TModuleInfo& info) { Cache().LoadSource(info); }},
      {"settle timer",
       [this](TModuleInfo& info) {
         info.Invalidate();
         Advance(2600);
       }},
      {"stale batch",
       [this](TModuleInfo& info) {
         info.SetState(msStale);
         SendMessage(Cache().Handle(), MC_LOADSTALE, 0, 1);
       }},
  };
  struct Change {
    const char* name;
    std::function<void(TModuleInfo&)> run;
    TModuleState state;
  };
  // What may happen to the entry between the read and the queueing. Each change leaves its own
  // state, and the load must respect it instead of queueing the old text.
  const Change changes[] = {
      {"buffer edit", [](TModuleInfo& info) { info.Invalidate(); }, msChanged},
      {"file changed", [](TModuleInfo& info) { info.SetState(msStale); }, msStale},
  };
  for (const Load& load : loads) {
    for (const Change& change : changes) {
      const std::string name = std::string(load.name) + " / " + change.name;
      auto info = Cache().Add(u"a.pas", u"class A");
      // Brings the entry up to date with one class before the hook is set. ParseNow reads the
      // source as well, so with the hook already in place the change would hit this read and not
      // the one under test.
      Cache().ParseNow(*info);
      // Between reading the text and queueing it, the text changes.
      bool once = true;
      // GetModuleSource has already copied the old text when this runs, so the load gets "class A"
      // while the table holds two classes. `once` confines the change to the first read, and it
      // also proves below that a read took place.
      Cache().onSource = [&](TModuleInfo& read) {
        if (!once) return;
        once = false;
        Cache().texts[u"a.pas"] = u"class A\nclass B";
        change.run(read);
      };
      load.run(*info);
      Cache().onSource = nullptr;
      EXPECT_FALSE(once) << name;
      EXPECT_EQ(info->State(), change.state) << name;

      // The ordinary course then brings the new text in.
      TModuleRefreshThread worker(Cache(), false);
      // At most three rounds. Advancing past the delay lets the settle timer load a msChanged
      // entry, a msStale one is loaded by the explicit request, then RunRound parses and Pump
      // swaps the result in. Two children at the end prove that the new text was used.
      for (int round = 0; round < 3 && info->State() != msUpToDate; ++round) {
        Advance(2600);
        if (info->State() == msStale) SendMessage(Cache().Handle(), MC_LOADSTALE, 0, 1);
        worker.RunRound(false);
        Pump();
      }
      EXPECT_EQ(info->State(), msUpToDate) << name;
      EXPECT_EQ(info->Model()->GetChildCount(), 2) << name;
      Cache().Clear();
      Pump();
    }
  }
}

TEST_F(ModuleCacheTest, SourcesAreReadAndParsedOutsideTheLock) {
  struct Case {
    const char* name;
    std::function<void(TModuleInfo& base, TModuleInfo& mine)> run;
    bool parses;
  };
  // `parses` separates the calls that need a model at once from those that only queue the text.
  // The last case starts at TMine in the other module and reaches Base.pas through the ancestor
  // TBase.
  const Case cases[] = {
      {"ParseNow", [this](TModuleInfo& base, TModuleInfo&) { Cache().ParseNow(base); }, true},
      {"GetModel", [this](TModuleInfo& base, TModuleInfo&) { Cache().GetModel(&base); }, true},
      {"EnsureParsed", [](TModuleInfo& base, TModuleInfo&) { base.EnsureParsed(); }, true},
      {"LoadSource", [this](TModuleInfo& base, TModuleInfo&) { Cache().LoadSource(base); }, false},
      {"settle timer",
       [this](TModuleInfo& base, TModuleInfo&) {
         base.Invalidate();
         Advance(2600);
       },
       false},
      {"stale batch",
       [this](TModuleInfo& base, TModuleInfo&) {
         base.SetState(msStale);
         SendMessage(Cache().Handle(), MC_LOADSTALE, 0, 1);
       },
       false},
      {"ancestor walk",
       [this](TModuleInfo&, TModuleInfo& mine) {
         // The handle keeps the module's model alive during the walk, because the class item
         // passed below is a plain pointer into it.
         const std::shared_ptr<TModuleItem> model = mine.Model();
         TMethodItem method;
         method.SetName(u"Draw");
         method.SetMethodKind(mkProcedure);
         TCodeItem target;
         Cache().CollectInheritedMembers(model->FindChild(u"TMine"), &method, target);
         EXPECT_EQ(target.GetChildCount(), 1);
       },
       true},
  };
  for (const Case& c : cases) {
    auto base = Cache().Add(u"/p/Base.pas", u"class TBase\nmethod TBase Draw proc");
    auto mine = Cache().Add(u"/p/Mine.pas", u"class TMine TBase");
    Cache().ParseNow(*base);
    Cache().ParseNow(*mine);
    // Makes the base entry need a new parse. The two ParseNow calls above ran before the hooks
    // were set, so their reads and parses are not counted.
    base->SetState(msChanged);
    int reads = 0;
    int parses = 0;
    bool heldReading = false;
    bool heldParsing = false;
    Cache().onSource = [&](TModuleInfo& info) {
      if (info.GetFileName() != u"/p/Base.pas") return;
      ++reads;
      // Once true it stays true, so a single read under the lock is enough to fail the case,
      // however many reads follow.
      heldReading = heldReading || Cache().LockHeldByCurrentThread();
    };
    Fake().onExplore = [&] {
      ++parses;
      heldParsing = heldParsing || Cache().LockHeldByCurrentThread();
    };
    c.run(*base, *mine);
    Cache().onSource = nullptr;
    Fake().onExplore = nullptr;
    EXPECT_EQ(reads, 1) << c.name;
    EXPECT_EQ(parses, c.parses ? 1 : 0) << c.name;
    EXPECT_FALSE(heldReading) << c.name;
    EXPECT_FALSE(heldParsing) << c.name;
    Cache().Clear();
    Pump();
  }
}

// ---- the settle timer --------------------------------------------------------------------------

TEST_F(ModuleCacheTest, TwoChangesOneSecondApartLoadOnceAfterTheSecond) {
  auto info = Cache().Add(u"a.pas", u"class A");
  info->Invalidate();
  Advance(1000);
  // The second change moves the deadline from 2500 ms to 3500 ms. At 1000 + 2400 = 3400 ms nothing
  // may have been read yet; 300 ms later, at 3700 ms, the text has been read once. The further 10
  // seconds show that the timer does not fire again.
  info->Invalidate();
  Advance(2400);  // 3400 ms: 2400 after the second change
  EXPECT_EQ(info->State(), msChanged);
  EXPECT_EQ(Cache().loads[u"a.pas"], 0);
  Advance(300);
  EXPECT_EQ(info->State(), msQueued);
  EXPECT_EQ(Cache().loads[u"a.pas"], 1);
  EXPECT_FALSE(info->HasChangeTimer());
  Advance(10000);
  EXPECT_EQ(Cache().loads[u"a.pas"], 1);
}

TEST_F(ModuleCacheTest, TypingBurstParsesOnce) {
  auto info = Cache().Add(u"a.pas", u"class A");
  TModuleRefreshThread worker(Cache(), false);
  // Forty changes 200 ms apart cover 8 seconds, far more than the delay, yet each restarts the
  // wait before it ends. The rounds in between therefore find nothing to take, and one load and
  // one parse remain for the pause after the last change.
  for (int key = 0; key < 40; ++key) {
    info->Invalidate();
    Advance(200);
    worker.RunRound(false);
  }
  Advance(2600);
  while (worker.RunRound(false).Took) Pump();
  Pump();
  EXPECT_EQ(Cache().loads[u"a.pas"], 1);
  EXPECT_EQ(Fake().explores, 1);
  EXPECT_EQ(info->State(), msUpToDate);
}

TEST_F(ModuleCacheTest, TimerKeepsItsDelayAndTheNextOneTakesTheNewDelay) {
  auto info = Cache().Add(u"a.pas", u"class A");
  info->Invalidate();  // created with 2500
  SetModuleCacheSettleDelay(500);
  // 600 ms would satisfy the new delay of 500 ms but not the 2500 ms with which the running timer
  // was created. Only with the next step, at 600 + 2000 = 2600 ms, is the text loaded.
  Advance(600);
  EXPECT_EQ(info->State(), msChanged);
  Advance(2000);
  EXPECT_EQ(info->State(), msQueued);

  // Entering msUpToDate drops whatever timer there is, so the next Invalidate has to create a new
  // one, and that one takes the delay now in force.
  info->SetState(msUpToDate);
  info->Invalidate();  // a new timer with 500
  Advance(600);
  EXPECT_EQ(info->State(), msQueued);

  // A timer whose entry left msChanged (loaded directly here) loads nothing
  // when it fires.
  info->SetState(msUpToDate);
  SetModuleCacheSettleDelay(2500);
  info->Invalidate();
  Cache().LoadSource(*info);
  EXPECT_TRUE(info->HasChangeTimer());
  const int loads = Cache().loads[u"a.pas"];
  Advance(3000);
  EXPECT_EQ(info->State(), msQueued);
  EXPECT_EQ(Cache().loads[u"a.pas"], loads);
  EXPECT_FALSE(info->HasChangeTimer());
}

TEST_F(ModuleCacheTest, SettleDelayIsKeptWithinItsRange) {
  // Values are clamped to 10 through 10000, both included. The table tests each bound and its
  // outer neighbour, and UINT32_MAX shows that a huge value is not taken as negative.
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {
      {0, 10}, {9, 10}, {10, 10}, {2500, 2500}, {10000, 10000}, {10001, 10000}, {UINT32_MAX, 10000}};
  for (const auto& [set, kept] : cases) {
    SetModuleCacheSettleDelay(set);
    EXPECT_EQ(ModuleCacheSettleDelay(), kept) << set;
  }
}

TEST_F(ModuleCacheTest, TimersOfOtherThreadsAreStartedAndFreedOnTheMainThread) {
  auto info = Cache().Add(u"a.pas", u"class A");
  // Invalidate on another thread changes the state at once but only requests the timer.
  // HasChangeTimer() stays false until the main thread's loop has handled the request.
  std::thread([&] { info->Invalidate(); }).join();
  EXPECT_EQ(info->State(), msChanged);
  EXPECT_FALSE(info->HasChangeTimer());
  Pump();  // the request reaches the main thread
  EXPECT_TRUE(info->HasChangeTimer());

  // Dropped on another thread: kept until the main thread frees it, and it
  // never fires for the entry.
  std::thread([&] { info->SetState(msStale); }).join();
  EXPECT_FALSE(info->HasChangeTimer());
  Advance(3000);
  EXPECT_EQ(info->State(), msStale);
  EXPECT_EQ(Cache().loads[u"a.pas"], 0);
}

// ---- the edit lock ------------------------------------------------------------------------------

TEST_F(ModuleCacheTest, EditLockHasOneOwnerAndCountsLevels) {
  // Only the addresses serve as owners. Two separate objects have different addresses even though
  // their values are equal.
  const int linkA = 0;
  const int linkB = 0;
  enum Op { kLock, kUnlock, kRelease };
  struct Step {
    Op op;
    const void* owner;
    bool refused;
    int count;
  };
  // A locks twice and holds two levels. B can neither lock nor unlock, while ReleaseLock by B is
  // accepted and changes nothing. A's Unlock takes off one level, A's ReleaseLock drops the
  // remaining two together, and only then can B lock.
  const Step steps[] = {
      {kUnlock, &linkA, true, 0},                                                          // not locked
      {kLock, &linkA, false, 1},  {kLock, &linkA, false, 2},    {kLock, &linkB, true, 2},  // another owner
      {kUnlock, &linkB, true, 2}, {kRelease, &linkB, false, 2}, {kUnlock, &linkA, false, 1},
      {kLock, &linkA, false, 2},  {kRelease, &linkA, false, 0},  // every level at once
      {kLock, &linkB, false, 1},  {kUnlock, &linkB, false, 0},
  };
  auto info = Cache().Add(u"a.pas", u"class A");
  int n = 0;
  for (const Step& s : steps) {
    const auto run = [&] {
      if (s.op == kLock) info->Lock(s.owner);
      if (s.op == kUnlock) info->Unlock(s.owner);
      if (s.op == kRelease) info->ReleaseLock(s.owner);
    };
    if (s.refused) {
      // A programming error, reported with the module's name: not the
      // silent abort.
      try {
        run();
        ADD_FAILURE() << "step " << n << " was not refused";
      } catch (const EAbort&) {
        ADD_FAILURE() << "step " << n << " was refused silently";
      } catch (const EInvalidOperation& e) {
        EXPECT_NE(e.Message().find(u"a.pas"), String::npos) << "step " << n;
      }
    } else {
      EXPECT_NO_THROW(run()) << "step " << n;
    }
    EXPECT_EQ(info->LockCount(), s.count) << "step " << n;
    EXPECT_EQ(info->Locked(), s.count > 0) << "step " << n;
    EXPECT_EQ(info->LockOwner() == nullptr, s.count == 0) << "step " << n;
    ++n;
  }
}

TEST_F(ModuleCacheTest, LockedEntryKeepsTheModelItsEditorUses) {
  const int link = 0;
  auto info = Cache().Add(u"a.pas", u"class A");
  const std::shared_ptr<TModuleItem> first = Cache().GetModel(info.get());
  // Watches the model without owning it; `first` is what keeps it alive once the entry has a new
  // one.
  std::weak_ptr<TModuleItem> watch = first;
  TModuleItem* const editing = first.get();

  info->Lock(&link);
  Cache().texts[u"a.pas"] = u"class A\nclass B";
  info->Invalidate();  // the buffer writes of the transaction
  const int explores = Fake().explores;
  // GetModel, EnsureParsed and ModelById answer the model the editor holds.
  EXPECT_EQ(Cache().GetModel(info.get()).get(), editing);
  // False because the entry is still msChanged: the lock holds back the parse, so its model does
  // not match the text.
  EXPECT_FALSE(info->EnsureParsed());
  EXPECT_EQ(Cache().ModelById(info->Id()).get(), editing);
  EXPECT_EQ(Fake().explores, explores);
  EXPECT_EQ(info->State(), msChanged);

  info->Unlock(&link);
  // With the lock gone, the same call parses the new text and returns another object with two
  // children, while `first` still shows the single child of the old one.
  const std::shared_ptr<TModuleItem> second = Cache().GetModel(info.get());
  EXPECT_NE(second.get(), editing);
  EXPECT_EQ(second->GetChildCount(), 2);
  // The replaced model lives on while someone holds it.
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(first->GetChildCount(), 1);
}

// ---- idle swapping ---------------------------------------------------------------------------------

TEST_F(ModuleCacheTest, LockedOrCapturedResultsWaitAndAreRetriedAtIdle) {
  const int link = 0;
  bool captured = false;
  // The cache asks through this callback, which captures the flag by reference, so changing
  // `captured` later takes effect without setting the callback again.
  Cache().OnQueryMouseCapture = [&] { return captured; };
  auto info = Cache().Add(u"a.pas", u"class A");
  TModuleRefreshThread worker(Cache(), false);

  // Locked: the swap is refused, state 4 stays, and the retry waits.
  info->Lock(&link);
  // The edit lock does not stop loading or parsing: the round stores its result as usual, and only
  // the swap is refused. As the pending flag stays set, Pump can be called again after Unlock
  // without a new parse.
  Cache().LoadSource(*info);
  ASSERT_TRUE(worker.RunRound(false).Stored);
  EXPECT_FALSE(info->ApplyPendingResult());
  EXPECT_EQ(info->State(), msResultPending);
  Pump();
  EXPECT_EQ(info->State(), msResultPending);
  EXPECT_TRUE(Cache().ResultsPending());
  info->Unlock(&link);

  // Captured mouse: nothing changes under the pointer.
  captured = true;
  Pump();
  EXPECT_EQ(info->State(), msResultPending);
  captured = false;
  Pump();
  EXPECT_EQ(info->State(), msUpToDate);
  EXPECT_FALSE(Cache().ResultsPending());

  // Without a pending flag the idle handler does nothing.
  Cache().LoadSource(*info);
  ASSERT_TRUE(worker.RunRound(false).Stored);
  // Clears the flag by hand while a result is waiting. The handler goes by the flag and does not
  // search the entries, so the entry stays in msResultPending.
  Cache().SetResultsPending(false);
  Cache().ApplyPendingResults();
  EXPECT_EQ(info->State(), msResultPending);
  // ApplyPendingResult on an entry without a pending result changes nothing.
  info->SetState(msChanged);
  // True means that the swap was not refused, not that something was swapped. The SetState above
  // has already dropped the result, so there is nothing left to apply.
  EXPECT_TRUE(info->ApplyPendingResult());
  EXPECT_EQ(info->State(), msChanged);
}

// ---- the refresh rounds ---------------------------------------------------------------------------

TEST_F(ModuleCacheTest, IdleRoundsWaitAndAskForStaleSourcesOnlyWhenUnlocked) {
  const int link = 0;
  struct Case {
    std::vector<bool> staleLocked;  // one stale entry per element
    std::uint32_t waitMs;
    bool asks;
  };
  // Any locked stale entry selects the wait for locked ones, and any unlocked one triggers the
  // load request. The two decisions are independent, as the last row shows, where both apply.
  const Case cases[] = {
      {{}, kRefreshIdleWaitMs, false},
      {{true}, kRefreshLockedStaleWaitMs, false},
      {{true, true}, kRefreshLockedStaleWaitMs, false},
      {{false}, kRefreshIdleWaitMs, true},
      {{true, false}, kRefreshLockedStaleWaitMs, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::vector<std::shared_ptr<TModuleInfo>> infos;
    for (std::size_t i = 0; i < c.staleLocked.size(); ++i) {
      infos.push_back(Cache().Add(u"m" + IntToStr(static_cast<int>(i)) + u".pas", u"class M"));
      if (c.staleLocked[i]) infos.back()->Lock(&link);
    }
    // Handles the notices of the Adds first, so that the ProcessMessages call below can find only
    // the load request.
    Pump();
    TModuleRefreshThread worker(Cache(), false);
    const TModuleRefreshThread::TRound round = worker.RunRound(false);
    EXPECT_FALSE(round.Took) << n;
    EXPECT_EQ(round.WaitMs, c.waitMs) << n;
    EXPECT_EQ(round.PostedLoadStale, c.asks) << n;
    // Nothing but the request, when there is one, reaches the loop.
    EXPECT_EQ(loop_->ProcessMessages() > 0, c.asks) << n;
    for (const auto& info : infos) {
      // In the mixed row both entries must end up queued: once the unlocked entry has caused the
      // request, it loads the locked one too.
      EXPECT_EQ(info->State(), c.asks ? msQueued : msStale) << n;
    }
    Cache().Clear();
    Pump();
    ++n;
  }
}

TEST_F(ModuleCacheTest, ThreadTakesTheFirstQueuedEntryAndPrioritizeMovesItFirst) {
  Listen();
  auto a = Cache().Add(u"a.pas", u"class A");
  auto b = Cache().Add(u"b.pas", u"class B");
  auto c = Cache().Add(u"c.pas", u"class C");
  for (auto* info : {a.get(), b.get(), c.get()}) Cache().LoadSource(*info);
  Pump();
  heard_.clear();
  // Moves the entry to the front of the list and shifts the others back, which gives c, a, b. This
  // is announced by one list notice carrying the moved entry's id.
  c->Prioritize();
  EXPECT_EQ(c->CacheIndex(), 0);
  EXPECT_EQ(a->CacheIndex(), 1);
  Pump();
  ASSERT_EQ(heard_.size(), 1u);
  EXPECT_TRUE(heard_[0].list);
  EXPECT_EQ(heard_[0].id, c->Id());

  TModuleRefreshThread worker(Cache(), false);
  std::vector<int> order;
  // Each round takes the first queued entry in list order. With the ids 1, 2 and 3 for a, b and c,
  // the expected order is 3, 1, 2, and a fourth round finds nothing.
  for (int i = 0; i < 3; ++i) order.push_back(worker.RunRound(false).Id);
  EXPECT_EQ(order, (std::vector<int>{c->Id(), a->Id(), b->Id()}));
  EXPECT_FALSE(worker.RunRound(false).Took);
}

TEST_F(ModuleCacheTest, ResultOfAnEntryThatChangedDuringItsParseIsDiscarded) {
  struct Case {
    const char* name;
    std::function<void(TTestCache&, TModuleInfo&)> meanwhile;
    TModuleState after;
  };
  const Case cases[] = {
      {"invalidated", [](TTestCache&, TModuleInfo& info) { info.Invalidate(); }, msChanged},
      {"reloaded", [](TTestCache& cache, TModuleInfo& info) { cache.LoadSource(info); }, msQueued},
      {"parsed", [](TTestCache& cache, TModuleInfo& info) { cache.ParseNow(info); }, msUpToDate},
      {"removed", [](TTestCache& cache, TModuleInfo& info) { cache.GetList().Remove(&info); }, msDeleted},
  };
  for (const Case& c : cases) {
    auto info = Cache().Add(u"a.pas", u"class A");
    const std::shared_ptr<TModuleItem> old = info->Model();
    Cache().LoadSource(*info);
    TModuleRefreshThread worker(Cache(), false);
    bool once = true;
    // Runs inside the round, after the entry was taken and before its result is stored, which is
    // the moment at which something else may change it.
    Fake().onExplore = [&] {
      // ParseNow in the "parsed" case starts another parse and so enters this hook again. Without
      // the flag the hook would call itself without end.
      if (!once) return;
      once = false;
      c.meanwhile(Cache(), *info);
    };
    const TModuleRefreshThread::TRound round = worker.RunRound(false);
    Fake().onExplore = nullptr;
    EXPECT_TRUE(round.Took) << c.name;
    EXPECT_FALSE(round.Stored) << c.name;
    EXPECT_EQ(info->State(), c.after) << c.name;
    EXPECT_FALSE(info->PendingModel()) << c.name;
    // Only these two cases have had no other parse, so the old model must still be in place. After
    // "parsed" the entry has the model of the inner parse.
    if (c.after == msChanged || c.after == msQueued) {
      EXPECT_EQ(info->Model(), old) << c.name;
    }
    Pump();
    EXPECT_FALSE(Cache().ResultsPending()) << c.name;
    Cache().Clear();
  }
}

// ---- loading stale sources --------------------------------------------------------------------------

TEST_F(ModuleCacheTest, StaleSourcesLoadInSlicesAndAlwaysLeaveTheLock) {
  struct Case {
    bool background;
    std::vector<int> sizes;
    std::vector<int> firstSlice;  // indexes loaded by the first request
  };
  // In the table, loading goes on while the total so far is below 250000 characters. 200000 +
  // 200000 passes it after two entries, 250000 reaches it with one, and 249999 + 1 reaches it
  // exactly with the second. Without background parsing the request loads nothing.
  const Case cases[] = {
      {true, {200000, 200000, 200000}, {0, 1}}, {true, {250000, 10, 10}, {0}}, {true, {249999, 1, 10}, {0, 1}},
      {true, {10, 20, 30}, {0, 1, 2}},          {false, {10, 20}, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    DebugOptions().SetBkGndParsing(c.background);
    std::vector<std::shared_ptr<TModuleInfo>> infos;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      infos.push_back(Cache().Add(u"m" + IntToStr(static_cast<int>(i)) + u".pas",
                                  String(static_cast<std::size_t>(c.sizes[i]), u'x')));
    }
    Pump();
    SendMessage(Cache().Handle(), MC_LOADSTALE, 0, 1);
    ASSERT_EQ(Cache().LockDepth(), 0) << n;
    ASSERT_FALSE(Cache().Loading()) << n;
    for (std::size_t i = 0; i < infos.size(); ++i) {
      const bool loaded =
          std::find(c.firstSlice.begin(), c.firstSlice.end(), static_cast<int>(i)) != c.firstSlice.end();
      EXPECT_EQ(infos[i]->State(), loaded ? msQueued : msStale) << n << " entry " << i;
    }
    // The lock is free for another thread.
    bool locked = false;
    // The check needs a second thread, because the lock can be taken repeatedly by the thread that
    // already holds it. If the request had left it held, this thread would wait forever.
    std::thread([&] {
      Cache().Lock();
      locked = true;
      Cache().Unlock();
    }).join();
    EXPECT_TRUE(locked);
    if (c.background) {
      // A second request picks up what the first left over; in this table the rest always fits
      // into one more slice.
      SendMessage(Cache().Handle(), MC_LOADSTALE, 0, 1);
      for (const auto& info : infos) EXPECT_EQ(info->State(), msQueued) << n;
    }
    Cache().Clear();
    Pump();
    ++n;
  }
}

// ---- notifications -----------------------------------------------------------------------------------

TEST_F(ModuleCacheTest, ListNoticesWakeTheThreadUnlessTheListWasCleared) {
  Listen();
  auto info = Cache().Add(u"a.pas", u"class A");
  // The event is reset before the loop runs, so that finding it set afterwards can only come from
  // handling the notice.
  Cache().WakeEvent().ResetEvent();
  Pump();
  ASSERT_FALSE(heard_.empty());
  EXPECT_TRUE(heard_[0].list);
  EXPECT_FALSE(heard_[0].cleared);
  EXPECT_EQ(heard_[0].id, info->Id());
  EXPECT_TRUE(Cache().WakeEvent().IsSet());

  heard_.clear();
  Cache().WakeEvent().ResetEvent();
  // The same message with 1 as its first argument is reported as a cleared list. An emptied list
  // has nothing to refresh, so the observer hears of it but the thread is not woken.
  SendMessage(Cache().Handle(), MC_LISTCHANGED, 1, 0);
  ASSERT_EQ(heard_.size(), 1u);
  EXPECT_TRUE(heard_[0].cleared);
  EXPECT_FALSE(Cache().WakeEvent().IsSet());

  // An entry notice wakes the thread only for stale or queued entries.
  struct Case {
    TModuleState state;
    bool wakes;
  };
  for (const Case& c : {Case{msStale, true}, Case{msQueued, true}, Case{msChanged, false}, Case{msUpToDate, false}}) {
    // SetState posts a notice of its own. Pump handles it before the event and the record are
    // reset, so the checks below see only the direct NotifyModuleChanged call.
    info->SetState(c.state);
    Pump();
    Cache().WakeEvent().ResetEvent();
    heard_.clear();
    Cache().NotifyModuleChanged(info->Id());
    EXPECT_EQ(heard_.size(), 1u) << StateText(c.state);
    EXPECT_EQ(Cache().WakeEvent().IsSet(), c.wakes) << StateText(c.state);
  }
  heard_.clear();
  // An id that belongs to no entry reaches no observer.
  Cache().NotifyModuleChanged(12345);
  EXPECT_TRUE(heard_.empty());
}

TEST_F(ModuleCacheTest, ObserversRunInOrderSkippingInactiveAndRemovedOnes) {
  // Creates the test cache first, because each observer attaches itself to the process's cache in
  // its constructor.
  Cache();
  std::vector<int> calls;
  auto first = std::make_unique<TModuleObserver>();
  auto second = std::make_unique<TModuleObserver>();
  auto third = std::make_unique<TModuleObserver>();
  // This observer frees the third one during the notification, so the cache must cope with its
  // list of observers shrinking while it walks through it.
  first->OnListChanged = [&](bool, int) {
    calls.push_back(1);
    third.reset();  // freed by an earlier observer: never called
  };
  second->OnListChanged = [&](bool, int) { calls.push_back(2); };
  third->OnListChanged = [&](bool, int) { calls.push_back(3); };
  auto silent = std::make_unique<TModuleObserver>();  // no events
  EXPECT_EQ(Cache().ObserverCount(), 4);
  Cache().NotifyListChanged(false, 1);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));

  calls.clear();
  second->Active = false;
  Cache().NotifyListChanged(false, 1);
  EXPECT_EQ(calls, (std::vector<int>{1}));
  // Three observers are left after the third was freed, counting the inactive one and the one
  // without events. Adding the first again must not list it twice.
  Cache().AddObserver(first.get());  // once only
  EXPECT_EQ(Cache().ObserverCount(), 3);

  // Observers run with the cache lock held.
  int depth = 0;
  second->Active = true;
  second->OnListChanged = [&](bool, int) { depth = Cache().LockDepth(); };
  Cache().NotifyListChanged(false, 1);
  EXPECT_GE(depth, 1);

  // Shutdown forgets them all.
  Cache().Shutdown();
  EXPECT_EQ(Cache().ObserverCount(), 0);
  calls.clear();
  Cache().NotifyListChanged(false, 1);
  EXPECT_TRUE(calls.empty());
}

TEST_F(ModuleCacheTest, LanguageChangeInvalidatesTheModelsOfThatLanguage) {
  auto pascal = Cache().Add(u"a.pas", u"class A");
  auto csharp = Cache().Add(u"b.cs", u"csharp\nclass B");
  Cache().ParseNow(*pascal);
  Cache().ParseNow(*csharp);
  ASSERT_EQ(csharp->Model()->GetLanguageKind(), kCSharp);
  const TDelphiLanguageMode mode = DelphiLanguageMode();
  // Picks a mode that differs from the present one, whichever that is, so that the call is a real
  // change. The mode is global and is set back below.
  SetDelphiLanguageMode(mode == dlmDelphi7Win32 ? dlmDelphi10_2Win32 : dlmDelphi7Win32);
  EXPECT_EQ(pascal->State(), msChanged);
  EXPECT_EQ(csharp->State(), msUpToDate);
  SetDelphiLanguageMode(mode);

  // Unlike the change of mode, this marks entries of every language, so the C# entry, still up to
  // date until now, changes too.
  Cache().MarkAllChanged();
  EXPECT_EQ(csharp->State(), msChanged);
}

TEST_F(ModuleCacheTest, ModuleTextIsReadWithItsEncodingDetected) {
  test::TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    const Char* text;  // nullptr: refused as unsupported
  };
  // The UTF-16 rows pass the length explicitly, because their bytes contain zeros at which a
  // string built from a plain literal would end. The first row has no byte order mark and is read
  // as ANSI.
  const Case cases[] = {
      {"ansi.pas", "unit A;\xE9", u"unit A;\u00E9"},
      {"utf8.pas", "\xEF\xBB\xBFunit \xC3\xA9;", u"unit \u00E9;"},
      {"utf16.pas", std::string("\xFF\xFEu\0n\0", 6), u"un"},
      {"utf16be.pas", std::string("\xFE\xFF\0u", 4), nullptr},
  };
  for (const Case& c : cases) {
    test::WriteBytes(dir.File(c.name), c.bytes);
    if (c.text != nullptr) {
      EXPECT_EQ(Cache().GetModuleText(dir.FileU(c.name)), String(c.text)) << c.name;
    } else {
      EXPECT_THROW(Cache().GetModuleText(dir.FileU(c.name)), EUnsupportedTextEncoding) << c.name;
    }
  }
  // A file that does not exist raises an error; it is not read as an empty text.
  EXPECT_THROW(Cache().GetModuleText(dir.FileU("missing.pas")), EFOpenError);
}

// ---- lookups and type queries -----------------------------------------------------------------------

TEST_F(ModuleCacheTest, FindsEntriesByIdAndByNameIgnoringCase) {
  auto a = Cache().Add(u"/src/Unit1.pas", u"");
  auto b = Cache().Add(u"/src/Ünit2.pas", u"");
  EXPECT_EQ(Cache().FindById(0), nullptr);
  EXPECT_EQ(Cache().FindById(b->Id()), b);
  EXPECT_EQ(Cache().FindById(a->Id()), a);
  EXPECT_EQ(Cache().FindById(77), nullptr);
  // The whole path has to match, apart from case, and that includes letters outside ASCII such as
  // Ü. A shortened path, the bare file name and an empty name find nothing.
  const std::pair<const Char*, std::shared_ptr<TModuleInfo>> cases[] = {
      {u"/src/Unit1.pas", a},      {u"/SRC/UNIT1.PAS", a},  {u"/src/ünit2.PAS", b},
      {u"/src/Unit1.pa", nullptr}, {u"Unit1.pas", nullptr}, {u"", nullptr}};
  for (const auto& [name, found] : cases) EXPECT_EQ(Cache().FindByName(name), found) << ToUtf8(name);
  EXPECT_EQ(Cache().ModelById(a->Id()), a->Model());
  EXPECT_EQ(Cache().ModelById(77), nullptr);

  // A listed entry that gets another Id is found by the new one only.
  const int old = b->Id();
  // Changing the id of a listed entry must also update the lookup by id, and removing the entry
  // afterwards must take away the new id rather than the old one.
  b->SetId(50);
  EXPECT_EQ(Cache().FindById(50), b);
  EXPECT_EQ(Cache().FindById(old), nullptr);
  Cache().GetList().Remove(b.get());
  EXPECT_EQ(Cache().FindById(50), nullptr);
}

TEST_F(ModuleCacheTest, FoundEntriesStayAliveWhenTheListDropsThem) {
  for (const Char* name : {u"a.pas", u"b.pas", u"c.pas"}) Cache().AddModule(std::make_shared<TTestInfo>(name));
  // Only the list holds the entries; each look-up hands out its own handle.
  const std::shared_ptr<TModuleInfo> byName = Cache().FindByName(u"A.PAS");
  // Ids start at 1, so id 2 is b.pas; indexes start at 0, so index 2 on the next line is c.pas.
  const std::shared_ptr<TModuleInfo> byId = Cache().FindById(2);
  const std::shared_ptr<TModuleInfo> byIndex = Cache().GetModule(2);
  ASSERT_TRUE(byName && byId && byIndex);
  std::thread([&] { Cache().Clear(); }).join();  // a removal on another thread
  EXPECT_EQ(Cache().Count(), 0);
  const std::pair<const TModuleInfo*, const Char*> found[] = {
      {byName.get(), u"a.pas"}, {byId.get(), u"b.pas"}, {byIndex.get(), u"c.pas"}};
  for (const auto& [info, fileName] : found) {
    EXPECT_EQ(info->State(), msDeleted) << ToUtf8(fileName);
    EXPECT_EQ(info->GetFileName(), fileName);
    EXPECT_FALSE(info->InCache()) << ToUtf8(fileName);
  }
}

// Adds three parsed modules, two Pascal and one C#, with names chosen to overlap: TNotify is
// declared in two units, IFoo is implemented in several modules, and Widget names a Pascal class
// as its ancestor.
class ModuleCacheQueryTest : public ModuleCacheTest {
 protected:
  void SetUp() override {
    ModuleCacheTest::SetUp();
    Add(u"/p/Base.pas",
        u"class TBase - IFoo\nclass TMid TBase\ninterface IFoo\ninterface IInterface\n"
        u"delegate TNotify\ndelegate TClick\nrecord TPoint");
    Add(u"/p/Other.pas", u"class TLeaf TMid IBar,IFoo\ndelegate TNotify\ninterface IBar");
    Add(u"/p/Sharp.cs", u"csharp\nclass Widget TBase IFoo\ndelegate Handler");
  }
  // Parses at once, because the queries read the models and a merely listed entry would have
  // nothing to offer. The handle is dropped; the list keeps the entry.
  void Add(const String& name, const String& text) { Cache().ParseNow(*Cache().Add(name, text)); }

  std::vector<String> Names(const TStrings& list) {
    std::vector<String> names;
    for (int i = 0; i < list.Count(); ++i) names.push_back(list.Get(i));
    return names;
  }
};

TEST_F(ModuleCacheQueryTest, NameListsPerLanguageAndKind) {
  TStringList list;
  // Names come in the order of the modules and, within a module, of their declarations, so TLeaf
  // from the second unit stands last. The list is not sorted, and each item carries its kind as
  // its object.
  Cache().GetTopLevelNames(list, TCodeItems{ckClass, ckRecord}, kPascal);
  EXPECT_EQ(Names(list), (std::vector<String>{u"TBase", u"TMid", u"TPoint", u"TLeaf"}));
  EXPECT_EQ(ObjectAsKind(list.Objects(2)), ckRecord);

  TStringList types;
  // Shows that the call empties the list first. Unlike the top-level names, the result is sorted,
  // and TNotify, which two units declare, appears once.
  types.Add(u"stale");
  Cache().GetTypeNames(types, TCodeItems{ckInterface, ckDelegate}, kPascal);
  EXPECT_EQ(Names(types), (std::vector<String>{u"IBar", u"IFoo", u"IInterface", u"TClick", u"TNotify"}));

  TStringList delegates;
  Cache().GetDelegateNames(delegates, kPascal);
  EXPECT_EQ(Names(delegates), (std::vector<String>{u"TClick", u"TNotify"}));
  Cache().GetDelegateNames(delegates, kCSharp);
  EXPECT_EQ(Names(delegates), (std::vector<String>{u"Handler"}));
}

TEST_F(ModuleCacheQueryTest, FindTypesByNameDescendantsAndImplementers) {
  struct Case {
    TSourceLanguageKind language;
    const Char* name;
    int mode;
    TCodeItems kinds;
    std::vector<String> found;  // "type@file"
  };
  // Descendants are direct ones only: TBase gives TMid but not TLeaf, which derives from TMid.
  // Likewise only classes that name the interface themselves count as implementers, so TMid is not
  // listed for IFoo. A query stays within its language, which is why Widget is not found among the
  // Pascal descendants of TBase. An unknown mode finds nothing.
  const Case cases[] = {
      {kPascal, u"TMid", ftmByName, kClassLikeKinds, {u"TMid@/p/Base.pas"}},
      {kPascal, u"tmid", ftmByName, kClassLikeKinds, {u"TMid@/p/Base.pas"}},
      {kPascal, u"TMid", ftmByName, TCodeItems{ckInterface}, {}},
      {kPascal, u"TBase", ftmDescendants, kClassLikeKinds, {u"TMid@/p/Base.pas"}},
      {kPascal, u"TMid", ftmDescendants, kClassLikeKinds, {u"TLeaf@/p/Other.pas"}},
      {kPascal, u"IFoo", ftmImplementers, kClassLikeKinds, {u"TBase@/p/Base.pas", u"TLeaf@/p/Other.pas"}},
      {kPascal, u"IFoo", ftmImplementers, kAllKinds, {u"TBase@/p/Base.pas", u"TLeaf@/p/Other.pas"}},
      {kCSharp, u"IFoo", ftmImplementers, kClassLikeKinds, {u"Widget@/p/Sharp.cs"}},
      {kCSharp, u"widget", ftmByName, kClassLikeKinds, {}},  // C# names are exact
      {kPascal, u"TNotify", ftmByName, kAllKinds, {}},       // delegates are no class kinds
      {kPascal, u"TMid", 3, kClassLikeKinds, {}},
  };
  for (const Case& c : cases) {
    TTypeLocationList locations;
    TFindTypesOptions options;
    options.Locations = &locations;
    options.Mode = c.mode;
    options.KindMask = c.kinds;
    Cache().FindTypes(c.language, c.name, options);
    std::vector<String> found;
    for (int i = 0; i < locations.GetCount(); ++i) {
      found.push_back(locations.GetItem(i)->Name + u"@" + locations.GetItem(i)->Location);
    }
    EXPECT_EQ(found, c.found) << ToUtf8(c.name) << " mode " << c.mode;
  }
  TTypeLocationList locations;
  TFindTypesOptions options;
  options.Locations = &locations;
  // Leaves Mode and KindMask at their defaults, which are enough to find a class by its name.
  Cache().FindTypes(kPascal, u"TLeaf", options);
  ASSERT_EQ(locations.GetCount(), 1);
  EXPECT_EQ(locations.GetItem(0)->Ancestor, u"TMid");
  EXPECT_EQ(locations.GetItem(0)->Interfaces.Count(), 2);
}

TEST_F(ModuleCacheQueryTest, FindDeclaringModuleMapsAliasesAndShortensNames) {
  struct Case {
    TSourceLanguageKind language;
    const Char* ident;
    bool nameOnly;
    TCodeItems kinds;
    bool found;
    const Char* module;
  };
  // With nameOnly set, the path and the extension are dropped, so "/p/Other.pas" becomes "Other".
  const Case cases[] = {
      {kPascal, u"TLeaf", false, kAllKinds, true, u"/p/Other.pas"},
      {kPascal, u"TLeaf", true, kAllKinds, true, u"Other"},
      {kPascal, u"IUnknown", true, kAllKinds, true, u"Base"},  // the alias of IInterface
      {kPascal, u"TNotify", true, kAllKinds, true, u"Base"},   // the first module in list order
      {kPascal, u"TLeaf", true, TCodeItems{ckInterface}, false, u""},
      {kPascal, u"Widget", true, kAllKinds, false, u""},
      {kCSharp, u"Widget", true, kAllKinds, true, u"Sharp"},
  };
  for (const Case& c : cases) {
    // Filled beforehand to show that a failed search empties the result instead of leaving the
    // former value.
    String module = u"previous";
    EXPECT_EQ(Cache().FindDeclaringModule(c.language, c.ident, c.nameOnly, module, c.kinds), c.found)
        << ToUtf8(c.ident);
    EXPECT_EQ(module, String(c.module)) << ToUtf8(c.ident);
  }
}

TEST_F(ModuleCacheQueryTest, FindDelegateHandsOutIndependentCopies) {
  std::unique_ptr<TDelegateItem> first = Cache().FindDelegate(u"tnotify", kPascal);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Name(), u"TNotify");
  EXPECT_EQ(first->Parameters(), u"Sender: TObject");
  // The copy has no parent, so it is not part of the cache's model, and freeing it below must
  // leave later searches untouched.
  EXPECT_EQ(first->Parent(), nullptr);
  std::unique_ptr<TDelegateItem> second = Cache().FindDelegate(u"TNotify", kPascal);
  EXPECT_NE(first.get(), second.get());
  first.reset();
  second.reset();
  EXPECT_TRUE(Cache().FindDelegate(u"TNotify", kPascal));
  EXPECT_FALSE(Cache().FindDelegate(u"Handler", kPascal));
  EXPECT_TRUE(Cache().FindDelegate(u"Handler", kCSharp));
  EXPECT_FALSE(Cache().FindDelegate(u"TMid", kPascal));  // not a delegate
}

TEST_F(ModuleCacheTest, InheritedMembersWalkAncestorsAcrossModules) {
  auto base =
      Cache().Add(u"/p/Base.pas",
                  u"class TRoot\nmethod TRoot Create ctor\nmethod TRoot Paint proc\nmethod TRoot Paint func\n"
                  u"class TBase TRoot\nmethod TBase Create ctor\nmethod TBase Make ctor\nmethod TBase Draw proc");
  auto mid = Cache().Add(u"/p/Mid.pas", u"class TMid TBase\nmethod TMid draw proc\nmethod TMid Other proc");
  auto loopA = Cache().Add(u"/p/LoopA.pas", u"class TA TB");
  auto loopB = Cache().Add(u"/p/LoopB.pas", u"class TB TA");
  auto mine = Cache().Add(u"/p/Mine.pas", u"class TMine TMid\nclass TOwn TA\nclass TSelf TSelf");
  // Only the starting module is parsed; the ancestors' modules are parsed on
  // the way (their entries are stale, so the names come from their old
  // models: parse them once so the declaring modules can be found).
  for (auto* info : {base.get(), mid.get(), loopA.get(), loopB.get()}) Cache().ParseNow(*info);
  for (auto* info : {base.get(), mid.get()}) info->SetState(msChanged);
  const std::shared_ptr<TModuleItem> model = Cache().GetModel(mine.get());

  struct Case {
    const Char* cls;
    const Char* method;
    TMethodKind kind;
    std::vector<String> found;  // "Owner.Name"
  };
  // The walk goes up from the parent and stops at the first class with a match: TMid has "draw",
  // found without regard to case, so TBase.Draw is not added. Paint is first met in TRoot, which
  // gives both overloads. For constructors any name counts, so TBase gives Create and Make, and
  // TRoot.Create is no longer reached.
  const Case cases[] = {
      {u"TMine", u"Draw", mkProcedure, {u"TMid.draw"}},                    // nearest ancestor that has one
      {u"TMine", u"Paint", mkFunction, {u"TRoot.Paint", u"TRoot.Paint"}},  // function and procedure overload alike
      {u"TMine", u"Anything", mkConstructor, {u"TBase.Create", u"TBase.Make"}},  // constructors match by kind
      {u"TMine", u"Missing", mkProcedure, {}},
      {u"TOwn", u"Draw", mkProcedure, {}},  // TA -> TB -> TA: the cycle ends the walk
      {u"TSelf", u"Draw", mkProcedure, {}},
  };
  for (const Case& c : cases) {
    auto* cls = dynamic_cast<TClassItem*>(model->FindChild(c.cls));
    ASSERT_NE(cls, nullptr);
    TMethodItem method;
    method.SetName(c.method);
    method.SetMethodKind(c.kind);
    TCodeItem target;
    Cache().CollectInheritedMembers(cls, &method, target);
    std::vector<String> found;
    for (int i = 0; i < target.GetChildCount(); ++i) found.push_back(String(target.GetChild(i)->Name()));
    std::vector<String> expected;
    // Cuts off the owner: "TMid.draw" has its dot at position 4, so substr(5) gives "draw". The
    // owner in the table is for the reader; only the member names are compared.
    for (const String& e : c.found) expected.push_back(e.substr(e.find(u'.') + 1));
    EXPECT_EQ(found, expected) << ToUtf8(c.cls) << "." << ToUtf8(c.method);
  }
  EXPECT_EQ(base->State(), msUpToDate);  // parsed on the way
  TCodeItem target;
  Cache().CollectInheritedMembers(nullptr, nullptr, target);
  EXPECT_EQ(target.GetChildCount(), 0);
}

TEST_F(ModuleCacheTest, InheritedMembersNeverFreeTheModelTheCallersItemsLiveIn) {
  // Base and derived class share a unit whose entry has changed; the caller
  // holds only the items, as the code item model hook does, not their model.
  const String text = u"class TBase\nmethod TBase Draw proc\nclass TDerived TBase\nmethod TDerived Draw proc";
  // Both ways into the walk are tested, directly through the cache and through the hook, which is
  // given no cache and finds the process's one itself.
  for (bool throughHook : {false, true}) {
    auto info = Cache().Add(u"/p/Shapes.pas", text);
    Cache().ParseNow(*info);
    // Held weakly on purpose. From here on only the entry owns the model, so a parse during the
    // walk would free it along with the two plain pointers taken from it below.
    const std::weak_ptr<TModuleItem> watch = info->Model();
    const auto* derived = dynamic_cast<const TClassItem*>(info->Model()->FindChild(u"TDerived"));
    ASSERT_NE(derived, nullptr);
    const TCodeItem* draw = derived->GetChild(0);
    Cache().texts[u"/p/Shapes.pas"] = text + u"\nclass TOther";
    // With a new text and this state, an ordinary GetModel would parse and replace the model. The
    // walk must not do so, since the items it was given live there.
    info->Invalidate();

    std::vector<String> found;
    TModCacheCodeItemModel hook;
    TCodeItem target;
    if (throughHook) {
      TCodeItem::TCodeItemList list;
      hook.CollectInheritedMembers(*derived, draw, list);
      for (const TCodeItem* item : list) found.push_back(String(item->Name()));
    } else {
      Cache().CollectInheritedMembers(derived, draw, target);
      for (int i = 0; i < target.GetChildCount(); ++i) found.push_back(String(target.GetChild(i)->Name()));
    }
    EXPECT_EQ(found, std::vector<String>{u"Draw"}) << throughHook;
    // The caller's items still belong to a living model: the walk read the
    // unit from it and left the entry to its own refresh.
    EXPECT_FALSE(watch.expired()) << throughHook;
    EXPECT_EQ(draw->Name(), u"Draw");
    EXPECT_EQ(derived->Ancestor(), u"TBase");
    EXPECT_EQ(info->State(), msChanged);
    Cache().Clear();
  }
}

TEST_F(ModuleCacheQueryTest, TheCodeItemModelHookAnswersFromTheCache) {
  // Installs the hook for the whole process; DoneCodeItemModel at the end takes it out again.
  SetCodeItemModel(std::make_shared<TModCacheCodeItemModel>());
  std::unique_ptr<TCodeItem> delegate = CodeItemModelFindDelegate(u"TClick", PascalLanguage());
  ASSERT_TRUE(delegate);
  EXPECT_EQ(delegate->Kind(), ckDelegate);
  TStringList names;
  CodeItemModelGetDelegateNames(names, CSharpLanguage());
  EXPECT_EQ(Names(names), (std::vector<String>{u"Handler"}));
  CodeItemModelGetTypeNames(names, TCodeItems{ckInterface}, nullptr);  // nullptr: Pascal
  EXPECT_EQ(Names(names), (std::vector<String>{u"IBar", u"IFoo", u"IInterface"}));
  String module;
  EXPECT_TRUE(GetCodeItemModel()->FindDeclaringModule(PascalLanguage(), u"TLeaf", true, module, kAllKinds));
  EXPECT_EQ(module, u"Other");
  // False although the cache does know TLeaf: through this hook a cached type does not count as a
  // known type name.
  EXPECT_FALSE(GetCodeItemModel()->IsKnownTypeName(u"TLeaf"));
  DoneCodeItemModel();
}

// ---- the process's cache ---------------------------------------------------------------------------

std::unique_ptr<TModuleCache> NewTestCache() { return std::make_unique<TTestCache>(); }
// Registered by address, so it must live as long as the registration does; a static object ensures
// that.
const TModuleCacheClass kTestCacheClass{u"TTestCache", NewTestCache};

TEST_F(ModuleCacheTest, TheRegisteredClassBecomesTheProcessCache) {
  // Holds because the fixture creates its cache on demand and this test never calls Cache().
  EXPECT_EQ(CurrentModuleCache(), nullptr);
  RegisterModuleCacheClass(&kTestCacheClass);
  {
    TModuleObserver observer;  // creates the cache
    TModuleCache* cache = CurrentModuleCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_NE(dynamic_cast<TTestCache*>(cache), nullptr);
    EXPECT_EQ(&ModuleCache(), cache);
    EXPECT_EQ(cache->ObserverCount(), 1);
    EXPECT_THROW(TTestCache(), EInvalidOperation);  // one cache per process
    // Shutdown drops the observers but leaves the cache object in place, so `cache` may still be
    // read. The observer goes out of scope before FreeModuleCache destroys the cache.
    ShutdownModuleCache();
    EXPECT_EQ(cache->ObserverCount(), 0);
  }
  FreeModuleCache();
  EXPECT_EQ(CurrentModuleCache(), nullptr);
  // Without a registered class the next call of ModuleCache() creates a cache of another class,
  // which the failing cast shows.
  RegisterModuleCacheClass(nullptr);
  EXPECT_EQ(dynamic_cast<TTestCache*>(&ModuleCache()), nullptr);
  FreeModuleCache();
  EXPECT_EQ(CurrentModuleCache(), nullptr);
}

// ---- the real thread ---------------------------------------------------------------------------------

TEST_F(ModuleCacheTest, BackgroundThreadBringsAChangedModuleUpToDate) {
  DebugOptions().SetCreateThread(true);
  SetModuleCacheSettleDelay(10);
  Listen();
  auto info = Cache().Add(u"a.pas", u"class A");
  ASSERT_NE(Cache().Thread(), nullptr);
  // Stale at first: the thread asks for the source and parses it.
  ASSERT_TRUE(PumpUntil([&] { return info->State() == msUpToDate; }));
  EXPECT_EQ(info->Model()->GetChildCount(), 1);

  // The table is changed only once the entry is up to date, so the first load cannot pick up the
  // new text. The counts of two parses and two loads below then stand for one pass at the start
  // and one for the change.
  Cache().texts[u"a.pas"] = u"class A\nclass B";
  info->Invalidate();
  Advance(200);  // the settle timer
  ASSERT_TRUE(PumpUntil([&] { return info->State() == msUpToDate; }));
  EXPECT_EQ(info->Model()->GetChildCount(), 2);
  EXPECT_EQ(Fake().explores, 2);
  EXPECT_EQ(Cache().loads[u"a.pas"], 2);
  EXPECT_EQ(heard_.back().state, msUpToDate);
}

TEST_F(ModuleCacheTest, ShutdownDuringALongParseEndsAtTheNextStep) {
  const std::shared_ptr<TModuleInfo> info = StartLongParse();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->State(), msParsing);
  Cache().Shutdown();  // returns once the parser polled the flag
  EXPECT_EQ(Cache().Thread(), nullptr);
  EXPECT_EQ(Fake().cancels, 1);
  EXPECT_EQ(Fake().waiting, 0);
  // The result is discarded; the entry keeps its text for a later parse.
  EXPECT_EQ(info->State(), msQueued);
  EXPECT_FALSE(info->PendingModel());
  EXPECT_EQ(info->SourceText(), u"class A\nwait\nclass B");
  // Without this the parse below would wait at the closed gate on the test's own thread, with
  // nobody left to open it.
  Fake().gateOpen = true;
  EXPECT_EQ(Cache().GetModel(info.get())->GetChildCount(), 2);
}

TEST_F(ModuleCacheTest, StoppingTheThreadWhileHoldingTheLockDoesNotDeadlock) {
  DebugOptions().SetCreateThread(true);
  auto info = Cache().Add(u"a.pas", u"class A");
  // Held by the test until its end. The refresh thread needs this lock to go on, so StopThread
  // must let it finish even though its caller is the holder, and must return with the depth still
  // at 1.
  TModuleCacheLock guard(Cache());
  Cache().LoadSource(*info);
  Cache().WakeThread();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the thread now waits for the lock
  Cache().StopThread();
  EXPECT_EQ(Cache().Thread(), nullptr);
  EXPECT_EQ(Cache().LockDepth(), 1);
  EXPECT_TRUE(Cache().LockHeldByCurrentThread());
}

TEST_F(ModuleCacheTest, StoppingTheThreadKeepsTheCallersLockForTheWholeWait) {
  const std::shared_ptr<TModuleInfo> info = StartLongParse();
  ASSERT_TRUE(info);

  std::atomic<bool> intruded{false};
  // Declared outside the block so that it can be joined after the guard is gone. Joining it inside
  // would never end, as it waits for the lock that the guard holds.
  std::thread other;
  {
    TModuleCacheLock guard(Cache());
    // Another thread waits for the lock while this one stops the thread.
    other = std::thread([&] {
      TModuleCacheLock otherGuard(Cache());
      intruded = true;
    });
    // Gives the other thread time to reach the lock, so that it is likely to be waiting there when
    // StopThread runs and would get in if the lock were given up for a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Cache().StopThread();
    EXPECT_EQ(Cache().Thread(), nullptr);
    EXPECT_FALSE(intruded.load());
    EXPECT_EQ(Cache().LockDepth(), 1);
    // The parse was cancelled; the entry keeps its text for a later parse.
    EXPECT_EQ(Fake().cancels, 1);
    EXPECT_EQ(info->State(), msQueued);
    EXPECT_FALSE(info->PendingModel());
    EXPECT_EQ(info->SourceText(), u"class A\nwait\nclass B");
  }
  // Only now, with the guard released, can the other thread get the lock. That `intruded` is true
  // afterwards shows that it really tried.
  other.join();
  EXPECT_TRUE(intruded.load());
}

TEST_F(ModuleCacheTest, TwoShutdownsAtOnceBothWaitForTheThreadsEnd) {
  const std::shared_ptr<TModuleInfo> info = StartLongParse();
  ASSERT_TRUE(info);
  std::atomic<int> ready{0};
  std::atomic<int> stillParsing{0};
  // Each thread reports itself ready and spins until both are, so that the two Shutdown calls
  // overlap. After its own call returns, each checks whether the parser still stands at the gate;
  // a call that came back early would see `waiting` at 1.
  const auto stop = [&] {
    ++ready;
    while (ready.load() < 2) std::this_thread::yield();
    Cache().Shutdown();
    if (Fake().waiting.load() != 0) ++stillParsing;
  };
  std::thread first(stop);
  std::thread second(stop);
  first.join();
  second.join();
  EXPECT_EQ(stillParsing.load(), 0);
  EXPECT_EQ(Cache().Thread(), nullptr);
  // The one parse was cancelled once, although two callers asked for the stop.
  EXPECT_EQ(Fake().cancels, 1);
  EXPECT_EQ(info->State(), msQueued);
}

// ---- the real Pascal parser ------------------------------------------------------------------------------

TEST_F(ModuleCacheTest, ParsesPascalUnitsWithTheRegisteredDelphiExplorer) {
  InitDelphiExplorerSupport();
  // Takes the place of the fake parser for this test, so the text below is real Pascal and not the
  // line grammar.
  RegisterDelphiExplorer();
  DebugOptions().SetCreateThread(true);
  auto info = Cache().Add(u"/p/Shapes.pas",
                          u"unit Shapes;\r\ninterface\r\ntype\r\n"
                          u"  TShape = class(TObject)\r\n  public\r\n    procedure Draw; virtual;\r\n  end;\r\n"
                          u"  TCircle = class(TShape)\r\n  public\r\n    procedure Draw; override;\r\n  end;\r\n"
                          u"  TShapeEvent = procedure(Sender: TShape) of object;\r\n"
                          u"implementation\r\n"
                          u"procedure TShape.Draw;\r\nbegin\r\nend;\r\n"
                          u"procedure TCircle.Draw;\r\nbegin\r\nend;\r\nend.\r\n");
  ASSERT_TRUE(PumpUntil([&] { return info->State() == msUpToDate; }));
  const std::shared_ptr<TModuleItem> model = info->Model();
  EXPECT_EQ(model->Name(), u"Shapes");
  EXPECT_EQ(info->Errors().GetMsgCount(), 0) << ToUtf8(info->Errors().GetText());
  EXPECT_NE(model->FindType(u"TCircle", TCodeItems{ckClass}), nullptr);

  TTypeLocationList locations;
  TFindTypesOptions options;
  options.Locations = &locations;
  options.Mode = ftmDescendants;
  Cache().FindTypes(kPascal, u"TShape", options);
  ASSERT_EQ(locations.GetCount(), 1);
  EXPECT_EQ(locations.GetItem(0)->Name, u"TCircle");
  String module;
  EXPECT_TRUE(Cache().FindDeclaringModule(kPascal, u"TShape", true, module, kClassLikeKinds));
  EXPECT_EQ(module, u"Shapes");
  // Ends the refresh thread before the parser is unregistered and its support is removed, so that
  // no parse can still be using them. The two calls below undo the set-up in reverse order.
  Cache().Shutdown();
  UnregisterDelphiExplorer();
  DoneDelphiExplorerSupport();
}

}  // namespace
}  // namespace qor
