/*
 * Flips the favorite flag of the entity at the caret or of a list, telling listeners once per call
 * and not once per entity.
 */
#include "editing/entities/Favorites.h"

#include <unordered_set>

#include "codemodel/model/items/CodeItem.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/ModuleEditor.h"
#include "editing/entities/EntityCommands.h"
#include "foundation/core/QoExceptions.h"

namespace qor {

void ToggleFavorite(TModuleEditor& editor) {
  if (editor.Synchronizer() != nullptr && !editor.Synchronizer()->Flush()) return;
  if (editor.OnBeforeFavoriteToggle) editor.OnBeforeFavoriteToggle(&editor);
  TCodeItem* item = EntityAtCursor(editor, true);
  if (item == nullptr) throw EQoToolsException(kNothingToEdit);
  ToggleFavorites(editor, TEntityList{item});
}

void ToggleFavorites(TModuleEditor& editor, const TEntityList& list) {
  std::unordered_set<TCodeItem*> toggled;
  for (TCodeItem* entry : list) {
    TCodeItem* entity = entry != nullptr ? FindEntityItem(entry) : nullptr;
    // Two entries can resolve to the same entity; without the set the second would flip the flag
    // back.
    if (entity == nullptr || !toggled.insert(entity).second) continue;
    entity->SetFavorite(!entity->GetFavorite());
  }
  if (!toggled.empty() && editor.OnFavoritesChanged) editor.OnFavoritesChanged(&editor);
}

}  // namespace qor
