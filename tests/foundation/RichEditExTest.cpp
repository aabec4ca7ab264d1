// Link detection and link clicks of the rich edit, and which links the
// default handler opens.
#include "foundation/controls/RichEditEx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/system/Exceptions.h"

namespace qor {
namespace {

// Records what the default handler would open, for the test's lifetime.
class OpenerDouble {
 public:
  // Exchange puts the recording lambda in UrlOpener's slot and hands back the handler it replaced,
  // which is kept for the destructor. The lambda holds this, so the object must stay where it is
  // while installed. opened is declared before previous_ and is therefore ready before the lambda
  // can run.
  explicit OpenerDouble(bool result = true)
      : previous_(UrlOpener().Exchange([this, result](const String& url) {
          opened.push_back(ToUtf8(url));
          return result;
        })) {}
  // Doubles that overlap must end in reverse order of their creation, or a stale lambda would be
  // put back.
  ~OpenerDouble() { UrlOpener().Exchange(previous_); }
  std::vector<std::string> opened;

 private:
  TOpenFileHandler previous_;
};

TEST(RichEditExTest, LinksAreFoundOnlyWithAutoUrlDetect) {
  TRichEditEx edit(nullptr);
  edit.SetText(u"See https://example.org/a?b=1, or (www.orvel.example). Mail mailto:me@x.example\r\nfile:///bin/sh");
  EXPECT_TRUE(edit.Links().empty());
  edit.SetAutoUrlDetect(true);
  std::vector<std::string> links;
  // Start and length are offsets into Text(), so each slice shows the exact extent: the comma
  // after b=1 and the closing bracket stay outside their links.
  for (const TRichEditLink& link : edit.Links())
    links.push_back(ToUtf8(edit.Text().substr(static_cast<size_t>(link.start), static_cast<size_t>(link.length))));
  EXPECT_EQ(links, (std::vector<std::string>{"https://example.org/a?b=1", "www.orvel.example", "mailto:me@x.example",
                                             "file:///bin/sh"}));
}

TEST(RichEditExTest, AClickGoesToOnUrlClickedOrTheDefaultHandlerWhenAllowed) {
  OpenerDouble opener;
  TRichEditEx edit(nullptr);
  edit.SetAutoUrlDetect(true);
  edit.SetText(u"go http://a.example now");
  // The link covers offsets 3 to 18 of the text, so 0 misses it while 5 and 10 fall inside.
  EXPECT_FALSE(edit.ClickLink(0));  // not on a link
  // The result tells whether a link was hit, not whether something was opened.
  EXPECT_TRUE(edit.ClickLink(5));   // without handler or default: nothing opens
  EXPECT_TRUE(opener.opened.empty());
  edit.SetUseDefaultUrlHandler(true);
  EXPECT_TRUE(edit.ClickLink(5));
  EXPECT_EQ(opener.opened, (std::vector<std::string>{"http://a.example"}));
  std::vector<std::string> clicked;
  edit.OnUrlClicked = [&](TRichEditEx* sender, const String& url) {
    EXPECT_EQ(sender, &edit);
    clicked.push_back(ToUtf8(url));
  };
  EXPECT_TRUE(edit.ClickLink(10));
  EXPECT_EQ(clicked, (std::vector<std::string>{"http://a.example"}));
  EXPECT_EQ(opener.opened.size(), 1u);  // the handler decides
}

TEST(RichEditExTest, TheDefaultHandlerOpensOnlyWebAndMailLinks) {
  struct Case {
    const Char* url;
    const char* opened;  // "" when refused
  } cases[] = {
      {u"http://a.example", "http://a.example"},
      {u"HTTPS://a.example/x", "HTTPS://a.example/x"},
      {u"mailto:me@a.example", "mailto:me@a.example"},
      {u"www.a.example", "http://www.a.example"},
      {u"file:///usr/bin/xterm", ""},
      {u"file:C:\\Windows\\calc.exe", ""},
      {u"ftp://a.example/f", ""},
      {u"javascript:alert(1)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.url));
    // A new double for each case starts with an empty record, so nothing opened by an earlier case
    // can satisfy a later one.
    OpenerDouble opener;
    if (*c.opened) {
      TRichEditEx::OpenUrl(c.url);
      EXPECT_EQ(opener.opened, (std::vector<std::string>{c.opened}));
    } else {
      // The message is checked as well as the throw, and ADD_FAILURE covers a call that returns
      // normally.
      try {
        TRichEditEx::OpenUrl(c.url);
        ADD_FAILURE() << "opened";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"There is no application associated with the given filename extension.");
      }
      EXPECT_TRUE(opener.opened.empty());
    }
  }
  // An opener that cannot start is a failure, not silence.
  OpenerDouble failing(false);
  EXPECT_THROW(TRichEditEx::OpenUrl(u"http://a.example"), Exception);
}

}  // namespace
}  // namespace qor
