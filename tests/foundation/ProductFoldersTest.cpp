/*
 * Checks where the product's user, local and shared folders lie, that they are created when first
 * asked for, and what happens when that fails. The shared folder comes from the current user's
 * registry value or else the machine's; a value is kept if it lies below the settings folders and
 * otherwise gives way to a default. Refused values go to the message server, failed creations to a
 * dialog. Every test runs in a temporary home reached through environment variables, and the
 * process-wide list of checked folders has to be cleared between homes.
 */
#include "foundation/stores/ProductFolders.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/core/MessageServer.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "platform/os/Registry.h"
#include "platform/rtl/system/Files.h"
#include "platform/ui/base/Dialogs.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

using test::EnvScope;

// A fresh home: roaming and local folders, a machine registry root and an
// install prefix, all below one temporary folder; nothing checked yet.
class ProductFoldersTest : public testing::Test {
 protected:
  ProductFoldersTest()
      : roamingEnv_("XDG_CONFIG_HOME", home_.File("config")),
        localEnv_("XDG_DATA_HOME", home_.File("data")),
        machineEnv_("QOR_MACHINE_REGISTRY_DIR", home_.File("machine")),
        prefixEnv_("QOR_PREFIX", home_.File("prefix")) {
    // The machine and prefix folders are made here, while config and data are left missing, so
    // that the tests can see the code create them.
    EXPECT_TRUE(ForceDirectories(home_.FileU("machine")));
    EXPECT_TRUE(ForceDirectories(home_.FileU("prefix")));
    // Both calls drop process-wide state that an earlier test may have left. They come after the
    // member initializers, when the variables already point to the new home.
    ClearCheckedFolders();
    FlushRegistryCache();
  }
  ~ProductFoldersTest() override { ClearCheckedFolders(); }

  String Roaming() const { return home_.FileU("config"); }
  String DefaultShared() const { return Roaming() + u"/Orvel Software/Shared/"; }

  // Writes to the registry directly so that a test can choose the root, which WriteSharedRootDir
  // does not offer. A failed ASSERT_TRUE leaves this helper, not the calling test.
  static void WriteRootDir(TRootKey root, const String& dir) {
    TRegistry reg(root);
    ASSERT_TRUE(reg.OpenKey(kSharedRootKey, true));
    reg.WriteString(kSharedRootValue, dir);
  }

  // Must stay ahead of the environment scopes: members are built in this order, and the scopes
  // take their paths from home_. On destruction the scopes end first, while home_ still exists.
  test::TempDir home_;
  EnvScope roamingEnv_, localEnv_, machineEnv_, prefixEnv_;
};

TEST_F(ProductFoldersTest, UserFoldersAreCreatedAndCheckedOncePerProcess) {
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());  // questions reach the scripted dialogs
  ScriptedDialogs dialogs;
  const String user = UserDataDir();
  EXPECT_EQ(user, Roaming() + u"/Orvel Software/Qor Lumen/13.0/");
  EXPECT_TRUE(DirectoryExists(user));
  const String local = LocalUserDataDir();
  EXPECT_EQ(local, home_.FileU("data") + u"/Orvel Software/Qor Lumen/13.0/");
  EXPECT_TRUE(DirectoryExists(local));
  // The number 2 becomes the folder 2.0, just as the product's own folder ends in 13.0.
  EXPECT_EQ(ProductAppDataDir(u"Other Tool", 2), Roaming() + u"/Orvel Software/Other Tool/2.0/");

  // Asked again, a checked folder is neither checked nor created again.
  ASSERT_TRUE(RemoveDir(user));
  EXPECT_EQ(UserDataDir(), user);
  EXPECT_FALSE(DirectoryExists(user));
  // The list keeps the order of the first requests and holds the user folder once, though it was
  // asked for twice.
  EXPECT_EQ(CheckedFolders(), (std::vector<String>{user, local, Roaming() + u"/Orvel Software/Other Tool/2.0/"}));
  EXPECT_EQ(dialogs.Count(), 0);
}

TEST_F(ProductFoldersTest, AFolderThatCannotBeCreatedIsReportedOnceAndAnsweredAnyway) {
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());  // questions reach the scripted dialogs
  // The roaming folder lies below a plain file.
  test::WriteBytes(home_.File("blocker"), "x");
  // These scopes cover the fixture's values for the rest of the test, so both settings folders lie
  // where no directory can be made.
  EnvScope roaming("XDG_CONFIG_HOME", home_.File("blocker") + "/config");
  EnvScope local("XDG_DATA_HOME", home_.File("blocker") + "/data");
  ScriptedDialogs dialogs;
  const String user = UserDataDir();
  EXPECT_EQ(user, home_.FileU("blocker") + u"/config/Orvel Software/Qor Lumen/13.0/");
  EXPECT_EQ(UserDataDir(), user);
  const String localDir = LocalUserDataDir();
  // Three requests give two boxes, because the second request for the user folder is answered
  // without another attempt being reported.
  ASSERT_EQ(dialogs.Count(), 2);
  EXPECT_EQ(dialogs.Shown()[0].text, u"Unable to create App Data Directory:\r\n" + user);
  EXPECT_EQ(dialogs.Shown()[0].caption, u"");
  EXPECT_EQ(dialogs.Shown()[0].type, TMsgDlgType::mtError);
  EXPECT_EQ(dialogs.Shown()[1].text, u"Unable to create Local App Data Directory:\r\n" + localDir);

  // The shared default below the same blocked folder.
  const String shared = SharedDataDir();
  EXPECT_EQ(shared, home_.FileU("blocker") + u"/config/Orvel Software/Shared/");
  ASSERT_EQ(dialogs.Count(), 3);
  EXPECT_EQ(dialogs.Shown()[2].text, u"Unable to create Orvel Software Shared Directory:\r\n" + shared);
  // The templates folder fails silently.
  EXPECT_EQ(SharedTemplatesDir(), shared + u"Templates");
  EXPECT_EQ(dialogs.Count(), 3);
}

TEST_F(ProductFoldersTest, ReadingAndWritingTheSharedRootDir) {
  EXPECT_EQ(ReadSharedRootDir(TRootKey::CurrentUser), u"");
  WriteSharedRootDir(u"/srv/shared");
  // The closing slash is added on reading; the raw value checked below does not have it. Writing
  // reaches the current user's root alone, so the machine's value is still missing.
  EXPECT_EQ(ReadSharedRootDir(TRootKey::CurrentUser), u"/srv/shared/");
  EXPECT_EQ(ReadSharedRootDir(TRootKey::LocalMachine), u"");
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSharedRootKey, false));
    EXPECT_EQ(reg.ReadString(u"RootDir"), u"/srv/shared");  // written as given
    reg.WriteInteger(u"RootDir", 1);                        // of another type: as missing
  }
  EXPECT_EQ(ReadSharedRootDir(TRootKey::CurrentUser), u"");
}

TEST_F(ProductFoldersTest, SharedDataDirChoosesKeepsOrReplacesTheRootDir) {
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());  // questions reach the scripted dialogs
  const String elsewhere = home_.FileU("elsewhere/shared dir");
  const String insidePrefix = home_.FileU("prefix") + u"/share/Orvel";
  const String team = Roaming() + u"/Team/Shared";
  const String local = home_.FileU("data") + u"/Orvel Software/Shared";
  // A link below the settings folder to a folder outside them.
  ASSERT_TRUE(ForceDirectories(elsewhere));
  ASSERT_TRUE(ForceDirectories(Roaming()));
  ASSERT_EQ(::symlink(ToUtf8(elsewhere).c_str(), ToUtf8(Roaming() + u"/linked").c_str()), 0);
  struct Case {
    const char* name;
    String user;     // "" for no value (the key exists)
    String machine;  // "" for no value
    String expected;
    String writtenBack;  // the current user's value afterwards, as read
    bool refused;        // the message view says that the value was not used
  };
  // Refused and replaced values both end in the default folder, but only refused ones are
  // reported. Values in the prefix, relative ones and missing ones are replaced silently. The
  // folder prefix2 guards against comparing paths as bare text: it begins like prefix but is not
  // inside it. Paths leaving the roaming folder through .. or a link count by where they lead. An
  // accepted machine value is the one case that leaves the current user's value empty.
  const Case cases[] = {
      {"elsewhere is refused", elsewhere, u"", DefaultShared(), DefaultShared(), true},
      {"inside the prefix is replaced", insidePrefix + u"/", u"", DefaultShared(), DefaultShared(), false},
      {"the prefix itself is replaced", home_.FileU("prefix"), u"", DefaultShared(), DefaultShared(), false},
      {"a neighbour of the prefix is refused", home_.FileU("prefix2"), u"", DefaultShared(), DefaultShared(), true},
      {"below the roaming folder is kept", team, u"", team + u"/", team + u"/", false},
      {"below the local data folder is kept", local, u"", local + u"/", local + u"/", false},
      {"out of the roaming folder by .. is refused", Roaming() + u"/../elsewhere", u"", DefaultShared(),
       DefaultShared(), true},
      {"out of the roaming folder by a link is refused", Roaming() + u"/linked/x", u"", DefaultShared(),
       DefaultShared(), true},
      {"the machine's when the user has none", u"", team, team + u"/", u"", false},
      {"the machine's from elsewhere is refused", u"", elsewhere, DefaultShared(), DefaultShared(), true},
      {"the machine's inside the prefix", u"", insidePrefix, DefaultShared(), DefaultShared(), false},
      {"a relative folder is replaced", u"shared", u"", DefaultShared(), DefaultShared(), false},
      {"none at all gives the default", u"", u"", DefaultShared(), DefaultShared(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearCheckedFolders();
    auto messages = std::make_unique<TCapturingMessageServer>();
    // The reference stays usable while the server is installed, so its texts are read before
    // FinalizeMessageServer at the end of the round.
    TCapturingMessageServer& view = *messages;
    SetMessageServer(std::move(messages));
    {
      TRegistry reg;
      // Clears both roots, because the previous round may have written the default back for the
      // current user, and that value would take precedence over this round's machine value.
      reg.DeleteKey(String(u"\\") + kSharedRootKey);
      TRegistry machine(TRootKey::LocalMachine);
      machine.DeleteKey(String(u"\\") + kSharedRootKey);
    }
    ASSERT_TRUE(TRegistry().CreateKey(kSharedRootKey));
    if (!c.user.empty()) WriteRootDir(TRootKey::CurrentUser, c.user);
    if (!c.machine.empty()) WriteRootDir(TRootKey::LocalMachine, c.machine);
    ScriptedDialogs dialogs;
    EXPECT_EQ(SharedDataDir(), c.expected);
    EXPECT_TRUE(DirectoryExists(c.expected));  // a missing folder is created
    EXPECT_EQ(ReadSharedRootDir(TRootKey::CurrentUser), c.writtenBack);
    EXPECT_EQ(dialogs.Count(), 0);
    // Asked again, the refusal is not repeated.
    EXPECT_EQ(SharedDataDir(), c.expected);
    // The user's value goes before the machine's, so it is the one a refusal names. The message
    // shows it with the closing slash that reading adds.
    const String value = c.user.empty() ? c.machine : c.user;
    const std::vector<String> expected =
        c.refused ? std::vector<String>{Format(kSharedFolderRefused, {value + u"/", DefaultShared()})}
                  : std::vector<String>{};
    EXPECT_EQ(view.Texts(), expected);
    FinalizeMessageServer();
  }
  // Nothing was made outside the settings folders but the test's own folder.
  EXPECT_FALSE(DirectoryExists(home_.FileU("prefix2")));
  // The link case named linked/x, which leads to elsewhere/x. Its absence shows that a refused
  // folder is not created before it is turned down.
  EXPECT_FALSE(DirectoryExists(elsewhere + u"/x"));
  EXPECT_EQ(SharedTemplatesDir(), DefaultShared() + u"Templates");
  EXPECT_TRUE(DirectoryExists(DefaultShared() + u"Templates"));
}

TEST_F(ProductFoldersTest, AnUnknownOrRootPrefixContainsNothing) {
  const String dir = Roaming() + u"/kept";
  // Every absolute path lies below /, so if the root counted as an install prefix, the kept folder
  // would be replaced by the default.
  for (const char* prefix : {"/", "relative/prefix"}) {
    SCOPED_TRACE(prefix);
    EnvScope scope("QOR_PREFIX", prefix);
    if (std::string(prefix) != "/") {
      // A relative QOR_PREFIX is ignored: the folder above the test program
      // counts, which holds no part of this temporary home.
      ASSERT_EQ(GetProgramFilesDir().find(home_.PathU()), String::npos);
    }
    // Both rounds use the same folder, so without this the second could be answered from the first
    // round's check.
    ClearCheckedFolders();
    WriteRootDir(TRootKey::CurrentUser, dir);
    EXPECT_EQ(SharedDataDir(), dir + u"/");
    // The value read back is the one written above, which shows that neither prefix caused a
    // replacement.
    EXPECT_EQ(ReadSharedRootDir(TRootKey::CurrentUser), dir + u"/");
  }
}

}  // namespace
}  // namespace qor
