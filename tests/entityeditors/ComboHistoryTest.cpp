// The keyed histories of the dialogs' history combos: newest first, no two
// entries equal ignoring case, blank texts left out, at most 30, and one
// history per key whatever its case.
#include "entityeditors/dialogs/ComboHistory.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/system/SysUtils.h"

namespace qor {
namespace {

TEST(ComboHistoryTest, EntriesAreNewestFirstUniqueAndBounded) {
  ClearComboHistory(u"Test");
  for (const char16_t* text : {u"A: Integer", u"  ", u"", u"B: string", u"a: integer"}) AddComboHistory(u"Test", text);
  EXPECT_EQ(ComboHistory(u"TEST"), (std::vector<String>{u"a: integer", u"B: string"}));
  for (int i = 0; i < 40; ++i) AddComboHistory(u"test", u"P" + IntToStr(i) + u": Byte");
  const std::vector<String> history = ComboHistory(u"Test");
  ASSERT_EQ(history.size(), static_cast<size_t>(kMaxComboHistory));
  EXPECT_EQ(history.front(), u"P39: Byte");
  EXPECT_EQ(history.back(), u"P10: Byte");
  // Another key has its own history.
  EXPECT_TRUE(ComboHistory(u"Other").empty());

  TComboBox combo(nullptr);
  combo.SetText(u"typed");
  LoadComboHistory(combo, u"Test");
  EXPECT_EQ(combo.Items().Count(), kMaxComboHistory);
  EXPECT_EQ(combo.Items().Get(0), u"P39: Byte");
  EXPECT_EQ(combo.Text(), u"typed");
  ClearComboHistory(u"Test");
  EXPECT_TRUE(ComboHistory(u"Test").empty());
}

}  // namespace
}  // namespace qor
