// Rich hints: the split into title and body, the shortcut in the title, the
// window's size and painting, and which hints the handler takes over.
#include "foundation/forms/SuperHints.h"

#include <gtest/gtest.h>

#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/Menus.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ToolBars.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

using test::Make;

// The leading at sign is dropped and the first bar divides title from body. A shortcut joins the
// title in brackets only if it is not scNone and showing shortcuts is on.
TEST(SuperHintsTest, SplitGivesTitleAndBody) {
  struct Case {
    const Char* source;
    TShortCut shortCut;
    bool showShortCuts;
    const Char* title;
    const Char* body;
  } cases[] = {
      {u"@Resize|Drag handle to resize", scNone, true, u"Resize", u"Drag handle to resize"},
      {u"@Title|Body|more", scNone, true, u"Title", u"Body|more"},  // split at the first bar
      {u"@Only a title", scNone, true, u"Only a title", u""},
      {u"@Copy|Copies\\Nthe text", scNone, true, u"Copy", u"Copies\r\nthe text"},
      {u"@Copy|Copies", ShortCut('C', ssCtrl), true, u"Copy (Ctrl+C)", u"Copies"},
      {u"@Copy|Copies", ShortCut('C', ssCtrl), false, u"Copy", u"Copies"},
      {u"@Toggle|x", ShortCut(0x2F, ssCtrl), true, u"Toggle (Ctrl+/)", u"x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.source));
    // The backslash and N in a hint are two characters that become one CR LF pair in the body. The
    // key code 0x2F appears as its character, giving "Ctrl+/".
    const TSuperHintText split = SplitSuperHint(c.source, c.shortCut, c.showShortCuts);
    EXPECT_EQ(split.title, c.title);
    EXPECT_EQ(split.body, c.body);
  }
}

class SuperHintsAppTest : public testing::Test {
 protected:
  SuperHintsAppTest() {
    form_ = new TForm(&app_);
    form_->SetBounds(0, 0, 400, 300);
    button_ = Make<TButton>(&owner_, form_, u"CopyBtn", 10, 10, 75, 25);
    button_->SetShowHint(true);
  }
  // Runs before the members are destroyed and also after a failed assertion, so the handler
  // neither outlives app_ nor reaches the next test.
  ~SuperHintsAppTest() override { UninstallSuperHints(); }

  // Members are destroyed in reverse order, so owner_ goes first, while app_ and the form created
  // with it as owner still exist.
  TApplication app_;
  TComponent owner_{nullptr};
  TForm* form_;
  TButton* button_;
};

TEST_F(SuperHintsAppTest, AnAtHintShowsTheBoldTitleAboveTheBody) {
  InstallSuperHints();
  button_->SetHint(u"@Copy|Copies the selection to the clipboard");
  THintWindow* window = app_.ActivateHint(button_, TPoint{5, 5});
  auto* rich = dynamic_cast<TQoSuperHintWindow*>(window);
  ASSERT_NE(rich, nullptr);
  EXPECT_EQ(rich->Title(), u"Copy");
  EXPECT_EQ(rich->Body(), u"Copies the selection to the clipboard");
  // The rich hint brings its own time-out; a plain hint keeps the application's HintHidePause.
  EXPECT_EQ(app_.LastHintInfo().HideTimeout, 60000);
  EXPECT_EQ(app_.LastHintInfo().HintData, button_);
  EXPECT_EQ(window->Caption(), u"Copy");  // the short hint without its at sign
  EXPECT_EQ(rich->Font().Name, u"Tahoma");
  // Size: the body and the title (bold) measured, 8 between, 22 x 18 more.
  const int bodyWidth = 37 * TCanvas::kCharWidth;
  // The body's 37 characters are wider than the title's 4, so the body alone sets the width.
  EXPECT_EQ(window->Width(), bodyWidth + 22);
  // Two lines, one for the title and one for the body: the text is not wrapped at this length.
  EXPECT_EQ(window->Height(), 2 * TCanvas::kLineHeight + 8 + 18);
  TCanvas& canvas = window->Canvas();
  // Drawing recorded before this point is dropped, so that the two texts counted below come from
  // this Paint alone.
  canvas.ClearOps();
  window->Paint();
  std::vector<TCanvas::Op> texts;
  for (const TCanvas::Op& op : canvas.Ops())
    if (op.kind == TCanvas::OpKind::TextOut) texts.push_back(op);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, u"Copy");
  EXPECT_EQ(texts[0].style, fsBold);
  EXPECT_EQ(texts[0].at, (TPoint{10, 10}));
  EXPECT_EQ(texts[1].text, u"Copies the selection to the clipboard");
  // The bold style must be taken back after the title, or the body would be drawn bold and wider
  // than it was measured.
  EXPECT_EQ(texts[1].style, 0);
  // The body starts one line and the gap of 8 below the title, the same gap that is counted in the
  // window's height.
  EXPECT_EQ(texts[1].at, (TPoint{10, 10 + TCanvas::kLineHeight + 8}));
}

TEST_F(SuperHintsAppTest, TheActionShortcutGoesInBracketsAfterTheTitle) {
  InstallSuperHints();
  TActionList actions(&owner_);
  auto* copy = new TAction(&actions);
  copy->SetActionList(&actions);
  copy->SetShortCut(ShortCut('C', ssCtrl));
  copy->SetHint(u"@Copy|Copies");
  // The button has no hint of its own in this test: the text and the shortcut both reach the
  // window through the action.
  button_->SetAction(copy);
  button_->SetShowHint(true);
  auto* rich = dynamic_cast<TQoSuperHintWindow*>(app_.ActivateHint(button_, TPoint{5, 5}));
  ASSERT_NE(rich, nullptr);
  EXPECT_EQ(rich->Title(), u"Copy (Ctrl+C)");
  app_.SetHintShortCuts(false);
  // The hint is activated again because the title is put together at activation; the window from
  // before is not expected to change.
  rich = dynamic_cast<TQoSuperHintWindow*>(app_.ActivateHint(button_, TPoint{5, 5}));
  ASSERT_NE(rich, nullptr);
  EXPECT_EQ(rich->Title(), u"Copy");
}

// The at sign alone decides: a hint without it keeps the standard window, its short part as the
// caption and the usual time-out.
TEST_F(SuperHintsAppTest, OtherHintsKeepTheStandardWindow) {
  InstallSuperHints();
  button_->SetHint(u"Copy|Copies");
  THintWindow* window = app_.ActivateHint(button_, TPoint{5, 5});
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(dynamic_cast<TQoSuperHintWindow*>(window), nullptr);
  EXPECT_EQ(window->Caption(), u"Copy");
  EXPECT_EQ(app_.LastHintInfo().HideTimeout, app_.HintHidePause());
  // Without the handler an at hint is plain too.
  UninstallSuperHints();
  button_->SetHint(u"@Copy|Copies");
  window = app_.ActivateHint(button_, TPoint{5, 5});
  EXPECT_EQ(dynamic_cast<TQoSuperHintWindow*>(window), nullptr);
  // With no handler the at sign is ordinary text and stays in the caption, while the part after
  // the bar is still left out.
  EXPECT_EQ(window->Caption(), u"@Copy");
}

TEST_F(SuperHintsAppTest, AnEarlierHandlerRunsFirstAndMayRefuse) {
  int calls = 0;
  // Set before the installation, so this is the handler that the rich hints have to call first. It
  // refuses the first call and allows the later ones.
  app_.OnShowHint = [&](String&, bool& canShow, THintInfo&) {
    ++calls;
    canShow = calls > 1;
  };
  InstallSuperHints();
  InstallSuperHints();  // once only
  button_->SetHint(u"@Copy|Copies");
  EXPECT_EQ(app_.ActivateHint(button_, TPoint{5, 5}), nullptr);
  EXPECT_NE(dynamic_cast<TQoSuperHintWindow*>(app_.ActivateHint(button_, TPoint{5, 5})), nullptr);
  // One call for each activation, the refused one included, although the installation was asked
  // for twice.
  EXPECT_EQ(calls, 2);
  UninstallSuperHints();
  // A single uninstall is enough after two installs and puts the earlier handler back: it counts
  // this third call and allows it, and the window is the standard one.
  EXPECT_EQ(app_.ActivateHint(button_, TPoint{5, 5})->ClassName(), u"THintWindow");
  EXPECT_EQ(calls, 3);
}

TEST_F(SuperHintsAppTest, ToolbarsTakeRichHintsOnlyWithTheToolbarWindow) {
  auto* dock = new TToolbarDock(&owner_);
  dock->SetParent(form_);
  auto* toolbar = new TToolbar(&owner_);
  toolbar->SetCurrentDock(dock);
  auto* item = new TMenuItem(&owner_);
  item->SetCaption(u"Paste");
  item->SetHint(u"@Paste|Inserts the clipboard");
  item->SetShortCut(ShortCut('V', ssCtrl));
  toolbar->Items().Add(item);
  toolbar->SetHint(u"@Toolbar|The bar");
  toolbar->SetShowHint(true);
  const TRect r = toolbar->ItemRect(item);
  // Two pixels inside the item's corner, so the hint asked for is the item's and not the toolbar's
  // own.
  const TPoint onItem{r.Left + 2, r.Top + 2};

  InstallSuperHints();
  // The general handler leaves toolbars alone, even though both the item's hint and the toolbar's
  // begin with an at sign.
  EXPECT_EQ(dynamic_cast<TQoSuperHintWindow*>(app_.ActivateHint(toolbar, onItem)), nullptr);
  InstallToolbarSuperHints();
  auto* rich = dynamic_cast<TTBSuperHintWindow*>(app_.ActivateHint(toolbar, onItem));
  ASSERT_NE(rich, nullptr);
  EXPECT_EQ(rich->Title(), u"Paste (Ctrl+V)");
  EXPECT_EQ(rich->Body(), u"Inserts the clipboard");
  // Off the items there is no source: the hint text is the body, no title.
  rich = dynamic_cast<TTBSuperHintWindow*>(app_.ActivateHint(toolbar, TPoint{r.Right + 50, r.Top + 2}));
  ASSERT_NE(rich, nullptr);
  EXPECT_EQ(rich->Title(), u"");
  // The toolbar's hint is "@Toolbar|The bar"; its short part, without the at sign, is what arrives
  // as the body.
  EXPECT_EQ(rich->Body(), u"Toolbar");
  // Other controls still get the rich window.
  button_->SetHint(u"@Copy|Copies");
  // The toolbar window class now serves ordinary controls as well, so the button gets it too.
  EXPECT_NE(dynamic_cast<TTBSuperHintWindow*>(app_.ActivateHint(button_, TPoint{5, 5})), nullptr);
}

// Opens the toolbar's submenu, selects an item in its popup window and asks
// for the hint there; chooses nothing.
class PopupHintDriver : public TModalDriver {
 public:
  PopupHintDriver(TApplication& app, TToolbar& toolbar) : app_(app), toolbar_(toolbar) {}
  TModalResult MessageBox(TDialogRequest&) override { return mrCancel; }
  void Step(TCustomForm& form) override { form.SetModalResult(mrCancel); }
  TMenuItem* PopupMenu(TMenuItem& root, const String&, int, int) override {
    // The popup window exists only while the menu is open, so the hints must be asked for inside
    // this call.
    TTBPopupWindow* popup = toolbar_.OpenPopup();
    EXPECT_NE(popup, nullptr);
    // A fatal assertion cannot be used in a function that returns a value, so the null case is
    // left by hand.
    if (!popup) return nullptr;
    EXPECT_EQ(&popup->Items(), &root);
    rich = dynamic_cast<TTBSuperHintWindow*>(app_.ActivateHint(popup, TPoint{2, 2}));
    // Kept as text because rich is overwritten by the second activation below. The result is
    // "none" if no rich window came.
    noSelection = rich ? rich->Title() + u"|" + rich->Body() : u"none";
    popup->SetSelected(root.Items(0));
    rich = dynamic_cast<TTBSuperHintWindow*>(app_.ActivateHint(popup, TPoint{2, 2}));
    return nullptr;
  }
  TApplication& app_;
  TToolbar& toolbar_;
  // Read by the test after the popup has closed; it stays null if the menu was never opened.
  TTBSuperHintWindow* rich = nullptr;
  String noSelection;
};

TEST_F(SuperHintsAppTest, ThePopupWindowOfAToolbarShowsTheSelectedItemsHintAboveIt) {
  app_.SetMainForm(form_);
  auto* dock = new TToolbarDock(&owner_);
  dock->SetParent(form_);
  auto* toolbar = new TToolbar(&owner_);
  toolbar->SetCurrentDock(dock);
  auto* edit = new TMenuItem(&owner_);
  edit->SetCaption(u"Edit");
  toolbar->Items().Add(edit);
  auto* paste = new TMenuItem(&owner_);
  paste->SetCaption(u"Paste");
  paste->SetHint(u"@Paste|Inserts the clipboard");
  paste->SetShortCut(ShortCut('V', ssCtrl));
  edit->Add(paste);

  InstallSuperHints();
  // A popup window made by itself, with an item selected: the general handler alone gives it no
  // rich hint.
  TTBPopupWindow probe(nullptr, *edit);
  probe.SetSelected(paste);
  EXPECT_EQ(dynamic_cast<TQoSuperHintWindow*>(app_.ActivateHint(&probe, TPoint{2, 2})), nullptr);

  InstallToolbarSuperHints();
  PopupHintDriver driver(app_, *toolbar);
  // The driver is a local object, so it is in place only for the click and the previous one is put
  // back at once.
  TModalDriver* previous = SetModalDriver(&driver);
  // Returns only after the driver's PopupMenu has run, so its results can be read straight away.
  toolbar->ClickItem(edit);
  SetModalDriver(previous);
  EXPECT_EQ(toolbar->OpenPopup(), nullptr);
  ASSERT_NE(driver.rich, nullptr);
  EXPECT_EQ(driver.rich->Title(), u"Paste (Ctrl+V)");
  EXPECT_EQ(driver.rich->Body(), u"Inserts the clipboard");
  // A hint for a popup window gets the form as its parent window, unlike the button's hint further
  // down, which has none.
  EXPECT_EQ(driver.rich->ParentWindow(), form_);
  // Nothing selected: no hint text, so no window.
  EXPECT_EQ(driver.noSelection, u"none");
  // Other hint windows belong to no window.
  button_->SetHint(u"@Copy|Copies");
  auto* other = dynamic_cast<TTBSuperHintWindow*>(app_.ActivateHint(button_, TPoint{5, 5}));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->ParentWindow(), nullptr);
}

}  // namespace
}  // namespace qor
