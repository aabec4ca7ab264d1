/*
 * A change of Down runs through SetDown, which calls the virtual DownChanged: a speed button that
 * went down then puts up the rest of its group, while a filter button reads Ctrl and Shift and
 * reports the change. MouseUp and MouseClick raise clicking_ around SetDown and call Click after
 * lowering it, so DownChanged can tell a user's click from a change made in code. The mouse
 * handlers leave their result in state_ and mouseInControl_, which painting reads. A filter button
 * takes its action's values through its link, which remembers the last ones seen.
 */
#include "foundation/forms/ImgButtons.h"

#include "platform/rtl/system/ScopeExit.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/widgets/ToolBars.h"

namespace qor {

namespace {

bool& CtrlMakesExclusiveFlag() {
  static bool flag = true;
  return flag;
}

// Built on first use, so a painter can be installed even from another file's static
// initialisation.
TButtonThemePainter& ButtonThemePainter() {
  static TButtonThemePainter painter;
  return painter;
}

// Ignores enabled, viewType and itemOptions: a disabled button differs only by the image
// PaintThemed draws on top.
void DefaultButtonThemePainter(TCanvas& canvas, const TRect& rect, const TThemedButtonInfo& info) {
  canvas.Brush.Color = clBtnFace;
  canvas.FillRect(rect);
  if (info.pushed || info.checked || info.hover) {
    canvas.Pen.Color = clBtnShadow;
    canvas.FrameRect(rect);
  }
}

}  // namespace

TButtonThemePainter SetButtonThemePainter(TButtonThemePainter painter) {
  std::swap(painter, ButtonThemePainter());
  return painter;
}

bool CtrlMakesExclusive() { return CtrlMakesExclusiveFlag(); }
void SetCtrlMakesExclusive(bool value) { CtrlMakesExclusiveFlag() = value; }

// ---- TImageSpeedButton --------------------------------------------------------------------

TImageSpeedButton::TImageSpeedButton(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 22, 23); }

TImageSpeedButton::~TImageSpeedButton() {
  if (images_) images_->RemoveFreeNotification(this);
  images_ = nullptr;
}

void TImageSpeedButton::SetAllowAllUp(bool value) {
  if (value == allowAllUp_) return;
  allowAllUp_ = value;
  // Hands the new value to the rest of the group. In a TFilterButton UpdateExclusive is empty, so
  // there the value stays with the one button.
  UpdateExclusive();
}

void TImageSpeedButton::SetGroupIndex(int value) {
  if (value == groupIndex_) return;
  groupIndex_ = value;
  UpdateExclusive();
}

void TImageSpeedButton::SetDown(bool value) {
  if (groupIndex_ == 0) value = false;
  if (value == down_) return;
  // Without AllowAllUp a down button cannot be raised here; UpdateExclusive raises it by writing
  // down_ itself when another button of the group goes down.
  if (down_ && !allowAllUp_) return;
  down_ = value;
  SetState(down_ ? TButtonState::Exclusive : TButtonState::Up);
  if (!HasState(csLoading)) DownChanged();
}

void TImageSpeedButton::SetState(TButtonState state) {
  if (state == state_) return;
  state_ = state;
  ++repaints_;
}

// Runs at the start of Paint and writes state_ directly, since SetState would ask for another
// repaint. Disabling also ends a drag, so the release that follows clicks nothing. Leaving
// Disabled rebuilds the state from Down: Exclusive for a grouped down button, else Up.
void TImageSpeedButton::UpdateState() {
  if (!IsEnabled()) {
    state_ = TButtonState::Disabled;
    dragging_ = false;
  } else if (state_ == TButtonState::Disabled) {
    state_ = down_ && groupIndex_ != 0 ? TButtonState::Exclusive : TButtonState::Up;
  }
}

void TImageSpeedButton::MouseDown(TMouseButton button, TShiftState, int, int) {
  if (button != TMouseButton::mbLeft || !IsEnabled()) return;
  // A Down button keeps its look while pressed but still starts a drag, without which MouseUp
  // would ignore the release.
  if (!down_) SetState(TButtonState::Down);
  dragging_ = true;
}

void TImageSpeedButton::MouseMove(TShiftState, int x, int y) {
  if (!dragging_) return;
  const bool inside = x >= 0 && x < Width() && y >= 0 && y < Height();
  SetState(down_ ? TButtonState::Exclusive : inside ? TButtonState::Down : TButtonState::Up);
}

// dragging_ is cleared first, so a mouse event raised by a handler finds no drag in progress.
// Click comes last, when Down is settled and clicking_ is false again.
void TImageSpeedButton::MouseUp(TMouseButton, TShiftState, int x, int y) {
  if (!dragging_) return;
  dragging_ = false;
  const bool inside = x >= 0 && x <= Width() - 1 && y >= 0 && y <= Height();
  if (groupIndex_ == 0) {
    SetState(TButtonState::Up);
    if (inside) mouseInControl_ = false;
  } else if (inside) {
    clicking_ = true;
    ScopeExit reset([this] { clicking_ = false; });
    SetDown(!down_);
    if (down_) ++repaints_;
  } else if (down_) {
    SetState(TButtonState::Exclusive);
  }
  if (inside) Click();
}

void TImageSpeedButton::MouseEnter(TShiftState shift) {
  if (!flat_ || mouseInControl_ || !IsEnabled() || (shift & (ssLeft | ssRight | ssMiddle))) return;
  mouseInControl_ = true;
  ++repaints_;
}

void TImageSpeedButton::MouseLeave() {
  if (!flat_ || !mouseInControl_ || !IsEnabled() || dragging_) return;
  mouseInControl_ = false;
  ++repaints_;
}

void TImageSpeedButton::DownChanged() {
  if (down_) UpdateExclusive();
}

// Only direct children of the same parent are visited, so equal group numbers in different parents
// do not meet. AllowAllUp is copied even while this button is up; the others are raised only when
// it is down.
void TImageSpeedButton::UpdateExclusive() {
  if (groupIndex_ == 0 || !Parent()) return;
  for (int i = 0; i < Parent()->ControlCount(); ++i) {
    auto* other = dynamic_cast<TImageSpeedButton*>(Parent()->Controls(i));
    if (!other || other == this || other->groupIndex_ != groupIndex_) continue;
    other->allowAllUp_ = allowAllUp_;
    if (down_ && other->down_) {
      other->down_ = false;
      if (auto* action = dynamic_cast<TCustomAction*>(other->Action())) action->SetChecked(false);
    }
  }
}

void TImageSpeedButton::SetImages(TCustomImageList* images) {
  if (images == images_) return;
  if (images_) images_->RemoveFreeNotification(this);
  images_ = images;
  if (images_) images_->FreeNotification(this);
}

void TImageSpeedButton::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == TOperation::opRemove && component == images_) images_ = nullptr;
}

// One call is a whole click, independent of dragging_. The flag is lowered before Click, so a
// change of Down made by a click handler counts as made from code.
void TImageSpeedButton::MouseClick() {
  if (!IsEnabled()) return;
  if (groupIndex_ != 0) {
    clicking_ = true;
    ScopeExit reset([this] { clicking_ = false; });
    SetDown(!down_);
  }
  Click();
}

TThemedButtonInfo TImageSpeedButton::ThemedInfo() const {
  TThemedButtonInfo info;
  bool inToolbar = false;
  // The whole parent chain is searched, so a button in a panel on a toolbar counts as inside it.
  // Outside one, AllowEmbedded gives viewType 0x1001 | 0x200 = 0x1201.
  for (const TWinControl* p = Parent(); p && !inToolbar; p = p->Parent())
    inToolbar = dynamic_cast<const TToolbar*>(p) != nullptr;
  if (allowEmbedded_ && !inToolbar) info.viewType |= TThemedButtonInfo::kEmbedded;
  const TApplication* app = Application();
  if (app && app->Active()) info.itemOptions |= TThemedButtonInfo::kApplicationActive;
  info.enabled = IsEnabled();
  info.pushed = (down_ || state_ == TButtonState::Down) && mouseInControl_;
  info.checked = state_ == TButtonState::Exclusive;
  info.hover = mouseInControl_;
  return info;
}

// Needs images_ to be set; both callers test it first. A 16 x 16 image in a 22 x 23 client area
// gets x = 6 / 2 = 3 and y = 7 / 2 = 3, the odd pixel going below.
TRect TImageSpeedButton::ImageRect(const TRect& rect, int shift) const {
  const int x = rect.Left + (rect.Width() - images_->Width()) / 2 + shift;
  const int y = rect.Top + (rect.Height() - images_->Height()) / 2 + shift;
  return TRect{x, y, x + images_->Width(), y + images_->Height()};
}

void TImageSpeedButton::Paint() {
  UpdateState();
  if (isThemed_) {
    PaintThemed();
  } else {
    PaintClassic();
  }
}

void TImageSpeedButton::PaintThemed() {
  const TRect client = ClientRect();
  const TThemedButtonInfo info = ThemedInfo();
  if (const TButtonThemePainter& painter = ButtonThemePainter()) {
    painter(Canvas(), client, info);
  } else {
    DefaultButtonThemePainter(Canvas(), client, info);
  }
  // The index is tested at each paint because neither SetImageIndex nor SetImages checks it.
  if (images_ && imageIndex_ >= 0 && imageIndex_ < images_->Count()) PaintImage(ImageRect(client, 0), imageIndex_);
}

void TImageSpeedButton::PaintClassic() {
  TCanvas& canvas = Canvas();
  TRect rect = ClientRect();
  const bool pressed = state_ == TButtonState::Down || state_ == TButtonState::Exclusive;
  canvas.Brush.Color = Color();
  canvas.FillRect(rect);
  if (flat_) {
    if (pressed || (mouseInControl_ && IsEnabled()) || HasState(csDesigning)) {
      canvas.DrawEdge(rect, pressed ? clBtnShadow : clBtnHighlight, pressed ? clBtnHighlight : clBtnShadow);
    }
    // Taken off whether or not an edge was drawn, so the image does not jump when hovering brings
    // the edge.
    rect = TRect{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
  } else {
    // The push-button frame, its client inside it.
    canvas.Pen.Color = clWindowFrame;
    canvas.FrameRect(rect);
    rect = TRect{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
    canvas.DrawEdge(rect, pressed ? clBtnShadow : clBtnHighlight, pressed ? clBtnHighlight : clBtnShadow);
    rect = TRect{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
  }
  if (state_ == TButtonState::Exclusive && !(flat_ && mouseInControl_)) {
    canvas.Brush.Color = clBtnHighlight;
    canvas.FillRect(rect);
  }
  if (images_ && imageIndex_ >= 0 && imageIndex_ < images_->Count())
    PaintImage(ImageRect(rect, down_ ? 1 : 0), imageIndex_);
}

void TImageSpeedButton::PaintImage(const TRect& rect, int index) {
  if (images_) images_->Draw(Canvas(), rect.Left, rect.Top, index, IsEnabled());
}

void TImageSpeedButton::ActionChanged() {
  TGraphicControl::ActionChanged();
  auto* action = dynamic_cast<TCustomAction*>(Action());
  // Once a non-negative index is copied, later changes of the action's image are no longer
  // followed here.
  if (action && imageIndex_ < 0) imageIndex_ = action->ImageIndex();
}

// ---- TImageListImage ------------------------------------------------------------------

TImageListImage::TImageListImage(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 16, 16); }

TImageListImage::~TImageListImage() {
  if (images_) images_->RemoveFreeNotification(this);
}

void TImageListImage::SetImages(TCustomImageList* images) {
  if (images == images_) return;
  if (images_) images_->RemoveFreeNotification(this);
  images_ = images;
  if (images_) images_->FreeNotification(this);
}

void TImageListImage::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == TOperation::opRemove && component == images_) images_ = nullptr;
}

void TImageListImage::Paint() {
  if (images_) images_->Draw(Canvas(), 0, 0, imageIndex_, IsEnabled());
}

void TImageListImage::ActionChanged() {
  TGraphicControl::ActionChanged();
  auto* action = dynamic_cast<TCustomAction*>(Action());
  if (action && imageIndex_ < 0) imageIndex_ = action->ImageIndex();
}

// ---- TFilterButton -------------------------------------------------------------------------

TFilterButton::TFilterButton(TComponent* owner) : TImageSpeedButton(owner) { SetAllowAllUp(true); }

void TFilterButton::FilterChanged() {
  if (OnFilterChange) {
    OnFilterChange(this);
  } else if (link_.IsOnExecuteLinked() && !Clicking()) {
    // A click runs the action itself (Click), once.
    link_.Action()->OnExecute(this);
  }
}

// The inherited version is not called; the link applies the values instead. link_.Action() answers
// nullptr once the button has another action, so a replaced or removed action goes to
// ActionChange, and an unchanged one to Changed.
void TFilterButton::ActionChanged() {
  auto* action = dynamic_cast<TCustomAction*>(Action());
  if (action != link_.Action() || !action) {
    link_.ActionChange(action, action && action->HasState(csLoading));
  } else if (action) {
    link_.Changed();
  }
}

// ---- TFilterActionLink ---------------------------------------------------------------------

TCustomAction* TFilterActionLink::Action() const { return action_ && client_.Action() == action_ ? action_ : nullptr; }

void TFilterActionLink::ActionChange(TCustomAction* action, bool checkDefaults) {
  action_ = action;
  if (!action_) return;
  TFilterButton& b = client_;
  if (!checkDefaults || b.Hint().empty()) b.SetHint(action_->Hint());
  if (!checkDefaults || b.Enabled()) b.SetEnabled(action_->Enabled());
  if (!checkDefaults || b.Visible()) b.SetVisible(action_->Visible());
  if (!checkDefaults || b.GroupIndex() == 0) b.SetGroupIndex(action_->GroupIndex());
  if (!checkDefaults || !b.Down()) b.SetDown(action_->Checked());
  if (!checkDefaults || b.ImageIndex() == -1) b.SetImageIndex(action_->ImageIndex());
  // Records the action's values even where the button kept its own. With checkDefaults, a button
  // with image 4 and an action with image 7 keeps 4 while 7 is recorded; as they differ, the image
  // is not linked.
  Take();
}

// The linked tests compare the button with the values of the previous Take, so Take must stay
// last. If 3 was taken, the button still has 3 and the action now has 5, the button gets 5; a
// button set to 4 keeps 4.
void TFilterActionLink::Changed() {
  if (!Action()) return;
  TFilterButton& b = client_;
  b.SetHint(action_->Hint());
  b.SetEnabled(action_->Enabled());
  b.SetVisible(action_->Visible());
  // The group first: Down is kept only inside a group.
  if (IsGroupIndexLinked()) b.SetGroupIndex(action_->GroupIndex());
  if (IsCheckedLinked()) b.SetDown(action_->Checked());
  if (IsImageIndexLinked()) b.SetImageIndex(action_->ImageIndex());
  Take();
}

void TFilterActionLink::Take() {
  checked_ = action_->Checked();
  imageIndex_ = action_->ImageIndex();
  groupIndex_ = action_->GroupIndex();
}

// A click that toggles Down also breaks this link, until Down and the recorded value agree again.
bool TFilterActionLink::IsCheckedLinked() const { return Action() && client_.Down() == checked_; }
bool TFilterActionLink::IsImageIndexLinked() const { return Action() && client_.ImageIndex() == imageIndex_; }
bool TFilterActionLink::IsGroupIndexLinked() const { return Action() && client_.GroupIndex() == groupIndex_; }
bool TFilterActionLink::IsOnExecuteLinked() const {
  return Action() && !client_.OnFilterChange && action_->OnExecute != nullptr;
}

// Replaces the base version, so going down does not by itself raise the others. Changes from code
// stop at the first test, which lets the group routines move many buttons and report once.
void TFilterButton::DownChanged() {
  // Putting the group down puts this button down again when the click
  // had put it up: that change is part of the click.
  if (!Clicking() || checkingGroup_) return;
  const TShiftState shift = KeyboardShiftState();
  const bool ctrl = (shift & ssCtrl) != 0;
  if (ctrl && (shift & ssShift) != 0) {
    checkingGroup_ = true;
    ScopeExit reset([this] { checkingGroup_ = false; });
    SetGroupChecked(*this, true);  // fires the change itself
    return;
  }
  // With the flag on, Ctrl makes the click exclusive; with it off, a click without Ctrl does. The
  // call names the base class because this class's own UpdateExclusive is empty.
  if (Down() && FilterGroup(*this).size() > 1 && ctrl == CtrlMakesExclusive()) TImageSpeedButton::UpdateExclusive();
  FilterChanged();
}

void TFilterButton::PaintImage(const TRect& rect, int index) {
  if (Down() || !Images())
    TImageSpeedButton::PaintImage(rect, index);
  else
    DrawGrayedImage(Canvas(), *Images(), rect.Left, rect.Top, index);
}

// ---- filter groups ---------------------------------------------------------------------------

std::vector<TFilterButton*> FilterGroup(TFilterButton& button) {
  // GroupIndex 0 is compared like any other number, so the ungrouped filter buttons of one parent
  // come back together, although SetDown does not let them go down.
  std::vector<TFilterButton*> group;
  TWinControl* parent = button.Parent();
  if (!parent) {
    group.push_back(&button);
    return group;
  }
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto* other = dynamic_cast<TFilterButton*>(parent->Controls(i));
    if (other && other->GroupIndex() == button.GroupIndex()) group.push_back(other);
  }
  return group;
}

// The one report comes after all members are set, so a handler sees the finished group. It comes
// even when no button changed.
void SetGroupChecked(TFilterButton& button, bool checked) {
  for (TFilterButton* member : FilterGroup(button)) member->SetDown(checked);
  button.FilterChanged();
}

void InvertGroup(TFilterButton& button) {
  for (TFilterButton* member : FilterGroup(button)) member->SetDown(!member->Down());
  button.FilterChanged();
}

// A hidden button that is up does not count, so a group without visible members answers true.
bool FilterGroupAllChecked(TFilterButton& button) {
  if (!button.Parent()) return true;
  for (TFilterButton* member : FilterGroup(button))
    if (member->Visible() && !member->Down()) return false;
  return true;
}

// Without Shift or Ctrl, a single visible button that is up is enough to put the whole group down.
void ToggleFilterGroup(TFilterButton& button) {
  if ((KeyboardShiftState() & (ssShift | ssCtrl)) != 0)
    InvertGroup(button);
  else
    SetGroupChecked(button, !FilterGroupAllChecked(button));
}

void DrawGrayedImage(TCanvas& canvas, const TCustomImageList& images, int x, int y, int index) {
  images.Draw(canvas, x, y, index, false);
}

}  // namespace qor
