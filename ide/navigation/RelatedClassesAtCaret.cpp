/*
 * Collects the class at the caret, its module, the file name and a screen point from the link and
 * passes them to ShowRelatedClasses, whose form it returns.
 */
#include "ide/navigation/RelatedClassesAtCaret.h"

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/ModuleEditor.h"
#include "editing/views/EditorInterfaces.h"
#include "explorer/navigation/RelatedClassesForm.h"
#include "foundation/core/QoExceptions.h"
#include "ide/trackers/ModuleLink.h"

namespace qor {

TQorRelatedClassesForm* ShowRelatedClassesAtCaret(TComponent* owner, TQorModuleLink& link,
                                                  TRelatedLocateEvent onLocate) {
  TModuleEditor* editor = link.GetModuleEditor();
  TModuleItem* module = link.GetModuleItem();
  // Both are dereferenced below, so either one missing ends the command here.
  if (!editor || !module) throw EQoToolsException(u"No module to show related classes of");
  const TClassItem* classItem = ClassAtCursor(*editor, kClassLikeKinds);
  TPoint point{0, 0};
  // The point is optional: without a view it stays 0, 0, and a failed lookup does not keep the
  // popup from being shown.
  if (TEditorInterface* view = link.EditorInterface()) (void)view->GetCaretScreenPoint(point);
  return ShowRelatedClasses(owner, *classItem, *module, link.GetFileName(), point, std::move(onLocate));
}

}  // namespace qor
