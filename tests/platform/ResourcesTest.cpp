/*
 * Checks a registry that maps resource names to byte blocks and is shared by the whole process.
 * Resources are registered as string views, then found directly, loaded or read through
 * TResourceStream, with case ignored in names. Removal goes by name or by a predicate on the
 * address of the bytes, which drops a whole group at once.
 */
#include "platform/rtl/streams/Resources.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

class ResourcesTest : public ::testing::Test {
 protected:
  // The registry outlives a test, so leftovers would leak into the next one. Unregistering an
  // absent name only returns false, so one list can serve tests that use different names.
  void TearDown() override {
    for (const Char* name : {u"RT_ONE", u"RT_TWO", u"RT_EMPTY", u"RT_OTHER", u"RT_NOTHING"}) UnregisterResource(name);
  }
};

TEST_F(ResourcesTest, LooksUpNamesIgnoringCase) {
  RegisterResource(u"Rt_One", "first");
  std::string_view bytes;
  ASSERT_TRUE(FindResource(u"RT_ONE", bytes));
  EXPECT_EQ(bytes, "first");
  EXPECT_EQ(LoadResource(u"rt_one"), "first");
  RegisterResource(u"RT_ONE", "replaced");  // the same name again replaces it
  EXPECT_EQ(LoadResource(u"Rt_One"), "replaced");
  EXPECT_TRUE(UnregisterResource(u"rt_ONE"));
  EXPECT_FALSE(FindResource(u"RT_ONE", bytes));
  EXPECT_FALSE(UnregisterResource(u"RT_ONE"));
}

TEST_F(ResourcesTest, AMissingResourceRaisesThePlatformError) {
  try {
    LoadResource(u"Rt_Missing");
    ADD_FAILURE() << "no exception";
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), u"Resource Rt_Missing not found");
  }
  EXPECT_THROW(TResourceStream stream(u"RT_MISSING"), EResNotFound);
}

TEST_F(ResourcesTest, StreamsTheBytesAndListsTheNames) {
  // The NUL inside and the 0xFF byte would expose code that stops at a terminator or alters bytes.
  // sizeof counts 5 with the closing NUL, so 4 bytes are registered.
  static constexpr char kBinary[] = "a\0b\xFF";
  RegisterResource(u"rt_two", std::string_view(kBinary, sizeof kBinary - 1));
  RegisterResource(u"RT_EMPTY", "");
  TResourceStream stream(u"RT_TWO");
  EXPECT_EQ(stream.Size(), 4);
  EXPECT_EQ(stream.ReadRest(), std::string(kBinary, 4));
  // Starts non-empty so that the check below proves the lookup overwrote it.
  std::string_view empty = "x";
  ASSERT_TRUE(FindResource(u"rt_empty", empty));
  EXPECT_TRUE(empty.empty());
  std::vector<String> names;
  for (const String& n : ResourceNames()) {
    // Names come back as spelled at registration, and RT_EMPTY precedes rt_two although it was
    // registered later.
    if (n == u"RT_EMPTY" || n == u"rt_two") names.push_back(n);
  }
  EXPECT_EQ(names, (std::vector<String>{u"RT_EMPTY", u"rt_two"}));
}

TEST_F(ResourcesTest, ResourcesWhoseBytesLieInAnImageAreUnregisteredTogether) {
  static constexpr char kMine[] = "mine";
  static constexpr char kOther[] = "other";
  RegisterResource(u"Rt_Mine", std::string_view(kMine, 4));
  // Starts inside kMine rather than at its beginning, so the predicate has to test a range.
  RegisterResource(u"RT_MINE_TOO", std::string_view(kMine + 1, 3));
  RegisterResource(u"RT_OTHER", std::string_view(kOther, 5));
  // A default view has a null data pointer, which lies in no image, so this resource must survive.
  RegisterResource(u"RT_NOTHING", std::string_view());
  const auto inMine = [](const void* address) {
    const char* p = static_cast<const char*>(address);
    return p >= kMine && p < kMine + sizeof kMine;
  };
  EXPECT_EQ(UnregisterResourcesIn(inMine), (std::vector<String>{u"Rt_Mine", u"RT_MINE_TOO"}));
  std::string_view bytes;
  EXPECT_FALSE(FindResource(u"RT_MINE", bytes));
  EXPECT_TRUE(FindResource(u"RT_OTHER", bytes));
  EXPECT_TRUE(FindResource(u"RT_NOTHING", bytes));
  EXPECT_TRUE(UnregisterResourcesIn(inMine).empty());
}

}  // namespace
}  // namespace qor
