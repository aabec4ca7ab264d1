// Lists and trees that scroll by themselves while something is dragged over
// their top or bottom edge.
//
// While a drag is over the control (DragEnter, DragMove, DragLeave, in
// client coordinates), a point in the top zone scrolls up and one in the
// bottom zone down, one row per tick of an interval timer of the pool. With
// h the row height, the tree's zones are b = min((client height - h) div 2,
// h) (at least 0) high at the top and the bottom; the list's bottom zone is
// b = min((client height - 2h) div 2, h) high, its top zone h + b (it covers
// the header row). The first pause is AutoScrollInterval (250 ms); each tick
// makes the next one max(3 x current, MinAutoScrollInterval) div 4 while
// MinAutoScrollInterval (100 ms) is below the current one: 250, 187, 140,
// 105, 78, then 78 on. A new direction starts the timer afresh, leaving the
// zone or the drag stops it. At the first row (the last) nothing scrolls but
// the timer runs on. The list scrolls only in report view; nothing scrolls
// while AutoScrollEnabled is off or without rows. Both intervals are never
// below 50; after loading, MinAutoScrollInterval is lowered to
// AutoScrollInterval when it is larger. AutoScrollDelay (750) is kept for
// forms and not used.
//
// Main thread only.
#pragma once

#include <memory>

#include "foundation/controls/ComCtrlsEx.h"
#include "foundation/core/Timers.h"
#include "foundation/forms/ControlsEx.h"

namespace qor {

// What both controls share: the zones, the direction and the timer.
class TAutoScroller {
 public:
  enum class TDirection { None, Up, Down };

  explicit TAutoScroller(TComponent* owner);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }
  int Delay() const { return delay_; }
  void SetDelay(int value) { delay_ = value; }
  int Interval() const { return interval_; }
  void SetInterval(int value) { interval_ = value < 50 ? 50 : value; }
  int MinInterval() const { return minInterval_; }
  void SetMinInterval(int value) { minInterval_ = value < 50 ? 50 : value; }
  void Loaded() {
    if (minInterval_ > interval_) minInterval_ = interval_;
  }

  TDirection Direction() const { return direction_; }
  // The pause before the next tick (0 while stopped).
  int CurrentInterval() const { return timer_->Enabled() ? static_cast<int>(timer_->Interval()) : 0; }
  const TRect& TopZone() const { return topZone_; }
  const TRect& BottomZone() const { return bottomZone_; }

  void Enter(const TRect& topZone, const TRect& bottomZone);
  void Move(int x, int y);
  void Leave();
  // The interval's next step; answers the direction to scroll.
  TDirection Tick();

  TIntervalTimer& Timer() { return *timer_; }

 private:
  void Stop();
  bool enabled_ = true;
  int delay_ = 750;
  int interval_ = 250;
  int minInterval_ = 100;
  TDirection direction_ = TDirection::None;
  TRect topZone_;
  TRect bottomZone_;
  TIntervalTimer* timer_;  // owned by the control
};

class TAutoScrollTreeView : public TTreeViewEx {
  QOR_PERSISTENT_CLASS(TAutoScrollTreeView)

 public:
  explicit TAutoScrollTreeView(TComponent* owner);

  TAutoScroller& AutoScroll() { return scroller_; }
  void DragEnter(int x, int y);
  void DragMove(int x, int y);
  void DragLeave();
  // One timer tick (the timer calls it).
  void AutoScrollTick();
  void Loaded() override;

 private:
  bool Active() const;
  TAutoScroller scroller_;
};

class TAutoScrollListView : public TListViewEx {
  QOR_PERSISTENT_CLASS(TAutoScrollListView)

 public:
  explicit TAutoScrollListView(TComponent* owner);

  TAutoScroller& AutoScroll() { return scroller_; }
  void DragEnter(int x, int y);
  void DragMove(int x, int y);
  void DragLeave();
  void AutoScrollTick();
  void Loaded() override;

 private:
  bool Active() const;
  TAutoScroller scroller_;
};

}  // namespace qor
