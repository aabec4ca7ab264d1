// The sort commands of the module editor that no language builds yet:
// Default Sort All Classes, Default Sort Class and the sort of a member
// list. Each says so ("This function is not implemented", through the
// editor's RaiseNotImplemented) and changes nothing; the sorts that exist
// are the member sorters (MemberSorter.h) and the rearrangement of members
// (Rearrangement.h).
#pragma once

#include "editing/core/ModuleEditorIntf.h"

namespace qor {

class TModuleEditor;

void SortAllClasses(TModuleEditor& editor, bool includeModule);
void SortClass(TModuleEditor& editor);
void SortMembers(TModuleEditor& editor, const TEntityList& list);

}  // namespace qor
