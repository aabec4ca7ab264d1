// The kind filter: one button per filterable code item kind (see
// CodeItemKinds.h) plus "show all", and the state and geometry behind
// them.
//
// Sets. VisibleItems and EnabledItems are kept inside the filterable kinds;
// Items (the kinds whose buttons are down) is always inside VisibleItems,
// whatever buttons are down. Every button starts down.
//
// Geometry. n visible buttons (n + 1 with "show all") of ButtonWidth ×
// ButtonHeight (each at least 20) in a row (cifsHorizontal) or a column
// (cifsVertical), with a 4-pixel separator before the member buttons when
// class kinds and other kinds are both visible: the filter is separator +
// buttons × size + 1 long and one button across; requested sizes are
// ignored. Buttons follow FilterButtonOrder; "show all" is last.
//
// Events. OnFilterChange fires when a click (or SetItems) changed the down
// buttons, once at the end of the outermost BeginUpdate / EndUpdate.
//
// "Show all" toggles the group: with Shift or Ctrl every button is
// inverted; otherwise all go down, or all up when all are down already.
//
// Main thread only.
#pragma once

#include <array>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "explorer/filters/CodeItemKinds.h"
#include "platform/rtl/classes/Classes.h"

namespace qor {

enum class TCodeItemFilterStyle { cifsHorizontal, cifsVertical };

inline constexpr int kMinFilterButtonSize = 20;
inline constexpr int kFilterSeparator = 4;
inline constexpr int kShowAllImage = 47;
inline constexpr const Char* kKindButtonHint = u"@%s|Show %0:s";
inline constexpr const Char* kShowAllHint = u"@Show all entities|Show all entities or Ctrl+Click to invert filter";

// A button's place: the kind (ckNone for "show all") and its offset along
// the filter.
struct TFilterButtonPlace {
  TCodeItemKind kind;
  int offset;
};

class TCodeItemFilter {
 public:
  TCodeItemFilter();
  TCodeItemFilter(const TCodeItemFilter&) = delete;
  TCodeItemFilter& operator=(const TCodeItemFilter&) = delete;

  int ButtonHeight() const { return buttonHeight_; }
  void SetButtonHeight(int value);
  int ButtonWidth() const { return buttonWidth_; }
  void SetButtonWidth(int value);
  TCodeItems EnabledItems() const { return enabledItems_; }
  void SetEnabledItems(TCodeItems value) { enabledItems_ = value & kFilterableKinds; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }
  bool Flat() const { return flat_; }
  void SetFlat(bool value) { flat_ = value; }
  // The down buttons' kinds inside VisibleItems.
  TCodeItems Items() const { return down_ & visibleItems_; }
  // Each button down exactly when its kind is in value; one change event.
  void SetItems(TCodeItems value);
  bool ShowAllVisible() const { return showAllVisible_; }
  void SetShowAllVisible(bool value) { showAllVisible_ = value; }
  TCodeItemFilterStyle Style() const { return style_; }
  void SetStyle(TCodeItemFilterStyle value) { style_ = value; }
  TCodeItems VisibleItems() const { return visibleItems_; }
  void SetVisibleItems(TCodeItems value) { visibleItems_ = value & kFilterableKinds; }

  // A kind's button: down, enabled (the filter enabled and the kind in
  // EnabledItems), its hint ("@Classes|Show Classes").
  bool ButtonDown(TCodeItemKind kind) const { return down_.Contains(kind); }
  bool ButtonEnabled(TCodeItemKind kind) const { return enabled_ && enabledItems_.Contains(kind); }
  static String ButtonHint(TCodeItemKind kind);

  // Size along and across the filter, as width and height for its style.
  int Width() const;
  int Height() const;
  int Separator() const;
  // The visible buttons in order, "show all" (when visible) last.
  std::vector<TFilterButtonPlace> Places() const;

  // A user's click on a kind's button (it toggles).
  void ClickButton(TCodeItemKind kind);
  // A click on "show all"; inverted with Shift or Ctrl held.
  void ClickShowAll(bool invert);

  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();

  TNotifyEvent OnFilterChange;

 private:
  int Along() const;
  int ButtonAlong() const;
  int ButtonAcross() const;
  void Changed();

  int buttonHeight_ = kMinFilterButtonSize;
  int buttonWidth_ = kMinFilterButtonSize;
  TCodeItems enabledItems_ = kDefaultFilterKinds;
  bool enabled_ = true;
  bool flat_ = true;
  TCodeItems down_ = kFilterableKinds;
  bool showAllVisible_ = true;
  TCodeItemFilterStyle style_ = TCodeItemFilterStyle::cifsHorizontal;
  TCodeItems visibleItems_ = kDefaultFilterKinds;
  int updateCount_ = 0;
  bool changed_ = false;
};

}  // namespace qor
