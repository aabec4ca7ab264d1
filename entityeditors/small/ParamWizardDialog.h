// The stand-alone parameter wizard: TParameterWizardEditor (editor kind
// ekParameterWizard) edits a TParamWizardData (editing/core/
// ModuleEditorData.h) for the commands that change only a routine's
// parameters, in a form made for each call, "Parameter Wizard", that holds
// the parameter wizard's frame (ParamWizardFrame.h) and OK and Cancel. The
// wizard is always shown: its toggle button is hidden and its shortcut
// removed.
//
// Execute: the frame takes the data's language and its parameter text; a
// text the frame cannot load (it does not parse, or holds attributes or
// directives that a reformat would lose) shows the error box "Cannot run
// wizard: Unsupported syntax in parameter list." CR LF text and answers
// false without opening the dialog. The data's mode then acts: detected
// parameters (kModeDetect) with a proposed name append a parameter of that
// name and the proposed type (a name the list has already is numbered); a
// proposed name (kModePropose) that names a parameter starts renaming it.
//
// OK runs the frame's check (a failure keeps the dialog open); after OK the
// data's text is the frame's, the renamed parameters are listed in Renames
// (old=new) and the parameter history is recorded.
//
// Form state: the bounds.
//
// Main thread only.
#pragma once

#include "editing/core/ModuleEditorData.h"
#include "entityeditors/dialogs/EntityDialog.h"
#include "entityeditors/edits/ParamWizardFrame.h"
#include "platform/ui/controls/StdCtrls.h"

namespace qor {

inline constexpr const Char* kParamWizardFormName = u"QoParamWizardForm";
inline constexpr const Char* kParamWizardCaption = u"Parameter Wizard";
inline constexpr const Char* kCannotRunParamWizard = u"Cannot run wizard: Unsupported syntax in parameter list.";

class TQoParamWizardForm : public TEntityDialog {
  QOR_PERSISTENT_CLASS(TQoParamWizardForm)

 public:
  explicit TQoParamWizardForm(TComponent* owner);

  TQoParamWizardFrame* Wizard() const { return wizard_; }

 protected:
  void LoadFromItem(TEditable& item) override;
  void ValidateEntries() override;
  void SaveToItem(TEditable& item) override;

 private:
  TQoParamWizardFrame* wizard_;
  TButton* okBtn_ = nullptr;
  TButton* cancelBtn_ = nullptr;
};

class TParameterWizardEditor : public TQoEditor {
 public:
  static constexpr TQoEditorClass kClass{u"TParameterWizardEditor", ekParameterWizard,
                                         &ConstructEditor<TParameterWizardEditor>};
  explicit TParameterWizardEditor(TEditable& editable);
  bool Execute() override;

 private:
  TParamWizardData* data_;
};

}  // namespace qor
