#include "ide/commands/AddinCSharpHooks.h"

#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "foundation/core/MessageServer.h"
#include "platform/ui/dialogs/InputQuery.h"

namespace qor {

TCSharpEditorHooks AddinCSharpEditorHooks(const TCSharpEditorHooks& base) {
  TCSharpEditorHooks h = base;
  if (!h.AddMessage) h.AddMessage = [](const String& text) { MessageServer().AddMessage(String(), text, 0, 0); };
  if (!h.InputQuery) h.InputQuery = &InputQuery;
  return h;
}

TAddinCSharpHooks::TAddinCSharpHooks()
    : scope_(std::make_unique<TCSharpEditorHooksScope>(AddinCSharpEditorHooks(CSharpEditorHooks()))) {}

TAddinCSharpHooks::~TAddinCSharpHooks() = default;

}  // namespace qor
