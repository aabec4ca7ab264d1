// The method resolution clause dialog: TResClauseEditor (editor kind
// ekResClause) edits a TResClauseItem of a Pascal class (the item's owner
// must be the class: anything else is an invalid class typecast) in the
// shared form TQoResClauseEditorForm.
//
// Load. The caption is "Edit <class> Method Resolution Clause".
// InterfaceNameEdit lists the interfaces of the class's declaration, in
// their order, then the interface and dispinterface names the code item
// model knows; ImpMethodEdit the class's procedures, functions and methods
// that are not (strict) private. The fields show the clause's interface and
// method, its implementing method, its kind (constructor, destructor and
// method show as procedure) and its visibility (automated shows as
// default); VisibilityCombo offers the class kind's visibilities without
// automated.
//
// Opening IntfMethodEdit's list fills it with the methods of the interface
// named in InterfaceNameEdit, looked up in the clause's module (another
// module's interface gives an empty list). An interface method that exists,
// picked or typed, sets the method kind from it; so does a typed
// implementing method of the class.
//
// OK: every character at or below the blank is removed from the three names
// (and the cleaned texts shown); the implementing method must be a method
// identifier ("\"%s\" is not a valid identifier"); then the clause's name
// check runs on "Interface.Method". Each refusal keeps the dialog open.
//
// Copy back after OK: the name, the method kind, the implementing method and
// the visibility.
//
// Form state: the bounds.
//
// Main thread only.
#pragma once

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "entityeditors/controls/VisibilitySelectors.h"
#include "entityeditors/dialogs/EntityDialog.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor {

inline constexpr const Char* kResClauseEditorFormName = u"QoResClauseEditorForm";
inline constexpr const Char* kEditResClauseCaption = u"Edit %s Method Resolution Clause";

class TQoResClauseEditorForm : public TEntityDialog {
  QOR_PERSISTENT_CLASS(TQoResClauseEditorForm)

 public:
  explicit TQoResClauseEditorForm(TComponent* owner);

  TComboBox* InterfaceNameEdit() const { return interfaceNameEdit_; }
  TComboBox* IntfMethodEdit() const { return intfMethodEdit_; }
  TComboBox* ImpMethodEdit() const { return impMethodEdit_; }
  TRadioGroup* MethodKindGroup() const { return methodKindGroup_; }
  TVisibilityCombo* VisibilityCombo() const { return visibilityCombo_; }

 protected:
  void LoadFromItem(TEditable& item) override;
  void ValidateEntries() override;
  void SaveToItem(TEditable& item) override;
  void DoShow() override;

 private:
  void FillInterfaceMethods();
  void InterfaceMethodChanged();
  void ImplementingMethodChanged();
  void SetKindFrom(const TCodeItem* method);

  TResClauseItem* clause_ = nullptr;
  TClassItem* owner_ = nullptr;
  TComboBox* interfaceNameEdit_;
  TComboBox* intfMethodEdit_;
  TComboBox* impMethodEdit_;
  TRadioGroup* methodKindGroup_;
  TVisibilityCombo* visibilityCombo_;
  TButton* okBtn_ = nullptr;
  TButton* cancelBtn_ = nullptr;
};

class TResClauseEditor : public TSharedDialogEditor<TResClauseItem, TQoResClauseEditorForm> {
 public:
  static constexpr TQoEditorClass kClass{u"TResClauseEditor", ekResClause, &ConstructEditor<TResClauseEditor>};
  using TSharedDialogEditor::TSharedDialogEditor;
};

}  // namespace qor
