// The tree view's selection model: the primary node, Shift ranges, Ctrl
// toggles, validation, the delayed change, the right-click node and the
// selection kept across window recreation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/MainLoop.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/ui/widgets/ComCtrls.h"

namespace qor {
namespace {

// Roots a, b (children b1, b2, expanded), c, d.
class TreeSelectionTest : public testing::Test {
 protected:
  TreeSelectionTest() {
    TTreeNodes& items = tree_.Items();
    a_ = items.Add(nullptr, u"a");
    b_ = items.Add(nullptr, u"b");
    b1_ = items.AddChild(b_, u"b1");
    b2_ = items.AddChild(b_, u"b2");
    c_ = items.Add(nullptr, u"c");
    d_ = items.Add(nullptr, u"d");
    b_->Expand();
    tree_.OnChange = [this](TObject*, TTreeNode* node) { changes_.push_back(node ? ToUtf8(node->Text()) : "none"); };
  }

  // The texts of the selection list, primary first.
  std::string List() const {
    std::string text;
    for (int i = 0; i < tree_.SelectionCount(); ++i) {
      if (i) text += ",";
      text += ToUtf8(tree_.Selections(i)->Text());
    }
    return text;
  }
  // The nodes whose selected bit is set, in tree order.
  std::string Bits() {
    std::string text;
    for (TTreeNode* n = tree_.Items().GetFirstNode(); n; n = n->GetNext())
      if (n->Selected()) text += (text.empty() ? "" : ",") + ToUtf8(n->Text());
    return text;
  }
  TTreeNode* Node(const std::string& text) {
    for (TTreeNode* n = tree_.Items().GetFirstNode(); n; n = n->GetNext())
      if (ToUtf8(n->Text()) == text) return n;
    return nullptr;
  }

  TTreeView tree_{nullptr};
  TTreeNode *a_, *b_, *b1_, *b2_, *c_, *d_;
  std::vector<std::string> changes_;
};

TEST_F(TreeSelectionTest, SingleSelectionIsTheNativeOneWhateverTheModifiers) {
  for (TShiftState shift : {TShiftState{0}, ssCtrl, ssShift, ssCtrl | ssShift}) {
    tree_.Select(b1_, shift);
    EXPECT_EQ(tree_.SelectionCount(), 1);
    EXPECT_EQ(tree_.Selections(0), b1_);
    tree_.Select(d_, shift);
    EXPECT_EQ(List(), "d");
    EXPECT_EQ(Bits(), "d");
    EXPECT_EQ(tree_.Selected(), d_);
  }
  tree_.ClearSelection();
  EXPECT_EQ(tree_.SelectionCount(), 0);
  EXPECT_EQ(tree_.Selected(), nullptr);
  EXPECT_EQ(changes_.back(), "none");
}

// Each case starts from a selection made of SelectNodeList and an anchor
// (nullptr: none), then applies SelectWithShift to one node.
TEST_F(TreeSelectionTest, ShiftAndCtrlRules) {
  struct Case {
    const char* name;
    TMultiSelectStyle style;
    std::vector<const char*> before;  // primary first
    const char* anchor;               // set by a Shift-less click on it first, or ""
    const char* node;
    TShiftState shift;
    const char* list;
  } cases[] = {
      {"ctrl adds at the front", msControlSelect, {"a"}, "", "c", ssCtrl, "c,a"},
      {"ctrl removes", msControlSelect, {"c", "a"}, "", "c", ssCtrl, "a"},
      {"ctrl without msControlSelect selects alone", msShiftSelect, {"a"}, "", "c", ssCtrl, "c"},
      {"shift range from the primary", msControlSelect | msShiftSelect, {"b1"}, "", "c", ssShift, "c,b2,b1"},
      {"shift range backwards", msControlSelect | msShiftSelect, {"c"}, "", "b1", ssShift, "b1,b2,c"},
      {"shift without msShiftSelect selects alone", msControlSelect, {"a"}, "", "c", ssShift, "c"},
      {"shift on the anchor itself", msControlSelect | msShiftSelect, {"b1", "d"}, "b1", "b1", ssShift, "b1"},
      {"ctrl+shift adds the range",
       msControlSelect | msShiftSelect,
       {"d", "a"},
       "a",
       "b1",
       ssCtrl | ssShift,
       "b1,b,a,d"},
      {"ctrl+shift without msControlSelect replaces", msShiftSelect, {"d", "a"}, "a", "b1", ssCtrl | ssShift, "b1,b,a"},
      {"visible only skips collapsed children", msShiftSelect | msVisibleOnly, {"a"}, "", "c", ssShift, "c,b,a"},
      {"sibling only keeps the primary's siblings", msShiftSelect | msSiblingOnly, {"a"}, "", "c", ssShift, "c,b,a"},
      {"plain click in the set makes it primary", msControlSelect, {"a", "c", "d"}, "", "d", 0, "d,a,c"},
      {"plain click outside selects alone", msControlSelect, {"a", "c"}, "", "b2", 0, "b2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree_.SetMultiSelect(true);
    tree_.SetMultiSelectStyle(c.style);
    if (std::string(c.name).find("visible only") != std::string::npos) b_->Collapse();
    if (std::string(c.name).find("sibling only") != std::string::npos) b_->Expand();
    std::vector<TTreeNode*> list;
    for (const char* text : c.before) list.push_back(Node(text));
    if (*c.anchor) {
      // The anchor comes from the primary at the first Shift step; make
      // the anchor node primary, keeping the set.
      std::vector<TTreeNode*> withAnchor = {Node(c.anchor)};
      for (TTreeNode* n : list)
        if (n != Node(c.anchor)) withAnchor.push_back(n);
      list = withAnchor;
    }
    tree_.SelectNodeList(list);
    tree_.SelectWithShift(Node(c.node), c.shift);
    EXPECT_EQ(List(), c.list);
    // Every entry carries its bit.
    for (int i = 0; i < tree_.SelectionCount(); ++i) EXPECT_TRUE(tree_.Selections(i)->Selected());
    tree_.ClearNodeSelection(false);
    b_->Expand();
  }
}

TEST_F(TreeSelectionTest, ShiftWithoutAnchorOrSelectionStartsAtTheFocusedNode) {
  tree_.SetMultiSelect(true);
  tree_.SetMultiSelectStyle(msControlSelect | msShiftSelect);
  // No native selection at all: the range is the clicked node alone.
  tree_.SelectWithShift(c_, ssShift);
  EXPECT_EQ(List(), "c");
  // The native selection on b1 with an empty list: b1 is the anchor.
  tree_.SetSelected(b1_);
  tree_.Deselect(b1_);
  ASSERT_EQ(List(), "");
  ASSERT_EQ(tree_.Selected(), b1_);
  tree_.SelectWithShift(d_, ssShift);
  EXPECT_EQ(List(), "d,c,b2,b1");
  EXPECT_EQ(tree_.ShiftAnchor(), b1_);
  // A click without Shift forgets the anchor.
  tree_.SelectWithShift(a_, 0);
  EXPECT_EQ(tree_.ShiftAnchor(), nullptr);
}

TEST_F(TreeSelectionTest, WhileRangesAreSuspendedShiftActsAsAPlainClick) {
  tree_.SetMultiSelect(true);
  tree_.SetMultiSelectStyle(msControlSelect | msShiftSelect);
  std::vector<TTreeNode*> list = {a_};
  tree_.SelectNodeList(list);
  tree_.SuspendShiftRanges();
  tree_.SelectWithShift(c_, ssShift);
  EXPECT_EQ(List(), "c");
  tree_.ResumeShiftRanges();
  tree_.SelectWithShift(a_, ssShift);
  EXPECT_EQ(List(), "a,b,b1,b2,c");  // backwards from c: each new node went in at the front
}

TEST_F(TreeSelectionTest, ValidationAsksForEveryEntryAndMayDropThePrimary) {
  tree_.SetMultiSelect(true);
  std::vector<std::string> asked;
  TTreeNode* refuse = nullptr;
  tree_.OnValidateSubSelection = [&](TTreeView* sender, TTreeNode* primary, TTreeNode* node, bool& allow) {
    EXPECT_EQ(sender, &tree_);
    asked.push_back(ToUtf8(primary->Text()) + ":" + ToUtf8(node->Text()));
    allow = node != refuse;
  };
  std::vector<TTreeNode*> list = {a_, c_, d_};
  tree_.SelectNodeList(list);
  // Selecting a natively validates it alone; then the list of three from
  // the last entry, the primary too.
  EXPECT_EQ(asked, (std::vector<std::string>{"a:a", "a:d", "a:c", "a:a"}));
  refuse = a_;
  asked.clear();
  tree_.ValidateSelection();
  EXPECT_EQ(List(), "c,d");
  EXPECT_FALSE(a_->Selected());
  asked.clear();
  tree_.ValidateSelection();
  EXPECT_EQ(asked, (std::vector<std::string>{"c:d", "c:c"}));
  // Switching multi-select off keeps Selected alone.
  tree_.OnValidateSubSelection = nullptr;
  tree_.SetSelected(d_);
  list = {d_, c_, b_};
  tree_.SelectNodeList(list);
  tree_.SetMultiSelect(false);
  EXPECT_EQ(List(), "d");
  EXPECT_EQ(Bits(), "d");
}

TEST_F(TreeSelectionTest, SubSelectionsListsAndDeselect) {
  EXPECT_THROW(tree_.AddSubSelection(c_, true), ETreeViewError);
  tree_.SetMultiSelect(true);
  EXPECT_THROW(tree_.AddSubSelection(c_, true), EListError);  // no primary
  EXPECT_EQ(tree_.SelectionCount(), 0);
  EXPECT_FALSE(c_->Selected());
  tree_.SetSelected(a_);
  tree_.AddSubSelection(c_, true);
  tree_.AddSubSelection(d_, false);
  EXPECT_EQ(List(), "a,d,c");       // behind the primary
  tree_.AddSubSelection(c_, true);  // already selected: nothing
  EXPECT_EQ(List(), "a,d,c");
  tree_.Deselect(d_);
  EXPECT_EQ(List(), "a,c");
  tree_.Deselect(b_);  // not selected: nothing
  EXPECT_EQ(List(), "a,c");
  // The node's Selected with its own value makes it primary.
  c_->SetSelected(true);
  EXPECT_EQ(List(), "c,a");
  std::vector<TTreeNode*> copy;
  EXPECT_EQ(tree_.CopySelection(copy), tree_.Selected());
  EXPECT_EQ(copy, (std::vector<TTreeNode*>{c_, a_}));
  tree_.ClearNodeSelection(true);
  EXPECT_EQ(List(), "c");
  std::vector<TTreeNode*> empty;
  tree_.SelectNodeList(empty);
  EXPECT_EQ(List(), "");
  EXPECT_EQ(tree_.Selected(), nullptr);
  // Deleting a selected node takes it out of the list.
  std::vector<TTreeNode*> list = {b1_, c_};
  tree_.SelectNodeList(list);
  b_->Delete();
  EXPECT_EQ(List(), "c");
}

TEST_F(TreeSelectionTest, NextToSelectSkipsSelectedNodesAndTheirChildren) {
  tree_.SetMultiSelect(true);
  struct Case {
    std::vector<const char*> selected;  // the first is Selected
    const char* next;
  } cases[] = {
      {{"a"}, "b"},
      {{"b", "c"}, "d"},
      {{"d", "c", "b"}, "a"},
      {{"b2", "b1"}, "b"},  // climbs to the parent
      {{"a", "b", "c", "d"}, ""},
  };
  for (const Case& c : cases) {
    std::vector<TTreeNode*> list;
    for (const char* text : c.selected) list.push_back(Node(text));
    tree_.SelectNodeList(list);
    TTreeNode* next = tree_.NextToSelect();
    EXPECT_EQ(next ? ToUtf8(next->Text()) : "", c.next) << c.selected[0];
  }
}

TEST_F(TreeSelectionTest, ADelayedChangeFiresOnceForTheLastNode) {
  ManualClock clock;
  TMainLoop loop(&clock);
  tree_.SetChangeDelay(300);
  tree_.SetSelected(a_);
  clock.Advance(100);
  loop.ProcessMessages();
  tree_.SetSelected(c_);
  clock.Advance(100);
  loop.ProcessMessages();
  tree_.SetSelected(d_);
  clock.Advance(299);
  loop.ProcessMessages();
  EXPECT_TRUE(changes_.empty());
  EXPECT_EQ(tree_.SelectionCount(), 0);  // the list follows with the change
  clock.Advance(1);
  loop.ProcessMessages();
  EXPECT_EQ(changes_, (std::vector<std::string>{"d"}));
  EXPECT_EQ(List(), "d");
  // Adding a node drops a pending change.
  tree_.SetSelected(a_);
  EXPECT_TRUE(tree_.ChangePending());
  tree_.Items().Add(nullptr, u"e");
  EXPECT_FALSE(tree_.ChangePending());
  clock.Advance(1000);
  loop.ProcessMessages();
  EXPECT_EQ(changes_.size(), 1u);
  // Without a delay the change is at once.
  tree_.SetChangeDelay(0);
  tree_.SetSelected(b_);
  EXPECT_EQ(changes_.back(), "b");
}

TEST_F(TreeSelectionTest, RightClickSelectAnswersTheNodeUnderTheMouseDuringThePopup) {
  tree_.SetBounds(0, 0, 200, 200);
  tree_.SetSelected(a_);
  std::vector<TTreeNode*> seen;
  std::vector<TPoint> at;
  tree_.OnContextPopup = [&](TObject*, TPoint pos, bool&) {
    seen.push_back(tree_.Selected());
    at.push_back(pos);
  };
  const int rowOfC = 4;  // a, b, b1, b2, c
  tree_.RightClick(30, rowOfC * tree_.ItemHeight() + 3);
  tree_.SetRightClickSelect(true);
  tree_.RightClick(30, rowOfC * tree_.ItemHeight() + 3);
  EXPECT_EQ(seen, (std::vector<TTreeNode*>{a_, c_}));
  EXPECT_EQ(tree_.Selected(), a_);  // afterwards the native selection again
  EXPECT_EQ(tree_.RightClickNode(), nullptr);
  // The keyboard's menu opens at the centre of the selected node's text.
  tree_.ContextMenuKey();
  const TRect r = tree_.TextRect(a_);
  EXPECT_EQ(at.back(), tree_.ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}));
}

TEST_F(TreeSelectionTest, RecreatingTheWindowKeepsTheSelectionAndTopItem) {
  tree_.SetMultiSelect(true);
  std::vector<TTreeNode*> list = {c_, a_, b2_};
  tree_.SelectNodeList(list);
  tree_.SetTopItem(b_);
  tree_.RecreateWnd();
  EXPECT_EQ(List(), "c,a,b2");
  EXPECT_EQ(Bits(), "a,b2,c");
  EXPECT_EQ(tree_.Selected(), c_);
  EXPECT_EQ(tree_.TopItem(), b_);
  // A single selection by its index.
  tree_.SetMultiSelect(false);
  tree_.SetSelected(d_);
  tree_.RecreateWnd();
  EXPECT_EQ(List(), "d");
  EXPECT_EQ(tree_.Selected(), d_);
}

TEST_F(TreeSelectionTest, DepthFirstNeighboursAndIndexes) {
  EXPECT_EQ(c_->GetPrev(), b2_);
  EXPECT_EQ(b1_->GetPrev(), b_);
  EXPECT_EQ(a_->GetPrev(), nullptr);
  b_->Collapse();
  EXPECT_EQ(c_->GetPrevVisible(), b_);
  EXPECT_EQ(c_->GetPrev(), b2_);
  EXPECT_EQ(d_->AbsoluteIndex(), 5);
  EXPECT_EQ(b1_->AbsoluteIndex(), 2);
}

}  // namespace
}  // namespace qor
