// The parameter wizard frame: the structured editor of a routine's
// parameter list that every routine dialog embeds, beside the dialog's
// parameters combo (which holds the same list as text).
//
// The rows. One list-view row per parameter: its caption is the parameter's
// declaration in the frame's language (TParam::GetDeclaration), its data the
// index of the parameter in the text last loaded (the initial text), or -1
// for a row made in the frame (added, inserted, duplicated, pasted). Every
// read of the rows parses the captions again; GetParamsText is the rows'
// parameters as one list, rendered by the list (Pascal regroups names of
// one group). The focused row is edited through the modifier combo, the
// name edit, the type edit and the default edit; every change of the rows
// sets the linked combo's text (silently, while the wizard is visible) and
// fires OnParamsChanged.
//
// Loading a text that does not parse, or a list the frame cannot render
// again (attributes, compiler directives), clears the initial text; with
// RaiseLoadErrors the error passes on, else, while the wizard is visible,
// the box "Error loading parameters in parameter wizard" CR LF message CR LF
// "Parameter Wizard collapsed to allowing modifing parameters." is shown
// (AskUser) and the wizard is hidden, so that the raw text is edited.
//
// ValidateParams (the dialog's OK) raises EQoToolsException for a name field
// that holds a name that is no identifier, duplicate names, a parameter
// with a default before one without, a C# default on out or ref, params
// not last, this not first, out beside this; then the rename check.
//
// Rename tracking. With rename allowed, the box checked and an initial text,
// every row that came from the initial text and whose name changed gives a
// pair old name = new name. A new name that is another parameter's initial
// name (the two not the same by the language's name rule) is a rename the
// code cannot follow: the box is unchecked and the plain Exception "Cannot
// handle cyclic renamed parameter names" CR LF "Disabled Propagating Renamed
// Parameter in Code" is raised, so that a second OK goes through without
// renames. The check is conservative: it also fires for a deleted parameter
// whose name another one takes.
//
// Showing and hiding the wizard changes the parent form's client height by
// the frame's height + 7 and enables the linked combo exactly while the
// frame is enabled and the wizard hidden.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "codemodel/base/SourceLanguageKind.h"
#include "codemodel/lex/ParamLists.h"
#include "entityeditors/edits/ParamEditing.h"
#include "entityeditors/edits/TypeNames.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/Menus.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "platform/ui/widgets/ToolBars.h"

namespace qor {

inline constexpr const Char* kErrorLoadingParams = u"Error loading parameters in parameter wizard";
inline constexpr const Char* kParamWizardCollapsed = u"Parameter Wizard collapsed to allowing modifing parameters.";
inline constexpr const Char* kDuplicateParamName = u"Duplicate parameter name %s not allowed";
inline constexpr const Char* kOptionalParamsLast = u"Optional parameters must be last";
inline constexpr const Char* kOptionalParamModifier = u"Optional parameters cannot have \"%s\" modifier";
inline constexpr const Char* kParamsMustBeLast = u"Single parameters variable must be last in list";
inline constexpr const Char* kThisOnlyFirst = u"\"this\" modifier only allowed for first parameter";
inline constexpr const Char* kNoOutInExtensionMethods = u"\"out\" parameters not allowed in extension methods";
inline constexpr const Char* kCyclicRenames =
    u"Cannot handle cyclic renamed parameter names\r\nDisabled Propagating Renamed Parameter in Code";
inline constexpr const Char* kHideParamWizardHint = u"@Hide|Hide Parameter Wizard";
inline constexpr const Char* kShowParamWizardHint = u"@Show|Show Parameter Wizard";
inline constexpr const Char* kSuggestParamTypeHint =
    u"@type name wizard|Suggests parameter type based on\\N\\LHistory and Hungarian prefix.";
inline constexpr const Char* kRenameBoxCaption = u"Propagate renamed parameters";
inline constexpr const Char* kNewParamName = u"NewParam";
inline constexpr int kParamWizardSpacing = 7;

// ---- the rules, apart from the widgets ----------------------------------------------------

// One row: its caption and its data (initial index or -1).
struct TParamRow {
  String text;
  int data = -1;
};
using TParamRenamePairs = std::vector<std::pair<String, String>>;

// The checks of ValidateParams on a list (without the rename check);
// EQoToolsException on the first failure.
void ValidateParamList(const TParamList& list);
// The rename pairs of rows against the initial text (see the header);
// renames may be nullptr. Raises the plain Exception kCyclicRenames.
void CollectParamRenames(const String& initialText, const std::vector<TParamRow>& rows, TSourceLanguageKind language,
                         TParamRenamePairs* renames);
// name made unique among names by appending 1, 2, 3 ... (the language's
// name rule).
String UniqueParamName(const String& name, const std::vector<String>& names, TSourceLanguageKind language);
// The variable history's type for name, else the Hungarian prefix's type,
// else the class prefix and the name (its first letter upper-case with
// camel-case state fields).
String SuggestParamType(const String& name, TSourceLanguageKind language);
// A valid identifier of the language for a variable.
bool IsValidParamName(const String& name, TSourceLanguageKind language);

// ---- the frame ----------------------------------------------------------------------------

class TQoParamWizardFrame : public TFrame {
  QOR_PERSISTENT_CLASS(TQoParamWizardFrame)

 public:
  explicit TQoParamWizardFrame(TComponent* owner);
  ~TQoParamWizardFrame() override;

  TSourceLanguageKind Language() const { return language_; }
  void SetLanguage(TSourceLanguageKind language);
  // Places the toggle button at the combo's place and narrows the combo.
  void AttachParamsCombo(TCustomComboBox* combo);
  TCustomComboBox* ParamsCombo() const { return paramsCombo_.Get(); }

  void LoadParamsText(const String& text);
  const String& InitialText() const { return initialText_; }
  String GetParamsText() const;
  std::unique_ptr<TParamList> BuildParamList(bool selectedOnly) const;
  void ValidateParams();
  void CollectRenames(TParamRenamePairs* renames);
  bool WizardVisible() const { return wizardVisible_; }
  void SetWizardVisible(bool visible);
  bool RenameAllowed() const { return renameAllowed_; }
  void SetRenameAllowed(bool allowed);
  bool RaiseLoadErrors() const { return raiseLoadErrors_; }
  void SetRaiseLoadErrors(bool value) { raiseLoadErrors_ = value; }
  void RecordParamHistory();
  void AddParam(const String& name, const String& typeName);
  void SelectParamForRename(const String& name);
  // The dialogs' OnWizardToggled rule: when the wizard was just shown and
  // the combo's text is not the rows' text, rename tracking goes off and
  // the rows are reloaded from the combo.
  void ReloadFromEditedCombo();

  // ---- the rows and the actions (the user's commands)
  std::vector<TParamRow> Rows() const;
  // Clears the selection, selects and focuses the row, scrolls it in view.
  void SelectRow(int index);
  void AddNew();
  void InsertNew();
  void DuplicateFocused();
  void DeleteSelected();
  void MoveFocused(int delta);
  void SuggestType();
  void CopySelected();
  void CutSelected();
  void PasteParams();
  // Evaluates the action states (the idle update does it too).
  void UpdateActionStates();

  TListView* ListView() const { return listView_; }
  TParamDropDownEdit* NameEdit() const { return nameEdit_; }
  TComboBox* ModifierCombo() const { return modifierCombo_; }
  TTypeNameEdit* TypeEdit() const { return typeEdit_; }
  TEdit* DefaultEdit() const { return defaultEdit_; }
  TCheckBox* RenameBox() const { return renameBox_; }
  TBitBtn* ToggleButton() const { return toggleButton_; }
  TActionList* Actions() const { return actions_; }
  TPopupMenu* PopupMenu() const { return popup_; }
  // Add, Duplicate, Delete, Up and Down.
  TToolbar* Toolbar() const { return toolbar_; }
  TAction* FindActionNamed(StringView name) const;

  TNotifyEvent OnParamsChanged;
  TNotifyEvent OnWizardToggled;

 protected:
  void EnabledChanged() override;

 private:
  TAction* MakeAction(StringView name, StringView caption, TShortCut shortCut, std::function<void()> execute);
  void BuildControls();
  int RowCount() const;
  String RowName(int index) const;
  std::vector<String> RowNames() const;
  void FocusedRowChanged();
  // The fields show p (under the update lock).
  void ShowParamInFields(const TParam& p);
  void ClearFields();
  void EnableFields(bool enabled);
  void ApplyFields(bool toSelected);
  void NameChanged();
  void Announce();
  void InsertRow(int index, const String& name, const String& typeName, const TParam* model);
  void AcceptHistoryEntry(const String& entry);
  void UpdateToggle();
  bool ListFocused() const;

  TSourceLanguageKind language_ = TSourceLanguageKind::lanPascal;
  String initialText_;
  bool wizardVisible_ = true;
  bool renameAllowed_ = true;
  bool raiseLoadErrors_ = false;
  int lock_ = 0;
  std::unique_ptr<TParam> work_;
  TControlRef<TCustomComboBox> paramsCombo_;

  TListView* listView_ = nullptr;
  TParamDropDownEdit* nameEdit_ = nullptr;
  TComboBox* modifierCombo_ = nullptr;
  TTypeNameEdit* typeEdit_ = nullptr;
  TEdit* defaultEdit_ = nullptr;
  TCheckBox* renameBox_ = nullptr;
  TBitBtn* toggleButton_ = nullptr;
  TActionList* actions_ = nullptr;
  TPopupMenu* popup_ = nullptr;
  TToolbarDock* toolbarDock_ = nullptr;
  TToolbar* toolbar_ = nullptr;
  TAction* addAction_ = nullptr;
  TAction* insertAction_ = nullptr;
  TAction* renameAction_ = nullptr;
  TAction* duplicateAction_ = nullptr;
  TAction* deleteAction_ = nullptr;
  TAction* upAction_ = nullptr;
  TAction* downAction_ = nullptr;
  TAction* focusListAction_ = nullptr;
  TAction* toggleAction_ = nullptr;
  TAction* suggestAction_ = nullptr;
  TAction* cutAction_ = nullptr;
  TAction* copyAction_ = nullptr;
  TAction* pasteAction_ = nullptr;
};

}  // namespace qor
