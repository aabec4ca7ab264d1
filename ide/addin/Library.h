// What the library sets up when it is loaded and frees when it goes: the
// timer pool, the message server (lines to the IDE's message view, group
// "Qor", ide/bridge/IdeMessageServer.h), the options dialog's caption, the
// documentation entries, the base IDE services class, the tool services
// component (ide/bridge/IdeServices.h) and the editing options classes of Pascal
// (TQorPascalEditorOptions) and C# (TCSharpEditorOptions), whose
// registration the end undoes.
#pragma once

#include <vector>

#include "platform/rtl/text/String.h"

namespace qor {

// "%s properties" with the library's file description.
String OptionsDialogCaption();
// "User Manual=<folder>qormanual.pdf", "Features Jumpstart=<folder>
// qor_featurestart.htm", "Jumpstart=<folder>qorjumpstart.html" (folder: the
// library's own, with a trailing '/'); present whether the files exist or
// not.
const std::vector<String>& DocumentationEntries();

// The library's start: installs the message server and fills the texts
// above (again after a finalization).
void InitializeLibrary();
// Frees what InitializeLibrary, the options singletons and the debug
// switches hold.
void FinalizeLibrary();

}  // namespace qor
