// Shortcut texts: what the add-in shows for a shortcut and how it stores
// one as text (the key-binding values of the registry).
//
//   ShortCutToTextEx     the platform's ShortCutToText, except for a key
//                        byte of '/' (0x2F) or '=' (0x3D), which the
//                        platform has no name for: the text of the same
//                        modifiers with the key '1', whose first '1' becomes
//                        that character ("Ctrl+/", "Shift+Ctrl+=")
//   ShortCutToStoreText  "" for scNone; else "#", the value as an unsigned
//                        decimal number, ";" and ShortCutToTextEx
//                        ("#49229;Ctrl+Alt+M")
//   StoreTextToShortCut  "" gives scNone; a text starting with "#" is read
//                        up to its first ";" (or its end) as a decimal
//                        number, and anything that is no number from 0 to
//                        65535 gives scNone (a larger number is never cut
//                        down to another shortcut); any other text is an
//                        older value, read by its name (TextToShortCut)
//   TryStoreTextToShortCut  the same, except that a text that is not empty
//                        and names no shortcut (no number from 0 to 65535
//                        after "#", an unknown key name) gives nullopt
#pragma once

#include <optional>

#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Controls.h"

namespace qor {

String ShortCutToTextEx(TShortCut shortCut);
String ShortCutToStoreText(TShortCut shortCut);
TShortCut StoreTextToShortCut(StringView text);
std::optional<TShortCut> TryStoreTextToShortCut(StringView text);

}  // namespace qor
