/*
 * Moves the caret from the entity it is in to a neighbour in the code model's tree: each command
 * works out a target item, possibly null, and one shared helper checks it and moves the view.
 */
#include "editing/text/navigation/EntityNavigation.h"

#include <algorithm>

#include "codemodel/model/items/CodeItem.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/ModuleEditor.h"

namespace qor {

namespace {

void GotoEntity(TModuleEditor& editor, TCodeItem* item) {
  // A null target, a missing view or a negative line leaves the caret where it is, so the commands
  // can pass on their result untested.
  if (item == nullptr || editor.EditorInterface() == nullptr || item->LineNr() < 0) return;
  editor.EditorInterface()->GotoPosCentered(item->GetStartLine(), item->LineNr(),
                                            std::max(item->ItemStartPos() - 1, 0));
}
}  // namespace

void GotoNextEntity(TModuleEditor& editor) {
  TCodeItem* item = EntityAtCursor(editor, false);
  if (item == nullptr || item->Kind() <= ckModule || item->Parent() == nullptr) return;
  TCodeItem* next = item->GetNextSibling();
  if (next == nullptr) next = item->Parent()->GetNextSibling();
  GotoEntity(editor, next);
}

void GotoPreviousEntity(TModuleEditor& editor) {
  TCodeItem* item = EntityAtCursor(editor, false);
  if (item == nullptr || item->Kind() <= ckModule || item->Parent() == nullptr) return;
  TCodeItem* previous = item->GetPreviousSibling();
  if (previous == nullptr && item->Parent()->Kind() != ckModule) previous = item->Parent();
  GotoEntity(editor, previous);
}
}  // namespace qor
