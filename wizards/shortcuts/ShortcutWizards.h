// The shortcut wizards of the form in the IDE's form designer:
//
//   TFormAcceleratorWizard  the window "Torvanelle shortcut wizard"
//                           (TShortCutWizardForm) over the designed form: the
//                           accelerators of its controls (AcceleratorKeys.h),
//                           their clashes, the free keys and a proposal for a
//                           caption; without a designed form it raises
//                           kNoFormEditorActive
//   TActionShortCutWizard   the shortcuts of the form's action lists; it
//                           checks the designer (kNoAssociatedDesigner,
//                           kNoVclDesignerFound) and then says that its
//                           dialog is not available yet: the key-bindings
//                           frame it is made of is not built
//
// The window: the combo RootCombo ("&Root") lists the roots
// (AcceleratorRoots, "Name: Class - Caption"); the list AcceleratorList
// (columns "Shortcut", "Caption", "Control", "Classname") the rows of the
// chosen root, a marked row with image 0; FreeEdit the free keys;
// RefreshBtn reads the form again; ModifyBtn (enabled while a row is
// focused; also a double click) asks for the row's caption in the input
// box "Name: Class" with the prompt "Caption", starting from the proposal
// when the row is marked, and on OK sets the caption in the designer and
// refreshes; FilterBtn ("Change Parent filter") asks for the filter in the
// input box "Parent controls" / "Class names" and rebuilds the roots;
// CloseBtn and Escape close it. Its position is kept in the form state
// store.
#pragma once

#include <vector>

#include "editing/tools/ModuleEditorWizards.h"
#include "foundation/forms/FormEx.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "wizards/shortcuts/AcceleratorKeys.h"

namespace qor {

class TDesignerInterface;

inline constexpr const Char* kNoFormEditorActive = u"No form editor currently active";
inline constexpr const Char* kNoVclDesignerFound = u"Unable to run action list shortcut wizard - no VCL designer found";
inline constexpr const Char* kNoAssociatedDesigner =
    u"Unable to run action list shortcut wizard - no associated designer";
inline constexpr const Char* kActionShortcutDialogNotAvailable = u"Action list Shortcut wizard is not available yet";
inline constexpr const Char* kShortCutWizardCaption = u"Torvanelle shortcut wizard";

class TShortCutWizardForm : public TFormEx {
  QOR_PERSISTENT_CLASS(TShortCutWizardForm)

 public:
  // designer: told of every caption set (may be nullptr).
  TShortCutWizardForm(TComponent* owner, TWinControl& designedRoot, TDesignerInterface* designer);

  void Refresh();
  // The focused row's caption through the input box.
  void ModifyFocusedRow();
  void ChangeParentFilter();
  const std::vector<TAcceleratorRow>& Rows() const { return rows_; }
  String FreeKeys() const { return free_->Text(); }
  TWinControl* ListRoot() const { return listRoot_; }

 protected:
  void DoCreate() override;
  void DoClose(TCloseAction& action) override;

 private:
  void FillRoots();
  void UpdateButtons();

  TWinControl* designedRoot_;
  TDesignerInterface* designer_;
  TWinControl* listRoot_;
  std::vector<TWinControl*> roots_;
  std::vector<TAcceleratorRow> rows_;
  TComboBox* rootCombo_ = nullptr;
  TListView* list_ = nullptr;
  TEdit* free_ = nullptr;
  TButton* modify_ = nullptr;
};

class TFormAcceleratorWizard : public TModuleEditorWizard {
 public:
  static constexpr const Char* kClassName = u"TFormAcceleratorWizard";
  static constexpr uint32_t kSupportedLanguages = kAllLanguages;
  using TModuleEditorWizard::TModuleEditorWizard;
  void LoadSettings(TRegistry& registry) override;
  void SaveSettings(TRegistry& registry) override;
  void Execute() override;
};

class TActionShortCutWizard : public TModuleEditorWizard {
 public:
  static constexpr const Char* kClassName = u"TActionShortCutWizard";
  static constexpr uint32_t kSupportedLanguages = kAllLanguages;
  using TModuleEditorWizard::TModuleEditorWizard;
  void Execute() override;
};

void RegisterShortcutWizards();
void UnregisterShortcutWizards();

}  // namespace qor
