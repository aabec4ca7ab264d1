// The directory scanner: filters, Stop and Skip, hidden folders, link loops,
// and the Free Pascal sources against find.

#include "foundation/core/DirectoryScanner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string N(StringView s) { return ToUtf8(s); }

void Touch(const std::string& path) { test::WriteBytes(path, "x"); }

// Records every call as "F path", "D path" or "S path" relative to the root.
struct Recorder {
  std::string root;  // with a trailing '/'
  std::vector<std::string> calls;
  std::string stopAtFile;
  std::string stopAtDirectory;
  std::string skipDirectory;

  std::string Rel(const String& path) const {
    std::string p = N(path);
    return p.rfind(root, 0) == 0 ? p.substr(root.size()) : "OUTSIDE " + p;
  }

  void Attach(TDirectoryScanner& scanner) {
    scanner.OnFile = [this](const String& path, int attributes, bool& stop) {
      EXPECT_EQ(attributes & faDirectory, 0) << N(path);
      calls.push_back("F " + Rel(path));
      if (Rel(path) == stopAtFile) stop = true;
    };
    scanner.OnDirectory = [this](const String& path, int attributes, bool& stop) {
      EXPECT_NE(attributes & faDirectory, 0) << N(path);
      calls.push_back("D " + Rel(path));
      if (Rel(path) == stopAtDirectory) stop = true;
    };
    scanner.OnSkipDirectory = [this](const String& path, int, bool& skip) {
      calls.push_back("S " + Rel(path));
      if (Rel(path) == skipDirectory) skip = true;
    };
  }
};

class DirectoryScannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // a.pas  b.txt  .hidden.pas  sub/{c.pas, d.PAS, e.pas.bak, deep/{f.pas, f2.pas}}
    // z/{g.pas}  .git/{h.pas}
    Touch(dir_.File("a.pas"));
    Touch(dir_.File("b.txt"));
    Touch(dir_.File(".hidden.pas"));
    fs::create_directories(dir_.File("sub/deep"));
    Touch(dir_.File("sub/c.pas"));
    Touch(dir_.File("sub/d.PAS"));
    Touch(dir_.File("sub/e.pas.bak"));
    Touch(dir_.File("sub/deep/f.pas"));
    Touch(dir_.File("sub/deep/f2.pas"));
    fs::create_directories(dir_.File("z"));
    Touch(dir_.File("z/g.pas"));
    fs::create_directories(dir_.File(".git"));
    Touch(dir_.File(".git/h.pas"));
    recorder_.root = dir_.Path() + "/";
    recorder_.Attach(scanner_);
  }

  std::vector<std::string> Scan() {
    scanner_.Scan(dir_.PathU());
    return recorder_.calls;
  }

  TempDir dir_;
  TDirectoryScanner scanner_;
  Recorder recorder_;
};

TEST_F(DirectoryScannerTest, ReportsEverythingInNameOrderAndSkipsDotFolders) {
  EXPECT_TRUE(scanner_.Recursive());
  EXPECT_EQ(scanner_.Extension(), u"");
  const std::vector<std::string> expected = {
      "F .hidden.pas",     "F a.pas",         "F b.txt",    "D sub",      "S sub",
      "F sub/c.pas",       "F sub/d.PAS",     "D sub/deep", "S sub/deep", "F sub/deep/f.pas",
      "F sub/deep/f2.pas", "F sub/e.pas.bak", "D z",        "S z",        "F z/g.pas"};
  EXPECT_EQ(Scan(), expected);
}

TEST_F(DirectoryScannerTest, ExtensionIgnoresCaseAndComparesFromTheLastDot) {
  scanner_.SetExtension(u".PAS");
  const std::vector<std::string> expected = {"F .hidden.pas",    "F a.pas",           "D sub",      "S sub",
                                             "F sub/c.pas",      "F sub/d.PAS",       "D sub/deep", "S sub/deep",
                                             "F sub/deep/f.pas", "F sub/deep/f2.pas", "D z",        "S z",
                                             "F z/g.pas"};
  EXPECT_EQ(Scan(), expected);
}

TEST_F(DirectoryScannerTest, NotRecursiveIgnoresFolders) {
  scanner_.SetRecursive(false);
  EXPECT_EQ(Scan(), (std::vector<std::string>{"F .hidden.pas", "F a.pas", "F b.txt"}));
}

TEST_F(DirectoryScannerTest, StopEndsOnlyTheCurrentFoldersListing) {
  // Stop at the first file of sub/deep: the rest of sub/deep is not listed,
  // sub and the root go on.
  recorder_.stopAtFile = "sub/deep/f.pas";
  std::vector<std::string> expected = {"F .hidden.pas",   "F a.pas",     "F b.txt",    "D sub",      "S sub",
                                       "F sub/c.pas",     "F sub/d.PAS", "D sub/deep", "S sub/deep", "F sub/deep/f.pas",
                                       "F sub/e.pas.bak", "D z",         "S z",        "F z/g.pas"};
  EXPECT_EQ(Scan(), expected);

  // Stop at the first file of sub: the rest of sub is not listed.
  recorder_.calls.clear();
  recorder_.stopAtFile = "sub/c.pas";
  expected = {"F .hidden.pas", "F a.pas", "F b.txt", "D sub", "S sub", "F sub/c.pas", "D z", "S z", "F z/g.pas"};
  EXPECT_EQ(Scan(), expected);

  // Stop in OnDirectory: that folder is not entered and its parent's
  // listing ends.
  recorder_.calls.clear();
  recorder_.stopAtFile.clear();
  recorder_.stopAtDirectory = "sub/deep";
  expected = {"F .hidden.pas", "F a.pas",    "F b.txt", "D sub", "S sub",    "F sub/c.pas",
              "F sub/d.PAS",   "D sub/deep", "D z",     "S z",   "F z/g.pas"};
  EXPECT_EQ(Scan(), expected);
}

TEST_F(DirectoryScannerTest, SkipDirectoryPreventsDescent) {
  recorder_.skipDirectory = "sub";
  const std::vector<std::string> expected = {"F .hidden.pas", "F a.pas", "F b.txt", "D sub",
                                             "S sub",         "D z",     "S z",     "F z/g.pas"};
  EXPECT_EQ(Scan(), expected);
}

TEST_F(DirectoryScannerTest, HandlerExceptionsReachTheCaller) {
  scanner_.OnFile = [](const String& path, int, bool&) {
    if (ExtractFileName(path) == u"c.pas") throw std::runtime_error("handler failed");
  };
  EXPECT_THROW(Scan(), std::runtime_error);
}

TEST(DirectoryScanner, MissingAndEmptyFoldersReportNothing) {
  TDirectoryScanner scanner;
  int calls = 0;
  scanner.OnFile = [&](const String&, int, bool&) { ++calls; };
  scanner.OnDirectory = [&](const String&, int, bool&) { ++calls; };
  TempDir dir;
  scanner.Scan(dir.FileU("missing"));
  scanner.Scan(u"");  // not the root of the file system
  Touch(dir.File("plain-file"));
  scanner.Scan(dir.FileU("plain-file"));
  EXPECT_EQ(calls, 0);
  // A trailing '/' is optional; paths are folder + '/' + name.
  std::vector<String> paths;
  scanner.OnFile = [&](const String& path, int, bool&) { paths.push_back(path); };
  scanner.Scan(dir.PathU() + u"/");
  scanner.Scan(dir.PathU());
  EXPECT_EQ(paths, (std::vector<String>{dir.FileU("plain-file"), dir.FileU("plain-file")}));
}

TEST(DirectoryScanner, UnreadableFolderIsSilent) {
  TempDir dir;
  fs::create_directories(dir.File("locked"));
  Touch(dir.File("locked/x.pas"));
  Touch(dir.File("y.pas"));
  chmod(dir.File("locked").c_str(), 0);
  // Without the superuser's override rights, which could read every folder.
  const int rc = test::RunWithoutOverrideRights([&] {
    std::vector<std::string> files;
    TDirectoryScanner scanner;
    scanner.OnFile = [&](const String& path, int, bool&) { files.push_back(N(ExtractFileName(path))); };
    scanner.Scan(dir.PathU());
    return files == std::vector<std::string>{"y.pas"} ? 0 : 2;
  });
  chmod(dir.File("locked").c_str(), 0755);
  if (rc == 77) QOR_SKIP_MISSING() << "cannot drop the right to override permissions";
  EXPECT_EQ(rc, 0);
}

TEST(DirectoryScanner, SymbolicLinkLoopsEndAndOtherLinksAreFollowed) {
  TempDir dir;
  // root/a/b/up -> ../.. (the root itself), root/a/self -> . , root/a/b/side -> ../../c,
  // root/c/back -> ../a, a fifo and a dangling link.
  fs::create_directories(dir.File("a/b"));
  fs::create_directories(dir.File("c"));
  Touch(dir.File("a/b/unit.pas"));
  Touch(dir.File("c/other.pas"));
  fs::create_directory_symlink("../..", dir.File("a/b/up"));
  fs::create_directory_symlink(".", dir.File("a/self"));
  fs::create_directory_symlink("../../c", dir.File("a/b/side"));
  fs::create_directory_symlink("../a", dir.File("c/back"));
  fs::create_symlink("nowhere.pas", dir.File("c/dangling.pas"));
  ASSERT_EQ(mkfifo(dir.File("c/pipe.pas").c_str(), 0600), 0);

  Recorder recorder;
  recorder.root = dir.Path() + "/";
  TDirectoryScanner scanner;
  scanner.SetExtension(u".pas");
  recorder.Attach(scanner);
  scanner.Scan(dir.PathU());
  const std::vector<std::string> expected = {
      "D a",
      "S a",
      "D a/b",
      "S a/b",
      "D a/b/side",
      "S a/b/side",  // c, reached through a link: not entered yet
      "D a/b/side/back",
      "S a/b/side/back",       // a again: not entered
      "F a/b/side/other.pas",  // neither the fifo nor the dangling link
      "F a/b/unit.pas",
      "D a/b/up",
      "S a/b/up",  // the root: not entered
      "D a/self",
      "S a/self",  // a: not entered
      "D c",
      "S c",  // entered already through a/b/side: every folder once per scan
  };
  EXPECT_EQ(recorder.calls, expected);
  int symlinked = 0;
  scanner.OnDirectory = [&](const String&, int attributes, bool&) { symlinked += (attributes & faSymLink) != 0; };
  scanner.OnFile = nullptr;
  scanner.OnSkipDirectory = nullptr;
  scanner.Scan(dir.PathU());
  EXPECT_EQ(symlinked, 4);
}

// Folders that link twice to the next one: every folder is entered once, so
// the scan ends after one file per folder instead of doubling per level.
TEST(DirectoryScanner, LinkDiamondsEnterEachFolderOnce) {
  TempDir dir;
  constexpr int kLevels = 14;
  for (int i = 0; i < kLevels; ++i) {
    const std::string level = dir.File("l" + std::to_string(i));
    fs::create_directories(level);
    Touch(level + "/unit.pas");
    if (i + 1 < kLevels) {
      fs::create_directory_symlink("../l" + std::to_string(i + 1), level + "/a");
      fs::create_directory_symlink("../l" + std::to_string(i + 1), level + "/b");
    }
  }
  std::vector<String> files;
  TDirectoryScanner scanner;
  scanner.OnFile = [&](const String& path, int, bool&) { files.push_back(path); };
  scanner.Scan(dir.FileU("l0"));
  // l0 lies below the scan's root, l1 ... beside it: nothing else is found.
  EXPECT_EQ(files, std::vector<String>{dir.FileU("l0/unit.pas")});
  files.clear();
  scanner.Scan(dir.PathU());
  EXPECT_EQ(files.size(), static_cast<size_t>(kLevels));
  std::vector<std::string> names;
  for (const String& file : files) names.push_back(N(file));
  SafeSort(names, [](const std::string& a, const std::string& b) { return a.compare(b); });
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "a file reported twice";
  files.clear();
  scanner.SetFollowLinksOutsideRoot(true);
  scanner.Scan(dir.FileU("l0"));
  EXPECT_EQ(files.size(), static_cast<size_t>(kLevels));
}

// A link to a folder outside the root (the file system's root, the home
// folder, a parent) is neither reported nor entered unless the caller asks;
// links to files are reported wherever they lead.
TEST(DirectoryScanner, LinksOutOfTheRootAreNotFollowedUnlessAsked) {
  TempDir dir;
  fs::create_directories(dir.File("tree/src"));
  fs::create_directories(dir.File("outside/lib"));
  Touch(dir.File("tree/src/unit.pas"));
  Touch(dir.File("outside/lib/shared.pas"));
  Touch(dir.File("outside/single.pas"));
  fs::create_directory_symlink("/", dir.File("tree/src/disk"));
  fs::create_directory_symlink(dir.Path(), dir.File("tree/parent"));
  fs::create_directory_symlink("../../outside/lib", dir.File("tree/src/lib"));
  fs::create_directory_symlink("src", dir.File("tree/inside"));
  fs::create_symlink("../outside/single.pas", dir.File("tree/single.pas"));
  fs::create_directory_symlink("tree", dir.File("via-link"));

  for (const char* root : {"tree", "via-link"}) {
    Recorder recorder;
    recorder.root = dir.File(root) + "/";
    TDirectoryScanner scanner;
    recorder.Attach(scanner);
    scanner.Scan(dir.FileU(root));
    const std::vector<std::string> expected = {
        "D inside", "S inside", "F inside/unit.pas", "F single.pas", "D src", "S src",  // src: entered already
    };
    EXPECT_EQ(recorder.calls, expected) << root;

    recorder.calls.clear();
    scanner.SetFollowLinksOutsideRoot(true);
    scanner.OnSkipDirectory = [&](const String& path, int, bool& skip) {
      recorder.calls.push_back("S " + recorder.Rel(path));
      skip = EndsStr(u"/disk", path);  // not the whole disk, in a test
    };
    scanner.Scan(dir.FileU(root));
    const std::vector<std::string> followed = {
        "D inside",
        "S inside",
        "D inside/disk",
        "S inside/disk",
        "D inside/lib",
        "S inside/lib",
        "F inside/lib/shared.pas",
        "F inside/unit.pas",
        "D parent",
        "S parent",
        "D parent/outside",
        "S parent/outside",
        "D parent/outside/lib",
        "S parent/outside/lib",  // entered already
        "F parent/outside/single.pas",
        "D parent/tree",
        "S parent/tree",  // the root
        "D parent/via-link",
        "S parent/via-link",  // the root again
        "F single.pas",
        "D src",
        "S src",
    };
    EXPECT_EQ(recorder.calls, followed) << root;
  }
}

// The .pas files of the Free Pascal sources are those find lists.
TEST(DirectoryScanner, FreePascalSourcesMatchFind) {
  const std::string root = test::FpcSourceDir();
  if (root.empty()) QOR_SKIP_MISSING() << "the Free Pascal sources (fpc-source-3.2.2) are not installed";
  std::string output;
  const int rc = test::RunProgram({"find", "-L", root, "-mindepth", "1", "-type", "d", "-name", ".*", "-prune", "-o",
                                   "-type", "f", "-iname", "*.pas", "-print"},
                                  &output);
  if (rc == 127 || rc == -1) QOR_SKIP_MISSING() << "find is not available";
  ASSERT_EQ(rc, 0);
  std::vector<std::string> expected;
  for (size_t start = 0; start < output.size();) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    if (end > start) expected.push_back(output.substr(start, end - start));
    start = end + 1;
  }
  SafeSort(expected, [](const std::string& a, const std::string& b) { return a.compare(b); });

  std::vector<std::string> reported;
  TDirectoryScanner scanner;
  scanner.SetExtension(u".pas");
  scanner.OnFile = [&](const String& path, int, bool&) { reported.push_back(N(path)); };
  scanner.Scan(FromUtf8(root));
  SafeSort(reported, [](const std::string& a, const std::string& b) { return a.compare(b); });
  // Both give root + "/" + relative path.
  ASSERT_GT(expected.size(), 1000u);
  EXPECT_EQ(reported.size(), expected.size());
  EXPECT_EQ(reported, expected);
}

}  // namespace
}  // namespace qor
