// The creational wizard: constructors and destructors written for a class
// from the wizard's dialog (the hook EditCreationalWizard), through the
// editor language's ApplyCreationalCode.
#pragma once

#include "editing/core/ModuleEditorIntf.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TClassItem;
class TModuleEditor;

inline constexpr const Char* kNoCreationalWizard = u"Cannot invoke creational wizard on this classifier";
inline constexpr const Char* kCreationalWizardNotAvailable = u"Creational Wizard is not available yet";

// On the class at the caret (kNotAllowedOnClassifier), with the member at
// the caret as the wizard's member list.
void CreationalWizard(TModuleEditor& editor);
// kNoCreationalWizard unless the class's members have bodies and it has
// constructors or destructors; the dialog gets a TCreationalClassData with
// the class's fields and properties (members selected); nothing when the
// dialog is cancelled; kCreationalWizardNotAvailable without a dialog.
void RunCreationalWizard(TModuleEditor& editor, TClassItem* classItem, const TEntityList& members);

}  // namespace qor
