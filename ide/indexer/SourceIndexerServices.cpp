/*
 * Keeps the two process-wide registrations and gives the null services their disk-based answers.
 * An accessor fills an empty slot, a setter replaces its content, and finalizing empties both; an
 * accessor called after that would fill its slot again.
 */
#include "ide/indexer/SourceIndexerServices.h"

#include "foundation/text/TextFiles.h"
#include "platform/rtl/system/Files.h"

namespace qor {

namespace {

// The function-local static is built at the first call, so the slot is ready even for a caller
// running during static initialization.
std::shared_ptr<ISourceIndexerServices>& ServicesSlot() {
  static std::shared_ptr<ISourceIndexerServices> slot;
  return slot;
}

std::shared_ptr<ISourceIndexerInterface>& InterfaceSlot() {
  static std::shared_ptr<ISourceIndexerInterface> slot;
  return slot;
}

}  // namespace

bool TNullIndexerServices::FileAvailable(const String& fileName) { return FileExists(fileName); }

void TNullIndexerServices::GetFileText(const String& fileName, String& text) { LoadTextFile(fileName, text); }

std::shared_ptr<ISourceIndexerServices> SourceIndexerServices() {
  auto& slot = ServicesSlot();
  if (!slot) slot = std::make_shared<TNullIndexerServices>();
  // Returned by value: the caller shares ownership, so its object survives a new registration made
  // meanwhile.
  return slot;
}

void SetSourceIndexerServices(std::shared_ptr<ISourceIndexerServices> services) {
  ServicesSlot() = std::move(services);
}

std::shared_ptr<ISourceIndexerInterface> SourceIndexerInterface() {
  auto& slot = InterfaceSlot();
  if (!slot) slot = std::make_shared<TNullIndexerInterface>();
  return slot;
}

void SetSourceIndexerInterface(std::shared_ptr<ISourceIndexerInterface> indexer) {
  InterfaceSlot() = std::move(indexer);
}

void FinalizeSourceIndexer() {
  ServicesSlot().reset();
  InterfaceSlot().reset();
}

}  // namespace qor
