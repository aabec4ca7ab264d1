// Menus of the headless widget layer: menu items, the main menu and popup
// menus. The same item class makes the items of toolbars (ToolBars.h), so a
// command looks and behaves the same in a menu and on a bar.
//
// Items. A TMenuItem holds a caption ("-" makes a separator line), hint,
// tag, shortcut, image index and its enabled, visible, checked and radio
// state, and the items of its submenu. An item frees the items it still
// holds when it is destroyed, before its owner frees the rest, and leaves its
// parent item; so an item that sits in a parent must not also be held in a
// std::unique_ptr.
//
// Actions. An item linked to an action (SetAction) shows its caption, hint,
// enabled, visible, checked, image index and shortcut and follows their
// changes; clicking it executes the action unless OnClick was assigned.
// Clicking an AutoCheck item toggles Checked; checking a radio item unchecks
// the other radio items of its group (GroupIndex) under the same parent.
//
// Checked hook. A process-wide hook (SetMenuItemCheckedHook) runs after
// any item's checked state changed, by code, by a click or by its action;
// it may clear uncheckGroup to keep a radio item's siblings as they are.
// The add-in's filter groups use it; IsFilter marks their items.
//
// Popups. TPopupMenu::Popup(x, y) runs OnPopup (a menu rebuilds itself
// there), then hands the menu to the modal driver (Dialogs.h), which answers
// the item the user chose, opening submenus on the way (each submenu item's
// OnPopup runs before its items are looked at), or nothing when the menu was
// dismissed. The chosen item is clicked before Popup returns, and then the
// application's pending messages run. Without a driver a popup menu is
// dismissed. Track(x, y) answers the chosen item without clicking it.
//
// Shortcuts. A form's main menu (TCustomForm::SetMenu) answers the form's
// shortcuts before its action lists: the first visible item (depth first)
// with the shortcut runs its action's update, and when the item is then
// enabled it is clicked and the key is handled.
//
// Tidying. RethinkLines hides the separators that would stand first, last
// or right after another visible separator (and shows the others again);
// RethinkHotkeys gives each visible item of a menu an accelerator that no
// sibling uses: an item keeps its own when it is free, else it gets the
// first free letter or digit of its caption, a word's first letter before
// the others; an item with no free character has none.
//
// Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/Component.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/base/Canvas.h"
#include "platform/ui/controls/Controls.h"

namespace qor {

class TBasicAction;
class TCustomImageList;
class TMenu;

class TMenuItem;

// item: the item whose checked state changed; uncheckGroup: true on entry
// for a radio item that was checked (its siblings are unchecked after the
// hook unless it clears the flag), false otherwise.
using TMenuItemCheckedHook = std::function<void(TMenuItem& item, bool& uncheckGroup)>;
// Installs hook (empty: none) and answers the one it replaces.
TMenuItemCheckedHook SetMenuItemCheckedHook(TMenuItemCheckedHook hook);

class TMenuItem : public TComponent, public TActionClient {
  QOR_PERSISTENT_CLASS(TMenuItem)

 public:
  explicit TMenuItem(TComponent* owner);
  // Frees its items, leaves its parent and its action.
  ~TMenuItem() override;

  // ---- the tree
  TMenuItem* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(items_.size()); }
  // EListError outside 0 .. count-1.
  TMenuItem* Items(int index) const;
  // Takes item out of its previous parent and appends / inserts it
  // (index clamped).
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  // Takes item out without freeing it.
  void Remove(TMenuItem* item);
  // Frees the item at index (EListError outside the range).
  void Delete(int index);
  // Frees every item.
  void Clear();
  int IndexOf(const TMenuItem* item) const;
  // The position in the parent (-1 without one).
  int MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }
  // The item whose caption, without accelerator marks and ignoring case,
  // is caption; nullptr when there is none.
  TMenuItem* Find(StringView caption) const;
  // The menu the item belongs to (through its parents), or nullptr.
  TMenu* GetParentMenu() const;
  // A submenu item shows a submenu even while it has no items (one that is
  // filled by OnPopup).
  bool IsSubmenu() const { return submenu_ || !items_.empty(); }
  void SetSubmenu(bool value) { submenu_ = value; }

  // ---- properties
  const String& Caption() const { return caption_; }
  void SetCaption(const String& value);
  bool IsLine() const { return caption_ == u"-"; }
  const String& Hint() const { return hint_; }
  void SetHint(const String& value) { hint_ = value; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }
  bool Visible() const { return visible_; }
  void SetVisible(bool value) { visible_ = value; }
  bool Checked() const { return checked_; }
  // Checking a radio item unchecks its group's other radio items.
  void SetChecked(bool value);
  bool RadioItem() const { return radioItem_; }
  void SetRadioItem(bool value) { radioItem_ = value; }
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int value) { groupIndex_ = value; }
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool value) { autoCheck_ = value; }
  // An item of a filter group (see the checked hook above).
  bool IsFilter() const { return isFilter_; }
  void SetIsFilter(bool value) { isFilter_ = value; }
  // The default item is drawn bold.
  bool Default() const { return default_; }
  void SetDefault(bool value) { default_ = value; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int value) { imageIndex_ = value; }
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut value) { shortCut_ = value; }
  // The shortcut as it is drawn beside the caption ("Ctrl+D").
  String ShortCutText() const { return ShortCutToText(shortCut_); }
  // Hidden by the user's customisation of a toolbar; a custom-hidden item
  // is not shown whatever Visible says.
  bool CustomHidden() const { return customHidden_; }
  void SetCustomHidden(bool value) { customHidden_ = value; }
  // Visible and not custom-hidden.
  bool Shown() const { return visible_ && !customHidden_; }

  // ---- action
  TBasicAction* Action() const { return action_; }
  void SetAction(TBasicAction* action);
  void ActionChanged() override;
  void ActionFreed() override { SetAction(nullptr); }

  // The user's choice of the item: AutoCheck toggles, then OnClick or the
  // action (see the header). Does nothing for a disabled item.
  virtual void Click();
  // Before the item's submenu shows: OnPopup.
  virtual void DoPopup();

  // The paths of the shown items below this one, depth first, as
  // "Submenu/Item" with the accelerator marks left out.
  std::vector<String> ItemPaths() const;
  // The item (at any depth below this one) with the component name,
  // ignoring case; nullptr when there is none.
  TMenuItem* FindItem(StringView name) const;

  // ---- tidying (see the header)
  void RethinkLines();
  void RethinkHotkeys();

  TNotifyEvent OnClick;
  TNotifyEvent OnPopup;

 private:
  TMenuItem* parent_ = nullptr;
  std::vector<TMenuItem*> items_;
  String caption_;
  String hint_;
  bool enabled_ = true;
  bool visible_ = true;
  bool checked_ = false;
  bool radioItem_ = false;
  int groupIndex_ = 0;
  bool autoCheck_ = false;
  bool isFilter_ = false;
  bool default_ = false;
  int imageIndex_ = -1;
  TShortCut shortCut_ = scNone;
  bool customHidden_ = false;
  bool submenu_ = false;
  TBasicAction* action_ = nullptr;
  friend class TMenu;
  TMenu* menu_ = nullptr;  // set on a menu's root item
};

// A separator line.
class TSeparatorItem : public TMenuItem {
  QOR_PERSISTENT_CLASS(TSeparatorItem)

 public:
  explicit TSeparatorItem(TComponent* owner) : TMenuItem(owner) { SetCaption(u"-"); }
};

// An item with a submenu, possibly filled only when it opens (OnPopup).
class TSubmenuItem : public TMenuItem {
  QOR_PERSISTENT_CLASS(TSubmenuItem)

 public:
  explicit TSubmenuItem(TComponent* owner) : TMenuItem(owner) { SetSubmenu(true); }
};

// The base of menus: a root item that holds the menu's items.
class TMenu : public TComponent {
  QOR_PERSISTENT_CLASS(TMenu)

 public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;

  TMenuItem& Items() const { return *items_; }
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* images);

  // The first visible item, depth first, whose shortcut matches: its
  // action's update runs, then, when the item is enabled, it is clicked;
  // true when it was.
  bool IsShortCut(TWord key, TShiftState shift);
  std::vector<String> ItemPaths() const { return items_->ItemPaths(); }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TMenuItem* items_;
  TCustomImageList* images_ = nullptr;
};

class TMainMenu : public TMenu {
  QOR_PERSISTENT_CLASS(TMainMenu)

 public:
  using TMenu::TMenu;
};

class TPopupMenu : public TMenu {
  QOR_PERSISTENT_CLASS(TPopupMenu)

 public:
  using TMenu::TMenu;

  // OnPopup, the driver's choice, the chosen item's click, then pending
  // messages (see the header).
  void Popup(int x, int y);
  // OnPopup and the driver's choice, without the click: the chosen item or
  // nullptr.
  TMenuItem* Track(int x, int y);
  // The point of the last popup.
  TPoint PopupPoint() const { return popupPoint_; }
  // The control the menu was last shown for (set by whoever shows it).
  TControl* PopupComponent() const { return popupComponent_.Get(); }
  void SetPopupComponent(TControl* control) { popupComponent_ = TControlRef<TControl>(control); }

  TNotifyEvent OnPopup;
  // After the menu closed, chosen or not.
  TNotifyEvent OnClose;

 private:
  TPoint popupPoint_;
  TControlRef<TControl> popupComponent_;
};

}  // namespace qor
