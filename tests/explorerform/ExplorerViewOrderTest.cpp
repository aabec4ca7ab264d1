// The explorer's view orders over a Pascal unit and a C# file: the sort
// menus, both views reordered by their orders, and rearrange mode.
#include "explorerform/ExplorerViewOrder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/explorerform/ExplorerFiltersFixture.h"

namespace qor::test {
namespace {

// Clicks the form's real menu items and runs its real actions, then compares the stored option,
// the check marks and the texts of the views. In the menus an item's index, its tag and the number
// of the option it sets are the same, so one loop variable drives the click and the checks. Tests
// that read the views first choose a file and class with ShowClass, because the expected texts
// belong to that class. Rearrange mode is tested as a path, where each step starts from the mode
// the previous one left.
class ExplorerViewOrderTest : public ExplorerFiltersFixture {};

TEST_F(ExplorerViewOrderTest, TheSortMenusSetTheMembersOrderAndCheckTheCurrentOne) {
  // Indexed by tag. The last caption has no blank after its second comma, as in the popup menu;
  // the Order Members View submenu has the blank, so tag 5 is compared separately there.
  const char* sortBy[] = {
      "Code", "Name", "Visibility, Name", "Kind, Name", "Visibility, Kind, Name", "Kind, Visibility,Name"};
  TQoExplorerForm& form = Form();
  TMenuItem& byMenu = form.Controls().SortByPopupMenu->Items();
  TMenuItem& detailsSorting = Item("DetailsSortingItem");
  EXPECT_EQ(detailsSorting.Caption(), u"Order Members View by");
  ASSERT_EQ(byMenu.Count(), 6);
  ASSERT_EQ(detailsSorting.Count(), 6);
  for (int tag = 0; tag < 6; ++tag) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(ToUtf8(byMenu.Items(tag)->Caption()), sortBy[tag]);
    EXPECT_EQ(byMenu.Items(tag)->Tag(), tag);
    EXPECT_EQ(detailsSorting.Items(tag)->Tag(), tag);
    EXPECT_EQ(ToUtf8(detailsSorting.Items(tag)->Caption()), tag == 5 ? "Kind, Visibility, Name" : sortBy[tag]);
    (tag % 2 == 0 ? byMenu : detailsSorting).Items(tag)->Click();
    // Even tags are clicked in the popup and odd ones in the submenu, so both menus are shown to
    // set the same option.
    EXPECT_EQ(static_cast<int>(RavonOptions().DetailsSortMode()), tag);
    // The check marks are looked at after each menu's popup handling has run, called here directly
    // because no menu is opened. Both menus must agree, whichever was clicked.
    form.Controls().SortByPopupMenu->OnPopup(form.Controls().SortByPopupMenu);
    detailsSorting.DoPopup();
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(byMenu.Items(i)->Checked(), i == tag) << i;
      EXPECT_EQ(detailsSorting.Items(i)->Checked(), i == tag) << i;
    }
  }
}

TEST_F(ExplorerViewOrderTest, ViewOrdersReorderBothViewsInBothLanguages) {
  struct Case {
    const char* label;
    bool csharp;
    const char* cls;
    int sortTag;
    Texts members;
  };
  // For Box the two orders give different lists, while both orders of TBase expect the same one.
  const Case cases[] = {
      {"C# code order", true, "Box", 0, {"size", "Open"}},
      {"C# by name", true, "Box", 1, {"Open", "size"}},
      {"Pascal code order", false, "TBase", 0, {"FWidth", "Paint", "Width"}},
      {"Pascal by kind, name", false, "TBase", 3, {"FWidth", "Paint", "Width"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ShowClass(c.csharp ? csharp_ : pascal_, c.cls);
    Form().Controls().SortByPopupMenu->Items().Items(c.sortTag)->Click();
    EXPECT_EQ(Members(), c.members);
  }
  // The contents order: Hierarchy puts TShape below TBase, Name and Code at
  // the top level.
  ShowClass(pascal_, "TBase");
  TMenuItem& contentsOrder = Item("ContentsOrderItem");
  ASSERT_EQ(contentsOrder.Count(), 3);
  const char* captions[] = {"Code", "Name", "Hierarchy"};
  for (int tag : {1, 0, 2}) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(ToUtf8(contentsOrder.Items(tag)->Caption()), captions[tag]);
    contentsOrder.Items(tag)->Click();
    EXPECT_EQ(static_cast<int>(RavonOptions().ContentsDisplayMode()), tag);
    // Stops the test before the next line dereferences the node. The nodes are looked up again
    // after each click.
    ASSERT_NE(NodeNamed("TShape"), nullptr) << ::testing::PrintToString(TreeTexts());
    // The comparison works both ways: for tags 0 and 1 the parent must not be TBase, for tag 2 it
    // must be.
    EXPECT_EQ(NodeNamed("TShape")->Parent() == NodeNamed("TBase"), tag == 2) << ::testing::PrintToString(TreeTexts());
    contentsOrder.DoPopup();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(contentsOrder.Items(i)->Checked(), i == tag) << i;
  }
}

TEST_F(ExplorerViewOrderTest, RearrangeModeSwitchesItsActionsAndClearsTheSearchText) {
  // Repeating an action leaves its mode, and the other action switches straight over. Pascal
  // therefore goes 0, 1, 0, 2, 1, 2, 0, while C# goes 0, 1, 0, 0, 1, 1, 1, since the
  // implementation action changes nothing there.
  struct Step {
    const char* action;
    int pascalMode;
    int csharpMode;
  };
  // From mode 0, in this order.
  const Step steps[] = {
      {"RearrangeModeAction", 1, 1}, {"RearrangeModeAction", 0, 0},     {"RearrangeImplModeAction", 2, 0},
      {"RearrangeModeAction", 1, 1}, {"RearrangeImplModeAction", 2, 1}, {"RearrangeImplModeAction", 0, 1},
  };
  for (const TLanguageCase& language : kLanguages) {
    ShowClass(language.csharp ? csharp_ : pascal_, language.cls);
    TQoExplorerForm& form = Form();
    form.ViewOrder().SetRearrangeMode(0);
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(language.label) + " " + step.action);
      const int expected = language.csharp ? step.csharpMode : step.pascalMode;
      const int before = form.ViewOrder().RearrangeMode();
      // Set again before each step, as an earlier step may have cleared it.
      form.Filters().SetMemberSearchText(u"Pa");
      // Read after the search text is set, so that a rebuild caused by the text is not counted as
      // the mode's.
      const std::uint64_t built = form.Members().MembersBuildCount();
      // The C# form hides the Pascal-only action; its handler refuses too.
      if (TCustomAction& action = Action(step.action); action.Enabled()) {
        action.Execute();
      } else {
        form.ViewOrder().RearrangeImplModeActionExecute();
      }
      EXPECT_EQ(form.ViewOrder().RearrangeMode(), expected);
      EXPECT_EQ(Action("RearrangeModeAction").Checked(), expected == 1);
      EXPECT_EQ(Action("RearrangeImplModeAction").Checked(), expected == 2);
      EXPECT_EQ(Action("MoveUpAction").Visible(), expected != 0);
      EXPECT_EQ(Action("MoveDownAction").Visible(), expected != 0);
      // A new non-zero mode clears the search text; leaving keeps it.
      EXPECT_EQ(form.Filters().MemberSearchText().empty(), expected != 0 && expected != before);
      // A mode change costs exactly one rebuild, even when it also clears the search text; a
      // refused step costs none.
      EXPECT_EQ(form.Members().MembersBuildCount(), built + (expected != before ? 1 : 0));
      if (expected == 0) {
        // The search text is still set in mode 0, yet the full member list is expected.
        EXPECT_EQ(Members(), language.all);
      }
    }
    form.ViewOrder().SetRearrangeMode(0);
  }
}

}  // namespace
}  // namespace qor::test
