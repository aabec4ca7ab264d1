// The main data module's own IDE commands.
//
// Close all other files: every open Pascal and C# file (extension ".pas" or
// ".cs", ignoring case) that has an edit view, except the file in front, is
// closed through its IDE module, the last opened first. A modified file is
// asked about by the IDE (save, discard or keep it open); one kept open
// stays and the others are still closed, so no change is ever lost without
// the user's answer. Files of other kinds (forms, include files ...) stay
// open.
//
// Raises EQoToolsException kNoOtherFilesToClose when there is nothing to
// close. Answers the number of files closed.
//
// Show / hide the non-visual components: the link's designer interface
// shows or hides them (a root that is not a form refuses, kOnlyForForms).
//
// Find the selected component: the single component selected in the top
// module's form designer, kNoComponentSelected when none (or several) and
// kUnnamedComponentSelected when it has no name. The search of its name
// in the file belongs to the source indexer, which the add-in does not
// have yet: the command then says so and stops.
//
// Sync Edit Method: the entity at the caret of the top edit view (its
// first line with its prolog from column 0 to the end of its last line,
// trailing blanks left out) is selected, the edit window's "SyncButton" is
// clicked (the IDE's Sync Edit mode over the selection), the pending
// messages run, and the caret goes back where it was. Refuses with
// kNoEditView without an edit view, kNoEntityAtPosition without an entity
// at the caret, and kCannotSyncEdit (ToolsAPIUtils.h) without the button.
//
// Main thread only.
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

class TQorModuleLink;

inline constexpr const Char* kNoOtherFilesToClose = u"There is no other Pascal or C# file to close";
inline constexpr const Char* kNoComponentSelected = u"No component selected in designer";
inline constexpr const Char* kUnnamedComponentSelected = u"Unnamed component selected in designer";
inline constexpr const Char* kNoEntityAtPosition = u"No entity found at this position";
inline constexpr const Char* kNoEditView = u"No editor view is open";

int CloseAllOtherFiles();
void SetNonVisualsVisible(TQorModuleLink& link, bool visible);
// The selected component's name (the checks above); the caller goes on
// with the search.
String SelectedComponentName(TQorModuleLink& link);
void SyncEditEntity(TQorModuleLink& link);

}  // namespace qor
