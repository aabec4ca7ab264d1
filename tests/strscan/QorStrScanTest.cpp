// QorStrScan run as a process: arguments, report, output file, exit codes and
// fatal errors. Each test gets its own home folder, so its own registry store
// and shared settings folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace qor {
namespace {

const std::string kBanner = "Qor Lumen string scanner Version 1.0.0 build 0\nCopyright (C) 2017 Orvel Software\n";
const std::string kFatal = "Qor Lumen string scanner: Fatal Error\n";
const std::string kSettingsKey = "HKCU\\Software\\Orvel Software\\Qor\\13.0\\ResStrWizard";

// 3 distinct literals, 5 occurrences.
const std::string kThreeStrings =
    "unit A;\r\ninterface\r\nimplementation\r\nprocedure P;\r\nbegin\r\n"
    "  X('alpha'); X('beta'); X('alpha');\r\n  X('gamma'); X('beta');\r\nend;\r\nend.\r\n";
const std::string kNoStrings = "unit B;\r\ninterface\r\nconst C = 'constant';\r\nimplementation\r\nend.\r\n";

class QorStrScanTest : public testing::Test {
 protected:
  // The wizard's settings key with one value (the program needs the key).
  void WriteSetting(const std::string& name, const std::string& data) {
    std::string out;
    ASSERT_EQ(test::RunProgram({QORREG_PATH, "add", kSettingsKey, "/v", name, "/d", data, "/f"}, &out), 0) << out;
  }
  void WriteDefaultSettings() { WriteSetting("MinStringLength", "2"); }

  int Scan(const std::vector<std::string>& args, std::string* out) {
    std::vector<std::string> argv = {QORSTRSCAN_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunProgram(argv, out);
  }

  std::string File(const std::string& name, const std::string& content) {
    const std::string path = files_.File(name);
    test::WriteBytes(path, content);
    return path;
  }

  test::HomeScope home_;
  test::TempDir files_;
};

TEST_F(QorStrScanTest, NoArgumentsReportsNoFiles) {
  WriteDefaultSettings();
  std::string out;
  EXPECT_EQ(Scan({}, &out), 0);
  EXPECT_EQ(out, kBanner + "No files defined\n");
  // The engine's start-up wrote the default character map.
  const std::string ini = test::ReadBytes(home_.File(".config/Orvel Software/Shared/SharedSettings.ini"));
  EXPECT_NE(ini.find("[ResStrWizardCharMap]"), std::string::npos);
  EXPECT_NE(ini.find("\xC3\x9F=ss"), std::string::npos);
}

TEST_F(QorStrScanTest, CountsInReverseOrderAndExitsWithTheUniqueTotal) {
  WriteDefaultSettings();
  const std::string a = File("a.pas", kThreeStrings);
  const std::string b = File("b.pas", kNoStrings);
  std::string out;
  EXPECT_EQ(Scan({a, b, "-x"}, &out), 3);
  EXPECT_EQ(out, kBanner + a + "  contains 5 hard coded strings (3 unique strings)\n");
  // "-X" is "-x"; without it the exit code is 0.
  EXPECT_EQ(Scan({"-X", a}, &out), 3);
  EXPECT_EQ(Scan({a}, &out), 0);

  const std::string c = File("c.pas", "begin X('one more') end.");
  EXPECT_EQ(Scan({a, b, c, "-x"}, &out), 4);
  EXPECT_EQ(out, kBanner + c + "  contains 1 hard coded strings (1 unique strings)\n" + a +
                     "  contains 5 hard coded strings (3 unique strings)\n");
}

TEST_F(QorStrScanTest, MissingFilesAndFilesWithoutStrings) {
  WriteDefaultSettings();
  const std::string b = File("b.pas", kNoStrings);
  std::string out;
  EXPECT_EQ(Scan({b, "-x"}, &out), 0);
  EXPECT_EQ(out, kBanner + "No strings found\n");
  const std::string missing = files_.File("missing.pas");
  EXPECT_EQ(Scan({missing, "", files_.Path(), b}, &out), 0);
  EXPECT_EQ(out, kBanner + "File \"" + files_.Path() + "\" not found\nFile \"\" not found\nFile \"" + missing +
                     "\" not found\n");
}

TEST_F(QorStrScanTest, FileListReplacesEarlierNames) {
  WriteDefaultSettings();
  const std::string a = File("a.pas", kThreeStrings);
  const std::string c = File("c.pas", "begin X('one more') end.");
  const std::string d = File("d.pas", "begin X('two more', 'and more') end.");
  const std::string list = File("List.txt", c + "\r\n" + d + "\n");
  const std::string other = File("Other.txt", a + "\n");
  std::string out;
  EXPECT_EQ(Scan({a, "-files" + list, "-x"}, &out), 3);
  EXPECT_EQ(out, kBanner + d + "  contains 2 hard coded strings (2 unique strings)\n" + c +
                     "  contains 1 hard coded strings (1 unique strings)\n");
  // A later list discards an earlier one; names after it are added.
  EXPECT_EQ(Scan({"-FILES" + list, "-files" + other, c, "-x"}, &out), 4);
  EXPECT_EQ(out, kBanner + c + "  contains 1 hard coded strings (1 unique strings)\n" + a +
                     "  contains 5 hard coded strings (3 unique strings)\n");
  // A missing list is fatal.
  const std::string nowhere = files_.File("nowhere.txt");
  EXPECT_EQ(Scan({"-files" + nowhere, a}, &out), 255);
  EXPECT_EQ(out, kBanner + kFatal + "File list \"" + nowhere + "\" not found\n");
}

TEST_F(QorStrScanTest, OutputFile) {
  WriteDefaultSettings();
  const std::string a = File("a.pas", kThreeStrings);
  const std::string umlaut = File("\xC3\xA4.pas", "begin X('umlaut file') end.");
  const std::string report = files_.File("report.txt");
  test::WriteBytes(report, "old content that is longer than the new report ........................");
  std::string out;
  EXPECT_EQ(Scan({"-output/dev/null", a, umlaut, "-OUTPUT" + report}, &out), 0);
  EXPECT_EQ(out, kBanner);
  // 8-bit text with CR LF, the file description first; the name with "ä" is
  // written in the code page.
  const std::string umlautAnsi = files_.Path() + "/\xE4.pas";
  EXPECT_EQ(test::ReadBytes(report), "Qor Lumen string scanner\r\n\r\n" + umlautAnsi +
                                         "  contains 1 hard coded strings (1 unique strings)\r\n" + a +
                                         "  contains 5 hard coded strings (3 unique strings)\r\n");
  // The report cannot be written: fatal.
  EXPECT_EQ(Scan({"-output" + files_.File("no/such/folder/r.txt"), a}, &out), 255);
  EXPECT_EQ(out.rfind(kBanner + kFatal, 0), 0u) << out;
}

TEST_F(QorStrScanTest, FatalArguments) {
  WriteDefaultSettings();
  const std::string a = File("a.pas", kThreeStrings);
  std::string out;
  EXPECT_EQ(Scan({"-output"}, &out), 255);
  EXPECT_EQ(out, kBanner + kFatal + "Empty output file definition\n");
  EXPECT_EQ(Scan({a, "-y", "-x"}, &out), 255);
  EXPECT_EQ(out, kBanner + kFatal + "unrecognized option: -y\n");
  // Nothing is scanned after a fatal argument, and "-x" alone is no count.
  EXPECT_EQ(Scan({"-x", "-", a}, &out), 255);
  EXPECT_EQ(out, kBanner + kFatal + "unrecognized option: -\n");
  EXPECT_EQ(Scan({"-xx"}, &out), 255);
  EXPECT_EQ(out, kBanner + kFatal + "unrecognized option: -xx\n");
}

TEST_F(QorStrScanTest, MissingSettingsKeyIsFatalBeforeAnyArgument) {
  std::string out;
  EXPECT_EQ(Scan({"-y", "-output"}, &out), 255);
  EXPECT_EQ(out, kBanner + kFatal + "No Qor Lumen string conversion settings found in registry\n");
  EXPECT_EQ(Scan({}, &out), 255);
  EXPECT_EQ(out, kBanner + kFatal + "No Qor Lumen string conversion settings found in registry\n");
}

TEST_F(QorStrScanTest, SettingsFromTheRegistryApply) {
  WriteSetting("MinStringLength", "5");
  WriteSetting("LineFilter", "gamma");
  const std::string a = File("a.pas", kThreeStrings);
  std::string out;
  // 'beta' is too short; the line with 'gamma' is filtered ('beta' there too).
  EXPECT_EQ(Scan({a, "-x"}, &out), 1);
  EXPECT_EQ(out, kBanner + a + "  contains 2 hard coded strings (1 unique strings)\n");
  // An expression that does not compile matches nothing; the run goes on.
  WriteSetting("LineFilter", "gamma(");
  EXPECT_EQ(Scan({a, "-x"}, &out), 2);
}

TEST_F(QorStrScanTest, TextEncodingsOfSourceFiles) {
  WriteDefaultSettings();
  // The same text as 8-bit bytes, as UTF-8 with its mark and as UTF-16LE:
  // each is read into the code page, so each gives the same count. Without
  // a mark UTF-8 bytes are 8-bit text as well.
  const std::string ansi = File("ansi.pas", "begin X('\xE9t\xE9', '\xC9T\xC9', '\xE9t\xE9') end.");
  const std::string utf8 = File("utf8.pas",
                                "\xEF\xBB\xBF"
                                "begin X('\xC3\xA9t\xC3\xA9', '\xC3\x89T\xC3\x89', '\xC3\xA9t\xC3\xA9') end.");
  std::string utf16 = "\xFF\xFE";
  for (unsigned char ch : std::string("begin X('\xE9t\xE9', '\xC9T\xC9', '\xE9t\xE9') end.")) {
    utf16 += static_cast<char>(ch);
    utf16 += '\0';
  }
  const std::string le = File("utf16.pas", utf16);
  std::string out;
  EXPECT_EQ(Scan({ansi, "-x"}, &out), 2);
  EXPECT_EQ(Scan({utf8, "-x"}, &out), 2);
  EXPECT_EQ(Scan({le, "-x"}, &out), 2);
  EXPECT_EQ(out, kBanner + le + "  contains 3 hard coded strings (2 unique strings)\n");

  for (const std::string& bom :
       {std::string("\xFE\xFF\0b", 4), std::string("\xFF\xFE\0\0", 4), std::string("\0\0\xFE\xFF", 4)}) {
    const std::string bad = File("bad.pas", bom + "begin X('abc') end.");
    EXPECT_EQ(Scan({bad}, &out), 255);
    EXPECT_EQ(out, kBanner + kFatal + "Unsupported text encoding\n");
  }
}

TEST_F(QorStrScanTest, MalformedLiteralIsFatal) {
  WriteDefaultSettings();
  const std::string a = File("a.pas", kThreeStrings);
  const std::string bad = File("bad.pas", "begin\r\n  X('never closed);\r\nend.\r\n");
  std::string out;
  EXPECT_EQ(Scan({bad, a, "-x"}, &out), 255);
  EXPECT_EQ(out, kBanner + kFatal + "Invalid string constant\n");
}

TEST_F(QorStrScanTest, ExitCodeIsClampedSoThatManyStringsNeverReadAsNone) {
  WriteDefaultSettings();
  std::string text = "begin\r\n";
  for (int i = 0; i < 256; ++i) text += "  X('string number " + std::to_string(i) + "');\r\n";
  text += "end.\r\n";
  const std::string many = File("many.pas", text);
  std::string out;
  EXPECT_EQ(Scan({many, "-x"}, &out), 254);
  EXPECT_EQ(out, kBanner + many + "  contains 256 hard coded strings (256 unique strings)\n");
  const std::string one = File("one.pas", "begin X('just one') end.");
  EXPECT_EQ(Scan({one, "-x"}, &out), 1);
}

TEST_F(QorStrScanTest, AnUnusableSharedFolderDoesNotStopTheScan) {
  WriteDefaultSettings();
  // The shared folder lies below a plain file: it can be neither created
  // nor written, so the character map stays empty and the scan goes on.
  const std::string blocker = File("blocker", "a file");
  std::string out;
  ASSERT_EQ(test::RunProgram({QORREG_PATH, "add", "HKCU\\Software\\Orvel Software\\Shared", "/v", "RootDir", "/d",
                              blocker + "/shared/", "/f"},
                             &out),
            0);
  const std::string a = File("a.pas", kThreeStrings);
  EXPECT_EQ(Scan({a, "-x"}, &out), 3);
  EXPECT_EQ(out, kBanner + a + "  contains 5 hard coded strings (3 unique strings)\n");
}

}  // namespace
}  // namespace qor
