/*
 * Registers the class, delegate and event editors, a Pascal and a C# one of each, by handing their
 * static descriptors to the entity editor registry; no form is created here.
 */
#include "entityeditors/types/TypeDialogs.h"

#include "entityeditors/dialogs/EntityDialog.h"
#include "entityeditors/types/ClassEditor.h"
#include "entityeditors/types/DelegateEditor.h"
#include "entityeditors/types/EventEditor.h"

namespace qor {

void RegisterTypeEntityEditors() {
  RegisterEntityEditor(TPascalClassEditor::kClass);
  RegisterEntityEditor(TCSharpClassEditor::kClass);
  RegisterEntityEditor(TDelegateEditor::kClass);
  RegisterEntityEditor(TCSDelegateEditor::kClass);
  RegisterEntityEditor(TEventInfoEditor::kClass);
  RegisterEntityEditor(TCSEventEditor::kClass);
}

}  // namespace qor
