/*
 * Measures, places, clicks and paints the items of toolbars, and stacks docked bars in rows. A
 * bar's change goes through Changed to Relayout, which sizes the bar from ItemLength and Thickness
 * and then has its dock place it in ArrangeToolbars. ItemRect walks the shown items with the same
 * measures, and ItemAt, ClickItem and Paint rely on it, so the two walks must stay in step. A
 * press goes from MouseDown through ItemAt to ClickItem, which clicks the item or runs its submenu
 * through the modal driver. Update counts on bar and dock hold the layout back.
 */
#include "platform/ui/widgets/ToolBars.h"

#include <algorithm>

#include "platform/rtl/system/Exceptions.h"
#include "platform/ui/base/Dialogs.h"
#include "platform/ui/base/Graphics.h"
#include "platform/ui/base/ImgList.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

namespace {

// The hook lives in a function-local static, so it is constructed at the first call, even one made
// while other globals are still being initialised.
TToolbarGreyImageHook& GreyImageHook() {
  static TToolbarGreyImageHook hook;
  return hook;
}

}  // namespace

TToolbarGreyImageHook SetToolbarGreyImageHook(TToolbarGreyImageHook hook) {
  TToolbarGreyImageHook previous = std::move(GreyImageHook());
  // The moved-from hook has an unspecified value until this assignment, so it must follow the move
  // at once; an empty hook turns the greying off.
  GreyImageHook() = std::move(hook);
  return previous;
}

namespace {

constexpr int kSeparator = 6;
constexpr int kButton = 23;
constexpr int kBarThickness = 22;
constexpr int kMargin = 1;

}  // namespace

// ---- TToolbarDock ---------------------------------------------------------------------------

TToolbarDock::TToolbarDock(TComponent* owner) : TCustomControl(owner) {
  SetAlign(TAlign::alTop);
  // A dock without bars takes no room; ArrangeToolbars gives it its thickness.
  SetHeight(0);
}

// Runs Destroying while this is still a whole TToolbarDock: TToolbar::Relayout and Vertical test
// csDestroying on their dock before using it.
TToolbarDock::~TToolbarDock() { Destroying(); }

void TToolbarDock::SetPosition(TDockPosition value) {
  position_ = value;
  switch (value) {
    case TDockPosition::dpTop: SetAlign(TAlign::alTop); break;
    case TDockPosition::dpBottom: SetAlign(TAlign::alBottom); break;
    case TDockPosition::dpLeft: SetAlign(TAlign::alLeft); break;
    case TDockPosition::dpRight: SetAlign(TAlign::alRight); break;
  }
  // The bars come first because a change of orientation alters their length and thickness, which
  // the arrangement reads. The call after the loop also covers a dock with no bars or with bars
  // held back by their own update.
  for (TToolbar* bar : Toolbars()) bar->Relayout();
  ArrangeToolbars();
}

std::vector<TToolbar*> TToolbarDock::Toolbars() const {
  std::vector<TToolbar*> bars;
  for (int i = 0; i < ControlCount(); ++i) {
    if (auto* bar = dynamic_cast<TToolbar*>(Controls(i))) bars.push_back(bar);
  }
  // Stable, so bars with equal row and position keep the order they have among the dock's
  // controls.
  std::stable_sort(bars.begin(), bars.end(), [](const TToolbar* a, const TToolbar* b) {
    return a->DockRow() != b->DockRow() ? a->DockRow() < b->DockRow() : a->DockPos() < b->DockPos();
  });
  return bars;
}

void TToolbarDock::EndUpdate() {
  // An EndUpdate without its BeginUpdate is ignored, so the count never goes below 0; in nested
  // updates the outermost one arranges.
  if (updateCount_ == 0) return;
  if (--updateCount_ == 0) ArrangeToolbars();
}

// Two bars 100 and 80 wide with DockPos 0 and 50 in row 0 start at 0 and max(50, 100) = 100. If
// both are 24 high, the next row starts at 24. Row numbers only group and order: rows 0 and 5 lie
// next to each other when none is between them. DockPos itself is not rewritten, so a pushed bar
// moves back once there is room.
void TToolbarDock::ArrangeToolbars() {
  if (Updating()) return;
  const bool vertical = Vertical();
  int rowStart = 0;
  int size = 0;
  std::vector<TToolbar*> bars = Toolbars();
  for (size_t i = 0; i < bars.size();) {
    int row = bars[i]->DockRow();
    int along = 0;
    int thickness = 0;
    // Advances the outer loop's index past the whole row; a row with only hidden bars adds no
    // thickness.
    for (; i < bars.size() && bars[i]->DockRow() == row; ++i) {
      TToolbar* bar = bars[i];
      if (!bar->Visible()) continue;
      int start = std::max(bar->DockPos(), along);
      int length = vertical ? bar->Height() : bar->Width();
      int thick = vertical ? bar->Width() : bar->Height();
      if (vertical) {
        bar->SetBounds(rowStart, start, thick, length);
      } else {
        bar->SetBounds(start, rowStart, length, thick);
      }
      along = start + length;
      thickness = std::max(thickness, thick);
    }
    rowStart += thickness;
    size = rowStart;
  }
  if (vertical) {
    SetWidth(size);
  } else {
    SetHeight(size);
  }
}

// ---- TToolbar -----------------------------------------------------------------------------

TToolbar::TToolbar(TComponent* owner) : TCustomControl(owner), items_(new TMenuItem(nullptr)) {
  // The size Relayout gives a bar without items: 2 by 24.
  SetBounds(0, 0, 2 * kMargin, kBarThickness + 2 * kMargin);
}

TToolbar::~TToolbar() {
  // Comes first so that any Relayout during the teardown returns early. The root item was created
  // without an owner, so the bar deletes it itself.
  Destroying();
  if (images_) images_->RemoveFreeNotification(this);
  images_ = nullptr;
  delete items_;
}

void TToolbar::SetImages(TCustomImageList* images) {
  if (images == images_) return;
  if (images_) images_->RemoveFreeNotification(this);
  images_ = images;
  if (images_) images_->FreeNotification(this);
  Changed();
}

// Only the pointers are dropped here; the bar's size follows at the next Relayout.
void TToolbar::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation == TOperation::opRemove && component == images_) images_ = nullptr;
  if (operation == TOperation::opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

void TToolbar::SetPopupMenu(TPopupMenu* menu) {
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = menu;
  if (menu) menu->FreeNotification(this);
}

std::vector<TMenuItem*> TToolbar::ShownItems() const {
  std::vector<TMenuItem*> shown;
  for (int i = 0; i < items_->Count(); ++i) {
    if (items_->Items(i)->Shown()) shown.push_back(items_->Items(i));
  }
  return shown;
}

bool TToolbar::Vertical() const {
  TToolbarDock* dock = CurrentDock();
  // A floating bar, or one whose dock is being destroyed, counts as horizontal.
  return dock && !dock->HasState(csDestroying) && dock->Vertical();
}

// The length along the bar. A caption 40 pixels wide takes 40 + 14 = 54, or 77 with an image; an
// item without a caption takes 23 with or without an image, and a control item without a control
// takes 0.
int TToolbar::ItemLength(const TMenuItem* item) const {
  if (item->IsLine()) return kSeparator;
  if (auto* hosted = dynamic_cast<const TControlItem*>(item)) {
    TControl* c = hosted->Control();
    return c ? (Vertical() ? c->Height() : c->Width()) : 0;
  }
  bool image = images_ && item->ImageIndex() >= 0;
  if (item->Caption().empty()) return kButton;
  // A caption is drawn beside an image, or alone.
  TCanvas measure;
  return measure.TextWidth(StripHotKey(item->Caption())) + 14 + (image ? kButton : 0);
}

// Includes both margins, which ItemRect takes off again: a control 30 high in a horizontal bar
// gives 32.
int TToolbar::Thickness() const {
  int thick = kBarThickness;
  for (TMenuItem* item : ShownItems()) {
    if (auto* hosted = dynamic_cast<TControlItem*>(item); hosted && hosted->Control()) {
      TControl* c = hosted->Control();
      thick = std::max(thick, Vertical() ? c->Width() : c->Height());
    }
  }
  return thick + 2 * kMargin;
}

// For a button, a separator and a button in a horizontal bar, the second button starts at 1 + 23 +
// 6 = 30 and its rectangle is 30, 1, 53, 23.
TRect TToolbar::ItemRect(const TMenuItem* item) const {
  const bool vertical = Vertical();
  int along = kMargin;
  int thick = Thickness() - 2 * kMargin;
  for (TMenuItem* shown : ShownItems()) {
    int length = ItemLength(shown);
    if (shown == item) {
      return vertical ? TRect{kMargin, along, kMargin + thick, along + length}
                      : TRect{along, kMargin, along + length, kMargin + thick};
    }
    along += length;
  }
  return TRect{};
}

TMenuItem* TToolbar::ItemAt(int x, int y) const {
  for (TMenuItem* item : ShownItems()) {
    TRect r = ItemRect(item);
    // Right and bottom edges are exclusive, so a point on the border of two items belongs to the
    // later one. Separators are found too; ClickItem ignores them.
    if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return item;
  }
  return nullptr;
}

void TToolbar::UpdateItems() {
  if (!updateActions_) return;
  std::vector<TMenuItem*> items;
  // The list is copied before any update runs, as a handler may change the item list. Hidden items
  // are included, so an action can show its item again; items inside submenus are not.
  for (int i = 0; i < items_->Count(); ++i) items.push_back(items_->Items(i));
  for (TMenuItem* item : items) {
    if (TBasicAction* action = item->Action()) action->Update();
  }
  Changed();
}

void TToolbar::SetCurrentDock(TToolbarDock* dock) {
  // A floating bar passes this test even for its remembered dock, which is how SetFloating(false)
  // docks it again.
  if (dock == dock_.Get() && !floating_) return;
  if (!dock) {
    SetFloating(true);
    return;
  }
  if (dockMode_ == TToolbarDockMode::dmCannotFloatOrChangeDocks && everDocked_ && dock != dock_.Get()) {
    throw EInvalidOperation(u"The toolbar cannot change docks");
  }
  if (dock->OnAcceptToolbar && !dock->OnAcceptToolbar(dock, this)) {
    throw EInvalidOperation(u"The dock does not accept the toolbar");
  }
  // All refusals come before this point, so a throw leaves the bar as it was. The fields are set
  // before SetParent and Relayout because CurrentDock and Vertical read them.
  TToolbarDock* previous = CurrentDock();
  dock_ = TControlRef<TToolbarDock>(dock);
  everDocked_ = true;
  floating_ = false;
  SetParent(dock);
  Relayout();
  // Runs after the bar has left, so the old dock closes the gap.
  if (previous && previous != dock) previous->ArrangeToolbars();
  if (OnDockChanged) OnDockChanged(this);
}

void TToolbar::SetDockRow(int value) {
  const int before = dockRow_;
  // Negative rows become 0, so setting -3 on a bar in row 0 fires no OnMove.
  dockRow_ = std::max(value, 0);
  Changed();
  if (dockRow_ != before && OnMove) OnMove(this);
}

void TToolbar::SetDockPos(int value) {
  const int before = dockPos_;
  dockPos_ = std::max(value, 0);
  Changed();
  if (dockPos_ != before && OnMove) OnMove(this);
}

void TToolbar::SetFloating(bool value) {
  if (value == floating_) return;
  if (!value) {
    // dock_ is kept while floating. A bar with no dock to return to simply stays floating.
    if (TToolbarDock* dock = dock_.Get()) {
      SetCurrentDock(dock);
    }
    return;
  }
  if (dockMode_ != TToolbarDockMode::dmCanFloat) throw EInvalidOperation(u"The toolbar cannot float");
  // Read before floating_ is set, since CurrentDock answers nullptr afterwards.
  TToolbarDock* previous = CurrentDock();
  floating_ = true;
  SetParent(nullptr);
  Relayout();
  if (previous) previous->ArrangeToolbars();
  if (OnDockChanged) OnDockChanged(this);
}

void TToolbar::EndUpdate() {
  if (updateCount_ == 0) return;
  if (--updateCount_ == 0) Relayout();
}

void TToolbar::Changed() {
  if (!Updating()) Relayout();
}

void TToolbar::Relayout() {
  // Nothing is laid out while the bar or its dock goes away.
  TToolbarDock* dockNow = dock_.Get();
  if (Updating() || HasState(csDestroying) || (dockNow && dockNow->HasState(csDestroying))) return;
  const bool vertical = Vertical();
  int along = kMargin;
  int thick = Thickness();
  for (int i = 0; i < items_->Count(); ++i) {
    TMenuItem* item = items_->Items(i);
    auto* hosted = dynamic_cast<TControlItem*>(item);
    TControl* control = hosted ? hosted->Control() : nullptr;
    if (!item->Shown()) {
      // A hosted control is a child of its own, so it must be hidden along with its item.
      if (control) control->SetVisible(false);
      continue;
    }
    int length = ItemLength(item);
    if (control) {
      // The parent is set first because the bounds are relative to it.
      if (control->Parent() != this) control->SetParent(this);
      if (vertical) {
        control->SetBounds(kMargin, along, control->Width(), control->Height());
      } else {
        control->SetBounds(along, kMargin, control->Width(), control->Height());
      }
      control->SetVisible(true);
    }
    along += length;
  }
  along += kMargin;
  if (vertical) {
    SetBounds(Left(), Top(), thick, along);
  } else {
    SetBounds(Left(), Top(), along, thick);
  }
  // Must follow the sizing: the dock reads the bar's width and height to place it and its
  // neighbours.
  if (TToolbarDock* dock = CurrentDock(); dock && !floating_) dock->ArrangeToolbars();
}

// The window holds a reference to the items, so they must outlive it.
TTBPopupWindow::TTBPopupWindow(TComponent* owner, TMenuItem& items) : TCustomControl(owner), items_(items) {
  SetShowHint(true);
}

void TTBPopupWindow::SetSelected(TMenuItem* item) {
  // Only direct children of the submenu count; an item deeper down clears the selection and the
  // hint.
  selected_ = item && item->Parent() == &items_ ? item : nullptr;
  SetHint(selected_ ? selected_->Hint() : String());
}

void TToolbar::ClickItem(TMenuItem* item) {
  if (!item || !item->Shown() || !item->Enabled() || item->IsLine()) return;
  if (!item->IsSubmenu()) {
    // An item's action sees the toolbar as the control it came from.
    if (TBasicAction* action = item->Action(); action && !item->OnClick) {
      action->ExecuteFrom(this);
    } else {
      item->Click();
    }
    return;
  }
  TRect r = ItemRect(item);
  TPoint at = ClientToScreen(TPoint{r.Left, r.Bottom});
  // Set before DoPopup, so a WM_CANCELMODE that arrives during OnPopup already drops the choice.
  openSubmenu_ = item;
  submenuCancelled_ = false;
  item->DoPopup();
  TMenuItem* chosen = nullptr;
  {
    // The destructor clears the open state even if the driver throws, and before the chosen item
    // is clicked, so that click sees no open submenu.
    struct Closing {
      TToolbar* bar;
      ~Closing() {
        bar->openSubmenu_ = nullptr;
        bar->openPopup_.reset();
      }
    } closing{this};
    openPopup_ = std::make_unique<TTBPopupWindow>(nullptr, *item);
    openPopup_->SetBounds(at.X, at.Y, 0, 0);
    // Without a driver nothing is chosen and no item is clicked.
    if (TModalDriver* driver = ModalDriver()) {
      chosen = driver->PopupMenu(*item, item->Name().empty() ? StripHotKey(item->Caption()) : item->Name(), at.X, at.Y);
    }
  }
  if (submenuCancelled_) return;
  if (chosen) chosen->Click();
  if (TApplication* app = Application()) app->ProcessMessages();
}

void TToolbar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TControlRef<TToolbar> self(this);
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
  // The handler may destroy the bar, which empties self. ItemAt runs after the handler, so it sees
  // any layout the handler changed.
  if (!self || button != TMouseButton::mbLeft) return;
  ClickItem(ItemAt(x, y));
}

// Goes through MouseDown, so OnMouseDown fires first; a bar 100 by 24 is hit at 50, 12.
void TToolbar::MouseClick() { MouseDown(TMouseButton::mbLeft, 0, Width() / 2, Height() / 2); }

void TToolbar::WndProc(TMessage& message) {
  if (message.Msg == WM_CANCELMODE) {
    // ClickItem reads the flag once the driver returns. Clearing openSubmenu_ does not lose it,
    // and the message does not reach the base class.
    if (openSubmenu_) submenuCancelled_ = true;
    openSubmenu_ = nullptr;
    return;
  }
  TCustomControl::WndProc(message);
}

void TToolbar::Paint() {
  // Brings the bar's size and its hosted controls in line with the rectangles used below.
  Relayout();
  TCanvas& canvas = Canvas();
  for (TMenuItem* item : ShownItems()) {
    TRect r = ItemRect(item);
    if (item->IsLine()) {
      canvas.Pen.Color = clBtnShadow;
      canvas.Pen.Width = 1;
      canvas.FrameRect(Vertical() ? TRect{r.Left, r.Top + 2, r.Right, r.Top + 3}
                                  : TRect{r.Left + 2, r.Top, r.Left + 3, r.Bottom});
      continue;
    }
    if (dynamic_cast<TControlItem*>(item)) continue;
    int x = r.Left + 3;
    if (images_ && item->ImageIndex() >= 0) {
      TRect imageRect{x, r.Top + 3, x + images_->Width(), r.Top + 3 + images_->Height()};
      // The hook is asked only about enabled items, as a disabled one is grey anyway.
      const bool grey = !item->Enabled() || (GreyImageHook() && GreyImageHook()(*item));
      images_->Draw(canvas, imageRect.Left, imageRect.Top, item->ImageIndex(), !grey);
      if (OnDrawImage) OnDrawImage(this, item, canvas, imageRect);
      // The step matches the 23 that ItemLength adds for an image. The caption then starts 30
      // pixels into the item, or 7 without an image, which leaves 7 of the 14 extra pixels on its
      // right.
      x += kButton;
    }
    if (!item->Caption().empty()) {
      canvas.Font = Font();
      // The colour is set after the font, because assigning the font would overwrite it.
      canvas.Font.Color = item->Enabled() ? clBtnText : clGrayText;
      canvas.TextOut(x + 4, r.Top + 4, StripHotKey(item->Caption()));
    }
  }
}

}  // namespace qor
