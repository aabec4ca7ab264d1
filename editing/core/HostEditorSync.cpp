/*
 * Copies the host's indentation settings into a module editor's options and hands an undo request
 * to the synchronizer.
 */
#include "editing/core/HostEditorSync.h"

#include "editing/core/ModuleEditor.h"

namespace qor {

void SyncOptionsFromIDE(TModuleEditor& editor) {
  TEditorInterface* editorInterface = editor.EditorInterface();
  if (editorInterface == nullptr) return;
  TModuleEditorOptions& editorOptions = editor.Options();
  TEditorInterfaceOptions options;
  // The present options are filled in first, so a field the host leaves alone is written back
  // unchanged.
  options.BlockIndent = editorOptions.BlockIndention();
  options.RightMargin = editorOptions.WrapMargin();
  options.UseTabs = editorOptions.UseTabs();
  const int language =
      editor.Language() == TSourceLanguageKind::lanCSharp ? kEditorLanguageCSharp : kEditorLanguagePascal;
  // On false no option is touched; otherwise the setters clamp, so a block indent of 16 is stored
  // as 12.
  if (!editorInterface->GetEditorOptions(language, options)) return;
  editorOptions.SetBlockIndention(options.BlockIndent);
  editorOptions.SetWrapMargin(options.RightMargin);
  editorOptions.SetUseTabs(options.UseTabs);
}

void UndoLastEdit(TModuleEditor& editor) {
  if (editor.Synchronizer() == nullptr) RaiseNoSynchronizer();
  editor.Synchronizer()->UndoLastEdit();
}

}  // namespace qor
