/*
 * Reorders the members of a C# container by building the sorted text of its lines in memory and
 * writing it over the old ones. SortCSharpMembers and SortCSharpClass both go through
 * RearrangeCSharpMembers with the default order as callback, while SortSelectedCSharpMembers has
 * its own path because it replaces only part of a block. Both paths check the children and put the
 * directive question before they record history, split a one-line block and replace text. Line
 * numbers are read only after the split, since the split can change them.
 */
#include "editing/csharp/transfer/CSharpMemberSorting.h"

#include <algorithm>
#include <unordered_set>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/EntityChecks.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/sorting/CSharpSortOrder.h"
#include "editing/sorting/MemberSorter.h"
#include "editing/sorting/Rearrangement.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/forms/MessageDialogs.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

bool IsContainer(const TCodeItem& item) { return kContainerKinds.Contains(item.Kind()); }

// False when the user declines sorting a class whose body holds compiler
// directives.
bool MaySortDirectives(const TCodeItem& container) {
  // A container that is no TClassItem, such as a namespace, is sorted without a question.
  const auto* classItem = dynamic_cast<const TClassItem*>(&container);
  if (classItem == nullptr || !classItem->HasDirectiveWarning()) return true;
  // Any answer but mrOk makes the callers return quietly instead of throwing.
  return AskUser(Format(kClassHasDirectives, {container.Name()}), TMsgDlgType::mtWarning, mbOKCancel) == mrOk;
}

// Every child moves as a whole: one whose text the model does not know
// (bad formatted, unplaced, or a block reaching past its last line) is
// refused by name before anything is written.
void CheckChildrenMovable(const TCodeItem& container) {
  for (int i = 0; i < container.GetChildCount(); ++i) {
    const TCodeItem* child = container.GetChild(i);
    const TBlockBounds* bounds = child->BlockBounds();
    if (child->LineNr() < 0 || child->GetBadFormat() || (bounds != nullptr && child->GetLastLine() < bounds->EndLine))
      throw EQoToolsException(Format(kBadOrIrregularEntity, {child->Name()}));
  }
}

void ReplaceWith(TCSharpModuleEditor& editor, TCodeItem& container, const TStringList& text, int first, int last) {
  editor.Buffer().Assign(text);
  editor.ReplaceLines(&container, first, false, last - first + 1);
}

// The member of a class or namespace that holds line (up from the deepest
// item there).
TCodeItem* MemberAtLine(TCSharpModuleEditor& editor, int line) {
  // The deepest item may be something inside a method, so the walk climbs until the parent is a
  // container. An item without a parent is returned as it is.
  TCodeItem* item = FindChildAtLine(editor.GetModuleItem(), line);
  while (item != nullptr && item->Parent() != nullptr && !IsContainer(*item->Parent())) item = item->Parent();
  return item;
}

}  // namespace

bool RearrangeByDefaultOrder(TCodeItem&, std::vector<TCodeItem*>& list) {
  const TCSCompare compare = CSCompareFunc(CSharpEditorHooks().SortMode);
  SafeSort(list, [&compare](const TCodeItem* a, const TCodeItem* b) { return compare(a, b); });
  return true;
}

void RearrangeCSharpMembers(TCSharpModuleEditor& editor, TCodeItem* container, const TCSharpArrangeFunc& arrange) {
  if (container == nullptr || !IsContainer(*container)) return;
  // The placement, format and brace checks are for items within a module; the module itself is
  // exempt from them.
  if (container->Kind() != ckModule) {
    if (container->LineNr() < 0) throw EQoToolsException(Format(kBadOrIrregularEntity, {container->Name()}));
    TCSharpModuleEditor::CheckRegularFormat(*container);
  }
  if (container->GetChildCount() < 2) throw ENothingToArrange(kNothingToArrange);
  if (container->Kind() != ckModule && container->BlockBounds() == nullptr)
    throw EQoToolsException(kNoBlockToRearrange);
  CheckChildrenMovable(*container);
  if (!MaySortDirectives(*container)) return;
  TEditTransaction transaction(editor);
  std::vector<TCodeItem*> list;
  for (int i = 0; i < container->GetChildCount(); ++i) list.push_back(container->GetChild(i));
  // The callback runs before the history item is recorded, so one that answers false or cuts the
  // list below two leaves no history entry.
  if (!arrange(*container, list) || list.size() < 2 || container->Kind() == ckModule) return;
  TEditTransaction nested(editor);
  RecordHistoryItem(editor);
  editor.SplitOneLineBlock(container);
  TStringList text;
  SortClassText(TSorterKind::CSharp, *container, list, text, editor);
  const TBlockBounds* bounds = container->BlockBounds();
  const int first = bounds->StartLine + 1;
  const int last = bounds->EndLine - 1;
  if (last >= first) ReplaceWith(editor, *container, text, first, last);
}

void SortCSharpMembers(TCSharpModuleEditor& editor, const TEntityList& list) {
  TEditTransaction transaction(editor);
  TEntityList entries = list;
  std::unordered_set<const TCodeItem*> seen;
  // The null test comes first, so nullptr never enters the set; of duplicates the first is kept.
  std::erase_if(entries, [&seen](const TCodeItem* item) { return item == nullptr || !seen.insert(item).second; });
  RemoveNestedEntries(entries);
  SafeSort(entries, [](const TCodeItem* a, const TCodeItem* b) {
    return a->LineNr() < b->LineNr() ? -1 : (a->LineNr() > b->LineNr() ? 1 : 0);
  });
  // From the bottom up, so a sort that changes the number of lines does not move the containers
  // still to be done.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    RearrangeCSharpMembers(editor, *it, &RearrangeByDefaultOrder);
}

void SortCSharpClass(TCSharpModuleEditor& editor) {
  RearrangeCSharpMembers(editor, ClassAtCursor(editor, kClassLikeKinds), &RearrangeByDefaultOrder);
}

void SortSelectedCSharpMembers(TCSharpModuleEditor& editor) {
  if (editor.Synchronizer() != nullptr) (void)editor.Synchronizer()->Flush();
  TRect selection;
  if (editor.EditorInterface() == nullptr || !editor.EditorInterface()->GetSelection(selection) ||
      (selection.Top == selection.Bottom && selection.Left == selection.Right))
    throw EQoToolsException(kNoMembersSelected);
  TEditTransaction transaction(editor);
  int first = selection.Top;
  int last = selection.Bottom;
  if (last > first && selection.Right == 0) --last;
  int lastText = editor.LineCount() - 1;
  while (lastText > 0 && editor.IsBlankLine(lastText)) --lastText;
  while (first < lastText && editor.IsBlankLine(first)) ++first;
  while (last > 0 && editor.IsBlankLine(last)) --last;
  first = std::min(first, last);
  TCodeItem* firstItem = MemberAtLine(editor, first);
  TCodeItem* lastItem = MemberAtLine(editor, last);
  if (firstItem == nullptr || lastItem == nullptr || firstItem == lastItem)
    throw EQoToolsException(kSelectSeveralMembers);
  if (firstItem->Parent() != lastItem->Parent()) throw EQoToolsException(kOnlySameClassMembers);
  TCodeItem* parent = firstItem->Parent();
  if (parent == nullptr || !(parent->Kind() == ckNameSpace || IsClassLikeKind(parent->Kind())))
    throw EQoToolsException(kOnlyClassAndNamespaceMembers);
  // Checks all children of the parent, not just the selected ones, because the whole list goes to
  // the sorter.
  CheckChildrenMovable(*parent);
  if (!MaySortDirectives(*parent)) return;
  RecordHistoryItem(editor);
  editor.SplitOneLineBlock(parent);
  std::vector<TCodeItem*> children;
  for (int i = 0; i < parent->GetChildCount(); ++i) children.push_back(parent->GetChild(i));
  (void)RearrangeByDefaultOrder(*parent, children);
  const int from = firstItem->GetStartLine();
  const int to = lastItem->GetLastLine();
  TStringList text;
  SortCSharpRange(TSorterKind::CSharp, *parent, from, text, editor, children, to);
  ReplaceWith(editor, *parent, text, from, to);
}

}  // namespace qor
