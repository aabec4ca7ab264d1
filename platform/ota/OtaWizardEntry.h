// The entry point of an add-in library.
//
// The IDE loads the library, looks up INITWIZARD0001 and calls it once with
// the services root, a register procedure (which registers a wizard that
// the IDE then owns, as IOTAWizardServices::AddWizard does) and a place for
// the library's terminate procedure. The entry answers whether the add-in
// started. At unload the IDE calls the terminate procedure (also after a
// failed start when it was set), drops what the library left registered, and
// closes the library.
//
// The entry has C linkage and is declared noexcept: an exception must never
// leave it. An add-in catches what its start-up throws, undoes what it
// registered, and answers false.
#pragma once

#include <memory>

#include "platform/ota/OtaNotifiers.h"
#include "platform/ota/OtaServices.h"

namespace qor {

using TWizardRegisterProc = bool (*)(const std::shared_ptr<IOTAWizard>& wizard);
using TWizardTerminateProc = void (*)();
using TWizardInitProc = bool (*)(const std::shared_ptr<IBorlandIDEServices>& services, TWizardRegisterProc registerProc,
                                 TWizardTerminateProc* terminate) noexcept;

inline constexpr char kWizardEntryPoint[] = "INITWIZARD0001";

}  // namespace qor

// Defined by the add-in library.
extern "C" bool INITWIZARD0001(const std::shared_ptr<qor::IBorlandIDEServices>& services,
                               qor::TWizardRegisterProc registerProc, qor::TWizardTerminateProc* terminate) noexcept;
