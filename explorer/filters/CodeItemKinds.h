// The explorer's vocabulary of code item kinds: what a kind is called in
// each language (singular and plural), its image in the model image list,
// the kinds the kind filter offers and the order of their buttons.
//
// Names are in Pascal words for Pascal and for an undefined language, in C#
// words for C#, and empty for any other language kind. Image indices are
// positions in the explorer's model image list; only the numbers are fixed
// here. Pure functions, any thread.
#pragma once

#include <array>
#include <cstdint>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/base/SourceLanguageKind.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;

// The singular name ("Uses clause", "class", "Method"); the class kinds are
// the language's class-kind keywords ("struct" for a C# record).
String CodeItemKindName(TCodeItemKind kind, TSourceLanguageKind language);
// CodeItemKindName of the item's kind in the item's language.
String CodeItemKindNameOf(const TCodeItem& item);
// The plural name ("Uses clauses", "Classes", "Structs" for a C# record).
String CodeItemKindPluralName(TCodeItemKind kind, TSourceLanguageKind language);
// The kind's image; 53 for a kind without one of its own.
int CodeItemKindImageIndex(TCodeItemKind kind);

// The 18 kinds the kind filter knows: the delegate kinds (no method
// references), namespaces, enumerations, other types, stand-alone routines,
// the seven class kinds and the members field .. resolution clause.
inline constexpr TCodeItems kFilterableKinds = TCodeItems{ckDelegate, ckFunctionPointer} |
                                               TCodeItems{ckNameSpace, ckEnum, ckUnhandledType, ckProcedure} |
                                               kClassLikeKinds | kClassMemberKinds;
// The class kinds and the members field .. resolution clause: what a kind
// filter shows and lets through at first.
// Settings store the filter as its bits.
inline constexpr TCodeItems kDefaultFilterKinds = kClassLikeKinds | kClassMemberKinds;
static_assert(kDefaultFilterKinds.ToBits() == 0x3FFC0000u);

// The kind ordinals in the order of the filter buttons: 0..3, the class
// kinds, 11..17, 4..10, then the members 25..31.
using TFilterButtonOrder = std::array<TCodeItemKind, kCodeItemKindCount>;
const TFilterButtonOrder& FilterButtonOrder();
// The position in FilterButtonOrder after which the separator between the
// type buttons and the member buttons goes.
inline constexpr int kFilterSeparatorAfter = 24;

}  // namespace qor
