// The commands menu that the Qor popup menu shows (BuildActionsMenu): the
// group submenus in the order their first commands come, separator lines
// between the groups and the sections, none between two group submenus in a
// row, group 0 and out-of-range groups at the top level, and each item
// following its action.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ide/commands/EditorToolsDataModule.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Menus.h"

namespace qor::test {
namespace {

// The visible items, "Group/Item" below a submenu, lines as "-".
void Paths(const TMenuItem& item, const std::string& prefix, std::vector<std::string>& out) {
  for (int i = 0; i < item.Count(); ++i) {
    const TMenuItem& child = *item.Items(i);
    if (!child.Visible()) continue;
    out.push_back(prefix + ToUtf8(child.Caption()));
    if (child.Count() > 0) Paths(child, prefix + ToUtf8(child.Caption()) + "/", out);
  }
}

TEST(ActionsMenuTest, CommandsStandInTheirGroupsAndSections) {
  struct Command {
    const char* caption;
    int tag;
  };
  const Command commands[] = {
      {"Edit", 0},   {"Field", 310}, {"Method", 310}, {"Class", 300}, {"Cut", 400},
      {"Sort", 800}, {"Undo", 5},    {"Odd", 1700},   {"Up", 500},    {"Copy", 400},
  };
  std::vector<std::unique_ptr<TAction>> owned;
  std::vector<TAction*> actions;
  for (const Command& c : commands) {
    owned.push_back(std::make_unique<TAction>(nullptr));
    owned.back()->SetCaption(FromUtf8(c.caption));
    owned.back()->SetTag(c.tag);
    actions.push_back(owned.back().get());
  }
  actions.push_back(nullptr);  // a command whose action is gone
  TPopupMenu menu(nullptr);
  BuildActionsMenu(menu.Items(), actions, true);
  std::vector<std::string> paths;
  Paths(menu.Items(), "", paths);
  // Lines: before each group submenu and after it (none between Add,
  // Clipboard and Sorting, which follow each other), at a return to a group
  // (Clipboard's Copy, the top level's Undo) and before a higher section;
  // leading, trailing and doubled lines are hidden.
  EXPECT_EQ(paths,
            (std::vector<std::string>{"Edit", "-", "Add", "Add/Field", "Add/Method", "Add/Class", "Clipboard",
                                      "Clipboard/Cut", "Clipboard/-", "Clipboard/Copy", "Sorting", "Sorting/Sort", "-",
                                      "Undo", "Odd", "-", "Navigate and Move", "Navigate and Move/Up"}));
  // Each item runs and follows its action, and carries the command's index.
  TMenuItem* method = menu.Items().Find(u"Add")->Find(u"Method");
  ASSERT_NE(method, nullptr);
  EXPECT_EQ(method->Action(), actions[2]);
  EXPECT_EQ(method->Tag(), 2);
  actions[2]->SetEnabled(false);
  EXPECT_FALSE(method->Enabled());
}

}  // namespace
}  // namespace qor::test
