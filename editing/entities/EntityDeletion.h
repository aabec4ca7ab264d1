// Deleting a list of entities: the routines with their declarations and
// implementations, the properties (when the options say so) with their
// access methods, after the user's confirmation.
#pragma once

#include "editing/core/ModuleEditorIntf.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TModuleEditor;

inline constexpr const Char* kConfirmDeleteMembers = u"Delete selected members (%d)";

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

}  // namespace qor
