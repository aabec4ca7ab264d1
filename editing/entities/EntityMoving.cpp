/*
 * Moves entities by copying their whole lines into the editor's buffer, inserting them beside a
 * target and deleting the originals. MoveEntities does this work for a list; MoveEntityTo wraps a
 * single item, and the up and down commands pass a sibling as the target and then restore the
 * caret. The buffer, the line markers and the edit result belong to the editor and are shared by
 * these steps. Checks run before the buffer is cleared, so a refused move leaves both text and
 * buffer alone.
 */
#include "editing/entities/EntityMoving.h"

#include <algorithm>
#include <vector>

#include "codemodel/model/items/CodeItem.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/ModuleEditor.h"
#include "editing/entities/EntityDeletion.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/ScopeExit.h"

namespace qor {

namespace {

void MoveEntityToSibling(TModuleEditor& editor, TCodeItem* item, bool next) {
  if (item == nullptr) throw EQoToolsException(kNothingToMove);
  TEditorInterface* view = editor.EditorInterface();
  const TPoint caret = view != nullptr ? view->GetCursorPoint() : TPoint{};
  int line = -1;
  {
    TEditTransaction transaction(editor);
    const int oldLine = item->LineNr();
    // At either end of the sibling list the target is null, which MoveEntities rejects with
    // kNoEntityInDirection.
    MoveEntityTo(editor, item, next ? item->GetNextSibling() : item->GetPreviousSibling());
    const int selected = editor.EditResult().FirstSelectedLine();
    if (selected >= 0) {
      // Keeps the caret's distance from the entity's line: caret on 12, entity on 10 and moved to
      // 30 gives 32.
      line = selected + (caret.Y - oldLine);
      editor.EditResult().SetCaretPosition(line, line, caret.X);
      editor.EditResult().SetCenterCaret(true);
    }
  }
  // The caret goes with the entity in the view as well, once the text is
  // written: the line the caret was on, in the entity's new place.
  if (view != nullptr && line >= 0) view->GotoPosCentered(line, line, caret.X);
}

}  // namespace

void CheckMove(const TModuleEditor& editor, const TCodeItem* item, const TCodeItem* target) {
  if (item == nullptr) throw EQoToolsException(kNothingToMove);
  if (target == nullptr) throw EQoToolsException(kNoEntityInDirection);
  if (editor.UnmovableKinds().Contains(item->Kind())) throw EQoToolsException(kCannotMoveKind);
  if (item->GetBadFormat() || target->GetBadFormat() || item->LineNr() < 0 || target->LineNr() < 0)
    throw EQoToolsException(kCannotMoveBadFormatted);
}

void MoveEntities(TModuleEditor& editor, TEntityList list, TCodeItem* target) {
  if (target == nullptr) throw EQoToolsException(kNoEntityInDirection);
  std::erase(list, target);
  std::erase(list, nullptr);
  if (list.empty()) throw EQoToolsException(kNothingInListToMove);
  // The outer level: the text stays loaded (and pinned in the host) from
  // the checks to the last write.
  TEditTransaction outer(editor);
  // An entry inside another listed entry would otherwise have its lines copied twice.
  RemoveNestedEntries(list);
  bool up = false;
  bool down = false;
  for (const TCodeItem* entry : list) {
    if (target->GetStartLine() < entry->GetStartLine()) up = true;
    if (entry->GetLastLine() < target->GetLastLine()) down = true;
  }
  // Both flags are set when entries lie on both sides or inside the target; neither is set when a
  // single entry encloses it.
  if (up == down) throw EQoToolsException(kSurroundingTarget);
  for (TCodeItem* entry : list) CheckMove(editor, entry, target);

  TEditTransaction transaction(editor);
  editor.Buffer().Clear();
  std::vector<int> offsets;
  int lastEnd = -1;
  for (const TCodeItem* entry : list) {
    const int start = entry->GetStartLine();
    int end = std::max(entry->GetLastLine(), start);
    if (editor.IsBlankLine(end + 1)) ++end;
    // Where the entry's own line falls within the buffer: with 5 lines buffered, a start at 20 and
    // LineNr 22, the offset is 7.
    offsets.push_back(editor.Buffer().Count() + entry->LineNr() - start);
    for (int i = start; i <= end; ++i) editor.Buffer().Add(editor.GetLine(i));
    lastEnd = end;
  }
  // Text taken from the very end has no blank line to bring along, so one is added to separate it
  // from what follows.
  if (lastEnd == editor.LineCount() - 1 && !editor.IsBlankLine(lastEnd)) editor.Buffer().Add(String());

  int insertAt = 0;
  int extra = 0;
  if (up) {
    insertAt = target->GetStartLine();
    // The entries lie below the target, so deleting them first leaves insertAt valid.
    DeleteEntities(editor, list, false);
    editor.InsertBuffer(nullptr, insertAt, true);
  } else {
    insertAt = target->GetLastLine() + 1;
    if (insertAt < editor.LineCount() - 1) {
      // The target's own blank line stays with it; a declaration list
      // without blank lines gets none.
      if (editor.IsBlankLine(insertAt)) ++insertAt;
    } else if (!editor.IsBlankLine(insertAt)) {
      // Behind the last line of a text that does not end in a blank line.
      editor.Buffer().Insert(0, String());
      extra = 1;
    }
    editor.InsertBuffer(nullptr, insertAt, true);
    // Here the originals lie above the insertion, so deleting them shifts it up; the marker
    // follows that shift and supplies the final line.
    int* marker = editor.LineMarkers().Add(insertAt);
    ScopeExit removeMarker([&] { editor.LineMarkers().Remove(marker); });
    DeleteEntities(editor, list, false);
    insertAt = *marker;
  }
  // The extra line put in front of the buffer came after the offsets were taken, so it is added
  // here.
  for (int offset : offsets) editor.EditResult().AddSelectedLine(offset + insertAt + extra);
}

void MoveEntityTo(TModuleEditor& editor, TCodeItem* item, TCodeItem* target) {
  MoveEntities(editor, TEntityList{item}, target);
}

void MoveEntityDown(TModuleEditor& editor, TCodeItem* item) { MoveEntityToSibling(editor, item, true); }

void MoveEntityUp(TModuleEditor& editor, TCodeItem* item) { MoveEntityToSibling(editor, item, false); }

void MoveEntityDownAtCursor(TModuleEditor& editor) { MoveEntityDown(editor, EntityAtCursor(editor, false)); }

void MoveEntityUpAtCursor(TModuleEditor& editor) { MoveEntityUp(editor, EntityAtCursor(editor, false)); }

}  // namespace qor
