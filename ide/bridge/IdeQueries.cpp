/*
 * Answers three questions about the IDE through one shared set of replaceable functions, falling
 * back to ToolsAPIUtils where none is set. The choice is made on each call, so a replacement works
 * at once.
 */
#include "ide/bridge/IdeQueries.h"

#include "ide/bridge/ToolsAPIUtils.h"

namespace qor {

namespace {

String DefaultIDEKey() { return TToolsAPIUtils::GetIDEKey(); }
bool DefaultEditorControlFocused() { return ToolsAPIUtils().EditorControlFocused(); }
// The window form is asked for only when there is a top view.
bool DefaultEditorWindowExists() { return ToolsAPIUtils().GetTopEditView() && ToolsAPIUtils().GetTopEditWindowForm(); }

}  // namespace

TIdeQueries& IdeQueries() {
  static TIdeQueries queries;
  return queries;
}

void ResetIdeQueries() { IdeQueries() = TIdeQueries(); }

String QueryIDEKey() { return IdeQueries().GetIDEKey ? IdeQueries().GetIDEKey() : DefaultIDEKey(); }
bool QueryEditorControlFocused() {
  return IdeQueries().EditorControlFocused ? IdeQueries().EditorControlFocused() : DefaultEditorControlFocused();
}
bool QueryEditorWindowExists() {
  return IdeQueries().EditorWindowExists ? IdeQueries().EditorWindowExists() : DefaultEditorWindowExists();
}

}  // namespace qor
