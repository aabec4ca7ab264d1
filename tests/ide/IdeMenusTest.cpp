// The main data module in the simulated IDE: where the explorer item and
// the command submenu go in the IDE's menus and that they go again with the
// module, the integration options that move and caption the submenu, the
// start-up timer's command structure and its report of the new key
// bindings, the shortcut guard outside the code editor, the Alt+double
// click in the editor and closing the other files.
#include "ide/commands/IdeMenus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/core/MessageServer.h"
#include "foundation/core/Timers.h"
#include "host/core/FormDesigner.h"
#include "host/shell/ScriptRunner.h"
#include "ide/bridge/EditorMessageHook.h"
#include "ide/bridge/IdeMessageServer.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "ide/commands/KeyBindings.h"
#include "ide/commands/MainCommands.h"
#include "ide/commands/RavonDataModule.h"
#include "ide/settings/IdeIntegrationOptions.h"
#include "ide/settings/RavonOptions.h"
#include "ide/trackers/ModuleLink.h"
#include "platform/rtl/system/Files.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "tests/ide/IdeHostFixture.h"
#include "tests/support/WidgetSupport.h"
#include "tools/indexer/IndexerHost.h"
#include "tools/indexer/SourceIndexerForm.h"

namespace qor::test {
namespace {

constexpr const Char* kBindingsKey = u"\\Software\\Orvel Software\\Qor\\13.0\\KeyBindingsEx\\BDS 19";
constexpr const Char* kOptionsKey = u"\\Software\\Orvel Software\\Qor\\13.0\\Options";

class IdeMenusTest : public IdeHostFixture {
 protected:
  IdeMenusTest() {
    InitializeTimers();
    SetMessageServer(std::make_unique<TQorD7MessageServer>());
  }
  ~IdeMenusTest() override {
    FinalizeMessageServer();
    FreeRavonOptions();
    FinalizeTimers();
  }
  std::optional<String> RunScript(const std::string& script) {
    host::TScriptRunner runner(FromUtf8(script), dir_.PathU());
    return runner.Run(*host_, clock_, output_, &*shell_);
  }
  std::vector<std::string> MenuPaths() const {
    std::vector<std::string> paths;
    for (const String& path : shell_->MainMenu().ItemPaths()) paths.push_back(ToUtf8(path));
    return paths;
  }
  std::vector<std::string> PopupPaths() const {
    std::vector<std::string> paths;
    for (const String& path : shell_->EditWindow().EditorLocalMenu()->ItemPaths()) paths.push_back(ToUtf8(path));
    return paths;
  }
  // The captions of the items right below item, lines as "-".
  static std::vector<std::string> Children(const TMenuItem& item) {
    std::vector<std::string> captions;
    for (int i = 0; i < item.Count(); ++i) {
      if (item.Items(i)->Shown()) captions.push_back(ToUtf8(item.Items(i)->Caption()));
    }
    return captions;
  }
  std::vector<String> Messages() const {
    std::vector<String> texts;
    for (const auto& record : host_->Messages().Records()) texts.push_back(record.Text);
    return texts;
  }
  void Elapse(int ms) { ASSERT_FALSE(RunScript("elapse " + std::to_string(ms) + "\n")); }

  std::string output_;
};

// ---- the places of the items --------------------------------------------------------------

TEST_F(IdeMenusTest, TheExplorerItemAndTheSubmenuTakeTheirPlacesAndLeaveWithTheModule) {
  struct Case {
    const Char* removed;  // the item of the IDE's menu that is missing
    std::vector<std::string> topLevel;
    const char* explorerParent;
    const char* submenuCaption;
    bool inMainMenu;
  };
  const Case cases[] = {
      // Into the View menu at its desktops, the submenu into the main menu
      // before the Tools menu.
      {nullptr, {"&File", "&Search", "&View", "Qo&r", "&Tools"}, "ViewsMenu", "Qo&r", true},
      // No desktops menu: both at the end of the first menu; the submenu is
      // not in the main menu then.
      {u"ViewDesktopsMenu", {"&File", "&Search", "&View", "&Tools"}, "FileMenu", "&Qor Commands", false},
      {u"ViewsMenu", {"&File", "&Search", "&Tools"}, "FileMenu", "&Qor Commands", false},
      // No Tools menu: two places before the end.
      {u"ToolsMenu", {"&File", "Qo&r", "&Search", "&View"}, "ViewsMenu", "Qo&r", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed ? ToUtf8(c.removed) : "nothing removed");
    shell_.reset();
    shell_.emplace(host_);
    if (c.removed) delete shell_->MainMenu().Items().FindItem(c.removed);
    const std::vector<std::string> before = MenuPaths();
    const std::vector<std::string> popupBefore = PopupPaths();
    {
      TRavonDataModule module;
      EXPECT_EQ(Children(shell_->MainMenu().Items()), c.topLevel);
      TQorIdeMenus& menus = module.Menus();
      ASSERT_NE(menus.ShowExplorerItem().Parent(), nullptr);
      EXPECT_EQ(ToUtf8(menus.ShowExplorerItem().Parent()->Name()), c.explorerParent);
      // With the accelerators the menus' hot keys were re-thought with.
      EXPECT_EQ(ToUtf8(menus.ShowExplorerItem().Caption()), "&Torvanelle Lumen");
      EXPECT_EQ(ToUtf8(menus.ActionsItem().Caption()), c.submenuCaption);
      EXPECT_EQ(menus.SubmenuInMainMenu(), c.inMainMenu);
      if (!c.inMainMenu) {
        // Right after the explorer item.
        const TMenuItem* parent = menus.ShowExplorerItem().Parent();
        EXPECT_EQ(parent->IndexOf(&menus.ActionsItem()), parent->IndexOf(&menus.ShowExplorerItem()) + 1);
      }
      if (c.removed == nullptr) {
        const TMenuItem* views = shell_->MainMenu().Items().FindItem(u"ViewsMenu");
        EXPECT_EQ(Children(*views),
                  (std::vector<std::string>{"Toggle Form/&Unit", "-", "&Torvanelle Lumen", "&Desktops"}));
      }
      // The editor's popup has the add-in's item once.
      EXPECT_TRUE(HasQorMenuItem(*shell_->EditWindow().EditorLocalMenu()));
      module.HookOpenEditWindows();
      EXPECT_EQ(menus.PopupItemCount(), 1);
    }
    EXPECT_EQ(MenuPaths(), before);
    EXPECT_EQ(PopupPaths(), popupBefore);
    EXPECT_FALSE(HasQorMenuItem(*shell_->EditWindow().EditorLocalMenu()));
  }
}

TEST_F(IdeMenusTest, AnEditWindowIsHookedAgainWhenAViewOfItComesToTheFront) {
  Open("A.pas", "unit A;\ninterface\nimplementation\nend.\n");
  Open("B.pas", "unit B;\ninterface\nimplementation\nend.\n");
  TRavonDataModule module;
  ASSERT_EQ(module.Menus().PopupItemCount(), 1);
  // The popup loses the item (the IDE rebuilt its menu, say).
  TMenuItem& popup = shell_->EditWindow().EditorLocalMenu()->Items();
  delete popup.Items(popup.Count() - 1);
  EXPECT_EQ(module.Menus().PopupItemCount(), 0);
  EXPECT_FALSE(HasQorMenuItem(*shell_->EditWindow().EditorLocalMenu()));
  ASSERT_FALSE(RunScript("switch A.pas\nelapse 300\nswitch B.pas\nelapse 300\n"));
  EXPECT_EQ(module.Menus().PopupItemCount(), 1);
  EXPECT_TRUE(HasQorMenuItem(*shell_->EditWindow().EditorLocalMenu()));
}

TEST_F(IdeMenusTest, TheOptionsMoveAndCaptionTheSubmenu) {
  TRavonDataModule module;
  TDelphiIDEIntegrationOptions* options = module.IntegrationOptions();
  ASSERT_NE(options, nullptr);
  TQorIdeMenus& menus = module.Menus();
  const TMenuItem& root = shell_->MainMenu().Items();
  options->SetUseMainMenu(false);
  EXPECT_FALSE(menus.SubmenuInMainMenu());
  EXPECT_EQ(Children(*root.FindItem(u"ViewsMenu")),
            (std::vector<std::string>{"Toggle Form/&Unit", "-", "&Torvanelle Lumen", "&Qor Commands", "&Desktops"}));
  options->SetUseMainMenu(true);
  EXPECT_EQ(Children(root), (std::vector<std::string>{"&File", "&Search", "&View", "Qo&r", "&Tools"}));
  struct Case {
    const Char* set;
    const char* caption;
  };
  const Case cases[] = {{u"  &Lumen  ", "&Lumen"}, {u"   ", "Qo&r"}, {u"", "Qo&r"}, {u"Tools &2", "Tools &2"}};
  for (const Case& c : cases) {
    options->SetMainMenuCaption(c.set);
    EXPECT_EQ(ToUtf8(options->MainMenuCaption()), c.caption);
    EXPECT_EQ(ToUtf8(menus.ActionsItem().Caption()), c.caption);
  }
  // Out of the main menu the caption is the command group's.
  options->SetUseMainMenu(false);
  EXPECT_EQ(ToUtf8(menus.ActionsItem().Caption()), "&Qor Commands");
  // The explorer item runs the explorer's command (which, without the
  // explorer's window here, says so).
  String error;
  ASSERT_TRUE(shell_->RunMenu(u"View/Torvanelle Lumen", error)) << ToUtf8(error);
  const std::vector<String>& calls = module.NotImplementedCalls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), u"ShowExplorer"), calls.end());
}

TEST_F(IdeMenusTest, AStoredUseMainMenuFalseKeepsTheSubmenuInTheViewMenu) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
    reg.WriteString(u"UseMainMenu", u"False");
  }
  TRavonDataModule module;
  EXPECT_FALSE(module.Menus().SubmenuInMainMenu());
  EXPECT_EQ(Children(shell_->MainMenu().Items()), (std::vector<std::string>{"&File", "&Search", "&View", "&Tools"}));
}

// ---- the start-up timer ----------------------------------------------------------------------

TEST_F(IdeMenusTest, TheStartUpTimerBuildsTheCommandGroupsInTheirOrder) {
  TRavonDataModule module;
  TQorIdeMenus& menus = module.Menus();
  EXPECT_EQ(menus.ActionsItem().Count(), 0);
  // The timers' pool ticks every 100 ms: the first tick after 250 ms.
  Elapse(200);
  EXPECT_FALSE(module.StartUpDone());
  Elapse(100);
  ASSERT_TRUE(module.StartUpDone());
  // Group 0's commands stand in the submenu itself, each group's in a
  // submenu of the group's caption, in the order of their first commands.
  const std::vector<std::string> top = Children(menus.ActionsItem());
  // The main module's group 0 command comes last, after a line: the line
  // of a return to a group.
  const std::vector<std::string> groups = {
      "Lumen",   "Source Indexer", "Add",        "Clipboard", "Navigate and Move", "Surround with", "Conversion",
      "Sorting", "Tools",          "Text Tools", "-",         "Live Documentation"};
  const auto firstGroup = std::find(top.begin(), top.end(), "Lumen");
  ASSERT_NE(firstGroup, top.end());
  EXPECT_EQ(std::vector<std::string>(firstGroup, top.end()), groups);
  EXPECT_EQ(std::vector<std::string>(top.begin(), firstGroup),
            (std::vector<std::string>{"Edit Entity...", "Delete Entity...", "Undo last operation",
                                      "Sync Declaration/Implementation", "Extract Method...", "Extract Property",
                                      "Apply Class Template", "Rename in Scope...", "Parameter Wizard...",
                                      "Properties...", "-", "Qor Popup Menu", "-"}));
  // Each command item carries its key-binding entry and shows its shortcut.
  const TMenuItem* add = menus.ActionsItem().Find(u"Add");
  ASSERT_NE(add, nullptr);
  const auto* addMethod = dynamic_cast<const TQorMenuItem*>(add->Find(u"Add Method"));
  ASSERT_NE(addMethod, nullptr);
  int index = -1;
  ASSERT_TRUE(KeyBindings().IndexOfAction(u"QorAddMethodAction", index));
  EXPECT_EQ(addMethod->Tag(), index);
  EXPECT_EQ(addMethod->QorAction(), module.FindAction(u"QorAddMethodAction"));
  EXPECT_EQ(addMethod->ShortCutText(), u"Ctrl+Alt+M");
}

TEST_F(IdeMenusTest, TheReportListsWhatTheNewCommandsTookAndASecondStartWritesNothing) {
  Open("U.pas", "unit U;\ninterface\nimplementation\nend.\n");
  std::vector<String> first;
  {
    TRavonDataModule module;
    Elapse(300);
    first = Messages();
  }
  ASSERT_GE(first.size(), 4u);
  EXPECT_EQ(first.front(), kAssignedKeysHeader);
  EXPECT_EQ(first.back(), kKeyBindingsHint);
  EXPECT_NE(std::find(first.begin(), first.end(), u"Ctrl+Alt+M  ->  Add Method"), first.end());
  // Ctrl + the key left of 1 (0xC0).
  EXPECT_NE(std::find(first.begin(), first.end(), u"Ctrl+`  ->  History"), first.end());
  const auto unassigned = std::find(first.begin(), first.end(), kUnassignedKeysHeader);
  ASSERT_NE(unassigned, first.end());
  EXPECT_NE(std::find(unassigned, first.end(), u"Add Record"), first.end());
  EXPECT_EQ(std::find(first.begin(), unassigned, u"Add Record"), unassigned);
  EXPECT_EQ(host_->Messages().Shown().size(), 1u);

  host_->Messages().ClearAll();
  {
    TRavonDataModule module;
    Elapse(300);
    EXPECT_TRUE(Messages().empty()) << ToUtf8(Messages().front());
  }
  // One stored shortcut removed, one stored as none: only the first is new.
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kBindingsKey, false));
    ASSERT_TRUE(reg.DeleteValue(u"QorAddMethodAction"));
    reg.WriteString(u"QorAddFieldAction", u"");
  }
  {
    TRavonDataModule module;
    Elapse(300);
    EXPECT_EQ(Messages(), (std::vector<String>{kAssignedKeysHeader, u"Ctrl+Alt+M  ->  Add Method", kKeyBindingsHint}));
    int field = -1;
    ASSERT_TRUE(KeyBindings().IndexOfAction(u"QorAddFieldAction", field));
    EXPECT_EQ(KeyBindings().GetShortCut(field), 0);
  }
}

TEST_F(IdeMenusTest, TheFirstRunDocumentOpensOnceAndOnlyWhenItExists) {
  std::vector<String> opened;
  TRavonDataModule::JumpStartOpener().Exchange([&opened](const String& file) {
    opened.push_back(file);
    return true;
  });
  struct OpenerGuard {
    ~OpenerGuard() { TRavonDataModule::JumpStartOpener().Exchange(nullptr); }
  } openerGuard;
  const String document = TRavonDataModule::JumpStartFileName();
  ASSERT_FALSE(FileExists(document));
  const auto jumpStartValue = [] {
    FlushRegistryCache();
    TRegistry reg(TRootKey::CurrentUser, true);
    return reg.OpenKeyReadOnly(u"\\" + TRavonDataModule::SettingsKey()) && reg.ValueExists(kJumpStartValue);
  };
  // Without the document nothing opens and nothing is written: the next
  // start looks again.
  {
    TRavonDataModule module;
    Elapse(300);
  }
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(jumpStartValue());
  WriteBytes(ToUtf8(document), "<html></html>\n");
  struct FileGuard {
    String file;
    ~FileGuard() { (void)DeleteFile(file); }
  } fileGuard{document};
  for (int start = 0; start < 2; ++start) {
    TRavonDataModule module;
    Elapse(300);
  }
  // Once: the value written at the first start keeps the second from it.
  EXPECT_EQ(opened, std::vector<String>{document});
  EXPECT_TRUE(jumpStartValue());
}

// ---- the shortcut guard ----------------------------------------------------------------------

TEST_F(IdeMenusTest, AMenuShortcutOutsideTheCodeEditorRunsOnlyGlobalOrClickedCommands) {
  Open("U.pas", "unit U;\ninterface\nimplementation\nend.\n");
  TRavonDataModule module;
  Elapse(300);
  // A window of the IDE that is not the code editor (the Object Inspector).
  TForm* inspector = CreateForm<TForm>(&application_);
  auto* field = Make<TPanel>(inspector, inspector, u"PropertyField", 0, 0, 100, 20);
  inspector->Show();
  TQorMenuItem* items[2] = {};
  const Char* names[2] = {u"QorAddMethodAction", u"QorOpenUnitAction"};
  const auto findItem = [](TMenuItem& root, TBasicAction* action, auto& self) -> TQorMenuItem* {
    for (int i = 0; i < root.Count(); ++i) {
      auto* item = dynamic_cast<TQorMenuItem*>(root.Items(i));
      if (item && item->QorAction() == action) return item;
      if (TQorMenuItem* below = self(*root.Items(i), action, self)) return below;
    }
    return nullptr;
  };
  UpdateMenuShortCuts(module.Menus().ActionsItem());
  for (int i = 0; i < 2; ++i) {
    items[i] = findItem(module.Menus().ActionsItem(), module.FindAction(names[i]), findItem);
    ASSERT_NE(items[i], nullptr) << ToUtf8(names[i]);
  }
  ASSERT_EQ(items[0]->ShortCut(), ShortCut('M', ssCtrl | ssAlt));
  ASSERT_EQ(items[1]->ShortCut(), ShortCut(VK_F12, ssCtrl));
  struct Case {
    int item;  // 0: Add Method, 1: Open Unit (global)
    bool editorFocused;
    TWord key;  // 0: no key down (the item was clicked)
    TShiftState shift;
    bool allowed;
  };
  const Case cases[] = {
      {0, false, 'M', ssCtrl | ssAlt, false},  // its key outside the editor
      {0, false, 0, 0, true},                  // clicked
      {0, false, 'M', ssCtrl, true},           // another key
      {0, false, 'M', ssCtrl | ssAlt | ssShift, true},
      {0, true, 'M', ssCtrl | ssAlt, true},  // in the code editor
      {1, false, VK_F12, ssCtrl, true},      // a global command
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.item << " " << c.editorFocused << " " << c.key << " " << c.shift);
    if (c.editorFocused) {
      ASSERT_FALSE(RunScript("editorfocus\n"));
    } else {
      field->SetFocus();
    }
    ASSERT_EQ(ToolsAPIUtils().EditorControlFocused(), c.editorFocused);
    TKeyDownScope keys(c.key, c.shift);
    EXPECT_EQ(module.AllowShortCut(items[c.item]), c.allowed);
  }
  // Through the item: the refused shortcut counts and runs nothing; the
  // click runs the command.
  field->SetFocus();
  const int before = module.Usage().Count(u"QorOpenUnitAction", TSourceLanguageKind::lanPascal) +
                     module.Usage().Count(u"QorAddMethodAction", TSourceLanguageKind::lanPascal);
  {
    TKeyDownScope keys('M', ssCtrl | ssAlt);
    items[0]->Click();
  }
  EXPECT_EQ(module.Usage().Count(u"QorAddMethodAction", TSourceLanguageKind::lanPascal) +
                module.Usage().Count(u"QorOpenUnitAction", TSourceLanguageKind::lanPascal),
            before);
  items[0]->Click();
  EXPECT_EQ(module.Usage().Count(u"QorAddMethodAction", TSourceLanguageKind::lanPascal) +
                module.Usage().Count(u"QorOpenUnitAction", TSourceLanguageKind::lanPascal),
            before + 1);
  delete inspector;
}

TEST_F(IdeMenusTest, AnArrowShortcutRefusedOnTheDesignerPageStillReachesTheDesigner) {
  Write("Main.dfm",
        "object MainForm: TMainForm\r\n"
        "  object Button1: TButton\r\n"
        "  end\r\n"
        "  object Button2: TButton\r\n"
        "  end\r\n"
        "end\r\n");
  Open("Main.pas", "unit Main;\ninterface\nimplementation\nend.\n");
  host::THostFormDesigner* designer = nullptr;
  for (const auto& editor : host_->FindModule(u"Main.pas")->Editors()) {
    if (auto form = std::dynamic_pointer_cast<host::THostFormEditor>(editor)) designer = form->Designer();
  }
  ASSERT_NE(designer, nullptr);
  TRavonDataModule module;
  Elapse(300);
  shell_->EditWindow().ShowPage(host::THost::TPageKind::Designer);
  shell_->EditWindow().FormDesigner()->SetFocus();
  ASSERT_FALSE(ToolsAPIUtils().EditorControlFocused());
  UpdateMenuShortCuts(module.Menus().ActionsItem());
  const auto item = [&module](const Char* group, const Char* caption) {
    TMenuItem* submenu = module.Menus().ActionsItem().Find(group);
    return submenu ? dynamic_cast<TQorMenuItem*>(submenu->Find(caption)) : nullptr;
  };
  TQorMenuItem* down = item(u"Navigate and Move", u"Navigate Down");
  TQorMenuItem* field = item(u"Add", u"Add Field");
  ASSERT_NE(down, nullptr);
  ASSERT_NE(field, nullptr);
  ASSERT_EQ(down->ShortCut(), ShortCut(VK_DOWN, ssShift | ssCtrl));
  {
    TKeyDownScope keys(VK_DOWN, ssShift | ssCtrl);
    EXPECT_FALSE(module.AllowShortCut(down));
  }
  {
    TKeyDownScope keys('F', ssCtrl | ssAlt);
    EXPECT_FALSE(module.AllowShortCut(field));
  }
  // The arrow alone went on to the designer, without the modifiers.
  ASSERT_EQ(designer->KeyDowns().size(), 1u);
  EXPECT_EQ(designer->KeyDowns()[0].Key, VK_DOWN);
  EXPECT_EQ(designer->KeyDowns()[0].Shift, 0u);
}

// ---- the editor's double click ----------------------------------------------------------------

TEST_F(IdeMenusTest, AltDoubleClickInTheEditorRunsTheDoubleClickCommand) {
  Open("U.pas", "unit U;\ninterface\nimplementation\nend.\n");
  TRavonDataModule module;
  // A command whose operation is not built yet, so that its runs are seen.
  KeyBindings().SetDblClickAction(u"QorPropertiesAction");
  Elapse(300);
  ASSERT_TRUE(EditorHookManager().Installed());
  struct Case {
    const char* keys;
    int runs;
  };
  const Case cases[] = {{"Alt", 1}, {"", 0}, {"Ctrl Alt", 0}, {"Shift Alt", 0}, {"Ctrl", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const std::size_t before = module.NotImplementedCalls().size();
    ASSERT_FALSE(RunScript(std::string("editorfocus\ndblclick Editor ") + c.keys + "\n"));
    const std::vector<String>& calls = module.NotImplementedCalls();
    EXPECT_EQ(calls.size(), before + c.runs);
    if (c.runs) {
      EXPECT_EQ(calls.back(), u"ShowOptions");
    }
  }
  // No double-click command: the hook is off.
  KeyBindings().SetDblClickAction(String());
  EXPECT_FALSE(EditorHookManager().Installed());
}

// ---- close all other files ------------------------------------------------------------------

TEST_F(IdeMenusTest, CloseAllAsksAboutAModifiedFileAndKeepsTheFrontFileAndOtherKinds) {
  Open("Front.pas", "unit Front;\nend.\n");
  Open("Edited.pas", "unit Edited;\nend.\n");
  Open("Other.cs", "class Other {}\n");
  Open("Shared.inc", "{ shared }\n");
  TRavonDataModule module;
  const std::optional<String> failure = RunScript(
      "switch Edited.pas\n"
      "caret 1 1\n"
      "edit // kept\\n\n"
      "switch Front.pas\n"
      "action QorCloseAllAction\n"
      "answer Cancel\n"
      "print modules\n"
      "action QorCloseAllAction\n"
      "answer No\n"
      "print modules\n");
  ASSERT_FALSE(failure) << ToUtf8(*failure);
  const String root = dir_.PathU();
  // Cancel kept the modified file (and its change) open; No discarded it.
  EXPECT_EQ(output_, ToUtf8(root + u"/Front.pas\n" + root + u"/Edited.pas\n" + root + u"/Shared.inc\n" + root +
                            u"/Front.pas\n" + root + u"/Shared.inc\n"));
  // Nothing left to close: the command says so.
  application_.ClearHandledExceptions();
  ASSERT_FALSE(RunScript("action QorCloseAllAction\n"));
  ASSERT_EQ(application_.HandledExceptions().size(), 1u);
  EXPECT_EQ(application_.HandledExceptions()[0], kNoOtherFilesToClose);
}

// ---- sync edit -------------------------------------------------------------------------------

TEST_F(IdeMenusTest, SyncEditSelectsTheEntityAtTheCaretForTheSyncButtonAndPutsTheCaretBack) {
  Open("U.pas",
       "unit U;\n"
       "interface\n"
       "type\n"
       "  TA = class\n"
       "    procedure Run;\n"
       "  end;\n"
       "implementation\n"
       "{ Runs it }\n"
       "procedure TA.Run;\n"
       "var\n"
       "  i: Integer;\n"
       "begin\n"
       "  i := 0;\n"
       "end;   \n"
       "end.\n");
  TRavonDataModule module;
  ASSERT_FALSE(RunScript("switch U.pas\nelapse 300\n"));
  ASSERT_TRUE(module.GetModuleLink()->UpdateModule());
  std::vector<std::string> clicked;
  shell_->EditWindow().SyncButton()->OnClick = [&clicked](TObject*) {
    const auto block = ToolsAPIUtils().GetTopEditView()->GetBlock();
    clicked.push_back(ToUtf8(block->GetText()));
  };
  ASSERT_FALSE(RunScript("caret 13 5\naction QorSyncEditAction\n"));
  ASSERT_EQ(clicked.size(), 1u) << (application_.HandledExceptions().empty()
                                        ? std::string()
                                        : ToUtf8(application_.HandledExceptions()[0]));
  // From the prolog's first column to the end of "end;" without its blanks.
  EXPECT_EQ(clicked[0], "{ Runs it }\nprocedure TA.Run;\nvar\n  i: Integer;\nbegin\n  i := 0;\nend;");
  const TOTAEditPos caret = ToolsAPIUtils().GetTopEditView()->GetCursorPos();
  EXPECT_EQ(caret.Line, 13);
  EXPECT_EQ(caret.Col, 5);
  // Outside every entity it refuses.
  application_.ClearHandledExceptions();
  ASSERT_FALSE(RunScript("caret 1 1\naction QorSyncEditAction\n"));
  EXPECT_EQ(clicked.size(), 1u);
  ASSERT_EQ(application_.HandledExceptions().size(), 1u);
  EXPECT_EQ(application_.HandledExceptions()[0], kNoEntityAtPosition);
}

// ---- the designer's commands ---------------------------------------------------------------

TEST_F(IdeMenusTest, TheDesignerCommandsActOnTheFormOfTheTopModule) {
  Write("Main.dfm",
        "object MainForm: TMainForm\r\n"
        "  object Button1: TButton\r\n"
        "  end\r\n"
        "  object Timer1: TTimer\r\n"
        "  end\r\n"
        "end\r\n");
  Open("Plain.pas", "unit Plain;\ninterface\nimplementation\nend.\n");
  Open("Main.pas", "unit Main;\ninterface\nimplementation\nend.\n");
  host::THostFormDesigner* designer = nullptr;
  for (const auto& editor : host_->FindModule(u"Main.pas")->Editors()) {
    if (auto form = std::dynamic_pointer_cast<host::THostFormEditor>(editor)) designer = form->Designer();
  }
  ASSERT_NE(designer, nullptr);
  ASSERT_FALSE(designer->Containers().empty());
  TRavonDataModule module;
  ASSERT_FALSE(RunScript("switch Main.pas\nelapse 300\n"));
  ASSERT_TRUE(module.GetModuleLink()->UpdateModule());
  ASSERT_TRUE(shell_->RunAction(u"QorHideNonVisualsAction"));
  for (TControl* c : designer->Containers()) EXPECT_FALSE(c->Visible());
  ASSERT_TRUE(shell_->RunAction(u"QorShowNonVisualsAction"));
  for (TControl* c : designer->Containers()) EXPECT_TRUE(c->Visible());
  // The selected component is checked, then searched in the indexer.
  application_.ClearHandledExceptions();
  ASSERT_NE(module.GetModuleLink()->DesignerInterface(), nullptr);
  module.GetModuleLink()->DesignerInterface()->SelectComponent(u"TMainForm", u"Button1");
  ASSERT_TRUE(shell_->RunAction(u"QorFindComponentRefsAction"));
  EXPECT_TRUE(application_.HandledExceptions().empty());
  ASSERT_NE(IndexerHost(), nullptr);
  EXPECT_EQ(IndexerHost()->IndexerForm().ActiveTab().Sheet().Caption(), u"Button1 *");
  // A unit without a form has no component to search.
  ASSERT_FALSE(RunScript("switch Plain.pas\nelapse 300\n"));
  ASSERT_TRUE(module.GetModuleLink()->UpdateModule());
  ASSERT_TRUE(shell_->RunAction(u"QorFindComponentRefsAction"));
  ASSERT_EQ(application_.HandledExceptions().size(), 1u);
  EXPECT_EQ(application_.HandledExceptions()[0], kNoComponentSelected);
  delete IndexerHost();
}

}  // namespace
}  // namespace qor::test
