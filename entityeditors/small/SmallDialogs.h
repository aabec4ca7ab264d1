// The start-up of the small dialogs that the module editors reach through
// editor kinds: the method resolution clause dialog, the stand-alone
// parameter wizard and Paste Prototype. The dialogs without an editor kind
// (Rename in Scope, the local variable and the field-to-property options)
// are the module editors' hooks, which the add-in installs.
#pragma once

namespace qor {

// Registers the editor classes with the editor factory (after
// InitEntityEditors, EntityDialog.h); DoneEntityEditors unregisters them.
void RegisterSmallEntityEditors();

}  // namespace qor
