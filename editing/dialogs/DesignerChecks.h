// The designer's share of an entity list: entities the form designer owns
// (the designed class, component fields, event handlers) taken out of the
// list an operation is about to work on.
#pragma once

#include <cstdint>

#include "editing/core/ModuleEditorIntf.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TModuleEditor;

inline constexpr const Char* kWiredEventHandlersWarning =
    u"Warning: Selection includes wired event handlers.\r\nDeleting wired event handlers can cause designer "
    u"problems.\r\nDelete selected event handlers anyway?";
inline constexpr const Char* kOperationBlocked = u"Operation is blocked for %s";
inline constexpr const Char* kRemovedFromSelection = u"Removed %s from selection";
inline constexpr const Char* kBlockedComponents = u"Components";
inline constexpr const Char* kBlockedComponentsAndHandlers = u"Components and/or Event Handlers";

// The operations CheckSelectionForDesigner keeps designer-owned entities
// out of.
enum TDesignerOperation : uint8_t {
  doGeneral = 0,     // event handlers leave the list
  doComponents = 1,  // only the designed class and component fields leave it
  doParameters = 2,  // assigned event handlers leave the list
  doDelete = 3,      // assigned event handlers leave it when the user declines
};

// Takes designer-owned entities out of list for operation (see the
// implementation for the rules and the messages). Nothing without a
// designer.
void CheckSelectionForDesigner(TModuleEditor& editor, TEntityList& list, TDesignerOperation operation);

// True only for the designed class when the editor's designer can edit it
// (capability 32).
[[nodiscard]] bool CanEditEntity(const TModuleEditor& editor, const TCodeItem* item);

}  // namespace qor
