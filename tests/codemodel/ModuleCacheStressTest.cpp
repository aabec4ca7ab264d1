// The module cache under load: 2,000 modules, random edits, invalidations,
// reloads, synchronous parses, edit locks and removals on the main thread and
// on a helper thread, racing the refresh thread; a racer that edits a few hot
// modules while the main thread reloads them; a reader that holds the items
// of a model across re-parses and walks their ancestors. Then every module
// must come up to date with its latest text, and a shut-down in the middle of
// a long parse must return at the parser's next step. Built to run under
// ThreadSanitizer as well.
#include "codemodel/cache/ModuleCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "foundation/core/Timers.h"
#include "foundation/stores/DebugOptions.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {
namespace {

constexpr int kModules = 2000;

// ---- a parser that names its model after the text's first line ---------------------------
//
// "unit NAME GEN" names the model "NAME@GEN"; "class NAME [ANCESTOR]" adds a
// class; "method NAME" adds a method to the last class; "slow" sleeps a
// millisecond (polling the cancel callback before each line).

struct StressControl {
  std::atomic<int> slowStarted{0};
  std::atomic<int> cancels{0};
  std::atomic<long> parses{0};
};

StressControl& Control() {
  static StressControl control;
  return control;
}

class TStressExplorer : public TModuleExplorer {
 public:
  TStressExplorer() : TModuleExplorer(TSourceLanguageKind::lanPascal) {}

  void Explore(const TStrings*, bool, StringView text) override {
    ++Control().parses;
    ClearModel();
    int lineNo = 0;
    bool slowSeen = false;
    TClassItem* last = nullptr;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find(u'\n', start);
      if (end == StringView::npos) end = text.size();
      const StringView line = text.substr(start, end - start);
      start = end + 1;
      if (PollCancel(++lineNo)) {
        ++Control().cancels;
        return;
      }
      if (line.starts_with(u"unit ")) {
        Model().SetName(String(line.substr(5)));
      } else if (line.starts_with(u"class ")) {
        const StringView rest = line.substr(6);
        const std::size_t blank = rest.find(u' ');
        last = Model().Add<TClassItem>();
        last->SetName(String(rest.substr(0, blank)));
        if (blank != StringView::npos) last->SetAncestorText(String(rest.substr(blank + 1)));
      } else if (line.starts_with(u"method ") && last != nullptr) {
        auto* method = last->Add<TMethodItem>();
        method->SetName(String(line.substr(7)));
        method->SetMethodKind(mkProcedure);
      } else if (line == u"slow") {
        if (!slowSeen) ++Control().slowStarted;
        slowSeen = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
  }
};

const TModuleExplorerClass kStressExplorerClass{u"TStressExplorer", TSourceLanguageKind::lanPascal,
                                                [] { return std::unique_ptr<TModuleExplorer>(new TStressExplorer()); }};

class TStressInfo : public TModuleInfo {
 public:
  explicit TStressInfo(String name) : name_(std::move(name)) {}
  String GetFileName() const override { return name_; }

 private:
  const String name_;
};

// The texts live in a table that any thread may edit; a module's text holds
// its generation, which the parsed model's name repeats.
class TStressCache : public TModuleCache {
 public:
  ~TStressCache() override { Shutdown(); }

  // Every module has a chain of two classes of its own, "<M>A" and "<M>B",
  // each with a method Run, before its other classes. Reading takes a
  // little while, as a file does; a read that the main thread armed waits
  // after it has the text until the racer has edited the module.
  String GetModuleSource(TModuleInfo& info) override {
    const String name = info.GetFileName();
    const String prefix = ChainPrefix(name);
    String text;
    {
      std::lock_guard<std::mutex> lock(textsLock_);
      const Entry& entry = texts_[name];
      text = u"unit " + name + u"@" + IntToStr(entry.generation) + u"\n";
      text += u"class " + prefix + u"A\nmethod Run\nclass " + prefix + u"B " + prefix + u"A\nmethod Run\n";
      for (int i = 0; i < entry.classes; ++i) text += u"class C" + IntToStr(i) + u"\n";
      if (entry.slow) {
        for (int i = 0; i < 5000; ++i) text += u"slow\n";
      }
    }
    std::unique_lock<std::mutex> race(raceLock_);
    if (raceArmed_ && raceName_ == name && raceReader_ == std::this_thread::get_id()) {
      raceArmed_ = false;
      raceWaiting_ = true;
      raceSignal_.notify_all();
      raceSignal_.wait_for(race, std::chrono::milliseconds(50), [this] { return !raceWaiting_; });
      raceWaiting_ = false;
    } else {
      race.unlock();
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    return text;
  }

  // The next read of name on the calling thread waits, once it has the
  // text, until the racer has edited the module (RunRacer).
  void ArmRace(const String& name) {
    std::lock_guard<std::mutex> race(raceLock_);
    raceArmed_ = true;
    raceName_ = name;
    raceReader_ = std::this_thread::get_id();
  }
  void DisarmRace() {
    std::lock_guard<std::mutex> race(raceLock_);
    raceArmed_ = false;
  }
  // Waits (up to a millisecond) for an armed read; edit(name) runs while
  // the reader waits. Answers whether one came.
  bool RunRacer(const std::function<void(const String&)>& edit) {
    std::unique_lock<std::mutex> race(raceLock_);
    if (!raceSignal_.wait_for(race, std::chrono::milliseconds(1), [this] { return raceWaiting_; })) return false;
    const String name = raceName_;
    race.unlock();
    edit(name);
    race.lock();
    raceWaiting_ = false;
    raceSignal_.notify_all();
    return true;
  }

  std::shared_ptr<TModuleInfo> FindOrAddModule(const String& fileName) override { return FindByName(fileName); }

  static String ChainPrefix(const String& fileName) { return ChangeFileExt(ExtractFileName(fileName), u""); }

  void Edit(const String& name, int classes, bool slow = false) {
    std::lock_guard<std::mutex> lock(textsLock_);
    Entry& entry = texts_[name];
    ++entry.generation;
    entry.classes = classes;
    entry.slow = slow;
  }
  String Expected(const String& name) {
    std::lock_guard<std::mutex> lock(textsLock_);
    return name + u"@" + IntToStr(texts_[name].generation);
  }

 private:
  struct Entry {
    int generation = 0;
    int classes = 1;
    bool slow = false;
  };
  std::mutex textsLock_;
  std::map<String, Entry> texts_;
  std::mutex raceLock_;
  std::condition_variable raceSignal_;
  bool raceArmed_ = false;
  bool raceWaiting_ = false;
  String raceName_;
  std::thread::id raceReader_;
};

String ModuleName(int i) { return u"/stress/M" + IntToStr(i) + u".pas"; }

// The modules a racer edits while the main thread reloads them.
constexpr int kHotModules = 16;

class ModuleCacheStressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSourceLanguages();
    debugOptions_.Assign(DebugOptions());
    DebugOptions().SetCreateThread(true);
    DebugOptions().SetAppEvents(true);
    DebugOptions().SetBkGndParsing(true);
    settleDelay_ = ModuleCacheSettleDelay();
    SetModuleCacheSettleDelay(10);
    if (ModuleExplorerRegistry() == nullptr) {
      InitModuleExplorerRegistry();
      ownRegistry_ = true;
    }
    previousExplorer_ = ModuleExplorerRegistry()->ExplorerClass(TSourceLanguageKind::lanPascal);
    ModuleExplorerRegistry()->RegisterExplorer(kStressExplorerClass);
    loop_ = std::make_unique<TMainLoop>(&clock_);
    InitializeTimers();
  }

  void TearDown() override {
    observer_.reset();
    cache_.reset();
    FinalizeTimers();
    loop_.reset();
    if (previousExplorer_ != nullptr) {
      ModuleExplorerRegistry()->RegisterExplorer(*previousExplorer_);
    } else {
      ModuleExplorerRegistry()->UnregisterExplorer(kStressExplorerClass);
    }
    if (ownRegistry_) DoneModuleExplorerRegistry();
    SetModuleCacheSettleDelay(settleDelay_);
    DebugOptions().Assign(debugOptions_);
    DoneSourceLanguages();
  }

  void Pump() {
    for (int i = 0; i < 100 && loop_->ProcessMessages() > 0; ++i) {
    }
  }

  // Every module is listed exactly once, with a unique Id, and is alive.
  void ExpectIntactList() {
    TModuleCacheLock guard(*cache_);
    const TModuleInfoList& list = cache_->GetList();
    ASSERT_EQ(list.Count(), kModules);
    std::set<String> names;
    std::set<int> ids;
    for (int i = 0; i < list.Count(); ++i) {
      const TModuleInfo* info = list.Get(i);
      EXPECT_NE(info->State(), msDeleted);
      EXPECT_EQ(info->CacheIndex(), i);
      names.insert(info->GetFileName());
      ids.insert(info->Id());
    }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kModules));
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kModules));
    for (int i = 0; i < kModules; ++i) EXPECT_EQ(names.count(ModuleName(i)), 1u) << i;
  }

  ManualClock clock_;
  std::unique_ptr<TMainLoop> loop_;
  std::unique_ptr<TStressCache> cache_;
  std::unique_ptr<TModuleObserver> observer_;

 private:
  TDebugOptions debugOptions_;
  std::uint32_t settleDelay_ = kInitialSettleDelay;
  bool ownRegistry_ = false;
  const TModuleExplorerClass* previousExplorer_ = nullptr;
};

TEST_F(ModuleCacheStressTest, RandomChangesRaceTheThreadAndNothingIsLostOrDoubled) {
  cache_ = std::make_unique<TStressCache>();
  ASSERT_NE(cache_->Thread(), nullptr);

  // Every notice names a listed, living entry.
  std::atomic<int> badNotices{0};
  observer_ = std::make_unique<TModuleObserver>();
  observer_->OnModuleChanged = [&](TModuleInfo& info) {
    if (info.State() == msDeleted || !info.InCache()) ++badNotices;
  };

  // The entries as the main thread knows them, by module number.
  std::vector<std::shared_ptr<TModuleInfo>> entries;
  for (int i = 0; i < kModules; ++i) {
    cache_->Edit(ModuleName(i), 1 + i % 5);
    entries.push_back(std::make_shared<TStressInfo>(ModuleName(i)));
    cache_->AddModule(entries.back());
  }

  // A helper thread edits, invalidates, parses synchronously and queries.
  std::atomic<bool> stop{false};
  std::thread helper([&] {
    std::mt19937 random(7);
    TStringList names;
    while (!stop.load()) {
      std::shared_ptr<TModuleInfo> info;
      {
        TModuleCacheLock guard(*cache_);
        info = cache_->GetList().Ptr(static_cast<int>(random() % static_cast<unsigned>(cache_->Count())));
      }
      const String name = info->GetFileName();
      const unsigned pick = random() % 32;
      if (pick < 8) {
        cache_->Edit(name, 1 + static_cast<int>(random() % 5));
        info->Invalidate();
      } else if (pick < 12) {
        info->EnsureParsed();
      } else if (pick == 12) {
        cache_->GetTypeNames(names, kClassLikeKinds, TSourceLanguageKind::lanPascal);
      } else {
        (void)info->IsUpToDate();
        (void)info->InCache();
        (void)cache_->FindById(info->Id());
      }
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });

  // A racer edits a hot module and calls Changed while the main thread
  // reads its text for LoadSource, and edits the hot modules in between.
  std::atomic<int> races{0};
  std::thread racer([&] {
    std::mt19937 random(11);
    const auto edit = [&](const String& name) {
      if (const std::shared_ptr<TModuleInfo> info = cache_->FindByName(name)) {
        cache_->Edit(name, 1 + static_cast<int>(random() % 5));
        info->Changed();
      }
    };
    while (!stop.load()) {
      if (cache_->RunRacer(edit)) {
        ++races;
      } else if (random() % 8 == 0) {
        edit(ModuleName(static_cast<int>(random() % kHotModules)));
      }
    }
  });

  // A reader holds the items of a model across re-parses and walks the
  // ancestors of the module's second class, with the lock held (the unit is
  // read from the reader's own model: exactly one inherited Run) and without
  // it (the walk may parse; an ancestor may be missing meanwhile).
  std::atomic<int> badReads{0};
  std::atomic<int> walksWithout{0};
  std::atomic<int> foundWithout{0};
  std::thread reader([&] {
    std::mt19937 random(5);
    const auto read = [&] {
      const String name = ModuleName(static_cast<int>(random() % kModules));
      const String prefix = TStressCache::ChainPrefix(name);
      std::shared_ptr<TModuleItem> model;
      const TClassItem* second = nullptr;
      const TCodeItem* run = nullptr;
      {
        TModuleCacheLock guard(*cache_);
        const std::shared_ptr<TModuleInfo> info = cache_->FindByName(name);
        if (!info) return;
        model = info->Model();
        second = dynamic_cast<const TClassItem*>(model->FindChild(prefix + u"B"));
        if (second == nullptr || second->GetChildCount() != 1) return;  // not parsed yet
        run = second->GetChild(0);
        TCodeItem target;
        cache_->CollectInheritedMembers(second, run, target);
        if (target.GetChildCount() != 1 || target.GetChild(0)->Name() != u"Run") ++badReads;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(100));
      TCodeItem target;
      cache_->CollectInheritedMembers(second, run, target);
      ++walksWithout;
      if (target.GetChildCount() > 1) ++badReads;
      for (int i = 0; i < target.GetChildCount(); ++i) {
        if (target.GetChild(i)->Name() != u"Run") ++badReads;
      }
      foundWithout += target.GetChildCount();
      TModuleCacheLock guard(*cache_);
      if (second->Name() != prefix + u"B" || second->Ancestor() != prefix + u"A" || run->Name() != u"Run") {
        ++badReads;
      }
    };
    while (!stop.load()) {
      // Its look-ups scan the list under the lock: the reader takes at most
      // a fifth of the time, in a sanitizer's build as well.
      const auto began = std::chrono::steady_clock::now();
      read();
      std::this_thread::sleep_for(std::max<std::chrono::steady_clock::duration>(
          std::chrono::microseconds(100), 4 * (std::chrono::steady_clock::now() - began)));
    }
  });

  // The main thread does what the IDE does, in random order.
  const int owner = 0;
  std::mt19937 random(42);
  std::vector<bool> locked(kModules, false);
  for (int step = 0; step < 6000; ++step) {
    const int index = static_cast<int>(random() % kModules);
    const String name = ModuleName(index);
    TModuleInfo* info = entries[static_cast<std::size_t>(index)].get();
    ASSERT_TRUE(info->InCache()) << step;
    switch (random() % 9) {
      case 0:
      case 1:  // a buffer edit
        cache_->Edit(name, 1 + static_cast<int>(random() % 5));
        info->Invalidate();
        info->Prioritize();
        break;
      case 2:  // the file changed on disk
        cache_->Edit(name, 1 + static_cast<int>(random() % 5));
        info->SetState(msStale);
        break;
      case 3:  // a reload; for half of them the racer edits the module meanwhile
        if (random() % 2 == 0) {
          const String hot = ModuleName(static_cast<int>(random() % kHotModules));
          const std::shared_ptr<TModuleInfo> hotInfo = cache_->FindByName(hot);
          cache_->ArmRace(hot);
          cache_->LoadSource(*hotInfo);
          cache_->DisarmRace();
        } else {
          cache_->LoadSource(*info);
        }
        break;
      case 4: (void)cache_->GetModel(info); break;
      case 5:  // an edit transaction begins or ends
        if (locked[static_cast<std::size_t>(index)]) {
          info->Unlock(&owner);
        } else {
          info->Lock(&owner);
        }
        locked[static_cast<std::size_t>(index)] = !locked[static_cast<std::size_t>(index)];
        break;
      case 6: {  // the module is closed and opened again
        if (locked[static_cast<std::size_t>(index)]) break;
        cache_->GetList().Remove(info);
        cache_->Edit(name, 1);
        entries[static_cast<std::size_t>(index)] = std::make_shared<TStressInfo>(name);
        cache_->AddModule(entries[static_cast<std::size_t>(index)]);
        break;
      }
      default: cache_->MarkChanged(info); break;
    }
    if (step % 3 == 0) Pump();
    if (step % 50 == 0) {
      clock_.Advance(100);
      Pump();
    }
  }
  stop = true;
  helper.join();
  racer.join();
  reader.join();
  ExpectIntactList();
  EXPECT_EQ(badReads.load(), 0);
  EXPECT_GT(races.load(), 0);
  EXPECT_GT(walksWithout.load(), 0);
  EXPECT_GT(foundWithout.load(), 0);

  // Every transaction ends; then every module comes up to date with the text
  // it has now.
  for (int i = 0; i < kModules; ++i) {
    if (locked[static_cast<std::size_t>(i)]) entries[static_cast<std::size_t>(i)]->Unlock(&owner);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int behind = kModules;
  for (int round = 1; behind > 0 && std::chrono::steady_clock::now() < deadline; ++round) {
    clock_.Advance(100);
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (round % 10 != 0) continue;
    behind = 0;
    TModuleCacheLock guard(*cache_);
    for (int i = 0; i < kModules; ++i) {
      const TModuleInfo* info = cache_->GetList().Get(i);
      if (info->State() != msUpToDate || info->Model()->Name() != cache_->Expected(info->GetFileName())) ++behind;
    }
  }
  EXPECT_EQ(behind, 0);
  ExpectIntactList();
  EXPECT_EQ(badNotices.load(), 0);
  {
    TModuleCacheLock guard(*cache_);
    for (int i = 0; i < kModules; ++i) {
      const TModuleInfo* info = cache_->GetList().Get(i);
      EXPECT_FALSE(info->PendingModel()) << i;
      EXPECT_TRUE(info->SourceText().empty()) << i;
      EXPECT_FALSE(info->Locked()) << i;
    }
  }

  // A long parse is under way when the cache shuts down.
  const String slowName = ModuleName(kModules / 2);
  const std::shared_ptr<TModuleInfo> slow = cache_->FindByName(slowName);
  ASSERT_EQ(slow, entries[kModules / 2]);
  cache_->Edit(slowName, 3, true);
  Control().slowStarted = 0;
  Control().cancels = 0;
  slow->Invalidate();
  slow->Prioritize();
  const auto started = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Control().slowStarted.load() == 0 && std::chrono::steady_clock::now() < started) {
    clock_.Advance(100);
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(Control().slowStarted.load(), 1);
  const auto before = std::chrono::steady_clock::now();
  cache_->Shutdown();
  const auto took = std::chrono::steady_clock::now() - before;
  // 5,000 slow lines take five seconds; the shut-down waits one step.
  EXPECT_LT(took, std::chrono::seconds(2));
  EXPECT_EQ(cache_->Thread(), nullptr);
  EXPECT_EQ(Control().cancels.load(), 1);
  EXPECT_EQ(slow->State(), msQueued);
  EXPECT_FALSE(slow->PendingModel());
  Pump();
  ExpectIntactList();
}

}  // namespace
}  // namespace qor
