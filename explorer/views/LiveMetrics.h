// The live metrics options and the unwired event handler check.
//
// TQorLiveMetricsOptions (one per process, LiveMetricsOptions()): the
// metrics switched off (DisabledMetrics, a set of TQorMetric) and whether
// the explorer shows its "Live Metrics" node even without hints
// (ForceVisible, off by default).
//
// CheckUnwiredEventHandlers adds "<method> is unwired" (a hint in the
// category "Unused event handlers", at the method's line and column,
// 1-based as the explorer's other messages) for every method of a class the
// designer designs that the designer counts as an event handler while no
// event is linked to it; nothing without a designer or with the metric
// mtUnwiredEventhandlers switched off.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "platform/rtl/text/String.h"

namespace qor {

class TDesignerInterface;
class TMessagesItem;
class TModuleItem;

enum TQorMetric : std::uint8_t {
  mtLongMethods,
  mtLongParams,
  mtNestedProcs,
  mtLongLines,
  mtMagicNumbers,
  mtHardCodedStrings,
  mtTODOItems,
  mtWrappedDeclaration,
  mtClassInterface,
  mtUnwiredEventhandlers,
  mtWithStatements,
  mtAnonymousMethods
};

inline constexpr const Char* kUnwiredEventHandler = u"%s is unwired";
inline constexpr const Char* kUnusedEventHandlersCategory = u"Unused event handlers";

class TQorLiveMetricsOptions {
 public:
  // Bit n stands for TQorMetric n.
  std::uint32_t DisabledMetrics() const { return disabledMetrics_; }
  void SetDisabledMetrics(std::uint32_t value) { disabledMetrics_ = value; }
  bool MetricEnabled(TQorMetric metric) const { return ((disabledMetrics_ >> metric) & 1u) == 0; }
  bool ForceVisible() const { return forceVisible_; }
  void SetForceVisible(bool value) { forceVisible_ = value; }

 private:
  std::uint32_t disabledMetrics_ = 0;
  bool forceVisible_ = false;
};

TQorLiveMetricsOptions& LiveMetricsOptions();

void CheckUnwiredEventHandlers(TModuleItem& module, TDesignerInterface* designer, TMessagesItem& messages);

}  // namespace qor
