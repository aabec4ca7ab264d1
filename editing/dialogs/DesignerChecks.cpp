#include "editing/dialogs/DesignerChecks.h"

#include "codemodel/model/items/CodeItem.h"
#include "editing/core/ModuleEditor.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/forms/MessageDialogs.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The designer can edit the designed class.
constexpr int kDesignerEditsClass = 32;

}  // namespace

bool CanEditEntity(const TModuleEditor& editor, const TCodeItem* item) {
  TDesignerInterface* designer = editor.Designer();
  return item != nullptr && item->Kind() == ckClass && designer != nullptr &&
         (designer->Capabilities() & kDesignerEditsClass) != 0 && designer->IsDesignedClass(String(item->Name()));
}

// From the last entry to the first: the designed class and component fields
// always leave the list (they are blocked); an event handler leaves it for
// operation doGeneral, an assigned one for doParameters, and for doDelete
// when the user declines the warning (asked once per call). A list emptied
// this way raises kOperationBlocked, or ends silently when the user
// declined deleting and nothing was blocked; a list that lost entries but
// kept some tells the user what was removed (not for doDelete, where the
// user has just answered).
void CheckSelectionForDesigner(TModuleEditor& editor, TEntityList& list, TDesignerOperation operation) {
  if (editor.Designer() == nullptr) return;
  editor.Designer()->AttachDesigner();
  ScopeExit release([&editor] { editor.Designer()->ReleaseDesigner(); });
  bool blocked = false;
  bool removed = false;
  int deleteAnswer = -1;  // -1 not asked, 0 declined, 1 confirmed
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
    TCodeItem* entry = list[static_cast<size_t>(i)];
    bool drop = false;
    if (entry == nullptr) {
      drop = true;
    } else if (entry->Kind() == ckClass) {
      drop = editor.Designer()->IsDesignedClass(String(entry->Name()));
      blocked = blocked || drop;
    } else if (entry->Kind() == ckField) {
      drop = editor.Designer()->IsComponentField(entry);
      blocked = blocked || drop;
    } else if (entry->Kind() == ckMethod || entry->Kind() == ckMethodImpl) {
      if (operation == doGeneral) {
        drop = editor.Designer()->IsEventHandler(entry);
      } else if (operation == doParameters) {
        drop = editor.Designer()->IsAssignedEventHandler(entry);
      } else if (operation == doDelete && editor.Designer()->IsAssignedEventHandler(entry)) {
        if (deleteAnswer < 0)
          deleteAnswer = AskUser(kWiredEventHandlersWarning, TMsgDlgType::mtWarning, mbOKCancel) == mrOk ? 1 : 0;
        drop = deleteAnswer == 0;
      }
    }
    if (drop) {
      list.erase(list.begin() + i);
      removed = true;
    }
  }
  if (!removed) return;
  const String what = operation == doComponents ? kBlockedComponents : kBlockedComponentsAndHandlers;
  if (list.empty()) {
    if (blocked || operation != doDelete) throw EQoToolsException(Format(kOperationBlocked, {what}));
    Abort();
  }
  if (operation != doDelete)
    AskUser(Format(kRemovedFromSelection, {what}), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

}  // namespace qor
