// The delegate dialogs ("Edit Delegate"): TDelegateEditor (editor kind
// ekDelegate) and TCSDelegateEditor (ekCSDelegate) edit a procedural type, a
// TDelegateItem, in the shared forms TQoPascalDelegateEditorForm and
// TQoCSDelegateEditorForm, pages "Delegate" and "Documentation".
//
// Controls (names as the dialog scripts use them): EventNameEdit, TypeEdit
// (the return type, without a suggestion button), ParametersEdit (history
// "Parameters", C# "CSParameters") and the parameter wizard ParamWizard
// (its state "Parameters" is kept with the form). Pascal adds
// MethodKindGroup ("&procedure", "&function"), CallConventionSelector and
// DelegateKindCombo: "Delegate (method pointer)", "Plain function pointer"
// and, where the Pascal mode has generics, "Method reference". C# adds
// VisibilityCombo, NewBox and UnsafeBox.
//
// Cascades (Pascal). Choosing procedure empties the type; choosing function
// with no type gives "Integer". A type that reads as void is cleared and
// makes the delegate a procedure, any other type a function.
//
// C# shows an empty return type as "void".
//
// OK trims name and type, then: the item's name check; the parameters (the
// wizard's check, or the language's parameter list check of the typed text,
// written back); Pascal: "Functions cannot be void". Each refusal keeps the
// dialog open (EntityDialog.h).
//
// Copy back: name, method kind, type (Pascal: for a function only),
// parameters, documentation; Pascal the calling convention, visibility and
// the item's kind; C# the visibility and the new and unsafe directives. The
// parameter and type histories are recorded.
//
// Main thread only.
#pragma once

#include "codemodel/model/items/ClassItems.h"
#include "entityeditors/controls/CallConventionSelector.h"
#include "entityeditors/controls/VisibilitySelectors.h"
#include "entityeditors/dialogs/EntityDialog.h"
#include "entityeditors/edits/ParamWizardFrame.h"
#include "entityeditors/edits/TypeNames.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor {

class TQorDocFrame;

inline constexpr const Char* kEditDelegateCaption = u"Edit Delegate";
inline constexpr const Char* kParametersStateKey = u"Parameters";
inline constexpr const Char* kMethodPointerKindText = u"Delegate (method pointer)";
inline constexpr const Char* kFunctionPointerKindText = u"Plain function pointer";
inline constexpr const Char* kMethodReferenceKindText = u"Method reference";

class TQoDelegateEditorForm : public TEntityDialog {
  QOR_PERSISTENT_CLASS(TQoDelegateEditorForm)

 public:
  TQoDelegateEditorForm(TComponent* owner, TSourceLanguageKind language);
  ~TQoDelegateEditorForm() override;

  TDelegateItem* DelegateItem() const;
  virtual TMethodKind GetMethodKind() const { return mkMethod; }
  virtual void SetMethodKind(TMethodKind /*kind*/) {}

  TPageControl* PageControl() const { return pages_; }
  TLabel* NameLabel() const { return nameLabel_; }
  TEdit* EventNameEdit() const { return nameEdit_; }
  TTypeNameEdit* TypeEdit() const { return typeEdit_; }
  TComboBox* ParametersEdit() const { return paramsEdit_; }
  TQoParamWizardFrame* ParamWizard() const { return paramWizard_; }
  TButton* OKBtn() const { return okBtn_; }
  TButton* CancelBtn() const { return cancelBtn_; }
  TQorDocFrame* DocFrame() const { return docFrame_; }

 protected:
  void LoadFromItem(TEditable& item) override;
  void ValidateEntries() override;
  void SaveToItem(TEditable& item) override;
  void ApplyCustomState(const TStrings& state) override;
  void CollectCustomState(TStrings& state) const override;
  [[nodiscard]] bool ResolveDocMacro(const String& name, String& value) override;

  virtual void TypeChanged() {}
  virtual String VisibilityText() const = 0;
  TSourceLanguageKind LanguageKind() const { return language_; }
  TWinControl* DelegatePage() const { return delegatePage_; }
  const Char* HistoryKey() const;
  String ParamsText() const { return paramsEdit_->Text(); }
  void SetParamsText(const String& text);
  // The cascades run only from the user's changes.
  int cascade_ = 0;

 private:
  TSourceLanguageKind language_;
  TPageControl* pages_ = nullptr;
  TTabSheet* delegatePage_ = nullptr;
  TTabSheet* docPage_ = nullptr;
  TLabel* nameLabel_ = nullptr;
  TEdit* nameEdit_ = nullptr;
  TTypeNameEdit* typeEdit_ = nullptr;
  TComboBox* paramsEdit_ = nullptr;
  TQoParamWizardFrame* paramWizard_ = nullptr;
  TButton* okBtn_ = nullptr;
  TButton* cancelBtn_ = nullptr;
  TQorDocFrame* docFrame_ = nullptr;
};

class TQoPascalDelegateEditorForm : public TQoDelegateEditorForm {
  QOR_PERSISTENT_CLASS(TQoPascalDelegateEditorForm)

 public:
  explicit TQoPascalDelegateEditorForm(TComponent* owner);

  TMethodKind GetMethodKind() const override;
  void SetMethodKind(TMethodKind kind) override;

  TRadioGroup* MethodKindGroup() const { return kindGroup_; }
  TCallConventionSelector* CallConventionSelector() const { return callConvention_; }
  TComboBox* DelegateKindCombo() const { return delegateKind_; }
  TVisibilityCombo* VisibilityCombo() const { return visibility_; }

 protected:
  void LoadFromItem(TEditable& item) override;
  void ValidateEntries() override;
  void SaveToItem(TEditable& item) override;
  void TypeChanged() override;
  String VisibilityText() const override;

 private:
  void MethodKindClicked();
  TCodeItemKind SelectedDelegateKind() const;

  TRadioGroup* kindGroup_ = nullptr;
  TCallConventionSelector* callConvention_ = nullptr;
  TComboBox* delegateKind_ = nullptr;
  TVisibilityCombo* visibility_ = nullptr;
};

class TQoCSDelegateEditorForm : public TQoDelegateEditorForm {
  QOR_PERSISTENT_CLASS(TQoCSDelegateEditorForm)

 public:
  explicit TQoCSDelegateEditorForm(TComponent* owner);

  TVisibilityCombo* VisibilityCombo() const { return visibility_; }
  TCheckBox* NewBox() const { return newBox_; }
  TCheckBox* UnsafeBox() const { return unsafeBox_; }

 protected:
  void LoadFromItem(TEditable& item) override;
  void SaveToItem(TEditable& item) override;
  String VisibilityText() const override;

 private:
  TVisibilityCombo* visibility_ = nullptr;
  TCheckBox* newBox_ = nullptr;
  TCheckBox* unsafeBox_ = nullptr;
};

class TDelegateEditor : public TSharedDialogEditor<TDelegateItem, TQoPascalDelegateEditorForm> {
 public:
  static constexpr TQoEditorClass kClass{u"TDelegateEditor", ekDelegate, &ConstructEditor<TDelegateEditor>};
  using TSharedDialogEditor::TSharedDialogEditor;
};

class TCSDelegateEditor : public TSharedDialogEditor<TDelegateItem, TQoCSDelegateEditorForm> {
 public:
  static constexpr TQoEditorClass kClass{u"TCSDelegateEditor", ekCSDelegate, &ConstructEditor<TCSDelegateEditor>};
  using TSharedDialogEditor::TSharedDialogEditor;
};

}  // namespace qor
