// Surround Entity with Attributes: a text (attributes, or any comment
// lines) above entities, below their prolog and indented as they are.
#pragma once

#include "editing/core/ModuleEditorIntf.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TModuleEditor;

inline constexpr const Char* kNoEntityHere = u"No entity available at this position";

// The attribute chooser's text above the entity at the caret
// (kNoEntityHere without one); nothing when the chooser is cancelled.
void SurroundEntityWithAttributes(TModuleEditor& editor);
// text above each listed entity (below its prolog), indented as it is;
// the lines become the edit result's selected lines.
void InsertAboveEntities(TModuleEditor& editor, const TEntityList& list, const String& text);

}  // namespace qor
