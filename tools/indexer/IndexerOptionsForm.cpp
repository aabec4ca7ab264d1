/*
 * Lets the user edit a set of scan options in a modal dialog. The constructor lays out the
 * controls from top to bottom, ReadFrom copies the options into them, and WriteTo copies them
 * back, turning unusable input into valid values. ExecuteIndexerOptions runs these in order and
 * writes back only after OK. The combo boxes exchange plain item indexes with the options, so the
 * order in which their items are added is part of the contract between the three methods.
 */
#include "tools/indexer/IndexerOptionsForm.h"

#include <memory>

#include "foundation/controls/HistoryCombos.h"
#include "ide/indexer/SourceIndexerServices.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/Dialogs.h"
#include "platform/ui/controls/StdCtrls.h"

namespace qor {

namespace {

// The space the IDE controls take: the project files combo starts 94 below the group's top and is
// 21 high, so it ends at 115, and 3 remain as a gap to the next row.
constexpr int kIdeGroupHeight = 118;

// Builds one labelled history combo with a "..." button beside it. The other two controls take
// their names from the combo's, such as "RootPathsComboLabel" and "RootPathsComboButton", so name
// must be unique on the form. A row ends 37 below top (16 for the label, 21 for the combo); the
// callers place rows 40 apart.
THistoryCombo* PathRow(TWinControl* form, int top, const Char* name, const Char* caption, const Char* history) {
  auto* label = PlaceControl<TLabel>(form, String(name) + u"Label", 8, top, 120, 13);
  label->SetCaption(caption);
  auto* combo = PlaceControl<THistoryCombo>(form, name, 8, top + 16, 360, 21);
  combo->SetHistoryKey(history);
  label->SetFocusControl(combo);
  auto* more = PlaceControl<TButton>(form, String(name) + u"Button", 372, top + 16, 21, 21);
  more->SetCaption(u"...");
  more->OnClick = [](TObject*) { ShowMessage(kIndexerListEditorNotAvailable); };
  return combo;
}

}  // namespace

TSourceIndexerOptionsForm::TSourceIndexerOptionsForm(TComponent* owner, bool showIDEControls) : TFormEx(owner) {
  SetName(u"SourceIndexerOptionsForm");
  SetCaption(kIndexerOptionsCaption);
  SetPosition(TPosition::poScreenCenter);
  SetClientWidth(400);
  RootPathsCombo = PathRow(this, 8, u"RootPathsCombo", u"&Root paths", u"IndexerPath");
  ExcludePathsCombo = PathRow(this, 48, u"ExcludePathsCombo", u"&Exclude paths", u"IndexerExcluded");
  FileTypesCombo = PathRow(this, 88, u"FileTypesCombo", u"&File types", u"IndexerFileType");
  FileTypesCombo->Items().Add(u".pas");
  FileTypesCombo->Items().Add(u".cs");

  auto* modeLabel = PlaceControl<TLabel>(this, u"ScanModeLabel", 8, 128, 120, 13);
  modeLabel->SetCaption(u"&Scan mode");
  ScanModeCombo = PlaceControl<TComboBox>(this, u"ScanModeCombo", 8, 144, 385, 21);
  ScanModeCombo->SetStyle(TComboBoxStyle::csDropDownList);
  // The item's position is the value exchanged with the options: ReadFrom casts the language mode
  // to an index and WriteTo casts it back. The order here must therefore match the numeric values
  // of TSourceLanguageKind.
  ScanModeCombo->Items().Add(u"Plain text (include comments and strings)");
  ScanModeCombo->Items().Add(u"Pascal Identifiers (skip comments and strings)");
  ScanModeCombo->Items().Add(u"C# Identifiers (skip comments and strings)");
  modeLabel->SetFocusControl(ScanModeCombo);
  CaseSensitiveCheck = PlaceControl<TCheckBox>(this, u"CaseSensitiveCheck", 8, 172, 180, 17);
  CaseSensitiveCheck->SetCaption(u"&Case sensitive");
  IncludeSubDirsCheck = PlaceControl<TCheckBox>(this, u"IncludeSubDirsCheck", 200, 172, 190, 17);
  IncludeSubDirsCheck->SetCaption(u"&Include subdirectories");

  int top = 196;
  IdeGroup = PlaceControl<TGroupBox>(this, u"IdeGroup", 8, top, 385, 74);
  IdeGroup->SetCaption(u"IDE Paths");
  LibraryPathCheck = PlaceControl<TCheckBox>(IdeGroup, u"LibraryPathCheck", 8, 16, 180, 17);
  LibraryPathCheck->SetCaption(u"&Library path");
  ProjectPathCheck = PlaceControl<TCheckBox>(IdeGroup, u"ProjectPathCheck", 8, 34, 180, 17);
  ProjectPathCheck->SetCaption(u"Current &Project Path");
  AllProjectsCheck = PlaceControl<TCheckBox>(IdeGroup, u"AllProjectsCheck", 8, 52, 370, 17);
  AllProjectsCheck->SetCaption(u"Paths from all projects in Project &Group");
  BrowsingPathCheck = PlaceControl<TCheckBox>(IdeGroup, u"BrowsingPathCheck", 200, 16, 180, 17);
  BrowsingPathCheck->SetCaption(u"Bro&wsing path");
  ProjectFilesLabel = PlaceControl<TLabel>(this, u"ProjectFilesLabel", 8, top + 78, 120, 13);
  ProjectFilesLabel->SetCaption(u"&Project files");
  ProjectFilesCombo = PlaceControl<TComboBox>(this, u"ProjectFilesCombo", 8, top + 94, 385, 21);
  ProjectFilesCombo->SetStyle(TComboBoxStyle::csDropDownList);
  // As with the scan mode, the index is the option's value: 0 adds no project files, 1 those of
  // the current project, 2 those of the group.
  ProjectFilesCombo->Items().Add(u"Do not add files from project to scan filter");
  ProjectFilesCombo->Items().Add(u"Also scan files in current project");
  ProjectFilesCombo->Items().Add(u"Also scan files in project group");
  ProjectFilesLabel->SetFocusControl(ProjectFilesCombo);
  if (showIDEControls) {
    // Moves the remaining rows below the IDE controls: top goes from 196 to 314, which makes the
    // client height 399 instead of 281.
    top += kIdeGroupHeight;
  } else {
    // The controls are hidden, not left out, so ReadFrom and WriteTo can use them without a test
    // and the IDE settings pass through the dialog unchanged. The rows that follow take their
    // place at 196.
    IdeGroup->SetVisible(false);
    ProjectFilesLabel->SetVisible(false);
    ProjectFilesCombo->SetVisible(false);
  }

  AutoScanCheck = PlaceControl<TCheckBox>(this, u"AutoScanCheck", 8, top, 385, 17);
  AutoScanCheck->SetCaption(u"Rebuild index &at startup using current options");
  auto* delayLabel = PlaceControl<TLabel>(this, u"ScanDelayLabel", 8, top + 24, 200, 13);
  delayLabel->SetCaption(u"Auto rebuild &delay (seconds)");
  ScanDelayEdit = PlaceControl<TEdit>(this, u"ScanDelayEdit", 220, top + 20, 50, 21);
  ScanDelayEdit->SetMaxLength(3);
  delayLabel->SetFocusControl(ScanDelayEdit);
  // Keeps the delay in step with the check box while the dialog is open; ReadFrom sets the same
  // state for the initial values.
  AutoScanCheck->OnClick = [this](TObject*) { ScanDelayEdit->SetEnabled(AutoScanCheck->Checked()); };

  auto* ok = PlaceControl<TButton>(this, u"OkButton", 237, top + 52, 75, 25);
  ok->SetCaption(u"OK");
  ok->SetModalResult(mrOk);
  ok->SetDefault(true);
  auto* cancel = PlaceControl<TButton>(this, u"CancelButton", 318, top + 52, 75, 25);
  cancel->SetCaption(u"Cancel");
  cancel->SetModalResult(mrCancel);
  cancel->SetCancel(true);
  SetClientHeight(top + 85);
  SetActiveControl(RootPathsCombo);
}

void TSourceIndexerOptionsForm::ReadFrom(const TSourceIndexerScanOptions& options) {
  RootPathsCombo->SetText(options.SearchPath());
  ExcludePathsCombo->SetText(options.ExcludedPath());
  FileTypesCombo->SetText(options.FileType());
  ScanModeCombo->SetItemIndex(static_cast<int>(options.LanguageMode()));
  CaseSensitiveCheck->SetChecked(options.CaseSensitive());
  IncludeSubDirsCheck->SetChecked(options.IncludeSubDirs());
  LibraryPathCheck->SetChecked((options.IDEPaths() & kIndexerPathLibrary) != 0);
  ProjectPathCheck->SetChecked((options.IDEPaths() & kIndexerPathProject) != 0);
  AllProjectsCheck->SetChecked((options.IDEPaths() & kIndexerPathProjectGroup) != 0);
  BrowsingPathCheck->SetChecked((options.IDEPaths() & kIndexerPathBrowsing) != 0);
  ProjectFilesCombo->SetItemIndex(options.ProjectFiles());
  AutoScanCheck->SetChecked(options.AutoScan());
  ScanDelayEdit->SetText(IntToStr(options.ScanDelay()));
  ScanDelayEdit->SetEnabled(options.AutoScan());
}

void TSourceIndexerOptionsForm::WriteTo(TSourceIndexerScanOptions& options) const {
  options.SetSearchPath(RootPathsCombo->Text());
  options.SetExcludedPath(ExcludePathsCombo->Text());
  options.SetFileType(FileTypesCombo->Text());
  const int mode = ScanModeCombo->ItemIndex();
  // The combo reports -1 when nothing is selected; this and any index past the three items become
  // 0, the plain text mode.
  options.SetLanguageMode(static_cast<TSourceLanguageKind>(mode < 0 || mode > 2 ? 0 : mode));
  options.SetCaseSensitive(CaseSensitiveCheck->Checked());
  options.SetIncludeSubDirs(IncludeSubDirsCheck->Checked());
  // The mask is built anew from the four boxes, so a bit without a box is dropped here. A new kind
  // of path needs a box that both ReadFrom and WriteTo handle.
  int paths = 0;
  if (LibraryPathCheck->Checked()) paths |= kIndexerPathLibrary;
  if (ProjectPathCheck->Checked()) paths |= kIndexerPathProject;
  if (AllProjectsCheck->Checked()) paths |= kIndexerPathProjectGroup;
  if (BrowsingPathCheck->Checked()) paths |= kIndexerPathBrowsing;
  options.SetIDEPaths(paths);
  const int files = ProjectFilesCombo->ItemIndex();
  // No selection (-1) counts as the first item, which adds no project files.
  options.SetProjectFiles(files < 0 ? 0 : files);
  options.SetAutoScan(AutoScanCheck->Checked());
  // Blanks around the number are ignored, and a text that is no number, including an empty one,
  // keeps the delay the options already had. The result is capped at 999, the largest number the
  // edit's three characters can hold: " 45 " gives 45, "abc" leaves the old value.
  options.SetScanDelay(std::min(999, StrToIntDef(Trim(ScanDelayEdit->Text()), options.ScanDelay())));
}

// True after OK. On any other result the options and the saved histories stay as they were, since
// both are written after the test.
bool ExecuteIndexerOptions(TSourceIndexerScanOptions& options, bool showIDEControls) {
  auto form = std::make_unique<TSourceIndexerOptionsForm>(nullptr, showIDEControls);
  // Loaded before ReadFrom, so that the texts of the current options are the last ones put into
  // the combos.
  HistoryManager().LoadFormHistories(*form);
  form->ReadFrom(options);
  if (form->ShowModal() != mrOk) return false;
  form->WriteTo(options);
  HistoryManager().SaveFormHistories(*form);
  return true;
}

}  // namespace qor
