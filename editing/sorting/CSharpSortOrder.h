// The order in which C# members are sorted and rearranged.
//
// Every C# item kind has a rank and an alphabetical flag (members of an
// alphabetical kind are ordered by name among themselves), every C#
// visibility a rank; a lower rank sorts first. The values live in the
// process and are kept in the UTF-8 ini file "SortingOrder.txt" of the shared
// folder: section "C#.KindOrder" holds "<rank>,Alpha" or "<rank>,NonAlpha"
// per kind key, section "C#.VisibilityOrder" the rank per visibility
// keyword.
//
// Start-up is explicit: the add-in calls InitCSSortOrder once (never a
// static initialiser). A file with missing entries asks the user (through
// AskUser: silent means Cancel, which keeps the current values).
//
// The comparisons are strict weak orders: on equal ranks the members of
// non-alphabetical kinds (equal among themselves) come before those of
// alphabetical kinds, which are ordered by name; so compare(a, b) and
// compare(b, a) always agree. Sorting goes through SafeSort (stable): equal
// members keep the order they had.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;

enum TCSItemKind : uint8_t {
  csikUsing,
  csikNameSpace,
  csikDelegate,
  csikEnum,
  csikInterface,
  csikStruct,
  csikClass,
  csikConstant,
  csikInstanceField,
  csikStaticField,
  csikStaticConstructor,
  csikConstructor,
  csikDestructor,
  csikMethod,
  csikOperator,
  csikProperty,
  csikIndexer,
  csikEvent,
  csikUndefined
};
inline constexpr int kCSItemKindCount = 19;
// The C# visibilities: default, private, internal, protected, protected
// internal, public (the ordinals of TVisibility 0 to 5).
inline constexpr int kCSVisibilityCount = 6;

using TCSKindRanks = std::array<int, kCSItemKindCount>;
using TCSVisibilityRanks = std::array<int, kCSVisibilityCount>;
// Bit n: kind n is alphabetical.
using TCSAlphaKinds = uint32_t;
constexpr TCSAlphaKinds CSAlphaKindsOf(std::initializer_list<TCSItemKind> kinds) {
  TCSAlphaKinds bits = 0;
  for (TCSItemKind kind : kinds) bits |= TCSAlphaKinds{1} << kind;
  return bits;
}

inline constexpr TCSAlphaKinds kDefaultCSAlphaKinds =
    CSAlphaKindsOf({csikInstanceField, csikStaticField, csikMethod, csikOperator, csikProperty, csikEvent});
// The rank of a kind whose entry the file lacks (or does not give a number).
inline constexpr int kMissingCSRank = 1234;

inline constexpr const Char* kCSSortOrderFile = u"SortingOrder.txt";
inline constexpr const Char* kCSKindOrderSection = u"C#.KindOrder";
inline constexpr const Char* kCSVisibilityOrderSection = u"C#.VisibilityOrder";
inline constexpr const Char* kCSKindOrderMissing =
    u"Error reading C# sorting order definition from\r\n%s\r\nThe following entities are missing:\r\n%s\r\nApply "
    u"order anyway? Cancel to restore setting.";
inline constexpr const Char* kCSVisibilityOrderMissing =
    u"Error reading C# visibility sorting order definition from\r\n%s\r\nThe following entities are missing:\r\n%s\r\n"
    u"Apply order anyway? Cancel to restore setting.";

TCSKindRanks DefaultCSKindRanks();
TCSVisibilityRanks DefaultCSVisibilityRanks();

// SharedDataDir + kCSSortOrderFile; "" when there is no shared folder (the
// values then stay in the process and nothing is written).
String CSSortOrderFileName();
// The defaults, then (with "" the default file name) the file's values when
// it exists; then the file is written back when its bytes differ, so a
// missing one is created.
void InitCSSortOrder(const String& fileName);
// Take the file's values of the section; with missing or unreadable entries
// only when the user accepts the defaults for them. True when the values
// were taken.
bool LoadCSKindOrder(const String& fileName);
bool LoadCSVisibilityOrder(const String& fileName);
// Writes the current values unless the file holds them already.
void SaveCSSortOrder(const String& fileName);
// Back to the defaults without touching a file (for tests and start-up).
void ResetCSSortOrder();

TCSKindRanks GetCSKindOrder();
TCSAlphaKinds GetCSAlphaKinds();
TCSVisibilityRanks GetCSVisibilityOrder();
// Stores the three and saves them to the default file.
void SetCSSortOrder(const TCSKindRanks& kindRanks, TCSAlphaKinds alphaKinds, const TCSVisibilityRanks& visibilityRanks);

// The file key: the value name without its prefix ("StaticField").
String CSItemKindName(TCSItemKind kind);
TCSItemKind CSItemKindOf(const TCodeItem& item);
int CSKindOrderOf(TCSItemKind kind);
// The rank of a visibility; the public rank for ordinals above 5.
int CSVisibilityOrderOf(TVisibility visibility);
bool IsAlphaSortedKind(TCSItemKind kind);

using TCSCompare = std::function<int(const TCodeItem* a, const TCodeItem* b)>;
// Mode 0 by position, 1 by name, 2 usings first then visibility, 3 kind,
// 4 usings first, visibility then kind, 5 kind then visibility; equal ranks
// as above. Other modes: all equal.
TCSCompare CSCompareFunc(int mode);
int CompareCSItems(const TCodeItem* a, const TCodeItem* b, int mode);
void SortCSItems(std::vector<TCodeItem*>& list, int mode);
// The rearrange dialog's orders: modes 3, 5, 4 and 2, then by position.
int CompareCSByKind(const TCodeItem* a, const TCodeItem* b);
int CompareCSByKindVisibility(const TCodeItem* a, const TCodeItem* b);
int CompareCSByVisibilityKind(const TCodeItem* a, const TCodeItem* b);
int CompareCSByVisibility(const TCodeItem* a, const TCodeItem* b);

}  // namespace qor
