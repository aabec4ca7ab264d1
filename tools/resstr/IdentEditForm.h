// The convert strings dialog: every literal of a module with its identifier
// and conversion kind, for the module string wizard and the multi-file
// converter. Its rules live in ConvertStringsRules.h; this form holds the
// controls.
//
// Controls (by name): ScopeLabel (bold: where the declarations go),
// IdentList (report, multi-select; caption the identifier, sub-items the
// literal and its 1-based line, image the kind), the column headers
// IdentifierHeader, StringValueHeader and LineHeader (a click sorts; again
// turns the direction), the kind commands ResourceStringBtn ("Make
// "resourcestring""), ConstBtn ("Make "const""), UnlocalizedBtn ("Mark Line
// Unlocalized") and CustomMarkBtn ("Custom Mark Line") for the selected
// rows, RenameBtn ("Rename identifier": the focused row's caption edited in
// place), ExcludeBtn ("Exclude (do not convert)": the selected rows, or the
// focused one), SelectAllBtn, ScrollUpBtn and ScrollDownBtn ("Scroll Editor
// Up" / "Down", only with an editor), OptionsBtn ("Options..."), OKBtn
// ("Convert") and CancelBtn. A double click on a row cycles its kind.
//
// While a caption is edited the commands are off and OK and Cancel lose
// their default and cancel roles; an edited caption that is no valid
// identifier is refused with kInvalidIdentifier and stays as it was.
//
// Following the editor: when the selection becomes one row, the editor
// selects that row's line (ScrollOffset lines kept above it); with several
// rows selected the focused row's line follows 750 ms after the last change.
//
// "Options..." shows the string scanner options page. A changed scan filter
// asks kRescanQuestion (OK ends the dialog with a rescan request); anything
// else asks kReflectQuestion (OK builds every identifier anew).
//
// Convert: an invalid or duplicate identifier selects and shows its row,
// says so and keeps the dialog open; else the rows go into the list (entries
// without a row are deleted).
//
// Column widths and the sort column are kept in the form state store as the
// lines "Column_%d=%d" and "SortColumn=%d".
#pragma once

#include <memory>

#include "foundation/core/Timers.h"
#include "foundation/forms/Editable.h"
#include "foundation/forms/FormEx.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "tools/resstr/ConvertStringsRules.h"
#include "wizards/resstrings/ResStrUtils.h"

namespace qor {

inline constexpr const Char* kConvertStringsCaption = u"Convert strings";
inline constexpr const Char* kRescanQuestion =
    u"Changed string scan filter requires rescanning.\r\nRescanning reverts changes made in this dialog\r\n"
    u"Rescan now?";
inline constexpr const Char* kReflectQuestion = u"Reflect changed settings?";
inline constexpr const Char* kScopeInterface = u"Place Strings in Module interface";
inline constexpr const Char* kScopeFile = u"Place Strings in File: ";
inline constexpr const Char* kScopeImplementation = u"Place Strings in Module implementation";
inline constexpr int kEditorFollowDelay = 750;

// The module's editor view as the dialog drives it. A wrapper's editor
// handle, when set, points to one of these.
class TConvertStringsEditorLink {
 public:
  virtual ~TConvertStringsEditorLink() = default;
  // Selects the 0-based line and scrolls so that offset lines stay above it.
  virtual void SelectLine(int line, int offset) = 0;
  // Scrolls the view by delta lines (negative: up).
  virtual void ScrollLines(int delta) = 0;
};

// The result of the dialog.
enum class TConvertStringsResult { Cancel, Convert, Rescan };

class TQoIdentEditForm : public TFormEx {
  QOR_PERSISTENT_CLASS(TQoIdentEditForm)

 public:
  TQoIdentEditForm(TComponent* owner, TStringTokenList& list, TResStrOptions& options,
                   TConvertStringsEditorLink* editor);
  ~TQoIdentEditForm() override;

  TConvertStringsRules& Rules() { return rules_; }
  TListView* List() const { return list_; }
  bool RescanRequested() const { return rescan_; }
  // A click on a column header.
  void ColumnClick(int column);
  // The options page and its question (see the header).
  void ShowOptions();
  bool CloseQuery() override;

 protected:
  void DoCreate() override;
  void DoClose(TCloseAction& action) override;

 private:
  void Fill();
  void SetKinds(TSectionType kind);
  void UpdateScopeLabel();
  void UpdateActions();
  void SelectionChanged();
  void FollowEditor(int row);
  void StartRename();
  void Exclude();
  std::vector<int> TargetRows(bool focusedWhenNone) const;
  void RestoreState();
  void StoreState();

  TStringTokenList& tokens_;
  TResStrOptions& options_;
  TConvertStringsEditorLink* editor_;
  TConvertStringsRules rules_;
  TLabel* scope_ = nullptr;
  TListView* list_ = nullptr;
  TButton* kindButtons_[4] = {};
  TButton* rename_ = nullptr;
  TButton* exclude_ = nullptr;
  TButton* selectAll_ = nullptr;
  TButton* ok_ = nullptr;
  TButton* cancel_ = nullptr;
  TButton* optionsBtn_ = nullptr;
  std::unique_ptr<TOneShotTimer> follow_;
  int updating_ = 0;
  bool filterChanged_ = false;
  bool rescan_ = false;
};

// Shows the dialog on the list; Rescan with the list unchanged when the user
// asked for a new scan.
TConvertStringsResult ShowConvertStringsDialog(TStringTokenList& list, TConvertStringsEditorLink* editor,
                                               TResStrOptions& options = GlobalResStrOptions());

// The editor of the wrapper (kStringIdentTypesEditorId): the dialog on the
// wrapper's list and editor; true on Convert and on a rescan request (then
// RescanRequested is set).
class TStringIdentTypesWrapperEditor : public TQoEditor {
 public:
  static const TQoEditorClass kClass;
  using TQoEditor::TQoEditor;
  bool Execute() override;
};

void RegisterResStrDialogs();
void UnregisterResStrDialogs();

}  // namespace qor
