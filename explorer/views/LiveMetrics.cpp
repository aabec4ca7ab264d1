/*
 * Reports event handlers of designed classes that no event uses, going from the module's classes
 * to their methods and asking the designer about each one. The result goes into the caller's
 * message list, and the shared options can switch the check off.
 */
#include "explorer/views/LiveMetrics.h"

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/views/EditorInterfaces.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

TQorLiveMetricsOptions& LiveMetricsOptions() {
  static TQorLiveMetricsOptions options;
  return options;
}

void CheckUnwiredEventHandlers(TModuleItem& module, TDesignerInterface* designer, TMessagesItem& messages) {
  // The metric has the value 9, so a DisabledMetrics mask with 512 set ends the check here.
  if (designer == nullptr || !LiveMetricsOptions().MetricEnabled(mtUnwiredEventhandlers)) return;
  TCodeItem::TCodeItemList classes;
  module.GetItems(classes, TCodeItems{ckClass}, true);
  for (TCodeItem* cls : classes) {
    if (!designer->IsDesignedClass(String(cls->Name()))) continue;
    TCodeItem::TCodeItemList methods;
    cls->GetItems(methods, TCodeItems{ckMethod}, false);
    for (TCodeItem* method : methods) {
      if (!designer->IsEventHandler(method) || designer->IsAssignedEventHandler(method)) continue;
      TMessageDetails* message =
          messages.AddMessage(Format(kUnwiredEventHandler, {method->Name()}), method->LineNr() + 1,
                              method->Indention() + 1, TMessageSeverity::Hint);
      // The category can only be set when AddMessage returned a message.
      if (message != nullptr) message->Category = kUnusedEventHandlersCategory;
    }
  }
}

}  // namespace qor
