/*
 * Checks how an IDE's library paths are found in the registry and turned into folder lists. The
 * version and platform choose a key, the raw list is read from it, a resolver supplies the values
 * of the $(...) macros, and a builder expands, splits, makes absolute and removes repeats. Each
 * test runs on empty user and machine registry roots in temporary folders. Version 22 is set as
 * the running IDE, which matters because the environment's root variable applies to that version
 * only.
 */
#include "codemodel/cache/IDELibraryPaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/core/QoExceptions.h"
#include "foundation/stores/IDEVersions.h"
#include "platform/os/Registry.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

using test::EnvScope;

// Fresh current-user and machine roots; the running IDE is version 22.
class IDELibraryPathsTest : public testing::Test {
 protected:
  IDELibraryPathsTest()
      : userEnv_("XDG_CONFIG_HOME", user_.Path()), machineEnv_("QOR_MACHINE_REGISTRY_DIR", machine_.Path()) {
    // The environment already points to the new folders here, so the next registry access reads
    // them instead of values cached from an earlier test.
    FlushRegistryCache();
    previous_ = CurrentIDEVersion();
    SetCurrentIDEVersion(22);
  }
  // The current version is global, so the value found at the start is put back for other tests.
  ~IDELibraryPathsTest() override { SetCurrentIDEVersion(previous_); }

  static void PutUser(const String& key, const String& name, const String& value) {
    TRegistry reg(TRootKey::CurrentUser);
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString(name, value);
  }
  static void PutMachine(const String& key, const String& name, const String& value) {
    TRegistry reg(TRootKey::LocalMachine);
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString(name, value);
  }
  static std::vector<String> Folders(const TDelphiIDEPathBuilder& builder) {
    std::vector<String> folders;
    for (int i = 0; i < builder.Directories().Count(); ++i) folders.push_back(builder.Directories().Get(i));
    return folders;
  }

  // The folders must be declared before the environment scopes, whose initialisers take their
  // paths.
  test::TempDir user_, machine_;
  EnvScope userEnv_, machineEnv_;
  int previous_ = 22;
};

TEST_F(IDELibraryPathsTest, LibraryKeysByVersionAndPlatform) {
  // From version 12 on the key ends in a platform; version 11 and below have one key for all, so
  // "Win64" is ignored there. An empty platform means Win32, "android" in any case becomes
  // Android32, and a leading backslash is dropped.
  struct Row {
    int version;
    const Char* platform;
    const Char* key;
  } rows[] = {
      {22, u"", u"Software\\Embarcadero\\BDS\\19.0\\Library\\Win32"},
      {22, u"Win64", u"Software\\Embarcadero\\BDS\\19.0\\Library\\Win64"},
      {22, u"android", u"Software\\Embarcadero\\BDS\\19.0\\Library\\Android32"},
      {22, u"\\OSX32", u"Software\\Embarcadero\\BDS\\19.0\\Library\\OSX32"},
      {12, u"Android", u"Software\\Embarcadero\\BDS\\8.0\\Library\\Android32"},
      {11, u"Win64", u"Software\\CodeGear\\BDS\\7.0\\Library"},
      {4, u"", u"Software\\Borland\\Delphi\\7.0\\Library"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(IDELibraryKey(r.version, r.platform), r.key) << r.version << " " << ToUtf8(r.platform);
}

TEST_F(IDELibraryPathsTest, ReadsBothKindsWithTheWin32Fallback) {
  PutUser(u"Software\\Embarcadero\\BDS\\19.0\\Library\\Win64", u"Search Path", u"$(BDS)\\lib\\win64");
  PutUser(u"Software\\Embarcadero\\BDS\\19.0\\Library\\Win32", u"Search Path", u"$(BDS)\\lib\\win32");
  PutUser(u"Software\\Embarcadero\\BDS\\19.0\\Library\\Win32", u"Browsing Path", u"$(BDS)\\source");
  PutUser(u"Software\\Embarcadero\\BDS\\8.0\\Library\\Win32", u"Search Path", u"xe-win32");
  PutUser(u"Software\\Borland\\Delphi\\7.0\\Library", u"Search Path", u"$(DELPHI)\\Lib");

  EXPECT_EQ(GetIDELibraryPath(22, ilpSearchPath, u"Win64"), u"$(BDS)\\lib\\win64");
  EXPECT_EQ(GetIDELibraryPath(22, ilpSearchPath, u""), u"$(BDS)\\lib\\win32");
  EXPECT_EQ(GetIDELibraryPath(22, ilpBrowsingPath, u"Win32"), u"$(BDS)\\source");
  // 2 is neither of the two kinds: the result is empty although the key exists and no exception is
  // raised.
  EXPECT_EQ(GetIDELibraryPath(22, 2, u"Win32"), u"");
  // No Android32 key under version 12: the Win32 one answers.
  EXPECT_EQ(GetIDELibraryPath(12, ilpSearchPath, u"Android"), u"xe-win32");
  // Version 4 has no platform keys, so asking for Win64 reads the common one.
  EXPECT_EQ(GetIDELibraryPath(4, ilpSearchPath, u"Win64"), u"$(DELPHI)\\Lib");
}

TEST_F(IDELibraryPathsTest, MissingKeysRaiseWithTheLastKeyTried) {
  // Version 20 is asked for Win64 but the message names Win32, because the fallback key was the
  // last one tried. Version 9 has a single key and so no fallback.
  struct Row {
    int version;
    const Char* message;
  } rows[] = {
      {20, u"No library information found in registry:Software\\Embarcadero\\BDS\\17.0\\Library\\Win32"},
      {9, u"No library information found in registry:Software\\Borland\\BDS\\5.0\\Library"},
  };
  for (const Row& r : rows) {
    try {
      GetIDELibraryPath(r.version, ilpSearchPath, u"Win64");
      // Reached only if the call returns normally, which would otherwise pass unnoticed.
      ADD_FAILURE() << "no exception for " << r.version;
    } catch (const EQoToolsException& e) {
      EXPECT_EQ(e.Message(), r.message);
    }
  }
}

TEST_F(IDELibraryPathsTest, RootVariableFromTheEnvironmentOnlyForTheRunningIDE) {
  EnvScope bds("BDS", "/opt/running");
  EnvScope delphi("DELPHI", nullptr);
  EnvScope other("QOR_TEST_LIBVAR", "/opt/var");
  // Stored without a trailing separator, yet expected as "/opt/berlin/": the resolver adds one,
  // and it does not double the one already in "/opt/d7/".
  PutMachine(IDERegistryKey(21), u"RootDir", u"/opt/berlin");
  PutMachine(IDERegistryKey(4), u"RootDir", u"/opt/d7/");

  struct Row {
    int version;
    const Char* name;
    bool known;
    const Char* value;
  } rows[] = {
      {22, u"BDS", true, u"/opt/running"},
      {22, u"bds", true, u"/opt/running"},
      {21, u"BDS", true, u"/opt/berlin/"},  // another version: its RootDir, not the environment
      {20, u"BDS", true, u""},              // nothing recorded: known, but empty
      {4, u"DELPHI", true, u"/opt/d7/"},
      {4, u"BDS", true, u"/opt/running"},  // below 5 BDS is an ordinary variable
      {22, u"Platform", true, u"Win64"},
      {22, u"QOR_TEST_LIBVAR", true, u"/opt/var"},
      {22, u"QOR_TEST_NO_SUCH_VAR", false, u""},
  };
  for (const Row& r : rows) {
    TRegPathVariableResolver resolver(r.version, u"Win64");
    // A starting text that no row expects, so a known variable with an empty value must really
    // have been assigned.
    String value = u"unchanged";
    EXPECT_EQ(resolver.ResolveVariable(r.name, value), r.known) << r.version << " " << ToUtf8(r.name);
    if (r.known) {
      EXPECT_EQ(value, r.value) << r.version << " " << ToUtf8(r.name);
    }
  }
  // Without a platform the resolver falls back to Win32, which also decides what $(Platform)
  // gives.
  EXPECT_EQ(TRegPathVariableResolver(22, u"").Platform(), u"Win32");
}

TEST_F(IDELibraryPathsTest, MacroExpansion) {
  EnvScope bds("BDS", "/opt/bds");
  TDelphiIDEPathBuilder builder(std::make_shared<TRegPathVariableResolver>(22, u"Win32"));
  // Unknown, empty and unclosed macros are copied as they stand. In "$(BDS)$(BDS" the first is
  // replaced and the unclosed rest is kept. Backslashes are left alone at this stage.
  struct Row {
    const Char* in;
    const Char* out;
  } rows[] = {
      {u"$(BDS)\\lib", u"/opt/bds\\lib"},
      {u"$(BDS)\\lib\\$(Platform)", u"/opt/bds\\lib\\Win32"},
      {u"$(QOR_TEST_UNKNOWN)\\x", u"$(QOR_TEST_UNKNOWN)\\x"},
      {u"a$(BDS", u"a$(BDS"},
      {u"$(BDS)$(BDS", u"/opt/bds$(BDS"},
      {u"$()x", u"$()x"},
      {u"no macros", u"no macros"},
  };
  for (const Row& r : rows) EXPECT_EQ(builder.ExpandMacros(r.in), r.out) << ToUtf8(r.in);
}

TEST_F(IDELibraryPathsTest, ValuesAreNotScannedAgain) {
  // The value contains its own macro, so scanning the result again would never come to an end.
  EnvScope loop("QOR_TEST_LOOP", "$(QOR_TEST_LOOP)!");
  TDelphiIDEPathBuilder builder(std::make_shared<TRegPathVariableResolver>(22, u"Win32"));
  EXPECT_EQ(builder.ExpandMacros(u"$(QOR_TEST_LOOP)"), u"$(QOR_TEST_LOOP)!");
}

TEST_F(IDELibraryPathsTest, PathListsBecomeUniqueAbsoluteFolders) {
  EnvScope bds("BDS", "/opt/bds");
  // The first row shows the whole path: both pieces become "/opt/bds/lib/", the empty one between
  // them is dropped, and one folder remains. When entries differ only in case the first spelling
  // wins, as "Lib" does over "lib" and "LIB".
  struct Row {
    const char* name;
    const Char* list;
    const Char* base;
    std::vector<String> folders;
  } rows[] = {
      {"trailing backslash and empty piece", u"$(BDS)\\lib;;$(BDS)\\lib\\", u"/base/", {u"/opt/bds/lib/"}},
      {"unknown variable kept, made absolute", u"$(QOR_TEST_UNKNOWN)\\x", u"/base/", {u"/base/$(QOR_TEST_UNKNOWN)/x/"}},
      {"root-relative against a drive", u"\\src", u"D:\\proj\\", {u"/src/"}},
      {"a drive names the one root", u"C:\\lib\\;c:lib", u"/base/", {u"/lib/"}},
      {"server share", u"\\\\server\\share\\units", u"/base/", {u"/server/share/units/"}},
      {"dots resolved, case ignored", u"sub\\..\\Lib; lib ;./LIB", u"/base/", {u"/base/Lib/"}},
      {"unclosed macro copied", u"$(BDS", u"/base/", {u"/base/$(BDS/"}},
      {"platform", u"$(BDS)\\lib\\$(Platform)\\release", u"", {u"/opt/bds/lib/Win32/release/"}},
  };
  for (const Row& r : rows) {
    // A new builder for each row, since the folders of earlier calls would otherwise count as
    // repeats. The empty platform gives the Win32 expected in the last row.
    TDelphiIDEPathBuilder builder(std::make_shared<TRegPathVariableResolver>(22, u""));
    builder.AddPaths(r.list, r.base);
    EXPECT_EQ(Folders(builder), r.folders) << r.name;
    EXPECT_EQ(builder.BaseDir(), r.base) << r.name;
  }
}

TEST_F(IDELibraryPathsTest, RelativeEntriesWithoutBaseFollowTheWorkingFolder) {
  // A builder without a resolver still works for lists that have no macros.
  TDelphiIDEPathBuilder builder(nullptr);
  builder.AddPaths(u"units", u"");
  ASSERT_EQ(builder.Directories().Count(), 1);
  EXPECT_EQ(builder.Directories().Get(0), IncludeTrailingPathDelimiter(GetCurrentDir()) + u"units/");
}

TEST_F(IDELibraryPathsTest, RegistryPathThroughTheBuilder) {
  PutUser(u"Software\\Embarcadero\\BDS\\18.0\\Library\\Win32", u"Search Path",
          u"$(BDS)\\lib\\$(Platform);$(BDS)\\Imports; $(BDS)\\lib\\Win32\\");
  PutMachine(IDERegistryKey(21), u"RootDir", u"/opt/berlin");
  EnvScope bds("BDS", "/opt/running");
  TDelphiIDEPathBuilder builder(std::make_shared<TRegPathVariableResolver>(21, u"Win32"));
  // Version 21 is not the running IDE, so $(BDS) is its recorded "/opt/berlin" and not
  // "/opt/running". Of the three entries the last, once trimmed and expanded, equals the first,
  // which leaves two folders.
  builder.AddPaths(GetIDELibraryPath(21, ilpSearchPath, u"Win32"), u"");
  EXPECT_EQ(Folders(builder), (std::vector<String>{u"/opt/berlin/lib/Win32/", u"/opt/berlin/Imports/"}));
}

}  // namespace
}  // namespace qor
