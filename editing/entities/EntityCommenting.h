// Commenting out an entity: its lines behind "//", below the options'
// CommentEntityText (macros expanded, Location the entity's name).
#pragma once

namespace qor {

class TCodeItem;
class TModuleEditor;

// Nothing for nullptr or an unplaced item.
void CommentOutEntity(TModuleEditor& editor, TCodeItem* item);

}  // namespace qor
