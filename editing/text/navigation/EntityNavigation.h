// Stepping between the entities of a module: the caret goes to the entity
// after (before) the one it is in, centred in the editor view.
#pragma once

namespace qor {

class TModuleEditor;

// The next sibling of the entity at the caret, else its parent's next
// sibling; nothing at the module's level.
void GotoNextEntity(TModuleEditor& editor);
// The previous sibling of the entity at the caret, else its parent (when
// that is no module).
void GotoPreviousEntity(TModuleEditor& editor);

}  // namespace qor
