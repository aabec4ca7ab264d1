// The parameter wizard: a routine's parameters edited (added, detected or
// proposed from the selection) and the changes applied by the editor's
// language (ApplyParameterChanges).
#pragma once

#include <cstdint>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/base/SourceLanguageKind.h"
#include "editing/core/ModuleEditorIntf.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TModuleEditor;
class TParamWizardData;

inline constexpr const Char* kOnlyOnMethodImplementations = u"Operation only allowed on method implementations";

// proc (the entity at the caret when nullptr) must be of a kind in
// dataKinds (kOnlyOnMethodImplementations); on OK in the wizard its
// parameters take the edited text and ApplyParameterChanges runs.
void RunParamWizard(TModuleEditor& editor, uint8_t mode, TSourceLanguageKind language, TCodeItems dataKinds,
                    TCodeItem* proc);
// In one transaction the wizard's changes to every routine of the list that
// the designer does not keep (CheckSelectionForDesigner, doParameters).
void ApplyParamWizard(TModuleEditor& editor, TEntityList list, TParamWizardData* data);

}  // namespace qor
