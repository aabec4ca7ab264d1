// The kind filter as a control: a borderless panel with one filter button
// per filterable code item kind and a "show all" button, whose state and
// geometry are a TCodeItemFilter's (CodeItemFilter.h).
//
// Buttons. Every filterable kind has a TFilterButton of filter group 1,
// created down, showing the kind's image from Images with the hint
// "@<plural>|Show <plural>" and the kind as tag (FilterInfo); the kinds
// outside VisibleItems have hidden buttons. "Show all" is a flat speed
// button (image 47) that toggles the group (ToggleFilterGroup): with Shift
// or Ctrl held every button is inverted, otherwise all go down, or all up
// when all visible ones are down already.
//
// Events. A click on a button (or on "show all") takes the down buttons as
// Items and fires OnFilterChange when they changed; inside BeginUpdate /
// EndUpdate the event waits for the end of the outermost update. SetItems
// puts each button down by its kind inside one update. A button is enabled
// when the panel is and its kind is in EnabledItems.
//
// Size. The panel takes the filter's width and height whenever it is
// resized; a requested size is ignored.
//
// Main thread only.
#pragma once

#include <array>

#include "codemodel/base/CodeModelTypes.h"
#include "explorer/filters/CodeItemFilter.h"
#include "explorer/filters/CodeItemKinds.h"
#include "foundation/forms/ImgButtons.h"
#include "platform/ui/base/ImgList.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor {

inline constexpr int kKindFilterGroup = 1;

class TCodeItemFilterPanel : public TCustomPanel {
  QOR_PERSISTENT_CLASS(TCodeItemFilterPanel)

 public:
  explicit TCodeItemFilterPanel(TComponent* owner);

  int ButtonHeight() const { return filter_.ButtonHeight(); }
  void SetButtonHeight(int value);
  int ButtonWidth() const { return filter_.ButtonWidth(); }
  void SetButtonWidth(int value);
  TCodeItems EnabledItems() const { return filter_.EnabledItems(); }
  void SetEnabledItems(TCodeItems value);
  void SetEnabled(bool value) override;
  bool Flat() const { return filter_.Flat(); }
  void SetFlat(bool value);
  TCodeItems Items() const { return filter_.Items(); }
  void SetItems(TCodeItems value);
  bool ShowAllVisible() const { return filter_.ShowAllVisible(); }
  void SetShowAllVisible(bool value);
  TCodeItemFilterStyle Style() const { return filter_.Style(); }
  void SetStyle(TCodeItemFilterStyle value);
  TCodeItems VisibleItems() const { return filter_.VisibleItems(); }
  void SetVisibleItems(TCodeItems value);
  // The kind images the buttons show.
  TCustomImageList* Images() const { return showAll_->Images(); }
  void SetImages(TCustomImageList* images);

  // The kind's button (nullptr for a kind that is not filterable) and the
  // "show all" button.
  TFilterButton* Button(TCodeItemKind kind) const;
  TImageSpeedButton* ShowAllButton() const { return showAll_; }

  void BeginUpdate() { filter_.BeginUpdate(); }
  void EndUpdate() { filter_.EndUpdate(); }

  TNotifyEvent OnFilterChange;

 protected:
  void Resize() override;

 private:
  void Arrange();
  void UpdateEnabled();
  void ButtonsChanged();

  TCodeItemFilter filter_;
  std::array<TFilterButton*, kCodeItemKindCount> buttons_{};
  TImageSpeedButton* showAll_ = nullptr;
};

}  // namespace qor
