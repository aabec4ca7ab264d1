// The local variable dialog: the name, type and initial value of a local
// variable that the module editors add or edit, or of an explaining
// variable they introduce for a selected expression. It edits a
// TLocalVarData (editing/core/ModuleEditorData.h) and answers the module
// editors' hook EditLocalVarData.
//
// Load. NameEdit lists the language's variable-lookup history (the names,
// sorted, each once by the language's case rule) and shows the record's
// name, TypeEdit its type. The caption is "Add local variable" (mode 0),
// "Edit local variable" (1) or "Add Explaining variable" (2). An explaining
// variable (option kExplainingVariable) shows ReplaceAllExpressionsBox
// ("&Replace all occurences (%d) of the selected expression with the local
// variable."), enabled only for more than one occurrence and checked when
// ReplaceAll is set and it is enabled; any other shows InitializerBox
// ("&Initialize", enabled only with kWithInitializer, unchecked) and
// InitializerEdit. The focus starts in the type with kFocusType and a name,
// else in the name.
//
// InitializerEdit is enabled exactly while InitializerBox is checked;
// checking it fills the creational wizard's default value for the name and
// the type (wizards/creational/CreationalRules.h), unchecking empties it.
// A name typed with a trailing ":" loses it (and its blanks) and the type's
// list opens. The type's suggestion is the parameter wizard's for the name.
//
// OK: name, type and initializer are trimmed and written back; an empty
// name or type: "Identifier name and type name must be defined"; Initialize
// with an empty value: "Initializer cannot be empty"; a name list (split at
// commas) with no name or a part that is not a variable identifier of the
// language asks "Variable name list does not seem to be valid:" + CRLF +
// the names + CRLF + "Accept anyway?" (OK goes on, anything else keeps the
// dialog open). Each refusal keeps the dialog open.
//
// Copy back after OK: Name, TypeName, Initializer (empty unless Initialize
// is checked), ReplaceAll (checked and enabled); the type goes into the
// type-name history and name = type into the variable-lookup history.
// Cancel leaves the record as it was.
//
// Form state: the bounds.
//
// Main thread only.
#pragma once

#include "editing/core/ModuleEditorData.h"
#include "entityeditors/dialogs/EntityDialog.h"
#include "entityeditors/edits/TypeNames.h"
#include "platform/ui/controls/StdCtrls.h"

namespace qor {

inline constexpr const Char* kLocalVarEditorFormName = u"QoLocalVarEditorForm";
inline constexpr const Char* kAddLocalVariableCaption = u"Add local variable";
inline constexpr const Char* kEditLocalVariableCaption = u"Edit local variable";
inline constexpr const Char* kAddExplainingVariableCaption = u"Add Explaining variable";
inline constexpr const Char* kReplaceAllOccurrencesCaption =
    u"&Replace all occurences (%d) of the selected expression with the local variable.";
inline constexpr const Char* kNameAndTypeRequired = u"Identifier name and type name must be defined";
inline constexpr const Char* kInitializerRequired = u"Initializer cannot be empty";
inline constexpr const Char* kNameListInvalid = u"Variable name list does not seem to be valid:";
inline constexpr const Char* kAcceptAnyway = u"Accept anyway?";

class TQoLocalVarEditorForm : public TEntityDialog {
  QOR_PERSISTENT_CLASS(TQoLocalVarEditorForm)

 public:
  explicit TQoLocalVarEditorForm(TComponent* owner);

  TComboBox* NameEdit() const { return nameEdit_; }
  TTypeNameEdit* TypeEdit() const { return typeEdit_; }
  TCheckBox* InitializerBox() const { return initializerBox_; }
  TEdit* InitializerEdit() const { return initializerEdit_; }
  TCheckBox* ReplaceAllExpressionsBox() const { return replaceAllBox_; }

 protected:
  void LoadFromItem(TEditable& item) override;
  void ValidateEntries() override;
  void SaveToItem(TEditable& item) override;
  void DoShow() override;

 private:
  TSourceLanguageKind Language() const;
  void InitializerClicked();
  void NameChanged();

  TLocalVarData data_;
  TComboBox* nameEdit_;
  TTypeNameEdit* typeEdit_;
  TCheckBox* initializerBox_;
  TEdit* initializerEdit_;
  TCheckBox* replaceAllBox_;
  TButton* okBtn_ = nullptr;
  TButton* cancelBtn_ = nullptr;
};

// The dialog on data; on OK data takes the answers and the result is true,
// on Cancel data stays as it was.
[[nodiscard]] bool ShowLocalVarDialog(TLocalVarData& data);

}  // namespace qor
