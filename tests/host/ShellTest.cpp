// The IDE's shell as the add-in meets it: the native services (action list,
// images, main menu, edit windows), menu items run by path, the editor's
// focus for key bindings, and an add-in library that puts things into the
// shell and is unloaded while the edit window stays open.
#include "host/shell/Shell.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "host/shell/IdeDriver.h"
#include "host/shell/LibraryLoader.h"
#include "platform/ota/OtaDesktop.h"
#include "platform/ota/OtaNative.h"
#include "platform/rtl/streams/Resources.h"
#include "platform/rtl/system/Files.h"
#include "platform/ui/controls/EventFilter.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/StdCtrls.h"
#include "tests/host/HostFixture.h"
#include "tests/support/TestSupport.h"

namespace qor::host::test {
namespace {

// Builds a host with its shell over a fresh folder and checks what an add-in can reach there:
// services, menus, actions, focus and keys. The later tests load a real add-in library into the
// process, once in a mode that cleans up after itself and once in one that does not, and look at
// the shell before, during and after. They compare snapshots from ShellContents, the messages the
// add-in wrote and the leftovers the loader reports. The environment variable QOR_TEST_ADDIN_MODE
// selects the behaviour and is set before Load.
class ShellTest : public ::testing::Test {
 protected:
  ShellTest() {
    qor::test::WriteBytes(dir_.File("a.pas"), "unit a;\ninterface\nimplementation\nend.\n");
    // The application records what it handles; nothing is shown.
    application_.OnException = [](TObject*, const std::exception&) {};
    host_ = THost::Create(dir_.PathU());
    shell_ = std::make_unique<THostShell>(host_);
  }
  ~ShellTest() override {
    // The host shuts down while the shell still exists. Some tests have reset the shell already,
    // and a second reset does nothing.
    host_->Shutdown();
    shell_.reset();
  }
  // The qualified name is needed: inside the class, the plain one would find this member and not
  // the free function.
  std::vector<String> AddinMessages() const { return test::AddinMessages(*host_); }
  // One round of a test over variants of the test add-in: nothing heard or
  // handled yet.
  void StartRound() {
    host_->Messages().ClearAll();
    application_.ClearHandledExceptions();
  }
  static std::vector<String> LeftoverTexts(const TAddinLibrary& addin) {
    std::vector<String> texts;
    for (const TLeftover& leftover : addin.Leftovers()) texts.push_back(TAddinLibrary::Describe(leftover));
    return texts;
  }
  // What an add-in could have put into the shell.
  std::vector<String> ShellContents() const {
    std::vector<String> contents;
    for (int i = 0; i < shell_->Actions().ActionCount(); ++i) {
      const TCustomAction* action = shell_->Actions().Actions(i);
      // The mark makes a snapshot differ when an action gains or loses a handler although its name
      // stays the same.
      contents.push_back(u"action " + action->Name() + (action->OnExecute ? u" handled" : u""));
    }
    for (const String& path : shell_->MainMenu().ItemPaths()) contents.push_back(u"menu " + path);
    for (const String& path : shell_->EditWindow().EditorLocalMenu()->ItemPaths()) contents.push_back(u"popup " + path);
    TEditWindow& window = shell_->EditWindow();
    // A panel that the edit window owns and the code panel shows is listed twice, once as a
    // component and once as a control, so both ties have to be undone.
    for (int i = 0; i < window.ComponentCount(); ++i) contents.push_back(u"component " + window.Components(i)->Name());
    for (int i = 0; i < window.CodePanel()->ControlCount(); ++i) {
      contents.push_back(u"code panel " + window.CodePanel()->Controls(i)->Name());
    }
    const TComboBox& search = *window.SearchTextBox();
    // The IDE itself leaves these events empty in the tests, so a handler here counts as one put
    // in from outside.
    if (search.OnDropDown || search.OnEnter) contents.push_back(u"search box hooked");
    for (const auto& field : shell_->Desktop().Fields()) contents.push_back(u"desktop field " + field.Name);
    return contents;
  }

  qor::test::HomeScope home_;
  qor::test::TempDir dir_;
  ManualClock clock_;
  TMainLoop loop_{&clock_};
  TApplication application_;
  std::shared_ptr<THost> host_;
  std::unique_ptr<THostShell> shell_;
  const std::string library_ = QOR_TEST_ADDIN_PATH;
};

TEST_F(ShellTest, TheNativeServicesHandOutTheShellsOwnObjectsWhileTheShellLives) {
  auto native = QueryService<INTAServices>(host_->Services());
  ASSERT_TRUE(native);
  EXPECT_EQ(native->GetActionList(), &shell_->Actions());
  EXPECT_EQ(native->GetImageList(), &shell_->Images());
  EXPECT_EQ(native->GetMainMenu(), &shell_->MainMenu());
  ASSERT_EQ(native->GetEditWindowCount(), 1);
  EXPECT_EQ(native->GetEditWindow(0), &shell_->EditWindow());
  EXPECT_EQ(native->GetEditWindow(0)->ClassName(), u"TEditWindow");
  // An index outside the range gives null on both sides, not an error.
  EXPECT_EQ(native->GetEditWindow(1), nullptr);
  EXPECT_EQ(native->GetEditWindow(-1), nullptr);
  EXPECT_TRUE(native->GetEditWindow(0)->FindComponent(u"EditorLocalMenu"));

  TMenuItem& menu = native->GetMainMenu()->Items();
  TMenuItem* views = menu.FindItem(u"ViewsMenu");
  ASSERT_TRUE(views);
  EXPECT_EQ(views->Parent(), &menu);
  ASSERT_TRUE(menu.FindItem(u"ToolsMenu"));
  EXPECT_EQ(menu.FindItem(u"ToolsMenu")->Parent(), &menu);
  TMenuItem* desktops = views->FindItem(u"ViewDesktopsMenu");
  ASSERT_TRUE(desktops);
  EXPECT_EQ(desktops->Parent(), views);

  // The pointer to the service is kept on purpose while the shell goes away. A new query then
  // finds nothing, and the old object still answers, with null, 0 or -1.
  shell_.reset();
  EXPECT_FALSE(QueryService<INTAServices>(host_->Services()));
  // What the add-in kept answers nothing.
  EXPECT_EQ(native->GetActionList(), nullptr);
  EXPECT_EQ(native->GetMainMenu(), nullptr);
  EXPECT_EQ(native->GetEditWindowCount(), 0);
  EXPECT_EQ(native->AddMasked(TBitmap(16, 16), clWhite, u"late"), -1);
}

TEST_F(ShellTest, AddMaskedTakesSixteenBySixteenImagesOnceUnderEachName) {
  auto native = QueryService<INTAServices>(host_->Services());
  TBitmap image(16, 16);
  image.Fill({0, 0, 16, 16}, 0xFF00FF);
  // A square of another colour inside the background: pixel 5,5 lies in it and pixel 0,0 outside,
  // which is what the checks on transparency read.
  image.Fill({4, 4, 8, 8}, 0x0000FF);
  const int first = native->AddMasked(image, 0xFF00FF, u"Mine");
  ASSERT_GE(first, 0);
  EXPECT_TRUE(shell_->Images().IsTransparent(first, 0, 0));
  EXPECT_FALSE(shell_->Images().IsTransparent(first, 5, 5));
  // The name is compared without regard to case, so this adds nothing and returns the index of the
  // first image.
  EXPECT_EQ(native->AddMasked(image, 0xFF00FF, u"MINE"), first);
  EXPECT_EQ(native->AddMasked(TBitmap(24, 24), 0xFF00FF, u"Large"), -1);
  // The next free index follows directly, which shows that neither the repeated name nor the image
  // of 24 by 24 took a place.
  EXPECT_EQ(native->AddMasked(image, 0xFF00FF, u"Other"), first + 1);
  EXPECT_EQ(shell_->Images().Count(), first + 2);
}

TEST_F(ShellTest, TheDesktopHooksRecordRegistrationsAndMayBeMissing) {
  // Only the addresses of these two variables matter; their values are never read.
  int field = 0;
  int other = 0;
  TDesktopHooks hooks = DesktopHooks();
  ASSERT_TRUE(hooks.RegisterFieldAddress && hooks.UnregisterFieldAddress && hooks.RegisterDesktopFormClass);
  hooks.RegisterFieldAddress(u"First", &field);
  hooks.RegisterFieldAddress(u"Second", &other);
  hooks.RegisterDesktopFormClass(u"TForm", u"FirstSection", u"First");
  hooks.RegisterDesktopFormClass(u"TForm", u"SecondSection", u"Second");
  // A field is taken out by its address. The form class registered under its name stays, so two
  // classes remain beside one field.
  hooks.UnregisterFieldAddress(&field);
  ASSERT_EQ(shell_->Desktop().Fields().size(), 1u);
  EXPECT_EQ(shell_->Desktop().Fields()[0].Name, u"Second");
  EXPECT_EQ(shell_->Desktop().Fields()[0].Address, &other);
  ASSERT_EQ(shell_->Desktop().FormClasses().size(), 2u);
  EXPECT_EQ(shell_->Desktop().FormClasses()[0].Section, u"FirstSection");

  // Withdraws the two field hooks alone. Callers see empty functions and have to test each hook
  // before they use it.
  shell_->Desktop().SetFieldHooksOffered(false);
  EXPECT_FALSE(DesktopHooks().RegisterFieldAddress);
  EXPECT_FALSE(DesktopHooks().UnregisterFieldAddress);
  EXPECT_TRUE(DesktopHooks().RegisterDesktopFormClass);
  // What an unloaded library's image held goes, with its form class; the
  // rest stays.
  EXPECT_EQ(shell_->Desktop().Drop([&](const void* address) { return address == &other; }),
            (std::vector<String>{u"desktop field Second", u"desktop form class Second"}));
  EXPECT_TRUE(shell_->Desktop().Fields().empty());
  ASSERT_EQ(shell_->Desktop().FormClasses().size(), 1u);
  EXPECT_EQ(shell_->Desktop().FormClasses()[0].Name, u"First");
  shell_.reset();
  EXPECT_FALSE(DesktopHooks().RegisterDesktopFormClass);
}

TEST_F(ShellTest, MenuPathsRunTheirItemsAndNameWhatIsWrong) {
  TIdeDriver ide(host_);
  ASSERT_TRUE(ide.Open(u"a.pas"));
  struct Case {
    const char16_t* path;
    const char16_t* error;  // nullptr: runs
  };
  // A step of a path may be a caption or a component name, in any case of letters, as "viewsmenu"
  // shows. EditorLocalMenu at the front stands for the editor's popup menu, so alone it names no
  // item.
  const Case cases[] = {
      {u"View/Toggle Form/Unit", nullptr},
      {u"viewsmenu/ViewToggleFormItem", nullptr},
      {u"ViewsMenu/ViewDesktopsMenu/DesktopSaveItem", nullptr},
      {u"Search/Find in Files...", nullptr},
      {u"EditorLocalMenu/Find References", nullptr},
      {u"Tools/Nothing", u"no menu item \"Nothing\" in Tools"},
      {u"Nowhere", u"no menu item \"Nowhere\""},
      {u"View/Desktops", u"the menu item \"Desktops\" opens a submenu"},
      {u"View", u"the menu item \"View\" opens a submenu"},
      {u"EditorLocalMenu", u"no menu item in the path"},
      {u"", u"no menu path"},
  };
  for (const Case& c : cases) {
    // Declared anew for each case, so a text left by one failure cannot pass for the next one's.
    String error;
    EXPECT_EQ(shell_->RunMenu(c.path, error), c.error == nullptr) << ToUtf8(c.path);
    EXPECT_EQ(error, c.error ? String(c.error) : String()) << ToUtf8(c.path);
  }
  // Four of the five paths that run are backed by an action and are recorded under its name. The
  // fifth, the item that saves the desktop, appears in MenuRuns with its captions.
  EXPECT_EQ(shell_->ActionRuns(), (std::vector<String>{u"ViewToggleFormCommand", u"ViewToggleFormCommand",
                                                       u"SearchFileFindCommand", u"actnQoFindRefs"}));
  EXPECT_EQ(shell_->MenuRuns(), (std::vector<String>{u"View/Desktops/Save Desktop..."}));
  // Toggled twice: the code page again.
  EXPECT_EQ(shell_->EditWindow().PageKind(), THost::TPageKind::Code);

  // Changes the action and not the menu item: the item takes its state from the action it is
  // linked to.
  shell_->FindAction(u"actnQoFindRefs")->SetEnabled(false);
  String error;
  EXPECT_FALSE(shell_->RunMenu(u"EditorLocalMenu/Find References", error));
  EXPECT_EQ(error, u"the menu item \"Find References\" is disabled");
  // The action is now disabled and hidden at once, and the message names the hidden state.
  shell_->FindAction(u"actnQoFindRefs")->SetVisible(false);
  EXPECT_FALSE(shell_->RunMenu(u"EditorLocalMenu/Find References", error));
  EXPECT_EQ(error, u"the menu item \"Find References\" is hidden");
  // Still the four runs from the loop, so the two refused attempts did not execute anything.
  EXPECT_EQ(shell_->ActionRuns().size(), 4u);
}

// A key binding of the test's own, counting its runs.
class TCountingBinding final : public IOTAKeyboardBinding {
 public:
  // Keeps references to the caller's variables, so the binding has to be removed before they go
  // out of scope.
  explicit TCountingBinding(int& runs, bool& ctrlHeld) : runs_(runs), ctrlHeld_(ctrlHeld) {}
  TBindingType GetBindingType() override { return btPartial; }
  String GetDisplayName() override { return u"Counting"; }
  String GetName() override { return u"Test.Counting"; }
  void BindKeyboard(IOTAKeyBindingServices& services) override {
    services.AddKeyBinding(
        {0x4000 | 'K'},
        [this](IOTAKeyContext&, TShortCut, TKeyBindingResult& result) {
          ++runs_;
          // GetKeyState sets the high bit of its result while the key is down, which makes the
          // value negative.
          ctrlHeld_ = GetKeyState(VK_CONTROL) < 0;
          result = krHandled;
        },
        nullptr);
  }

 private:
  int& runs_;
  bool& ctrlHeld_;
};

TEST_F(ShellTest, KeyBindingsRunOnlyWhileTheEditorControlHasTheFocus) {
  TIdeDriver ide(host_);
  ASSERT_TRUE(ide.Open(u"a.pas"));
  int runs = 0;
  bool ctrlHeld = false;
  auto keyboard = QueryService<IOTAKeyboardServices>(host_->Services());
  const int index = keyboard->AddKeyboardBinding(std::make_shared<TCountingBinding>(runs, ctrlHeld));
  TEditWindow& window = shell_->EditWindow();
  // The presses below depend on this: opening a file has to leave the focus in the editor.
  ASSERT_EQ(Screen()->ActiveControl(), window.Editor());

  EXPECT_TRUE(host_->PressKey(0x4000 | 'K'));
  EXPECT_EQ(runs, 1);
  // The key through the form's pipeline holds Ctrl down for the binding.
  {
    // Holds the keys down until the end of the block, so the binding sees Ctrl while it runs, and
    // the check after the block finds it released.
    const TKeyDownScope down('K', ssCtrl);
    EXPECT_TRUE(host_->PressKey(0x4000 | 'K'));
  }
  EXPECT_TRUE(ctrlHeld);
  EXPECT_FALSE(KeyIsDown(VK_CONTROL));

  // With the focus in the search box the binding is passed over: PressKey returns false, the count
  // stays at 2 and the key is recorded as passed on.
  window.FocusControl(window.SearchTextBox());
  EXPECT_FALSE(host_->PressKey(0x4000 | 'K'));
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(host_->KeysPassedOn(), (std::vector<TShortCut>{0x4000 | 'K'}));

  window.FocusControl(window.Editor());
  window.ShowPage(THost::TPageKind::Designer);
  EXPECT_EQ(Screen()->ActiveControl(), window.FormDesigner());
  EXPECT_FALSE(host_->PressKey(0x4000 | 'K'));
  // Going back to the code page also returns the focus to the editor, so the binding works again
  // without another call to FocusControl.
  window.ShowPage(THost::TPageKind::Code);
  EXPECT_EQ(Screen()->ActiveControl(), window.Editor());
  EXPECT_TRUE(host_->PressKey(0x4000 | 'K'));
  EXPECT_EQ(runs, 3);
  keyboard->RemoveKeyboardBinding(index);
}

// ---- the add-in library in the same process ----------------------------------------------------------

template <class T>
T AddinSymbol(const std::string& library, const char* name) {
  // RTLD_NOLOAD yields a handle only when the library is already in the process, so this lookup
  // can never load it by itself. A null result means that it is not loaded or has no such symbol.
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return nullptr;
  void* symbol = dlsym(handle, name);
  dlclose(handle);  // the loader's own reference keeps it loaded
  return reinterpret_cast<T>(symbol);
}

TEST_F(ShellTest, TheAddinSeesTheHostsApplicationScreenAndMainLoop) {
  qor::test::EnvScope mode("QOR_TEST_ADDIN_MODE", nullptr);
  TAddinLibrary addin(host_);
  ASSERT_TRUE(addin.Load(FromUtf8(library_))) << ToUtf8(addin.Error());
  using TGet = void* (*)();
  const auto application = AddinSymbol<TGet>(library_, "QorTestAddinApplication");
  const auto screen = AddinSymbol<TGet>(library_, "QorTestAddinScreen");
  const auto loop = AddinSymbol<TGet>(library_, "QorTestAddinMainLoop");
  // All three are checked before any is called, since a missing symbol comes back as a null
  // pointer.
  ASSERT_TRUE(application && screen && loop);
  // Equal addresses prove that the library works on the host's own objects and has not brought a
  // second set of the platform's globals.
  EXPECT_EQ(application(), static_cast<void*>(&application_));
  EXPECT_EQ(screen(), static_cast<void*>(Screen()));
  EXPECT_EQ(screen(), static_cast<void*>(&application_.Screen()));
  EXPECT_EQ(loop(), static_cast<void*>(&loop_));
  // The platform layer is shared, yet the add-in's module is its own file.
  const auto module = AddinSymbol<const char* (*)()>(library_, "QorTestAddinModuleFileName");
  ASSERT_TRUE(module);
  // The path is made canonical first, as the build's path may contain links or relative parts that
  // the reported name does not have.
  EXPECT_EQ(std::string(module()), std::filesystem::canonical(library_).string());
  EXPECT_NE(GetModuleFileName(), FromUtf8(module()));
  addin.Unload();
}

TEST_F(ShellTest, TheAddinsHiddenWindowIdleHandlerAndFailuresGoThroughTheHostsLoopAndApplication) {
  qor::test::EnvScope mode("QOR_TEST_ADDIN_MODE", "services");
  TAddinLibrary addin(host_);
  ASSERT_TRUE(addin.Load(FromUtf8(library_))) << ToUtf8(addin.Error());
  const auto window = AddinSymbol<std::uintptr_t (*)()>(library_, "QorTestAddinWindow");
  ASSERT_TRUE(window);
  const HWND hidden = window();
  ASSERT_TRUE(loop_.IsWindow(hidden));
  // Delivers the message waiting for the add-in's window and then lets the idle handler run, hence
  // the two entries in this order.
  application_.ProcessMessages();
  EXPECT_EQ(AddinMessages(), (std::vector<String>{u"message 7", u"idle"}));

  // What the add-in's window procedure throws reaches the host's
  // application, which records it.
  ASSERT_TRUE(PostMessage(hidden, WM_USER + 1));
  application_.ProcessMessages();
  EXPECT_EQ(application_.HandledExceptions(), (std::vector<String>{u"the add-in's message failed"}));

  addin.Unload();
  EXPECT_FALSE(loop_.IsWindow(hidden));
  // Posting to the old handle is refused, so no message can reach code that has been unloaded.
  EXPECT_FALSE(PostMessage(hidden, WM_USER));
  EXPECT_TRUE(addin.Leftovers().empty());
}

TEST_F(ShellTest, TheAddinsMessageHookSeesDoubleClicksAndIsTakenOutWhenItIsLeftBehind) {
  // Both variants go through the same checks. The shell and the loop must end up the same either
  // way; only the list of leftovers tells them apart.
  for (const char* variant : {"services", "leak-services"}) {
    SCOPED_TRACE(variant);
    qor::test::EnvScope mode("QOR_TEST_ADDIN_MODE", variant);
    StartRound();
    TAddinLibrary addin(host_);
    ASSERT_TRUE(addin.Load(FromUtf8(library_))) << ToUtf8(addin.Error());
    const HWND hidden = AddinSymbol<std::uintptr_t (*)()>(library_, "QorTestAddinWindow")();
    ASSERT_TRUE(EventFilterInstalled());
    std::string_view bytes;
    ASSERT_TRUE(FindResource(u"TestAddinResource", bytes));
    EXPECT_EQ(bytes, "bytes of the test add-in");
    // The add-in's filter reports the control with its chain of parents and the key held. Its
    // entry comes first, as the double-click is seen before the waiting message and the idle
    // handler are processed.
    DoubleClickControl(shell_->EditWindow().Editor(), ssCtrl);
    application_.ProcessMessages();
    EXPECT_EQ(AddinMessages(),
              (std::vector<String>{u"double-click Editor EditorPanel EditWindow_0 with Ctrl", u"message 7", u"idle"}));

    addin.Unload();
    EXPECT_FALSE(EventFilterInstalled());
    EXPECT_FALSE(loop_.IsWindow(hidden));
    EXPECT_FALSE(FindResource(u"TestAddinResource", bytes));
    // Nothing of the library runs any more: no filter, no idle handler.
    host_->Messages().ClearAll();
    // Repeats the double-click after the unload. An entry here would mean that a filter of the
    // library is still being called.
    DoubleClickControl(shell_->EditWindow().Editor());
    application_.ProcessMessages();
    EXPECT_TRUE(AddinMessages().empty());
    const std::vector<String> leftovers = LeftoverTexts(addin);
    // Compares texts, not pointers, so it does not depend on where the literal is stored.
    if (std::string(variant) == "services") {
      EXPECT_TRUE(leftovers.empty());
    } else {
      EXPECT_EQ(leftovers, (std::vector<String>{u"resource TESTADDINRESOURCE", u"event filter", u"hidden window",
                                                u"idle handler"}));
    }
  }
}

TEST_F(ShellTest, AnAddinUnloadedWithTheEditWindowOpenLeavesNothingInTheShell) {
  TIdeDriver ide(host_);
  ASSERT_TRUE(ide.Open(u"a.pas"));
  // Taken after the file is open and before any library is loaded; both rounds are measured
  // against this one state.
  const std::vector<String> before = ShellContents();
  // Whether the add-in cleans up after itself or not, the shell is as it was.
  for (const char* variant : {"ui", "leak-ui"}) {
    SCOPED_TRACE(variant);
    qor::test::EnvScope mode("QOR_TEST_ADDIN_MODE", variant);
    StartRound();
    TAddinLibrary addin(host_);
    ASSERT_TRUE(addin.Load(FromUtf8(library_))) << ToUtf8(addin.Error());
    const std::vector<String> loaded = ShellContents();
    // Guards the comparison after the unload, which would prove nothing if the add-in had changed
    // nothing.
    EXPECT_NE(loaded, before);
    for (const char16_t* part : {u"action actTestAddin handled", u"menu Tools/Test add-in", u"popup Test add-in here",
                                 u"component TestAddinPanel", u"code panel TestAddinPanel", u"search box hooked",
                                 u"desktop field TestAddinForm"}) {
      EXPECT_NE(std::find(loaded.begin(), loaded.end(), String(part)), loaded.end()) << ToUtf8(part);
    }
    TCustomAction* mine = shell_->FindAction(u"actTestAddin");
    ASSERT_TRUE(mine);
    EXPECT_GE(mine->ImageIndex(), 0);
    String error;
    EXPECT_TRUE(shell_->RunMenu(u"Tools/Test add-in", error)) << ToUtf8(error);
    EXPECT_TRUE(shell_->RunMenu(u"EditorLocalMenu/Test add-in here", error)) << ToUtf8(error);
    // The add-in has put its own handler on the IDE's action. The page still changes to the
    // designer, and the entry "toggle taken over" shows that the call went through the add-in.
    EXPECT_TRUE(shell_->RunAction(u"ViewToggleFormCommand"));
    EXPECT_EQ(shell_->EditWindow().PageKind(), THost::TPageKind::Designer);
    EXPECT_EQ(AddinMessages(), (std::vector<String>{u"action", u"local menu", u"toggle taken over"}));

    addin.Unload();
    EXPECT_EQ(ShellContents(), before);
    // The IDE's own toggle is back, and nothing reaches the library.
    host_->Messages().ClearAll();
    // Toggles back from the designer to the code page, so the second round starts from the same
    // page as the first.
    EXPECT_TRUE(shell_->RunAction(u"ViewToggleFormCommand"));
    EXPECT_EQ(shell_->EditWindow().PageKind(), THost::TPageKind::Code);
    // The item is gone together with the library, so its path no longer leads anywhere. The text
    // of the error does not matter here.
    EXPECT_FALSE(shell_->RunMenu(u"Tools/Test add-in", error));
    EXPECT_TRUE(AddinMessages().empty());

    const std::vector<String> leftovers = LeftoverTexts(addin);
    if (std::string(variant) == "ui") {
      EXPECT_TRUE(leftovers.empty());
      EXPECT_TRUE(application_.HandledExceptions().empty());
    } else {
      // The form class the first round left (the IDE has no hook to take
      // it out) goes with the second.
      EXPECT_EQ(leftovers, (std::vector<String>{
                               u"desktop field TestAddinForm", u"desktop form class TestAddinForm",
                               u"desktop form class TestAddinForm",
                               u"ViewToggleFormCommand.OnExecute (IDE action list)", u"TMenuItem TestAddinItem (menu)",
                               u"TMenuItem TestAddinLocalItem (menu)", u"TAction actTestAddin (IDE action list)",
                               u"TPanel TestAddinPanel (edit window)", u"SearchTextBox events (edit window)"}));
      // All leftovers of a round are reported in one exception, recorded by the application and
      // not thrown at the caller of Unload. StartRound has cleared the list, so the count covers
      // this round alone.
      ASSERT_EQ(application_.HandledExceptions().size(), 1u);
      EXPECT_TRUE(application_.HandledExceptions()[0].starts_with(u"The add-in library left registered in the host:"));
    }
  }
}

}  // namespace
}  // namespace qor::host::test
