// The Pascal property dialog: TPropertyEditor (editor kind ekProperty) edits
// a Pascal TPropertyItem of a class, record or interface in the shared form
// TQoPropertyEditorForm. The dialog only edits the item and its links; the
// module editor writes the declaration, the state field and the access
// methods afterwards (editing/pascal/operations/members/PascalProperties.h).
//
// Links. With edit links (TPascalPropertyEditLinks, a property being added)
// the dialog loads and stores the access kinds, the state field, the const
// write parameter and its name, the access methods' bindings, visibilities
// and snippets. With the resolved links of an existing property
// (TPascalPropertyLinks) it loads and stores the access kinds, the state
// field, the const flag and the write parameter name.
//
// Access kinds. Each access group has four radio buttons whose Tag is the
// TRWAccessEx value (None 0, Field 1, Method 2, Custom 3); the group's kind
// is the Tag of its checked radio (0 when none is checked). The binding
// combos list "Non Virtual", "Virtual", "Abstract", "Override".
//
// The rules (each disables and then unchecks or clears; K is the Pascal
// classifier of the owner's class kind, clClass without an owner; an
// interface or dispinterface owner is "interface"):
//   Field radio     not interface, its group enabled, not an array property
//   index           neither access Field, not both None unless Override,
//                   not extract mode, not interface (else IndexedBox off)
//   index change    IndexEdit follows IndexedBox (empty: IndexStr or "0")
//   default         not array, not interface, an ordinal, Boolean, char or
//                   user-defined type (else "unspecified")
//   default change  DefaultStrEdit follows "default" (empty: DefaultStr or
//                   "1"); the creational page is marked changed
//   stored          not interface, not array, not class property
//   stored change   StorageEdit follows StoredBox (StorageStr or "False")
//   visibility      DispIDEdit at automated, or always for an interface
//   state field     not interface, neither access Field, not both None,
//                   not array, not index property
//   getter/setter   read (write) access Method, not multicast (the getter
//                   also not in extract mode); «none» when disabled or when
//                   no state field exists and the snippet uses
//                   "<!fieldname!>"
//   bindings        access Method, not class property, K has virtual
//   method visibility  access Method, K has sections, not multicast, the
//                   access method does not exist yet
//   const parameter write access Method; checked by PropConstWriteParam
//   write parameter write access Method; empty: the links' name or
//                   PropWriteParam
// A state field exists when StateFieldBox is checked or an access is Field.
// Checking a box or a radio from code runs its click handler, setting a
// text runs its change handler: the cascades rely on it.
//
// Default snippets (after each access or state-field change, outside
// extract mode): a new access method whose combo is enabled and empty gets
// PropReadSnippet (PropWriteSnippet), «none» again when it refers to a
// state field that does not exist.
//
// OK: the blanks of the write parameter, the storage specifier and the name
// are removed; the name change is validated by the item; then the write
// parameter, index, storage and default checks, "Property without read or
// write specifier is not allowed", the multicast and void checks, the
// publishing and automation checks, the creational page's check, and the
// confirmations (existing access methods' code replaced, code that refers
// to a state field that is not created, abstract read method in extract
// mode, access methods more visible than the property). Any answer but OK
// keeps the dialog open without a message.
//
// Main thread only.
#pragma once

#include <memory>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "entityeditors/controls/SnippetComboBox.h"
#include "entityeditors/controls/VisibilitySelectors.h"
#include "entityeditors/creational/CreationalWizardFrame.h"
#include "entityeditors/dialogs/DialogPresets.h"
#include "entityeditors/dialogs/EntityDialog.h"
#include "entityeditors/edits/TypeNames.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor {

class TPascalPropertyEditLinks;
class TPascalPropertyLinks;
class TQoComboBoxEx;
class TQorDocFrame;

inline constexpr const Char* kPropertyEditorFormName = u"QoPropertyEditorForm";
inline constexpr const Char* kPropertyPresetTarget = u"property-dialog";
inline constexpr const Char* kEditPropertyCaption = u"Edit %s property";
inline constexpr const Char* kExtractPropertyCaption = u"Extract %s property";
inline constexpr const Char* kPropArrayHistoryKey = u"PropArray";
inline constexpr const Char* kPropDefaultSpecHistoryKey = u"PropDefaultSpec";
inline constexpr const Char* kPropWriteParamHistoryKey = u"PropWriteParam";
inline constexpr const Char* kDefaultArrayParams = u"Index: Integer";
inline constexpr const Char* kFieldNameMacro = u"<!fieldname!>";
inline constexpr const Char* kReadAccessCaption = u"Read Access";
inline constexpr const Char* kWriteAccessCaption = u"Write Access";
inline constexpr const Char* kAddAccessCaption = u"Add";
inline constexpr const Char* kRemoveAccessCaption = u"Remove";
inline constexpr const Char* kReadMethodCaption = u"Read Method";
inline constexpr const Char* kWriteMethodCaption = u"Write Method";
inline constexpr const Char* kAddMethodGroupCaption = u"Add Method";
inline constexpr const Char* kRemoveMethodGroupCaption = u"Remove Method";
inline constexpr const Char* kReadCodeCaption = u"Read Code";
inline constexpr const Char* kReplaceReadCodeCaption = u"Replace Read Code";
inline constexpr const Char* kWriteCodeCaption = u"Write Code";
inline constexpr const Char* kReplaceWriteCodeCaption = u"Replace Write Code";
inline constexpr const Char* kMulticastTypeName = u"EventHandler";
inline constexpr const Char* kInvalidWriteParam = u"%s is not a valid write method parameter";
inline constexpr const Char* kInvalidIndexSpec = u"%s is not a valid index specifier";
inline constexpr const Char* kInvalidStorageSpec = u"%s is not a valid storage specifier";
inline constexpr const Char* kUndefinedDefaultSpec = u"undefined default specifier";
inline constexpr const Char* kNoReadOrWriteSpec = u"Property without read or write specifier is not allowed";
inline constexpr const Char* kMulticastNeedsAddRemove =
    u"Multicast Event without add or remove specifier is not allowed";
inline constexpr const Char* kVoidProperty = u"Void properties are not allowed";
inline constexpr const Char* kExistingPropertyCode = u"Existing Property ";
inline constexpr const Char* kReplacedBySnippets = u"\r\nwill be replaced by selected code snippets.\r\nContinue?";
inline constexpr const Char* kRefersToStateField =
    u"Access code refers to state field although no state field is created.\rAccept anyway?";
inline constexpr const Char* kAbstractExtracted =
    u"Abstract read access method cannot contain extracted code. Continue anyway?";
inline constexpr const Char* kAccessMoreVisible =
    u"Access method visibility (%s) less restricted\r\nthan property visibility (%s). Accept anyway?";
inline constexpr const Char* kBindingNames[] = {u"Non Virtual", u"Virtual", u"Abstract", u"Override"};
inline constexpr const Char* kDefaultSpecNames[] = {u"unspecified", u"default", u"nodefault"};

// The snippet's code (the language's store, that type) contains
// "<!fieldname!>" ignoring case; an empty name or a snippet that cannot be
// read: false.
bool SnippetUsesStateField(TSourceLanguageKind language, StringView snippetType, const String& snippetName);

// The documentation macros of a property dialog (ResolveEntityDocMacro):
// the class owning item, the name, the array parameters (trimmed), the
// type and the visibility keyword the dialog gives.
[[nodiscard]] bool ResolvePropertyDocMacro(const TPropertyItem* item, const TEdit& nameEdit, const TComboBox& arrayEdit,
                                           const TTypeNameEdit& typeEdit, const String& visibility, const String& name,
                                           String& value);

// The binding of a binding combo's item index (any other index: bkStatic)
// and back.
TBindingKind BindingOfIndex(int index);
int IndexOfBinding(TBindingKind binding);

class TQoPropertyEditorForm : public TEntityDialog {
  QOR_PERSISTENT_CLASS(TQoPropertyEditorForm)

 public:
  explicit TQoPropertyEditorForm(TComponent* owner);
  ~TQoPropertyEditorForm() override;

  // ---- the state and the rules
  TPropertyItem* PropertyItem() const;
  const TClassifierKind& Capabilities() const { return *classifier_; }
  bool IsInterfaceClass() const { return isInterface_; }
  int EditMode() const { return editMode_; }
  // 0 edit, 1 extract: the caption, the read access group, then the
  // Field-radio rule and the read access change.
  void SetEditMode(int mode);
  bool ReadMethodExists() const { return readMethodExists_; }
  bool WriteMethodExists() const { return writeMethodExists_; }
  TRWAccessEx ReadAccess() const;
  TRWAccessEx WriteAccess() const;
  // Checks the radio whose Tag is access (its click runs the change).
  void SetReadAccess(TRWAccessEx access);
  void SetWriteAccess(TRWAccessEx access);
  TBindingKind ReadBinding() const { return BindingOfIndex(readBindingCombo_->ItemIndex()); }
  TBindingKind WriteBinding() const { return BindingOfIndex(writeBindingCombo_->ItemIndex()); }
  // StateFieldBox is checked or an access is Field.
  bool StateFieldExists() const;
  // The snippet's code (Pascal store, that type) contains "<!fieldname!>"
  // ignoring case; an empty name or a snippet that cannot be read: false.
  static bool SnippetRefersToField(StringView snippetType, const String& snippetName);
  // The names the specifiers are derived from (NameEdit, the preferences,
  // MulticastBox).
  String ReadMethodName() const;
  String WriteMethodName() const;
  String StateFieldName() const;
  // The Field radio of a group may be enabled.
  bool FieldAccessAllowed(bool readGroup) const;
  // The drop-down lists of the specifier combos and StorageEdit.
  void FillReadSpecList();
  void FillWriteSpecList();
  void FillStorageList();
  // Shows the dialog presets menu under PresetsBtn.
  void ShowPresets();
  void ApplyPresetValues(const TDictionary& attributes);
  void StorePresetValues(TDictionary& attributes) const;

  // ---- the controls
  TPageControl* PageControl() const { return pages_; }
  TTabSheet* CreationalPage() const { return creationalPage_; }
  TLabel* NameLabel() const { return nameLabel_; }
  TEdit* NameEdit() const { return nameEdit_; }
  TTypeNameEdit* TypeEdit() const { return typeEdit_; }
  TCheckBox* ArrayBox() const { return arrayBox_; }
  TComboBox* ArrayEdit() const { return arrayEdit_; }
  TCheckBox* DefaultArrayBox() const { return defaultArrayBox_; }
  TGroupBox* ReadAccessGroup() const { return readGroup_; }
  TGroupBox* WriteAccessGroup() const { return writeGroup_; }
  TRadioButton* ReadRadio(TRWAccessEx access) const { return readRadios_[access]; }
  TRadioButton* WriteRadio(TRWAccessEx access) const { return writeRadios_[access]; }
  TQoComboBoxEx* ReadSpecEdit() const { return readSpecEdit_; }
  TQoComboBoxEx* WriteSpecEdit() const { return writeSpecEdit_; }
  TVisibilitySelector* VisibilitySelector() const { return visibility_; }
  TGroupBox* OptionsGroup() const { return optionsGroup_; }
  TCheckBox* IndexedBox() const { return indexedBox_; }
  TEdit* IndexEdit() const { return indexEdit_; }
  TEdit* DispIDEdit() const { return dispIdEdit_; }
  TCheckBox* StoredBox() const { return storedBox_; }
  TQoComboBoxEx* StorageEdit() const { return storageEdit_; }
  TComboBox* DefaultSpecGroup() const { return defaultSpecGroup_; }
  TComboBox* DefaultStrEdit() const { return defaultStrEdit_; }
  TQoComboBoxEx* ImplementsEdit() const { return implementsEdit_; }
  TCheckBox* OverrideBox() const { return overrideBox_; }
  TCheckBox* StaticBox() const { return staticBox_; }
  TCheckBox* MulticastBox() const { return multicastBox_; }
  TGroupBox* ReadMethodGroup() const { return readMethodGroup_; }
  TGroupBox* WriteMethodGroup() const { return writeMethodGroup_; }
  TComboBox* ReadBindingCombo() const { return readBindingCombo_; }
  TComboBox* WriteBindingCombo() const { return writeBindingCombo_; }
  TSnippetComboBox* GetterCombo() const { return getterCombo_; }
  TSnippetComboBox* SetterCombo() const { return setterCombo_; }
  TVisibilityCombo* ReadVisibilityCombo() const { return readVisibilityCombo_; }
  TVisibilityCombo* WriteVisibilityCombo() const { return writeVisibilityCombo_; }
  TLabel* ReadCodeLbl() const { return readCodeLbl_; }
  TLabel* WriteCodeLbl() const { return writeCodeLbl_; }
  TCheckBox* ConstParBox() const { return constParBox_; }
  TComboBox* WriteParEdit() const { return writeParEdit_; }
  TCheckBox* StateFieldBox() const { return stateFieldBox_; }
  TQorDocFrame* DocFrame() const { return docFrame_; }
  TCreationalWizardFrame* CreationalWizard() const { return creational_; }
  TButton* PresetsBtn() const { return presetsBtn_; }
  TButton* OKBtn() const { return okBtn_; }
  TButton* CancelBtn() const { return cancelBtn_; }

  // ---- what the creational page asks
  String CreationalDefaultValue() const;
  String CreationalFieldName() const;
  String CreationalTypeName() const;

 protected:
  void LoadFromItem(TEditable& item) override;
  void ValidateEntries() override;
  void SaveToItem(TEditable& item) override;
  void ApplyCustomState(const TStrings& state) override;
  void CollectCustomState(TStrings& state) const override;
  [[nodiscard]] bool ResolveDocMacro(const String& name, String& value) override;

 private:
  void BuildControls();
  TCheckBox* MakeBox(TWinControl* parent, StringView name, StringView caption, int left, int top, int width = 150);
  TLabel* MakeLabel(TWinControl* parent, StringView name, StringView caption, int left, int top);
  TGroupBox* MakeAccessGroup(TWinControl* parent, StringView name, StringView caption, int left, int top,
                             bool readGroup);
  void MakeMethodGroup(TWinControl* parent, bool readGroup, int left, int top);
  static void EnableEdit(TControl& control, bool enabled);
  void SetGroupEnabled(TGroupBox& group, bool enabled);
  void MarkCreationalChanged();

  // ---- the rules
  void FieldRadioRule(bool readGroup);
  void IndexRule();
  void IndexChange();
  void DefaultRule();
  void DefaultChange();
  void StoredRule();
  void StoredChange();
  void VisibilityChange();
  void StateFieldRule();
  void GetterRule();
  void SetterRule();
  void ReadBindingRule();
  void WriteBindingRule();
  void ReadVisibilityRule();
  void WriteVisibilityRule();
  void ConstParRule();
  void WriteParRule();
  void DefaultSnippets();
  void SuggestSpecifiers();

  // ---- the handlers
  void ReadAccessChange();
  void WriteAccessChange();
  void ArrayChange();
  void DefaultArrayChange();
  void OverrideChange();
  void MulticastChange();
  void StaticChange();
  void StateFieldChange();
  void TypeChange();
  void NameChange();
  void BindingClick(bool readSide);

  // The visibility a method combo gets when its binding becomes virtual.
  TVisibility ProtectedOrLess() const;
  TRWAccessEx GroupAccess(TRadioButton* const (&radios)[4]) const;
  String ReadParamsText() const;
  String WriteParamsText() const;
  void ConfirmOrAbort(const String& text, TMsgDlgType type);

  std::shared_ptr<TClassifierKind> classifier_;
  TClassItem* ownerClass_ = nullptr;
  TPascalPropertyEditLinks* editLinks_ = nullptr;
  TPascalPropertyLinks* links_ = nullptr;
  bool isInterface_ = false;
  int editMode_ = 0;
  bool readMethodExists_ = false;
  bool writeMethodExists_ = false;
  // The item's texts the rules fall back to.
  String itemIndexStr_;
  String itemDefaultStr_;
  String itemStorageStr_;
  String itemArrayStr_;
  String itemReadSpec_;
  String itemWriteSpec_;
  String linksWriteParam_;

  TPageControl* pages_ = nullptr;
  TTabSheet* propertyPage_ = nullptr;
  TTabSheet* docPage_ = nullptr;
  TTabSheet* creationalPage_ = nullptr;
  TLabel* nameLabel_ = nullptr;
  TEdit* nameEdit_ = nullptr;
  TTypeNameEdit* typeEdit_ = nullptr;
  TCheckBox* arrayBox_ = nullptr;
  TComboBox* arrayEdit_ = nullptr;
  TCheckBox* defaultArrayBox_ = nullptr;
  TGroupBox* readGroup_ = nullptr;
  TGroupBox* writeGroup_ = nullptr;
  TRadioButton* readRadios_[4] = {};
  TRadioButton* writeRadios_[4] = {};
  TQoComboBoxEx* readSpecEdit_ = nullptr;
  TQoComboBoxEx* writeSpecEdit_ = nullptr;
  TVisibilitySelector* visibility_ = nullptr;
  TGroupBox* optionsGroup_ = nullptr;
  TCheckBox* indexedBox_ = nullptr;
  TEdit* indexEdit_ = nullptr;
  TEdit* dispIdEdit_ = nullptr;
  TCheckBox* storedBox_ = nullptr;
  TQoComboBoxEx* storageEdit_ = nullptr;
  TComboBox* defaultSpecGroup_ = nullptr;
  TComboBox* defaultStrEdit_ = nullptr;
  TQoComboBoxEx* implementsEdit_ = nullptr;
  TCheckBox* overrideBox_ = nullptr;
  TCheckBox* staticBox_ = nullptr;
  TCheckBox* multicastBox_ = nullptr;
  TGroupBox* readMethodGroup_ = nullptr;
  TGroupBox* writeMethodGroup_ = nullptr;
  TComboBox* readBindingCombo_ = nullptr;
  TComboBox* writeBindingCombo_ = nullptr;
  TSnippetComboBox* getterCombo_ = nullptr;
  TSnippetComboBox* setterCombo_ = nullptr;
  TVisibilityCombo* readVisibilityCombo_ = nullptr;
  TVisibilityCombo* writeVisibilityCombo_ = nullptr;
  TLabel* readCodeLbl_ = nullptr;
  TLabel* writeCodeLbl_ = nullptr;
  TCheckBox* constParBox_ = nullptr;
  TComboBox* writeParEdit_ = nullptr;
  TGroupBox* stateFieldGroup_ = nullptr;
  TCheckBox* stateFieldBox_ = nullptr;
  TQorDocFrame* docFrame_ = nullptr;
  TCreationalWizardFrame* creational_ = nullptr;
  TButton* presetsBtn_ = nullptr;
  TButton* okBtn_ = nullptr;
  TButton* cancelBtn_ = nullptr;
};

// What the "&Presets" button lends the presets menu: type
// "property-dialog", Pascal, anchored at PresetsBtn.
//
// ApplyPreset reads, each only when present: "name", "visibility" (only
// with visibility sections and an enabled selector; blank: the default
// visibility, else only a visibility K allows), "typename", "isArray" (then
// the array change), "array-params" and "default-array" (only on an array
// property), "read" and "write" (none, field, method, custom; Field only
// where the Field radio may be enabled), "field" (while StateFieldBox is
// enabled), and per side "-code", "-binding" (static, virtual, override;
// dynamic and message give Non Virtual), "-visibility", each only while its
// control is enabled. A value that does not parse changes nothing.
// StorePreset writes "visibility", "typename", "read", "write", "field"
// (while enabled), "isArray", for an array "array-params" and
// "default-array", and for a Method side its snippet (while enabled, also
// empty), its binding (while enabled and not Non Virtual; Abstract is
// stored as "virtual") and its visibility (while enabled and not the
// preferences' access visibility). The name is never stored.
class TPropertyEditorPresetTarget : public IDialogPresetTarget {
 public:
  explicit TPropertyEditorPresetTarget(TQoPropertyEditorForm& form) : form_(form) {}
  void ApplyPreset(const TDictionary& attributes) override { form_.ApplyPresetValues(attributes); }
  void StorePreset(TDictionary& attributes) override { form_.StorePresetValues(attributes); }
  TSourceLanguageKind GetLanguage() override { return TSourceLanguageKind::lanPascal; }
  TControl* GetAnchorControl() override { return form_.PresetsBtn(); }
  String GetTargetType() override { return kPropertyPresetTarget; }

 private:
  TQoPropertyEditorForm& form_;
};

class TPropertyEditor : public TSharedDialogEditor<TPropertyItem, TQoPropertyEditorForm> {
 public:
  static constexpr TQoEditorClass kClass{u"TPropertyEditor", ekProperty, &ConstructEditor<TPropertyEditor>};
  using TSharedDialogEditor::TSharedDialogEditor;
};

// Registers TPropertyEditor with the editor factory (the add-in's start-up,
// after InitEntityEditors; DoneEntityEditors unregisters it).
void InitPropertyEditor();

}  // namespace qor
