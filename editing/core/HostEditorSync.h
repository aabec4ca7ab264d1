// What a module editor takes from the host's editor and asks of it: the
// host's indentation settings, and the undo of the last edit.
#pragma once

namespace qor {

class TModuleEditor;

// The host's block indent (clamped to 1..12), right margin (40..1024) and
// tab mode into the options, when the editor interface reports them.
void SyncOptionsFromIDE(TModuleEditor& editor);
// The synchronizer undoes the last committed edit (EInvalidOperation without
// a synchronizer).
void UndoLastEdit(TModuleEditor& editor);

}  // namespace qor
