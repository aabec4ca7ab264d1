/*
 * Flushes the editor's synchronizer, if there is one, and then passes the request to the installed
 * hook as a number: 1 for next, 0 for previous, -1 for the dialog.
 */
#include "editing/text/navigation/IdentifierSearch.h"

#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorHooks.h"

namespace qor {

void FindIdentifier(TModuleEditor& editor, int direction) {
  if (editor.Synchronizer() != nullptr) editor.Synchronizer()->Flush();
  if (ModuleEditorHooks().SearchIdentifier) ModuleEditorHooks().SearchIdentifier(editor, direction == 1 ? 1 : 0);
}

void CustomIdentifierSearch(TModuleEditor& editor) {
  if (editor.Synchronizer() != nullptr) editor.Synchronizer()->Flush();
  if (ModuleEditorHooks().SearchIdentifier) ModuleEditorHooks().SearchIdentifier(editor, -1);
}
}  // namespace qor
