// The module editor's hooks (editing/ModuleEditorHooks.h) answered by the
// add-in's own subsystems: the macro expander, the code snippet stores, the
// surround and attribute template popups, the multi-line surround dialog,
// the class template files, the identifier searcher, the navigation history,
// the operators dialog, the Change Modifiers dialog and the screen's mouse
// position.
//
// The dialogs the add-in does not have yet (EditCreationalWizard,
// EditLocalVarData and ExecuteRenameLocalDialog) are
// answered by hooks that raise EQoToolsException "<command> is not
// available yet" (CommandTable.h), so that their commands stop and say so
// instead of ending as a Cancel would. EditFieldToPropertyOptions is not
// installed: without it Convert to Property says it is not available.
//
// Main thread only.
#pragma once

#include "editing/core/ModuleEditorHooks.h"

namespace qor {

// The hooks above filled into the empty slots of base (a slot that is
// already installed, such as a host's double, stays).
TModuleEditorHooks AddinModuleEditorHooks(TModuleEditorHooks base = {});

}  // namespace qor
