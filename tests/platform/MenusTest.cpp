/*
 * Checks menus from the popup a user sees down to the items, their actions and their accelerators.
 * Popup choices come from a scripted driver: each Popup or Track call takes the next step, finds
 * the item by its caption path and, for Popup, clicks it. A popup with no driver at all is
 * dismissed. The later tests work on the item tree directly and need no form. Items are made
 * without an owner and handed to their parent item, while menus belong to a form or sit on the
 * stack.
 */
#include "platform/ui/controls/Menus.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/os/MainLoop.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

using test::Make;

class MenusTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the application goes while the loop still exists.
  TMainLoop loop_;
  TApplication app_;
};

// The item has no owner component; once added, it belongs to the parent item. With a log, a click
// records the caption without its accelerator mark, so "&Save as preset..." is logged as "Save as
// preset...".
TMenuItem* AddItem(TMenuItem& parent, const String& caption, std::vector<String>* log = nullptr) {
  auto* item = new TMenuItem(nullptr);
  item->SetCaption(caption);
  if (log) item->OnClick = [log, caption](TObject*) { log->push_back(StripHotKey(caption)); };
  parent.Add(item);
  return item;
}

// The presets menu as the dialogs build it: fixed commands, then a
// submenu refilled each time it opens.
struct PresetsMenu {
  // The handlers keep the address of this object and of its log, so it must stay in place while
  // the menu can still be shown. The menu belongs to the owner, and the pointers kept here do not
  // free anything.
  explicit PresetsMenu(TComponent* owner) : menu(new TPopupMenu(owner)) {
    menu->SetName(u"PresetsMenu");
    AddItem(menu->Items(), u"&Save as preset...", &log);
    AddItem(menu->Items(), u"-");
    load = new TSubmenuItem(nullptr);
    load->SetCaption(u"&Load");
    menu->Items().Add(load);
    // Earlier entries are cleared first; otherwise the list would grow with each opening.
    load->OnPopup = [this](TObject*) {
      ++refills;
      load->Clear();
      for (const String& name : presets) AddItem(*load, name, &log);
    };
    disabled = AddItem(menu->Items(), u"Delete all", &log);
    disabled->SetEnabled(false);
  }
  TPopupMenu* menu;
  TSubmenuItem* load;
  TMenuItem* disabled;
  std::vector<String> presets = {u"Default", u"Short/Long"};
  std::vector<String> log;
  int refills = 0;
};

TEST_F(MenusTest, AScriptedPopupChoiceReachesTheItemsHandler) {
  auto* form = CreateForm<TForm>(&app_);
  PresetsMenu m(form);
  int closes = 0;
  m.menu->OnClose = [&](TObject*) { ++closes; };
  // Three steps for three Popup calls: one item, one item in the submenu, and no choice.
  TScriptedDriver driver(u"popup Save as preset...\npopup load/Short/Long\ndismiss");
  m.menu->Popup(100, 200);
  EXPECT_EQ(m.log, (std::vector<String>{u"Save as preset..."}));
  EXPECT_EQ(m.menu->PopupPoint(), (TPoint{100, 200}));
  // The submenu is rebuilt as it opens; a caption may hold the separator.
  m.presets.push_back(u"New");
  m.menu->Popup(5, 6);
  // The first slash separates the submenu from its item and the rest is taken as one caption,
  // "Short/Long". The script's lower case "load" still finds "&Load".
  EXPECT_EQ(m.log, (std::vector<String>{u"Save as preset...", u"Short/Long"}));
  // Only the second popup opened the submenu, after the third preset was added, so one refill
  // gives three items.
  EXPECT_EQ(m.refills, 1);
  EXPECT_EQ(m.load->Count(), 3);
  m.menu->Popup(7, 8);
  EXPECT_EQ(m.log.size(), 2u);
  // OnClose runs for the dismissed menu as well.
  EXPECT_EQ(closes, 3);
  ASSERT_EQ(driver.Popups().size(), 3u);
  EXPECT_EQ(driver.Popups()[0].name, u"PresetsMenu");
  // The driver records the top level as shown, without accelerator marks but with separators and
  // disabled items.
  EXPECT_EQ(driver.Popups()[0].items, (std::vector<String>{u"Save as preset...", u"-", u"Load", u"Delete all"}));
  EXPECT_EQ(driver.Popups()[1].chosen, u"load/Short/Long");
  EXPECT_EQ(driver.Popups()[2].chosen, u"");
  EXPECT_EQ(driver.PendingSteps(), 0);
}

TEST_F(MenusTest, APopupChoiceThatDoesNotFitFailsTheScript) {
  struct Case {
    const char16_t* script;
    const char16_t* message;
  };
  const Case cases[] = {
      {u"popup Delete all", u"Script line 1: the menu item \"Delete all\" is disabled"},
      {u"popup Load", u"Script line 1: the menu item \"Load\" opens a submenu"},
      {u"popup Load/Missing", u"Script line 1: the popup menu has no item \"Load/Missing\""},
      {u"click Something", u"The popup menu PresetsMenu was shown, but the next step is line 1: click Something"},
      {u"", u"The popup menu PresetsMenu was shown, but the script has no step left to choose from it"},
  };
  for (const Case& c : cases) {
    auto* form = CreateForm<TForm>(&app_);
    PresetsMenu m(form);
    TScriptedDriver driver(c.script);
    try {
      m.menu->Popup(0, 0);
      // Reached only when Popup returns, which means that the bad step went unnoticed.
      ADD_FAILURE() << ToUtf8(c.script);
    } catch (const EScriptError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_TRUE(m.log.empty());
    // Frees the menu with its form before the next case builds its own. The struct still holds
    // pointers to it, but its destructor does not use them.
    delete form;
  }
}

TEST_F(MenusTest, PopupStepsThatCannotBeReadAndPopupStepsWithoutAMenu) {
  // A step that cannot be read fails as the script is parsed, before anything is shown: popup
  // lacks its caption, and dismiss takes no argument.
  EXPECT_THROW(TScriptedDriver(u"popup"), EScriptError);
  EXPECT_THROW(TScriptedDriver(u"dismiss now"), EScriptError);
  auto* form = CreateForm<TForm>(&app_);
  TScriptedDriver driver(u"popup Copy");
  try {
    form->ShowModal();
    ADD_FAILURE();
  } catch (const EScriptError& e) {
    EXPECT_EQ(e.Message(), u"Script line 1: no popup menu is shown to choose from (form TForm is)");
  }
}

TEST_F(MenusTest, APopupWithoutADriverOrStepIsDismissedAndPendingMessagesRunAfterIt) {
  auto* form = CreateForm<TForm>(&app_);
  PresetsMenu m(form);
  m.menu->Popup(0, 0);  // no driver: dismissed
  EXPECT_TRUE(m.log.empty());
  {
    ScriptedDialogs dialogs;  // answers what has no step: the menu is dismissed
    m.menu->Popup(0, 0);
    EXPECT_TRUE(m.log.empty());
  }
  // What the chosen item's handler posts has run when Popup returns.
  TScriptedDriver driver(u"popup Save as preset...");
  bool posted = false;
  // Once set, the flag stays set, whatever else the window receives.
  HWND window = loop_.AllocateHWnd([&](TMessage& message) { posted = posted || message.Msg == WM_USER + 1; });
  // Replaces the handler that writes to the log, so the log is still empty at the end of the test.
  // Nothing here runs the loop: Popup itself must deliver the message before it returns.
  m.menu->Items().Items(0)->OnClick = [&](TObject*) { loop_.PostMessage(window, WM_USER + 1); };
  m.menu->Popup(0, 0);
  EXPECT_TRUE(posted);
  loop_.DeallocateHWnd(window);
  // Track answers the choice without clicking it.
  driver.Add(u"popup Load/Default");
  TMenuItem* chosen = m.menu->Track(0, 0);
  // The submenu was refilled while it was tracked, so the item is looked up afterwards.
  EXPECT_EQ(chosen, m.load->Items(0));
  EXPECT_TRUE(m.log.empty());
}

TEST_F(MenusTest, ItemsFollowTheirActionAndExecuteIt) {
  auto* form = CreateForm<TForm>(&app_);
  auto* list = new TActionList(form);
  auto* action = new TAction(form);
  action->SetActionList(list);
  action->SetCaption(u"&Duplicate");
  action->SetHint(u"Duplicate the row");
  action->SetShortCut(ShortCut('D', ssCtrl));
  action->SetImageIndex(14);
  int runs = 0;
  action->OnExecute = [&](TObject*) { ++runs; };
  auto* menu = new TPopupMenu(form);
  auto* item = new TMenuItem(form);
  menu->Items().Add(item);
  // From here on the item copies the action's caption, hint, shortcut and image, and follows later
  // changes to it.
  item->SetAction(action);
  EXPECT_EQ(item->Caption(), u"&Duplicate");
  EXPECT_EQ(item->Hint(), u"Duplicate the row");
  EXPECT_EQ(item->ShortCutText(), u"Ctrl+D");
  EXPECT_EQ(item->ImageIndex(), 14);
  action->SetCaption(u"D&uplicate row");
  action->SetEnabled(false);
  action->SetVisible(false);
  action->SetChecked(true);
  EXPECT_EQ(item->Caption(), u"D&uplicate row");
  EXPECT_FALSE(item->Enabled());
  EXPECT_FALSE(item->Visible());
  EXPECT_TRUE(item->Checked());
  item->Click();  // disabled: nothing
  EXPECT_EQ(runs, 0);
  action->SetEnabled(true);
  action->SetVisible(true);
  EXPECT_TRUE(item->Enabled());
  EXPECT_TRUE(item->Visible());
  // The script names the caption the action has now, "D&uplicate row", without its mark.
  TScriptedDriver driver(u"popup Duplicate row");
  menu->Popup(0, 0);
  EXPECT_EQ(runs, 1);
  // An action freed first leaves the item unlinked.
  delete action;
  // The item must drop its pointer when the action goes, or the click below would reach freed
  // memory.
  EXPECT_EQ(item->Action(), nullptr);
  item->Click();
  EXPECT_EQ(runs, 1);
}

TEST_F(MenusTest, AShortcutPressedInAFormRunsItsActionOnce) {
  auto* form = CreateForm<TForm>(&app_);
  auto* edit = Make<TEdit>(form, form, u"Edit", 0, 0, 100, 21);
  auto* list = new TActionList(form);
  auto* action = new TAction(form);
  action->SetActionList(list);
  action->SetShortCut(ShortCut(VK_INSERT, ssCtrl));
  int runs = 0;
  bool allow = true;
  action->OnExecute = [&](TObject*) { ++runs; };
  // The update decides whether the action is enabled, so the test switches it through this flag
  // and not on the action itself.
  action->OnUpdate = [&](TObject*) { action->SetEnabled(allow); };
  // The main menu shows the same action: it takes the key first, and the
  // action lists are not asked again.
  auto* mainMenu = new TMainMenu(form);
  auto* edit_ = AddItem(mainMenu->Items(), u"&Edit");
  auto* add = new TMenuItem(form);
  edit_->Add(add);
  add->SetAction(action);
  form->SetMenu(mainMenu);
  form->Show();
  ASSERT_TRUE(edit->Focused());
  form->PressKey(VK_INSERT, ssCtrl);
  // Both the menu item and the action list know this shortcut, yet one key press gives one run.
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(edit->Text(), u"");
  // The update runs before the key is taken: a disabled action lets it pass.
  allow = false;
  form->PressKey(VK_INSERT, ssCtrl);
  EXPECT_EQ(runs, 1);
  allow = true;
  delete mainMenu;  // the form forgets it; the action list still answers
  EXPECT_EQ(form->Menu(), nullptr);
  form->PressKey(VK_INSERT, ssCtrl);
  EXPECT_EQ(runs, 2);
}

TEST_F(MenusTest, RadioItemsOfAGroupUncheckEachOtherAndAutoCheckToggles) {
  TPopupMenu menu(nullptr);
  TMenuItem* a = AddItem(menu.Items(), u"A");
  TMenuItem* b = AddItem(menu.Items(), u"B");
  TMenuItem* c = AddItem(menu.Items(), u"C");
  for (TMenuItem* i : {a, b, c}) {
    i->SetRadioItem(true);
    i->SetGroupIndex(1);
  }
  // Moved to another group before any item is checked, so that checking A and B cannot uncheck it.
  c->SetGroupIndex(2);
  c->SetChecked(true);
  a->SetChecked(true);
  b->SetChecked(true);
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_TRUE(c->Checked());  // another group
  TMenuItem* toggle = AddItem(menu.Items(), u"Toggle");
  toggle->SetAutoCheck(true);
  toggle->Click();
  EXPECT_TRUE(toggle->Checked());
  toggle->Click();
  EXPECT_FALSE(toggle->Checked());
}

TEST_F(MenusTest, TheTreeFreesItsItemsAndItemsLeaveTheirParent) {
  TPopupMenu menu(nullptr);
  TMenuItem* sub = AddItem(menu.Items(), u"Sub");
  AddItem(*sub, u"One");
  TMenuItem* two = AddItem(*sub, u"Two");
  EXPECT_EQ(sub->Count(), 2);
  EXPECT_EQ(two->Parent(), sub);
  EXPECT_EQ(two->MenuIndex(), 1);
  EXPECT_EQ(two->GetParentMenu(), &menu);
  EXPECT_EQ(sub->Find(u"two"), two);
  // Deleting an item takes it out of its parent's list, so the parent keeps no dangling entry.
  delete two;
  EXPECT_EQ(sub->Count(), 1);
  TMenuItem* moved = sub->Items(0);
  // Inserting an item that already has a parent moves it, which leaves the old parent empty.
  menu.Items().Insert(0, moved);
  EXPECT_EQ(sub->Count(), 0);
  EXPECT_EQ(menu.Items().Items(0), moved);
  // The root would become a child of its own descendant; the tree refuses such a cycle.
  EXPECT_THROW(moved->Add(&menu.Items()), EInvalidOperation);
  EXPECT_THROW(menu.Items().Items(5), EListError);
  menu.Items().Delete(0);
  EXPECT_EQ(menu.Items().Count(), 1);
}

TEST_F(MenusTest, RethinkLinesHidesSeparatorsThatStandAlone) {
  struct Case {
    std::vector<const char16_t*> captions;  // "x" marks a hidden item
    std::vector<bool> visible;              // of each item after the rethink
  };
  const Case cases[] = {
      {{u"-", u"A", u"-", u"-", u"B", u"-"}, {false, true, true, false, true, false}},
      {{u"A", u"-", u"x", u"-", u"B"}, {true, true, false, false, true}},
      {{u"A", u"-", u"x"}, {true, false, false}},
      {{u"-", u"-"}, {false, false}},
  };
  for (const Case& c : cases) {
    TPopupMenu menu(nullptr);
    for (const char16_t* caption : c.captions) {
      TMenuItem* item = AddItem(menu.Items(), caption);
      if (String(caption) == u"x") item->SetVisible(false);
    }
    menu.Items().RethinkLines();
    std::vector<bool> visible;
    // One separator stays between two visible items, the first of a run, and those at either end
    // go. In the second case the hidden "x" does not part its two separators, so they count as
    // neighbours and the later one is hidden.
    for (int i = 0; i < menu.Items().Count(); ++i) visible.push_back(menu.Items().Items(i)->Visible());
    EXPECT_EQ(visible, c.visible) << ToUtf8(c.captions[0]) << " " << c.captions.size();
  }
}

TEST_F(MenusTest, RethinkHotkeysGivesEverySiblingItsOwnAccelerator) {
  TPopupMenu menu(nullptr);
  for (const char16_t* caption : {u"&Copy", u"&Cut", u"Paste", u"Paste &special", u"-", u"C&&D", u"cc", u"Hidden"}) {
    AddItem(menu.Items(), caption);
  }
  menu.Items().Items(7)->SetVisible(false);
  // The submenu hangs below "Paste", so the call on the top level also has to reach a level
  // further down.
  TMenuItem* sub = menu.Items().Items(2);
  AddItem(*sub, u"Plain");
  AddItem(*sub, u"Plus");
  menu.Items().RethinkHotkeys();
  std::vector<String> captions;
  for (int i = 0; i < menu.Items().Count(); ++i) captions.push_back(menu.Items().Items(i)->Caption());
  // Copy keeps C; Cut's C is taken, a word start is free; Paste takes P;
  // special keeps s; C&&D keeps its literal ampersand and takes D; cc has
  // nothing left; hidden items are left alone.
  EXPECT_EQ(captions,
            (std::vector<String>{u"&Copy", u"C&ut", u"&Paste", u"Paste &special", u"-", u"C&&&D", u"cc", u"Hidden"}));
  // Letters are shared out per level: P is taken by Paste above but free again here. Plain gets it
  // first, and Plus moves on to its next letter, l.
  EXPECT_EQ(sub->Items(0)->Caption(), u"&Plain");
  EXPECT_EQ(sub->Items(1)->Caption(), u"P&lus");
}

}  // namespace
}  // namespace qor
