// The add-in library loaded into the simulated IDE as the IDE loads it:
// what its start registers, that its unload leaves nothing of it in the
// host while edit windows stay open, the settings kept across an unload and
// a new load, and a damaged setting that keeps the registry file as it was.
#include <dlfcn.h>

#include <algorithm>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/stores/ObjectAccess.h"
#include "foundation/stores/ProductFolders.h"
#include "host/shell/IdeDriver.h"
#include "host/shell/LibraryLoader.h"
#include "host/shell/Shell.h"
#include "ide/settings/RavonOptions.h"
#include "platform/os/MainLoop.h"
#include "platform/os/Registry.h"
#include "platform/ui/controls/Forms.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

using host::TAddinLibrary;
using host::TEditWindow;
using host::THost;
using host::THostShell;

// Drives the add-in's shared library through load, use and unload, in two ways. The fixture's
// tests hold a simulated IDE in this process: they prepare the registry and open files first,
// because the start reads them, then load the library, unload it, and look at what is left in the
// host, the message view and the registry. The last tests run the qorhost program as a child
// process and judge its output and the profile it leaves. Registry content is shared through a
// cache, so it is flushed before the file or another process's writes are read.
const std::string kLibrary = QOR_ADDIN_PATH;
const std::string kQorhost = QOR_QORHOST_PATH;
constexpr const Char* kOptionsKey = u"\\Software\\Orvel Software\\Qor\\13.0\\Options";
constexpr const Char* kIgnoreKey = u"\\Software\\Embarcadero\\BDS\\19.0\\Ravurar Orirido";

// Searches the process's own memory map, where Linux lists the path of each mapped file. This
// shows whether the loader really let the library go: dlclose may succeed and still leave it
// mapped while something refers to it.
bool Mapped(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find(path) != std::string::npos) return true;
  }
  return false;
}

// One simulated IDE per test, with a home folder and a project folder of its own. Exceptions that
// reach the main loop are collected in errors_, so a test has to check that list to notice them.
class AddinLibraryTest : public ::testing::Test {
 protected:
  AddinLibraryTest() {
    loop_.SetExceptionHandler([this](const std::exception& e) { errors_.push_back(e.what()); });
    // The host and the shell are made in the body, after the members, so the home folder, the main
    // loop and the application already exist by then.
    host_ = THost::Create(dir_.PathU());
    shell_.emplace(host_);
  }
  ~AddinLibraryTest() override {
    // The host shuts down while its shell still exists. The registry cache and the options are
    // dropped last, before the members go, so that nothing cached from this home reaches the next
    // test. One test has already shut the host down itself, so a second call has to be harmless.
    host_->Shutdown();
    shell_.reset();
    FlushRegistryCache();
    FreeRavonOptions();
  }
  // The texts of the add-in's own message group, in the order they were reported; records of other
  // groups are skipped.
  std::vector<String> Messages() const {
    std::vector<String> texts;
    for (const auto& record : host_->Messages().Records()) {
      if (record.Group == u"Qor") texts.push_back(record.Text);
    }
    return texts;
  }
  // The registry file's raw content. The flush comes first so that the bytes compared are those of
  // the file and no pending write is missed.
  std::string RegistryBytes() const {
    FlushRegistryCache();
    return ReadBytes(ToUtf8(RegistryRootFile(TRootKey::CurrentUser)));
  }
  // The values of a key, "name=data" each.
  static std::vector<String> Values(const String& key) {
    FlushRegistryCache();
    TRegistry reg(TRootKey::CurrentUser, true);
    std::vector<String> lines;
    // A key that does not exist gives an empty list, the same as a key without values. Tests use
    // this to tell that nothing has been saved yet.
    if (!reg.OpenKeyReadOnly(key)) return lines;
    TStringList names;
    reg.GetValueNames(names);
    for (int i = 0; i < names.Count(); ++i) lines.push_back(names[i] + u"=" + reg.ReadString(names[i]));
    return lines;
  }

  // Declared first, so it is made before the other members and destroyed after them: they all live
  // inside the temporary home.
  HomeScope home_;
  TempDir dir_;
  ManualClock clock_;
  // Keeps the address of clock_, which therefore has to be declared above it.
  TMainLoop loop_{&clock_};
  TApplication application_;
  std::vector<std::string> errors_;
  std::shared_ptr<THost> host_;
  // Optional because it needs the host, and so that the destructor can end it ahead of the other
  // members.
  std::optional<THostShell> shell_;
};

TEST_F(AddinLibraryTest, TheStartRegistersTheWizardTheEntriesAndTheIgnoredClassAndTheUnloadLeavesNothing) {
  host::TIdeDriver ide(host_);
  WriteBytes(dir_.File("Open.pas"), "unit Open;\n");
  ASSERT_TRUE(ide.Open(u"Open.pas"));
  // Counted after the file is open, so that the edit window's own registrations belong to the
  // baseline and are not taken for the add-in's.
  const std::size_t before = host_->Registrations()->List().size();
  {
    TAddinLibrary addin(host_);
    ASSERT_TRUE(addin.Load(FromUtf8(kLibrary))) << ToUtf8(addin.Error());
    ASSERT_EQ(host_->Wizards().Count(), 1);
    EXPECT_EQ(host_->Wizards().Items()[0]->GetIDString(), u"Orvel Software.Qor Lumen");
    EXPECT_EQ(host_->Wizards().Items()[0]->GetName(), u"Qor Lumen");
    EXPECT_EQ(host_->Wizards().Items()[0]->GetState(), 0u);

    // The entries are checked by position: the splash screen's first with its 24 pixel bitmap,
    // then the about box's with 48.
    ASSERT_EQ(host_->Plugins().size(), 2u);
    const host::TPluginEntry& splash = host_->Plugins()[0];
    const host::TPluginEntry& about = host_->Plugins()[1];
    EXPECT_TRUE(splash.Splash);
    EXPECT_EQ(splash.Title, u"Qor Lumen");
    EXPECT_EQ(splash.BitmapWidth, 24);
    EXPECT_EQ(splash.SkuName, u"version 13.0.0 build 1");
    EXPECT_FALSE(about.Splash);
    EXPECT_EQ(about.Title, u"Qor Lumen");
    EXPECT_EQ(about.BitmapWidth, 48);
    EXPECT_EQ(about.SkuName, u"Qor Lumen for Delphi 10.2 Tokyo version 13.0.0 build 1");

    // The key starts out empty here, and the start writes one value that holds the whole list, its
    // own exception class last.
    EXPECT_EQ(Values(kIgnoreKey),
              std::vector<String>{u"Ignore Exception Classes=EFOpenError;EFilerError;EQoToolsException"});
    std::vector<String> sections;
    for (const auto& field : shell_->Desktop().Fields()) sections.push_back(field.Name);
    EXPECT_EQ(sections, (std::vector<String>{u"RavonForm", u"QorSourceIndexerForm", u"QoEventInfoForm",
                                             u"QorLiveDocumentationForm"}));

    addin.Unload();
    // The text after << is evaluated only when the check fails, and then the list has a first
    // element to describe.
    EXPECT_TRUE(addin.Leftovers().empty()) << ToUtf8(TAddinLibrary::Describe(addin.Leftovers()[0]));
    // Checked while the addin object is still alive, so it is Unload that must unmap the library,
    // not the destructor.
    EXPECT_FALSE(Mapped(kLibrary));
  }
  EXPECT_EQ(host_->Wizards().Count(), 0);
  EXPECT_TRUE(shell_->Desktop().Fields().empty());
  // Compares the number of registrations with the baseline, as the open window keeps its own.
  EXPECT_EQ(host_->Registrations()->List().size(), before);
  EXPECT_TRUE(errors_.empty()) << errors_[0];
  EXPECT_TRUE(application_.HandledExceptions().empty());
  // The edit window stays, and works without the library.
  ASSERT_TRUE(ide.Type(u"x"));
}

TEST_F(AddinLibraryTest, RegisterAsDesktopFalseKeepsTheWindowsOffTheDesktop) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
    reg.WriteString(u"RegisterAsDesktop", u"False");
  }
  TAddinLibrary addin(host_);
  ASSERT_TRUE(addin.Load(FromUtf8(kLibrary))) << ToUtf8(addin.Error());
  EXPECT_TRUE(shell_->Desktop().Fields().empty());
  addin.Unload();
  EXPECT_TRUE(addin.Leftovers().empty());
}

TEST_F(AddinLibraryTest, TheSettingsOutliveAnUnloadAndANewLoad) {
  // Every option of the test's own copy written, not the defaults.
  TRavonOptions& options = RavonOptions();
  // Values that differ from the defaults: a load that ignored the stored settings would write its
  // defaults back and be caught by the comparison below.
  options.SetGeneralSyncDelay(456);
  options.SetHiddenToolbars(SetOf({mtDocTools}));
  options.SetContainerColor(RGB(1, 2, 3));
  options.SetTBXThemeName(u"Office");
  options.SetModuleSubItems(SetOf({ckUses}));
  options.SetDetailsSortMode(moName);
  options.ScrollToDoc = false;
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
    options.SaveToRegistry(reg);
  }
  std::vector<String> written = Values(kOptionsKey);
  // One registry value for each property that TObjectAccess counts, so an option that is not saved
  // shows up here.
  ASSERT_EQ(written.size(), static_cast<std::size_t>(TObjectAccess(&options).Count()));
  // The IDE integration options are saved with them, at their defaults.
  for (const Char* value : {u"MainMenuCaption=Qo&r", u"RegisterAsDeskTop=True", u"ScrollViewsToCenter=False",
                            u"UnElideMode=aueCursor", u"UseMainMenu=True"}) {
    written.push_back(value);
  }
  // The integration values are appended at the end of the list, while the registry enumerates in
  // its own order, so both sides are sorted before they are compared.
  const auto sorted = [](std::vector<String> values) {
    std::sort(values.begin(), values.end());
    return values;
  };
  written = sorted(written);
  // The first round meets settings written by the test, the second those the first unload saved.
  // Both must end with the same values.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    TAddinLibrary addin(host_);
    ASSERT_TRUE(addin.Load(FromUtf8(kLibrary))) << ToUtf8(addin.Error());
    addin.Unload();
    EXPECT_TRUE(addin.Leftovers().empty());
    EXPECT_EQ(sorted(Values(kOptionsKey)), written);
    // The second start reads the files the first one wrote: the buffer the
    // main thread keeps for reading them must not keep the library mapped.
    EXPECT_FALSE(Mapped(kLibrary));
  }
  // The documentation key was written at the first unload.
  EXPECT_FALSE(Values(String(u"\\Software\\Orvel Software\\Qor\\13.0\\Documentation\\Profiles\\C#")).empty());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(AddinLibraryTest, ADamagedValueIsReportedOnceAndNothingIsSavedAtShutDown) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
    // A valid value beside the damaged one: it must also survive, as the whole file is compared at
    // the end.
    reg.WriteString(u"FontSize", u"12");
    reg.WriteString(u"EntityTrackInterval", u"often");
    // The debugger's list already names the add-in's class: the start
    // writes nothing of its own.
    ASSERT_TRUE(reg.OpenKey(kIgnoreKey, true));
    reg.WriteString(u"Ignore Exception Classes", u"EQoToolsException");
  }
  // The shared folder (where the start reads the C# sorting order) is
  // known already too.
  ASSERT_FALSE(SharedDataDir().empty());
  // Taken after all the preparing writes, so any difference later comes from the add-in.
  const std::string before = RegistryBytes();
  TAddinLibrary addin(host_);
  ASSERT_TRUE(addin.Load(FromUtf8(kLibrary))) << ToUtf8(addin.Error());
  addin.Unload();
  EXPECT_TRUE(addin.Leftovers().empty());
  const std::vector<String> messages = Messages();
  // Exactly one message, although the settings matter both at the start and at the unload.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(u"EntityTrackInterval"), String::npos) << ToUtf8(messages[0]);
  EXPECT_EQ(RegistryBytes(), before);
}

TEST_F(AddinLibraryTest, WhenTheIdeDropsTheWizardItselfTheTerminateRemovesNothingAndTheSettingsAreSaved) {
  TAddinLibrary addin(host_);
  ASSERT_TRUE(addin.Load(FromUtf8(kLibrary))) << ToUtf8(addin.Error());
  // Loading alone stores no options; they appear when the expert is freed.
  EXPECT_TRUE(Values(kOptionsKey).empty());
  // The IDE shuts down first: the wizard hears Destroyed and is released,
  // which frees the expert and saves the settings.
  host_->Shutdown();
  EXPECT_EQ(host_->Wizards().Count(), 0);
  EXPECT_FALSE(Values(kOptionsKey).empty());
  // The terminate procedure runs after the wizard is already gone and must cope with that.
  addin.Unload();
  EXPECT_TRUE(addin.Leftovers().empty());
  EXPECT_TRUE(errors_.empty()) << errors_[0];
  EXPECT_TRUE(application_.HandledExceptions().empty());
}

TEST_F(AddinLibraryTest, AFailedStartRegistersNothing) {
  // Without wizard services the entry answers false and leaves nothing.
  void* handle = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  // The entry is called directly, without TAddinLibrary, so that the test can pass null for the
  // services.
  auto entry = reinterpret_cast<TWizardInitProc>(dlsym(handle, kWizardEntryPoint));
  ASSERT_NE(entry, nullptr);
  TWizardTerminateProc terminate = nullptr;
  EXPECT_FALSE(entry(nullptr, nullptr, &terminate));
  // The terminate procedure is handed out even though the start failed, so a caller may call it
  // regardless. It is called twice to show that a repeated call does no harm.
  ASSERT_NE(terminate, nullptr);
  terminate();
  terminate();
  dlclose(handle);
  EXPECT_FALSE(Mapped(kLibrary));
  EXPECT_EQ(host_->Wizards().Count(), 0);
  EXPECT_TRUE(host_->Plugins().empty());
}

// A command of the add-in's category in the IDE's action list, as the
// main data module adds them.
TAction* AddQorAction(THostShell& shell, const Char* name, int& runs) {
  auto* action = new TAction(nullptr);
  action->SetName(name);
  action->SetCategory(u"Qor");
  // Holds a reference to the caller's counter. In these tests that is a local variable, while the
  // shell lives until the fixture is destroyed, so the action must not run after the test body
  // ends.
  action->OnExecute = [&runs](TObject*) { ++runs; };
  action->SetActionList(&shell.Actions());
  return action;
}

constexpr const Char* kKeyBindingsKey = u"\\Software\\Orvel Software\\Qor\\13.0\\KeyBindingsEx\\BDS 19";
// Ctrl is 0x4000 and Alt 0x8000 in a TShortCut: 16384 + 32768 + 77 for 'M' gives 49229, the number
// in the stored binding text.
constexpr TShortCut kCtrlAltM = 0x4000 + 0x8000 + 'M';

TEST_F(AddinLibraryTest, AShortcutRunsItsCommandOnceInTheCodeEditorAndNotOnTheDesignerPage) {
  int runs = 0;
  AddQorAction(*shell_, u"QorProbeAction", runs);
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKeyBindingsKey, true));
    // The binding is stored under the action's name, as the shortcut's number and its readable
    // text.
    reg.WriteString(u"QorProbeAction", u"#49229;Ctrl+Alt+M");
  }
  host::TIdeDriver ide(host_);
  WriteBytes(dir_.File("Unit1.pas"), "unit Unit1;\n");
  ASSERT_TRUE(ide.Open(u"Unit1.pas"));
  TEditWindow& window = shell_->EditWindow();
  // The key has to arrive in the code editor, so the focus is put there before the library is
  // loaded.
  window.FocusControl(window.Editor());
  TAddinLibrary addin(host_);
  ASSERT_TRUE(addin.Load(FromUtf8(kLibrary))) << ToUtf8(addin.Error());
  EXPECT_EQ(host_->Keyboard().Count(), 1);

  EXPECT_TRUE(host_->PressKey(kCtrlAltM));
  EXPECT_EQ(runs, 1);
  // On the designer page the same key is not handled: PressKey answers false, the counter stays at
  // 1 and the key is passed on. Back on the code page it works again, which brings the counter to
  // 2.
  window.ShowPage(THost::TPageKind::Designer);
  EXPECT_FALSE(host_->PressKey(kCtrlAltM));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(host_->KeysPassedOn(), std::vector<TShortCut>{kCtrlAltM});
  window.ShowPage(THost::TPageKind::Code);
  EXPECT_TRUE(host_->PressKey(kCtrlAltM));
  EXPECT_EQ(runs, 2);

  addin.Unload();
  EXPECT_TRUE(addin.Leftovers().empty()) << ToUtf8(TAddinLibrary::Describe(addin.Leftovers()[0]));
  EXPECT_EQ(host_->Keyboard().Count(), 0);
  EXPECT_TRUE(shell_->Desktop().FormClasses().empty());
  // Saved at the shut-down.
  FlushRegistryCache();
  TRegistry reg(TRootKey::CurrentUser, true);
  ASSERT_TRUE(reg.OpenKeyReadOnly(kKeyBindingsKey));
  EXPECT_EQ(reg.ReadString(u"QorProbeAction"), u"#49229;Ctrl+Alt+M");
  // Written by the add-in itself beside the binding, as the test stored neither this value nor the
  // next one.
  EXPECT_EQ(reg.ReadInteger(u"Enabled"), 1);
  EXPECT_EQ(reg.ReadString(u"DblClickAction"), u"SyncRavonExplorerAction");
  EXPECT_TRUE(errors_.empty()) << errors_[0];
  EXPECT_TRUE(application_.HandledExceptions().empty());
}

TEST_F(AddinLibraryTest, KeyBindingsThatCannotBeReadAreReportedInOrderAndNothingIsSaved) {
  int runs = 0;
  AddQorAction(*shell_, u"QorFirstAction", runs);
  AddQorAction(*shell_, u"QorSecondAction", runs);
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKeyBindingsKey, true));
    // Integers where the bindings are expected as text, which makes both values unreadable. They
    // differ so that each can be recognized afterwards.
    reg.WriteInteger(u"QorFirstAction", 1);
    reg.WriteInteger(u"QorSecondAction", 2);
  }
  TAddinLibrary addin(host_);
  ASSERT_TRUE(addin.Load(FromUtf8(kLibrary))) << ToUtf8(addin.Error());
  addin.Unload();
  EXPECT_TRUE(addin.Leftovers().empty());
  // The key as it was: the two values, nothing written beside them.
  FlushRegistryCache();
  TRegistry reg(TRootKey::CurrentUser, true);
  ASSERT_TRUE(reg.OpenKeyReadOnly(kKeyBindingsKey));
  TStringList names;
  reg.GetValueNames(names);
  // A save would have added values such as Enabled and DblClickAction, so a count of two shows
  // that none took place.
  EXPECT_EQ(names.Count(), 2);
  EXPECT_EQ(reg.ReadInteger(u"QorFirstAction"), 1);
  EXPECT_EQ(reg.ReadInteger(u"QorSecondAction"), 2);
  const std::vector<String> messages = Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find(u"QorFirstAction"), String::npos) << ToUtf8(messages[0]);
  EXPECT_NE(messages[1].find(u"QorSecondAction"), String::npos) << ToUtf8(messages[1]);
  // Goes over the records of all groups, so a message from anywhere else would fail here.
  for (const auto& record : host_->Messages().Records()) EXPECT_EQ(record.Prefix, u"Qor");
}

TEST(QorhostAddinTest, VersionPrintsTheAddinsNameAndVersionBlock) {
  HomeScope home;
  const ProgramResult result = RunProgramCaptured({kQorhost, "--version"});
  EXPECT_EQ(result.status, 0) << result.err;
  // Cuts out the first two lines: the inner find gives the first line break, at 9, the outer one
  // the second, at 32, and substr takes 33 characters. With fewer than two line breaks npos + 1
  // wraps to 0, and the empty result fails the comparison.
  EXPECT_EQ(result.out.substr(0, result.out.find('\n', result.out.find('\n') + 1) + 1),
            "Qor Lumen\nVersion 13.0.0 build 1\n");
  EXPECT_NE(result.out.find("FileDescription=Qor Lumen\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("CompanyName=Orvel Software\n"), std::string::npos) << result.out;
}

TEST(QorhostAddinTest, TheProjectsLibraryIsLoadedByDefault) {
  HomeScope home;
  TempDir scripts;
  WriteBytes(scripts.File("steps.txt"), "print menu\n");
  // The command line names a script but no library, so the program has to find the library by
  // itself.
  const ProgramResult result = RunProgramCaptured({kQorhost, scripts.File("steps.txt")});
  EXPECT_EQ(result.status, 0) << result.err;
  // The library's start ran: the debugger's ignored classes name its exception.
  FlushRegistryCache();
  // The child process wrote this key into the home folder it shares with the test.
  TRegistry reg(TRootKey::CurrentUser, true);
  ASSERT_TRUE(reg.OpenKeyReadOnly(kIgnoreKey));
  EXPECT_EQ(reg.ReadString(u"Ignore Exception Classes"), u"EFOpenError;EFilerError;EQoToolsException");
}

// Under the sanitizers a leak fails the run: the default settings of a
// paste are the library's static object, which its unload destroys, not a
// heap object a static pointer keeps.
TEST(QorhostAddinTest, AFailedPasteEntityLeavesNothingBehindWhenTheLibraryIsUnloaded) {
  HomeScope home;
  TempDir scripts;
  WriteBytes(scripts.File("Greeting.pas"),
             "unit Greeting;\ninterface\ntype\n  TGreeter = class\n    procedure Hello;\n  end;\nimplementation\n"
             "procedure TGreeter.Hello;\nbegin\nend;\nend.\n");
  WriteBytes(scripts.File("steps.txt"), "open Greeting.pas\ncaret 5 5\npress Ctrl+Alt+V\nprint shown\n");
  const ProgramResult result = RunProgramCaptured({kQorhost, scripts.File("steps.txt")});
  EXPECT_EQ(result.status, 0) << result.err;
  // A leak report goes to the error output, so it is looked for there as well as in the exit
  // status.
  EXPECT_EQ(result.err.find("LeakSanitizer"), std::string::npos) << result.err;
  EXPECT_NE(result.out.find("Cannot paste: copy buffer signature not found."), std::string::npos) << result.out;
}

}  // namespace
}  // namespace qor::test
