/*
 * Runs the parameter wizard on one routine, or applies one wizard's data to a list of routines.
 * Both ways open a transaction before changing anything and leave the language's part to
 * ApplyParameterChanges, called once per routine.
 */
#include "editing/dialogs/ParamWizard.h"

#include <memory>

#include "codemodel/language/IdentValidators.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/dialogs/DesignerChecks.h"
#include "foundation/core/QoExceptions.h"

namespace qor {

void RunParamWizard(TModuleEditor& editor, uint8_t mode, TSourceLanguageKind language, TCodeItems dataKinds,
                    TCodeItem* proc) {
  if (proc == nullptr) proc = EntityAtCursor(editor, true);
  auto* routine = dynamic_cast<TProcItem*>(proc);
  // Also covers a caret without an entity, as the cast of nullptr gives nullptr and Kind is then
  // not read.
  if (routine == nullptr || !dataKinds.Contains(proc->Kind())) throw EQoToolsException(kOnlyOnMethodImplementations);
  TEditTransaction transaction(editor);
  String text;
  if (editor.EditorInterface() != nullptr) editor.EditorInterface()->GetSelectedTextOrWord(text);
  if (!text.empty()) {
    const std::shared_ptr<TIdentifierValidator> validator = proc->GetIdentifierValidator();
    // The selection serves as a proposal only if it could name a variable and is not the routine's
    // own name; without a validator nothing is proposed.
    if (text == proc->Name() || validator == nullptr || !validator->IsValidName(ckVar, text)) text.clear();
  }
  TParamWizardData data(String(routine->Parameters()), language);
  data.Mode = mode;
  if (mode == TParamWizardData::kModeDetect) {
    data.ProposedName = text;
    editor.DetectParameters(&data);
    // Read after DetectParameters, which gets the data by pointer and may change the proposed
    // name.
    data.NameProposed = !data.ProposedName.empty();
  } else if (mode == TParamWizardData::kModePropose) {
    data.ProposedName = text;
  }
  if (!data.Edit()) return;
  // Set first, so ApplyParameterChanges finds the routine with its new parameters.
  routine->SetParameters(data.ParamsText);
  editor.ApplyParameterChanges(&data, proc);
}

// The list is taken by value, so entries removed by the designer check stay in the caller's list.
void ApplyParamWizard(TModuleEditor& editor, TEntityList list, TParamWizardData* data) {
  TEditTransaction transaction(editor);
  CheckSelectionForDesigner(editor, list, doParameters);
  for (TCodeItem* entry : list) {
    if (entry != nullptr && IsRoutineKind(entry->Kind())) editor.ApplyParameterChanges(data, entry);
  }
}

}  // namespace qor
