/*
 * Checks a registry emulation that keeps each root key in one text file, using real files, forked
 * processes and threads. The fixture points both roots at temporary folders through environment
 * variables, so a test can write through the registry classes and then look at the bytes on disk,
 * or plant bytes and watch how they are read. Objects opened on the same root share its contents,
 * which is why many tests change a key through one object and read it through another.
 * FlushRegistryCache before a read makes the answer come from the file rather than from memory.
 */
#include "platform/os/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

using test::TempDir;

using test::EnvScope;

// Copies the list in its own order, so that one EXPECT_EQ checks the count, the spelling and the
// sequence of the names together.
std::vector<String> Names(const TStrings& list) {
  std::vector<String> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list[i]);
  return names;
}

// Serves as an identity check for a file: a file replaced by a new one has another inode number,
// while one left alone keeps its number. The struct is zeroed first, so a failing stat yields 0.
ino_t InodeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_ino;
}

// Runs body in a forked child and answers its exit status (0 when body
// returned normally without throwing).
template <class F>
pid_t Spawn(F body) {
  // The child starts with a copy of the parent's memory, including open descriptors and whatever
  // the registry code has cached so far. From then on the two processes share only the files and
  // pipes, so changes made by the child reach the parent through the disk alone.
  pid_t pid = fork();
  if (pid == 0) {
    int rc = 0;
    try {
      body();
    } catch (...) {
      // Status 3 is kept for an escaped exception. The bodies use other codes for their own
      // failures, so the number in a failed assertion tells what went wrong in the child.
      rc = 3;
    }
    // _exit ends the child here without atexit handlers, static destructors or a flush of copied
    // stdio buffers. Returning instead would let the child carry on with the rest of the parent's
    // test.
    _exit(rc);
  }
  return pid;
}

// Gives the exit status from 0 to 255, or -1 when waiting fails or a signal ended the child. A
// crash can therefore never be taken for a normal exit. Each child must be waited for once, as its
// status is gone afterwards.
int Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A fresh current-user root and machine root per test.
class RegistryTest : public testing::Test {
 protected:
  // The initialisers read the paths of user_ and machine_, so both folders must already exist as
  // objects at this point. That holds because of the order in which the members are declared, not
  // the order written here.
  RegistryTest()
      : userEnv_("XDG_CONFIG_HOME", user_.Path().c_str()),
        machineEnv_("QOR_MACHINE_REGISTRY_DIR", machine_.Path().c_str()) {}

  std::string UserFile() const { return user_.Path() + "/Qor/registry/HKCU.qreg"; }
  std::string MachineFile() const { return machine_.Path() + "/HKLM.qreg"; }

  // Puts bytes in place without going through the registry code or its lock, as an outside editor
  // would. The folders are created first because a test may call this before any registry write
  // has made them.
  void WriteUserFile(const std::string& bytes) {
    std::filesystem::create_directories(user_.Path() + "/Qor/registry");
    test::WriteBytes(UserFile(), bytes);
  }

  // The folders must stay declared ahead of the environment scopes: members are built in this
  // order and destroyed in reverse, so the variables never outlive the folders they name.
  TempDir user_, machine_;
  EnvScope userEnv_, machineEnv_;
};

TEST_F(RegistryTest, RootFilesFollowTheKnownFoldersAndTheMachineVariable) {
  EXPECT_EQ(RegistryRootFile(TRootKey::CurrentUser), FromUtf8(UserFile()));
  EXPECT_EQ(RegistryRootFile(TRootKey::LocalMachine), FromUtf8(MachineFile()));
  {
    // Trailing slashes are dropped from the folder, so "dir//" gives "dir/HKLM.qreg" and both
    // spellings lead to the same file.
    EnvScope trailing("QOR_MACHINE_REGISTRY_DIR", (machine_.Path() + "//").c_str());
    EXPECT_EQ(RegistryRootFile(TRootKey::LocalMachine), FromUtf8(MachineFile()));
  }
  // Unset, empty and relative values all mean that there is no machine root, reported as an empty
  // file name. The cast gives the three list elements one type; a bare nullptr would keep the loop
  // from compiling.
  for (const char* value : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    EnvScope unset("QOR_MACHINE_REGISTRY_DIR", value);
    EXPECT_EQ(RegistryRootFile(TRootKey::LocalMachine), u"") << (value ? value : "(unset)");
  }
}

TEST_F(RegistryTest, MissingFileIsAnEmptyRootAndTheFirstWriteCreatesIt) {
  TRegistry reg;
  EXPECT_FALSE(reg.KeyExists(u"Software"));
  EXPECT_FALSE(reg.OpenKey(u"Software", false));
  EXPECT_FALSE(reg.OpenKeyReadOnly(u"Software"));
  // Neither a lookup nor a failed open may leave a file behind; only a change to the root creates
  // it.
  EXPECT_FALSE(std::filesystem::exists(UserFile()));

  ASSERT_TRUE(reg.OpenKey(u"Software\\Orvel Software\\Qor", true));
  EXPECT_EQ(reg.CurrentPath(), u"Software\\Orvel Software\\Qor");
  reg.WriteString(u"Name", u"value");
  EXPECT_TRUE(std::filesystem::exists(UserFile()));
  // A fresh object finds the middle key of the path, which shows that opening with creation makes
  // each missing parent as well and that the objects share one root.
  EXPECT_TRUE(TRegistry().KeyExists(u"Software\\Orvel Software"));
  // After the cache is dropped, reg still has its current key and finds the value again in the
  // file.
  FlushRegistryCache();
  EXPECT_EQ(reg.ReadString(u"Name"), u"value");
}

TEST_F(RegistryTest, NamesCompareIgnoringCaseAndKeepTheCaseOfCreation) {
  struct Case {
    String created, other;
  };
  const Case cases[] = {
      {u"Software", u"SOFTWARE"},
      {u"\u00C4rger", u"\u00E4RGER"},                  // Latin-1 letters
      {u"\u03A3\u038A\u03A3", u"\u03C3\u03AF\u03C2"},  // Greek, final sigma
      {u"\u212Aelvin", u"kELVIN"},                     // Kelvin sign folds with k
      {u"\u0416\u0443\u043A", u"\u0436\u0423\u041A"},  // Cyrillic
  };
  TRegistry reg;
  for (const Case& c : cases) {
    ASSERT_TRUE(reg.OpenKey(u"\\Root\\" + c.created, true));
    reg.WriteInteger(c.created, 1);
    // Key and value are looked up by the other spelling while the stored names keep the first one.
    // For "Software" and "SOFTWARE" the second write changes the number from 1 to 2, and the list
    // still holds the single name "Software".
    ASSERT_TRUE(reg.OpenKey(u"\\ROOT\\" + c.other, false)) << ToUtf8(c.other);
    EXPECT_TRUE(reg.ValueExists(c.other));
    reg.WriteInteger(c.other, 2);  // replaces the value, whose name stays
    TStringList values;
    reg.GetValueNames(values);
    EXPECT_EQ(Names(values), std::vector<String>{c.created});
    EXPECT_EQ(reg.ReadInteger(c.created), 2);
  }
  // Case is kept through the file as well.
  FlushRegistryCache();
  ASSERT_TRUE(reg.OpenKey(u"\\root", false));
  TStringList keys;
  reg.GetKeyNames(keys);
  std::vector<String> expected;
  for (const Case& c : cases) expected.push_back(c.created);
  std::vector<String> got = Names(keys);
  // The listing follows the registry's own name order, not the order of the cases. Both vectors
  // are sorted by code unit here so that only the set of names and their spelling are compared.
  std::sort(got.begin(), got.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected);
  // "ß" has no simple upper-case form, so "SS" is another name.
  ASSERT_TRUE(reg.OpenKey(u"\\Stra\u00DFe", true));
  // The temporary object has no current key, so the relative name is looked up from the root.
  EXPECT_FALSE(TRegistry().KeyExists(u"STRASSE"));
}

TEST_F(RegistryTest, TypedValuesAndTheirErrors) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"Types", true));
  reg.WriteString(u"Str", u"text");
  reg.WriteExpandString(u"Exp", u"%HOME%/x");
  reg.WriteInteger(u"Int", -7);
  // The length is passed because the data begins with a zero byte; without it the string would be
  // built as a C string and come out empty.
  reg.WriteBinaryData(u"Bin", std::string("\x00\x01\xFF", 3));

  struct Case {
    String name;
    TRegDataType type;
    int size;
  };
  // Text sizes count UTF-16 bytes with the terminator: "text" is (4 + 1) * 2 = 10 and "%HOME%/x"
  // is (8 + 1) * 2 = 18. Integers take 4 bytes and binary data its plain length. A missing value
  // makes GetDataInfo answer false, with type rdUnknown and size 0.
  for (const Case& c : {Case{u"Str", TRegDataType::rdString, 10}, Case{u"Exp", TRegDataType::rdExpandString, 18},
                        Case{u"Int", TRegDataType::rdInteger, 4}, Case{u"Bin", TRegDataType::rdBinary, 3},
                        Case{u"Missing", TRegDataType::rdUnknown, 0}}) {
    TRegDataInfo info;
    EXPECT_EQ(reg.GetDataInfo(c.name, info), c.type != TRegDataType::rdUnknown) << ToUtf8(c.name);
    EXPECT_EQ(info.dataType, c.type) << ToUtf8(c.name);
    EXPECT_EQ(info.dataSize, c.size) << ToUtf8(c.name);
    EXPECT_EQ(reg.GetDataType(c.name), c.type);
  }
  EXPECT_EQ(reg.ReadString(u"Str"), u"text");
  EXPECT_EQ(reg.ReadString(u"Exp"), u"%HOME%/x");  // never expanded
  EXPECT_EQ(reg.ReadInteger(u"int"), -7);
  EXPECT_EQ(reg.ReadBinaryData(u"Bin"), std::string("\x00\x01\xFF", 3));
  // Text and binary reads answer an empty result for a missing value, whereas integer and boolean
  // reads raise, as checked further down. A value of the wrong type raises in each of the four.
  EXPECT_EQ(reg.ReadString(u"Missing"), u"");
  EXPECT_EQ(reg.ReadBinaryData(u"Missing"), "");

  // Catches the registry's own exception type alone; another type would escape and fail the test.
  // The fixed text for the case without an exception makes a missing error show up as a plain
  // string mismatch.
  auto messageOf = [](auto&& call) -> std::string {
    try {
      call();
    } catch (const ERegistryException& e) {
      return ToUtf8(e.Message());
    }
    return "(no exception)";
  };
  EXPECT_EQ(messageOf([&] { reg.ReadString(u"Int"); }), "Invalid data type for 'Int'");
  EXPECT_EQ(messageOf([&] { reg.ReadString(u"Bin"); }), "Invalid data type for 'Bin'");
  EXPECT_EQ(messageOf([&] { reg.ReadInteger(u"Str"); }), "Invalid data type for 'Str'");
  EXPECT_EQ(messageOf([&] { reg.ReadInteger(u"Missing"); }), "Failed to get data for 'Missing'");
  EXPECT_EQ(messageOf([&] { reg.ReadBinaryData(u"Int"); }), "Invalid data type for 'Int'");
  EXPECT_EQ(messageOf([&] { reg.ReadBool(u"Missing"); }), "Failed to get data for 'Missing'");

  // A write replaces a value of another type.
  reg.WriteString(u"Int", u"now text");
  EXPECT_EQ(reg.GetDataType(u"Int"), TRegDataType::rdString);
  reg.WriteBool(u"Flag", true);
  EXPECT_TRUE(reg.ReadBool(u"Flag"));

  // Values list in creation order; the default value has the empty name.
  reg.WriteString(u"", u"default");
  TStringList values;
  reg.GetValueNames(values);
  // "Int" is still third although its type changed from integer to text, so a write replaces a
  // value in place instead of removing it and adding it at the end.
  EXPECT_EQ(Names(values), (std::vector<String>{u"Str", u"Exp", u"Int", u"Bin", u"Flag", u""}));
  FlushRegistryCache();
  EXPECT_EQ(reg.ReadString(u""), u"default");
  EXPECT_EQ(reg.ReadBinaryData(u"Bin"), std::string("\x00\x01\xFF", 3));
  // A boolean is stored as an integer, true as 1, and so can be read back through ReadInteger.
  EXPECT_EQ(reg.ReadInteger(u"Flag"), 1);
}

TEST_F(RegistryTest, AnyTextSurvivesTheFileExactly) {
  // Each text holds something the file format could trip over: its own escape, bracket, comment
  // and equals signs, outer blanks, line breaks, control characters or surrogates without a
  // partner. The text with a zero inside needs its explicit length of 10 to keep what follows the
  // zero.
  const std::vector<String> texts = {
      u"",
      u"plain",
      u"100% = %41%u0041 \\ [x] #",
      u" leading and trailing blanks ",
      String(u"nul\0inside", 10),
      u"line\r\nbreaks\nand\ttabs\x7F\x01",
      u"\U0001F600 pair, lone \xD800 high, lone \xDC00 low, \xFFFD",
      u"=starts with equals",
      u"ends with percent%",
  };
  // Key names are the texts too, but for the separator.
  auto keyNameOf = [](int i, const String& text) {
    // The number keeps the keys distinct, and the leading "K" gives even the empty text a usable
    // key name. A text with a backslash is swapped for "x", because the backslash would split the
    // name into two keys: text 2 becomes the key "K2x".
    return u"K" + IntToStr(i) + (text.find(u'\\') == String::npos ? text : String(u"x"));
  };
  TRegistry reg;
  for (size_t i = 0; i < texts.size(); ++i) {
    ASSERT_TRUE(reg.OpenKey(u"\\Text\\" + keyNameOf(int(i), texts[i]), true)) << i;
    // The text is used as value name and as data, so escaping is tested on both sides of the
    // equals sign. The empty text thereby writes the default value, and the added "e" gives the
    // second value a name of its own.
    reg.WriteString(texts[i], texts[i]);
    reg.WriteExpandString(texts[i] + u"e", texts[i]);
  }
  FlushRegistryCache();
  ASSERT_TRUE(reg.OpenKey(u"\\Text", false));
  TStringList keys;
  reg.GetKeyNames(keys);
  EXPECT_EQ(keys.Count(), int(texts.size()));
  for (size_t i = 0; i < texts.size(); ++i) {
    const String& text = texts[i];
    ASSERT_TRUE(reg.OpenKey(u"\\Text\\" + keyNameOf(int(i), text), false)) << i;
    EXPECT_EQ(reg.ReadString(text), text) << i;
    EXPECT_EQ(reg.ReadString(text + u"e"), text) << i;
    EXPECT_EQ(reg.GetDataType(text + u"e"), TRegDataType::rdExpandString) << i;
  }
  // The file is UTF-8 text, one value a line: no raw control character in it.
  const std::string bytes = test::ReadBytes(UserFile());
  // The cast matters where char is signed: bytes of multi-byte UTF-8 sequences would be negative
  // there and fail the comparison with 0x20.
  for (char c : bytes) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
}

TEST_F(RegistryTest, KeyPathsAreRelativeToTheCurrentKeyUnlessTheyStartWithABackslash) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"A", true));
  // The path is relative to the current key "A", and the backslash at its end is ignored, giving
  // "A\B".
  ASSERT_TRUE(reg.OpenKey(u"B\\", true));
  EXPECT_EQ(reg.CurrentPath(), u"A\\B");
  EXPECT_TRUE(reg.CreateKey(u"C"));
  EXPECT_TRUE(reg.KeyExists(u"\\A\\B\\C"));
  EXPECT_TRUE(reg.KeyExists(u"C"));
  EXPECT_FALSE(reg.KeyExists(u"\\C"));
  EXPECT_TRUE(reg.HasSubKeys());
  ASSERT_TRUE(reg.OpenKey(u"\\A", false));
  EXPECT_EQ(reg.CurrentPath(), u"A");
  // With no current key, relative paths start at the root again, which is what lets the next
  // lookup find "A\B" without a leading backslash.
  reg.CloseKey();
  EXPECT_FALSE(reg.HasCurrentKey());
  EXPECT_TRUE(reg.KeyExists(u"A\\\\B"));  // empty names are skipped
  // Keys are listed by name ignoring case, whatever their order of creation.
  ASSERT_TRUE(reg.OpenKey(u"\\Order", true));
  for (const char16_t* name : {u"b", u"C", u"a", u"_x"}) reg.CreateKey(name);
  TStringList keys;
  reg.GetKeyNames(keys);
  // '_' is 0x5F, below 'a' (0x61) but above 'C' (0x43). Its place at the front is what a
  // comparison of lower-case forms gives; comparing upper-case forms would put it last.
  EXPECT_EQ(Names(keys), (std::vector<String>{u"_x", u"a", u"b", u"C"}));
}

TEST_F(RegistryTest, DeleteKeyTakesItsSubkeysAndDeleteValueOneValue) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"\\Top\\Mid\\Leaf", true));
  reg.WriteString(u"v", u"1");
  ASSERT_TRUE(reg.OpenKey(u"\\Top", false));
  reg.WriteString(u"keep", u"1");
  reg.WriteString(u"drop", u"1");
  // The result tells whether a value was removed. The first call finds "drop" in spite of the
  // case, so the second has nothing left to delete.
  EXPECT_TRUE(reg.DeleteValue(u"DROP"));
  EXPECT_FALSE(reg.DeleteValue(u"drop"));
  EXPECT_TRUE(reg.ValueExists(u"keep"));

  EXPECT_TRUE(reg.DeleteKey(u"mid"));
  EXPECT_FALSE(reg.KeyExists(u"\\Top\\Mid\\Leaf"));
  EXPECT_FALSE(reg.KeyExists(u"\\Top\\Mid"));
  EXPECT_FALSE(reg.DeleteKey(u"Mid"));
  EXPECT_FALSE(reg.DeleteKey(u"\\"));  // the root stays
  EXPECT_TRUE(reg.KeyExists(u"\\Top"));
  FlushRegistryCache();
  EXPECT_FALSE(reg.KeyExists(u"\\Top\\Mid"));

  // The current key deleted under it: reads find nothing, writes fail.
  ASSERT_TRUE(reg.OpenKey(u"\\Gone", true));
  // The key is removed through another object while reg still has it as its current key.
  TRegistry().DeleteKey(u"Gone");
  EXPECT_EQ(reg.ReadString(u"x"), u"");
  EXPECT_THROW(reg.WriteString(u"x", u"y"), ERegistryException);
  // The failed write must not bring the deleted key back.
  EXPECT_FALSE(TRegistry().KeyExists(u"Gone"));
}

TEST_F(RegistryTest, CopyKeyCopiesATreeAndReplacesTheTarget) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"\\Src\\Sub\\Deep", true));
  reg.WriteInteger(u"depth", 3);
  ASSERT_TRUE(reg.OpenKey(u"\\Src", false));
  reg.WriteString(u"name", u"source");
  ASSERT_TRUE(reg.OpenKey(u"\\Dst\\Old", true));
  ASSERT_TRUE(reg.OpenKey(u"\\Dst", false));
  reg.WriteString(u"stale", u"x");
  reg.CloseKey();

  // With no current key both names are taken from the root. The target ends up equal to the source
  // instead of being merged with it, so the old subkey and the stale value have to vanish.
  EXPECT_TRUE(reg.CopyKey(u"src", u"Dst"));
  EXPECT_FALSE(reg.KeyExists(u"Dst\\Old"));
  ASSERT_TRUE(reg.OpenKey(u"\\Dst", false));
  EXPECT_FALSE(reg.ValueExists(u"stale"));
  EXPECT_EQ(reg.ReadString(u"name"), u"source");
  ASSERT_TRUE(reg.OpenKey(u"\\Dst\\Sub\\Deep", false));
  EXPECT_EQ(reg.ReadInteger(u"depth"), 3);
  // The copy is a copy: changing it leaves the source alone.
  reg.WriteInteger(u"depth", 4);
  ASSERT_TRUE(reg.OpenKey(u"\\Src\\Sub\\Deep", false));
  EXPECT_EQ(reg.ReadInteger(u"depth"), 3);

  reg.CloseKey();
  EXPECT_FALSE(reg.CopyKey(u"Nowhere", u"Dst"));
  // A missing source is noticed before the target is touched, so the earlier copy is still
  // complete.
  EXPECT_TRUE(reg.KeyExists(u"Dst\\Sub"));
  // Into its own subtree: the snapshot is taken first.
  EXPECT_TRUE(reg.CopyKey(u"Src", u"Src\\Sub\\Again"));
  EXPECT_TRUE(reg.KeyExists(u"Src\\Sub\\Again\\Sub\\Deep"));
  // "Again" receives "Sub\Deep" as it stood before the copy. If the tree were read while the copy
  // was being written, "Again" would turn up inside itself.
  EXPECT_FALSE(reg.KeyExists(u"Src\\Sub\\Again\\Sub\\Again"));
  // New target names get the case given.
  EXPECT_TRUE(reg.CopyKey(u"Src", u"New\\CopyOfSrc"));
  ASSERT_TRUE(reg.OpenKey(u"\\new", false));
  TStringList keys;
  reg.GetKeyNames(keys);
  EXPECT_EQ(Names(keys), std::vector<String>{u"CopyOfSrc"});
}

TEST_F(RegistryTest, ReadOnlyRegistriesAndKeysRefuseChanges) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"\\Settings", true));
    reg.WriteString(u"v", u"1");
  }
  const std::string before = test::ReadBytes(UserFile());

  TRegistry readOnly(TRootKey::CurrentUser, true);
  // The two ways to create a key report refusal differently: OpenKey answers false, CreateKey
  // raises. Deletions answer false, and writes of values raise.
  EXPECT_FALSE(readOnly.OpenKey(u"\\NewKey", true));
  EXPECT_THROW(readOnly.CreateKey(u"\\NewKey"), ERegistryException);
  ASSERT_TRUE(readOnly.OpenKey(u"\\Settings", true));  // exists: opens
  EXPECT_EQ(readOnly.ReadString(u"v"), u"1");
  EXPECT_THROW(readOnly.WriteString(u"v", u"2"), ERegistryException);
  EXPECT_FALSE(readOnly.DeleteValue(u"v"));
  EXPECT_FALSE(readOnly.DeleteKey(u"\\Settings"));

  TRegistry reg;
  // Here the object itself may write, but the key was opened read-only. The restriction belongs to
  // the current key, so it covers paths relative to that key and ends when an absolute path opens
  // another one.
  ASSERT_TRUE(reg.OpenKeyReadOnly(u"\\Settings"));
  try {
    reg.WriteString(u"v", u"2");
    ADD_FAILURE() << "no exception";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), u"Failed to set data for 'v'");
  }
  EXPECT_FALSE(reg.DeleteValue(u"v"));
  EXPECT_FALSE(reg.OpenKey(u"Child", true));   // relative to the read-only key
  EXPECT_TRUE(reg.OpenKey(u"\\Other", true));  // absolute: fine
  // Looks for the key line in the file itself, so a child created in spite of the false answer
  // would be noticed.
  EXPECT_EQ(test::ReadBytes(UserFile()).find("[Settings\\Child]"), std::string::npos);
  EXPECT_NE(before, "");
}

TEST_F(RegistryTest, MachineRootWithoutItsFolderIsEmptyAndReadOnly) {
  EnvScope unset("QOR_MACHINE_REGISTRY_DIR", nullptr);
  TRegistry reg(TRootKey::LocalMachine);
  EXPECT_FALSE(reg.KeyExists(u"Software"));
  EXPECT_FALSE(reg.OpenKey(u"Software", true));
  EXPECT_THROW(reg.CreateKey(u"Software"), ERegistryException);
  EXPECT_THROW(reg.WriteString(u"atRoot", u"x"), ERegistryException);
  EXPECT_FALSE(reg.DeleteKey(u"Software"));
  // A transaction on a root that cannot be written still opens and commits without an error. It
  // reports the state through Writable, while the single writes inside it go on raising.
  TRegistryTransaction transaction(TRootKey::LocalMachine);
  EXPECT_FALSE(transaction.Writable());
  EXPECT_THROW(reg.WriteInteger(u"atRoot", 1), ERegistryException);
  transaction.Commit();
  EXPECT_TRUE(std::filesystem::is_empty(machine_.Path()));
}

TEST_F(RegistryTest, MachineRootIsWritableWhereItsFolderIs) {
  TRegistry reg(TRootKey::LocalMachine);
  ASSERT_TRUE(reg.OpenKey(u"Software\\Vendor", true));
  reg.WriteString(u"InstallDir", u"/opt/vendor");
  EXPECT_TRUE(std::filesystem::exists(MachineFile()));
  EXPECT_FALSE(TRegistry().KeyExists(u"Software"));  // the roots are separate
}

TEST_F(RegistryTest, MachineRootInAReadOnlyFolderReadsButRefusesWrites) {
  {
    // The root is filled while its folder is still writable; the modes are changed only after this
    // object is gone.
    TRegistry reg(TRootKey::LocalMachine);
    ASSERT_TRUE(reg.OpenKey(u"Software", true));
    reg.WriteString(u"v", u"1");
  }
  const std::string before = test::ReadBytes(MachineFile());
  ::chmod(machine_.Path().c_str(), 0555);
  ::chmod(MachineFile().c_str(), 0444);
  // Without the superuser's override rights, as an ordinary user is.
  const int rc = test::RunWithoutOverrideRights([] {
    // Dropping the cache forces the following read to open the write-protected file. The return
    // codes 2 to 5 name the step that went wrong, and 0 means that each step behaved as expected.
    FlushRegistryCache();
    TRegistry reg(TRootKey::LocalMachine);
    if (!reg.OpenKey(u"Software", false)) return 2;
    if (reg.ReadString(u"v") != u"1") return 3;
    try {
      reg.WriteString(u"v", u"2");
      return 4;
    } catch (const ERegistryException&) {
    }
    if (reg.OpenKey(u"\\New", true)) return 5;
    return 0;
  });
  ::chmod(machine_.Path().c_str(), 0755);
  // Code 77 is the helper's answer when the rights could not be dropped. The test is then skipped,
  // since a superuser's write would succeed whatever the modes say.
  if (rc == 77) QOR_SKIP_MISSING() << "cannot drop the right to override permissions";
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(test::ReadBytes(MachineFile()), before);
}

// A damaged file raises on every operation, names the file and the line, and
// is never overwritten.
TEST_F(RegistryTest, DamagedFileIsAClearErrorAndStaysUntouched) {
  // One "a" and 512 more make 513 nested keys, one above the limit of 512.
  const std::string deep = [] {
    std::string path = "[a";
    for (int i = 0; i < 512; ++i) path += "\\a";
    return path + "]\n";
  }();
  struct Case {
    std::string bytes;
    int line;
    const char* reason;
  };
  const std::string v2 = "QorRegistry 2\n";
  const std::string end = "QorRegistry end\n";
  const Case cases[] = {
      {"", 1, "the first line is not \"QorRegistry 2\""},
      {"garbage\n[A]\n", 1, "the first line is not \"QorRegistry 2\""},
      {"QorRegistry 3\n" + end, 1, "the first line is not \"QorRegistry 2\""},
      // The end line is missing: the file was cut short.
      {v2, 1, "the file ends before its line \"QorRegistry end\" (it was cut short)"},
      {v2 + "[A]\nsz a=1\n", 3, "the file ends before its line \"QorRegistry end\" (it was cut short)"},
      {v2 + "[A]\nsz a=par", 3, "the file ends before its line \"QorRegistry end\" (it was cut short)"},
      {v2 + "[A]\nQorRegistry en", 3, "the file ends before its line \"QorRegistry end\" (it was cut short)"},
      {v2 + end + "[B]\n" + end, 3, "text after the line \"QorRegistry end\""},
      // Raw control characters, which the writer always escapes.
      {v2 + "[A]\nsz a=x\ty\n" + end, 3, "raw control character"},
      {v2 + "[A]\nsz a\x01=1\n" + end, 3, "raw control character"},
      {v2 + "[A\x7F]\n" + end, 2, "raw control character"},
      {v2 + "[A]\nsz a=x\ry\r\n" + end, 3, "raw control character"},
      {"QorRegistry 1\n[A]\nsz a=\x1B[0m\n", 3, "raw control character"},
      {v2 + "sz a=b\n" + end, 2, "value before the first key"},
      {v2 + "[A]\nfoo a=b\n" + end, 3, "unknown value type \"foo\""},
      {v2 + "[A]\nsz a\n" + end, 3, "value without '='"},
      {v2 + "[A]\nnonsense\n" + end, 3, "neither a key nor a value"},
      {v2 + "[A]\ndword a=12x\n" + end, 3, "invalid integer"},
      {v2 + "[A]\ndword a=2147483648\n" + end, 3, "invalid integer"},
      {v2 + "[A]\nbinary a=abc\n" + end, 3, "invalid hexadecimal data"},
      {v2 + "[A]\nsz a=%zz\n" + end, 3, "broken escape"},
      {v2 + "[A]\nsz a=%u12\n" + end, 3, "broken escape"},
      {v2 + "[A]\nsz a=\xC3\x28\n" + end, 3, "invalid UTF-8"},
      {v2 + "[A]\nsz a=\xED\xA0\x80\n" + end, 3, "invalid UTF-8"},  // an encoded surrogate
      {v2 + "[A]\nsz a=1\r\nsz A=2\r\n" + end, 4, "duplicate value \"A\""},
      {v2 + "[A\\\\B]\n" + end, 2, "empty key name"},
      {v2 + "[A%5CB]\n" + end, 2, "key name with '\\'"},
      {v2 + "[A\n" + end, 2, "the key line does not end with ']'"},
      {v2 + "[" + std::string(256, 'k') + "]\n" + end, 2, "key name longer than 255 characters"},
      {v2 + deep + end, 2, "keys nested deeper than 512 levels"},
      {v2 + "[A]\nsz " + std::string(16384, 'n') + "=1\n" + end, 3, "value name longer than 16383 characters"},
      {v2 + "[A]\nbinary b=" + std::string(2 * (1 << 20) + 2, '0') + "\n" + end, 3, "value larger than 1 MiB"},
      // The format of earlier versions (no end line) is read by the same rules.
      {"QorRegistry 1\n[A]\nsz a\n", 3, "value without '='"},
  };
  for (const Case& c : cases) {
    WriteUserFile(c.bytes);
    const std::string expected =
        "Registry file " + UserFile() + " is damaged at line " + std::to_string(c.line) + ": " + c.reason;
    TRegistry reg;
    // Compares the whole message, so each operation must stop at the same line for the same
    // reason. A write that failed for another cause, such as having no current key, would not
    // pass.
    auto expectDamaged = [&](const char* what, auto&& call) {
      try {
        call();
        ADD_FAILURE() << what << ": no exception for " << c.reason;
      } catch (const ERegistryException& e) {
        EXPECT_EQ(ToUtf8(e.Message()), expected) << what;
      }
    };
    expectDamaged("KeyExists", [&] { reg.KeyExists(u"A"); });
    expectDamaged("OpenKey", [&] { static_cast<void>(reg.OpenKey(u"New", true)); });
    expectDamaged("ReadString", [&] { reg.ReadString(u"a"); });
    expectDamaged("WriteString", [&] { reg.WriteString(u"a", u"b"); });
    expectDamaged("DeleteKey", [&] { reg.DeleteKey(u"A"); });
    expectDamaged("Transaction", [&] { TRegistryTransaction transaction(TRootKey::CurrentUser); });
    // Runs after the attempts to write, delete and start a transaction, so it shows that none of
    // them replaced the damaged file with a fresh one.
    EXPECT_EQ(test::ReadBytes(UserFile()), c.bytes) << c.reason;
  }
  // Nothing but the file and its lock file is left in the folder.
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(user_.Path() + "/Qor/registry")) {
    entries.push_back(entry.path().filename().string());
  }
  std::sort(entries.begin(), entries.end());
  // The lock file is there because changing operations take the lock before they read the file. A
  // third name would be a temporary file left by a refused write.
  EXPECT_EQ(entries, (std::vector<std::string>{"HKCU.qreg", "HKCU.qreg.lock"}));

  // Once repaired, the root works again.
  WriteUserFile("QorRegistry 2\n# repaired by hand\n\n[A]\nsz a=fixed\nQorRegistry end\n\n");
  // The repaired text has a comment line and blank lines, one of them after the end line, and all
  // are accepted. The cache is not flushed here: the new contents of the file are noticed without
  // it.
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"A", false));
  EXPECT_EQ(reg.ReadString(u"a"), u"fixed");
}

// A file cut short anywhere is damaged: nothing of it is read, and no write
// replaces it.
TEST_F(RegistryTest, ATruncatedFileIsRefusedWhereverItIsCut) {
  {
    // The file gets each stored value type, escaped and non-ASCII text and a key without values,
    // so that the cuts fall inside every one of these forms.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"Software\\Qor\\History", true));
    reg.WriteString(u"Count", u"2");
    reg.WriteString(u"H0", u"first line, with 100% = %41");
    reg.WriteExpandString(u"Path", u"$HOME/src \u4e2d ");
    reg.WriteInteger(u"Width", -40);
    reg.WriteBinaryData(u"Blob", std::string("\x00\x01\xFF", 3));
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Qor\\Empty", true));
  }
  const std::string whole = test::ReadBytes(UserFile());
  ASSERT_EQ(whole.substr(0, 14), "QorRegistry 2\n");
  ASSERT_EQ(whole.substr(whole.size() - 16), "QorRegistry end\n");
  // Every cut but the one of the last line break leaves a damaged file.
  for (size_t cut = 0; cut + 1 < whole.size(); ++cut) {
    // The cuts run from 0 bytes up to two less than the full size. For a file of 200 bytes that is
    // 0 to 198, the last one ending in "QorRegistry en". Cut 199 loses nothing but the final line
    // break and is tried after the loop.
    const std::string part = whole.substr(0, cut);
    WriteUserFile(part);
    TRegistry reg;
    try {
      reg.KeyExists(u"Software");
      ADD_FAILURE() << "a file cut after " << cut << " bytes was read";
    } catch (const ERegistryException& e) {
      EXPECT_NE(ToUtf8(e.Message()).find(" is damaged at line "), std::string::npos) << cut;
    }
    // Creating a key has to read the root first, so it fails the same way and cannot replace the
    // remains with a small valid file.
    EXPECT_THROW(reg.CreateKey(u"\\New"), ERegistryException) << cut;
    EXPECT_EQ(test::ReadBytes(UserFile()), part) << cut;
  }
  // The end line is complete even without its line break, so this file counts as whole.
  WriteUserFile(whole.substr(0, whole.size() - 1));
  FlushRegistryCache();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"Software\\Qor\\History", false));
  EXPECT_EQ(reg.ReadInteger(u"Width"), -40);
}

// Files of earlier versions ("QorRegistry 1", no end line) are read as they
// are, and the first write stores them in the current format.
TEST_F(RegistryTest, AFileOfTheEarlierFormatIsReadAndUpgradedByTheFirstWrite) {
  // "%25" stands for a percent sign and "%41" for "A", so the name reads "100% = A". "Software"
  // has no line of its own here; it exists because keys below it are listed.
  const std::string old =
      "QorRegistry 1\n[Software\\Qor]\nsz Name=100%25 = %41\ndword Width=-40\n"
      "[Software\\Qor\\Empty]\n[Software\\Other]\nbinary Blob=0001ff\n";
  WriteUserFile(old);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"Software\\Qor", false));
  EXPECT_EQ(reg.ReadString(u"Name"), u"100% = A");
  EXPECT_EQ(reg.ReadInteger(u"Width"), -40);
  EXPECT_TRUE(reg.KeyExists(u"Empty"));
  EXPECT_EQ(test::ReadBytes(UserFile()), old);  // reading changes nothing
  reg.WriteInteger(u"Width", 41);
  // The rewrite puts the whole root into one standard form: parents get their own line, keys are
  // sorted by name, and only what needs an escape keeps one. "%41" therefore becomes a plain "A"
  // while "%25" stays.
  EXPECT_EQ(test::ReadBytes(UserFile()),
            "QorRegistry 2\n[Software]\n[Software\\Other]\nbinary Blob=0001ff\n[Software\\Qor]\n"
            "sz Name=100%25 = A\ndword Width=41\n[Software\\Qor\\Empty]\nQorRegistry end\n");
  FlushRegistryCache();
  ASSERT_TRUE(reg.OpenKey(u"\\Software\\Other", false));
  EXPECT_EQ(reg.ReadBinaryData(u"Blob"), std::string("\x00\x01\xFF", 3));
}

TEST_F(RegistryTest, UnreadableRootIsAnErrorNamingTheFile) {
  std::filesystem::create_directories(UserFile());  // a folder where the file should be
  try {
    TRegistry().KeyExists(u"A");
    ADD_FAILURE() << "no exception";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(ToUtf8(e.Message()), "Registry file " + UserFile() + " cannot be read: Not a regular file");
  }
}

TEST_F(RegistryTest, BoundsRefuseOversizedNamesValuesAndNesting) {
  TRegistry reg;
  // The limit is 255 characters for one key name, so 256 is refused and 255 works. As with other
  // refusals, OpenKey answers false where CreateKey raises.
  EXPECT_FALSE(reg.OpenKey(String(256, u'k'), true));
  EXPECT_TRUE(reg.OpenKey(String(255, u'k'), true));
  String deep;
  for (int i = 0; i < 513; ++i) deep += u"\\d";
  EXPECT_FALSE(reg.OpenKey(deep, true));
  EXPECT_THROW(reg.CreateKey(deep), ERegistryException);
  // Each level takes two characters, the backslash and "d", so the first 1024 characters are
  // exactly 512 levels.
  EXPECT_TRUE(reg.OpenKey(deep.substr(0, 512 * 2), true));

  ASSERT_TRUE(reg.OpenKey(u"\\Values", true));
  EXPECT_THROW(reg.WriteString(String(16384, u'n'), u"x"), ERegistryException);
  reg.WriteString(String(16383, u'n'), u"x");
  EXPECT_THROW(reg.WriteBinaryData(u"big", std::string((1 << 20) + 1, 'b')), ERegistryException);
  reg.WriteBinaryData(u"big", std::string(1 << 20, 'b'));
  EXPECT_THROW(reg.WriteString(u"bigText", String(1 << 19, u't')), ERegistryException);  // 1 MiB + 2 bytes
  // 2^19 - 1 characters and the terminator take 2^19 * 2 bytes, exactly 1 MiB, the largest text
  // that fits.
  reg.WriteString(u"bigText", String((1 << 19) - 1, u't'));
  // Deepest key plus a copy below it would exceed the nesting bound.
  reg.CloseKey();
  // The tree under "d" is 512 levels deep counting "d" itself. Moved one level down to "d\d", its
  // deepest key would be at level 513.
  EXPECT_THROW(reg.CopyKey(u"d", u"d\\d"), ERegistryException);
  // What was written within the bounds reads back from the file.
  FlushRegistryCache();
  ASSERT_TRUE(reg.OpenKey(u"\\Values", false));
  EXPECT_EQ(reg.ReadBinaryData(u"big").size(), 1u << 20);
  EXPECT_TRUE(reg.KeyExists(deep.substr(0, 512 * 2)));
}

TEST_F(RegistryTest, WritingTheValueAKeyHoldsChangesNoFile) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"Same", true));
  reg.WriteString(u"v", u"1");
  // A real write puts a new file in place of the old one. The old file still exists while the new
  // one is made, so their inode numbers differ after one replacement. After two, the first number
  // could come back, which is why the check follows a single write.
  const ino_t inode = InodeOf(UserFile());
  // A value name that differs only in case is the same value, so with equal data nothing has
  // changed and nothing is written.
  reg.WriteString(u"V", u"1");
  ASSERT_TRUE(reg.OpenKey(u"\\Same", true));
  EXPECT_EQ(InodeOf(UserFile()), inode);
  reg.WriteString(u"v", u"2");
  EXPECT_NE(InodeOf(UserFile()), inode);
}

TEST_F(RegistryTest, AnotherProcessesWriteIsSeenAtOnce) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"Shared", true));
  reg.WriteString(u"n", u"00");
  for (int i = 1; i <= 40; ++i) {
    // Same size every time, written within the same timestamp tick.
    const String value = Format(u"%.2d", {i});
    // With the size equal and the time possibly equal too, a cache that compared only those two
    // would go on answering the previous number. The parent must still read the new one, without a
    // flush.
    pid_t child = Spawn([&] {
      TRegistry other;
      if (!other.OpenKey(u"Shared", false)) _exit(2);
      other.WriteString(u"n", value);
    });
    ASSERT_EQ(Wait(child), 0);
    ASSERT_EQ(reg.ReadString(u"n"), value) << i;
  }
  // A new key made elsewhere appears, one deleted elsewhere disappears.
  pid_t child = Spawn([] {
    TRegistry other;
    other.CreateKey(u"Fresh");
    other.DeleteKey(u"Shared");
  });
  ASSERT_EQ(Wait(child), 0);
  EXPECT_TRUE(TRegistry().KeyExists(u"Fresh"));
  // reg still has "Shared" as its current key, but the key is gone from the file, so the lookup
  // answers false instead of finding the old value.
  EXPECT_FALSE(reg.ValueExists(u"n"));
}

// Several processes write the same root at once; no value is lost and the
// file stays well formed.
TEST_F(RegistryTest, ProcessesWritingAtOnceLoseNothing) {
  constexpr int kChildren = 6;
  constexpr int kValues = 40;
  int gate[2];
  // The pipe acts as a starting gate. Each child blocks in read until every write end is closed,
  // and then gets end of file, which is 0 and not an error.
  ASSERT_EQ(pipe(gate), 0);
  std::vector<pid_t> children;
  for (int c = 0; c < kChildren; ++c) {
    children.push_back(Spawn([&, c] {
      // The child must close its own copy of the write end; otherwise the pipe would never reach
      // end of file and the child would wait for itself.
      close(gate[1]);
      char byte;
      if (read(gate[0], &byte, 1) < 0) _exit(4);  // all start together
      TRegistry reg;
      for (int i = 0; i < kValues; ++i) {
        if (!reg.OpenKey(u"\\Race", true)) _exit(2);
        // Name and number both carry the child and the step: child 2 at step 7 writes "c2_7" =
        // 2007. A lost or mixed-up write can thus be traced to its writer.
        reg.WriteInteger(Format(u"c%d_%d", {c, i}), c * 1000 + i);
        if (i % 10 == 0) reg.CreateKey(Format(u"\\Race\\Sub%d_%d", {c, i}));
      }
    }));
  }
  close(gate[0]);
  close(gate[1]);  // opens the gate
  for (pid_t pid : children) EXPECT_EQ(Wait(pid), 0);

  FlushRegistryCache();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"\\Race", false));
  TStringList values, keys;
  reg.GetValueNames(values);
  reg.GetKeyNames(keys);
  EXPECT_EQ(values.Count(), kChildren * kValues);
  // A subkey is made at steps 0, 10, 20 and 30, so four for each child and 6 * 40 / 10 = 24 in
  // all.
  EXPECT_EQ(keys.Count(), kChildren * kValues / 10);
  for (int c = 0; c < kChildren; ++c) {
    for (int i = 0; i < kValues; ++i) {
      ASSERT_EQ(reg.ReadInteger(Format(u"c%d_%d", {c, i})), c * 1000 + i);
    }
  }
}

// A writer waits for the lock another process holds.
TEST_F(RegistryTest, WritesWaitForTheFileLock) {
  TRegistry reg;
  // Creating this key also makes the lock file, which the test opens further down without asking
  // for it to be created.
  ASSERT_TRUE(reg.OpenKey(u"Locked", true));
  // The child is started before the lock is taken: a forked child would
  // share (and so keep holding) the lock.
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  pid_t child = Spawn([&] {
    close(gate[1]);
    char byte;
    if (read(gate[0], &byte, 1) < 0) _exit(4);
    TRegistry other;
    if (!other.OpenKey(u"Locked", false)) _exit(2);
    other.WriteString(u"v", u"written");
  });
  close(gate[0]);
  // The lock is taken on the separate ".lock" file. The root file itself is replaced by each
  // write, so a lock on it would stay with the old file.
  int fd = ::open((UserFile() + ".lock").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  close(gate[1]);  // the child goes on to write
  // Gives the child time to reach the lock. On a slow machine the child may not get that far,
  // which weakens the check but cannot make it fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(test::ReadBytes(UserFile()).find("written"), std::string::npos);
  ::close(fd);  // releases the lock
  ASSERT_EQ(Wait(child), 0);
  EXPECT_EQ(reg.ReadString(u"v"), u"written");
}

// Sorted because a directory is read in no particular order. Subfolders are listed too, which the
// test below relies on.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    entries.push_back(entry.path().filename().string());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// A writer killed while it writes leaves its temporary file behind; the next
// write, under the lock, removes every such leftover of that root file and
// nothing else.
TEST_F(RegistryTest, StaleTemporariesOfAKilledWriterAreRemoved) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"Big", true));
  reg.WriteString(u"small", u"1");
  const std::string folder = user_.Path() + "/Qor/registry";
  std::string leftover;
  for (int round = 0; round < 2; ++round) {
    // A file-size limit stops the child in the middle of its temporary file,
    // and its handler ends the process there, as a kill would.
    pid_t child = Spawn([] {
      // The limit of 64 KiB is well below the 400 KiB value, so the write fails partway and raises
      // SIGXFSZ. Exit status 9 then proves that the child ended in the handler and not after a
      // finished write.
      struct rlimit limit {};
      limit.rlim_cur = limit.rlim_max = 64 * 1024;
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::signal(SIGXFSZ, [](int) { ::_exit(9); });
      TRegistry other;
      if (!other.OpenKey(u"Big", false)) _exit(2);
      other.WriteBinaryData(u"large", std::string(400 * 1024, 'x'));
    });
    ASSERT_EQ(Wait(child), 9);
    // One temporary is left; the second writer removed the first one's.
    const std::vector<std::string> entries = FolderEntries(folder);
    // The three are the temporary, the root file and its lock file. The temporary comes first
    // because '.' sorts before 'H'. In the second round there would be four if the second writer
    // had not cleaned up before it was stopped.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].rfind(".HKCU.qreg.tmp", 0), 0u) << entries[0];
    EXPECT_NE(entries[0], leftover);
    // Exactly the limit: the file was cut off while being filled, before it could take the place
    // of the root file.
    EXPECT_EQ(std::filesystem::file_size(folder + "/" + entries[0]), 64u * 1024);
    leftover = entries[0];
  }
  // Look-alikes that are not temporaries of this file stay.
  const std::vector<std::string> others = {".HKCU.qreg.tmp",
                                           ".HKCU.qreg.tmp0123",
                                           ".HKCU.qreg.tmp0123456789abcdefX",
                                           ".HKLM.qreg.tmp0123456789abcdef",
                                           "HKCU.qreg.tmp0123456789abcdef",
                                           "notes.txt"};
  // The names differ from a real temporary in one respect each: no suffix, a suffix too short or
  // too long, another root file, or no leading dot. A cleanup that matched on the prefix alone
  // would delete some of them.
  for (const std::string& name : others) test::WriteBytes(folder + "/" + name, "keep");
  // This name fits the pattern of a temporary, but it belongs to a folder, so it has to stay as
  // well.
  std::filesystem::create_directory(folder + "/.HKCU.qreg.tmp00000000000000ff");

  EXPECT_EQ(reg.ReadString(u"small"), u"1");  // reading removes nothing
  EXPECT_EQ(FolderEntries(folder).size(), 3u + others.size() + 1);
  reg.WriteString(u"small", u"2");
  // The list leaves out the second child's temporary, the one entry that the write just made
  // should have removed.
  std::vector<std::string> expected = others;
  expected.push_back(".HKCU.qreg.tmp00000000000000ff");
  expected.push_back("HKCU.qreg");
  expected.push_back("HKCU.qreg.lock");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderEntries(folder), expected);
  FlushRegistryCache();
  EXPECT_EQ(reg.ReadString(u"small"), u"2");
  // The value of the killed writers never reached the root file, so the root is as it was before
  // them, apart from the new "small".
  EXPECT_FALSE(reg.ValueExists(u"large"));
}

TEST_F(RegistryTest, TransactionWritesOnceOnCommitAndDropsChangesOtherwise) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"Tx", true));
  reg.WriteString(u"base", u"1");
  const std::string before = test::ReadBytes(UserFile());
  {
    TRegistryTransaction transaction(TRootKey::CurrentUser);
    EXPECT_TRUE(transaction.Writable());
    // The writes go through an object made before the transaction: the transaction belongs to the
    // root, not to one TRegistry, so it takes in changes made by other objects.
    for (int i = 0; i < 50; ++i) reg.WriteInteger(Format(u"v%d", {i}), i);
    reg.CreateKey(u"Child");
    EXPECT_EQ(reg.ReadInteger(u"v7"), 7);  // visible inside
    EXPECT_EQ(test::ReadBytes(UserFile()), before);
    {
      TRegistryTransaction nested(TRootKey::CurrentUser);  // joins
      reg.WriteInteger(u"nested", 1);
      // Committing the inner transaction writes nothing yet; its changes wait for the commit of
      // the outer one.
      nested.Commit();
    }
    EXPECT_EQ(test::ReadBytes(UserFile()), before);
    transaction.Commit();
  }
  FlushRegistryCache();
  EXPECT_EQ(reg.ReadInteger(u"v49"), 49);
  EXPECT_EQ(reg.ReadInteger(u"nested"), 1);
  EXPECT_TRUE(reg.KeyExists(u"Child"));

  const std::string committed = test::ReadBytes(UserFile());
  {
    // Leaving the block without Commit has to undo the changes in memory too, not just keep them
    // from the file. Otherwise the reads below, made without a flush, would still see "changed"
    // and miss the child key.
    TRegistryTransaction transaction(TRootKey::CurrentUser);
    reg.WriteString(u"base", u"changed");
    reg.DeleteKey(u"Child");
  }  // not committed
  EXPECT_EQ(test::ReadBytes(UserFile()), committed);
  EXPECT_EQ(reg.ReadString(u"base"), u"1");
  EXPECT_TRUE(reg.KeyExists(u"Child"));
}

TEST_F(RegistryTest, ThreadsShareRootsSafely) {
  constexpr int kThreads = 4;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    // Each thread has registry objects of its own; what they share is the root behind them.
    // Exceptions are counted inside the thread, because one that left it would end the whole
    // program.
    threads.emplace_back([t, &failures] {
      try {
        TRegistry reg;
        for (int i = 0; i < 25; ++i) {
          if (!reg.OpenKey(Format(u"\\Threads\\T%d", {t}), true)) ++failures;
          reg.WriteInteger(Format(u"v%d", {i}), i);
          if (reg.ReadInteger(Format(u"v%d", {i})) != i) ++failures;
          // A second, short-lived object reads the parent key that all threads use, so lookups run
          // against the writes of the others.
          TRegistry other;
          other.KeyExists(u"\\Threads");
        }
      } catch (...) {
        ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  FlushRegistryCache();
  TRegistry reg;
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_TRUE(reg.OpenKey(Format(u"\\Threads\\T%d", {t}), false));
    TStringList values;
    reg.GetValueNames(values);
    // Read back from the file, each thread's key must hold all 25 values. A smaller count would
    // mean that one thread's write was based on an outdated copy of the root and dropped
    // another's.
    EXPECT_EQ(values.Count(), 25);
  }
}

}  // namespace
}  // namespace qor
