// The control extensions under the search bars: the edit menu's enabled
// items, the list's stretched last column, the work area of a point's
// monitor and the recent-entries list.
#include <gtest/gtest.h>

#include "foundation/core/MruList.h"
#include "foundation/forms/ControlsEx.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Forms.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

// The popup handler is called by hand in place of a right click. After the table, the items are
// clicked to show that they act on the edit itself.
TEST(SearchBarControlsTest, TheEditMenuEnablesItsItemsByTheEditsState) {
  TApplication app;
  TForm* form = CreateForm<TForm>(&app);
  auto* edit = test::Make<TEditEx>(form, form, u"Edit", 0, 0, 100, 21);
  auto* menu = new TDefaultEditPopupMenu(edit);
  edit->SetPopupMenu(menu);
  auto enabled = [&](StringView name) { return static_cast<TMenuItem*>(menu->FindComponent(name))->Enabled(); };
  struct Case {
    const Char* text;
    int selStart, selLength;
    bool readOnly;
    bool cut, copy, paste, del, selectAll;
  };
  // An empty text leaves only Paste enabled. A caret in "abc" adds Select All, and two selected
  // characters add Cut, Copy and Delete. Read-only then takes away Cut, Paste and Delete.
  const Case cases[] = {
      {u"", 0, 0, false, false, false, true, false, false},
      {u"abc", 1, 0, false, false, false, true, false, true},
      {u"abc", 1, 2, false, true, true, true, true, true},
      {u"abc", 1, 2, true, false, true, false, false, true},
  };
  for (const Case& c : cases) {
    edit->SetText(c.text);
    // The selection goes in after the text because it is a position within it.
    edit->SetSelStart(c.selStart);
    edit->SetSelLength(c.selLength);
    edit->SetReadOnly(c.readOnly);
    menu->OnPopup(menu);
    EXPECT_EQ(enabled(u"CutItem"), c.cut);
    EXPECT_EQ(enabled(u"CopyItem"), c.copy);
    EXPECT_EQ(enabled(u"PasteItem"), c.paste);
    EXPECT_EQ(enabled(u"DeleteItem"), c.del);
    EXPECT_EQ(enabled(u"SelectAllItem"), c.selectAll);
  }
  // The last case left the edit read-only, which keeps Delete disabled.
  edit->SetReadOnly(false);
  edit->SetText(u"abcdef");
  // Starting with nothing selected, the length of 6 can only come from the click.
  edit->SetSelLength(0);
  menu->OnPopup(menu);
  static_cast<TMenuItem*>(menu->FindComponent(u"SelectAllItem"))->Click();
  EXPECT_EQ(edit->SelLength(), 6);
  // Delete was last judged with no selection, so the states are worked out again before it is
  // clicked.
  menu->OnPopup(menu);
  static_cast<TMenuItem*>(menu->FindComponent(u"DeleteItem"))->Click();
  EXPECT_EQ(edit->Text(), u"");
  delete menu;
  EXPECT_EQ(edit->PopupMenu(), nullptr) << "the edit forgets a freed menu";
}

TEST(SearchBarControlsTest, TheLastColumnTakesTheRestOfTheClientWidth) {
  TApplication app;
  TForm* form = CreateForm<TForm>(&app);
  auto* list = test::Make<TListViewEx>(form, form, u"List", 0, 0, 300, 100);
  list->Columns() = {TListColumn{u"A", 120}, TListColumn{u"B", 50}};
  list->RequestFitLastColumn();
  // The second column's own 50 pixels don't count: it gets whatever the first column's 120 leave.
  EXPECT_EQ(list->Columns()[1].Width, list->ClientWidth() - 120);
  // 1000 pixels are more than the 300 wide list has, so the rest would be negative; the width
  // stops at 0.
  list->Columns()[0].Width = 1000;
  list->RequestFitLastColumn();
  EXPECT_EQ(list->Columns()[1].Width, 0);
}

TEST(SearchBarControlsTest, TheWorkAreaOfThePointsMonitor) {
  TApplication app;
  app.Screen().SetMonitors({TMonitor{TRect{0, 0, 1000, 800}, TRect{0, 0, 1000, 760}, true},
                            TMonitor{TRect{1000, 0, 2000, 800}, TRect{1040, 0, 2000, 800}, false}});
  EXPECT_EQ(MonitorWorkAreaAt(TPoint{10, 10}), (TRect{0, 0, 1000, 760}));
  EXPECT_EQ(MonitorWorkAreaAt(TPoint{1500, 10}), (TRect{1040, 0, 2000, 800}));
  // x = 2500 lies on neither monitor: it is 500 past the second one's right edge and 1500 past the
  // first one's.
  EXPECT_EQ(MonitorWorkAreaAt(TPoint{2500, 10}), (TRect{1040, 0, 2000, 800})) << "the nearest monitor";
}

TEST(SearchBarControlsTest, RecentEntriesStandOnceMostRecentFirst) {
  TStringList list;
  // After three entries the list is three, two, one. "TWO" equals "two" without regard to case, so
  // the old entry goes and the new spelling comes first; the empty text is not added.
  for (const Char* item : {u"one", u"two", u"three", u"TWO", u""}) AddToMRU(list, item, 3);
  EXPECT_EQ(list.ToVector(), (std::vector<String>{u"TWO", u"three", u"one"}));
  AddToMRU(list, u"three", 3, true);
  AddToMRU(list, u"One", 3, true);
  EXPECT_EQ(list.ToVector(), (std::vector<String>{u"One", u"three", u"TWO"}));
  // A limit of 0 doesn't empty the list: the entry just added stays and the older ones go.
  AddToMRU(list, u"x", 0);
  EXPECT_EQ(list.ToVector(), (std::vector<String>{u"x"}));
}

}  // namespace
}  // namespace qor
