// The identifier search of a module editor, through the identifier searcher
// the add-in installs (ModuleEditorHooks' SearchIdentifier; without it
// nothing happens).
#pragma once

namespace qor {

class TModuleEditor;

// Direction 1 the next occurrence of the identifier at the caret, any other
// the previous one.
void FindIdentifier(TModuleEditor& editor, int direction);
// The searcher's own dialog.
void CustomIdentifierSearch(TModuleEditor& editor);

}  // namespace qor
