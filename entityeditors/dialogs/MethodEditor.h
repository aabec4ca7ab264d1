// The Pascal method dialog: TMethodEditor (editor kind ekMethod) edits a
// TMethodInfoItem in the shared form TQoMethodEditorForm when a method is
// added, edited or extracted. The dialog decides what the user can combine
// for the owner's class kind and the Pascal language mode, and what is
// copied back into the item after OK.
//
// Capabilities. K is the Pascal classifier of the owner's class kind (the
// owner's TClassKind when the item's owner is a TClassItem, else clClass);
// mode is the global Pascal language mode (0 the oldest, 1..15 the later
// native modes, 16 and 17 the .NET modes). UpdateEnabledStates applies:
//   bindings      {static} for an operator, else K's binding kinds;
//                 AbstractBox follows Virtual;
//   kinds         all disabled with the message binding, else K's method
//                 kinds; OperatorPresetsBtn follows operator;
//   ClassMethodBox  K has class methods, not message, not operator;
//   ReintroduceBox  K supports reintroduce, not operator;
//   OverloadBox     K's kind is not the old-style object;
//   StaticBox       K has nested types, static binding, not operator;
//   UnsafeBox       .NET mode, not message, not operator, member bodies;
//   InlineBox       mode 1..15, static binding, member bodies, neither
//                   constructor nor destructor;
//   FinalBox        mode is not 0;
//   visibilities    K's visibilities.
// The message binding shows MsgIdentifier in the type edit's place and
// relabels it "Message &Identifier".
//
// Cascades. Checking a kind radio (by the user, on load or by a preset)
// clears the type of constructors, destructors and procedures and gives a
// function or operator without type "Integer"; an operator becomes a public
// static class method with the default calling convention and without the
// hidden async, empty and locked directives; outside loading a constructor
// becomes public "Create" and a destructor public "Destroy" without
// parameters, overriding. Checking a binding radio: Non Virtual, Override
// and Message uncheck Abstract, every binding but Non Virtual unchecks
// Static and Inline; Message makes a protected procedure taking "var
// Message: TMessage" of the user-defined type and proposes the message
// identifier (MessageIdentifierFor). A typed type turns a procedure into a
// function (not with the message binding), an emptied one a function into
// a procedure.
//
// OK. The checks of class constructors and destructors, the signature
// check with the overload question (Yes marks the existing methods as
// overloads, No does not, Cancel keeps the dialog open silently), "Functions
// cannot be void", the publishing and automation checks and the parameter
// check; each refusal keeps the dialog open (EntityDialog.h).
//
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/pascal/operations/members/RecordOperators.h"
#include "editing/records/EditInfoItems.h"
#include "entityeditors/controls/CallConventionSelector.h"
#include "entityeditors/controls/HintDirectives.h"
#include "entityeditors/controls/SnippetComboBox.h"
#include "entityeditors/controls/VisibilitySelectors.h"
#include "entityeditors/dialogs/ComboHistory.h"
#include "entityeditors/dialogs/DialogPresets.h"
#include "entityeditors/dialogs/EntityDialog.h"
#include "entityeditors/edits/ParamWizardFrame.h"
#include "entityeditors/edits/TypeNames.h"
#include "platform/ui/controls/Menus.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor {

class TQorDocFrame;

inline constexpr const Char* kMethodEditorFormName = u"QoMethodEditorForm";
inline constexpr const Char* kMethodPresetTarget = u"method-dialog";
inline constexpr const Char* kEditMethodCaption = u"Edit %s method";
inline constexpr const Char* kExtractMethodCaption = u"Extract %s method";
inline constexpr const Char* kAddMethodCaption = u"Add %s method";
inline constexpr const Char* kMessageIdentifierLabel = u"Message &Identifier";
inline constexpr const Char* kMessageParameters = u"var Message: TMessage";
inline constexpr const Char* kInsertedSorted = u"Inserted sorted";
inline constexpr const Char* kInsertAppend = u"Append";
inline constexpr const Char* kInsertAfterMethod = u"After method: ";
inline constexpr const Char* kInsertBeforeMethod = u"Before method: ";
inline constexpr const Char* kClassCtorVisibility = u"Class Constructors must be %s";
inline constexpr const Char* kClassCtorName = u"Class Constructors must be named Create";
inline constexpr const Char* kClassCtorParams = u"Class Constructors cannot have parameters";
inline constexpr const Char* kClassCtorVirtual = u"Class Constructors must be non-virtual";
inline constexpr const Char* kClassDtorNotAllowed = u"Class Destructors not allowed";
inline constexpr const Char* kClassDtorParams = u"Class Destructors cannot have parameters";
inline constexpr const Char* kClassDtorMessage = u"Class Destructors cannot be a message handler";
inline constexpr const Char* kMarkOverloadQuestion =
    u"A procedure named %s with a different parameter list\r\nalready exists. Mark (existing) methods as overload?";
inline constexpr const Char* kOperatorHintFormat = u"@%s ( %s )|%s";
inline constexpr const Char* kOperatorPresetsHint =
    u"@operator presets|Click to select from available operator names.\\N\\L\\N\\LTip: To add multiple operators at "
    u"once, use the\\N\\LAdd operators command from Members view popup\\N\\Lor the IDE main menu.";
inline constexpr const Char* kExtractModeNames[] = {u"Leave", u"Comment with (* *)", u"Comment with (*TODO: *)",
                                                    u"Remove"};

// ---- the operator table (editing/pascal/operations/members/RecordOperators.h) ----------------

// The hint of an operator preset: "@%s ( %s )|%s" with the name, the symbol
// and the signature ("Add(a, b: type): returnType;").
String OperatorPresetHint(const TOperatorEntry& entry);

// The message identifier proposed for a message handler's name: the first
// two characters, "_" and the rest, all upper-cased (WMPaint gives
// WM_PAINT; a name of one character gives it and "_").
String MessageIdentifierFor(const String& name);

// ---- the dialog ----------------------------------------------------------------------

class TQoMethodEditorForm : public TEntityDialog {
  QOR_PERSISTENT_CLASS(TQoMethodEditorForm)

 public:
  explicit TQoMethodEditorForm(TComponent* owner);
  ~TQoMethodEditorForm() override;

  // ---- the state and the rules (also what the preset target uses)
  TMethodInfoItem* MethodItem() const;
  TClassKind OwnerClassKind() const { return ownerClassKind_; }
  const String& OwnerName() const { return ownerName_; }
  // K of the header.
  const TClassifierKind& Capabilities() const { return *classifier_; }
  TMethodKind SelectedMethodKind() const;
  // Checks the kind's radio (the kind rule runs when it becomes checked).
  void SelectMethodKind(TMethodKind kind);
  TBindingKind SelectedBinding() const;
  // Checks the binding's radio; bkAbstract selects Virtual and, for a class
  // owner, checks AbstractBox.
  void SelectBinding(TBindingKind binding);
  // The operator preset of the table's entry index.
  void ChooseOperatorPreset(int index);
  // Shows the dialog presets menu under PresetsBtn.
  void ShowPresets();
  void ApplyPresetValues(const TDictionary& attributes);
  void StorePresetValues(TDictionary& attributes) const;
  void UpdateEnabledStates();
  void UpdateImplementationState();
  // The method gets a body: neither abstract nor empty nor external, and K
  // has member bodies.
  bool GetsBody() const;

  // ---- the controls
  TPageControl* PageControl() const { return pages_; }
  TEdit* NameEdit() const { return nameEdit_; }
  TLabel* NameLabel() const { return nameLabel_; }
  TTypeNameEdit* TypeEdit() const { return typeEdit_; }
  TLabel* TypeLabel() const { return typeLabel_; }
  TEdit* MsgIdentifier() const { return msgIdentifier_; }
  TVisibilitySelector* VisibilitySelector() const { return visibility_; }
  TComboBox* ParametersEdit() const { return paramsEdit_; }
  TQoParamWizardFrame* ParamWizard() const { return paramWizard_; }
  TRadioButton* KindRadio(TMethodKind kind) const;
  TRadioButton* BindingRadio(TBindingKind binding) const;
  TCheckBox* ClassMethodBox() const { return classMethodBox_; }
  TCheckBox* StaticBox() const { return staticBox_; }
  TCheckBox* AbstractBox() const { return abstractBox_; }
  TCheckBox* ReintroduceBox() const { return reintroduceBox_; }
  TCheckBox* OverloadBox() const { return overloadBox_; }
  TCheckBox* UnsafeBox() const { return unsafeBox_; }
  TCheckBox* InlineBox() const { return inlineBox_; }
  TCheckBox* FinalBox() const { return finalBox_; }
  TEdit* DispIDEdit() const { return dispIdEdit_; }
  TCallConventionSelector* CallConvBox() const { return callConvBox_; }
  THintDirsButton* HintDirsBtn() const { return hintDirsBtn_; }
  TGroupBox* ImplementationGroup() const { return implementationGroup_; }
  TGroupBox* DirectivesGroup() const { return directivesGroup_; }
  TSnippetComboBox* ImplementationCombo() const { return implementationCombo_; }
  TLabel* AddCodeLabel() const { return addCodeLabel_; }
  TCheckBox* AddTodoItemBox() const { return addTodoBox_; }
  TComboBox* ExtractMethodCombo() const { return extractCombo_; }
  TLabel* ExtractMethodLabel() const { return extractLabel_; }
  TComboBox* InsertionModeCombo() const { return insertionCombo_; }
  TButton* PresetsBtn() const { return presetsBtn_; }
  TBitBtn* OperatorPresetsBtn() const { return operatorPresetsBtn_; }
  TPopupMenu* OperatorPresetsMenu() const { return operatorMenu_; }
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
  TRadioButton* MakeKindRadio(TWinControl* parent, StringView name, StringView caption, int top, TMethodKind kind);
  TRadioButton* MakeBindingRadio(TWinControl* parent, StringView name, StringView caption, int top,
                                 TBindingKind binding);
  TCheckBox* MakeBox(TWinControl* parent, StringView name, StringView caption, int left, int top);
  void BuildOperatorMenu();
  void KindChosen(TMethodKind kind);
  void BindingChosen(TBindingKind binding);
  void TypeTextChanged();
  void ClassMethodChanged();
  void StaticChanged();
  void AbstractChanged();
  void VisibilityChanged();
  void UpdateDispID();
  void RebuildInsertionCombo(const TMethodInfoItem& item);
  void SetParamsText(const String& text);
  String ParamsText() const;
  TMethodDirectives DialogDirectives(TMethodDirectives base) const;
  void WriteSignatureFields(TMethodInfoItem& item) const;

  TClassKind ownerClassKind_ = clClass;
  String ownerName_;
  std::shared_ptr<TClassifierKind> classifier_;
  TMethodInfoMode editMode_ = mimNew;
  bool suppress_ = false;
  String typeLabelCaption_;
  // The directives without a control (async, empty, external, locked and
  // the others the dialog never shows), as loaded.
  TMethodDirectives hiddenDirectives_;
  bool implementationEnabled_ = false;
  int cascade_ = 0;

  TPageControl* pages_ = nullptr;
  TTabSheet* methodPage_ = nullptr;
  TTabSheet* docPage_ = nullptr;
  TLabel* nameLabel_ = nullptr;
  TEdit* nameEdit_ = nullptr;
  TTypeNameEdit* typeEdit_ = nullptr;
  TLabel* typeLabel_ = nullptr;
  TEdit* msgIdentifier_ = nullptr;
  TVisibilitySelector* visibility_ = nullptr;
  TComboBox* paramsEdit_ = nullptr;
  TQoParamWizardFrame* paramWizard_ = nullptr;
  TGroupBox* kindGroup_ = nullptr;
  TRadioButton* kindRadios_[5] = {};
  TGroupBox* bindingGroup_ = nullptr;
  TRadioButton* bindingRadios_[6] = {};
  TCheckBox* classMethodBox_ = nullptr;
  TCheckBox* staticBox_ = nullptr;
  TCheckBox* abstractBox_ = nullptr;
  TGroupBox* directivesGroup_ = nullptr;
  TCheckBox* reintroduceBox_ = nullptr;
  TCheckBox* overloadBox_ = nullptr;
  TCheckBox* unsafeBox_ = nullptr;
  TCheckBox* inlineBox_ = nullptr;
  TCheckBox* finalBox_ = nullptr;
  TEdit* dispIdEdit_ = nullptr;
  TCallConventionSelector* callConvBox_ = nullptr;
  THintDirsButton* hintDirsBtn_ = nullptr;
  TGroupBox* implementationGroup_ = nullptr;
  TLabel* addCodeLabel_ = nullptr;
  TSnippetComboBox* implementationCombo_ = nullptr;
  TCheckBox* addTodoBox_ = nullptr;
  TLabel* extractLabel_ = nullptr;
  TComboBox* extractCombo_ = nullptr;
  TComboBox* insertionCombo_ = nullptr;
  TButton* presetsBtn_ = nullptr;
  TBitBtn* operatorPresetsBtn_ = nullptr;
  TPopupMenu* operatorMenu_ = nullptr;
  TButton* okBtn_ = nullptr;
  TButton* cancelBtn_ = nullptr;
  TQorDocFrame* docFrame_ = nullptr;
};

// The duplicate handler of the OK check: a routine of the name that is not
// overloaded (rcNotOverloaded) is decided here (see the header), every
// other conflict by the standard report.
class TEditorMethodDuplicateHandler : public TMethodDuplicateHandler {
 public:
  explicit TEditorMethodDuplicateHandler(bool markOverload) : markOverload_(markOverload) {}
  void ReportDuplicate(const TProcItem& item, const String& oldName, int level, const String& newName) override;
  bool MarkOverload() const { return markOverload_; }

 private:
  bool markOverload_;
};

// What the "&Presets" button lends the presets menu: type "method-dialog",
// Pascal, anchored at PresetsBtn.
class TMethodEditorPresetTarget : public IDialogPresetTarget {
 public:
  explicit TMethodEditorPresetTarget(TQoMethodEditorForm& form) : form_(form) {}
  void ApplyPreset(const TDictionary& attributes) override { form_.ApplyPresetValues(attributes); }
  void StorePreset(TDictionary& attributes) override { form_.StorePresetValues(attributes); }
  TSourceLanguageKind GetLanguage() override { return TSourceLanguageKind::lanPascal; }
  TControl* GetAnchorControl() override { return form_.PresetsBtn(); }
  String GetTargetType() override { return kMethodPresetTarget; }

 private:
  TQoMethodEditorForm& form_;
};

class TMethodEditor : public TSharedDialogEditor<TMethodInfoItem, TQoMethodEditorForm> {
 public:
  static constexpr TQoEditorClass kClass{u"TMethodEditor", ekMethod, &ConstructEditor<TMethodEditor>};
  using TSharedDialogEditor::TSharedDialogEditor;
};

// The history of the parameters combo ("Parameters"), newest first.
std::vector<String> ParametersComboHistory();
void ClearParametersComboHistory();

}  // namespace qor
