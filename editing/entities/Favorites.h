// Favorites: entities the user marks, shown first by the explorers.
#pragma once

#include "editing/core/ModuleEditorIntf.h"

namespace qor {

class TModuleEditor;

// The entity at the caret (kNothingToEdit without one); the editor's
// OnBeforeFavoriteToggle first. Nothing when the synchronizer cannot flush.
void ToggleFavorite(TModuleEditor& editor);
// Each listed entity (its entity item, once) flips its favorite flag; the
// editor's OnFavoritesChanged when any did.
void ToggleFavorites(TModuleEditor& editor, const TEntityList& list);

}  // namespace qor
