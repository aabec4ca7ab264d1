// The toolbar model of the headless widget layer: docks at the sides of a
// form and toolbars whose items are menu items (Menus.h), so a command
// shows and behaves the same in a menu and on a bar.
//
// Docks. A TToolbarDock is aligned to the top, bottom, left or right of its
// parent (Position) and lays out the toolbars docked in it by row (DockRow)
// and, within a row, by position (DockPos): a toolbar starts at its DockPos
// or right after the previous one of its row, whichever is further; a row
// is as high (wide, for a left or right dock) as its largest toolbar and the
// dock as high as its rows. Toolbars in a left or right dock are vertical.
//
// Toolbars. The items (Items(), a root TMenuItem) are laid out in order,
// the shown ones only (visible and not custom-hidden): a separator is 6
// pixels, a control item as wide as its control (which the toolbar places
// and shows or hides with the item), an item with an image and no
// caption shown 23, any other item its caption's text width + 14 (and 23
// more with an image); the toolbar is 22 pixels thick plus 1 on each side
// of the items, or as thick as its tallest control. Items linked to actions
// follow them as menu items do. ShownItems, ItemRect and ItemAt always
// answer for the items as they are; the toolbar's size, its control items'
// placement and its dock's layout follow in Relayout, which runs after each
// of the toolbar's own changes (docking, images, UpdateItems), before
// painting, and once at EndUpdate; inside BeginUpdate / EndUpdate it is held
// back.
//
// Clicking an item (ClickItem, or MouseDown on it) clicks it (an item
// linked to an action executes it with the toolbar as the action's
// ActionComponent, ActnList.h); a submenu
// item opens its submenu instead: its OnPopup runs (a submenu rebuilt each
// time), then the modal driver (Dialogs.h) chooses from it as from a popup
// menu, and the chosen item is clicked. While the driver chooses, the
// submenu shows in a popup window (OpenPopup, a TTBPopupWindow owned by the
// toolbar and freed when the submenu closes) whose Selected item is the one
// under the keyboard or mouse. A cancel-mode message
// (WM_CANCELMODE) to the toolbar while a submenu is open closes it: the
// choice, if any, is dropped. OnMouseDown sees every button press on the
// toolbar, on an item or not, before the item is clicked.
//
// Painting (Paint) draws each shown item: separators as a line, control
// items not at all (their control draws itself), other items as their
// image (the toolbar's Images; greyed when the item is disabled, or when
// the grey image hook says so) and
// caption; after an item's image the hook OnDrawImage may draw over it
// (a frame, an overlay image).
//
// Floating. A toolbar with dmCanFloat may float (SetFloating(true)): it
// leaves its dock, and SetFloating(false) takes it back there. A toolbar with dmCannotFloat raises EInvalidOperation
// "The toolbar cannot float"; one with dmCannotFloatOrChangeDocks also
// refuses a dock other than its first ("The toolbar cannot change docks").
//
// Docks may filter what docks in them (OnAcceptToolbar: a refused toolbar
// raises EInvalidOperation "The dock does not accept the toolbar" and stays
// where it was) and hold their arrangement back between BeginUpdate and
// EndUpdate. A toolbar tells of a change of its dock or of floating by
// OnDockChanged and of its row or position in the dock by OnMove (each
// after the change, only when something changed). ChevronPriorityForNewItems
// and PopupMenu are kept for the toolbar's owner (the layer draws no
// chevron and opens no menu of its own).
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/os/MainLoop.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/controls/EventFilter.h"
#include "platform/ui/controls/Menus.h"

namespace qor {

class TCustomImageList;
class TToolbar;

enum class TDockPosition { dpTop, dpBottom, dpLeft, dpRight };
enum class TToolbarDockMode { dmCanFloat, dmCannotFloat, dmCannotFloatOrChangeDocks };
enum class TToolbarShrinkMode { tbsmNone, tbsmWrap, tbsmChevron };

// An item that hosts a control (a panel with a combo box or an edit).
class TControlItem : public TMenuItem {
  QOR_PERSISTENT_CLASS(TControlItem)

 public:
  using TMenuItem::TMenuItem;
  TControl* Control() const { return control_.Get(); }
  // The control is placed in the item's toolbar when the toolbar lays out.
  void SetControl(TControl* control) { control_ = TControlRef<TControl>(control); }

 private:
  TControlRef<TControl> control_;
};

class TToolbarDock : public TCustomControl {
  QOR_PERSISTENT_CLASS(TToolbarDock)

 public:
  explicit TToolbarDock(TComponent* owner);
  ~TToolbarDock() override;

  TDockPosition Position() const { return position_; }
  // Aligns the dock to that side and lays it out.
  void SetPosition(TDockPosition value);
  bool Vertical() const { return position_ == TDockPosition::dpLeft || position_ == TDockPosition::dpRight; }
  // The docked toolbars by row and position.
  std::vector<TToolbar*> Toolbars() const;
  // Places the toolbars (see the header) and sizes the dock.
  void ArrangeToolbars();
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  bool Updating() const { return updateCount_ > 0; }

  // Empty: every toolbar is accepted.
  std::function<bool(TToolbarDock* dock, TToolbar* toolbar)> OnAcceptToolbar;

 private:
  TDockPosition position_ = TDockPosition::dpTop;
  int updateCount_ = 0;
};

using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TToolbarDrawImageEvent =
    std::function<void(TToolbar* sender, TMenuItem* item, TCanvas& canvas, const TRect& imageRect)>;
// A process-wide hook: true when an enabled item's image is drawn greyed
// (a disabled item's always is). Installs hook (empty: none) and answers
// the one it replaces.
using TToolbarGreyImageHook = std::function<bool(const TMenuItem& item)>;
TToolbarGreyImageHook SetToolbarGreyImageHook(TToolbarGreyImageHook hook);

// The window of an open submenu: its items and the one selected in it,
// whose hint it shows.
class TTBPopupWindow : public TCustomControl {
  QOR_PERSISTENT_CLASS(TTBPopupWindow)

 public:
  TTBPopupWindow(TComponent* owner, TMenuItem& items);
  TMenuItem& Items() const { return items_; }
  // nullptr when none is selected; an item outside Items selects none.
  TMenuItem* Selected() const { return selected_; }
  void SetSelected(TMenuItem* item);

 private:
  TMenuItem& items_;
  TMenuItem* selected_ = nullptr;
};

class TToolbar : public TCustomControl {
  QOR_PERSISTENT_CLASS(TToolbar)

 public:
  explicit TToolbar(TComponent* owner);
  ~TToolbar() override;

  // ---- items
  TMenuItem& Items() const { return *items_; }
  // The item with the component name at any depth, ignoring case.
  TMenuItem* FindItem(StringView name) const { return items_->FindItem(name); }
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* images);
  // The shown items of the bar itself, in order.
  std::vector<TMenuItem*> ShownItems() const;
  // An item's rectangle in the toolbar (empty for one not shown).
  TRect ItemRect(const TMenuItem* item) const;
  TMenuItem* ItemAt(int x, int y) const;

  // ---- behaviour
  TToolbarDockMode DockMode() const { return dockMode_; }
  void SetDockMode(TToolbarDockMode value) { dockMode_ = value; }
  TToolbarShrinkMode ShrinkMode() const { return shrinkMode_; }
  void SetShrinkMode(TToolbarShrinkMode value) { shrinkMode_ = value; }
  // Stretch: the toolbar fills its row; the flag is kept, the layout here
  // does not stretch.
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value) { stretch_ = value; }
  bool Wrapping() const { return wrapping_; }
  void SetWrapping(bool value) { wrapping_ = value; }
  // Whether the toolbar runs its items' action updates in UpdateItems.
  bool UpdateActions() const { return updateActions_; }
  void SetUpdateActions(bool value) { updateActions_ = value; }
  // Runs the update of every shown item's action when UpdateActions is set.
  void UpdateItems();

  // ---- docking
  // nullptr while floating.
  TToolbarDock* CurrentDock() const { return floating_ ? nullptr : dock_.Get(); }
  // Docks the toolbar (nullptr: floats; see the header for the refusals).
  void SetCurrentDock(TToolbarDock* dock);
  int DockRow() const { return dockRow_; }
  void SetDockRow(int value);
  int DockPos() const { return dockPos_; }
  void SetDockPos(int value);
  bool Floating() const { return floating_; }
  void SetFloating(bool value);
  bool Vertical() const;

  // ---- updates
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  bool Updating() const { return updateCount_ > 0; }
  // Places the control items and sizes the bar (see the header); held
  // back while updating.
  void Relayout();

  // ---- the user
  void ClickItem(TMenuItem* item);
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  // A click on the toolbar without a point: its centre.
  void MouseClick() override;
  // The submenu item whose submenu is open, nullptr when none.
  TMenuItem* OpenSubmenu() const { return openSubmenu_; }
  // Its window, nullptr when none is open.
  TTBPopupWindow* OpenPopup() const { return openPopup_.get(); }
  void WndProc(TMessage& message) override;
  void Paint() override;

  int ChevronPriorityForNewItems() const { return chevronPriority_; }
  void SetChevronPriorityForNewItems(int value) { chevronPriority_ = value; }
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* menu);

  TMouseEvent OnMouseDown;
  TToolbarDrawImageEvent OnDrawImage;
  TNotifyEvent OnDockChanged;
  TNotifyEvent OnMove;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  int ItemLength(const TMenuItem* item) const;
  int Thickness() const;
  void Changed();

  TMenuItem* items_;
  TCustomImageList* images_ = nullptr;
  TToolbarDockMode dockMode_ = TToolbarDockMode::dmCanFloat;
  TToolbarShrinkMode shrinkMode_ = TToolbarShrinkMode::tbsmNone;
  bool stretch_ = false;
  bool wrapping_ = false;
  bool updateActions_ = true;
  TControlRef<TToolbarDock> dock_;
  bool everDocked_ = false;
  int dockRow_ = 0;
  int dockPos_ = 0;
  bool floating_ = false;
  int updateCount_ = 0;
  TMenuItem* openSubmenu_ = nullptr;
  std::unique_ptr<TTBPopupWindow> openPopup_;
  bool submenuCancelled_ = false;
  int chevronPriority_ = 0;
  TPopupMenu* popupMenu_ = nullptr;
};

}  // namespace qor
