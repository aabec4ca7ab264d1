// The C# editor's hooks (TCSharpEditorHooks, editing/csharp/editor/
// CSharpModuleEditor.h) answered by the add-in: its message-view lines go
// to the IDE's message view, its input box (the namespace of Use) is the
// platform's. The class, delegate and modifier dialogs are not built: those
// slots stay empty, so that their operations say they are not available.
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
