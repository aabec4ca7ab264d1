// The kind filter's sets, geometry and change events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "explorer/filters/CodeItemFilter.h"

namespace qor {
namespace {

constexpr TCodeItems kClasses = kClassLikeKinds;

TEST(CodeItemFilterTest, SizeAndPlacesOfTheButtons) {
  const struct {
    TCodeItems visible;
    TCodeItemFilterStyle style;
    int buttonWidth;
    int buttonHeight;
    bool showAll;
    int width;
    int height;
    std::vector<int> offsets;  // of the visible buttons, "show all" last
  } cases[] = {
      // Class kinds alone: no separator.
      {kClasses, TCodeItemFilterStyle::cifsHorizontal, 20, 20, true, 161, 20, {0, 20, 40, 60, 80, 100, 120, 140}},
      // A field button adds the separator before the member buttons.
      {kClasses | TCodeItems{ckField},
       TCodeItemFilterStyle::cifsHorizontal,
       20,
       20,
       true,
       185,
       20,
       {0, 20, 40, 60, 80, 100, 120, 144, 164}},
      // Widths below 20 become 20; no "show all".
      {kClasses | TCodeItems{ckField},
       TCodeItemFilterStyle::cifsHorizontal,
       16,
       10,
       false,
       165,
       20,
       {0, 20, 40, 60, 80, 100, 120, 144}},
      // Vertical: heights along, widths across.
      {TCodeItems{ckClass, ckNameSpace, ckMethod},
       TCodeItemFilterStyle::cifsVertical,
       30,
       24,
       true,
       30,
       101,
       {0, 24, 52, 76}},
      // Other types but no member: the separator still goes after the
      // type buttons.
      {TCodeItems{ckClass, ckProcedure}, TCodeItemFilterStyle::cifsHorizontal, 20, 20, true, 65, 20, {0, 20, 44}},
      {TCodeItems{ckField, ckMethod}, TCodeItemFilterStyle::cifsHorizontal, 20, 20, true, 61, 20, {0, 20, 40}},
      // Kinds that are not filterable are dropped.
      {TCodeItems{ckField, ckVar, ckMethodImpl}, TCodeItemFilterStyle::cifsHorizontal, 20, 20, true, 41, 20, {0, 20}},
  };
  for (const auto& c : cases) {
    TCodeItemFilter filter;
    filter.SetVisibleItems(c.visible);
    filter.SetStyle(c.style);
    filter.SetButtonWidth(c.buttonWidth);
    filter.SetButtonHeight(c.buttonHeight);
    filter.SetShowAllVisible(c.showAll);
    EXPECT_EQ(filter.Width(), c.width) << c.visible.ToBits();
    EXPECT_EQ(filter.Height(), c.height) << c.visible.ToBits();
    std::vector<int> offsets;
    for (const TFilterButtonPlace& place : filter.Places()) offsets.push_back(place.offset);
    EXPECT_EQ(offsets, c.offsets) << c.visible.ToBits();
    EXPECT_EQ(filter.Places().back().kind == ckNone, c.showAll);
  }
  TCodeItemFilter filter;
  EXPECT_EQ(filter.Width(), 4 + 13 * 20 + 1);  // the default: classes and members
  EXPECT_EQ(filter.ButtonWidth(), 20);
  filter.SetButtonWidth(16);
  EXPECT_EQ(filter.ButtonWidth(), 20);
  EXPECT_EQ(ToUtf8(TCodeItemFilter::ButtonHint(ckRecord)), "@Records|Show Records");
}

TEST(CodeItemFilterTest, ItemsStayInsideTheVisibleKinds) {
  TCodeItemFilter filter;
  EXPECT_EQ(filter.Items(), kDefaultFilterKinds);
  EXPECT_TRUE(filter.ButtonDown(ckEnum));  // down, but not visible
  EXPECT_FALSE(filter.Items().Contains(ckEnum));
  filter.SetItems(TCodeItems{ckEnum, ckField});
  EXPECT_EQ(filter.Items(), TCodeItems{ckField});
  filter.SetVisibleItems(filter.VisibleItems() | TCodeItems{ckEnum});
  EXPECT_EQ(filter.Items(), (TCodeItems{ckEnum, ckField}));
  filter.SetEnabledItems(TCodeItems{ckField, ckVar});
  EXPECT_EQ(filter.EnabledItems(), TCodeItems{ckField});
  EXPECT_TRUE(filter.ButtonEnabled(ckField));
  EXPECT_FALSE(filter.ButtonEnabled(ckMethod));
  filter.SetEnabled(false);
  EXPECT_FALSE(filter.ButtonEnabled(ckField));
}

TEST(CodeItemFilterTest, ClicksAndUpdatesTellTheChangeOnce) {
  TCodeItemFilter filter;
  int changes = 0;
  filter.OnFilterChange = [&changes](TObject*) { ++changes; };
  filter.ClickButton(ckField);
  EXPECT_FALSE(filter.Items().Contains(ckField));
  EXPECT_EQ(changes, 1);
  filter.ClickButton(ckEnum);  // not enabled (nor visible)
  EXPECT_EQ(changes, 1);
  filter.SetItems(TCodeItems{ckClass});
  EXPECT_EQ(changes, 2);
  filter.SetItems(TCodeItems{ckClass});
  EXPECT_EQ(changes, 2);
  filter.BeginUpdate();
  filter.SetItems(kDefaultFilterKinds);
  filter.ClickButton(ckField);
  EXPECT_EQ(changes, 2);
  filter.EndUpdate();
  EXPECT_EQ(changes, 3);
  // "Show all": all down, then all up, or inverted with Ctrl / Shift.
  filter.ClickShowAll(false);
  EXPECT_EQ(filter.Items(), kDefaultFilterKinds);
  filter.ClickShowAll(false);
  EXPECT_TRUE(filter.Items().Empty());
  filter.SetItems(TCodeItems{ckClass, ckField});
  filter.ClickShowAll(true);
  EXPECT_EQ(filter.Items(), (kDefaultFilterKinds - TCodeItems{ckClass, ckField}));
  EXPECT_EQ(changes, 7);
}

}  // namespace
}  // namespace qor
