#include "platform/rtl/streams/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/rtl/system/Files.h"
#include "tests/support/PiecemealStream.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

std::string AllBytes() {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  return all;
}

using test::TPiecemealStream;

// ---- memory streams ------------------------------------------------------------------

TEST(StreamsMemory, SeekReadWriteFollowTheOrigins) {
  TMemoryStream s;
  s.WriteBuffer("hello world");
  EXPECT_EQ(s.Size(), 11);
  EXPECT_EQ(s.Position(), 11);

  struct Case {
    long long offset;
    TSeekOrigin origin;
    long long expected;  // new position, -1 when refused
    std::string rest;    // bytes read from there
  } cases[] = {
      {0, soFromBeginning, 0, "hello world"},
      {6, soFromBeginning, 6, "world"},
      {-5, soFromEnd, 6, "world"},
      {0, soFromEnd, 11, ""},
      {20, soFromBeginning, 20, ""},  // beyond the end is allowed
      {-1, soFromBeginning, -1, ""},  // before the start is refused
      {-12, soFromEnd, -1, ""},
  };
  for (const auto& c : cases) {
    s.SetPosition(3);
    EXPECT_EQ(s.Seek(c.offset, c.origin), c.expected) << c.offset;
    if (c.expected < 0) {
      EXPECT_EQ(s.Position(), 3) << "a refused seek keeps the position";
      continue;
    }
    EXPECT_EQ(s.ReadRest(), c.rest) << c.offset;
  }
  s.SetPosition(4);
  EXPECT_EQ(s.Seek(-2, soFromCurrent), 2);
  EXPECT_EQ(s.Seek(3, soFromCurrent), 5);
}

TEST(StreamsMemory, WritingPastTheEndFillsTheGapWithZeros) {
  TMemoryStream s;
  s.WriteBuffer("ab");
  s.SetPosition(5);
  s.WriteBuffer("cd");
  EXPECT_EQ(s.Bytes(), std::string("ab\0\0\0cd", 7));
  EXPECT_EQ(std::string(s.Memory(), 7), std::string("ab\0\0\0cd", 7));
  // Overwriting in the middle does not grow the stream.
  s.SetPosition(1);
  s.WriteBuffer("XY");
  EXPECT_EQ(s.Bytes(), std::string("aXY\0\0cd", 7));
}

TEST(StreamsMemory, SetSizeCutsAndGrowsAndClampsThePosition) {
  TMemoryStream s;
  s.WriteBuffer("abcdef");
  s.SetSize(3);
  EXPECT_EQ(s.Position(), 3);
  EXPECT_EQ(s.Bytes(), "abc");
  s.SetPosition(1);
  s.SetSize(5);
  EXPECT_EQ(s.Position(), 1);
  EXPECT_EQ(s.Bytes(), std::string("abc\0\0", 5));
  EXPECT_THROW(s.SetSize(-1), EStreamError);
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
}

TEST(StreamsMemory, ShortReadsAndBadCountsRaiseOrReturnZero) {
  TMemoryStream s;
  s.WriteBuffer("abc");
  s.SetPosition(1);
  char buf[8] = {};
  EXPECT_EQ(s.Read(buf, 8), 2);
  EXPECT_EQ(s.Read(buf, 8), 0);
  EXPECT_EQ(s.Read(buf, -1), 0);
  EXPECT_EQ(s.Write(buf, -1), 0);
  s.SetPosition(1);
  try {
    s.ReadBuffer(buf, 3);
    FAIL() << "a short ReadBuffer must raise";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), u"Stream read error");
  }
  s.SetPosition(0);
  EXPECT_NO_THROW(s.ReadBuffer(buf, 0));
}

// The rest is what the stream gives up to its end, whatever size it reports
// and however few bytes each Read gives.
TEST(StreamsMemory, ReadRestTakesEverythingTheStreamGives) {
  std::string big;
  for (int i = 0; i < 70001; ++i) big.push_back(static_cast<char>(i * 7 + i / 256));
  for (const std::string& bytes : {std::string(), std::string("x"), AllBytes(), big}) {
    const long long size = static_cast<long long>(bytes.size());
    for (long long piece : {1LL, 3LL, 4096LL, 1LL << 40}) {
      // As it is, none, less (it grew), more (it shrank).
      for (long long reported : {-1LL, 0LL, size / 2, size + 100}) {
        if (piece == 1 && bytes.size() > 256) continue;  // slow and adds nothing
        TPiecemealStream s(bytes, piece, reported);
        EXPECT_EQ(s.ReadRest(), bytes) << bytes.size() << " " << piece << " " << reported;
        EXPECT_EQ(s.Position(), size);
        EXPECT_EQ(s.ReadRest(), "") << "at the end";
      }
    }
  }
  // From the current position on.
  TPiecemealStream s(big, 4096, 0);
  s.SetPosition(70000);
  EXPECT_EQ(s.ReadRest(), big.substr(70000));
}

// A buffer kept for the next stream is reused: the bytes are its first ones,
// whatever it held before; it grows when a stream has more.
TEST(StreamsMemory, ReadRestIntoReusesTheBuffer) {
  std::string buffer(1000, '#');
  const char* memory = buffer.data();
  TPiecemealStream small("abc", 2, -1);
  ASSERT_EQ(small.ReadRestInto(buffer), 3u);
  EXPECT_EQ(buffer.substr(0, 3), "abc");
  EXPECT_EQ(buffer.data(), memory) << "no new memory for a stream that fits";
  // Two pieces, then the read that finds the end.
  EXPECT_EQ(small.Reads(), 3);

  std::string big(5000, 'b');
  TPiecemealStream grown(big, 1LL << 40, 10);  // says 10, has 5000
  ASSERT_EQ(grown.ReadRestInto(buffer), 5000u);
  EXPECT_EQ(buffer.substr(0, 5000), big);
  EXPECT_GE(buffer.size(), 5000u);
}

// Beyond its reported size a stream may give only so much: an endless device
// is refused instead of filling memory.
TEST(StreamsMemory, ReadRestRefusesStreamsBeyondTheBound) {
  const std::string bytes(5000, 'b');
  for (const long long piece : {7LL, 1LL << 40}) {
    std::string buffer;
    TPiecemealStream exact(bytes, piece, 10);  // says 10, has 5000
    EXPECT_EQ(exact.ReadRestInto(buffer, 4990), 5000u);
    TPiecemealStream over(bytes, piece, 10);
    EXPECT_THROW(over.ReadRestInto(buffer, 4989), EReadError);
    // A kept buffer larger than the bound changes nothing.
    buffer.assign(100000, '#');
    TPiecemealStream overKept(bytes, piece, 10);
    EXPECT_THROW(overKept.ReadRestInto(buffer, 4989), EReadError);
  }
  TFileStream zero(u"/dev/zero", fmOpenRead);
  std::string buffer;
  EXPECT_THROW(zero.ReadRestInto(buffer, 1 << 20), EReadError);
}

TEST(StreamsMemory, CopyFromCopiesACountOrTheWholeSource) {
  // Larger than the copy chunk, so the loop goes round.
  std::string big;
  for (int i = 0; i < 200000; ++i) big.push_back(static_cast<char>(i * 7));
  TBytesStream source(big);
  source.SetPosition(100);

  TMemoryStream part;
  EXPECT_EQ(part.CopyFrom(source, 70000), 70000);
  EXPECT_EQ(part.Bytes(), big.substr(100, 70000));
  EXPECT_EQ(source.Position(), 70100);

  TMemoryStream whole;
  EXPECT_EQ(whole.CopyFrom(source, 0), static_cast<long long>(big.size()));
  EXPECT_EQ(whole.Bytes(), big);

  TMemoryStream tooMuch;
  source.SetPosition(big.size() - 10);
  EXPECT_THROW(tooMuch.CopyFrom(source, 11), EReadError);
}

TEST(StreamsMemory, StringStreamsKeepTheirEncoding) {
  const String text = u"\u00e9\u20ac\U0001F600";
  struct Case {
    TStringsEncoding encoding;
    std::string bytes;
    String back;
  } cases[] = {
      {TStringsEncoding::Utf8, "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", text},
      {TStringsEncoding::Ansi, "\xe9\x80??", u"\u00e9\u20ac??"},
      {TStringsEncoding::Utf16LE, std::string("\xe9\x00\xac\x20\x3d\xd8\x00\xde", 8), text},
  };
  for (const auto& c : cases) {
    TStringStream s(text, c.encoding);
    EXPECT_EQ(s.Bytes(), c.bytes);
    EXPECT_EQ(s.DataString(), c.back);
    EXPECT_EQ(s.Position(), 0);
    s.Seek(0, soFromEnd);
    s.WriteString(u"!");
    EXPECT_EQ(s.DataString(), c.back + u"!");
  }
  TBytesStream b(std::string("\0x", 2));
  EXPECT_EQ(b.BytesCopy(), std::string("\0x", 2));
}

// ---- file streams --------------------------------------------------------------------

TEST(StreamsFile, CreateWriteReopenAndRead) {
  test::TempDir dir;
  const String name = dir.FileU("f.bin");
  {
    TFileStream f(name, fmCreate);
    f.WriteBuffer(AllBytes());
    EXPECT_EQ(f.Size(), 256);
    EXPECT_EQ(f.FileName(), name);
  }
  EXPECT_EQ(test::ReadBytes(dir.File("f.bin")), AllBytes());
  {
    TFileStream f(name, fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(f.Seek(-6, soFromEnd), 250);
    EXPECT_EQ(f.ReadRest(), AllBytes().substr(250));
    char c = 0;
    EXPECT_EQ(f.Read(&c, 1), 0);
    EXPECT_THROW(f.ReadBuffer(&c, 1), EReadError);
    EXPECT_EQ(f.Seek(-1, soFromBeginning), -1);
    EXPECT_EQ(f.Position(), 256);
    // A stream opened for reading refuses to write.
    EXPECT_EQ(f.Write("x", 1), 0);
    try {
      f.WriteBuffer("x");
      FAIL() << "writing a read-only stream must raise";
    } catch (const EWriteError& e) {
      EXPECT_EQ(e.Message(), u"Stream write error");
    }
  }
}

TEST(StreamsFile, OpenForWritingKeepsTheContentAndCreateEmptiesIt) {
  test::TempDir dir;
  test::WriteBytes(dir.File("f"), "abcdef");
  {
    TFileStream f(dir.FileU("f"), fmOpenWrite | fmShareExclusive);
    f.WriteBuffer("XY");
  }
  EXPECT_EQ(test::ReadBytes(dir.File("f")), "XYcdef");
  {
    TFileStream f(dir.FileU("f"), fmOpenReadWrite | fmShareDenyNone);
    f.SetPosition(4);
    f.SetSize(2);
    EXPECT_EQ(f.Position(), 2);
    EXPECT_EQ(f.Size(), 2);
    f.WriteBuffer("!");
  }
  EXPECT_EQ(test::ReadBytes(dir.File("f")), "XY!");
  { TFileStream f(dir.FileU("f"), fmCreate); }
  EXPECT_EQ(test::ReadBytes(dir.File("f")), "");
}

TEST(StreamsFile, OpenAndCreateFailuresNameTheFileAndTheReason) {
  test::TempDir dir;
  struct Case {
    String name;
    unsigned mode;
    bool create;
    String reason;
  } cases[] = {
      {dir.FileU("missing.txt"), fmOpenRead, false, u"No such file or directory"},
      {dir.FileU("missing.txt"), fmOpenReadWrite, false, u"No such file or directory"},
      {dir.FileU("no/such/folder.txt"), fmCreate, true, u"No such file or directory"},
      {dir.PathU(), fmOpenRead, false, u"Is a directory"},
      {dir.PathU(), fmCreate, true, u"Is a directory"},
  };
  for (const auto& c : cases) {
    const String expected =
        (c.create ? u"Cannot create file \"" : u"Cannot open file \"") + c.name + u"\". " + c.reason;
    try {
      TFileStream f(c.name, c.mode);
      ADD_FAILURE() << "opened " << ToUtf8(c.name);
    } catch (const EFCreateError& e) {
      EXPECT_TRUE(c.create);
      EXPECT_EQ(e.Message(), expected);
    } catch (const EFOpenError& e) {
      EXPECT_FALSE(c.create);
      EXPECT_EQ(e.Message(), expected);
    }
  }
}

TEST(StreamsFile, RelativeNamesAreExpandedInMessages) {
  try {
    TFileStream f(u"qor-surely-missing-file.txt", fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), u"Cannot open file \"" + ExpandFileName(u"qor-surely-missing-file.txt") +
                               u"\". No such file or directory");
    EXPECT_EQ(e.Message().find(u"\"/"), 17u) << ToUtf8(e.Message());
  }
}

TEST(StreamsFile, MemoryStreamLoadsAndSavesFiles) {
  test::TempDir dir;
  test::WriteBytes(dir.File("in"), AllBytes());
  TMemoryStream m;
  m.WriteBuffer("old content that is longer than nothing");
  m.LoadFromFile(dir.FileU("in"));
  EXPECT_EQ(m.Bytes(), AllBytes());
  EXPECT_EQ(m.Position(), 0);
  m.SetPosition(100);  // SaveToFile writes everything, whatever the position
  m.SaveToFile(dir.FileU("out"));
  EXPECT_EQ(test::ReadBytes(dir.File("out")), AllBytes());
  EXPECT_THROW(m.LoadFromFile(dir.FileU("missing")), EFOpenError);
  EXPECT_EQ(m.Bytes(), AllBytes()) << "a failed load keeps the content";
}

TEST(StreamsFile, ReadsFilesThatReportNoSize) {
  // Files of /proc have size 0 in stat and still have content.
  TFileStream f(u"/proc/self/status", fmOpenRead);
  EXPECT_EQ(f.Size(), 0);
  const std::string status = f.ReadRest();
  EXPECT_EQ(status.rfind("Name:", 0), 0u) << status;
  EXPECT_NE(status.find("\nPid:"), std::string::npos);
}

// A pipe has no size nor position and gives its bytes as the writer writes
// them (at most the pipe's capacity at a time): it is read to the writer's
// end.
TEST(StreamsFile, ReadsAPipeWholeAsItsWriterGivesIt) {
  test::TempDir dir;
  const std::string path = dir.File("pipe");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  ::alarm(60);  // a writer that never comes would otherwise hang the suite
  // A reader first, so that the writer's open does not wait; the stream
  // opens while the writer is there, which the reader then leaves to it.
  const int holder = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(holder, 0);
  const int writer = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  TFileStream f(dir.FileU("pipe"), fmOpenRead);
  ::close(holder);
  std::string bytes;
  for (int i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>('a' + i % 23));
  std::thread feed([&] {
    for (size_t at = 0; at < bytes.size(); at += 7001) {
      const size_t count = std::min<size_t>(7001, bytes.size() - at);
      size_t done = 0;
      while (done < count) {
        const ssize_t n = ::write(writer, bytes.data() + at + done, count - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
    }
    ::close(writer);
  });
  const std::string got = f.ReadRest();
  feed.join();
  ::alarm(0);
  EXPECT_EQ(got.size(), bytes.size());
  EXPECT_TRUE(got == bytes);
}

TEST(StreamsFile, FifoOpensWithoutBlocking) {
  test::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
  // With no writer, opening for reading must neither hang nor fail, and the
  // stream reads as empty.
  TFileStream f(dir.FileU("pipe"), fmOpenRead);
  EXPECT_EQ(f.ReadRest(), "");
}

// ReadAllInto takes a file as it is when read: a stream just opened expects
// the size the file had then, one already used is read again from its start,
// and either comes to the file's real end, whether the file grew or shrank
// since it was opened.
TEST(StreamsFile, ReadAllTakesTheFileAsItIsWhenRead) {
  test::TempDir dir;
  std::string bytes;
  for (int i = 0; i < 70000; ++i) bytes.push_back(static_cast<char>(i * 13 + i / 256));
  const std::string more(9000, 'm');
  struct Case {
    const char* what;
    std::function<void(TFileStream&, int writer)> after;  // after opening, before reading
    std::string expected;
  } cases[] = {
      {"untouched", [](TFileStream&, int) {}, bytes},
      {"grown", [&](TFileStream&, int writer) { ASSERT_EQ(::write(writer, more.data(), more.size()), 9000); },
       bytes + more},
      {"cut", [](TFileStream&, int writer) { ASSERT_EQ(::ftruncate(writer, 4097), 0); }, bytes.substr(0, 4097)},
      {"emptied", [](TFileStream&, int writer) { ASSERT_EQ(::ftruncate(writer, 0), 0); }, ""},
      {"read from", [](TFileStream& f, int) { ASSERT_EQ(f.Read(std::string(10, ' ').data(), 10), 10); }, bytes},
      {"sought", [](TFileStream& f, int) { f.SetPosition(60000); }, bytes},
      {"sought and grown",
       [&](TFileStream& f, int writer) {
         f.Seek(0, soFromEnd);
         ASSERT_EQ(::write(writer, more.data(), more.size()), 9000);
       },
       bytes + more},
  };
  for (const auto& c : cases) {
    for (const size_t kept : {size_t(0), size_t(3), size_t(200000)}) {
      test::WriteBytes(dir.File("f"), bytes);
      TFileStream f(dir.FileU("f"), fmOpenRead);
      const int writer = ::open(dir.File("f").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      ASSERT_GE(writer, 0);
      c.after(f, writer);
      ::close(writer);
      std::string buffer(kept, '#');
      const size_t count = f.ReadAllInto(buffer);
      EXPECT_EQ(count, c.expected.size()) << c.what << " " << kept;
      EXPECT_TRUE(buffer.substr(0, count) == c.expected) << c.what << " " << kept;
      EXPECT_EQ(f.Position(), static_cast<long long>(c.expected.size())) << c.what << " " << kept;
    }
  }
}

// The aligned reads give the bytes the plain ones give, from an address that
// is a multiple of kReadAlign, whatever the kept buffer's size and memory.
TEST(StreamsFile, AlignedReadsGiveTheSameBytesFromAnAlignedAddress) {
  test::TempDir dir;
  for (const size_t size : {size_t(0), size_t(1), size_t(63), size_t(64), size_t(4097), size_t(70000)}) {
    std::string bytes;
    for (size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>(i * 31 + i / 251));
    test::WriteBytes(dir.File("f"), bytes);
    for (const size_t kept : {size_t(0), size_t(3), size_t(100), size_t(70100), size_t(200000)}) {
      // Kept buffers at each offset from an aligned address.
      for (size_t skew = 0; skew < 64; skew += 8) {
        std::string storage(kept + skew, '#');
        std::string buffer = storage.substr(skew);
        {
          TFileStream f(dir.FileU("f"), fmOpenRead);
          const std::string_view all = f.ReadAllAligned(buffer);
          EXPECT_TRUE(all == bytes) << size << " " << kept << " " << skew;
          EXPECT_EQ(reinterpret_cast<std::uintptr_t>(all.data()) % TStream::kReadAlign, 0u);
          EXPECT_GE(all.data(), buffer.data());
          EXPECT_LE(all.data() + all.size(), buffer.data() + buffer.size());
          EXPECT_EQ(f.Position(), static_cast<long long>(size));
        }
        TFileStream f(dir.FileU("f"), fmOpenRead);
        f.SetPosition(static_cast<long long>(size / 2));
        const std::string_view rest = f.ReadRestAligned(buffer);
        EXPECT_TRUE(rest == bytes.substr(size / 2)) << size << " " << kept << " " << skew;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(rest.data()) % TStream::kReadAlign, 0u);
      }
    }
  }
  // Streams that give more than they report, in pieces, and endless ones.
  std::string big(5000, 'b');
  TPiecemealStream grown(big, 7, 10);  // says 10, has 5000
  std::string buffer;
  EXPECT_TRUE(grown.ReadRestAligned(buffer) == big);
  TPiecemealStream over(big, 7, 10);
  EXPECT_THROW(over.ReadRestAligned(buffer, 4989), EReadError);
  TFileStream zero(u"/dev/zero", fmOpenRead);
  EXPECT_THROW(zero.ReadAllAligned(buffer, 1 << 20), EReadError);
}

// The read system calls this thread has made so far (-1 when the system does
// not count them).
long long ReadCallsOfThisThread() {
  const int fd = ::open("/proc/thread-self/io", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char text[512];
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return -1;
  text[n] = '\0';
  const char* at = std::strstr(text, "syscr: ");
  return at ? std::atoll(at + 7) : -1;
}

// A regular file that gives in one read all it had when opened is not asked
// again; one that gave less (it shrank) or reports no size is read until the
// system gives nothing more.
TEST(StreamsFile, ReadAllAsksARegularFileOnceForItsBytes) {
  const long long first = ReadCallsOfThisThread();
  ASSERT_GE(first, 0) << "no read counts in /proc/thread-self/io";
  const long long own = ReadCallsOfThisThread() - first;  // those of the count itself
  test::TempDir dir;
  const std::string bytes(70000, 'x');
  struct Case {
    const char* what;
    std::function<void(int writer)> after;  // after opening, before reading
    size_t expected;
    long long reads;
  } cases[] = {
      {"untouched", [](int) {}, 70000, 1},
      // The first read fills the room for one byte more than opened (and
      // the alignment's slack).
      {"grown", [&](int writer) { ASSERT_EQ(::write(writer, bytes.data(), 100), 100); }, 70100, 2},
      {"cut", [](int writer) { ASSERT_EQ(::ftruncate(writer, 4097), 0); }, 4097, 2},
      {"emptied", [](int writer) { ASSERT_EQ(::ftruncate(writer, 0), 0); }, 0, 1},
  };
  for (const auto& c : cases) {
    for (const bool aligned : {false, true}) {
      test::WriteBytes(dir.File("f"), bytes);
      TFileStream f(dir.FileU("f"), fmOpenRead);
      const int writer = ::open(dir.File("f").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      ASSERT_GE(writer, 0);
      c.after(writer);
      ::close(writer);
      std::string buffer;
      const long long before = ReadCallsOfThisThread();
      const size_t count = aligned ? f.ReadAllAligned(buffer).size() : f.ReadAllInto(buffer);
      const long long reads = ReadCallsOfThisThread() - before - own;
      EXPECT_EQ(count, c.expected) << c.what << " " << aligned;
      EXPECT_EQ(reads, c.reads) << c.what << " " << aligned;
    }
  }
  // A file of /proc reports size 0: read until it gives nothing.
  TFileStream status(u"/proc/self/status", fmOpenRead);
  std::string buffer;
  const long long before = ReadCallsOfThisThread();
  EXPECT_GT(status.ReadAllInto(buffer), 0u);
  EXPECT_GE(ReadCallsOfThisThread() - before - own, 2);
}

// Files that report no size or a wrong one are read whole, an endless one is
// refused beyond the bound, and a read the system fails is an error, not the
// end of the file.
TEST(StreamsFile, ReadAllReadsSpecialFilesToTheirEnd) {
  std::string buffer;
  TFileStream status(u"/proc/self/status", fmOpenRead);
  const size_t count = status.ReadAllInto(buffer);
  const std::string text = buffer.substr(0, count);
  EXPECT_EQ(text.rfind("Name:", 0), 0u) << text;
  EXPECT_NE(text.find("\nPid:"), std::string::npos) << text;

  TFileStream zero(u"/dev/zero", fmOpenRead);
  EXPECT_THROW(zero.ReadAllInto(buffer, 1 << 20), EReadError);

  // Reading the process's memory at address 0 fails with EIO.
  TFileStream memory(u"/proc/self/mem", fmOpenRead);
  EXPECT_THROW(memory.ReadAllInto(buffer), EReadError);

  // A pipe, opened by its name under /proc, more than its capacity written
  // by another thread: read until the writer closes it.
  int ends[2] = {-1, -1};
  ASSERT_EQ(::pipe(ends), 0);
  TFileStream pipe(FromUtf8("/proc/self/fd/" + std::to_string(ends[0])), fmOpenRead);
  ::close(ends[0]);
  std::string bytes(300001, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
  ::alarm(60);  // a read that never ends would otherwise hang the suite
  std::thread writer([&] {
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::write(ends[1], bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(ends[1]);
  });
  const size_t piped = pipe.ReadAllInto(buffer);
  writer.join();
  ::alarm(0);
  EXPECT_EQ(piped, bytes.size());
  EXPECT_TRUE(buffer.substr(0, piped) == bytes);
}

}  // namespace
}  // namespace qor
