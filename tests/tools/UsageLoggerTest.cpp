// The usage logger: registration, counting, the usage file's lines, what a
// load merges and the start date kept by the stamp beside the file.
#include "tools/usage/UsageLogger.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <string>
#include <vector>

#include "platform/os/MainLoop.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Files.h"
#include "platform/ui/controls/ActnList.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

class UsageLoggerTest : public testing::Test {
 protected:
  UsageLoggerTest() {
    loop_.SetExceptionHandler([this](const std::exception& e) { errors_.push_back(e.what()); });
  }
  String FileName() const { return dir_.FileU("Qor.so.usage"); }
  void Write(const std::string& bytes) { WriteFileAtomic(FileName(), bytes); }
  std::string Read() const { return ReadFileBytes(FileName()); }

  TMainLoop loop_{nullptr};
  std::vector<std::string> errors_;
  test::TempDir dir_;
};

TEST_F(UsageLoggerTest, RegistrationKeepsTheFirstEntryAndCountsPerContext) {
  TUsageLogger logger(FileName());
  logger.AddCommand(u"Editor", u"QorSortAction", u"&Sort");
  logger.AddCommand(u"Explorer", u"qorsortaction", u"Other");
  logger.AddCommand(u"Editor", u"QorRenameAction", u"");
  ASSERT_EQ(logger.Count(), 2);
  EXPECT_EQ(logger.Entries(0).Category(), u"Editor");
  EXPECT_EQ(logger.Entries(0).Caption(), u"&Sort");
  EXPECT_EQ(logger.Entries(1).Caption(), u"QorRenameAction");

  for (int i = 0; i < 12; ++i) EXPECT_TRUE(logger.CountCommand(u"QorSortAction", 0));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(logger.CountCommand(u"QORSORTACTION", 1));
  EXPECT_FALSE(logger.CountCommand(u"QorGoneAction", 0));
  EXPECT_FALSE(logger.CountCommand(u"QorSortAction", 3));
  EXPECT_EQ(logger.Entries(0).Total(), 15);
  EXPECT_EQ(logger.GetReportText(), u"QorSortAction=12;3;0\r\nQorRenameAction=0;0;0\r\n");

  logger.Save();
  EXPECT_EQ(Read(), "QorSortAction=12;3;0\r\nQorRenameAction=0;0;0\r\n");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(UsageLoggerTest, ActionsAreRegisteredByTheirNamesAndCaptions) {
  TComponent owner(nullptr);
  TActionList list(&owner);
  for (const Char* name : {u"QorCopyAction", u"QorPasteAction"}) {
    auto* action = new TAction(&owner);
    action->SetName(name);
    action->SetCaption(String(u"&") + name);
    action->SetActionList(&list);
  }
  TUsageLogger logger(FileName());
  logger.AddActionList(u"Editor", list);
  ASSERT_EQ(logger.Count(), 2);
  EXPECT_EQ(logger.Entries(1).ActionName(), u"QorPasteAction");
  EXPECT_EQ(logger.Entries(1).Caption(), u"&QorPasteAction");
  EXPECT_TRUE(logger.CountAction(*list.Actions(1), 2));
  EXPECT_EQ(logger.Entries(1).Counters(2), 1);
}

TEST_F(UsageLoggerTest, LoadingMergesTheLinesOfRegisteredCommandsOnly) {
  Write(
      "QorSortAction=1;2\r\n"        // two fields: the third counter stays
      "QorRenameAction=4;x;6;9\r\n"  // a field that is no number adds nothing; a fourth is ignored
      "QorGoneAction=7;7;7\r\n"      // not registered: dropped at the next save
      "=1;1;1\r\n"
      "no separator\n"
      "QorSortAction=10;;1\n");  // a second line for a name adds to it
  TUsageLogger logger(FileName());
  logger.AddCommand(u"Editor", u"QorSortAction", u"Sort");
  logger.AddCommand(u"Editor", u"QorRenameAction", u"Rename");
  logger.CountCommand(u"QorSortAction", 2);  // counts before the load are replaced
  logger.Load();
  EXPECT_EQ(logger.GetReportText(), u"QorSortAction=11;2;1\r\nQorRenameAction=4;0;6\r\n");
  logger.Save();
  EXPECT_EQ(Read(), "QorSortAction=11;2;1\r\nQorRenameAction=4;0;6\r\n");
  // Huge counts are held at the largest counter instead of wrapping.
  Write("QorSortAction=2147483647;9999999999\r\nQorSortAction=5\r\n");
  logger.Load();
  EXPECT_EQ(logger.Entries(0).Counters(0), 2147483647);
  EXPECT_EQ(logger.Entries(0).Counters(1), 2147483647);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(UsageLoggerTest, TheStartDateIsTheStampsTimeAndAResetMovesItToNow) {
  TUsageLogger logger(FileName());
  logger.AddCommand(u"Editor", u"QorSortAction", u"Sort");
  // No file: no stamp either.
  logger.StampResetTime();
  EXPECT_FALSE(FileExists(logger.StampFileName()));
  logger.Save();
  ASSERT_TRUE(FileExists(logger.StampFileName()));
  // An old stamp: the start date of the next load.
  const std::string stamp = ToUtf8(logger.StampFileName());
  const utimbuf old{1000000000, 1000000000};
  ASSERT_EQ(utime(stamp.c_str(), &old), 0);
  logger.Save();  // a save keeps the stamp
  TUsageLogger next(FileName());
  next.AddCommand(u"Editor", u"QorSortAction", u"Sort");
  next.Load();
  EXPECT_EQ(next.StartDate(), 1000000000);
  next.CountCommand(u"QorSortAction", 1);
  next.ResetCounters();
  EXPECT_EQ(next.Entries(0).Total(), 0);
  next.StampResetTime();
  EXPECT_GT(next.StartDate(), 1000000000);
  EXPECT_EQ(FileAge(next.StampFileName()), next.StartDate());
}

TEST_F(UsageLoggerTest, FailuresGoToTheApplicationsHandlerAndTheCountsStay) {
  TUsageLogger logger(dir_.FileU("folder"));
  ASSERT_EQ(mkdir(dir_.File("folder").c_str(), 0700), 0);
  logger.AddCommand(u"Editor", u"QorSortAction", u"Sort");
  logger.CountCommand(u"QorSortAction", 0);
  logger.Save();  // a folder cannot be replaced
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(logger.Entries(0).Counters(0), 1);
}

}  // namespace
}  // namespace qor
