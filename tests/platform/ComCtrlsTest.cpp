/*
 * Exercises a list view and a tree view through direct calls, simulated key presses and the
 * drawing operations their canvas records. The fixtures build a new form holding one control for
 * each test, so rows, nodes, handlers and selection do not carry over. Tests hang lambdas on the
 * control's events, act on it, then compare what the lambdas logged, so the order of events is
 * checked as well as the final state. Recorded drawing piles up until it is cleared, so a test
 * that paints twice clears it in between. Key tests show the form and focus the control before
 * pressing keys. One group of tree tests also shares a global table of texts, which the test
 * refills before use.
 */
#include "platform/ui/widgets/ComCtrls.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/Graphics.h"
#include "platform/ui/base/ImgList.h"
#include "platform/ui/controls/Forms.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

using test::Make;

// Holds a list whose size the expected numbers depend on: 170 pixels at 17 per row gives a page of
// 10 rows, and the width of 200 returns in the column and fill checks. Changing the bounds means
// recomputing those values.
class ListViewTest : public ::testing::Test {
 protected:
  // The form is built on the application and the list on the form; both are kept as plain pointers
  // that the fixture does not delete.
  ListViewTest() {
    form_ = CreateForm<TForm>(&app_);
    list_ = Make<TListView>(form_, form_, u"List", 0, 0, 200, 170);
    list_->SetShowColumnHeaders(false);  // 10 rows of 17 pixels
  }
  TApplication app_;
  TForm* form_;
  TListView* list_;
};

// In owner-data mode the list keeps a row count and fetches captions through OnData. The log of
// asked indexes shows that the work follows the rows in view, not the 100000 in the list.
TEST_F(ListViewTest, AVirtualListAsksForRowTextsOnlyForVisibleRows) {
  std::vector<int> asked;
  list_->SetOwnerData(true);
  // The handler fills in the item it is handed, using the index already set on it. Logging each
  // call makes any needless request show up in the comparisons below.
  list_->OnData = [&](TObject*, TListItem& item) {
    asked.push_back(item.Index());
    item.Caption = u"row " + IntToStr(item.Index());
  };
  list_->SetItemCount(100000);
  // Setting the count must not fetch anything; otherwise a large list would pay for every row up
  // front.
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(list_->ItemCount(), 100000);
  EXPECT_EQ(list_->VisibleRowCount(), 10);
  list_->Paint();
  EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(list_->Canvas().Texts().front(), u"row 0");
  asked.clear();
  list_->Canvas().ClearOps();
  list_->MakeVisible(5000);  // scrolls the least: the row comes in at the bottom
  // Row 5000 becomes the last of 10 visible rows, so the top row is 5000 - 10 + 1 = 4991.
  // Scrolling fetches no text; the next paint does.
  EXPECT_EQ(list_->TopIndex(), 4991);
  EXPECT_TRUE(asked.empty());
  list_->Paint();
  EXPECT_EQ(asked.front(), 4991);
  EXPECT_EQ(asked.back(), 5000);
  EXPECT_EQ(asked.size(), 10u);
  EXPECT_EQ(list_->Canvas().Texts().back(), u"row 5000");
  // Selecting, focusing and reading the selection ask only for the row
  // handed out.
  asked.clear();
  list_->SetItemIndex(77);
  EXPECT_TRUE(asked.empty());
  // The selection is stored as an index, so the text of row 77 is fetched when the item is handed
  // out, once, although the row is outside the painted page.
  TListItem* selected = list_->Selected();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->Caption, u"row 77");
  EXPECT_EQ(asked, (std::vector<int>{77}));
  // A smaller count keeps the selection of the rows that remain and the
  // last page full.
  list_->SetItemCount(50);
  // With 50 rows left and 10 per page, the highest top row that still fills the page is 50 - 10 =
  // 40, so the old top of 4991 is pulled back.
  EXPECT_EQ(list_->TopIndex(), 40);
  // Row 77 no longer exists, so it leaves the selection and the focus becomes -1 instead of
  // pointing past the end.
  EXPECT_EQ(list_->SelCount(), 0);
  EXPECT_EQ(list_->ItemFocused(), -1);
  EXPECT_THROW(list_->Item(50), EListError);
  // Rows cannot be added one by one while the owner supplies the data; the count is changed
  // through SetItemCount.
  EXPECT_THROW(list_->AddItem(u"x"), EInvalidOperation);
}

TEST_F(ListViewTest, SelectionAndFocusFireTheirEventsFromCodeAndKeys) {
  for (const char16_t* c : {u"a", u"b", u"c", u"d", u"e"}) list_->AddItem(c);
  std::vector<std::string> log;
  // Selection changes are logged as + or - with the row, and focus changes as a separate entry, so
  // one vector shows how the two events interleave.
  list_->OnSelectItem = [&](TObject*, int index, bool selected) {
    log.push_back((selected ? "+" : "-") + std::to_string(index));
  };
  list_->OnChange = [&](TObject*) { log.push_back("focus " + std::to_string(list_->ItemFocused())); };
  list_->SetItemIndex(1);
  EXPECT_EQ(log, (std::vector<std::string>{"+1", "focus 1"}));
  list_->SetSelected(3, true);  // single select: 1 goes
  EXPECT_EQ(list_->SelectedIndexes(), (std::vector<int>{3}));
  // Switching to multi-select keeps row 3 selected, so adding row 0 next gives {0, 3}.
  list_->SetMultiSelect(true);
  list_->SetSelected(0, true);
  EXPECT_EQ(list_->SelectedIndexes(), (std::vector<int>{0, 3}));
  EXPECT_EQ(list_->SelCount(), 2);
  EXPECT_EQ(list_->ItemIndex(), 0);
  list_->SelectAll();
  EXPECT_EQ(list_->SelCount(), 5);
  list_->ClearSelection();
  EXPECT_EQ(list_->SelCount(), 0);
  EXPECT_EQ(list_->Selected(), nullptr);

  // Keys: Down moves the focus and selects that row alone; Shift extends
  // from the anchor.
  form_->Show();
  list_->SetFocus();
  list_->SetItemIndex(1);
  // Drops the entries made by the setup above, leaving just what the key press causes.
  log.clear();
  form_->PressKey(VK_DOWN);
  EXPECT_EQ(list_->SelectedIndexes(), (std::vector<int>{2}));
  EXPECT_EQ(list_->ItemFocused(), 2);
  // The old row is deselected before the new one is selected, and the focus event comes last. A
  // handler reading the selection on the focus event therefore sees the finished state.
  EXPECT_EQ(log, (std::vector<std::string>{"-1", "+2", "focus 2"}));
  form_->PressKey(VK_DOWN, ssShift);
  form_->PressKey(VK_DOWN, ssShift);
  EXPECT_EQ(list_->SelectedIndexes(), (std::vector<int>{2, 3, 4}));
  // The range is rebuilt from the anchor, not added to. The anchor stayed at row 2 while
  // Shift+Down reached row 4, so Shift+Home gives 0 to 2 and rows 3 and 4 drop out.
  form_->PressKey(VK_HOME, ssShift);
  EXPECT_EQ(list_->SelectedIndexes(), (std::vector<int>{0, 1, 2}));
  form_->PressKey(VK_END);
  EXPECT_EQ(list_->SelectedIndexes(), (std::vector<int>{4}));
  form_->PressKey(VK_DOWN);  // at the end: stays
  EXPECT_EQ(list_->ItemFocused(), 4);
  // Leaving multi-select keeps the focused row only.
  list_->SetSelected(0, true);
  // SetSelected leaves the focus where it was: rows 0, 2 and 4 are now selected with the focus
  // still on 4, which is why 4 is the row that survives.
  list_->SetSelected(2, true);
  list_->SetMultiSelect(false);
  EXPECT_EQ(list_->SelectedIndexes(), (std::vector<int>{4}));
}

// Selection and focus belong to a row, not to a position, so their indexes must be adjusted
// whenever rows shift. Row c is followed through each step to show this.
TEST_F(ListViewTest, RowsAreAddedInsertedMovedAndDeletedWithTheirDataAndSelection) {
  list_->AddItem(u"a", 10);
  list_->AddItem(u"c", 30);
  list_->InsertItem(1, u"b", 20);
  EXPECT_EQ(list_->Item(1).Caption, u"b");
  EXPECT_EQ(list_->Item(2).Index(), 2);
  list_->SetMultiSelect(true);
  list_->SetSelected(2, true);
  list_->SetItemFocused(2);
  list_->MoveItem(2, 0);  // c moves to the top with its selection and focus
  EXPECT_EQ(list_->Item(0).Caption, u"c");
  EXPECT_EQ(list_->Item(1).Caption, u"a");
  EXPECT_EQ(list_->SelectedIndexes(), (std::vector<int>{0}));
  EXPECT_EQ(list_->ItemFocused(), 0);
  // The second argument is the index the row has after the move: c, a, b becomes a, b, c, with c
  // at 2.
  list_->MoveItem(0, 2);
  EXPECT_EQ(list_->Item(2).Data, 30);
  EXPECT_EQ(list_->IndexOfData(30), 2);
  EXPECT_EQ(list_->SelectedIndexes(), (std::vector<int>{2}));
  // An insert above the selected row pushes it down, so selection and focus go from 2 to 3.
  list_->InsertItem(0, u"first");
  EXPECT_EQ(list_->SelectedIndexes(), (std::vector<int>{3}));
  EXPECT_EQ(list_->ItemFocused(), 3);
  // Deleting the selected and focused row clears both; neither passes to a neighbour.
  list_->DeleteItem(3);
  EXPECT_EQ(list_->SelCount(), 0);
  EXPECT_EQ(list_->ItemFocused(), -1);
  EXPECT_EQ(list_->IndexOfData(30), -1);
  EXPECT_EQ(list_->ItemCount(), 3);
  EXPECT_THROW(list_->DeleteItem(3), EListError);
  // This is the counterpart of the owner-data rule: a list that stores its own rows refuses a
  // count set from outside.
  EXPECT_THROW(list_->SetItemCount(4), EInvalidOperation);
  list_->Clear();
  EXPECT_EQ(list_->ItemCount(), 0);
}

TEST_F(ListViewTest, DragAndDropWithinTheListAsksTheTargetRow) {
  for (const char16_t* c : {u"a", u"b", u"c", u"d"}) list_->AddItem(c);
  EXPECT_FALSE(list_->DragItem(0, 2));  // no handler: nothing is accepted
  int dragged = 1;
  std::vector<std::string> drops;
  // The handler gets a point, not a row, so it must map it back with GetItemAt, which gives -1
  // below the last row. Its accept flag decides whether the drop event follows at all.
  list_->OnDragOver = [&](TObject* sender, TObject* source, int x, int y, bool& accept) {
    int target = list_->GetItemAt(x, y);
    accept = source == sender && target != dragged;  // only on another row (or below the rows)
  };
  list_->OnDragDrop = [&](TObject*, TObject*, int x, int y) {
    drops.push_back(std::to_string(list_->GetItemAt(x, y)));
  };
  EXPECT_FALSE(list_->DragItem(1, 1));
  EXPECT_TRUE(list_->DragItem(1, 3));
  EXPECT_TRUE(list_->DragItem(1, -1));  // below the last row
  // The refused drag from row 1 onto itself left no entry, so OnDragDrop ran for the two accepted
  // drags alone.
  EXPECT_EQ(drops, (std::vector<std::string>{"3", "-1"}));
  // With four rows the last valid source is 3. A bad source row throws, while a target of -1 is a
  // legal place to drop.
  EXPECT_THROW(list_->DragItem(4, 0), EListError);
}

TEST_F(ListViewTest, CustomDrawGetsTheRowStateAndAnEmptyListShowsItsText) {
  list_->SetEmptyText(u"no matches");
  list_->Paint();
  EXPECT_EQ(list_->Canvas().Texts(), (std::vector<String>{u"no matches"}));
  EXPECT_EQ(list_->Canvas().Ops()[0].color, clGrayText);
  list_->Canvas().ClearOps();

  for (const char16_t* c : {u"a", u"b", u"c"}) list_->AddItem(c);
  list_->SetItemIndex(1);
  form_->Show();
  list_->SetFocus();
  std::vector<std::string> states;
  // The hook runs for each row before its default drawing, and clearing defaultDraw suppresses
  // that drawing. Row c therefore shows the hook's text and not its caption.
  list_->OnCustomDrawItem = [&](TObject*, TCanvas& canvas, const TRect& rect, TListItem& item,
                                const TItemDrawState& state, bool& defaultDraw) {
    states.push_back(ToUtf8(item.Caption) + (state.selected ? " selected" : "") + (state.focused ? " focused" : "") +
                     (state.listFocused ? " list" : ""));
    if (item.Caption == u"c") {
      canvas.TextOut(rect.Left, rect.Top, u"drawn by the hook");
      defaultDraw = false;
    }
  };
  list_->Paint();
  // The list's own focus is reported for all three rows, while the selected and focused flags
  // belong to row 1 alone.
  EXPECT_EQ(states, (std::vector<std::string>{"a list", "b selected focused list", "c list"}));
  EXPECT_EQ(list_->Canvas().Texts(), (std::vector<String>{u"a", u"b", u"drawn by the hook"}));
  // The selected row is filled with the highlight colour.
  EXPECT_EQ(list_->Canvas().Ops()[2].kind, TCanvas::OpKind::FillRect);
  EXPECT_EQ(list_->Canvas().Ops()[2].color, clHighlight);
  // Row 1 covers 17 to 34 from the top because rows are 17 pixels high, and the fill spans the
  // full list width.
  EXPECT_EQ(list_->Canvas().Ops()[2].rect, (TRect{0, 17, 200, 34}));
}

TEST_F(ListViewTest, AnAutoSizedColumnTakesWhatTheOthersLeave) {
  list_->Columns().push_back({u"Name", 60, false});
  list_->Columns().push_back({u"Type", 0, true});
  // The fixed column takes 60 of the 200 pixels, which leaves 140.
  EXPECT_EQ(list_->ColumnWidth(1), 140);
  list_->SetWidth(50);
  // At width 50 the remainder would be 50 - 60 = -10. It is held at 0, and the fixed column keeps
  // its 60 instead of shrinking.
  EXPECT_EQ(list_->ColumnWidth(1), 0);
  EXPECT_EQ(list_->ColumnWidth(0), 60);
  EXPECT_THROW(list_->ColumnWidth(2), EListError);
  list_->SetShowColumnHeaders(true);
  // Once headers are shown, a point 5 pixels from the top lies in the header, although without
  // headers it would hit row 0.
  EXPECT_EQ(list_->GetItemAt(0, 5), -1);  // the header
}

// ---- tree view -------------------------------------------------------------------------

TEST_F(ListViewTest, FindItemSearchesCaptionsOrAsksTheOwnerWithWrap) {
  for (const char* caption : {"Alpha", "beta", "Gamma", "Beta two"}) list_->AddItem(FromUtf8(caption));
  struct Case {
    TItemFind find;
    const char* text;
    int start;
    bool wrap;
    int expected;
  };
  // Matching ignores case, and a partial match means the caption starts with or contains the text.
  // Searching "be" from row 2 passes over "beta" at 1 and finds "Beta two" at 3. "al" from row 1
  // fails without wrap, but with wrap it comes round to row 0. An exact search for "bet" finds
  // nothing even after wrapping.
  const Case cases[] = {
      {TItemFind::ifPartialString, "BE", 0, false, 1},  {TItemFind::ifPartialString, "be", 2, false, 3},
      {TItemFind::ifPartialString, "al", 1, false, -1}, {TItemFind::ifPartialString, "al", 1, true, 0},
      {TItemFind::ifExactString, "beta", 2, true, 1},   {TItemFind::ifExactString, "bet", 0, true, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list_->FindItem(c.find, FromUtf8(c.text), c.start, c.wrap), c.expected) << c.text << " " << c.start;
  }
  // Owner data: the owner answers; an answer outside the rows is none.
  list_->SetOwnerData(true);
  list_->SetItemCount(5);
  std::vector<std::string> asked;
  int answer = 3;
  list_->OnDataFind = [&](TObject*, TItemFind, const String& text, int start, bool wrap, int& index) {
    asked.push_back(ToUtf8(text) + "@" + std::to_string(start) + (wrap ? "w" : ""));
    index = answer;
  };
  EXPECT_EQ(list_->FindItem(TItemFind::ifPartialString, u"x", 2, true), 3);
  // There are 5 rows, so 9 is no valid index and the search reports -1 instead of passing the
  // owner's answer on.
  answer = 9;
  EXPECT_EQ(list_->FindItem(TItemFind::ifPartialString, u"y", 0, false), -1);
  EXPECT_EQ(asked, (std::vector<std::string>{"x@2w", "y@0"}));
  list_->OnInfoTip = [](TObject*, int index, String& tip) { tip = u"tip " + IntToStr(index); };
  EXPECT_EQ(list_->InfoTip(4), u"tip 4");
  EXPECT_THROW(list_->InfoTip(5), EListError);
}

TEST_F(ListViewTest, LabelEditingAsksTheOwnerAndEndsEditedOrCancelled) {
  list_->AddItem(u"one");
  list_->AddItem(u"two");
  std::vector<std::string> events;
  bool allow = true;
  list_->OnEditing = [&](TObject*, int index, bool& allowEdit) {
    events.push_back("editing " + std::to_string(index));
    allowEdit = allow;
  };
  // This changes the text the editor opens with, not the row's caption, so "two" is offered as
  // "two!".
  list_->OnGetEditText = [&](TObject*, int, String& text) { text = text + u"!"; };
  // The text arrives by reference and what the handler leaves in it is stored: the entered "zwei"
  // ends up as "[zwei]".
  list_->OnEdited = [&](TObject*, int index, String& text) {
    events.push_back("edited " + std::to_string(index) + " " + ToUtf8(text));
    text = u"[" + text + u"]";
  };
  list_->OnCancelEdit = [&](TObject*, int index) { events.push_back("cancel " + std::to_string(index)); };
  // Read-only is checked before the owner is asked, so this attempt leaves no "editing" entry in
  // the log; the first "editing 0" comes from the refusal below.
  list_->SetReadOnly(true);
  EXPECT_FALSE(list_->StartEdit(0));
  list_->SetReadOnly(false);
  allow = false;
  EXPECT_FALSE(list_->StartEdit(0));
  EXPECT_FALSE(list_->IsEditing());
  allow = true;
  ASSERT_TRUE(list_->StartEdit(1));
  EXPECT_EQ(list_->EditingIndex(), 1);
  EXPECT_EQ(list_->EditText(), u"two!");
  list_->EndEdit(u"zwei");
  EXPECT_EQ(list_->Item(1).Caption, u"[zwei]");
  ASSERT_TRUE(list_->StartEdit(0));
  list_->CancelEdit();
  EXPECT_EQ(list_->Item(0).Caption, u"one");
  EXPECT_FALSE(list_->IsEditing());
  // An edit of a row that goes away ends without an event.
  ASSERT_TRUE(list_->StartEdit(1));
  list_->DeleteItem(1);
  EXPECT_FALSE(list_->IsEditing());
  // No edit is open any more, so this late end must neither fire OnEdited nor touch a row. The
  // expected log stops at "editing 1".
  list_->EndEdit(u"late");
  EXPECT_EQ(events, (std::vector<std::string>{"editing 0", "editing 1", "edited 1 zwei", "editing 0", "cancel 0",
                                              "editing 1"}));
}

class TreeViewTest : public ::testing::Test {
 protected:
  TreeViewTest() {
    form_ = CreateForm<TForm>(&app_);
    tree_ = Make<TTreeView>(form_, form_, u"Tree", 0, 0, 200, 170);
  }
  // The node texts depth first, a child indented by its level.
  std::vector<String> Texts() const {
    std::vector<String> texts;
    // GetNext also steps into collapsed nodes, so the result shows the whole tree and not just
    // what is on screen. It reads Text() once per node.
    for (TTreeNode* n = tree_->Items().GetFirstNode(); n; n = n->GetNext())
      texts.push_back(String(static_cast<size_t>(n->Level()), u' ') + n->Text());
    return texts;
  }
  TApplication app_;
  TForm* form_;
  TTreeView* tree_;
};

TEST_F(TreeViewTest, NodesHoldTextDataAndImagesInTreeOrder) {
  TTreeNodes& nodes = tree_->Items();
  TTreeNode* unit = nodes.AddObject(nullptr, u"Unit1", 1);
  TTreeNode* cls = nodes.AddChildObject(unit, u"TForm1", 2);
  nodes.AddChildObject(cls, u"Button1Click", 3);
  TTreeNode* field = nodes.AddChildObject(cls, u"FCount", 4);
  // Insert places the new node before the given one at the same level, which moves FCount from
  // index 1 to 2. Add, below, takes a sibling and appends at that sibling's level, so Unit2
  // becomes a root.
  nodes.Insert(field, u"Create");
  nodes.Add(unit, u"Unit2");
  field->SetImageIndex(22);
  field->SetSelectedIndex(23);
  EXPECT_EQ(nodes.Count(), 6);
  EXPECT_EQ(nodes.RootCount(), 2);
  EXPECT_EQ(Texts(),
            (std::vector<String>{u"Unit1", u" TForm1", u"  Button1Click", u"  Create", u"  FCount", u"Unit2"}));
  EXPECT_EQ(field->Index(), 2);
  EXPECT_EQ(field->Parent(), cls);
  EXPECT_TRUE(field->HasAsParent(unit));
  EXPECT_EQ(tree_->FindData(4), field);
  EXPECT_EQ(tree_->FindData(99), nullptr);
  EXPECT_FALSE(field->IsVisible());
  // A node is visible when all its ancestors are expanded, so this has to open both TForm1 and
  // Unit1.
  field->MakeVisible();
  EXPECT_TRUE(unit->Expanded());
  EXPECT_TRUE(cls->Expanded());
  EXPECT_TRUE(field->IsVisible());
  EXPECT_THROW(cls->Item(3), EListError);

  // Painting draws the visible rows with the node's image.
  TImageList images(nullptr);
  images.SetName(u"ModelImages");
  images.AddBlank(30);
  tree_->SetImages(&images);
  tree_->Paint();
  EXPECT_EQ(tree_->Canvas().Texts(),
            (std::vector<String>{u"Unit1", u"TForm1", u"Button1Click", u"Create", u"FCount", u"Unit2"}));
  bool drewField = false;
  // A drawn image is recorded with its index and the name of its list. The field is not selected,
  // so its normal image 22 is expected and not the selected one, 23.
  for (const auto& op : tree_->Canvas().Ops()) drewField = drewField || (op.image == 22 && op.text == u"ModelImages");
  EXPECT_TRUE(drewField);
  // The image list is a local that dies at the end of this test, before the fixture's tree, so it
  // is detached first.
  tree_->SetImages(nullptr);
}

TEST_F(TreeViewTest, ExpandingAndCollapsingCanBeRefusedAndCollapsingMovesTheSelectionUp) {
  TTreeNode* root = tree_->Items().Add(nullptr, u"root");
  TTreeNode* child = tree_->Items().AddChild(root, u"child");
  TTreeNode* leaf = tree_->Items().AddChild(child, u"leaf");
  std::vector<std::string> log;
  bool allow = false;
  tree_->OnExpanding = [&](TObject*, TTreeNode* n, bool& a) {
    log.push_back("expanding " + ToUtf8(n->Text()));
    a = allow;
  };
  tree_->OnExpanded = [&](TObject*, TTreeNode* n) { log.push_back("expanded " + ToUtf8(n->Text())); };
  tree_->OnCollapsed = [&](TObject*, TTreeNode* n) { log.push_back("collapsed " + ToUtf8(n->Text())); };
  root->Expand();
  EXPECT_FALSE(root->Expanded());
  allow = true;
  // Passing true expands the subtree as well. Each node asks before it opens, and a parent is
  // reported expanded before its child is asked.
  root->Expand(true);
  EXPECT_TRUE(child->Expanded());
  leaf->Expand();  // no children: nothing
  EXPECT_FALSE(leaf->Expanded());
  EXPECT_EQ(log, (std::vector<std::string>{"expanding root", "expanding root", "expanded root", "expanding child",
                                           "expanded child"}));
  tree_->SetSelected(leaf);
  // The selected leaf disappears from view, so the selection moves to the node that was collapsed.
  root->Collapse();
  EXPECT_EQ(tree_->Selected(), root);
  EXPECT_TRUE(child->Expanded());  // the subtree keeps its state
  EXPECT_EQ(log.back(), "collapsed root");
  // A node that shows its button before it has children.
  TTreeNode* lazy = tree_->Items().Add(nullptr, u"lazy");
  lazy->SetHasChildren(true);
  // Children can be created inside the expanding event. The node counts them when the handler
  // returns, and since the flag is left alone the expansion goes ahead.
  tree_->OnExpanding = [&](TObject*, TTreeNode* n, bool&) { tree_->Items().AddChild(n, u"filled"); };
  lazy->Expand();
  EXPECT_TRUE(lazy->Expanded());
  EXPECT_EQ(lazy->Count(), 1);
}

TEST_F(TreeViewTest, SingleAndMultipleSelection) {
  TTreeNodes& nodes = tree_->Items();
  std::vector<TTreeNode*> n;
  for (const char16_t* t : {u"a", u"b", u"c", u"d", u"e"}) n.push_back(nodes.Add(nullptr, t));
  std::vector<std::string> log;
  TTreeNode* refused = n[4];
  tree_->OnChanging = [&](TObject*, TTreeNode* node, bool& allow) { allow = node != refused; };
  tree_->OnChange = [&](TObject*, TTreeNode* node) { log.push_back(node ? ToUtf8(node->Text()) : "none"); };
  tree_->SetSelected(n[1]);
  tree_->SetSelected(n[4]);  // refused
  EXPECT_EQ(tree_->Selected(), n[1]);
  EXPECT_TRUE(n[1]->Selected());
  EXPECT_TRUE(n[1]->Focused());
  n[2]->SetSelected(true);
  EXPECT_FALSE(n[1]->Selected());
  // The refused change to e leaves no entry, because OnChange fires after OnChanging has agreed.
  EXPECT_EQ(log, (std::vector<std::string>{"b", "c"}));

  tree_->SetMultiSelect(true);
  tree_->SetMultiSelectStyle(msControlSelect | msShiftSelect);  // Shift ranges
  // Ctrl adds to the selection, and the added node becomes the primary one at the front: a, then
  // c.
  tree_->Select(n[0], ssCtrl);
  EXPECT_EQ(tree_->SelectionCount(), 2);
  EXPECT_EQ(tree_->Selected(), n[0]);
  // The range a to d covers four nodes. Node c was already selected and is not counted twice.
  tree_->Select(n[3], ssShift);  // the range from the anchor a
  EXPECT_EQ(tree_->SelectionCount(), 4);
  EXPECT_TRUE(n[1]->Selected());
  EXPECT_FALSE(n[4]->Selected());
  tree_->Select(n[2], ssCtrl);  // toggles c off
  EXPECT_FALSE(n[2]->Selected());
  EXPECT_EQ(tree_->SelectionCount(), 3);
  // Deleting drops a node from the selection.
  n[3]->Delete();
  EXPECT_EQ(tree_->SelectionCount(), 2);
  // The range's new nodes went in at the front, b last of them.
  EXPECT_EQ(tree_->Selections(0), n[1]);
  EXPECT_EQ(tree_->Selections(1), n[0]);
  tree_->Select(n[0]);  // a plain click on a selected node makes it primary
  EXPECT_EQ(tree_->SelectionCount(), 2);
  EXPECT_EQ(tree_->Selections(0), n[0]);
  tree_->Select(n[2]);  // a plain click elsewhere selects one
  EXPECT_EQ(tree_->SelectionCount(), 1);
  tree_->ClearSelection();
  EXPECT_EQ(tree_->Selected(), nullptr);
  // Clearing the selection also fires OnChange, with a null node, so handlers must test for it.
  EXPECT_EQ(log.back(), "none");
  EXPECT_THROW(tree_->Selections(0), EListError);
}

TEST_F(TreeViewTest, LabelEditingIsGuardedAndOnEditedHasTheLastWord) {
  TTreeNode* node = tree_->Items().Add(nullptr, u"OldName");
  TTreeNode* locked = tree_->Items().Add(nullptr, u"Locked");
  tree_->OnEditing = [&](TObject*, TTreeNode* n, bool& allow) { allow = n != locked; };
  tree_->OnEdited = [&](TObject*, TTreeNode*, String& text) { text = Trim(text); };
  EXPECT_FALSE(tree_->StartEdit(locked));
  EXPECT_FALSE(tree_->IsEditing());
  ASSERT_TRUE(tree_->StartEdit(node));
  EXPECT_EQ(tree_->EditingNode(), node);
  tree_->EndEdit(u"  NewName ");
  EXPECT_EQ(node->Text(), u"NewName");
  ASSERT_TRUE(tree_->StartEdit(node));
  tree_->EndEdit(u"Other", true);  // cancelled
  EXPECT_EQ(node->Text(), u"NewName");
  tree_->SetReadOnly(true);
  EXPECT_FALSE(tree_->StartEdit(node));
  tree_->SetReadOnly(false);
  ASSERT_TRUE(tree_->StartEdit(node));
  node->Delete();  // the edited node goes: the edit ends with it
  EXPECT_FALSE(tree_->IsEditing());
  // The node has been freed by now, so ending the edit must do nothing instead of writing to it.
  tree_->EndEdit(u"x");
}

TEST_F(TreeViewTest, SortingOrdersEveryLevel) {
  TTreeNodes& nodes = tree_->Items();
  TTreeNode* b = nodes.AddObject(nullptr, u"beta", 2);
  nodes.AddObject(nullptr, u"Alpha", 3);
  nodes.AddObject(nullptr, u"alpha", 1);
  nodes.AddChildObject(b, u"z", 0);
  nodes.AddChildObject(b, u"y", 0);
  tree_->AlphaSort();  // by text ignoring case, stable
  // "Alpha" and "alpha" compare equal here, so they keep the order in which they were added.
  EXPECT_EQ(Texts(), (std::vector<String>{u"Alpha", u"alpha", u"beta", u" y", u" z"}));
  tree_->SetSortType(TSortType::stBoth);  // text, then data
  // The tie is now broken by data: "alpha" holds 1 and "Alpha" holds 3, so they swap.
  EXPECT_EQ(Texts(), (std::vector<String>{u"alpha", u"Alpha", u"beta", u" y", u" z"}));
  nodes.Add(nullptr, u"Aardvark");  // a new node takes its sorted place
  nodes.AddChild(b, u"x");
  EXPECT_EQ(Texts(), (std::vector<String>{u"Aardvark", u"alpha", u"Alpha", u"beta", u" x", u" y", u" z"}));
  // The arguments are swapped in the comparison, which gives descending order at each level. The
  // two equal names still keep their previous order.
  tree_->CustomSort([](TTreeNode* l, TTreeNode* r) { return CompareText(r->Text(), l->Text()); });
  EXPECT_EQ(Texts(), (std::vector<String>{u"beta", u" z", u" y", u" x", u"alpha", u"Alpha", u"Aardvark"}));
  tree_->SetSortType(TSortType::stData);
  EXPECT_EQ(nodes.Root(0)->Text(), u"Aardvark");  // data 0
  EXPECT_EQ(nodes.Root(3)->Text(), u"Alpha");     // data 3
}

// The texts the made texts below make, by index, and how often one was asked.
std::vector<String> gMadeTexts;
// Both globals outlive a single test, so a test using them sets them at its start.
int gTextsAsked = 0;

// Keeps an index and no text, so each call reads the table as it is at that moment. That lets a
// test change an entry and see whether the tree cached the old one.
class TTableText : public TTreeNodeText {
 public:
  explicit TTableText(size_t index) : index_(index) {}
  String Make() const override {
    ++gTextsAsked;
    // The lookup is unchecked, so the index must be inside the table by the time the text is asked
    // for, though not yet when the object is created.
    return gMadeTexts[index_];
  }

 private:
  size_t index_;
};

TTreeNodeTextPtr Made(size_t index) { return std::make_shared<TTableText>(index); }

TEST_F(TreeViewTest, ANodeWithAMadeTextIsAskedEachTimeItsTextIsUsed) {
  gMadeTexts = {u"zeta", u"Alpha", u"mid"};
  gTextsAsked = 0;
  TTreeNodes& nodes = tree_->Items();
  TTreeNode* zeta = nodes.AddChildObject(nullptr, Made(0), 0);
  TTreeNode* stored = nodes.AddChildObject(nullptr, u"beta", 7);
  TTreeNode* alpha = nodes.AddChildObject(nullptr, Made(1), 1);
  EXPECT_NE(zeta->MadeText(), nullptr);
  EXPECT_NE(alpha->MadeText(), nullptr);
  EXPECT_EQ(stored->MadeText(), nullptr);
  EXPECT_EQ(Texts(), (std::vector<String>{u"zeta", u"beta", u"Alpha"}));
  // Nothing is kept: a changed source shows at the next asking.
  gMadeTexts[0] = u"Omega";
  EXPECT_EQ(zeta->Text(), u"Omega");

  // Drawn.
  tree_->Paint();
  EXPECT_EQ(tree_->Canvas().Texts(), (std::vector<String>{u"Omega", u"beta", u"Alpha"}));
  // Measured: the label ends where the made text ends.
  gMadeTexts[1] = u"A much longer label than the others";
  const int labelWidth = tree_->Canvas().TextWidth(gMadeTexts[1]);
  ASSERT_GT(labelWidth, tree_->Canvas().TextWidth(u"Alpha"));
  // Alpha is the third row, so its top lies two row heights down; the extra 2 pixels put the point
  // inside the row.
  const int alphaRow = 2 * tree_->ItemHeight() + 2;
  // A root label starts at kIndent. One pixel before its measured end is still on the label and
  // one pixel past it is to the right, so the width must come from the long text and not from
  // "Alpha".
  EXPECT_EQ(tree_->GetHitTestInfoAt(TTreeView::kIndent + labelWidth - 1, alphaRow), htOnLabel);
  EXPECT_EQ(tree_->GetHitTestInfoAt(TTreeView::kIndent + labelWidth + 1, alphaRow), htOnRight);
  gMadeTexts[1] = u"Alpha";

  // Sorted, and a node added to a sorted tree takes the place of its made text.
  tree_->AlphaSort();
  EXPECT_EQ(Texts(), (std::vector<String>{u"Alpha", u"beta", u"Omega"}));
  tree_->SetSortType(TSortType::stText);
  nodes.AddChildObject(nullptr, Made(2), 2);
  EXPECT_EQ(Texts(), (std::vector<String>{u"Alpha", u"beta", u"mid", u"Omega"}));

  // The label editor starts with the made text; the edited text is stored
  // and the made text dropped.
  ASSERT_TRUE(tree_->StartEdit(zeta));
  EXPECT_EQ(tree_->EditText(), u"Omega");
  tree_->EndEdit(u"Edited");
  EXPECT_EQ(zeta->MadeText(), nullptr);
  gMadeTexts[0] = u"changed again";
  EXPECT_EQ(zeta->Text(), u"Edited");
  // A stored text can give way to a made one and back.
  stored->SetMadeText(Made(7));
  // Entry 7 is created after the node was given its made text, which works because attaching a
  // made text does not ask for it. Growing from 3 to 8 entries fills 3 to 7 with this string.
  gMadeTexts.resize(8, u"made at index 7");
  EXPECT_EQ(stored->Text(), u"made at index 7");
  stored->SetText(u"kept");
  EXPECT_EQ(stored->Text(), u"kept");
  stored->SetMadeText(nullptr);
  EXPECT_EQ(stored->Text(), u"");
  EXPECT_GT(gTextsAsked, 0);
}

TEST_F(TreeViewTest, DeletingASubtreeTellsEachNodeChildrenFirst) {
  TTreeNodes& nodes = tree_->Items();
  TTreeNode* a = nodes.Add(nullptr, u"a");
  TTreeNode* a1 = nodes.AddChild(a, u"a1");
  nodes.AddChild(a1, u"a11");
  nodes.AddChild(a, u"a2");
  nodes.Add(nullptr, u"b");
  std::vector<String> deleted;
  // The node's text can still be read during the event, so the notice comes before the node is
  // destroyed.
  tree_->OnDeletion = [&](TObject*, TTreeNode* n) { deleted.push_back(n->Text()); };
  tree_->SetSelected(a1);
  a->Delete();
  // Children come before their parent: a11 before a1, and a last of all.
  EXPECT_EQ(deleted, (std::vector<String>{u"a11", u"a1", u"a2", u"a"}));
  EXPECT_EQ(tree_->Selected(), nullptr);
  EXPECT_EQ(nodes.Count(), 1);
  nodes.Clear();
  EXPECT_EQ(nodes.Count(), 0);
  EXPECT_EQ(deleted.back(), u"b");
  EXPECT_EQ(nodes.GetFirstNode(), nullptr);
}

TEST_F(TreeViewTest, ArrowKeysWalkTheVisibleNodes) {
  TTreeNodes& nodes = tree_->Items();
  TTreeNode* a = nodes.Add(nullptr, u"a");
  TTreeNode* a1 = nodes.AddChild(a, u"a1");
  TTreeNode* b = nodes.Add(nullptr, u"b");
  form_->Show();
  tree_->SetFocus();
  // With nothing selected yet, Down picks the first node.
  form_->PressKey(VK_DOWN);
  EXPECT_EQ(tree_->Selected(), a);
  form_->PressKey(VK_DOWN);  // a is collapsed: b is next
  EXPECT_EQ(tree_->Selected(), b);
  form_->PressKey(VK_UP);
  form_->PressKey(VK_RIGHT);  // expands
  EXPECT_TRUE(a->Expanded());
  // Right has two steps: it expands a collapsed node, and on an expanded one it moves to the first
  // child. Left mirrors this, going from a child to its parent and then collapsing.
  form_->PressKey(VK_RIGHT);  // into the first child
  EXPECT_EQ(tree_->Selected(), a1);
  form_->PressKey(VK_DOWN);
  form_->PressKey(VK_UP);  // back into the expanded a's last child
  EXPECT_EQ(tree_->Selected(), a1);
  form_->PressKey(VK_LEFT);  // to the parent
  EXPECT_EQ(tree_->Selected(), a);
  form_->PressKey(VK_LEFT);  // collapses
  EXPECT_FALSE(a->Expanded());
}

}  // namespace
}  // namespace qor
