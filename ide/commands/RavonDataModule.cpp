#include "ide/commands/RavonDataModule.h"

#include "codemodel/cache/KnownModules.h"
#include "codemodel/cache/ModuleCache.h"
#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "codemodel/pascal/DelphiExplorerSupport.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "editing/pascal/operations/uses/UsesPresets.h"
#include "editing/records/ModuleEditorOptions.h"
#include "editing/sorting/CSharpSortOrder.h"
#include "entityeditors/dialogs/DialogPresets.h"
#include "entityeditors/dialogs/EntityDialog.h"
#include "entityeditors/properties/CSPropertyEditor.h"
#include "entityeditors/properties/FieldEditor.h"
#include "entityeditors/properties/IndexerEditor.h"
#include "entityeditors/properties/PropertyEditor.h"
#include "entityeditors/small/SmallDialogs.h"
#include "entityeditors/snippets/CodeSnippetsFrame.h"
#include "entityeditors/types/TypeDialogs.h"
#include "foundation/core/MessageServer.h"
#include "foundation/core/Timers.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/forms/Editable.h"
#include "foundation/forms/ShortCutText.h"
#include "foundation/stores/IDEVersions.h"
#include "foundation/stores/SettingsKey.h"
#include "ide/bridge/EditorMessageHook.h"
#include "ide/bridge/IdeVersion.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "ide/commands/AddinCSharpHooks.h"
#include "ide/commands/AddinEditorHooks.h"
#include "ide/commands/CommandTable.h"
#include "ide/commands/IdeMenus.h"
#include "ide/commands/KeyBindings.h"
#include "ide/settings/IdeIntegrationOptions.h"
#include "ide/settings/RavonOptions.h"
#include "ide/trackers/CurrentEntityTracker.h"
#include "ide/trackers/ModuleLink.h"
#include "ide/trackers/QorModuleCache.h"
#include "ide/trackers/TopModuleTracker.h"
#include "platform/os/Registry.h"
#include "platform/ota/OtaDesigner.h"
#include "platform/rtl/streams/Resources.h"
#include "platform/rtl/system/Files.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/Keyboard.h"
#include "tools/indexer/IndexerHost.h"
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
  InitFieldEditor();
  InitCSPropertyEditor();
  InitIndexerEditor();
  RegisterSmallEntityEditors();
  RegisterTypeEntityEditors();
  RegisterCodeSnippetEditors();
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
  // The indexer's commands reach its window (made on their first use).
  InstallSourceIndexerInterface();
  // The editor pages' own commands, counted with the others.
  Usage().RegisterCommand(kUsageCategoryEditor, u"Activate Editor Page", u"Activate Editor Page");
  Usage().RegisterCommand(kUsageCategoryEditor, u"Close Active Page", u"Close Active Page");
  // The window the editor's double clicks are posted to.
  if (MainLoop()) messageWindow_ = AllocateHWnd([this](TMessage& message) { HandleMessage(message); });
  menus_ = std::make_unique<TQorIdeMenus>(*this);
  menus_->BeginMenuUpdate();
  // The commands into the IDE's action list (with their images), then the
  // explorer item and the command submenu into its menus.
  ToolsAPIUtils().RegisterActions(QorActions(), nullptr);
  if (TAction* explorer = FindAction(u"ShowRavonExplorerAction")) {
    menus_->ShowExplorerItem().SetImageIndex(explorer->ImageIndex());
  }
  menus_->InstallExplorerMenuItems();
  if (!IDEIntegrationOptions()) {
    IDEIntegrationOptions() = std::make_unique<TDelphiIDEIntegrationOptions>();
    ownsIntegrationOptions_ = true;
  }
  if (TDelphiIDEIntegrationOptions* options = IntegrationOptions()) {
    options->OnMainMenuCaptionChanged = [this] { menus_->UpdateMainMenuCaption(); };
    options->OnUseMainMenuChanged = [this](bool value) { menus_->SetSubmenuInMainMenu(value); };
    menus_->MainMenuCaption = [options] { return options->MainMenuCaption(); };
  }
  // Into the main menu; a stored UseMainMenu False, loaded below, moves it
  // back.
  menus_->PlaceActionsMenu();
  // New properties get a write method by default in every language, unless
  // the loaded settings say otherwise.
  ForceWriteAccessorsAll();
  settingsLoaded_ = LoadSettings(SettingsKey(), SettingsSuffix(), reporter_);
  menus_->EndMenuUpdate();
  // What the module cache learnt in the runs before (its file is tagged
  // with the IDE version: its short name without blanks and controls).
  String token;
  for (const Char ch : IDEVersionShortName(kIdeVersionId)) {
    if (ch > u' ') token += ch;
  }
  KnownModulesCache().SetPrefix(token);
  if (settingsLoaded_ && RavonOptions().PersistentModuleInfo()) KnownModulesCache().LoadIfExists();
  StartCSSortOrder(reporter_);
  // The key bindings over the IDE's actions of the category "Qor", with
  // their defaults.
  RegisterDefaultKeyBindings(KeyBindings(reporter_));
  // Commands without a stored shortcut (all of them at the first start)
  // take their defaults, so that Ctrl+Alt+M adds a method from the start;
  // the start-up timer reports them.
  // A store that could not be read tells nothing about which commands are
  // new: their defaults stand, unreported.
  if (KeyBindings().HasUnstoredEntries()) {
    const bool report = !KeyBindings().LoadFailed();
    KeyBindings().ApplyDefaultsToNewCommands(report ? &newAssigned_ : nullptr, report ? &newWithoutDefault_ : nullptr);
  }
  // The popup command's menu: the commands by their groups.
  FillQorPopupMenu();
  startUpTimer_ = std::make_unique<TOneShotTimer>(nullptr);
  startUpTimer_->SetName(u"StartUpTimer");
  startUpTimer_->SetInterval(kStartUpDelayMs);
  startUpTimer_->OnTimer = [this](TObject*) { StartUpTimerTimer(); };
  startUpTimer_->SetEnabled(true);
  EditorHookManager().OnDblClick = [this](TControl* control) { EditorDoubleClicked(control); };
  // The editor-tools module attached its observer before this module's
  // override existed: the view and module changes now hook edit windows.
  AttachTopModuleObserver();
  TopModuleChanged();
  HookEditWindowsIfNeeded();
  HookOpenEditWindows();
  // Undo Last follows its buffer's undo state while the IDE is idle.
  if (TMainLoop* loop = MainLoop()) {
    idleHandler_ = loop->AddIdleHandler([this](bool&) {
      bool handled = false;
      QorActionsUpdate(nullptr, handled);
    });
  }
}

TRavonDataModule::~TRavonDataModule() {
  shuttingDown_ = true;
  if (idleHandler_ != 0) {
    if (TMainLoop* loop = MainLoop()) loop->RemoveIdleHandler(idleHandler_);
    idleHandler_ = 0;
  }
  startUpTimer_.reset();
  keyBindingsObserver_.reset();
  // The editor message hook and its components on the edit windows.
  FreeEditorHookManager();
  if (messageWindow_ != 0) DeallocateHWnd(messageWindow_);
  messageWindow_ = 0;
  if (TDelphiIDEIntegrationOptions* options = IntegrationOptions()) {
    options->OnMainMenuCaptionChanged = nullptr;
    options->OnUseMainMenuChanged = nullptr;
  }
  // Every item out of the IDE's menus.
  menus_.reset();
  // Settings that were never loaded are not written; a failed write went to
  // the reporter.
  (void)SaveAllSettings();
  if (ownsIntegrationOptions_) IDEIntegrationOptions().reset();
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

TDelphiIDEIntegrationOptions* TRavonDataModule::IntegrationOptions() const {
  return dynamic_cast<TDelphiIDEIntegrationOptions*>(IDEIntegrationOptions().get());
}

// ---- the start-up timer -----------------------------------------------------------------

void TRavonDataModule::StartUpTimerTimer() {
  if (startUpDone_) return;
  startUpDone_ = true;
  RunJumpStartOnce();
  ReportNewKeyBindings();
  menus_->BuildMenus();
  keyBindingsObserver_ = std::make_unique<TQorKeyBindingsObserver>([this] { UpdateEditorHook(); });
  UpdateEditorHook();
}

TOpenFileHandlerSlot& TRavonDataModule::JumpStartOpener() {
  static TOpenFileHandlerSlot slot;
  return slot;
}

String TRavonDataModule::JumpStartFileName() { return SettingsDataFolder() + u"qor" + u"jumpstart.html"; }

void TRavonDataModule::RunJumpStartOnce() {
  const String key = u"\\" + SettingsKey();
  try {
    {
      TRegistry reg(TRootKey::CurrentUser, true);
      if (reg.OpenKeyReadOnly(key) && reg.ValueExists(kJumpStartValue)) return;
    }
    const String document = JumpStartFileName();
    // Without the document nothing is written: the next start looks again.
    if (!FileExists(document)) return;
    TRegistry reg(TRootKey::CurrentUser);
    if (!reg.OpenKey(key, true)) return;
    reg.WriteString(kJumpStartValue, u"1");
    if (const TOpenFileHandler open = JumpStartOpener().Get()) (void)open(document);
  } catch (const Exception& e) {
    if (reporter_) reporter_(e);
  }
}

namespace {

// ShortCutToTextEx, and for the punctuation keys it has no name for (Ctrl
// with the key left of 1, 0xC0, is a default) the key's character on a US
// keyboard, so that no line of the report shows an empty shortcut.
String ReportShortCutText(TShortCut shortCut) {
  String text = ShortCutToTextEx(shortCut);
  if (!text.empty()) return text;
  struct TKeyChar {
    TWord key;
    Char ch;
  };
  static constexpr TKeyChar kKeys[] = {{0xBA, u';'},  {0xBB, u'='}, {0xBC, u','}, {0xBD, u'-'},
                                       {0xBE, u'.'},  {0xBF, u'/'}, {0xC0, u'`'}, {0xDB, u'['},
                                       {0xDC, u'\\'}, {0xDD, u']'}, {0xDE, u'\''}};
  const TWord key = static_cast<TWord>(shortCut & 0xFF);
  for (const TKeyChar& k : kKeys) {
    if (k.key != key) continue;
    text = ShortCutToText(static_cast<TShortCut>((shortCut & 0xFF00) | u'1'));
    if (const std::size_t one = text.rfind(u'1'); one != String::npos) text[one] = k.ch;
    return text;
  }
  return IntToStr(static_cast<int>(shortCut));
}

}  // namespace

void TRavonDataModule::ReportNewKeyBindings() {
  TQorKeyBindings* bindings = KeyBindingsInstance();
  if (!bindings || (newAssigned_.empty() && newWithoutDefault_.empty())) return;
  std::vector<String> assigned;
  std::vector<String> unassigned;
  for (int i : newAssigned_) {
    if (const TQorActionData* entry = bindings->GetEntry(i)) {
      assigned.push_back(Format(kAssignedKeyLine, {ReportShortCutText(entry->DefaultShortCut()), entry->GetCaption()}));
    }
  }
  for (int i : newWithoutDefault_) {
    if (const TQorActionData* entry = bindings->GetEntry(i)) unassigned.push_back(entry->GetCaption());
  }
  newAssigned_.clear();
  newWithoutDefault_.clear();
  TQorMessageServer& server = MessageServer();
  const auto send = [&server](const String& text) { server.AddMessage(String(), text, 1, 1); };
  if (!assigned.empty()) {
    send(kAssignedKeysHeader);
    for (const String& line : assigned) send(line);
  }
  if (!unassigned.empty()) {
    send(kUnassignedKeysHeader);
    for (const String& line : unassigned) send(line);
  }
  if (assigned.empty() && unassigned.empty()) return;
  send(kKeyBindingsHint);
  server.ShowMessages();
}

// ---- edit windows and the editor's double click --------------------------------------------

void TRavonDataModule::AttachTopModuleObserver() {
  TEditorToolsDataModule::AttachTopModuleObserver();
  TopModuleObserver().OnViewActivated = [this](TTopModuleObserver&) { HookEditWindowsIfNeeded(); };
  TopModuleObserver().OnModuleSwitched = [this](TTopModuleObserver&) { HookEditWindowsIfNeeded(); };
}

void TRavonDataModule::HookEditWindow(TCustomForm* form) {
  if (shuttingDown_ || !menus_) return;
  if (!form) form = ToolsAPIUtils().GetTopEditWindowForm();
  if (!form) return;
  EditorHookManager().HookForm(form);
  TPopupMenu* popup = ToolsAPIUtils().GetEditorLocalMenu(form);
  if (popup && !HasQorMenuItem(*popup)) {
    menus_->AddQorPopupItem(*popup);
    TopModuleChanged();
  }
}

void TRavonDataModule::HookOpenEditWindows() {
  TScreen* screen = Screen();
  if (!screen) return;
  std::vector<TCustomForm*> windows;
  for (int i = 0; i < screen->FormCount(); ++i) {
    TCustomForm* form = screen->Forms(i);
    if (form && !(form->ComponentState() & csDesigning) && SameText(form->ClassName(), u"TEditWindow")) {
      windows.push_back(form);
    }
  }
  for (TCustomForm* form : windows) HookEditWindow(form);
}

void TRavonDataModule::HookEditWindowsIfNeeded() {
  TQorModuleLink* link = GetModuleLink();
  if (link && link->BoundModule()) HookEditWindow(nullptr);
}

void TRavonDataModule::UpdateEditorHook() {
  TQorKeyBindings* bindings = KeyBindingsInstance();
  EditorHookManager().SetEnabled(bindings && !bindings->DblClickAction().empty());
}

void TRavonDataModule::EditorDoubleClicked(TControl* control) {
  if (control && control->Name() == u"Editor" && messageWindow_ != 0) {
    PostMessage(messageWindow_, kEditorDblClickMessage);
  }
}

void TRavonDataModule::HandleMessage(TMessage& message) {
  if (message.Msg != kEditorDblClickMessage) return;
  try {
    if (KeyIsDown(VK_MENU) && !KeyIsDown(VK_CONTROL) && !KeyIsDown(VK_SHIFT)) {
      if (TQorKeyBindings* bindings = KeyBindingsInstance()) (void)bindings->ExecuteDblClickAction();
    }
  } catch (const std::exception& e) {
    if (TApplication* application = Application()) {
      application->HandleException(e);
    } else {
      HandleException(e);
    }
  }
}

// ---- the shortcut guard -----------------------------------------------------------------

bool TRavonDataModule::AllowShortCut(TObject* sender) {
  TObject* component = sender;
  if (auto* action = dynamic_cast<TBasicAction*>(sender); action && action->ActionComponent()) {
    component = action->ActionComponent();
  }
  auto* item = dynamic_cast<TQorMenuItem*>(component);
  // A toolbar's item runs with the toolbar as its ActionComponent.
  if (!item || ToolsAPIUtils().EditorControlFocused()) return true;
  TBasicAction* action = item->QorAction() ? item->QorAction() : item->Action();
  const TShortCut shortCut = item->ShortCut();
  if (shortCut == 0 || !action) return true;
  if (TQorKeyBindings* bindings = KeyBindingsInstance(); bindings && bindings->IsGlobal(action->Name())) return true;
  const TWord key = static_cast<TWord>(shortCut & 0xFF);
  const TShiftState wanted =
      ((shortCut & scShift) ? ssShift : 0) | ((shortCut & scCtrl) ? ssCtrl : 0) | ((shortCut & scAlt) ? ssAlt : 0);
  // Not the key with exactly its modifiers: the item was clicked.
  if (!KeyIsDown(key) || KeyboardShiftState() != wanted) return true;
  // The shortcut was pressed outside the code editor: it does not run, but
  // an arrow still reaches the form designer the focus is in, which moves
  // its selection (with Alt when the shortcut has it, as the key's message
  // says).
  if (key == VK_UP || key == VK_DOWN) {
    TScreen* screen = Screen();
    TControl* focused = screen ? screen->ActiveControl() : nullptr;
    TCustomForm* form = focused ? focused->ParentForm() : nullptr;
    if (form && form == ToolsAPIUtils().GetTopEditWindowForm() &&
        ToolsAPIUtils().GetEditWindowPageKind(form) == epkFormDesigner) {
      if (auto editor = std::dynamic_pointer_cast<INTAFormEditor>(ToolsAPIUtils().GetCurrentFormEditor())) {
        if (auto designer = editor->GetFormDesigner()) designer->KeyDown(key, (shortCut & scAlt) ? ssAlt : 0);
      }
    }
  }
  return false;
}

bool TRavonDataModule::SaveAllSettings() {
  if (!settingsLoaded_) return false;
  return SaveSettings(SettingsKey(), SettingsSuffix(), reporter_);
}

}  // namespace qor
