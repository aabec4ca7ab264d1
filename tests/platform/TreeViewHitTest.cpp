// The tree view's hit test and mouse-down event, and the text its label
// editor starts with.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/base/ImgList.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

using test::Make;

class TreeViewHitTest : public ::testing::Test {
 protected:
  // The root must be expanded for the child to have a row, which then fills y 17 to 33. Both nodes
  // get an image index for the cases that expect an icon.
  TreeViewHitTest() {
    form_ = CreateForm<TForm>(&app_);
    tree_ = Make<TTreeView>(form_, form_, u"Tree", 0, 0, 400, 170);  // 10 rows of 17 pixels
    root_ = tree_->Items().AddChild(nullptr, u"Root");
    child_ = tree_->Items().AddChild(root_, u"Child");
    root_->Expand();
    root_->SetImageIndex(0);
    child_->SetImageIndex(0);
  }
  TApplication app_;
  TForm* form_;
  TTreeView* tree_;
  TTreeNode* root_;
  TTreeNode* child_;
};

TEST_F(TreeViewHitTest, APointFallsOnTheIndentTheIconTheLabelOrRightOfIt) {
  TImageList images(nullptr);
  const int image = images.Width();
  ASSERT_GT(image, 0);
  const int childLeft = 2 * TTreeView::kIndent;  // level 1, indented once more
  struct Case {
    bool withImages;
    int x;
    int y;
    std::uint8_t hit;
    int row;  // 0 the root, 1 the child, -1 none
  };
  // With 17-pixel rows, y 20 falls in row 1 and y 40 in row 2, where no node stands; y -1 lies
  // above the first row. The point childLeft + 1 is on the icon with images and on the label
  // without them, since the label then starts where the icon would.
  const Case cases[] = {
      {true, 3, 2, htOnIndent, 0},
      {true, TTreeView::kIndent, 2, htOnIcon, 0},
      {true, TTreeView::kIndent + image + 3, 2, htOnLabel, 0},
      {true, 390, 2, htOnRight, 0},
      {true, childLeft - 1, 20, htOnIndent, 1},
      {true, childLeft + 1, 20, htOnIcon, 1},
      {false, childLeft + 1, 20, htOnLabel, 1},
      {true, childLeft + 1, 40, htNowhere, -1},
      {true, childLeft + 1, -1, htNowhere, -1},
  };
  for (const Case& c : cases) {
    tree_->SetImages(c.withImages ? &images : nullptr);
    EXPECT_EQ(tree_->GetHitTestInfoAt(c.x, c.y), c.hit) << c.x << "," << c.y;
    // The node depends on the row alone, so a point in the indent or far right of the label still
    // finds it.
    EXPECT_EQ(tree_->GetNodeAt(c.x, c.y), c.row < 0 ? nullptr : c.row == 0 ? root_ : child_) << c.x << "," << c.y;
  }
  // A collapsed parent hides its child's row.
  root_->Collapse();
  EXPECT_EQ(tree_->GetNodeAt(childLeft + 1, 20), nullptr);
  // The list is a local that dies before the fixture's tree, so it is detached first.
  tree_->SetImages(nullptr);
}

TEST_F(TreeViewHitTest, MouseDownReachesItsEventAndTheEditorMayStartWithAnotherText) {
  std::vector<int> seen;
  tree_->OnMouseDown = [&](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
    seen = {static_cast<int>(button), static_cast<int>(shift), x, y};
  };
  tree_->MouseDown(TMouseButton::mbRight, ssCtrl, 5, 7);
  EXPECT_EQ(seen, (std::vector<int>{static_cast<int>(TMouseButton::mbRight), static_cast<int>(ssCtrl), 5, 7}));

  ASSERT_TRUE(tree_->StartEdit(child_));
  EXPECT_EQ(tree_->EditText(), u"Child");
  tree_->EndEdit(u"Child", true);
  // The handler overwrites the text it gets by reference, so the editor opens with Bare while the
  // node still holds Child.
  tree_->OnGetEditText = [](TObject*, TTreeNode*, String& text) { text = u"Bare"; };
  ASSERT_TRUE(tree_->StartEdit(child_));
  EXPECT_EQ(tree_->EditText(), u"Bare");
  tree_->EndEdit(u"Bare");
  EXPECT_EQ(child_->Text(), u"Bare");
}

}  // namespace
}  // namespace qor
