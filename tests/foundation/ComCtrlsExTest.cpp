// The extended tree and hot-key controls, the list's additions and the
// tree and image routines.
#include "foundation/controls/ComCtrlsEx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/forms/ControlsEx.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/StdCtrls.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

using test::Make;

// A shown form with a tree of three roots: a over a1 over a11, b over b1, and c over c1, all
// collapsed at first. The edit control is there to take the focus away, so that a test can make
// the tree receive it anew.
class TreeViewExTest : public testing::Test {
 protected:
  TreeViewExTest() {
    // The fixture deletes none of its raw pointers: the form is created through app_, and the form
    // owns the edit and the tree.
    form_ = CreateForm<TForm>(&app_);
    form_->SetBounds(0, 0, 300, 300);
    edit_ = Make<TEdit>(form_, form_, u"Edit", 0, 250, 100, 21);
    tree_ = Make<TTreeViewEx>(form_, form_, u"Tree", 0, 0, 200, 200);
    TTreeNodes& items = tree_->Items();
    a_ = items.Add(nullptr, u"a");
    a1_ = items.AddChild(a_, u"a1");
    a11_ = items.AddChild(a1_, u"a11");
    b_ = items.Add(nullptr, u"b");
    b1_ = items.AddChild(b_, u"b1");
    c_ = items.Add(nullptr, u"c");
    c1_ = items.AddChild(c_, u"c1");
    form_->Show();
  }
  // A click: the press (MouseDown) on the node's row, then the platform's
  // selection of it.
  void Click(TTreeNode* node, TShiftState shift = 0) {
    const TRect r = tree_->TextRect(node);
    tree_->MouseDown(TMouseButton::mbLeft, shift | ssLeft, r.Left + 2, r.Top + 2);
    tree_->Select(node, shift);
    // The release carries no ssLeft, since the button is already up by then; the press does carry
    // it.
    tree_->MouseUp(TMouseButton::mbLeft, shift, r.Left + 2, r.Top + 2);
  }
  int RowY(TTreeNode* node) const { return tree_->TextRect(node).Top + 2; }

  // Declared first, so the loop exists before the application and its controls and is destroyed
  // after them. Tests call ProcessMessages on it to deliver what the tree has posted.
  TMainLoop loop_;
  TApplication app_;
  TForm* form_;
  TEdit* edit_;
  TTreeViewEx* tree_;
  TTreeNode *a_, *a1_, *a11_, *b_, *b1_, *c_, *c1_;
};

// The guard goes from Entered on focus to Clicked on the first press. The edit request that
// follows is refused and sets it back to Idle, so the click after that may edit.
TEST_F(TreeViewExTest, TheFocusingClickNeverStartsALabelEditTheNextOneDoes) {
  edit_->SetFocus();
  // The node is selected before the tree gets the focus, so the first click lands on a label that
  // is already selected, the case in which a tree view would begin an edit.
  tree_->SetSelected(b_);
  tree_->SetFocus();
  EXPECT_EQ(tree_->EditGuard(), TEditGuard::Entered);
  Click(b_);
  EXPECT_EQ(tree_->EditGuard(), TEditGuard::Clicked);
  EXPECT_FALSE(tree_->StartEdit(b_));  // the slow click after the focusing one
  EXPECT_EQ(tree_->EditGuard(), TEditGuard::Idle);
  Click(b_);
  EXPECT_TRUE(tree_->StartEdit(b_));
  tree_->EndEditNow();
  EXPECT_FALSE(tree_->IsEditing());
  // A rename command clears the guard first.
  edit_->SetFocus();
  // The focus has to leave the tree and come back to arm the guard again; a second SetFocus on a
  // focused tree would not be a new entry.
  tree_->SetFocus();
  Click(b_);
  tree_->ClearFocusClickGuard();
  EXPECT_TRUE(tree_->StartEdit(b_));
  tree_->EndEditNow();
  // Without the guard every click may edit; a key press resets it.
  edit_->SetFocus();
  tree_->SetFocus();
  // KeyDown takes the key by reference and may set it to 0 to mark it as handled, so each call
  // needs a variable of its own or a fresh value.
  TWord key = VK_DOWN;
  tree_->KeyDown(key, 0);
  EXPECT_EQ(tree_->EditGuard(), TEditGuard::Idle);
  tree_->SetControlEditState(false);
  edit_->SetFocus();
  tree_->SetFocus();
  // The same steps as at the start of the test, focus and then one click, but with the guard
  // switched off the first edit request succeeds.
  Click(b_);
  EXPECT_TRUE(tree_->StartEdit(b_));
}

TEST_F(TreeViewExTest, TheEditorOpensWithTheTextOnChangeEditTextGives) {
  std::vector<std::string> events;
  // The text comes in by reference, and what the handler leaves in it becomes the content of the
  // editor. The call arrives through a posted message, so the editor first opens with the node's
  // own text.
  tree_->OnChangeEditText = [&](TTreeView*, TTreeNode* node, String& text) {
    events.push_back("change " + ToUtf8(node->Text()));
    text = u"TB.b";
  };
  tree_->OnCancelEdit = [&](TObject*, TTreeNode*) { events.push_back("cancel"); };
  ASSERT_TRUE(tree_->StartEdit(b_));
  EXPECT_EQ(tree_->EditText(), u"b");  // posted: not yet
  loop_.ProcessMessages();
  EXPECT_EQ(tree_->EditText(), u"TB.b");
  // A modifier click cancels the edit.
  tree_->MouseDown(TMouseButton::mbLeft, ssLeft | ssCtrl, 5, RowY(c_));
  EXPECT_FALSE(tree_->IsEditing());
  // The change event came once, from the message loop, and the cancel event once, from the click
  // with Ctrl.
  EXPECT_EQ(events, (std::vector<std::string>{"change b", "cancel"}));
}

TEST_F(TreeViewExTest, DblClickExpandOffKeepsTheNodeAndOnDblClickedComesAfter) {
  std::vector<std::string> events;
  tree_->OnDblClick = [&](TObject*) { events.push_back("dblclick"); };
  tree_->OnDblClicked = [&](TObject*) { events.push_back("dblclicked"); };
  // OnDblClick fires inside this call, when the node is already being handled by the control;
  // OnDblClicked is posted and waits for the loop. Code that must run after the double click is
  // finished belongs in the second.
  tree_->MouseDblClick(TMouseButton::mbLeft, ssLeft | ssDouble, 5, RowY(b_));
  EXPECT_TRUE(b_->Expanded());
  EXPECT_EQ(events, (std::vector<std::string>{"dblclick"}));
  loop_.ProcessMessages();
  EXPECT_EQ(events, (std::vector<std::string>{"dblclick", "dblclicked"}));
  // With the option off a double click changes neither state: b stays expanded and c stays
  // collapsed.
  tree_->SetDblClickExpand(false);
  tree_->MouseDblClick(TMouseButton::mbLeft, ssLeft | ssDouble, 5, RowY(b_));
  EXPECT_TRUE(b_->Expanded());
  tree_->MouseDblClick(TMouseButton::mbLeft, ssLeft | ssDouble, 5, RowY(c_));
  EXPECT_FALSE(c_->Expanded());
  c_->Expand();  // the button still works
  EXPECT_TRUE(c_->Expanded());
}

TEST_F(TreeViewExTest, KeysExpandAndCollapseKeepingTheSelection) {
  // Ctrl acts on the whole tree, Shift on the selected node and its siblings. With Shift+Left the
  // roots a, b and c close while a1 keeps its own expanded flag beneath the closed a. The last row
  // expects the starting state unchanged.
  struct Case {
    TWord key;
    TShiftState shift;
    std::vector<bool> expanded;  // a, a1, b, c after the key, from a1 and b expanded
  } cases[] = {
      {VK_LEFT, ssCtrl, {false, false, false, false}},
      {VK_RIGHT, ssCtrl, {true, true, true, true}},
      {VK_LEFT, ssShift, {false, true, false, false}},  // the siblings of b: the roots
      {VK_RIGHT, ssShift, {true, true, true, true}},
      {VK_LEFT, ssShift | ssCtrl, {false, true, true, false}},  // not exactly one modifier: left alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " " << c.shift);
    // Each case starts from the same state. a1 is collapsed by name because closing a would leave
    // its flag as it was.
    for (TTreeNode* n : {a_, a1_, b_, c_}) n->Collapse();
    a1_->Expand();
    b_->Expand();
    tree_->SetSelected(b_);
    TWord key = c.key;
    tree_->KeyDown(key, c.shift);
    EXPECT_EQ(std::vector<bool>({a_->Expanded(), a1_->Expanded(), b_->Expanded(), c_->Expanded()}), c.expanded);
    EXPECT_EQ(tree_->Selected(), b_);
    // Whatever suspends the shift range during a key must release it again, also for a key that is
    // left alone; a count above 0 would carry over into later selections.
    EXPECT_EQ(tree_->ShiftRangeSuspendCount(), 0);
  }
  // Collapsing the parent of the selected node selects the parent, and the
  // change is told.
  std::vector<TTreeNode*> changed;
  b_->Expand();
  // b1 disappears from view when b collapses, so the selection cannot be kept on it and moves to
  // the parent.
  tree_->SetSelected(b1_);
  tree_->OnChange = [&](TObject*, TTreeNode* node) { changed.push_back(node); };
  tree_->FullCollapseKeepSelection();
  EXPECT_EQ(tree_->Selected(), b_);
  // Only the last event is fixed. Others may come before it while the nodes collapse.
  ASSERT_FALSE(changed.empty());
  EXPECT_EQ(changed.back(), b_);
  // Without a selected node ExpandSiblings does nothing.
  tree_->ClearSelection();
  // Everything was collapsed above, so any node expanded by this call would show.
  tree_->ExpandSiblings(true);
  EXPECT_FALSE(a_->Expanded());
  // While a label is edited the keys are the editor's.
  ASSERT_TRUE(tree_->StartEdit(c_));
  TWord key = VK_RIGHT;
  // Ctrl+Right expands the whole tree in the table above; here a stays closed because the label
  // editor is open.
  tree_->KeyDown(key, ssCtrl);
  EXPECT_FALSE(a_->Expanded());
}

TEST_F(TreeViewExTest, CtrlASelectsAllOnlyWithMultiSelectAndHandleSelectAll) {
  int selectAll = 0;
  tree_->OnSelectAll = [&](TObject*) { ++selectAll; };
  TWord key = 'A';
  tree_->KeyDown(key, ssCtrl);
  // Neither option has been set yet, so the key does not reach OnSelectAll.
  EXPECT_EQ(selectAll, 0);
  tree_->SetMultiSelect(true);
  tree_->SetHandleSelectAll(true);
  key = 'A';
  tree_->KeyDown(key, ssCtrl);
  // A key of 0 tells the caller that the tree has dealt with it.
  EXPECT_EQ(key, 0);
  EXPECT_EQ(selectAll, 1);
  // Ctrl+A also produces a character, code 1, being the first letter of the alphabet. It arrives
  // after the key and has to be swallowed separately.
  char32_t c = 1;
  tree_->KeyPress(c);
  EXPECT_EQ(c, 0u);  // its character swallowed: no beep
}

TEST_F(TreeViewExTest, SuppressChangeWhenUpdatingSkipsTheChangeInsideAnUpdate) {
  int changes = 0;
  tree_->OnChange = [&](TObject*, TTreeNode*) { ++changes; };
  tree_->SetSuppressChangeWhenUpdating(true);
  tree_->Items().BeginUpdate();
  tree_->SetSelected(c_);
  tree_->Items().EndUpdate();
  // The change made inside the update is dropped, not put off: the count is still 0 after
  // EndUpdate. The next selection outside an update is told as usual.
  EXPECT_EQ(changes, 0);
  tree_->SetSelected(a_);
  EXPECT_EQ(changes, 1);
}

// The last argument decides what counts as a hit. With false any point on the row gives the node;
// with true a point 20 pixels right of the label gives null.
TEST_F(TreeViewExTest, GetNodeAtExRefusesThePointRightOfTheLabel) {
  const TRect r = tree_->TextRect(b_);
  EXPECT_EQ(tree_->GetNodeAtEx(r.Left + 1, r.Top + 1, true), b_);
  EXPECT_EQ(tree_->GetNodeAtEx(r.Right + 20, r.Top + 1, false), b_);
  EXPECT_EQ(tree_->GetNodeAtEx(r.Right + 20, r.Top + 1, true), nullptr);
}

TEST_F(TreeViewExTest, RecreatingTheWindowFiresDestroyThenCreateAndNoChangeIsHandledBetween) {
  std::vector<String> log;
  tree_->OnChange = [&](TObject*, TTreeNode* node) { log.push_back(u"change " + node->Text()); };
  tree_->OnDestroyWnd = [&](TObject*) {
    log.push_back(tree_->WindowExists() ? u"destroy, window" : u"destroy, no window");
    // Selecting a node while there is no window tries to provoke a change event. If it got
    // through, the log would hold a "change c" between the two entries.
    tree_->SetSelected(c_);
  };
  tree_->OnCreateWnd = [&](TObject*) { log.push_back(tree_->WindowExists() ? u"create, window" : u"create"); };
  // Recorded only to show that RecreateWnd does not fire it; the log below has no such entry.
  tree_->OnAfterDestroyWnd = [&](TObject*) { log.push_back(u"after destroy"); };
  tree_->RecreateWnd();
  EXPECT_EQ(log, (std::vector<String>{u"destroy, no window", u"create, window"}));
  log.clear();
  // Changes are told again once the window is back, so the suppression ends with the recreation.
  tree_->SetSelected(b_);
  EXPECT_EQ(log, (std::vector<String>{u"change b"}));
}

TEST_F(TreeViewExTest, ScrollEventsComeAfterTheTreeHasScrolled) {
  // Fully expanded, the rows are a, a1, a11, b, b1, c, c1, counted from 0, so thumb position 4 is
  // b1.
  tree_->FullExpandKeepSelection();
  tree_->SetTopItem(a_);
  std::vector<String> log;
  // The low word of WParam is the scroll code: 0 for a line up, 1 for a line down, 4 for the thumb
  // position. Reading TopItem inside the handler shows that the tree has already moved.
  tree_->OnVScroll = [&](TWinControl* sender, TMessage& message) {
    EXPECT_EQ(sender, tree_);
    log.push_back(IntToStr(static_cast<int>(message.WParam & 0xFFFF)) + u" top " + tree_->TopItem()->Text());
  };
  tree_->OnHScroll = [&](TWinControl*, TMessage&) { log.push_back(u"h " + IntToStr(tree_->HorzPosition())); };
  struct Case {
    WPARAM wParam;
    const Char* expected;
  } cases[] = {
      {MakeScrollWParam(SB_LINEDOWN), u"1 top a1"},
      {MakeScrollWParam(SB_LINEDOWN), u"1 top a11"},
      {MakeScrollWParam(SB_LINEUP), u"0 top a1"},
      {MakeScrollWParam(SB_THUMBPOSITION, 4), u"4 top b1"},
  };
  // The cases build on each other, as the tree is not scrolled back between them: a to a1, to a11,
  // back to a1, then to b1. Reordering the rows of the table changes the results.
  for (const Case& c : cases) {
    log.clear();
    tree_->Perform(WM_VSCROLL, c.wParam);
    EXPECT_EQ(log, (std::vector<String>{c.expected}));
  }
  log.clear();
  // This call fires OnHScroll too, giving the first entry. A line is 16 pixels, so 40 becomes 24;
  // the thumb then goes to 0, and a line up from there still fires the event although nothing
  // moves.
  tree_->ScrollHorzTo(40);
  tree_->Perform(WM_HSCROLL, MakeScrollWParam(SB_LINEUP));
  tree_->Perform(WM_HSCROLL, MakeScrollWParam(SB_THUMBPOSITION, 0));
  tree_->Perform(WM_HSCROLL, MakeScrollWParam(SB_LINEUP));
  EXPECT_EQ(log, (std::vector<String>{u"h 40", u"h 24", u"h 0", u"h 0"}));
}

TEST_F(TreeViewExTest, InfoTipsComeFromOnInfoTipOnlyWithoutOrdinaryHints) {
  // bufferSize includes the closing null character: 5 leaves room for the four characters "b1: ",
  // and 0 gives an empty text. With ordinary hints on, the handler is not asked and the proposed
  // text comes back as it is.
  struct Case {
    bool showHint, handler;
    int bufferSize;
    const Char* expected;
  } cases[] = {
      {false, true, 260, u"b1: proposed"}, {false, true, 5, u"b1: "},        {false, true, 0, u""},
      {true, true, 260, u"proposed"},      {false, false, 260, u"proposed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.showHint << c.handler << c.bufferSize);
    tree_->SetShowHint(c.showHint);
    // Cleared for every case, or the handler of an earlier case would still be set in the one that
    // wants none.
    tree_->OnInfoTip = nullptr;
    if (c.handler)
      tree_->OnInfoTip = [&](TTreeView* sender, TTreeNode* node, String& text) {
        EXPECT_EQ(sender, tree_);
        text = node->Text() + u": " + text;
      };
    EXPECT_EQ(tree_->GetInfoTip(b1_, u"proposed", c.bufferSize), c.expected);
  }
}

TEST_F(TreeViewExTest, TheDragImagesAre32By32AndNoneWithShowDragImagesOff) {
  EXPECT_TRUE(tree_->ToolTips());
  TCustomImageList* images = tree_->GetDragImages();
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(images->Width(), 32);
  EXPECT_EQ(images->Height(), 32);
  EXPECT_EQ(images->Owner(), tree_);
  // The tree owns one image list and hands out the same one on each call, so a caller must not
  // free it.
  EXPECT_EQ(tree_->GetDragImages(), images);
  // The list already exists at this point, and the switch still makes the result null.
  tree_->SetShowDragImages(false);
  EXPECT_EQ(tree_->GetDragImages(), nullptr);
}

// Each key goes to a plain hot-key control and to the extended one, to show the only difference:
// Delete with a modifier clears the first and is recorded by the second. Delete alone and
// Ctrl+Backspace clear both.
TEST(HotKeyExTest, DeleteWithAModifierBecomesTheHotKey) {
  struct Case {
    TWord key;
    TShiftState shift;
    TShortCut base, extended;  // the hot key after the key
  } cases[] = {
      {VK_DELETE, ssShift, scNone, ShortCut(VK_DELETE, ssShift)},
      {VK_DELETE, ssCtrl | ssAlt, scNone, ShortCut(VK_DELETE, ssCtrl | ssAlt)},
      {VK_DELETE, 0, scNone, scNone},
      {'K', ssCtrl, ShortCut('K', ssCtrl), ShortCut('K', ssCtrl)},
      {VK_BACK, ssCtrl, scNone, scNone},
  };
  TApplication app;
  TForm* form = CreateForm<TForm>(&app);
  auto* base = Make<THotKey>(form, form, u"Base", 0, 0, 100, 20);
  auto* extended = Make<THotKeyEx>(form, form, u"Extended", 0, 30, 100, 20);
  form->Show();
  int changes = 0;
  extended->OnChange = [&](TObject*) { ++changes; };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " " << c.shift);
    changes = 0;
    for (THotKey* control : {base, static_cast<THotKey*>(extended)}) {
      // Starting from Ctrl+Z makes a cleared hot key distinguishable from one the key press never
      // touched.
      control->SetHotKey(ShortCut('Z', ssCtrl));
      control->SetFocus();
      form->PressKey(c.key, c.shift);
    }
    EXPECT_EQ(base->HotKey(), c.base);
    EXPECT_EQ(extended->HotKey(), c.extended);
    // The assignment from code and the key press together give one OnChange, not two.
    EXPECT_EQ(changes, 1);
  }
}

TEST(TreeRoutinesTest, BoldImagesAndImageCopies) {
  TTreeView tree(nullptr);
  TTreeNode* node = tree.Items().Add(nullptr, u"n");
  SetNodeBold(node, true);
  EXPECT_TRUE(node->Bold());
  SetNodeBold(node, false);
  EXPECT_FALSE(node->Bold());
  SetNodeBold(nullptr, true);  // nothing
  SetNodeImages(node, 7);
  // One call sets both indexes, so the node's image stays the same when it is selected.
  EXPECT_EQ(node->ImageIndex(), 7);
  EXPECT_EQ(node->SelectedIndex(), 7);

  TImageList source(nullptr);
  TImageList target(nullptr);
  TBitmap red;
  red.SetSize(16, 16);
  red.Fill(TRect{0, 0, 16, 16}, clRed);
  // One pixel without colour in the corner checks that the transparent part is copied along with
  // the picture.
  red.SetPixel(0, 0, clNone);
  static_cast<void>(source.AddBlank());
  static_cast<void>(source.Add(red));
  static_cast<void>(target.AddBlank(3));
  // The source holds a blank image at 0 and the red one at 1; the target already has three blanks,
  // 0 to 2. The copy of image 1 is therefore appended at 3, and that new index is returned.
  EXPECT_EQ(AddImageFrom(source, target, 1), 3);
  EXPECT_EQ(target.Count(), 4);
  EXPECT_EQ(target.GetBitmap(3).Pixel(5, 5), clRed);
  EXPECT_TRUE(target.IsTransparent(3, 0, 0));
  TCanvas canvas;
  DrawImageListImage(target, canvas, 4, 6, 3);
  ASSERT_EQ(canvas.Ops().size(), 1u);
  EXPECT_EQ(canvas.Ops()[0].at, (TPoint{4, 6}));
  EXPECT_TRUE(canvas.Ops()[0].enabled);
}

// A shown list with three columns of 100 and four rows. It has no message loop, so what the list
// posts is tested further down with a loop of its own.
class ListViewExTest : public testing::Test {
 protected:
  ListViewExTest() {
    form_ = CreateForm<TForm>(&app_);
    edit_ = Make<TEdit>(form_, form_, u"Edit", 0, 250, 100, 21);
    list_ = Make<TListViewEx>(form_, form_, u"List", 0, 0, 300, 200);
    list_->Columns() = {TListColumn{u"A", 100}, TListColumn{u"B", 100}, TListColumn{u"C", 100}};
    for (const Char* text : {u"one", u"two", u"three", u"four"}) list_->AddItem(text);
    form_->Show();
  }
  TApplication app_;
  TForm* form_;
  TEdit* edit_;
  TListViewEx* list_;
};

TEST_F(ListViewExTest, TheFocusingClickNeverStartsALabelEdit) {
  edit_->SetFocus();
  list_->SetFocus();
  list_->MouseDown(TMouseButton::mbLeft, ssLeft, 5, 30);
  // As with the tree, the request after the focusing press is refused, and one after a further
  // press goes through. ClearFocusClickGuard, used at the end, makes that further press
  // unnecessary.
  EXPECT_FALSE(list_->StartEdit(1));
  list_->MouseDown(TMouseButton::mbLeft, ssLeft, 5, 30);
  EXPECT_TRUE(list_->StartEdit(1));
  list_->CancelEdit();
  edit_->SetFocus();
  list_->SetFocus();
  list_->MouseDown(TMouseButton::mbLeft, ssLeft, 5, 30);
  list_->ClearFocusClickGuard();
  EXPECT_TRUE(list_->StartEdit(1));
}

TEST_F(ListViewExTest, ADraggedRowHasDragImagesUnlessShowDragImagesIsOff) {
  EXPECT_EQ(list_->GetDragImages(), nullptr);  // no row selected
  list_->SetItemIndex(1);
  TCustomImageList* images = list_->GetDragImages();
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(images->Owner(), list_);
  EXPECT_EQ(images->Width(), 16);
  TCustomImageList small(form_);
  small.SetSize(24, 20);
  list_->SetSmallImages(&small);
  // The same image list is returned but resized to match the small images, so a size read earlier
  // can be out of date.
  EXPECT_EQ(list_->GetDragImages(), images);
  EXPECT_EQ(images->Width(), 24);
  EXPECT_EQ(images->Height(), 20);
  // small is a local variable, so it is taken off the list before it goes out of scope.
  list_->SetSmallImages(nullptr);
  list_->SetShowDragImages(false);
  EXPECT_EQ(list_->GetDragImages(), nullptr);
}

TEST_F(ListViewExTest, SortArrowsFollowTheSortColumn) {
  using A = TSortArrow;
  auto arrows = [&] {
    std::vector<A> result;
    for (const TListColumn& column : list_->Columns()) result.push_back(column.SortArrow);
    return result;
  };
  // The flag false gives the Up arrow and true the Down arrow, and every other column loses its
  // arrow.
  list_->SetSortColumn(1, false);
  EXPECT_EQ(arrows(), (std::vector<A>{A::None, A::Up, A::None}));
  list_->SetSortColumn(1, true);
  EXPECT_EQ(arrows(), (std::vector<A>{A::None, A::Down, A::None}));
  list_->Columns()[1].SortArrow = A::None;  // someone cleared it
  list_->SetSortColumn(1, true);            // the same column and flag: nothing
  EXPECT_EQ(arrows(), (std::vector<A>{A::None, A::None, A::None}));
  list_->SetSortColumn(2, false);
  EXPECT_EQ(arrows(), (std::vector<A>{A::None, A::None, A::Up}));
  // A sort column of -1 means none, which clears the last arrow.
  list_->SetSortColumn(-1, false);
  EXPECT_EQ(arrows(), (std::vector<A>{A::None, A::None, A::None}));
}

TEST_F(ListViewExTest, RecreatingKeepsTheSelectionWhenTheCountIsTheSame) {
  list_->SetMultiSelect(true);
  list_->SetSelected(0, true);
  list_->SetSelected(2, true);
  list_->SetItemFocused(2);
  list_->RecreateWnd();
  EXPECT_TRUE(list_->IsSelected(0));
  EXPECT_FALSE(list_->IsSelected(1));
  EXPECT_TRUE(list_->IsSelected(2));
  EXPECT_EQ(list_->ItemFocused(), 2);
  // A row added meanwhile: only the focus comes back.
  list_->OnRecreating = [&](TObject*) { list_->AddItem(u"five"); };
  // The handler makes five rows out of four while the window is being recreated. With a different
  // count the saved selection is not put back, since row numbers may no longer mean the same rows.
  list_->RecreateWnd();
  EXPECT_EQ(list_->SelCount(), 0);
  EXPECT_EQ(list_->ItemFocused(), 2);
}

TEST_F(ListViewExTest, RecreatingFiresDestroyBeforeTheStatesGoAndCreateOnceTheyAreBack) {
  list_->SetMultiSelect(true);
  list_->SetSelected(1, true);
  std::vector<String> log;
  // The three handlers see different states: the selection is still there at destroy, gone at
  // recreating and restored by create. Code that needs the selected rows must read them in the
  // first or the last.
  list_->OnDestroyWnd = [&](TObject*) { log.push_back(u"destroy, selected " + IntToStr(list_->SelCount())); };
  list_->OnRecreating = [&](TObject*) { log.push_back(u"recreating, selected " + IntToStr(list_->SelCount())); };
  list_->OnCreateWnd = [&](TObject*) { log.push_back(u"create, selected " + IntToStr(list_->SelCount())); };
  list_->RecreateWnd();
  EXPECT_EQ(log, (std::vector<String>{u"destroy, selected 1", u"recreating, selected 0", u"create, selected 1"}));
}

TEST_F(ListViewExTest, ScrollEventsComeAfterTheListHasScrolled) {
  // With 44 rows there is room to scroll to row 7 and beyond. The top index then goes 1, 7, 6, and
  // one horizontal line moves 16 pixels.
  for (int i = 0; i < 40; ++i) list_->AddItem(u"row " + IntToStr(i));
  std::vector<String> log;
  list_->OnVScroll = [&](TWinControl*, TMessage&) { log.push_back(u"v " + IntToStr(list_->TopIndex())); };
  list_->OnHScroll = [&](TWinControl*, TMessage&) { log.push_back(u"h " + IntToStr(list_->HorzPosition())); };
  list_->Perform(WM_VSCROLL, MakeScrollWParam(SB_LINEDOWN));
  list_->Perform(WM_VSCROLL, MakeScrollWParam(SB_THUMBPOSITION, 7));
  list_->Perform(WM_VSCROLL, MakeScrollWParam(SB_LINEUP));
  list_->Perform(WM_HSCROLL, MakeScrollWParam(SB_LINEDOWN));
  EXPECT_EQ(log, (std::vector<String>{u"v 1", u"v 7", u"v 6", u"h 16"}));
}

TEST_F(ListViewExTest, InfoTipsStartFromTheCaptionOrTheProposedTextAndStayInTheClientArea) {
  // fullText starts the tip from the row's caption, otherwise from the proposed text. A buffer of
  // 4 keeps three characters, "[tw". The cursor at y = 230 is below the list's height of 200,
  // which empties the tip only when clientOnly is set.
  struct Case {
    bool showHint, clientOnly, fullText;
    TPoint cursor;
    int bufferSize;
    const Char* expected;
  } cases[] = {
      {false, false, true, {5, 30}, 260, u"[two]"},   {false, false, false, {5, 30}, 260, u"[proposed]"},
      {false, false, true, {5, 30}, 4, u"[tw"},       {false, true, true, {5, 30}, 260, u"[two]"},
      {false, true, true, {5, 230}, 260, u""},        {false, false, true, {5, 230}, 260, u"[two]"},
      {true, false, true, {5, 30}, 260, u"proposed"},
  };
  // The brackets show that the handler ran and which text it was given; the case with ordinary
  // hints on comes back without them.
  list_->OnInfoTip = [](TObject*, int, String& tip) { tip = u"[" + tip + u"]"; };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.showHint << c.clientOnly << c.fullText << c.cursor.Y << " " << c.bufferSize);
    list_->SetShowHint(c.showHint);
    list_->SetInfoTipInClientOnly(c.clientOnly);
    EXPECT_EQ(list_->GetInfoTip(1, c.fullText, u"proposed", c.bufferSize, c.cursor), c.expected);
  }
  list_->SetShowHint(false);
  list_->OnInfoTip = nullptr;
  // Without a handler the proposed text is returned even with fullText on, not the caption "two".
  EXPECT_EQ(list_->GetInfoTip(1, true, u"proposed", 260, {5, 30}), u"proposed");
}

// The control's OnShowHint decides before the application's OnShowHint,
// which is not asked when the control refuses.
TEST(ExtendedControlsHintTest, OnShowHintOfTheListAndTheTreeDecidesWhetherTheHintShows) {
  TApplication app;
  TForm* form = CreateForm<TForm>(&app);
  form->SetBounds(0, 0, 400, 300);
  auto* list = Make<TListViewEx>(form, form, u"List", 0, 0, 200, 100);
  auto* tree = Make<TTreeViewEx>(form, form, u"Tree", 0, 100, 200, 100);
  std::vector<String> appSaw;
  // Records the text as it reaches the application, so the table can tell a changed hint from the
  // original and an empty list from a hint that was refused first.
  app.OnShowHint = [&](String& hint, bool&, THintInfo&) { appSaw.push_back(hint); };
  struct Case {
    int handler;  // 0 none, 1 refuses, 2 changes the text
    bool shown;
    const Char* shownText;
    std::vector<String> appSaw;
  } cases[] = {
      {0, true, u"its hint", {u"its hint"}},
      {1, false, u"", {}},
      {2, true, u"changed", {u"changed"}},
  };
  for (TWinControl* control : {static_cast<TWinControl*>(list), static_cast<TWinControl*>(tree)}) {
    control->SetHint(u"its hint");
    control->SetShowHint(true);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << ToUtf8(control->Name()) << " handler " << c.handler);
      // Left empty for case 0, which also removes the handler that the previous control's last
      // case had set.
      TShowHintEvent handler;
      if (c.handler == 1) handler = [](String&, bool& canShow, THintInfo&) { canShow = false; };
      if (c.handler == 2)
        handler = [control](String& hint, bool& canShow, THintInfo& info) {
          EXPECT_TRUE(canShow);
          EXPECT_EQ(info.HintControl, control);
          hint = u"changed";
        };
      list->OnShowHint = handler;
      tree->OnShowHint = handler;
      appSaw.clear();
      THintWindow* window = app.ActivateHint(control, TPoint{5, 5});
      EXPECT_EQ(window != nullptr, c.shown);
      if (c.shown) {
        EXPECT_EQ(app.LastHintInfo().HintStr, c.shownText);
      }
      EXPECT_EQ(appSaw, c.appSaw);
      // Ends the hint so that the next case begins without one showing.
      app.CancelHint();
    }
  }
}

TEST_F(ListViewExTest, LoadItemsReplacesTheRowsWithTheirObjects) {
  TStringList strings;
  // The row keeps only the address of the object, as an integer in Data, so the object has to
  // outlive any use of that value. A string added without an object gives 0.
  TObject marker;
  strings.AddObject(u"x", &marker);
  strings.Add(u"y");
  list_->LoadItems(strings);
  // Two rows, not six: the four from the fixture are gone.
  ASSERT_EQ(list_->ItemCount(), 2);
  EXPECT_EQ(list_->Item(0).Caption, u"x");
  EXPECT_EQ(list_->Item(0).Data, reinterpret_cast<std::intptr_t>(&marker));
  EXPECT_EQ(list_->Item(1).Data, 0);
  EXPECT_EQ(list_->GetHeaderHeight(), list_->HeaderHeight());
  list_->Columns().clear();
  // Without columns there is no header to measure, and the helper answers 0.
  EXPECT_EQ(list_->GetHeaderHeight(), 0);
}

TEST(ListViewExPostedTest, LabelEditDoubleClickAndColumnFitArriveAfterTheirMessages) {
  TMainLoop loop;
  TApplication app;
  TForm* form = CreateForm<TForm>(&app);
  auto* list = Make<TListViewEx>(form, form, u"List", 0, 0, 300, 200);
  list->Columns() = {TListColumn{u"A", 100}, TListColumn{u"B", 50}};
  list->AddItem(u"TFoo.Bar");
  list->SetItemFocused(0);
  // The focus-click guard is switched off so that it plays no part in the StartEdit below.
  list->SetControlEditState(false);
  std::vector<std::string> events;
  list->OnStartLabelEdit = [&](TObject*) { events.push_back("start"); };
  list->OnChangeEditText = [&](TListView*, TListItem& item, String& text) {
    events.push_back("change " + ToUtf8(item.Caption));
    text = u"Bar";
  };
  list->OnDblClick = [&](TObject*) { events.push_back("dblclick"); };
  list->OnDblClicked = [&](TObject*) { events.push_back("dblclicked"); };
  ASSERT_TRUE(list->StartEdit(0));
  // OnStartLabelEdit has fired by the end of StartEdit's message, but the editor shows the caption
  // until the loop delivers the posted change.
  EXPECT_EQ(list->EditText(), u"TFoo.Bar");
  loop.ProcessMessages();
  EXPECT_EQ(list->EditText(), u"Bar");
  list->CancelEdit();
  list->MouseDblClick();
  EXPECT_EQ(events.back(), "dblclick");
  loop.ProcessMessages();
  EXPECT_EQ(events, (std::vector<std::string>{"start", "change TFoo.Bar", "dblclick", "dblclicked"}));
  list->RequestFitLastColumn(true);
  // The request only posts. The width is still 50 here, and after the loop has run the last column
  // takes what the first column's 100 leaves of the client width.
  EXPECT_EQ(list->Columns()[1].Width, 50);
  loop.ProcessMessages();
  EXPECT_EQ(list->Columns()[1].Width, list->ClientWidth() - 100);
}

}  // namespace
}  // namespace qor
