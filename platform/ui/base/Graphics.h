// Colour and cursor identifiers of the widget layer.
//
// The platform's named colours (the fixed ones such as clRed, 0x00BBGGRR, and
// the system colours such as clBtnFace, 0xFF000000 plus the system colour
// index) and cursors (crDefault 0, crHourGlass -11, ...), with the
// identifier conversions the platform registers for them: IdentToColor and
// ColorToIdent, IdentToCursor and CursorToIdent. Identifiers compare ignoring
// case. clLtGray, clDkGray and crSize are constants only, aliases that the
// tables leave out as the platform's do (clSilver converts to "clSilver").
// TypeInfoTColor and TypeInfoTCursor are the integer types that carry these
// conversions for published properties.
#pragma once

#include <cstdint>
#include <span>

#include "platform/rtl/classes/TypInfo.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/base/Canvas.h"

namespace qor {

// ---- colours (TColor and the basic colours are in Canvas.h) ---------------------

inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);

inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clLtGray = 0xC0C0C0;
inline constexpr TColor clDkGray = 0x808080;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clBackground = clSystemColor | 1;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clInactiveCaption = clSystemColor | 3;
inline constexpr TColor clMenu = clSystemColor | 4;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clMenuText = clSystemColor | 7;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clCaptionText = clSystemColor | 9;
inline constexpr TColor clActiveBorder = clSystemColor | 10;
inline constexpr TColor clInactiveBorder = clSystemColor | 11;
inline constexpr TColor clAppWorkSpace = clSystemColor | 12;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clInactiveCaptionText = clSystemColor | 19;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor cl3DDkShadow = clSystemColor | 21;
inline constexpr TColor cl3DLight = clSystemColor | 22;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;
inline constexpr TColor clHotLight = clSystemColor | 26;
inline constexpr TColor clGradientActiveCaption = clSystemColor | 27;
inline constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
inline constexpr TColor clMenuHighlight = clSystemColor | 29;
inline constexpr TColor clMenuBar = clSystemColor | 30;

// The 0x00BBGGRR value of a colour: a system colour as the platform's
// default scheme has it (clBtnFace 0xF0F0F0, clBtnShadow 0xA0A0A0,
// clWindow 0xFFFFFF, clHighlight 0xFF9933 ...), a fixed colour itself;
// clNone and clDefault give black.
TColor ColorToRGB(TColor color);

// ---- cursors ---------------------------------------------------------------------

using TCursor = std::int16_t;

inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;
inline constexpr TCursor crSize = -22;

// ---- identifier tables -------------------------------------------------------------

struct TIdentMapEntry {
  int value;
  StringView name;
};

// The tables in the platform's order (the first entry of a value wins when
// converting to a name).
std::span<const TIdentMapEntry> ColorIdents();
std::span<const TIdentMapEntry> CursorIdents();

// The value of a name (ignoring case) / the name of a value; false when the
// table has none.
bool IdentToInt(StringView ident, int& value, std::span<const TIdentMapEntry> map);
bool IntToIdent(int value, String& ident, std::span<const TIdentMapEntry> map);

bool IdentToColor(StringView ident, int& color);
bool ColorToIdent(int color, String& ident);
bool IdentToCursor(StringView ident, int& cursor);
bool CursorToIdent(int cursor, String& ident);

// "clRed" for a named colour, else "$" + 8 hexadecimal digits; and back
// (a name, or a number as StrToInt reads it; EConvertError otherwise).
String ColorToString(TColor color);
TColor StringToColor(StringView text);

inline constexpr TTypeInfo TypeInfoTColor = IntegerTypeInfo(u"TColor", &IdentToColor, &ColorToIdent);
inline constexpr TTypeInfo TypeInfoTCursor = IntegerTypeInfo(u"TCursor", &IdentToCursor, &CursorToIdent);

}  // namespace qor
