#include "foundation/text/TextFiles.h"

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/core/QoExceptions.h"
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

TEST(TextFilesBom, DetectsEveryMarkFromTheFirstFourBytes) {
  struct Case {
    std::string bytes;
    int id;
  } cases[] = {
      {"", teAnsi},
      {"\xFF", teAnsi},  // a single byte is never a mark
      {"\xFF\xFE", teUtf16LE},
      {std::string("\xFF\xFE\x00", 3), teUtf16LE},
      {std::string("\xFF\xFE\x00\x00", 4), teUtf32LE},
      {std::string("\xFF\xFE\x41\x00", 4), teUtf16LE},
      {std::string("\xFF\xFE\x00\x41", 4), teUtf16LE},
      {"\xFE\xFF", teUtf16BE},
      {"\xEF\xBB\xBF", teUtf8},
      {"\xEF\xBB\xBFxyz", teUtf8},  // bytes after the fourth are ignored
      {"\xEF\xBB", teAnsi},
      {std::string("\x00\x00\xFE\xFF", 4), teUtf32BE},
      {std::string("\x00\x00\xFE", 3), teAnsi},
      {std::string("\x00\x00", 2), teAnsi},
      {"abcd", teAnsi},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DetectBom(c.bytes), c.id) << testing::PrintToString(c.bytes);
    EXPECT_EQ(DetectBom(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()), c.id);
  }
  // The count limits what is looked at.
  EXPECT_EQ(DetectBom(reinterpret_cast<const unsigned char*>("\xEF\xBB\xBF"), 2), teAnsi);
  EXPECT_EQ(DetectBom(reinterpret_cast<const unsigned char*>("\xFF\xFE\0\0"), 3), teUtf16LE);
  EXPECT_EQ(DetectBom(nullptr, 0), teAnsi);
}

TEST(TextFilesBom, MarkAndCodeUnitSizes) {
  const int bom[] = {0, 3, 2, 2, 4, 4};
  const int unit[] = {1, 1, 2, 2, 4, 4};
  for (int id = 0; id <= 5; ++id) {
    EXPECT_EQ(BomSize(id), bom[id]) << id;
    EXPECT_EQ(CodeUnitSize(id), unit[id]) << id;
  }
  for (int unknown : {-1, 6, 1000}) {
    EXPECT_EQ(BomSize(unknown), 0);
    EXPECT_EQ(CodeUnitSize(unknown), 1);
  }
}

class TextFilesRead : public testing::Test {
 protected:
  String Write(const std::string& bytes) {
    test::WriteBytes(dir_.File("t.txt"), bytes);
    return dir_.FileU("t.txt");
  }
  test::TempDir dir_;
};

TEST_F(TextFilesRead, DecodesByTheMark) {
  struct Case {
    std::string bytes;
    int id;
    String text;
  } cases[] = {
      {"", teAnsi, u""},
      {"\xFF", teAnsi, u"\u00ff"},
      {"\xFF\xFE", teUtf16LE, u""},  // only the mark: empty UTF-16 text
      {std::string("\xFF\xFE"
                   "a\0\xAC\x20",
                   6),
       teUtf16LE, u"a\u20ac"},
      {std::string("\xFF\xFE"
                   "a\0b",
                   5),
       teUtf16LE, u"a\ufffd"},  // an odd last byte is a replacement character, not dropped
      {"\xEF\xBB\xBF", teUtf8, u""},
      {"\xEF\xBB\xBF\xC3\xA9\r\nx", teUtf8, u"\u00e9\r\nx"},
      {"\xEF\xBB\xBF"
       "a\xFF"
       "b",
       teUtf8, u"a\ufffdb"},                  // invalid UTF-8
      {"\xC3\xA9", teAnsi, u"\u00c3\u00a9"},  // UTF-8 without a mark is ANSI
      {"\x80\x81", teAnsi, u"\u20ac\u0081"},
  };
  for (const auto& c : cases) {
    const String name = Write(c.bytes);
    String text = u"stale";
    int id = -1;
    ASSERT_TRUE(TryLoadTextFile(name, text, id)) << testing::PrintToString(c.bytes);
    EXPECT_EQ(id, c.id) << testing::PrintToString(c.bytes);
    EXPECT_EQ(text, c.text) << testing::PrintToString(c.bytes);

    id = -1;
    LoadTextFileEnc(name, id, text);
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(LoadTextFile(name), c.text);
    String read;
    EXPECT_TRUE(ReadTextFile(name, read));
    EXPECT_EQ(read, c.text);
  }
}

// The text as the plain decoders give it, one code unit or sequence at a
// time, without the block steps.
String PlainDecoded(const std::string& bytes, int id) {
  String text;
  if (id == teAnsi) {
    for (const char b : bytes) text.push_back(AnsiCharOf(static_cast<unsigned char>(b)));
  } else if (id == teUtf8) {
    for (size_t i = 0; i < bytes.size();) {
      char32_t cp = 0;
      i += static_cast<size_t>(DecodeUtf8Char(bytes, i, cp));
      AppendCodePoint(text, cp);
    }
  } else {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      text.push_back(
          static_cast<Char>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    if (bytes.size() % 2 != 0) text.push_back(u'\uFFFD');
  }
  return text;
}

// Files of every length up to 70 bytes (after the mark), ASCII but for one
// character above 0x7F at each of the first 64 positions (cut short where it
// runs past the end), read as python3 decodes them and as the plain decoders
// do: ANSI (Windows-1252, its five undefined bytes as the same-valued
// controls), UTF-8 after its mark (invalid and cut sequences as one U+FFFD
// each) and UTF-16LE after its mark (lone surrogates kept, an odd last byte
// as U+FFFD).
TEST_F(TextFilesRead, HighCharactersAtEveryPositionAgreeWithPython) {
  const std::string python = test::FindProgram("python3");
  ASSERT_FALSE(python.empty()) << "python3 is the oracle of this check";
  struct Kind {
    int id;
    std::string mark;
    std::vector<std::string> pieces;
  } kinds[] = {
      {teAnsi, "", {"\x80", "\x81", "\x9D", "\x9F", "\xA0", "\xE9", "\xFF"}},
      {teUtf8, "\xEF\xBB\xBF", {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x80", "\xFF", "\xE2\x82"}},
      {teUtf16LE, "\xFF\xFE", {"\xAC\x20", "\xE9\x00", "\x3D\xD8\x00\xDE", "\x00\xD8"}},
  };
  std::string ascii;
  for (size_t i = 0; i < 70; ++i) ascii.push_back(static_cast<char>(' ' + i * 7 % 95));
  struct Case {
    const Kind* kind;
    std::string bytes;  // after the mark
    bool first;         // of the kind's first piece
  };
  std::vector<Case> cases;
  for (const Kind& kind : kinds) {
    cases.push_back({&kind, "", true});
    for (size_t length = 1; length <= 70; ++length) {
      for (size_t at = 0; at < std::min<size_t>(length, 64); ++at) {
        for (const std::string& piece : kind.pieces) {
          std::string bytes = ascii.substr(0, length);
          if (kind.id == teUtf16LE) {
            // ASCII code units, the piece at an even offset near at.
            for (size_t i = 1; i < bytes.size(); i += 2) bytes[i] = '\0';
            bytes.replace(at & ~size_t(1), piece.size(), piece);
          } else {
            bytes.replace(at, piece.size(), piece);
          }
          bytes.resize(length);
          cases.push_back({&kind, bytes, &piece == &kind.pieces.front()});
        }
      }
    }
  }
  // Each case as its id (one byte), its length (four bytes, little-endian)
  // and its bytes; python3 answers each with the length and the bytes of its
  // UTF-16LE text.
  std::string input;
  for (const Case& c : cases) {
    input.push_back(static_cast<char>(c.kind->id));
    for (int k = 0; k < 4; ++k) input.push_back(static_cast<char>(c.bytes.size() >> (8 * k)));
    input += c.bytes;
  }
  test::WriteBytes(dir_.File("cases.bin"), input);
  const std::string script =
      "import struct, sys\n"
      "d = sys.argv[1] + '/'\n"
      "data = open(d + 'cases.bin', 'rb').read()\n"
      "def ansi(b):\n"
      "    try:\n"
      "        return bytes([b]).decode('cp1252')\n"
      "    except UnicodeDecodeError:\n"
      "        return chr(b)\n"
      "def decode(kind, b):\n"
      "    if kind == 0:\n"
      "        return ''.join(ansi(x) for x in b)\n"
      "    if kind == 1:\n"
      "        return b.decode('utf-8', 'replace')\n"
      "    text = b[:len(b) // 2 * 2].decode('utf-16-le', 'surrogatepass')\n"
      "    return text + '\\ufffd' if len(b) % 2 else text\n"
      "out = []\n"
      "i = 0\n"
      "while i < len(data):\n"
      "    kind = data[i]\n"
      "    n = struct.unpack('<I', data[i + 1:i + 5])[0]\n"
      "    t = decode(kind, data[i + 5:i + 5 + n]).encode('utf-16-le', 'surrogatepass')\n"
      "    out.append(struct.pack('<I', len(t)) + t)\n"
      "    i += 5 + n\n"
      "open(d + 'texts.bin', 'wb').write(b''.join(out))\n";
  std::string output;
  ASSERT_EQ(test::RunProgram({python, "-c", script, dir_.File("")}, &output), 0) << output;
  const std::string texts = test::ReadBytes(dir_.File("texts.bin"));
  size_t at = 0;
  for (const Case& c : cases) {
    ASSERT_LE(at + 4, texts.size());
    size_t size = 0;
    for (int k = 0; k < 4; ++k) size |= size_t(static_cast<unsigned char>(texts[at + k])) << (8 * k);
    const std::string expected = texts.substr(at + 4, size);
    at += 4 + size;
    const std::string what = testing::PrintToString(c.kind->mark + c.bytes);
    ASSERT_EQ(ToUtf16LE(PlainDecoded(c.bytes, c.kind->id)), expected) << what;
    String text = u"stale";
    int id = -1;
    ASSERT_TRUE(TryDecodeText(c.kind->mark + c.bytes, TUnmarkedText::Ansi, text, id)) << what;
    EXPECT_EQ(id, c.kind->id) << what;
    ASSERT_EQ(ToUtf16LE(text), expected) << what;
    // Read from a file too, for the first piece of each kind (the reading
    // does not depend on the bytes). A new file each time: one rewritten in
    // place is written out by the file system.
    if (!c.first) continue;
    static_cast<void>(DeleteFile(dir_.FileU("t.txt")));  // absent after the first round
    text = u"stale";
    ASSERT_TRUE(TryLoadTextFile(Write(c.kind->mark + c.bytes), text, id)) << what;
    EXPECT_EQ(id, c.kind->id) << what;
    ASSERT_EQ(ToUtf16LE(text), expected) << what;
  }
  EXPECT_EQ(at, texts.size());
}

TEST_F(TextFilesRead, RefusesUtf16BigEndianAndUtf32) {
  struct Case {
    std::string bytes;
    int id;
  } cases[] = {
      {std::string("\xFF\xFE\x00\x00", 4), teUtf32LE},  // not read as UTF-16
      {std::string("\xFF\xFE\x00\x00"
                   "a\0\0\0",
                   8),
       teUtf32LE},
      {"\xFE\xFF\x00"
       "a",
       teUtf16BE},
      {std::string("\x00\x00\xFE\xFF", 4), teUtf32BE},
  };
  for (const auto& c : cases) {
    const String name = Write(c.bytes);
    String text;
    int id = -1;
    EXPECT_FALSE(TryLoadTextFile(name, text, id));
    EXPECT_EQ(id, c.id);

    TStringList lines;
    lines.Add(u"kept");
    const std::function<void()> loads[] = {
        [&] { LoadTextFile(name); },
        [&] { static_cast<void>(ReadTextFile(name, text)); },
        [&] { LoadStringsFromFile(lines, name); },
        [&] { LoadStringsFromFileEnc(lines, name, id); },
    };
    for (const auto& load : loads) {
      try {
        load();
        ADD_FAILURE() << "read " << testing::PrintToString(c.bytes);
      } catch (const EUnsupportedTextEncoding& e) {
        EXPECT_EQ(e.Message(), u"Unsupported text encoding");
      }
    }
    EXPECT_EQ(lines.ToVector(), std::vector<String>{u"kept"}) << "a refused file leaves the list alone";
  }
}

TEST_F(TextFilesRead, StreamsAreReadFromTheirStart) {
  TBytesStream s("\xEF\xBB\xBFhi");
  s.Seek(0, soFromEnd);
  String text;
  int id = -1;
  ASSERT_TRUE(TryLoadTextFromStream(s, text, id));
  EXPECT_EQ(text, u"hi");
  EXPECT_EQ(id, teUtf8);
  s.SetPosition(2);
  LoadTextFromStream(s, text);
  EXPECT_EQ(text, u"hi");

  TBytesStream utf32(std::string("\xFF\xFE\0\0", 4));
  EXPECT_FALSE(TryLoadTextFromStream(utf32, text, id));
  EXPECT_THROW(LoadTextFromStream(utf32, text), EUnsupportedTextEncoding);
}

// A stream that gives one byte per Read and reports no size, like a pipe;
// optionally it loads a text file the first time it is read.
test::TPiecemealStream Dribble(const std::string& bytes, std::function<void()> onFirstRead = {}) {
  return test::TPiecemealStream(bytes, 1, 0, std::move(onFirstRead));
}

TEST_F(TextFilesRead, StreamsAreReadToTheirEndInAnyPieces) {
  String text;
  int id = -1;
  auto utf8 = Dribble("\xEF\xBB\xBFh\xC3\xA9!");
  ASSERT_TRUE(TryLoadTextFromStream(utf8, text, id));
  EXPECT_EQ(text, u"h\u00e9!");
  EXPECT_EQ(id, teUtf8);
  auto ansi = Dribble("h\xE9\x80");
  ASSERT_TRUE(TryLoadTextFromStream(ansi, text, id));
  EXPECT_EQ(text, u"h\u00e9\u20ac");
  EXPECT_EQ(id, teAnsi);
}

// A stream whose reading loads another file (the reading thread's kept
// buffer is then in use) still reads its own bytes, and the file its own.
TEST_F(TextFilesRead, AFileLoadedWhileAStreamIsRead) {
  const String inner = Write("\xEF\xBB\xBFinner \xE2\x82\xAC");
  String innerText;
  auto outer = Dribble("outer \x80", [&] { innerText = LoadTextFile(inner); });
  String text;
  LoadTextFromStream(outer, text);
  EXPECT_EQ(text, u"outer \u20ac");
  EXPECT_EQ(innerText, u"inner \u20ac");
  EXPECT_EQ(LoadTextFile(inner), u"inner \u20ac") << "the kept buffer is free again";
}

// Reading reuses memory from file to file: each text is its file's alone,
// after larger files and after one larger than the memory kept.
TEST_F(TextFilesRead, EachFileReadsAloneAfterLargerOnes) {
  struct Case {
    std::string bytes;
    String text;
  };
  std::vector<Case> cases;
  for (size_t size : {size_t(5) << 20, size_t(100000), size_t(4097), size_t(17), size_t(1), size_t(0)}) {
    std::string bytes;
    String text;
    for (size_t i = 0; i < size; ++i) {
      const char c = static_cast<char>(i % 97 == 0 ? 0x80 : 'a' + i % 26);
      bytes.push_back(c);
      text.push_back(c == '\x80' ? u'\u20ac' : static_cast<Char>(c));
    }
    cases.push_back({bytes, text});
    cases.push_back({"\xEF\xBB\xBF" + bytes.substr(0, size / 3), FromUtf8(bytes.substr(0, size / 3))});
  }
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : cases) {
      String text;
      LoadTextFile(Write(c.bytes), text);
      ASSERT_EQ(text.size(), c.text.size()) << c.bytes.size();
      ASSERT_TRUE(text == c.text) << c.bytes.size();
      ASSERT_TRUE(LoadUtf8TextFile(Write(c.bytes)) ==
                  FromUtf8(c.bytes.substr(c.bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0)));
    }
  }
}

// Threads reading at the same time each get their own files' texts.
TEST_F(TextFilesRead, ThreadsReadTheirOwnFiles) {
  constexpr int kThreads = 4;
  std::vector<String> names;
  std::vector<String> texts;
  for (int t = 0; t < kThreads; ++t) {
    std::string bytes;
    for (int i = 0; i < 20000 + 3000 * t; ++i) bytes.push_back(static_cast<char>('a' + (i + t) % 26));
    names.push_back(dir_.FileU("thread" + std::to_string(t)));
    test::WriteBytes(dir_.File("thread" + std::to_string(t)), bytes);
    texts.push_back(FromAnsi(bytes));
  }
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        String text;
        LoadTextFile(names[t], text);
        if (text != texts[t]) ++wrong[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

TEST_F(TextFilesRead, MissingFilesRaiseTheOpenError) {
  String text;
  int id = 0;
  EXPECT_THROW(static_cast<void>(TryLoadTextFile(dir_.FileU("missing"), text, id)), EFOpenError);
  EXPECT_THROW(LoadUtf8TextFile(dir_.FileU("missing")), EFOpenError);
  EXPECT_THROW(LoadTextFile(dir_.PathU()), EFOpenError);
}

// Files that report no size are read whole; a read the system fails raises
// the read error instead of giving what came before it as the whole text.
TEST_F(TextFilesRead, FilesAreReadToTheirRealEndOrRaise) {
  String text;
  int id = -1;
  ASSERT_TRUE(TryLoadTextFile(u"/proc/self/status", text, id));
  EXPECT_EQ(id, teAnsi);
  EXPECT_EQ(text.rfind(u"Name:", 0), 0u) << ToUtf8(text);
  EXPECT_NE(text.find(u"\nPid:"), String::npos) << ToUtf8(text);
  EXPECT_EQ(LoadUtf8TextFile(u"/proc/self/status").rfind(u"Name:", 0), 0u);

  // Reading the process's memory at address 0 fails with EIO.
  EXPECT_THROW(static_cast<void>(TryLoadTextFile(u"/proc/self/mem", text, id)), EReadError);
  EXPECT_THROW(LoadUtf8TextFile(u"/proc/self/mem"), EReadError);
}

TEST_F(TextFilesRead, Utf8ReaderTakesAnyFileAsUtf8) {
  struct Case {
    std::string bytes;
    String text;
  } cases[] = {
      {"", u""},
      {"\xEF\xBB\xBF", u""},
      {"\xC3\xA9", u"\u00e9"},  // no mark needed
      {"\xEF\xBB\xBF\xC3\xA9", u"\u00e9"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF", u"\ufeff"},  // only one mark is skipped
      {"\xFF\xFE"
       "a",
       u"\ufffd\ufffd"
       "a"},                // no other mark is recognised
      {"\xC3", u"\ufffd"},  // truncated sequence
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadUtf8TextFile(Write(c.bytes)), c.text) << testing::PrintToString(c.bytes);
}

TEST_F(TextFilesRead, StringsTakeTheLinesAndTheEncoding) {
  const String name = Write(
      "\xEF\xBB\xBF"
      "one\r\ntwo\nthree\rfour");
  TStringList lines;
  lines.Add(u"replaced");
  int id = -1;
  LoadStringsFromFileEnc(lines, name, id);
  EXPECT_EQ(id, teUtf8);
  EXPECT_EQ(lines.ToVector(), (std::vector<String>{u"one", u"two", u"three", u"four"}));

  LoadStringsFromFile(lines, Write("a\xE9"));
  EXPECT_EQ(lines.ToVector(), std::vector<String>{u"a\u00e9"});
}

// ---- writing ------------------------------------------------------------------------

class TextFilesWrite : public testing::Test {
 protected:
  std::string Bytes() const { return test::ReadBytes(dir_.File("out.txt")); }
  String Name() const { return dir_.FileU("out.txt"); }
  test::TempDir dir_;
};

TEST_F(TextFilesWrite, WritesTheMarkAndTheBytesOfEachEncoding) {
  const String text = u"a\u00e9\u20ac\r\n";
  struct Case {
    int id;
    std::string bytes;
  } cases[] = {
      {teAnsi, "a\xE9\x80\r\n"},
      {teUtf8,
       "\xEF\xBB\xBF"
       "a\xC3\xA9\xE2\x82\xAC\r\n"},
      {teUtf16LE, std::string("\xFF\xFE"
                              "a\0\xE9\0\xAC\x20\r\0\n\0",
                              12)},
  };
  for (const auto& c : cases) {
    SaveTextFile(Name(), text, c.id);
    EXPECT_EQ(Bytes(), c.bytes) << c.id;
    int id = -1;
    String back;
    LoadTextFileEnc(Name(), id, back);
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(back, text);
  }
  SaveTextFile(Name(), u"", teUtf8);
  EXPECT_EQ(Bytes(), "\xEF\xBB\xBF");
  SaveTextFile(Name(), u"\u4e2d", teAnsi);
  EXPECT_EQ(Bytes(), "?");
  SaveTextFileUtf8(Name(), u"x");
  EXPECT_EQ(Bytes(), "\xEF\xBB\xBFx");
}

TEST_F(TextFilesWrite, EveryByteSurvivesAnAnsiReadAndWrite) {
  test::WriteBytes(dir_.File("in.txt"), AllBytes());
  int id = -1;
  String text;
  LoadTextFileEnc(dir_.FileU("in.txt"), id, text);
  ASSERT_EQ(id, teAnsi);
  ASSERT_EQ(text.size(), 256u);
  SaveTextFile(Name(), text, id);
  EXPECT_EQ(Bytes(), AllBytes());
}

TEST_F(TextFilesWrite, UnwritableEncodingsRaiseBeforeTouchingTheFile) {
  test::WriteBytes(dir_.File("out.txt"), "old");
  for (int id : {int(teUtf16BE), int(teUtf32LE), int(teUtf32BE), 6, -1}) {
    try {
      SaveTextFile(Name(), u"new", id);
      ADD_FAILURE() << id;
    } catch (const EUnsupportedTextEncoding& e) {
      EXPECT_EQ(e.Message(), u"Unsupported text encoding for output");
    }
    EXPECT_EQ(Bytes(), "old");
    EXPECT_THROW(SaveTextFile(dir_.FileU("new.txt"), u"new", id), EUnsupportedTextEncoding);
    EXPECT_FALSE(FileExists(dir_.FileU("new.txt")));
  }
}

TEST_F(TextFilesWrite, ReplacesTheWholeFileAndLeavesNoTemporaryFile) {
  test::WriteBytes(dir_.File("out.txt"), std::string(1000, 'x'));
  TStringList lines;
  lines.Add(u"a");
  lines.Add(u"b");
  SaveStringsUtf8(lines, Name());
  EXPECT_EQ(Bytes(),
            "\xEF\xBB\xBF"
            "a\r\nb\r\n");
  EXPECT_EQ(ListDirectory(dir_.PathU()), std::vector<String>{u"out.txt"});
}

// A write that fails midway (here: the file-size limit) leaves the old file.
TEST_F(TextFilesWrite, AFailedWriteKeepsTheOldFile) {
  const std::string old(100, 'o');
  test::WriteBytes(dir_.File("out.txt"), old);
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < 4096) QOR_SKIP_MISSING() << "file-size limit too small";
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const String big(10000, u'n');
  bool raised = false;
  try {
    SaveTextFile(Name(), big, teAnsi);
  } catch (const Exception&) {
    raised = true;
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(raised);
  EXPECT_EQ(Bytes(), old);
  EXPECT_EQ(ListDirectory(dir_.PathU()), std::vector<String>{u"out.txt"});
}

}  // namespace
}  // namespace qor
