// The "Paste Prototype" dialog: TPastePrototypeEditor (editor kind
// ekPastePrototype) asks how pasted prototypes are adapted and writes the
// answer into the TPastePrototypeSettings (editing/core/ModuleEditorData.h)
// it edits.
//
// VisibilityCombo offers "<unchanged>" (selected) and the visibilities of
// the settings' language; the boxes "&Clear method implementation", "&Add
// inherited / base call", "&Make virtual methods override" and "Make
// &properties override" start unchecked. Checking Add inherited also checks
// Clear implementation; unchecking Clear implementation also unchecks Add
// inherited.
//
// On OK the settings' Options are the bits of the checked boxes (and
// kChangeVisibility with a visibility chosen) and Visibility the chosen
// visibility's ordinal (0 for "<unchanged>"); Cancel changes nothing.
//
// Form state: the bounds.
//
// Main thread only.
#pragma once

#include "editing/core/ModuleEditorData.h"
#include "entityeditors/controls/VisibilitySelectors.h"
#include "entityeditors/dialogs/EntityDialog.h"
#include "platform/ui/controls/StdCtrls.h"

namespace qor {

inline constexpr const Char* kPastePrototypeFormName = u"QorPastePrototypeForm";
inline constexpr const Char* kPastePrototypeCaption = u"Paste Prototype";
inline constexpr const Char* kUnchangedVisibility = u"<unchanged>";

class TQorPastePrototypeForm : public TEntityDialog {
  QOR_PERSISTENT_CLASS(TQorPastePrototypeForm)

 public:
  explicit TQorPastePrototypeForm(TComponent* owner);

  TVisibilityCombo* VisibilityCombo() const { return visibilityCombo_; }
  TCheckBox* ClearImplementationBox() const { return clearBox_; }
  TCheckBox* AddInheritedBox() const { return inheritedBox_; }
  TCheckBox* OverrideBox() const { return overrideBox_; }
  TCheckBox* PropertyOverrideBox() const { return propertyOverrideBox_; }

 protected:
  void LoadFromItem(TEditable& item) override;
  void SaveToItem(TEditable& item) override;

 private:
  TVisibilityCombo* visibilityCombo_;
  TCheckBox* clearBox_;
  TCheckBox* inheritedBox_;
  TCheckBox* overrideBox_;
  TCheckBox* propertyOverrideBox_;
  TButton* okBtn_ = nullptr;
  TButton* cancelBtn_ = nullptr;
};

class TPastePrototypeEditor : public TPerCallDialogEditor<TPastePrototypeSettings, TQorPastePrototypeForm> {
 public:
  static constexpr TQoEditorClass kClass{u"TPastePrototypeEditor", ekPastePrototype,
                                         &ConstructEditor<TPastePrototypeEditor>};
  using TPerCallDialogEditor::TPerCallDialogEditor;
};

// The dialog on settings; true after OK.
[[nodiscard]] bool ExecutePastePrototypeDialog(TPastePrototypeSettings& settings);

}  // namespace qor
