/*
 * Holds the one set of hooks shared by the process, lets a scope object swap it temporarily, and
 * uses it to record history items.
 */
#include "editing/core/ModuleEditorHooks.h"

#include <utility>

#include "editing/core/CaretTargets.h"
#include "editing/core/ModuleEditor.h"

namespace qor {

TModuleEditorHooks& ModuleEditorHooks() {
  static TModuleEditorHooks hooks;
  return hooks;
}

// Nested scopes must end in reverse order, or an outdated set is put back.
TModuleEditorHooksScope::TModuleEditorHooksScope(TModuleEditorHooks hooks)
    : previous_(std::exchange(ModuleEditorHooks(), std::move(hooks))) {}

TModuleEditorHooksScope::~TModuleEditorHooksScope() { ModuleEditorHooks() = std::move(previous_); }

void RecordHistoryItem(TModuleEditor& editor) {
  TEditResult& result = editor.EditResult();
  if (result.HistoryItem() != nullptr) return;
  const auto& make = ModuleEditorHooks().MakeHistoryItem;
  if (!make) return;
  String fileName;
  if (editor.EditorInterface() != nullptr) editor.EditorInterface()->GetFileName(fileName);
  TCodeItem* item = EntityAtCursor(editor, false);
  // A null result leaves the history item unset, so a later call tries again.
  if (std::unique_ptr<TObject> history = make(fileName, item)) result.SetHistoryItem(std::move(history));
}

}  // namespace qor
