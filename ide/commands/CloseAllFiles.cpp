/*
 * Collects the names of the Pascal and C# buffers to close, then closes them through their modules
 * and counts the successes. When the editor or module service is absent, or no buffer passes the
 * filters, the list stays empty and the command raises kNoOtherFilesToClose.
 */
#include "ide/commands/CloseAllFiles.h"

#include <vector>

#include "foundation/core/QoExceptions.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "platform/ota/OtaServices.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

int CloseAllOtherFiles() {
  const String top = ToolsAPIUtils().GetTopBufferFileName();
  const auto services = BorlandIDEServices();
  const auto editors = QueryService<IOTAEditorServices>(services);
  const auto modules = QueryService<IOTAModuleServices>(services);
  // Names are gathered before anything is closed, because closing a module can change the buffers
  // the iterator walks.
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
  if (names.empty()) throw EQoToolsException(kNoOtherFilesToClose);
  int closed = 0;
  // A name for which no module is found is passed over and not counted.
  for (const String& name : names) {
    // The IDE asks about a modified file; kept open, it stays.
    if (const auto module = modules->FindModule(name); module && module->Close()) ++closed;
  }
  return closed;
}

}  // namespace qor
