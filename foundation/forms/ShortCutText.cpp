#include "foundation/forms/ShortCutText.h"

#include "platform/rtl/system/SysUtils.h"

namespace qor {

String ShortCutToTextEx(TShortCut shortCut) {
  const Char key = static_cast<Char>(shortCut & 0xFF);
  if (key != u'/' && key != u'=') return ShortCutToText(shortCut);
  String text = ShortCutToText(static_cast<TShortCut>((shortCut & 0xFF00) | u'1'));
  // The first '1' is the key as long as no modifier name contains that digit; without a '1' the
  // platform's text is returned unchanged.
  if (const std::size_t one = text.find(u'1'); one != String::npos) text[one] = key;
  return text;
}

String ShortCutToStoreText(TShortCut shortCut) {
  if (shortCut == scNone) return String();
  return Format(u"%s%d;%s", {String(u"#"), static_cast<int>(shortCut), ShortCutToTextEx(shortCut)});
}

TShortCut StoreTextToShortCut(StringView text) { return TryStoreTextToShortCut(text).value_or(scNone); }

std::optional<TShortCut> TryStoreTextToShortCut(StringView text) {
  // Empty text is a valid "no shortcut", so it gives scNone as a value, as "#0" does, and not
  // nullopt.
  if (text.empty()) return scNone;
  if (text.front() != u'#') {
    const TShortCut named = TextToShortCut(text);
    if (named == scNone) return std::nullopt;
    return named;
  }
  StringView number = text.substr(1);
  if (const std::size_t semicolon = number.find(u';'); semicolon != StringView::npos) {
    number = number.substr(0, semicolon);
  }
  long long value = 0;
  // The range is checked before the cast, which would otherwise turn 65601 into 65, the plain key
  // A.
  if (!TryStrToInt64(number, value) || value < 0 || value > 0xFFFF) return std::nullopt;
  return static_cast<TShortCut>(value);
}

}  // namespace qor
