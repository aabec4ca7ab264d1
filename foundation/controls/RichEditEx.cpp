/*
 * Links are found by scanning the text afresh on each call, so no stored positions can go stale
 * after an edit. A click looks up the link under the position and hands its text to the event or,
 * if that is unset and the option is on, to OpenUrl, which checks the link's start before it
 * reaches the replaceable opener.
 */
#include "foundation/controls/RichEditEx.h"

#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {
namespace {

constexpr const Char* kLinkStarts[] = {u"http://", u"https://", u"ftp://", u"file:", u"mailto:", u"www."};

bool EndsLink(Char c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'"' || c == u'<' || c == u'>';
}

bool TrailingPunctuation(Char c) {
  return c == u'.' || c == u',' || c == u';' || c == u':' || c == u'!' || c == u'?' || c == u')';
}

}  // namespace

TOpenFileHandlerSlot& UrlOpener() {
  static TOpenFileHandlerSlot slot;
  return slot;
}

bool IsOpenableUrl(StringView url) {
  return StartsText(u"http://", url) || StartsText(u"https://", url) || StartsText(u"mailto:", url) ||
         StartsText(u"www.", url);
}

TRichEditEx::TRichEditEx(TComponent* owner) : TCustomMemo(owner) {}

std::vector<TRichEditLink> TRichEditEx::Links() const {
  std::vector<TRichEditLink> links;
  if (!autoUrlDetect_) return links;
  const String text = Text();
  size_t i = 0;
  while (i < text.size()) {
    // A start counts only at the beginning of a word, so "xwww.a.com" holds no link.
    const bool wordStart = i == 0 || EndsLink(text[i - 1]) || text[i - 1] == u'(';
    bool found = false;
    if (wordStart) {
      for (const Char* start : kLinkStarts) {
        if (!StartsText(start, StringView(text).substr(i))) continue;
        size_t end = i;
        while (end < text.size() && !EndsLink(text[end])) ++end;
        while (end > i && TrailingPunctuation(text[end - 1])) --end;
        if (end > i + std::char_traits<Char>::length(start)) {
          links.push_back(TRichEditLink{static_cast<int>(i), static_cast<int>(end - i)});
          // Continuing at the link's end keeps the results in text order and free of overlaps.
          i = end;
          found = true;
        }
        break;
      }
    }
    if (!found) ++i;
  }
  return links;
}

bool TRichEditEx::ClickLink(int position) {
  for (const TRichEditLink& link : Links()) {
    if (position < link.start || position >= link.start + link.length) continue;
    const String url = Text().substr(static_cast<size_t>(link.start), static_cast<size_t>(link.length));
    if (OnUrlClicked) {
      OnUrlClicked(this, url);
    } else if (useDefaultUrlHandler_) {
      OpenUrl(url);
    }
    // True means that a link was hit, even if neither a handler nor the default one acted on it.
    return true;
  }
  return false;
}

void TRichEditEx::OpenUrl(const String& url) {
  if (!IsOpenableUrl(url)) throw EQoToolsException(ShellExecuteErrorText(31));
  const String target = StartsText(u"www.", url) ? u"http://" + url : url;
  const TOpenFileHandler open = UrlOpener().Get();
  // A missing opener is reported in the same way as one that fails.
  if (!open || !open(target)) throw EQoToolsException(ShellExecuteErrorText(2));
}

}  // namespace qor
