// The search bar bases driven like a user does: an edit in an active form,
// its drop-down form filled from a list of names, the keys, the placement
// below the edit, the shared options with their popup menu, and the
// explorer's search edit.
#include "explorer/filters/SearchBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/stores/ConfigStore.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/StdCtrls.h"
#include "tests/support/ConfigStoreFixture.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

// A form over a list of names: a header row when asked, then every name
// that matches the search text.
class TNamesSearchForm : public TCustomSearchForm {
 public:
  using TCustomSearchForm::TCustomSearchForm;

  // UpdateList adds the header row only above at least one match, so with the flag set an empty
  // list still has no row to skip.
  bool SkipFirstRow() override { return header; }
  // Every call is recorded, repeats included, so a test can tell a candidate that was only shown
  // (one entry) from one that was also taken (two entries).
  void ItemSelected(TListItem& item) override { selected.push_back(item.Caption); }
  void UpdateList() override {
    ++updates;
    rows.clear();
    // After a reset the list stays empty, whatever the names are.
    if (SearchText() != kResetSearchText) {
      for (const String& name : names) {
        if (NameMatches(name)) rows.push_back(name);
      }
    }
    if (header && !rows.empty()) rows.insert(rows.begin(), u"-- header --");
    // The list is told only how many rows there are and asks for their captions later through
    // ListViewData, so rows must be complete by now.
    ListView()->SetItemCount(static_cast<int>(rows.size()));
  }
  // A colour unlike the system colours, so the drawing test can tell that the row's background
  // came from here.
  void GetItemColor(TListItem&, TColor& color) override { color = clYellow; }

  std::vector<String> names;
  bool header = false;
  std::vector<String> rows;
  std::vector<String> selected;
  int updates = 0;

 protected:
  // at() throws for an index outside rows, so a test that replaces rows by hand must set the item
  // count to match.
  void ListViewData(TListItem& item) override { item.Caption = rows.at(static_cast<std::size_t>(item.Index())); }
};

// The search edit under test. It hands its names to the form it creates and counts how often the
// focus is sent back to the target control.
class TNamesSearchEdit : public TCustomSearchEdit {
 public:
  TNamesSearchEdit(TComponent* owner, TWinControl* target) : TCustomSearchEdit(owner), target_(target) {}
  void FocusTarget() override {
    ++focusTargets;
    SafeSetFocus(target_);
  }
  // The cast holds because CreateSearchForm makes no other kind of form. GetSearchForm creates the
  // form on first use, so this call can be what creates it.
  TNamesSearchForm* Form() { return static_cast<TNamesSearchForm*>(GetSearchForm()); }
  // Copied into the form when it is created; a later change here doesn't reach a form that already
  // exists. The matches keep this order.
  std::vector<String> names{u"AddItem", u"ReAdd", u"Adder", u"Clear", u"addRef"};
  int focusTargets = 0;

 protected:
  TCustomSearchForm* CreateSearchForm() override {
    // The edit owns the form, so deleting the edit frees the form with it.
    auto* form = CreateForm<TNamesSearchForm>(this);
    form->names = names;
    return form;
  }

 private:
  TWinControl* target_;
};

// Options, stored form states and the keyboard state are shared by the whole process, so they are
// reset before and after each test. The widgets start as an active form with the focus on the
// target, away from the search edit.
class SearchBarTest : public testing::Test {
 protected:
  SearchBarTest() {
    ResetKeyboardState();
    ResetSearchBarOptions();
    // Bounds stored by an earlier test would otherwise be restored and override the default
    // placement.
    FormStateStore().States().Clear();
    app_.Screen().SetMonitors({TMonitor{TRect{0, 0, 1280, 1024}, TRect{0, 0, 1280, 984}, true}});
    form_ = CreateForm<TForm>(&app_);
    form_->SetBounds(100, 100, 600, 400);
    target_ = test::Make<TEdit>(form_, form_, u"Target", 10, 300, 100, 21);
    // The target is passed to the constructor, so it has to be created before the edit.
    edit_ = new TNamesSearchEdit(form_, target_);
    edit_->SetName(u"SearchEdit");
    edit_->SetBounds(20, 10, 200, 21);
    edit_->SetParent(form_);
    form_->Show();
    form_->Activate();
    // With the focus starting elsewhere, StartSearch makes the edit really gain it, and the end of
    // a search has a control to return to.
    target_->SetFocus();
  }
  // This body runs before app_ is destroyed, so forms may still be alive here. It doesn't touch
  // edit_, which a test may have deleted.
  ~SearchBarTest() override {
    ResetSearchBarOptions();
    FormStateStore().States().Clear();
    ResetKeyboardState();
  }
  // Keys go to the main form, even while the drop-down is open. Tests that press a key inside the
  // list call PressKey on the search form instead.
  void Press(TWord key, TShiftState shift = 0) { form_->PressKey(key, shift); }
  // Focus to the search edit and type text.
  TNamesSearchForm* StartSearch(StringView text) {
    // Typed characters go to the focused control, so the focus must move first.
    edit_->SetFocus();
    form_->TypeText(text);
    return edit_->Form();
  }

  TApplication app_;
  TForm* form_;
  TEdit* target_;
  TNamesSearchEdit* edit_;
};

// ---- options --------------------------------------------------------------------------

TEST_F(SearchBarTest, AnOptionChangeReachesEveryObserverOnce) {
  EXPECT_FALSE(SearchBarOptions().CaseSensitive());
  EXPECT_TRUE(SearchBarOptions().SubStrings());
  // Counts are compared with this starting value, so other registered observers don't matter.
  const int before = SearchBarOptionsMulticaster().Count();
  int a = 0;
  int b = 0;
  auto* first = new TSearchBarOptionsObserver(form_);
  first->OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &SearchBarOptions());
    ++a;
  };
  {
    // With no owner and on the stack, this observer leaves the multicaster at the closing brace,
    // while the first one stays registered.
    TSearchBarOptionsObserver second(nullptr);
    second.OnChange = [&](TObject*) { ++b; };
    EXPECT_EQ(SearchBarOptionsMulticaster().Count(), before + 2);
    SearchBarOptions().SetCaseSensitive(true);
    SearchBarOptions().SetCaseSensitive(true);  // no change
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
  }
  EXPECT_EQ(SearchBarOptionsMulticaster().Count(), before + 1);
  // Only the first observer is left: a goes to 2 and b stays at 1.
  SearchBarOptions().SetSubStrings(false);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  delete first;
  EXPECT_EQ(SearchBarOptionsMulticaster().Count(), before);
}

class SearchBarOptionsStoreTest : public test::ConfigStoreFixture {
 protected:
  SearchBarOptionsStoreTest() : ConfigStoreFixture(u"Software\\QorTest") {}
};

TEST_P(SearchBarOptionsStoreTest, RoundTripUnderItsKey) {
  TSearchBarOptions options;
  // Both values are the opposite of the defaults, so a read that changed nothing would be noticed.
  options.SetCaseSensitive(true);
  options.SetSubStrings(false);
  auto store = Open();
  store->WriteObject(&options, kSearchBarKey, true);
  // Closing and reopening makes the values come from the backend's storage, not from the store
  // object that wrote them.
  store = Reopen(std::move(store));
  EXPECT_EQ(store->ReadString(kSearchBarKey, u"SubStrings", u""), u"False");
  TSearchBarOptions back;
  store->ReadObject(&back, kSearchBarKey, true);
  EXPECT_TRUE(back.CaseSensitive());
  EXPECT_FALSE(back.SubStrings());
}

INSTANTIATE_TEST_SUITE_P(Backends, SearchBarOptionsStoreTest,
                         testing::Values(test::Backend::Ini, test::Backend::Registry), test::BackendName);

// ---- matching -------------------------------------------------------------------------

TEST_F(SearchBarTest, NameMatchesAtTheStartAndWithSubStringsAnywhere) {
  TNamesSearchForm* form = edit_->Form();
  struct Case {
    const Char* text;
    bool caseSensitive, subStrings;
    const Char* name;
    bool matches;
  };
  // "ReAdd" holds the text at index 2, so it matches only with sub strings on. "größe" against
  // "GRÖßEN" shows that ignoring case also covers letters outside ASCII.
  const Case cases[] = {
      {u"add", false, false, u"AddItem", true},  {u"add", false, false, u"ReAdd", false},
      {u"add", false, true, u"ReAdd", true},     {u"add", true, true, u"AddItem", false},
      {u"Add", true, true, u"ReAdd", true},      {u"Add", true, false, u"AddItem", true},
      {u"größe", false, false, u"GRÖßEN", true}, {u"x", false, true, u"Clear", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.text)) + " in " + ToUtf8(String(c.name)));
    ResetSearchBarOptions();
    SearchBarOptions().SetCaseSensitive(c.caseSensitive);
    SearchBarOptions().SetSubStrings(c.subStrings);
    // The first three cases set the same text, so between them only the options can change the
    // result.
    form->SetSearchText(c.text);
    EXPECT_EQ(form->NameMatches(c.name), c.matches);
  }
}

TEST_F(SearchBarTest, TheListFollowsTheTypedTextAndUpdatesOnlyOnAChange) {
  TNamesSearchForm* form = StartSearch(u"ad");
  EXPECT_EQ(edit_->SearchState(), 1);
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(form_->Active()) << "the drop-down must not take the activation";
  EXPECT_TRUE(edit_->Focused());
  EXPECT_EQ(form->RawSearchText(), u"ad");
  // With case ignored, the compared text is in upper case, while the raw text stays as typed.
  EXPECT_EQ(form->SearchText(), u"AD");
  EXPECT_EQ(form->rows, (std::vector<String>{u"AddItem", u"ReAdd", u"Adder", u"addRef"}));
  const int updates = form->updates;
  // "AD" folds to the text already being compared, so the list isn't filled again, yet the raw
  // text takes the new spelling.
  form->SetSearchText(u"AD");  // the same compared text
  EXPECT_EQ(form->updates, updates);
  EXPECT_EQ(form->RawSearchText(), u"AD");
  SearchBarOptions().SetSubStrings(false);  // reapplied at once
  // "ReAdd" drops out: it contains the text but doesn't start with it.
  EXPECT_EQ(form->rows, (std::vector<String>{u"AddItem", u"Adder", u"addRef"}));
  EXPECT_GT(form->updates, updates);
}

// ---- the keys -------------------------------------------------------------------------

TEST_F(SearchBarTest, EnterWithOneCandidateTakesItAndEndsTheSearch) {
  struct Case {
    const Char* text;
    bool header;
  };
  for (const Case& c : {Case{u"cle", false}, Case{u"cle", true}}) {
    SCOPED_TRACE(c.header ? "with a header row" : "without header");
    // Creating the form before typing lets the header flag be set in time for the first
    // UpdateList.
    edit_->GetSearchForm();
    edit_->Form()->header = c.header;
    TNamesSearchForm* form = StartSearch(c.text);
    ASSERT_EQ(form->rows.size(), c.header ? 2u : 1u);
    // Anything reported while typing is dropped, so only the effect of Enter is compared.
    form->selected.clear();
    const int focusTargets = edit_->focusTargets;
    Press(VK_RETURN);
    // Selecting the row shows the candidate, accepting takes it.
    EXPECT_EQ(form->selected, (std::vector<String>{u"Clear", u"Clear"}));
    EXPECT_EQ(edit_->SearchState(), 0);
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(edit_->Text(), u"");
    EXPECT_EQ(edit_->focusTargets, focusTargets + 1);
    EXPECT_TRUE(target_->Focused());
    // The edit is already empty here; the text was remembered before it was cleared.
    EXPECT_EQ(edit_->AutoCompleteList().Get(0), c.text);
    EXPECT_EQ(form->SearchText(), kResetSearchText) << "hiding resets the list";
    EXPECT_EQ(form->ListView()->ItemCount(), 0);
  }
}

TEST_F(SearchBarTest, EnterWithSeveralCandidatesFocusesTheListOnTheFirst) {
  edit_->GetSearchForm();
  edit_->Form()->header = true;
  TNamesSearchForm* form = StartSearch(u"add");
  // Four names contain "add" (AddItem, ReAdd, Adder, addRef), and the header makes five rows.
  ASSERT_EQ(form->rows.size(), 5u);
  Press(VK_RETURN);
  EXPECT_TRUE(form->ListView()->Focused());
  EXPECT_EQ(form->ListView()->ItemIndex(), 1) << "the header row is skipped";
  EXPECT_EQ(edit_->SearchState(), 1) << "the focus went to the list: the search goes on";
  // The flag is set only while the focus moves to the list, and must be off again afterwards.
  EXPECT_FALSE(form->ListFocusing());
  EXPECT_EQ(form->selected, (std::vector<String>{u"AddItem"})) << "moving through the list shows the candidate";
}

TEST_F(SearchBarTest, AListOfOnlyTheHeaderRowHasNoCandidateToTake) {
  edit_->GetSearchForm();
  edit_->Form()->header = true;
  TNamesSearchForm* form = StartSearch(u"cle");
  // UpdateList never leaves a header by itself, so this state is built by hand, with the item
  // count kept equal to rows.
  form->rows = {u"-- header --"};
  form->ListView()->SetItemCount(1);
  form->selected.clear();
  Press(VK_RETURN);
  EXPECT_TRUE(form->selected.empty());
  EXPECT_EQ(edit_->SearchState(), 1);
  EXPECT_TRUE(form->ListView()->Focused());
}

TEST_F(SearchBarTest, EscClearsTheTextThenEndsTheSearch) {
  TNamesSearchForm* form = StartSearch(u"add");
  // The first Esc only empties the edit: the search and its form stay open, without rows.
  Press(VK_ESCAPE);
  EXPECT_EQ(edit_->Text(), u"");
  EXPECT_EQ(edit_->SearchState(), 1);
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(form->rows.empty());
  Press(VK_ESCAPE, ssShift);  // with a modifier: not the search's key
  // The edit is already empty, so a plain Esc would have ended the search at this point.
  EXPECT_EQ(edit_->SearchState(), 1);
  Press(VK_ESCAPE);
  EXPECT_EQ(edit_->SearchState(), 0);
  EXPECT_FALSE(form->Visible());
  EXPECT_TRUE(target_->Focused());
  EXPECT_EQ(edit_->AutoCompleteList().Count(), 0) << "an empty text is not remembered";
}

TEST_F(SearchBarTest, CtrlEndSelectsTheLastRowAndDownTheFirst) {
  TNamesSearchForm* form = StartSearch(u"a");
  // All five names contain an "a", so the last row has index 4.
  ASSERT_EQ(form->rows.size(), 5u);
  Press(VK_END, ssCtrl);
  EXPECT_EQ(form->ListView()->ItemIndex(), 4);
  EXPECT_TRUE(form->ListView()->Focused());
  edit_->SetFocus();
  // Without clearing, the row chosen by Ctrl+End would still be selected when Down is pressed.
  form->ListView()->ClearSelection();
  Press(VK_DOWN);
  EXPECT_EQ(form->ListView()->ItemIndex(), 0);
  EXPECT_TRUE(form->ListView()->Focused());
  // Moving into the list already remembers the text, although the search is still running.
  EXPECT_EQ(edit_->AutoCompleteList().Get(0), u"a");
  // In the list: Esc, Enter and Space close the search, Tab goes back.
  form->PressKey(VK_TAB);
  EXPECT_TRUE(edit_->Focused());
  EXPECT_EQ(edit_->SearchState(), 1) << "back in the edit the search goes on";
  EXPECT_EQ(edit_->Text(), u"a");
  form->ListView()->SetFocus();
  form->PressKey(VK_SPACE);
  EXPECT_EQ(edit_->SearchState(), 0);
  EXPECT_TRUE(target_->Focused());
}

TEST_F(SearchBarTest, LeavingTheEditEndsTheSearch) {
  TNamesSearchForm* form = StartSearch(u"add");
  // No key is pressed: losing the focus to a control outside the search is enough to end it, and
  // the text is still remembered.
  target_->SetFocus();
  EXPECT_EQ(edit_->SearchState(), 0);
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(edit_->Text(), u"");
  EXPECT_EQ(edit_->AutoCompleteList().Get(0), u"add");
  StartSearch(u"x");
  // The second way out: the message ends the search while the test moves no focus.
  edit_->Perform(WM_CANCELMODE);
  EXPECT_EQ(edit_->SearchState(), 0);
}

TEST_F(SearchBarTest, FreeingTheEditDuringASearchFreesItsFormQuietly) {
  TNamesSearchForm* form = StartSearch(u"add");
  // Several names match, so Enter puts the focus in the list. The edit is then deleted while its
  // own form holds the focus.
  Press(VK_RETURN);
  ASSERT_TRUE(form->ListView()->Focused());
  int formsFreed = 0;
  form->OnDestroy = [&](TObject*) { ++formsFreed; };
  // The plain pointer dangles once the edit is deleted. This reference turns empty instead and can
  // be tested.
  TControlRef<TNamesSearchForm> formRef(form);
  delete edit_;
  edit_ = nullptr;
  EXPECT_EQ(formsFreed, 1);
  EXPECT_FALSE(formRef);
  EXPECT_TRUE(form_->Visible());
}

TEST_F(SearchBarTest, AtMostThirtyRememberedTextsMostRecentFirst) {
  // t0 to t31 are 32 texts; with room for 30, t0 and t1 fall out.
  for (int i = 0; i < 32; ++i) {
    edit_->SetText(Format(u"t%d", {i}));
    edit_->RememberSearchText();
  }
  // t5 is still in the list, so it moves to the front instead of pushing another text out, and t31
  // becomes second.
  edit_->SetText(u"t5");
  edit_->RememberSearchText();
  ASSERT_EQ(edit_->AutoCompleteList().Count(), kMaxRecentSearchTexts);
  EXPECT_EQ(edit_->AutoCompleteList().Get(0), u"t5");
  EXPECT_EQ(edit_->AutoCompleteList().Get(1), u"t31");
  EXPECT_EQ(edit_->AutoCompleteList().IndexOf(u"t1"), -1);
}

// ---- the form's placement -------------------------------------------------------------

TEST_F(SearchBarTest, TheFormOpensBelowTheEditInsideTheWorkArea) {
  struct Case {
    TRect work;
    TPoint edit;  // the edit's top-left corner in the form
    TRect expected;
  };
  // The form's client origin is its frame's; the edit's bottom-left corner
  // less one border pixel is the wanted top-left corner.
  const TPoint origin = form_->ClientOrigin();
  // The form measures 401 by 601. With an origin of 100, 100 it wants 119, 130. A work area 500
  // wide moves it left to 99, and one 700 high moves it up to 99. A height of 600 is less than the
  // form's own, so the top stops at 0. Only Left and Top are compared.
  const Case cases[] = {
      {TRect{0, 0, 1280, 984}, TPoint{20, 10}, TRect{origin.X + 19, origin.Y + 30, 0, 0}},
      {TRect{0, 0, 500, 984}, TPoint{20, 10}, TRect{500 - 401, origin.Y + 30, 0, 0}},
      {TRect{0, 0, 1280, 600}, TPoint{20, 10}, TRect{origin.X + 19, 0, 0, 0}},
      {TRect{0, 0, 1280, 700}, TPoint{20, 10}, TRect{origin.X + 19, 700 - 601, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.work.Right) + "x" + std::to_string(c.work.Bottom));
    // The monitor is 40 pixels higher than its work area, so placing the form by the monitor's
    // bounds would give other results.
    app_.Screen().SetMonitors({TMonitor{TRect{0, 0, c.work.Right, c.work.Bottom + 40}, c.work, true}});
    // The position is worked out when the form is created, so each case needs a new edit with a
    // new form.
    auto* edit = new TNamesSearchEdit(form_, target_);
    edit->SetBounds(c.edit.X, c.edit.Y, 200, 21);
    edit->SetParent(form_);
    TCustomSearchForm* form = edit->GetSearchForm();
    EXPECT_FALSE(form->BoundsRestored());
    EXPECT_EQ(form->Left(), c.expected.Left);
    EXPECT_EQ(form->Top(), c.expected.Top);
    EXPECT_EQ(form->Width(), 401);
    EXPECT_EQ(form->Height(), 601);
    delete edit;
  }
}

TEST_F(SearchBarTest, StoredBoundsWinAndCloseStoresThem) {
  TCustomSearchForm* form = edit_->GetSearchForm();
  // Left 50 and width 300 give the right edge 350 checked below; top 60 and height 200 give the
  // bottom 260.
  form->SetBounds(50, 60, 300, 200);
  form->Show();
  form->Close();
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(edit_->SearchForm(), form) << "closing only hides the form";
  // With the old form gone, the next GetSearchForm has to build a new one, which can know the
  // bounds only from the store.
  delete form;
  EXPECT_EQ(edit_->SearchForm(), nullptr) << "the edit forgets a freed form";
  TCustomSearchForm* again = edit_->GetSearchForm();
  EXPECT_NE(again, nullptr);
  EXPECT_TRUE(again->BoundsRestored());
  EXPECT_EQ(again->BoundsRect(), (TRect{50, 60, 350, 260}));
  EXPECT_EQ(again->Caption(), kSearchFormCaption);
  EXPECT_EQ(again->BorderStyle(), TFormBorderStyle::bsSizeToolWin);
  EXPECT_EQ(again->ListView()->EmptyText(), kSearchListEmptyText);
  EXPECT_EQ(again->Edit(), edit_);
}

TEST_F(SearchBarTest, TheEditsTexts) {
  EXPECT_EQ(edit_->EmptyText(), u"Search...");
  EXPECT_TRUE(edit_->ShowHint());
  EXPECT_TRUE(edit_->UseAutoCompleteList());
}

// ---- drawing -------------------------------------------------------------------------

TEST_F(SearchBarTest, RowsAreDrawnWithTheirStateColours) {
  TNamesSearchForm* form = StartSearch(u"a");
  TListViewEx* list = form->ListView();
  struct Case {
    TItemDrawState state;
    TColor background, text;
    bool focusFrame;
  };
  // With no state set the row keeps the colour from GetItemColor. With all three flags set it is
  // highlighted and framed; without the third it gets the button colours and no frame.
  const Case cases[] = {
      {TItemDrawState{false, false, false}, clYellow, clWindowText, false},
      {TItemDrawState{true, true, true}, clHighlight, clHighlightText, true},
      {TItemDrawState{true, true, false}, clBtnFace, clBtnText, false},
  };
  for (const Case& c : cases) {
    TCanvas canvas;
    TListItem& item = list->Item(1);
    // Two levels add two pixels to the fixed 1 + 2, so the text starts at x = 5.
    item.Indent = 2;
    bool defaultDraw = true;
    // The handler is called directly with a canvas that records its operations, so their order and
    // colours can be compared.
    list->OnCustomDrawItem(list, canvas, TRect{0, 17, 200, 34}, item, c.state, defaultDraw);
    EXPECT_FALSE(defaultDraw);
    ASSERT_GE(canvas.Ops().size(), 2u);
    EXPECT_EQ(canvas.Ops()[0].kind, TCanvas::OpKind::FillRect);
    EXPECT_EQ(canvas.Ops()[0].color, c.background);
    EXPECT_EQ(canvas.Ops()[1].kind, TCanvas::OpKind::TextOut);
    EXPECT_EQ(canvas.Ops()[1].text, u"ReAdd");
    EXPECT_EQ(canvas.Ops()[1].color, c.text);
    // No images: 1 + 2 pixels, then one pixel per indent level.
    EXPECT_EQ(canvas.Ops()[1].at, (TPoint{5, 17 + (17 - TCanvas::kLineHeight) / 2}));
    EXPECT_EQ(canvas.Ops().size(), c.focusFrame ? 3u : 2u);
  }
}

// ---- the popup menu and the explorer's edit ---------------------------------------------

TEST_F(SearchBarTest, ThePopupMenuTogglesTheOptionsAndShowsThem) {
  TNamesSearchForm* form = StartSearch(u"ad");
  TSearchEditPopupMenu menu(edit_);
  // The check marks don't follow the options by themselves, so the menu is updated here and again
  // after the clicks.
  menu.UpdateItems();
  EXPECT_TRUE(menu.SubStringItem()->Checked());
  EXPECT_FALSE(menu.CaseSensitiveItem()->Checked());
  EXPECT_EQ(menu.CaseSensitiveItem()->Caption(), u"Case sensitive search");
  EXPECT_EQ(menu.SubStringItem()->Caption(), u"Sub string search");
  menu.CaseSensitiveItem()->Click();
  EXPECT_TRUE(SearchBarOptions().CaseSensitive());
  // "ad" with case respected is found only in "addRef"; the other names that matched before have a
  // capital A.
  EXPECT_EQ(form->rows, (std::vector<String>{u"addRef"})) << "the open form re-filters at once";
  menu.SubStringItem()->Click();
  EXPECT_FALSE(SearchBarOptions().SubStrings());
  menu.UpdateItems();
  EXPECT_FALSE(menu.SubStringItem()->Checked());
  EXPECT_TRUE(menu.CaseSensitiveItem()->Checked());
  // The usual edit items are in this menu too, beside the two options.
  EXPECT_TRUE(menu.FindComponent(u"PasteItem") != nullptr);
}

TEST_F(SearchBarTest, TheExplorerSearchEdit) {
  auto* edit = new TExplorerSearchEdit(form_);
  edit->SetBounds(300, 10, 100, 21);
  edit->SetParent(form_);
  EXPECT_EQ(edit->EmptyText(), u"Search...");
  EXPECT_TRUE(edit->UseAutoCompleteList());
  EXPECT_TRUE(edit->ShowHint());
  EXPECT_EQ(edit->Hint(),
            u"@Member Search bar|Enter (partial) name to search entity in module.\r\nNote: member filters are active.");
  ASSERT_NE(dynamic_cast<TSearchEditPopupMenu*>(edit->PopupMenu()), nullptr);
  edit->SetFocus();
  EXPECT_EQ(form_->ActiveControl(), edit);
  // Another form takes the activation: the explorer forgets its edit as
  // the control to focus again.
  auto* other = CreateForm<TForm>(&app_);
  other->Show();
  other->Activate();
  // Otherwise the search edit would get the focus back as soon as the explorer became active
  // again.
  EXPECT_EQ(form_->ActiveControl(), nullptr);
}

}  // namespace
}  // namespace qor
