/*
 * Decides whether C# entities may be deleted, then removes or comments out their lines, leaving
 * component fields to an active form designer. Single deletions enter at DeleteCSharpItem, which
 * checks, opens a transaction, confirms and dispatches on the item's kind; the functions per kind
 * rely on those checks having run. List operations go through CheckDeleteCSharpEntities, which
 * changes the caller's list in place before anything is written. Both paths rest on two questions
 * about lines: whether another entity shares them, and whether removing them would cut a directive
 * pair in two. Refusals are thrown as EQoToolsException, while a declined question just returns.
 */
#include "editing/csharp/transfer/CSharpEntityDeletion.h"

#include <algorithm>
#include <memory>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/entities/CSharpEntityEditing.h"
#include "editing/dialogs/DesignerChecks.h"
#include "editing/entities/EntityCommenting.h"
#include "editing/entities/EntityDeletion.h"
#include "foundation/core/Collections.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/forms/MessageDialogs.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

bool Listed(const TEntityList& list, const TCodeItem* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Without an AddMessage hook the text is dropped, so a message here cannot stand in for an
// exception.
void AddMessage(const String& text) {
  if (CSharpEditorHooks().AddMessage) CSharpEditorHooks().AddMessage(text);
}

// An inactive designer counts as none. The three predicates below then answer false, so a
// component field is deleted as plain lines and an event handler goes without its extra warning.
TDesignerInterface* ActiveDesigner(const TCSharpModuleEditor& editor) {
  TDesignerInterface* designer = editor.Designer();
  return designer != nullptr && designer->IsActive() ? designer : nullptr;
}

bool IsDesignedClass(const TCSharpModuleEditor& editor, const TCodeItem& item) {
  TDesignerInterface* designer = ActiveDesigner(editor);
  return designer != nullptr && IsClassLikeKind(item.Kind()) && designer->IsDesignedClass(String(item.Name()));
}

bool IsComponentField(const TCSharpModuleEditor& editor, TCodeItem& item) {
  TDesignerInterface* designer = ActiveDesigner(editor);
  return designer != nullptr && item.Kind() == ckField && designer->IsComponentField(&item);
}

bool IsEventHandler(const TCSharpModuleEditor& editor, TCodeItem& item) {
  TDesignerInterface* designer = ActiveDesigner(editor);
  return designer != nullptr && item.Kind() == ckMethod && designer->IsEventHandler(&item);
}

// The type named name among the module's classifiers: as written, then by
// its simple name (the part after the last dot, without type arguments).
// The item's lines hold whole directive pairs: deleting them leaves the
// directives around them as they were.
void CheckDirectivesWhole(const TCSharpModuleEditor& editor, const TCodeItem& item) {
  // An item without a source line has nothing to mark. Outside an edit the check is skipped
  // altogether, so a caller gets a directive refusal only while IsEditing() holds.
  if (item.LineNr() < 0 || !editor.IsEditing()) return;
  TBitArray marks(editor.LineCount());
  // The range is clipped at both ends, so a start line below 0 or a last line past the text cannot
  // index outside marks.
  for (int i = std::max(0, item.GetStartLine()); i <= item.GetLastLine() && i < marks.Count(); ++i)
    marks.SetBit(i, true);
  if (const int line = DividedDirectiveLine(editor, marks); line >= 0)
    throw EQoToolsException(Format(kDeleteDividedByDirectives, {item.Name(), line + 1}));
}

TCodeItem* FindTypeNamed(TModuleItem& module, const String& name) {
  if (name.empty()) return nullptr;
  TCodeItem::TCodeItemList found;
  module.GetItemsByName(name, found, kClassLikeKinds, true);
  if (!found.empty()) return found.front();
  // Type arguments are cut before the dot is searched, because they may contain dots themselves.
  // "Base<Lib.Item>" becomes "Base", where the other order would give "Item>"; "Lib.Base<int>"
  // becomes "Lib.Base" and then "Base". If nothing was cut, a second search would only repeat the
  // first.
  String simple = name;
  if (const size_t angle = simple.find(u'<'); angle != String::npos) simple.erase(angle);
  if (const size_t dot = simple.rfind(u'.'); dot != String::npos) simple.erase(0, dot + 1);
  if (simple == name || simple.empty()) return nullptr;
  module.GetItemsByName(simple, found, kClassLikeKinds, true);
  return found.empty() ? nullptr : found.front();
}

// The directive a line starts with: 1 opens a pair (#if, #region), -1
// closes one (#endif, #endregion), 2 a branch (#elif, #else), 0 none.
int DirectiveOf(const String& line, bool& conditional) {
  const String text = TrimLeft(line);
  // Regions leave conditional false: an unmarked #region between marked lines does not change what
  // compiles, so DividedDirectiveLine passes over it.
  conditional = text.starts_with(u"#if") || text.starts_with(u"#el") || text.starts_with(u"#endif");
  if (text.starts_with(u"#if") || text.starts_with(u"#region")) return 1;
  if (text.starts_with(u"#endif") || text.starts_with(u"#endregion")) return -1;
  if (text.starts_with(u"#el")) return 2;
  return 0;
}

}  // namespace

int DividedDirectiveLine(const TCSharpModuleEditor& editor, const TBitArray& marks) {
  int first = -1;
  int last = -1;
  // Only the span from the first to the last marked line matters. With no marks last stays -1, the
  // scan below does not run and the answer is -1.
  for (int i = 0; i < marks.Count(); ++i) {
    if (!marks.GetBit(i)) continue;
    if (first < 0) first = i;
    last = i;
  }
  int depth = 0;
  int open = -1;
  for (int i = std::max(first, 0); i <= last; ++i) {
    bool conditional = false;
    const int directive = DirectiveOf(editor.GetLine(i), conditional);
    if (directive == 0) continue;
    if (!marks.GetBit(i)) {
      if (conditional) return i;
      continue;
    }
    if (directive == 1 && depth++ == 0) open = i;
    if (directive == -1 && --depth < 0) return i;
    if (directive == 2 && depth == 0) return i;
  }
  return depth != 0 ? open : -1;
}

void AddCSharpAccessMembers(TCSharpModuleEditor& editor, TEntityList& list, bool checkOption) {
  if (checkOption && !editor.Options().DeleteAccessMembers()) return;
  CollectAccessMethods(editor, &list, false);
  // The loop walks a copy because push_back on list could invalidate the iterators of a loop over
  // list itself.
  const TEntityList entries = list;
  for (TCodeItem* entry : entries) {
    auto* property = dynamic_cast<TPropertyItem*>(entry);
    if (property == nullptr) continue;
    TCodeItem* field = StateFieldOf(*property);
    // A field whose parent is listed stays out, since the parent's lines already contain it. A
    // state field shared by two listed properties is added once, because the second pass finds it
    // listed.
    if (field != nullptr && !Listed(list, field) && !Listed(list, field->Parent())) list.push_back(field);
  }
}

void CheckCanDeleteCSharp(const TCSharpModuleEditor& editor, const TCodeItem* item) {
  CheckCanDelete(item);
  if (item->Parent() != nullptr && item->Parent()->Kind() == ckEvent)
    throw EQoToolsException(kCannotDeleteEventAccessors);
  CheckDirectivesWhole(editor, *item);
  TEntityList overlapping;
  editor.CollectOverlappingItems(const_cast<TCodeItem&>(*item), overlapping);
  if (overlapping.empty()) return;
  String names;
  for (const TCodeItem* other : overlapping) {
    if (!names.empty()) names += u", ";
    names += String(other->Name());
  }
  throw EQoToolsException(Format(kDeleteOverlapping, {item->Name(), names}));
}

bool ConfirmDeleteCSharp(TCSharpModuleEditor& editor, TCodeItem* item) {
  CheckCanDeleteCSharp(editor, item);
  if (IsDesignedClass(editor, *item) || IsComponentField(editor, *item) || IsEventHandler(editor, *item)) return true;
  return ConfirmDelete(item);
}

void DeleteCSharpItem(TCSharpModuleEditor& editor, TCodeItem* item) {
  // This check refuses before a transaction is opened. ConfirmDeleteCSharp repeats it inside the
  // transaction, where the directive check, which depends on IsEditing(), can still refuse what
  // passed here.
  CheckCanDeleteCSharp(editor, item);
  TEditTransaction transaction(editor);
  if (!ConfirmDeleteCSharp(editor, item)) return;
  switch (item->Kind()) {
    case ckUses:
    case ckDelegate:
    case ckNameSpace:
    case ckEnum:
    case ckEnumValue:
    case ckEvent: DeleteEntityLines(editor, *item); return;
    case ckField: DeleteCSharpField(editor, *item); return;
    case ckMethod: DeleteCSharpMethod(editor, *item); return;
    case ckProperty: DeleteCSharpProperty(editor, *item); return;
    default:
      if (IsClassLikeKind(item->Kind())) {
        DeleteCSharpClassifier(editor, *item);
        return;
      }
      editor.RaiseNotImplemented(u"Deleting this type");
  }
}

void DeleteCSharpClassifier(TCSharpModuleEditor& editor, TCodeItem& classItem) {
  if (IsDesignedClass(editor, classItem))
    throw EQoToolsException(Format(kCannotDeleteDesignerClass, {classItem.Name()}));
  // Read before the item leaves the model; the item is kept alive until
  // the transaction (declared after it) has ended.
  const auto* asClass = dynamic_cast<const TClassItem*>(&classItem);
  const String ancestor = asClass != nullptr ? String(asClass->Ancestor()) : String();
  std::unique_ptr<TCodeItem> removed;
  TEditTransaction transaction(editor);
  DeleteEntities(editor, TEntityList{&classItem}, true);
  // The class has to leave the model before the focus is chosen, so that the searches below pick
  // among the remaining types and not the one just deleted.
  removed = classItem.Detach();
  TModuleItem* module = editor.GetModuleItem();
  TCodeItem* focus = module != nullptr ? FindTypeNamed(*module, ancestor) : nullptr;
  if (focus == nullptr && module != nullptr) {
    TCodeItem::TCodeItemList types;
    module->GetItems(types, kClassLikeKinds, true);
    if (!types.empty()) focus = types.front();
  }
  if (focus != nullptr) {
    editor.EditResult().SetFocusLine(focus->LineNr());
  } else {
    editor.EditResult().MarkFocusModule();
  }
}

void DeleteCSharpField(TCSharpModuleEditor& editor, TCodeItem& field) {
  if (!IsComponentField(editor, field)) {
    DeleteEntityLines(editor, field);
    return;
  }
  TDesignerInterface& designer = *editor.Designer();
  // The capability and the block hook are tested before the transaction opens, so these refusals
  // leave nothing to undo.
  if ((designer.Capabilities() & kCapabilityDeleteComponents) == 0) throw EQoToolsException(kCannotDeleteComponents);
  if (const auto& blocked = CSharpEditorHooks().BlockDeleteComponents; blocked && blocked())
    throw EQoToolsException(String(kDeletingComponentsBlocked) + u"\r\n" + kCheckDesignerRestrictions);
  TEditTransaction transaction(editor);
  const String owner = field.Parent() != nullptr ? String(field.Parent()->Name()) : String();
  if (!designer.DeleteComponent(owner, String(field.Name()))) throw EQoToolsException(kCannotDeleteEntity);
  editor.EditResult().MarkSelectionChanged();
}

void DeleteCSharpMethod(TCSharpModuleEditor& editor, TCodeItem& method) {
  TEditTransaction transaction(editor);
  // The question is asked only for a wired handler, as && skips AskUser otherwise. Any answer but
  // OK returns before the first write, and the transaction ends empty.
  if (IsEventHandler(editor, method) &&
      AskUser(Format(kDeleteWiredHandler, {method.Name()}), TMsgDlgType::mtWarning, mbOKCancel) != mrOk)
    return;
  DeleteItemLines(editor, method, nullptr);
  editor.EditResult().MarkSelectionChanged();
}

void DeleteCSharpProperty(TCSharpModuleEditor& editor, TCodeItem& property) {
  TEditTransaction transaction(editor);
  TEntityList list{&property};
  // Passing true leaves the choice to the DeleteAccessMembers option; when it is off, the list
  // holds the property alone.
  AddCSharpAccessMembers(editor, list, true);
  DeleteEntities(editor, list, false);
  editor.EditResult().MarkSelectionChanged();
}

void CheckDeleteCSharpEntities(TCSharpModuleEditor& editor, TEntityList& list) {
  if (list.empty()) return;
  // Access members join first so that the filters below judge them too. Overlaps are settled after
  // the other filters, because an entry those take out may be the one that made a shared line
  // complete.
  AddCSharpAccessMembers(editor, list, true);
  editor.TModuleEditor::CheckDeleteEntities(list);
  CheckSelectionForDesigner(editor, list, doDelete);
  ExcludeOverlapping(editor, list);
  // Each entry is checked by itself, so an #if inside one entity and its #endif inside another are
  // refused even when both are listed. Unlike an overlap, this stops the whole operation instead
  // of dropping the entry.
  for (const TCodeItem* entry : list) CheckDirectivesWhole(editor, *entry);
}

void ExcludeOverlapping(TCSharpModuleEditor& editor, TEntityList& list) {
  if (list.empty()) return;
  // Removing one entry can strand another, hence the repeated passes. Take the list B, A, where A
  // overlaps B and B overlaps an unlisted C: the first pass keeps A, as B is still listed, and
  // then removes B; the second removes A, and the empty list throws.
  bool removed = true;
  while (removed) {
    removed = false;
    // Going backwards keeps the indexes still to visit valid after an erase. An entry that
    // overlaps nothing passes, since all_of is true for an empty range.
    for (size_t i = list.size(); i-- > 0;) {
      TEntityList overlapping;
      editor.CollectOverlappingItems(*list[i], overlapping);
      const bool all = std::all_of(overlapping.begin(), overlapping.end(),
                                   [&list](const TCodeItem* other) { return Listed(list, other); });
      if (all) continue;
      AddMessage(Format(kExcludedOverlapping, {list[i]->Name()}));
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      removed = true;
    }
  }
  if (list.empty()) throw EQoToolsException(kSelectionEmptyAfterExcluding);
}

void CommentCSharpEntities(TCSharpModuleEditor& editor, const TEntityList& list) {
  TEditTransaction transaction(editor);
  // The check adds and removes entries, so it works on a copy and the caller's list stays as it
  // was.
  TEntityList entries = list;
  CheckDeleteCSharpEntities(editor, entries);
  SafeSort(entries, [](const TCodeItem* a, const TCodeItem* b) {
    return a->LineNr() < b->LineNr() ? -1 : (a->LineNr() > b->LineNr() ? 1 : 0);
  });
  // Sorted by line and taken from the bottom, the entries still to come lie above the edit, so
  // lines added or removed there do not shift them.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) CommentOutEntity(editor, *it);
  editor.EditResult().Clear();
}

}  // namespace qor
