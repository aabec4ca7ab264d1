// Deleting a list of entities: the routines with their declarations and
// implementations, the properties (when the options say so) with their
// access methods, after the user's confirmation.
#pragma once

#include "editing/core/ModuleEditorIntf.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TBitArray;
class TCodeItem;
class TModuleEditor;

inline constexpr const Char* kConfirmDeleteMembers = u"Delete selected members (%d)";
inline constexpr const Char* kCannotDeleteEntity = u"Cannot delete this entity";
inline constexpr const Char* kConfirmDeleteEntity = u"Delete %s %s?";

// ---- the check

// Silent abort for nullptr (no entity at the caret); CheckNotCombined;
// kCannotDeleteEntity for the kinds of kUndeletableKinds.
void CheckCanDelete(const TCodeItem* item);
// CheckCanDelete, then "Delete <kind> <name>?" (OK / Cancel): true for OK.
bool ConfirmDelete(const TCodeItem* item);

// ---- the edits

// Asks "Delete selected members (%d)" with the synchronizer pinned, then
// DeleteEntitiesInTransaction; Cancel is the silent abort.
void DeleteSelectedMembers(TModuleEditor& editor, TEntityList list);
// The check (CheckDeleteEntities), then in one transaction the entries
// with their routines' declarations and implementations.
void DeleteEntitiesInTransaction(TModuleEditor& editor, TEntityList list);
// The access methods of the listed properties join the list (unless there
// already, or their class is); with checkOption only when the options'
// DeleteAccessMembers is on.
void CollectAccessMethods(TModuleEditor& editor, TEntityList* list, bool checkOption);

// The item's lines (prolog included, with one blank line after it):
// deleted, or marked in marks when it is given. Inside a transaction.
void DeleteItemLines(TModuleEditor& editor, TCodeItem& item, TBitArray* marks);
// In one transaction the entities' lines, each run of adjacent marked
// lines with one deletion, bottom-up. Unless keepAllKinds the kinds of
// kUndeletableKinds are left out.
void DeleteEntities(TModuleEditor& editor, TEntityList list, bool keepAllKinds);
// In one transaction DeleteItemLines, then MarkSelectionChanged of the
// edit result.
void DeleteEntityLines(TModuleEditor& editor, TCodeItem& item);

}  // namespace qor
