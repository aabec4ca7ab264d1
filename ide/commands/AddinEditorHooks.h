// The module editor's hooks (editing/ModuleEditorHooks.h) answered by the
// add-in's own subsystems: the macro expander, the code snippet stores, the
// surround and attribute template popups, the multi-line surround dialog,
// the class template files, the identifier searcher, the navigation history
// and the screen's mouse position.
//
// Not installed, for want of the subsystem: ReverseAssignment,
// EditCreationalWizard, EditLocalVarData, EditFieldToPropertyOptions and
// ExecuteRenameLocalDialog (their commands answer as the hooks' table says).
//
// Main thread only.
#pragma once

#include "editing/core/ModuleEditorHooks.h"

namespace qor {

// The hooks above filled into the empty slots of base (a slot that is
// already installed, such as a host's double, stays).
TModuleEditorHooks AddinModuleEditorHooks(TModuleEditorHooks base = {});

}  // namespace qor
