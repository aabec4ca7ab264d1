// The C# editor's hooks (TCSharpEditorHooks, editing/csharp/editor/
// CSharpModuleEditor.h) answered by the add-in while the object lives: the
// not-implemented notice (entityeditors/forms/NotImplementedNotice.h), so
// that a C# operation that exists only for Pascal says so before it ends;
// the message-view lines go to the IDE's message view; its input box (the
// namespace of Use) is the platform's; "Change Modifiers" is the dialog of
// entityeditors/forms/CSModifiersDialog.h. The class and delegate dialogs
// are not built: those slots stay empty, so that their operations say they
// are not available. The entity dialogs are not hooked: the items' Edit
// opens the dialog the editor factory has for them.
//
// Main thread only.
#pragma once

#include <memory>

namespace qor {

struct TCSharpEditorHooks;
class TCSharpEditorHooksScope;

// The hooks above filled into the empty slots of base (a slot that is
// already installed, such as a host's double, stays).
TCSharpEditorHooks AddinCSharpEditorHooks(const TCSharpEditorHooks& base);

// Installs AddinCSharpEditorHooks over the hooks installed before, for its
// lifetime.
class TAddinCSharpHooks {
 public:
  TAddinCSharpHooks();
  ~TAddinCSharpHooks();
  TAddinCSharpHooks(const TAddinCSharpHooks&) = delete;
  TAddinCSharpHooks& operator=(const TAddinCSharpHooks&) = delete;

 private:
  std::unique_ptr<TCSharpEditorHooksScope> scope_;
};

}  // namespace qor
