/*
 * Two menu items made in the constructor are hung in the IDE's main menu, moved between two places
 * there, and filled with the key bindings' commands; more items of the same kind go into editor
 * popups. A command's position in the bindings is its item's Tag, and that Tag later fetches the
 * shortcut when a menu opens. The items live in menus owned elsewhere, so the pointers to them are
 * cleared through Notification and tested for null before use. PlaceActionsMenu can return the
 * submenu only beside an explorer item that already has a parent, so InstallExplorerMenuItems
 * comes first.
 */
#include "ide/commands/IdeMenus.h"

#include <algorithm>

#include "ide/bridge/IdeServices.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "ide/commands/EditorToolsDataModule.h"
#include "ide/commands/KeyBindings.h"
#include "platform/ota/OtaNative.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

TMainMenu* IdeMainMenu() {
  auto native = QueryService<INTAServices>(BorlandIDEServices());
  return native ? native->GetMainMenu() : nullptr;
}

// The top-level item of that name (ignoring case), or nullptr.
TMenuItem* TopLevelItem(TMenuItem& root, StringView name) {
  for (int i = 0; i < root.Count(); ++i) {
    if (SameText(root.Items(i)->Name(), name)) return root.Items(i);
  }
  return nullptr;
}

// Searches depth first and tests only the descendants, not the item passed in.
bool HasQorItemBelow(const TMenuItem& item) {
  for (int i = 0; i < item.Count(); ++i) {
    const TMenuItem* child = item.Items(i);
    if (dynamic_cast<const TQorMenuItem*>(child) || HasQorItemBelow(*child)) return true;
  }
  return false;
}

}  // namespace

// ---- TQorMenuItem -----------------------------------------------------------------------

void TQorMenuItem::ActionFreed() {
  qorAction_ = nullptr;
  TMenuItem::ActionFreed();
}

void TQorMenuItem::Click() {
  if (!Enabled()) return;
  // An item with its own OnClick goes to the base Click even if it has an action.
  if (!OnClick && Action()) {
    Action()->ExecuteFrom(this);
    return;
  }
  TMenuItem::Click();
}

bool HasQorMenuItem(const TMenu& menu) { return HasQorItemBelow(menu.Items()); }

void UpdateMenuShortCuts(TMenuItem& item) {
  TQorKeyBindings* bindings = KeyBindingsInstance();
  const std::intptr_t tag = item.Tag();
  // Group items (-1) and lines (-2) fail the lower bound; with 40 bindings, Tag 39 gets a shortcut
  // and 40 has it cleared.
  if (bindings && tag >= 0 && tag < bindings->GetCount()) {
    item.SetShortCut(bindings->GetShortCut(static_cast<int>(tag)));
  } else {
    item.SetShortCut(0);
  }
  for (int i = 0; i < item.Count(); ++i) UpdateMenuShortCuts(*item.Items(i));
}

// ---- TQorIdeMenus -----------------------------------------------------------------------

TQorIdeMenus::TQorIdeMenus(TEditorToolsDataModule& module) : TComponent(nullptr), module_(module) {
  SetName(u"RavonMainMenu");
  // Created without an owner, so the destructor deletes it unless Notification reported it gone
  // earlier.
  showExplorerItem_ = new TQorMenuItem(nullptr);
  showExplorerItem_->SetName(u"QorShowExplorerItem");
  showExplorerItem_->SetCaption(kExplorerItemCaption);
  showExplorerItem_->SetHint(kExplorerItemHint);
  showExplorerItem_->SetTag(kGroupItemTag);
  showExplorerItem_->OnClick = [this](TObject*) {
    // Looked up at each click rather than captured, so a click does nothing when the action can't
    // be found.
    if (TAction* action = module_.FindAction(u"ShowRavonExplorerAction")) action->ExecuteFrom(showExplorerItem_);
  };
  showExplorerItem_->SetQorAction(module_.FindAction(u"ShowRavonExplorerAction"));
  if (TAction* action = module_.FindAction(u"ShowRavonExplorerAction")) {
    // Copied by hand because SetQorAction only remembers the pointer and links nothing.
    showExplorerItem_->SetImageIndex(action->ImageIndex());
  }
  showExplorerItem_->FreeNotification(this);
  actionsItem_ = new TQorMenuItem(nullptr);
  actionsItem_->SetName(u"QorActionsItem");
  actionsItem_->SetCaption(GetMenuCaption());
  actionsItem_->SetHint(kActionsItemHint);
  actionsItem_->SetTag(kGroupItemTag);
  actionsItem_->SetSubmenu(true);
  actionsItem_->OnPopup = [](TObject* sender) {
    if (auto* item = dynamic_cast<TMenuItem*>(sender)) UpdateMenuShortCuts(*item);
  };
  actionsItem_->FreeNotification(this);
}

TQorIdeMenus::~TQorIdeMenus() {
  // Out of the IDE's menus: the editor popups' items, then the two items
  // of the main menu (with the commands they hold).
  const std::vector<TQorMenuItem*> popups = std::move(popupItems_);
  // The loop runs over a local list because each delete can call Notification, which erases from
  // popupItems_ and would invalidate an iteration over it.
  popupItems_.clear();
  for (TQorMenuItem* item : popups) delete item;
  TQorMenuItem* actions = std::exchange(actionsItem_, nullptr);
  TQorMenuItem* explorer = std::exchange(showExplorerItem_, nullptr);
  delete actions;
  delete explorer;
}

void TQorIdeMenus::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == actionsItem_) actionsItem_ = nullptr;
  if (component == showExplorerItem_) showExplorerItem_ = nullptr;
  std::erase(popupItems_, component);
}

String TQorIdeMenus::GetMenuCaption() {
  const Char* caption = CommandGroupCaption(0);
  return caption ? String(caption) : String();
}

void TQorIdeMenus::InstallExplorerMenuItems() {
  TMainMenu* menu = IdeMainMenu();
  if (!menu || !showExplorerItem_ || !actionsItem_) return;
  TMenuItem& root = menu->Items();
  TMenuItem* views = TopLevelItem(root, u"ViewsMenu");
  TMenuItem* desktops = views ? views->FindItem(u"ViewDesktopsMenu") : nullptr;
  // The index below is counted among the View menu's own items, so the desktops item must be its
  // direct child.
  if (desktops && desktops->Parent() == views) {
    const int at = views->IndexOf(desktops);
    // With the desktops item at 5, the explorer item takes 5, the submenu 6, and the desktops item
    // moves to 7.
    views->Insert(at, showExplorerItem_);
    views->Insert(at + 1, actionsItem_);
  } else if (root.Count() > 0) {
    root.Items(0)->Add(showExplorerItem_);
    root.Items(0)->Add(actionsItem_);
  }
}

// False before installation as well, since both parents are then null and compare equal, and false
// once either item is gone.
bool TQorIdeMenus::SubmenuInMainMenu() const {
  return actionsItem_ && showExplorerItem_ && actionsItem_->Parent() != showExplorerItem_->Parent();
}

void TQorIdeMenus::SetSubmenuInMainMenu(bool value) {
  // PlaceActionsMenu takes no target and works as a toggle, so it may run only when the state
  // differs.
  if (value != SubmenuInMainMenu()) PlaceActionsMenu();
}

void TQorIdeMenus::PlaceActionsMenu() {
  if (!actionsItem_) return;
  // Stays true for a submenu without a parent, which therefore heads for the main menu.
  bool fromViewMenu = true;
  if (TMenuItem* parent = actionsItem_->Parent()) {
    fromViewMenu = SameText(parent->Name(), u"ViewsMenu");
    parent->Remove(actionsItem_);
  }
  TMainMenu* menu = IdeMainMenu();
  if (fromViewMenu && menu) {
    TMenuItem& root = menu->Items();
    // With 11 top-level items this gives 9, before the last two; with one item it gives -1, which
    // the max below raises to 0.
    int at = root.Count() - 2;
    if (TMenuItem* tools = TopLevelItem(root, u"ToolsMenu")) at = root.IndexOf(tools);
    root.Insert(std::max(at, 0), actionsItem_);
    actionsItem_->SetCaption(MainMenuCaption ? MainMenuCaption() : String(u"Qo&r"));
  } else if (showExplorerItem_ && showExplorerItem_->Parent()) {
    TMenuItem* parent = showExplorerItem_->Parent();
    parent->Insert(parent->IndexOf(showExplorerItem_) + 1, actionsItem_);
    actionsItem_->SetCaption(GetMenuCaption());
  }
  RethinkMenuHotkeys();
}

void TQorIdeMenus::UpdateMainMenuCaption() {
  if (!SubmenuInMainMenu() || !MainMenuCaption) return;
  actionsItem_->SetCaption(MainMenuCaption());
  RethinkMenuHotkeys();
}

void TQorIdeMenus::EndMenuUpdate() {
  // The guard keeps an unmatched call from driving the count negative, which would upset later
  // nesting.
  if (updateCount_ > 0) --updateCount_;
  if (updateCount_ == 0) RethinkMenuHotkeys();
}

void TQorIdeMenus::RethinkMenuHotkeys() {
  if (updateCount_ > 0 || !actionsItem_) return;
  if (TMenuItem* parent = actionsItem_->Parent()) parent->RethinkHotkeys();
}

std::vector<TAction*> TQorIdeMenus::BindingActions() const {
  std::vector<TAction*> actions;
  if (TQorKeyBindings* bindings = KeyBindingsInstance()) {
    // A null action is kept, not skipped: positions become Tags, so dropping entry 1 would give
    // entry 2 the shortcut of entry 1.
    for (int i = 0; i < bindings->GetCount(); ++i) actions.push_back(bindings->GetAction(i));
  }
  return actions;
}

void TQorIdeMenus::BuildMenus() {
  if (!actionsItem_) return;
  // Emptied first, so that a repeated call doesn't append the commands a second time.
  actionsItem_->Clear();
  BuildActionsMenu(*actionsItem_, BindingActions(), true);
  // The popup command's menu: the same commands (it is built anew, with
  // the same structure, each time it shows).
  module_.FillQorPopupMenu();
  // The items show the actions' image indices of the IDE's image list.
  if (auto native = QueryService<INTAServices>(BorlandIDEServices())) {
    module_.QorPopupMenu().SetImages(native->GetImageList());
  }
}

void TQorIdeMenus::AddQorPopupItem(TPopupMenu& menu) {
  auto* item = new TQorMenuItem(nullptr);
  item->SetCaption(GetMenuCaption());
  item->SetTag(kGroupItemTag);
  item->SetSubmenu(true);
  item->OnPopup = [](TObject* sender) {
    if (auto* self = dynamic_cast<TMenuItem*>(sender)) UpdateMenuShortCuts(*self);
  };
  menu.Items().Add(item);
  BuildActionsMenu(*item, BindingActions(), true);
  // Lets Notification drop the item from popupItems_ if the popup is freed first; otherwise the
  // destructor would delete it again.
  item->FreeNotification(this);
  popupItems_.push_back(item);
}

}  // namespace qor
