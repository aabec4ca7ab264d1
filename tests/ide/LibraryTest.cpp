// What the library's start fills in: the options dialog's caption and the
// documentation entries, present whether the documents exist or not.
#include <gtest/gtest.h>

#include "ide/Library.h"
#include "ide/SettingsStore.h"
#include "platform/rtl/Files.h"

namespace qor::test {
namespace {

TEST(LibraryTest, TheCaptionAndTheThreeDocumentationEntriesNameTheLibrarysFolder) {
  InitializeLibrary();
  const String folder = SettingsDataFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), u'/');
  EXPECT_EQ(OptionsDialogCaption(), u"Qor Lumen properties");
  EXPECT_EQ(DocumentationEntries(), (std::vector<String>{u"User Manual=" + folder + u"qormanual.pdf",
                                                         u"Features Jumpstart=" + folder + u"qor_featurestart.htm",
                                                         u"Jumpstart=" + folder + u"qorjumpstart.html"}));
  EXPECT_FALSE(FileExists(folder + u"qormanual.pdf"));
  FinalizeLibrary();
  EXPECT_TRUE(DocumentationEntries().empty());
}

}  // namespace
}  // namespace qor::test
