// The start-up of the type and event dialogs: the class dialogs, the event
// dialogs and the delegate dialogs of both languages, reached through their
// items' editor kinds.
#pragma once

namespace qor {

// Registers the editor classes with the editor factory (after
// InitEntityEditors, EntityDialog.h); DoneEntityEditors unregisters them.
void RegisterTypeEntityEditors();

}  // namespace qor
