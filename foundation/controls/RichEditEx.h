// A rich edit with link detection and link clicks.
//
// TRichEditEx is a memo (the headless layer keeps its text, not its
// formatting) that, with AutoUrlDetect on, finds the links in its text
// (Links): runs that begin with "http://", "https://", "ftp://", "file:",
// "mailto:" or "www." and go on to the next blank, line break, quote or
// angle bracket (a final '.', ',', ';', ':', '!', '?' or ')' is not part
// of the link). ClickLink is the user's left click on one: OnUrlClicked
// gets the link's text; without a handler and only with
// UseDefaultUrlHandler on, the default handler opens it.
//
// The default handler opens only web and mail links: a link starting with
// "http://", "https://" or "mailto:" (ignoring case; "www." counts as
// http) goes to the URL opener (by default xdg-open, started with the link
// as its one argument, never through a shell line). Any other link (a
// "file:" or "ftp:" link in text that came from outside, which could start
// a program) is refused with EQoToolsException "There is no application
// associated with the given filename extension." (the shell's text for an
// unassociated link), and so is a link the opener could not start ("The
// specified file was not found.").
//
// Pasting into a plain-text rich edit (PlainText, the default) inserts the
// clipboard's text into the selection.
//
// Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "platform/os/ShellOpen.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/StdCtrls.h"

namespace qor {

class TRichEditEx;

using TUrlClickedEvent = std::function<void(TRichEditEx* sender, const String& url)>;

struct TRichEditLink {
  int start = 0;  // in code units of Text
  int length = 0;
};

// The opener of the default handler (ShellOpen by default); tests install a
// double.
TOpenFileHandlerSlot& UrlOpener();

// Whether the default handler opens the link (see the header).
bool IsOpenableUrl(StringView url);

class TRichEditEx : public TCustomMemo {
  QOR_PERSISTENT_CLASS(TRichEditEx)

 public:
  explicit TRichEditEx(TComponent* owner);

  bool AutoUrlDetect() const { return autoUrlDetect_; }
  void SetAutoUrlDetect(bool value) { autoUrlDetect_ = value; }
  bool UseDefaultUrlHandler() const { return useDefaultUrlHandler_; }
  void SetUseDefaultUrlHandler(bool value) { useDefaultUrlHandler_ = value; }
  bool PlainText() const { return plainText_; }
  void SetPlainText(bool value) { plainText_ = value; }

  // The links of the text (none while AutoUrlDetect is off).
  std::vector<TRichEditLink> Links() const;
  // The user's left click on the link at that position of the text (see
  // the header); false when no link is there.
  bool ClickLink(int position);
  // The default handler: opens url or raises EQoToolsException.
  static void OpenUrl(const String& url);

  TUrlClickedEvent OnUrlClicked;

 private:
  bool autoUrlDetect_ = false;
  bool useDefaultUrlHandler_ = false;
  bool plainText_ = true;
};

}  // namespace qor
