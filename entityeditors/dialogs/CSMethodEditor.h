// The C# method dialog: TCSMethodEditor (editor kind ekCSMethod) edits the
// TMethodInfoItem of a C# method in the shared form TQoCSMethodEditorForm
// ("Edit Method"; pages "Method" and "Documentation") when a method is
// added, edited or extracted. It shares the Pascal method dialog's item
// fields and modes (MethodEditor.h) and differs in the C# kinds (constructor,
// destructor, operator, method; a procedure or function shows as method),
// the binding and directives of the C# modifiers frame (CSModifiersFrame.h),
// partial and async methods and the C# checks.
//
// K is the C# classifier of the owner's class kind (clClass without a class
// owner); the constructor name is the owner's name without its generic
// parameters ("Foo" in Foo<T>).
//
// Kind rule (after a kind click, a binding change and once after loading):
//   constructor  the constructor name, type void, a binding other than Non
//                Virtual and Static becomes Non Virtual, New unchecked; with
//                Static the visibility becomes default and the parameters
//                are cleared and disabled
//   destructor   the constructor name (the renderer adds "~"), type void,
//                visibility default, Non Virtual, New unchecked, parameters
//                cleared and disabled
//   operator     Static, public, New unchecked; an empty type becomes the
//                owner's name, empty parameters the owner's name and the
//                constructor name with a lower-case first letter ("Foo<T>
//                foo"); OpPresetCombo back at "<operators>"
//   method       nothing is forced
// NameEdit is enabled for operators and methods only.
//
// Enabled states: the kind radios follow K's method kinds (the method radio
// K's procedures, functions or methods; OpPresetCombo the operator radio);
// the frame follows K and the kind; the visibilities are K's, only default
// for a static constructor and a destructor, only public for an operator;
// IsPartialBox needs C# 3, IsAsyncBox C# 5, both a method of a K with
// member bodies. A method gets a body unless it is abstract (or override
// abstract) or extern, when K has member bodies: ImplementationCombo and
// AddTodoItemBox need a body outside extract mode, InsertionModeCombo any
// mode but edit.
//
// Operator presets ("<operators>", "+", ... "implicit", "explicit"):
// choosing one selects the operator kind, sets the name, "bool" for "true"
// and "false", and returns the combo to "<operators>".
//
// OK, in this order: the name trimmed; the parameters (the wizard's check,
// or the typed text trimmed and parsed as a C# list); the private binding
// check; the partial checks; async only for methods; constructors and
// destructors void; operators with one or two parameters and a type; then
// the item takes the parameters, the kind and the modifiers and the name
// check runs with the old and the new name. Each refusal keeps the dialog
// open (EntityDialog.h).
//
// Copy back: name, kind, the type ("void" when empty; the void type for
// constructors and destructors), the C# modifiers (the frame's binding,
// new, unsafe and extern, the visibility's access bits, async while the box
// is checked and enabled), the parameters, partial, the histories, the
// renames in edit mode, the to-do flag (checked and enabled), the extract
// and insertion modes, the snippet while ImplementationCombo is enabled,
// the documentation.
//
// Main thread only.
#pragma once

#include <memory>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/records/EditInfoItems.h"
#include "entityeditors/controls/CSModifiersFrame.h"
#include "entityeditors/controls/SnippetComboBox.h"
#include "entityeditors/controls/VisibilitySelectors.h"
#include "entityeditors/dialogs/EntityDialog.h"
#include "entityeditors/edits/ParamWizardFrame.h"
#include "entityeditors/edits/TypeNames.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor {

class TQorDocFrame;

inline constexpr const Char* kCSMethodEditorFormName = u"QoCSMethodEditorForm";
inline constexpr const Char* kNoOperatorPreset = u"<operators>";
inline constexpr const Char* kCSOperatorPresets[] = {
    u"<operators>", u"+",  u"-",  u"*",  u"/", u"%", u"&",  u"|",  u"^",    u"!",     u"~",        u"++",      u"--",
    u"<<",          u">>", u"==", u"!=", u">", u"<", u">=", u"<=", u"true", u"false", u"implicit", u"explicit"};
inline constexpr const Char* kCSExtractModeNames[] = {u"Leave", u"Comment with /* */", u"Comment with /*TODO: */",
                                                      u"Remove"};
inline constexpr const Char* kInsertAfterFormat = u"After %s: %s";
inline constexpr const Char* kInsertBeforeFormat = u"Before %s: %s";
inline constexpr const Char* kPrivateNotVirtual = u"Private methods cannot be virtual, override or abstract";
inline constexpr const Char* kPartialMustBeVoid = u"Partial methods must be void";
inline constexpr const Char* kPartialVisibility = u"Partial methods must have default or private visibility";
inline constexpr const Char* kCannotBePartial = u"%s methods cannot be partial";
inline constexpr const Char* kCannotBeAsync = u"%s methods cannot be async";
inline constexpr const Char* kConstructorsVoid = u"constructors must have void return type";
inline constexpr const Char* kDestructorsVoid = u"destructors must have void return type";
inline constexpr const Char* kOperatorParameterCount = u"Illegal number of parameters for operator";
inline constexpr const Char* kOperatorsNotVoid = u"operators cannot have void return type";

class TQoCSMethodEditorForm : public TEntityDialog {
  QOR_PERSISTENT_CLASS(TQoCSMethodEditorForm)

 public:
  explicit TQoCSMethodEditorForm(TComponent* owner);
  ~TQoCSMethodEditorForm() override;

  TMethodInfoItem* MethodItem() const;
  const TClassifierKind& Capabilities() const { return *classifier_; }
  const String& OwnerName() const { return ownerName_; }
  const String& ConstructorName() const { return ctorName_; }
  // mkConstructor, mkDestructor, mkOperator or mkMethod.
  TMethodKind SelectedMethodKind() const;
  // Checks the kind's radio (a procedure or function: the method radio).
  void SelectMethodKind(TMethodKind kind);
  void ChooseOperatorPreset(int index);
  void ApplyKindRule();
  void UpdateEnabledStates();
  void UpdateImplementationState();
  bool GetsBody() const;

  TPageControl* PageControl() const { return pages_; }
  TEdit* NameEdit() const { return nameEdit_; }
  TLabel* NameLabel() const { return nameLabel_; }
  TTypeNameEdit* TypeEdit() const { return typeEdit_; }
  TVisibilitySelector* VisibilitySelector() const { return visibility_; }
  TRadioButton* KindRadio(TMethodKind kind) const;
  TComboBox* OpPresetCombo() const { return opPresetCombo_; }
  TQorCSModifiersFrame* ModifiersFrame() const { return modifiersFrame_; }
  TComboBox* ParametersEdit() const { return paramsEdit_; }
  TQoParamWizardFrame* ParamWizard() const { return paramWizard_; }
  TCheckBox* IsPartialBox() const { return partialBox_; }
  TCheckBox* IsAsyncBox() const { return asyncBox_; }
  TGroupBox* ImplementationGroup() const { return implementationGroup_; }
  TSnippetComboBox* ImplementationCombo() const { return implementationCombo_; }
  TCheckBox* AddTodoItemBox() const { return addTodoBox_; }
  TComboBox* ExtractMethodCombo() const { return extractCombo_; }
  TComboBox* InsertionModeCombo() const { return insertionCombo_; }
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
  TRadioButton* MakeKindRadio(StringView name, StringView caption, int top, TMethodKind kind);
  void KindChosen();
  void OperatorPresetChosen();
  void SetParamsText(const String& text);
  String ParamsText() const;
  void SetParamsEnabled(bool enabled);
  bool IsVoidType() const;
  TCSModifiers DialogModifiers() const;
  void RebuildInsertionCombo(const TMethodInfoItem& item);

  std::shared_ptr<TClassifierKind> classifier_;
  TClassKind ownerClassKind_ = clClass;
  String ownerName_;
  String ctorName_;
  TMethodInfoMode editMode_ = mimNew;
  // Above 0 the change handlers do nothing.
  int updating_ = 0;

  TPageControl* pages_ = nullptr;
  TTabSheet* methodPage_ = nullptr;
  TTabSheet* docPage_ = nullptr;
  TLabel* nameLabel_ = nullptr;
  TEdit* nameEdit_ = nullptr;
  TTypeNameEdit* typeEdit_ = nullptr;
  TVisibilitySelector* visibility_ = nullptr;
  TGroupBox* kindGroup_ = nullptr;
  TRadioButton* kindRadios_[4] = {};
  TComboBox* opPresetCombo_ = nullptr;
  TQorCSModifiersFrame* modifiersFrame_ = nullptr;
  TComboBox* paramsEdit_ = nullptr;
  TQoParamWizardFrame* paramWizard_ = nullptr;
  TCheckBox* partialBox_ = nullptr;
  TCheckBox* asyncBox_ = nullptr;
  TGroupBox* implementationGroup_ = nullptr;
  TSnippetComboBox* implementationCombo_ = nullptr;
  TCheckBox* addTodoBox_ = nullptr;
  TLabel* extractLabel_ = nullptr;
  TComboBox* extractCombo_ = nullptr;
  TLabel* addCodeLabel_ = nullptr;
  TComboBox* insertionCombo_ = nullptr;
  TButton* okBtn_ = nullptr;
  TButton* cancelBtn_ = nullptr;
  TQorDocFrame* docFrame_ = nullptr;
};

class TCSMethodEditor : public TSharedDialogEditor<TMethodInfoItem, TQoCSMethodEditorForm> {
 public:
  static constexpr TQoEditorClass kClass{u"TCSMethodEditor", ekCSMethod, &ConstructEditor<TCSMethodEditor>};
  using TSharedDialogEditor::TSharedDialogEditor;
};

}  // namespace qor
