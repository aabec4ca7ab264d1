// The main data module: what the add-in wires into the IDE at start-up and
// takes out again at shut-down.
//
// Creation, in order: the question handler (the questions and notices of
// the engines shown through the dialog service), the default template
// resources, the module explorer registry and the module cache,
// the trackers (top module, current entity, with the method sampler and
// the history navigator), the code snippet stores (with the add-in's
// snippet types), then every setting through the settings store, then the
// C# sorting order (StartCSSortOrder); the result of the settings load is
// kept, and only when it succeeded does the destruction save the settings
// again, so a damaged registry is never overwritten with partial data; then
// the key bindings (ide/commands/KeyBindings.h). The editor-tools commands (the base
// class) and the main data module's own join the IDE's action list before
// the key bindings collect them; the key bindings then get the default key
// list (ide/commands/CommandTable.h). Destruction, in order: the settings save, the
// key bindings (saved unless their own load or the settings' load failed),
// the trackers, then the snippet stores, the editing options, the explorer
// registry and the module cache are freed.
//
// The settings errors go to the reporter given (the message view of the
// IDE, from the library's start-up); unset, to the application's exception
// handler.
#pragma once

#include <memory>

#include "ide/commands/AddinCSharpHooks.h"
#include "ide/commands/EditorToolsDataModule.h"
#include "ide/settings/SettingsStore.h"
#include "platform/rtl/classes/Component.h"

namespace qor {

class THistoryNavigator;
class TMethodSampler;
class TModuleCache;
class TAddinCSharpHooks;
class TModuleEditorHooksScope;

class TRavonDataModule : public TEditorToolsDataModule {
  QOR_PERSISTENT_CLASS(TRavonDataModule)

 public:
  explicit TRavonDataModule(TComponent* owner = nullptr, TSettingsErrorReporter reporter = {});
  ~TRavonDataModule() override;

  bool SettingsLoaded() const { return settingsLoaded_; }
  // Saves every setting when the load succeeded; false when nothing was
  // saved or a step failed (reported).
  [[nodiscard]] bool SaveAllSettings();

  // The settings base key below the current user and the IDE suffix.
  static String SettingsKey();
  static String SettingsSuffix();

 private:
  // The top-module tracker (its last editing positions go to the history),
  // the current-entity tracker, each unless the process has one, and the
  // method sampler and the history navigator.
  void CreateTrackers();
  void FreeTrackers();

  TSettingsErrorReporter reporter_;
  std::unique_ptr<TModuleCache> cache_;
  std::unique_ptr<TMethodSampler> methodSampler_;
  std::unique_ptr<THistoryNavigator> historyNavigator_;
  // The module editor's hooks of the add-in's subsystems, installed while
  // the data module lives (the ones before come back at its end).
  std::unique_ptr<TModuleEditorHooksScope> editorHooks_;
  std::unique_ptr<TAddinCSharpHooks> csharpHooks_;
  // The questions and notices of the code below the widgets go to the
  // dialog service while the data module lives (unless the process had a
  // handler of its own).
  bool ownsQuestionHandler_ = false;
  bool ownsTopModuleTracker_ = false;
  bool ownsEntityTracker_ = false;
  bool ownsExplorerRegistry_ = false;
  bool settingsLoaded_ = false;
};

// The C# sorting order read from "SortingOrder.txt" in the shared folder
// and written back (so a missing file is created with the defaults); the
// questions about missing entries are shown through the dialog service
// (platform/ui/base/Dialogs.h), and a failure to read or write the file goes to
// reporter, the values read so far (or the defaults) staying in use.
void StartCSSortOrder(const TSettingsErrorReporter& reporter);

// The process's data module while it exists.
TRavonDataModule* RavonDataModule();

}  // namespace qor
