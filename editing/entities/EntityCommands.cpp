/*
 * Turns entity commands into calls on the module editor. The caret commands look up their target
 * first and raise EQoToolsException when it is missing, so the editor is not asked to change
 * anything without one. ConvertMember adds a chain of checks, from the member itself through the
 * editor's conversions to the class's own kind.
 */
#include "editing/entities/EntityCommands.h"

#include <memory>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorIntf.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

void AddMember(TModuleEditor& editor, TCodeItemKind kind) { editor.AddMemberToClass(CurrentClass(editor, kind), kind); }

void AddIndexer(TModuleEditor& editor) {
  ClassModuleEditorOf(&editor).ImplementIndexer(CurrentClass(editor, ckProperty));
}

void EditEntity(TModuleEditor& editor) {
  TCodeItem* item = EntityAtCursor(editor, true);
  if (item == nullptr) throw EQoToolsException(kNothingToEdit);
  editor.EditItem(item);
}

void DeleteEntity(TModuleEditor& editor) {
  TCodeItem* item = EntityAtCursor(editor, true);
  if (item == nullptr) throw EQoToolsException(kNothingToDelete);
  editor.DeleteItem(item);
}

void CommentEntity(TModuleEditor& editor) {
  TCodeItem* item = EntityAtCursor(editor, true);
  if (item == nullptr) throw EQoToolsException(kNothingToDelete);
  editor.CommentEntities(TEntityList{item});
}

void ConvertMember(TModuleEditor& editor, TCodeItemKind toKind) {
  TCodeItem* item = EntityAtCursor(editor, false);
  // Needed before any check, because each refusal below names the target kind.
  const String toName = CodeItemKindDisplayName(toKind);
  auto* classItem = item != nullptr ? dynamic_cast<TClassItem*>(item->Parent()) : nullptr;
  // A null item leaves classItem null too, so past this check item can be used freely.
  if (classItem == nullptr || !kClassLikeKinds.Contains(classItem->Kind()))
    throw EQoToolsException(Format(kNoMemberToConvert, {toName}));
  const String fromName = CodeItemKindDisplayName(item->Kind());
  if (item->Kind() == toKind) throw EQoToolsException(Format(kConvertNotSupported, {fromName, toName}));
  TCodeItems fromKinds;
  TCodeItems toKinds;
  editor.GetConvertTargets(fromKinds, toKinds);
  // Source and target are tested apart to give different messages: if the editor converts fields
  // but not into methods, a field to method request passes here and is refused by the next check.
  if (!fromKinds.Contains(item->Kind())) throw EQoToolsException(Format(kConvertNotSupported, {fromName, toName}));
  if (!toKinds.Contains(toKind)) throw EQoToolsException(Format(kConvertIntoNotSupported, {toName}));
  // The editor's sets hold for the language as a whole; the classifier decides whether this
  // particular kind of class admits such a member.
  const std::shared_ptr<TClassifierKind> classifier = classItem->GetClassifier();
  if (classifier == nullptr || !classifier->GetMemberKinds().Contains(toKind))
    throw EQoToolsException(Format(kConvertNotInContext, {fromName, toName}));
  RefactoringModuleEditorOf(&editor).ConvertEntity(classItem, item, toKind);
}

void BreakUpProperty(TModuleEditor& editor, TCodeItem* property) { editor.BreakUpProperty(property); }

// The list is left unnamed because it is not read; the call goes straight to RaiseNotImplemented.
void UnwrapDeclarations(TModuleEditor& editor, const TEntityList&) {
  editor.RaiseNotImplemented(u"TModuleEditor.UnwrapDeclarations");
}

}  // namespace qor
