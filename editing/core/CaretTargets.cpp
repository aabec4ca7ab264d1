/*
 * Resolves the caret of a module editor's view to items of the parsed model. Both look-ups read
 * the position through CaretPosition and then search the model: EntityAtCursor for one child,
 * ItemAtCursor for an item with its scope. ClassAtCursor narrows that scope to the wanted
 * classifier kinds, and CurrentClass narrows it again by the member kind, so a failure in an
 * earlier step ends the later ones by exception.
 */
#include "editing/core/CaretTargets.h"

#include <memory>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/EntityChecks.h"
#include "editing/core/ModuleEditor.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// Flush, then the caret; the silent abort when the view has none.
void CaretPosition(const TModuleEditor& editor, int& line, int& charIndex) {
  // Unlike the editing operations, reading the caret works without a synchronizer; there is then
  // nothing to flush.
  if (editor.Synchronizer() != nullptr) editor.Synchronizer()->Flush();
  if (editor.EditorInterface() == nullptr)
    throw EInvalidOperation(u"The module editor has no editor view to read the caret from");
  if (!editor.EditorInterface()->GetCursorPos(line, charIndex)) Abort();
}

}  // namespace

TCodeItem* EntityAtCursor(TModuleEditor& editor, bool preferDeclaration) {
  int line = 0;
  int charIndex = 0;
  CaretPosition(editor, line, charIndex);
  TCodeItem* item = FindChildAt(editor.GetModuleItem(), line, charIndex);
  // Relies on the order of the kind constants: ckModule and those before it are no entities.
  if (item == nullptr || item->Kind() <= ckModule) return nullptr;
  if (preferDeclaration && IsRoutineKind(item->Kind())) {
    // A routine without a declaration falls through and is answered as found, not as nullptr.
    if (auto* proc = dynamic_cast<TProcItem*>(item); proc != nullptr && proc->DeclRef() != nullptr)
      return proc->DeclRef();
  }
  return item;
}

void ItemAtCursor(TModuleEditor& editor, TCodeItem*& scope, TCodeItem*& item) {
  int line = 0;
  int charIndex = 0;
  CaretPosition(editor, line, charIndex);
  // Cleared only after the caret is read, so an exception there leaves the caller's pointers
  // unchanged.
  scope = nullptr;
  item = nullptr;
  FindItemAndScope(editor.GetModuleItem(), line, charIndex, item, scope);
}

TClassItem* ClassAtCursor(TModuleEditor& editor, TCodeItems kindMask) {
  TCodeItem* scope = nullptr;
  TCodeItem* item = nullptr;
  ItemAtCursor(editor, scope, item);
  // The cast gives nullptr both for a null scope and for a module, so one test refuses both.
  auto* classItem = dynamic_cast<TClassItem*>(scope);
  if (classItem == nullptr || !kindMask.Contains(classItem->Kind())) RaiseNotAllowedOnClassifier();
  return classItem;
}

TClassItem* CurrentClass(TModuleEditor& editor, TCodeItemKind memberKind) {
  TClassItem* classItem = ClassAtCursor(editor, kClassLikeKinds);
  const std::shared_ptr<TClassifierKind> classifier = classItem->GetClassifier();
  if (classifier == nullptr || !classifier->GetMemberKinds().Contains(memberKind)) RaiseNotAllowedOnClassifier();
  return classItem;
}

}  // namespace qor
