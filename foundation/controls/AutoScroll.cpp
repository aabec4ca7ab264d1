#include "foundation/controls/AutoScroll.h"

#include <algorithm>

namespace qor {
namespace {

bool Contains(const TRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

}  // namespace

// ---- TAutoScroller -----------------------------------------------------------------

TAutoScroller::TAutoScroller(TComponent* owner) : timer_(new TIntervalTimer(owner)) {}

void TAutoScroller::Stop() {
  timer_->SetEnabled(false);
  direction_ = TDirection::None;
}

void TAutoScroller::Enter(const TRect& topZone, const TRect& bottomZone) {
  Stop();
  topZone_ = topZone;
  bottomZone_ = bottomZone;
}

void TAutoScroller::Move(int x, int y) {
  TDirection direction = TDirection::None;
  if (Contains(topZone_, x, y)) {
    direction = TDirection::Up;
  } else if (Contains(bottomZone_, x, y)) {
    direction = TDirection::Down;
  }
  if (direction == direction_) return;
  timer_->SetEnabled(false);
  direction_ = direction;
  if (direction == TDirection::None) return;
  timer_->SetInterval(static_cast<std::uint32_t>(interval_));
  timer_->SetEnabled(true);
}

void TAutoScroller::Leave() { Stop(); }

TAutoScroller::TDirection TAutoScroller::Tick() {
  const int current = static_cast<int>(timer_->Interval());
  int next = current;
  if (interval_ < current) {
    next = interval_;
  } else if (minInterval_ < current) {
    next = std::max(3 * current, minInterval_) / 4;
  }
  if (next != current) timer_->SetInterval(static_cast<std::uint32_t>(next));
  return direction_;
}

// ---- tree --------------------------------------------------------------------------

TAutoScrollTreeView::TAutoScrollTreeView(TComponent* owner) : TTreeViewEx(owner), scroller_(this) {
  scroller_.Timer().OnTimer = [this](TObject*) { AutoScrollTick(); };
}

void TAutoScrollTreeView::Loaded() {
  TTreeViewEx::Loaded();
  scroller_.Loaded();
}

bool TAutoScrollTreeView::Active() const {
  return scroller_.Enabled() && !HasState(csDesigning) && Items().Count() > 0;
}

void TAutoScrollTreeView::DragEnter(int x, int y) {
  if (!scroller_.Enabled() || HasState(csDesigning)) return;
  scroller_.Leave();
  if (Items().Count() == 0) return;
  const int h = ItemHeight();
  const int height = ClientHeight();
  const int b = std::max(0, std::min((height - h) / 2, h));
  scroller_.Enter(TRect{0, 0, ClientWidth(), b}, TRect{0, height - b, ClientWidth(), height});
  DragMove(x, y);
}

void TAutoScrollTreeView::DragMove(int x, int y) {
  if (Active()) scroller_.Move(x, y);
}

void TAutoScrollTreeView::DragLeave() { scroller_.Leave(); }

void TAutoScrollTreeView::AutoScrollTick() {
  TTreeNode* top = TopItem() ? TopItem() : Items().GetFirstNode();
  if (!top) return;
  const TAutoScroller::TDirection direction = scroller_.Tick();
  if (direction == TAutoScroller::TDirection::Up) {
    if (TTreeNode* prev = top->GetPrevVisible()) SetTopItem(prev);
  } else if (direction == TAutoScroller::TDirection::Down) {
    int index = 0;
    for (TTreeNode* n = Items().GetFirstNode(); n && n != top; n = n->GetNextVisible()) ++index;
    const int rows = ClientHeight() / ItemHeight();
    if (index + rows < Items().Count())
      if (TTreeNode* next = top->GetNextVisible()) SetTopItem(next);
  }
}

// ---- list --------------------------------------------------------------------------

TAutoScrollListView::TAutoScrollListView(TComponent* owner) : TListViewEx(owner), scroller_(this) {
  scroller_.Timer().OnTimer = [this](TObject*) { AutoScrollTick(); };
}

void TAutoScrollListView::Loaded() {
  TListViewEx::Loaded();
  scroller_.Loaded();
}

bool TAutoScrollListView::Active() const {
  return scroller_.Enabled() && !HasState(csDesigning) && ViewStyle() == TViewStyle::vsReport && ItemCount() > 0;
}

void TAutoScrollListView::DragEnter(int x, int y) {
  if (!scroller_.Enabled() || HasState(csDesigning) || ViewStyle() != TViewStyle::vsReport) return;
  scroller_.Leave();
  if (ItemCount() == 0) return;
  const int h = ItemHeight();
  const int height = ClientHeight();
  const int b = std::max(0, std::min((height - 2 * h) / 2, h));
  scroller_.Enter(TRect{0, 0, ClientWidth(), h + b}, TRect{0, height - b, ClientWidth(), height});
  DragMove(x, y);
}

void TAutoScrollListView::DragMove(int x, int y) {
  if (Active()) scroller_.Move(x, y);
}

void TAutoScrollListView::DragLeave() { scroller_.Leave(); }

void TAutoScrollListView::AutoScrollTick() {
  if (ItemCount() == 0) return;
  const TAutoScroller::TDirection direction = scroller_.Tick();
  if (direction == TAutoScroller::TDirection::Up) {
    if (TopIndex() > 0) SetTopIndex(TopIndex() - 1);
  } else if (direction == TAutoScroller::TDirection::Down) {
    if (TopIndex() + VisibleRowCount() < ItemCount()) SetTopIndex(TopIndex() + 1);
  }
}

}  // namespace qor
