// The data module's start reads the C# sorting order: a first start writes
// the file with the defaults, a later one reads its values back, and the
// question about missing entries is shown through the dialog service.
#include "ide/RavonDataModule.h"

#include <gtest/gtest.h>

#include <string>

#include "editing/CSharpSortOrder.h"
#include "foundation/UserQuestions.h"
#include "ide/RavonOptions.h"
#include "platform/os/MainLoop.h"
#include "platform/os/Registry.h"
#include "platform/rtl/Files.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

class RavonDataModuleTest : public ::testing::Test {
 protected:
  RavonDataModuleTest() { ResetCSSortOrder(); }
  ~RavonDataModuleTest() override {
    ResetCSSortOrder();
    FlushRegistryCache();
    FreeRavonOptions();
  }

  HomeScope home_;
  ManualClock clock_;
  TMainLoop loop_{&clock_};
  TApplication application_;
};

TEST_F(RavonDataModuleTest, TheStartReadsTheCSharpSortingOrderAndAsksThroughTheDialogService) {
  const String file = CSSortOrderFileName();
  ASSERT_FALSE(file.empty());
  ASSERT_FALSE(FileExists(file));
  {
    ScriptedDialogs dialogs;
    TRavonDataModule module;
    EXPECT_EQ(dialogs.Count(), 0);
  }
  ASSERT_TRUE(FileExists(file));
  std::string text = ReadBytes(ToUtf8(file));
  const size_t event = text.find("Event=12,Alpha\r\n");
  ASSERT_NE(event, std::string::npos);
  text.erase(event, 16);
  const size_t method = text.find("Method=9,Alpha");
  ASSERT_NE(method, std::string::npos);
  text.replace(method, 14, "Method=20,Alpha");
  WriteBytes(ToUtf8(file), text);
  ResetCSSortOrder();
  {
    ScriptedDialogs dialogs{mrOk};
    // A silent handler does not keep the start-up question from the user.
    QuestionHandlerScope silent{TQuestionHandler()};
    TRavonDataModule module;
    ASSERT_EQ(dialogs.Count(), 1);
    EXPECT_EQ(dialogs.Texts()[0], u"Error reading C# sorting order definition from\r\n" + file +
                                      u"\r\nThe following entities are missing:\r\nEvent\r\nApply order anyway? "
                                      u"Cancel to restore setting.");
    EXPECT_EQ(CSKindOrderOf(csikMethod), 20);
    EXPECT_EQ(CSKindOrderOf(csikEvent), kMissingCSRank);
  }
  // Written back with the key present.
  EXPECT_NE(ReadBytes(ToUtf8(file)).find("Event=1234,Alpha"), std::string::npos);
}

}  // namespace
}  // namespace qor::test
