/*
 * Deletes entities from the buffer by turning them into line ranges. A confirmed list is first
 * widened with the declarations and implementations of its routines, then its lines are marked in
 * a bit array, and only after that is text removed, from the bottom up. Line numbers come from the
 * code model, so they must still match the buffer while marking. Transactions nest, with the outer
 * one held open across the question to the user.
 */
#include "editing/entities/EntityDeletion.h"

#include <algorithm>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/ModuleEditor.h"
#include "foundation/core/Collections.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/forms/MessageDialogs.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

bool Contains(const TEntityList& list, const TCodeItem* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

void CheckCanDelete(const TCodeItem* item) {
  // Comes first because both checks below dereference the item.
  if (item == nullptr) Abort();
  CheckNotCombined(*item);
  if (kUndeletableKinds.Contains(item->Kind())) throw EQoToolsException(kCannotDeleteEntity);
}

bool ConfirmDelete(const TCodeItem* item) {
  CheckCanDelete(item);
  const String text = Format(kConfirmDeleteEntity, {CodeItemKindDisplayName(item->Kind()), item->Name()});
  return AskUser(text, TMsgDlgType::mtConfirmation, TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) == mrOk;
}

void DeleteSelectedMembers(TModuleEditor& editor, TEntityList list) {
  if (list.empty()) return;
  // The outer level pins the buffer while the question is open: what the
  // user confirms is the text that is deleted.
  TEditTransaction pinned(editor);
  // The number shown counts the list entries, before declarations and implementations are added.
  const String text = Format(kConfirmDeleteMembers, {static_cast<int>(list.size())});
  if (AskUser(text, TMsgDlgType::mtConfirmation, mbOKCancel) != mrOk) Abort();
  DeleteEntitiesInTransaction(editor, std::move(list));
}

void DeleteEntitiesInTransaction(TModuleEditor& editor, TEntityList list) {
  TEditTransaction transaction(editor);
  editor.CheckDeleteEntities(list);
  TEntityList all;
  auto add = [&all](TCodeItem* item) {
    // Items without a place in the text are skipped, and an item reached twice, as an entry and as
    // another entry's declaration, is taken once.
    if (item != nullptr && item->LineNr() >= 0 && !Contains(all, item)) all.push_back(item);
  };
  for (TCodeItem* entry : list) {
    if (auto* proc = dynamic_cast<TProcItem*>(entry); proc != nullptr && IsRoutineKind(entry->Kind())) {
      add(proc->DeclRef());
      add(proc->ImplRef());
    }
    add(entry);
  }
  DeleteEntities(editor, all, false);
  editor.EditResult().MarkSelectionChanged();
}

void CollectAccessMethods(TModuleEditor& editor, TEntityList* list, bool checkOption) {
  if (list == nullptr || (checkOption && !editor.Options().DeleteAccessMembers())) return;
  // The loop runs over a copy because push_back on the caller's list could invalidate its
  // iterators.
  const TEntityList properties = *list;
  for (TCodeItem* entry : properties) {
    auto* property = dynamic_cast<TPropertyItem*>(entry);
    if (property == nullptr || property->Parent() == nullptr) continue;
    for (const String& name : {property->ReadSpec(), property->WriteSpec(), property->StorageStr()}) {
      if (name.empty()) continue;
      TCodeItem* method = property->Parent()->FindChild(name);
      // An accessor may name a field instead of a method; such a field is not added.
      if (method == nullptr || method->Kind() != ckMethod) continue;
      // A method whose class is listed goes with the class. Checking the growing list also keeps a
      // method shared by two properties from being added twice.
      if (Contains(*list, method) || Contains(*list, method->Parent())) continue;
      list->push_back(method);
    }
  }
}

void DeleteItemLines(TModuleEditor& editor, TCodeItem& item, TBitArray* marks) {
  const int count = editor.LineCount();
  if (count == 0 || item.LineNr() < 0) return;
  const int first = std::clamp(item.GetStartLine(), 0, count - 1);
  int last = std::clamp(std::max(item.GetLastLine(), first), 0, count - 1);
  if (last + 1 < count && editor.IsBlankLine(last + 1)) ++last;
  if (marks == nullptr) {
    editor.DeleteLines(&item, first, last - first + 1);
    return;
  }
  for (int i = first; i <= last && i < marks->Count(); ++i) marks->SetBit(i, true);
}

void DeleteEntities(TModuleEditor& editor, TEntityList list, bool keepAllKinds) {
  if (!keepAllKinds) RemoveUndeletableKinds(list);
  // Null entries must go before sorting, since the comparison dereferences both items.
  std::erase(list, nullptr);
  if (list.empty()) return;
  SafeSort(list, [](const TCodeItem* a, const TCodeItem* b) {
    if (a->LineNr() != b->LineNr()) return a->LineNr() < b->LineNr() ? -1 : 1;
    if (a->ItemStartPos() != b->ItemStartPos()) return a->ItemStartPos() < b->ItemStartPos() ? -1 : 1;
    return 0;
  });
  TEditTransaction transaction(editor);
  // Marking changes no text, so every item's line numbers stay valid until the loop below.
  // Overlapping items, such as a class and its member, set the same bits and their lines are
  // deleted once.
  TBitArray marks(editor.LineCount());
  for (auto it = list.rbegin(); it != list.rend(); ++it) DeleteItemLines(editor, **it, &marks);
  int line = marks.Count() - 1;
  while (line >= 0) {
    if (!marks.GetBit(line)) {
      --line;
      continue;
    }
    const int runEnd = line;
    while (line >= 0 && marks.GetBit(line)) --line;
    editor.DeleteLines(nullptr, line + 1, runEnd - line);
  }
}

void DeleteEntityLines(TModuleEditor& editor, TCodeItem& item) {
  TEditTransaction transaction(editor);
  // Without marks the lines are deleted at once, which suits a single item.
  DeleteItemLines(editor, item, nullptr);
  editor.EditResult().MarkSelectionChanged();
}

}  // namespace qor
