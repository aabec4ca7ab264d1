// What the add-in puts into the IDE's menus: the explorer item and the
// command submenu in the IDE's View menu (or the submenu as a main menu
// item of its own), and one item in every code editor's popup menu that
// opens the same commands.
//
// Every item the add-in inserts is a TQorMenuItem, which remembers the
// action it was built for; that is how the add-in knows its own items
// (HasQorMenuItem). The explorer item ("Torvanelle Lumen") shows the
// explorer through ShowRavonExplorerAction; the submenu is captioned with
// command group 0's caption ("Qor Commands") in the View menu and with the
// main menu caption (TDelphiIDEIntegrationOptions) in the main menu.
//
// InstallExplorerMenuItems puts both items into the IDE's "ViewsMenu" at
// its "ViewDesktopsMenu" (the names ignoring case); without either, both go
// to the end of the first top-level menu. PlaceActionsMenu moves the
// submenu: from the View menu (or from nowhere) into the main menu right
// before "ToolsMenu", or at count - 2 (0 when that is not positive) without
// it; from the main menu back right after the explorer item.
// SubmenuInMainMenu: the submenu's parent is not the explorer item's.
//
// BuildMenus fills the submenu from the key bindings' commands in their
// order (BuildActionsMenu); each command item carries its entry's index as
// Tag, a group submenu -1, a line -2. The editor popup's item
// (AddQorPopupItem) holds the same structure; before it opens
// (UpdateMenuShortCuts) every item takes the current shortcut of its
// entry, so the items always show the user's bindings.
//
// Menu updates nest (BeginMenuUpdate / EndMenuUpdate); the submenu's
// parent re-thinks its accelerator keys when the count returns to 0.
//
// The destructor takes every item out of the IDE's menus and frees it; an
// editor popup freed before (its edit window went) is forgotten. Main
// thread only.
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/classes/Component.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Menus.h"

namespace qor {

class TEditorToolsDataModule;

inline constexpr const Char* kExplorerItemCaption = u"Torvanelle Lumen";
inline constexpr const Char* kExplorerItemHint = u"Torvanelle Explorer";
inline constexpr const Char* kActionsItemHint = u"Torvanelle Lumen Commands";
inline constexpr int kGroupItemTag = -1;
inline constexpr int kSeparatorItemTag = -2;

class TQorMenuItem : public TMenuItem {
  QOR_PERSISTENT_CLASS(TQorMenuItem)

 public:
  using TMenuItem::TMenuItem;
  // The action the item was built for (not owned; cleared when it goes).
  TBasicAction* QorAction() const { return qorAction_; }
  void SetQorAction(TBasicAction* action) { qorAction_ = action; }
  void ActionFreed() override;
  // Runs the action with this item as its ActionComponent (so that the
  // shortcut guard sees which item fired).
  void Click() override;

 private:
  TBasicAction* qorAction_ = nullptr;
};

// Any item of the menu (at any depth) is a TQorMenuItem.
bool HasQorMenuItem(const TMenu& menu);
// Every item below item (and item itself) whose Tag is an index of the key
// bindings takes that entry's current shortcut; the others none.
void UpdateMenuShortCuts(TMenuItem& item);

class TQorIdeMenus : public TComponent {
  QOR_PERSISTENT_CLASS(TQorIdeMenus)

 public:
  explicit TQorIdeMenus(TEditorToolsDataModule& module);
  ~TQorIdeMenus() override;

  TQorMenuItem& ShowExplorerItem() const { return *showExplorerItem_; }
  TQorMenuItem& ActionsItem() const { return *actionsItem_; }

  // The caption the submenu has in the main menu (the options'
  // MainMenuCaption); "Qo&r" while unset.
  std::function<String()> MainMenuCaption;

  void InstallExplorerMenuItems();
  void PlaceActionsMenu();
  bool SubmenuInMainMenu() const;
  void SetSubmenuInMainMenu(bool value);
  void UpdateMainMenuCaption();
  // Command group 0's caption.
  static String GetMenuCaption();

  // The submenu's command structure (the start-up's step).
  void BuildMenus();
  // The editor popup's item, appended to menu and filled.
  void AddQorPopupItem(TPopupMenu& menu);
  int PopupItemCount() const { return static_cast<int>(popupItems_.size()); }

  void BeginMenuUpdate() { ++updateCount_; }
  void EndMenuUpdate();
  void RethinkMenuHotkeys();
  int MenuUpdateCount() const { return updateCount_; }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  // The key bindings' commands in their order (nullptr for a gone action).
  std::vector<TAction*> BindingActions() const;

  TEditorToolsDataModule& module_;
  TQorMenuItem* showExplorerItem_ = nullptr;
  TQorMenuItem* actionsItem_ = nullptr;
  std::vector<TQorMenuItem*> popupItems_;
  int updateCount_ = 0;
};

}  // namespace qor
