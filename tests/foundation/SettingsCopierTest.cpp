// Taking over the previous version's settings: the question, the registry
// tree copy (types, data and existing values kept) and the data folders.
#include "foundation/stores/SettingsCopier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/core/UserQuestions.h"
#include "foundation/stores/SettingsKey.h"
#include "platform/os/MainLoop.h"
#include "platform/os/Registry.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

using TOutcome = TQorSettingsCopier::TOutcome;

// Both keys lie under \Software, which lets a test clear old and new together by deleting that one
// key.
const String kOldKey = u"\\Software\\Torvanelle\\Ravon\\12.0";
const String kNewKey = u"\\Software\\Orvel Software\\Qor\\13.0";

class SettingsCopierTest : public testing::Test {
 protected:
  // The handler stores a copy of each request and answers with the current answer_, so a test can
  // change the reply between two runs without installing another handler.
  SettingsCopierTest()
      : handler_([this](TDialogRequest& request) {
          questions_.push_back(request);
          return answer_;
        }) {
    // Drops what an earlier test left in the registry cache. It runs after home_ is constructed,
    // so the next access reads from this test's home.
    FlushRegistryCache();
    // Exceptions that reach the main loop end up in errors_, where a test can assert that there
    // were none or look at the text.
    loop_.SetExceptionHandler([this](const std::exception& e) { errors_.push_back(e.what()); });
  }
  // The body runs before the members are destroyed, so the cache is dropped while home_ still
  // exists.
  ~SettingsCopierTest() override { FlushRegistryCache(); }

  // subKey is either empty or starts with a backslash, because it is appended to the key path as
  // it is. A failed ASSERT here leaves the helper but not the calling test.
  static void WriteOld(const String& subKey, const String& name, const String& value) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kOldKey + subKey, true));
    reg.WriteString(name, value);
  }
  // The two marker texts keep a missing key apart from a missing value. Tests rely on this to show
  // that a declined copy did not even create the key.
  static String ReadNew(const String& subKey, const String& name) {
    TRegistry reg(TRootKey::CurrentUser, true);
    if (!reg.OpenKeyReadOnly(kNewKey + subKey)) return u"<no key>";
    if (!reg.ValueExists(name)) return u"<no value>";
    return reg.ReadString(name);
  }
  static void WriteFile(const String& path, const std::string& bytes) {
    ASSERT_TRUE(ForceDirectories(ExtractFileDir(path)));
    test::WriteBytes(ToUtf8(path), bytes);
  }

  // Declared first, so it is set up before the other members and outlives them.
  test::HomeScope home_;
  TMainLoop loop_;
  std::vector<std::string> errors_;
  std::vector<TDialogRequest> questions_;
  TModalResult answer_ = mrYes;
  // Declared last because its lambda uses questions_ and answer_: it is destroyed before them.
  QuestionHandlerScope handler_;
};

TEST_F(SettingsCopierTest, NoQuestionUnlessOnlyTheOldKeyExists) {
  struct Case {
    bool oldKey, newKey;
    TOutcome outcome;
  } cases[] = {
      {false, false, TOutcome::NothingToDo},
      {false, true, TOutcome::NothingToDo},
      {true, true, TOutcome::NothingToDo},
      {true, false, TOutcome::Copied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "old " << c.oldKey << " new " << c.newKey);
    TRegistry reg;
    // Each case starts without either key. The result is ignored, since in the first case there
    // may be nothing to delete.
    static_cast<void>(reg.DeleteKey(u"\\Software"));
    if (c.oldKey) {
      ASSERT_TRUE(reg.CreateKey(kOldKey));
    }
    if (c.newKey) {
      ASSERT_TRUE(reg.CreateKey(kNewKey));
    }
    // Cleared per case so that the count below belongs to this run alone.
    questions_.clear();
    EXPECT_EQ(TQorSettingsCopier().Execute(), c.outcome);
    EXPECT_EQ(questions_.size(), c.outcome == TOutcome::Copied ? 1u : 0u);
  }
  // These checks read the question left by the last case, so the row that ends in Copied must stay
  // at the end of the table.
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0].caption, u"Qor Lumen");
  EXPECT_EQ(questions_[0].text, u"Use Lumen v12 settings?");
  EXPECT_EQ(questions_[0].type, TMsgDlgType::mtConfirmation);
  EXPECT_EQ(questions_[0].buttons, mbYesNo);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(SettingsCopierTest, AnswerNoCopiesNothingAndAsksAgainNextTime) {
  WriteOld(String(), u"Layout", u"wide");
  // A data folder is prepared beside the registry value, so the refusal is checked for both halves
  // of the copy.
  WriteFile(TQorSettingsCopier::LocalDataDir(12) + u"state.ini", "x=1\n");
  answer_ = mrNo;
  EXPECT_EQ(TQorSettingsCopier().Execute(), TOutcome::Declined);
  EXPECT_EQ(ReadNew(String(), u"Layout"), u"<no key>");
  EXPECT_FALSE(DirectoryExists(TQorSettingsCopier::LocalDataDir(13)));
  answer_ = mrCancel;  // anything but Yes
  EXPECT_EQ(TQorSettingsCopier().Execute(), TOutcome::Declined);
  // One question per run: the refusal creates no new key, so the second run meets the same state
  // and asks again.
  EXPECT_EQ(questions_.size(), 2u);
  // Without a question handler (a silent start) the answer is No.
  {
    // The empty handler takes the place of the fixture's for this block, which is why the count of
    // questions stays at 2 afterwards.
    const QuestionHandlerScope silent{TQuestionHandler()};
    EXPECT_EQ(TQorSettingsCopier().Execute(), TOutcome::Declined);
  }
  EXPECT_EQ(questions_.size(), 2u);
  EXPECT_EQ(ReadNew(String(), u"Layout"), u"<no key>");
}

TEST_F(SettingsCopierTest, TheTreeIsCopiedWithItsTypesAndEveryCharacter) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kOldKey, true));
    reg.WriteString(u"Template", u"caf\u00e9 \u0416\u4e2d \U0001F600 %s");  // far outside any ANSI code page
    reg.WriteExpandString(u"Path", u"%HOME%/src");
    reg.WriteInteger(u"Width", -17);
    // The length is passed because the data begins with a zero byte, which would otherwise end the
    // literal and give an empty string.
    reg.WriteBinaryData(u"Blob", std::string("\x00\xff\x10", 3));
    // The empty name addresses the key's default value, which has to be copied like a named one.
    reg.WriteString(String(), u"default value");
    ASSERT_TRUE(reg.OpenKey(kOldKey + u"\\Histories\\RenameLocal", true));
    reg.WriteString(u"Count", u"1");
    reg.WriteString(u"H0", u"\u00fcber");
    // A key without values or subkeys: a copy that made keys only when it had a value to write
    // would lose it.
    ASSERT_TRUE(reg.CreateKey(kOldKey + u"\\Empty"));
  }
  EXPECT_EQ(TQorSettingsCopier().Execute(), TOutcome::Copied);
  EXPECT_TRUE(errors_.empty());
  TRegistry reg(TRootKey::CurrentUser, true);
  ASSERT_TRUE(reg.OpenKeyReadOnly(kNewKey));
  EXPECT_EQ(reg.GetDataType(u"Template"), TRegDataType::rdString);
  EXPECT_EQ(reg.ReadString(u"Template"), u"caf\u00e9 \u0416\u4e2d \U0001F600 %s");
  EXPECT_EQ(reg.GetDataType(u"Path"), TRegDataType::rdExpandString);
  EXPECT_EQ(reg.ReadString(u"Path"), u"%HOME%/src");
  EXPECT_EQ(reg.ReadInteger(u"Width"), -17);
  EXPECT_EQ(reg.ReadBinaryData(u"Blob"), std::string("\x00\xff\x10", 3));
  EXPECT_EQ(reg.ReadString(String()), u"default value");
  EXPECT_EQ(ReadNew(u"\\Histories\\RenameLocal", u"H0"), u"\u00fcber");
  EXPECT_EQ(ReadNew(u"\\Histories\\RenameLocal", u"Count"), u"1");
  EXPECT_TRUE(reg.KeyExists(kNewKey + u"\\Empty"));
  // The old settings stay where they were.
  EXPECT_TRUE(reg.KeyExists(kOldKey + u"\\Histories\\RenameLocal"));
}

TEST_F(SettingsCopierTest, AValueTheNewKeyHasIsKeptAndASecondRunChangesNothing) {
  WriteOld(String(), u"Layout", u"old");
  WriteOld(String(), u"Only old", u"taken");
  WriteOld(u"\\Sub", u"Colour", u"red");
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kNewKey + u"\\Sub", true));
    // The old value of this name is a string, so this shows that the name alone decides whether a
    // value counts as present.
    reg.WriteInteger(u"Colour", 7);  // another type: still kept
    ASSERT_TRUE(reg.OpenKey(kNewKey, false));
    reg.WriteString(u"Layout", u"current");
  }
  // Called directly because Execute would stop with NothingToDo, the new key being there already.
  TQorSettingsCopier().CopyRegistrySettings();
  EXPECT_EQ(ReadNew(String(), u"Layout"), u"current");
  EXPECT_EQ(ReadNew(String(), u"Only old"), u"taken");
  {
    TRegistry reg(TRootKey::CurrentUser, true);
    ASSERT_TRUE(reg.OpenKeyReadOnly(kNewKey + u"\\Sub"));
    EXPECT_EQ(reg.ReadInteger(u"Colour"), 7);
  }
  // Once the new key exists the copier does nothing at all.
  const std::string before = test::ReadBytes(ToUtf8(RegistryRootFile(TRootKey::CurrentUser)));
  // The counter and the file's bytes are both compared: the bytes alone would not reveal a rewrite
  // with the same content.
  const auto writes = RegistryFileWrites();
  EXPECT_EQ(TQorSettingsCopier().Execute(), TOutcome::NothingToDo);
  EXPECT_EQ(RegistryFileWrites(), writes);
  EXPECT_EQ(test::ReadBytes(ToUtf8(RegistryRootFile(TRootKey::CurrentUser))), before);
  EXPECT_TRUE(questions_.empty());
  // A copy asked for directly, run again, writes nothing new either.
  TQorSettingsCopier().CopyRegistrySettings();
  EXPECT_EQ(RegistryFileWrites(), writes);
}

TEST_F(SettingsCopierTest, AMissingOldKeyIsReportedAndWritesNothing) {
  const auto writes = RegistryFileWrites();
  try {
    TQorSettingsCopier().CopyRegistrySettings();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Unable to copy Qor settings from previous version.");
  }
  EXPECT_EQ(RegistryFileWrites(), writes);
  // An empty new key left behind by the failure would matter, since Execute takes its presence as
  // a reason to do nothing.
  EXPECT_FALSE(TRegistry().KeyExists(kNewKey));
}

TEST_F(SettingsCopierTest, DataFoldersAreCopiedOnlyWhenTheNewOneIsMissing) {
  // The folder names end in a slash, so file names are appended to them directly.
  const String oldLocal = TQorSettingsCopier::LocalDataDir(12);
  const String oldRoaming = TQorSettingsCopier::RoamingDataDir(12);
  EXPECT_EQ(oldLocal, FromUtf8(home_.File(".local/share/TorvanelleTools/Lumen/12.0/")));
  EXPECT_EQ(oldRoaming, FromUtf8(home_.File(".config/TorvanelleTools/Lumen/12.0/")));
  EXPECT_EQ(TQorSettingsCopier::RoamingDataDir(13), FromUtf8(home_.File(".config/Orvel Software/Qor Lumen/13.0/")));
  WriteOld(String(), u"Layout", u"wide");
  WriteFile(oldLocal + u"toolbars.xml", "<toolbars/>");
  WriteFile(oldLocal + u"cache/parsed.bin", "not copied");
  WriteFile(oldRoaming + u"favourites.txt", "one\ntwo\n");
  // The new roaming folder exists already: it is left alone.
  WriteFile(TQorSettingsCopier::RoamingDataDir(13) + u"mine.txt", "mine");

  // Each folder is judged by itself: in this one run the local folder is copied while the roaming
  // one, already present, is left alone.
  EXPECT_EQ(TQorSettingsCopier().Execute(), TOutcome::Copied);
  const String newLocal = TQorSettingsCopier::LocalDataDir(13);
  EXPECT_EQ(test::ReadBytes(ToUtf8(newLocal + u"toolbars.xml")), "<toolbars/>");
  EXPECT_FALSE(DirectoryExists(newLocal + u"cache"));
  EXPECT_FALSE(FileExists(TQorSettingsCopier::RoamingDataDir(13) + u"favourites.txt"));
  EXPECT_EQ(test::ReadBytes(ToUtf8(TQorSettingsCopier::RoamingDataDir(13) + u"mine.txt")), "mine");
  EXPECT_EQ(ReadNew(String(), u"Layout"), u"wide");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(SettingsCopierTest, CopyFolderFilesReplacesFilesAndSkipsFolders) {
  test::TempDir dir;
  WriteFile(dir.FileU("from/a.txt"), "new a");
  WriteFile(dir.FileU("from/sub/b.txt"), "b");
  // A file of the same name in the target is overwritten, unlike a registry value, which is kept.
  WriteFile(dir.FileU("to/deep/a.txt"), "old a");
  TQorSettingsCopier::CopyFolderFiles(dir.FileU("from"), dir.FileU("to/deep"));
  EXPECT_EQ(test::ReadBytes(dir.File("to/deep/a.txt")), "new a");
  EXPECT_FALSE(DirectoryExists(dir.FileU("to/deep/sub")));
  TQorSettingsCopier::CopyFolderFiles(dir.FileU("from"), dir.FileU("fresh/new"));  // parents created
  EXPECT_EQ(test::ReadBytes(dir.File("fresh/new/a.txt")), "new a");
}

TEST_F(SettingsCopierTest, TheStartUpCallReportsFailuresInsteadOfRaising) {
  WriteOld(String(), u"Layout", u"wide");
  // A damaged current-user root: every registry call raises.
  test::WriteBytes(ToUtf8(RegistryRootFile(TRootKey::CurrentUser)), "not a registry\n");
  // WriteOld has just used the registry, so the cache must be dropped for the next call to read
  // the damaged file.
  FlushRegistryCache();
  // The exception does not reach the caller. It goes to the main loop's handler, which is why
  // errors_ holds one entry although the outcome is NothingToDo.
  EXPECT_EQ(CopyPreviousVersionSettings(), TOutcome::NothingToDo);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("damaged"), std::string::npos) << errors_[0];
}

}  // namespace
}  // namespace qor
