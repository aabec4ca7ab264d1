// The routine dialog: TProcedureEditor (editor kind ekProcedure) edits a
// TProcData, a stand-alone routine of a Pascal module or a routine local to
// another routine, in the shared form TQoProcedureEditorForm ("Edit
// Procedure", pages "Procedure" and "Documentation"). The Pascal module
// editor hands it a TProcedureInfoItem when it adds or edits a routine.
//
// Mode is the global Pascal language mode (0 the oldest, 16 and 17 the .NET
// modes).
//
// Load. The kind radio group (MethodKindGroup: "p&rocedure", "f&unction";
// a loaded mkMethod shows as function), the type, the parameters (the
// wizard's frame, or the ParametersEdit history combo "Parameters"), the
// calling convention, the hint directives, the boxes Forward, Overload,
// Unsafe, Inline and Delayed from the directives (Delayed only together
// with External), ExternalBox checked when the routine is external or has
// an external clause (an "external;" without a library stays external) and
// ExternalEdit (history "ExternalSpec") showing it, and VisibilityGroup
// ("private", "public") shown only when the routine may be public
// (ShowPublic, or a TProcedureInfoItem's CanBePublic). UnsafeBox is enabled
// in the .NET modes, InlineBox in modes 1 to 15.
//
// Cascades. Choosing procedure clears the type; choosing function with an
// empty type gives "Integer". A typed type selects function, an emptied
// one procedure (a blank one changes nothing: OK refuses it). Checking External puts "dllname" into an empty
// ExternalEdit; unchecking it empties ExternalEdit and unchecks Delayed.
// IsDelayedBox is enabled in modes 4 to 15 while External is checked; a box
// that ends disabled is unchecked.
//
// OK, in this order: the trimmed name is written back; the item takes the
// parameter text and the directives and the name check runs with the old
// and the new name (conflicts with other routines are reported); "Functions
// cannot be void"; with the visibility shown, public and Forward: "Forward
// declarations in interface not supported"; the parameters (the wizard's
// check, or the parameter list check of the typed text, written back);
// Delayed without External: "delayed loaded procedure must be external".
// Each refusal keeps the dialog open (EntityDialog.h).
//
// Copy back: name, calling convention, result type, kind, parameters, the
// directives exactly {Forward, Overload, External, Unsafe, Inline, Delayed}
// as checked (a routine carries no other directive), the external
// clause while External is checked (else empty), public, the hint
// directives and message, the parameter renames of a TProcedureInfoItem,
// the histories and the documentation.
//
// Main thread only.
#pragma once

#include "codemodel/model/items/MemberItems.h"
#include "editing/records/EditInfoItems.h"
#include "entityeditors/controls/CallConventionSelector.h"
#include "entityeditors/controls/HintDirectives.h"
#include "entityeditors/dialogs/EntityDialog.h"
#include "entityeditors/edits/ParamWizardFrame.h"
#include "entityeditors/edits/TypeNames.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor {

class TQorDocFrame;

inline constexpr const Char* kProcedureEditorFormName = u"QoProcedureEditorForm";
inline constexpr const Char* kEditProcedureCaption = u"Edit Procedure";
inline constexpr const Char* kExternalHistoryKey = u"ExternalSpec";
inline constexpr const Char* kDefaultExternalSpec = u"dllname";
inline constexpr const Char* kForwardInInterface = u"Forward declarations in interface not supported";
inline constexpr const Char* kDelayedNotExternal = u"delayed loaded procedure must be external";
// The directives the dialog writes; a routine has no others.
inline constexpr TMethodDirectives kRoutineDirectives{pdForward, pdExternal, pdOverload, pdUnsafe, pdInline, pdDelayed};

class TQoProcedureEditorForm : public TEntityDialog {
  QOR_PERSISTENT_CLASS(TQoProcedureEditorForm)

 public:
  explicit TQoProcedureEditorForm(TComponent* owner);
  ~TQoProcedureEditorForm() override;

  TProcData* ProcItem() const;
  TMethodKind SelectedMethodKind() const;
  void SelectMethodKind(TMethodKind kind);
  // The enabled states of the mode and of External.
  void UpdateEnabledStates();

  TPageControl* PageControl() const { return pages_; }
  TEdit* NameEdit() const { return nameEdit_; }
  TRadioGroup* MethodKindGroup() const { return kindGroup_; }
  TTypeNameEdit* TypeEdit() const { return typeEdit_; }
  TComboBox* ParametersEdit() const { return paramsEdit_; }
  TQoParamWizardFrame* ParamWizard() const { return paramWizard_; }
  TGroupBox* DirectivesGroup() const { return directivesGroup_; }
  TCallConventionSelector* CallConvBox() const { return callConvBox_; }
  THintDirsButton* HintDirsBtn() const { return hintDirsBtn_; }
  TCheckBox* ForwardBox() const { return forwardBox_; }
  TCheckBox* OverloadBox() const { return overloadBox_; }
  TCheckBox* ExternalBox() const { return externalBox_; }
  TComboBox* ExternalEdit() const { return externalEdit_; }
  TCheckBox* UnsafeBox() const { return unsafeBox_; }
  TCheckBox* InlineBox() const { return inlineBox_; }
  TCheckBox* IsDelayedBox() const { return delayedBox_; }
  TRadioGroup* VisibilityGroup() const { return visibilityGroup_; }
  TButton* OKBtn() const { return okBtn_; }
  TButton* CancelBtn() const { return cancelBtn_; }
  TQorDocFrame* DocFrame() const { return docFrame_; }

 protected:
  void LoadFromItem(TEditable& item) override;
  void ValidateEntries() override;
  void SaveToItem(TEditable& item) override;
  void UpdateControls() override;
  void ApplyCustomState(const TStrings& state) override;
  void CollectCustomState(TStrings& state) const override;
  [[nodiscard]] bool ResolveDocMacro(const String& name, String& value) override;

 private:
  void BuildControls();
  TCheckBox* MakeBox(StringView name, StringView caption, int left, int top);
  void KindChosen();
  void TypeTextChanged();
  void ExternalChanged();
  void SetParamsText(const String& text);
  String ParamsText() const;
  TMethodDirectives CheckedDirectives() const;
  bool PublicChosen() const;

  int cascade_ = 0;

  TPageControl* pages_ = nullptr;
  TTabSheet* procPage_ = nullptr;
  TTabSheet* docPage_ = nullptr;
  TEdit* nameEdit_ = nullptr;
  TRadioGroup* kindGroup_ = nullptr;
  TTypeNameEdit* typeEdit_ = nullptr;
  TComboBox* paramsEdit_ = nullptr;
  TQoParamWizardFrame* paramWizard_ = nullptr;
  TGroupBox* directivesGroup_ = nullptr;
  TCallConventionSelector* callConvBox_ = nullptr;
  THintDirsButton* hintDirsBtn_ = nullptr;
  TCheckBox* forwardBox_ = nullptr;
  TCheckBox* overloadBox_ = nullptr;
  TCheckBox* externalBox_ = nullptr;
  TComboBox* externalEdit_ = nullptr;
  TCheckBox* unsafeBox_ = nullptr;
  TCheckBox* inlineBox_ = nullptr;
  TCheckBox* delayedBox_ = nullptr;
  TRadioGroup* visibilityGroup_ = nullptr;
  TButton* okBtn_ = nullptr;
  TButton* cancelBtn_ = nullptr;
  TQorDocFrame* docFrame_ = nullptr;
};

class TProcedureEditor : public TSharedDialogEditor<TProcData, TQoProcedureEditorForm> {
 public:
  static constexpr TQoEditorClass kClass{u"TProcedureEditor", ekProcedure, &ConstructEditor<TProcedureEditor>};
  using TSharedDialogEditor::TSharedDialogEditor;
};

}  // namespace qor
