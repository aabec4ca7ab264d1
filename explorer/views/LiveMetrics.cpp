#include "explorer/views/LiveMetrics.h"

#include <algorithm>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/stores/ObjectAccess.h"
#include "foundation/text/TextStreams.h"
#include "platform/os/Registry.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

// ---- the metrics options -----------------------------------------------------------------

const TClassInfo& TQorMetricsOptions::StaticClassInfo() {
  using T = TQorMetricsOptions;
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TQorMetricsOptions", u"QorMetrics")
          .Set(u"DisabledMetrics", TypeInfoTQorMetrics, &T::DisabledMetrics, &T::SetDisabledMetrics)
          .Default()
          .Integer(u"LongLine", &T::LongLine, &T::SetLongLine)
          .Default()
          .Integer(u"LongMethod", &T::LongMethod, &T::SetLongMethod)
          .Default()
          .Integer(u"LongParams", &T::LongParams, &T::SetLongParams)
          .Default()
          .Integer(u"NestedProcs", &T::NestedProcs, &T::SetNestedProcs)
          .Default()
          .Build();
  return info;
}

void TQorMetricsOptions::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TQorMetricsOptions*>(&source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  SetDisabledMetrics(other->disabledMetrics_);
  SetLongLine(other->longLine_);
  SetLongMethod(other->longMethod_);
  SetLongParams(other->longParams_);
  SetNestedProcs(other->nestedProcs_);
}

void TQorMetricsOptions::SetDisabledMetrics(std::uint32_t value) {
  disabledMetrics_ = value & kAllMetrics;
  Changed();
}

void TQorMetricsOptions::SetMetricEnabled(TQorMetric metric, bool enabled) {
  const std::uint32_t bit = 1u << metric;
  SetDisabledMetrics(enabled ? disabledMetrics_ & ~bit : disabledMetrics_ | bit);
}

void TQorMetricsOptions::SetThreshold(int& field, int value) {
  field = std::max(value, 1);
  Changed();
}

void TQorMetricsOptions::SetLongLine(int value) { SetThreshold(longLine_, value); }
void TQorMetricsOptions::SetLongMethod(int value) { SetThreshold(longMethod_, value); }
void TQorMetricsOptions::SetLongParams(int value) { SetThreshold(longParams_, value); }
void TQorMetricsOptions::SetNestedProcs(int value) { SetThreshold(nestedProcs_, value); }

const TClassInfo& TQorLiveMetricsOptions::StaticClassInfo() {
  using T = TQorLiveMetricsOptions;
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TQorLiveMetricsOptions", u"QorMetrics", &TQorMetricsOptions::StaticClassInfo())
          .Boolean(u"ForceVisible", &T::ForceVisible, &T::SetForceVisible)
          .Default()
          .Build();
  return info;
}

void TQorLiveMetricsOptions::Assign(const TPersistent& source) {
  TQorMetricsOptions::Assign(source);
  if (const auto* other = dynamic_cast<const TQorLiveMetricsOptions*>(&source)) SetForceVisible(other->forceVisible_);
}

void TQorLiveMetricsOptions::SetForceVisible(bool value) {
  forceVisible_ = value;
  Changed();
}

void TQorLiveMetricsOptions::BeginUpdate() {
  EnterSharedLock();
  updates_.fetch_add(1);
}

int TQorLiveMetricsOptions::EndUpdate() {
  const int left = updates_.fetch_sub(1) - 1;
  LeaveSharedLock();
  return left;
}

void TQorLiveMetricsOptions::LoadFromRegistry(TRegistry& registry, const TUnreadableValueEvent& onUnreadable) {
  BeginUpdate();
  try {
    LoadPublishedPropsFromRegistry(this, registry, onUnreadable);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TQorLiveMetricsOptions::SaveToRegistry(TRegistry& registry) {
  BeginUpdate();
  try {
    SavePublishedPropsToRegistry(this, registry);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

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
