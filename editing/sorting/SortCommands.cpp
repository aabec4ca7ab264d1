/*
 * Answers each sort command with the editor's not-implemented error; the flag and the list go
 * unread.
 */
#include "editing/sorting/SortCommands.h"

#include "editing/core/ModuleEditor.h"

namespace qor {

void SortAllClasses(TModuleEditor& editor, bool) { editor.RaiseNotImplemented({}); }

void SortClass(TModuleEditor& editor) { editor.RaiseNotImplemented({}); }

void SortMembers(TModuleEditor& editor, const TEntityList&) { editor.RaiseNotImplemented({}); }

}  // namespace qor
