#include "explorerform/ExplorerForm.h"

#include <algorithm>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/MemberSorting.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorIntf.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/views/EditorInterfaces.h"
#include "explorer/filters/SearchBar.h"
#include "explorer/filters/VisibilityFilter.h"
#include "explorer/navigation/Favorites.h"
#include "explorer/views/MembersViewBuilder.h"
#include "explorerform/ExplorerState.h"
#include "foundation/core/Timers.h"
#include "ide/commands/EditorToolsDataModule.h"
#include "ide/trackers/CurrentEntityTracker.h"
#include "ide/trackers/ModuleLink.h"
#include "ide/trackers/TopModuleTracker.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

TQoExplorerForm* gExplorerForm = nullptr;

// The Pascal-only commands (shown for Pascal only) and those that are also
// enabled or disabled with the language.
constexpr const Char* kPascalOnlyActions[] = {u"PastePrototypeAction",    u"LocalProcFilterAction",
                                              u"AddLocalProcAction",      u"LocateImplAction",
                                              u"GotoReadMemberAction",    u"GotoWriteMemberAction",
                                              u"UnitDependenciesAction",  u"ModuleAnalyzerAction",
                                              u"RearrangeImplModeAction", u"ImplementationLikeInterfaceAction",
                                              u"NormalizeLocalsAction",   u"NormalizeUsesClauseAction"};
constexpr const Char* kPascalOnlyEnabledActions[] = {u"GotoReadMemberAction", u"GotoWriteMemberAction",
                                                     u"RearrangeImplModeAction"};

bool IsVisibleChain(const TControl* control) {
  for (; control != nullptr; control = control->Parent()) {
    if (!control->Visible()) return false;
  }
  return true;
}

}  // namespace

TQoExplorerForm* QoExplorerForm() { return gExplorerForm; }

int ClampSplitExtent(int client, int current, int minSize, int splitter) {
  if (client <= minSize) return current;
  if (2 * minSize + splitter <= client) return std::min(std::max(current, minSize), client - minSize - splitter);
  return std::max(1, (client - splitter) / 2);
}

// ---- TExplorerDocPane ------------------------------------------------------------

TExplorerDocPane::TExplorerDocPane(TComponent* owner) : TPanel(owner) {
  SetName(u"DocPane");
  SetBevelOuter(TBevelCut::bvNone);
  toolbar_ = new TToolbar(this);
  toolbar_->SetName(u"DocToolbar");
  toolbar_->SetParent(this);
  actions_ = new TActionList(this);
  actions_->SetName(u"DocActions");
}

// ---- creation and destruction -------------------------------------------------------

TQoExplorerForm::TQoExplorerForm(TComponent* owner) : TFormEx(owner) {
  SetName(u"QoExplorerForm");
  CreateParts();
  FormCreate();
}

TQoExplorerForm::~TQoExplorerForm() { FormDestroy(); }

TAction* TQoExplorerForm::AddAction(TActionList* list, const Char* name, const String& caption) {
  auto* action = new TAction(list);
  action->SetName(name);
  action->SetCaption(caption);
  action->SetHint(caption);
  action->SetActionList(list);
  return action;
}

void TQoExplorerForm::CreateParts() {
  SetBounds(0, 0, 281, 600);
  mainPopup_ = new TPopupMenu(this);
  mainPopup_->SetName(u"MainPopup");
  const auto popup = [this](const Char* name) {
    auto* menu = new TPopupMenu(this);
    menu->SetName(name);
    return menu;
  };
  contentsPopup_ = popup(u"ContentsPopup");
  detailsPopup_ = popup(u"DetailsPopup");
  sortPopup_ = popup(u"SortPopup");
  sortByPopupMenu_ = popup(u"SortByPopupMenu");
  historyPopup_ = popup(u"HistoryPopup");
  classHistoryPopup_ = popup(u"ClassHistoryPopup");
  customizePopup_ = popup(u"CustomizePopup");
  detailsListPopup_ = detailsPopup_;

  const auto panel = [this](TWinControl* parent, const Char* name, TAlign align) {
    auto* p = new TPanel(this);
    p->SetName(name);
    p->SetBevelOuter(TBevelCut::bvNone);
    p->SetParent(parent);
    p->SetAlign(align);
    return p;
  };
  const auto toolbar = [this](TToolbarDock* dock, const Char* name) {
    auto* t = new TToolbar(this);
    t->SetName(name);
    t->SetCurrentDock(dock);
    return t;
  };
  const auto dock = [this](TWinControl* parent, const Char* name, TDockPosition position) {
    auto* d = new TToolbarDock(this);
    d->SetName(name);
    d->SetParent(parent);
    d->SetPosition(position);
    d->SetAlign(position == TDockPosition::dpBottom ? TAlign::alBottom : TAlign::alTop);
    d->OnAcceptToolbar = [this](TToolbarDock*, TToolbar* t) { return AcceptToolbar(t); };
    return d;
  };

  locationPnl_ = panel(this, u"LocationPnl", TAlign::alTop);
  locationPnl_->SetHeight(34);
  moduleLbl_ = PlaceControl<TLabel>(locationPnl_, u"ModuleLbl", 2, 2, 250, 14);
  locationLbl_ = PlaceControl<TLabel>(locationPnl_, u"LocationLbl", 2, 18, 250, 14);
  locationLbl_->SetFontStyle(fsUnderline);
  locationLbl_->SetCursor(crHandPoint);
  locationLbl_->SetHint(u"Go to the entity at the editor cursor");

  docPanel_ = panel(this, u"DocPanel", TAlign::alTop);
  docPanel_->SetBounds(0, 40, 281, 100);
  docShutter_ = new TQoShutter(this);
  docShutter_->SetName(u"DocShutter");
  docShutter_->SetParent(this);
  docShutter_->SetBounds(0, 141, 281, 5);
  docShutter_->SetAlign(TAlign::alTop);
  docShutter_->SetMinSize(32);
  docShutter_->SetControl(docPanel_);
  docShutter_->OnClosedChanged = [this](TObject*) { UpdateDocTracking(); };

  explorerPnl_ = panel(this, u"ExplorerPnl", TAlign::alClient);
  contentsPnl_ = panel(explorerPnl_, u"ContentsPnl", TAlign::alTop);
  contentsPnl_->SetHeight(150);
  contentsDock_ = dock(contentsPnl_, u"TBDock1", TDockPosition::dpTop);
  contentsToolbar_ = toolbar(contentsDock_, u"ContentsToolbar");
  refreshBtn_ = new TMenuItem(this);
  refreshBtn_->SetName(u"RefreshBtn");
  contentsToolbar_->Items().Add(refreshBtn_);
  contentsTree_ = new TTreeView(this);
  contentsTree_->SetName(u"ContentsTree");
  contentsTree_->SetParent(contentsPnl_);
  contentsTree_->SetAlign(TAlign::alClient);

  vSplitter_ = new TQoShutter(this);
  vSplitter_->SetName(u"VSplitter");
  vSplitter_->SetParent(explorerPnl_);
  vSplitter_->SetBounds(0, 154, 281, 5);
  vSplitter_->SetAlign(TAlign::alTop);
  vSplitter_->SetControl(contentsPnl_);
  hSplitter_ = new TQoShutter(this);
  hSplitter_->SetName(u"HSplitter");
  hSplitter_->SetVisible(false);
  hSplitter_->SetParent(explorerPnl_);
  hSplitter_->SetBounds(0, 0, 5, 100);
  hSplitter_->SetAlign(TAlign::alLeft);
  hSplitter_->SetControl(contentsPnl_);

  detailsPnl_ = panel(explorerPnl_, u"DetailsPnl", TAlign::alClient);
  memberTopDock_ = dock(detailsPnl_, u"MemberTopDock", TDockPosition::dpTop);
  membersToolbar_ = toolbar(memberTopDock_, u"MembersToolbar");
  membersFilterbar_ = toolbar(memberTopDock_, u"MembersFilterbar");
  membersFilterbar_->SetDockRow(1);
  entityInsightToolbar_ = toolbar(memberTopDock_, u"EntityInsightToolbar");
  entityInsightToolbar_->SetDockRow(2);
  detailsList_ = new TListView(this);
  detailsList_->SetName(u"DetailsList");
  detailsList_->SetParent(detailsPnl_);
  detailsList_->SetAlign(TAlign::alClient);
  detailsList_->SetReadOnly(true);
  detailsList_->SetRowSelect(true);
  tipsDock_ = dock(detailsPnl_, u"TipsDock", TDockPosition::dpBottom);
  tipsWindow_ = panel(tipsDock_, u"TipsWindow", TAlign::alClient);
  tipsWindow_->SetCaption(u"Tip of the day");
  tipsWindow_->SetHeight(108);

  modelImages_ = new TImageList(this);
  modelImages_->SetName(u"ModelImages");

  changeVisibilityItem_ = new TMenuItem(this);
  changeVisibilityItem_->SetName(u"ChangeVisibilityItem");
  changeVisibilityItem_->SetCaption(u"Change visibility");
  changeVisibilityItem_->SetSubmenu(true);
  detailsPopup_->Items().Add(changeVisibilityItem_);

  popupTimer_ = new TIntervalTimer(this);
  popupTimer_->SetName(u"PopupTimer");
  navigateTimer_ = new TOneShotTimer(this);
  navigateTimer_->SetName(u"NavigateTimer");
  entityInsightTimer_ = new TOneShotTimer(this);
  entityInsightTimer_->SetName(u"EntityInsightTimer");
  clearMemberSearchTimer_ = new TIntervalTimer(this);
  clearMemberSearchTimer_->SetName(u"ClearMemberSearchTimer");
  CreateActions();
}

void TQoExplorerForm::CreateActions() {
  // The lists are the form's parts; creation step 2 takes them out of its
  // ownership.
  mainActions_.reset(new TActionList(this));
  mainActions_->SetName(u"MainActions");
  contentsActions_.reset(new TActionList(this));
  contentsActions_->SetName(u"ContentsActions");
  detailsActions_.reset(new TActionList(this));
  detailsActions_->SetName(u"DetailsActions");
  memberFilterActions_.reset(new TActionList(this));
  memberFilterActions_->SetName(u"MemberFilterActions");

  TActionList* main = mainActions_.get();
  AddAction(main, u"RefreshAction", u"Refresh");
  AddAction(main, u"LayoutAction", u"Layout");
  AddAction(main, u"UnitDependenciesAction", u"Unit Dependencies");
  AddAction(main, u"ModuleAnalyzerAction", u"Module Analyzer");
  AddAction(main, u"NormalizeUsesClauseAction", u"Normalize Uses Clause");
  // The module editor's last transaction taken back, then the refresh.
  TAction* undo = AddAction(main, u"UndoLastAction", u"Undo Last");
  undo->OnUpdate = [this, undo](TObject*) {
    TEditSynchronizer* synchronizer = EditSynchronizer();
    undo->SetEnabled(synchronizer != nullptr && synchronizer->CanUndoLastEdit());
  };
  undo->OnExecute = [this](TObject*) {
    if (TModuleEditor* editor = ModuleEditor()) editor->UndoLastEdit();
    if (TCustomAction* refresh = FindAction(u"RefreshAction")) refresh->Execute();
  };

  TActionList* contents = contentsActions_.get();
  AddAction(contents, u"LocateClassAction", u"Locate");
  AddAction(contents, u"AddRecordAction", kAddRecordCaption);
  AddAction(contents, u"ImplementationLikeInterfaceAction", u"Implementation like Interface");

  TActionList* details = detailsActions_.get();
  AddAction(details, u"PastePrototypeAction", u"Paste Prototype");
  AddAction(details, u"AddLocalProcAction", u"Add Local Procedure");
  AddAction(details, u"LocateImplAction", u"Locate Implementation");
  AddAction(details, u"GotoReadMemberAction", u"Go to Read Member");
  AddAction(details, u"GotoWriteMemberAction", u"Go to Write Member");
  AddAction(details, u"ExtractRecordAction", kExtractRecordCaption);
  AddAction(details, u"NormalizeLocalsAction", u"Normalize Locals");
  AddAction(details, u"ChangeModifiersAction", u"Change Modifiers");
  AddAction(details, u"ChangeVisibilityAction", u"Change visibility");

  CreateMemberActions();
  CreateFilterActions();
  CreateFilterItems();
  CreateSortMenus();
  refreshBtn_->SetAction(nullptr);
}

TCustomAction* TQoExplorerForm::FindAction(StringView name) const {
  for (TActionList* list :
       {mainActions_.get(), contentsActions_.get(), detailsActions_.get(), memberFilterActions_.get()}) {
    if (list == nullptr) continue;
    for (int i = 0; i < list->ActionCount(); ++i) {
      if (SameText(list->Actions(i)->Name(), name)) return list->Actions(i);
    }
  }
  return nullptr;
}

void TQoExplorerForm::FormCreate() {
  // 1
  gExplorerForm = this;
  // 2
  for (TActionList* list :
       {mainActions_.get(), contentsActions_.get(), detailsActions_.get(), memberFilterActions_.get()}) {
    RemoveComponent(list);
    actionListStates_.push_back(std::make_unique<TActionListState>(list));
  }
  // 3
  contentsTree_->SetEmptyText(kNoSourceFileText);
  detailsList_->SetEmptyText(kNoMembersText);
  // 4
  contents_ = std::make_unique<TTreeViewContents>(*contentsTree_);
  treeState_ = std::make_unique<TExplorerTreeState>();
  treeState_->SetTree(contents_.get());
  resizeSuspended_ = true;
  referenceItems_ = std::make_unique<TExplorerReferenceItems>(static_cast<TReferenceNavigator*>(this));
  SetAcceptFiles(true);
  warnExcludeModule_ = true;
  // 5 (the module editors' favorites events belong to the navigation)
  if (TTopModuleTracker* tracker = TopModuleTracker()) link_ = &tracker->GetModuleLink();
  // 6
  language_ = PascalLanguage();
  displayErrors_ = std::make_unique<TMessagesItem>();
  displayErrors_->SetCategory(kDisplayErrorsCategory);
  liveMetrics_ = std::make_unique<TMessagesItem>();
  liveMetrics_->SetCategory(kLiveMetricsCategory);
  // 7
  docPane_ = new TExplorerDocPane(this);
  docPane_->SetParent(docPanel_);
  docPane_->SetAlign(TAlign::alClient);
  docPane_->Show();
  docPane_->Toolbar()->SetPopupMenu(customizePopup_);
  // 8
  locationHint_ = locationLbl_->Hint();
  moduleLbl_->SetCaption(String());
  locationLbl_->SetCaption(String());
  locationLbl_->SetParentFont(true);
  // 9, 10: the entity bar and the class templates come with their own parts.
  // 11
  WireContentsTree();
  WireDetailsList();
  // 12
  for (TToolbar* t : {contentsToolbar_, membersToolbar_, membersFilterbar_, entityInsightToolbar_}) {
    t->SetImages(modelImages_);
  }
  // 13
  pascalObserver_ = std::make_unique<TLanguageObserver>(PascalLanguage());
  pascalObserver_->OnLanguageChanged = [this](TObject*) { LanguageChanged(); };
  csharpObserver_ = std::make_unique<TLanguageObserver>(CSharpLanguage());
  csharpObserver_->OnLanguageChanged = [this](TObject*) { LanguageChanged(); };
  // 14: the search commands belong to the navigation.
  // 15
  BeginFilterUpdate();
  CreateVisibilityFilter();
  if (TCustomAction* locate = FindAction(u"LocateClassAction")) locate->SetShortCut(VK_RETURN);
  // 16
  SetClassMemFilter(TCodeItems{ckField, ckMethod, ckProperty, ckEvent, ckResClause});
  SetShowContainers(true);
  SetShowTypes(true);
  SetShowUnhandledTypes(true);
  SetShowLocalProcs(true);
  SetHideAccessors(false);
  SetHideComponents(false);
  SetHideControls(false);
  SetHideEventHandlers(false);
  SetHideRegions(false);
  SetShowAncestors(true);
  SetShowInterfaceSupport(true);
  // 17
  toolbars_ = {contentsToolbar_, membersToolbar_, membersFilterbar_, entityInsightToolbar_, docPane_->Toolbar()};
  for (size_t i = 0; i < toolbars_.size(); ++i) toolbars_[i]->SetTag(static_cast<std::intptr_t>(i));
  // 18: the toolbar configuration store belongs to the persistence.
  // 19
  EndFilterUpdate();
  language_ = nullptr;
  SetLanguage(link_ != nullptr ? link_->GetLanguage() : PascalLanguage());
  // 20: the member search edit comes with the search bar.
  // 21
  optionsObserver_ = std::make_unique<TRavonOptionsObserver>();
  optionsObserver_->OnChange = [this](TRavonOptionsObserver*, TRavonChanges changes) { OptionsChanged(changes); };
  OptionsChanged(kAllTrackerChanges);
  // 22
  SetDesignerClassKind(1);
  SetDesignerClassKind(0);
  viewKind_ = ckModule;
  SetViewKind(ckNone, 0);
  // 23
  LoadState();
  // 24
  sortingObserver_ = std::make_unique<TSortingOptionsObserver>(nullptr);
  sortingObserver_->OnChange = [this](TSourceLanguageKind kind) {
    if (language_ != nullptr && language_->LanguageKind() == kind) RebuildContents();
  };
  entityObserver_ = std::make_unique<TCurrentEntityObserver>();
  entityObserver_->Enabled = false;
  searchBarObserver_ = std::make_unique<TSearchBarOptionsObserver>(nullptr);
  searchBarObserver_->OnChange = [this](TObject*) { FilterChange(); };
  // 25: the tips come with the persistence.
  popupTimer_->SetInterval(10000);
  popupTimer_->OnTimer = [this](TObject*) { RestoreDetailsPopup(); };
  popupTimer_->SetEnabled(true);
  navigateTimer_->SetInterval(50);
  navigateTimer_->OnTimer = [this](TObject*) { navigateName_.clear(); };
  entityInsightTimer_->SetInterval(50);
  entityInsightTimer_->OnTimer = [](TObject*) {};
  clearMemberSearchTimer_->SetInterval(100);
  clearMemberSearchTimer_->OnTimer = [](TObject*) {};
  window_ = AllocateHWnd([this](TMessage& message) { FormWndProc(message); });
  OnActivate = [this](TObject*) { FormActivate(); };
}

void TQoExplorerForm::FormDestroy() {
  ++contentsUpdateCount_;
  ++detailsUpdateCount_;
  if (docPane_ != nullptr) docPane_->SetTracking(false);
  for (TTimerPoolComponent* timer : std::initializer_list<TTimerPoolComponent*>{
           popupTimer_, navigateTimer_, entityInsightTimer_, clearMemberSearchTimer_}) {
    timer->OnTimer = nullptr;
    timer->SetEnabled(false);
  }
  if (window_ != 0) {
    DeallocateHWnd(window_);
    window_ = 0;
  }
  posted_.clear();
  searchBarObserver_.reset();
  if (gExplorerForm == this) gExplorerForm = nullptr;
  link_ = nullptr;
  entityObserver_.reset();
  SaveState();
  if (optionsObserver_) optionsObserver_->Enabled = false;
  sortingObserver_.reset();
  pascalObserver_.reset();
  csharpObserver_.reset();
  // The tree's nodes point into the reference items: the nodes go first.
  contentsTree_->Items().Clear();
  detailsList_->Clear();
  displayCache_.Clear();
  displayErrors_.reset();
  liveMetrics_.reset();
  referenceItems_.reset();
  actionListStates_.clear();
  memberFilterActions_.reset();
  detailsActions_.reset();
  contentsActions_.reset();
  mainActions_.reset();
  optionsObserver_.reset();
  visibilityFilter_.reset();
  treeState_.reset();
  contents_.reset();
}

// ---- the host's operations --------------------------------------------------------------

void TQoExplorerForm::ModuleChanged() {
  ++generation_;
  if (link_ == nullptr) return;
  TModuleItem* module = link_->GetModuleItem();
  if (link_->BoundModule() != nullptr) FavoritesStore().ApplyToModule(link_->GetFileName(), module);
  TSourceLanguage* language = module->GetLanguage();
  if (language == language_) {
    RebuildContents();
  } else {
    SetLanguage(language);
  }
  if (!pendingLocate_.empty()) {
    const bool here = AnsiSameText(pendingLocate_, link_->GetFileName());
    pendingLocate_.clear();
    if (here && SelectDefaultClassNode()) LocateSelectedClass(false);
  }
}

void TQoExplorerForm::SetModuleSettled(bool settled) {
  if (settled == settled_) return;
  settled_ = settled;
  refreshBtn_->SetEnabled(!settled);
}

void TQoExplorerForm::ApplyEditResult() {
  // The outcome of an edit is shown by the navigation (the edited entity
  // selected); until then the views follow the re-parse.
}

void TQoExplorerForm::StoreModuleState(TExplorerModuleState& state) {
  treeState_->Save();
  state.StoreFrom(*treeState_);
}

void TQoExplorerForm::RestoreModuleState(TExplorerModuleState* state, const String& /*fileName*/) {
  if (state == nullptr) {
    treeState_->Clear();
    return;
  }
  state->ApplyTo(*treeState_);
  if (contents_->FirstNode() != nullptr) {
    BeginContentsUpdate();
    treeState_->Restore();
    EndContentsUpdate();
  }
  if (state->FirstVisit()) {
    state->SetFirstVisit(false);
    // The module's default class, not a selection the tree kept (the
    // default class keeps a class that is selected).
    BeginContentsUpdate();
    contentsTree_->SetSelected(nullptr);
    EndContentsUpdate();
    if (SelectDefaultClassNode()) return;
  }
  ShowMembers();
}

void TQoExplorerForm::SetResizeSuspended(bool value) {
  if (value == resizeSuspended_) return;
  resizeSuspended_ = value;
  if (!value) FormResize();
}

void TQoExplorerForm::ApplyPendingSplit() {
  const int split = pendingSplit_;
  pendingSplit_ = 0;
  SetSplit(split);
}

void TQoExplorerForm::EnsureContentsVisible() {
  if (ContentsClosed() || contentsPnl_->Showing()) return;
  if (!contentsPnl_->Visible()) {
    contentsPnl_->Show();
    return;
  }
  contentsPnl_->Hide();
  contentsPnl_->Show();
  explorerPnl_->Realign();
}

void TQoExplorerForm::RestoreDetailsPopup() {
  if (detailsListPopup_ != detailsPopup_) detailsListPopup_ = detailsPopup_;
}

void TQoExplorerForm::FormShow() {
  BeginFilterUpdate();
  UpdateDesignerFilterActions();
  EndFilterUpdate(false);
  if (entityObserver_) entityObserver_->Enabled = true;
  if (TCurrentEntityTracker* tracker = CurrentEntityTracker()) tracker->ForceUpdate();
  UpdateDocTracking();
}

void TQoExplorerForm::FormHide() {
  if (entityObserver_) entityObserver_->Enabled = false;
  UpdateDocTracking();
}

void TQoExplorerForm::LoadDesktopState(const TExplorerDesktopValues& values) {
  ApplyLayout(values.Layout == 1 ? 1 : 0);
  pendingSplit_ = values.Split > 0 ? values.Split : 0;
  SetContentsClosed(values.ContentsClosed);
}

TExplorerDesktopValues TQoExplorerForm::SaveDesktopState() const {
  TExplorerDesktopValues values;
  values.Layout = layout_;
  values.Split = Split();
  values.ContentsClosed = ContentsClosed();
  return values;
}

void TQoExplorerForm::LoadState() {
  // One rebuild of the list for all the filters; the tree again when one of
  // its options changed.
  const bool ancestors = ShowAncestors();
  const bool interfaces = ShowInterfaceSupport();
  const bool regions = ShowContainedRegions();
  BeginFilterUpdate();
  LoadExplorerState(*this);
  EndFilterUpdate();
  if (ancestors != ShowAncestors() || interfaces != ShowInterfaceSupport() || regions != ShowContainedRegions()) {
    RebuildContents();
  }
}

void TQoExplorerForm::SaveState() { SaveExplorerState(*this); }

// ---- published values ---------------------------------------------------------------------

bool TQoExplorerForm::DocPaneClosed() const { return docShutter_->Visible() && docShutter_->GetClosed(); }

void TQoExplorerForm::SetDocPaneClosed(bool value) {
  if (docShutter_->Visible()) docShutter_->SetClosed(value);
}

int TQoExplorerForm::DocSplit() const { return docPanel_->Height(); }

void TQoExplorerForm::SetDocSplit(int value) {
  if (value > 0) docPanel_->SetHeight(value);
}

TQoShutter* TQoExplorerForm::ActiveSplitter() const { return layout_ == 0 ? vSplitter_ : hSplitter_; }

int TQoExplorerForm::Split() const { return layout_ == 0 ? contentsPnl_->Height() : contentsPnl_->Width(); }

void TQoExplorerForm::SetSplit(int value) {
  if (value == 0) return;
  if (layout_ == 0) {
    contentsPnl_->SetHeight(value);
  } else {
    contentsPnl_->SetWidth(value);
  }
}

bool TQoExplorerForm::ContentsClosed() const { return ActiveSplitter()->GetClosed(); }

void TQoExplorerForm::SetContentsClosed(bool value) { ActiveSplitter()->SetClosed(value); }

TActionList* TQoExplorerForm::GetDocActionList() const { return docPane_ != nullptr ? docPane_->Actions() : nullptr; }

// ---- language ---------------------------------------------------------------------------------

void TQoExplorerForm::SetLanguage(TSourceLanguage* language) {
  if (language == language_) return;
  language_ = language;
  LanguageChanged();
}

void TQoExplorerForm::SyncLanguage() {
  if (link_ == nullptr) return;
  TSourceLanguage* language = link_->GetModuleItem()->GetLanguage();
  if (language != language_) SetLanguage(language);
}

void TQoExplorerForm::LanguageChanged() {
  if (language_ == nullptr) return;
  const bool csharp = language_->IsCSharp();
  viewKind_ = ckNone;
  viewSubKind_ = 0;
  BeginFilterUpdate();
  {
    if (csharp && rearrangeMode_ == 2) SetRearrangeMode(0);
    if (visibilityFilter_) {
      // The filter offers the language's visibilities until a listed class
      // narrows them: a visibility the language lacks (Pascal's published in
      // C#) is then never filtered out, and comes back as it was.
      visibilityFilter_->SetLanguage(language_->LanguageKind());
      visibilityFilter_->SetAllowed(language_->GetVisibilities());
    }
    displayCache_.LanguageKind = language_->LanguageKind();
    RebuildContents();
    // The "Change visibility" submenu is rebuilt for the language by the
    // commands.
    if (viewKind_ == ckNone) SelectDefaultClassNode();

    const String record = csharp ? kAddStructCaption : kAddRecordCaption;
    const String extract = csharp ? kExtractStructCaption : kExtractRecordCaption;
    for (const auto& [name, caption] :
         {std::pair{u"AddRecordAction", record}, std::pair{u"ExtractRecordAction", extract}}) {
      if (TCustomAction* action = FindAction(name)) {
        action->SetCaption(caption);
        action->SetHint(caption);
      }
    }
    for (const Char* name : kPascalOnlyActions) {
      if (TCustomAction* action = FindAction(name)) action->SetVisible(!csharp);
    }
    for (const Char* name : kPascalOnlyEnabledActions) {
      if (TCustomAction* action = FindAction(name)) action->SetEnabled(!csharp);
    }
    if (TCustomAction* action = FindAction(u"ChangeModifiersAction")) action->SetVisible(csharp);
    changeVisibilityItem_->SetHint(csharp ? String()
                                          : String(kChangeVisibilityHint) + u"\r" + kPascalTypeVisibilityNote);
  }
  EndFilterUpdate();
}

// ---- options ------------------------------------------------------------------------------

void TQoExplorerForm::OptionsChanged(TRavonChanges groups) {
  const TRavonOptions& options = RavonOptions();
  const auto has = [&groups](TRavonChangeGroup group) { return (groups & ChangeBit(group)) != 0; };
  if (has(mcClassesDisplay)) {
    const bool images = (options.ClassesDisplayOptions() >> cdShowType) & 1;
    contentsTree_->SetImages(images ? modelImages_ : nullptr);
    groups |= ChangeBit(mcReserved2);
  }
  if (has(mcContentsDisplay)) {
    const bool hierarchy = options.ContentsDisplayMode() == dmHierarchy;
    showRootLines_ = hierarchy;
    if (TCustomAction* action = FindAction(u"ShowAncestorRefsAction")) action->SetVisible(hierarchy);
    const std::uint8_t flags = treeState_->Flags();
    treeState_->SetFlags(hierarchy ? (flags | kRestoreExpansion) : (flags & ~kRestoreExpansion));
    groups |= ChangeBit(mcReserved2);
  }
  if (has(mcReserved2)) RebuildContents();
  if (has(mcMemberList)) {
    UpdateAccessorFilterGroup();
    FilterChange();
  }
  if (has(mcColors)) UpdateIconColumns();
  if (has(mcClassesDisplay)) UpdateLocationPanel();
  if (has(mcDesignerRestrictions)) FilterChange();
  if (has(mcToolbars)) UpdateToolbars();
  if (has(mcSplitSettings)) DesignerFiltersChanged();
  if (groups != 0) {
    if (TCustomAction* action = FindAction(u"RefreshAction")) action->SetEnabled(true);
  }
  if (has(mcLayout)) ApplyLayout(options.Layout());
  if (has(mcDocumentation)) UpdateDocPane();
  if (has(mcFonts)) {
    ApplyFonts();
    UpdateLocationPanel();
  }
}

void TQoExplorerForm::ApplyFonts() {
  const TRavonOptions& options = RavonOptions();
  if (options.DefaultFont()) {
    SetParentFont(true);
    return;
  }
  SetParentFont(false);
  if (!options.FontName().empty()) SetFontName(options.FontName());
  if (options.FontSize() > 0) SetFontSize(options.FontSize());
}

void TQoExplorerForm::UpdateToolbars() {
  const TOptionSet visible = RavonOptions().GetVisibleToolbars();
  for (size_t i = 0; i < toolbars_.size(); ++i) {
    if (toolbars_[i] != nullptr) toolbars_[i]->SetVisible(((visible >> i) & 1) != 0);
  }
}

// ---- layout ------------------------------------------------------------------------------------

void TQoExplorerForm::ApplyLayout(int layout) {
  if (layout == layout_) return;
  layout_ = layout;
  detailsPnl_->SetAlign(TAlign::alNone);
  if (layout == 0) {
    contentsPnl_->SetAlign(TAlign::alTop);
    contentsPnl_->SetHeight(ClientHeight() / 3);
    hSplitter_->Hide();
    vSplitter_->SetTop(contentsPnl_->Top() + contentsPnl_->Height() + 4);
    vSplitter_->Show();
  } else {
    contentsPnl_->SetAlign(TAlign::alLeft);
    contentsPnl_->SetWidth(ClientWidth() / 3);
    vSplitter_->Hide();
    hSplitter_->SetLeft(contentsPnl_->Left() + contentsPnl_->Width() + 4);
    hSplitter_->Show();
  }
  detailsPnl_->SetAlign(TAlign::alClient);
  explorerPnl_->Realign();
  if (TCustomAction* action = FindAction(u"LayoutAction")) action->SetImageIndex(layout);
  UpdateToolbars();
  ClampSplit();
  RavonOptions().SetLayout(layout);
}

void TQoExplorerForm::ClampSplit() {
  const TQoShutter* splitter = ActiveSplitter();
  const int client = layout_ == 0 ? ClientHeight() : ClientWidth();
  const int current = Split();
  const int extent = ClampSplitExtent(client, current, splitter->MinSize(), splitter->Extent());
  if (extent != current) SetSplit(extent);
}

void TQoExplorerForm::FormResize() {
  // Also while the parts are made (no splitter yet).
  if (resizeSuspended_ || vSplitter_ == nullptr || !IsVisibleChain(this) || Width() == 0) return;
  ClampSplit();
}

void TQoExplorerForm::Resize() {
  TFormEx::Resize();
  FormResize();
}

void TQoExplorerForm::UpdateLocationPanel() {
  const TOptionSet display = RavonOptions().ClassesDisplayOptions();
  locationPnl_->SetParentFont(true);
  locationPnl_->SetFontStyle(((display >> cdDefaultFont) & 1) != 0 ? 0 : fsBold);
  const bool showModule = ((display >> cdShowModuleName) & 1) != 0;
  const bool showLocation = ((display >> cdShowLocation) & 1) != 0;
  moduleLbl_->SetVisible(showModule);
  moduleLbl_->SetBounds(2, 2, moduleLbl_->Width(), moduleLbl_->Height());
  locationLbl_->SetVisible(showLocation);
  const int top = showModule ? moduleLbl_->Top() + moduleLbl_->Height() : 2;
  locationLbl_->SetBounds(2, top, locationLbl_->Width(), locationLbl_->Height());
  const bool visible = showModule || showLocation;
  if (visible && !locationPnl_->Visible()) locationPnl_->SetTop(0);
  locationPnl_->SetVisible(visible);
  if (visible) locationPnl_->SetHeight(top + locationLbl_->Height() + 2);
}

void TQoExplorerForm::UpdateDocPane() {
  const bool show = DocumentationOptions().ShowDocPane();
  if (docShutter_->Visible() != show) {
    docShutter_->SetVisible(show);
    docShutter_->SetClosed(!show);
  }
  UpdateDocTracking();
}

void TQoExplorerForm::UpdateDocTracking() {
  if (docPane_ == nullptr) return;
  docPane_->SetTracking(Visible() && DocumentationOptions().ShowDocPane() && !docShutter_->GetClosed());
}

// ---- the views -------------------------------------------------------------------------------

void TQoExplorerForm::QueueTypeNavigation(const String& name, TClassKind /*kind*/) {
  navigateName_ = name;
  navigateTimer_->SetEnabled(true);
}

void TQoExplorerForm::LocateSelectedClass(bool focus) {
  TCodeItem* item = TContentsTree::NodeItem(contentsTree_->Selected());
  TEditorInterface* editor = EditorInterface();
  if (item == nullptr || editor == nullptr || item->LineNr() < 0) return;
  editor->GotoPos(item->LineNr(), 0);
  if (focus) editor->SetFocus();
}

// ---- label editing and keys -----------------------------------------------------------------

void TQoExplorerForm::SetLabelEditing(bool value) {
  if (value == labelEditing_) return;
  labelEditing_ = value;
  for (const auto& state : actionListStates_) {
    if (value) {
      state->SaveShortcuts();
      state->ClearShortcuts();
    } else {
      state->RestoreShortcuts();
    }
  }
}

bool TQoExplorerForm::IsShortCut(TWord key, TShiftState shift) {
  for (TActionList* list : {contentsActions_.get(), detailsActions_.get(), mainActions_.get()}) {
    if (list != nullptr && list->IsShortCut(key, shift)) return true;
  }
  return false;
}

void TQoExplorerForm::FilesDropped(const TStrings& files, int /*x*/, int /*y*/, bool& handled) {
  TEditorInterface* editor = EditorInterface();
  for (int i = 0; i < files.Count(); ++i) {
    const String& name = files.Strings(i);
    if (editor != nullptr && !name.empty() && FileExists(name)) editor->OpenFile(name);
  }
  handled = true;
}

void TQoExplorerForm::UpdateActions() {
  if (TCustomAction* undo = FindAction(u"UndoLastAction")) undo->Update();
}

// ---- posted items ------------------------------------------------------------------------------

bool TQoExplorerForm::PostNodeRequest(TExplorerItemRequest request, const TTreeNode* node) {
  return PostItem(request, TContentsTree::NodeItem(node));
}

bool TQoExplorerForm::PostRowRequest(TExplorerItemRequest request, int row) {
  if (row < 0 || row >= displayCache_.Count()) return false;
  return PostItem(request, displayCache_.GetCodeItem(row));
}

bool TQoExplorerForm::PostItem(TExplorerItemRequest request, TCodeItem* item, const String& text) {
  if (item == nullptr || window_ == 0) return false;
  const std::uint64_t ticket = nextTicket_++;
  posted_[ticket] = TPostedItem{generation_, shownModel_, item, request, text};
  if (PostMessage(window_, kExplorerItemMessage, 0, static_cast<LPARAM>(ticket))) return true;
  posted_.erase(ticket);
  return false;
}

void TQoExplorerForm::FormActivate() {
  auto* host = dynamic_cast<TCustomForm*>(Parent());
  if (host != nullptr && host != this && host->OnActivate) host->OnActivate(host);
}

void TQoExplorerForm::FormWndProc(TMessage& message) {
  if (message.Msg == kExplorerActivateMessage) {
    FormActivate();
    return;
  }
  if (message.Msg != kExplorerItemMessage) return;
  if (message.WParam != 0) {
    // A request of the members list (PostListRequest).
    ListRequest(static_cast<TExplorerItemRequest>(message.WParam - 1), static_cast<int>(message.LParam));
    return;
  }
  const auto found = posted_.find(static_cast<std::uint64_t>(message.LParam));
  if (found == posted_.end()) return;
  const TPostedItem posted = found->second;
  posted_.erase(found);
  if (posted.generation != generation_ || link_ == nullptr) return;
  const std::shared_ptr<TModuleItem> model = posted.model.lock();
  TModuleInfo* bound = link_->BoundModule();
  if (model == nullptr || bound == nullptr || bound->Model() != model) return;
  TEditorInterface* editor = EditorInterface();
  if (posted.request == TExplorerItemRequest::Locate) {
    if (editor != nullptr && posted.item->LineNr() >= 0) editor->GotoPos(posted.item->LineNr(), 0);
    return;
  }
  RunItemRequest(posted.request, posted.item, posted.text);
}

bool TQoExplorerForm::AcceptToolbar(TToolbar* toolbar) const {
  for (const TComponent* owner = toolbar != nullptr ? toolbar->Owner() : nullptr; owner != nullptr;
       owner = owner->Owner()) {
    if (owner == this) return true;
  }
  return false;
}

void TQoExplorerForm::ControlScrolled() {}

// ---- module editor access ---------------------------------------------------------------------

TModuleItem* TQoExplorerForm::ModuleItem() const { return link_ != nullptr ? link_->GetModuleItem() : nullptr; }

TModuleEditor* TQoExplorerForm::ModuleEditor() {
  SyncLanguage();
  return link_ != nullptr ? link_->GetModuleEditor() : nullptr;
}

IClassModuleEditor& TQoExplorerForm::ClassEditor() {
  SyncLanguage();
  return link_->GetClassEditor();
}

IRefactoringModuleEditor& TQoExplorerForm::RefactoringEditor() {
  SyncLanguage();
  return link_->GetRefactoringEditor();
}

IPascalModuleEditor& TQoExplorerForm::PascalEditor() {
  SyncLanguage();
  return link_->GetPascalEditor();
}

ICSharpModuleEditor& TQoExplorerForm::CSharpEditor() {
  SyncLanguage();
  return link_->GetCSharpEditor();
}

TDesignerInterface* TQoExplorerForm::Designer() const {
  return link_ != nullptr ? link_->DesignerInterface() : nullptr;
}

TEditorInterface* TQoExplorerForm::EditorInterface() const {
  return link_ != nullptr ? link_->EditorInterface() : nullptr;
}

TEditSynchronizer* TQoExplorerForm::EditSynchronizer() const {
  return link_ != nullptr ? link_->Synchronizer() : nullptr;
}

}  // namespace qor
