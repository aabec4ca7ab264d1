// The source index's scan over small trees made here: file types, the walk
// and its exclusions, links, the four match modes, errors and stopping.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/core/QoExceptions.h"
#include "foundation/text/TextFiles.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/support/TestSupport.h"
#include "tools/indexer/SourceIndexScan.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Builds small source trees in a temporary folder, scans them with TSourceIndexScan and compares
// the resulting index with exact lists of files and words. Write makes the files; Scan runs one
// scan to its end, normally reading through ReadDisk, and returns the index taken from it. Names
// makes the paths relative but keeps their order, so the comparisons check the walk's order too. A
// test changes the fixture's options before it scans, because the rules take effect while the
// index is built. The two stopping tests drive the scan object themselves, as they must call Stop
// from its callbacks.
void Write(const std::string& path, const std::string& text) {
  // An output stream does not create missing folders, so they have to exist before the file is
  // opened.
  fs::create_directories(fs::path(path).parent_path());
  // Binary mode keeps the line breaks as given. The temporary stream is closed at the end of this
  // statement, so the file is complete before a scan can read it.
  std::ofstream(path, std::ios::binary) << text;
}

void ReadDisk(const String& fileName, String& text) { LoadTextFile(fileName, text); }

// Strips the base folder from the front of a path only; a file outside the base keeps its absolute
// path and so shows up in a failed comparison.
std::vector<std::string> Names(const std::vector<String>& files, const std::string& base) {
  std::vector<std::string> result;
  for (const String& f : files) {
    std::string s = ToUtf8(f);
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    if (s.rfind(base + "/", 0) == 0) s = s.substr(base.size() + 1);
    result.push_back(s);
  }
  return result;
}

// A fatal error fails the calling test but does not end it: the index is still taken and returned,
// so the later checks run as well.
TSourceIndex Scan(const TSourceIndexerScanOptions& options, TIndexScanPlaces places, int* total = nullptr,
                  TSourceIndexScan::TReadText reader = ReadDisk) {
  TSourceIndexScan scan(options, std::move(places), std::move(reader), 3);
  scan.Run();
  EXPECT_FALSE(scan.Fatal()) << ToUtf8(scan.FatalError());
  if (total) *total = scan.Total();
  TSourceIndex index;
  scan.TakeIndex(index);
  return index;
}

// Commas separate types as semicolons do, blanks and empty items drop out, and quotes keep a blank
// inside a type. A wildcard for everything adds no extension, even beside a real type: "*.pas,
// *.*" gives just ".pas".
TEST(IndexerScanOptionsTest, FileTypesGiveExtensions) {
  struct Case {
    const char* fileType;
    std::vector<std::string> extensions;
  } cases[] = {
      {"*.pas;*.inc;*.int;*.dpr", {".pas", ".inc", ".int", ".dpr"}},
      {"*.*", {}},
      {"", {}},
      {" ; *.cs ;; ", {".cs"}},
      {"*.pas, *.*;\"*.my file\"", {".pas", ".my file"}},
      {"*", {}},
  };
  for (const Case& c : cases) {
    TSourceIndexerScanOptions options;
    options.SetFileType(FromUtf8(c.fileType));
    std::vector<std::string> got;
    for (const String& e : options.Extensions()) got.push_back(ToUtf8(e));
    EXPECT_EQ(got, c.extensions) << c.fileType;
    // Types that name no extension count as having no file types at all, so "*.*" and the empty
    // text are alike here.
    EXPECT_EQ(options.HasFileTypes(), !c.extensions.empty()) << c.fileType;
  }
  // Fresh options already accept .pas and .inc, and the comparison ignores case. Only the last
  // extension of the last path part counts: "a.pas/x" has none, and "x.pas.bak" has ".bak".
  TSourceIndexerScanOptions options;
  EXPECT_TRUE(options.IsIndexedFile(u"/src/Unit1.PAS"));
  EXPECT_TRUE(options.IsIndexedFile(u"/src/a.b/x.inc"));
  EXPECT_FALSE(options.IsIndexedFile(u"/src/a.pas/x"));
  EXPECT_FALSE(options.IsIndexedFile(u"/src/x.pas.bak"));
  // The delay is clamped to the range 0 to 1000 rather than refused.
  options.SetScanDelay(5000);
  EXPECT_EQ(options.ScanDelay(), 1000);
  options.SetScanDelay(-3);
  EXPECT_EQ(options.ScanDelay(), 0);
}

class SourceIndexScanTest : public ::testing::Test {
 protected:
  // The words are chosen to overlap. TStringList and TSTRINGLIST differ only in case, TStrX stands
  // in a comment, and Test is both a word of its own and the end of FirstTest. notes.txt has
  // matching words but no indexed extension, and .git is left out of the results below without any
  // exclusion naming it.
  void SetUp() override {
    Write(dir_.File("src/b.pas"), "unit b; uses TStringList; var tstream: Integer; // TStrX\n");
    Write(dir_.File("src/a.pas"), "unit a; procedure Test; procedure FirstTest; Tests 42\n");
    Write(dir_.File("src/sub/c.inc"), "{ Test } TSTRINGLIST TestCase TestCase2 TestSuite\n");
    Write(dir_.File("src/sub/notes.txt"), "Test Test\n");
    Write(dir_.File("src/Backup/d.pas"), "Test\n");
    Write(dir_.File("src/old/e.pas"), "Test\n");
    Write(dir_.File("src/Gold/f.pas"), "Test\n");
    Write(dir_.File("src/.git/g.pas"), "Test\n");
    Write(dir_.File("ide/h.pas"), "Test\n");
    Write(dir_.File("ide/deep/i.pas"), "Test\n");
    Write(dir_.File("proj/p.dpr"), "program p; Test\n");
    // The roots that are walked come from the places given to Scan. Some tests scan folders
    // outside this path, and it does not hold them back.
    options_.SetSearchPath(FromUtf8(dir_.File("src")));
  }

  TempDir dir_;
  TSourceIndexerScanOptions options_;
};

TEST_F(SourceIndexScanTest, WalksRootsInNameOrderWithExclusionsThenIdePathsThenProjectFiles) {
  // The relative name matches the Backup folder in spite of its case, and the absolute one works
  // with a slash at its end.
  options_.SetExcludedPath(FromUtf8("BACKUP;" + dir_.File("src/old") + "/"));
  // The three lists are the search roots, the IDE paths and single project files. Roots are walked
  // with their subfolders, while an IDE path gives only its own files, so ide/deep/i.pas is
  // missing from the expected list.
  TIndexScanPlaces places{{dir_.PathU() + u"/src"}, {dir_.PathU() + u"/ide"}, {dir_.FileU("proj/p.dpr")}};
  int total = 0;
  TSourceIndex index = Scan(options_, places, &total);
  // Gold/ stays: an absolute exclusion names one folder.
  const std::vector<std::string> expected = {"src/Gold/f.pas", "src/a.pas", "src/b.pas",
                                             "src/sub/c.inc",  "ide/h.pas", "proj/p.dpr"};
  EXPECT_EQ(Names(index.Files(), dir_.Path()), expected);
  EXPECT_EQ(total, 6);
  EXPECT_EQ(Names(index.SearchFileNames(u"test", iimExact), dir_.Path()),
            (std::vector<std::string>{"src/Gold/f.pas", "src/a.pas", "src/sub/c.inc", "ide/h.pas", "proj/p.dpr"}));

  // A relative exclusion is text anywhere in the path: "old" drops Gold too.
  options_.SetExcludedPath(u"old");
  // Gold and old go and Backup comes back, as the earlier exclusions were replaced. That leaves
  // four files below src, one from ide and the project file, six again.
  index = Scan(options_, places);
  EXPECT_EQ(Names(index.Files(), dir_.Path()).front(), "src/Backup/d.pas");
  EXPECT_EQ(index.FileCount(), 6);

  // A root that is itself an absolute exclusion is still walked.
  options_.SetExcludedPath(dir_.PathU() + u"/src");
  options_.SetIncludeSubDirs(false);
  index = Scan(options_, {{dir_.PathU() + u"/src"}, {}, {}});
  EXPECT_EQ(Names(index.Files(), dir_.Path()), (std::vector<std::string>{"src/a.pas", "src/b.pas"}));
}

TEST_F(SourceIndexScanTest, AFileUnderTwoRootsIsCountedTwiceAndIndexedOnce) {
  int total = 0;
  // The counting pass takes the folder as often as it is named, so the total is 2 for one c.inc.
  // The word's file list must hold the file's index once, not twice.
  TSourceIndex index = Scan(options_, {{dir_.PathU() + u"/src/sub", dir_.PathU() + u"/src/sub"}, {}, {}}, &total);
  EXPECT_EQ(total, 2);
  EXPECT_EQ(index.FileCount(), 1);
  EXPECT_EQ(index.WordFiles(index.IndexOfWord(u"testcase")), std::vector<int>{0});
}

// Needs a file system that tells case apart; on another one the second Write would overwrite the
// first file.
TEST_F(SourceIndexScanTest, FilesWhoseNamesDifferInCaseAreTwoFiles) {
  Write(dir_.File("case/Unit1.pas"), "Upper\n");
  Write(dir_.File("case/unit1.pas"), "Lower\n");
  TSourceIndex index = Scan(options_, {{dir_.PathU() + u"/case"}, {}, {}});
  EXPECT_EQ(Names(index.Files(), dir_.Path()), (std::vector<std::string>{"case/Unit1.pas", "case/unit1.pas"}));
  EXPECT_EQ(Names(index.SearchFileNames(u"lower", iimExact), dir_.Path()), std::vector<std::string>{"case/unit1.pas"});
}

TEST_F(SourceIndexScanTest, MatchModesAndCaseRules) {
  TSourceIndex index = Scan(options_, {{dir_.PathU() + u"/src"}, {}, {}});
  // Captures the index by reference, so after the rescan further down the same lambda asks the new
  // index.
  auto words = [&](const char* text, TIdentifierMatchMode mode) {
    std::vector<std::string> result;
    for (int w : index.SearchWords(FromUtf8(text), mode)) result.push_back(ToUtf8(index.WordText(w)));
    return result;
  };
  // Case-insensitive: one word per spelling group, as first met (b.pas
  // comes before sub/c.inc).
  EXPECT_EQ(words("tstr", iimStartsWidth), (std::vector<std::string>{"tstream", "TStringList", "TStrX"}));
  // The answer is the spelling found in the source, not the one that was searched for.
  EXPECT_EQ(words("TESTS", iimExact), (std::vector<std::string>{"Tests"}));
  EXPECT_EQ(words("Test", iimStartsWidth),
            (std::vector<std::string>{"Test", "TestCase", "TestCase2", "Tests", "TestSuite"}));
  // A word counts as ending with itself, so Test is listed beside FirstTest.
  EXPECT_EQ(words("test", iimEndsWith), (std::vector<std::string>{"FirstTest", "Test"}));
  // A run of digits is indexed as a word like any other.
  EXPECT_EQ(words("42", iimExact), (std::vector<std::string>{"42"}));
  EXPECT_TRUE(words("Tes", iimExact).empty());
  // Empty text finds nothing, although it is contained in every word.
  EXPECT_TRUE(words("", iimContains).empty());
  // Contains: three words of c.inc match, the file is listed once, after
  // the files of the words before them.
  EXPECT_EQ(Names(index.SearchFileNames(u"estc", iimContains), dir_.Path()),
            (std::vector<std::string>{"src/sub/c.inc"}));
  // Files come in the order of the matching words. FirstTest sorts first and brings a.pas; Test
  // then adds the other files in walk order, and a.pas is not repeated.
  EXPECT_EQ(
      Names(index.SearchFileNames(u"test", iimContains), dir_.Path()),
      (std::vector<std::string>{"src/a.pas", "src/Backup/d.pas", "src/Gold/f.pas", "src/old/e.pas", "src/sub/c.inc"}));

  options_.SetCaseSensitive(true);
  // A new scan is needed, since the grouping of spellings is settled while the index is built.
  index = Scan(options_, {{dir_.PathU() + u"/src"}, {}, {}});
  EXPECT_TRUE(index.CaseSensitive());
  // Order now follows the character codes: "X" comes before "i", so TStrX precedes TStringList.
  // tstream and TSTRINGLIST no longer match the prefix.
  EXPECT_EQ(words("TStr", iimStartsWidth), (std::vector<std::string>{"TStrX", "TStringList"}));
  EXPECT_EQ(words("TSTRINGLIST", iimExact), (std::vector<std::string>{"TSTRINGLIST"}));
  EXPECT_TRUE(words("tests", iimExact).empty());
  EXPECT_EQ(words("Test", iimEndsWith), (std::vector<std::string>{"FirstTest", "Test"}));
}

TEST_F(SourceIndexScanTest, LanguageModeDecidesWhetherCommentsAndStringsCount) {
  Write(dir_.File("lang/x.pas"), "unit x; { InComment } const s = 'InString'; // InLine\nvar &begin: Real;\n");
  const TIndexScanPlaces places{{dir_.PathU() + u"/lang"}, {}, {}};
  // Scan takes the places by value, so the same constant can serve both scans.
  TSourceIndex plain = Scan(options_, places);
  EXPECT_GE(plain.IndexOfWord(u"InComment"), 0);
  EXPECT_GE(plain.IndexOfWord(u"InString"), 0);
  options_.SetLanguageMode(TSourceLanguageKind::lanPascal);
  TSourceIndex pascal = Scan(options_, places);
  EXPECT_EQ(pascal.IndexOfWord(u"InComment"), -1);
  EXPECT_EQ(pascal.IndexOfWord(u"InString"), -1);
  EXPECT_EQ(pascal.IndexOfWord(u"InLine"), -1);
  // The & that marks an escaped name is not part of the word.
  EXPECT_GE(pascal.IndexOfWord(u"begin"), 0);
  EXPECT_GE(pascal.IndexOfWord(u"Real"), 0);
}

TEST_F(SourceIndexScanTest, FileErrorsAreListedAndTheScanGoesOn) {
  // Fails for one file only, to show that an error from the reader stays with its file.
  auto reader = [](const String& fileName, String& text) {
    if (ExtractFileName(fileName) == u"b.pas") throw EQoToolsException(u"cannot read");
    LoadTextFile(fileName, text);
  };
  options_.SetIncludeSubDirs(false);
  TSourceIndex index = Scan(options_, {{dir_.PathU() + u"/src"}, {}, {}}, nullptr, reader);
  // The unreadable file keeps its place in the file list. It has an entry in Errors and none of
  // its words are in the index.
  EXPECT_EQ(index.FileCount(), 2);
  ASSERT_EQ(index.Errors().size(), 1u);
  EXPECT_EQ(ToUtf8(index.Errors()[0]), dir_.File("src/b.pas") + " - cannot read");
  EXPECT_EQ(index.IndexOfWord(u"tstream"), -1);
  EXPECT_GE(index.IndexOfWord(u"FirstTest"), 0);
}

// One link leads back to the root and one to the folder that holds it. Neither adds anything, even
// to the total, unlike a root that is named twice.
TEST_F(SourceIndexScanTest, SymbolicLinkLoopsEnd) {
  fs::create_symlink(dir_.File("src"), dir_.File("src/sub/loop"));
  fs::create_symlink(dir_.File("src/sub"), dir_.File("src/sub/self"));
  int total = 0;
  TSourceIndex index = Scan(options_, {{dir_.PathU() + u"/src"}, {}, {}}, &total);
  EXPECT_EQ(total, 6);
  EXPECT_EQ(index.FileCount(), 6);
}

TEST_F(SourceIndexScanTest, StoppedInTheCountingPassLeavesAnEmptyIndex) {
  TSourceIndexScan scan(options_, {{dir_.PathU() + u"/src"}, {}, {}}, ReadDisk, 2);
  int passes = 0;
  // Pass 1 is the counting pass, so stopping there leaves the total at 0. The callback still comes
  // for the second pass, hence two calls.
  scan.OnPass = [&](int pass) {
    ++passes;
    if (pass == 1) scan.Stop();
  };
  scan.Run();
  TSourceIndex index(true);
  scan.TakeIndex(index);
  EXPECT_EQ(passes, 2);
  EXPECT_EQ(scan.Total(), 0);
  EXPECT_EQ(index.FileCount(), 0);
  EXPECT_EQ(index.WordCount(), 0);
  // Stopping is a normal end, not a fatal error.
  EXPECT_FALSE(scan.Fatal());
}

TEST_F(SourceIndexScanTest, StoppedWhileIndexingKeepsAPrefixOfTheFiles) {
  for (int i = 0; i < 100; ++i) {
    // Numbers from 1000 to 1099 have the same length, so name order is number order and file i of
    // the index can be checked against i.
    Write(dir_.File("many/f" + std::to_string(1000 + i) + ".pas"), "Common Word" + std::to_string(i) + "\n");
  }
  TSourceIndexScan scan(options_, {{dir_.PathU() + u"/many"}, {}, {}}, ReadDisk, 3);
  std::vector<int> progress;
  // Progress comes for every twentieth file, so 40 is the last number seen after the stop.
  scan.OnProgress = [&](int number, int total, const String&) {
    progress.push_back(number);
    EXPECT_EQ(total, 100);
    if (number == 40) scan.Stop();
  };
  scan.Run();
  TSourceIndex index;
  scan.TakeIndex(index);
  EXPECT_EQ(progress, (std::vector<int>{0, 20, 40}));
  // Files 0 to 40 may be in, but how many were finished when the stop took effect depends on
  // timing. The checks below therefore work with whatever number was kept.
  ASSERT_LE(index.FileCount(), 41);
  const int kept = index.FileCount();
  // Every kept file is there with its words, and no word of another.
  const int common = index.IndexOfWord(u"common");
  std::vector<int> all;
  for (int i = 0; i < kept; ++i) {
    all.push_back(i);
    EXPECT_EQ(ToUtf8(index.FileName(i)), dir_.File("many/f" + std::to_string(1000 + i) + ".pas"));
    EXPECT_GE(index.IndexOfWord(u"Word" + IntToStr(i)), 0) << i;
  }
  // With no file kept the word "common" was not found either, and there is no word index to ask
  // with.
  if (kept > 0) {
    EXPECT_EQ(index.WordFiles(common), all);
  }
  for (int i = kept; i < 100; ++i) EXPECT_EQ(index.IndexOfWord(u"Word" + IntToStr(i)), -1) << i;
  // One own word for each kept file plus the shown "Common": 30 kept files give 31 words.
  EXPECT_EQ(index.WordCount(), kept == 0 ? 0 : kept + 1);
}

}  // namespace
}  // namespace qor
