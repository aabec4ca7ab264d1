/*
 * Drives a toolbar on a form through its layout, painting, clicks, submenus, docking and links to
 * actions. The fixture builds the form, a top dock and one docked toolbar with images; tests add
 * items and then compare rectangles, recorded drawing operations or logs filled by event handlers.
 * Where a menu opens or a form runs modally, a TScriptedDriver supplies the user's choices, so it
 * has to be created before the call that opens the menu or shows the form. Several tests also free
 * a component that another one refers to and check that the reference becomes null.
 */
#include "platform/ui/widgets/ToolBars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/ImgList.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

using test::Make;

// Components are created with form_ as their owner, and the raw pointers kept here only give
// access to them. A test that deletes one must not use its pointer afterwards.
class ToolBarsTest : public ::testing::Test {
 protected:
  ToolBarsTest() {
    form_ = CreateForm<TForm>(&app_);
    form_->SetBounds(0, 0, 600, 400);
    // The dock starts with no size of its own; the heights and widths the tests read come from the
    // toolbars placed in it.
    dock_ = Make<TToolbarDock>(form_, form_, u"TopDock", 0, 0, 0, 0);
    bar_ = new TToolbar(form_);
    bar_->SetName(u"EntityBar");
    bar_->SetCurrentDock(dock_);
    images_ = new TImageList(form_);
    images_->SetName(u"ModelImages");
    // 110 blank images keep the indexes used by the tests, up to 72, within the list.
    images_->AddBlank(110);
    bar_->SetImages(images_);
  }
  // The item joins the bar before it gets its action, so tests also cover a bar that learns of an
  // item's caption and image after the insertion. Without an action the item has just its name,
  // and the test sets what else it needs.
  TMenuItem* AddButton(const String& name, TAction* action = nullptr) {
    auto* item = new TMenuItem(form_);
    item->SetName(name);
    bar_->Items().Add(item);
    if (action) item->SetAction(action);
    return item;
  }
  TAction* NewAction(const String& caption, int image) {
    auto* action = new TAction(form_);
    action->SetCaption(caption);
    action->SetImageIndex(image);
    return action;
  }
  TApplication app_;
  TForm* form_;
  TToolbarDock* dock_;
  TToolbar* bar_;
  TImageList* images_;
};

TEST_F(ToolBarsTest, ToolbarAndMenuItemsFollowTheirActionsCaptionEnabledAndVisible) {
  TAction* add = NewAction(u"&Add", 31);
  TAction* del = NewAction(u"&Delete", 32);
  int adds = 0;
  add->OnExecute = [&](TObject*) { ++adds; };
  TMenuItem* addButton = AddButton(u"AddBtn", add);
  TMenuItem* delButton = AddButton(u"DeleteBtn", del);
  auto* rowMenu = new TPopupMenu(form_);
  auto* addItem = new TMenuItem(form_);
  rowMenu->Items().Add(addItem);
  // The same action now serves a toolbar button and a popup menu item, so one change to it must
  // reach both.
  addItem->SetAction(add);
  EXPECT_EQ(addButton->Caption(), u"&Add");
  EXPECT_EQ(addButton->ImageIndex(), 31);
  // Both items follow the action.
  add->SetCaption(u"&Add row");
  add->SetEnabled(false);
  EXPECT_EQ(addButton->Caption(), u"&Add row");
  EXPECT_EQ(addItem->Caption(), u"&Add row");
  EXPECT_FALSE(addButton->Enabled());
  EXPECT_FALSE(addItem->Enabled());
  bar_->ClickItem(addButton);  // disabled: nothing runs
  EXPECT_EQ(adds, 0);
  // A disabled item's image is drawn greyed.
  bar_->Paint();
  std::vector<bool> enabled;
  for (const auto& op : bar_->Canvas().Ops()) {
    if (op.kind == TCanvas::OpKind::DrawImage) enabled.push_back(op.enabled);
  }
  // The images are drawn in item order: Add, now disabled, then Delete, still enabled.
  EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
  add->SetEnabled(true);
  TRect addRect = bar_->ItemRect(addButton);
  // The press alone runs the click; no mouse-up is sent. Two pixels in from the corner lies inside
  // the button.
  bar_->MouseDown(TMouseButton::mbLeft, 0, addRect.Left + 2, addRect.Top + 2);
  EXPECT_EQ(adds, 1);
  // The script names the item without the ampersand of its caption "&Add row". The driver answers
  // while Popup runs, so the count can be checked as soon as it returns.
  TScriptedDriver driver(u"popup Add row");
  rowMenu->Popup(0, 0);
  EXPECT_EQ(adds, 2);
  // Hiding the action hides both items, and the bar closes the gap.
  int width = bar_->Width();
  add->SetVisible(false);
  EXPECT_FALSE(addItem->Visible());
  EXPECT_EQ(bar_->ShownItems(), (std::vector<TMenuItem*>{delButton}));
  EXPECT_EQ(bar_->ItemRect(delButton).Left, 1);
  // A hidden item keeps its place in the bar's items but has an empty rectangle, and its neighbour
  // moves to the left edge at 1.
  EXPECT_EQ(bar_->ItemRect(addButton), TRect{});
  bar_->Relayout();
  EXPECT_LT(bar_->Width(), width);
  add->SetVisible(true);
  EXPECT_EQ(bar_->ShownItems().size(), 2u);
}

TEST_F(ToolBarsTest, ItemsAreLaidOutAndControlItemsFollowTheirItem) {
  TMenuItem* button = AddButton(u"NameBtn", NewAction(u"", 22));
  auto* line = new TSeparatorItem(form_);
  bar_->Items().Add(line);
  // The panel is made without a parent; hosting it in the control item makes the bar its parent
  // and places it at the item's left edge.
  auto* panel = Make<TPanel>(form_, nullptr, u"TypePanel", 0, 0, 120, 21);
  auto* hosted = new TControlItem(form_);
  hosted->SetName(u"EntityType");
  hosted->SetControl(panel);
  bar_->Items().Add(hosted);
  TMenuItem* text = AddButton(u"Provider");
  text->SetCaption(u"&Provider");
  bar_->Relayout();
  // Items follow one another without gaps after a border of 1. The image button is 23 wide and
  // ends at 24, the separator is 6 wide and ends at 30, and the hosted panel's 120 end at 150.
  EXPECT_EQ(bar_->ItemRect(button), (TRect{1, 1, 24, 23}));
  EXPECT_EQ(bar_->ItemRect(line), (TRect{24, 1, 30, 23}));
  EXPECT_EQ(bar_->ItemRect(hosted), (TRect{30, 1, 150, 23}));
  // The ampersand takes no width: "&Provider" counts as 8 characters, plus 14 of padding.
  EXPECT_EQ(bar_->ItemRect(text), (TRect{150, 1, 150 + 8 * TCanvas::kCharWidth + 14, 23}));
  EXPECT_EQ(panel->Parent(), bar_);
  EXPECT_EQ(panel->Left(), 30);
  EXPECT_TRUE(panel->Visible());
  EXPECT_EQ(bar_->ItemAt(35, 5), hosted);
  EXPECT_EQ(bar_->ItemAt(500, 5), nullptr);
  // The user's customisation hides items by name.
  bar_->FindItem(u"entitytype")->SetCustomHidden(true);
  // The lookup above ignores case, since "entitytype" finds the item named EntityType.
  bar_->FindItem(u"NameBtn")->SetCustomHidden(true);
  bar_->Relayout();
  EXPECT_FALSE(panel->Visible());
  // 7 is the border of 1 plus the separator's 6.
  EXPECT_EQ(bar_->ItemRect(text).Left, 7);  // after the separator alone
  EXPECT_EQ(bar_->Width(), 7 + 8 * TCanvas::kCharWidth + 14 + 1);
  // Updates hold the layout back until the end.
  bar_->BeginUpdate();
  hosted->SetCustomHidden(false);
  // Even an explicit Relayout has no effect during an update; the panel appears only when
  // EndUpdate lays the bar out.
  bar_->Relayout();
  EXPECT_FALSE(panel->Visible());
  bar_->EndUpdate();
  EXPECT_TRUE(panel->Visible());
  // A control freed by someone else is forgotten.
  delete panel;
  EXPECT_EQ(hosted->Control(), nullptr);
  bar_->Relayout();
  // The item itself stays in the bar with no width, so a layout after the control is gone must
  // cope with a null control.
  EXPECT_EQ(bar_->ItemRect(hosted).Width(), 0);
}

TEST_F(ToolBarsTest, ASubmenuIsRebuiltOnPopupAndCancelModeClosesIt) {
  auto* presets = new TSubmenuItem(form_);
  presets->SetName(u"PresetsBtn");
  presets->SetCaption(u"Presets");
  bar_->Items().Add(presets);
  std::vector<String> chosen;
  int rebuilt = 0;
  // Runs at each opening, after the bar has recorded the submenu as open but before the driver
  // makes its choice. The items it adds are therefore the ones the script can pick from.
  presets->OnPopup = [&](TObject*) {
    ++rebuilt;
    EXPECT_EQ(bar_->OpenSubmenu(), presets);
    // Without the clearing, a second opening would add the same items again.
    presets->Clear();
    for (const char16_t* name : {u"Default", u"Compact"}) {
      auto* item = new TMenuItem(nullptr);
      item->SetCaption(name);
      // The name is captured by value because the loop variable changes with every round; chosen
      // is captured by reference and outlives the calls.
      item->OnClick = [&chosen, name](TObject*) { chosen.push_back(name); };
      presets->Add(item);
    }
    auto* more = new TSubmenuItem(nullptr);
    more->SetCaption(u"More");
    // Entering More sends the bar a cancel mode in the middle of the script's step, which closes
    // the whole submenu before Late is reached.
    more->OnPopup = [this](TObject*) { bar_->Perform(WM_CANCELMODE); };
    presets->Add(more);
    auto* late = new TMenuItem(nullptr);
    late->SetCaption(u"Late");
    more->Add(late);
  };
  // One line for each of the three openings below, used in order: a choice, a choice that gets
  // cancelled, and a dismissal.
  TScriptedDriver driver(u"popup Compact\npopup More/Late\ndismiss");
  bar_->ClickItem(presets);
  EXPECT_EQ(chosen, (std::vector<String>{u"Compact"}));
  EXPECT_EQ(bar_->OpenSubmenu(), nullptr);
  bar_->ClickItem(presets);  // the cancel mode closes the submenu: the choice is dropped
  EXPECT_EQ(chosen.size(), 1u);
  bar_->MouseClick();  // the centre of the bar: the submenu again, dismissed
  // The handler ran for the cancelled and the dismissed opening as well as for the one that ended
  // in a choice.
  EXPECT_EQ(rebuilt, 3);
  ASSERT_EQ(driver.Popups().size(), 3u);
  EXPECT_EQ(driver.Popups()[0].name, u"PresetsBtn");
  // Nested items are recorded by their path, the parent's caption and a slash first.
  EXPECT_EQ(driver.Popups()[0].items, (std::vector<String>{u"Default", u"Compact", u"More", u"More/Late"}));
  // No step may be left over; a leftover would mean that a menu failed to open.
  EXPECT_EQ(driver.PendingSteps(), 0);
}

TEST_F(ToolBarsTest, TheMouseDownHandlerAndTheDrawImageHook) {
  TMenuItem* button = AddButton(u"AttrBtn", NewAction(u"", 64));
  std::vector<std::string> log;
  bar_->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, int x, int) {
    log.push_back((b == TMouseButton::mbRight ? "right " : "left ") + std::to_string(x));
  };
  button->OnClick = [&](TObject*) { log.push_back("click"); };
  bar_->MouseDown(TMouseButton::mbRight, 0, 5, 5);
  bar_->MouseDown(TMouseButton::mbLeft, 0, 5, 5);
  bar_->MouseDown(TMouseButton::mbLeft, 0, 200, 5);  // beside the items
  // The bar's own handler runs before the item's click. A right press does not click, and a press
  // beside the items still reaches the bar's handler.
  EXPECT_EQ(log, (std::vector<std::string>{"right 5", "left 5", "click", "left 200"}));
  // The hook adds to the normal drawing: the item's own image 64 is already on the canvas when it
  // runs, and the frame and image 72 follow.
  bar_->OnDrawImage = [&](TToolbar* sender, TMenuItem*, TCanvas& canvas, const TRect& r) {
    canvas.Pen.Width = 2;
    canvas.FrameRect(TRect{r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1});
    sender->Images()->Draw(canvas, r.Left, r.Top, 72);
  };
  bar_->Paint();
  const auto& ops = bar_->Canvas().Ops();
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].image, 64);
  EXPECT_EQ(ops[1].kind, TCanvas::OpKind::FrameRect);
  EXPECT_EQ(ops[1].width, 2);
  // The hook was given the image's rectangle, 4,4 to 20,20, and widened it by one on every side.
  EXPECT_EQ(ops[1].rect, (TRect{3, 3, 21, 21}));
  EXPECT_EQ(ops[2].image, 72);
  // Images freed first: the bar forgets them.
  delete images_;
  // The bar drops its reference when the list is destroyed, so a later paint cannot reach freed
  // images. The fixture's images_ still holds the old address and must not be used from here on.
  EXPECT_EQ(bar_->Images(), nullptr);
}

TEST_F(ToolBarsTest, DocksPlaceToolbarsByRowAndPositionAndFloatingFollowsTheDockMode) {
  AddButton(u"A")->SetCaption(u"");
  auto* second = new TToolbar(form_);
  second->SetCurrentDock(dock_);
  for (int i = 0; i < 3; ++i) {
    auto* item = new TMenuItem(form_);
    second->Items().Add(item);
  }
  second->Relayout();
  bar_->Relayout();
  // One item gives 1 + 23 + 1 = 25, and three give 1 + 69 + 1 = 71.
  EXPECT_EQ(bar_->Width(), 25);
  EXPECT_EQ(second->Width(), 71);
  // One row: the second starts after the first.
  EXPECT_EQ(second->Left(), 25);
  EXPECT_EQ(dock_->Height(), 24);
  // A position beyond the end of the previous toolbar is kept as it is, leaving a gap from 25 to
  // 100.
  second->SetDockPos(100);
  EXPECT_EQ(second->Left(), 100);
  second->SetDockRow(1);
  EXPECT_EQ(second->Top(), 24);
  EXPECT_EQ(second->Left(), 100);
  // Two rows of 24. The toolbar keeps its position of 100 when it changes rows.
  EXPECT_EQ(dock_->Height(), 48);
  EXPECT_EQ(dock_->Toolbars(), (std::vector<TToolbar*>{bar_, second}));

  // A left dock makes its toolbars vertical.
  auto* left = Make<TToolbarDock>(form_, form_, u"LeftDock", 0, 0, 0, 0);
  left->SetPosition(TDockPosition::dpLeft);
  second->SetCurrentDock(left);
  EXPECT_TRUE(second->Vertical());
  // Length and thickness swap places: the 71 of the row becomes the height and the 24 becomes the
  // width.
  EXPECT_EQ(second->Height(), 71);
  EXPECT_EQ(second->Width(), 24);
  EXPECT_EQ(left->Width(), 24);
  EXPECT_EQ(dock_->Height(), 24);  // the top dock closed the second row

  // Floating.
  second->SetFloating(true);
  // Floating takes the toolbar out of its dock altogether: no parent, no current dock, horizontal
  // again, and the emptied dock shrinks to nothing.
  EXPECT_TRUE(second->Floating());
  EXPECT_EQ(second->Parent(), nullptr);
  EXPECT_EQ(second->CurrentDock(), nullptr);
  EXPECT_FALSE(second->Vertical());
  EXPECT_EQ(left->Width(), 0);
  second->SetFloating(false);  // back to its dock
  EXPECT_EQ(second->Parent(), left);
  EXPECT_EQ(second->CurrentDock(), left);
  bar_->SetDockMode(TToolbarDockMode::dmCannotFloat);
  EXPECT_THROW(bar_->SetFloating(true), EInvalidOperation);
  // Having no dock counts as floating, so this route is refused in the same way as SetFloating.
  EXPECT_THROW(bar_->SetCurrentDock(nullptr), EInvalidOperation);
  EXPECT_FALSE(bar_->Floating());
  bar_->SetCurrentDock(left);  // may change docks
  bar_->SetDockMode(TToolbarDockMode::dmCannotFloatOrChangeDocks);
  EXPECT_THROW(bar_->SetCurrentDock(dock_), EInvalidOperation);
  // The refused call left the toolbar where it was.
  EXPECT_EQ(bar_->CurrentDock(), left);
}

TEST_F(ToolBarsTest, UpdateItemsRunsTheActionsUpdatesUnlessTurnedOff) {
  TAction* action = NewAction(u"Paste", 4);
  bool canPaste = false;
  int updates = 0;
  // The handler counts its runs and copies canPaste into the action, so a stale button shows that
  // no update took place.
  action->OnUpdate = [&](TObject*) {
    ++updates;
    action->SetEnabled(canPaste);
  };
  TMenuItem* paste = AddButton(u"PasteBtn", action);
  bar_->UpdateItems();
  EXPECT_EQ(updates, 1);
  EXPECT_FALSE(paste->Enabled());
  canPaste = true;
  bar_->SetUpdateActions(false);
  bar_->UpdateItems();
  // With updates turned off the count stays at 1, although canPaste has changed and the button is
  // out of date.
  EXPECT_EQ(updates, 1);
  // The application's idle updates the form's actions either way.
  form_->Show();
  // The action joins a list owned by the shown form before the application goes idle, and that one
  // idle call raises the count from 1 to 2.
  auto* list = new TActionList(form_);
  action->SetActionList(list);
  app_.Idle();
  EXPECT_EQ(updates, 2);
  EXPECT_TRUE(paste->Enabled());
}

TEST_F(ToolBarsTest, AnActionSeesTheToolbarOrTheControlItCameFromWhileItRuns) {
  TAction* action = NewAction(u"Run", 1);
  std::vector<TComponent*> from;
  // The component is read inside the handler because it is set only for the length of the run;
  // afterwards it is null again.
  action->OnExecute = [&](TObject*) { from.push_back(action->ActionComponent()); };
  TMenuItem* button = AddButton(u"RunBtn", action);
  // Clicked through the bar, the action sees the toolbar and not the item. The same item clicked
  // directly, further down, gives null.
  bar_->ClickItem(button);
  auto* control = new TButton(form_);
  control->SetParent(form_);
  control->SetAction(action);
  control->Click();
  // By code, a shortcut or a menu item: no control.
  action->Execute();
  button->Click();
  EXPECT_EQ(from, (std::vector<TComponent*>{bar_, control, nullptr, nullptr}));
  EXPECT_EQ(action->ActionComponent(), nullptr);
}

TEST_F(ToolBarsTest, TheScriptClicksAToolbarsItemsByName) {
  bar_->SetParent(form_);  // on the form itself, as a frame's bar
  TAction* add = NewAction(u"Add", 31);
  int adds = 0;
  add->OnExecute = [&](TObject*) { ++adds; };
  AddButton(u"AddBtn", add);
  auto* presets = new TSubmenuItem(form_);
  presets->SetName(u"PresetsBtn");
  bar_->Items().Add(presets);
  auto* compact = new TMenuItem(form_);
  compact->SetCaption(u"Compact");
  // Setting the modal result is what lets ShowModal return mrOk once the script has chosen
  // Compact.
  compact->OnClick = [&](TObject*) { form_->SetModalResult(mrOk); };
  presets->Add(compact);
  // The second step opens the submenu and the third answers it while it is open, so their order
  // matters.
  TScriptedDriver driver(u"click EntityBar.AddBtn\nclick EntityBar.PresetsBtn\npopup Compact");
  EXPECT_EQ(form_->ShowModal(), mrOk);
  EXPECT_EQ(adds, 1);

  add->SetEnabled(false);
  // Each script fails at its first line, and the three messages tell apart a disabled item, an
  // item the bar does not have and an unknown toolbar.
  struct Case {
    const char16_t* script;
    const char16_t* message;
  };
  const Case cases[] = {
      {u"click EntityBar.AddBtn", u"Script line 1: EntityBar.AddBtn is disabled"},
      {u"click EntityBar.Missing", u"Script line 1: EntityBar.Missing is not visible"},
      {u"click Nowhere.AddBtn", u"Script line 1: form TForm has no control named Nowhere.AddBtn"},
  };
  for (const Case& c : cases) {
    // A new driver for each case, so that a failed script leaves no steps for the next one.
    TScriptedDriver failing(c.script);
    try {
      form_->ShowModal();
      ADD_FAILURE() << ToUtf8(c.script);
    } catch (const EScriptError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  EXPECT_EQ(adds, 1);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

TEST_F(ToolBarsTest, DockChangesAndMovesAreToldAndADockMayRefuseAToolbar) {
  std::vector<std::string> log;
  bar_->OnDockChanged = [&](TObject*) {
    log.push_back("dock " + (bar_->CurrentDock() ? ToUtf8(bar_->CurrentDock()->Name()) : std::string("floating")));
  };
  bar_->OnMove = [&](TObject*) { log.push_back(ToUtf8(Format(u"move %d %d", {bar_->DockRow(), bar_->DockPos()}))); };
  auto* bottom = Make<TToolbarDock>(form_, form_, u"BottomDock", 0, 0, 0, 0);
  bottom->SetPosition(TDockPosition::dpBottom);
  // Neither this call nor the next changes anything, and the log expected below has no entry for
  // them.
  bar_->SetCurrentDock(dock_);  // where it is already
  bar_->SetDockRow(0);          // unchanged
  bar_->SetCurrentDock(bottom);
  bar_->SetDockPos(40);
  bar_->SetDockRow(2);
  bar_->SetFloating(true);
  bar_->SetFloating(false);
  // SetDockPos(40) in row 0 logs "move 0 40", then SetDockRow(2) logs "move 2 40". Changing docks
  // or floating logs a dock entry alone, and ending the floating returns the bar to BottomDock.
  EXPECT_EQ(
      log, (std::vector<std::string>{"dock BottomDock", "move 0 40", "move 2 40", "dock floating", "dock BottomDock"}));
  // Only toolbars of the form's own are accepted here.
  dock_->OnAcceptToolbar = [&](TToolbarDock*, TToolbar* toolbar) { return toolbar->Owner() == form_; };
  // Made without an owner, so the handler above refuses it. The refusal arrives as an exception
  // and leaves the toolbar without a parent.
  TToolbar stranger(nullptr);
  EXPECT_THROW(stranger.SetCurrentDock(dock_), EInvalidOperation);
  EXPECT_EQ(stranger.Parent(), nullptr);
  bar_->SetCurrentDock(dock_);
  EXPECT_EQ(bar_->CurrentDock(), dock_);
}

TEST_F(ToolBarsTest, ADockInAnUpdateArrangesItsToolbarsOnceAtTheEnd) {
  AddButton(u"A");
  bar_->Relayout();
  const int height = dock_->Height();
  // With a height of zero the doubled height expected below would prove nothing.
  ASSERT_GT(height, 0);
  dock_->BeginUpdate();
  bar_->SetDockRow(1);
  auto* second = new TToolbar(form_);
  second->SetCurrentDock(dock_);
  EXPECT_EQ(dock_->Height(), height) << "held back";
  dock_->EndUpdate();
  // The new toolbar takes row 0 and the bar row 1. Even without items the new one fills a full
  // row, so the bar's top is one row height down.
  EXPECT_EQ(dock_->Height(), 2 * height);
  EXPECT_EQ(bar_->Top(), height);
}

TEST_F(ToolBarsTest, TheToolbarsPopupMenuIsForgottenWhenItGoes) {
  auto* menu = new TPopupMenu(form_);
  bar_->SetPopupMenu(menu);
  EXPECT_EQ(bar_->PopupMenu(), menu);
  // A negative priority is accepted and read back unchanged.
  bar_->SetChevronPriorityForNewItems(-1);
  EXPECT_EQ(bar_->ChevronPriorityForNewItems(), -1);
  delete menu;
  // Freeing the menu clears the bar's reference to it, as with the image list.
  EXPECT_EQ(bar_->PopupMenu(), nullptr);
}

}  // namespace
}  // namespace qor
