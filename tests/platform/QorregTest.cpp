// qorreg, run as a program against private registry roots.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/Registry.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

using test::TempDir;

using test::EnvScope;

using RunResult = test::ProgramResult;

// Runs qorreg with an argument vector (no shell), feeding input and
// capturing standard output and standard error.
RunResult Qorreg(const std::vector<std::string>& args, const std::string& input = "") {
  // The program path takes the place of argv[0], and each argument stays one element, so blanks
  // and special characters reach the tool unchanged.
  std::vector<std::string> argv = {QORREG_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return test::RunProgramCaptured(argv, input);
}

// Puts the little-endian byte-order mark before the converted text: "a" becomes FF FE 61 00.
std::string Utf16File(const std::string& text) { return "\xFF\xFE" + ToUtf16LE(FromUtf8(text)); }

const char kDone[] = "The operation completed successfully.\n";
const char kNotFound[] = "ERROR: The system was unable to find the specified registry key or value.\n";

// Gives each test its own empty user and machine roots. The environment variables are set in the
// test process, so the tool it starts and the TRegistry objects used directly in the tests work on
// the same files.
class QorregTest : public testing::Test {
 protected:
  QorregTest()
      : userEnv_("XDG_CONFIG_HOME", user_.Path().c_str()),
        machineEnv_("QOR_MACHINE_REGISTRY_DIR", machine_.Path().c_str()) {}

  std::string UserFile() const { return user_.Path() + "/Qor/registry/HKCU.qreg"; }

  // Runs and expects success.
  std::string Ok(const std::vector<std::string>& args, const std::string& input = "") {
    // The argument list must not be empty here, because args[0] labels the failure messages.
    RunResult run = Qorreg(args, input);
    EXPECT_EQ(run.status, 0) << args[0] << ": " << run.err;
    // A successful run must also leave standard error empty, so a warning would fail the test.
    EXPECT_EQ(run.err, "");
    return run.out;
  }
  // Runs and expects failure with exactly this message on standard error.
  void Fails(const std::vector<std::string>& args, const std::string& message, const std::string& input = "") {
    // Standard output isn't compared, since a refused change may have printed its question there.
    RunResult run = Qorreg(args, input);
    EXPECT_EQ(run.status, 1) << args[0];
    EXPECT_EQ(run.err, message) << args[0];
  }

  // The directories must be declared before the environment scopes: members are built in this
  // order, and the scopes take their paths from user_ and machine_. Destruction runs in reverse,
  // so the scopes end first.
  TempDir user_, machine_, files_;
  EnvScope userEnv_, machineEnv_;
};

TEST_F(QorregTest, AddThenQueryShowsEveryTypeAsTheRegistryToolDoes) {
  const std::string key = "HKCU\\Software\\Orvel Software\\Qor";
  EXPECT_EQ(Ok({"add", key, "/v", "Name", "/d", "C:\\Program Files\\x"}), kDone);
  // Command, switches and type name are accepted in either case. The decimal 10 is later listed as
  // 0xa.
  Ok({"ADD", key, "/V", "Count", "/T", "reg_dword", "/D", "10"});
  Ok({"add", key, "/v", "Mask", "/t", "REG_DWORD", "/d", "0xFFFFFFFF"});
  // The "-2" after "-d" is taken as data although it starts like a switch; as 32 bits it is
  // 0xfffffffe.
  Ok({"add", key, "-v", "Neg", "-t", "REG_DWORD", "-d", "-2"});  // '-' switches too
  Ok({"add", key, "/v", "Path", "/t", "REG_EXPAND_SZ", "/d", "%HOME%/bin"});
  Ok({"add", key, "/v", "Blob", "/t", "REG_BINARY", "/d", "00ff1a"});
  Ok({"add", key, "/ve", "/d", "default"});
  // Without a value switch, add creates just the key.
  Ok({"add", key + "\\Sub"});
  // Added after Sub but listed before it, whereas values are listed in the order they were added.
  Ok({"add", key + "\\Other"});

  // The heading spells out the root but keeps the caller's lower-case path, while value names and
  // subkeys appear as they were stored.
  EXPECT_EQ(Ok({"query", "hkey_current_user\\software\\orvel software\\qor"}),
            "\n"
            "HKEY_CURRENT_USER\\software\\orvel software\\qor\n"
            "    Name    REG_SZ    C:\\Program Files\\x\n"
            "    Count    REG_DWORD    0xa\n"
            "    Mask    REG_DWORD    0xffffffff\n"
            "    Neg    REG_DWORD    0xfffffffe\n"
            "    Path    REG_EXPAND_SZ    %HOME%/bin\n"
            "    Blob    REG_BINARY    00FF1A\n"
            "    (Default)    REG_SZ    default\n"
            "\n"
            "HKEY_CURRENT_USER\\software\\orvel software\\qor\\Other\n"
            "HKEY_CURRENT_USER\\software\\orvel software\\qor\\Sub\n");
  EXPECT_EQ(Ok({"query", key, "/v", "count"}),
            "\nHKEY_CURRENT_USER\\Software\\Orvel Software\\Qor\n    Count    REG_DWORD    0xa\n\n");
  // An unset default value is reported as such with status 0; a missing named value is an error
  // instead.
  EXPECT_EQ(Ok({"query", key + "\\Sub", "/ve"}),
            "\nHKEY_CURRENT_USER\\Software\\Orvel Software\\Qor\\Sub\n    (Default)    REG_SZ    (value not set)\n\n");
  // The search descends from Software and prints only the key that has a match, followed by the
  // total.
  EXPECT_EQ(Ok({"query", "HKCU\\Software", "/s", "/v", "Count"}),
            "\nHKEY_CURRENT_USER\\Software\\Orvel Software\\Qor\n    Count    REG_DWORD    0xa\n\n"
            "End of search: 1 match(es) found.\n");

  // What the tool wrote is what the library reads.
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"Software\\Orvel Software\\Qor", false));
  // ReadInteger gives the 32 bits as a signed number, so 0xFFFFFFFF comes back as -1.
  EXPECT_EQ(reg.ReadInteger(u"Mask"), -1);
  EXPECT_EQ(reg.ReadInteger(u"Neg"), -2);
  EXPECT_EQ(reg.GetDataType(u"Path"), TRegDataType::rdExpandString);
  // The explicit length of 3 is needed because the first byte is zero and would end a plain C
  // string.
  EXPECT_EQ(reg.ReadBinaryData(u"Blob"), std::string("\x00\xFF\x1A", 3));
  // The empty name stands for the default value, the one written with /ve.
  EXPECT_EQ(reg.ReadString(u""), u"default");
}

TEST_F(QorregTest, ErrorsExitWithStatusOneAndAMessage) {
  Ok({"add", "HKCU\\A", "/v", "x", "/d", "1"});
  const std::string syntax = "ERROR: Invalid syntax.\nType \"qorreg /?\" for usage.\n";
  const std::string badKey = "ERROR: Invalid key name.\n";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The cases run from the command line's form, through key names and absent keys or values, to
  // the data itself. Some sit right at a limit: 4294967296 is 2^32, one more than a REG_DWORD can
  // hold, and "abc" has valid digits but an odd count, so it gets a different message from "zz". A
  // root such as HKCU can't be deleted, even with /f.
  const std::vector<Case> cases = {
      {{}, syntax},
      {{"frobnicate", "HKCU\\A"}, syntax},
      {{"query"}, syntax},
      {{"query", "HKCU\\A", "extra"}, syntax},
      {{"query", "HKCU\\A", "/v"}, syntax},
      {{"query", "HKCU\\A", "/v", "x", "/ve"}, syntax},
      {{"query", "HKCU\\A", "/f"}, syntax},
      {{"add", "HKCU\\A", "/v", "x", "/v", "y"}, syntax},
      {{"query", "HKCR\\A"}, badKey},
      {{"query", "Software\\A"}, badKey},
      {{"add", "HKCU\\A\\\\B"}, badKey},
      {{"add", "HKCU\\" + std::string(256, 'k')}, badKey},
      {{"delete", "HKCU", "/f"}, badKey},
      {{"query", "HKCU\\Missing"}, kNotFound},
      {{"query", "HKCU\\A", "/v", "missing"}, kNotFound},
      {{"delete", "HKCU\\A", "/v", "missing", "/f"}, kNotFound},
      {{"delete", "HKCU\\Missing", "/f"}, kNotFound},
      {{"export", "HKCU\\Missing", "x.reg"}, kNotFound},
      {{"add", "HKCU\\A", "/v", "n", "/t", "REG_DWORD", "/d", "12x"},
       "ERROR: Invalid syntax. Specify valid numeric value for REG_DWORD.\n"},
      {{"add", "HKCU\\A", "/v", "n", "/t", "REG_DWORD", "/d", "4294967296"},
       "ERROR: Invalid syntax. Specify valid numeric value for REG_DWORD.\n"},
      {{"add", "HKCU\\A", "/v", "n", "/t", "REG_BINARY", "/d", "abc"},
       "ERROR: Invalid syntax. Specify an even number of hexadecimal digits for REG_BINARY.\n"},
      {{"add", "HKCU\\A", "/v", "n", "/t", "REG_BINARY", "/d", "zz"},
       "ERROR: Invalid syntax. Specify valid hexadecimal data for REG_BINARY.\n"},
      {{"add", "HKCU\\A", "/v", "n", "/t", "REG_MULTI_SZ", "/d", "a"},
       "ERROR: Invalid syntax. The type must be REG_SZ, REG_EXPAND_SZ, REG_DWORD or REG_BINARY.\n"},
      {{"import", files_.File("missing.reg")},
       "ERROR: Cannot open file \"" + files_.File("missing.reg") + "\". No such file or directory\n"},
      {{"import", std::string("bad\xFFname.reg")}, "ERROR: The file name is empty or not valid UTF-8.\n"},
      {{"import", ""}, "ERROR: The file name is empty or not valid UTF-8.\n"},
  };
  for (const Case& c : cases) {
    RunResult run = Qorreg(c.args);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(run.status, 1) << shown;
    EXPECT_EQ(run.err, c.message) << shown;
    // Errors go to standard error alone, so a script reading the output gets nothing from a failed
    // run.
    EXPECT_EQ(run.out, "") << shown;
  }
  // Nothing of that changed the value.
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"A", false));
  TStringList names;
  reg.GetValueNames(names);
  // Only x from the first add is there; none of the refused adds left a y or n behind.
  EXPECT_EQ(names.Count(), 1);
  // Asking for help counts as success, unlike running with no arguments. Seven characters are the
  // length of "Usage:" and its line break.
  EXPECT_EQ(Ok({"/?"}).substr(0, 7), "Usage:\n");
}

TEST_F(QorregTest, MachineRootWithoutItsFolderRefusesChanges) {
  // Overrides the fixture's setting of the same variable for the rest of this test.
  EnvScope unset("QOR_MACHINE_REGISTRY_DIR", nullptr);
  // The /f rules out a confirmation question, so the failure comes from the write itself.
  Fails({"add", "HKLM\\Software", "/v", "x", "/d", "1", "/f"}, "ERROR: Failed to create key Software\n");
  Fails({"query", "HKLM\\Software"}, kNotFound);
  // The root key can be queried even with no folder behind it and shows just its heading, whereas
  // a key below it is not found.
  EXPECT_EQ(Ok({"query", "HKLM"}), "\nHKEY_LOCAL_MACHINE\n\n");
  const std::string file = files_.File("m.reg");
  test::WriteBytes(file, "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\X]\r\n\"a\"=\"b\"\r\n");
  // Import names the whole root as read-only, where add reports the key it failed to create.
  Fails({"import", file}, "ERROR: Access is denied: HKEY_LOCAL_MACHINE is read-only.\n");
}

TEST_F(QorregTest, ChangesWithoutForceAskFirst) {
  Ok({"add", "HKCU\\Ask", "/v", "v", "/d", "old"});
  RunResult no = Qorreg({"add", "HKCU\\Ask", "/v", "v", "/d", "new"}, "n\n");
  EXPECT_EQ(no.status, 1);
  // The typed answer isn't echoed into captured output, so the line break after the question comes
  // from the tool.
  EXPECT_EQ(no.out, "Value v exists, overwrite(Yes/No)? \n");
  EXPECT_EQ(no.err, "ERROR: The operation was canceled by the user.\n");
  // No answer at all (end of input) is no as well.
  Fails({"delete", "HKCU\\Ask", "/v", "v"}, "ERROR: The operation was canceled by the user.\n");
  // Deleting a whole key asks as well, and the empty input again counts as a refusal.
  Fails({"delete", "HKCU\\Ask"}, "ERROR: The operation was canceled by the user.\n");
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"Ask", false));
  EXPECT_EQ(reg.ReadString(u"v"), u"old");

  Ok({"add", "HKCU\\Ask", "/v", "v", "/d", "new"}, "yes\n");
  // The key was opened before the other process wrote, so this read also shows that an open
  // TRegistry picks up outside changes.
  EXPECT_EQ(reg.ReadString(u"v"), u"new");
  Ok({"add", "HKCU\\Ask", "/v", "w", "/d", "1"});  // a new value needs no answer
  // Value names ignore case: W removes w.
  Ok({"delete", "HKCU\\Ask", "/v", "W"}, "y\n");
  EXPECT_FALSE(reg.ValueExists(u"w"));
  Ok({"add", "HKCU\\Ask\\Sub", "/v", "x", "/d", "1"});
  // Removes all values of the key but not its subkeys, which the check for Sub relies on.
  Ok({"delete", "HKCU\\Ask", "/va", "/f"});
  EXPECT_FALSE(reg.ValueExists(u"v"));
  EXPECT_TRUE(reg.KeyExists(u"Sub"));
  // Without a value switch the key itself goes, along with Sub below it.
  Ok({"delete", "HKCU\\ask", "/f"});
  // Uses a new object that starts at the root, because the key held open by reg has just been
  // deleted.
  EXPECT_FALSE(TRegistry().KeyExists(u"Ask"));
}

TEST_F(QorregTest, ArgumentsAreDataNeverExpanded) {
  // The first entries would be altered or executed by a shell. The last two look like the tool's
  // own switches but must be stored, because they follow /d.
  const std::vector<std::string> data = {"$(touch pwned)", "`id`", "%HOME%", "~/x", "a;b|c&d", "*", "-f", "/f"};
  for (size_t i = 0; i < data.size(); ++i) {
    Ok({"add", "HKCU\\Data", "/v", "v" + std::to_string(i), "/d", data[i], "/f"});
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"Data", false));
  for (size_t i = 0; i < data.size(); ++i)
    EXPECT_EQ(ToUtf8(reg.ReadString(FromUtf8("v" + std::to_string(i)))), data[i]);
  // Had the first entry been run as a command, it would have left this file in the working
  // directory.
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  // A file name is used as given.
  const std::string odd = files_.File("$HOME *.reg");
  // The name contains a dollar sign, a blank and a star, and the file must exist under exactly
  // that name.
  Ok({"export", "HKCU\\Data", odd});
  EXPECT_TRUE(std::filesystem::exists(odd));
}

TEST_F(QorregTest, ExportWritesTheRegistryEditorFormat) {
  TRegistry reg;
  // The values are written through the library and not the tool, so the export is tested apart
  // from the add command.
  ASSERT_TRUE(reg.OpenKey(u"Software\\Exp", true));
  reg.WriteString(u"", u"default");
  reg.WriteString(u"Quote\"d", u"C:\\dir\\ \"x\"");
  reg.WriteInteger(u"Count", 10);
  reg.WriteBinaryData(u"Bin", std::string("\x01\xAB", 2));
  reg.WriteExpandString(u"Path", u"%A%");
  reg.WriteString(u"Lines", u"a\r\nb");
  // Without a leading backslash the path is relative to the open key, so this creates
  // Software\Exp\Sub.
  ASSERT_TRUE(reg.OpenKey(u"Sub", true));
  reg.WriteBinaryData(u"Long", std::string(40, '\x11'));
  reg.WriteBinaryData(u"Empty", std::string());

  const std::string file = files_.File("out.reg");
  EXPECT_EQ(Ok({"export", "HKCU\\Software\\Exp", file}), kDone);
  // Quotes and backslashes in quoted text get a backslash before them. Expandable strings are
  // written as UTF-16LE bytes with a closing zero: "%A%" becomes 25,00,41,00,25,00,00,00. Text
  // with a line break can't stand in one quoted line, so it takes the hex(1) form. Long data
  // breaks after a comma with a backslash and continues indented, and empty data is a bare "hex:".
  const std::string expected =
      "Windows Registry Editor Version 5.00\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\Exp]\r\n"
      "@=\"default\"\r\n"
      "\"Quote\\\"d\"=\"C:\\\\dir\\\\ \\\"x\\\"\"\r\n"
      "\"Count\"=dword:0000000a\r\n"
      "\"Bin\"=hex:01,ab\r\n"
      "\"Path\"=hex(2):25,00,41,00,25,00,00,00\r\n"
      "\"Lines\"=hex(1):61,00,0d,00,0a,00,62,00,00,00\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\Exp\\Sub]\r\n"
      "\"Long\"=hex:11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,\\\r\n"
      "  11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11\r\n"
      "\"Empty\"=hex:\r\n"
      "\r\n";
  EXPECT_EQ(test::ReadBytes(file), Utf16File(expected));

  // An existing file is replaced only when confirmed (or with /y).
  Fails({"export", "HKCU\\Software\\Exp", file}, "ERROR: The operation was canceled by the user.\n");
  // The changed content serves as a marker: a refused export must not even truncate the file.
  test::WriteBytes(file, "keep");
  Fails({"export", "HKCU\\Software\\Exp", file}, "ERROR: The operation was canceled by the user.\n", "no\n");
  EXPECT_EQ(test::ReadBytes(file), "keep");
  Ok({"export", "HKCU\\Software\\Exp", file, "/y"});
  EXPECT_EQ(test::ReadBytes(file), Utf16File(expected));
}

// The query listing and the values read through the library are both compared after the key is
// exported, deleted and imported, so a loss in either direction of the file format shows up.
TEST_F(QorregTest, ExportThenImportRestoresTheTree) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"Software\\Round\\Trip", true));
  // Chosen to strain escaping and encoding: an empty text, quotes, control characters, a character
  // outside the 16-bit range, an unpaired surrogate, and text that resembles a value line.
  const std::vector<String> texts = {u"",      u"plain",           u"back\\slash \"quotes\"", u"tab\there",
                                     u"a\nb",  u"nul\0x",          u"\u00E9\u4E2D\U0001F600", u"lone \xD800",
                                     u"%X%=1", u"ends with blank "};
  for (size_t i = 0; i < texts.size(); ++i) {
    // Each text also serves as part of its value's name, except where it has a carriage return,
    // line feed or zero character; then its index is used. "a\nb" is at index 4, giving s4 and e4.
    // The checking loop below must build names by the same rule.
    String name = texts[i].find_first_of(String(u"\r\n\0", 3)) == String::npos ? texts[i] : IntToStr(int(i));
    reg.WriteString(u"s" + name, texts[i]);
    reg.WriteExpandString(u"e" + name, texts[i]);
  }
  reg.WriteInteger(u"min", INT32_MIN);
  // 300 bytes are far too many for one line, so both writing and reading of continuation lines are
  // covered.
  reg.WriteBinaryData(u"bin", std::string(300, '\x7F'));
  // The leading backslash starts from the root again. This key has no values and must still be
  // exported, and the ']' within its name must not be taken for the end of the key line.
  ASSERT_TRUE(reg.OpenKey(u"\\Software\\Round\\Empty [brackets]", true));
  const std::string before = Ok({"query", "HKCU\\Software\\Round", "/s"});

  const std::string file = files_.File("round.reg");
  Ok({"export", "HKCU\\Software\\Round", file});
  // The import must rebuild everything; without this step, old values could hide something missing
  // from the file.
  Ok({"delete", "HKCU\\Software\\Round", "/f"});
  EXPECT_FALSE(TRegistry().KeyExists(u"Software\\Round"));
  Ok({"import", file});
  EXPECT_EQ(Ok({"query", "HKCU\\Software\\Round", "/s"}), before);
  // Opened anew because the key that reg held was deleted and created again in between.
  ASSERT_TRUE(reg.OpenKey(u"\\Software\\Round\\Trip", false));
  for (size_t i = 0; i < texts.size(); ++i) {
    String name = texts[i].find_first_of(String(u"\r\n\0", 3)) == String::npos ? texts[i] : IntToStr(int(i));
    EXPECT_EQ(reg.ReadString(u"s" + name), texts[i]) << i;
    EXPECT_EQ(reg.ReadString(u"e" + name), texts[i]) << i;
    // ReadString gives the same text for both string types, so the type needs its own check.
    EXPECT_EQ(reg.GetDataType(u"e" + name), TRegDataType::rdExpandString) << i;
  }
  EXPECT_EQ(reg.ReadInteger(u"min"), INT32_MIN);
  EXPECT_EQ(reg.ReadBinaryData(u"bin"), std::string(300, '\x7F'));
}

TEST_F(QorregTest, ImportReadsEveryEncodingAndTheDeletionForms) {
  // One body for every encoding. It mixes blanks around the equals sign, a short root name, a
  // continued hex line and two deletion forms: a minus as the data removes a value, and a minus
  // before the key name removes a key.
  const std::string body =
      "\r\n"
      "; a comment\r\n"
      "[HKEY_CURRENT_USER\\Imp]\r\n"
      "\"Text\"=\"caf\xC3\xA9\"\r\n"
      "@=\"dflt\"\r\n"
      "\"Num\" = dword:0000ff00\r\n"
      "\"LE\"=hex(4):01,00,00,00\r\n"
      "\"BE\"=hex(5):00,00,00,02\r\n"
      "\"Bin\"=hex:01,02,\\\r\n"
      "    03,04\r\n"
      "\"Gone\"=-\r\n"
      "\r\n"
      "[-HKEY_CURRENT_USER\\Imp\\Old]\r\n"
      "[HKCU\\Imp\\New]\r\n"
      "\"x\"=\"1\"\r\n";
  const std::string v5 = "Windows Registry Editor Version 5.00\r\n" + body;
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Replaces the five UTF-8 bytes of "café" with four, the last being E9. Followed by a quote, E9
  // is not valid UTF-8, so the file can't be read as such.
  const std::string ansi = [&] {
    std::string text = v5;
    const size_t at = text.find("caf\xC3\xA9");
    return text.replace(at, 5, "caf\xE9");  // Windows-1252
  }();
  const Case cases[] = {
      {"UTF-16LE with byte-order mark", Utf16File(v5)},
      {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + v5},
      {"UTF-8", v5},
      {"LF line ends",
       [&] {
         std::string text = v5;
         // Each turn erases one carriage return, which leaves that pair unmatched, so the loop
         // ends when no pairs remain.
         for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
         return text;
       }()},
      {"Windows-1252", ansi},
      {"REGEDIT4", "REGEDIT4\r\n" + ansi.substr(ansi.find("\r\n") + 2)},
  };
  for (const Case& c : cases) {
    {
      // Every case starts from the same tree: a key with a subkey to be deleted, a value to be
      // deleted, and one the file doesn't mention.
      TRegistry reg;
      ASSERT_TRUE(reg.OpenKey(u"\\Imp\\Old\\Deep", true));
      ASSERT_TRUE(reg.OpenKey(u"\\Imp", true));
      reg.WriteString(u"Gone", u"x");
      reg.WriteString(u"Kept", u"y");
    }
    const std::string file = files_.File("in.reg");
    test::WriteBytes(file, c.bytes);
    EXPECT_EQ(Ok({"import", file}), kDone) << c.what;
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"\\Imp", false)) << c.what;
    EXPECT_EQ(reg.ReadString(u"Text"), u"caf\u00E9") << c.what;
    EXPECT_EQ(reg.ReadString(u""), u"dflt") << c.what;
    EXPECT_EQ(reg.ReadInteger(u"Num"), 0xff00) << c.what;
    EXPECT_EQ(reg.ReadInteger(u"LE"), 1) << c.what;
    // The same four-byte size is read in opposite byte orders: 01,00,00,00 as hex(4) is 1, and
    // 00,00,00,02 as hex(5) is 2.
    EXPECT_EQ(reg.ReadInteger(u"BE"), 2) << c.what;
    EXPECT_EQ(reg.ReadBinaryData(u"Bin"), "\x01\x02\x03\x04") << c.what;
    EXPECT_FALSE(reg.ValueExists(u"Gone")) << c.what;
    // Import merges into an existing key, so a value the file doesn't name stays.
    EXPECT_TRUE(reg.ValueExists(u"Kept")) << c.what;
    // Old still had the subkey Deep, so the deletion form removes a whole branch.
    EXPECT_FALSE(reg.KeyExists(u"Old")) << c.what;
    EXPECT_TRUE(reg.KeyExists(u"New")) << c.what;
    // Clears the result, so that the next encoding can't pass on values left by this one.
    TRegistry().DeleteKey(u"Imp");
  }
  // REGEDIT4 keeps expandable strings in the code page.
  const std::string file = files_.File("four.reg");
  // Here each character takes one byte, so four bytes are enough for "%A%" and its closing zero;
  // version 5 needs eight.
  test::WriteBytes(file, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Four]\r\n\"P\"=hex(2):25,41,25,00\r\n");
  Ok({"import", file});
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"Four", false));
  EXPECT_EQ(reg.ReadString(u"P"), u"%A%");
}

// A broken import file changes nothing, even where its first part is fine.
TEST_F(QorregTest, BrokenImportChangesNothing) {
  Ok({"add", "HKCU\\Keep", "/v", "v", "/d", "1"});
  // Taken as raw bytes, so even a rewrite of the file with equal values in another form would be
  // noticed.
  const std::string before = test::ReadBytes(UserFile());
  const std::string file = files_.File("broken.reg");
  struct Case {
    std::string body;
    std::string message;
  };
  const std::string at = "ERROR: " + file + ", line ";
  const Case cases[] = {
      {"[HKEY_CURRENT_USER\\Keep]\r\n\"v\"=\"2\"\r\n\"w\"=hex:zz\r\n", at + "5: invalid hexadecimal data.\n"},
      {"[HKEY_CURRENT_USER\\Keep]\r\n\"v\"=dword:123456789\r\n", at + "4: invalid dword.\n"},
      {"\"v\"=\"2\"\r\n", at + "3: a value outside of a key.\n"},
      {"[HKEY_CLASSES_ROOT\\X]\r\n", at + "3: invalid key name.\n"},
      {"[HKEY_CURRENT_USER\\Keep\r\n", at + "3: the key line does not end with ']'.\n"},
      {"[HKEY_CURRENT_USER\\Keep]\r\n\"v\"=\"open\r\n", at + "4: unterminated quoted text.\n"},
      {"[HKEY_CURRENT_USER\\Keep]\r\n\"v\"=\"x\" trailing\r\n", at + "4: text after the closing quote.\n"},
      {"[HKEY_CURRENT_USER\\Keep]\r\n\"v\"=hex(7):00,00\r\n", at + "4: unsupported value type.\n"},
      {"[HKEY_CURRENT_USER\\Keep]\r\n\"v\"=hex:01,\\\r\n", at + "4: the hexadecimal data breaks off.\n"},
      {"[HKEY_CURRENT_USER\\Keep]\r\n\"v\"=hex(1):61\r\n", at + "4: odd number of bytes in UTF-16 text.\n"},
      {"[HKEY_CURRENT_USER\\Keep]\r\nv=1\r\n", at + "4: neither a key nor a value.\n"},
      {"[-HKEY_CURRENT_USER]\r\n", at + "3: a root key cannot be deleted.\n"},
  };
  for (const Case& c : cases) {
    test::WriteBytes(file, "Windows Registry Editor Version 5.00\r\n\r\n" + c.body);
    Fails({"import", file}, c.message);
  }
  // Without the header line the file is refused as a whole, and the message gives no line number.
  test::WriteBytes(file, "[HKEY_CURRENT_USER\\Keep]\r\n");
  Fails({"import", file}, "ERROR: " + file + " is not a registry export file.\n");
  EXPECT_EQ(test::ReadBytes(UserFile()), before);

  // A damaged root is reported by name and left alone.
  test::WriteBytes(UserFile(), "not a registry\n");
  Fails({"query", "HKCU\\Keep"},
        "ERROR: Registry file " + UserFile() + " is damaged at line 1: the first line is not \"QorRegistry 2\"\n");
  // Even /f doesn't let a write replace the damaged file; reading and writing stop with the same
  // message.
  Fails({"add", "HKCU\\Keep", "/v", "v", "/d", "3", "/f"},
        "ERROR: Registry file " + UserFile() + " is damaged at line 1: the first line is not \"QorRegistry 2\"\n");
  EXPECT_EQ(test::ReadBytes(UserFile()), "not a registry\n");
}

// Many qorreg processes add values to one root at once; none is lost.
TEST_F(QorregTest, ParallelProcessesLoseNoValue) {
  constexpr int kThreads = 8;
  constexpr int kEach = 8;
  // Counted atomically because the worker threads all add to it; the check itself waits until they
  // are joined.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value, since the loop changes t while the threads are
    // running.
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < kEach; ++i) {
        // Name and number both encode the writer: thread 3, round 5 adds p3_5 with 305, so a lost
        // or mixed-up value can be traced.
        RunResult run = Qorreg({"add", "HKCU\\Parallel", "/v", "p" + std::to_string(t) + "_" + std::to_string(i), "/t",
                                "REG_DWORD", "/d", std::to_string(t * 100 + i), "/f"});
        if (run.status != 0) ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  FlushRegistryCache();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"Parallel", false));
  TStringList names;
  reg.GetValueNames(names);
  // Eight threads with eight values each make 64; fewer would mean that one process overwrote
  // another's addition.
  EXPECT_EQ(names.Count(), kThreads * kEach);
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kEach; ++i) {
      EXPECT_EQ(reg.ReadInteger(FromUtf8("p" + std::to_string(t) + "_" + std::to_string(i))), t * 100 + i);
    }
  }
}

// A transaction keeps other processes' writes out until it ends.
TEST_F(QorregTest, TransactionHoldsOffOtherProcesses) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"Tx", true));
  // Written by the runner thread and read only after the join, so it needs no lock of its own.
  RunResult other;
  std::atomic<bool> finished{false};
  // Declared outside the block so that the join can come after the transaction has ended.
  std::thread runner;
  {
    TRegistryTransaction transaction(TRootKey::CurrentUser);
    reg.WriteString(u"mine", u"1");
    runner = std::thread([&] {
      other = Qorreg({"add", "HKCU\\Tx", "/v", "theirs", "/d", "2", "/f"});
      finished = true;
    });
    // Gives the other process time to start and reach its write while the transaction is still
    // open.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Must not be an ASSERT: returning here would destroy a thread that hasn't been joined, which
    // ends the whole program.
    EXPECT_FALSE(finished);
    transaction.Commit();
  }
  // Joining inside the block would hang, with this thread waiting for the process and the process
  // waiting for the transaction.
  runner.join();
  EXPECT_EQ(other.status, 0) << other.err;
  EXPECT_EQ(reg.ReadString(u"mine"), u"1");
  // The other process was delayed, not refused, and its write kept the value committed before it.
  EXPECT_EQ(reg.ReadString(u"theirs"), u"2");
}

}  // namespace
}  // namespace qor
