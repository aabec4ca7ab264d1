#include "ide/addin/Library.h"

#include "ide/views/DesignInfoExtractors.h"

#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "explorer/filters/FilterHandler.h"
#include "foundation/core/MessageServer.h"
#include "foundation/core/Timers.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/DebugOptions.h"
#include "foundation/stores/SettingsCopier.h"
#include "foundation/stores/VersionRes.h"
#include "ide/addin/Expert.h"
#include "ide/bridge/IdeMessageServer.h"
#include "ide/bridge/IdeServices.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "ide/settings/RavonOptions.h"
#include "ide/settings/SettingsStore.h"
#include "ide/views/DesignInfoExtractors.h"
#include "ide/views/EditorInterface.h"
#include "platform/rtl/system/SysUtils.h"
#include "tools/metrics/MetricsHandlers.h"
#include "tools/search/IdentifierSearchPopups.h"
#include "wizards/properties/PropertyLinks.h"

namespace qor {

namespace {

String g_caption;
std::vector<String> g_documents;
// The language objects were made by the start (not by a host that shares them).
bool g_ownsLanguages = false;

// The first start after an upgrade offers the previous version's settings,
// before anything reads the settings store. The question reaches the user
// through the installed question handler, or through the dialogs while this
// runs when none is installed yet (the main data module installs its own
// later).
void OfferPreviousVersionSettings() {
  TQuestionHandler previous = SetQuestionHandler(RouteQuestionsToDialogs());
  const bool hadHandler = static_cast<bool>(previous);
  if (hadHandler) SetQuestionHandler(std::move(previous));
  static_cast<void>(CopyPreviousVersionSettings());
  if (!hadHandler) SetQuestionHandler(TQuestionHandler());
}

}  // namespace

String OptionsDialogCaption() { return g_caption; }
const std::vector<String>& DocumentationEntries() { return g_documents; }

void InitializeLibrary() {
  InitializeTimers();
  OfferPreviousVersionSettings();
  // The language objects outlive the main data module, which registers the
  // parsers and the entity dialogs (whose shared forms observe them).
  g_ownsLanguages = !SourceLanguagesInitialized();
  InitSourceLanguages();
  // The parsers read design information from the source through these.
  RegisterDesignInfoExtractors();
  // A property's accessors and state field know their property.
  RegisterPropertyLinks();
  // The editing options classes of the languages, in link order: the
  // add-in's Pascal options replace the plain Pascal editor's.
  RegisterPascalEditorOptions();
  RegisterQorPascalEditorOptions();
  RegisterCSharpEditorOptions();
  SetMessageServer(std::make_unique<TQorD7MessageServer>());
  // The expert registers the build's IDE services class.
  RegisterIDEServicesClass(&NewIDEServices<TQorIDEServices>);
  CreateToolServicesInstance();
  // The explorer's filter groups on its toolbars and menus check through
  // the handler's hooks, installed for the library's life.
  InitFilterHandler();
  // The parsers collect the live metrics hints.
  InstallMetricsHandlers();
  // The identifier search shows its matches near the IDE's caret.
  SetIdentifierSearchContext(std::make_shared<TQorIdentifierSearchContext>(
      []() -> std::unique_ptr<TEditorInterface> { return std::make_unique<TIDEEditorInterface>(); }));
  String description;
  try {
    TVersionRes version;
    version.ReadThisModule();
    description = version.GetFileDescription();
  } catch (const Exception&) {
  }
  g_caption = Format(u"%s properties", {description});
  const String folder = SettingsDataFolder();
  g_documents = {u"User Manual=" + folder + u"qormanual.pdf", u"Features Jumpstart=" + folder + u"qor_featurestart.htm",
                 u"Jumpstart=" + folder + u"qor" + u"jumpstart.html"};
}

void FinalizeLibrary() {
  UnregisterDesignInfoExtractors();
  UnregisterPropertyLinks();
  UnregisterPascalEditorOptions();
  UnregisterCSharpEditorOptions();
  if (g_ownsLanguages) DoneSourceLanguages();
  g_ownsLanguages = false;
  // The code preferences the module editors made on first use: their memory
  // goes with the library.
  FreeAllPreferences();
  FreeRavonOptions();
  // The hooks go back to the platform before the library's code goes.
  DoneFilterHandler();
  UninstallMetricsHandlers();
  // The module cache made them on first use.
  FinalizeDebugOptions();
  FinalizeMessageServer();
  // After the message server, whose retry is a pool timer.
  FinalizeTimers();
  FreeToolsAPIUtils();
  FreeIDEServices();
  RegisterIDEServicesClass(&NewIDEServices<TQorIDEServices>);
  ResetQorToolServices();
  FreeToolServicesInstance();
  g_documents.clear();
  g_caption.clear();
  BorlandIDEServices().reset();
}

}  // namespace qor
