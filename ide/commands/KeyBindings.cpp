/*
 * Keeps a table of shortcuts for the IDE actions of one category and carries it between the
 * registry, the actions themselves and a keyboard binding. Construction collects the actions,
 * loads their stored values and then registers the binding, and each of these steps needs the one
 * before it. Later edits go through Changed, which replaces the binding and then tells the
 * observers, or waits while an update is open. A key press comes back from the IDE with an entry's
 * index and ends in ExecuteEntry. The shared pointer self_ lets those callbacks find out that the
 * table is gone.
 */
#include "ide/commands/KeyBindings.h"

#include <algorithm>
#include <cstdint>

#include "foundation/core/QoExceptions.h"
#include "foundation/forms/ShortCutText.h"
#include "ide/bridge/IdeQueries.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "ide/commands/RavonDataModule.h"
#include "platform/os/Registry.h"
#include "platform/ota/OtaNative.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

namespace {

constexpr const Char* kEnabledValue = u"Enabled";
constexpr const Char* kOldEnabledValue = u"Enabled7";
constexpr const Char* kDblClickValue = u"DblClickAction";
// Implicit shift, implicit modifier, implicit keypad.
constexpr int kBindingFlags = kfImplicitShift | kfImplicitModifier | kfImplicitKeypad;

// Empty until KeyBindings() is first called, and empty again after FreeKeyBindings.
std::unique_ptr<TQorKeyBindings> g_keyBindings;

TActionList* IdeActionList() {
  auto native = QueryService<INTAServices>(BorlandIDEServices());
  return native ? native->GetActionList() : nullptr;
}

String BaseKey() { return u"\\" + TRavonDataModule::SettingsKey(); }

void HandleActionException(const std::exception& e) {
  if (TApplication* application = Application()) {
    application->HandleException(e);
  } else {
    HandleException(e);
  }
}

}  // namespace

// ---- TQorActionData -------------------------------------------------------------------

TAction* TQorActionData::GetAction() const {
  // Looks the action up by name on each call and keeps no pointer, so an action removed from the
  // list gives nullptr here. The first match ends the search, even when it is no TAction.
  TActionList* list = IdeActionList();
  if (!list) return nullptr;
  for (int i = 0; i < list->ActionCount(); ++i) {
    TCustomAction* action = list->Actions(i);
    if (SameText(action->Name(), actionName_)) return dynamic_cast<TAction*>(action);
  }
  return nullptr;
}

String TQorActionData::GetCaption() const {
  if (const TAction* action = GetAction()) return action->Caption();
  return actionName_;
}

String TQorActionData::GetShortCutText() const { return ShortCutToTextEx(shortCut_); }

void TQorActionData::SetShortCut(TShortCut value) {
  if (value == shortCut_) return;
  // Stored before the lookup, so the entry keeps its shortcut even when the action does not exist.
  shortCut_ = value;
  if (TAction* action = GetAction()) action->SetShortCut(value);
}

// ---- TQorKeyBindings ------------------------------------------------------------------

TQorKeyBindings::TQorKeyBindings(TSettingsErrorReporter reporter) : reporter_(std::move(reporter)) {
  // Load fills only entries that already exist, so the actions must be collected first.
  CollectActions();
  // No stored key: the defaults stand; a failed read is LoadFailed and went
  // to the reporter.
  (void)Load();
  // Waits for Load, which may change enabled_. Calling RegisterBinding directly, not Changed,
  // tells no observers about the first registration.
  if (enabled_) RegisterBinding();
}

// The order matters. Once the pointer behind self_ is cleared, a key procedure the IDE still holds
// answers krUnhandled and does not call into this object. The shared pointer itself outlives the
// object for as long as such a procedure has its copy.
TQorKeyBindings::~TQorKeyBindings() {
  *self_ = nullptr;
  // Nothing more is announced.
  ++updateCount_;
  UnregisterBinding();
  // A failed write went to the reporter; nothing more can be done here.
  if (saveOnDestroy_) (void)Save();
}

String TQorKeyBindings::RegistryKey() { return BaseKey() + u"\\KeyBindingsEx\\" + QueryIDEKey(); }

// Starts from nothing: shortcuts, defaults and flags of the former entries are lost, pointers from
// GetEntry become invalid and indexes may shift. Nothing is loaded or announced here.
void TQorKeyBindings::CollectActions() {
  entries_.clear();
  TActionList* list = IdeActionList();
  if (!list) return;
  for (int i = 0; i < list->ActionCount(); ++i) {
    const TCustomAction* action = list->Actions(i);
    if (SameText(action->Category(), kQorActionCategory)) {
      entries_.push_back(std::make_unique<TQorActionData>(action->Name()));
    }
  }
}

TQorActionData* TQorKeyBindings::GetEntry(int i) const {
  // The sign is tested before the cast; -1 as std::size_t would be a huge index.
  return i >= 0 && i < GetCount() ? entries_[static_cast<std::size_t>(i)].get() : nullptr;
}

String TQorKeyBindings::GetActionName(int i) const {
  const TQorActionData* entry = GetEntry(i);
  return entry ? entry->ActionName() : String();
}

TAction* TQorKeyBindings::GetAction(int i) const {
  const TQorActionData* entry = GetEntry(i);
  return entry ? entry->GetAction() : nullptr;
}

TShortCut TQorKeyBindings::GetDefaultShortCut(int i) const {
  const TQorActionData* entry = GetEntry(i);
  return entry ? entry->DefaultShortCut() : TShortCut(0);
}

TShortCut TQorKeyBindings::GetShortCut(int i) const {
  const TQorActionData* entry = GetEntry(i);
  // The condition covers both tests, so a missing entry and disabled bindings each give 0.
  // GetDefaultShortCut does not look at enabled_.
  return entry && enabled_ ? entry->ShortCut() : TShortCut(0);
}

// Ignores case, and leaves index untouched when it returns false.
bool TQorKeyBindings::IndexOfAction(StringView name, int& index) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (SameText(entries_[static_cast<std::size_t>(i)]->ActionName(), name)) {
      index = i;
      return true;
    }
  }
  return false;
}

// Sets only the default; the current shortcut changes later, through ResetToDefault or
// ApplyDefaultsToNewCommands. An unknown action name is ignored.
void TQorKeyBindings::SetDefaultShortCut(StringView action, TShortCut shortCut) {
  int i = 0;
  if (IndexOfAction(action, i)) GetEntry(i)->SetDefaultShortCut(shortCut);
}

void TQorKeyBindings::MarkGlobal(StringView action) {
  int i = 0;
  if (IndexOfAction(action, i)) GetEntry(i)->SetGlobal(true);
}

bool TQorKeyBindings::IsGlobal(StringView action) const {
  int i = 0;
  return IndexOfAction(action, i) && GetEntry(i)->Global();
}

void TQorKeyBindings::SetShortCut(int i, TShortCut shortCut) {
  TQorActionData* entry = GetEntry(i);
  // Compares with the kept shortcut, not with GetShortCut, which is 0 for all entries while
  // disabled.
  if (!entry || entry->ShortCut() == shortCut) return;
  entry->SetShortCut(shortCut);
  Changed();
}

void TQorKeyBindings::ResetToDefault(int i) {
  TQorActionData* entry = GetEntry(i);
  if (!entry) return;
  entry->SetShortCut(entry->DefaultShortCut());
  Changed();
}

void TQorKeyBindings::ApplyDefaultsToNewCommands(std::vector<int>* assigned, std::vector<int>* withoutDefault) {
  // Holds back the announcement that each ResetToDefault asks for: three new commands with
  // defaults replace the binding once, not three times. With none assigned, nothing is announced.
  BeginUpdate();
  for (int i = 0; i < GetCount(); ++i) {
    const TQorActionData* entry = GetEntry(i);
    if (!entry->NoStoredValue()) continue;
    if (entry->DefaultShortCut() != 0) {
      ResetToDefault(i);
      if (assigned) assigned->push_back(i);
    } else if (withoutDefault) {
      withoutDefault->push_back(i);
    }
  }
  EndUpdate();
}

bool TQorKeyBindings::HasUnstoredEntries() const {
  return std::any_of(entries_.begin(), entries_.end(), [](const auto& entry) { return entry->NoStoredValue(); });
}

void TQorKeyBindings::SetDblClickAction(const String& name) {
  if (name == dblClickAction_) return;
  dblClickAction_ = name;
  Changed();
}

void TQorKeyBindings::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  Changed();
}

void TQorKeyBindings::BeginUpdate() {
  // Only the outermost call clears the flag, so a nested update cannot lose a change noted before
  // it. For two nested updates the count goes 0, 1, 2, 1, 0, and a change made inside is announced
  // at the last step.
  if (updateCount_ == 0) pendingChange_ = false;
  ++updateCount_;
}

void TQorKeyBindings::EndUpdate() {
  // A surplus call leaves the count at 0, so it cannot go negative and upset the next update.
  if (updateCount_ > 0) --updateCount_;
  if (updateCount_ == 0 && pendingChange_) Changed();
}

void TQorKeyBindings::Changed() {
  if (updateCount_ > 0) {
    pendingChange_ = true;
    return;
  }
  pendingChange_ = false;
  // The old binding goes before the new one comes, so two are not registered together. Observers
  // are told last and find the new state in place; they are also told when the bindings have just
  // been disabled.
  UnregisterBinding();
  if (enabled_) RegisterBinding();
  KeyBindingsMulticaster().Notify();
}

// Overwrites handler_, so an earlier binding must be unregistered first. Without the keyboard
// service nothing is registered and BindingIndex stays -1.
void TQorKeyBindings::RegisterBinding() {
  auto keyboard = QueryService<IOTAKeyboardServices>(BorlandIDEServices());
  if (!keyboard) return;
  handler_ = std::make_shared<TQorBindingHandler>(self_);
  handler_->SetIndex(keyboard->AddKeyboardBinding(handler_));
}

void TQorKeyBindings::UnregisterBinding() {
  if (!handler_) return;
  // The member is emptied before the IDE is called, so a nested call finds nothing left to remove.
  // The local copy keeps the handler alive until the removal is done.
  const std::shared_ptr<TQorBindingHandler> handler = std::move(handler_);
  handler_.reset();
  const int index = handler->Index();
  handler->SetIndex(-1);
  if (index < 0) return;
  if (auto keyboard = QueryService<IOTAKeyboardServices>(BorlandIDEServices())) keyboard->RemoveKeyboardBinding(index);
}

int TQorKeyBindings::BindingIndex() const { return handler_ ? handler_->Index() : -1; }

bool TQorKeyBindings::Load() {
  loadFailed_ = false;
  // Records and reports a failure without ending the load, so one bad value does not stop the
  // others from being read. Load can therefore return true while LoadFailed is also true.
  auto fail = [this](const std::exception& e) {
    loadFailed_ = true;
    if (reporter_) reporter_(e);
  };
  try {
    TRegistry reg(TRootKey::CurrentUser, true);
    const String ideKey = QueryIDEKey();
    String enabledValue = kEnabledValue;
    if (!reg.OpenKeyReadOnly(BaseKey() + u"\\KeyBindingsEx\\" + ideKey) &&
        !reg.OpenKeyReadOnly(BaseKey() + u"\\KeyBindings\\" + ideKey)) {
      if (!reg.OpenKeyReadOnly(BaseKey() + u"\\KeyBindingsEx")) {
        // Finding no key is not a failure: loadFailed_ stays false, so a later Save may create the
        // key.
        for (auto& entry : entries_) entry->SetNoStoredValue(true);
        return false;
      }
      enabledValue = kOldEnabledValue;
    }
    for (auto& entry : entries_) {
      if (!reg.ValueExists(entry->ActionName())) {
        entry->SetNoStoredValue(true);
        continue;
      }
      try {
        const String text = reg.ReadString(entry->ActionName());
        const std::optional<TShortCut> shortCut = TryStoreTextToShortCut(text);
        if (!shortCut) {
          // Thrown so that a text that cannot be parsed is reported in the same way as a value
          // that cannot be read.
          throw EQoToolsException(Format(u"The key binding %s in %s cannot be read: \"%s\"",
                                         {entry->ActionName(), reg.CurrentPath(), text}));
        }
        // Goes to the entry directly, which updates the action but does not announce every loaded
        // value through Changed.
        entry->SetShortCut(*shortCut);
      } catch (const Exception& e) {
        fail(e);
      }
    }
    if (reg.ValueExists(enabledValue)) {
      try {
        enabled_ = reg.ReadBool(enabledValue);
      } catch (const Exception& e) {
        fail(e);
      }
    }
    if (reg.ValueExists(kDblClickValue)) {
      try {
        dblClickAction_ = reg.ReadString(kDblClickValue);
      } catch (const Exception& e) {
        fail(e);
      }
    }
    return true;
  } catch (const Exception& e) {
    // The store itself cannot be read: every command starts with its
    // default, and nothing is saved over the store.
    for (auto& entry : entries_) entry->SetNoStoredValue(true);
    fail(e);
    return false;
  }
}

// Values are written one after another, so an error halfway leaves the earlier ones in the
// registry. A failed save does not set loadFailed_, and a later call tries again.
bool TQorKeyBindings::Save() {
  if (loadFailed_) return false;
  try {
    TRegistry reg(TRootKey::CurrentUser);
    if (!reg.OpenKey(RegistryKey(), true)) {
      throw ERegistryException(Format(u"Failed to create key %s", {RegistryKey()}));
    }
    // The stored shortcuts, not GetShortCut: saving while disabled keeps them.
    for (const auto& entry : entries_) reg.WriteString(entry->ActionName(), ShortCutToStoreText(entry->ShortCut()));
    reg.WriteBool(kEnabledValue, enabled_);
    reg.WriteString(kDblClickValue, dblClickAction_);
    return true;
  } catch (const Exception& e) {
    if (reporter_) reporter_(e);
    return false;
  }
}

void TQorKeyBindings::BindKeyboard(IOTAKeyBindingServices& services) {
  for (int i = 0; i < GetCount(); ++i) {
    const TShortCut shortCut = entries_[static_cast<std::size_t>(i)]->ShortCut();
    if (shortCut == 0) continue;
    // The procedure captures a copy of self_, not this, because the IDE may hold it longer than
    // this object lives.
    auto self = self_;
    auto proc = [self](IOTAKeyContext& context, TShortCut /*keyCode*/, TKeyBindingResult& result) {
      const auto index = static_cast<int>(reinterpret_cast<std::intptr_t>(context.GetContext()));
      result = *self && (*self)->ExecuteEntry(index) ? krHandled : krUnhandled;
    };
    // The index travels as the context pointer's value and is cast back in the procedure: entry 4
    // goes out as address 4 and returns as 4. It is never dereferenced here. It refers to entries_
    // as it stood at binding time.
    services.AddKeyBinding({shortCut}, proc, reinterpret_cast<void*>(static_cast<std::intptr_t>(i)), kBindingFlags);
  }
}

// Returning false lets the key go on to the IDE, also when the action's own Execute returns false.
// After an exception the answer is true, since the command did start.
bool TQorKeyBindings::ExecuteEntry(int i) {
  TAction* action = GetAction(i);
  if (!action || !QueryEditorControlFocused()) return false;
  try {
    return action->Execute();
  } catch (const std::exception& e) {
    HandleActionException(e);
    return true;
  }
}

// Does not look at enabled_, so the double click works with the key bindings disabled. An empty
// name means no action.
bool TQorKeyBindings::ExecuteDblClickAction() {
  int i = 0;
  return !dblClickAction_.empty() && IndexOfAction(dblClickAction_, i) && ExecuteEntry(i);
}

// ---- TQorBindingHandler ---------------------------------------------------------------

void TQorBindingHandler::BindKeyboard(IOTAKeyBindingServices& bindingServices) {
  // Tests the shared pointer and then what it points to; the second is null once the key bindings
  // are destroyed.
  if (owner_ && *owner_) (*owner_)->BindKeyboard(bindingServices);
}

// ---- observers --------------------------------------------------------------------------

TQorKeyBindingsObserver::TQorKeyBindingsObserver(std::function<void()> onChange) : OnChange(std::move(onChange)) {
  KeyBindingsMulticaster().AddObserver(this);
}

TQorKeyBindingsObserver::~TQorKeyBindingsObserver() { KeyBindingsMulticaster().RemoveObserver(this); }

void TQorKeyBindingsMulticaster::AddObserver(TQorKeyBindingsObserver* observer) {
  // Adding an observer twice has no effect, so it is called once per round.
  if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}

void TQorKeyBindingsMulticaster::RemoveObserver(TQorKeyBindingsObserver* observer) { std::erase(observers_, observer); }

void TQorKeyBindingsMulticaster::Notify() {
  // Works on a copy because a callback may add or remove observers, which would invalidate
  // iterators into the list. With A, B and C, if A's callback destroys B, the check below skips B
  // by its address alone and C is still called.
  const std::vector<TQorKeyBindingsObserver*> round = observers_;
  for (TQorKeyBindingsObserver* observer : round) {
    // Skips one that left during the round.
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) continue;
    if (observer->OnChange) observer->OnChange();
  }
}

TQorKeyBindingsMulticaster& KeyBindingsMulticaster() {
  static TQorKeyBindingsMulticaster multicaster;
  return multicaster;
}

// ---- the singleton ----------------------------------------------------------------------

TQorKeyBindings& KeyBindings(TSettingsErrorReporter reporter) {
  // A reporter passed after creation is ignored. The pointer is set only when the constructor has
  // finished, so KeyBindingsInstance answers nullptr during the load.
  if (!g_keyBindings) g_keyBindings = std::make_unique<TQorKeyBindings>(std::move(reporter));
  return *g_keyBindings;
}

TQorKeyBindings* KeyBindingsInstance() { return g_keyBindings.get(); }

void FreeKeyBindings() {
  // The singleton is gone for the callbacks while it is destroyed.
  std::unique_ptr<TQorKeyBindings> bindings = std::move(g_keyBindings);
  // Does nothing when there was no singleton. A later KeyBindings() call makes a new one and loads
  // again.
  bindings.reset();
}

void SaveKeyBindings() {
  // A failed write goes to the bindings' error reporter.
  if (g_keyBindings) (void)g_keyBindings->Save();
}

}  // namespace qor
