#include "ide/commands/AddinCSharpHooks.h"

#include "codemodel/language/Classifiers.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "entityeditors/forms/CSModifiersDialog.h"
#include "entityeditors/forms/NotImplementedNotice.h"
#include "foundation/core/MessageServer.h"
#include "platform/ui/dialogs/InputQuery.h"

namespace qor {

TCSharpEditorHooks AddinCSharpEditorHooks(const TCSharpEditorHooks& base) {
  TCSharpEditorHooks h = base;
  if (!h.ShowNotImplemented) h.ShowNotImplemented = [](const String& name) { ShowNotImplemented(name); };
  if (!h.AddMessage) h.AddMessage = [](const String& text) { MessageServer().AddMessage(String(), text, 0, 0); };
  if (!h.InputQuery) h.InputQuery = &InputQuery;
  if (!h.EditModifiers) {
    h.EditModifiers = [](TClassKind kind, TCSModifiers& modifiers, TCSModifiers& mask) {
      return ExecuteCSModifiersDialog(CreateCSharpClassifier(kind), modifiers, mask);
    };
  }
  return h;
}

TAddinCSharpHooks::TAddinCSharpHooks()
    : scope_(std::make_unique<TCSharpEditorHooksScope>(AddinCSharpEditorHooks(CSharpEditorHooks()))) {}

TAddinCSharpHooks::~TAddinCSharpHooks() = default;

}  // namespace qor
