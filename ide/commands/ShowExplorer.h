// The explorer's command: its host window (made with the expert through
// ExplorerHostFactory, ide/addin/Expert.h) is shown, docked where the IDE
// desktop put it, and the top-module tracker binds the module in front at
// once, so that the explorer opens on it. Without the window the command
// answers "ShowExplorer is not implemented".
#pragma once

#include "ide/commands/CommandTable.h"

namespace qor {

void ShowExplorer(TCommandContext& context, const TCommandStep& step);

}  // namespace qor
