/*
 * Runs the creational wizard for a class through a hook and has the editor apply the data that
 * comes back. CreationalWizard finds the class and member at the caret; RunCreationalWizard does
 * the checks and the call, and can be given a class and members directly.
 */
#include "editing/dialogs/CreationalWizard.h"

#include <memory>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/dialogs/CreationalWizardData.h"
#include "foundation/core/QoExceptions.h"

namespace qor {

void CreationalWizard(TModuleEditor& editor) {
  TCodeItem* scope = nullptr;
  TCodeItem* item = nullptr;
  ItemAtCursor(editor, scope, item);
  auto* classItem = dynamic_cast<TClassItem*>(scope);
  if (classItem == nullptr || !kClassLikeKinds.Contains(classItem->Kind())) RaiseNotAllowedOnClassifier();
  TEntityList members;
  // With the caret on the class itself no member is preselected.
  if (item != nullptr && item != scope) members.push_back(item);
  RunCreationalWizard(editor, classItem, members);
}

void RunCreationalWizard(TModuleEditor& editor, TClassItem* classItem, const TEntityList& members) {
  const std::shared_ptr<TClassifierKind> classifier = classItem != nullptr ? classItem->GetClassifier() : nullptr;
  // A null class gives no classifier and so fails here, which is why the class can be dereferenced
  // below.
  const bool possible =
      classifier != nullptr && classifier->HasMemberBodies() && classifier->GetMemberKinds().Contains(ckMethod) &&
      (classifier->GetMethodKinds().Contains(mkConstructor) || classifier->GetMethodKinds().Contains(mkDestructor));
  if (!possible) throw EQoToolsException(kNoCreationalWizard);
  const auto& wizard = ModuleEditorHooks().EditCreationalWizard;
  if (!wizard) throw EQoToolsException(kCreationalWizardNotAvailable);
  // The class's fields and properties, the members at the caret selected.
  auto classData = std::make_unique<TCreationalClassData>(classItem, editor.Designer());
  classData->AddMembersOfKinds(TCodeItems{ckField, ckProperty});
  classData->SetSelection(members);
  // The hook gets the owning pointer by reference and may replace or clear it, hence the base type
  // and the null test after the call.
  std::unique_ptr<TCreationalWizardData> data = std::move(classData);
  if (wizard(editor, *classItem, members, data) && data != nullptr) editor.ApplyCreationalCode(data.get());
}

}  // namespace qor
