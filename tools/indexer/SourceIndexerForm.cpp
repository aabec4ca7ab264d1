/*
 * Connects the indexer window's controls to a TSourceIndexer and keeps one result tree per tab.
 * Commands are actions; a search asks the index for candidate files and gives the tab's viewer one
 * TIndexerSearchMatches entry for each. The indexer reports back through handlers: a state change
 * refreshes the panels, empty texts and enabled actions, and the end of a scan refills the
 * completion words and searches the tabs again. A tab in module search mode is tied to one file
 * and bypasses the index. Searches over the index are refused while the indexer is busy, because
 * the index is being replaced then.
 */
#include "tools/indexer/SourceIndexerForm.h"

#include <algorithm>

#include "foundation/controls/HistoryCombos.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/Dialogs.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "tools/indexer/IndexerOptionsForm.h"

namespace qor {

namespace {

constexpr TWord kVkF4 = 0x73;
constexpr TWord kVkF5 = 0x74;
constexpr TWord kVkDown = 0x28;
constexpr TWord kVkLeft = 0x25;
constexpr TWord kVkRight = 0x27;
constexpr int kMaxHintErrors = 10;

// A letter or '_': a digit typed into a viewer starts no search text.
bool StartsIdentifier(char32_t c) {
  // Every code above 127 counts as a letter here, so a word may begin with an accented or
  // non-Latin character.
  return c == U'_' || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c > 127;
}

}  // namespace

// ---- TViewerTab ---------------------------------------------------------------------

TViewerTab::TViewerTab(TPageControl& pages, std::shared_ptr<ISourceIndexerServices> services) {
  sheet_ = new TTabSheet(&pages);
  sheet_->SetPageControl(&pages);
  auto* tree = new TTreeView(sheet_);
  tree->SetName(u"Viewer");
  tree->SetParent(sheet_);
  tree->SetAlign(TAlign::alClient);
  tree->SetReadOnly(true);
  viewer_ = std::make_unique<TSourceIndexerViewer>(*tree, std::move(services));
  UpdateCaption();
}

TViewerTab::~TViewerTab() {
  // The viewer goes first because it holds a reference to the tree, which is destroyed with its
  // sheet.
  viewer_.reset();
  delete sheet_;
}

void TViewerTab::SetSearchText(const String& text) {
  searchText_ = text;
  UpdateCaption();
}

void TViewerTab::SetModuleSearch(bool value) {
  moduleSearch_ = value;
  UpdateCaption();
}

void TViewerTab::UpdateCaption() {
  // Blank text, including the single space that clearing a tab stores, shows the empty caption. A
  // module search for "Foo" shows "Foo *".
  String caption = Trim(searchText_).empty() ? String(kEmptyTabCaption) : searchText_;
  if (moduleSearch_) caption += u" *";
  sheet_->SetCaption(caption);
}

// ---- TSourceIndexerForm -------------------------------------------------------------

TSourceIndexerForm::TSourceIndexerForm(TComponent* owner, std::shared_ptr<ISourceIndexerServices> services)
    : TFormEx(owner), services_(std::move(services)) {
  SetName(u"SourceIndexerForm");
  SetCaption(kIndexerCaption);
  words_ = std::make_unique<TStringList>();
  indexer_ = std::make_unique<TSourceIndexer>(services_);
  indexer_->OnStateChange = [this] { UpdateState(); };
  indexer_->OnStatusText = [this] {
    // The handler is installed before CreateControls has made the status bar, hence the test.
    if (StatusBar) StatusBar->Panels()[2].Text = indexer_->StatusText();
  };
  indexer_->OnScanDone = [this] {
    UpdateWordList();
    RefreshMatches();
  };
  indexer_->OnFatalError = [](const String& message, const String& caption) {
    MessageDlg(caption + u"\n" + message, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
  };
  // This is the history manager's own list, taken by reference, so the defaults go into the shared
  // history, and only while it is empty.
  TStringList& types = HistoryManager().GetHistoryList(u"IndexerFileType");
  if (types.Count() == 0) {
    types.Add(u"*.pas;*.inc;*.int");
    types.Add(u"*.cs");
  }
  // The order is needed: NewTab uses the page control and the search edit, and UpdateState writes
  // to the status panels.
  CreateControls();
  NewTab();
  UpdateState();
}

TSourceIndexerForm::~TSourceIndexerForm() {
  // The scan ends before the lists it fills go.
  indexer_.reset();
  tabs_.clear();
}

TAction* TSourceIndexerForm::AddAction(const Char* name, const Char* caption, TShortCut shortCut, TNotifyEvent run) {
  // The action list owns the action, so callers keep the returned pointer without deleting it. A
  // shortcut of 0 means no key.
  auto* action = new TAction(Actions);
  action->SetName(name);
  action->SetCaption(caption);
  action->SetShortCut(shortCut);
  action->SetActionList(Actions);
  action->OnExecute = std::move(run);
  return action;
}

void TSourceIndexerForm::CreateControls() {
  SetBounds(0, 0, 520, 360);
  SetKeyPreview(true);
  SearchEdit = PlaceControl<TExternalAutoCompleteCombo>(this, u"SearchEdit", 4, 4, 129, 21);
  SearchEdit->SetHistoryKey(u"IndexerSearchText");
  SearchEdit->SetHint(u"Search identifier (Enter)");
  // The combo keeps a plain pointer to this list, so later updates refill the same object and
  // never replace it.
  SearchEdit->SetExternalList(words_.get());
  SearchEdit->OnKeyDown = [this](TObject*, TWord& key, TShiftState shift) {
    if (shift & ssShift) return;
    if (key == VK_RETURN || key == VK_SPACE) {
      // Setting the key to 0 marks it as handled. Enter or Space with the list dropped down only
      // closes the list; pressed again, it runs the search.
      key = 0;
      if (SearchEdit->DroppedDown()) {
        SearchEdit->SetDroppedDown(false);
      } else {
        searchAction_->Execute();
      }
    } else if (key == kVkDown && !SearchEdit->DroppedDown()) {
      key = 0;
      TTreeView& tree = ActiveTab().Viewer().Tree();
      if (tree.CanFocus()) tree.SetFocus();
    }
  };
  MatchModeCombo = PlaceControl<TComboBox>(this, u"MatchModeCombo", 138, 4, 90, 21);
  MatchModeCombo->SetStyle(TComboBoxStyle::csDropDownList);
  // The order of the items must follow TIdentifierMatchMode, because MatchMode casts the item
  // index to it.
  for (const Char* mode : {u"Exact", u"Starts with", u"Contains", u"Ends with"}) MatchModeCombo->Items().Add(mode);
  MatchModeCombo->SetItemIndex(iimExact);
  MatchModeCombo->OnChange = [this](TObject*) { RefreshMatches(); };
  MatchModeCombo->OnKeyDown = [this](TObject*, TWord& key, TShiftState) {
    if (key == VK_RETURN || key == VK_SPACE) {
      key = 0;
      TTreeView& tree = ActiveTab().Viewer().Tree();
      if (tree.CanFocus()) tree.SetFocus();
    }
  };
  StatusBar = PlaceControl<TStatusBar>(this, u"StatusBar", 0, 340, 520, 19);
  // Panel 0 shows the state, panel 1 the number of scan errors and panel 2 the indexer's status
  // text; UpdateState and the status handler address them by these places.
  StatusBar->Panels() = {TStatusPanel{u"", 60}, TStatusPanel{u"", 21}, TStatusPanel{u"", 400}};
  PageControl = PlaceControl<TPageControl>(this, u"PageControl", 0, 30, 520, 308);
  PageControl->SetAlign(TAlign::alClient);

  Actions = new TActionList(this);
  Actions->SetName(u"IndexerActions");
  searchAction_ = AddAction(u"SearchAction", u"Search", static_cast<TShortCut>(scCtrl | 'F'), [this](TObject*) {
    if (indexer_->Busy()) return;
    TViewerTab& tab = ActiveTab();
    // Leaving module search mode first makes Search take the index path, so this command replaces
    // a one-file result with matches from all indexed files.
    tab.SetModuleSearch(false);
    SearchEdit->SaveComboHistory();
    Search(tab, Trim(SearchEdit->Text()), true);
  });
  AddAction(u"OpenAction", u"Open", 0, [this](TObject*) {
    if (!ActiveTab().Viewer().OpenSelected()) ShowMessage(u"Nothing is selected to open");
  });
  // UpdateState disables the actions in this list while the indexer is busy. An action that starts
  // a scan or depends on the index belongs here.
  busyActions_ = {searchAction_,
                  AddAction(u"RefreshAction", u"Refresh Index", kVkF5, [this](TObject*) { indexer_->RefreshIndex(); }),
                  AddAction(u"OptionsAction", u"Options...", static_cast<TShortCut>(scShift | kVkF5),
                            [this](TObject*) { RunOptions(); }),
                  AddAction(u"RefreshViewsAction", u"Refresh matches", 0, [this](TObject*) { RefreshMatches(); })};
  AddAction(u"CollapseAllAction", u"Collapse All", static_cast<TShortCut>(scCtrl | kVkLeft),
            [this](TObject*) { ActiveTab().Viewer().CollapseAll(); });
  AddAction(u"ExpandAllAction", u"Expand all", static_cast<TShortCut>(scCtrl | kVkRight),
            [this](TObject*) { ActiveTab().Viewer().ExpandAll(); });
  AddAction(u"ClearAction", u"Clear", 0, [this](TObject*) {
    SearchEdit->SetText(u"");
    TViewerTab& tab = ActiveTab();
    tab.Viewer().Clear();
    tab.SetModuleSearch(false);
    // A single space stands for no search: the caption trims it to nothing and Search returns
    // early on it, so RefreshMatches leaves a cleared tab empty.
    tab.SetSearchText(u" ");
  });
  busyActions_.push_back(
      AddAction(u"WordAtCursorAction", u"Search word at cursor", 0, [this](TObject*) { SearchWordAtCursor(); }));
  AddAction(u"ReportAction", u"Report...", static_cast<TShortCut>(scCtrl | 'P'),
            [](TObject*) { ShowMessage(kTextDestinationNotAvailable); });
  AddAction(u"ShowErrorsAction", u"Show Errors", 0, [](TObject*) { ShowMessage(kTextDestinationNotAvailable); });
  AddAction(u"SingleOccurenceAction", u"Single occurence report", 0,
            [](TObject*) { ShowMessage(kTextDestinationNotAvailable); });
  AddAction(u"NewTabAction", u"New Tab", static_cast<TShortCut>(scCtrl | 'T'), [this](TObject*) {
    NewTab();
    if (SearchEdit->CanFocus()) SearchEdit->SetFocus();
  });
  AddAction(u"CloseTabAction", u"Close Tab", static_cast<TShortCut>(scCtrl | kVkF4),
            [this](TObject*) { CloseTab(ActiveTab()); });
  AddAction(u"CloseOtherTabsAction", u"Close other Tabs", 0, [this](TObject*) { CloseOtherTabs(); });
  AddAction(u"FocusEditorAction", u"Focus Editor", 0, [this](TObject*) { services_->FocusEditor(); });
  AddAction(u"FocusSearchEditAction", u"Focus Search Edit", static_cast<TShortCut>(scCtrl | scAlt | 'S'),
            [this](TObject*) {
              if (SearchEdit->CanFocus()) SearchEdit->SetFocus();
            });
  abortAction_ = AddAction(u"AbortAction", u"Cancel", 0, [this](TObject*) { indexer_->AbortScan(); });
}

TIdentifierMatchMode TSourceIndexerForm::MatchMode() const {
  const int mode = MatchModeCombo->ItemIndex();
  // An index outside 0 to 3, such as -1 for no selection, falls back to 0.
  return static_cast<TIdentifierMatchMode>(mode < 0 || mode > 3 ? 0 : mode);
}

TViewerTab& TSourceIndexerForm::NewTab() {
  // The tabs are held by pointer, so their addresses stay the same when the vector grows or
  // shrinks. The key and mouse handlers below capture a reference to the tab and depend on that.
  tabs_.push_back(std::make_unique<TViewerTab>(*PageControl, services_));
  TViewerTab& tab = *tabs_.back();
  TTreeView& tree = tab.Viewer().Tree();
  tree.SetEmptyText(indexer_->EmptyViewerText());
  tree.OnKeyPress = [this](TObject*, char32_t& key) {
    // Keys above 0xFFFF do not fit into the single Char made below, so they are left to the tree.
    if (indexer_->Index().Empty() || key > 0xFFFF || !StartsIdentifier(key)) return;
    // Typing "f" in the tree replaces the search text with "f" and puts the caret behind it, so
    // the next letters continue the word in the edit.
    SearchEdit->SetText(String(1, static_cast<Char>(key)));
    SearchEdit->SetSelStart(1);
    if (SearchEdit->CanFocus()) SearchEdit->SetFocus();
    key = 0;
  };
  tree.OnKeyDown = [&tab](TObject*, TWord& key, TShiftState shift) {
    if (shift != 0) return;
    if (key == VK_RETURN) {
      key = 0;
      tab.Viewer().OpenSelected();
    } else if (key == VK_SPACE) {
      key = 0;
      tab.Viewer().ShowSelectedMatch();
    }
  };
  tree.OnDblClick = [&tab](TObject*) { tab.Viewer().ShowSelectedMatch(); };
  PageControl->SetActivePage(&tab.Sheet());
  ShowTabRow();
  return tab;
}

TViewerTab& TSourceIndexerForm::ActiveTab() {
  // There is always a tab to return: an empty list gets a new one, and an active page that belongs
  // to no tab is replaced by the first tab's page.
  if (tabs_.empty()) return NewTab();
  TTabSheet* active = PageControl->ActivePage();
  for (auto& tab : tabs_) {
    if (&tab->Sheet() == active) return *tab;
  }
  PageControl->SetActivePage(&tabs_.front()->Sheet());
  return *tabs_.front();
}

void TSourceIndexerForm::CloseTab(TViewerTab& tab) {
  // The last tab is emptied instead of removed, so the window keeps a viewer.
  if (tabs_.size() == 1) {
    tab.Viewer().Clear();
    tab.SetModuleSearch(false);
    tab.SetSearchText(u" ");
    SearchEdit->SetText(u"");
    return;
  }
  auto it = std::find_if(tabs_.begin(), tabs_.end(), [&](const auto& t) { return t.get() == &tab; });
  if (it == tabs_.end()) return;
  const auto at = static_cast<std::size_t>(it - tabs_.begin());
  tabs_.erase(it);
  // The tab that moved into the closed one's place becomes active, or the new last one. Of tabs A,
  // B and C, closing A (place 0) activates B, and closing C (place 2) gives min(2, 1) = 1, again
  // B.
  PageControl->SetActivePage(&tabs_[std::min(at, tabs_.size() - 1)]->Sheet());
  ShowTabRow();
}

void TSourceIndexerForm::CloseOtherTabs() {
  TViewerTab& keep = ActiveTab();
  // Going from the back, an erase shifts only tabs that were already visited, so the remaining
  // indexes stay valid.
  for (std::size_t i = tabs_.size(); i-- > 0;) {
    if (tabs_[i].get() != &keep) tabs_.erase(tabs_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  ShowTabRow();
}

void TSourceIndexerForm::ShowTabRow() {
  tabRowVisible_ = tabs_.size() > 1;
  // With a single tab left, the search edit takes over that tab's text, trimmed so that the space
  // of a cleared tab shows as empty.
  if (tabs_.size() == 1) SearchEdit->SetTextSilently(Trim(tabs_.front()->SearchText()));
}

void TSourceIndexerForm::Search(TViewerTab& tab, const String& text, bool focus) {
  if (indexer_->Busy() || Trim(text).empty()) return;
  const auto language = static_cast<std::uint8_t>(indexer_->Options().LanguageMode());
  // Taken from the index and not from the options, which may have changed since the index was
  // built; the file lookup and the matching in the files then follow one rule.
  const bool caseSensitive = indexer_->Index().CaseSensitive();
  TSourceIndexerViewer& viewer = tab.Viewer();
  if (tab.ModuleSearch()) {
    // A module search keeps its entry and searches the same file again, with the current language
    // and match mode.
    viewer.ReSearch(text, language, caseSensitive, MatchMode());
    tab.SetSearchText(text);
  } else {
    tab.SetSearchText(text);
    tab.SetModuleSearch(false);
    viewer.Clear();
    viewer.BeginUpdate();
    // The index only names the files. Each entry gets the text, mode, case rule and language it
    // needs to find its own matches.
    for (const String& file : indexer_->Index().SearchFileNames(text, MatchMode())) {
      auto entry = std::make_unique<TIndexerSearchMatches>(services_, file);
      entry->SetSearchText(text);
      entry->SetMode(MatchMode());
      entry->SetCaseSensitive(caseSensitive);
      entry->SetLanguage(language);
      viewer.Add(std::move(entry));
    }
    viewer.EndUpdate(false);
  }
  if (focus && viewer.Tree().CanFocus()) viewer.Tree().SetFocus();
}

void TSourceIndexerForm::SearchText(const String& text) {
  if (Trim(text).empty()) return;
  SearchEdit->SetText(text);
  // Going through the action gives this search the same busy test, history entry and return from
  // module mode as one typed by the user.
  searchAction_->Execute();
}

bool TSourceIndexerForm::SearchInFile(const String& fileName, const String& text) {
  const String trimmed = Trim(text);
  // False means that nothing was opened: the text is blank or the host does not have the file.
  if (trimmed.empty() || !services_->FileAvailable(fileName)) return false;
  TViewerTab& tab = NewTab();
  tab.SetSearchText(trimmed);
  tab.SetModuleSearch(true);
  auto entry = std::make_unique<TIndexerSearchMatches>(services_, fileName);
  entry->SetSearchText(trimmed);
  entry->SetMode(MatchMode());
  // No index is consulted here, so the case rule comes from the options, and this search works
  // before any scan has run.
  entry->SetCaseSensitive(indexer_->Options().CaseSensitive());
  entry->SetLanguage(static_cast<std::uint8_t>(indexer_->Options().LanguageMode()));
  tab.Viewer().Add(std::move(entry));
  return true;
}

void TSourceIndexerForm::SearchWordAtCursor() {
  String word;
  services_->GetIdentifierAtCursor(word);
  if (word.empty()) {
    ShowMessage(kNoIdentifierAtCursor);
    return;
  }
  SearchText(word);
}

void TSourceIndexerForm::RefreshMatches() {
  // Without focus, so that refreshing several tabs does not move the user's cursor. Tabs with
  // blank text are skipped inside Search.
  for (auto& tab : tabs_) Search(*tab, tab->SearchText(), false);
}

void TSourceIndexerForm::FocusResults() {
  TTreeView& tree = ActiveTab().Viewer().Tree();
  // An empty tree has nothing to select, so the focus goes to the search edit instead.
  TWinControl* target = tree.Items().Count() > 0 ? static_cast<TWinControl*>(&tree) : SearchEdit;
  if (target->CanFocus()) target->SetFocus();
}

void TSourceIndexerForm::GotoMatch(bool forward) { ActiveTab().Viewer().GotoMatch(forward); }

void TSourceIndexerForm::RunOptions() {
  if (indexer_->Busy() || indexer_->Scanning()) return;
  // After the test above only a countdown can be left to cancel. It must not fire while the dialog
  // is changing the options, and it is not resumed when the dialog is cancelled.
  indexer_->AbortScan();
  if (!ExecuteIndexerOptions(indexer_->Options(), services_->GetHostKind() == kIndexerHostIDE)) return;
  indexer_->RefreshIndex();
}

void TSourceIndexerForm::UpdateState() {
  StatusBar->Panels()[0].Text = indexer_->StateText();
  const auto& errors = indexer_->Index().Errors();
  // The count stays blank while busy, when the errors belong to an index that is being replaced.
  StatusBar->Panels()[1].Text = errors.empty() || indexer_->Busy() ? String() : IntToStr(errors.size());
  for (auto& tab : tabs_) tab->Viewer().Tree().SetEmptyText(indexer_->EmptyViewerText());
  if (abortAction_) abortAction_->SetEnabled(indexer_->State() == isCountdown || indexer_->State() == isScanning);
  for (TAction* action : busyActions_) action->SetEnabled(!indexer_->Busy());
  // Completion offers no words of the old index during a scan; UpdateWordList fills the list again
  // when the scan is done.
  if (indexer_->State() == isScanning) words_->Clear();
}

void TSourceIndexerForm::UpdateWordList() {
  words_->Clear();
  const TSourceIndex& index = indexer_->Index();
  // Set before the words are added and sorted, so that the list orders and compares them by the
  // same case rule as the index.
  words_->SetCaseSensitive(index.CaseSensitive());
  for (int w = 0; w < index.WordCount(); ++w) words_->Add(index.WordText(w));
  words_->SetSorted(true);
}

String TSourceIndexerForm::ErrorsHint() const {
  const auto& errors = indexer_->Index().Errors();
  if (errors.empty()) return String();
  String text;
  const std::size_t shown = std::min<std::size_t>(errors.size(), kMaxHintErrors);
  for (std::size_t i = 0; i < shown; ++i) text += errors[i] + u"\n";
  // The number is the total, not the remainder: 12 errors give the first 10 lines and then "More
  // errors... total 12."
  if (errors.size() > shown) text += Format(u"More errors... total %d.", {static_cast<int>(errors.size())});
  // TrimRight drops the line break that the loop leaves after the last error when no total line
  // follows.
  return u"@Scan errors|" + EscapeLineBreaks(TrimRight(text));
}

std::vector<String> TSourceIndexerForm::SingleOccurrences(const String& currentFile) const {
  std::vector<String> lines;
  const TSourceIndex& index = indexer_->Index();
  // The words are listed from the highest number down to 0.
  for (int w = index.WordCount() - 1; w >= 0; --w) {
    const auto& files = index.WordFiles(w);
    // A word qualifies when its file list has one entry and that entry is the given file. The
    // names are compared with ==, so currentFile must be spelled exactly as in the index.
    if (files.size() == 1 && index.FileName(files[0]) == currentFile) {
      lines.push_back(Format(u"%s  in  %s", {index.WordText(w), currentFile}));
    }
  }
  return lines;
}

}  // namespace qor
