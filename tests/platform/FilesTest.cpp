/*
 * Runs the file functions on real files, links, pipes and devices, mostly inside a fresh temporary
 * folder, and compares the outcome with what direct system calls and std::filesystem report.
 * File() gives a test the byte path for the system, FileU() the same path as a String for the
 * function being tested. After atomic writes the raw folder listing shows whether a temporary
 * stayed behind, and a forked child provides writes that die half-way. Umask, signal handlers,
 * size limit, alarm, current folder and environment belong to the whole process, so tests that
 * change them put them back, and they cannot run side by side in threads.
 */
#include "platform/rtl/system/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/rtl/streams/Streams.h"
#include "platform/rtl/system/Exceptions.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

// Every entry of a folder, "." entries included, straight from the system.
std::vector<std::string> RawEntries(const std::string& dir) {
  // The iterator leaves out only "." and "..", so a temporary such as ".target.tmp..." is listed.
  // The order is unspecified: callers sort, compare a single name or look at the count.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  return names;
}

// The mask drops the file type and keeps the permission, setuid, setgid and sticky bits: a regular
// file with st_mode 0100640 gives 0640. stat follows links, so a link yields its target's mode.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Runs the body in another current folder and restores the old one.
class CurrentDirScope {
 public:
  // The old folder is stored by the initializer list, before the body changes it.
  explicit CurrentDirScope(const std::string& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  // Restoring in the destructor also covers a test that an ASSERT leaves early. Declare the scope
  // after the TempDir: it is then destroyed first, and the process has left the folder before that
  // goes away.
  ~CurrentDirScope() { std::filesystem::current_path(old_); }

 private:
  // An absolute path, so it still leads back after the change of folder.
  std::filesystem::path old_;
};

using test::EnvScope;

// ---- existence, attributes, dates ------------------------------------------

class FilesExamine : public testing::Test {
 protected:
  void SetUp() override {
    // The five bytes are the size that AgeAndSizeOfFilesOnly expects.
    test::WriteBytes(dir_.File("file.txt"), "12345");
    test::WriteBytes(dir_.File(".hidden"), "");
    std::filesystem::create_directory(dir_.File("sub"));
    std::filesystem::create_symlink(dir_.File("file.txt"), dir_.File("link-to-file"));
    std::filesystem::create_symlink(dir_.File("sub"), dir_.File("link-to-dir"));
    // "missing" must stay uncreated: the tests use it both as the target of this link and as a
    // name that does not exist.
    std::filesystem::create_symlink(dir_.File("missing"), dir_.File("dangling"));
  }
  // gtest builds a new fixture for each test, so the modes and times one test sets are not seen by
  // the next.
  TempDir dir_;
};

// A link counts as what it points to, so a dangling one is neither file nor folder. A trailing
// slash demands a folder: "sub/" passes as one, while "file.txt/" is nothing at all.
TEST_F(FilesExamine, ExistenceFollowsLinksAndTellsFilesFromFolders) {
  struct Case {
    std::string name;
    bool file, directory;
  } cases[] = {
      {"file.txt", true, false},    {"sub", false, true},        {"link-to-file", true, false},
      {"link-to-dir", false, true}, {"dangling", false, false},  {"missing", false, false},
      {"sub/", false, true},        {"file.txt/", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileExists(dir_.FileU(c.name)), c.file) << c.name;
    EXPECT_EQ(DirectoryExists(dir_.FileU(c.name)), c.directory) << c.name;
  }
  EXPECT_FALSE(FileExists(u""));
  EXPECT_FALSE(DirectoryExists(u""));
  // A character U+0000 must not cut the path short at the system call.
  String withNul = dir_.FileU("file.txt") + String(1, u'\0') + u"junk";
  // Cut at the U+0000 the path would be that of the existing file.txt, and the three calls would
  // answer true, its attributes and 5.
  EXPECT_FALSE(FileExists(withNul));
  EXPECT_EQ(FileGetAttr(withNul), -1);
  EXPECT_EQ(FileSize(withNul), -1);
}

TEST_F(FilesExamine, AttributesUseModeBitsNamesAndLinks) {
  ::chmod(dir_.File("file.txt").c_str(), 0444);
  // Read-only comes from the mode 0444, so the result is the same for root, who could write
  // anyway. A link reports faSymLink together with the attributes of its target. The leading dot
  // makes ".hidden" hidden, but the "." at the end of "sub/." does not.
  struct Case {
    std::string name;
    int attr;
  } cases[] = {
      {"file.txt", faArchive | faReadOnly},
      {".hidden", faArchive | faHidden},
      {"sub", faDirectory},
      {"sub/", faDirectory},
      {"link-to-file", faSymLink | faArchive | faReadOnly},
      {"link-to-dir", faSymLink | faDirectory},
      {"sub/.", faDirectory},
  };
  for (const auto& c : cases) EXPECT_EQ(FileGetAttr(dir_.FileU(c.name)), c.attr) << c.name;
  // A dangling link is still something that can be examined.
  EXPECT_NE(FileGetAttr(dir_.FileU("dangling")) & faSymLink, 0);
  EXPECT_EQ(FileGetAttr(dir_.FileU("missing")), -1);
}

TEST_F(FilesExamine, AgeAndSizeOfFilesOnly) {
  // The first entry is the access time, the second the modification time. They differ so that
  // reading the wrong one shows, and the half second separates the two functions: FileAge drops
  // it, FileAgeNs gives 1234567890 * 10^9 + 500000000.
  struct timespec times[2] = {{1600000000, 0}, {1234567890, 500000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, dir_.File("file.txt").c_str(), times, 0), 0);
  EXPECT_EQ(FileAge(dir_.FileU("file.txt")), 1234567890);
  EXPECT_EQ(FileAge(dir_.FileU("link-to-file")), 1234567890);
  // A folder has a modification time too, yet it is answered like a missing name.
  EXPECT_EQ(FileAge(dir_.FileU("sub")), -1);
  EXPECT_EQ(FileAge(dir_.FileU("missing")), -1);
  EXPECT_EQ(FileAgeNs(dir_.FileU("file.txt")), 1234567890500000000LL);
  EXPECT_EQ(FileAgeNs(dir_.FileU("link-to-file")), 1234567890500000000LL);
  EXPECT_EQ(FileAgeNs(dir_.FileU("sub")), -1);
  EXPECT_EQ(FileAgeNs(dir_.FileU("missing")), -1);
  EXPECT_EQ(FileSize(dir_.FileU("file.txt")), 5);
  // An empty file gives 0, which callers must keep apart from the -1 for "no such file".
  EXPECT_EQ(FileSize(dir_.FileU(".hidden")), 0);
  EXPECT_EQ(FileSize(dir_.FileU("sub")), -1);
  EXPECT_EQ(FileSize(dir_.FileU("missing")), -1);
}

// ---- reading ---------------------------------------------------------------

TEST(FilesRead, ReadsEveryByteOfSmallAndLargeFiles) {
  TempDir dir;
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  std::string large;
  for (int i = 0; i < 300000; ++i) large += static_cast<char>((i * 7919) & 0xFF);
  // The empty string checks the zero-length case, "all" holds each byte value once so that a stop
  // at NUL or a line-end conversion would show, and the large one needs more than a small buffer.
  for (const std::string& bytes : {std::string(), all, large}) {
    test::WriteBytes(dir.File("f"), bytes);
    EXPECT_EQ(ReadFileBytes(dir.FileU("f")), bytes);
  }
  // Non-ASCII names pass through UTF-8 at the system call.
  test::WriteBytes(dir.File("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC.txt"), "x");
  EXPECT_EQ(ReadFileBytes(dir.PathU() + u"/\u00E9t\u00E9 \u20AC.txt"), "x");
}

TEST(FilesRead, OpenFailuresNameTheFileAndTheReason) {
  TempDir dir;
  String missing = dir.FileU("nothing.txt");
  try {
    ReadFileBytes(missing);
    // FAIL() returns from the test, so the handler below is reached only by a real exception.
    FAIL() << "no exception";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), u"Cannot open file \"" + missing + u"\". No such file or directory");
  }
  try {
    // On Linux a folder can be opened for reading and only read() fails, with EISDIR. The caller
    // must still get the open error with that reason.
    ReadFileBytes(dir.PathU());
    FAIL() << "no exception";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), u"Cannot open file \"" + dir.PathU() + u"\". Is a directory");
  }
  EXPECT_THROW(ReadFileBytes(u""), EFOpenError);
}

TEST(FilesRead, BoundedByTheLimit) {
  TempDir dir;
  test::WriteBytes(dir.File("f"), std::string(1000, 'a'));
  // The limit is inclusive: 1000 bytes pass with a limit of 1000 and raise with 999. Too much data
  // is a read error, not an open error.
  EXPECT_EQ(ReadFileBytes(dir.FileU("f"), 1000).size(), 1000u);
  EXPECT_THROW(ReadFileBytes(dir.FileU("f"), 999), EReadError);
  // An endless device is refused at the limit instead of filling memory.
  EXPECT_THROW(ReadFileBytes(u"/dev/zero", 1 << 20), EReadError);
  // The default limit is 1 GiB; a sparse file just above it is refused before
  // anything is read.
  int fd = ::open(dir.File("huge").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // ftruncate sets the length to 1073741825 bytes without writing data, so the test costs neither
  // disk space nor time.
  ASSERT_EQ(::ftruncate(fd, (off_t(1) << 30) + 1), 0);
  ::close(fd);
  EXPECT_THROW(ReadFileBytes(dir.FileU("huge")), EReadError);
}

TEST(FilesRead, ReadsFilesThatReportNoSize) {
  // Files of /proc have size 0 in stat and still have content.
  std::string status = ReadFileBytes(u"/proc/self/status");
  // The content has to be read until the end of the file; a reader that stopped at the reported
  // size would return nothing.
  EXPECT_NE(status.find("Name:"), std::string::npos);
}

TEST(FilesRead, FifoWithoutWriterDoesNotHang) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  ::alarm(30);  // a blocking open would otherwise hang the suite
  // Opening a FIFO for reading normally waits for a writer. Opened without blocking, a FIFO with
  // no writer reads as end of file at once, hence the empty result. If the call did hang, SIGALRM
  // would end the process.
  EXPECT_EQ(ReadFileBytes(dir.FileU("fifo")), "");
  ::alarm(0);
}

// ---- atomic writing --------------------------------------------------------

TEST(FilesWriteAtomic, CreatesAndReplacesWithoutLeavingTemporaries) {
  TempDir dir;
  String target = dir.FileU("settings.txt");
  WriteFileAtomic(target, "first");
  EXPECT_EQ(test::ReadBytes(dir.File("settings.txt")), "first");
  WriteFileAtomic(target, std::string("sec\0nd", 6));
  // The explicit length of 6 keeps the NUL and what follows it; built from the bare literal the
  // string would end after "sec".
  EXPECT_EQ(test::ReadBytes(dir.File("settings.txt")), std::string("sec\0nd", 6));
  WriteFileAtomic(target, "");
  EXPECT_EQ(test::ReadBytes(dir.File("settings.txt")), "");
  EXPECT_EQ(RawEntries(dir.Path()), std::vector<std::string>{"settings.txt"});
}

TEST(FilesWriteAtomic, NewFilesFollowTheUmaskAndOldFilesKeepTheirMode) {
  TempDir dir;
  // New files ask for 0666, and 0666 without the bits of 027 is 0640. The mask is process-wide, so
  // it is put back before anything is checked.
  mode_t oldMask = ::umask(027);
  WriteFileAtomic(dir.FileU("new"), "x");
  ::umask(oldMask);
  EXPECT_EQ(ModeOf(dir.File("new")), 0640u);

  test::WriteBytes(dir.File("old"), "old");
  ::chmod(dir.File("old").c_str(), 0751);
  // The rename puts a new file under the old name, so the old mode has to be carried over to it.
  // 0751 is a mode that no default would produce by chance.
  WriteFileAtomic(dir.FileU("old"), "new");
  EXPECT_EQ(ModeOf(dir.File("old")), 0751u);
  EXPECT_EQ(test::ReadBytes(dir.File("old")), "new");
}

TEST(FilesWriteAtomic, WritesThroughSymbolicLinks) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("real"));
  test::WriteBytes(dir.File("real/data"), "old");
  std::filesystem::create_symlink(dir.File("real/data"), dir.File("link"));
  WriteFileAtomic(dir.FileU("link"), "new");
  // Renaming over the link's own name would turn the link into a regular file and leave real/data
  // old. The link is resolved first, and the temporary belongs in "real", next to the final
  // target.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link")));
  EXPECT_EQ(test::ReadBytes(dir.File("real/data")), "new");
  EXPECT_EQ(RawEntries(dir.File("real")), std::vector<std::string>{"data"});
}

TEST(FilesWriteAtomic, FailuresRaiseAndLeaveEverythingAsItWas) {
  TempDir dir;
  // The target's folder does not exist.
  String orphan = dir.FileU("no/such/folder/file.txt");
  // The step that fails is creating a temporary, but the message must name the file the caller
  // asked for.
  try {
    WriteFileAtomic(orphan, "x");
    FAIL() << "no exception";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), u"Cannot create file \"" + orphan + u"\". No such file or directory");
  }
  // The target is a folder: it keeps its content and no temporary is left.
  std::filesystem::create_directory(dir.File("folder"));
  test::WriteBytes(dir.File("folder/inside"), "keep");
  // The folder is refused with and without the trailing slash, and so is the empty name.
  EXPECT_THROW(WriteFileAtomic(dir.FileU("folder"), "x"), EFCreateError);
  EXPECT_THROW(WriteFileAtomic(dir.FileU("folder") + u"/", "x"), EFCreateError);
  EXPECT_THROW(WriteFileAtomic(u"", "x"), EFCreateError);
  EXPECT_EQ(test::ReadBytes(dir.File("folder/inside")), "keep");
  // A FIFO (like a device) is not replaced by a regular file.
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  try {
    WriteFileAtomic(dir.FileU("fifo"), "x");
    FAIL() << "no exception";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), u"Cannot create file \"" + dir.FileU("fifo") + u"\". Not a regular file");
  }
  // The rename alone would have succeeded and put a regular file where the FIFO was, so the type
  // has to be checked beforehand.
  EXPECT_TRUE(std::filesystem::is_fifo(dir.File("fifo")));
  auto entries = RawEntries(dir.Path());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"fifo", "folder"}));
}

TEST(FilesWriteAtomic, FailedWriteKeepsTheOldFile) {
  // A file-size limit makes the write fail half-way, as a full disk would.
  TempDir dir;
  test::WriteBytes(dir.File("target"), "old content");
  struct rlimit oldLimit;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
  // Starting from a copy keeps the hard limit. Only the soft one is lowered, because an ordinary
  // user could not raise a lowered hard limit again.
  struct rlimit limit = oldLimit;
  limit.rlim_cur = 1 << 20;
  // By default SIGXFSZ kills the process. Ignored, it lets write() fail with EFBIG, whose text is
  // the "File too large" expected below. This must come before the limit is set.
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  // A flag instead of FAIL(): that would return at once and leave the limit and the ignored signal
  // in force for the tests that follow.
  bool raised = false;
  try {
    // 4 MiB against a limit of 1 MiB, so some of the data is on disk when the write fails.
    WriteFileAtomic(dir.FileU("target"), std::string(4 << 20, 'n'));
  } catch (const EWriteError& e) {
    raised = true;
    EXPECT_EQ(e.Message(), u"Cannot write file \"" + dir.FileU("target") + u"\". File too large");
  }
  ::setrlimit(RLIMIT_FSIZE, &oldLimit);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(raised);
  EXPECT_EQ(test::ReadBytes(dir.File("target")), "old content");
  // The half-written temporary must be removed by the failing call itself.
  EXPECT_EQ(RawEntries(dir.Path()), std::vector<std::string>{"target"});
}

TEST(FilesWriteAtomic, ReadOnlyTargetIsRefused) {
  // Replacing by rename needs only a writable folder; the file's own
  // permissions must still be honoured.
  TempDir dir;
  test::WriteBytes(dir.File("ro"), "old");
  ::chmod(dir.File("ro").c_str(), 0444);
  // The result tells the outcomes apart: 0 is the expected refusal, 1 no exception, 2 another
  // message and 3 another exception. Root's right to override modes has to go first, so that the
  // system applies the mode 0444.
  int rc = test::RunWithoutOverrideRights([&] {
    try {
      WriteFileAtomic(dir.FileU("ro"), "new");
    } catch (const EFCreateError& e) {
      return e.Message() == u"Cannot create file \"" + dir.FileU("ro") + u"\". Permission denied" ? 0 : 2;
    } catch (...) {
      return 3;
    }
    return 1;
  });
  if (rc == 77) QOR_SKIP_MISSING() << "cannot drop the right to override permissions";
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(test::ReadBytes(dir.File("ro")), "old");
  EXPECT_EQ(RawEntries(dir.Path()), std::vector<std::string>{"ro"});
}

TEST(FilesWriteAtomic, LongNamesStillGetATemporary) {
  TempDir dir;
  // A temporary is named like ".target.tmp" plus 16 hex digits, which adds 21 characters. 250 + 21
  // = 271 exceeds the 255 bytes that common file systems allow, so the name has to be shortened
  // for the temporary.
  std::string name(250, 'n');
  WriteFileAtomic(dir.FileU(name), "x");
  EXPECT_EQ(test::ReadBytes(dir.File(name)), "x");
  EXPECT_EQ(RawEntries(dir.Path()), std::vector<std::string>{name});
}

// A write killed before its rename, as a file-size limit and a handler that
// ends the process at once make it: its temporary stays behind.
void KillWriteHalfWay(const String& path) {
  // The write runs in a child because it has to die in the middle; limit and handler are set there
  // and do not touch the test process. A failed ASSERT leaves only this helper, not the calling
  // test.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    struct rlimit limit {};
    // Only the first 4096 of the 65536 bytes fit. Writing beyond them raises SIGXFSZ, and the
    // handler's _exit skips destructors and catch blocks, so nothing removes the temporary.
    limit.rlim_cur = limit.rlim_max = 4096;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, [](int) { ::_exit(9); });
    // Whether the write returns or throws, the child must end with _exit(1) and not run on into
    // the rest of the test program.
    try {
      WriteFileAtomic(path, std::string(1 << 16, 'x'));
    } catch (...) {
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Status 9 comes only from the handler, so it proves that the write was cut off and neither
  // completed nor failed in the ordinary way.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
}

TEST(FilesWriteAtomic, LeftoversOfKilledWritesAreRemovedOnRequest) {
  TempDir dir;
  fs::create_directories(dir.File("real"));
  // Long enough that its temporaries carry a shortened name, which the clean-up has to recognise
  // as well.
  const std::string longName(250, 'n');
  test::WriteBytes(dir.File("keep"), "old");
  test::WriteBytes(dir.File(longName), "old");
  test::WriteBytes(dir.File("real/target"), "old");
  // The relative target is resolved from the link's folder, so it means real/target under the
  // temporary folder.
  fs::create_symlink("real/target", dir.File("link"));
  struct Case {
    std::string name;    // written
    std::string folder;  // where its temporaries go
  };
  const Case cases[] = {{"keep", ""}, {longName, ""}, {"link", "real"}};
  for (const Case& c : cases) {
    const std::string folder = c.folder.empty() ? dir.Path() : dir.File(c.folder);
    // Counted anew for each case, since the leftover of "keep" still lies in the folder when the
    // long name is tried.
    const size_t before = RawEntries(folder).size();
    KillWriteHalfWay(dir.FileU(c.name));
    EXPECT_EQ(RawEntries(folder).size(), before + 1) << c.name.substr(0, 8);
    // The second write removes the first one's leftover before it dies too.
    KillWriteHalfWay(dir.FileU(c.name));
    // One more, not two: the first child's lock ended with its process, so the second write could
    // take its temporary for a leftover, remove it and then leave its own.
    EXPECT_EQ(RawEntries(folder).size(), before + 1) << c.name.substr(0, 8);
  }
  // Each call removes the leftovers of its own file only.
  RemoveAtomicWriteLeftovers(dir.FileU("keep"));
  // Four entries belong here: "keep", the long name, "link" and "real". The one extra is the
  // leftover of the long name; that of "link" lies in "real".
  EXPECT_EQ(RawEntries(dir.Path()).size(), 4u + 1);
  RemoveAtomicWriteLeftovers(dir.FileU(longName));
  RemoveAtomicWriteLeftovers(dir.FileU("link"));
  std::vector<std::string> entries = RawEntries(dir.Path());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"keep", "link", longName, "real"}));
  EXPECT_EQ(RawEntries(dir.File("real")), std::vector<std::string>{"target"});
  // A killed write never reached its rename, so the old content is untouched.
  EXPECT_EQ(test::ReadBytes(dir.File("keep")), "old");
  RemoveAtomicWriteLeftovers(dir.FileU("missing/file"));  // no folder: nothing happens
}

TEST(FilesWriteAtomic, AWriteRemovesTheLeftoversOfKilledWritesOfItsFile) {
  TempDir dir;
  test::WriteBytes(dir.File("target"), "old");
  test::WriteBytes(dir.File("other"), "old");
  KillWriteHalfWay(dir.FileU("target"));
  KillWriteHalfWay(dir.FileU("other"));
  // Two files and one leftover of each.
  ASSERT_EQ(RawEntries(dir.Path()).size(), 4u);
  WriteFileAtomic(dir.FileU("target"), "new");
  std::vector<std::string> entries = RawEntries(dir.Path());
  std::sort(entries.begin(), entries.end());
  ASSERT_EQ(entries.size(), 3u);  // the other file's leftover is not this write's business
  // "." sorts before the letters, so the leftover comes first, then "other", then "target".
  EXPECT_EQ(entries[2], "target");
  EXPECT_EQ(entries[1], "other");
  // rfind with position 0 can match only at the start, which makes this a prefix test; the digits
  // after ".tmp" vary.
  EXPECT_EQ(entries[0].rfind(".other.tmp", 0), 0u) << entries[0];
  EXPECT_EQ(test::ReadBytes(dir.File("target")), "new");
}

TEST(FilesWriteAtomic, ATemporaryAWriteStillHoldsIsLeftAlone) {
  // A temporary named as a write names it, locked as a running write locks
  // its own: only once the lock is gone is it a leftover.
  TempDir dir;
  test::WriteBytes(dir.File("target"), "old");
  // The name must follow the pattern of real temporaries exactly, or the file would survive for
  // the wrong reason.
  const std::string running = dir.File(".target.tmp0123456789abcdef");
  test::WriteBytes(running, "half");
  int fd = ::open(running.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // flock locks belong to the open file description, so this one also conflicts with a second open
  // in the same process. That is why the test can play the running writer itself, without a child.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  // The held lock must neither stop the write nor make it wait; it protects just that one
  // temporary.
  WriteFileAtomic(dir.FileU("target"), "new");
  EXPECT_TRUE(fs::exists(running));
  EXPECT_EQ(test::ReadBytes(dir.File("target")), "new");
  ::close(fd);  // the writer is gone
  // Closing the only descriptor released the lock, so the same file now counts as a leftover and
  // this write removes it.
  WriteFileAtomic(dir.FileU("target"), "newer");
  EXPECT_EQ(RawEntries(dir.Path()), std::vector<std::string>{"target"});
}

TEST(FilesWriteAtomic, AModeWithoutWriteBitsIsRefusedEvenToTheSuperuser) {
  // The tests run as root in CI: access() would let every write through.
  TempDir dir;
  struct Case {
    mode_t mode;
    bool refused;
  };
  // The first three modes have no write bit for anybody and are refused. 0644 and 0200 let the
  // owner write, and 0200 shows that the right to read is not needed.
  const Case cases[] = {{0444, true}, {0400, true}, {0, true}, {0644, false}, {0200, false}};
  for (const Case& c : cases) {
    test::WriteBytes(dir.File("file"), "old");
    ASSERT_EQ(::chmod(dir.File("file").c_str(), c.mode), 0);
    if (!c.refused && ::access(dir.File("file").c_str(), W_OK) != 0) continue;  // an ordinary user's own rules
    bool raised = false;
    try {
      WriteFileAtomic(dir.FileU("file"), "new");
    } catch (const EFCreateError& e) {
      raised = true;
      EXPECT_EQ(e.Message(), u"Cannot create file \"" + dir.FileU("file") + u"\". Permission denied");
    }
    EXPECT_EQ(raised, c.refused) << std::oct << c.mode;
    // Holds in both outcomes: a refused file is untouched, and a replaced one takes over the old
    // mode.
    EXPECT_EQ(ModeOf(dir.File("file")), c.mode);
    EXPECT_EQ(RawEntries(dir.Path()), std::vector<std::string>{"file"});
    ::chmod(dir.File("file").c_str(), 0644);
    // Read only after the mode is 0644 again, since an ordinary user could not read a file of mode
    // 0 or 0200. The next round needs the write bit too.
    EXPECT_EQ(test::ReadBytes(dir.File("file")), c.refused ? "old" : "new") << std::oct << c.mode;
  }
}

// ---- copy, rename, delete, folders -----------------------------------------

TEST(FilesCopy, CopiesBytesAndNeverDestroysTheTargetOnFailure) {
  TempDir dir;
  // A NUL, a CR LF pair and a byte that is not valid UTF-8 would show any treatment of the content
  // as text.
  std::string bytes("a\0b\r\n\xFF", 6);
  test::WriteBytes(dir.File("src"), bytes);
  CopyFile(dir.FileU("src"), dir.FileU("dst"));
  EXPECT_EQ(test::ReadBytes(dir.File("dst")), bytes);

  test::WriteBytes(dir.File("existing"), "precious");
  try {
    // The source has to be opened before the target is touched; in the other order "existing"
    // would already be emptied when the missing source is noticed.
    CopyFile(dir.FileU("missing"), dir.FileU("existing"));
    FAIL() << "no exception";
  } catch (const EFOpenError& e) {
    // Two names are involved, and the message must point to the one that failed.
    EXPECT_NE(e.Message().find(dir.FileU("missing")), String::npos);
  }
  EXPECT_EQ(test::ReadBytes(dir.File("existing")), "precious");
  EXPECT_THROW(CopyFile(dir.FileU("src"), dir.FileU("nofolder/dst")), EFCreateError);
}

TEST(FilesCopy, RenameAndDeleteReportSuccess) {
  TempDir dir;
  test::WriteBytes(dir.File("a"), "A");
  // Renaming and deleting report failure by their result instead of an exception, so callers have
  // to check it.
  EXPECT_TRUE(RenameFile(dir.FileU("a"), dir.FileU("b")));
  EXPECT_FALSE(FileExists(dir.FileU("a")));
  EXPECT_EQ(test::ReadBytes(dir.File("b")), "A");
  EXPECT_FALSE(RenameFile(dir.FileU("a"), dir.FileU("c")));
  // The failed rename leaves "b" in place; the deletion below relies on it.
  EXPECT_FALSE(RenameFile(dir.FileU("b"), dir.FileU("nofolder/c")));

  std::filesystem::create_directory(dir.File("d"));
  EXPECT_FALSE(DeleteFile(dir.FileU("d")));  // folders are not files
  EXPECT_TRUE(DirectoryExists(dir.FileU("d")));
  EXPECT_TRUE(DeleteFile(dir.FileU("b")));
  EXPECT_FALSE(DeleteFile(dir.FileU("b")));
}

TEST(FilesFolders, CreateForceAndRemove) {
  TempDir dir;
  EXPECT_TRUE(CreateDir(dir.FileU("one")));
  // CreateDir makes exactly one level and is false for a folder that already exists, whereas
  // ForceDirectories below is true for one.
  EXPECT_FALSE(CreateDir(dir.FileU("one")));
  EXPECT_FALSE(CreateDir(dir.FileU("x/y")));

  EXPECT_TRUE(ForceDirectories(dir.FileU("a/b/c")));
  EXPECT_TRUE(DirectoryExists(dir.FileU("a/b/c")));
  EXPECT_TRUE(ForceDirectories(dir.FileU("a/b/c/")));  // already there
  // Empty and "." parts are skipped, so only "d" is new here, and the next line finds it under its
  // plain path.
  EXPECT_TRUE(ForceDirectories(dir.FileU("a//b/./d")));
  EXPECT_TRUE(DirectoryExists(dir.FileU("a/b/d")));
  EXPECT_FALSE(ForceDirectories(u""));
  test::WriteBytes(dir.File("file"), "");
  // A regular file in the middle of the path cannot become a folder.
  EXPECT_FALSE(ForceDirectories(dir.FileU("file/sub")));

  EXPECT_FALSE(RemoveDir(dir.FileU("a/b")));  // not empty
  // Possible because "c" is empty; "b" still held "c" and "d" above.
  EXPECT_TRUE(RemoveDir(dir.FileU("a/b/c")));
  EXPECT_FALSE(DirectoryExists(dir.FileU("a/b/c")));
  EXPECT_FALSE(RemoveDir(dir.FileU("file")));
}

TEST(FilesFolders, ListDirectorySortsOrdinallyWithoutDots) {
  TempDir dir;
  for (const char* name : {"b", "a", "B", ".z", "\xC3\xA9", "a1"}) test::WriteBytes(dir.File(name), "");
  std::filesystem::create_directory(dir.File("A"));
  // Ordered by character code: "." is 0x2E, capitals start at 0x41, small letters at 0x61, and
  // U+00E9 comes last. "a" precedes "a1" as its prefix. The folder "A" stands among the files
  // without a mark.
  std::vector<String> expected = {u".z", u"A", u"B", u"a", u"a1", u"b", u"\u00E9"};
  EXPECT_EQ(ListDirectory(dir.PathU()), expected);
  // A missing folder and a plain file both give an empty list without an exception, so the result
  // alone does not tell them from an empty folder.
  EXPECT_TRUE(ListDirectory(dir.FileU("missing")).empty());
  EXPECT_TRUE(ListDirectory(dir.FileU("b")).empty());
}

// ---- writing to a device or a pipe -----------------------------------------

TEST(FilesWriteOrDevice, DevicesAndPipesAreWrittenInPlaceFilesAtomically) {
  TempDir dir;
  WriteFileOrDevice(u"/dev/null", "discarded");
  // Replacing by rename would have put a regular file in the place of the device.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

  // A FIFO: the reader gets the bytes, and the FIFO stays one.
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  ::alarm(30);  // a lost reader would otherwise hang the suite
  std::string received;
  // A FIFO needs both ends open at once, so the reader runs in its own thread while this one
  // writes.
  std::thread reader([&] {
    const int fd = ::open(dir.File("fifo").c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[256];
    // read() returns 0 once the last writer has closed its end, so the loop also depends on the
    // write closing the FIFO.
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;) received.append(buffer, size_t(n));
    if (fd >= 0) ::close(fd);
  });
  WriteFileOrDevice(dir.FileU("fifo"), "through the pipe");
  // Joining first makes "received" complete and lets this thread read it without a race.
  reader.join();
  ::alarm(0);
  EXPECT_EQ(received, "through the pipe");
  EXPECT_TRUE(std::filesystem::is_fifo(dir.File("fifo")));

  // A device that refuses the bytes: the failure names the target.
  try {
    // Linux fails writes to /dev/full with ENOSPC, which gives a full disk without filling one.
    WriteFileOrDevice(u"/dev/full", "no room");
    FAIL() << "no exception";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), u"Cannot write file \"/dev/full\". No space left on device");
  }

  // Files and folders go the atomic way: created, replaced, refused.
  WriteFileOrDevice(dir.FileU("report.txt"), "first");
  WriteFileOrDevice(dir.FileU("report.txt"), "second");
  EXPECT_EQ(test::ReadBytes(dir.File("report.txt")), "second");
  std::filesystem::create_directory(dir.File("folder"));
  // A folder raises the create error of the atomic path, not the write error of a device.
  EXPECT_THROW(WriteFileOrDevice(dir.FileU("folder"), "x"), EFCreateError);
  auto entries = RawEntries(dir.Path());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"fifo", "folder", "report.txt"}));
}

// ---- names -----------------------------------------------------------------

TEST(FilesNames, ExpandFileNameResolvesLexically) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  // The system reports the current folder with links resolved, so the expected path is made
  // canonical too, in case the temporary folder is reached through a link.
  std::string cwd = std::filesystem::canonical(dir.File("sub")).string();
  CurrentDirScope scope(cwd);
  EXPECT_EQ(GetCurrentDir(), FromUtf8(cwd));
  std::string parent = cwd.substr(0, cwd.rfind('/'));
  // For example "../y/./z/../w.pas": ".." removes "sub", "." disappears, "z" and the ".." after it
  // cancel out, and parent + "/y/w.pas" remains. A trailing slash is kept, repeated ones become
  // one, and ".." at the root stays at the root. The named files and folders need not exist.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"x.pas", cwd + "/x.pas"},
      {"./x.pas", cwd + "/x.pas"},
      {".", cwd},
      {"./", cwd + "/"},
      {"..", parent},
      {"../y/./z/../w.pas", parent + "/y/w.pas"},
      {"a//b///c", cwd + "/a/b/c"},
      {"dir/", cwd + "/dir/"},
      {"/abs/../x", "/x"},
      {"/../../x", "/x"},
      {"/", "/"},
      {"//a/./b/", "/a/b/"},
      {"/a/b/..", "/a"},
      {"/a/..", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToUtf8(ExpandFileName(FromUtf8(c.in))), c.out) << c.in;
  // An empty name stays empty and does not become the current folder.
  EXPECT_EQ(ExpandFileName(u""), u"");
  // Links are not followed: ".." after a link removes the link's name.
  std::filesystem::create_symlink("/usr/share", dir.File("sub/ln"));
  // Following the link would end in /usr instead.
  EXPECT_EQ(ToUtf8(ExpandFileName(u"ln/..")), cwd);
}

TEST(FilesNames, NamesThatAreNotUtf8OpenTheirFile) {
  TempDir dir;
  // "\xE4" is a Latin-1 "ä", no UTF-8: the name form keeps the byte.
  const std::string raw = dir.File("\xE4-latin1.pas");
  test::WriteBytes(raw, "contents");
  std::filesystem::create_directory(dir.File("sub\xFF"));
  // Turns the bytes into a String that can be turned back into the same bytes, which is what lets
  // the calls below find the file.
  const String name = FromFileNameBytes(raw);
  EXPECT_TRUE(FileExists(name));
  EXPECT_FALSE(FileExists(FromUtf8(raw)));  // the lossy form names no file
  EXPECT_TRUE(DirectoryExists(FromFileNameBytes(dir.File("sub\xFF"))));
  EXPECT_EQ(FileSize(name), 8);
  EXPECT_EQ(ReadFileBytes(name), "contents");
  {
    TFileStream stream(name, fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(stream.ReadRest(), "contents");
  }
  // Expanding splits and rejoins the name and must not lose the kept byte on the way.
  EXPECT_EQ(ExpandFileName(name), name);
  WriteFileAtomic(name, "replaced");
  // The replaced content stands under the original bytes, and the listing below shows that no
  // second file with a converted name appeared.
  EXPECT_EQ(test::ReadBytes(raw), "replaced");
  auto entries = RawEntries(dir.Path());
  std::sort(entries.begin(), entries.end());
  // std::string compares bytes as unsigned, so 0xE4 sorts after the "s" of "sub".
  EXPECT_EQ(entries, (std::vector<std::string>{"sub\xFF", "\xE4-latin1.pas"}));
}

TEST(FilesNames, FileIdsTellFilesApartWhateverTheirNames) {
  TempDir dir;
  test::WriteBytes(dir.File("a.pas"), "a");
  test::WriteBytes(dir.File("b.pas"), "a");
  // A hard link is a second name for the same inode, so its id must be equal; a symbolic link gets
  // there by being followed.
  ASSERT_EQ(::link(dir.File("a.pas").c_str(), dir.File("hard.pas").c_str()), 0);
  std::filesystem::create_symlink(dir.File("a.pas"), dir.File("soft.pas"));
  // The relative names below are looked up in the current folder.
  CurrentDirScope scope(dir.Path());
  TFileId a;
  ASSERT_TRUE(GetFileId(u"a.pas", a));
  struct stat st;
  ASSERT_EQ(::stat(dir.File("a.pas").c_str(), &st), 0);
  // Checks the id against stat itself, so that comparing ids with each other is not the only
  // evidence.
  EXPECT_EQ(a.inode, static_cast<std::uint64_t>(st.st_ino));
  struct Case {
    std::string name;
    bool same;
  } cases[] = {
      {dir.File("a.pas"), true}, {"./sub/../a.pas", false},                    // "sub" does not exist: no file
      {"hard.pas", true},        {"soft.pas", true},        {"b.pas", false},  // the same content, another file
  };
  for (const auto& c : cases) {
    TFileId id;
    const bool found = GetFileId(FromUtf8(c.name), id);
    // "Not the same" covers two outcomes: no id could be had, or the id belongs to another file.
    EXPECT_EQ(found && id == a, c.same) << c.name;
  }
  TFileId none;
  EXPECT_FALSE(GetFileId(u"missing.pas", none));
  EXPECT_FALSE(GetFileId(u"", none));
}

TEST(FilesNames, ModuleAndExecutableFileNames) {
  // /proc/self/exe is a link to the running program; canonical follows it to the real path.
  std::string exe = std::filesystem::canonical("/proc/self/exe").string();
  EXPECT_EQ(ToUtf8(GetExecutableFileName()), exe);
  // This code is linked into the test program itself.
  EXPECT_EQ(ToUtf8(GetModuleFileName()), exe);
  EXPECT_TRUE(FileExists(GetModuleFileName()));
}

TEST(FilesNames, EnvironmentAndTempDir) {
  {
    // The value is stored as UTF-8 bytes and comes back as one character U+00E9. The block ends
    // the setting, which the check after it relies on.
    EnvScope var("QOR_FILES_TEST_VAR", "caf\xC3\xA9");
    EXPECT_EQ(GetEnvironmentVariable(u"QOR_FILES_TEST_VAR"), u"caf\u00E9");
    // A name with "=" in it must not match the start of an entry that the environment holds as
    // "name=value".
    EXPECT_EQ(GetEnvironmentVariable(u"QOR_FILES_TEST_VAR=x"), u"");
    EXPECT_EQ(GetEnvironmentVariable(u""), u"");
  }
  EXPECT_EQ(GetEnvironmentVariable(u"QOR_FILES_TEST_VAR"), u"");
  // nullptr means that TMPDIR is not set. Unset, empty and relative values all fall back to /tmp.
  // The result ends in exactly one slash: "/var/tmp" gets one, "/x/" keeps its own.
  struct Case {
    const char* tmpdir;
    String expected;
  } cases[] = {
      {nullptr, u"/tmp/"}, {"", u"/tmp/"}, {"relative/dir", u"/tmp/"}, {"/var/tmp", u"/var/tmp/"}, {"/x/", u"/x/"},
  };
  for (const auto& c : cases) {
    EnvScope var("TMPDIR", c.tmpdir);
    EXPECT_EQ(GetTempDir(), c.expected) << (c.tmpdir ? c.tmpdir : "(unset)");
  }
}

}  // namespace
}  // namespace qor
