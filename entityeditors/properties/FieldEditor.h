// The field dialog of both languages: TFieldEditor (editor kind ekField)
// edits a TFieldItem of a class, record or interface in the shared form
// TQoFieldEditorForm ("Edit %s field"; pages "Field", "Documentation" and
// "Creational Wizard"). The dialog only edits the item; the module editor
// writes the declaration afterwards.
//
// K is the classifier of the owner's class kind in the item's language
// (clClass without an owner). The kind group ("Instance Field", "Static
// Field", "Constant") enables each radio whose kind K allows; the whole
// group is disabled when K allows none or only instance fields. The C#
// modifier boxes (readonly, new, volatile, unsafe) are shown for C# only.
// The visibility selector offers K's visibilities without automated; an
// automated field is shown, and stored, as public.
//
// Kind change: the initializer is enabled for C# or for a constant;
// choosing Constant for a Pascal field clears the type (a Pascal constant
// has none).
//
// Name change: while the name has the focus and its trimmed text ends with
// ":", the colon goes, the type takes the focus and gets the suggestion:
// the name without the preferences' state-field prefix when an upper-case
// letter follows it, then the Hungarian lookup's type for that name, else
// (a camel-case first letter raised when the state-field case is camel
// case) the preferences' class prefix followed by the name.
//
// OK, in this order: the name trimmed and checked by the item; a constant
// needs an initializer ("Constant initializer cannot be empty"); a void
// type is refused unless it is a Pascal constant ("Void fields are not
// allowed"); a published field must have a publishable type; the
// creational page's check. Each refusal keeps the dialog open.
//
// Copy back: name, kind, initializer, type, for C# the modifiers (the
// visibility's access bits, readonly, new, volatile, unsafe, static for a
// static field), visibility, hint directives and their text; a Pascal field
// that is not a constant loses its initializer; the documentation, the
// creational settings, the type history.
//
// The creational page is shown only when the frame has data for the field
// (SetCreationalData before the run); without it the page is hidden.
//
// Main thread only.
#pragma once

#include <memory>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/model/items/MemberItems.h"
#include "entityeditors/controls/HintDirectives.h"
#include "entityeditors/controls/VisibilitySelectors.h"
#include "entityeditors/creational/CreationalWizardFrame.h"
#include "entityeditors/dialogs/EntityDialog.h"
#include "entityeditors/edits/TypeNames.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor {

class TCreationalClassData;
class TQorDocFrame;

inline constexpr const Char* kFieldEditorFormName = u"QoFieldEditorForm";
inline constexpr const Char* kEditFieldCaption = u"Edit %s field";
inline constexpr const Char* kConstantInitializerEmpty = u"Constant initializer cannot be empty";
inline constexpr const Char* kVoidField = u"Void fields are not allowed";
// The kinds in the order of the kind group.
inline constexpr TFieldKind kFieldKindOrder[] = {fkInstance, fkStatic, fkConst};

class TQoFieldEditorForm : public TEntityDialog {
  QOR_PERSISTENT_CLASS(TQoFieldEditorForm)

 public:
  explicit TQoFieldEditorForm(TComponent* owner);

  TFieldItem* FieldItem() const;
  TSourceLanguageKind Language() const { return language_; }
  const TClassifierKind& Capabilities() const { return *classifier_; }
  // The kind of the checked radio (fkInstance when none is checked).
  TFieldKind SelectedFieldKind() const;
  // The type the name suggests (see the header).
  String SuggestedTypeName() const;
  // Creational data for the next run (nullptr: none, the page is hidden).
  void SetCreationalData(TCreationalClassData* data) { creationalData_ = data; }

  TPageControl* PageControl() const { return pages_; }
  TTabSheet* CreationalPage() const { return creationalPage_; }
  TLabel* NameLabel() const { return nameLabel_; }
  TEdit* NameEdit() const { return nameEdit_; }
  TTypeNameEdit* TypeEdit() const { return typeEdit_; }
  TEdit* InitializerEdit() const { return initializerEdit_; }
  TRadioGroup* FieldKindGroup() const { return kindGroup_; }
  TGroupBox* ModifiersGroup() const { return modifiersGroup_; }
  TCheckBox* ReadOnlyBox() const { return readOnlyBox_; }
  TCheckBox* NewBox() const { return newBox_; }
  TCheckBox* VolatileBox() const { return volatileBox_; }
  TCheckBox* UnsafeBox() const { return unsafeBox_; }
  TVisibilitySelector* VisibilitySelector() const { return visibility_; }
  THintDirsButton* HintDirsBtn() const { return hintDirsBtn_; }
  TQorDocFrame* DocFrame() const { return docFrame_; }
  TCreationalWizardFrame* CreationalWizard() const { return creational_; }
  TButton* OKBtn() const { return okBtn_; }
  TButton* CancelBtn() const { return cancelBtn_; }

 protected:
  void LoadFromItem(TEditable& item) override;
  void ValidateEntries() override;
  void SaveToItem(TEditable& item) override;
  [[nodiscard]] bool ResolveDocMacro(const String& name, String& value) override;

 private:
  void BuildControls();
  void KindChange();
  void NameChange();
  String OwnerName() const;

  std::shared_ptr<TClassifierKind> classifier_;
  TSourceLanguageKind language_ = TSourceLanguageKind::lanPascal;
  TCreationalClassData* creationalData_ = nullptr;

  TPageControl* pages_ = nullptr;
  TTabSheet* fieldPage_ = nullptr;
  TTabSheet* docPage_ = nullptr;
  TTabSheet* creationalPage_ = nullptr;
  TLabel* nameLabel_ = nullptr;
  TEdit* nameEdit_ = nullptr;
  TTypeNameEdit* typeEdit_ = nullptr;
  TEdit* initializerEdit_ = nullptr;
  TRadioGroup* kindGroup_ = nullptr;
  TGroupBox* modifiersGroup_ = nullptr;
  TCheckBox* readOnlyBox_ = nullptr;
  TCheckBox* newBox_ = nullptr;
  TCheckBox* volatileBox_ = nullptr;
  TCheckBox* unsafeBox_ = nullptr;
  TVisibilitySelector* visibility_ = nullptr;
  THintDirsButton* hintDirsBtn_ = nullptr;
  TQorDocFrame* docFrame_ = nullptr;
  TCreationalWizardFrame* creational_ = nullptr;
  TButton* okBtn_ = nullptr;
  TButton* cancelBtn_ = nullptr;
};

class TFieldEditor : public TSharedDialogEditor<TFieldItem, TQoFieldEditorForm> {
 public:
  static constexpr TQoEditorClass kClass{u"TFieldEditor", ekField, &ConstructEditor<TFieldEditor>};
  using TSharedDialogEditor::TSharedDialogEditor;
};

// Registers TFieldEditor with the editor factory (the add-in's start-up,
// after InitEntityEditors; DoneEntityEditors unregisters it).
void InitFieldEditor();

}  // namespace qor
