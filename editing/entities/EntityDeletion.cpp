#include "editing/entities/EntityDeletion.h"

#include <algorithm>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/ModuleEditor.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/forms/MessageDialogs.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

bool Contains(const TEntityList& list, const TCodeItem* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

void DeleteSelectedMembers(TModuleEditor& editor, TEntityList list) {
  if (list.empty()) return;
  // The outer level pins the buffer while the question is open: what the
  // user confirms is the text that is deleted.
  TEditTransaction pinned(editor);
  const String text = Format(kConfirmDeleteMembers, {static_cast<int>(list.size())});
  if (AskUser(text, TMsgDlgType::mtConfirmation, mbOKCancel) != mrOk) Abort();
  DeleteEntitiesInTransaction(editor, std::move(list));
}

void DeleteEntitiesInTransaction(TModuleEditor& editor, TEntityList list) {
  TEditTransaction transaction(editor);
  editor.CheckDeleteEntities(list);
  TEntityList all;
  auto add = [&all](TCodeItem* item) {
    if (item != nullptr && item->LineNr() >= 0 && !Contains(all, item)) all.push_back(item);
  };
  for (TCodeItem* entry : list) {
    if (auto* proc = dynamic_cast<TProcItem*>(entry); proc != nullptr && IsRoutineKind(entry->Kind())) {
      add(proc->DeclRef());
      add(proc->ImplRef());
    }
    add(entry);
  }
  editor.DeleteEntities(all, false);
  editor.EditResult().MarkSelectionChanged();
}

void CollectAccessMethods(TModuleEditor& editor, TEntityList* list, bool checkOption) {
  if (list == nullptr || (checkOption && !editor.Options().DeleteAccessMembers())) return;
  const TEntityList properties = *list;
  for (TCodeItem* entry : properties) {
    auto* property = dynamic_cast<TPropertyItem*>(entry);
    if (property == nullptr || property->Parent() == nullptr) continue;
    for (const String& name : {property->ReadSpec(), property->WriteSpec(), property->StorageStr()}) {
      if (name.empty()) continue;
      TCodeItem* method = property->Parent()->FindChild(name);
      if (method == nullptr || method->Kind() != ckMethod) continue;
      if (Contains(*list, method) || Contains(*list, method->Parent())) continue;
      list->push_back(method);
    }
  }
}

}  // namespace qor
