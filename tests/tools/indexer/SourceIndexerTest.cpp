// The index as the indexer window keeps it: starting scans, their end and
// progress on the main thread, stopping, the countdown, and the host's
// reads handed to the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "foundation/core/QoExceptions.h"
#include "foundation/text/TextFiles.h"
#include "platform/os/BackgroundWork.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/support/TestSupport.h"
#include "tools/indexer/SourceIndexer.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Tests the indexer without its window: a scan is started on the main thread, its results arrive
// through the message loop, and the callbacks and states are compared with exact lists. FakeHost
// plays the IDE and counts its reads, including those made off the main thread. RunUntilIdle
// drives the loop, without which a started scan would not be seen to end. The last test drops the
// fixed order and stops or destroys indexers at random moments.
void Write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A host that answers reads from its "open buffers" (on the main thread
// only) and names its paths.
class FakeHost : public ISourceIndexerServices {
 public:
  // A host is one of the conditions for the automatic scan; the tests with TNullIndexerServices
  // show the case without one.
  bool IsHosted() override { return true; }
  bool FileAvailable(const String& fileName) override { return FileExists(fileName); }
  bool FocusEditor() override { return false; }
  void ShowIndexer() override {}
  void GetTopFileName(String& fileName) override { fileName.clear(); }
  void GetSettingsKey(String& key) override { key.clear(); }
  void OpenFile(const String&) override {}
  void GotoFilePos(const String&, int, int) override {}
  void GetIdentifierAtCursor(String& identifier) override { identifier.clear(); }
  int GetHostKind() override { return kIndexerHostIDE; }
  void GetFileText(const String& fileName, String& text) override {
    ++reads;
    // The counters are plain integers without a lock, which is enough as long as the reads do come
    // on the main thread.
    if (!IsMainThread()) ++offMainThread;
    // This text differs from what SetUp writes to disk, so the index shows which of the two was
    // read.
    if (ExtractFileName(fileName) == u"open.pas") {
      text = u"unit open; BufferOnly\n";
      return;
    }
    LoadTextFile(fileName, text);
  }
  void GetSearchPaths(int flags, TStrings& target) override {
    // flags is a set of bits; the library is added whenever its bit is among them, whatever else
    // was asked for.
    if (flags & kIndexerPathLibrary) target.Add(library);
  }
  void GetProjectFiles(TStrings& strings, int mode) override {
    if (mode != kIndexerProjectFilesNone) {
      for (const String& f : projectFiles) strings.Add(f);
    }
  }

  int reads = 0;
  int offMainThread = 0;
  String library;
  std::vector<String> projectFiles;
};

class SourceIndexerTest : public ::testing::Test {
 protected:
  // Gives 46 files below src. The numbers from 100 to 144 have the same length, so f100.pas is
  // first in name order and open.pas is last.
  void SetUp() override {
    for (int i = 0; i < 45; ++i)
      Write(dir_.File("src/f" + std::to_string(100 + i) + ".pas"), "Shared Own" + std::to_string(i) + "\n");
    Write(dir_.File("src/open.pas"), "unit open; DiskOnly\n");
    Write(dir_.File("lib/l.pas"), "LibraryWord\n");
    Write(dir_.File("lib/deep/d.pas"), "DeepWord\n");
  }

  // Runs the loop until the indexer's scan has ended (at most 20 s).
  bool RunUntilIdle(TSourceIndexer& indexer) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The end of the scan is not enough: background work may still be pending, and a test should
    // not go on while it is.
    while (indexer.Scanning() || BackgroundWorkPending()) {
      // Returning false lets the caller's ASSERT_TRUE end the test instead of letting it hang.
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (loop_.ProcessMessages() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  TMainLoop loop_;
  TempDir dir_;
};

TEST_F(SourceIndexerTest, RefusesWithoutFileTypesOrPlacesBeforeAnythingChanges) {
  struct Case {
    const char* fileType;
    const char* searchPath;
    const Char* message;
  } cases[] = {
      {"*.*", "/src", kNoFileTypes},
      {"", "/src", kNoFileTypes},
      {"*.pas", " ; ", kEmptyScanFilter},
  };
  for (const Case& c : cases) {
    // A new indexer for each case makes sure that the state checked below was not left behind by
    // an earlier refusal.
    TSourceIndexer indexer(std::make_shared<TNullIndexerServices>());
    indexer.Options().SetFileType(FromUtf8(c.fileType));
    indexer.Options().SetSearchPath(FromUtf8(c.searchPath));
    try {
      indexer.RefreshIndex();
      ADD_FAILURE() << "no refusal for " << c.fileType;
    } catch (const EQoToolsException& e) {
      // The refusal reaches the caller of RefreshIndex directly as an exception; the checks after
      // it show that no scan was begun.
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(indexer.State(), isNoIndex);
    EXPECT_FALSE(indexer.Busy());
    EXPECT_FALSE(indexer.Scanning());
    EXPECT_EQ(ToUtf8(indexer.StateText()), " No index");
  }
}

TEST_F(SourceIndexerTest, AScanReportsProgressAndItsSummaryOnTheMainThread) {
  auto host = std::make_shared<FakeHost>();
  host->library = dir_.FileU("lib");
  // d.pas lies in a subfolder of the library that is not walked, so DeepWord can come only from
  // the project file list. The file that does not exist is left out without an error.
  host->projectFiles = {dir_.FileU("lib/deep/d.pas"), dir_.FileU("missing.pas")};
  TSourceIndexer indexer(host);
  indexer.Options().SetSearchPath(dir_.FileU("src"));
  indexer.Options().SetIDEPaths(kIndexerPathLibrary | kIndexerPathProjectGroup);
  indexer.Options().SetProjectFiles(kIndexerProjectFilesGroup);
  std::vector<std::string> texts;
  std::vector<int> states;
  // The callbacks are set before the scan starts; otherwise the change to isScanning would be
  // missed.
  indexer.OnStatusText = [&] { texts.push_back(ToUtf8(indexer.StatusText())); };
  indexer.OnStateChange = [&] { states.push_back(indexer.State()); };
  int done = 0;
  indexer.OnScanDone = [&] { ++done; };
  indexer.RefreshIndex();
  // Nothing has run the loop yet, so these checks see the state that RefreshIndex itself leaves.
  EXPECT_TRUE(indexer.Busy());
  EXPECT_EQ(indexer.State(), isScanning);
  EXPECT_EQ(ToUtf8(indexer.EmptyViewerText()), "Scanning...");
  ASSERT_TRUE(RunUntilIdle(indexer));
  EXPECT_EQ(done, 1);
  EXPECT_EQ(states, (std::vector<int>{isScanning, isReady}));
  EXPECT_FALSE(indexer.Busy());
  const TSourceIndex& index = indexer.Index();
  // 46 files below the root, the library's own file (not its subfolder) and
  // the project file that exists.
  EXPECT_EQ(index.FileCount(), 48);
  // One read for each file: counting the files does not read them.
  EXPECT_EQ(host->reads, 48);
  EXPECT_EQ(host->offMainThread, 0);
  EXPECT_GE(index.IndexOfWord(u"BufferOnly"), 0);
  // The host's text wins over the file on disk.
  EXPECT_EQ(index.IndexOfWord(u"DiskOnly"), -1);
  EXPECT_GE(index.IndexOfWord(u"LibraryWord"), 0);
  EXPECT_GE(index.IndexOfWord(u"DeepWord"), 0);
  ASSERT_FALSE(texts.empty());
  // The numbers start at 0, and the total is known before the first file is read.
  EXPECT_EQ(texts.front(), "Scanning file 0 of 48 (" + dir_.File("src/f100.pas") + ")");
  const std::string summary = texts.back();
  // The elapsed time differs from run to run, so only the text before it and the closing " ms)"
  // are compared. The word count is taken from the index itself.
  const std::string expected = "48 files, " + std::to_string(index.WordCount()) +
                               " words [Plain text] [Library,\"All Projects\"] " + dir_.File("src") + " (";
  EXPECT_EQ(summary.substr(0, expected.size()), expected);
  EXPECT_EQ(summary.substr(summary.size() - 4), " ms)") << summary;
  EXPECT_EQ(texts.size(), 4u) << "files 0, 20, 40 and the summary";
}

TEST_F(SourceIndexerTest, AbortLeavesAPartialIndexAndTheCountdownCancels) {
  TSourceIndexer indexer(std::make_shared<FakeHost>());
  indexer.Options().SetSearchPath(dir_.FileU("src"));
  // Stops the scan from inside its counting pass. AbortScan alone would race with a scan this
  // short, and the number of files kept could vary.
  indexer.OnScanCreated = [&](TSourceIndexScan& scan) {
    scan.OnPass = [&scan](int pass) {
      if (pass == 1) scan.Stop();
    };
  };
  indexer.RefreshIndex();
  // Only asks for the end. The state stays isAborting until the loop has run and the scan is over.
  indexer.AbortScan();
  EXPECT_EQ(indexer.State(), isAborting);
  EXPECT_EQ(ToUtf8(indexer.StateText()), " Aborting");
  ASSERT_TRUE(RunUntilIdle(indexer));
  EXPECT_EQ(indexer.State(), isAborted);
  EXPECT_EQ(indexer.Index().FileCount(), 0);
  // The text speaks of a partial index even when the abort left it without files.
  EXPECT_EQ(ToUtf8(indexer.EmptyViewerText()), "Partial index available\nEnter search string...");

  // The countdown: only with a host and AutoScan; Cancel returns to state 0.
  TSourceIndexer plain(std::make_shared<TNullIndexerServices>());
  plain.Options().SetAutoScan(true);
  // Without a host the call does nothing, although AutoScan is on.
  plain.StartAutoScan(false);
  EXPECT_EQ(plain.State(), isNoIndex);
  TSourceIndexer hosted(std::make_shared<FakeHost>());
  hosted.Options().SetAutoScan(true);
  hosted.Options().SetScanDelay(2);
  hosted.StartAutoScan(true);
  EXPECT_EQ(hosted.State(), isNoIndex) << "a debugger is attached";
  hosted.StartAutoScan(false);
  EXPECT_EQ(hosted.State(), isCountdown);
  // No scan is running during the countdown, so the cancel takes effect at once and the loop need
  // not run.
  hosted.AbortScan();
  EXPECT_EQ(hosted.State(), isNoIndex);
}

TEST_F(SourceIndexerTest, TheCountdownEndsInAScanAndItsFailureIsShown) {
  TSourceIndexer indexer(std::make_shared<FakeHost>());
  indexer.Options().SetAutoScan(true);
  // The test calls CountdownTick itself, so no real time passes. From 2 the first tick leaves 1
  // and the second starts the scan.
  indexer.Options().SetScanDelay(2);
  indexer.Options().SetSearchPath(u"");
  indexer.StartAutoScan(false);
  indexer.CountdownTick();
  EXPECT_EQ(ToUtf8(indexer.StatusText()), "Starting auto scan in 1 seconds");
  // The scan is refused because there is nowhere to search. Here the refusal ends up in the status
  // text instead of being thrown, as no caller could handle it, and the state falls back to
  // isNoIndex.
  indexer.CountdownTick();
  EXPECT_EQ(indexer.State(), isNoIndex);
  EXPECT_EQ(indexer.StatusText(), kEmptyScanFilter);

  // The failed attempt does not block a later one: with a usable path the same countdown leads to
  // a scan. It finds two files because a search root is walked with its subfolders.
  indexer.Options().SetSearchPath(dir_.FileU("lib"));
  indexer.StartAutoScan(false);
  indexer.CountdownTick();
  indexer.CountdownTick();
  EXPECT_EQ(indexer.State(), isScanning);
  ASSERT_TRUE(RunUntilIdle(indexer));
  EXPECT_EQ(indexer.State(), isReady);
  EXPECT_EQ(indexer.Index().FileCount(), 2);
}

TEST_F(SourceIndexerTest, AFatalScanErrorIsReportedAndTheIndexIsNotCalledReady) {
  TSourceIndexer indexer(std::make_shared<TNullIndexerServices>());
  indexer.Options().SetSearchPath(dir_.FileU("src"));
  // An exception from the progress callback ends the whole scan, unlike a file that cannot be
  // read, which is only listed.
  indexer.OnScanCreated = [](TSourceIndexScan& scan) {
    scan.OnProgress = [](int number, int, const String&) {
      if (number == 20) throw EQoToolsException(u"out of luck");
    };
  };
  std::vector<std::string> reports;
  indexer.OnFatalError = [&](const String& message, const String& caption) {
    reports.push_back(ToUtf8(caption) + ": " + ToUtf8(message));
  };
  indexer.RefreshIndex();
  ASSERT_TRUE(RunUntilIdle(indexer));
  EXPECT_EQ(reports, (std::vector<std::string>{"Fatal Source Indexer error: out of luck"}));
  EXPECT_EQ(indexer.State(), isAborted);
  // Files 0 to 20 at most can be in the index, which makes 21.
  EXPECT_LE(indexer.Index().FileCount(), 21);
}

// Stopping or destroying at random moments, with reads handed to the main
// thread and a main thread that may not be answering them.
TEST(SourceIndexerThreadTest, StoppingAtRandomMomentsNeverHangs) {
  // Declared before the indexers, so the loop outlives them.
  TMainLoop loop;
  TempDir dir;
  for (int i = 0; i < 30; ++i)
    Write(dir.File("d" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".pas"), "A B C" + std::to_string(i));
  // The fixed seed gives the same choices in each run; only the timing of the threads still
  // varies.
  std::mt19937 random(20261229);
  int aborted = 0;
  int ready = 0;
  for (int round = 0; round < 200; ++round) {
    // Odd rounds read through the host and so need the main thread; even rounds do without it.
    auto indexer = std::make_unique<TSourceIndexer>(
        round % 2 ? std::shared_ptr<ISourceIndexerServices>(std::make_shared<FakeHost>())
                  : std::make_shared<TNullIndexerServices>());
    indexer->ScanWorkers = 1 + static_cast<int>(random() % 3);
    indexer->Options().SetSearchPath(dir.PathU());
    indexer->RefreshIndex();
    // With 0 pumps the main thread has processed nothing when the scan is stopped or destroyed, so
    // a read may still be waiting for its answer.
    const int pumps = static_cast<int>(random() % 6);
    for (int i = 0; i < pumps; ++i) loop.ProcessMessages();
    // About half of the rounds abort and wait for the end. The others go straight to the
    // destructor below, with the scan possibly still running.
    if (random() % 2) {
      indexer->AbortScan();
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (indexer->Scanning() && std::chrono::steady_clock::now() < deadline) loop.ProcessMessages();
      ASSERT_FALSE(indexer->Scanning()) << round;
      const int state = indexer->State();
      // An abort can come too late, when the scan has already finished, so isReady is a valid end
      // as well.
      ASSERT_TRUE(state == isAborted || state == isReady) << round;
      (state == isAborted ? aborted : ready)++;
      const TSourceIndex& index = indexer->Index();
      for (int f = 0; f < index.FileCount(); ++f) ASSERT_FALSE(index.FileName(f).empty());
    }
    // Must return although nobody processes messages during the call, so it may not wait for a
    // read that only the main thread can answer.
    indexer.reset();
  }
  // Makes sure that some rounds really were stopped during a scan; if all had finished first, the
  // test would show little.
  EXPECT_GT(aborted, 0);
  EXPECT_FALSE(BackgroundWorkPending());
}

}  // namespace
}  // namespace qor
