// The tree state across rebuilds of the contents tree: collapsed nodes by
// key, the top and selected nodes, the horizontal position, the flag masks,
// and the explorer's keys ("image::text") and metrics node.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/items/ModuleItem.h"
#include "editing/views/EditorInterfaces.h"
#include "explorer/views/ClassTreeBuilder.h"
#include "explorer/views/ExplorerTreeState.h"
#include "tests/codemodel/PascalParserFixture.h"

namespace qor {
namespace {

// The collapsed nodes' texts, depth first.
std::vector<std::string> Collapsed(const TContentsTree& tree) {
  std::vector<std::string> texts;
  // GetNext walks parents before their children, so the texts come out in display order, which the
  // expected vectors below rely on. A leaf is skipped even when its Expanded flag is false,
  // because only a node with children can count as collapsed.
  for (TTreeNode* node = tree.FirstNode(); node != nullptr; node = node->GetNext())
    if (node->Count() > 0 && !node->Expanded()) texts.push_back(ToUtf8(node->Text()));
  return texts;
}

// Returns the first exact match in depth-first order, or nullptr. Several tests dereference the
// result at once, so a wrong text there ends in a null access, not in a failed expectation.
TTreeNode* FindText(const TContentsTree& tree, const std::string& text) {
  for (TTreeNode* node = tree.FirstNode(); node != nullptr; node = node->GetNext())
    if (ToUtf8(node->Text()) == text) return node;
  return nullptr;
}

// Reports kind 2 for the one class named in designed and 0 for the others, which is enough to
// change a single node's image between two builds.
class TOneDesigner : public TDesignerInterface {
 public:
  int DesignedClassKind(const String& className) override { return className == designed ? 2 : 0; }
  String designed;
};

// The explorer keeps one state across rebuilds: it saves before clearing the
// tree and restores after refilling it.
class ClassTreeStateRebuildTest : public test::PascalParserTest {
 protected:
  void SetUp() override {
    test::PascalParserTest::SetUp();
    // The hierarchy gives two branches: TBase > TMid > TLeaf, and TComponent > TOther, TMore.
    // TComponent is not declared in the unit, so its node comes from showing ancestors.
    module_ = &Parse(
        u"unit U;\ninterface\ntype\n  TBase = class end;\n  TMid = class(TBase) end;\n  TLeaf = class(TMid) end;\n"
        u"  TOther = class(TComponent) end;\n  TMore = class(TComponent) end;\nimplementation\nend.\n");
  }
  // A fresh tree and state, the tree filled.
  void Rebuild() {
    // The state lets go of the old tree first, then the contents go, then the view they were built
    // on. The state is left without a tree, so a test must call SetTree before it saves.
    state_.SetTree(nullptr);
    tree_.reset();
    view_ = std::make_unique<TTreeView>(nullptr);
    tree_ = std::make_unique<TTreeViewContents>(*view_);
    Fill(nullptr);
  }
  void RebuildKeepingState(TDesignerInterface* designer = nullptr) {
    // Save has to read the nodes before Clear removes them. Restore has to come after Fill, which
    // expands the new nodes and would undo any collapsing done earlier.
    state_.Save();
    view_->Items().Clear();
    tree_->ScrollHorizontally(0);  // a refilled tree starts at the left
    Fill(designer);
    state_.Restore();
  }

  TModuleItem* module_ = nullptr;
  TExplorerReferenceItems references_{nullptr};
  std::unique_ptr<TTreeView> view_;
  std::unique_ptr<TTreeViewContents> tree_;
  TExplorerTreeState state_;
  bool qualify_ = false;

 private:
  // The module in hierarchy mode, fully expanded (as the explorer leaves it
  // before a restore).
  void Fill(TDesignerInterface* designer) {
    // Both callers have dropped the old nodes by now, so none is left that could refer to the
    // reference items cleared here.
    references_.Clear();
    TClassTreeBuilder builder(
        *tree_, [this](uint8_t kind, TClassKind classKind) { return references_.Create(kind, classKind); }, *module_,
        designer);
    builder.SetShowAncestors(true);
    builder.SetQualifyNestedClasses(qualify_);
    builder.Build(dmHierarchyOrder);
    // With the whole tree open after a fill, a collapsed node seen after a rebuild can only be the
    // work of Restore.
    for (int i = 0; i < view_->Items().RootCount(); ++i) view_->Items().Root(i)->Expand(true);
  }
};

TEST_F(ClassTreeStateRebuildTest, ExpansionTopSelectionAndScroll) {
  Rebuild();
  state_.SetTree(tree_.get());
  FindText(*tree_, "TMid")->Collapse();
  FindText(*tree_, "TComponent")->Collapse();
  tree_->SetTopItem(FindText(*tree_, "TMore"));
  // TLeaf lies under the collapsed TMid, and TMore under the collapsed TComponent. The
  // expectations therefore also check that restoring the selected and top nodes does not open
  // their parents again.
  tree_->SetSelected(FindText(*tree_, "TLeaf"));
  tree_->ScrollHorizontally(40);
  RebuildKeepingState();
  EXPECT_EQ(Collapsed(*tree_), (std::vector<std::string>{"TMid", "TComponent"}));
  ASSERT_NE(tree_->TopItem(), nullptr);
  EXPECT_EQ(ToUtf8(tree_->TopItem()->Text()), "TMore");
  ASSERT_NE(tree_->Selected(), nullptr);
  EXPECT_EQ(ToUtf8(tree_->Selected()->Text()), "TLeaf");
  EXPECT_EQ(tree_->HorizontalPosition(), 40);
}

TEST_F(ClassTreeStateRebuildTest, FlagsChooseWhatIsRestored) {
  // Each row gives a flag mask and which of the four parts must survive the rebuild. 15 brings
  // back all four and 0 none.
  struct Case {
    uint8_t flags;
    bool collapsed, top, selected, scrolled;
  };
  for (const Case& c : std::vector<Case>{{15, true, true, true, true},
                                         {kRestoreExpansion, true, false, false, false},
                                         {kRestoreTopNode | kRestoreSelection, false, true, true, false},
                                         {kRestoreHorizontal, false, false, false, true},
                                         {0, false, false, false, false}}) {
    // A new tree for each row keeps the collapsing, selection and scrolling of the row before from
    // passing for restored state.
    Rebuild();
    state_.SetTree(tree_.get());
    // The flags are set before both Save and Restore, so the test fixes the result of the pair and
    // not which of the two obeys the mask.
    state_.SetFlags(c.flags);
    FindText(*tree_, "TMid")->Collapse();
    tree_->SetTopItem(FindText(*tree_, "TMore"));
    tree_->SetSelected(FindText(*tree_, "TLeaf"));
    tree_->ScrollHorizontally(25);
    RebuildKeepingState();
    // Streaming a uint8_t prints a character; the int copy makes a failure message show the mask
    // as a number.
    const int flags = c.flags;
    EXPECT_EQ(Collapsed(*tree_).size(), c.collapsed ? 1u : 0u) << flags;
    // Comparing with c.top checks both ways: where the flag is off, the top node must be missing
    // or a different one.
    EXPECT_EQ(tree_->TopItem() != nullptr && ToUtf8(tree_->TopItem()->Text()) == "TMore", c.top) << flags;
    EXPECT_EQ(tree_->Selected() != nullptr && ToUtf8(tree_->Selected()->Text()) == "TLeaf", c.selected) << flags;
    EXPECT_EQ(tree_->HorizontalPosition() == 25, c.scrolled) << flags;
  }
}

TEST_F(ClassTreeStateRebuildTest, AnImageChangeLosesTheCollapsedState) {
  Rebuild();
  state_.SetTree(tree_.get());
  FindText(*tree_, "TMid")->Collapse();
  TOneDesigner designer;
  designer.designed = u"TMid";
  RebuildKeepingState(&designer);  // TMid is now the form class (image 6)
  EXPECT_EQ(FindText(*tree_, "TMid")->ImageIndex(), 6);
  // The key holds the image as well as the text. TMid was saved under its former image and now has
  // the key "6::TMid", so nothing matches and it stays expanded as Fill left it.
  EXPECT_EQ(Collapsed(*tree_), std::vector<std::string>{});
}

// Qualified nodes make their texts when asked; their state is kept by them.
TEST_F(ClassTreeStateRebuildTest, QualifiedNestedClassesKeepTheirState) {
  // Fill reads module_ and qualify_, so both must be set before Rebuild.
  module_ = &Parse(
      u"unit U;\ninterface\ntype\n  TOuter = class\n  type\n    TInner = class end;\n"
      u"    TDeep = class(TInner) end;\n  end;\nimplementation\nend.\n");
  qualify_ = true;
  Rebuild();
  state_.SetTree(tree_.get());
  TTreeNode* inner = FindText(*tree_, "TOuter.TInner");
  ASSERT_NE(inner, nullptr);
  EXPECT_NE(inner->MadeText(), nullptr);
  inner->Collapse();
  tree_->SetTopItem(FindText(*tree_, "TOuter"));
  // TDeep descends from TInner and so sits under the node just collapsed; it must be found by its
  // qualified text without opening that node.
  tree_->SetSelected(FindText(*tree_, "TOuter.TDeep"));
  RebuildKeepingState();
  EXPECT_EQ(Collapsed(*tree_), (std::vector<std::string>{"TOuter.TInner"}));
  ASSERT_NE(tree_->TopItem(), nullptr);
  EXPECT_EQ(ToUtf8(tree_->TopItem()->Text()), "TOuter");
  ASSERT_NE(tree_->Selected(), nullptr);
  EXPECT_EQ(ToUtf8(tree_->Selected()->Text()), "TOuter.TDeep");
  EXPECT_NE(tree_->Selected()->MadeText(), nullptr);
}

TEST(TreeviewStateTest, KeysClearAndTree) {
  TTreeView view(nullptr);
  TTreeViewContents tree(view);
  TTreeNode* cls = tree.AddNode(nullptr, u"Fields", 7, nullptr);
  tree.AddNode(cls, u"child", 51, nullptr);
  TTreeNode* region = tree.AddNode(nullptr, u"Fields", 51, nullptr);
  TTreeviewState plain;
  TExplorerTreeState explorer;
  // The base class's key leaves out the image, so two nodes with the text "Fields" share one key.
  // The explorer's key adds it and keeps them apart, as "7::Fields" and "51::Fields".
  EXPECT_EQ(ToUtf8(plain.NodeKey(region)), ToUtf8(plain.NodeKey(cls)));
  EXPECT_EQ(ToUtf8(explorer.NodeKey(cls)), "7::Fields");
  EXPECT_EQ(ToUtf8(explorer.NodeKey(region)), "51::Fields");
  EXPECT_EQ(ToUtf8(explorer.NodeKey(nullptr)), "");

  explorer.SetTree(&tree);
  view.SetSelected(cls);
  tree.ScrollHorizontally(12);
  explorer.SetMetricsNode(u"Complexity");
  explorer.Save();
  EXPECT_EQ(ToUtf8(explorer.SelectedKey()), "7::Fields");
  // Only cls counts: it has a child and was never expanded, while region has no children.
  EXPECT_EQ(explorer.CollapsedKeys().Count(), 1);
  explorer.Clear();
  EXPECT_EQ(explorer.CollapsedKeys().Count(), 0);
  EXPECT_EQ(ToUtf8(explorer.SelectedKey()), "");
  EXPECT_EQ(ToUtf8(explorer.MetricsNode()), "");
  // Clear drops the collapsed keys, the selected key and the metrics node but keeps the horizontal
  // position.
  EXPECT_EQ(explorer.HorizontalPosition(), 12);
  // A destroyed tree is forgotten with its collapsed keys.
  {
    TTreeView shortLived(nullptr);
    auto model = std::make_unique<TTreeViewContents>(shortLived);
    TTreeNode* parent = model->AddNode(nullptr, u"A", 7, nullptr);
    model->AddNode(parent, u"B", 7, nullptr);
    explorer.SetTree(model.get());
    explorer.Save();
    EXPECT_EQ(explorer.CollapsedKeys().Count(), 1);
    // Destroying the contents must detach the state, or the Restore below would work on a dead
    // tree.
    model.reset();
    EXPECT_EQ(explorer.Tree(), nullptr);
    EXPECT_EQ(explorer.CollapsedKeys().Count(), 0);
    explorer.Restore();
  }
  // Nothing without a tree.
  TTreeviewState lonely;
  lonely.Save();
  lonely.Restore();
  EXPECT_EQ(lonely.CollapsedKeys().Count(), 0);
}

TEST(TreeviewStateTest, MetricsNodeWithItsFallback) {
  TTreeView view(nullptr);
  TTreeViewContents tree(view);
  TMessagesItem live;
  live.SetCategory(u"Live Metrics");
  TMessagesItem complexity;
  complexity.SetCategory(u"Complexity");
  // This node comes first and carries no item, so the search for a category has to cope with null
  // data.
  tree.AddNode(nullptr, u"Module", 1, nullptr);
  TTreeNode* liveNode = tree.AddNode(nullptr, u"Live Metrics", 5, &live);
  // The text has a count added, so "complexity" can match only through the item's category, and
  // without regard to case.
  TTreeNode* complexityNode = tree.AddNode(liveNode, u"Complexity (2)", 5, &complexity);
  struct Case {
    const char* metrics;
    TTreeNode* selected;
    const char* after;
  };
  // A known category selects its node. "Length" is not in the tree, so Live Metrics is selected
  // instead and the name is kept for a later rebuild. An empty name selects nothing.
  for (const Case& c : std::vector<Case>{
           {"complexity", complexityNode, "complexity"}, {"Length", liveNode, "Length"}, {"", nullptr, ""}}) {
    TExplorerTreeState state;
    state.SetTree(&tree);
    // The rows share one view, so the selection made by the row before must be removed first.
    view.SetSelected(nullptr);
    state.SetMetricsNode(FromUtf8(c.metrics));
    state.Restore();
    EXPECT_EQ(view.Selected(), c.selected) << c.metrics;
    EXPECT_EQ(ToUtf8(state.MetricsNode()), c.after) << c.metrics;
  }
  // Neither the category nor Live Metrics: the metrics node is forgotten.
  TTreeView bare(nullptr);
  TTreeViewContents other(bare);
  other.AddNode(nullptr, u"Complexity (2)", 5, &complexity);
  TExplorerTreeState state;
  state.SetTree(&other);
  state.SetMetricsNode(u"Length");
  state.Restore();
  EXPECT_EQ(ToUtf8(state.MetricsNode()), "");
  EXPECT_EQ(bare.Selected(), nullptr);
}

}  // namespace
}  // namespace qor
