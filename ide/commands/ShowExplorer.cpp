/*
 * Shows the explorer's host window, through its docking call when the form is dockable and through
 * a plain Show otherwise.
 */
#include "ide/commands/ShowExplorer.h"

#include "ide/bridge/DockableForm.h"
#include "ide/commands/CommandContext.h"
#include "ide/trackers/TopModuleTracker.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

void ShowExplorer(TCommandContext& context, const TCommandStep& step) {
  TCustomForm* form = ExplorerHostForm();
  if (form == nullptr) context.NotImplemented(step.operation);
  if (auto* dockable = dynamic_cast<TIDEDockableForm*>(form))
    dockable->ShowDockable();
  else
    form->Show();
  // Asked last, once the window has been shown; without a tracker this step is skipped.
  if (TTopModuleTracker* tracker = TopModuleTracker()) tracker->CheckTopModule();
}

}  // namespace qor
