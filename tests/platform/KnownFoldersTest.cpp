/*
 * Checks how the home, application data and program folders and the user name are found from
 * environment variables, the account database and the path of the running program. The fixture
 * changes variables through scopes that it keeps until TearDown, so a test may set the same
 * variable again and again in a loop. The prefix cases at the end work on plain strings and need
 * no environment.
 */
#include "platform/os/KnownFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/rtl/system/Files.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// Sets variables for one test and restores every one of them afterwards.
class KnownFoldersEnv : public testing::Test {
 protected:
  // A null value leaves the variable unset, which the tests tell apart from one set to an empty
  // string.
  void Set(const char* name, const char* value) { scopes_.push_back(std::make_unique<test::EnvScope>(name, value)); }
  // The newest scope first, so that each variable ends as it was before the
  // test.
  void TearDown() override {
    while (!scopes_.empty()) scopes_.pop_back();
  }

 private:
  std::vector<std::unique_ptr<test::EnvScope>> scopes_;
};

// Empty when the account has no entry or no folder. The text is copied into the string at once
// because getpwuid answers a pointer to storage that a later call may overwrite.
std::string AccountHome() {
  passwd* entry = ::getpwuid(::getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

TEST_F(KnownFoldersEnv, XdgVariablesWhenAbsoluteElseHomeDefaults) {
  struct Case {
    const char* home;
    const char* config;
    const char* data;
    std::string roaming, local;
  } cases[] = {
      {"/h/u", "/cfg", "/data", "/cfg", "/data"},
      {"/h/u", "/cfg/", "/data//", "/cfg", "/data"},
      {"/h/u", nullptr, nullptr, "/h/u/.config", "/h/u/.local/share"},
      {"/h/u", "", "", "/h/u/.config", "/h/u/.local/share"},
      // Relative values are ignored.
      {"/h/u", "rel/cfg", "./data", "/h/u/.config", "/h/u/.local/share"},
      {"/h/u/", nullptr, nullptr, "/h/u/.config", "/h/u/.local/share"},
      {"/", nullptr, nullptr, "/.config", "/.local/share"},
      {"/h/u", "/", "/", "/", "/"},
  };
  // Trailing slashes go, so "/data//" gives "/data", but a lone "/" stays. A home of "/" gives
  // "/.config" rather than "//.config".
  for (const auto& c : cases) {
    Set("HOME", c.home);
    Set("XDG_CONFIG_HOME", c.config);
    Set("XDG_DATA_HOME", c.data);
    std::string label = std::string(c.home) + " " + (c.config ? c.config : "(unset)");
    EXPECT_EQ(ToUtf8(GetRoamingAppDataFolder()), c.roaming) << label;
    EXPECT_EQ(ToUtf8(GetLocalAppDataFolder()), c.local) << label;
  }
}

TEST_F(KnownFoldersEnv, HomeFallsBackToTheAccount) {
  Set("XDG_CONFIG_HOME", nullptr);
  Set("XDG_DATA_HOME", nullptr);
  Set("HOME", "/h/u/");
  EXPECT_EQ(GetHomeFolder(), u"/h/u");
  std::string account = AccountHome();
  if (account.empty() || account[0] != '/') QOR_SKIP_MISSING() << "this account has no home folder";
  // Takes off one trailing slash as the lookup does, but keeps "/" whole.
  std::string expected = account.size() > 1 && account.back() == '/' ? account.substr(0, account.size() - 1) : account;
  // The cast gives the list one element type; a bare nullptr beside string literals would not
  // compile here.
  for (const char* home : {static_cast<const char*>(nullptr), "", "relative"}) {
    Set("HOME", home);
    EXPECT_EQ(ToUtf8(GetHomeFolder()), expected);
    EXPECT_EQ(ToUtf8(GetRoamingAppDataFolder()), (expected == "/" ? "" : expected) + "/.config");
  }
}

// The account's name as id(1) tells it, whatever $USER says.
TEST_F(KnownFoldersEnv, UserNameIsTheAccountsName) {
  std::string out;
  ASSERT_EQ(test::RunProgram({"id", "-un"}, &out), 0) << out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  ASSERT_FALSE(out.empty());
  Set("USER", "someone-else");
  EXPECT_EQ(ToUtf8(GetCurrentUserName()), out);
}

TEST_F(KnownFoldersEnv, ProgramFilesIsThePrefixOrTheFolderAboveTheModule) {
  Set("QOR_PREFIX", "/opt/qor/");
  EXPECT_EQ(GetProgramFilesFolder(), u"/opt/qor");
  for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/prefix"}) {
    Set("QOR_PREFIX", ignored);
    // The test program lives in <build>/tests/platform/.
    std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe");
    // Two levels up from <build>/tests/platform/<program> is <build>/tests. A relative prefix
    // counts as no prefix at all.
    EXPECT_EQ(ToUtf8(GetProgramFilesFolder()), exe.parent_path().parent_path().string());
  }
}

TEST(KnownFoldersPrefix, InstallPrefixOfModuleNames) {
  struct Case {
    String module, prefix;
  } cases[] = {
      {u"/usr/bin/qorhost", u"/usr"},
      {u"/usr/lib/libQor_DIR19.so", u"/usr"},
      {u"/usr/lib/x86_64-linux-gnu/libQor_DIR19.so", u"/usr"},
      {u"/usr/local/lib64/libQor_DIR19.so", u"/usr/local"},
      {u"/opt/qor/bin/QorStrScan", u"/opt/qor"},
      {u"/opt/qor/lib/qor/libQor_DIR19.so", u"/opt/qor"},
      {u"/home/u/build/tests/platform/platform_tests", u"/home/u/build/tests"},
      {u"/bin/prog", u"/"},
      {u"/lib/x86_64-linux-gnu/libQor.so", u"/"},
      {u"/prog", u"/"},
      {u"relative/bin/prog", u""},
      {u"", u""},
      {u"/usr/bin/", u""},
  };
  // Below lib, a further folder such as x86_64-linux-gnu is skipped too, so the prefix is still
  // /usr. A relative path, or one that ends in a slash and so names no module, gives an empty
  // prefix.
  for (const auto& c : cases) EXPECT_EQ(InstallPrefixOf(c.module), c.prefix) << ToUtf8(c.module);
}

}  // namespace
}  // namespace qor
