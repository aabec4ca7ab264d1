#include "ide/commands/CommandContext.h"

#include "ide/commands/EditorToolsDataModule.h"
#include "ide/trackers/ModuleLink.h"

namespace qor {

TQorModuleLink& TCommandContext::Link() const {
  TQorModuleLink* link = module_.GetModuleLink();
  if (!link) NotImplemented(u"TopModuleTracker");
  return *link;
}

TModuleEditor& TCommandContext::Editor() const { return *Link().GetModuleEditor(); }

void TCommandContext::NotImplemented(const String& name) const { module_.NotImplemented(name); }

}  // namespace qor
