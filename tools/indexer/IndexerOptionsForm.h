// The scan options dialog, "Source Indexer Scan Options".
//
//   RootPathsCombo     "&Root paths"      history "IndexerPath"      SearchPath
//   ExcludePathsCombo  "&Exclude paths"   history "IndexerExcluded"  ExcludedPath
//   FileTypesCombo     "&File types"      history "IndexerFileType"  FileType
//   ScanModeCombo      "&Scan mode"       plain text, Pascal, C#     LanguageMode
//   CaseSensitiveCheck, IncludeSubDirsCheck
//   IdeGroup "IDE Paths": LibraryPathCheck, ProjectPathCheck,
//                         AllProjectsCheck, BrowsingPathCheck     IDEPaths
//   ProjectFilesCombo  "&Project files"   none, project, group   ProjectFiles
//   AutoScanCheck, ScanDelayEdit (0..999, enabled while AutoScan is checked)
// Without IDE controls the IDE group and the project files are hidden and
// the dialog is shorter by their height. The "..." buttons would open the
// list editor, which is not built: they say so and change nothing.
//
// ExecuteIndexerOptions copies the options into the dialog and, on OK,
// back (and saves the dialog's histories); false on Cancel, the options
// unchanged.
//
// Main thread only.
#pragma once

#include "foundation/forms/FormEx.h"
#include "tools/indexer/IndexerScanOptions.h"

namespace qor {

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class THistoryCombo;
class TLabel;

inline constexpr const Char* kIndexerOptionsCaption = u"Source Indexer Scan Options";
inline constexpr const Char* kIndexerListEditorNotAvailable = u"The list editor is not available yet";

class TSourceIndexerOptionsForm : public TFormEx {
  QOR_PERSISTENT_CLASS(TSourceIndexerOptionsForm)

 public:
  TSourceIndexerOptionsForm(TComponent* owner, bool showIDEControls);

  void ReadFrom(const TSourceIndexerScanOptions& options);
  void WriteTo(TSourceIndexerScanOptions& options) const;

  THistoryCombo* RootPathsCombo = nullptr;
  THistoryCombo* ExcludePathsCombo = nullptr;
  THistoryCombo* FileTypesCombo = nullptr;
  TComboBox* ScanModeCombo = nullptr;
  TCheckBox* CaseSensitiveCheck = nullptr;
  TCheckBox* IncludeSubDirsCheck = nullptr;
  TGroupBox* IdeGroup = nullptr;
  TCheckBox* LibraryPathCheck = nullptr;
  TCheckBox* ProjectPathCheck = nullptr;
  TCheckBox* AllProjectsCheck = nullptr;
  TCheckBox* BrowsingPathCheck = nullptr;
  TLabel* ProjectFilesLabel = nullptr;
  TComboBox* ProjectFilesCombo = nullptr;
  TCheckBox* AutoScanCheck = nullptr;
  TEdit* ScanDelayEdit = nullptr;
};

[[nodiscard]] bool ExecuteIndexerOptions(TSourceIndexerScanOptions& options, bool showIDEControls);

}  // namespace qor
