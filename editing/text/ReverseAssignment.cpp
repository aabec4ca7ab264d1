/*
 * The flush comes first, so the installed reverser starts with the synchronizer's pending work
 * done; without a hook only the flush happens.
 */
#include "editing/text/ReverseAssignment.h"

#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorHooks.h"

namespace qor {

void ReverseAssignment(TModuleEditor& editor) {
  if (editor.Synchronizer() != nullptr) editor.Synchronizer()->Flush();
  if (ModuleEditorHooks().ReverseAssignment) ModuleEditorHooks().ReverseAssignment(editor);
}

}  // namespace qor
