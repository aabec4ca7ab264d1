/*
 * Connects the parameter wizard with the source text: one function proposes a type from the caret
 * line or the parameter's name, the other writes the wizard's renames and parameter list back
 * inside one edit transaction.
 */
#include "editing/csharp/editor/CSharpParameters.h"

#include <algorithm>

#include "codemodel/model/items/MemberItems.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/csharp/editor/CSharpModuleEditorBase.h"
#include "editing/dialogs/ParamWizard.h"
#include "editing/views/EditorInterfaces.h"

namespace qor {

void DetectCSharpParameters(TCustomCSModuleEditor& editor, TParamWizardData* data) {
  if (data == nullptr || editor.EditorInterface() == nullptr) return;
  int line = 0;
  int index = 0;
  if (!editor.EditorInterface()->GetCursorPos(line, index)) return;
  const String text = editor.GetLine(line);
  String typeName;
  // The caret index is clamped to the line, so a caret beyond its end searches an empty text. A
  // failed search leaves typeName empty, and if the name gives no type either, ProposedType keeps
  // its value.
  if (!TCustomCSModuleEditor::FindAssignedType(
          text.substr(std::min(text.size(), static_cast<size_t>(std::max(index, 0)))), typeName))
    typeName = CSharpRememberedType(data->ProposedName);
  if (!typeName.empty()) data->ProposedType = typeName;
}

void ApplyCSharpParameterChanges(TCustomCSModuleEditor& editor, TParamWizardData* data, TCodeItem* item) {
  auto* proc = dynamic_cast<TProcItem*>(item);
  if (data == nullptr || proc == nullptr) return;
  TEditTransaction transaction(editor);
  for (int i = 0; i < data->Renames.Count(); ++i) {
    const String oldName = data->Renames.Names(i);
    const String newName = data->Renames.ValueFromIndex(i);
    // A parameter the body does not use renames nothing there.
    if (!oldName.empty() && !newName.empty() && oldName != newName) (void)editor.RenameInItem(*proc, oldName, newName);
  }
  // The parameters go into the item first, because UpdateDeclaration writes the item's own
  // declaration text.
  proc->SetParameters(data->ParamsText);
  editor.UpdateDeclaration(*proc);
}

}  // namespace qor
