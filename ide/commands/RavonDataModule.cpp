#include "ide/commands/RavonDataModule.h"

#include "codemodel/cache/KnownModules.h"
#include "codemodel/cache/ModuleCache.h"
#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "codemodel/pascal/DelphiExplorerSupport.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "editing/pascal/operations/uses/UsesPresets.h"
#include "editing/records/ModuleEditorOptions.h"
#include "editing/sorting/CSharpSortOrder.h"
#include "entityeditors/dialogs/DialogPresets.h"
#include "entityeditors/dialogs/EntityDialog.h"
#include "entityeditors/properties/PropertyEditor.h"
#include "entityeditors/small/SmallDialogs.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/forms/Editable.h"
#include "foundation/stores/IDEVersions.h"
#include "foundation/stores/SettingsKey.h"
#include "ide/bridge/IdeVersion.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "ide/commands/AddinCSharpHooks.h"
#include "ide/commands/AddinEditorHooks.h"
#include "ide/commands/CommandTable.h"
#include "ide/commands/KeyBindings.h"
#include "ide/settings/RavonOptions.h"
#include "ide/trackers/CurrentEntityTracker.h"
#include "ide/trackers/QorModuleCache.h"
#include "ide/trackers/TopModuleTracker.h"
#include "platform/rtl/streams/Resources.h"
#include "wizards/shortcuts/ShortcutWizards.h"
#include "wizards/snippets/CodeSnippets.h"
#include "wizards/snippets/QorCodeSnippets.h"
#include "wizards/templates/Surrounds.h"
#include "wizards/templates/TemplatePalette.h"
#include "wizards/texttools/CodeAlignment.h"
#include "wizards/texttools/TextWizards.h"

namespace qor {

namespace {

TRavonDataModule* g_dataModule = nullptr;

}  // namespace

TRavonDataModule* RavonDataModule() { return g_dataModule; }

String TRavonDataModule::SettingsKey() { return SettingsBaseKey(kSettingsVersion); }
String TRavonDataModule::SettingsSuffix() { return IdeSettingsSuffix(); }

TRavonDataModule::TRavonDataModule(TComponent* owner, TSettingsErrorReporter reporter)
    : TEditorToolsDataModule(owner), reporter_(std::move(reporter)) {
  g_dataModule = this;
  // The engines' questions and notices ("No editor found ...", "... already
  // exists. Continue?") reach the user.
  if (TQuestionHandler previous = SetQuestionHandler(RouteQuestionsToDialogs()))
    SetQuestionHandler(std::move(previous));
  else
    ownsQuestionHandler_ = true;
  // The built-in surround, documentation and attribute templates, which the
  // template stores write when their files are missing.
  InitSurrounds();
  AddMainCommands();
  // The code model's process objects.
  if (!ModuleExplorerRegistry()) {
    // The parsers of both languages, registered for the module cache.
    StartPascalParsing();
    StartCSharpParsing();
    ownsExplorerRegistry_ = true;
  }
  if (!CurrentModuleCache()) cache_ = std::make_unique<TQorModuleCache>();
  // The entity dialogs the module editors open by their items' editor kinds.
  InitEditorFactory();
  InitEntityEditors();
  InitPropertyEditor();
  RegisterSmallEntityEditors();
  // The wizards the commands run by class name, and their dialogs' editors.
  RegisterTextWizards();
  RegisterCodeAlignmentWizard();
  RegisterShortcutWizards();
  // The class template repository shows the template registry's messages.
  (void)ClassTemplateRepository();
  CreateTrackers();
  ConnectTrackers();
  // The snippet stores before the settings, which load their files.
  InitCodeSnippets();
  InitQorCodeSnippets();
  // The module editors' commands take their answers (macros, snippets,
  // templates, the history, ...) from the subsystems above.
  editorHooks_ = std::make_unique<TModuleEditorHooksScope>(AddinModuleEditorHooks(ModuleEditorHooks()));
  csharpHooks_ = std::make_unique<TAddinCSharpHooks>();
  settingsLoaded_ = LoadSettings(SettingsKey(), SettingsSuffix(), reporter_);
  // What the module cache learnt in the runs before (its file is tagged
  // with the IDE version).
  KnownModulesCache().SetPrefix(StringReplace(IDEVersionShortName(kIdeVersionId), u" ", u"", rfReplaceAll));
  if (settingsLoaded_ && RavonOptions().PersistentModuleInfo()) KnownModulesCache().LoadIfExists();
  StartCSSortOrder(reporter_);
  // The commands into the IDE's action list, then the key bindings over the
  // IDE's actions of the category "Qor", with their defaults.
  ToolsAPIUtils().RegisterActions(QorActions(), nullptr);
  RegisterDefaultKeyBindings(KeyBindings(reporter_));
  // Commands without a stored shortcut (all of them at the first start)
  // take their defaults, so that Ctrl+Alt+M adds a method from the start.
  if (KeyBindings().HasUnstoredEntries()) KeyBindings().ApplyDefaultsToNewCommands(nullptr, nullptr);
  // The popup command's menu: the commands by their groups.
  FillQorPopupMenu();
}

TRavonDataModule::~TRavonDataModule() {
  // Settings that were never loaded are not written; a failed write went to
  // the reporter.
  (void)SaveAllSettings();
  // Saves the key bindings (unless their load, or the settings' load,
  // failed) and takes the IDE's keyboard binding out.
  if (TQorKeyBindings* bindings = KeyBindingsInstance(); bindings && !settingsLoaded_) {
    bindings->SetSaveOnDestroy(false);
  }
  FreeKeyBindings();
  FreeTrackers();
  // The hooks go before the subsystems they call.
  csharpHooks_.reset();
  editorHooks_.reset();
  DoneCodeSnippets();
  FreeEditorOptions();
  // The dialogs' shared forms go while the IDE looks; the process's resources
  // are the host's, so the add-in takes its own back.
  DoneEntityEditors();
  UnregisterResource(kDefaultDialogPresetsResource);
  for (int kind = 0; kind < kEmbraceStoreKindCount; ++kind) UnregisterResource(EmbraceStoreKindInfo(kind).resourceName);
  FreeUsesClauseServer();
  UnregisterShortcutWizards();
  FreeClassTemplateRepository();
  FreeCodeTemplateRegistry();
  UnregisterCodeAlignmentWizard();
  UnregisterTextWizards();
  DoneEditorFactory();
  // The cache first: its refresh thread parses through the registry.
  cache_.reset();
  if (ownsExplorerRegistry_) {
    // The languages stay for the dialogs; the library frees them.
    StopCSharpParsing();
    UnregisterDelphiExplorer();
    DoneDelphiExplorerSupport();
    UnregisterResource(kGlobalDelegatesResource);
    DoneModuleExplorerRegistry();
  }
  if (ownsQuestionHandler_) SetQuestionHandler(TQuestionHandler());
  if (g_dataModule == this) g_dataModule = nullptr;
}

void TRavonDataModule::CreateTrackers() {
  // The top-module tracker first: the entity tracker takes its link.
  if (!TopModuleTracker()) {
    auto top = std::make_unique<TDelphiTopModuleTracker>();
    // A modified module's last editing position goes to the history.
    top->OnLastEditPosition = [](const String& fileName, int topLine, int caretLine) {
      QorHistoryManager().LastEditingPosition().SetPosition(fileName, topLine, caretLine);
    };
    SetTopModuleTracker(std::move(top));
    ownsTopModuleTracker_ = true;
  }
  if (!CurrentEntityTracker()) {
    SetCurrentEntityTracker(std::make_unique<TCurrentEntityTracker>());
    ownsEntityTracker_ = true;
  }
  methodSampler_ = std::make_unique<TMethodSampler>();
  historyNavigator_ = std::make_unique<THistoryNavigator>();
}

void TRavonDataModule::FreeTrackers() {
  methodSampler_.reset();
  historyNavigator_.reset();
  if (ownsEntityTracker_) FreeCurrentEntityTracker();
  if (ownsTopModuleTracker_) FreeTopModuleTracker();
  ownsEntityTracker_ = ownsTopModuleTracker_ = false;
}

void StartCSSortOrder(const TSettingsErrorReporter& reporter) {
  // The questions of the read go to the dialog service on this (the main)
  // thread, whatever handler is installed.
  QuestionHandlerScope questions(RouteQuestionsToDialogs());
  try {
    InitCSSortOrder(String());
  } catch (const std::exception& e) {
    // The defaults (or what was read) stay in use.
    if (reporter) reporter(e);
  }
}

bool TRavonDataModule::SaveAllSettings() {
  if (!settingsLoaded_) return false;
  return SaveSettings(SettingsKey(), SettingsSuffix(), reporter_);
}

}  // namespace qor
