/*
 * Turns C# entities into clipboard text and removes them again for a cut. The caret command picks
 * an entity, its copy kind and its container, and passes them to the clipboard functions. The text
 * writer settles the final kind, writes a header line naming it, then writes whole source lines
 * collected in a bit set with one bit per line. For a cut, a check adjusts the caller's list in
 * place, and the deletion works on that list or on the container, depending on the copy kind.
 */
#include "editing/csharp/transfer/CSharpEntityCopy.h"

#include <algorithm>
#include <unordered_set>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/EntityChecks.h"
#include "editing/core/ModuleEditor.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/entities/CSharpEntityEditing.h"
#include "editing/csharp/transfer/CSharpEntityDeletion.h"
#include "editing/dialogs/DesignerChecks.h"
#include "editing/entities/EntityDeletion.h"
#include "editing/entities/EntityTransfer.h"
#include "foundation/core/Collections.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/text/TextStreams.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// Used twice: to map an entity to eckMembers, and to decide whether a members copy still holds a
// real member or becomes a module copy.
constexpr TCodeItems kMemberCopyKinds{ckField, ckMethod, ckProperty, ckEvent, ckResClause};

bool IsContainer(const TCodeItem& item) { return kContainerKinds.Contains(item.Kind()); }

// The lines first..last of the editor's text, without their common
// indentation.
void AppendMarkedLines(const TCSharpModuleEditor& editor, const TBitArray& marks, TStringList& out) {
  for (int i = 0; i < marks.Count(); ++i) {
    if (marks.GetBit(i)) out.Add(editor.GetLine(i));
  }
}

void MarkItem(const TCodeItem& item, TBitArray& marks) {
  const int first = std::max(0, item.GetStartLine());
  for (int i = first; i <= item.GetLastLine() && i < marks.Count(); ++i) marks.SetBit(i, true);
}

void WriteLines(TCSharpModuleEditor& editor, TStringList& lines, TTextStream& stream) {
  RemoveCommonIndent(lines, editor.Options().BlockIndention());
  stream.WriteStrings(lines);
}

void WriteListedEntities(TCSharpModuleEditor& editor, const TEntityList& list, TTextStream& stream) {
  TEntityList placed;
  for (TCodeItem* item : list) {
    // Entities without a source line or with bad format are left out silently; the rest are still
    // copied.
    if (item->LineNr() >= 0 && !item->GetBadFormat()) placed.push_back(item);
  }
  SafeSort(placed, [](const TCodeItem* a, const TCodeItem* b) {
    if (a->LineNr() != b->LineNr()) return a->LineNr() < b->LineNr() ? -1 : 1;
    return a->ItemStartPos() < b->ItemStartPos() ? -1 : (a->ItemStartPos() > b->ItemStartPos() ? 1 : 0);
  });
  TBitArray marks(editor.LineCount());
  for (const TCodeItem* item : placed) MarkItem(*item, marks);
  if (const int line = DividedDirectiveLine(editor, marks); line >= 0)
    throw EQoToolsException(Format(kCopyDividedByDirectives, {line + 1}));
  TStringList lines;
  AppendMarkedLines(editor, marks, lines);
  WriteLines(editor, lines, stream);
}

void WriteContainerLines(TCSharpModuleEditor& editor, const TCodeItem& container, TTextStream& stream) {
  // Nothing is written for such a container, so the stream then holds just the header line from
  // WriteCSharpEntitiesText.
  if (container.LineNr() < 0 || container.GetBadFormat()) return;
  TBitArray marks(editor.LineCount());
  MarkItem(container, marks);
  if (const int line = DividedDirectiveLine(editor, marks); line >= 0)
    throw EQoToolsException(Format(kCopyDividedByDirectives, {line + 1}));
  TStringList lines;
  AppendMarkedLines(editor, marks, lines);
  WriteLines(editor, lines, stream);
}

// The listed entities, their members' text between the container's
// declaration and its closing brace.
void WriteMembersOf(TCSharpModuleEditor& editor, const TCodeItem& container, const TEntityList& list,
                    TTextStream& stream) {
  TStringList lines;
  const TBlockBounds* bounds = container.BlockBounds();
  // With a block, the header runs to the line of its opening brace, which may lie below the
  // declaration; without one, the item's own header end is used.
  const int headerLast = bounds != nullptr ? bounds->StartLine : container.GetHeaderLastLine();
  for (int i = std::max(0, container.LineNr()); i <= headerLast && i < editor.LineCount(); ++i) {
    String line = editor.GetLine(i);
    if (bounds != nullptr && i == bounds->StartLine) {
      // The header up to its brace: the brace stands on a line of its own.
      line = TrimRight(line.substr(0, static_cast<size_t>(std::max(0, bounds->StartCol - 1))));
      if (IsBlankText(line)) continue;
    }
    lines.Add(line);
  }
  // The header loses its indentation apart from the members, which WriteListedEntities strips by
  // their own common indent. Both therefore start at the left margin between the braces written
  // here.
  RemoveCommonIndent(lines, editor.Options().BlockIndention());
  stream.WriteStrings(lines);
  stream.WriteLine(u"{");
  WriteListedEntities(editor, list, stream);
  stream.WriteLine(u"}");
}

}  // namespace

// Returns -1 for a kind that cannot be copied, which the caret command reports as nothing to copy.
int CSharpCopyKindOf(const TCodeItem& item) {
  const TCodeItemKind kind = item.Kind();
  if (kind == ckUses || kind == ckDelegate || kind == ckQoTag) return eckModule;
  if (kind == ckNameSpace) return eckNamespace;
  if (kind == ckEnum) return eckEnum;
  if (IsClassLikeKind(kind)) return eckClass;
  if (kMemberCopyKinds.Contains(kind)) return eckMembers;
  return -1;
}

void CopyOrCutCSharpEntityAtCaret(TCSharpModuleEditor& editor, bool cut) {
  TCodeItem* scope = nullptr;
  TCodeItem* item = nullptr;
  ItemAtCursor(editor, scope, item);
  if (item == nullptr) throw EQoToolsException(kNothingToCopy);
  // The climb starts at the item itself, so a class at the caret is its own container, while a
  // field finds the nearest enclosing one. The scope at the caret serves when no parent qualifies.
  TCodeItem* container = item;
  while (container != nullptr && !IsContainer(*container)) container = container->Parent();
  if (container == nullptr) container = scope;
  const int kind = CSharpCopyKindOf(*item);
  if (kind < 0 || container == nullptr) throw EQoToolsException(kNothingToCopy);
  // A members or module copy names its entity; the others copy their
  // container, the entity itself.
  TEntityList list;
  if (kind == eckMembers || kind == eckModule) {
    list.push_back(item);
    // A listed entity that is itself a container must not also be the place it is taken from, so
    // its parent takes that role.
    if (container == item) container = item->Parent();
  }
  const auto copyKind = static_cast<TEntityCopyKind>(kind);
  if (cut) {
    TransferEntitiesToClipboard(editor, copyKind, container, list);
  } else {
    CopyEntitiesToClipboard(editor, copyKind, container, list);
  }
}

void WriteCSharpEntitiesText(TCSharpModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container,
                             TTextStream& stream, const TEntityList& list) {
  TEditTransaction transaction(editor, true);
  // Works on a copy, so the caller's list keeps its entries.
  TEntityList entries = list;
  if (!entries.empty()) {
    std::unordered_set<const TCodeItem*> seen;
    // Nulls have to go before the later filter, which dereferences every entry; a repeated entry
    // keeps its first place.
    std::erase_if(entries, [&seen](const TCodeItem* item) { return item == nullptr || !seen.insert(item).second; });
    AddCSharpAccessMembers(editor, entries, false);
    // Items directly under a property are not copied by themselves. A list of a property and its
    // getter keeps the property; a list of getters alone ends up empty and is refused.
    std::erase_if(entries, [](const TCodeItem* item) {
      return item->Parent() != nullptr && item->Parent()->Kind() == ckProperty;
    });
    if (entries.empty()) throw EQoToolsException(kCopyAccessorsUnsupported);
    RemoveNestedEntries(entries);
  }
  if (container == nullptr) throw EQoToolsException(kNothingToCopy);
  // The container's real kind overrides the requested one, and this has to be settled before the
  // header line and the switch use copyKind.
  if (copyKind == eckClass && container->Kind() == ckNameSpace) copyKind = eckNamespace;
  if (copyKind == eckClass && container->Kind() == ckEnum) copyKind = eckEnum;
  // A members copy of, say, just a nested class becomes a module copy, written without the outer
  // class around it. An empty list changes too, as none_of is true for an empty range. Enums are
  // held back so that they reach their own refusal below.
  if (copyKind == eckMembers && container->Kind() != ckEnum &&
      std::none_of(entries.begin(), entries.end(),
                   [](const TCodeItem* item) { return kMemberCopyKinds.Contains(item->Kind()); }))
    copyKind = eckModule;
  if (copyKind == eckProcedure) editor.RaiseNotImplemented({});
  if (copyKind == eckMembers) {
    if (container->Kind() == ckEnum) editor.RaiseNotImplemented(kCopyingEnumValues);
    if (!IsClassLikeKind(container->Kind())) editor.RaiseNotImplemented({});
  }
  stream.WriteLine(EntityClipboardHeader(copyKind, TSourceLanguageKind::lanCSharp));
  switch (copyKind) {
    case eckMembers: WriteMembersOf(editor, *container, entries, stream); break;
    case eckModule: WriteListedEntities(editor, entries, stream); break;
    default: WriteContainerLines(editor, *container, stream); break;
  }
}

// Changes the caller's list: access members are added first, so the checks see them too, and
// overlapping entries are dropped last.
void CheckTransferCSharpEntities(TCSharpModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container,
                                 TEntityList& list) {
  if (copyKind == eckClass && container != nullptr && editor.Designer() != nullptr && editor.Designer()->IsActive() &&
      editor.Designer()->IsDesignedClass(String(container->Name())))
    throw EQoToolsException(Format(kCannotDeleteDesignerClass, {container->Name()}));
  // Without listed entities the container itself is transferred, and only the designer check above
  // applies.
  if (list.empty()) return;
  AddCSharpAccessMembers(editor, list, true);
  // The qualified name calls the base class version directly, past any override in the C# editor.
  editor.TModuleEditor::CheckDeleteEntities(list);
  if (copyKind == eckMembers || copyKind == eckModule) {
    TDesignerInterface* designer = editor.Designer();
    // The hook is optional, so it is tested before it is called. Without a designer the result is
    // false and the stricter-named doDelete check is used.
    const bool nonVisual = designer != nullptr && designer->CanShowNonVisual() &&
                           CSharpEditorHooks().BlockDeleteMethods && CSharpEditorHooks().BlockDeleteMethods();
    CheckSelectionForDesigner(editor, list, nonVisual ? doGeneral : doDelete);
  }
  ExcludeOverlapping(editor, list);
}

void DeleteCopiedCSharpEntities(TCSharpModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container,
                                TEntityList& list) {
  TEditTransaction transaction(editor);
  // The text is out already: a deletion that fails part way puts the lines
  // back, so that the source still holds every entity.
  TStringList saved;
  saved.Assign(*editor.Lines());
  try {
    // The same split as in copying: members and module copies delete their list, other kinds
    // delete the container even when a list was given.
    if (!list.empty() && (copyKind == eckMembers || copyKind == eckModule)) {
      DeleteEntities(editor, list, false);
    } else if (container != nullptr) {
      DeleteItemLines(editor, *container, nullptr);
    }
  } catch (...) {
    editor.Buffer().Assign(saved);
    // The saved text replaces every line still present; with no lines left there is nothing to
    // replace, so it is inserted at the top.
    if (editor.LineCount() > 0) {
      editor.ReplaceLines(nullptr, 0, false, editor.LineCount());
    } else {
      editor.InsertBuffer(nullptr, 0, false);
    }
    // Rethrows the original exception, so the caller still learns that the deletion failed.
    throw;
  }
}

}  // namespace qor
