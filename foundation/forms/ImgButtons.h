// Small image buttons: a flat speed button that shows one image of an image
// list, and the toggle buttons of filter groups built on it.
//
// TImageSpeedButton. A button with a GroupIndex stays down when clicked
// (Down); the other buttons of the same parent and GroupIndex go up when one
// goes down, and take its AllowAllUp. Without AllowAllUp a down button
// cannot be set up again (clicking it leaves it down); without a GroupIndex
// Down is always false. The user's click (MouseClick) of an enabled button
// toggles Down (when grouped) and then runs Click. The caption is not
// drawn. Paint, with IsThemed (the default), has the toolbar theme paint a
// toolbar button over the client area (TThemedButtonInfo; the default
// painter fills the button face and frames a pushed, checked or hovered
// button in the button shadow), then draws the image centred. Classic
// (IsThemed off): the client area is filled with the button's colour; a
// flat button gets an edge (raised, or sunken while down or exclusive)
// while down or exclusive, while the mouse is inside an enabled button, or
// at design time, and shrinks by one pixel; a button that is not flat gets
// a push-button frame (sunken while down or exclusive); an exclusive
// button, unless flat with the mouse inside, is filled with the dither of
// the button face and highlight (recorded as a button-highlight fill); the
// image is drawn centred, one pixel right and down while Down. Either way
// the image is enabled or disabled as the button.
//
// TFilterButton. A multi-select filter: a plain click toggles only the
// clicked button (AllowAllUp is on); with Ctrl held, a click that puts the
// button down makes it the only one down in its group; with Ctrl and Shift
// held, the click puts the whole group down. Every click fires
// OnFilterChange once; Down (Checked) set from code fires nothing. An up
// button draws its image greyed. Its action shows through TFilterActionLink.
//
// Filter groups: the filter buttons of one parent with the same GroupIndex
// (a button without parent is a group alone). SetGroupChecked and
// InvertGroup change every button of the group, hidden ones too, then fire
// the given button's OnFilterChange once; FilterGroupAllChecked looks at
// the visible ones only.
//
// Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/classes/Classes.h"
#include "platform/ui/base/ImgList.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/controls/EventFilter.h"

namespace qor {

// The state a toolbar theme paints a toolbar button in.
struct TThemedButtonInfo {
  static constexpr unsigned kNormalToolbar = 0x1001;
  static constexpr unsigned kEmbedded = 0x200;
  static constexpr unsigned kItemOptions = 1;
  static constexpr unsigned kApplicationActive = 0x20;
  // kNormalToolbar, plus kEmbedded for AllowEmbedded outside any toolbar.
  unsigned viewType = kNormalToolbar;
  // kItemOptions, plus kApplicationActive while the application is.
  unsigned itemOptions = kItemOptions;
  bool enabled = true;
  // Down (or pressed) with the mouse inside.
  bool pushed = false;
  // Exclusive.
  bool checked = false;
  // The mouse is inside.
  bool hover = false;
  bool operator==(const TThemedButtonInfo&) const = default;
};
using TButtonThemePainter = std::function<void(TCanvas& canvas, const TRect& rect, const TThemedButtonInfo& info)>;
// Installs a painter (empty: the default) and answers the previous one.
TButtonThemePainter SetButtonThemePainter(TButtonThemePainter painter);

class TImageSpeedButton : public TGraphicControl {
  QOR_PERSISTENT_CLASS(TImageSpeedButton)

 public:
  // 22 x 23 pixels, flat.
  explicit TImageSpeedButton(TComponent* owner);
  ~TImageSpeedButton() override;

  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool value);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int value);
  bool Down() const { return down_; }
  void SetDown(bool value);
  bool Flat() const { return flat_; }
  void SetFlat(bool value) { flat_ = value; }
  bool IsThemed() const { return isThemed_; }
  void SetIsThemed(bool value) { isThemed_ = value; }
  bool AllowEmbedded() const { return allowEmbedded_; }
  void SetAllowEmbedded(bool value) { allowEmbedded_ = value; }
  // What the theme is asked to paint now.
  TThemedButtonInfo ThemedInfo() const;
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* images);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int value) { imageIndex_ = value; }

  // The user's click: an enabled button toggles Down when grouped, then
  // runs Click.
  void MouseClick() override;

  // The flat speed button's state: up, disabled, down while pressed, and
  // exclusive (down and kept down). The mouse, in client coordinates:
  //   - a left press on an enabled button shows it down (unless it is
  //     Down) and starts dragging;
  //   - moving while dragging shows it exclusive when Down, else down
  //     inside the button and up outside it;
  //   - the release ends dragging; inside (x from 0 to width - 1, y from 0
  //     to height) a grouped button toggles Down and every button runs
  //     Click; outside a Down button shows exclusive again and nothing is
  //     clicked;
  //   - entering a flat enabled button while no button is held sets
  //     MouseInControl, leaving clears it.
  // Painting first brings the state up to date with Enabled and Down.
  enum class TButtonState { Up, Disabled, Down, Exclusive };
  TButtonState State() const { return state_; }
  bool MouseInControl() const { return mouseInControl_; }
  bool Dragging() const { return dragging_; }
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void MouseMove(TShiftState shift, int x, int y);
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void MouseEnter(TShiftState shift);
  void MouseLeave();
  // How often the button asked to repaint.
  int RepaintCount() const { return repaints_; }
  void Paint() override;
  // Takes the action's image index while the button has none of its own.
  void ActionChanged() override;

 protected:
  // After Down changed; the base runs UpdateExclusive for a down button.
  virtual void DownChanged();
  // Draws image index of Images at the rectangle's top left.
  virtual void PaintImage(const TRect& rect, int index);
  // Puts the other buttons of the group up (see the header).
  virtual void UpdateExclusive();
  // True while a user's click changes Down.
  bool Clicking() const { return clicking_; }
  void Notification(TComponent* component, TOperation operation) override;
  void ActionCheckedChanged(bool checked) override { SetDown(checked); }

 private:
  bool allowAllUp_ = false;
  int groupIndex_ = 0;
  bool down_ = false;
  bool flat_ = true;
  bool isThemed_ = true;
  bool allowEmbedded_ = false;
  TCustomImageList* images_ = nullptr;
  int imageIndex_ = -1;
  bool clicking_ = false;
  void UpdateState();
  void SetState(TButtonState state);
  void PaintThemed();
  void PaintClassic();
  // The image's rectangle centred in rect, moved by shift.
  TRect ImageRect(const TRect& rect, int shift) const;
  TButtonState state_ = TButtonState::Up;
  bool dragging_ = false;
  bool mouseInControl_ = false;
  int repaints_ = 0;
};

class TFilterButton;
class TCustomAction;

// What a filter button shows of its custom action. The hint, the enabled
// and the visible state follow the action as for every control; the
// caption and the shortcut never do. The checked state (as Down), the image
// index, the group index and the execute handler are linked: each follows
// the action while the button's value is still the one it last took from
// it, so a value given to the button since stays. The execute handler is
// linked while the button has no OnFilterChange of its own: the group
// routines then run the action's OnExecute with the button as sender (a
// click executes the action anyway, once).
//
// When the button is linked to an action it takes every value; while the
// action is loading (checkDefaults) only those still at the button's
// defaults (up, no image, no group, no hint, enabled, visible).
class TFilterActionLink {
 public:
  explicit TFilterActionLink(TFilterButton& client) : client_(client) {}

  // The action the button is linked to (nullptr once it has left it).
  TCustomAction* Action() const;
  // The button's action became action (nullptr: none).
  void ActionChange(TCustomAction* action, bool checkDefaults);
  // The linked action's values changed.
  void Changed();

  bool IsCheckedLinked() const;
  bool IsImageIndexLinked() const;
  bool IsGroupIndexLinked() const;
  bool IsOnExecuteLinked() const;

 private:
  void Take();

  TFilterButton& client_;
  TCustomAction* action_ = nullptr;
  // The values the button last took from the action.
  bool checked_ = false;
  int imageIndex_ = -1;
  int groupIndex_ = 0;
};

class TFilterButton : public TImageSpeedButton {
  QOR_PERSISTENT_CLASS(TFilterButton)

 public:
  // AllowAllUp on.
  explicit TFilterButton(TComponent* owner);

  bool Checked() const { return Down(); }
  void SetChecked(bool value) { SetDown(value); }
  // Free for the owner.
  int FilterInfo() const { return filterInfo_; }
  void SetFilterInfo(int value) { filterInfo_ = value; }

  // Fires OnFilterChange when it is set, else the linked action's
  // OnExecute (not during a click: the click executes the action).
  void FilterChanged();
  // Follows the action through the link (TFilterActionLink).
  void ActionChanged() override;
  const TFilterActionLink& ActionLink() const { return link_; }

  TNotifyEvent OnFilterChange;

 protected:
  void DownChanged() override;
  // A plain click changes only the clicked button.
  void UpdateExclusive() override {}
  void PaintImage(const TRect& rect, int index) override;

 private:
  int filterInfo_ = 0;
  TFilterActionLink link_{*this};
  // While a Ctrl+Shift click puts the group down.
  bool checkingGroup_ = false;
};

// A 16 x 16 control that shows image ImageIndex of Images at its top left,
// enabled or disabled as the control; it takes its action's image index
// while it has none of its own, and forgets a freed image list.
class TImageListImage : public TGraphicControl {
  QOR_PERSISTENT_CLASS(TImageListImage)

 public:
  explicit TImageListImage(TComponent* owner);
  ~TImageListImage() override;
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* images);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int value) { imageIndex_ = value; }
  void Paint() override;
  void ActionChanged() override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TCustomImageList* images_ = nullptr;
  int imageIndex_ = -1;
};

// Whether Ctrl held during a click makes the clicked filter button the only
// one down (true, the default) or a click without Ctrl does.
bool CtrlMakesExclusive();
void SetCtrlMakesExclusive(bool value);

// The filter buttons of button's group (button itself among them).
std::vector<TFilterButton*> FilterGroup(TFilterButton& button);
// Every button of the group down (up), then button's OnFilterChange once.
void SetGroupChecked(TFilterButton& button, bool checked);
// Every button of the group inverted, then button's OnFilterChange once.
void InvertGroup(TFilterButton& button);
// Every visible button of the group is down (true without a parent).
bool FilterGroupAllChecked(TFilterButton& button);
// With Shift or Ctrl held, InvertGroup; else the whole group down, or up
// when it is all down already.
void ToggleFilterGroup(TFilterButton& button);

// Draws image index of images greyed at x, y.
void DrawGrayedImage(TCanvas& canvas, const TCustomImageList& images, int x, int y, int index);

}  // namespace qor
