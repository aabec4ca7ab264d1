// The C# property dialog: TCSPropertyEditor (editor kind ekCSProperty)
// edits a C# TPropertyItem (a property or an indexer of a class, struct or
// interface) in the shared form TQoCSPropertyEditorForm ("Edit %s
// property"; pages "Property", "Documentation" and "Creational Wizard").
// The dialog only edits the item and its links; the C# module editor writes
// the declaration, the accessors and the state field afterwards.
//
// K is the C# classifier of the owner's class kind (clClass without an
// owner). The accessors: GetBox and SetBox ("get", "set"), StateFieldBox
// (a backing field), the getter and setter snippet combos (the C# snippet
// store's "property-getter" and "property-setter") and AutoImplementedBox.
//
// The rules (each disables and then unchecks or clears):
//   get box          not extract mode, not auto-implemented
//   set box          not auto-implemented
//   auto-implemented C# 3 or later, K has member bodies, not an indexer;
//                    the auto-implemented change runs in any case
//   state field      not an interface owner, not an indexer, the binding
//                    neither abstract nor override abstract, not extern, not
//                    auto-implemented; then the getter and setter rules
//   getter           no read accessor yet, GetBox checked, not extract mode,
//                    not auto-implemented; «none» when disabled (outside
//                    extract mode) or when StateFieldBox is off and the
//                    snippet uses "<!fieldname!>"
//   setter           the same with the write side
// Indexer change (ArrayBox): checked, the parameters become the item's (or
// "int Index"), the name "this" (disabled) and a static binding non-virtual;
// unchecked, the parameters are cleared and a name "this" gets back the
// item's name, or when that is "this" too the owner's first free name from
// "NewProperty". Auto-implemented checked: both accessors on, the state
// field off. A new accessor whose combo is enabled and empty gets the C#
// preferences' PropReadSnippet (PropWriteSnippet), «none» again when it
// uses a state field that is not created. A binding change runs the
// frame's UpdateStates (K, a method, no static for an indexer).
//
// OK, in this order: every character up to U+0020 leaves the name; the
// indexer flag and parameters are stored and the item checks the name; a
// property needs get or set ("Property without read or write access is not
// allowed") and a type ("Void properties are not allowed"); with the state
// field on, the state field the C# preferences give for the name must be
// named otherwise ("Cannot create / update state field: field would have
// same name as property"); the creational page's check; then two
// confirmations (code that uses a state field that is not created;
// extracted code into an abstract or extern property). Any answer but OK
// keeps the dialog open without a message.
//
// Main thread only.
#pragma once

#include <memory>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "entityeditors/controls/CSModifiersFrame.h"
#include "entityeditors/controls/SnippetComboBox.h"
#include "entityeditors/controls/VisibilitySelectors.h"
#include "entityeditors/creational/CreationalWizardFrame.h"
#include "entityeditors/dialogs/EntityDialog.h"
#include "entityeditors/edits/TypeNames.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor {

class TQorDocFrame;

inline constexpr const Char* kCSPropertyEditorFormName = u"QoCSPropertyEditorForm";
inline constexpr const Char* kCSPropArrayHistoryKey = u"CSPropArray";
inline constexpr const Char* kCSDefaultIndexerParams = u"int Index";
inline constexpr const Char* kNewPropertyBaseName = u"NewProperty";
inline constexpr const Char* kCSNoReadOrWriteAccess = u"Property without read or write access is not allowed";
inline constexpr const Char* kStateFieldSameName =
    u"Cannot create / update state field: field would have same name as property";
inline constexpr const Char* kAbstractOrExternExtracted =
    u"Abstract or External property cannot contain extracted code. Continue anyway?";
inline constexpr const Char* kAccessCodeHint = u"Access code is only inserted in new access methods";
inline constexpr const Char* kAutoImplementedHint =
    u"@Auto implemented property|If enabled, a C# version 3 auto implemented property is generated.\\N\\LAuto "
    u"implemented properties have an implicit (hidden) state field\\N\\Land require a get and set access.";

class TQoCSPropertyEditorForm : public TEntityDialog {
  QOR_PERSISTENT_CLASS(TQoCSPropertyEditorForm)

 public:
  explicit TQoCSPropertyEditorForm(TComponent* owner);
  ~TQoCSPropertyEditorForm() override;

  TPropertyItem* PropertyItem() const;
  const TClassifierKind& Capabilities() const { return *classifier_; }
  bool IsInterfaceClass() const { return isInterface_; }
  int EditMode() const { return editMode_; }
  // 0 edit, 1 extract: the caption, then the get-box, set-box and getter
  // rules (nothing when the mode stays).
  void SetEditMode(int mode);
  bool GetterExists() const { return getterExists_; }
  bool SetterExists() const { return setterExists_; }
  // The state field the C# preferences give for the name.
  String StateFieldName() const;
  // The C# snippet's code contains "<!fieldname!>" ignoring case.
  static bool SnippetRefersToField(StringView snippetType, const String& snippetName);

  TPageControl* PageControl() const { return pages_; }
  TTabSheet* CreationalPage() const { return creationalPage_; }
  TLabel* NameLabel() const { return nameLabel_; }
  TEdit* NameEdit() const { return nameEdit_; }
  TTypeNameEdit* TypeEdit() const { return typeEdit_; }
  TCheckBox* ArrayBox() const { return arrayBox_; }
  TComboBox* ArrayEdit() const { return arrayEdit_; }
  TVisibilitySelector* VisibilitySelector() const { return visibility_; }
  TCheckBox* GetBox() const { return getBox_; }
  TCheckBox* SetBox() const { return setBox_; }
  TCheckBox* StateFieldBox() const { return stateFieldBox_; }
  TSnippetComboBox* GetterCombo() const { return getterCombo_; }
  TSnippetComboBox* SetterCombo() const { return setterCombo_; }
  TCheckBox* AutoImplementedBox() const { return autoBox_; }
  TQorCSModifiersFrame* ModifiersFrame() const { return modifiersFrame_; }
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
  TCheckBox* MakeBox(TWinControl* parent, StringView name, StringView caption, int left, int top);
  void ConfirmOrAbort(const String& text);
  String FreePropertyName() const;

  // ---- the rules and handlers
  void GetBoxRule();
  void SetBoxRule();
  void AutoImplementedRule();
  void StateFieldRule();
  void GetterRule();
  void SetterRule();
  void IndexerChange();
  void AutoImplementedChange();
  void StateFieldChange();
  void GetChange();
  void SetChange();
  void BindingChange();

  std::shared_ptr<TClassifierKind> classifier_;
  TClassItem* ownerClass_ = nullptr;
  bool isInterface_ = false;
  int editMode_ = 0;
  bool getterExists_ = false;
  bool setterExists_ = false;
  // Above 0 while an item is loaded: the cascades wait.
  int loadCount_ = 0;
  String itemName_;
  String itemArrayStr_;

  TPageControl* pages_ = nullptr;
  TTabSheet* propertyPage_ = nullptr;
  TTabSheet* docPage_ = nullptr;
  TTabSheet* creationalPage_ = nullptr;
  TLabel* nameLabel_ = nullptr;
  TEdit* nameEdit_ = nullptr;
  TTypeNameEdit* typeEdit_ = nullptr;
  TCheckBox* arrayBox_ = nullptr;
  TComboBox* arrayEdit_ = nullptr;
  TVisibilitySelector* visibility_ = nullptr;
  TGroupBox* accessorsGroup_ = nullptr;
  TCheckBox* getBox_ = nullptr;
  TCheckBox* setBox_ = nullptr;
  TCheckBox* stateFieldBox_ = nullptr;
  TSnippetComboBox* getterCombo_ = nullptr;
  TSnippetComboBox* setterCombo_ = nullptr;
  TCheckBox* autoBox_ = nullptr;
  TQorCSModifiersFrame* modifiersFrame_ = nullptr;
  TQorDocFrame* docFrame_ = nullptr;
  TCreationalWizardFrame* creational_ = nullptr;
  TButton* okBtn_ = nullptr;
  TButton* cancelBtn_ = nullptr;
};

class TCSPropertyEditor : public TSharedDialogEditor<TPropertyItem, TQoCSPropertyEditorForm> {
 public:
  static constexpr TQoEditorClass kClass{u"TCSPropertyEditor", ekCSProperty, &ConstructEditor<TCSPropertyEditor>};
  using TSharedDialogEditor::TSharedDialogEditor;
};

// Registers TCSPropertyEditor with the editor factory (the add-in's
// start-up, after InitEntityEditors; DoneEntityEditors unregisters it).
void InitCSPropertyEditor();

}  // namespace qor
