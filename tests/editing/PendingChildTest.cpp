// TPendingChild: a new item its parent holds while an operation may still
// give it up.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/pascal/editor/PendingChild.h"
#include "platform/rtl/text/String.h"

namespace qor {
namespace {

TEST(PendingChildTest, TheParentKeepsTheItemOnlyWhenTheOperationSaysSo) {
  struct Case {
    const char* name;
    bool keep;
    bool fail;  // the operation fails after the item is a child
    int children;
  };
  const Case cases[] = {
      {"kept", true, false, 2},
      {"given up (a cancelled dialog)", false, false, 1},
      {"failed before it was kept", false, true, 1},
      {"failed after it was kept", true, true, 2},
  };
  for (const Case& c : cases) {
    TClassItem parent;
    auto* existing = parent.AddChild(std::make_unique<TFieldItem>());
    existing->SetName(u"FOld");
    TMethodItem* added = nullptr;
    try {
      TPendingChild<TMethodItem> pending(parent, std::make_unique<TMethodItem>());
      added = pending.Get();
      // The item is a child from the start: whatever reads it sees its class.
      EXPECT_EQ(pending->Parent(), &parent) << c.name;
      EXPECT_EQ(parent.GetChildCount(), 2) << c.name;
      pending->SetName(u"Run");
      if (c.keep) pending.Keep();
      if (c.fail) throw std::runtime_error("the operation failed");
    } catch (const std::runtime_error&) {
    }
    ASSERT_EQ(parent.GetChildCount(), c.children) << c.name;
    EXPECT_EQ(parent.GetChild(0), existing) << c.name;
    if (c.children == 2) {
      EXPECT_EQ(parent.GetChild(1), added) << c.name;
      EXPECT_EQ(parent.GetChild(1)->Name(), u"Run") << c.name;
    }
  }
}

}  // namespace
}  // namespace qor
