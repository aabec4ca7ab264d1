/*
 * Checks the standard controls by building them on a form and driving them as a program and a user
 * would. Setters stand for code; keys and typed text sent to the form reach the focused control,
 * so those tests show the form first. Results are read from the control's state, from logs filled
 * by event handlers, and from the texts and colours its canvas recorded. Much of the checking
 * concerns which changes fire an event and which stay silent. Modal cases are played by a scripted
 * driver, which must exist before the form is shown modally.
 */
#include "platform/ui/controls/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/os/Clipboard.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

using test::Make;

// Gives each test a new application and an empty 400 by 300 form, on which it places its own
// controls. The clipboard is reached through a global function and outlives a test, so its backend
// is reset both before and after.
class StdCtrlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Clipboard().SetBackend(nullptr);
    form_ = CreateForm<TForm>(&app_);
    form_->SetBounds(0, 0, 400, 300);
  }
  void TearDown() override { Clipboard().SetBackend(nullptr); }

  TApplication app_;
  // A plain pointer that the fixture never deletes; the form is created anew in SetUp with app_
  // passed to it.
  TForm* form_ = nullptr;
};

TEST_F(StdCtrlsTest, EditTypingDeletingAndMovingWorkOnWholeCodePoints) {
  auto* edit = Make<TEdit>(form_, form_, u"Edit", 0, 0, 100, 21);
  int changes = 0;
  edit->OnChange = [&](TObject*) { ++changes; };
  form_->Show();
  ASSERT_TRUE(edit->Focused());
  // "a", a character outside the basic plane, "b".
  form_->TypeText(u"a\U0001F600b");
  EXPECT_EQ(edit->Text(), u"a\U0001F600b");
  // Three code points make three changes, although the text has four UTF-16 units. The caret
  // counts units: 1 + 2 + 1 = 4.
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(edit->SelStart(), 4);
  form_->PressKey(VK_LEFT);
  form_->PressKey(VK_BACK);
  // Left moves from 4 to 3, then Backspace removes both halves of the surrogate pair at once,
  // leaving the caret at 1. Removing a single unit would leave a broken half behind.
  EXPECT_EQ(edit->Text(), u"ab");
  EXPECT_EQ(edit->SelStart(), 1);
  form_->PressKey(VK_HOME);
  form_->PressKey(VK_RIGHT, ssShift);
  form_->PressKey(VK_RIGHT, ssShift);
  EXPECT_EQ(edit->SelText(), u"ab");
  // Typed text replaces the selection.
  form_->TypeText(u"xyz");
  EXPECT_EQ(edit->Text(), u"xyz");
  form_->PressKey(VK_HOME);
  form_->PressKey(VK_DELETE);
  EXPECT_EQ(edit->Text(), u"yz");
  // Ctrl+A, Ctrl+C, Ctrl+V and Ctrl+X come as their control characters.
  form_->PressKey('A', ssCtrl);
  form_->PressKey('C', ssCtrl);
  EXPECT_EQ(Clipboard().AsText(), u"yz");
  // End drops the selection made by Ctrl+A; otherwise the paste would replace "yz" instead of
  // following it.
  form_->PressKey(VK_END);
  form_->PressKey('V', ssCtrl);
  EXPECT_EQ(edit->Text(), u"yzyz");
  form_->PressKey('A', ssCtrl);
  form_->PressKey('X', ssCtrl);
  EXPECT_EQ(edit->Text(), u"");
  // A handler may swallow the paste.
  edit->OnKeyPress = [](TObject*, char32_t& c) {
    // Ctrl+V arrives as character 22, V being the 22nd letter. Setting it to 0 cancels the key, so
    // the text stays empty although the clipboard still holds text.
    if (c == 22) c = 0;
  };
  form_->PressKey('V', ssCtrl);
  EXPECT_EQ(edit->Text(), u"");
}

TEST_F(StdCtrlsTest, MemoCaretStepsOverALineBreakWhole) {
  auto* memo = Make<TMemo>(form_, form_, u"Memo", 0, 0, 200, 100);
  memo->SetText(u"ab\r\ncd\r\n");
  form_->Show();
  // Offset 2 lies just before the CR. Delete takes CR and LF together, leaving six units, and
  // Backspace from offset 6 then does the same from the other side.
  memo->SetSelStart(2);
  form_->PressKey(VK_DELETE);
  EXPECT_EQ(memo->Text(), u"abcd\r\n");
  memo->SetSelStart(6);
  form_->PressKey(VK_BACK);
  EXPECT_EQ(memo->Text(), u"abcd");
  memo->SetText(u"x\r\ny");
  memo->SetSelStart(1);
  form_->PressKey(VK_RIGHT);
  // In "x\r\ny" the CR is at 1, the LF at 2 and "y" at 3, so one step goes from 1 to 3; the caret
  // does not stop between CR and LF.
  EXPECT_EQ(memo->SelStart(), 3);
  form_->PressKey(VK_LEFT);
  EXPECT_EQ(memo->SelStart(), 1);
  form_->PressKey(VK_RIGHT, ssShift);
  EXPECT_EQ(memo->SelText(), u"\r\n");
}

TEST_F(StdCtrlsTest, EditLimitsReadOnlyAutoSelectAndPlaceholder) {
  auto* edit = Make<TEdit>(form_, form_, u"Edit", 0, 0, 100, 21);
  auto* other = Make<TEdit>(form_, form_, u"Other", 0, 30, 100, 21);
  edit->SetMaxLength(3);
  edit->SetText(u"abcdef");  // code is not cut
  EXPECT_EQ(edit->Text(), u"abcdef");
  edit->SetText(u"");
  form_->Show();
  form_->TypeText(u"12345");
  // The limit of 3 stops typing after the third character, while the same limit let SetText store
  // six.
  EXPECT_EQ(edit->Text(), u"123");
  edit->SetReadOnly(true);
  form_->PressKey(VK_BACK);
  form_->TypeText(u"x");
  EXPECT_EQ(edit->Text(), u"123");
  // Tabbing in selects the whole text; a click puts the caret at the end.
  other->SetFocus();
  // The edit was created before the other control, so Shift+Tab from there goes back to it.
  form_->PressKey(VK_TAB, ssShift);
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(edit->SelLength(), 3);
  other->SetFocus();
  // The focus was moved away first, so it is the click that brings it back, without the select-all
  // that tabbing causes.
  edit->MouseClick();
  EXPECT_EQ(edit->SelLength(), 0);
  EXPECT_EQ(edit->SelStart(), 3);
  // The grey placeholder shows while empty and unfocused.
  other->SetTextHint(u"type a name");
  other->Paint();
  ASSERT_EQ(other->Canvas().Texts(), std::vector<String>{u"type a name"});
  EXPECT_EQ(other->Canvas().Ops().back().color, clGrayText);
  // Painting adds to the recorded operations, so they are cleared for the second check to see only
  // the focused painting, which draws the empty text instead of the hint.
  other->Canvas().ClearOps();
  other->SetFocus();
  other->Paint();
  EXPECT_EQ(other->Canvas().Texts(), std::vector<String>{u""});
}

TEST_F(StdCtrlsTest, MemoLinesAreItsTextAndEnterBreaksTheLine) {
  auto* memo = Make<TMemo>(form_, form_, u"Memo", 0, 0, 200, 56);
  int changes = 0;
  memo->OnChange = [&](TObject*) { ++changes; };
  memo->Lines().Add(u"one");
  memo->Lines().Add(u"two");
  // Each added line ends in CR LF, and the final break does not count as a further, empty line.
  EXPECT_EQ(memo->Text(), u"one\r\ntwo\r\n");
  EXPECT_EQ(memo->Lines().Count(), 2);
  memo->Lines().Insert(1, u"half");
  memo->Lines().Put(0, u"ONE");
  EXPECT_EQ(memo->Text(), u"ONE\r\nhalf\r\ntwo\r\n");
  memo->Lines().Delete(2);
  EXPECT_EQ(memo->Text(), u"ONE\r\nhalf\r\n");
  // Two Adds, one Insert, one Put and one Delete: each edit through Lines fires once.
  EXPECT_EQ(changes, 5);
  memo->SetText(u"a\nb\rc");
  // CR, LF and CR LF all separate lines, but the text itself keeps the breaks it was given, as the
  // next check shows.
  EXPECT_EQ(memo->Lines().ToVector(), (std::vector<String>{u"a", u"b", u"c"}));
  memo->Lines().Add(u"d");  // no break at the end: one is put before the line
  EXPECT_EQ(memo->Text(), u"a\nb\rc\r\nd");
  memo->Lines().Delete(3);
  // Deleting the added line leaves the break that was put before it, so the text does not return
  // to its earlier form.
  EXPECT_EQ(memo->Text(), u"a\nb\rc\r\n");
  EXPECT_THROW(memo->Lines().Delete(5), EListError);

  // Gives Tab somewhere to go; the check that the memo loses the focus depends on it.
  Make<TEdit>(form_, form_, u"After", 0, 100, 50, 21);
  form_->Show();
  memo->SetText(u"");
  form_->TypeText(u"first\nsecond");
  EXPECT_EQ(memo->Lines().ToVector(), (std::vector<String>{u"first", u"second"}));
  EXPECT_EQ(memo->CaretPos(), (TPoint{6, 1}));
  form_->PressKey(VK_UP);
  EXPECT_EQ(memo->CaretPos(), (TPoint{5, 0}));
  // Tab leaves a memo unless it wants tabs.
  form_->PressKey(VK_TAB);
  EXPECT_FALSE(memo->Focused());
  // The caret at the start of the last of many lines scrolls into view.
  String text;
  for (int i = 0; i < 100; ++i) text += u"line " + IntToStr(i) + u"\r\n";
  memo->SetText(text);
  memo->SetCaretPos(TPoint{0, 99});
  memo->ScrollCaret();
  EXPECT_EQ(memo->VisibleLineCount(), 4);
  EXPECT_EQ(memo->TopLine(), 96);
}

TEST_F(StdCtrlsTest, ComboBoxSettersAndTheUsersChoice) {
  auto* combo = Make<TComboBox>(form_, form_, u"Combo", 0, 0, 100, 21);
  std::vector<String> log;
  combo->OnChange = [&](TObject*) { log.push_back(u"change " + combo->Text()); };
  combo->OnClick = [&](TObject*) { log.push_back(u"click"); };
  combo->OnDropDown = [&](TObject*) {
    log.push_back(u"drop");
    // Refilled before it opens.
    combo->Items().Clear();
    combo->Items().AddObject(u"Alpha", nullptr);
    combo->Items().AddObject(u"Beta", combo);
  };
  combo->OnCloseUp = [&](TObject*) { log.push_back(u"close"); };
  combo->SetText(u"free text");
  combo->SetText(u"free text");
  combo->SetTextSilently(u"quiet");
  // Only the first call fires OnChange: the repeated text is no change, and the silent setter does
  // not report its own.
  EXPECT_EQ(log, std::vector<String>{u"change free text"});
  log.clear();
  EXPECT_TRUE(combo->ChooseItem(u"Beta"));
  // The list is opened before the item is looked up, so "Beta" is found although only the
  // OnDropDown handler adds it.
  EXPECT_EQ(log, (std::vector<String>{u"drop", u"click", u"change Beta", u"close"}));
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(combo->Items().Objects(1), combo);
  EXPECT_FALSE(combo->DroppedDown());
  log.clear();
  // OnSelect replaces OnChange for a choice; ItemIndex from code is silent.
  combo->OnSelect = [&](TObject*) { log.push_back(u"select " + combo->Text()); };
  combo->SetItemIndex(0);
  EXPECT_EQ(combo->Text(), u"Alpha");
  EXPECT_TRUE(log.empty());
  // An unknown item still opens and closes the list but changes nothing, so neither the click nor
  // the selection is reported.
  EXPECT_FALSE(combo->ChooseItem(u"Gamma"));
  EXPECT_EQ(log, (std::vector<String>{u"drop", u"close"}));
  log.clear();
  combo->SetText(u"Beta");
  EXPECT_EQ(combo->ItemIndex(), 1);
  combo->SetText(u"beta");
  // The index follows the text only on an exact match; "beta" is kept as free text with no item
  // chosen.
  EXPECT_EQ(combo->ItemIndex(), -1);
  // Keys: the arrows choose, F4 and Alt+Down open and close, and while the
  // list is open Enter closes it instead of pressing the default button.
  auto* ok = Make<TButton>(form_, form_, u"Ok", 0, 50, 75, 25);
  ok->SetDefault(true);
  int okClicks = 0;
  ok->OnClick = [&](TObject*) { ++okClicks; };
  // Without its handler, opening the list by key neither refills it nor adds to the log.
  combo->OnDropDown = nullptr;
  form_->Show();
  ASSERT_TRUE(combo->Focused());
  log.clear();
  // No item is chosen at this point, so Down takes the first.
  form_->PressKey(VK_DOWN);
  EXPECT_EQ(log, (std::vector<String>{u"click", u"select Alpha"}));
  form_->PressKey(VK_F4);
  EXPECT_TRUE(combo->DroppedDown());
  form_->PressKey(VK_RETURN);
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(okClicks, 0);
  // The list is closed now, so the same key goes through to the default button.
  form_->PressKey(VK_RETURN);
  EXPECT_EQ(okClicks, 1);
  // Items going away clear an index beyond them.
  combo->SetItemIndex(1);
  combo->Items().Delete(1);
  // Index 1 was the last item; after its removal only index 0 is left, and the choice is cleared
  // rather than moved to it.
  EXPECT_EQ(combo->ItemIndex(), -1);
}

TEST_F(StdCtrlsTest, DropDownListsTakeOnlyItemsAndSelectByTheFirstLetter) {
  auto* combo = Make<TComboBox>(form_, form_, u"Kind", 0, 0, 100, 21);
  combo->SetStyle(TComboBoxStyle::csDropDownList);
  for (const Char* s : {u"class", u"record", u"interface", u"Record helper"}) combo->Items().Add(s);
  combo->SetText(u"missing");
  // A text that is no item is refused outright in this style, where the default style would have
  // kept it.
  EXPECT_EQ(combo->Text(), u"");
  EXPECT_EQ(combo->ItemIndex(), -1);
  form_->Show();
  form_->TypeText(u"r");
  EXPECT_EQ(combo->Text(), u"record");
  form_->TypeText(u"r");
  // The letter matches without regard to case, and the search begins after the current item, so
  // repeated keys go from "record" to "Record helper" and round again. A letter with no match
  // leaves the choice alone.
  EXPECT_EQ(combo->Text(), u"Record helper");
  form_->TypeText(u"r");
  EXPECT_EQ(combo->Text(), u"record");
  form_->TypeText(u"z");
  EXPECT_EQ(combo->Text(), u"record");
}

TEST_F(StdCtrlsTest, CheckBoxesToggleAndFireOnClickOnEveryChange) {
  auto* box = Make<TCheckBox>(form_, form_, u"Box", 0, 0, 100, 17);
  std::vector<TCheckBoxState> seen;
  box->OnClick = [&](TObject*) { seen.push_back(box->State()); };
  box->SetChecked(true);
  box->SetChecked(true);
  box->SetState(TCheckBoxState::cbGrayed);
  // Setting the same state twice is reported once, so three calls give two entries.
  EXPECT_EQ(seen, (std::vector<TCheckBoxState>{TCheckBoxState::cbChecked, TCheckBoxState::cbGrayed}));
  seen.clear();
  box->SetAllowGrayed(true);
  box->SetChecked(false);
  for (int i = 0; i < 3; ++i) box->Toggle();
  // The first entry comes from SetChecked(false); the three toggles then go unchecked, grayed,
  // checked, unchecked.
  EXPECT_EQ(seen, (std::vector<TCheckBoxState>{TCheckBoxState::cbUnchecked, TCheckBoxState::cbGrayed,
                                               TCheckBoxState::cbChecked, TCheckBoxState::cbUnchecked}));
  seen.clear();
  box->SetAllowGrayed(false);
  form_->Show();
  form_->PressKey(VK_SPACE);
  // With the grayed state disallowed, Space goes from unchecked straight to checked.
  EXPECT_EQ(seen, std::vector<TCheckBoxState>{TCheckBoxState::cbChecked});
}

TEST_F(StdCtrlsTest, RadioButtonsExcludeTheirSiblingsOnly) {
  auto* panel = Make<TPanel>(form_, form_, u"Panel", 0, 0, 200, 100);
  auto* a = Make<TRadioButton>(form_, panel, u"A", 0, 0, 100, 17);
  auto* b = Make<TRadioButton>(form_, panel, u"B", 0, 20, 100, 17);
  auto* elsewhere = Make<TRadioButton>(form_, form_, u"Elsewhere", 0, 120, 100, 17);
  std::vector<String> clicks;
  // The button is captured by value, because the loop variable is gone by the time the handlers
  // run.
  for (TRadioButton* r : {a, b, elsewhere}) r->OnClick = [&clicks, r](TObject*) { clicks.push_back(r->Name()); };
  elsewhere->SetChecked(true);
  a->SetChecked(true);
  b->SetChecked(true);
  b->SetChecked(false);
  // Only the button being checked reports a click. Checking B clears A silently, and clearing B
  // afterwards adds nothing either.
  EXPECT_EQ(clicks, (std::vector<String>{u"Elsewhere", u"A", u"B"}));
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(elsewhere->Checked());
  // The tab stop goes with the check mark: B has lost both, while the button outside the panel
  // keeps both.
  EXPECT_FALSE(b->TabStop());
  EXPECT_TRUE(elsewhere->TabStop());
}

TEST_F(StdCtrlsTest, RadioGroupsClickFromCodeAndRebuildSilently) {
  auto* group = Make<TRadioGroup>(form_, form_, u"Visibility", 0, 0, 210, 78);
  int clicks = 0;
  group->OnClick = [&](TObject*) { ++clicks; };
  for (const Char* s : {u"private", u"protected", u"public", u"published"}) group->Items().Add(s);
  EXPECT_EQ(clicks, 0);
  ASSERT_EQ(group->ButtonCount(), 4);
  group->SetItemIndex(2);
  // Choosing from code fires OnClick here, unlike a combo box's silent ItemIndex, but choosing the
  // same item again does not.
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(group->Buttons(2)->Checked());
  group->SetItemIndex(2);
  EXPECT_EQ(clicks, 1);
  // Two columns: 2 buttons per column, (210 - 10) / 2 = 100 wide, the room
  // of 78 - 13 - 5 = 60 shared by 2 rows.
  group->SetColumns(2);
  struct Place {
    int left, top, width, height;
  } places[] = {{8, 14, 100, 30}, {8, 44, 100, 30}, {108, 14, 100, 30}, {108, 44, 100, 30}};
  for (int i = 0; i < 4; ++i) {
    // The buttons fill the first column downwards before the second. The second row starts at 14 +
    // 30 = 44 and the second column at 8 + 100 = 108; TRect wants right and bottom, hence the
    // sums.
    EXPECT_EQ(group->Buttons(i)->BoundsRect(), (TRect{places[i].left, places[i].top, places[i].left + places[i].width,
                                                      places[i].top + places[i].height}))
        << i;
  }
  // New items, no click; the index stays within them.
  group->Items().Delete(3);
  // Deleted from the end, so the remaining indexes do not shift in between. The chosen index 2 no
  // longer exists and becomes 1, the last one left.
  group->Items().Delete(2);
  EXPECT_EQ(group->ItemIndex(), 1);
  EXPECT_TRUE(group->Buttons(1)->Checked());
  EXPECT_EQ(clicks, 1);
  // A disabled item cannot be chosen by the script.
  group->Buttons(0)->SetEnabled(false);
  // The first script line succeeds; the second names the disabled button, which makes the modal
  // run throw.
  TScriptedDriver driver(u"choose Visibility protected\nchoose Visibility private\n");
  EXPECT_THROW(form_->ShowModal(), EScriptError);
  EXPECT_NE(driver.Failure()->find(u"disabled"), String::npos) << ToUtf8(*driver.Failure());
}

TEST_F(StdCtrlsTest, PageControlsSwitchAndHidePages) {
  auto* pages = Make<TPageControl>(form_, form_, u"Pages", 0, 0, 300, 200);
  auto* general = Make<TTabSheet>(form_, nullptr, u"General", 0, 0, 0, 0);
  general->SetPageControl(pages);
  general->SetCaption(u"&General");
  auto* wizard = Make<TTabSheet>(form_, nullptr, u"Wizard", 0, 0, 0, 0);
  wizard->SetPageControl(pages);
  wizard->SetCaption(u"Creational Wizard");
  auto* more = Make<TTabSheet>(form_, nullptr, u"More", 0, 0, 0, 0);
  more->SetPageControl(pages);
  auto* edit = Make<TEdit>(form_, general, u"Edit", 0, 0, 100, 21);
  // The first page attached becomes the active one, and a page takes its size from the page
  // control, not from the zeros given at creation.
  EXPECT_EQ(pages->ActivePage(), general);
  EXPECT_TRUE(general->Visible());
  EXPECT_FALSE(wizard->Visible());
  EXPECT_EQ(general->BoundsRect(), pages->DisplayRect());
  std::vector<String> log;
  bool allow = true;
  pages->OnChanging = [&](TObject*, bool& a) {
    log.push_back(u"changing");
    a = allow;
  };
  pages->OnChange = [&](TObject*) { log.push_back(u"change " + pages->ActivePage()->Name()); };
  pages->SetActivePage(more);
  // Switching pages from code asks and reports nothing; both events belong to the user's switch.
  EXPECT_TRUE(log.empty());
  pages->SetActivePage(general);
  wizard->SetTabVisible(false);
  EXPECT_EQ(wizard->TabIndex(), -1);
  // TabIndex counts visible tabs only: hiding the middle page gives it -1 and moves the last from
  // 2 to 1.
  EXPECT_EQ(more->TabIndex(), 1);
  form_->SetActiveControl(edit);
  form_->Show();
  ASSERT_TRUE(edit->Focused());
  // Ctrl+Tab skips the hidden tab; the focus inside the page put away goes
  // to the page control.
  form_->PressKey(VK_TAB, ssCtrl);
  EXPECT_EQ(pages->ActivePage(), more);
  EXPECT_TRUE(pages->Focused());
  EXPECT_EQ(log, (std::vector<String>{u"changing", u"change More"}));
  allow = false;
  // ChoosePage acts as the user does, so the OnChanging handler can refuse it, and the refusal
  // comes back as false.
  EXPECT_FALSE(pages->ChoosePage(general));
  EXPECT_EQ(pages->ActivePage(), more);
  allow = true;
  // Hiding the active page's tab shows the next visible one.
  more->SetTabVisible(false);
  EXPECT_EQ(pages->ActivePage(), general);
  // The page is found without regard to case.
  EXPECT_EQ(pages->FindPage(u"general"), general);
  // The first control of a page.
  pages->SetFocus();
  general->SelectFirst();
  EXPECT_TRUE(edit->Focused());
  delete general;
  // The two pages left both have hidden tabs, so no page takes over, yet both still count in
  // PageCount.
  EXPECT_EQ(pages->ActivePage(), nullptr);
  EXPECT_EQ(pages->PageCount(), 2);
}

TEST_F(StdCtrlsTest, LabelsSizeToTheirCaptionAndBitButtonsToTheirKind) {
  auto* label = Make<TLabel>(form_, form_, u"Label", 10, 10, 0, 0);
  label->SetCaption(u"&Name:");
  // The ampersand marks the access key and is not drawn, so "&Name:" measures 5 characters, not 6.
  EXPECT_EQ(label->Width(), 5 * TCanvas::kCharWidth);
  EXPECT_EQ(label->Height(), TCanvas::kLineHeight);
  label->Paint();
  EXPECT_EQ(label->Canvas().Texts(), std::vector<String>{u"Name:"});
  auto* ok = Make<TBitBtn>(form_, form_, u"OkBtn", 0, 0, 75, 25);
  // The kind alone sets the caption, the modal result and the default flag.
  ok->SetKind(TBitBtnKind::bkOK);
  EXPECT_EQ(ok->Caption(), u"OK");
  EXPECT_EQ(ok->ModalResult(), mrOk);
  EXPECT_TRUE(ok->Default());
  auto* no = Make<TBitBtn>(form_, form_, u"NoBtn", 0, 0, 75, 25);
  no->SetKind(TBitBtnKind::bkNo);
  EXPECT_EQ(no->Caption(), u"&No");
  EXPECT_TRUE(no->Cancel());
  auto* close = Make<TBitBtn>(form_, form_, u"CloseBtn", 0, 0, 75, 25);
  close->SetKind(TBitBtnKind::bkClose);
  TScriptedDriver driver(u"click CloseBtn\n");
  // The form has to end its modal run through the Close button, whose kind yields mrCancel.
  EXPECT_EQ(form_->ShowModal(), mrCancel);
}

TEST_F(StdCtrlsTest, MemoCharacterOffsetsAndLineScroll) {
  auto* memo = Make<TMemo>(form_, form_, u"Memo", 0, 0, 200, 4 + 3 * TCanvas::kLineHeight);
  memo->SetText(u"ab\r\ncde\nf\r\n");
  struct Case {
    int offset;
    int line;
    TPoint pos;
  };
  // Offsets 0..1 "ab", 2..3 its CR LF, 4..6 "cde", 7 LF, 8 "f", 9..10 CR LF,
  // 11 the empty line after the final break.
  const Case cases[] = {{0, 0, {0, 0}},
                        {1, 0, {TCanvas::kCharWidth, 0}},
                        {3, 0, {3 * TCanvas::kCharWidth, 0}},
                        {4, 1, {0, TCanvas::kLineHeight}},
                        {6, 1, {2 * TCanvas::kCharWidth, TCanvas::kLineHeight}},
                        {8, 2, {0, 2 * TCanvas::kLineHeight}},
                        {11, 3, {0, 3 * TCanvas::kLineHeight}},
                        {-5, 0, {0, 0}}};
  for (const Case& c : cases) {
    EXPECT_EQ(memo->LineFromChar(c.offset), c.line) << c.offset;
    // Positions are relative to the visible top. The CR takes a character's width of its own, so
    // the LF at offset 3 lies three widths in, and a negative offset counts as 0.
    EXPECT_EQ(memo->PosFromChar(c.offset), c.pos) << c.offset;
  }
  const std::vector<int> starts = {0, 4, 8, 11};
  for (int line = 0; line < 4; ++line) EXPECT_EQ(memo->LineIndex(line), starts[static_cast<size_t>(line)]) << line;
  // A line number outside 0 to 3 has no start and gives -1, unlike an offset, which is clamped.
  EXPECT_EQ(memo->LineIndex(4), -1);
  EXPECT_EQ(memo->LineIndex(-1), -1);
  memo->LineScroll(2);
  EXPECT_EQ(memo->TopLine(), 2);
  EXPECT_EQ(memo->PosFromChar(8), (TPoint{0, 0}));
  memo->LineScroll(10);
  EXPECT_EQ(memo->TopLine(), 2);  // kept within the lines
  memo->LineScroll(-10);
  EXPECT_EQ(memo->TopLine(), 0);
  memo->SetText(u"");
  // An empty text still has one line, number 0, beginning at offset 0.
  EXPECT_EQ(memo->LineIndex(0), 0);
  EXPECT_EQ(memo->LineFromChar(0), 0);
}

}  // namespace
}  // namespace qor
