/*
 * Checks the process-wide clipboard that Clipboard() returns: its text, raw blocks, sessions and
 * use from several threads. Content goes in as text or as bytes under a format number and is held
 * by a backend, which can be swapped at run time. That backend outlives a single test, so the
 * fixture replaces it before and after each one. A block set on its own replaces the whole
 * content, while blocks set inside one session add up, and several tests rest on that difference.
 */
#include "platform/os/Clipboard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/system/Exceptions.h"

namespace qor {
namespace {

class ClipboardTest : public ::testing::Test {
 protected:
  // A null backend installs a new empty in-process clipboard, so no content or attached backend
  // passes from one test to the next.
  void SetUp() override { Clipboard().SetBackend(nullptr); }
  void TearDown() override { Clipboard().SetBackend(nullptr); }
};

TEST_F(ClipboardTest, HoldsPlainTextInTheProcess) {
  EXPECT_FALSE(Clipboard().HasText());
  // No text and empty text read alike, so HasText is what tells them apart.
  EXPECT_EQ(Clipboard().AsText(), u"");
  Clipboard().SetAsText(u"");
  EXPECT_TRUE(Clipboard().HasText());  // empty text is still text
  Clipboard().SetAsText(u"a\r\nb \u20ac\U0001F600");
  EXPECT_EQ(Clipboard().AsText(), u"a\r\nb \u20ac\U0001F600");
  Clipboard().Clear();
  EXPECT_FALSE(Clipboard().HasText());
}

// A system clipboard stand-in that serves a fixed text.
class FixedBackend : public TMemoryClipboardBackend {
 public:
  // The base class method is called by its qualified name, because the override below would count
  // this first block and sets would start at 1.
  explicit FixedBackend(const String& text) {
    TMemoryClipboardBackend::SetBlock(CF_UNICODETEXT, TextToClipboardBlock(text));
  }
  void SetBlock(TClipboardFormat format, TClipboardBlock block) override {
    TMemoryClipboardBackend::SetBlock(format, std::move(block));
    ++sets;
  }
  String GetText() {
    TClipboardBlock block;
    return GetBlock(CF_UNICODETEXT, block) ? ClipboardBlockToText(block) : String();
  }
  int sets = 0;
};

TEST_F(ClipboardTest, ABackendCanBeAttachedAndRemoved) {
  Clipboard().SetAsText(u"in process");
  auto system = std::make_shared<FixedBackend>(u"from the system");
  // The replaced backend comes back as a shared pointer and keeps its content while detached,
  // which lets it be read here and put back later.
  auto previous = Clipboard().SetBackend(system);
  TClipboardBlock held;
  ASSERT_TRUE(previous->GetBlock(CF_UNICODETEXT, held));
  EXPECT_EQ(ClipboardBlockToText(held), u"in process");
  EXPECT_EQ(Clipboard().AsText(), u"from the system");
  Clipboard().SetAsText(u"x");
  EXPECT_EQ(system->sets, 1);
  EXPECT_EQ(Clipboard().SetBackend(previous), system);
  EXPECT_EQ(Clipboard().AsText(), u"in process");
  Clipboard().SetBackend(nullptr);  // a fresh, empty in-process clipboard
  EXPECT_FALSE(Clipboard().HasText());
}

TEST_F(ClipboardTest, TextIsBoundedBySize) {
  Clipboard().SetAsText(u"old");
  const String tooLong(kMaxClipboardTextLength + 1, u'a');
  // The text is one unit over the limit. It has to be refused before the clipboard is emptied, or
  // the old text would be lost.
  EXPECT_THROW(Clipboard().SetAsText(tooLong), EOutOfResources);
  EXPECT_EQ(Clipboard().AsText(), u"old");
  // An outside clipboard's text is cut at the limit, never inside a pair.
  String big(kMaxClipboardTextLength - 1, u'b');
  // The emoji takes two UTF-16 units, the first of which would just fit. Cutting between them
  // would leave half a pair, so both go and the result is one unit shorter than the limit.
  big += u"\U0001F600tail";
  Clipboard().SetBackend(std::make_shared<FixedBackend>(big));
  const String got = Clipboard().AsText();
  EXPECT_EQ(got.size(), kMaxClipboardTextLength - 1);
  EXPECT_EQ(got.back(), u'b');
}

TEST_F(ClipboardTest, IsSafeToUseFromSeveralThreads) {
  const std::vector<String> texts = {u"one", u"two", u"three", u"four"};
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (size_t t = 0; t < texts.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        Clipboard().SetAsText(texts[t]);
        const String got = Clipboard().AsText();
        bool known = false;
        // Without a session another thread may write between the set and the read, so any of the
        // four texts is accepted; an empty or mixed one is not.
        for (const String& s : texts) known = known || s == got;
        if (!known) ++bad;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
}

TEST_F(ClipboardTest, TwoFormatsPlacedInOneSessionAreBothKeptWithTheirSizes) {
  const TClipboardFormat pascal = RegisterClipboardFormat(u"QOR_PASCAL_PARAMETERS");
  const String params = u"const A: Integer; var B: string";
  Clipboard().SetAsText(u"old content");
  {
    TClipboardSession session;
    EXPECT_TRUE(Clipboard().IsOpen());
    Clipboard().SetAsText(u"A, B");  // the first block empties the clipboard
    Clipboard().SetBlock(pascal, TextToClipboardBlock(params));
  }
  EXPECT_FALSE(Clipboard().IsOpen());
  EXPECT_EQ(Clipboard().Formats(), (std::vector<TClipboardFormat>{CF_UNICODETEXT, pascal}));
  EXPECT_EQ(Clipboard().AsText(), u"A, B");
  const TClipboardBlock block = Clipboard().GetBlock(pascal);
  EXPECT_EQ(block.size(), (params.size() + 1) * 2);  // UTF-16LE and a 16-bit zero
  EXPECT_EQ(block[block.size() - 1], 0);
  EXPECT_EQ(block[block.size() - 2], 0);
  EXPECT_EQ(ClipboardBlockToText(block), params);
  // Four characters and the closing zero make five units of two bytes, so 10.
  EXPECT_EQ(Clipboard().GetBlock(CF_UNICODETEXT).size(), 10u);

  // Outside a session each block replaces the whole content.
  Clipboard().SetBlock(pascal, TextToClipboardBlock(u"x"));
  EXPECT_FALSE(Clipboard().HasText());
  Clipboard().SetAsText(u"y");
  EXPECT_FALSE(Clipboard().HasFormat(pascal));
}

TEST_F(ClipboardTest, SessionsNestAndCloseWithoutOpenDoesNothing) {
  const TClipboardFormat a = RegisterClipboardFormat(u"QOR_TEST_A");
  // An unmatched Close must leave no trace. If it counted, one Close after the two Opens below
  // would already end the session and the IsOpen check would fail.
  Clipboard().Close();
  EXPECT_FALSE(Clipboard().IsOpen());
  Clipboard().Open();
  Clipboard().SetAsText(u"t");
  Clipboard().Open();  // nested: the outer session goes on
  Clipboard().SetBuffer(a, "\x01\x02\x03", 3);
  Clipboard().Close();
  EXPECT_TRUE(Clipboard().IsOpen());
  Clipboard().Close();
  EXPECT_TRUE(Clipboard().HasText());
  EXPECT_TRUE(Clipboard().HasFormat(a));
  // Clear inside a session: later blocks add to the empty clipboard.
  {
    TClipboardSession session;
    Clipboard().SetAsText(u"u");
    Clipboard().Clear();
    Clipboard().SetBuffer(a, "\x09", 1);
    Clipboard().SetAsText(u"v");
  }
  // The text set before Clear leaves no place behind, so the order is that of the two later
  // blocks.
  EXPECT_EQ(Clipboard().Formats(), (std::vector<TClipboardFormat>{a, CF_UNICODETEXT}));
}

TEST_F(ClipboardTest, RegisteredFormatsAreNumberedByNameIgnoringCase) {
  const TClipboardFormat pascal = RegisterClipboardFormat(u"QOR_PASCAL_PARAMETERS");
  const TClipboardFormat csharp = RegisterClipboardFormat(u"QOR_CSHARP_PARAMETERS");
  EXPECT_GE(pascal, kFirstRegisteredClipboardFormat);
  EXPECT_NE(pascal, csharp);
  EXPECT_EQ(RegisterClipboardFormat(u"qor_pascal_parameters"), pascal);
  EXPECT_EQ(ClipboardFormatName(csharp), u"QOR_CSHARP_PARAMETERS");
  // Predefined and unregistered numbers both give an empty name instead of an error.
  EXPECT_EQ(ClipboardFormatName(CF_UNICODETEXT), u"");
  EXPECT_EQ(ClipboardFormatName(0xFFFF), u"");
  EXPECT_THROW(RegisterClipboardFormat(u""), EConvertError);
}

TEST_F(ClipboardTest, ReadsAreBoundedByTheBlockSize) {
  const TClipboardFormat f = RegisterClipboardFormat(u"QOR_TEST_BOUNDED");
  Clipboard().SetBuffer(f, "abcdef", 6);
  // The fourth byte is a guard: it must still hold its dash after a read limited to three bytes.
  char small[4] = {'-', '-', '-', '-'};
  EXPECT_EQ(Clipboard().GetBuffer(f, small, 3), 6u);  // the whole size, three bytes copied
  EXPECT_EQ(std::string(small, 4), "abc-");
  char big[16] = {};
  EXPECT_EQ(Clipboard().GetBuffer(f, big, sizeof big), 6u);
  EXPECT_EQ(std::string(big), "abcdef");
  EXPECT_EQ(Clipboard().GetBuffer(CF_UNICODETEXT, big, sizeof big), 0u);  // none held
  EXPECT_TRUE(Clipboard().GetBlock(CF_UNICODETEXT).empty());

  // A text block without its zero, or with an odd last byte, ends at the
  // end of the block.
  const std::uint8_t unterminated[] = {'h', 0, 'i', 0, '!'};
  // Five bytes give the units h and i; the single byte left over is dropped.
  Clipboard().SetBuffer(CF_UNICODETEXT, unterminated, sizeof unterminated);
  EXPECT_EQ(Clipboard().AsText(), u"hi");
  // The zero unit in bytes 2 and 3 ends the text, so b is not read.
  const std::uint8_t early[] = {'a', 0, 0, 0, 'b', 0};
  Clipboard().SetBuffer(CF_UNICODETEXT, early, sizeof early);
  EXPECT_EQ(Clipboard().AsText(), u"a");

  // A block above the limit is refused and the clipboard stays.
  TClipboardBlock huge(kMaxClipboardBlockSize + 1);
  EXPECT_THROW(Clipboard().SetBlock(f, std::move(huge)), EOutOfResources);
  EXPECT_EQ(Clipboard().AsText(), u"a");
}

TEST_F(ClipboardTest, ASessionKeepsOtherThreadsOutUntilItCloses) {
  // Each thread places its text and a private block with the same content
  // in one session and reads both back inside it: another thread's block
  // set in between would empty the clipboard.
  const TClipboardFormat f = RegisterClipboardFormat(u"QOR_TEST_THREADS");
  const std::vector<String> texts = {u"one", u"two", u"three", u"four"};
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (size_t t = 0; t < texts.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        // The session lasts to the end of the loop body, so both writes and both reads fall under
        // it. Unlike the sessionless thread test above, each thread must therefore read back
        // exactly its own text.
        TClipboardSession session;
        Clipboard().SetAsText(texts[t]);
        Clipboard().SetBlock(f, TextToClipboardBlock(texts[t]));
        if (Clipboard().AsText() != texts[t] || ClipboardBlockToText(Clipboard().GetBlock(f)) != texts[t]) ++bad;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_FALSE(Clipboard().IsOpen());
}

}  // namespace
}  // namespace qor
