/*
 * Runs TKnownModulesCache against real files in a temporary folder. Models built in memory go into
 * a store with AddModule, the store is saved as XML, and a second store loads that file and is
 * asked the same things, so most checks compare what went in with what came back. The later tests
 * turn to loading that fails: damaged bytes, a file without read permission, and a writer killed
 * during a save. Fill supplies the common content, and many expected counts and names below follow
 * from it.
 */
#include "codemodel/cache/KnownModules.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "codemodel/cache/ModuleCache.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/ProductFolders.h"
#include "foundation/text/StoreFiles.h"
#include "foundation/text/Xml.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/codemodel/LanguageStateGuard.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

constexpr TSourceLanguageKind kPascal = TSourceLanguageKind::lanPascal;
constexpr TSourceLanguageKind kCSharp = TSourceLanguageKind::lanCSharp;

// Hangs a new type under parent and returns it, so that a caller can nest further types below it,
// as Fill does with TInner under TA. An empty ancestor or interface list leaves the item's own
// default untouched instead of setting an empty text.
TClassItem* AddClass(TCodeItem* parent, TClassKind kind, const String& name, const String& ancestor = u"",
                     const String& interfaces = u"") {
  auto* item = parent->Add<TClassItem>();
  item->SetClassKind(kind);
  item->SetName(name);
  if (!ancestor.empty()) item->SetAncestorText(ancestor);
  if (!interfaces.empty()) item->SetInterfaces(interfaces);
  return item;
}

// Every box AskUser shows, by its text.
struct Boxes {
  // Declared before scope, so the list exists before the handler can write to it and outlives the
  // handler's removal.
  std::vector<String> texts;
  // The handler captures this, so a Boxes object has to stay where it was built. It records the
  // text and lets SilentAnswer reply, which keeps a test from waiting for a user.
  QuestionHandlerScope scope{[this](TDialogRequest& request) {
    texts.push_back(request.text);
    return SilentAnswer(request);
  }};
};

class KnownModulesTest : public testing::Test {
 protected:
  // What was already reported is remembered outside any one store, so it is cleared before and
  // after each test to keep them independent. The files need to exist because loading drops an
  // enabled module whose file is gone; their content does not matter, since the models are built
  // in memory.
  KnownModulesTest() {
    ForgetReportedStoreFiles();
    for (const char* name : {"a.pas", "b.pas", "c.cs", "records.pas"}) {
      test::WriteBytes(dir_.File(name), "unit\n");
    }
  }
  ~KnownModulesTest() override { ForgetReportedStoreFiles(); }

  String File(const char* name) const { return dir_.FileU(name); }

  // a.pas: TA (TBase, IX, IY), IX, a nested TA.TInner and a record; c.cs:
  // Widget and IWidget in C#.
  void Fill(TKnownModulesCache& store) {
    TModuleItem pascal;
    pascal.SetLanguageKind(kPascal);
    TClassItem* a = AddClass(&pascal, clClass, u"TA", u"TBase", u"IX, IY");
    AddClass(a, clClass, u"TInner");
    AddClass(&pascal, clInterface, u"IX", u"IInterface");
    AddClass(&pascal, clRecord, u"TPoint");
    store.AddModule(File("a.pas"), pascal);

    TModuleItem csharp;
    csharp.SetLanguageKind(kCSharp);
    AddClass(&csharp, clClass, u"Widget", u"Control", u"IWidget");
    AddClass(&csharp, clInterface, u"IWidget");
    store.AddModule(File("c.cs"), csharp);

    // This module has nothing but a record, and AddModule keeps no records. The entry therefore
    // stays in the list in memory but leaves no trace in a saved file.
    TModuleItem records;
    records.SetLanguageKind(kPascal);
    AddClass(&records, clRecord, u"TOnly");
    store.AddModule(File("records.pas"), records);

    // An entry without types that is still written, because being disabled is itself worth
    // keeping.
    store.FindOrAdd(File("b.pas"), kPascal).SetDisabled(true);
    // The third name repeats the first in another case, so two names remain, and the file lists
    // them sorted.
    TStringList packages;
    packages.Add(u"Vcl.Forms");
    packages.Add(u"System.Classes");
    packages.Add(u"vcl.forms");
    store.SetPackageModules(packages);
  }

  // Each call overwrites the same store.xml. The save is checked with EXPECT because an ASSERT
  // cannot be used in a function that returns a value.
  std::string StoreText(TKnownModulesCache& store) {
    const std::string path = dir_.File("store.xml");
    EXPECT_TRUE(store.SaveToFile(FromUtf8(path)));
    return test::ReadBytes(path);
  }

  // Members are built before the constructor body, which already writes into dir_.
  test::HomeScope home_;
  test::TempDir dir_;
  test::LanguageStateGuard languages_;
};

TEST_F(KnownModulesTest, TheFileForm) {
  TKnownModulesCache store;
  Fill(store);
  const std::string a = ToUtf8(File("a.pas")), b = ToUtf8(File("b.pas")), c = ToUtf8(File("c.cs"));
  // Compared byte for byte, which fixes the byte order mark, the CRLF line ends, the tabs, the
  // attribute order and the sorting: IX comes before TA although Fill adds TA first, and b.pas
  // before c.cs although it was added later. The paths are inserted as they are, so the match
  // relies on a temporary path without characters that XML escapes.
  const std::string expected =
      "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n"
      "<!DOCTYPE modulecache>\r\n"
      "<modules>\r\n"
      "\t<module name=\"" +
      a +
      "\" language=\"pascal\">\r\n"
      "\t\t<types>\r\n"
      "\t\t\t<interface name=\"IX\" ancestor=\"IInterface\"/>\r\n"
      "\t\t\t<class name=\"TA\" interfaces=\"IX,IY\" ancestor=\"TBase\"/>\r\n"
      "\t\t\t<class name=\"TInner\"/>\r\n"
      "\t\t</types>\r\n"
      "\t</module>\r\n"
      "\t<module name=\"" +
      b +
      "\" language=\"pascal\" disabled=\"True\"/>\r\n"
      "\t<module name=\"" +
      c +
      "\" language=\"C#\">\r\n"
      "\t\t<types>\r\n"
      "\t\t\t<interface name=\"IWidget\"/>\r\n"
      "\t\t\t<class name=\"Widget\" interfaces=\"IWidget\" ancestor=\"Control\"/>\r\n"
      "\t\t</types>\r\n"
      "\t</module>\r\n"
      "\t<pkgmodule name=\"System.Classes\" disabled=\"True\"/>\r\n"
      "\t<pkgmodule name=\"Vcl.Forms\" disabled=\"True\"/>\r\n"
      "</modules>\r\n";
  EXPECT_EQ(StoreText(store), expected);

  // An independent parser confirms that the text is well formed. The comparison above has run by
  // then, so a skip here does not hide its result.
  const std::string xmllint = test::FindProgram("xmllint");
  if (xmllint.empty()) QOR_SKIP_MISSING() << "xmllint is not installed";
  std::string output;
  EXPECT_EQ(test::RunProgram({xmllint, "--noout", dir_.File("store.xml")}, &output), 0) << output;
}

TEST_F(KnownModulesTest, RoundTrip) {
  TKnownModulesCache first;
  Fill(first);
  const std::string text = StoreText(first);
  TKnownModulesCache second;
  ASSERT_TRUE(second.LoadFromFile(dir_.FileU("store.xml")));
  // Saving what was loaded must give the same bytes, so loading loses nothing that saving writes.
  // This call overwrites the file just loaded, which is why the first text was taken beforehand.
  EXPECT_EQ(StoreText(second), text);

  ASSERT_EQ(second.CountOf(kPascal), 2);  // records.pas had nothing to keep
  const TKnownModule& a = second.GetModule(kPascal, 0);
  EXPECT_EQ(a.FileName(), File("a.pas"));
  EXPECT_FALSE(a.Disabled());
  int index = -1;
  // Pascal names match without regard to case, so "ta" finds TA. The index is meaningful just when
  // the search succeeds, hence the ASSERT before it is used.
  ASSERT_TRUE(FindCachedType(a.Types(), u"ta", TCodeItems{ckClass}, index));
  EXPECT_EQ(a.Types().GetCachedType(index)->Ancestor, u"TBase");
  EXPECT_EQ(a.Types().GetCachedType(index)->Interfaces.CommaText(), u"IX,IY");
  EXPECT_TRUE(second.GetModule(kPascal, 1).Disabled());
  ASSERT_EQ(second.CountOf(kCSharp), 1);
  // C# names keep their case.
  EXPECT_TRUE(ContainsCachedType(second.GetModule(kCSharp, 0).Types(), u"Widget", TCodeItems{ckClass}));
  EXPECT_FALSE(ContainsCachedType(second.GetModule(kCSharp, 0).Types(), u"widget", TCodeItems{ckClass}));
  EXPECT_TRUE(second.IsPackageModule(u"VCL.FORMS"));
  EXPECT_EQ(second.PackageModules().Count(), 2);
}

TEST_F(KnownModulesTest, ReadingRules) {
  const std::string a = ToUtf8(File("a.pas"));
  // The document type, the language and one disabled value are spelt in another case than a save
  // writes, and the lines end in LF alone; the load has to accept all of this.
  const std::string text =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE ModuleCache>\n<modules>\n"
      "<module name=\"" +
      a +
      "\" language=\"PASCAL\"><types>"
      "<record name=\"TRec\"/><class name=\"TA\"/><class name=\"ta\"/><struct name=\"TNo\"/><class/>"
      "</types></module>\n"
      "<module name=\"" +
      ToUtf8(File("gone.pas")) +
      "\" language=\"pascal\" disabled=\"True\"/>\n"
      "<module name=\"" +
      ToUtf8(File("gone2.pas")) +
      "\" language=\"pascal\"><types><class name=\"TG\"/></types></module>\n"
      "<module name=\"relative/a.pas\" disabled=\"True\"/>\n"
      "<module name=\"\" disabled=\"True\"/>\n"
      "<module name=\"" +
      a +
      "\"><types><class name=\"TZero\"/></types></module>\n"
      "<pkgmodule name=\"Kept\" disabled=\"true\"/><pkgmodule name=\"Dropped\"/><pkgmodule name=\"\" "
      "disabled=\"True\"/>\n"
      "<other name=\"x\"/>\n"
      "</modules>\n";
  test::WriteBytes(dir_.File("in.xml"), text);
  TKnownModulesCache store;
  ASSERT_TRUE(store.LoadFromFile(dir_.FileU("in.xml")));

  // The two are a.pas and gone.pas. gone2.pas is dropped because its file is missing and it is not
  // disabled; the relative and the empty name are dropped even though they are disabled.
  ASSERT_EQ(store.CountOf(kPascal), 2);
  const TKnownModule& a1 = store.GetModule(kPascal, 0);
  // Reading takes a record from the file, although AddModule would not have kept it.
  EXPECT_TRUE(ContainsCachedType(a1.Types(), u"TRec", TCodeItems{ckRecord}));
  EXPECT_TRUE(ContainsCachedType(a1.Types(), u"TA", TCodeItems{ckClass}));
  EXPECT_EQ(a1.Types().GetCount(), 2);  // "ta" repeats TA, "struct" is no Pascal keyword, a type needs a name
  // The disabled module stays although its file is gone.
  EXPECT_EQ(store.GetModule(kPascal, 1).FileName(), File("gone.pas"));
  EXPECT_TRUE(store.GetModule(kPascal, 1).Disabled());
  // No language: the list of language 0.
  ASSERT_EQ(store.CountOf(TSourceLanguageKind::lanUndefined), 1);
  EXPECT_TRUE(
      ContainsCachedType(store.GetModule(TSourceLanguageKind::lanUndefined, 0).Types(), u"TZero", TCodeItems{ckClass}));
  // "Dropped" carries no disabled attribute and the last entry has no name, which leaves one of
  // three.
  EXPECT_EQ(store.PackageModules().Count(), 1);
  EXPECT_TRUE(store.IsPackageModule(u"Kept"));
}

TEST_F(KnownModulesTest, WhatSaveWrites) {
  const String fileName = LocalUserDataDir() + u"DIR19_known_modules.xml";
  TKnownModulesCache store;
  store.SetPrefix(u"DIR19");
  EXPECT_EQ(store.FileName(), fileName);
  // Nothing to keep and no file: nothing written.
  store.Save();
  EXPECT_FALSE(FileExists(fileName));
  // Package-module names alone are the user's settings: written.
  TStringList packages;
  packages.Add(u"Vcl.Forms");
  store.SetPackageModules(packages);
  store.Save();
  ASSERT_TRUE(FileExists(fileName));
  // An emptied store replaces the old file, so nothing comes back.
  Fill(store);
  store.Save();
  store.Clear();
  store.Save();
  TKnownModulesCache reread;
  // The prefix decides the file name, so it has to be set before loading.
  reread.SetPrefix(u"DIR19");
  reread.LoadIfExists();
  EXPECT_EQ(reread.ModuleCount(), 0);
  EXPECT_EQ(reread.PackageModules().Count(), 0);
}

TEST_F(KnownModulesTest, DisablingDropsTypesAndAddingKeepsThemOut) {
  TKnownModulesCache store;
  Fill(store);
  String module;
  ASSERT_TRUE(store.FindDeclaringModule(kPascal, u"TA", module, kClassLikeKinds));
  // The path differs from the stored one in case alone, and the address check below shows that the
  // existing entry is returned, not a second one.
  TKnownModule& a = store.FindOrAdd(File("A.PAS"), kPascal);
  EXPECT_EQ(&a, &store.GetModule(kPascal, 0));
  // The reference is used again at the end, after two more modules were added, so the test also
  // relies on entries staying in place while the list grows.
  a.SetDisabled(true);
  EXPECT_EQ(a.Types().GetCount(), 0);
  EXPECT_FALSE(store.FindDeclaringModule(kPascal, u"TA", module, kClassLikeKinds));
  // The first module of the list that declares a name answers.
  TModuleItem first, second;
  first.SetLanguageKind(kPascal);
  second.SetLanguageKind(kPascal);
  // The same name is an interface in the first module and a class in the second. A mask with both
  // kinds therefore stops at first.pas, while a mask of ckClass passes over it to second.pas.
  AddClass(&first, clInterface, u"TTwice");
  AddClass(&second, clClass, u"TTwice");
  store.AddModule(File("first.pas"), first);
  store.AddModule(File("second.pas"), second);
  EXPECT_TRUE(store.FindDeclaringModule(kPascal, u"ttwice", module, kClassLikeKinds));
  EXPECT_EQ(module, File("first.pas"));
  EXPECT_TRUE(store.FindDeclaringModule(kPascal, u"TTwice", module, TCodeItems{ckClass}));
  EXPECT_EQ(module, File("second.pas"));
  store.FindOrAdd(File("first.pas"), kPascal).Types().Clear();
  EXPECT_TRUE(store.FindDeclaringModule(kPascal, u"TTwice", module, kClassLikeKinds));
  EXPECT_EQ(module, File("second.pas"));
  TModuleItem model;
  model.SetLanguageKind(kPascal);
  AddClass(&model, clClass, u"TNew");
  store.AddModule(File("a.pas"), model);
  // a.pas is still disabled, so adding a model with TNew to it stores no type.
  EXPECT_EQ(a.Types().GetCount(), 0);
  // a.pas, records.pas and b.pas come from Fill, then first.pas and second.pas; adding a.pas again
  // makes no new entry.
  EXPECT_EQ(store.CountOf(kPascal), 5);
}

TEST_F(KnownModulesTest, Queries) {
  TKnownModulesCache store;
  Fill(store);
  // The rows for descendants and implementers pass an empty set of kinds and still expect results,
  // so the mask does not narrow those modes. Mode 7 matches no known mode and must find nothing.
  struct Row {
    const char* name;
    TSourceLanguageKind language;
    const Char* type;
    int mode;
    TCodeItems kinds;
    std::vector<String> found;  // type name @ module
  } rows[] = {
      {"by name", kPascal, u"ta", ftmByName, kClassLikeKinds, {u"TA@a.pas"}},
      {"by name, kind masked out", kPascal, u"TA", ftmByName, TCodeItems{ckInterface}, {}},
      {"nested", kPascal, u"TInner", ftmByName, kClassLikeKinds, {u"TInner@a.pas"}},
      {"records are not kept", kPascal, u"TPoint", ftmByName, kClassLikeKinds, {}},
      {"descendants", kPascal, u"tbase", ftmDescendants, TCodeItems{}, {u"TA@a.pas"}},
      {"implementers", kPascal, u"iy", ftmImplementers, TCodeItems{}, {u"TA@a.pas"}},
      {"C# is case-sensitive", kCSharp, u"iwidget", ftmImplementers, TCodeItems{}, {}},
      {"C# implementers", kCSharp, u"IWidget", ftmImplementers, TCodeItems{}, {u"Widget@c.cs"}},
      {"other language", kCSharp, u"TA", ftmByName, kClassLikeKinds, {}},
      {"unknown mode", kPascal, u"TA", 7, kClassLikeKinds, {}},
  };
  for (const Row& r : rows) {
    // FindTypes adds to the list it is given, so each row starts with a new one.
    TTypeLocationList locations;
    store.FindTypes(r.language, r.type, locations, r.mode, r.kinds);
    std::vector<String> found;
    for (int i = 0; i < locations.GetCount(); ++i) {
      found.push_back(locations.GetItem(i)->Name + u"@" + ExtractFileName(locations.GetItem(i)->Location));
    }
    EXPECT_EQ(found, r.found) << r.name;
  }
  // A module the cache located already is not added again.
  TTypeLocationList located;
  located.AddItem(std::make_unique<TTypeLocationItem>(File("a.pas"), ckClass, u"TA"));
  store.FindTypes(kPascal, u"TA", located, ftmByName, kClassLikeKinds);
  EXPECT_EQ(located.GetCount(), 1);

  String module;
  EXPECT_TRUE(store.FindDeclaringModule(kPascal, u"IX", module, kClassLikeKinds));
  EXPECT_EQ(module, File("a.pas"));
  EXPECT_FALSE(store.FindDeclaringModule(kPascal, u"IX", module, TCodeItems{ckClass}));

  TStringList names;
  store.GetTopLevelNames(kPascal, TCodeItems{ckClass}, names);
  // TInner is listed although the model nests it in TA: the store keeps a module's types in one
  // flat list.
  EXPECT_EQ(names.Text(), u"TA\r\nTInner\r\n");
  EXPECT_EQ(ObjectAsKind(names.GetObject(0)), ckClass);
  TModuleTypeRefs refs;
  store.GetTypeRefs(kCSharp, TCodeItems{ckInterface}, refs);
  ASSERT_EQ(refs.Count(), 1);
  EXPECT_EQ(refs.GetItem(0)->TypeName, u"IWidget");
  EXPECT_EQ(refs.GetItem(0)->ModuleName, File("c.cs"));
}

TEST_F(KnownModulesTest, DamagedFilesAreReportedOnceMovedAsideAndRebuilt) {
  // The second and third rows each get one thing wrong, the document type or the root element, so
  // neither check can stand in for the other. The UTF-32 row gives its length of 8 because its
  // zero bytes would otherwise end the string early. In the last row 0xC3 opens a two-byte
  // sequence that 0x28 cannot continue.
  struct Row {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"not XML", "<modules><module name=\"x\""},
      {"another document", "<?xml version=\"1.0\"?>\n<!DOCTYPE snippets>\n<modules/>\n"},
      {"another root", "<?xml version=\"1.0\"?>\n<!DOCTYPE modulecache>\n<snippets/>\n"},
      {"UTF-32", std::string("\xFF\xFE\x00\x00<\x00\x00\x00", 8)},
      {"invalid UTF-8 after the mark",
       "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!DOCTYPE modulecache>\n<modules \xC3\x28/>\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string path = dir_.File("damaged.xml");
    test::WriteBytes(path, r.bytes);
    TKnownModulesCache store;
    // Filled first, so that the count of 0 after the load shows that a failed load empties the
    // store.
    Fill(store);
    Boxes boxes;
    EXPECT_FALSE(store.LoadFromFile(FromUtf8(path)));
    EXPECT_EQ(store.ModuleCount(), 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    // The box names the file and where it is kept.
    EXPECT_TRUE(boxes.texts[0].starts_with(Format(kNotAModuleCacheFile, {FromUtf8(path)}))) << ToUtf8(boxes.texts[0]);
    EXPECT_TRUE(boxes.texts[0].ends_with(u"\r\nIt is kept as " + FromUtf8(path + ".damaged")));
    EXPECT_FALSE(FileExists(FromUtf8(path)));
    EXPECT_EQ(test::ReadBytes(path + ".damaged"), r.bytes);
    // Rebuilt: the next save writes a good file, which reads back.
    Fill(store);
    ASSERT_TRUE(store.SaveToFile(FromUtf8(path)));
    TKnownModulesCache reread;
    EXPECT_TRUE(reread.LoadFromFile(FromUtf8(path)));
    EXPECT_EQ(reread.CountOf(kPascal), 2);
    // Still the one box from the damaged load: neither the new save nor the reread asked anything.
    EXPECT_EQ(boxes.texts.size(), 1u);
    // Every row uses the same path, so the kept copy is removed before the next one.
    EXPECT_TRUE(DeleteFile(FromUtf8(path + ".damaged")));
  }
}

TEST_F(KnownModulesTest, AnUnreadableFileIsLeftWhereItIs) {
  const std::string path = dir_.File("locked.xml");
  // The content is valid, so a failed load can come from the permissions alone.
  test::WriteBytes(path, "<?xml version=\"1.0\"?>\n<!DOCTYPE modulecache>\n<modules/>\n");
  // Permission bits do not stop a privileged user, so the body runs without those rights. Each
  // failing step returns its own number, and the final check shows which one it was; 77 means the
  // rights could not be dropped.
  const int code = test::RunWithoutOverrideRights([&] {
    if (::chmod(path.c_str(), 0) != 0) return 2;
    TKnownModulesCache store;
    Boxes boxes;
    TMainLoop loop;
    int reported = 0;
    // This failure is expected as one exception at the loop's handler and not as a box, unlike a
    // damaged file.
    loop.SetExceptionHandler([&](const std::exception&) { ++reported; });
    const bool read = store.LoadFromFile(FromUtf8(path));
    if (read || reported != 1 || !boxes.texts.empty()) return 3;
    if (!FileExists(FromUtf8(path)) || FileExists(FromUtf8(path + ".damaged"))) return 4;
    return 0;
  });
  if (code == 77) QOR_SKIP_MISSING() << "the rights to override permissions could not be dropped";
  EXPECT_EQ(code, 0);
}

// A writer killed at any moment of a save leaves the old file or the new one,
// never a part of one.
TEST_F(KnownModulesTest, KilledWritersNeverLeaveAnUnreadableStore) {
  const String path = dir_.FileU("killed.xml");
  {
    // A complete store is in place before the first fork, so a child killed before finishing any
    // save still leaves a readable file.
    TKnownModulesCache store;
    Fill(store);
    ASSERT_TRUE(store.SaveToFile(path));
  }
  // The fixed seed repeats the same delays in each run of the test, though where the kill lands
  // still depends on scheduling.
  std::mt19937 random(20261219);
  for (int run = 0; run < 50; ++run) {
    SCOPED_TRACE(run);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child never leaves this loop, so it cannot run on into the checks or the clean-up that
    // belong to the parent.
    if (child == 0) {
      // Saves of growing stores, without end.
      TKnownModulesCache store;
      Fill(store);
      for (int n = 0;; ++n) {
        TModuleItem model;
        model.SetLanguageKind(kPascal);
        // Names carry the round, such as T3_0 to T3_199 for n = 3, so each save has different
        // content to write.
        for (int t = 0; t < 200; ++t) AddClass(&model, clClass, Format(u"T%d_%d", {n, t}), u"TObject");
        store.AddModule(dir_.FileU("a.pas"), model);
        static_cast<void>(store.SaveToFile(path));  // killed at some point of it
      }
    }
    // Waits between 200 and 20199 microseconds, to spread the kills from the child's start to
    // later saves.
    std::this_thread::sleep_for(std::chrono::microseconds(200 + random() % 20000));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    // Once this returns the child is gone, so nothing writes to the file while it is read below.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    TKnownModulesCache reread;
    Boxes boxes;
    EXPECT_TRUE(reread.LoadFromFile(path));
    EXPECT_TRUE(boxes.texts.empty());
    // True of the old and of the new file alike: a.pas and b.pas are written, and records.pas has
    // nothing to write. In both, a.pas has types, either the three from Fill or a round's 200.
    ASSERT_EQ(reread.CountOf(kPascal), 2);
    EXPECT_GT(reread.GetModule(kPascal, 0).Types().GetCount(), 0);
    // Clears what a killed save may have left beside the store, so the next run starts without it.
    RemoveAtomicWriteLeftovers(path);
  }
}

}  // namespace
}  // namespace qor
