/*
 * Actions pass one command's state to the controls and menu items linked to them, and lists own
 * the actions and match keys against them. Setters such as SetCaption store the value and call
 * Changed, which calls ActionChanged on the registered clients; these read the state back from the
 * action. Execution runs the other way, from a client's click or a matching key into Execute. The
 * links are bare pointers on both sides, so the destructors have to undo them.
 */
#include "platform/ui/controls/ActnList.h"

#include <algorithm>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

// ---- TBasicAction --------------------------------------------------------------------

TBasicAction::TBasicAction(TComponent* owner) : TComponent(owner) {}

TBasicAction::~TBasicAction() {
  Destroying();
  // The clients move to a local first, so one that unregisters itself from ActionFreed finds
  // clients_ empty and cannot disturb this loop.
  std::vector<TActionClient*> clients = std::move(clients_);
  clients_.clear();
  for (TActionClient* c : clients) c->ActionFreed();
}

bool TBasicAction::Execute() {
  if (!OnExecute) return false;
  OnExecute(this);
  return true;
}

bool TBasicAction::ExecuteFrom(TComponent* component) {
  TComponent* previous = actionComponent_;
  actionComponent_ = component;
  // Putting back the earlier value rather than nullptr lets executions nest: a handler that clicks
  // another control of the same action sees its own component again afterwards. ScopeExit also
  // does this when the handler throws.
  ScopeExit restore([this, previous] { actionComponent_ = previous; });
  return Execute();
}

bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}

void TBasicAction::RegisterClient(TActionClient* client) {
  if (client && std::find(clients_.begin(), clients_.end(), client) == clients_.end()) clients_.push_back(client);
}

void TBasicAction::UnregisterClient(TActionClient* client) {
  auto it = std::find(clients_.begin(), clients_.end(), client);
  if (it != clients_.end()) clients_.erase(it);
}

void TBasicAction::Relink(TActionClient* client, TBasicAction*& slot, TBasicAction* action) {
  if (action == slot) return;
  if (slot) slot->UnregisterClient(client);
  // slot must hold the new action before ActionChanged, since the client reads the state through
  // it. With nullptr the client is not called, so a TControl keeps the caption and state it last
  // took over.
  slot = action;
  if (slot) {
    slot->RegisterClient(client);
    client->ActionChanged();
  }
}

void TBasicAction::Changed() {
  // ActionChanged may link or unlink clients, which would invalidate iterators of clients_.
  // Clients that join during the loop are not called by it.
  std::vector<TActionClient*> clients = clients_;
  for (TActionClient* c : clients) {
    // A client unlinked by an earlier one's handler is skipped.
    if (std::find(clients_.begin(), clients_.end(), c) != clients_.end()) c->ActionChanged();
  }
}

// ---- TCustomAction -------------------------------------------------------------------

TCustomAction::TCustomAction(TComponent* owner) : TBasicAction(owner) {}

// Leaving the list here is what shortens actions_ when an action is deleted; the loop in
// ~TActionList ends because of it.
TCustomAction::~TCustomAction() { SetActionList(nullptr); }

void TCustomAction::SetActionList(TActionList* list) {
  if (list == actionList_) return;
  if (actionList_) {
    auto& actions = actionList_->actions_;
    auto it = std::find(actions.begin(), actions.end(), this);
    if (it != actions.end()) actions.erase(it);
  }
  actionList_ = list;
  if (list) list->actions_.push_back(this);
}

void TCustomAction::SetCaption(const String& value) {
  if (value == caption_) return;
  caption_ = value;
  Changed();
}

void TCustomAction::SetHint(const String& value) {
  if (value == hint_) return;
  hint_ = value;
  Changed();
}

void TCustomAction::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  Changed();
}

void TCustomAction::SetVisible(bool value) {
  if (value == visible_) return;
  visible_ = value;
  Changed();
}

void TCustomAction::SetChecked(bool value) {
  if (value == checked_) return;
  checked_ = value;
  // With A checked and B unchecked, both in group 1, checking B clears A and tells A's clients
  // before B's own, so B's clients already see A unchecked. Group 0 is no group and leaves the
  // others alone.
  if (value && groupIndex_ > 0 && actionList_) {
    for (TCustomAction* other : actionList_->actions_) {
      if (other != this && other->groupIndex_ == groupIndex_ && other->checked_) {
        other->checked_ = false;
        other->Changed();
      }
    }
  }
  Changed();
}

void TCustomAction::SetGroupIndex(int value) {
  if (value == groupIndex_) return;
  groupIndex_ = value;
  Changed();
}

void TCustomAction::SetImageIndex(int value) {
  if (value == imageIndex_) return;
  imageIndex_ = value;
  Changed();
}

void TCustomAction::SetShortCut(TShortCut value) {
  if (value == shortCut_) return;
  shortCut_ = value;
  Changed();
}

bool TCustomAction::Execute() {
  // OnUpdate may change enabled_, so it has to run before the test. An AutoCheck action without
  // OnExecute still toggles, although the result is then false.
  Update();
  if (!enabled_) return false;
  if (autoCheck_) SetChecked(!checked_);
  return TBasicAction::Execute();
}

// ---- TActionList ---------------------------------------------------------------------

TActionList::TActionList(TComponent* owner) : TComponent(owner) {}

TActionList::~TActionList() {
  Destroying();
  while (!actions_.empty()) delete actions_.back();
}

TCustomAction* TActionList::Actions(int index) const {
  if (index < 0 || index >= ActionCount()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return actions_[static_cast<size_t>(index)];
}

bool TActionList::IsShortCut(TWord key, TShiftState shift) {
  TShortCut wanted = ShortCut(key, shift);
  // Actions without a shortcut hold scNone, so a key that ShortCut cannot encode would otherwise
  // match the first of them.
  if (wanted == scNone) return false;
  std::vector<TCustomAction*> actions = actions_;
  for (TCustomAction* a : actions) {
    bool match = a->ShortCut() == wanted;
    for (TShortCut s : a->SecondaryShortCuts()) match = match || s == wanted;
    // The first match settles the key: if that action is disabled or has no OnExecute the answer
    // is false, and later actions with the same shortcut are not tried.
    if (match) return a->Execute();
  }
  return false;
}

void TActionList::UpdateActions() {
  std::vector<TCustomAction*> actions = actions_;
  for (TCustomAction* a : actions) a->Update();
}

// ---- TActionListState ----------------------------------------------------------

void TActionListState::SaveShortcuts() {
  if (saved_ || list_ == nullptr) return;
  shortcuts_.clear();
  for (int i = 0; i < list_->ActionCount(); ++i) {
    TCustomAction* action = list_->Actions(i);
    shortcuts_.push_back({action, action->ShortCut(), action->SecondaryShortCuts()});
  }
  saved_ = true;
}

void TActionListState::ClearShortcuts() {
  if (list_ == nullptr) return;
  for (int i = 0; i < list_->ActionCount(); ++i) {
    TCustomAction* action = list_->Actions(i);
    action->SetShortCut(scNone);
    action->SecondaryShortCuts().clear();
  }
}

void TActionListState::RestoreShortcuts() {
  if (!saved_) return;
  saved_ = false;
  if (list_ != nullptr) {
    for (const TSavedShortcuts& saved : shortcuts_) {
      bool listed = false;
      // The saved pointer is only compared until it is found in the list, because the action may
      // have been deleted since; reading through it earlier would touch freed memory.
      for (int i = 0; i < list_->ActionCount() && !listed; ++i) listed = list_->Actions(i) == saved.action;
      if (!listed) continue;
      saved.action->SetShortCut(saved.shortCut);
      saved.action->SecondaryShortCuts() = saved.secondary;
    }
  }
  shortcuts_.clear();
}

}  // namespace qor
