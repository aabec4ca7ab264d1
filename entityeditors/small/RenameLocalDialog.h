// The "Rename in Scope" dialog over a rename request (TQorRenameLocalData,
// editing/core/ModuleEditorData.h) that the module editors fill: the text
// to rename, the replacement, the scope and the options of the search.
//
// Load. TextEdit shows the former name; ReplaceCombo (history
// "RenameLocal") the former name too. ScopeCombo, a drop-down list, holds one
// entry "Kind:: Name" per scope of the request in its order (the innermost
// first), each with its item as object (a routine with a separate
// declaration stands as that declaration); it is enabled only with an entity.
// With a selection scope the entry "Selected text" is appended and
// selected, TextEdit is enabled, lists the identifiers found in the
// selection and shows "<select available identifier>" when it is empty and
// there are some, and it takes the focus; otherwise TextEdit is disabled and
// the preset scope is selected (the first entry when it is not offered).
// IncludePrologBox and PlainTextBox follow the request.
//
// OK. Without an entity there is nothing to rename in: "There is no scope to
// rename in" and the dialog stays open. In selection mode the text must be
// an identifier of the entity's language (or one of its reserved words);
// the replacement likewise; a failure raises "\"%s\" is not a valid
// identifier" and the dialog stays open.
//
// Copy back after OK: in selection mode FormerName takes the text;
// NewName the replacement; the chosen scope (the selection scope sets
// SelectionScopeChosen and leaves ScopeItem; another entry sets ScopeItem to
// its item); IncludeProlog and PlainText from their boxes; the replacement
// goes into the history.
//
// Form state: the bounds and "ShowOptions" (whether OptionsGroup, a
// collapsible group, is unfolded).
//
// Main thread only.
#pragma once

#include "editing/core/ModuleEditorData.h"
#include "entityeditors/dialogs/EntityDialog.h"
#include "platform/ui/controls/StdCtrls.h"

namespace qor {

inline constexpr const Char* kRenameLocalFormName = u"QorRenameLocalForm";
inline constexpr const Char* kRenameInScopeCaption = u"Rename in Scope";
inline constexpr const Char* kRenameLocalHistoryKey = u"RenameLocal";
inline constexpr const Char* kSelectedTextScope = u"Selected text";
inline constexpr const Char* kSelectAvailableIdentifier = u"<select available identifier>";
inline constexpr const Char* kNoScopeToRenameIn = u"There is no scope to rename in";

class TQorRenameLocalForm : public TEntityDialog {
  QOR_PERSISTENT_CLASS(TQorRenameLocalForm)

 public:
  explicit TQorRenameLocalForm(TComponent* owner);

  TComboBox* TextEdit() const { return textEdit_; }
  TComboBox* ReplaceCombo() const { return replaceCombo_; }
  TComboBox* ScopeCombo() const { return scopeCombo_; }
  TCheckBox* IncludePrologBox() const { return includePrologBox_; }
  TCheckBox* PlainTextBox() const { return plainTextBox_; }
  TGroupBox* OptionsGroup() const { return optionsGroup_; }

 protected:
  void LoadFromItem(TEditable& item) override;
  void ValidateEntries() override;
  void SaveToItem(TEditable& item) override;
  void ApplyCustomState(const TStrings& state) override;
  void CollectCustomState(TStrings& state) const override;
  void DoShow() override;

 private:
  bool SelectionMode() const;

  TQorRenameLocalData* data_ = nullptr;
  TComboBox* textEdit_;
  TComboBox* replaceCombo_;
  TComboBox* scopeCombo_;
  TGroupBox* optionsGroup_;
  TCheckBox* includePrologBox_;
  TCheckBox* plainTextBox_;
  TButton* okBtn_ = nullptr;
  TButton* cancelBtn_ = nullptr;
};

// The dialog on the request; true after OK, the request's results filled.
[[nodiscard]] bool ShowRenameLocalDialog(TQorRenameLocalData& data);

}  // namespace qor
