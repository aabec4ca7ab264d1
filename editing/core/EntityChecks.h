// The refusals every entity operation shares, and the look-ups of children
// by position that find where an operation writes.
//
// Every refusal is an EQoToolsException raised before the operation writes
// anything. The checks work on the model alone: they need no editor.
#pragma once

#include "codemodel/base/CodeModelTypes.h"
#include "editing/core/ModuleEditorIntf.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;

// The texts of the entity operations' refusals.
inline constexpr const Char* kNotImplemented = u"%s is not implemented";
inline constexpr const Char* kThisFunction = u"This function";
inline constexpr const Char* kNotAllowedOnClassifier = u"Operation not allowed on this classifier type";
inline constexpr const Char* kBadFormattedItem = u"Cannot perform operation on bad formatted item %s";
inline constexpr const Char* kBadFormattedOrCombined = u"Operation not allowed on bad formatted or combined entity %s";

// ckNone, ckError, ckCustom, ckModule, ckModuleSection, ckQoTag, ckVar,
// ckCodeSection, ckVisibility and ckVariantSection.
inline constexpr TCodeItems kBaseUnmovableKinds =
    TCodeItems::Range(ckNone, ckModuleSection) |
    TCodeItems{ckQoTag, ckVar, ckCodeSection, ckVisibility, ckVariantSection};
// The kinds no entity operation deletes: ckError, ckCustom, ckModule,
// ckModuleSection, ckVar, ckCodeSection and ckVisibility.
inline constexpr TCodeItems kUndeletableKinds =
    TCodeItems::Range(ckError, ckModuleSection) | TCodeItems{ckVar, ckCodeSection, ckVisibility};

// kBadFormattedItem naming the item (or "«none»").
[[noreturn]] void RaiseBadFormatted(const TCodeItem* item);
// kBadFormattedOrCombined for an item the parser marked as badly formatted.
void CheckNotCombined(const TCodeItem& item);
[[noreturn]] void RaiseNotAllowedOnClassifier();

// The entries of a kind in kUndeletableKinds (and nullptr) leave the list.
void RemoveUndeletableKinds(TEntityList& list);
// From the last entry to the first, while more than one is left: drops an
// entry one of whose parents is in the list too.
void RemoveNestedEntries(TEntityList& list);

// The first (last) child by position of a kind in kinds and a visibility
// in visibilities that is placed; nullptr when none.
TCodeItem* FindFirstChildOf(const TCodeItem& item, TCodeItems kinds, TVisibilities visibilities);
TCodeItem* FindLastChildOf(const TCodeItem& item, TCodeItems kinds, TVisibilities visibilities);

}  // namespace qor
