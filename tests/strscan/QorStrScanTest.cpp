// QorStrScan run as a process: arguments, report, output file, exit codes and
// fatal errors. Each test gets its own home folder, so its own registry store
// and shared settings folder.
#include <gtest/gtest.h>
#include <unistd.h>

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
  EXPECT_EQ(out, kBanner + "File \"" + files_.Path() + "\" is a folder\nFile \"\" not found\nFile \"" + missing +
                     "\" not found\n");
  // A folder given as the file list is fatal, and says so.
  EXPECT_EQ(Scan({"-files" + files_.Path(), b}, &out), 255);
  EXPECT_EQ(out, kBanner + kFatal + "File list \"" + files_.Path() + "\" is a folder\n");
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
    EXPECT_EQ(out, kBanner + kFatal + bad + "(1): Unsupported text encoding\n");
  }
}

TEST_F(QorStrScanTest, MalformedLiteralIsFatalAndNamesFileAndLine) {
  WriteDefaultSettings();
  const std::string a = File("a.pas", kThreeStrings);
  const std::string bad = File("bad.pas", "begin\r\n  X('never closed);\r\nend.\r\n");
  // Line 7, after a comment over two lines and a literal that is fine.
  const std::string later =
      File("later.pas",
           "unit L;\ninterface\nimplementation\n{ a comment\n  over two lines }\nbegin X('fine');\n"
           "  X('fine', 'broken);\nend.\n");
  std::string out;
  EXPECT_EQ(Scan({bad, a, "-x"}, &out), 255);
  EXPECT_EQ(out, kBanner + kFatal + bad + "(2): Invalid string constant\n");
  // The files are reported from the last to the first: the run ends at the
  // first failure in that order, whatever else failed before it.
  EXPECT_EQ(Scan({bad, a, later}, &out), 255);
  EXPECT_EQ(out, kBanner + kFatal + later + "(7): Invalid string constant\n");
  EXPECT_EQ(Scan({later, a, bad}, &out), 255);
  EXPECT_EQ(out, kBanner + kFatal + bad + "(2): Invalid string constant\n");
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

TEST_F(QorStrScanTest, OneMegabyteLineOfLiterals) {
  WriteDefaultSettings();
  // 140,000 literals of 4 letters, 100,000 of them distinct, on one line of
  // about 1 MB; a second such line carries the skip tag.
  std::string line = "  X(";
  for (int i = 0; i < 140000; ++i) {
    if (i > 0) line += ',';
    line += '\'';
    for (int k = 0, n = i % 100000; k < 4; ++k, n /= 26) line += static_cast<char>('a' + n % 26);
    line += '\'';
  }
  line += ");";
  ASSERT_GT(line.size(), 980000u);
  const std::string unit = File("long.pas", "begin\r\n" + line + "\r\n" + line + " // do not localize\r\nend.\r\n");
  std::string out;
  EXPECT_EQ(Scan({unit, "-x"}, &out), 254);
  EXPECT_EQ(out, kBanner + unit + "  contains 140000 hard coded strings (100000 unique strings)\n");
}

TEST_F(QorStrScanTest, OutputThatNamesASourceIsRefusedAndTheSourceKept) {
  WriteDefaultSettings();
  const std::string a = File("a.pas", kThreeStrings);
  const std::string c = File("c.pas", "begin X('one more') end.");
  ASSERT_EQ(::link(a.c_str(), files_.File("hard.pas").c_str()), 0);
  std::filesystem::create_symlink(a, files_.File("soft.pas"));
  const std::string list = File("list.txt", c + "\n" + a + "\n");
  struct Case {
    std::vector<std::string> args;
    std::string output;
  } cases[] = {
      {{a, c, "-output" + a}, a},
      {{"-output" + a, c, a}, a},  // the order of the arguments does not matter
      {{c, a, "-output" + files_.Path() + "/./sub/../a.pas"}, files_.Path() + "/./sub/../a.pas"},
      {{a, "-output" + files_.File("hard.pas")}, files_.File("hard.pas")},
      {{files_.File("soft.pas"), "-output" + a}, a},
      {{"-files" + list, "-output" + a}, a},
      {{files_.File("missing.pas"), "-output" + files_.File("missing.pas")}, files_.File("missing.pas")},
  };
  for (const Case& t : cases) {
    std::string out;
    EXPECT_EQ(Scan(t.args, &out), 255) << t.output;
    EXPECT_EQ(out, kBanner + kFatal + "Output file \"" + t.output + "\" is one of the files to scan\n");
    EXPECT_EQ(test::ReadBytes(a), kThreeStrings);
  }
  EXPECT_FALSE(std::filesystem::exists(files_.File("missing.pas")));
  // Another file in the same folder is fine.
  std::string out;
  EXPECT_EQ(Scan({a, "-output" + files_.File("report.txt"), "-x"}, &out), 3);
  EXPECT_EQ(test::ReadBytes(a), kThreeStrings);
}

TEST_F(QorStrScanTest, ReportToDevicesAndPipes) {
  WriteDefaultSettings();
  const std::string a = File("a.pas", kThreeStrings);
  std::string out;
  EXPECT_EQ(Scan({a, "-output/dev/null", "-x"}, &out), 3);
  EXPECT_EQ(out, kBanner);
  // Standard output is a pipe here: the report follows the banner.
  EXPECT_EQ(Scan({a, "-output/dev/stdout"}, &out), 0);
  EXPECT_EQ(
      out, kBanner + "Qor Lumen string scanner\r\n\r\n" + a + "  contains 5 hard coded strings (3 unique strings)\r\n");
  // A device that takes nothing: fatal, and the message names it.
  EXPECT_EQ(Scan({a, "-output/dev/full"}, &out), 255);
  EXPECT_EQ(out, kBanner + kFatal + "Cannot write file \"/dev/full\". No space left on device\n");
}

TEST_F(QorStrScanTest, FullStandardOutputIsFatal) {
  WriteDefaultSettings();
  const std::string a = File("a.pas", kThreeStrings);
  const std::string fatal = kFatal + "Cannot write standard output. No space left on device\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{a, "-x"}, std::vector<std::string>{a, "-output" + files_.File("r.txt"), "-x"}}) {
    std::vector<std::string> argv = {QORSTRSCAN_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    const test::ProgramResult run = test::RunProgramCaptured(argv, "", "/dev/full");
    EXPECT_EQ(run.status, 255) << run.err;
    EXPECT_EQ(run.err, fatal);
  }
  // The same run to a working standard output counts as usual.
  std::string out;
  EXPECT_EQ(Scan({a, "-x"}, &out), 3);
}

TEST_F(QorStrScanTest, SettingsValuesThatCannotBeReadAreWarnedAbout) {
  WriteSetting("MinStringLength", "five");
  WriteSetting("DefaultConversion", "stSomething");
  WriteSetting("UseLineFilter", "yes");
  std::string out;
  ASSERT_EQ(test::RunProgram(
                {QORREG_PATH, "add", kSettingsKey, "/v", "WrapWidth", "/t", "REG_DWORD", "/d", "300", "/f"}, &out),
            0);
  // Values the setters clamp or pass over are no failure.
  WriteSetting("MaxIdentLength", "5");
  const std::string a = File("a.pas", kThreeStrings + "procedure Q;\r\nbegin\r\n  Assert(B, 'in check');\r\nend;\r\n");
  const test::ProgramResult run = test::RunProgramCaptured({QORSTRSCAN_PATH, a, "-x"});
  // The defaults apply: MinStringLength 2 and the line filter on.
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, kBanner + a + "  contains 5 hard coded strings (3 unique strings)\n");
  EXPECT_EQ(
      run.err,
      "Qor Lumen string scanner: Warning: setting DefaultConversion = \"stSomething\" cannot be read (not a value "
      "of TSectionType); using the default stResourceString\n"
      "Qor Lumen string scanner: Warning: setting WrapWidth = \"\" cannot be read (not a string value); using "
      "the default 256\n"
      "Qor Lumen string scanner: Warning: setting MinStringLength = \"five\" cannot be read ('five' is not a "
      "valid integer value); using the default 2\n"
      "Qor Lumen string scanner: Warning: setting UseLineFilter = \"yes\" cannot be read (not a value of "
      "Boolean); using the default True\n");
}

TEST_F(QorStrScanTest, TheSameUnitWithAndWithoutAByteOrderMarkCountsTheSame) {
  WriteDefaultSettings();
  // Counted by the rules, a character of a script the code page lacks being
  // one identifier character (as its lead byte is in the 8-bit bytes): the
  // first five literals pass ('Ошибка' twice), 'я', '日' and '%d 件' have one
  // identifier character each and are skipped, and 'ok' passes: 7
  // occurrences of 6 distinct literals ('Привет, мир' and 'Ошибка, мир' are
  // two, though they are equally long).
  const std::string unit =
      "unit U;\ninterface\nimplementation\nprocedure P;\nbegin\n"
      "  X('\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80');\n"  // Привет, мир
      "  X('\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0, \xD0\xBC\xD0\xB8\xD1\x80');\n"  // Ошибка, мир
      "  X('\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0'); "
      "X('\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0');\n"
      "  X('\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E');\n"  // 日本語
      "  X('\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x81\x8C\xE8\xA6\x8B\xE3\x81\xA4\xE3\x81\x8B"
      "\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93');\n"  // ファイルが見つかりません
      "  X('\xD1\x8F'); X('\xE6\x97\xA5'); X('%d \xE4\xBB\xB6'); X('ok');\n"
      "end;\nend.\n";
  std::string utf16 = "\xFF\xFE";
  for (Char c : FromUtf8(unit)) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  const std::string plain = File("plain.pas", unit);
  const std::string marked = File("marked.pas", "\xEF\xBB\xBF" + unit);
  const std::string wide = File("wide.pas", utf16);
  for (const std::string& file : {plain, marked, wide}) {
    std::string out;
    EXPECT_EQ(Scan({file, "-x"}, &out), 6) << file;
    EXPECT_EQ(out, kBanner + file + "  contains 7 hard coded strings (6 unique strings)\n");
  }
}

TEST_F(QorStrScanTest, FileNamesThatAreNotUtf8KeepTheirBytes) {
  WriteDefaultSettings();
  // "\xE4" alone is a Latin-1 "ä", no UTF-8; "ä.pas" beside it is UTF-8.
  const std::string latin1 = File("\xE4-latin1.pas", "begin X('latin one') end.");
  const std::string utf8 = File("\xC3\xA4.pas", "begin X('utf eight', 'two') end.");
  std::string out;
  EXPECT_EQ(Scan({latin1, utf8, "-x"}, &out), 3);
  EXPECT_EQ(out, kBanner + utf8 + "  contains 2 hard coded strings (2 unique strings)\n" + latin1 +
                     "  contains 1 hard coded strings (1 unique strings)\n");
  // In a list (no byte-order mark) too, and as a missing name.
  const std::string list = File("list.txt", latin1 + "\n" + utf8 + "\n" + files_.File("\xFF.pas") + "\n");
  EXPECT_EQ(Scan({"-files" + list, "-x"}, &out), 3);
  EXPECT_EQ(out, kBanner + "File \"" + files_.File("\xFF.pas") + "\" not found\n" + utf8 +
                     "  contains 2 hard coded strings (2 unique strings)\n" + latin1 +
                     "  contains 1 hard coded strings (1 unique strings)\n");
  // The report file is 8-bit: "ä" in the code page, the byte as it was.
  const std::string report = files_.File("report.txt");
  EXPECT_EQ(Scan({latin1, utf8, "-output" + report}, &out), 0);
  EXPECT_EQ(test::ReadBytes(report), "Qor Lumen string scanner\r\n\r\n" + files_.Path() +
                                         "/\xE4.pas  contains 2 hard coded strings (2 unique strings)\r\n" + latin1 +
                                         "  contains 1 hard coded strings (1 unique strings)\r\n");
}

TEST_F(QorStrScanTest, PipedFileList) {
  WriteDefaultSettings();
  const std::string a = File("a.pas", kThreeStrings);
  const std::string c = File("c.pas", "begin X('one more') end.");
  std::string out;
  EXPECT_EQ(test::RunProgram({QORSTRSCAN_PATH, "-files/dev/stdin", "-x"}, &out, c + "\n" + a + "\n"), 4);
  EXPECT_EQ(out, kBanner + a + "  contains 5 hard coded strings (3 unique strings)\n" + c +
                     "  contains 1 hard coded strings (1 unique strings)\n");
  // An empty pipe is an empty list.
  EXPECT_EQ(test::RunProgram({QORSTRSCAN_PATH, a, "-files/dev/stdin"}, &out, ""), 0);
  EXPECT_EQ(out, kBanner + "No files defined\n");
}

TEST_F(QorStrScanTest, ManyFilesReportInOrderWhateverThreadScannedThem) {
  WriteDefaultSettings();
  std::string listText;
  std::string expected;
  long long total = 0;
  for (int i = 0; i < 300; ++i) {
    std::string text = "begin\r\n";
    for (int k = 0; k <= i % 7; ++k)
      text += "  X('file " + std::to_string(i) + " string " + std::to_string(k) + "');\r\n";
    text += "end.\r\n";
    const std::string name = File("f" + std::to_string(i) + ".pas", i % 50 == 49 ? std::string("begin end.") : text);
    listText += name + "\n";
    total += i % 50 == 49 ? 0 : i % 7 + 1;
    const std::string line = i % 50 == 49 ? std::string()
                                          : name + "  contains " + std::to_string(i % 7 + 1) + " hard coded strings (" +
                                                std::to_string(i % 7 + 1) + " unique strings)\n";
    expected = line + expected;
  }
  const std::string list = File("list.txt", listText);
  std::string out;
  EXPECT_EQ(Scan({"-files" + list, "-x"}, &out), 254);
  EXPECT_EQ(out, kBanner + expected);
  EXPECT_GT(total, 254);
}

}  // namespace
}  // namespace qor
