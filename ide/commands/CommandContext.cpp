/*
 * Turns a command's context into the module link and editor its steps work on, and words the
 * exceptions for the command that runs.
 */
#include "ide/commands/CommandContext.h"

#include "foundation/core/QoExceptions.h"
#include "ide/commands/EditorToolsDataModule.h"
#include "ide/trackers/ModuleLink.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

TQorModuleLink& TCommandContext::Link() const {
  TQorModuleLink* link = module_.GetModuleLink();
  if (!link) module_.NotImplemented(u"TopModuleTracker");
  return *link;
}

TModuleEditor& TCommandContext::Editor() const { return *Link().GetModuleEditor(); }

void TCommandContext::NotImplemented(const String& name) const {
  // Raises when there is no row, so the lines below run only for a command.
  if (row_ == nullptr) module_.NotImplemented(name);
  // A command names itself to the user; the list keeps the operation.
  module_.RecordNotImplemented(name);
  // Comes after the recording, since it raises.
  NotAvailable();
}

void TCommandContext::NotAvailable() const {
  throw EQoToolsException(row_ != nullptr ? Format(kCommandNotAvailable, {CommandTitle(*row_)})
                                          : Format(kCommandNotAvailable, {u"This command"}));
}

}  // namespace qor
