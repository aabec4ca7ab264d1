/*
 * Exercises a module cache against real files in a temporary folder, a clock moved by hand and a
 * registry written by the tests. The cache is subclassed so that reads and parses are counted and
 * a map stands in for the editor's buffers. A typical test writes a unit with a fixed modification
 * time, asks for its entry, has it parsed through Classes, alters the file, then advances the
 * clock or reports an activation and looks at the entry's state. Set-up prepares process-wide
 * state (debug switches, timers, the known-modules store) before the cache exists, and tear-down
 * destroys the cache before any of it. The refresh thread is off except in the last fixture, so
 * parsing otherwise happens when a test asks for it.
 */
#include "codemodel/cache/FileModuleCache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "codemodel/cache/KnownModules.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/Timers.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/DebugOptions.h"
#include "foundation/text/StoreFiles.h"
#include "platform/os/MainLoop.h"
#include "platform/os/Registry.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/codemodel/LoopDriver.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

constexpr TSourceLanguageKind kPascal = TSourceLanguageKind::lanPascal;
// Used both by the cache under test and by the helpers that read and write the list directly, so
// the two sides meet on the same values.
constexpr const Char* kExcludedKey = u"Software\\Orvel Software\\Qor\\13.0\\ExcludedModules";

// The class lines land between "type" and "implementation" unchanged, so each must bring its own
// line end; an empty string leaves an empty type section.
std::string UnitText(const std::string& name, const std::string& classes) {
  return "unit " + name + ";\ninterface\ntype\n" + classes + "implementation\nend.\n";
}

// Sets the file's modification time (seconds and nanoseconds).
void SetAge(const std::string& path, long long seconds, long nanoseconds) {
  // The first element is the access time and the second the modification time; both get the same
  // value.
  struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  // A failed assertion in a void helper returns from the helper only, so the calling test is
  // marked failed but goes on.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The file cache with a count of reads and parses, and editor buffers that
// a test fills.
class TTestFileCache : public TFileModuleCache {
 public:
  // Shutting down here, not in the base destructor, means that work still running finds these
  // overrides and the counting maps alive.
  ~TTestFileCache() override { Shutdown(); }

  // One explorer is made for each parse, so counting the calls counts the parses.
  std::unique_ptr<TModuleExplorer> CreateExplorer(TModuleInfo& info) override {
    ++parses[ExtractFileName(info.GetFileName())];
    ++totalParses;
    return TFileModuleCache::CreateExplorer(info);
  }
  // Counted before the base class reads, so an attempt that finds no file counts too. The key is
  // the bare file name: equal names in two folders would share one count.
  String GetModuleSource(TModuleInfo& info) override {
    ++reads[ExtractFileName(info.GetFileName())];
    return TFileModuleCache::GetModuleSource(info);
  }
  // Returning false sends the cache on to the file on disk. The age set here is the one
  // GetBufferAge reports, so an entry read from a buffer compares as unchanged until a test alters
  // bufferAge.
  bool GetEditorSource(TModuleInfo& info, String& text) override {
    const auto found = buffers.find(info.GetFileName());
    if (found == buffers.end()) return false;
    text = found->second;
    info.SetFileAge(bufferAge);
    return true;
  }
  bool GetBufferAge(TModuleInfo& info, long long& age) override {
    if (buffers.count(info.GetFileName()) == 0) return false;
    age = bufferAge;
    return true;
  }
  // The map compares exactly, so a buffer must be stored under the same spelling as the entry's
  // file name.
  bool IsOpenInIDE(const String& fileName) override { return buffers.count(fileName) != 0; }
  // The names keep the order of the vector, which decides the order and the ids of the new
  // entries.
  void AddDefaultModules() override {
    TStringList names;
    for (const String& name : defaults) names.Add(name);
    AddModules(names);
  }
  // Only a buffer that exists is changed; false leaves the writing of the file to the cache.
  bool WriteEditorSource(TModuleInfo& info, const String& text) override {
    const auto found = buffers.find(info.GetFileName());
    if (found == buffers.end()) return false;
    found->second = text;
    return true;
  }

  std::map<String, int> parses;
  std::map<String, int> reads;
  // Atomic because a refresh thread may count a parse while the main thread compares the total.
  std::atomic<int> totalParses{0};
  std::map<String, String> buffers;
  long long bufferAge = 1;
  std::vector<String> defaults;
};

class FileModuleCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    // Saved before the first switch is changed, since the options are global and TearDown puts
    // them back.
    debugOptions_.Assign(DebugOptions());
    // Without the thread a queued entry stays queued until a test asks for its model, which keeps
    // states and parse counts predictable.
    DebugOptions().SetCreateThread(false);
    DebugOptions().SetAppEvents(true);
    DebugOptions().SetBkGndParsing(true);
    DebugOptions().SetCheckTimeStamps(true);
    DebugOptions().SetFileSyncCheck(true);
    StartPascalParsing();
    // The loop takes its time from the manual clock, so nothing timed happens until a test calls
    // Advance.
    loop_ = std::make_unique<TMainLoop>(&clock_);
    InitializeTimers();
    FlushRegistryCache();
    ForgetReportedStoreFiles();
    // The store outlives a single test, so it is emptied on both sides of each one.
    KnownModulesCache().Clear();
    KnownModulesCache().SetPrefix(u"DIR19");
  }
  void TearDown() override {
    // The cache goes first, while the timers, the loop and the Pascal parser it may still use
    // exist; the rest follows in the reverse order of SetUp.
    cache_.reset();
    KnownModulesCache().Clear();
    FinalizeTimers();
    loop_.reset();
    StopPascalParsing();
    DebugOptions().Assign(debugOptions_);
  }

  // Made on first use, so a test can still set options beforehand. After cache_.reset() the next
  // call builds a new cache, which is how a second start is simulated.
  TTestFileCache& Cache() {
    if (!cache_) cache_ = std::make_unique<TTestFileCache>();
    return *cache_;
  }
  // Writes a unit with the given class lines and a modification time of
  // its own (the sweep compares times, not contents).
  String Unit(const std::string& file, const std::string& classes, long long seconds = 1700000000) {
    const std::string path = dir_.File(file);
    // The unit name is the part before the first dot: "a.pas" becomes "unit a;".
    test::WriteBytes(path, UnitText(file.substr(0, file.find('.')), classes));
    // Must follow the write, which would otherwise leave the current time on the file.
    SetAge(path, seconds, 0);
    return FromUtf8(path);
  }
  int Pump() { return driver_.Pump(); }
  void Advance(std::uint64_t ms) { driver_.Advance(ms); }

  bool PumpUntil(const std::function<bool()>& done, int limitMs = 20000) { return driver_.PumpUntil(done, limitMs); }

  // The names of the classes of the entry's model, after a parse if needed.
  std::vector<String> Classes(const std::shared_ptr<TModuleInfo>& info) {
    std::vector<String> names;
    // The shared pointer keeps the model alive while its types are walked. Many tests call Classes
    // just for the parse it causes and ignore the names.
    const std::shared_ptr<TModuleItem> model = Cache().GetModel(info.get());
    for (const TTypeItem* type : model->Types()) names.push_back(String(type->Name()));
    return names;
  }

  test::HomeScope home_;
  test::TempDir dir_;
  ManualClock clock_;
  // Built from clock_, which therefore has to be declared above it.
  test::LoopDriver driver_{clock_};
  std::unique_ptr<TMainLoop> loop_;
  std::unique_ptr<TTestFileCache> cache_;

 private:
  TDebugOptions debugOptions_;
};

// ---- entries ----------------------------------------------------------------------------

TEST_F(FileModuleCacheTest, EntriesByFileName) {
  const String a = Unit("a.pas", "TA = class end;\n");
  auto info = Cache().FindOrAddModule(a);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->GetFileName(), a);
  // Ids count from 1, not from 0 like the index of GetModule.
  EXPECT_EQ(info->Id(), 1);
  EXPECT_EQ(info->Model()->GetLanguageKind(), kPascal);
  // The lookup ignores case: the upper-cased path gives the same entry, and the count stays at 1.
  EXPECT_EQ(Cache().FindOrAddModule(AnsiUpperCase(a)), info);
  EXPECT_EQ(Cache().Count(), 1);
  EXPECT_EQ(Classes(info), (std::vector<String>{u"TA"}));
  EXPECT_EQ(Cache().ModelOfFile(a), info->Model());
  EXPECT_EQ(Cache().ModelById(info->Id()), info->Model());
  EXPECT_EQ(Cache().ModelById(99), nullptr);

  struct Row {
    const char* name;
    String file;
    bool accepted;
  } rows[] = {
      {"empty", u"", false},
      {"missing", dir_.FileU("missing.pas"), false},
      {"unsupported extension", FromUtf8(dir_.File("notes.txt")), false},
      {"a folder", dir_.PathU(), false},
      {"supported", Unit("b.dpr", ""), true},
  };
  // Written before the loop runs, so "notes.txt" is refused for its extension and not because it
  // is missing.
  test::WriteBytes(dir_.File("notes.txt"), "text");
  for (const Row& r : rows) {
    EXPECT_EQ(Cache().AcceptsModule(r.file), r.accepted) << r.name;
    // A refused file gives a null entry, so callers have to test the result before using it.
    EXPECT_EQ(Cache().FindOrAddModule(r.file) != nullptr, r.accepted) << r.name;
  }
  // Open in the IDE is enough.
  Cache().buffers[dir_.FileU("unsaved.pas")] = u"unit unsaved; interface implementation end.";
  EXPECT_TRUE(Cache().AcceptsModule(dir_.FileU("unsaved.pas")));
}

TEST_F(FileModuleCacheTest, SourcesAndTheirFailures) {
  const std::string utf16 = dir_.File("wide.pas");
  std::string bytes = "\xFF\xFE";
  // Each ASCII character followed by a zero byte is UTF-16 in little-endian order, matching the FF
  // FE mark put in front.
  for (char c : UnitText("wide", "TWide = class end;\n")) bytes += std::string{c, '\0'};
  test::WriteBytes(utf16, bytes);
  test::WriteBytes(dir_.File("empty.pas"), "");
  // The length is given because the literal contains zero bytes and would be cut at the first one.
  // The UTF-32 mark FF FE 00 00 starts with the UTF-16 mark FF FE, so a reader that tested only
  // two bytes would take this file for UTF-16.
  test::WriteBytes(dir_.File("utf32.pas"), std::string("\xFF\xFE\x00\x00u\x00\x00\x00", 8));

  auto wide = Cache().FindOrAddModule(FromUtf8(utf16));
  EXPECT_EQ(Classes(wide), (std::vector<String>{u"TWide"}));
  // The entry records the file's age in nanoseconds when it is read; the later checks compare
  // against this value.
  EXPECT_EQ(wide->FileAge(), FileAgeNs(FromUtf8(utf16)));

  auto empty = Cache().FindOrAddModule(dir_.FileU("empty.pas"));
  EXPECT_TRUE(Classes(empty).empty());
  // An empty file is not an error: it parses to a model without types and counts as current.
  EXPECT_EQ(empty->State(), msUpToDate);

  auto utf32 = Cache().FindOrAddModule(dir_.FileU("utf32.pas"));
  // An encoding that cannot be read still yields a model, an empty one, with the reason in the
  // entry's error list.
  EXPECT_TRUE(Classes(utf32).empty());
  EXPECT_TRUE(utf32->UnsupportedEncoding());
  ASSERT_EQ(utf32->Errors().GetMsgCount(), 1);
  EXPECT_EQ(utf32->Errors().GetMessage(0)->Text, kUnsupportedTextEncoding);

  // An empty text marks the entry msNoSource while it is read.
  auto again = Cache().FindOrAddModule(dir_.FileU("empty.pas"));
  // Called without the parse that normally follows, so the state set by the read is still visible;
  // after the full parse above the same file ended as msUpToDate.
  EXPECT_EQ(Cache().GetModuleSource(*again), u"");
  EXPECT_EQ(again->State(), msNoSource);
}

TEST_F(FileModuleCacheTest, EditorBuffersComeFirst) {
  const String a = Unit("a.pas", "TDisk = class end;\n");
  // Disk and buffer declare different classes, so the class name found tells which source was
  // read.
  Cache().buffers[a] = FromUtf8(UnitText("a", "TBuffer = class end;\n"));
  auto info = Cache().FindOrAddModule(a);
  EXPECT_EQ(Classes(info), (std::vector<String>{u"TBuffer"}));
  EXPECT_EQ(Cache().GetModuleText(a), Cache().buffers[a]);
  Cache().WriteModuleText(a, u"changed");
  EXPECT_EQ(Cache().buffers[a], u"changed");
  // The write went to the buffer alone; the file keeps its old bytes.
  EXPECT_EQ(test::ReadBytes(ToUtf8(a)), UnitText("a", "TDisk = class end;\n"));
}

TEST_F(FileModuleCacheTest, ModuleTextOfUncachedFilesAddsNoEntry) {
  const String b = Unit("b.pas", "TB = class end;\n");
  // The text is read straight from the file: no entry is left behind, as the count and the failed
  // lookup show.
  EXPECT_EQ(Cache().GetModuleText(b), FromUtf8(UnitText("b", "TB = class end;\n")));
  EXPECT_EQ(Cache().Count(), 0);
  EXPECT_EQ(Cache().FindByName(b), nullptr);
  const String c = dir_.FileU("c.pas");
  Cache().WriteModuleText(c, u"unit c; // \u00e9");
  // A new file is written as UTF-8 with a byte order mark, and U+00E9 becomes the two bytes C3 A9.
  EXPECT_EQ(test::ReadBytes(ToUtf8(c)), "\xEF\xBB\xBFunit c; // \xC3\xA9");
  EXPECT_EQ(Cache().Count(), 0);
}

TEST_F(FileModuleCacheTest, ClearingStartsAgainFromTheDefaultModules) {
  const String a = Unit("a.pas", "TA = class end;\n");
  const String b = Unit("b.pas", "TB = class end;\n");
  auto old = Cache().FindOrAddModule(Unit("old.pas", ""));
  Cache().FindOrAddModule(a);
  // Three names are offered, but the missing file is dropped, so b and a become entries 0 and 1
  // with ids 1 and 2.
  Cache().defaults = {b, dir_.FileU("missing.pas"), a};
  Cache().ClearModules();
  // Somebody still holding an entry keeps a valid object after the clear and can tell from this
  // state that it has left the cache.
  EXPECT_EQ(old->State(), msDeleted);
  ASSERT_EQ(Cache().Count(), 2);
  EXPECT_EQ(Cache().GetModule(0)->GetFileName(), b);
  EXPECT_EQ(Cache().GetModule(0)->Id(), 1);
  EXPECT_EQ(Cache().GetModule(1)->Id(), 2);
  // Loaded at once, for the refresh thread.
  EXPECT_EQ(Cache().GetModule(0)->State(), msQueued);
  EXPECT_EQ(Cache().GetModule(1)->State(), msQueued);
}

TEST_F(FileModuleCacheTest, AddIfAcceptedListsEachAcceptedFileOnce) {
  const String a = Unit("a.pas", "");
  TStringList list;
  // The four offers hold one file in two spellings and a missing one, so a single line remains, in
  // the spelling that came first.
  for (const String& name : {a, AnsiUpperCase(a), dir_.FileU("missing.pas"), a}) Cache().AddIfAccepted(name, list);
  EXPECT_EQ(list.Text(), a + u"\r\n");
  EXPECT_EQ(Cache().Count(), 0);
}

// ---- file ages and the sweep ------------------------------------------------------------

TEST_F(FileModuleCacheTest, TheSweepWalksFromTheLastEntryOnePer100ms) {
  const String a = Unit("a.pas", "TA = class end;\n");
  const String b = Unit("b.pas", "TB = class end;\n");
  const String c = Unit("c.pas", "TC = class end;\n");
  // Added in the order a, b, c, so a walk from the last entry must reach c first, then b, then a.
  auto ia = Cache().FindOrAddModule(a);
  auto ib = Cache().FindOrAddModule(b);
  auto ic = Cache().FindOrAddModule(c);
  for (const auto& info : {ia, ib, ic}) Classes(info);
  ASSERT_EQ(Cache().totalParses.load(), 3);

  // b changed on disk within the same second (only nanoseconds differ),
  // c was deleted.
  test::WriteBytes(ToUtf8(b), UnitText("b", "TB2 = class end;\n"));
  // Still the same second, only 5000 ns later: a comparison in whole seconds would miss this
  // change.
  SetAge(ToUtf8(b), 1700000000, 5000);
  ASSERT_TRUE(DeleteFile(c));

  // What the sweep did, in the order it happened.
  std::vector<std::string> events;
  // Each event is kept once, at its first sighting, so watch can run after each step and the
  // vector still gives the order.
  const auto note = [&](bool happened, const std::string& event) {
    if (happened && std::find(events.begin(), events.end(), event) == events.end()) events.push_back(event);
  };
  const auto watch = [&] {
    note(!ic->InCache(), "c gone");
    note(ib->State() == msStale, "b stale");
    note(ia->State() != msUpToDate, "a touched");
  };
  // Runs in 100 ms steps to 59,800 ms, just short of the first minute, where the sweep must not
  // have touched anything.
  for (std::uint64_t t = 100; t <= 59800; t += 100) {
    Advance(100);
    watch();
  }
  EXPECT_TRUE(events.empty()) << "before the first minute";
  // Ten more steps reach 60,800 ms, enough for the sweep to start and pass the three entries. A
  // larger step could cover several entries at once and hide their order.
  for (int step = 0; step < 10; ++step) {
    Advance(100);
    watch();
  }
  // "a touched" must be absent: the sweep also visits a, but its time has not changed.
  EXPECT_EQ(events, (std::vector<std::string>{"c gone", "b stale"}));
  EXPECT_EQ(Cache().Count(), 2);
  EXPECT_EQ(ic->State(), msDeleted);

  // b parses once more; nothing else.
  EXPECT_EQ(Classes(ib), (std::vector<String>{u"TB2"}));
  // Three first parses plus one for b. A further minute of sweeping adds none, because the parse
  // recorded b's new age.
  EXPECT_EQ(Cache().totalParses.load(), 4);
  Advance(61000);
  Classes(ia);
  Classes(ib);
  EXPECT_EQ(Cache().totalParses.load(), 4);
  EXPECT_EQ(Cache().parses[u"b.pas"], 2);
}

TEST_F(FileModuleCacheTest, ChangesSeenAtOnceWhenTheIDEIsActivated) {
  const String a = Unit("a.pas", "TA = class end;\n");
  auto info = Cache().FindOrAddModule(a);
  Classes(info);
  // Only the time changes, not the text, and the clock is not advanced: the activation itself
  // makes the comparison.
  SetAge(ToUtf8(a), 1700000001, 0);
  Cache().ApplicationActivated();
  EXPECT_EQ(info->State(), msStale);
  // FindOrAddModule checks too.
  Classes(info);
  SetAge(ToUtf8(a), 1700000002, 0);
  EXPECT_EQ(Cache().FindOrAddModule(a), info);
  EXPECT_EQ(info->State(), msStale);
}

TEST_F(FileModuleCacheTest, SwitchesTurnTheChecksOff) {
  const String a = Unit("a.pas", "TA = class end;\n");
  auto info = Cache().FindOrAddModule(a);
  Classes(info);
  SetAge(ToUtf8(a), 1700000009, 0);

  // This switch covers both paths, so neither the activation nor a full minute of sweeping notices
  // the new time.
  DebugOptions().SetCheckTimeStamps(false);
  Cache().ApplicationActivated();
  Advance(61000);
  EXPECT_EQ(info->State(), msUpToDate);

  // FileSyncCheck off stops the sweep for good.
  DebugOptions().SetCheckTimeStamps(true);
  DebugOptions().SetFileSyncCheck(false);
  // The sweep has to come due while the switch is off; that is the moment it stops.
  Advance(61000);
  DebugOptions().SetFileSyncCheck(true);
  // More than two sweep periods with the switch on again change nothing, so the sweep does not
  // restart by itself. The check on activation does not depend on it and still works.
  Advance(130000);
  EXPECT_EQ(info->State(), msUpToDate);
  Cache().ApplicationActivated();
  EXPECT_EQ(info->State(), msStale);
}

TEST_F(FileModuleCacheTest, OpenAndLockedEntriesStayWhenTheirFileGoes) {
  const String a = Unit("a.pas", "TA = class end;\n");
  const String b = Unit("b.pas", "TB = class end;\n");
  auto ia = Cache().FindOrAddModule(a);
  auto ib = Cache().FindOrAddModule(b);
  Classes(ia);
  Classes(ib);
  // The buffer makes a count as open in the IDE, which protects its entry; b is protected by its
  // lock instead.
  Cache().buffers[a] = FromUtf8(UnitText("a", "TA = class end;\n"));
  ib->Lock(this);
  ASSERT_TRUE(DeleteFile(a));
  ASSERT_TRUE(DeleteFile(b));
  Cache().ApplicationActivated();
  EXPECT_TRUE(ia->InCache());
  EXPECT_TRUE(ib->InCache());
  // The locked entry stays but is marked stale, so its next use reads again.
  EXPECT_EQ(ib->State(), msStale);
  ib->Unlock(this);
  // Read again (no file: an empty model), then the next check lets it go.
  EXPECT_TRUE(Classes(ib).empty());
  // Unlocking alone removes nothing; the entry goes at the next check that finds its file missing.
  // The entry of a stays because its buffer is still there.
  Cache().ApplicationActivated();
  EXPECT_FALSE(ib->InCache());
  EXPECT_TRUE(ia->InCache());
}

// ---- excluded modules -------------------------------------------------------------------

class ExcludedModulesTest : public FileModuleCacheTest {
 protected:
  void SetUp() override {
    FileModuleCacheTest::SetUp();
    // This call also creates the cache, so the tests of this fixture start with one whose list is
    // empty until LoadExcludedModules or ExcludeModule is called.
    Cache().SetExcludedKey(kExcludedKey);
  }
  static void Put(const String& name, const String& value) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kExcludedKey, true));
    reg.WriteString(name, value);
  }
  static std::vector<String> Values() {
    TRegistry reg(TRootKey::CurrentUser, true);
    TStringList names;
    std::vector<String> values;
    // A missing key gives an empty result, so a test can also prove that nothing was written.
    if (!reg.OpenKeyReadOnly(kExcludedKey)) return values;
    reg.GetValueNames(names);
    for (int i = 0; i < names.Count(); ++i) values.push_back(names.Get(i) + u"=" + reg.ReadString(names.Get(i)));
    return values;
  }
};

TEST_F(ExcludedModulesTest, BareNamesAndFullPaths) {
  // A bare name excludes that unit in any folder and with any extension, whereas a full path
  // excludes one file. Both ignore case, so "other/UNIT1.PAS" and "sub/unit3.pas" match, while
  // "Unit3.pas" in the parent folder does not.
  EXPECT_TRUE(Cache().ExcludeModule(u"Unit1"));
  EXPECT_TRUE(Cache().ExcludeModule(dir_.FileU("sub/Unit3.pas")));
  struct Row {
    String file;
    bool excluded;
  } rows[] = {
      {dir_.FileU("Unit1.pas"), true},     {dir_.FileU("other/UNIT1.PAS"), true}, {dir_.FileU("Unit2.pas"), false},
      {dir_.FileU("sub/unit3.pas"), true}, {dir_.FileU("Unit3.pas"), false},      {u"Unit1", true},
  };
  for (const Row& r : rows) EXPECT_EQ(Cache().IsExcluded(r.file), r.excluded) << ToUtf8(r.file);

  // An excluded file is never read.
  const String unit1 = Unit("Unit1.pas", "T1 = class end;\n");
  EXPECT_FALSE(Cache().AcceptsModule(unit1));
  EXPECT_EQ(Cache().FindOrAddModule(unit1), nullptr);
  EXPECT_EQ(Cache().ModelOfFile(unit1), nullptr);
  Cache().ApplicationActivated();
  Advance(61000);
  // The key itself must be absent from the map: not even an attempt to read was made.
  EXPECT_EQ(Cache().reads.count(u"Unit1.pas"), 0u);
  EXPECT_EQ(Cache().Count(), 0);
}

TEST_F(ExcludedModulesTest, CachedEntriesStayWhenExcluded) {
  const String a = Unit("a.pas", "TA = class end;\n");
  auto info = Cache().FindOrAddModule(a);
  EXPECT_TRUE(Cache().ExcludeModule(u"a"));
  EXPECT_TRUE(info->InCache());
  // Exclusion closes the cache to new entries only; a file that already has one is still found.
  EXPECT_EQ(Cache().FindOrAddModule(a), info);
}

TEST_F(ExcludedModulesTest, TheRegistryList) {
  // A gap in the numbers: two names.
  Put(u"Count", u"3");
  Put(u"0", u"First");
  Put(u"2", u"Third");
  Cache().LoadExcludedModules();
  EXPECT_EQ(Cache().Excluded().Text(), u"First\r\nThird\r\n");

  // Listed already: false, and the key is not written.
  const String file = RegistryRootFile(TRootKey::CurrentUser);
  // The stored bytes are compared, so even a rewrite that changed the file in any way would show.
  const std::string before = test::ReadBytes(ToUtf8(file));
  EXPECT_FALSE(Cache().ExcludeModule(u"first"));
  EXPECT_FALSE(Cache().ExcludeModule(u""));
  EXPECT_EQ(test::ReadBytes(ToUtf8(file)), before);

  // Four names, then two: exactly "0", "1" and "Count".
  EXPECT_TRUE(Cache().ExcludeModule(u"Fourth"));
  EXPECT_TRUE(Cache().ExcludeModule(u"Fifth"));
  // Saving numbers the names afresh, which closes the gap: "Third" moves from "2" to "1".
  EXPECT_EQ(Values(), (std::vector<String>{u"0=First", u"1=Third", u"2=Fourth", u"3=Fifth", u"Count=4"}));
  TFileModuleCache& cache = Cache();
  TStringList two;
  two.Add(u"X");
  two.Add(u"Y");
  // Replaces the list in memory without ExcludeModule, so nothing is saved until the explicit call
  // below.
  const_cast<TStringList&>(cache.Excluded()).Assign(two);
  cache.SaveExcludedModules();
  // Going from four names to two has to delete "2" and "3" as well, or old names would remain
  // beside a count of 2.
  EXPECT_EQ(Values(), (std::vector<String>{u"0=X", u"1=Y", u"Count=2"}));
  cache.LoadExcludedModules();
  EXPECT_EQ(cache.Excluded().Text(), u"X\r\nY\r\n");
}

TEST_F(ExcludedModulesTest, ABadlyFormedListShowsOneBoxAndKeepsWhatWasRead) {
  Put(u"Count", u"3");
  Put(u"0", u"First");
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kExcludedKey, true));
    // A number where a string is expected ends the loading, unlike a missing value, which is
    // skipped. "First" has been read by then and stays; "Third" is not reached.
    reg.WriteInteger(u"1", 7);
  }
  Put(u"2", u"Third");
  std::vector<TDialogRequest> boxes;
  QuestionHandlerScope scope([&](TDialogRequest& request) {
    // The request is recorded and answered in code, so no box waits for a user and the number of
    // boxes can be checked.
    boxes.push_back(request);
    return SilentAnswer(request);
  });
  Cache().LoadExcludedModules();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kBadExcludedModules);
  EXPECT_EQ(boxes[0].type, TMsgDlgType::mtError);
  EXPECT_EQ(Cache().Excluded().Text(), u"First\r\n");
}

TEST_F(ExcludedModulesTest, NoKeyNoList) {
  Cache().SetExcludedKey(u"");
  EXPECT_TRUE(Cache().Excluded().Count() == 0);
  Cache().SaveExcludedModules();
  // Values reads kExcludedKey directly, so it would show a save that still went to the former key.
  EXPECT_TRUE(Values().empty());
}

// ---- the known-modules store ------------------------------------------------------------

TEST_F(FileModuleCacheTest, ASecondStartIsAnsweredFromTheStore) {
  // Holds a class, an interface and a record, so the searches below can show which kinds they
  // return.
  const String a = Unit("a.pas", "TA = class(TBase, IX) end;\nIX = interface end;\nTR = record end;\n");
  const String b = Unit("b.pas", "TB = class(TA) end;\n");
  Cache().SetPersistentModuleInfo(true);
  Classes(Cache().FindOrAddModule(a));
  Classes(Cache().FindOrAddModule(b));
  cache_.reset();  // shut down: the models go to the store, which is saved
  ASSERT_TRUE(FileExists(KnownModulesCache().FileName()));

  // Emptying the store in memory before loading proves that the answers below come from the saved
  // file.
  KnownModulesCache().Clear();
  KnownModulesCache().LoadIfExists();
  EXPECT_EQ(KnownModulesCache().CountOf(kPascal), 2);
  String module;
  // The name is matched without regard to case. With false as the third argument the full path
  // comes back; with true, as below, the bare unit name "a".
  EXPECT_TRUE(Cache().FindDeclaringModule(kPascal, u"tb", false, module, kClassLikeKinds));
  EXPECT_EQ(module, b);
  EXPECT_TRUE(Cache().FindDeclaringModule(kPascal, u"IX", true, module, kClassLikeKinds));
  EXPECT_EQ(module, u"a");
  // TR is a record, which the class-like kinds leave out.
  EXPECT_FALSE(Cache().FindDeclaringModule(kPascal, u"TR", false, module, kClassLikeKinds));
  TTypeLocationList locations;
  TFindTypesOptions options;
  options.Locations = &locations;
  options.Mode = ftmDescendants;
  Cache().FindTypes(kPascal, u"TA", options);
  // Only TB descends from TA; TA itself is not listed.
  ASSERT_EQ(locations.GetCount(), 1);
  EXPECT_EQ(locations.GetItem(0)->Name, u"TB");
  TStringList names;
  Cache().GetTypeNames(names, TCodeItems{ckClass, ckInterface}, kPascal);
  EXPECT_EQ(names.Text(), u"IX\r\nTA\r\nTB\r\n");
  // No parse and no entry: each answer above came from the store alone.
  EXPECT_EQ(Cache().totalParses.load(), 0);
  EXPECT_EQ(Cache().Count(), 0);

  // Once b is loaded, its own model answers and the store adds no second
  // location for it.
  Classes(Cache().FindOrAddModule(b));
  TTypeLocationList again;
  // A second list keeps this count apart from the location found earlier.
  options.Locations = &again;
  Cache().FindTypes(kPascal, u"TA", options);
  EXPECT_EQ(again.GetCount(), 1);
}

TEST_F(FileModuleCacheTest, WithoutPersistentModuleInfoNothingIsSaved) {
  // The unit is parsed first, so there is a model that could have been saved when the cache
  // closes.
  Classes(Cache().FindOrAddModule(Unit("a.pas", "TA = class end;\n")));
  cache_.reset();
  EXPECT_FALSE(FileExists(KnownModulesCache().FileName()));
  EXPECT_EQ(KnownModulesCache().ModuleCount(), 0);
}

// ---- with the refresh thread ------------------------------------------------------------

class FileModuleCacheThreadTest : public FileModuleCacheTest {
 protected:
  void SetUp() override {
    FileModuleCacheTest::SetUp();
    // Must come after the base set-up, which turns the thread off, and before the first call of
    // Cache(), which builds the cache.
    DebugOptions().SetCreateThread(true);
  }
};

TEST_F(FileModuleCacheThreadTest, ASweptChangeIsParsedInTheBackgroundOnce) {
  const String a = Unit("a.pas", "TA = class end;\n");
  const String b = Unit("b.pas", "TB = class end;\n");
  auto ia = Cache().FindOrAddModule(a);
  auto ib = Cache().FindOrAddModule(b);
  // Nobody asks for a model here, so both entries can only become current through the background
  // thread.
  ASSERT_TRUE(PumpUntil([&] { return ia->State() == msUpToDate && ib->State() == msUpToDate; }));
  ASSERT_EQ(Cache().totalParses.load(), 2);

  test::WriteBytes(ToUtf8(a), UnitText("a", "TA2 = class end;\n"));
  // One nanosecond of difference is enough to count as a change.
  SetAge(ToUtf8(a), 1700000000, 1);
  Advance(61000);
  ASSERT_TRUE(PumpUntil([&] {
    // The thread may replace the model while the condition looks at it, so the cache is locked for
    // the whole test.
    TModuleCacheLock guard(Cache());
    return ia->State() == msUpToDate && ia->Model()->FindType(u"TA2", kClassLikeKinds) != nullptr;
  }));
  // Two first parses and one for the changed file; the untouched b is not parsed again.
  EXPECT_EQ(Cache().totalParses.load(), 3);
  EXPECT_EQ(Cache().parses[u"a.pas"], 2);
  EXPECT_EQ(ib->State(), msUpToDate);
}

}  // namespace
}  // namespace qor
