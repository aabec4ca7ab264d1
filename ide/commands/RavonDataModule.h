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
//
// The IDE's menus (ide/commands/IdeMenus.h): the creation puts the explorer
// item and the command submenu into the View menu, makes the IDE
// integration options (ide/settings/IdeIntegrationOptions.h) and moves the
// submenu into the main menu (the stored UseMainMenu, loaded with the
// settings, may move it back); the hot keys are re-thought once the
// settings are in. The destruction takes every item out again.
//
// The start-up timer (one shot, 250 ms after the creation): the first-run
// document (JumpStart below), the report of the new key bindings, the
// command submenu's structure, then the key-bindings observer that switches
// the editor message hook (ide/bridge/EditorMessageHook.h) on exactly while
// a double-click command is set. The new commands take their default
// shortcuts at the creation already, so that their keys work from the
// start; the timer's report lists what they took, in the message view:
//   Default key bindings assigned to (new) commands:
//   Ctrl+Alt+M  ->  Add Method
//   New commands available for key bindings (no key binding assigned):
//   Add Record
//   Use Properties|Key bindings tab to change key bindings
// (each block only when it has lines; nothing at all when every command had
// a stored value, so a second start writes nothing).
//
// JumpStart: unless the value "JumpStart" exists under the settings base
// key, the first-run document (the library's folder + "qorjumpstart.html")
// is opened through JumpStartOpener, and only when that file exists is
// "JumpStart" = "1" written, so a missing document is looked for again at
// the next start.
//
// Edit windows: every edit window of the screen (class "TEditWindow", not
// being designed) and the top one whenever the top module is bound is
// hooked: the editor message hook watches it and its "EditorLocalMenu"
// gets the add-in's item once. A double click on its "Editor" control
// posts 1024 to the module's hidden window; the handler runs the key
// bindings' double-click command when, by then, Alt is down and Ctrl and
// Shift are up.
//
// AllowShortCut: a command fired by a TQorMenuItem's shortcut while the
// focus is outside the code editor does not run, unless its command is
// global or the item was clicked (its key is not down with exactly its
// modifiers); a toolbar's items, other senders and the code editor always
// run. A refused up or down arrow goes on to the form designer of the top
// edit window when the focus is on its designer page.
#pragma once

#include <memory>
#include <vector>

#include "ide/commands/AddinCSharpHooks.h"
#include "ide/commands/EditorToolsDataModule.h"
#include "ide/settings/SettingsStore.h"
#include "platform/os/MainLoop.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/classes/Component.h"

namespace qor {

class TDelphiIDEIntegrationOptions;
class TOneShotTimer;
class TQorIdeMenus;
class TQorKeyBindingsObserver;
class TCustomForm;

inline constexpr UINT kEditorDblClickMessage = 1024;
inline constexpr std::uint32_t kStartUpDelayMs = 250;
inline constexpr const Char* kJumpStartValue = u"JumpStart";
inline constexpr const Char* kAssignedKeysHeader = u"Default key bindings assigned to (new) commands:";
inline constexpr const Char* kAssignedKeyLine = u"%s  ->  %s";
inline constexpr const Char* kUnassignedKeysHeader =
    u"New commands available for key bindings (no key binding assigned):";
inline constexpr const Char* kKeyBindingsHint = u"Use Properties|Key bindings tab to change key bindings";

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

  // ---- overrides of the editor-tools module
  bool AllowShortCut(TObject* sender) override;
  void AttachTopModuleObserver() override;

  // ---- the IDE's menus and edit windows
  TQorIdeMenus& Menus() const { return *menus_; }
  TDelphiIDEIntegrationOptions* IntegrationOptions() const;
  // nullptr: the top edit window's form.
  void HookEditWindow(TCustomForm* form);
  void HookOpenEditWindows();
  void HookEditWindowsIfNeeded();
  // The editor message hook's double click (see the header).
  void EditorDoubleClicked(TControl* control);
  // The key-bindings observer's callback.
  void UpdateEditorHook();

  // ---- the start-up timer's steps
  bool StartUpDone() const { return startUpDone_; }
  void RunJumpStartOnce();
  void ReportNewKeyBindings();
  // Where the first-run document goes (ShellOpen by default).
  static TOpenFileHandlerSlot& JumpStartOpener();
  static String JumpStartFileName();

 private:
  void StartUpTimerTimer();
  void HandleMessage(TMessage& message);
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
  bool ownsIntegrationOptions_ = false;
  bool settingsLoaded_ = false;
  bool startUpDone_ = false;
  bool shuttingDown_ = false;
  std::unique_ptr<TQorIdeMenus> menus_;
  std::unique_ptr<TOneShotTimer> startUpTimer_;
  std::unique_ptr<TQorKeyBindingsObserver> keyBindingsObserver_;
  HWND messageWindow_ = 0;
  TIdleHandlerId idleHandler_ = 0;
  // What the creation's defaults gave the new commands, for the report.
  std::vector<int> newAssigned_;
  std::vector<int> newWithoutDefault_;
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
