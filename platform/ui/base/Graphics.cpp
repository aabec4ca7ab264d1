/*
 * Translates colours and cursors between their numbers and their identifiers, and reduces a colour
 * to plain RGB. Two constant tables hold the pairs, and the named lookups for colours and cursors
 * all run through the same two linear searches, IdentToInt and IntToIdent. The string conversions
 * try the colour table first and fall back to a number.
 */
#include "platform/ui/base/Graphics.h"

#include <cstdint>
#include <iterator>

#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// A colour without an entry here is written by ColorToString as a hex number, and StringToColor
// does not know its name. Should two entries share a value, the earlier one supplies the name.
constexpr TIdentMapEntry kColors[] = {
    {clBlack, u"clBlack"},
    {clMaroon, u"clMaroon"},
    {clGreen, u"clGreen"},
    {clOlive, u"clOlive"},
    {clNavy, u"clNavy"},
    {clPurple, u"clPurple"},
    {clTeal, u"clTeal"},
    {clGray, u"clGray"},
    {clSilver, u"clSilver"},
    {clRed, u"clRed"},
    {clLime, u"clLime"},
    {clYellow, u"clYellow"},
    {clBlue, u"clBlue"},
    {clFuchsia, u"clFuchsia"},
    {clAqua, u"clAqua"},
    {clWhite, u"clWhite"},
    {clMoneyGreen, u"clMoneyGreen"},
    {clSkyBlue, u"clSkyBlue"},
    {clCream, u"clCream"},
    {clMedGray, u"clMedGray"},
    {clActiveBorder, u"clActiveBorder"},
    {clActiveCaption, u"clActiveCaption"},
    {clAppWorkSpace, u"clAppWorkSpace"},
    {clBackground, u"clBackground"},
    {clBtnFace, u"clBtnFace"},
    {clBtnHighlight, u"clBtnHighlight"},
    {clBtnShadow, u"clBtnShadow"},
    {clBtnText, u"clBtnText"},
    {clCaptionText, u"clCaptionText"},
    {clDefault, u"clDefault"},
    {clGradientActiveCaption, u"clGradientActiveCaption"},
    {clGradientInactiveCaption, u"clGradientInactiveCaption"},
    {clGrayText, u"clGrayText"},
    {clHighlight, u"clHighlight"},
    {clHighlightText, u"clHighlightText"},
    {clHotLight, u"clHotLight"},
    {clInactiveBorder, u"clInactiveBorder"},
    {clInactiveCaption, u"clInactiveCaption"},
    {clInactiveCaptionText, u"clInactiveCaptionText"},
    {clInfoBk, u"clInfoBk"},
    {clInfoText, u"clInfoText"},
    {clMenu, u"clMenu"},
    {clMenuBar, u"clMenuBar"},
    {clMenuHighlight, u"clMenuHighlight"},
    {clMenuText, u"clMenuText"},
    {clNone, u"clNone"},
    {clScrollBar, u"clScrollBar"},
    {cl3DDkShadow, u"cl3DDkShadow"},
    {cl3DLight, u"cl3DLight"},
    {clWindow, u"clWindow"},
    {clWindowFrame, u"clWindowFrame"},
    {clWindowText, u"clWindowText"},
};

constexpr TIdentMapEntry kCursors[] = {
    {crDefault, u"crDefault"},
    {crArrow, u"crArrow"},
    {crCross, u"crCross"},
    {crIBeam, u"crIBeam"},
    {crSizeNESW, u"crSizeNESW"},
    {crSizeNS, u"crSizeNS"},
    {crSizeNWSE, u"crSizeNWSE"},
    {crSizeWE, u"crSizeWE"},
    {crUpArrow, u"crUpArrow"},
    {crHourGlass, u"crHourGlass"},
    {crDrag, u"crDrag"},
    {crNoDrop, u"crNoDrop"},
    {crHSplit, u"crHSplit"},
    {crVSplit, u"crVSplit"},
    {crMultiDrag, u"crMultiDrag"},
    {crSQLWait, u"crSQLWait"},
    {crNo, u"crNo"},
    {crAppStart, u"crAppStart"},
    {crHelp, u"crHelp"},
    {crHandPoint, u"crHandPoint"},
    {crSizeAll, u"crSizeAll"},
    {crNone, u"crNone"},
};

}  // namespace

// The spans view constant tables of static lifetime, so callers may keep them.
std::span<const TIdentMapEntry> ColorIdents() { return kColors; }
std::span<const TIdentMapEntry> CursorIdents() { return kCursors; }

// The first entry whose name matches under SameText wins. When none does, value is left as the
// caller had it, so the result must be tested before value is used.
bool IdentToInt(StringView ident, int& value, std::span<const TIdentMapEntry> map) {
  for (const TIdentMapEntry& e : map) {
    if (SameText(e.name, ident)) {
      value = e.value;
      return true;
    }
  }
  return false;
}

// The reverse search by exact value; ident is likewise left alone on failure.
bool IntToIdent(int value, String& ident, std::span<const TIdentMapEntry> map) {
  for (const TIdentMapEntry& e : map) {
    if (e.value == value) {
      ident = String(e.name);
      return true;
    }
  }
  return false;
}

bool IdentToColor(StringView ident, int& color) { return IdentToInt(ident, color, kColors); }
bool ColorToIdent(int color, String& ident) { return IntToIdent(color, ident, kColors); }
bool IdentToCursor(StringView ident, int& cursor) { return IdentToInt(ident, cursor, kCursors); }
bool CursorToIdent(int cursor, String& ident) { return IntToIdent(cursor, ident, kCursors); }

// Reduces a colour to its low 24 bits, looking system colours up in a fixed table first. Black (0)
// also stands for the cases without a colour, so a caller that must tell clNone or clDefault from
// black has to test before calling.
TColor ColorToRGB(TColor color) {
  // The system colours of the platform's default scheme, by index.
  static constexpr TColor kSystem[] = {
      0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000, 0xB4B4B4,
      0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969,
      0xE3E3E3, 0x000000, 0xE1FFFF, 0xB5B5B5, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0,
  };
  // Tested ahead of the masks below, so neither value is taken for a system index or cut down to
  // its low bits.
  if (color == clNone || color == clDefault) return 0;
  // The high byte marks a system colour and the low byte is its index: index 5 gives 0xFFFFFF. The
  // unsigned casts keep the sign bit out of the comparison.
  if ((static_cast<std::uint32_t>(color) & 0xFF000000u) == static_cast<std::uint32_t>(clSystemColor)) {
    const std::uint32_t index = static_cast<std::uint32_t>(color) & 0xFFu;
    // The table has 31 entries, so indexes from 31 up answer 0 instead of reading past its end.
    return index < std::size(kSystem) ? kSystem[index] : 0;
  }
  return color & 0xFFFFFF;
}

// Gives the name when the table has one, so 0x0000FF becomes "clRed"; otherwise "$" and at least
// eight hex digits, so an unnamed 0x123456 becomes "$00123456".
String ColorToString(TColor color) {
  String ident;
  if (ColorToIdent(color, ident)) return ident;
  return Format(u"$%.8x", {static_cast<unsigned>(color)});
}

TColor StringToColor(StringView text) {
  int value = 0;
  // Names go first because StrToInt handles numbers only; text that is no known name is left
  // entirely to it.
  if (IdentToColor(text, value)) return value;
  return StrToInt(text);
}

}  // namespace qor
