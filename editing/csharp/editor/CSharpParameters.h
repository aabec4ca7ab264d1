// The C# parameter wizard's two ends: the proposal it starts with and the
// changes it writes back into a method.
#pragma once

namespace qor {

class TCodeItem;
class TCustomCSModuleEditor;
class TParamWizardData;

// The proposed type of the parameter wizard: FindAssignedType on the caret
// line from the caret on, else CSharpRememberedType of the proposed name.
void DetectCSharpParameters(TCustomCSModuleEditor& editor, TParamWizardData* data);

// The wizard's renames inside the method (RenameInItem), then its
// parameter list as the method's declaration. Nothing for an item that is
// no procedure.
void ApplyCSharpParameterChanges(TCustomCSModuleEditor& editor, TParamWizardData* data, TCodeItem* item);

}  // namespace qor
