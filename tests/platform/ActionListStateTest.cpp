// The saved shortcuts of an action list: saved, cleared and put back, an
// action freed meanwhile skipped, a second save keeping the first record.
#include <gtest/gtest.h>

#include "platform/ui/controls/ActnList.h"

namespace qor {
namespace {

TAction* AddAction(TActionList& list, TShortCut shortCut, std::vector<TShortCut> secondary = {}) {
  auto* action = new TAction(&list);
  action->SetActionList(&list);
  action->SetShortCut(shortCut);
  action->SecondaryShortCuts() = std::move(secondary);
  return action;
}

TEST(ActionListStateTest, ShortcutsAreClearedAndRestoredToTheActionsStillListed) {
  TActionList list(nullptr);
  TAction* open = AddAction(list, ShortCut('O', ssCtrl), {ShortCut(VK_F3, 0)});
  TAction* save = AddAction(list, ShortCut('S', ssCtrl));
  TAction* gone = AddAction(list, ShortCut('G', ssCtrl));
  TActionListState state(&list);

  state.RestoreShortcuts();  // nothing saved: nothing changes
  EXPECT_EQ(open->ShortCut(), ShortCut('O', ssCtrl));

  state.SaveShortcuts();
  state.ClearShortcuts();
  EXPECT_TRUE(state.Saved());
  EXPECT_EQ(open->ShortCut(), scNone);
  EXPECT_TRUE(open->SecondaryShortCuts().empty());
  EXPECT_EQ(save->ShortCut(), scNone);
  int executed = 0;
  save->OnExecute = [&](TObject*) { ++executed; };
  EXPECT_FALSE(list.IsShortCut('S', ssCtrl));

  // A second save while the first is held keeps the first record.
  state.SaveShortcuts();
  delete gone;
  state.RestoreShortcuts();
  EXPECT_FALSE(state.Saved());
  EXPECT_EQ(open->ShortCut(), ShortCut('O', ssCtrl));
  EXPECT_EQ(open->SecondaryShortCuts(), std::vector<TShortCut>{ShortCut(VK_F3, 0)});
  EXPECT_EQ(save->ShortCut(), ShortCut('S', ssCtrl));
  EXPECT_TRUE(list.IsShortCut('S', ssCtrl));
  EXPECT_EQ(executed, 1);
  EXPECT_EQ(list.ActionCount(), 2);
}

TEST(ActionListStateTest, ANestedSaveThatClearsKeepsTheOriginalShortcuts) {
  TActionList list(nullptr);
  TAction* copy = AddAction(list, ShortCut('C', ssCtrl));
  TAction* del = AddAction(list, ShortCut(VK_DELETE, 0));
  TActionListState state(&list);
  state.SaveShortcuts(true);
  state.SaveShortcuts(true);  // an inner editor suspends again
  EXPECT_EQ(copy->ShortCut(), scNone);
  state.RestoreShortcuts();
  EXPECT_EQ(copy->ShortCut(), ShortCut('C', ssCtrl));
  EXPECT_EQ(del->ShortCut(), ShortCut(VK_DELETE, 0));
  // Saving without clearing leaves the shortcuts working.
  state.SaveShortcuts(false);
  EXPECT_EQ(copy->ShortCut(), ShortCut('C', ssCtrl));
  state.RestoreShortcuts();
  EXPECT_FALSE(state.Saved());
}

}  // namespace
}  // namespace qor
