/*
 * Checks the table that turns an IDE version id into names, registry keys and a library file name,
 * then the code that registers that library with an IDE. Registration depends on the table: an id
 * must have a library name, its key must exist under the machine root, and the file must be in the
 * given folder before anything is written. The fixture points both registry roots at temporary
 * folders, and tests build the wanted situation with Install and PutLibrary. The last test reads
 * product install folders from the same machine root.
 */
#include "foundation/stores/IDEVersions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "foundation/stores/SettingsKey.h"
#include "platform/os/Registry.h"
#include "platform/rtl/system/Files.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

using test::EnvScope;

TEST(IDEVersionsTest, TheVersionTable) {
  struct Row {
    int id;
    int major;
    const char16_t* name;
    const char16_t* shortName;
    const char16_t* key;
    const char16_t* library;
  };
  // The rows stand on both sides of each change in the key prefix or the library naming, such as
  // ids 9 and 10, 11 and 12, or 21 and 22. The last three ids are outside the table and give zero
  // and empty strings.
  const Row rows[] = {
      {0, 3, u"Delphi 3", u"Delphi 3", u"Software\\Borland\\Delphi\\3.0", u""},
      {1, 4, u"Delphi 4", u"Delphi 4", u"Software\\Borland\\Delphi\\4.0", u""},
      {2, 5, u"Delphi 5", u"Delphi 5", u"Software\\Borland\\Delphi\\5.0", u"RavonD5.so"},
      {4, 7, u"Delphi 7", u"Delphi 7", u"Software\\Borland\\Delphi\\7.0", u"RavonD7.so"},
      {5, 1, u"C# Builder", u"BDS 1", u"Software\\Borland\\BDS\\1.0", u"Qor_BDS1.so"},
      {9, 5, u"Delphi 2007", u"BDS 5", u"Software\\Borland\\BDS\\5.0", u"Qor_BDS5.so"},
      {10, 6, u"Delphi 2009", u"BDS 6", u"Software\\CodeGear\\BDS\\6.0", u"Qor_BDS6.so"},
      {11, 7, u"Delphi 2010", u"BDS 7", u"Software\\CodeGear\\BDS\\7.0", u"Qor_BDS7.so"},
      {12, 8, u"Delphi XE", u"BDS 8", u"Software\\Embarcadero\\BDS\\8.0", u"Qor_BDS8.so"},
      {13, 9, u"Delphi XE2", u"BDS 9", u"Software\\Embarcadero\\BDS\\9.0", u"Qor_BDS9.so"},
      {16, 12, u"Delphi XE5", u"BDS 12", u"Software\\Embarcadero\\BDS\\12.0", u"Qor_BDS12.so"},
      {17, 14, u"Delphi XE6", u"BDS 14", u"Software\\Embarcadero\\BDS\\14.0", u"Qor_BDS14.so"},
      {21, 18, u"Delphi 10.1 Berlin", u"BDS 18", u"Software\\Embarcadero\\BDS\\18.0", u"Qor_BDS18.so"},
      {22, 19, u"Delphi 10.2 Tokyo", u"BDS 19", u"Software\\Embarcadero\\BDS\\19.0", u"Qor_DIR19.so"},
      {23, 0, u"", u"", u"", u""},
      {-1, 0, u"", u"", u"", u""},
      {255, 0, u"", u"", u"", u""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(IDEVersionMajor(r.id), r.major);
    EXPECT_EQ(IDEVersionName(r.id), r.name);
    EXPECT_EQ(IDEVersionShortName(r.id), r.shortName);
    EXPECT_EQ(IDERegistryKey(r.id), r.key);
    EXPECT_EQ(ExpertDllName(r.id), r.library);
    // An id without a key must give an empty string, not a bare "\\Experts", which would name a
    // real place below the root.
    EXPECT_EQ(IDEExpertsKey(r.id), r.key[0] ? String(r.key) + u"\\Experts" : String());
  }
  // No id has the major number 13, and the numbers grow with the ids.
  for (int id = kFirstIDEVersion; id <= kLastIDEVersion; ++id) {
    EXPECT_NE(IDEVersionMajor(id), 13) << id;
    // Id 5 is left out because the numbering starts over there: id 4 has major 7 and id 5 has
    // major 1. The first id has no predecessor to compare with.
    if (id != 5 && id > kFirstIDEVersion) {
      EXPECT_GT(IDEVersionMajor(id), IDEVersionMajor(id - 1)) << id;
    }
  }
}

TEST(SettingsKeyTest, BaseKeysByVersion) {
  EXPECT_EQ(SettingsBaseKey(13), u"Software\\Orvel Software\\Qor\\13.0");
  EXPECT_EQ(SettingsBaseKey(14), u"Software\\Orvel Software\\Qor\\14.0");
  EXPECT_EQ(SettingsBaseKey(12), u"Software\\Torvanelle\\Ravon\\12.0");
  EXPECT_EQ(SettingsBaseKey(kSettingsVersion), CurrentProductKey());
}

// Fresh current-user and machine roots, and a folder holding the add-in's
// library files.
class IDEVersionsExpertTest : public testing::Test {
 protected:
  // The members are initialised before this body runs, so the cache is flushed once both variables
  // already point at the new folders.
  IDEVersionsExpertTest()
      : userEnv_("XDG_CONFIG_HOME", user_.Path()), machineEnv_("QOR_MACHINE_REGISTRY_DIR", machine_.Path()) {
    FlushRegistryCache();
  }

  // An IDE counts as installed as soon as its version key exists under the machine root; the key
  // may be empty.
  static void Install(int id) { ASSERT_TRUE(TRegistry(TRootKey::LocalMachine).CreateKey(IDERegistryKey(id))); }
  // Three bytes of text are enough for registration to succeed: the file has to be there, but its
  // content does not matter.
  void PutLibrary(int id) { test::WriteBytes(libs_.File(ToUtf8(ExpertDllName(id))), "ELF"); }
  // The registered value under a root, or "<none>".
  static String Registered(TRootKey root, int id) {
    TRegistry reg(root, true);
    if (!reg.OpenKeyReadOnly(IDEExpertsKey(id)) || !reg.ValueExists(kExpertValueName)) return u"<none>";
    return reg.ReadString(kExpertValueName);
  }

  // The folders come before the environment scopes because the constructor reads their paths to
  // set the variables.
  test::TempDir user_, machine_, libs_;
  EnvScope userEnv_, machineEnv_;
};

TEST_F(IDEVersionsExpertTest, RegisterUnderBothRootsAboveDelphi5) {
  Install(22);
  PutLibrary(22);
  EXPECT_TRUE(IDEVersionInstalled(22));
  EXPECT_FALSE(ExpertRegistered(kExpertValueName, 22));
  EXPECT_TRUE(RegisterThisExpert(libs_.PathU(), 22));
  const String file = libs_.PathU() + u"/Qor_DIR19.so";
  EXPECT_EQ(Registered(TRootKey::CurrentUser, 22), file);
  EXPECT_EQ(Registered(TRootKey::LocalMachine, 22), file);
  EXPECT_TRUE(ExpertRegistered(kExpertValueName, 22));

  // The machine's registration alone counts too.
  TRegistry user;
  // Opened without permission to create: the key must be there already from the registration
  // above.
  ASSERT_TRUE(user.OpenKey(IDEExpertsKey(22), false));
  // Blanks in the user's value count as not registered, so the true below can only come from the
  // machine root.
  user.WriteString(kExpertValueName, u"  ");
  EXPECT_TRUE(ExpertRegistered(kExpertValueName, 22));

  // Removes the value under both roots, even though the user's one no longer holds the path that
  // was registered.
  UnregisterThisExpert(22);
  EXPECT_EQ(Registered(TRootKey::CurrentUser, 22), u"<none>");
  EXPECT_EQ(Registered(TRootKey::LocalMachine, 22), u"<none>");
  EXPECT_FALSE(ExpertRegistered(kExpertValueName, 22));
  UnregisterThisExpert(22);  // nothing left: no error
}

TEST_F(IDEVersionsExpertTest, Delphi5IsRegisteredForTheCurrentUserOnly) {
  Install(2);
  PutLibrary(2);
  // The folder is passed with a trailing slash here and without one in the test above; either way
  // the path gets exactly one separator.
  EXPECT_TRUE(RegisterThisExpert(libs_.PathU() + u"/", 2));
  EXPECT_EQ(Registered(TRootKey::CurrentUser, 2), libs_.PathU() + u"/RavonD5.so");
  EXPECT_EQ(Registered(TRootKey::LocalMachine, 2), u"<none>");
  // Not even the empty key is made under the machine root, which is why it has to be created
  // below.
  EXPECT_FALSE(TRegistry(TRootKey::LocalMachine).KeyExists(IDEExpertsKey(2)));

  // A machine value is not looked at for Delphi 5, nor removed.
  TRegistry machine(TRootKey::LocalMachine);
  ASSERT_TRUE(machine.OpenKey(IDEExpertsKey(2), true));
  machine.WriteString(kExpertValueName, u"/elsewhere/RavonD5.so");
  UnregisterThisExpert(2);
  EXPECT_FALSE(ExpertRegistered(kExpertValueName, 2));
  EXPECT_EQ(Registered(TRootKey::LocalMachine, 2), u"/elsewhere/RavonD5.so");
}

TEST_F(IDEVersionsExpertTest, NothingIsWrittenWithoutTheLibraryOrTheIDE) {
  Install(17);
  EXPECT_FALSE(RegisterThisExpert(libs_.PathU(), 17));  // no library file
  // The check for the file comes before any write, so a refusal leaves no empty keys behind under
  // either root.
  EXPECT_FALSE(TRegistry().KeyExists(IDEExpertsKey(17)));
  EXPECT_FALSE(TRegistry(TRootKey::LocalMachine).KeyExists(IDEExpertsKey(17)));

  PutLibrary(18);
  EXPECT_FALSE(IDEVersionInstalled(18));
  EXPECT_FALSE(RegisterThisExpert(libs_.PathU(), 18));  // the IDE is not installed
  // Looks for the version key itself, since creating it would make a later check under that root
  // believe in an IDE.
  EXPECT_FALSE(TRegistry().KeyExists(IDERegistryKey(18)));

  // Ids without a library never register.
  Install(0);
  // Id 0 is installed but has no library name, so the folder path alone must not pass as a file.
  // Id 23 has neither key nor name.
  EXPECT_FALSE(RegisterThisExpert(libs_.PathU(), 0));
  EXPECT_FALSE(RegisterThisExpert(libs_.PathU(), 23));
  EXPECT_FALSE(IDEVersionInstalled(23));
  EXPECT_FALSE(ExpertRegistered(kExpertValueName, 23));
  UnregisterThisExpert(23);

  // A folder is no library file.
  ASSERT_TRUE(ForceDirectories(libs_.PathU() + u"/Qor_BDS14.so"));
  // Id 17 was installed at the start of this test, so the folder in place of the file is the only
  // reason left to refuse.
  EXPECT_FALSE(RegisterThisExpert(libs_.PathU(), 17));
}

TEST_F(IDEVersionsExpertTest, WithoutAMachineRootNoIDEIsInstalled) {
  Install(20);
  PutLibrary(20);
  // Replaces the fixture's folder after the IDE was installed there. A relative path is not
  // accepted as a root, so the key written by Install is out of reach.
  EnvScope unusable("QOR_MACHINE_REGISTRY_DIR", "relative/not/usable");
  EXPECT_FALSE(IDEVersionInstalled(20));
  EXPECT_FALSE(RegisterThisExpert(libs_.PathU(), 20));
  EXPECT_FALSE(TRegistry().KeyExists(IDERegistryKey(20)));
}

TEST_F(IDEVersionsExpertTest, InstallFolders) {
  TRegistry machine(TRootKey::LocalMachine);
  ASSERT_TRUE(machine.OpenKey(SettingsBaseKey(13), true));
  machine.WriteString(u"InstallDir", u"/opt/qor");
  EXPECT_EQ(ProductInstallDir(13), u"/opt/qor/");
  // Holds only while kSettingsVersion is 13, because the value was written under the key of
  // version 13.
  EXPECT_EQ(ReadInstallDir(CurrentProductKey()), u"/opt/qor/");
  EXPECT_EQ(ProductInstallDir(12), u"");
  machine.WriteInteger(u"InstallDir", 4);  // of another type: as missing
  EXPECT_EQ(ProductInstallDir(13), u"");
  // An empty value stays empty: the slash added to /opt/qor above is not added to nothing.
  machine.WriteString(u"InstallDir", u"");
  EXPECT_EQ(ProductInstallDir(13), u"");
  // Only the machine's value counts.
  TRegistry user;
  ASSERT_TRUE(user.OpenKey(SettingsBaseKey(13), true));
  user.WriteString(u"InstallDir", u"/home/x");
  EXPECT_EQ(ProductInstallDir(13), u"");
  EXPECT_EQ(ReadInstallDir(u""), u"");
}

}  // namespace
}  // namespace qor
