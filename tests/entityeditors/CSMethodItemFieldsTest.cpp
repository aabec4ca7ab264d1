// The method dialogs' view of an item's placement, to-do and body fields:
// the C# module editor's item keeps fields of its own, and what the dialog
// writes must reach them (the C# editor reads only those).
#include "entityeditors/dialogs/CSMethodItemFields.h"

#include <gtest/gtest.h>

#include "editing/csharp/editor/CSharpModuleEditor.h"

namespace qor {
namespace {

TEST(CSMethodItemFieldsTest, TheCSharpItemsOwnFieldsAreReadAndWritten) {
  TMethodItem reference;
  TCSharpMethodInfoItem cs(true, mimNew);
  cs.Reference = &reference;
  cs.BodySnippetName = u"Default method body";
  cs.AddToDo = true;
  const TMethodItemFields fields(cs);
  EXPECT_EQ(fields.Reference(), &reference);
  EXPECT_EQ(fields.Placement(), 1);  // appended members start at the end
  EXPECT_TRUE(fields.AddToDo());
  EXPECT_EQ(fields.Snippet(), u"Default method body");
  fields.SetPlacement(3);
  fields.SetAddToDo(false);
  fields.SetSnippet(String());
  EXPECT_EQ(cs.InsertMode, 3);
  EXPECT_FALSE(cs.AddToDo);
  EXPECT_TRUE(cs.BodySnippetName.empty());

  // Any other item: the shared fields.
  TMethodInfoItem plain(false, mimNew);
  plain.ImplAtCaret = &reference;
  const TMethodItemFields shared(plain);
  EXPECT_EQ(shared.Reference(), &reference);
  shared.SetPlacement(2);
  shared.SetAddToDo(true);
  shared.SetSnippet(u"x");
  EXPECT_EQ(plain.ImplPlacement, 2);
  EXPECT_TRUE(plain.AddToDo);
  EXPECT_EQ(plain.BodySnippet, u"x");
}

}  // namespace
}  // namespace qor
