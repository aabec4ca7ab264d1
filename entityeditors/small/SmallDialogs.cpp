#include "entityeditors/small/SmallDialogs.h"

#include "entityeditors/dialogs/EntityDialog.h"
#include "entityeditors/small/ParamWizardDialog.h"
#include "entityeditors/small/PastePrototypeDialog.h"
#include "entityeditors/small/ResClauseEditor.h"

namespace qor {

void RegisterSmallEntityEditors() {
  RegisterEntityEditor(TResClauseEditor::kClass);
  RegisterEntityEditor(TParameterWizardEditor::kClass);
  RegisterEntityEditor(TPastePrototypeEditor::kClass);
}

}  // namespace qor
