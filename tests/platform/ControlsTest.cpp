/*
 * Checks the control library from plain values up to live controls. Shortcut, hot key and canvas
 * tests compare inputs with exact results. Layout tests resize a panel and compare the rectangles
 * its children end up with, so each expected number follows from the sizes set just before it. The
 * remaining tests follow state passed from parent to child, the freeing of parented and owned
 * controls, and an action that drives a button and a shortcut list. Most steps build on the state
 * left by the previous ones, so their order matters.
 */
#include "platform/ui/controls/Controls.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/base/Canvas.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

using test::Make;

// Each table row is checked in both directions, so the text must be the exact form ShortCutToText
// writes: short key names, with modifiers in the order Shift, Ctrl, Alt. Reading is more lenient
// than writing, which the lines after the loop cover.
TEST(ShortCutTest, TextsRoundTripAndLongNamesAreRead) {
  struct Case {
    TShortCut shortCut;
    const Char* text;
  } cases[] = {
      {ShortCut(VK_INSERT, ssCtrl), u"Ctrl+Ins"},
      {ShortCut(VK_F2, 0), u"F2"},
      {ShortCut('D', ssCtrl), u"Ctrl+D"},
      {ShortCut(VK_DELETE, ssCtrl), u"Ctrl+Del"},
      {ShortCut(VK_UP, ssCtrl), u"Ctrl+Up"},
      {ShortCut('H', ssCtrl | ssAlt), u"Ctrl+Alt+H"},
      {ShortCut(VK_TAB, ssShift), u"Shift+Tab"},
      {ShortCut(VK_RETURN, 0), u"Enter"},
      {ShortCut(VK_ESCAPE, 0), u"Esc"},
      {ShortCut(VK_F12, ssShift | ssCtrl | ssAlt), u"Shift+Ctrl+Alt+F12"},
      {ShortCut('7', 0), u"7"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortCutToText(c.shortCut), c.text);
    EXPECT_EQ(TextToShortCut(c.text), c.shortCut) << ToUtf8(c.text);
  }
  // Reading ignores case and the blanks around the plus sign, and takes long names such as
  // "control" and "insert" beside the short ones.
  EXPECT_EQ(TextToShortCut(u"control + insert"), ShortCut(VK_INSERT, ssCtrl));
  EXPECT_EQ(TextToShortCut(u"Escape"), ShortCut(VK_ESCAPE, 0));
  EXPECT_EQ(TextToShortCut(u"alt+down"), ShortCut(VK_DOWN, ssAlt));
  EXPECT_EQ(TextToShortCut(u"PageDown"), ShortCut(VK_NEXT, 0));
  // Text that can't be read as a whole gives scNone instead of a partial shortcut: a modifier
  // without a key, an unknown modifier or key, F13, or two letters in a row.
  for (const Char* bad : {u"", u"Ctrl+", u"Hyper+A", u"F13", u"Ctrl+Nothing", u"AB"}) {
    EXPECT_EQ(TextToShortCut(bad), scNone) << ToUtf8(bad);
  }
}

// A result of 0 means the key types no character, as with Alt+A, the arrows and F4. Ctrl with a
// letter gives the letter's place in the alphabet, so Ctrl+A is 1 and Ctrl+V is 22. Ctrl also
// turns Enter from 13 into 10.
TEST(ShortCutTest, KeysTypeTheCharactersOfAUsKeyboard) {
  struct Case {
    TWord key;
    TShiftState shift;
    char32_t c;
  } cases[] = {
      {'A', 0, U'a'},  {'A', ssShift, U'A'}, {'A', ssCtrl, 1},        {'V', ssCtrl, 22}, {'1', ssShift, U'!'},
      {'0', 0, U'0'},  {VK_RETURN, 0, 13},   {VK_RETURN, ssCtrl, 10}, {VK_TAB, 0, 9},    {VK_ESCAPE, 0, 27},
      {VK_BACK, 0, 8}, {VK_SPACE, 0, U' '},  {'A', ssAlt, 0},         {VK_LEFT, 0, 0},   {VK_F4, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CharOfKey(c.key, c.shift), c.c) << c.key << " " << c.shift;
  TWord key = 0;
  TShiftState shift = 0;
  // KeyOfChar goes the other way and returns the key and shift state through its reference
  // parameters. A capital Q needs Shift, a line feed maps to Enter, and é has no key on this
  // layout, so the call returns false.
  ASSERT_TRUE(KeyOfChar(U'Q', key, shift));
  EXPECT_EQ(key, 'Q');
  EXPECT_EQ(shift, ssShift);
  ASSERT_TRUE(KeyOfChar(U'\n', key, shift));
  EXPECT_EQ(key, VK_RETURN);
  EXPECT_FALSE(KeyOfChar(U'é', key, shift));
}

// A doubled ampersand stands for a literal one: GetHotKey skips it and StripHotKey reduces it to a
// single character. Without a marked character, including an ampersand at the very end, the result
// is 0. IsAccel ignores case, so 'o' matches the 'O' of "&Options".
TEST(HotKeyTest, TheCharacterAfterASingleAmpersand) {
  EXPECT_EQ(GetHotKey(u"&Options"), U'O');
  EXPECT_EQ(GetHotKey(u"Save && &Close"), U'C');
  EXPECT_EQ(GetHotKey(u"Plain"), 0u);
  EXPECT_EQ(GetHotKey(u"Trailing&"), 0u);
  EXPECT_EQ(StripHotKey(u"Save && &Close"), u"Save & Close");
  EXPECT_EQ(StripHotKey(u"N&o to All"), u"No to All");
  EXPECT_TRUE(IsAccel(U'o', u"&Options"));
  EXPECT_FALSE(IsAccel(U'p', u"&Options"));
}

TEST(CanvasTest, WrappedTextBreaksAtBlanksAndLineBreaks) {
  TCanvas canvas;
  // Widths are multiples of the fixed character width. "alpha beta" is exactly 10 characters, so a
  // line that just fills the limit still fits, and the blank at the break is dropped.
  const int w = TCanvas::kCharWidth;
  // 10 characters fit into 70 pixels.
  EXPECT_EQ(canvas.WrapLines(u"alpha beta gamma", 10 * w), (std::vector<String>{u"alpha beta", u"gamma"}));
  // A carriage return with line feed counts as one break, and either character alone also breaks.
  // The width of 100 characters rules out any wrapping by length.
  EXPECT_EQ(canvas.WrapLines(u"one\r\ntwo\rthree\nfour", 100 * w),
            (std::vector<String>{u"one", u"two", u"three", u"four"}));
  // A word longer than the width stays whole.
  EXPECT_EQ(canvas.WrapLines(u"abcdefghijklmno pq", 5 * w), (std::vector<String>{u"abcdefghijklmno", u"pq"}));
  // The measured width is that of the longest line, here the 10 characters of "alpha beta", and
  // the height is two lines.
  EXPECT_EQ(canvas.MeasureWrapped(u"alpha beta gamma", 10 * w), (TRect{0, 0, 10 * w, 2 * TCanvas::kLineHeight}));
  // Empty text still takes the height of one line.
  EXPECT_EQ(canvas.MeasureWrapped(u"", 100), (TRect{0, 0, 0, TCanvas::kLineHeight}));
  // A trailing line break adds no line.
  EXPECT_EQ(canvas.WrapLines(u"last\r\n", 100 * w).size(), 1u);
}

// Each control keeps its distance to the parent edges it is anchored to. With both opposite edges
// anchored the size changes, with one the control moves, and with neither the centre keeps its
// relative position.
TEST(LayoutTest, AnchorsFollowTheParentsClientSize) {
  auto parent = std::make_unique<TPanel>(nullptr);
  parent->SetBounds(0, 0, 300, 200);
  auto* fixed = Make<TButton>(nullptr, parent.get(), u"Fixed", 10, 10, 75, 25);
  auto* bottomRight = Make<TButton>(nullptr, parent.get(), u"Ok", 215, 165, 75, 25);
  bottomRight->SetAnchors(akRight | akBottom);
  auto* stretched = Make<TEdit>(nullptr, parent.get(), u"Edit", 10, 50, 280, 21);
  stretched->SetAnchors(akLeft | akTop | akRight);
  auto* tall = Make<TMemo>(nullptr, parent.get(), u"Memo", 10, 80, 100, 70);
  tall->SetAnchors(akLeft | akTop | akBottom);
  auto* centred = Make<TPanel>(nullptr, parent.get(), u"Centre", 140, 90, 20, 20);
  centred->SetAnchors(0);

  // The parent grows by 100 in width and shrinks by 80 in height. The Ok button keeps 10 pixels to
  // the right and bottom edges, so its left goes from 215 to 315 and its top from 165 to 85. The
  // memo's bottom was 50 above the parent's, which would now put it at 70, above its own top of
  // 80.
  parent->SetBounds(0, 0, 400, 120);
  EXPECT_EQ(fixed->BoundsRect(), (TRect{10, 10, 85, 35}));
  EXPECT_EQ(bottomRight->BoundsRect(), (TRect{315, 85, 390, 110}));
  EXPECT_EQ(stretched->BoundsRect(), (TRect{10, 50, 390, 71}));
  EXPECT_EQ(tall->BoundsRect(), (TRect{10, 80, 110, 80}));  // the height went below 0 and stops at 0
  // The centre keeps its proportion: 150 of 300 becomes 200 of 400.
  EXPECT_EQ(centred->Left() + centred->Width() / 2, 200);
  // Back to the first size: everything is where it was (the rules were kept,
  // not the bounds of the squeezed state).
  parent->SetBounds(0, 0, 300, 200);
  EXPECT_EQ(bottomRight->BoundsRect(), (TRect{215, 165, 290, 190}));
  EXPECT_EQ(tall->BoundsRect(), (TRect{10, 80, 110, 150}));
  // Setting the bounds from code takes the distances afresh.
  bottomRight->SetBounds(100, 100, 75, 25);
  // The new bounds end at 125, which is 75 above the bottom of the 200 high parent. At a height of
  // 250 the button's bottom is at 175 and its top at 150.
  parent->SetHeight(250);
  EXPECT_EQ(bottomRight->Top(), 150);
}

TEST(LayoutTest, AlignedControlsShareTheClientArea) {
  auto parent = std::make_unique<TPanel>(nullptr);
  parent->SetBounds(0, 0, 200, 100);
  auto* top = Make<TPanel>(nullptr, parent.get(), u"Top", 0, 0, 50, 20);
  auto* bottom = Make<TPanel>(nullptr, parent.get(), u"Bottom", 0, 0, 50, 10);
  auto* left = Make<TPanel>(nullptr, parent.get(), u"Left", 0, 0, 30, 50);
  auto* client = Make<TPanel>(nullptr, parent.get(), u"Client", 0, 0, 5, 5);
  // The alignments are set in a different order from the one in which space is handed out. Top and
  // bottom take the full width first, left takes the height between them, and the client control
  // gets the rest.
  bottom->SetAlign(TAlign::alBottom);
  client->SetAlign(TAlign::alClient);
  left->SetAlign(TAlign::alLeft);
  top->SetAlign(TAlign::alTop);
  EXPECT_EQ(top->BoundsRect(), (TRect{0, 0, 200, 20}));
  EXPECT_EQ(bottom->BoundsRect(), (TRect{0, 90, 200, 100}));
  EXPECT_EQ(left->BoundsRect(), (TRect{0, 20, 30, 90}));
  EXPECT_EQ(client->BoundsRect(), (TRect{30, 20, 200, 90}));
  // A hidden control gives up its strip, so the client area starts at 0 instead of 20.
  top->SetVisible(false);
  EXPECT_EQ(client->BoundsRect(), (TRect{30, 0, 200, 90}));
  parent->SetWidth(300);
  EXPECT_EQ(client->BoundsRect(), (TRect{30, 0, 300, 90}));
  top->SetVisible(true);
  top->SetHeight(40);
  EXPECT_EQ(client->BoundsRect(), (TRect{30, 40, 300, 90}));
}

TEST(ControlTest, ParentsPassOnFontColourHintAndEnabled) {
  auto parent = std::make_unique<TPanel>(nullptr);
  auto* child = Make<TLabel>(nullptr, parent.get(), u"Label", 0, 0, 10, 10);
  auto* own = Make<TCheckBox>(nullptr, parent.get(), u"Box", 0, 0, 10, 10);
  // Changing one font property gives the check box a font of its own, which cuts it off from later
  // font changes of the parent. This must come before the parent's SetFontName.
  own->SetFontStyle(fsBold);
  parent->SetFontName(u"Arial");
  EXPECT_EQ(child->Font().Name, u"Arial");
  EXPECT_EQ(own->Font().Name, DefaultFont().Name);  // it has a font of its own
  EXPECT_EQ(own->Font().Style, fsBold);
  parent->SetColor(clSkyBlue);
  EXPECT_EQ(child->Color(), clSkyBlue);
  EXPECT_NE(own->Color(), clSkyBlue);
  parent->SetShowHint(true);
  EXPECT_TRUE(child->ShowHint());
  own->SetShowHint(false);
  EXPECT_FALSE(own->ShowHint());
  // Enabled reports the control's own flag, while IsEnabled also takes the parents into account.
  parent->SetEnabled(false);
  EXPECT_TRUE(child->Enabled());
  EXPECT_FALSE(child->IsEnabled());
}

TEST(ControlTest, ContainersFreeTheirChildrenAndChildrenLeaveTheirParents) {
  auto parent = std::make_unique<TPanel>(nullptr);
  auto* inner = Make<TPanel>(nullptr, parent.get(), u"Inner", 0, 0, 10, 10);
  auto* edit = Make<TEdit>(nullptr, inner, u"Edit", 0, 0, 10, 10);
  TControlRef<TEdit> ref(edit);
  // The search ignores case and looks below direct children, as the edit sits inside the inner
  // panel.
  EXPECT_EQ(parent->FindChildControl(u"edit"), edit);
  EXPECT_TRUE(parent->ContainsControl(edit));
  // The edit lies inside the inner panel, so this parent would close a loop.
  EXPECT_THROW(inner->SetParent(edit), EInvalidOperation);
  // Deleting the panel frees the edit in it, which clears the reference, and takes the panel out
  // of its parent's list.
  delete inner;
  EXPECT_FALSE(ref);
  EXPECT_EQ(parent->ControlCount(), 0);
  // Owned and parented: the parent frees it first, the owner forgets it.
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* button = Make<TButton>(owner.get(), parent.get(), u"Button", 0, 0, 10, 10);
  TControlRef<TButton> buttonRef(button);
  // The owner must drop the button here, or it would free it a second time in its own destructor.
  parent.reset();
  EXPECT_FALSE(buttonRef);
  EXPECT_EQ(owner->ComponentCount(), 0);
}

TEST(ActionTest, LinkedControlsFollowTheActionAndClickExecutesIt) {
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* list = new TActionList(owner.get());
  auto* action = new TAction(owner.get());
  action->SetActionList(list);
  action->SetCaption(u"&Delete");
  action->SetShortCut(ShortCut(VK_DELETE, ssCtrl));
  int executed = 0;
  bool allowed = true;
  action->OnExecute = [&](TObject*) { ++executed; };
  action->OnUpdate = [&](TObject* sender) { static_cast<TAction*>(sender)->SetEnabled(allowed); };
  auto* button = new TButton(owner.get());
  button->SetAction(action);
  EXPECT_EQ(button->Caption(), u"&Delete");
  button->Click();
  EXPECT_EQ(executed, 1);
  // IsShortCut also runs the matching action, which is why the count rises to 2. The shift state
  // must match too, so Delete without Ctrl is refused.
  EXPECT_TRUE(list->IsShortCut(VK_DELETE, ssCtrl));
  EXPECT_EQ(executed, 2);
  EXPECT_FALSE(list->IsShortCut(VK_DELETE, 0));
  // A disabled action neither runs nor takes its shortcut.
  allowed = false;
  // The action's OnUpdate runs before the shortcut is decided, so the changed flag takes effect
  // within this call and reaches the linked button as well.
  EXPECT_FALSE(list->IsShortCut(VK_DELETE, ssCtrl));
  EXPECT_EQ(executed, 2);
  EXPECT_FALSE(button->Enabled());
  // Removing the shortcut at run time.
  allowed = true;
  // The action is allowed again, so only the missing shortcut can explain the refusal.
  action->SetShortCut(scNone);
  EXPECT_FALSE(list->IsShortCut(VK_DELETE, ssCtrl));
  // Grouped checks, and a freed action unlinks its controls.
  auto* other = new TAction(owner.get());
  other->SetActionList(list);
  // Within one group, checking an action unchecks the other.
  action->SetGroupIndex(1);
  other->SetGroupIndex(1);
  action->SetChecked(true);
  other->SetChecked(true);
  EXPECT_FALSE(action->Checked());
  delete action;
  EXPECT_EQ(button->Action(), nullptr);
  EXPECT_EQ(list->ActionCount(), 1);
}

}  // namespace
}  // namespace qor
