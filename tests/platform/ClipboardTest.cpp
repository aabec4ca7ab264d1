#include "platform/os/Clipboard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace qor {
namespace {

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override { Clipboard().SetBackend(nullptr); }
  void TearDown() override { Clipboard().SetBackend(nullptr); }
};

TEST_F(ClipboardTest, HoldsPlainTextInTheProcess) {
  EXPECT_FALSE(Clipboard().HasText());
  EXPECT_EQ(Clipboard().AsText(), u"");
  Clipboard().SetAsText(u"");
  EXPECT_TRUE(Clipboard().HasText());  // empty text is still text
  Clipboard().SetAsText(u"a\r\nb \u20ac\U0001F600");
  EXPECT_EQ(Clipboard().AsText(), u"a\r\nb \u20ac\U0001F600");
  Clipboard().Clear();
  EXPECT_FALSE(Clipboard().HasText());
}

// A system clipboard stand-in that serves a fixed text.
class FixedBackend : public IClipboardBackend {
 public:
  explicit FixedBackend(String text) : text_(std::move(text)) {}
  bool HasText() override { return true; }
  String GetText() override { return text_; }
  void SetText(const String& text) override {
    text_ = text;
    ++sets;
  }
  void Clear() override { text_.clear(); }
  int sets = 0;

 private:
  String text_;
};

TEST_F(ClipboardTest, ABackendCanBeAttachedAndRemoved) {
  Clipboard().SetAsText(u"in process");
  auto system = std::make_shared<FixedBackend>(u"from the system");
  auto previous = Clipboard().SetBackend(system);
  EXPECT_EQ(previous->GetText(), u"in process");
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
  EXPECT_THROW(Clipboard().SetAsText(tooLong), EOutOfResources);
  EXPECT_EQ(Clipboard().AsText(), u"old");
  // An outside clipboard's text is cut at the limit, never inside a pair.
  String big(kMaxClipboardTextLength - 1, u'b');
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
        for (const String& s : texts) known = known || s == got;
        if (!known) ++bad;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
}  // namespace qor
