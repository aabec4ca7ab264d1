// The C# module editor's hooks (editing/csharp/CSharpModuleEditor.h)
// answered by the add-in while the object lives: the not-implemented notice
// (entityeditors/forms/NotImplementedNotice.h), so that a C# operation
// that exists only for Pascal says so before it ends silently. A hook that
// is installed already (a host's double) stays. The entity dialogs are not
// hooked: the items' Edit opens the dialog the editor factory has for them.
//
// Main thread only.
#pragma once

#include <memory>

namespace qor {

class TCSharpEditorHooksScope;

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
