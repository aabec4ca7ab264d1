#include "ide/commands/AddinCSharpHooks.h"

#include "editing/csharp/CSharpModuleEditor.h"
#include "entityeditors/forms/NotImplementedNotice.h"

namespace qor {

namespace {

TCSharpEditorHooks AddinCSharpEditorHooks(TCSharpEditorHooks base) {
  if (!base.ShowNotImplemented) base.ShowNotImplemented = [](const String& name) { ShowNotImplemented(name); };
  return base;
}

}  // namespace

TAddinCSharpHooks::TAddinCSharpHooks()
    : scope_(std::make_unique<TCSharpEditorHooksScope>(AddinCSharpEditorHooks(CSharpEditorHooks()))) {}

TAddinCSharpHooks::~TAddinCSharpHooks() = default;

}  // namespace qor
