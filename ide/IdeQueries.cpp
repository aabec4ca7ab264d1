/*
 * Answers three questions about the host IDE: its key, whether a code editor has the focus and
 * whether an editor window exists. The Query functions call the function set in the shared
 * TIdeQueries object, or a default built on the platform's services when that one is not set.
 */
#include "ide/IdeQueries.h"

#include "ide/Expert.h"
#include "ide/IdeVersion.h"
#include "platform/ota/OtaNative.h"
#include "platform/ui/Forms.h"

namespace qor {

namespace {

// TEMPORARY defaults over the platform's services (see the header).
String DefaultIDEKey() { return IDEVersionShortName(kIdeVersionId); }

bool DefaultEditorControlFocused() {
  TScreen* screen = Screen();
  if (!screen) return false;
  // Climbs from the focused control through its parents, so focus on a child of the editor control
  // counts too. Class and parent name must match on the same step.
  for (TControl* control = screen->ActiveControl(); control; control = control->Parent()) {
    const TWinControl* parent = control->Parent();
    if (control->ClassName() == u"TEditControl" && parent && parent->Name() == u"EditorPanel") return true;
  }
  return false;
}

bool DefaultEditorWindowExists() {
  auto editors = QueryService<IOTAEditorServices>(BorlandIDEServices());
  auto native = QueryService<INTAServices>(BorlandIDEServices());
  return editors && native && editors->GetTopView() && native->GetEditWindowCount() > 0 && native->GetEditWindow(0);
}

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
