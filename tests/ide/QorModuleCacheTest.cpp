// The IDE's module cache over the simulated IDE: the default modules (at
// once or after the project delay, on the fake clock), the entries that
// follow files opened, buffers changed and closed, modules renamed and the
// active project, the options set by name, and the types of loaded
// packages behind the file cache's type queries.
#include "ide/trackers/QorModuleCache.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codemodel/cache/KnownModules.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "entityeditors/edits/TypeNames.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/Timers.h"
#include "foundation/stores/DebugOptions.h"
#include "foundation/stores/ObjectAccess.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "ide/settings/RavonOptions.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/ide/IdeHostFixture.h"

namespace qor::test {
namespace {

constexpr TSourceLanguageKind kPascal = TSourceLanguageKind::lanPascal;
constexpr TSourceLanguageKind kCSharp = TSourceLanguageKind::lanCSharp;
// Given to the packages meant to pass the module check. The 0x10u of plain.bpl shares no bit with
// it, so that one is passed over.
constexpr std::uint32_t kLibraryFlags = 0xC0000000u;

// The "type" keyword is written only when there are declarations to follow it. The types text
// brings its own line breaks: UnitText("a", "  TA = class end;\n") puts "type" and the class
// between "interface" and "implementation".
std::string UnitText(const std::string& name, const std::string& types = "") {
  return "unit " + name + ";\ninterface\n" + (types.empty() ? "" : "type\n" + types) + "implementation\nend.\n";
}

// The cache is built by the first call of Cache(), not by the fixture, so a test chooses whether
// files are open before it exists, and are found by its constructor, or are opened later and
// arrive as notifications. The options, timers, parser and known modules are shared by the whole
// process, so they are set up and put back around each test.
class QorModuleCacheTest : public IdeHostFixture {
 protected:
  QorModuleCacheTest() {
    // Copied before the thread option is changed, so that the destructor can hand the next test
    // the options as they were.
    debugOptions_.Assign(DebugOptions());
    DebugOptions().SetCreateThread(false);
    StartPascalParsing();
    InitializeTimers();
    KnownModulesCache().Clear();
  }
  ~QorModuleCacheTest() override {
    // The cache goes first, while the timers and the Pascal parser it was built on are still
    // running. As a plain member it would be destroyed only after this body.
    cache_.reset();
    KnownModulesCache().Clear();
    FinalizeTimers();
    StopPascalParsing();
    DebugOptions().Assign(debugOptions_);
  }

  TQorModuleCache& Cache() {
    // Also builds a new cache after cache_.reset(), which the tests with several cases use to
    // start each one afresh.
    if (!cache_) cache_ = std::make_unique<TQorModuleCache>();
    return *cache_;
  }
  void Elapse(int ms) {
    // Advances in steps of 10 ms and handles messages after each, so that 2990 ms takes 299 steps
    // and a timer due on the way gets its turn.
    for (int t = 0; t < ms; t += 10) {
      clock_.Advance(10);
      loop_.ProcessMessages();
    }
  }
  // The cache's file names (without folder), in list order.
  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    // Held for the whole loop, so that the count and the items read by index belong to the same
    // state of the list.
    TModuleCacheLock guard(Cache());
    for (int i = 0; i < Cache().Count(); ++i)
      names.push_back(ToUtf8(ExtractFileName(Cache().GetList().Get(i)->GetFileName())));
    return names;
  }
  // Null when the cache has no entry under that name. The short name is resolved to the full path
  // first, as entries are looked up by it.
  std::shared_ptr<TModuleInfo> Entry(const std::string& name) { return Cache().FindByName(Path(name)); }
  String Path(const std::string& name) { return host_->Files().Resolve(FromUtf8(name)); }
  // Brings every entry up to date.
  void ParseAll() {
    // The returned model is ignored; asking for it is what gets a changed entry parsed.
    for (int i = 0; i < Cache().Count(); ++i) Cache().GetModel(Cache().GetModule(i).get());
  }
  void Type(const std::shared_ptr<host::THostEditBuffer>& buffer, const std::string& text) {
    ASSERT_TRUE(buffer->Change(buffer->Text() + text));
  }

  TDebugOptions debugOptions_;
  std::unique_ptr<TQorModuleCache> cache_;
};

// ---- default modules ----------------------------------------------------------------------------

TEST_F(QorModuleCacheTest, AddsTheOpenEditorsFilesAtConstructionInTheIdesOrder) {
  // Opened before the cache exists, and b before a, so the expected list shows the order of
  // opening and not an alphabetical one. The text file is left out.
  Open("b.pas", UnitText("b"));
  Open("a.pas", UnitText("a"));
  Open("notes.txt", "text");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"b.pas", "a.pas"}));
  EXPECT_TRUE(Cache().LoadEditorFiles());
  EXPECT_FALSE(Cache().LoadProjectFiles());
  EXPECT_EQ(Cache().ProjectOpenDelay(), 0);
  EXPECT_TRUE(Cache().UsePackageInfo());
}

TEST_F(QorModuleCacheTest, AProjectDelayAddsTheDefaultModulesThatLongAfterTheyAreAskedFor) {
  struct Case {
    // In milliseconds. With 0 the modules are added inside ClearModules; with 3000 the list stays
    // empty until the timer fires.
    int delay;
    int before;  // entries right after ClearModules
  };
  for (const Case c : {Case{0, 1}, Case{3000, 0}}) {
    SCOPED_TRACE(c.delay);
    // Each case gets a new cache, so neither the delay nor the entries of the previous one carry
    // over.
    cache_.reset();
    Open("a.pas", UnitText("a"));
    Cache().SetProjectOpenDelay(c.delay);
    // Empties the list and asks for the default modules again. The cache was built with a.pas
    // open, so without this call its entry would already be there and the delay would not show.
    Cache().ClearModules();
    EXPECT_EQ(Cache().Count(), c.before);
    // Ten milliseconds short of the longer delay: the first case still has its one entry, the
    // second still none.
    Elapse(2990);
    EXPECT_EQ(Cache().Count(), c.before);
    Elapse(200);  // the timer pool ticks every 100 ms
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.pas"});
  }
}

TEST_F(QorModuleCacheTest, TheMainOptionsSetTheFourPropertiesByName) {
  // The cache has to exist before the options are set, because the setters below pass their values
  // on to it.
  Cache();
  TRavonOptions options;
  options.SetLoadEditorFiles(false);
  options.SetLoadProjectFiles(true);
  options.SetProjectOpenDelay(3000);
  options.SetUsePackageInfo(false);
  EXPECT_FALSE(Cache().LoadEditorFiles());
  EXPECT_TRUE(Cache().LoadProjectFiles());
  EXPECT_EQ(Cache().ProjectOpenDelay(), 3000);
  // The timer exists only while there is a delay: 3000 creates it, and setting 0 further down
  // removes it.
  ASSERT_NE(Cache().ProjectOpenTimer(), nullptr);
  EXPECT_FALSE(Cache().UsePackageInfo());
  // And read them back from it.
  Cache().SetLoadEditorFiles(true);
  // The options object was not told of the change made on the cache, so a true answer can only
  // come from reading the cache's property.
  EXPECT_TRUE(options.LoadEditorFiles());
  // The value is passed as text and converted to the property's integer type.
  ASSERT_TRUE(SetPublishedProp(&Cache(), u"ProjectOpenDelay", u"0"));
  EXPECT_EQ(Cache().ProjectOpenTimer(), nullptr);
  EXPECT_EQ(options.ProjectOpenDelay(), 0);
}

TEST_F(QorModuleCacheTest, TheProjectFilesComeWithTheActiveProjectWhenAskedFor) {
  Write("Proj.dpr", "program Proj;\nuses u1;\nbegin\nend.\n");
  Write("Proj.dproj", "<Project/>");
  Write("u1.pas", UnitText("u1"));
  Write("u2.pas", UnitText("u2"));
  // With editor files off, opening the project adds no entry, so those that appear later come from
  // the project alone.
  Cache().SetLoadEditorFiles(false);
  const auto project = host_->OpenProject(u"Proj.dproj", true);
  ASSERT_TRUE(project);
  project->AddFile(Path("u1.pas"));
  project->AddFile(Path("readme.txt"));
  project->AddFile(Path("u2.pas"));
  EXPECT_EQ(Cache().Count(), 0);  // the editors' files are not loaded

  bool cancel = false;
  // The change of active project is reported by hand, first with project files off and then with
  // them on, so that the option is the only difference between the two.
  host_->FileNotification(ofnActiveProjectChanged, project->GetFileName(), cancel);
  EXPECT_EQ(Cache().Count(), 0);  // not without LoadProjectFiles
  Cache().SetLoadProjectFiles(true);
  host_->FileNotification(ofnActiveProjectChanged, project->GetFileName(), cancel);
  // The project's source comes first, as Proj.dpr and not as the Proj.dproj that was reported,
  // followed by the files in the order they were added. readme.txt is not a source file and gets
  // no entry.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"Proj.dpr", "u1.pas", "u2.pas"}));
}

// ---- notifications ------------------------------------------------------------------------------

TEST_F(QorModuleCacheTest, AFileOpenedInTheIdeGetsAnEntryUnlessEditorFilesAreOff) {
  // Built before anything is open, so the entry for a.pas can only come from the notification.
  Cache();
  Open("a.pas", UnitText("a"));
  EXPECT_EQ(Entries(), std::vector<std::string>{"a.pas"});
  // Turning the option off concerns later files only; the entry already made for a.pas stays.
  Cache().SetLoadEditorFiles(false);
  Open("b.pas", UnitText("b"));
  EXPECT_EQ(Entries(), std::vector<std::string>{"a.pas"});
}

TEST_F(QorModuleCacheTest, AModifiedBufferInvalidatesItsEntryAndMovesItToTheFront) {
  Open("a.pas", UnitText("a"));
  const auto b = Open("b.pas", UnitText("b"));
  // Both entries must be up to date first, or the state checked at the end would not show which of
  // them the edit touched.
  ParseAll();
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a.pas", "b.pas"}));
  // A single line break is enough: any change of the buffer marks the entry as changed, without
  // comparing what it means for the code.
  Type(b, "\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"b.pas", "a.pas"}));
  EXPECT_EQ(Entry("b.pas")->State(), msChanged);
  EXPECT_EQ(Entry("a.pas")->State(), msUpToDate);
}

TEST_F(QorModuleCacheTest, TheBuffersTextAndDateAreTheEntrysSourceAndWritesGoToTheBuffer) {
  const auto a = Open("a.pas", UnitText("a"));
  // The added comment is never saved, so finding it in the source below shows that the text came
  // from the buffer.
  Type(a, "{ typed }");
  const auto info = Entry("a.pas");
  String text;
  ASSERT_TRUE(Cache().GetEditorSource(*info, text));
  EXPECT_EQ(ToUtf8(text), UnitText("a") + "{ typed }");
  // The entry's age is the date the buffer reports, and GetBufferAge gives the same value.
  EXPECT_EQ(info->FileAge(), a->GetInitialDate());
  long long age = 0;
  EXPECT_TRUE(Cache().GetBufferAge(*info, age));
  EXPECT_EQ(age, a->GetInitialDate());
  EXPECT_TRUE(Cache().IsOpenInIDE(Path("a.pas")));
  EXPECT_FALSE(Cache().IsOpenInIDE(Path("b.pas")));

  // Replaces the whole text of the buffer; the typed comment is gone afterwards.
  ASSERT_TRUE(Cache().WriteEditorSource(*info, FromUtf8(UnitText("a", "  TA = class end;\n"))));
  EXPECT_EQ(a->Text(), UnitText("a", "  TA = class end;\n"));
  // Not open: nothing.
  TQorModuleInfo other(Path("b.pas"));
  EXPECT_FALSE(Cache().GetEditorSource(other, text));
  EXPECT_FALSE(Cache().WriteEditorSource(other, u"x"));
}

TEST_F(QorModuleCacheTest, ClosingAModifiedBufferWithoutSavingMakesItsEntryStale) {
  struct Case {
    bool modify;
    TModuleState after;
  };
  for (const Case c : {Case{true, msStale}, Case{false, msUpToDate}}) {
    SCOPED_TRACE(c.modify);
    cache_.reset();
    const auto a = Open("a.pas", UnitText("a"));
    if (c.modify) Type(a, "\n");
    // Parsed after the edit, so in the first case the entry is up to date with text that exists
    // only in the buffer.
    ParseAll();
    ASSERT_EQ(Entry("a.pas")->State(), msUpToDate);
    // Answers the question about saving with No, so the edit is thrown away when the module
    // closes.
    host_->SetPromptHandler([](const String&) { return host::TPromptAnswer::No; });
    ASSERT_TRUE(host_->CloseModule(a->Module(), false));
    // After a discarded edit the model describes text that no longer exists, so the entry must be
    // read again. Without an edit the model still matches the file and stays valid.
    EXPECT_EQ(Entry("a.pas")->State(), c.after);
  }
}

TEST_F(QorModuleCacheTest, ARenamedModuleKeepsItsEntryUnderTheNewName) {
  const auto a = Open("a.pas", UnitText("a"));
  // Noted before the rename. The same id afterwards proves that the entry was renamed in place,
  // not removed and added again with its model lost.
  const int id = Entry("a.pas")->Id();
  ASSERT_TRUE(host_->RenameModule(a->Module(), Path("c.pas")));
  EXPECT_EQ(Entries(), std::vector<std::string>{"c.pas"});
  EXPECT_EQ(Entry("c.pas")->Id(), id);
  EXPECT_EQ(Entry("a.pas"), nullptr);
}

TEST_F(QorModuleCacheTest, RenamingOntoANameWithAnEntryDropsTheOlderEntry) {
  const auto a = Open("a.pas", UnitText("a"));
  const String b = Write("b.pas", UnitText("b"));
  // Comes from the file on disk, not from an editor. The pointer is kept so that the entry's state
  // can still be read once the cache has dropped it.
  const auto older = Cache().FindOrAddModule(b);
  ASSERT_TRUE(older);
  ASSERT_TRUE(DeleteFile(b));  // gone from the disk, still in the cache
  const int id = Entry("a.pas")->Id();
  ASSERT_TRUE(host_->RenameModule(a->Module(), b));
  EXPECT_EQ(Entries(), std::vector<std::string>{"b.pas"});
  // The open module's entry wins the name. The one that held it before is marked msDeleted, which
  // tells anyone still holding it that it is no longer in use.
  EXPECT_EQ(Entry("b.pas")->Id(), id);
  EXPECT_EQ(older->State(), msDeleted);
}

TEST_F(QorModuleCacheTest, ABdsprojRenameRenamesTheProjectSourcesEntry) {
  Write("Proj.dpr", "program Proj;\nbegin\nend.\n");
  Write("Proj.bdsproj", "<BorlandProject/>");
  const auto project = host_->OpenProject(u"Proj.bdsproj", true);
  ASSERT_TRUE(project);
  EXPECT_EQ(Entries(), std::vector<std::string>{"Proj.dpr"});
  const int id = Entry("Proj.dpr")->Id();
  // The IDE reports the project file's new name.
  bool renamed = false;
  // The new name is given straight to the watcher of this project, found by comparing module
  // pointers, so no real rename takes place in the IDE.
  for (const auto& notifier : Cache().Notifications()->ModuleNotifiers()) {
    if (notifier->GetModule() == std::static_pointer_cast<IOTAModule>(project)) {
      notifier->ModuleRenamed(Path("New.bdsproj"));
      renamed = true;
    }
  }
  // Makes sure the loop met the project's watcher; otherwise the checks below would fail without
  // saying why.
  ASSERT_TRUE(renamed);
  EXPECT_EQ(Entries(), std::vector<std::string>{"New.dpr"});
  EXPECT_EQ(Entry("New.dpr")->Id(), id);
}

TEST_F(QorModuleCacheTest, ARenameReportedUnderAnotherExtensionTakesTheModulesOwn) {
  const auto a = Open("a.pas", UnitText("a"));
  // The report speaks of the form, a.dfm to c.dfm, while the module's own file is a.pas. Both
  // names take ".pas", so the entry for a.pas is found and becomes c.pas.
  Cache().ModuleRenamed(a->Module().get(), Path("a.dfm"), Path("c.dfm"));
  EXPECT_EQ(Entries(), std::vector<std::string>{"c.pas"});
  // A ".bdsproj" name is read as the ".dpr" of the project, whatever module
  // reports it.
  Write("Proj.dpr", "program Proj;\nbegin\nend.\n");
  ASSERT_TRUE(Cache().FindOrAddModule(Path("Proj.dpr")));
  // Works with a null module as well, because the extension alone decides here. The upper-case
  // ".BDSPROJ" shows that case is ignored.
  Cache().ModuleRenamed(nullptr, Path("Proj.bdsproj"), Path("New.BDSPROJ"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"c.pas", "New.dpr"}));
}

TEST_F(QorModuleCacheTest, ShutdownStopsListening) {
  // The cache object stays usable after this and can be asked for its count; it just no longer
  // hears of opened files.
  Cache().Shutdown();
  Open("a.pas", UnitText("a"));
  EXPECT_EQ(Cache().Count(), 0);
}

// ---- package types -------------------------------------------------------------------------------

class QorModuleCachePackagesTest : public QorModuleCacheTest {
 protected:
  QorModuleCachePackagesTest() {
    // Registered components decide which packages are taken: std.bpl qualifies through TButton.
    // TLabel is registered too, so plain.bpl and after.bpl would qualify by content and are left
    // out for other reasons.
    host_->InstalledPackages() = {{u"dclstd", {u"TButton", u"TLabel"}}};
    // The order matters. The pass runs from the top and ends after rtl250.bpl, so after.bpl is
    // never reached, and tests below reach into the list by position: [2] is std.bpl and [3] is
    // rtl250.bpl.
    host_->LoadedPackages() = {
        // In the IDE's own folder: never taken.
        {host_->ExecutableFolder() + u"vcl250.bpl", kLibraryFlags, {{tkClass, u"TButton", u"IdeUnit"}}},
        // Not a package or library module.
        {u"/pkg/plain.bpl", 0x10u, {{tkClass, u"TLabel", u"Plain"}}},
        // Registers a component.
        {u"/pkg/std.bpl",
         kLibraryFlags,
         {{tkClass, u"TButton", u"StdCtrls"},
          {tkInterface, u"IButtonLike", u"StdCtrls"},
          {tkRecord, u"TPointRec", u"StdCtrls"},
          {tkClass, u"TButton", u"StdCtrls"},
          {tkClass, u"TBadUnit", u"Bad Unit"}}},
        // The versioned base package: taken, and the pass ends.
        {u"/pkg/rtl250.bpl", kLibraryFlags, {{tkClass, u"TObjectList", u"System.Contnrs"}}},
        {u"/pkg/after.bpl", kLibraryFlags, {{tkClass, u"TLabel", u"After"}}},
    };
  }
  // Keeps the order of the list, so comparisons also check where the package types come in.
  static std::vector<std::string> Names(const TStrings& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i) names.push_back(ToUtf8(list.Get(i)));
    return names;
  }
};

TEST_F(QorModuleCachePackagesTest, CollectsTheClassesAndInterfacesOfTheTakenPackages) {
  TLoadedPackagesTypeInfo info;
  std::vector<std::string> types;
  for (int i = 0; i < info.Count(); ++i)
    types.push_back(ToUtf8(info.GetItem(i).Name + u"@" + info.GetItem(i).UnitName + u"@" +
                           ExtractFileName(info.GetItem(i).PackageName)));
  // TButton is listed once though its package names it twice, and the record is left out. TBadUnit
  // is kept in spite of its impossible unit name; that is noticed only when the unit is asked for.
  EXPECT_EQ(types, (std::vector<std::string>{"TButton@StdCtrls@std.bpl", "IButtonLike@StdCtrls@std.bpl",
                                             "TBadUnit@Bad Unit@std.bpl", "TObjectList@System.Contnrs@rtl250.bpl"}));
  int index = -1;
  // Letter case is ignored, and the index counts from 0, so 3 is the fourth type collected.
  EXPECT_TRUE(info.IndexOfType(u"tobjectlist", index));
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(info.IndexOfType(u"TLabel", index));
}

TEST_F(QorModuleCachePackagesTest, TypeKindsMapToEntityKinds) {
  struct Case {
    TTypeKind kind;
    TCodeItemKind entity;
  };
  // Records have an entity kind here although the package list leaves them out. Kinds without a
  // counterpart give ckNone.
  for (const Case c : {Case{tkEnumeration, ckEnum}, Case{tkClass, ckClass}, Case{tkRecord, ckRecord},
                       Case{tkInterface, ckInterface}, Case{tkInteger, ckNone}, Case{tkDynArray, ckNone}}) {
    EXPECT_EQ(TypeKindToEntityKind(TrvTypeInfo(c.kind, u"T", u"p", u"u")), c.entity) << c.kind;
  }
}

TEST_F(QorModuleCachePackagesTest, TopLevelNamesOfPascalIncludeThePackageTypesOfTheKinds) {
  Open("a.pas", UnitText("a", "  TMine = class end;\n"));
  ParseAll();
  TStringList pascal;
  Cache().GetTopLevelNames(pascal, TCodeItems{ckClass}, kPascal);
  // Names from parsed sources come first, then those of the packages in the order they were
  // collected.
  EXPECT_EQ(Names(pascal), (std::vector<std::string>{"TMine", "TButton", "TBadUnit", "TObjectList"}));
  TStringList interfaces;
  Cache().GetTopLevelNames(interfaces, TCodeItems{ckInterface}, kPascal);
  EXPECT_EQ(Names(interfaces), std::vector<std::string>{"IButtonLike"});
  TStringList csharp;
  // Both kinds are asked for and still nothing comes back: package types are offered for Pascal
  // only.
  Cache().GetTopLevelNames(csharp, TCodeItems{ckClass, ckInterface}, kCSharp);
  EXPECT_TRUE(Names(csharp).empty());

  Cache().SetUsePackageInfo(false);
  TStringList off;
  Cache().GetTopLevelNames(off, TCodeItems{ckClass}, kPascal);
  EXPECT_EQ(Names(off), std::vector<std::string>{"TMine"});
}

TEST_F(QorModuleCachePackagesTest, FindDeclaringModuleFallsBackOnThePackagesUnitName) {
  Open("a.pas", UnitText("a", "  TMine = class end;\n"));
  ParseAll();
  String module;
  // Answered from the parsed source, so the packages are not needed. With true for the name-only
  // argument the result is the bare unit name.
  ASSERT_TRUE(Cache().FindDeclaringModule(kPascal, u"TMine", true, module, TCodeItems{ckClass}));
  EXPECT_EQ(ToUtf8(module), "a");
  ASSERT_TRUE(Cache().FindDeclaringModule(kPascal, u"tbutton", true, module, TCodeItems{ckClass}));
  EXPECT_EQ(ToUtf8(module), "StdCtrls");
  // The type exists, but as a class and not as an interface. The failed search also clears the
  // module name, which still held "StdCtrls" from the call before.
  EXPECT_FALSE(Cache().FindDeclaringModule(kPascal, u"TButton", true, module, TCodeItems{ckInterface}));
  EXPECT_TRUE(module.empty());
  EXPECT_FALSE(Cache().FindDeclaringModule(kCSharp, u"TButton", true, module, TCodeItems{ckClass}));

  // Caught by hand because the text of the message is compared as well, not just the type of the
  // exception.
  try {
    (void)Cache().FindDeclaringModule(kPascal, u"TBadUnit", true, module, TCodeItems{ckClass});
    ADD_FAILURE() << "no error";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(ToUtf8(e.Message()), "Trapped illegal module name Bad Unit in package module for type TBadUnit");
  }
}

TEST_F(QorModuleCachePackagesTest, AUnitOfAnIdePackageIsPassedOverForAnEarlierType) {
  // Added before the first question, which is when the types are collected. It has another unit
  // than the TButton already there, so both are kept.
  host_->LoadedPackages()[2].Types.push_back({tkClass, u"TButton", u"Vcl.StdCtrls"});
  TStringList packageModules;
  packageModules.Add(u"Vcl.StdCtrls");
  // Marks the later TButton's unit as belonging to an IDE package. The search passes over it and
  // goes on to the earlier one in StdCtrls; once that unit is marked too, nothing is left and the
  // answer is false.
  KnownModulesCache().SetPackageModules(packageModules);
  String module;
  ASSERT_TRUE(Cache().FindDeclaringModule(kPascal, u"TButton", true, module, TCodeItems{ckClass}));
  EXPECT_EQ(ToUtf8(module), "StdCtrls");
  packageModules.Add(u"StdCtrls");
  KnownModulesCache().SetPackageModules(packageModules);
  EXPECT_FALSE(Cache().FindDeclaringModule(kPascal, u"TButton", true, module, TCodeItems{ckClass}));
}

TEST_F(QorModuleCachePackagesTest, FindTypesAsksThePackagesOnlyWhenNothingWasFound) {
  Open("a.pas", UnitText("a", "  TButton = class end;\n"));
  ParseAll();
  TTypeLocationList locations;
  TFindTypesOptions options;
  options.Locations = &locations;
  options.NameOnly = true;
  Cache().FindTypes(kPascal, u"TButton", options);
  // The packages have a TButton as well, but the one found in a.pas is enough and theirs is not
  // added.
  ASSERT_EQ(locations.GetCount(), 1);
  EXPECT_EQ(locations.GetItem(0)->Location, Path("a.pas"));

  // A new list for each question, since the options only point to it. The list has to live until
  // the call returns.
  TTypeLocationList fromPackage;
  options.Locations = &fromPackage;
  Cache().FindTypes(kPascal, u"TObjectList", options);
  ASSERT_EQ(fromPackage.GetCount(), 1);
  EXPECT_EQ(ToUtf8(fromPackage.GetItem(0)->Location), "System.Contnrs");
  EXPECT_EQ(fromPackage.GetItem(0)->Kind, ckClass);
  EXPECT_TRUE(fromPackage.GetItem(0)->Resolved);

  TTypeLocationList bad;
  options.Locations = &bad;
  EXPECT_THROW(Cache().FindTypes(kPascal, u"TBadUnit", options), EQoToolsException);
  TTypeLocationList csharp;
  options.Locations = &csharp;
  Cache().FindTypes(kCSharp, u"TObjectList", options);
  EXPECT_EQ(csharp.GetCount(), 0);
}

TEST_F(QorModuleCachePackagesTest, WithoutNameOnlyTheUnitsSourceIsFoundOnTheLibraryPaths) {
  std::filesystem::create_directories(dir_.File("lib"));
  std::filesystem::create_directories(dir_.File("src"));
  const String lib = IncludeTrailingPathDelimiter(FromUtf8(dir_.File("lib")));
  Write("lib/System.Contnrs.pas", UnitText("System.Contnrs"));
  Write("src/StdCtrls.pas", UnitText("StdCtrls"));
  // The path list contains an empty item and the same folder twice. Both are dropped, which leaves
  // lib and src: 2 folders.
  const TIDELibPathResolver resolver(lib + u";;" + lib, FromUtf8(dir_.File("src")), u"Win32");
  EXPECT_EQ(resolver.Dirs().Count(), 2);
  host_->LoadedPackages()[3].Types.push_back({tkClass, u"TButton", u"Missing"});  // no source: passed over

  TLoadedPackagesTypeInfo info;
  TCodeItemKind kind = ckNone;
  String module;
  // With false for name-only the answer is the full path of the unit's source, found through the
  // resolver, and no longer the unit name.
  ASSERT_TRUE(info.FindDeclaringModule(u"TObjectList", TCodeItems{ckClass}, false, kind, module, &resolver));
  EXPECT_EQ(module, lib + u"System.Contnrs.pas");
  ASSERT_TRUE(info.FindDeclaringModule(u"TButton", TCodeItems{ckClass}, false, kind, module, &resolver));
  EXPECT_EQ(ExtractFileName(module), u"StdCtrls.pas");
  EXPECT_EQ(kind, ckClass);
  ASSERT_TRUE(info.FindDeclaringModule(u"IButtonLike", TCodeItems{ckInterface}, false, kind, module, &resolver));
  EXPECT_EQ(kind, ckInterface);
  // "Bad Unit.pas" is nowhere.
  EXPECT_FALSE(info.FindDeclaringModule(u"TBadUnit", TCodeItems{ckClass}, false, kind, module, &resolver));
  EXPECT_TRUE(module.empty());
}

TEST_F(QorModuleCachePackagesTest, AnInstalledPackageDropsTheTypesAndTheNextQuestionCollectsAgain) {
  InitTypeNameStores();
  TTypeNames& names = TypeNamesStore()->GetTypeNames(kPascal);
  String module;
  ASSERT_TRUE(Cache().FindDeclaringModule(kPascal, u"TObjectList", true, module, TCodeItems{ckClass}));
  EXPECT_TRUE(Cache().HasPackageInfo());
  // Cleared so that the flag, when seen set again below, can only come from the notification.
  names.SetStale(false);

  host_->LoadedPackages().pop_back();
  // Changing the host's list alone tells the cache nothing; the notification below makes it drop
  // the collected types. The next question collects them again, now without TObjectList.
  host_->LoadedPackages().pop_back();  // rtl250.bpl is gone
  bool cancel = false;
  host_->FileNotification(ofnPackageUninstalled, u"/pkg/rtl250.bpl", cancel);
  EXPECT_FALSE(Cache().HasPackageInfo());
  EXPECT_TRUE(names.Stale());
  EXPECT_FALSE(Cache().FindDeclaringModule(kPascal, u"TObjectList", true, module, TCodeItems{ckClass}));

  // Switching the package types on or off rebuilds the names too.
  names.SetStale(false);
  // The flag was cleared once more just before, so this switch alone must set it.
  Cache().SetUsePackageInfo(false);
  EXPECT_TRUE(names.Stale());
  DoneTypeNameStores();
}

}  // namespace
}  // namespace qor::test
