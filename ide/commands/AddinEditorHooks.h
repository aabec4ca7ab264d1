// The module editor's hooks (editing/ModuleEditorHooks.h) answered by the
// add-in's own subsystems: the macro expander, the code snippet stores, the
// surround and attribute template popups, the multi-line surround dialog,
// the class template files, the identifier searcher, the navigation history,
// the operators dialog, the Change Modifiers dialog, the local variable,
// Rename in Scope and field-to-property options dialogs
// (entityeditors/small/) and the screen's mouse position.
//
// The dialog the add-in does not have yet (EditCreationalWizard) is
// answered by a hook that raises EQoToolsException "<command> is not
// available yet" (CommandTable.h), so that its command stops and says so
// instead of ending as a Cancel would.
//
// Main thread only.
#pragma once

#include "editing/core/ModuleEditorHooks.h"

namespace qor {

// The hooks above filled into the empty slots of base (a slot that is
// already installed, such as a host's double, stays).
TModuleEditorHooks AddinModuleEditorHooks(TModuleEditorHooks base = {});

}  // namespace qor
