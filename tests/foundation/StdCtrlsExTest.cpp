// The kind button's table, the inline completion of the edit, the combo's
// drop-down width, the hyperlink label, the stored action shortcuts, the
// combo box's popup menu, the bit button's buffering and the status bar's
// hint event.
#include "foundation/controls/StdCtrlsEx.h"

#include <gtest/gtest.h>

#include "foundation/forms/ControlsEx.h"
#include "platform/os/Clipboard.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/Dialogs.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

// Covers each kind in the table, then bkCustom on its own, because that kind must change nothing
// and so has no expected values to list.
TEST(KindButtonTest, EachKindSetsCaptionResultDefaultAndCancel) {
  struct Case {
    TBitBtnKind kind;
    const Char* caption;
    TModalResult result;
    bool isDefault, isCancel;
  } cases[] = {
      {TBitBtnKind::bkOK, u"OK", mrOk, true, false},
      {TBitBtnKind::bkCancel, u"Cancel", mrCancel, false, true},
      {TBitBtnKind::bkHelp, u"Help", mrNone, false, false},
      {TBitBtnKind::bkYes, u"Yes", mrYes, true, false},
      {TBitBtnKind::bkNo, u"No", mrNo, false, true},
      {TBitBtnKind::bkClose, u"Close", mrNone, false, false},
      {TBitBtnKind::bkAbort, u"Abort", mrAbort, false, false},
      {TBitBtnKind::bkRetry, u"Retry", mrRetry, false, false},
      {TBitBtnKind::bkIgnore, u"Ignore", mrIgnore, false, false},
      {TBitBtnKind::bkAll, u"All", mrAll, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.caption));
    TKindButton button(nullptr);
    EXPECT_EQ(button.Width(), 81);
    // The flags start as the opposite of what the kind should give, so a SetKind that left either
    // one alone would fail. For bkOK, Default starts false and Cancel starts true.
    button.SetDefault(!c.isDefault);
    button.SetCancel(!c.isCancel);
    button.SetKind(c.kind);
    EXPECT_EQ(button.Caption(), c.caption);
    EXPECT_EQ(button.ModalResult(), c.result);
    EXPECT_EQ(button.Default(), c.isDefault);
    EXPECT_EQ(button.Cancel(), c.isCancel);
  }
  // bkCustom keeps the caption and the default flag set before it, where the kinds in the table
  // overwrite them.
  TKindButton custom(nullptr);
  custom.SetCaption(u"Mine");
  custom.SetDefault(true);
  custom.SetKind(TBitBtnKind::bkCustom);
  EXPECT_EQ(custom.Caption(), u"Mine");
  EXPECT_TRUE(custom.Default());
}

// Types each character through the form's pipeline.
void Type(TForm* form, const std::u32string& text) {
  // One press per code point, so a character beyond U+FFFF would go as a single press and not as
  // two surrogates.
  for (char32_t c : text) form->PressKey(0, 0, c);
}

TEST(EditExAutoCompleteTest, TypingCompletesAndBackspaceRemovesTheTail) {
  TApplication app;
  TForm* form = CreateForm<TForm>(&app);
  auto* edit = test::Make<TEditEx>(form, form, u"Edit", 0, 0, 200, 21);
  edit->AutoCompleteList().Add(u"TObject");
  edit->AutoCompleteList().Add(u"TStringList");
  // Both TStringList and TStrings start with "tstr" when case is ignored; the earlier one in the
  // list is expected to win.
  edit->AutoCompleteList().Add(u"TStrings");
  edit->SetAutoComplete(true);
  form->Show();
  edit->SetFocus();
  int changes = 0;
  edit->OnChange = [&](TObject*) { ++changes; };
  Type(form, U"tstr");
  EXPECT_EQ(edit->Text(), u"tstringList");  // the typed case, then the entry's rest
  // The 4 typed characters stay in front of the selection and the other 7 of the entry's 11
  // ("ingList") are selected, so the next key acts on the proposed tail.
  EXPECT_EQ(edit->SelStart(), 4);
  EXPECT_EQ(edit->SelLength(), 7);
  EXPECT_GT(changes, 0);
  // The first backspace takes only the selected tail and must not complete again, or the tail
  // would come straight back. The second takes a typed character, and "tst" stays as it is
  // although it still begins an entry.
  Type(form, U"\b");
  EXPECT_EQ(edit->Text(), u"tstr");
  EXPECT_EQ(edit->SelLength(), 0);
  EXPECT_EQ(edit->SelStart(), 4);
  Type(form, U"\b");
  EXPECT_EQ(edit->Text(), u"tst");
  Type(form, U"x");  // no entry: typed as usual
  EXPECT_EQ(edit->Text(), u"tstx");
  // A surrogate pair goes as one character.
  edit->SetText(u"a\U0001F600");
  // The text is three UTF-16 units, one letter and two surrogates, so 3 is its end. Removing a
  // single unit would leave a lone surrogate behind the letter.
  edit->SetSelStart(3);
  Type(form, U"\b");
  EXPECT_EQ(edit->Text(), u"a");
  // Off: no completion.
  edit->SetAutoComplete(false);
  // The list still holds the matching entries, so only the switched-off property can keep "tstr"
  // from being completed.
  edit->SetText(String());
  Type(form, U"tstr");
  EXPECT_EQ(edit->Text(), u"tstr");
}

// The width needed is the widest item plus 6 plus extra, and 17 more when there are more items
// than rows. The result is that sum or the combo's own width, whichever is larger.
TEST(ComboWidthTest, TheDropDownIsNeverNarrowerThanTheCombo) {
  struct Case {
    int comboWidth;
    int items;  // each "item NN" is 7 characters: 49 pixels
    int dropDownCount;
    int extra;
    int expected;
  } cases[] = {
      {200, 3, 8, 0, 200},       // 55 needed, the combo is wider
      {40, 3, 8, 0, 55},         // 49 + 6
      {40, 10, 8, 10, 65 + 17},  // more items than rows: the scroll bar too
      {70, 10, 8, 0, 55 + 17},   // 70 - 17 < 55
      {80, 10, 8, 0, 80},
  };
  for (const Case& c : cases) {
    TComboBox combo(nullptr);
    combo.SetWidth(c.comboWidth);
    combo.SetDropDownCount(c.dropDownCount);
    // Two digits keep all captions equally long, so the widest item measures 49 pixels in each
    // case.
    for (int i = 0; i < c.items; ++i) combo.Items().Add(Format(u"item %.2d", {i}));
    // Third case: 49 + 6 + 10 = 65, and 10 items in 8 rows add 17, which makes 82 against a combo
    // of 40. Last case: 55 + 17 = 72 is below 80, so the combo's width stays.
    FitComboDropDownWidth(combo, c.extra);
    EXPECT_EQ(combo.DropDownWidth(), c.expected) << c.comboWidth << " " << c.items;
    EXPECT_GE(combo.DropDownWidth(), combo.Width());
  }
}

TEST(HyperLabelTest, LoadedAsALink) {
  THyperLabel label(nullptr);
  // Loaded is called by hand because the label is made in code here; the link's look is checked
  // only after it.
  label.Loaded();
  EXPECT_TRUE(label.Font().Style & fsUnderline);
  EXPECT_EQ(label.Font().Color, clHotLight);
  EXPECT_EQ(label.Cursor(), crHandPoint);
  // The panel has its colour, bevel and border from the constructor alone, without a Loaded call.
  THintPanel panel(nullptr);
  EXPECT_EQ(panel.Color(), clInfoBk);
  EXPECT_EQ(panel.BevelOuter(), TBevelCut::bvLowered);
  EXPECT_EQ(panel.BorderWidth(), 2);
}

// Each action stands for one way a stored value can be met: written and read back, replaced by
// text without a number, replaced by a value of another type, and not stored at all.
TEST(ActionShortCutsTest, SavedAndLoadedByActionName) {
  test::HomeScope home;
  FlushRegistryCache();
  TActionList actions(nullptr);
  auto add = [&](const Char* name, TShortCut shortCut) {
    auto* action = new TAction(&actions);
    action->SetName(name);
    action->SetActionList(&actions);
    action->SetShortCut(shortCut);
    return action;
  };
  TAction* copy = add(u"CopyAction", ShortCut('C', ssCtrl | ssShift));
  TAction* none = add(u"NoneAction", scNone);
  TAction* slash = add(u"SlashAction", ShortCut(0x2F, ssCtrl));
  {
    // This registry object ends with the block, so the writing side is gone before the same key is
    // opened again for reading.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Test\\Keys", true));
    SaveActionShortCuts(actions, reg);
    // The number comes first, then the readable name. 24643 is 0x6043: 0x43 for C, 0x2000 for
    // Shift and 0x4000 for Ctrl.
    EXPECT_EQ(reg.ReadString(u"CopyAction"), u"#24643;Shift+Ctrl+C");
    EXPECT_EQ(reg.ReadString(u"NoneAction"), u"");
    // 16431 is 0x402F, the key code 0x2F given above plus 0x4000 for Ctrl.
    EXPECT_EQ(reg.ReadString(u"SlashAction"), u"#16431;Ctrl+/");
    reg.WriteString(u"NoneAction", u"Ctrl+N");  // an older value, by name
    reg.WriteInteger(u"SlashAction", 5);        // of another type: skipped
  }
  // The shortcuts are changed after saving, so Shift+Ctrl+C can come back only from the registry.
  // Ctrl+Q differs from the saved Ctrl+/, which shows that a skipped value leaves the current
  // shortcut in place.
  copy->SetShortCut(scNone);
  slash->SetShortCut(ShortCut('Q', ssCtrl));
  // Added after the save, so the key has no value for it and loading must leave F2 alone.
  TAction* missing = add(u"MissingAction", ShortCut(VK_F2, 0));
  TRegistry reg(TRootKey::CurrentUser, true);
  ASSERT_TRUE(reg.OpenKeyReadOnly(u"\\Software\\Test\\Keys"));
  LoadActionShortCuts(actions, reg);
  EXPECT_EQ(copy->ShortCut(), ShortCut('C', ssCtrl | ssShift));
  EXPECT_EQ(none->ShortCut(), ShortCut('N', ssCtrl));
  EXPECT_EQ(slash->ShortCut(), ShortCut('Q', ssCtrl));
  EXPECT_EQ(missing->ShortCut(), ShortCut(VK_F2, 0));
}

TEST(EditColoursTest, ReadOnlyAndEnabledStatesColourTheEdit) {
  TEdit edit(nullptr);
  TLabel label(nullptr);
  // Red is neither of the two colours the helpers give an edit, so a write to the label's colour
  // would show.
  label.SetColor(clRed);
  SetEditReadOnly(edit, true);
  EXPECT_TRUE(edit.ReadOnly());
  EXPECT_TRUE(IsEditReadOnly(edit));
  EXPECT_EQ(edit.Color(), clBtnFace);
  SetEditReadOnly(edit, false);
  EXPECT_EQ(edit.Color(), clWindow);
  SetEditReadOnly(label, true);  // no read-only state: left alone
  EXPECT_FALSE(IsEditReadOnly(label));
  EXPECT_EQ(label.Color(), clRed);
  // Disabling uses the same pair of colours as read-only: clBtnFace while the edit cannot be
  // changed, clWindow once it can.
  SetControlEnabled(edit, false);
  EXPECT_FALSE(edit.Enabled());
  EXPECT_EQ(edit.Color(), clBtnFace);
  SetControlEnabled(edit, true);
  EXPECT_EQ(edit.Color(), clWindow);
}

TEST(StatusBarExTest, ClicksNameThePanelUnderThePress) {
  TStatusBarEx bar(nullptr);
  bar.SetBounds(0, 0, 300, 19);
  bar.Panels() = {TStatusPanel{u"Line 1", 80}, TStatusPanel{u"Insert", 60}};
  std::vector<int> clicked, doubled;
  bar.OnPanelClick = [&](TStatusBar* sender, int index) {
    EXPECT_EQ(sender, &bar);
    clicked.push_back(index);
  };
  bar.OnPanelDblClick = [&](TStatusBar*, int index) { doubled.push_back(index); };
  struct Case {
    int x;
    // no
    int panel;
  } cases[] = {{0, 0}, {79, 0}, {80, 1}, {139, 1}, {140, -1}, {299, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(bar.PanelAtPos(TPoint{c.x, 5}), c.panel) << c.x;
    clicked.clear();
    // MouseClick carries no position, so the press must come first: the panel reported is the one
    // under it.
    bar.MouseDown(TMouseButton::mbLeft, ssLeft, c.x, 5);
    bar.MouseClick();
    // A click beyond the last panel must not raise the event at all, not even with -1.
    EXPECT_EQ(clicked, c.panel < 0 ? std::vector<int>{} : std::vector<int>{c.panel}) << c.x;
  }
  bar.MouseDown(TMouseButton::mbLeft, ssLeft, 100, 5);
  bar.MouseDblClick();
  EXPECT_EQ(doubled, (std::vector<int>{1}));
  EXPECT_EQ(bar.GetPanelRect(1), (TRect{80, 0, 140, 19}));
  // The index just past the last panel stands for the space left over, from 80 + 60 = 140 to the
  // bar's width. Indexes further out, or negative, give an empty rectangle.
  EXPECT_EQ(bar.GetPanelRect(2), (TRect{140, 0, 300, 19}));  // the rest of the bar
  EXPECT_EQ(bar.GetPanelRect(3), TRect{});
  EXPECT_EQ(bar.GetPanelRect(-1), TRect{});
  // With no panels, index 0 is also one past the last, yet it gives an empty rectangle and not the
  // whole bar.
  bar.Panels().clear();
  EXPECT_EQ(bar.GetPanelRect(0), TRect{});
}

class ComboBoxPopupMenuTest : public testing::Test {
 protected:
  // SetBackend returns the backend it replaces, so one call installs the in-memory clipboard and
  // keeps the former one for the destructor.
  ComboBoxPopupMenuTest() : previousClipboard_(Clipboard().SetBackend(std::make_shared<TMemoryClipboardBackend>())) {
    form_ = CreateForm<TForm>(&app_);
    combo_ = test::Make<TQoComboBoxEx>(form_, form_, u"Combo", 0, 0, 150, 21);
    combo_->Items().Add(u"alpha beta");
    menu_ = new TDefaultComboBoxPopupMenu(combo_);
  }
  ~ComboBoxPopupMenuTest() override { Clipboard().SetBackend(previousClipboard_); }
  std::vector<String> EnabledItems() {
    // The enabled states are worked out in OnPopup, so it is called directly to refresh them
    // without showing the menu.
    menu_->OnPopup(menu_);
    std::vector<String> names;
    for (const Char* name : {u"UndoItem", u"CutItem", u"CopyItem", u"PasteItem", u"SelectAllItem"}) {
      TMenuItem* item = menu_->Items().FindItem(name);
      if (item && item->Enabled()) names.emplace_back(name);
    }
    return names;
  }
  // The name must exist, as the result of FindItem is used unchecked. OnPopup is not run first, so
  // the item keeps whatever enabled state it last had.
  void Choose(StringView name) { menu_->Items().FindItem(name)->Click(); }

  std::shared_ptr<IClipboardBackend> previousClipboard_;
  TApplication app_;
  TForm* form_;
  TQoComboBoxEx* combo_;
  TDefaultComboBoxPopupMenu* menu_;
};

TEST_F(ComboBoxPopupMenuTest, TheMenuNeverShowsUndo) {
  combo_->SetText(u"alpha");
  combo_->SelectAll();
  // The script picks Copy when the menu opens, so the clipboard check below also proves that the
  // command ran on the selection.
  TScriptedDriver driver(u"popup Copy\n");
  menu_->Popup(10, 10);
  ASSERT_EQ(driver.Popups().size(), 1u);
  // Undo is missing from what is shown, while a separator still stands first.
  EXPECT_EQ(driver.Popups()[0].items, (std::vector<String>{u"-", u"Cut", u"Copy", u"Paste", u"-", u"Select all"}));
  EXPECT_EQ(Clipboard().AsText(), u"alpha");
  ASSERT_NE(menu_->Items().FindItem(u"UndoItem"), nullptr);
  EXPECT_FALSE(menu_->Items().FindItem(u"UndoItem")->Visible());
}

// Cut and Copy need a selection, Paste needs text on the clipboard and Select all needs some text.
// The csDropDownList case meets all of these and still loses Cut and Paste, because its text
// cannot be edited.
TEST_F(ComboBoxPopupMenuTest, ItemsAreEnabledByTheCombosTextSelectionStyleAndClipboard) {
  struct Case {
    TComboBoxStyle style;
    const Char* text;
    int selStart, selLength;
    const Char* clipboard;  // nullptr: no text on the clipboard
    std::vector<String> enabled;
  } cases[] = {
      {TComboBoxStyle::csDropDown, u"", 0, 0, nullptr, {}},
      {TComboBoxStyle::csDropDown, u"alpha", 1, 0, nullptr, {u"SelectAllItem"}},
      {TComboBoxStyle::csDropDown, u"alpha", 1, 2, nullptr, {u"CutItem", u"CopyItem", u"SelectAllItem"}},
      {TComboBoxStyle::csDropDown, u"alpha", 1, 2, u"x", {u"CutItem", u"CopyItem", u"PasteItem", u"SelectAllItem"}},
      {TComboBoxStyle::csDropDownList, u"alpha beta", 0, 5, u"x", {u"CopyItem", u"SelectAllItem"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << ToUtf8(c.text) << " " << c.selStart << "+" << c.selLength);
    // The combo and clipboard are shared by all cases, so text from the case before must go first;
    // a nullptr case relies on this.
    Clipboard().Clear();
    if (c.clipboard) Clipboard().SetAsText(c.clipboard);
    combo_->SetStyle(c.style);
    // The text of the csDropDownList case is the item added by the fixture, since such a combo can
    // show only its own items.
    combo_->SetText(c.text);
    combo_->SetSelStart(c.selStart);
    combo_->SetSelLength(c.selLength);
    EXPECT_EQ(EnabledItems(), c.enabled);
  }
}

TEST_F(ComboBoxPopupMenuTest, CutPasteAndSelectAllWorkOnTheCombosText) {
  combo_->SetText(u"alpha beta");
  // Characters 5 to 9 are the space and "beta", so the cut text begins with a space.
  combo_->SetSelStart(5);
  combo_->SetSelLength(5);
  Choose(u"CutItem");
  EXPECT_EQ(combo_->Text(), u"alpha");
  EXPECT_EQ(Clipboard().AsText(), u" beta");
  combo_->SetSelStart(0);
  Choose(u"PasteItem");
  EXPECT_EQ(combo_->Text(), u" betaalpha");
  // The caret ends behind the 5 pasted characters, not at the start where it was put.
  EXPECT_EQ(combo_->SelStart(), 5);
  Choose(u"SelectAllItem");
  EXPECT_EQ(combo_->SelLength(), 10);
}

// Both values come from the constructor. If the button followed its parent, the parent's setting
// could replace its own.
TEST(BitBtnExTest, IsDoubleBufferedByDefaultAndDoesNotFollowItsParent) {
  TBitBtnEx button(nullptr);
  EXPECT_TRUE(button.DoubleBuffered());
  EXPECT_FALSE(button.ParentDoubleBuffered());
}

TEST(StatusBarExTest, OnShowHintDecidesWhetherTheHintShows) {
  TApplication app;
  TForm* form = CreateForm<TForm>(&app);
  auto* bar = test::Make<TStatusBarEx>(form, form, u"Bar", 0, 0, 200, 20);
  bar->SetHint(u"status");
  bar->SetShowHint(true);
  // The hint does show without a handler, so the null result below can only come from canShow.
  EXPECT_NE(app.ActivateHint(bar, TPoint{5, 5}), nullptr);
  bar->OnShowHint = [](String&, bool& canShow, THintInfo&) { canShow = false; };
  EXPECT_EQ(app.ActivateHint(bar, TPoint{5, 5}), nullptr);
}

}  // namespace
}  // namespace qor
