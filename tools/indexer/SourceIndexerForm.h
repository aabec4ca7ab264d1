// The source indexer window: a search edit completing from the index, the
// match mode, one tab per search with its match viewer (IndexerViewer.h), a
// status bar with the scan state (SourceIndexer.h) and the commands.
//
//   Search (tab, text, focus)  nothing while busy or for an empty text. A
//                  module search tab (its caption ends " *") keeps its
//                  files and scans them again with the text; any other tab
//                  gets the index's files of the text under the match mode,
//                  the first selected and, up to two files, expanded
//   SearchText     puts the text into the edit and runs Search
//   SearchInFile   a new module search tab over one file the host has
//   GotoMatch      the active viewer's next or previous match
//   Tabs           a new tab's caption is "<empty>" until it holds a
//                  search; the last tab is cleared instead of closed; the
//                  tab row shows only with two tabs or more
//   Keys           Enter or Space in the search edit search; Down goes to
//                  the viewer; Enter or Space in the match mode combo goes
//                  to the viewer; a letter typed in a viewer of a non-empty
//                  index starts the search edit's text (a digit does not)
//   Status bar     panel 0 the state, panel 1 the error count, panel 2 the
//                  scan's texts
//   Reports        Report..., Show Errors and Single occurence report need
//                  the text destination dialog, which is not built: they say
//                  so and stop. Their texts (ErrorsHint, SingleOccurrences)
//                  are made here
//
// The settings (colours, match mode, tab position ...) are neither loaded
// nor saved yet; the scan options live as long as the window.
//
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "foundation/forms/FormEx.h"
#include "tools/indexer/IndexerViewer.h"
#include "tools/indexer/SourceIndexer.h"

namespace qor {

class TAction;
class TActionList;
class TComboBox;
class TExternalAutoCompleteCombo;
class TPageControl;
class TStatusBar;
class TStringList;
class TTabSheet;

inline constexpr const Char* kIndexerCaption = u"Source Indexer";
inline constexpr const Char* kEmptyTabCaption = u"<empty>";
inline constexpr const Char* kTextDestinationNotAvailable = u"The report's text output dialog is not available yet";

class TViewerTab {
 public:
  TViewerTab(TPageControl& pages, std::shared_ptr<ISourceIndexerServices> services);
  ~TViewerTab();
  TViewerTab(const TViewerTab&) = delete;
  TViewerTab& operator=(const TViewerTab&) = delete;

  TTabSheet& Sheet() const { return *sheet_; }
  TSourceIndexerViewer& Viewer() const { return *viewer_; }
  const String& SearchText() const { return searchText_; }
  void SetSearchText(const String& text);
  bool ModuleSearch() const { return moduleSearch_; }
  void SetModuleSearch(bool value);

 private:
  void UpdateCaption();
  TTabSheet* sheet_;
  std::unique_ptr<TSourceIndexerViewer> viewer_;
  String searchText_ = u" ";
  bool moduleSearch_ = false;
};

class TSourceIndexerForm : public TFormEx {
  QOR_PERSISTENT_CLASS(TSourceIndexerForm)

 public:
  TSourceIndexerForm(TComponent* owner, std::shared_ptr<ISourceIndexerServices> services);
  ~TSourceIndexerForm() override;

  TSourceIndexer& Indexer() { return *indexer_; }
  ISourceIndexerServices& Services() const { return *services_; }

  void Search(TViewerTab& tab, const String& text, bool focus);
  void SearchText(const String& text);
  // A module search of the file in a new tab; false (nothing done) for a
  // blank text or a file the services cannot give.
  [[nodiscard]] bool SearchInFile(const String& fileName, const String& text);
  void SearchWordAtCursor();
  void RefreshMatches();
  void FocusResults();
  void GotoMatch(bool forward);
  void RunOptions();

  int TabCount() const { return static_cast<int>(tabs_.size()); }
  TViewerTab& Tab(int index) const { return *tabs_[static_cast<std::size_t>(index)]; }
  // The active tab; one is made when there is none.
  TViewerTab& ActiveTab();
  TViewerTab& NewTab();
  void CloseTab(TViewerTab& tab);
  void CloseOtherTabs();

  TIdentifierMatchMode MatchMode() const;
  // The tabs' row shows with two tabs or more.
  bool TabRowVisible() const { return tabRowVisible_; }

  // "@Scan errors|" and the first ten error lines (then "More errors...
  // total %d."), line breaks escaped; "" without errors.
  String ErrorsHint() const;
  // "%s  in  %s" for each word found in the current file only, descending.
  std::vector<String> SingleOccurrences(const String& currentFile) const;

  TExternalAutoCompleteCombo* SearchEdit = nullptr;
  TComboBox* MatchModeCombo = nullptr;
  TPageControl* PageControl = nullptr;
  TStatusBar* StatusBar = nullptr;
  TActionList* Actions = nullptr;

 private:
  void CreateControls();
  void UpdateState();
  void UpdateWordList();
  void ShowTabRow();
  TAction* AddAction(const Char* name, const Char* caption, TShortCut shortCut, TNotifyEvent run);

  std::shared_ptr<ISourceIndexerServices> services_;
  std::unique_ptr<TSourceIndexer> indexer_;
  std::vector<std::unique_ptr<TViewerTab>> tabs_;
  std::unique_ptr<TStringList> words_;
  bool tabRowVisible_ = false;
  TAction* searchAction_ = nullptr;
  TAction* abortAction_ = nullptr;
  // The actions that wait while the index is busy (disabled meanwhile).
  std::vector<TAction*> busyActions_;
};

}  // namespace qor
