// Reverse Assignment of a module editor: after a flush of the synchronizer,
// the assignment reverser the add-in installs (ModuleEditorHooks'
// ReverseAssignment; without it nothing happens).
#pragma once

namespace qor {

class TModuleEditor;

void ReverseAssignment(TModuleEditor& editor);

}  // namespace qor
