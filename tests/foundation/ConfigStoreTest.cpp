/*
 * Tests the settings store over both of its back ends, an ini file and the registry. Values,
 * string lists and whole objects are written through the store, which is then often reopened, and
 * what comes back is compared with what went in. The parameterized tests state what holds for both
 * back ends alike. The plain ones cover what differs: an ini store reaches its file through
 * UpdateFile, while registry writes show up at once through a separate TRegistry. The last tests
 * count file replacements and kill a writing process to check that a list is saved whole.
 */
#include "foundation/stores/ConfigStore.h"

#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/core/UserQuestions.h"
#include "platform/os/Registry.h"
#include "platform/rtl/classes/Persistent.h"
#include "platform/rtl/classes/TypInfo.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/Dialogs.h"
#include "tests/support/ConfigStoreFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

using test::EnvScope;

// The order matters: an enumerator's number picks its name below and its bit in a set. The set
// 0b101 has bits 0 and 2, so its text is [sdLeft,sdTop].
enum TSide { sdLeft, sdRight, sdTop };
constexpr StringView kSideNames[] = {u"sdLeft", u"sdRight", u"sdTop"};
constexpr TTypeInfo TypeInfoTSide = EnumTypeInfo(u"TSide", kSideNames);
constexpr TTypeInfo TypeInfoTSides = SetTypeInfo(u"TSides", TypeInfoTSide);

// One published property of every kind a setting can have, plus an object
// and an event (never stored as text), a read-only one and one stored only
// when it is not empty.
class TAllKinds : public TPersistent, public IPublished {
  QOR_PERSISTENT_CLASS(TAllKinds)

 public:
  // The table is built on the first call and shared by all instances. Fixed gets a getter but no
  // setter, which makes it read-only: it is saved, yet loading leaves the field alone. Stored
  // follows Remark and applies to that property; the others are written without a condition.
  const TClassInfo& PublishedClassInfo() const override {
    static const TClassInfo info = TClassInfoBuilder<TAllKinds>(u"TAllKinds", u"AllKindsUnit")
                                       .Integer(u"Number", &TAllKinds::number, &TAllKinds::number)
                                       .Character(u"Letter", &TAllKinds::letter, &TAllKinds::letter)
                                       .Boolean(u"Flag", &TAllKinds::flag, &TAllKinds::flag)
                                       .Enum(u"Side", TypeInfoTSide, &TAllKinds::side, &TAllKinds::side)
                                       .Float(u"Scale", &TAllKinds::scale, &TAllKinds::scale)
                                       .Str(u"Title", &TAllKinds::title, &TAllKinds::title)
                                       .Set(u"Sides", TypeInfoTSides, &TAllKinds::sides, &TAllKinds::sides)
                                       .Int64(u"Huge", &TAllKinds::huge, &TAllKinds::huge)
                                       .Object(u"Owner", &TAllKinds::owner, &TAllKinds::owner)
                                       .Event(u"OnDone", &TAllKinds::onDone, &TAllKinds::onDone)
                                       .Integer(u"Fixed", &TAllKinds::fixed)
                                       .Str(u"Remark", &TAllKinds::remark, &TAllKinds::remark)
                                       .Stored(&TAllKinds::HasRemark)
                                       .Build();
    return info;
  }
  // Consulted when an object is written without the all argument. An empty remark then leaves no
  // value in the section.
  bool HasRemark() const { return !remark.empty(); }

  // Moves the compared fields, except remark, off their defaults, so a property that is not loaded
  // makes the comparison with a fresh object fail.
  void Change() {
    number = -123456;
    letter = u'\u00e9';
    flag = false;
    side = sdTop;
    scale = -0.000125;
    // The equals sign, semicolon and brackets are also ini syntax, and the last character needs
    // two UTF-16 units, so the text tests both escaping and encoding.
    title = u"Gr\u00fc\u00dfe = \u4e2d; [x] \U0001F600";
    sides = 0b101;
    // This is -9007199254740999, an odd number beyond 2^53. A double cannot hold it exactly, so a
    // detour through floating point would change it.
    huge = -(1LL << 53) - 7;
  }

  // Leaves out owner and onDone, which are never stored, and fixed, which loading cannot set. The
  // scale is compared exactly, so its text must read back to the very same double.
  bool operator==(const TAllKinds& o) const {
    return number == o.number && letter == o.letter && flag == o.flag && side == o.side && scale == o.scale &&
           title == o.title && sides == o.sides && huge == o.huge && remark == o.remark;
  }

  int number = 7;
  Char letter = u'a';
  bool flag = true;
  TSide side = sdLeft;
  double scale = 1.5;
  String title = u"plain";
  unsigned sides = 0b010;
  long long huge = 1;
  TObject* owner = nullptr;
  TNotifyEvent onDone;
  int fixed = 3;
  String remark;
};

std::vector<String> List(const TStrings& strings) { return strings.ToVector(); }

// Sorted because the back ends need not list names in the same order. The tests can then compare
// with one fixed list.
std::vector<String> SortedSection(TConfigStore& store, const String& section) {
  TStringList names;
  store.ReadSection(section, names);
  names.Sort();
  return names.ToVector();
}

using test::Backend;

class ConfigStoreTest : public test::ConfigStoreFixture {
 protected:
  ConfigStoreTest() : ConfigStoreFixture(u"Software\\QorTest\\Store") {}
};

// Runs each TEST_P of this suite once per back end, so an expectation there must hold for both
// unless it asks GetParam.
INSTANTIATE_TEST_SUITE_P(Backends, ConfigStoreTest, testing::Values(Backend::Ini, Backend::Registry),
                         test::BackendName);

TEST_P(ConfigStoreTest, AnObjectWithEveryKindSavesAndLoadsBackEqual) {
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());  // questions reach the scripted dialogs
  TAllKinds saved;
  saved.Change();
  auto store = Open();
  store->WriteObject(&saved, u"Options");
  // The old store is moved into Reopen, and the pointer must be taken back from its result before
  // the next use.
  store = Reopen(std::move(store));
  // Stored properties of the text kinds only (the read-only one too); the
  // remark is empty and so not stored.
  EXPECT_EQ(SortedSection(*store, u"Options"), (std::vector<String>{u"Fixed", u"Flag", u"Huge", u"Letter", u"Number",
                                                                    u"Scale", u"Side", u"Sides", u"Title"}));
  EXPECT_EQ(store->ReadString(u"Options", u"Sides", u""), u"[sdLeft,sdTop]");
  EXPECT_EQ(store->ReadString(u"Options", u"Scale", u""), u"-0.000125");

  TAllKinds loaded;
  // Count stays 0 as long as no value is reported as bad, so this also checks that the saved texts
  // are all readable.
  ScriptedDialogs dialogs;
  store->ReadObject(&loaded, u"Options");
  EXPECT_TRUE(loaded == saved);
  EXPECT_EQ(dialogs.Count(), 0);

  // With all, a property whose stored predicate is false travels too.
  TAllKinds other;
  store->WriteObject(&other, u"All", true);
  // The default "-" tells the two cases apart: an empty result means that the value exists and is
  // empty, while a missing one would give "-".
  EXPECT_EQ(store->ReadString(u"All", u"Remark", u"-"), u"");
  EXPECT_FALSE(store->Store().ValueExists(u"All", u"Owner"));
  EXPECT_FALSE(store->Store().ValueExists(u"All", u"OnDone"));
}

TEST_P(ConfigStoreTest, ReadObjectKeepsMissingValuesAndReportsABadOneOnce) {
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());  // questions reach the scripted dialogs
  auto store = Open();
  // The idents differ in case from the published names Number and Title, yet both are matched. A
  // bad Number does not keep Title from being read.
  store->WriteString(u"Options", u"number", u"abc");
  store->WriteString(u"Options", u"TITLE", u"read");
  store->WriteString(u"Options", u"Fixed", u"99");
  TAllKinds obj;
  ScriptedDialogs dialogs;
  store->ReadObject(&obj, u"Options");
  EXPECT_EQ(obj.number, 7);
  EXPECT_EQ(obj.title, u"read");
  // The stored 99 is passed over without a message, since Fixed has no setter. Side has no value
  // in the section and keeps its default.
  EXPECT_EQ(obj.fixed, 3);
  EXPECT_EQ(obj.side, sdLeft);
  // Fatal on a mismatch, because the next line indexes the first dialog and must not run when none
  // was shown.
  ASSERT_EQ(dialogs.Count(), 1);
  EXPECT_EQ(dialogs.Shown()[0].text, u"'abc' is not a valid integer value\rabc is not a valid value for Number");
}

TEST_P(ConfigStoreTest, StringListsAreCountAndNumberedValues) {
  auto store = Open();
  TStringList five;
  // Gives five lines, the second one empty. The final line break ends the fifth line and does not
  // start a sixth. The blanks, the equals sign and the brackets test what an ini value can carry.
  five.SetText(u"one\r\n\r\n  three  \r\nf=o;u[r]\r\n\u4e2d\r\n");
  ASSERT_EQ(five.Count(), 5);
  store->WriteStrings(u"History", five);
  store = Reopen(std::move(store));
  EXPECT_EQ(store->ReadInteger(u"History", u"Count", -1), 5);
  TStringList read;
  // Must be gone after the read: ReadStrings replaces the content of the list and does not append
  // to it.
  read.Add(u"stale");
  store->ReadStrings(u"History", read);
  std::vector<String> expected = List(five);
  // An ini file trims the blanks around a value; the registry keeps them.
  if (GetParam() == Backend::Ini) expected[2] = u"three";
  EXPECT_EQ(List(read), expected);

  // A shorter list leaves no stale values behind.
  TStringList two;
  two.Add(u"a");
  two.Add(u"b");
  store->WriteStrings(u"History", two);
  store = Reopen(std::move(store));
  // The longer list had left H0 to H4. Had H2 to H4 survived, they would show up here, although
  // reading by Count would hide them.
  EXPECT_EQ(SortedSection(*store, u"History"), (std::vector<String>{u"Count", u"H0", u"H1"}));
  EXPECT_EQ(store->ReadString(u"History", u"Count", u""), u"2");
  store->ReadStrings(u"History", read);
  EXPECT_EQ(List(read), (std::vector<String>{u"a", u"b"}));

  // An empty list keeps only its count.
  store->WriteStrings(u"History", TStringList());
  EXPECT_EQ(SortedSection(*store, u"History"), (std::vector<String>{u"Count"}));
  store->ReadStrings(u"History", read);
  EXPECT_EQ(read.Count(), 0);
}

TEST_P(ConfigStoreTest, DamagedCountsAndNumbers) {
  auto store = Open();
  // The text stored as Count, and the lines the list must then have. Each case runs on a section
  // holding just Count, H0 and H5.
  struct Case {
    const char16_t* count;
    std::vector<String> lines;
  };
  // A count that is no number, or is negative, reads as an empty list. With 2, H0 is found and H1
  // is missing, which gives "h0" and an empty line. With 2000000000, the section's three values,
  // Count among them, cut the list to H0, H1 and H2, so H5 is not reached.
  const Case cases[] = {
      {u"x", {}},
      {u"-3", {}},
      {u"2", {u"h0", u""}},  // a missing value is an empty line
      // A count far beyond the values the section holds is cut to their number.
      {u"2000000000", {u"h0", u"", u""}},
  };
  for (const Case& c : cases) {
    store->EraseSection(u"L");
    store->WriteString(u"L", u"Count", c.count);
    store->WriteString(u"L", u"H0", u"h0");
    store->WriteString(u"L", u"H5", u"h5");
    TStringList read;
    store->ReadStrings(u"L", read);
    EXPECT_EQ(List(read), c.lines) << ToUtf8(c.count);
  }
  store->WriteString(u"N", u"a", u"12abc");
  store->WriteString(u"N", u"c", u"$1F");
  // Text that is a number only at its start counts as bad as a whole: the result is the default 4,
  // not 12. A leading $ marks hexadecimal, so $1F gives 31.
  EXPECT_EQ(store->ReadInteger(u"N", u"a", 4), 4);
  EXPECT_EQ(store->ReadInteger(u"N", u"missing", 4), 4);
  EXPECT_EQ(store->ReadInteger(u"N", u"c", 4), 31);
  // The smallest int is written as a subtraction because 2147483648 does not fit an int before the
  // minus sign is applied.
  store->WriteInteger(u"N", u"d", -2147483647 - 1);
  EXPECT_EQ(store->ReadString(u"N", u"d", u""), u"-2147483648");
  EXPECT_EQ(store->ReadInteger(u"N", u"d", 0), -2147483647 - 1);
}

TEST_P(ConfigStoreTest, SectionsKeysAndErasing) {
  auto store = Open();
  store->WriteString(u"A", u"x", u"1");
  store->WriteString(u"A", u"y", u"2");
  store->WriteString(u"B", u"z", u"3");
  TStringList sections;
  store->ReadSections(sections);
  sections.Sort();
  EXPECT_EQ(List(sections), (std::vector<String>{u"A", u"B"}));
  // Sections and keys are found whatever their case, in both back ends.
  EXPECT_TRUE(store->Store().SectionExists(u"a"));
  EXPECT_TRUE(store->Store().ValueExists(u"A", u"X"));
  EXPECT_EQ(store->ReadString(u"a", u"Y", u"-"), u"2");
  store->DeleteKey(u"A", u"x");
  EXPECT_FALSE(store->Store().ValueExists(u"A", u"x"));
  EXPECT_EQ(store->ReadString(u"A", u"x", u"-"), u"-");
  store->EraseSection(u"A");
  EXPECT_FALSE(store->Store().SectionExists(u"A"));
  // The list still holds A and B from the first call. Getting B alone shows that ReadSections
  // clears it first.
  store->ReadSections(sections);
  EXPECT_EQ(List(sections), (std::vector<String>{u"B"}));
  // Missing sections and keys are no error.
  store->EraseSection(u"missing");
  store->DeleteKey(u"missing", u"x");
  EXPECT_EQ(store->ReadString(u"missing", u"x", u"d"), u"d");
  TStringList keys;
  keys.Add(u"stale");
  store->ReadSection(u"missing", keys);
  EXPECT_EQ(keys.Count(), 0);
}

TEST(ConfigStoreIniTest, FileNamesAndUpdates) {
  test::TempDir dir;
  const String file = dir.FileU("project.ini");
  auto store = TConfigStore::CreateIni(file);
  EXPECT_EQ(store->GetFileName(), file);
  store->WriteString(u"S", u"k", u"v");
  EXPECT_FALSE(FileExists(file));  // nothing is written before UpdateFile
  store->UpdateFile();
  // The file starts with the UTF-8 byte order mark, and each section has an empty line before its
  // header and after its values. Comparing bytes pins the CRLF line ends as well.
  EXPECT_EQ(test::ReadBytes(dir.File("project.ini")), "\xEF\xBB\xBF\r\n[S]\r\nk=v\r\n\r\n");

  // A store without a file name writes nothing.
  auto unnamed = TConfigStore::CreateIni(u"");
  unnamed->WriteString(u"S", u"k", u"v");
  unnamed->UpdateFile();
  EXPECT_EQ(ListDirectory(dir.PathU()), (std::vector<String>{u"project.ini"}));

  // SetStore replaces the back end.
  unnamed->SetStore(std::make_unique<TIniStore>(file));
  // The file name now comes from the new back end, which reads the file that the first store
  // wrote. SetStore takes ownership of it and refuses null.
  EXPECT_EQ(unnamed->GetFileName(), file);
  EXPECT_EQ(unnamed->ReadString(u"S", u"k", u""), u"v");
  EXPECT_THROW(unnamed->SetStore(nullptr), EInvalidOperation);
}

class ConfigStoreRegistryTest : public testing::Test {
 protected:
  ConfigStoreRegistryTest() : userEnv_("XDG_CONFIG_HOME", user_.Path()) {}
  // Must be declared before userEnv_: members are built in this order, and the variable needs the
  // folder's path. They are destroyed in reverse, so the scope of the variable ends while the
  // folder object still exists.
  test::TempDir user_;
  EnvScope userEnv_;
};

TEST_F(ConfigStoreRegistryTest, SectionsAreSubkeysAndIdentsAreValues) {
  auto store = TConfigStore::CreateRegistry(TRootKey::CurrentUser, u"\\Software\\QorTest\\Reg\\");
  // The backslashes around the path are dropped, so the name is the bare key path.
  EXPECT_EQ(store->GetFileName(), u"Software\\QorTest\\Reg");
  store->WriteString(u"Grid", u"Width", u"40");
  store->WriteString(u"Grid\\Columns", u"First", u"Name");
  // An empty section name stands for the store's own key, so Top becomes a value beside the subkey
  // Grid.
  store->WriteString(u"", u"Top", u"1");
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"\\Software\\QorTest\\Reg\\Grid", false));
  EXPECT_EQ(reg.ReadString(u"Width"), u"40");
  EXPECT_TRUE(reg.KeyExists(u"\\Software\\QorTest\\Reg\\Grid\\Columns"));
  TStringList sections;
  store->ReadSections(sections);
  // Only direct subkeys are listed: Columns lies below Grid and does not appear.
  EXPECT_EQ(List(sections), (std::vector<String>{u"Grid"}));

  // A value of another type raises the registry's error.
  reg.WriteInteger(u"Height", 5);
  // reg still has Grid open, so the integer Height landed in that section. ReadString refuses it,
  // while ReadInteger converts the text "40" of Width.
  EXPECT_THROW(store->ReadString(u"Grid", u"Height", u""), ERegistryException);
  EXPECT_EQ(store->ReadInteger(u"Grid", u"Width", 0), 40);

  // A list owns its section: writing one deletes the subkey with all below it.
  TStringList lines;
  lines.Add(u"x");
  store->WriteStrings(u"Grid", lines);
  EXPECT_FALSE(reg.KeyExists(u"\\Software\\QorTest\\Reg\\Grid\\Columns"));
  EXPECT_EQ(SortedSection(*store, u"Grid"), (std::vector<String>{u"Count", u"H0"}));

  // The unnamed section is the key itself: erasing it keeps the other sections.
  store->EraseSection(u"");
  EXPECT_FALSE(store->Store().ValueExists(u"", u"Top"));
  EXPECT_TRUE(store->Store().SectionExists(u"Grid"));
  store->UpdateFile();  // nothing to do
  EXPECT_EQ(store->ReadString(u"Grid", u"H0", u""), u"x");
}

// Counts how often a file of a folder is replaced by a rename over it.
class ReplacementCounter {
 public:
  explicit ReplacementCounter(const std::string& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // The kernel merges an event with an identical one still queued; the
    // moves away from the (uniquely named) temporaries keep them apart.
    if (fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_FROM | IN_MOVED_TO) < 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~ReplacementCounter() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReplacementCounter(const ReplacementCounter&) = delete;
  ReplacementCounter& operator=(const ReplacementCounter&) = delete;
  // Check this before relying on Take: without a watch its read fails at once and it returns 0,
  // which looks like no renames at all.
  bool Ok() const { return fd_ >= 0; }

  // The renames onto name since the last call.
  int Take(const std::string& name) {
    int count = 0;
    // Aligned because the event records are read in place through a pointer cast.
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      // The descriptor is non-blocking, so an empty queue ends the loop with an error return
      // instead of waiting for the next event.
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // Moves away from a name are read but not counted; they are watched just to separate the
        // moves onto it.
        if ((event->mask & IN_MOVED_TO) && event->len > 0 && name == event->name) ++count;
        // Records vary in size: a fixed header is followed by len bytes of name, padding included.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return count;
  }

 private:
  int fd_;
};

std::vector<String> Numbered(const char* prefix, int count) {
  std::vector<String> lines;
  for (int i = 0; i < count; ++i) lines.push_back(FromUtf8(prefix) + IntToStr(i));
  return lines;
}

void Fill(TStrings& list, const std::vector<String>& lines) {
  list.Clear();
  for (const String& line : lines) list.Add(line);
}

// A list, an object or a section is one change of the registry file: the
// file is replaced once, so a reader or a crash sees all of it or none.
TEST_F(ConfigStoreRegistryTest, EachListObjectOrSectionWriteReplacesTheFileOnce) {
  auto store = TConfigStore::CreateRegistry(TRootKey::CurrentUser, u"Software\\QorTest");
  // Written before the watch starts: the folder must exist by then, and this replacement must not
  // be counted.
  store->WriteString(u"", u"Top", u"1");
  const std::string folder = user_.Path() + "/Qor/registry";
  ReplacementCounter renames(folder);
  ASSERT_TRUE(renames.Ok());

  TStringList lines;
  Fill(lines, Numbered("line ", 3000));
  store->WriteStrings(u"History", lines);
  EXPECT_EQ(renames.Take("HKCU.qreg"), 1) << "a 3,000-line list";
  Fill(lines, Numbered("shorter ", 20));
  store->WriteStrings(u"History", lines);
  // Removing the 3,000 old values and writing the 20 new ones must share one replacement; two
  // would let a reader see the section in between.
  EXPECT_EQ(renames.Take("HKCU.qreg"), 1) << "a list over a longer one";
  TAllKinds obj;
  obj.Change();
  store->WriteObject(&obj, u"Options", true);
  EXPECT_EQ(renames.Take("HKCU.qreg"), 1) << "an object";
  store->WriteString(u"New\\Section", u"k", u"v");
  // Both keys, New and Section below it, are created together with the value in one replacement.
  EXPECT_EQ(renames.Take("HKCU.qreg"), 1) << "a value in a new section";
  for (int i = 0; i < 50; ++i) store->WriteString(u"", u"V" + IntToStr(i), u"x");
  // Throws away the events of the 50 single writes, so that the next count covers the erasing
  // alone. That removes 51 values, Top and V0 to V49.
  renames.Take("HKCU.qreg");
  store->EraseSection(u"");
  EXPECT_EQ(renames.Take("HKCU.qreg"), 1) << "erasing the store's own values";

  // Drops what this process holds in memory, so that the checks below rest on the file.
  FlushRegistryCache();
  TStringList read;
  store->ReadStrings(u"History", read);
  EXPECT_EQ(List(read), Numbered("shorter ", 20));
  TAllKinds back;
  store->ReadObject(&back, u"Options", true);
  EXPECT_TRUE(back == obj);
  EXPECT_FALSE(store->Store().ValueExists(u"", u"V0"));
  EXPECT_EQ(renames.Take("HKCU.qreg"), 0) << "reading";
}

// A writer killed at any moment of a list save leaves the previous list or
// the new one, never a mixture.
TEST_F(ConfigStoreRegistryTest, AListSaveKilledHalfWayLeavesTheOldList) {
  // The lists differ in length and in each line, so a mixture would match neither and leftover
  // values would change the section's size.
  const std::vector<String> linesA = Numbered("first list, line ", 300);
  const std::vector<String> linesB = Numbered("second list ", 250);
  TStringList listA, listB;
  Fill(listA, linesA);
  Fill(listB, linesB);
  auto store = TConfigStore::CreateRegistry(TRootKey::CurrentUser, u"Software\\QorTest");
  store->WriteStrings(u"History", listA);
  // The different delays spread the kills over different moments of a save. Each round starts from
  // the list the last one left, which may be either of them.
  for (int delayMs : {1, 3, 7, 15, 30, 60, 120}) {
    // Through this pipe the child reports that its store is set up, so the delay runs from about
    // the start of its writing.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      auto child = TConfigStore::CreateRegistry(TRootKey::CurrentUser, u"Software\\QorTest");
      (void)!::write(ready[1], "r", 1);
      try {
        // Starts with the second list, as the first is already stored, and alternates until the
        // kill. An exception must not carry the child on into the parent's test code, so it leaves
        // through _exit, which also skips the exit handlers.
        for (bool b = true;; b = !b) child->WriteStrings(u"History", b ? listB : listA);
      } catch (...) {
        ::_exit(3);
      }
    }
    ::close(ready[1]);
    char c;
    // The parent has closed its own write end, so if the child dies early this read returns 0 and
    // the test fails instead of hanging.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    ::kill(pid, SIGKILL);
    int status = 0;
    // Waits until the writer is really gone before the file is read, and leaves no zombie process.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child that left through _exit(3) was not killed by the signal, and its round would prove
    // nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself after " << delayMs << " ms";

    FlushRegistryCache();
    TStringList read;
    store->ReadStrings(u"History", read);
    const std::vector<String> lines = List(read);
    EXPECT_TRUE(lines == linesA || lines == linesB)
        << "killed after " << delayMs << " ms: " << lines.size() << " lines, Count "
        << ToUtf8(store->ReadString(u"History", u"Count", u"-"));
    TStringList names;
    store->ReadSection(u"History", names);
    // The section must hold one value per line plus Count: 301 names for the first list, 251 for
    // the second.
    EXPECT_EQ(names.Count(), static_cast<int>(lines.size()) + 1) << "stale values after " << delayMs << " ms";
  }
}

TEST_F(ConfigStoreRegistryTest, AReadOnlyRootRaisesOnWrite) {
  // The machine's root without its folder is empty and read-only.
  EnvScope machine("QOR_MACHINE_REGISTRY_DIR", nullptr);
  auto store = TConfigStore::CreateRegistry(TRootKey::LocalMachine, u"Software\\QorTest");
  // Creating the store and reading a missing value raise nothing, and the default comes back. The
  // error appears with the first write.
  EXPECT_EQ(store->ReadString(u"S", u"k", u"d"), u"d");
  EXPECT_THROW(store->WriteString(u"S", u"k", u"v"), ERegistryException);
}

}  // namespace
}  // namespace qor
