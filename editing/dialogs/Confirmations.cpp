/*
 * Decides whether an automatic change may go ahead, from a stored mode or by asking the user. When
 * the user ticks the check box, a Yes or No is written back to the options, so later calls return
 * without a question.
 */
#include "editing/dialogs/Confirmations.h"

#include "editing/core/ModuleEditor.h"
#include "editing/records/ModuleEditorOptions.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/forms/MessageDialogs.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

// Yes and No return a decision, but Cancel leaves through Abort, so the caller's whole operation
// ends and not just the completion.
bool ConfirmPropertyCompletion(TModuleEditor& editor, const String& name) {
  switch (editor.Options().PropertyCompletionMode()) {
    case pcmEnabled: return true;
    case pcmDisabled: return false;
    case pcmConfirmation: break;
  }
  bool dontAsk = false;
  const TModalResult answer = AskUserWithCheckBox(Format(kConfirmPropertyCompletion, {name}),
                                                  TMsgDlgType::mtConfirmation, mbYesNoCancel, kDontAskMeAgain, dontAsk);
  if (answer == mrYes) {
    if (dontAsk) editor.Options().SetPropertyCompletionMode(pcmEnabled);
    return true;
  }
  if (answer == mrNo) {
    if (dontAsk) editor.Options().SetPropertyCompletionMode(pcmDisabled);
    return false;
  }
  Abort();
}

// Cancel counts as No here and does not abort, so the caller carries on without the renames.
bool ConfirmParameterRenames(TModuleEditor& editor, const TStrings& renames) {
  TIntelliReplaceOptions* replace = editor.Options().IntelliReplaceOptions();
  // Nothing to rename, or no options to read the mode from, means no question at all.
  if (renames.Count() == 0 || replace == nullptr) return false;
  switch (replace->ParamRenameMode()) {
    case prmEnabled: return true;
    case prmDisabled: return false;
    case prmAsk: break;
  }
  String text = kConfirmParameterRenames;
  for (int i = 0; i < renames.Count(); ++i) {
    if (i > 0) text += u"\r\n";
    // Without a replace-all flag only the first "=" is changed: "a=b" is shown as "a => b".
    text += StringReplace(renames.Get(i), u"=", u" => ", 0);
  }
  bool dontAsk = false;
  const TModalResult answer =
      AskUserWithCheckBox(text, TMsgDlgType::mtConfirmation, mbYesNoCancel, kDontAskMeAgain, dontAsk);
  if (answer == mrYes) {
    if (dontAsk) replace->SetParamRenameMode(prmEnabled);
    return true;
  }
  // The box is honoured for No alone; after Cancel the mode stays as it was and the question comes
  // again next time.
  if (answer == mrNo && dontAsk) replace->SetParamRenameMode(prmDisabled);
  return false;
}

}  // namespace qor
