#include "entityeditors/types/TypeDialogs.h"

#include "entityeditors/dialogs/EntityDialog.h"
#include "entityeditors/types/ClassEditor.h"

namespace qor {

void RegisterTypeEntityEditors() {
  RegisterEntityEditor(TPascalClassEditor::kClass);
  RegisterEntityEditor(TCSharpClassEditor::kClass);
}

}  // namespace qor
