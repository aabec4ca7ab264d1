// The live metrics options and the unwired event handler check.
//
// TQorMetricsOptions: the metrics switched off (DisabledMetrics, a set of
// TQorMetric, empty by default) and the thresholds LongLine (128),
// LongMethod (50), LongParams (6) and NestedProcs (3), each at least 1 (a
// smaller value is stored as 1). Every change calls Changed.
//
// TQorLiveMetricsOptions (one per process, LiveMetricsOptions()) adds
// whether the explorer shows its "Live Metrics" node even without hints
// (ForceVisible, off by default). The background parser's metrics handlers
// read it while the main thread may change it: both sides hold the shared
// lock (TextStreams.h) around every read and write, the main thread through
// BeginUpdate / EndUpdate (which count the updates under way), the handlers
// by copying the options under SharedLockGuard. The settings keep it as its
// published properties in "\Metrics" below the add-in's key.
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

#include <atomic>
#include <cstdint>

#include "foundation/stores/ObjectAccess.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/Persistent.h"
#include "platform/rtl/classes/TypInfo.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TDesignerInterface;
class TMessagesItem;
class TModuleItem;
class TRegistry;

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

inline constexpr int kMetricCount = 12;
inline constexpr std::uint32_t kAllMetrics = (1u << kMetricCount) - 1;
inline constexpr StringView kQorMetricNames[] = {
    u"mtLongMethods",    u"mtLongParams",           u"mtNestedProcs",    u"mtLongLines",
    u"mtMagicNumbers",   u"mtHardCodedStrings",     u"mtTODOItems",      u"mtWrappedDeclaration",
    u"mtClassInterface", u"mtUnwiredEventhandlers", u"mtWithStatements", u"mtAnonymousMethods"};
inline constexpr TTypeInfo TypeInfoTQorMetric = EnumTypeInfo(u"TQorMetric", kQorMetricNames);
inline constexpr TTypeInfo TypeInfoTQorMetrics = SetTypeInfo(u"TQorMetrics", TypeInfoTQorMetric);
// The category each metric's hints are filed under, by TQorMetric.
inline constexpr const Char* kMetricCategories[] = {u"Long methods",
                                                    u"Long param lists",
                                                    u"Many nested procedures",
                                                    u"Long lines",
                                                    u"Magic numbers",
                                                    u"Hard coded strings",
                                                    u"TODO",
                                                    u"Wrapped declarations",
                                                    u"Void class sections",
                                                    u"Unused event handlers",
                                                    u"with statements",
                                                    u"Anonymous methods"};
// The key of the options below the add-in's settings key.
inline constexpr const Char* kMetricsKey = u"\\Metrics";

inline constexpr const Char* kUnwiredEventHandler = u"%s is unwired";
inline constexpr const Char* kUnusedEventHandlersCategory = u"Unused event handlers";

class TQorMetricsOptions : public TPersistent, public IPublished {
  QOR_PERSISTENT_CLASS(TQorMetricsOptions)

 public:
  TQorMetricsOptions() = default;
  TQorMetricsOptions(const TQorMetricsOptions&) = delete;
  TQorMetricsOptions& operator=(const TQorMetricsOptions&) = delete;

  const TClassInfo& PublishedClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
  // From other metrics options: the published properties.
  void Assign(const TPersistent& source) override;

  // Bit n stands for TQorMetric n.
  std::uint32_t DisabledMetrics() const { return disabledMetrics_; }
  void SetDisabledMetrics(std::uint32_t value);
  bool MetricEnabled(TQorMetric metric) const { return ((disabledMetrics_ >> metric) & 1u) == 0; }
  void SetMetricEnabled(TQorMetric metric, bool enabled);
  int LongLine() const { return longLine_; }
  void SetLongLine(int value);
  int LongMethod() const { return longMethod_; }
  void SetLongMethod(int value);
  int LongParams() const { return longParams_; }
  void SetLongParams(int value);
  int NestedProcs() const { return nestedProcs_; }
  void SetNestedProcs(int value);

 protected:
  virtual void Changed() {}

 private:
  void SetThreshold(int& field, int value);
  std::uint32_t disabledMetrics_ = 0;
  int longLine_ = 128;
  int longMethod_ = 50;
  int longParams_ = 6;
  int nestedProcs_ = 3;
};

class TQorLiveMetricsOptions : public TQorMetricsOptions {
  QOR_PERSISTENT_CLASS(TQorLiveMetricsOptions)

 public:
  const TClassInfo& PublishedClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
  void Assign(const TPersistent& source) override;

  bool ForceVisible() const { return forceVisible_; }
  void SetForceVisible(bool value);

  // Enters the shared lock (held until EndUpdate) and counts the update.
  void BeginUpdate();
  // Leaves the lock; answers the updates still under way.
  int EndUpdate();
  // The published properties from and to the registry's open key, inside
  // BeginUpdate / EndUpdate.
  // onUnreadable: as LoadPublishedPropsFromRegistry's.
  void LoadFromRegistry(TRegistry& registry, const TUnreadableValueEvent& onUnreadable = {});
  void SaveToRegistry(TRegistry& registry);

 private:
  bool forceVisible_ = false;
  std::atomic<int> updates_{0};
};

TQorLiveMetricsOptions& LiveMetricsOptions();

void CheckUnwiredEventHandlers(TModuleItem& module, TDesignerInterface* designer, TMessagesItem& messages);

}  // namespace qor
