/*
 * Builds menus as trees of items that own their children, and turns shortcuts and popup choices
 * into clicks. A TMenu holds a hidden root item; a keystroke or the modal driver picks an item
 * below it, and Click runs the item's handler or its linked action. Parent and child links are
 * kept in step by Insert, Remove and the destructor, so deleting an item anywhere also takes it
 * out of its parent.
 */
#include "platform/ui/controls/Menus.h"

#include <algorithm>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/Dialogs.h"
#include "platform/ui/base/ImgList.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

namespace {

char32_t FoldCase(char32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

bool IsAlnum(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The caption with an accelerator before plain[at] (none when at is npos);
// literal ampersands are doubled.
String WithHotKey(const String& plain, size_t at) {
  String result;
  for (size_t i = 0; i < plain.size(); ++i) {
    if (i == at) result += u'&';
    if (plain[i] == u'&') result += u'&';
    result += plain[i];
  }
  return result;
}

// Lists a parent before its children, as in "File" then "File/Open". A hidden item drops its whole
// submenu.
void CollectPaths(const TMenuItem& item, const String& prefix, std::vector<String>& paths) {
  for (int i = 0; i < item.Count(); ++i) {
    const TMenuItem* child = item.Items(i);
    if (!child->Shown()) continue;
    String path = prefix + StripHotKey(child->Caption());
    paths.push_back(path);
    CollectPaths(*child, path + u"/", paths);
  }
}

// Depth first, and blind to hidden submenus. A disabled item still matches, so the caller has to
// test Enabled.
TMenuItem* FindShortCut(TMenuItem& item, TShortCut wanted) {
  for (int i = 0; i < item.Count(); ++i) {
    TMenuItem* child = item.Items(i);
    if (!child->Shown()) continue;
    if (child->ShortCut() == wanted) return child;
    if (TMenuItem* found = FindShortCut(*child, wanted)) return found;
  }
  return nullptr;
}

}  // namespace

// ---- TMenuItem --------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem() {
  Destroying();
  SetAction(nullptr);
  Clear();
  if (parent_) parent_->Remove(this);
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format(u"Menu index out of range (%d)", {index}));
  return items_[static_cast<size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item) return;
  // Walks from this item up to the root: inserting an ancestor would close a loop, and walks along
  // parent_ such as GetParentMenu would never end.
  for (const TMenuItem* p = this; p; p = p->parent_) {
    if (p == item) throw EInvalidOperation(u"A menu item cannot be inserted into itself");
  }
  if (item->parent_) item->parent_->Remove(item);
  // Clamped after the removal, because an item moved within the same parent shortens the list
  // first: with three items, moving one to index 3 ends at 2.
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
}

// Detaches without freeing; the caller has to place or delete the item. An item that is not a
// child here is left alone.
void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->parent_ = nullptr;
}

void TMenuItem::Delete(int index) { delete Items(index); }

// The loop ends because each child's destructor calls Remove on this item, which shrinks items_.
void TMenuItem::Clear() {
  while (!items_.empty()) delete items_.back();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Looks at direct children, hidden ones included, and compares captions without their
// accelerators.
TMenuItem* TMenuItem::Find(StringView caption) const {
  for (TMenuItem* item : items_) {
    if (SameText(StripHotKey(item->caption_), caption)) return item;
  }
  return nullptr;
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* root = this;
  while (root->parent_) root = root->parent_;
  return root->menu_;
}

void TMenuItem::SetCaption(const String& value) { caption_ = value; }

namespace {

TMenuItemCheckedHook& CheckedHook() {
  static TMenuItemCheckedHook hook;
  return hook;
}

}  // namespace

TMenuItemCheckedHook SetMenuItemCheckedHook(TMenuItemCheckedHook hook) {
  TMenuItemCheckedHook previous = std::move(CheckedHook());
  CheckedHook() = std::move(hook);
  return previous;
}

// The hook runs after checked_ has changed but before the group's other items are unchecked. Since
// it may alter this item, radioItem_ and parent_ are tested again afterwards. Siblings are written
// directly, so the hook is not called for them.
void TMenuItem::SetChecked(bool value) {
  if (value == checked_) return;
  checked_ = value;
  bool uncheckGroup = value && radioItem_ && parent_;
  if (CheckedHook()) {
    TMenuItemCheckedHook hook = CheckedHook();  // the hook may replace itself
    hook(*this, uncheckGroup);
  }
  if (uncheckGroup && radioItem_ && parent_) {
    for (TMenuItem* sibling : parent_->items_) {
      if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_) sibling->checked_ = false;
    }
  }
}

void TMenuItem::SetAction(TBasicAction* action) { TBasicAction::Relink(this, action_, action); }

void TMenuItem::ActionChanged() {
  auto* action = dynamic_cast<TCustomAction*>(action_);
  if (!action) return;
  caption_ = action->Caption();
  hint_ = action->Hint();
  enabled_ = action->Enabled();
  visible_ = action->Visible();
  imageIndex_ = action->ImageIndex();
  shortCut_ = action->ShortCut();
  // An action without a group (0) leaves the item's own group index in place.
  if (action->GroupIndex() > 0) groupIndex_ = action->GroupIndex();
  // The action unchecks its group's other actions itself.
  if (checked_ != action->Checked()) {
    // Written directly instead of through SetChecked, which would also uncheck the radio siblings.
    checked_ = action->Checked();
    bool uncheckGroup = false;
    if (CheckedHook()) {
      TMenuItemCheckedHook hook = CheckedHook();
      hook(*this, uncheckGroup);
    }
  }
}

// OnClick takes precedence: an item with both a handler and an action does not execute the action
// here. A disabled item does nothing.
void TMenuItem::Click() {
  if (!enabled_) return;
  // A linked action toggles itself when it is AutoCheck.
  if (autoCheck_ && !action_) SetChecked(!checked_);
  if (OnClick) {
    OnClick(this);
  } else if (action_) {
    action_->Execute();
  }
}

void TMenuItem::DoPopup() {
  if (OnPopup) OnPopup(this);
}

std::vector<String> TMenuItem::ItemPaths() const {
  std::vector<String> paths;
  CollectPaths(*this, String(), paths);
  return paths;
}

// Searches the whole subtree by component name, depth first, hidden items included.
TMenuItem* TMenuItem::FindItem(StringView name) const {
  for (TMenuItem* item : items_) {
    if (SameText(item->Name(), name)) return item;
    if (TMenuItem* found = item->FindItem(name)) return found;
  }
  return nullptr;
}

// Decides each separator's visibility anew from the last item left visible, so it can be run again
// after items change. Line, A, line, line, B, line becomes A, line, B: the first has nothing
// before it, the fourth follows a line, and the last is hidden after the loop. One check at the
// end is enough, as two visible lines never stand together.
void TMenuItem::RethinkLines() {
  TMenuItem* lastShown = nullptr;  // the last item left visible
  for (TMenuItem* item : items_) {
    if (item->IsLine()) {
      item->visible_ = lastShown && !lastShown->IsLine();
      if (item->visible_) lastShown = item;
    } else if (item->Shown()) {
      lastShown = item;
      item->RethinkLines();
    }
  }
  // A separator left standing last goes too.
  if (lastShown && lastShown->IsLine()) lastShown->visible_ = false;
}

// Existing accelerators are reserved first, in item order, so a generated one cannot take them;
// items without one, or repeating an earlier one, wait in pending. With "&Save" and "Save As", S
// is taken and the next free word start gives "Save &As". When no letter or digit is free, the
// caption ends up without an accelerator. Each submenu starts with its own empty list.
void TMenuItem::RethinkHotkeys() {
  std::vector<char32_t> taken;
  std::vector<TMenuItem*> pending;
  auto isTaken = [&](char32_t c) { return std::find(taken.begin(), taken.end(), FoldCase(c)) != taken.end(); };
  for (TMenuItem* item : items_) {
    if (!item->Shown() || item->IsLine()) continue;
    char32_t own = GetHotKey(item->caption_);
    if (own && !isTaken(own)) {
      taken.push_back(FoldCase(own));
    } else {
      pending.push_back(item);
    }
  }
  for (TMenuItem* item : pending) {
    String plain = StripHotKey(item->caption_);
    size_t chosen = String::npos;
    // A word's first letter, then any letter or digit.
    for (int pass = 0; pass < 2 && chosen == String::npos; ++pass) {
      for (size_t i = 0; i < plain.size(); ++i) {
        bool wordStart = i == 0 || !IsAlnum(plain[i - 1]);
        if (IsAlnum(plain[i]) && (pass == 1 || wordStart) && !isTaken(plain[i])) {
          chosen = i;
          break;
        }
      }
    }
    if (chosen != String::npos) taken.push_back(FoldCase(plain[chosen]));
    item->caption_ = WithHotKey(plain, chosen);
  }
  for (TMenuItem* item : items_) {
    if (item->Count() > 0) item->RethinkHotkeys();
  }
}

// ---- TMenu ------------------------------------------------------------------------------

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr)) { items_->menu_ = this; }

TMenu::~TMenu() {
  Destroying();
  delete items_;
  SetImages(nullptr);
}

// The free notification lets Notification clear images_ when the list is destroyed first.
void TMenu::SetImages(TCustomImageList* images) {
  if (images == images_) return;
  if (images_) images_->RemoveFreeNotification(this);
  images_ = images;
  if (images_) images_->FreeNotification(this);
}

void TMenu::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == images_) images_ = nullptr;
}

bool TMenu::IsShortCut(TWord key, TShiftState shift) {
  TShortCut wanted = ShortCut(key, shift);
  if (wanted == scNone) return false;
  TMenuItem* item = FindShortCut(*items_, wanted);
  if (!item) return false;
  // Updated before the enabled test, so a change made by the update can count for this same
  // keystroke.
  if (TBasicAction* action = item->Action()) action->Update();
  // False leaves the key unhandled; no further item with the same shortcut is tried.
  if (!item->Enabled()) return false;
  item->Click();
  return true;
}

// ---- TPopupMenu --------------------------------------------------------------------------

TMenuItem* TPopupMenu::Track(int x, int y) {
  popupPoint_ = TPoint{x, y};
  if (OnPopup) OnPopup(this);
  Items().DoPopup();
  TModalDriver* driver = ModalDriver();
  // Without a driver nothing is chosen, yet OnClose still follows.
  TMenuItem* chosen = driver ? driver->PopupMenu(Items(), Name().empty() ? ClassName() : Name(), x, y) : nullptr;
  if (OnClose) OnClose(this);
  return chosen;
}

// The click comes after OnClose has run, and messages are processed even when nothing was chosen.
void TPopupMenu::Popup(int x, int y) {
  if (TMenuItem* item = Track(x, y)) {
    item->Click();
  }
  if (TApplication* app = Application()) app->ProcessMessages();
}

}  // namespace qor
