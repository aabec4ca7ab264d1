/*
 * Inserts text lines above entities, either those a caller lists or the one at the caret with a
 * text picked through a chooser hook. The caret command finds the entity, hands the chooser the
 * enclosing class name and a screen point, and passes the chosen text on as a list of one. Both
 * functions open a transaction, so the caret command nests one in the other.
 */
#include "editing/text/templates/EntityAttributes.h"

#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/core/TextRangeEdits.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/Sort.h"

namespace qor {

namespace {

// The kinds that enclose members.
bool IsClassifier(const TCodeItem* item) { return item != nullptr && kClassLikeKinds.Contains(item->Kind()); }

}  // namespace

void SurroundEntityWithAttributes(TModuleEditor& editor) {
  TEditTransaction transaction(editor);
  TCodeItem* item = EntityAtCursor(editor, true);
  if (item == nullptr) throw EQoToolsException(kNoEntityHere);
  // A classifier is its own owner; for other items the nearest enclosing one is taken, and the
  // class name stays empty when there is none.
  TCodeItem* owner = IsClassifier(item) ? item : item->Parent();
  while (owner != nullptr && !IsClassifier(owner)) owner = owner->Parent();
  TStringList macros;
  macros.Add(u"classname=" + (owner != nullptr ? String(owner->Name()) : String()));
  TPoint point;
  if (editor.EditorInterface() == nullptr || !editor.EditorInterface()->GetCaretScreenPoint(point)) {
    // Without a caret point the mouse hook may supply one; otherwise the chooser gets the zero
    // point.
    point = TPoint{};
    if (ModuleEditorHooks().MousePosition) ModuleEditorHooks().MousePosition(point);
  }
  String text;
  const auto& chooser = ModuleEditorHooks().ChooseAttributes;
  TModuleItem* module = editor.GetModuleItem();
  if (!chooser ||
      !chooser(module != nullptr ? module->GetLanguageKind() : TSourceLanguageKind::lanUndefined, point, macros, text))
    return;
  InsertAboveEntities(editor, TEntityList{item}, text);
}

void InsertAboveEntities(TModuleEditor& editor, const TEntityList& list, const String& text) {
  TEditTransaction transaction(editor);
  std::vector<TCodeItem*> entries(list.begin(), list.end());
  std::erase(entries, nullptr);
  SafeSort(entries, [](const TCodeItem* a, const TCodeItem* b) {
    if (a->LineNr() != b->LineNr()) return a->LineNr() < b->LineNr() ? -1 : 1;
    return a->ItemStartPos() < b->ItemStartPos() ? -1 : (a->ItemStartPos() > b->ItemStartPos() ? 1 : 0);
  });
  TStringList textLines;
  textLines.SetText(text);
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    TCodeItem* entry = *it;
    if (entry->LineNr() < 0) continue;
    const int line = entry->LineNr();
    const String indent(static_cast<size_t>(GetItemIndent(editor, *entry)), u' ');
    editor.Buffer().Clear();
    for (int i = 0; i < textLines.Count(); ++i) editor.Buffer().Add(indent + textLines.Get(i));
    editor.InsertBuffer(nullptr, line, true);
    editor.EditResult().AddSelectedLine(line);
  }
}

}  // namespace qor
