// QorStrScan on every Pascal file of the Free Pascal sources, run as a
// process: the report agrees with the engine file by file, no file crashes
// the program, and every file that ends in a fatal error holds a literal that
// really is malformed (listed in the test output). Skips when the sources are
// not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/core/QoExceptions.h"
#include "foundation/text/TextFiles.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/support/TestSupport.h"
#include "wizards/resstrings/ResStrUtils.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

const std::string kSettingsKey = "HKCU\\Software\\Orvel Software\\Qor\\13.0\\ResStrWizard";

bool IsPascalFile(const fs::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(c | 0x20); });
  return ext == ".pas" || ext == ".pp" || ext == ".inc" || ext == ".lpr" || ext == ".dpr";
}

struct FileResult {
  std::string path;
  bool fatal = false;
  String message;
  int line = 0;  // of a malformed literal
  int occurrences = 0;
  int unique = 0;
};

// The engine as QorStrScan runs it: 8-bit text (a byte-order mark read, the
// characters the code page lacks kept), default settings.
FileResult ScanInProcess(const std::string& path, const TResStrOptions& options) {
  FileResult r;
  r.path = path;
  try {
    String text;
    int id = teAnsi;
    if (!TryLoadTextFile(FromFileNameBytes(path), text, id)) RaiseUnsupportedEncoding();
    TStringTokenList list;
    CollectStringTokens(list, text, options);
    r.occurrences = TotalOccurrences(list);
    r.unique = list.Count();
  } catch (const EInvalidStringLiteral& e) {
    r.fatal = true;
    r.message = e.Message();
    r.line = e.Line();
  } catch (const Exception& e) {
    r.fatal = true;
    r.message = e.Message();
  }
  return r;
}

// An independent look at a file that failed: a line, outside comments, on
// which a quote opens a literal that the line does not close. Answers the
// 1-based line number and its text, or 0.
int FindUnclosedLiteral(const std::string& bytes, std::string& lineText) {
  enum { Code, Brace, Paren } state = Code;
  int line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\n' || (c == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) {
      ++line;
      lineStart = i + 1;
      continue;
    }
    if (state == Brace) {
      if (c == '}') state = Code;
      continue;
    }
    if (state == Paren) {
      if (c == '*' && i + 1 < bytes.size() && bytes[i + 1] == ')') {
        state = Code;
        ++i;
      }
      continue;
    }
    if (c == '{') {
      state = Brace;
    } else if (c == '(' && i + 1 < bytes.size() && bytes[i + 1] == '*') {
      state = Paren;
      ++i;
    } else if (c == '/' && i + 1 < bytes.size() && bytes[i + 1] == '/') {
      while (i + 1 < bytes.size() && bytes[i + 1] != '\n' && bytes[i + 1] != '\r') ++i;
    } else if (c == '\'') {
      size_t j = i + 1;
      for (;;) {
        if (j >= bytes.size() || bytes[j] == '\n' || bytes[j] == '\r') {
          const size_t end = bytes.find_first_of("\r\n", lineStart);
          lineText = bytes.substr(lineStart, end == std::string::npos ? std::string::npos : end - lineStart);
          return line;
        }
        if (bytes[j] == '\'') {
          if (j + 1 < bytes.size() && bytes[j + 1] == '\'') {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      i = j;
    }
  }
  return 0;
}

class QorStrScanFpcTest : public testing::Test {
 protected:
  test::HomeScope home_;
  test::TempDir work_;
};

TEST_F(QorStrScanFpcTest, EveryFileOfTheFreePascalSources) {
  const std::string root = test::FpcSourceDir();
  if (root.empty())
    QOR_SKIP_MISSING() << "Free Pascal sources not found (package fpc-source-3.2.2, or set QOR_FPC_SOURCE)";
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (ec) break;
    if (it->is_regular_file(ec) && IsPascalFile(it->path())) files.push_back(it->path().string());
  }
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 1000u);

  const TResStrOptions options(TResStrCharPolicy::Ansi8, false);
  std::vector<FileResult> good;
  std::vector<FileResult> fatal;
  for (const std::string& path : files) {
    FileResult r = ScanInProcess(path, options);
    (r.fatal ? fatal : good).push_back(std::move(r));
  }

  std::string out;
  ASSERT_EQ(test::RunProgram({QORREG_PATH, "add", kSettingsKey, "/v", "MinStringLength", "/d", "2", "/f"}, &out), 0);

  // One run over every file that scans: the report agrees with the engine.
  std::string listText;
  long long total = 0;
  for (const FileResult& r : good) {
    listText += r.path + "\n";
    total += r.unique;
  }
  const std::string list = work_.File("files.txt");
  const std::string report = work_.File("report.txt");
  test::WriteBytes(list, listText);
  const int status = test::RunProgram({QORSTRSCAN_PATH, "-files" + list, "-output" + report, "-x"}, &out);
  EXPECT_EQ(status, total > 254 ? 254 : static_cast<int>(total)) << out;
  std::string expected = "Qor Lumen string scanner\r\n\r\n";
  for (auto it = good.rbegin(); it != good.rend(); ++it) {
    if (it->unique == 0) continue;
    expected += ToAnsi(Format(u"%s  contains %d hard coded strings (%d unique strings)",
                              {FromUtf8(it->path), it->occurrences, it->unique}));
    expected += "\r\n";
  }
  const std::string got = test::ReadBytes(report);
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "the report differs from the engine's counts";

  // Each file that fails runs on its own: a fatal error that names the file
  // and the line of a literal that is really malformed, and no crash.
  for (const FileResult& r : fatal) {
    const int rc = test::RunProgram({QORSTRSCAN_PATH, r.path}, &out);
    EXPECT_EQ(rc, 255) << r.path;
    EXPECT_EQ(r.message, u"Invalid string constant") << r.path;
    std::string lineText;
    const int line = FindUnclosedLiteral(test::ReadBytes(r.path), lineText);
    EXPECT_GT(line, 0) << r.path << ": no unclosed literal found";
    EXPECT_EQ(r.line, line) << r.path;
    EXPECT_NE(out.find("Qor Lumen string scanner: Fatal Error\n" + r.path + "(" + std::to_string(line) +
                       "): Invalid string constant\n"),
              std::string::npos)
        << r.path << "\n"
        << out;
    std::cout << "[ malformed ] " << r.path << ":" << line << ": " << lineText << "\n";
  }
  std::cout << "[ scanned   ] " << files.size() << " files, " << total << " unique strings, " << fatal.size()
            << " with a malformed literal\n";
}

TEST_F(QorStrScanFpcTest, FiveFilesCountedByHand) {
  const std::string root = test::FpcSourceDir();
  if (root.empty())
    QOR_SKIP_MISSING() << "Free Pascal sources not found (package fpc-source-3.2.2, or set QOR_FPC_SOURCE)";
  // Counted by hand from the sources with the default settings, without the
  // engine: every literal outside comments and outside the stretches from
  // "const" / "resourcestring" (const parameters included) to the next
  // "begin"; of those, the ones whose decoded text has at least 2 characters
  // and at least 2 identifier characters (A-Z, a-z, 0-9, "_", codes 192-255;
  // "%s"-style specifiers skipped), on a line without "assert" or
  // "// do not localize" (any case). The counts were reproduced by a short
  // Python script following the same rules, and read through line by line.
  struct Case {
    const char* file;
    int occurrences;
    int unique;
  } cases[] = {
      // 'ParamCount=', 'ParamStr(' twice, 'hh:nn:ss.zzz'; the resource string,
      // the '' and ' ' literals and ') = "' (no identifier characters) are
      // not taken, nor the apostrophe in the leading comment.
      {"packages/fcl-process/examples/dbugsrv.pp", 4, 3},
      // 'SQL error: %s' 7 times, 'Inserting row' 4 times, ten others once;
      // the const DBFILE and '%s = ''%s'''#13 (no identifier characters) not.
      {"packages/sqlite/tests/testapiv3x.pp", 21, 12},
      // ' (TPQEventMonitor: ' 3 times, ' user=''' ' password=''' ' host='''
      // ' dbname=''' 'LISTEN ' 'unlisten ' once; the two resource strings not.
      {"packages/fcl-db/src/sqldb/postgres/pqeventmonitor.pp", 9, 7},
      // 'Const' '+sLineBreak' 'With %s do' 'begin' 'Add(%s);' 'end;'; the const
      // and resourcestring sections, the line tagged "Do not localize" and
      // ' = ', ' ', '   +', ';' not.
      {"packages/fcl-db/src/codegen/fpcgsqlconst.pp", 6, 6},
      // 'Generating ' and 'Done!' 6 times each, '01' 3 times, four others once.
      {"packages/gnutls/examples/srvcacert.pp", 19, 7},
  };
  std::string out;
  ASSERT_EQ(test::RunProgram({QORREG_PATH, "add", kSettingsKey, "/v", "MinStringLength", "/d", "2", "/f"}, &out), 0);
  std::vector<std::string> args = {QORSTRSCAN_PATH};
  std::string expected;
  int total = 0;
  for (const Case& c : cases) {
    const std::string path = root + "/" + c.file;
    args.push_back(path);
    expected = path + "  contains " + std::to_string(c.occurrences) + " hard coded strings (" +
               std::to_string(c.unique) + " unique strings)\n" + expected;
    total += c.unique;
  }
  args.push_back("-x");
  EXPECT_EQ(test::RunProgram(args, &out), total);
  EXPECT_EQ(out.substr(out.find('\n', out.find('\n') + 1) + 1), expected);
}

}  // namespace
}  // namespace qor
