/*
 * Completes a copy of a C# editor hook table with the add-in's own dialogs, message output and
 * option checks. Each slot is tested before it is written, so the order of the tests carries no
 * meaning. TAddinCSharpHooks runs this over the hooks in force when it is constructed and hands
 * the result to a scope object that it owns for its own lifetime.
 */
#include "ide/commands/AddinCSharpHooks.h"

#include "codemodel/language/Classifiers.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "entityeditors/controls/CollapsibleGroups.h"
#include "entityeditors/forms/CSModifiersDialog.h"
#include "entityeditors/forms/NotImplementedNotice.h"
#include "entityeditors/properties/IndexerEditor.h"
#include "foundation/core/MessageServer.h"
#include "ide/settings/RavonOptions.h"
#include "platform/ui/dialogs/InputQuery.h"

namespace qor {

TCSharpEditorHooks AddinCSharpEditorHooks(const TCSharpEditorHooks& base) {
  TCSharpEditorHooks h = base;
  if (!h.ShowNotImplemented) h.ShowNotImplemented = [](const String& name) { ShowNotImplemented(name); };
  if (!h.AddMessage) h.AddMessage = [](const String& text) { MessageServer().AddMessage(String(), text, 0, 0); };
  if (!h.InputQuery) h.InputQuery = &InputQuery;
  if (!h.EditIndexer) h.EditIndexer = &EditCSharpIndexer;
  if (!h.EditModifiers) {
    h.EditModifiers = [](TClassKind kind, TCSModifiers& modifiers, TCSModifiers& mask) {
      return ExecuteCSModifiersDialog(CreateCSharpClassifier(kind), modifiers, mask);
    };
  }
  if (!h.BlockDeleteComponents) {
    // The options are read on each call, not when the hook is installed, so a changed restriction
    // counts from the next delete.
    h.BlockDeleteComponents = [] { return (RavonOptions().DesignerRestrictions() & SetOf({drDeleteComponent})) != 0; };
  }
  if (!h.BlockDeleteMethods) {
    h.BlockDeleteMethods = [] { return (RavonOptions().DesignerRestrictions() & SetOf({drDeleteMethod})) != 0; };
  }
  if (!h.ChooseDropOption) {
    // The entity dialogs' drop popup at the mouse; "-" is a line.
    h.ChooseDropOption = [](const std::vector<TDropChoice>& choices, int& tag) {
      TDropHandlerOptions options;
      for (const TDropChoice& choice : choices) AddDropOption(choice.Caption, choice.Tag, options);
      // Inside the lambda this name is the free function, not the slot being filled, so the call
      // does not recurse.
      return ChooseDropOption(options, tag);
    };
  }
  return h;
}

// CSharpEditorHooks() is evaluated before the scope exists, so the table being completed is the
// earlier one.
TAddinCSharpHooks::TAddinCSharpHooks()
    : scope_(std::make_unique<TCSharpEditorHooksScope>(AddinCSharpEditorHooks(CSharpEditorHooks()))) {}

// Defaulted here because the header only forward-declares the scope class, and unique_ptr needs
// the complete type to delete it.
TAddinCSharpHooks::~TAddinCSharpHooks() = default;

}  // namespace qor
