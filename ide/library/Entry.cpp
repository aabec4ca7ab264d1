// The add-in library's entry point and terminate procedure, and what the
// library exports besides: QorAddinDescription, the add-in's name and
// version block as text (for "qorhost --version").
//
// The entry installs the terminate procedure first, then starts the
// library (message server, texts), creates the build's expert (which
// creates everything else, the explorer's host window through the maker
// set here) and adds it through the IDE's wizard services.
// It answers true once the wizard is registered. Missing wizard services,
// a refused registration or an exception while the expert is made: what was
// registered is undone, an exception is handed to the application's
// exception handler, and the entry answers false.
#include <string>

#include "explorer/filters/FilterHandler.h"
#include "explorerform/ExplorerRegistrations.h"
#include "explorerform/RavonForm.h"
#include "foundation/core/Timers.h"
#include "foundation/stores/VersionRes.h"
#include "ide/addin/Expert.h"
#include "ide/addin/Library.h"
#include "ide/settings/RavonOptions.h"
#include "platform/ota/OtaWizardEntry.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"

namespace {

using namespace qor;

void WizardTerminate() {
  if (WizardIndex() != -1) {
    if (auto wizards = QueryService<IOTAWizardServices>(BorlandIDEServices())) wizards->RemoveWizard(WizardIndex());
  }
  WizardIndex() = -1;
  // The expert has gone with the wizard: the timer pool's hidden window
  // goes now, while the IDE still looks (a timer left afterwards never runs).
  FinalizeTimers();
}

// The explorer's start: its usage commands, then its host window.
TCustomForm* CreateExplorerHost(TRavonExpert& expert) {
  if (TRavonDataModule* dataModule = expert.DataModule()) RegisterExplorerUsage(dataModule->Usage());
  return CreateForm<TRavonForm>(nullptr, expert.RegisterAsDesktop());
}

void ReportStartFailure(const std::exception& e) {
  if (TApplication* application = Application()) application->HandleException(e);
}

// The library's unit finalization, made by the first start: it is freed at
// the unload before the library's other static objects. Its constructor
// touches the process-wide objects it frees, so that they are made before
// it and freed after it.
struct TLibraryFinalization {
  TLibraryFinalization() {
    WizardIndex();
    BorlandIDEServices();
    IDEIntegrationOptions();
    Win32MethodPropertyOptions();
    FilterHandler();
  }
  ~TLibraryFinalization() { FinalizeLibrary(); }
  TLibraryFinalization(const TLibraryFinalization&) = delete;
  TLibraryFinalization& operator=(const TLibraryFinalization&) = delete;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) bool INITWIZARD0001(
    const std::shared_ptr<IBorlandIDEServices>& services, TWizardRegisterProc /*registerProc*/,
    TWizardTerminateProc* terminate) noexcept {
  if (terminate) *terminate = &WizardTerminate;
  try {
    BorlandIDEServices() = services;
    auto wizards = QueryService<IOTAWizardServices>(services);
    if (!wizards) return false;
    static TLibraryFinalization finalization;
    InitializeLibrary();
    ExplorerHostFactory() = &CreateExplorerHost;
    std::shared_ptr<TRavonExpert> expert = CreateBuildExpert();
    WizardIndex() = wizards->AddWizard(expert);
    return WizardIndex() != -1;
  } catch (const std::exception& e) {
    // The expert's own unwinding took out what it registered.
    WizardTerminate();
    ReportStartFailure(e);
  } catch (...) {
    WizardTerminate();
  }
  return false;
}

// The add-in's name, then its version text, then the version block's
// string values, one "path=value" line each (UTF-8). Empty when the library
// has no version block.
extern "C" __attribute__((visibility("default"))) const char* QorAddinDescription() {
  static std::string text;
  TVersionRes version;
  try {
    version.ReadThisModule();
  } catch (const Exception&) {
    text.clear();
    return text.c_str();
  }
  String name = version.GetFileDescription();
  if (name.empty()) name = u"Qor Lumen";
  text = ToUtf8(name) + "\n" + ToUtf8(version.GetVersionText()) + "\n" + version.Data();
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text.c_str();
}
