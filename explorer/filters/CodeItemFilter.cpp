/*
 * Keeps the state of a row or column of filter buttons and works out their layout, without
 * touching any control. down_ remembers every button, hidden ones included, while Items() shows
 * only the visible part; changes are judged by comparing Items() before and after. Events pass
 * through an update counter, so several changes can end in one notification.
 */
#include "explorer/filters/CodeItemFilter.h"

#include <algorithm>

#include "platform/rtl/system/SysUtils.h"

namespace qor {

TCodeItemFilter::TCodeItemFilter() = default;

void TCodeItemFilter::SetButtonHeight(int value) { buttonHeight_ = std::max(value, kMinFilterButtonSize); }
void TCodeItemFilter::SetButtonWidth(int value) { buttonWidth_ = std::max(value, kMinFilterButtonSize); }

String TCodeItemFilter::ButtonHint(TCodeItemKind kind) {
  return Format(kKindButtonHint, {CodeItemKindPluralName(kind, TSourceLanguageKind::lanPascal)});
}

void TCodeItemFilter::SetItems(TCodeItems value) {
  BeginUpdate();
  const TCodeItems down = value & kFilterableKinds;
  if (down != down_) {
    // Items() is compared rather than down_, so a change that affects only hidden buttons is
    // stored without an event.
    const TCodeItems before = Items();
    down_ = down;
    if (Items() != before) changed_ = true;
  }
  EndUpdate();
}

int TCodeItemFilter::Separator() const {
  const bool classes = !(visibleItems_ & kClassLikeKinds).Empty();
  const bool others = !(visibleItems_ - kClassLikeKinds).Empty();
  return classes && others ? kFilterSeparator : 0;
}

int TCodeItemFilter::ButtonAlong() const {
  return style_ == TCodeItemFilterStyle::cifsHorizontal ? buttonWidth_ : buttonHeight_;
}
int TCodeItemFilter::ButtonAcross() const {
  return style_ == TCodeItemFilterStyle::cifsHorizontal ? buttonHeight_ : buttonWidth_;
}

// Ten visible kinds plus "show all" at 20 pixels, with the separator, give 4 + 11 * 20 + 1 = 225.
int TCodeItemFilter::Along() const {
  const int n = visibleItems_.Count() + (showAllVisible_ ? 1 : 0);
  return Separator() + n * ButtonAlong() + 1;
}

int TCodeItemFilter::Width() const { return style_ == TCodeItemFilterStyle::cifsHorizontal ? Along() : ButtonAcross(); }
int TCodeItemFilter::Height() const {
  return style_ == TCodeItemFilterStyle::cifsHorizontal ? ButtonAcross() : Along();
}

std::vector<TFilterButtonPlace> TCodeItemFilter::Places() const {
  std::vector<TFilterButtonPlace> places;
  int offset = 0;
  const TFilterButtonOrder& order = FilterButtonOrder();
  for (size_t pos = 0; pos < order.size(); ++pos) {
    if (visibleItems_.Contains(order[pos])) {
      places.push_back({order[pos], offset});
      offset += ButtonAlong();
    }
    // Tested for hidden kinds too, so the gap appears even when the button at this position is not
    // shown. With ckClass and ckField visible at width 20, the offsets are 0 and 24, and "show
    // all" follows at 44.
    if (static_cast<int>(pos) == kFilterSeparatorAfter) offset += Separator();
  }
  if (showAllVisible_) places.push_back({ckNone, offset});
  return places;
}

void TCodeItemFilter::ClickButton(TCodeItemKind kind) {
  if (!kFilterableKinds.Contains(kind) || !ButtonEnabled(kind)) return;
  const TCodeItems before = Items();
  down_.Set(kind, !down_.Contains(kind));
  if (Items() != before) Changed();
}

void TCodeItemFilter::ClickShowAll(bool invert) {
  const TCodeItems before = Items();
  // Both the inversion and the all-down test cover hidden and disabled buttons as well.
  if (invert)
    down_ = kFilterableKinds - down_;
  else if ((down_ & kFilterableKinds) == kFilterableKinds)
    down_ = {};
  else
    down_ = kFilterableKinds;
  if (Items() != before) Changed();
}

void TCodeItemFilter::Changed() {
  if (updateCount_ > 0) {
    changed_ = true;
    return;
  }
  if (OnFilterChange) OnFilterChange(nullptr);
}

void TCodeItemFilter::EndUpdate() {
  // A surplus EndUpdate is ignored, so the counter cannot become negative.
  if (updateCount_ == 0) return;
  if (--updateCount_ > 0 || !changed_) return;
  // Cleared before the event, so a handler that runs its own update pair does not fire the same
  // change again.
  changed_ = false;
  if (OnFilterChange) OnFilterChange(nullptr);
}

}  // namespace qor
