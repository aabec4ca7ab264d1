// Three questions the add-in asks the IDE, as replaceable queries:
//
//   GetIDEKey             the IDE's short name ("BDS 19"), the last name of
//                         the IDE-dependent settings keys
//   EditorControlFocused  the code editor has the focus: the active control
//                         or one of its parents is a "TEditControl" whose
//                         parent is named "EditorPanel"
//   EditorWindowExists    the IDE shows an editor window: there is a top
//                         edit view and an edit window form
//
// The defaults ask the IDE access routines (ide/bridge/ToolsAPIUtils.h). Tests set
// their own queries and put the defaults back with ResetIdeQueries.
//
// Main thread only.
#pragma once

#include <functional>

#include "platform/rtl/text/String.h"

namespace qor {

struct TIdeQueries {
  std::function<String()> GetIDEKey;
  std::function<bool()> EditorControlFocused;
  std::function<bool()> EditorWindowExists;
};

// The process's queries (never empty: a query set to nullptr counts as the
// default).
TIdeQueries& IdeQueries();
void ResetIdeQueries();

String QueryIDEKey();
bool QueryEditorControlFocused();
bool QueryEditorWindowExists();

}  // namespace qor
