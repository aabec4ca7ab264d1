/*
 * Runs four one-shot commands against the open editors and the form designer. The functions share
 * no state and do not call each other: each asks the IDE's services or the given module link
 * afresh for what it needs. A missing requirement is raised as EQoToolsException, whose text names
 * the reason, so callers get a result only from a command that went through.
 */
#include "ide/commands/MainCommands.h"

#include <algorithm>
#include <vector>

#include "codemodel/model/items/CodeItem.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/ModuleEditor.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/QoExceptions.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "ide/trackers/ModuleLink.h"
#include "platform/ota/OtaServices.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

int CloseAllOtherFiles() {
  const String top = ToolsAPIUtils().GetTopBufferFileName();
  const auto services = BorlandIDEServices();
  const auto editors = QueryService<IOTAEditorServices>(services);
  const auto modules = QueryService<IOTAModuleServices>(services);
  // Names are gathered first and closed afterwards, so that closing a file cannot disturb the
  // buffer iterator during its walk.
  std::vector<String> names;
  std::shared_ptr<IOTAEditBufferIterator> iterator;
  if (editors && modules && editors->GetEditBufferIterator(iterator) && iterator) {
    for (int i = iterator->GetCount() - 1; i >= 0; --i) {
      const auto buffer = iterator->GetEditBuffer(i);
      if (!buffer || buffer->GetEditViewCount() == 0) continue;
      const String name = buffer->GetFileName();
      if (AnsiSameText(name, top)) continue;
      const String extension = ExtractFileExt(name);
      if (SameText(extension, u".pas") || SameText(extension, u".cs")) names.push_back(name);
    }
  }
  // Missing services also end here, as they leave the list empty; past this line modules is
  // therefore not null.
  if (names.empty()) throw EQoToolsException(kNoOtherFilesToClose);
  int closed = 0;
  for (const String& name : names) {
    // The IDE asks about a modified file; kept open, it stays.
    if (const auto module = modules->FindModule(name); module && module->Close()) ++closed;
  }
  return closed;
}

void SetNonVisualsVisible(TQorModuleLink& link, bool visible) {
  TDesignerInterface* designer = link.DesignerInterface();
  if (!designer) throw EQoToolsException(kOnlyForForms);
  designer->ShowNonVisualComponents(visible);
}

void SyncEditEntity(TQorModuleLink& link) {
  TEditorInterface* editor = link.EditorInterface();
  if (!editor || !ToolsAPIUtils().GetTopEditView() || !link.GetModuleEditor()) throw EQoToolsException(kNoEditView);
  TCodeItem* entity = EntityAtCursor(*link.GetModuleEditor(), false);
  if (!entity) throw EQoToolsException(kNoEntityAtPosition);
  int line = 0;
  int charIndex = 0;
  const bool hadCaret = editor->GetCursorPos(line, charIndex);
  const int first = entity->GetStartLine();
  // The end never lies before the start, so the rectangle below cannot be inverted.
  const int last = std::max(entity->GetLastLine(), first);
  String lastText;
  editor->GetLinesText(last, last, lastText);
  const int end = static_cast<int>(TrimRight(lastText).size());
  if (!editor->SelectRange(TRect{0, first, end, last})) throw EQoToolsException(kNoEditView);
  ToolsAPIUtils().ClickSyncEditButton();
  if (TApplication* application = Application()) application->ProcessMessages();
  // The caret was read before the selection moved it; without a position read then, it stays where
  // Sync Edit left it.
  if (hadCaret) editor->GotoPos(std::max(line, 0), std::max(charIndex, 0));
}

String SelectedComponentName(TQorModuleLink& link) {
  std::vector<TComponent*> selected;
  // Without a designer the list stays empty and the next check refuses.
  if (TDesignerInterface* designer = link.DesignerInterface()) designer->GetSelectedComponents(selected);
  if (selected.size() != 1 || !selected.front()) throw EQoToolsException(kNoComponentSelected);
  const String name = selected.front()->Name();
  if (name.empty()) throw EQoToolsException(kUnnamedComponentSelected);
  return name;
}

}  // namespace qor
