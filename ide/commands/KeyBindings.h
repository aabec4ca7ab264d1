// The add-in's key bindings: one shortcut per command (an IDE action of the
// category "Qor"), kept in the registry per IDE version and made to work in
// the code editor through one IDE keyboard binding; also the command that
// an Alt+double click in the editor runs.
//
// Registry (current user), below the settings base key:
//   \KeyBindingsEx\<IDE key>   read and written: one string value per
//                              command, named by its action
//                              (ShortCutToStoreText: "#49229;Ctrl+Alt+M",
//                              "" for none), "Enabled" (Boolean) and
//                              "DblClickAction" (string)
//   \KeyBindings\<IDE key>     an older key, read when the first is missing
//   \KeyBindingsEx             read when both are missing; the enabled
//                              flag is then "Enabled7"
// A command without a value is new (NoStoredValue); a stored empty value is
// a stored absence of a shortcut and stays so, default or not.
//
// Errors. Load reports what it cannot read to the reporter (a value that
// cannot be read, of another type or a text that names no shortcut such as
// "#abc;Ctrl+Wat", keeps the entry's shortcut) and remembers that it failed:
// after a failed load nothing is ever saved, so a damaged store is not
// overwritten with partial data. A store that cannot be read at all gives
// every command its default shortcut (nothing is saved either). A key that
// cannot be opened for saving skips the save.
//
// Enabled. While enabled exactly one keyboard binding of the add-in is
// registered with the IDE; every announced change (Changed) replaces it,
// and the IDE then binds one key per command with a shortcut. Disabled, no
// binding is registered and GetShortCut answers 0 (the menus show no
// shortcut); the current shortcuts are kept and saved all the same, so
// disabling never loses a shortcut.
//
// Updates. Changes between BeginUpdate and EndUpdate are announced once,
// at the outermost EndUpdate (which re-registers the binding and tells the
// observers, so it is called directly, not from a destructor).
//
// Keys. A bound key runs its command only while the code editor has the
// focus (QueryEditorControlFocused); elsewhere, and for a command whose
// action is gone, the key goes on to the IDE. What the command throws goes
// to the application's exception handler and the key counts as handled.
//
// Observers (TQorKeyBindingsObserver) hear of every announced change; one
// leaves the multicaster when it is destroyed.
//
// The singleton is made on first use by KeyBindings() and freed by
// FreeKeyBindings (which saves, after a successful load). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ide/settings/SettingsStore.h"
#include "platform/ota/OtaServices.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/ActnList.h"

namespace qor {

inline constexpr const Char* kQorActionCategory = u"Qor";
inline constexpr const Char* kDefaultDblClickAction = u"SyncRavonExplorerAction";

// One command.
class TQorActionData {
 public:
  explicit TQorActionData(String actionName) : actionName_(std::move(actionName)) {}

  const String& ActionName() const { return actionName_; }
  TShortCut DefaultShortCut() const { return defaultShortCut_; }
  void SetDefaultShortCut(TShortCut value) { defaultShortCut_ = value; }
  bool Global() const { return global_; }
  void SetGlobal(bool value) { global_ = value; }
  bool NoStoredValue() const { return noStoredValue_; }
  void SetNoStoredValue(bool value) { noStoredValue_ = value; }
  // The stored current shortcut, also while the bindings are disabled.
  TShortCut ShortCut() const { return shortCut_; }

  // The IDE action of that name (first match, ignoring case); nullptr when
  // there is none or it is no TAction.
  TAction* GetAction() const;
  // The action's caption, else the action name.
  String GetCaption() const;
  String GetShortCutText() const;
  // Nothing when equal; else stores it and sets the action's ShortCut.
  void SetShortCut(TShortCut value);

 private:
  TShortCut defaultShortCut_ = 0;
  bool global_ = false;
  bool noStoredValue_ = false;
  String actionName_;
  TShortCut shortCut_ = 0;
};

class TQorBindingHandler;

class TQorKeyBindings {
 public:
  // Collects the actions, loads, registers the binding when enabled. The
  // reporter hears of what the load cannot read.
  explicit TQorKeyBindings(TSettingsErrorReporter reporter = {});
  // Unregisters the binding and saves (unless the load failed or
  // SetSaveOnDestroy(false)).
  ~TQorKeyBindings();
  TQorKeyBindings(const TQorKeyBindings&) = delete;
  TQorKeyBindings& operator=(const TQorKeyBindings&) = delete;

  void CollectActions();

  int GetCount() const { return static_cast<int>(entries_.size()); }
  // nullptr out of range.
  TQorActionData* GetEntry(int i) const;
  String GetActionName(int i) const;
  TAction* GetAction(int i) const;
  TShortCut GetDefaultShortCut(int i) const;
  // The current shortcut; 0 while disabled or out of range.
  TShortCut GetShortCut(int i) const;
  [[nodiscard]] bool IndexOfAction(StringView name, int& index) const;

  void SetDefaultShortCut(StringView action, TShortCut shortCut);
  void MarkGlobal(StringView action);
  bool IsGlobal(StringView action) const;

  void SetShortCut(int i, TShortCut shortCut);
  void ResetToDefault(int i);
  // Every new command (no stored value) with a default gets it, in one
  // update; the indexes of those assigned and of the new ones without a
  // default (for the start-up report).
  void ApplyDefaultsToNewCommands(std::vector<int>* assigned, std::vector<int>* withoutDefault);
  bool HasUnstoredEntries() const;

  const String& DblClickAction() const { return dblClickAction_; }
  void SetDblClickAction(const String& name);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);

  void BeginUpdate();
  void EndUpdate();
  void Changed();

  // Whether a key was found.
  [[nodiscard]] bool Load();
  // False when nothing was written (a failed load, or the key cannot be
  // opened).
  [[nodiscard]] bool Save();
  bool LoadFailed() const { return loadFailed_; }
  // Off: the destructor saves nothing (the data module's own settings
  // could not be read, so nothing of the add-in is written back).
  void SetSaveOnDestroy(bool value) { saveOnDestroy_ = value; }

  // The keyboard binding's work (called back by the IDE).
  void BindKeyboard(IOTAKeyBindingServices& services);
  bool ExecuteEntry(int i);
  bool ExecuteDblClickAction();
  // The registered binding's index; -1 when none.
  int BindingIndex() const;

  // base key + "\KeyBindingsEx" + "\" + the IDE key.
  static String RegistryKey();

 private:
  void RegisterBinding();
  void UnregisterBinding();

  // What the binding and its key procedures reach this object through;
  // cleared first by the destructor.
  std::shared_ptr<TQorKeyBindings*> self_ = std::make_shared<TQorKeyBindings*>(this);

  std::vector<std::unique_ptr<TQorActionData>> entries_;
  String dblClickAction_ = kDefaultDblClickAction;
  bool enabled_ = true;
  std::shared_ptr<TQorBindingHandler> handler_;
  bool pendingChange_ = false;
  int updateCount_ = 0;
  bool loadFailed_ = false;
  bool saveOnDestroy_ = true;
  TSettingsErrorReporter reporter_;
};

// The IDE's view of the binding: partial, "Qor Lumen", "Qor.Lumen"; binds
// through its key bindings object while that exists.
class TQorBindingHandler final : public IOTAKeyboardBinding {
 public:
  explicit TQorBindingHandler(std::shared_ptr<TQorKeyBindings*> owner) : owner_(std::move(owner)) {}
  TBindingType GetBindingType() override { return btPartial; }
  String GetDisplayName() override { return u"Qor Lumen"; }
  String GetName() override { return u"Qor.Lumen"; }
  void BindKeyboard(IOTAKeyBindingServices& bindingServices) override;

  int Index() const { return index_; }
  void SetIndex(int index) { index_ = index; }

 private:
  std::shared_ptr<TQorKeyBindings*> owner_;
  int index_ = -1;
};

// Hears of the key bindings' changes while it exists.
class TQorKeyBindingsObserver {
 public:
  explicit TQorKeyBindingsObserver(std::function<void()> onChange = {});
  ~TQorKeyBindingsObserver();
  TQorKeyBindingsObserver(const TQorKeyBindingsObserver&) = delete;
  TQorKeyBindingsObserver& operator=(const TQorKeyBindingsObserver&) = delete;

  std::function<void()> OnChange;
};

// The observers, in the order they came; Notify calls each that has an
// event. An observer added during Notify is first called by the next one;
// one removed during Notify is not called any more.
class TQorKeyBindingsMulticaster {
 public:
  void AddObserver(TQorKeyBindingsObserver* observer);
  void RemoveObserver(TQorKeyBindingsObserver* observer);
  void Notify();
  int Count() const { return static_cast<int>(observers_.size()); }

 private:
  std::vector<TQorKeyBindingsObserver*> observers_;
};

TQorKeyBindingsMulticaster& KeyBindingsMulticaster();

// The singleton, made on first use (with reporter, when given then).
TQorKeyBindings& KeyBindings(TSettingsErrorReporter reporter = {});
// The singleton, or nullptr.
TQorKeyBindings* KeyBindingsInstance();
void FreeKeyBindings();
// Saves the singleton when it exists.
void SaveKeyBindings();

}  // namespace qor
