/*
 * Builds the explorer form's controls, actions and timers, wires the two views to their parts, and
 * passes on what the host reports: a module change, options, stored state, dropped files. The form
 * keeps little logic itself; contents, members, filters, view order and panes do the work and
 * reach each other through it. Construction runs CreateParts, then FormCreate, whose numbered
 * steps rely on one another, and FormDestroy takes things down in an order set by who points into
 * whom. A module change either rebuilds the tree directly or goes through SetLanguage, which
 * rebuilds it as well. Work that must wait is posted to a hidden window, and a posted item request
 * is checked against the current model before it runs.
 */
#include "explorerform/ExplorerForm.h"

#include <algorithm>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/MemberSorting.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/HostEditorSync.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorIntf.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/views/EditorInterfaces.h"
#include "explorer/filters/SearchBar.h"
#include "explorer/filters/VisibilityFilter.h"
#include "explorer/navigation/Favorites.h"
#include "explorer/views/MembersViewBuilder.h"
#include "explorerform/ExplorerContents.h"
#include "explorerform/ExplorerFilters.h"
#include "explorerform/ExplorerMembers.h"
#include "explorerform/ExplorerState.h"
#include "explorerform/ExplorerViewOrder.h"
#include "foundation/core/Timers.h"
#include "ide/commands/EditorToolsDataModule.h"
#include "ide/trackers/CurrentEntityTracker.h"
#include "ide/trackers/ModuleLink.h"
#include "ide/trackers/TopModuleTracker.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// Set in the first step of FormCreate and cleared in FormDestroy only if it still names the form
// being destroyed, so a newer form that has taken the place keeps it.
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
}  // namespace

// Null before a form is created and after it is destroyed. During FormCreate it already returns
// the form, although later creation steps have not run yet.
TQoExplorerForm* QoExplorerForm() { return gExplorerForm; }

// ---- TExplorerDocPane ------------------------------------------------------------

TExplorerDocPane::TExplorerDocPane(TComponent* owner) : TPanel(owner) {
  SetName(u"DocPane");
  SetBevelOuter(TBevelCut::bvNone);
  // Owned by the pane, which the form owns in turn. AcceptToolbar walks this owner chain to
  // recognise the toolbar as one of the form's own.
  toolbar_ = new TToolbar(this);
  toolbar_->SetName(u"DocToolbar");
  toolbar_->SetParent(this);
  actions_ = new TActionList(this);
  actions_->SetName(u"DocActions");
}

// ---- creation and destruction -------------------------------------------------------

TQoExplorerForm::TQoExplorerForm(TComponent* owner)
    : TFormEx(owner),
      contents_(std::make_unique<TExplorerContents>(*this)),
      members_(std::make_unique<TExplorerMembers>(*this)),
      filters_(std::make_unique<TExplorerFilters>(*this)),
      viewOrder_(std::make_unique<TExplorerViewOrder>(*this)),
      panes_(std::make_unique<TExplorerPanes>(*this)) {
  SetName(u"QoExplorerForm");
  // CreateParts must come first: FormCreate uses the controls and action lists without testing
  // whether they exist.
  CreateParts();
  FormCreate();
}

// The teardown runs in the destructor's body, while the parts and the components the form owns are
// still alive for it to use.
TQoExplorerForm::~TQoExplorerForm() { FormDestroy(); }

// The list is both owner and container, so the action is freed with the list and the returned
// pointer is only borrowed. The name is the key FindAction searches for; the caption doubles as
// the hint.
TAction* AddExplorerAction(TActionList* list, const Char* name, const String& caption) {
  auto* action = new TAction(list);
  action->SetName(name);
  action->SetCaption(caption);
  action->SetHint(caption);
  action->SetActionList(list);
  return action;
}

// The item belongs to owner, not to parent, which only displays it. FindMenuItem can find it by
// name when parent hangs below one of the menus it searches.
TMenuItem* AddExplorerMenuItem(TComponent* owner, const String& name, TMenuItem& parent) {
  auto* item = new TMenuItem(owner);
  item->SetName(name);
  parent.Add(item);
  return item;
}

// Makes the components with the form as owner, so the plain pointers in controls_ are never
// deleted by hand. The popups come first because the members part and the change visibility item
// need DetailsPopup, and CreateActions comes last because its filter toggles and sort menus go
// into the bars and popups made here.
void TQoExplorerForm::CreateParts() {
  TExplorerControls& c = controls_;
  SetBounds(0, 0, 281, 600);
  c.MainPopup = new TPopupMenu(this);
  c.MainPopup->SetName(u"MainPopup");
  const auto popup = [this](const Char* name) {
    auto* menu = new TPopupMenu(this);
    menu->SetName(name);
    return menu;
  };
  c.ContentsPopup = popup(u"ContentsPopup");
  c.DetailsPopup = popup(u"DetailsPopup");
  c.SortPopup = popup(u"SortPopup");
  c.SortByPopupMenu = popup(u"SortByPopupMenu");
  c.HistoryPopup = popup(u"HistoryPopup");
  c.ClassHistoryPopup = popup(u"ClassHistoryPopup");
  c.CustomizePopup = popup(u"CustomizePopup");
  members_->SetDetailsListPopup(c.DetailsPopup);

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
    // The alignment follows from the position: a dpBottom dock is aligned to the bottom and any
    // other position to the top.
    d->SetAlign(position == TDockPosition::dpBottom ? TAlign::alBottom : TAlign::alTop);
    d->OnAcceptToolbar = [this](TToolbarDock*, TToolbar* t) { return AcceptToolbar(t); };
    return d;
  };

  c.LocationPnl = panel(this, u"LocationPnl", TAlign::alTop);
  c.LocationPnl->SetHeight(34);
  c.ModuleLbl = PlaceControl<TLabel>(c.LocationPnl, u"ModuleLbl", 2, 2, 250, 14);
  c.LocationLbl = PlaceControl<TLabel>(c.LocationPnl, u"LocationLbl", 2, 18, 250, 14);
  c.LocationLbl->SetFontStyle(fsUnderline);
  c.LocationLbl->SetCursor(crHandPoint);
  c.LocationLbl->SetHint(u"Go to the entity at the editor cursor");

  c.DocPanel = panel(this, u"DocPanel", TAlign::alTop);
  c.DocPanel->SetBounds(0, 40, 281, 100);
  c.DocShutter = new TQoShutter(this);
  c.DocShutter->SetName(u"DocShutter");
  c.DocShutter->SetParent(this);
  // The starting bounds line up by hand: the documentation panel covers 40 to 140 (top 40, height
  // 100), so its shutter starts at 141, right below it.
  c.DocShutter->SetBounds(0, 141, 281, 5);
  c.DocShutter->SetAlign(TAlign::alTop);
  c.DocShutter->SetMinSize(32);
  c.DocShutter->SetControl(c.DocPanel);
  c.DocShutter->OnClosedChanged = [this](TObject*) { panes_->UpdateDocTracking(); };

  c.ExplorerPnl = panel(this, u"ExplorerPnl", TAlign::alClient);
  c.ContentsPnl = panel(c.ExplorerPnl, u"ContentsPnl", TAlign::alTop);
  c.ContentsPnl->SetHeight(150);
  c.ContentsDock = dock(c.ContentsPnl, u"TBDock1", TDockPosition::dpTop);
  c.ContentsToolbar = toolbar(c.ContentsDock, u"ContentsToolbar");
  c.RefreshBtn = new TMenuItem(this);
  c.RefreshBtn->SetName(u"RefreshBtn");
  c.ContentsToolbar->Items().Add(c.RefreshBtn);
  c.ContentsTree = new TTreeView(this);
  c.ContentsTree->SetName(u"ContentsTree");
  c.ContentsTree->SetParent(c.ContentsPnl);
  c.ContentsTree->SetAlign(TAlign::alClient);

  c.VSplitter = new TQoShutter(this);
  c.VSplitter->SetName(u"VSplitter");
  c.VSplitter->SetParent(c.ExplorerPnl);
  c.VSplitter->SetBounds(0, 154, 281, 5);
  c.VSplitter->SetAlign(TAlign::alTop);
  c.VSplitter->SetControl(c.ContentsPnl);
  // Both shutters control ContentsPnl: VSplitter for contents above members, this one for contents
  // beside them. It starts hidden, so the form is first built with the panes stacked.
  c.HSplitter = new TQoShutter(this);
  c.HSplitter->SetName(u"HSplitter");
  c.HSplitter->SetVisible(false);
  c.HSplitter->SetParent(c.ExplorerPnl);
  c.HSplitter->SetBounds(0, 0, 5, 100);
  c.HSplitter->SetAlign(TAlign::alLeft);
  c.HSplitter->SetControl(c.ContentsPnl);

  c.DetailsPnl = panel(c.ExplorerPnl, u"DetailsPnl", TAlign::alClient);
  c.MemberTopDock = dock(c.DetailsPnl, u"MemberTopDock", TDockPosition::dpTop);
  c.MembersToolbar = toolbar(c.MemberTopDock, u"MembersToolbar");
  c.MembersFilterbar = toolbar(c.MemberTopDock, u"MembersFilterbar");
  c.MembersFilterbar->SetDockRow(1);
  c.EntityInsightToolbar = toolbar(c.MemberTopDock, u"EntityInsightToolbar");
  c.EntityInsightToolbar->SetDockRow(2);
  c.DetailsList = new TListView(this);
  c.DetailsList->SetName(u"DetailsList");
  c.DetailsList->SetParent(c.DetailsPnl);
  c.DetailsList->SetAlign(TAlign::alClient);
  // Holds only until WireDetailsList, which allows editing again once the edit handlers are being
  // attached.
  c.DetailsList->SetReadOnly(true);
  c.DetailsList->SetRowSelect(true);
  c.TipsDock = dock(c.DetailsPnl, u"TipsDock", TDockPosition::dpBottom);
  c.TipsWindow = panel(c.TipsDock, u"TipsWindow", TAlign::alClient);
  c.TipsWindow->SetCaption(u"Tip of the day");
  c.TipsWindow->SetHeight(108);

  c.ModelImages = new TImageList(this);
  c.ModelImages->SetName(u"ModelImages");

  c.ChangeVisibilityItem = new TMenuItem(this);
  c.ChangeVisibilityItem->SetName(u"ChangeVisibilityItem");
  c.ChangeVisibilityItem->SetCaption(u"Change visibility");
  c.ChangeVisibilityItem->SetSubmenu(true);
  c.DetailsPopup->Items().Add(c.ChangeVisibilityItem);

  // The timers are made bare here; FormCreate gives them their intervals and handlers in its last
  // step, and FormDestroy detaches the handlers again.
  c.PopupTimer = new TIntervalTimer(this);
  c.PopupTimer->SetName(u"PopupTimer");
  c.NavigateTimer = new TOneShotTimer(this);
  c.NavigateTimer->SetName(u"NavigateTimer");
  c.EntityInsightTimer = new TOneShotTimer(this);
  c.EntityInsightTimer->SetName(u"EntityInsightTimer");
  c.ClearMemberSearchTimer = new TIntervalTimer(this);
  c.ClearMemberSearchTimer->SetName(u"ClearMemberSearchTimer");
  CreateActions();
}

void TQoExplorerForm::CreateActions() {
  // The lists are the form's parts; creation step 2 takes them out of its
  // ownership.
  mainActions_.reset(new TActionList(this));
  // The list names are for lookup as components; the actions inside are found by their own names
  // through FindAction, so renaming an action here also means changing the string at each place
  // that looks it up.
  mainActions_->SetName(u"MainActions");
  contentsActions_.reset(new TActionList(this));
  contentsActions_->SetName(u"ContentsActions");
  detailsActions_.reset(new TActionList(this));
  detailsActions_->SetName(u"DetailsActions");
  memberFilterActions_.reset(new TActionList(this));
  memberFilterActions_->SetName(u"MemberFilterActions");

  TActionList* main = mainActions_.get();
  AddExplorerAction(main, u"RefreshAction", u"Refresh");
  AddExplorerAction(main, u"LayoutAction", u"Layout");
  AddExplorerAction(main, u"UnitDependenciesAction", u"Unit Dependencies");
  AddExplorerAction(main, u"ModuleAnalyzerAction", u"Module Analyzer");
  AddExplorerAction(main, u"NormalizeUsesClauseAction", u"Normalize Uses Clause");
  // The module editor's last transaction taken back, then the refresh.
  TAction* undo = AddExplorerAction(main, u"UndoLastAction", u"Undo Last");
  // The handler is stored in the action it captures, so the plain pointer cannot outlive it. With
  // no link EditSynchronizer returns null and the command is disabled. UpdateActions is what makes
  // the form ask again.
  undo->OnUpdate = [this, undo](TObject*) {
    TEditSynchronizer* synchronizer = EditSynchronizer();
    undo->SetEnabled(synchronizer != nullptr && synchronizer->CanUndoLastEdit());
  };
  // ModuleEditor brings the form's language in line with the module before the undo. The refresh
  // runs even when there is no editor and nothing was undone.
  undo->OnExecute = [this](TObject*) {
    if (TModuleEditor* editor = ModuleEditor()) UndoLastEdit(*editor);
    if (TCustomAction* refresh = FindAction(u"RefreshAction")) refresh->Execute();
  };

  TActionList* contents = contentsActions_.get();
  AddExplorerAction(contents, u"LocateClassAction", u"Locate");
  AddExplorerAction(contents, u"AddRecordAction", kAddRecordCaption);
  AddExplorerAction(contents, u"ImplementationLikeInterfaceAction", u"Implementation like Interface");

  TActionList* details = detailsActions_.get();
  AddExplorerAction(details, u"PastePrototypeAction", u"Paste Prototype");
  AddExplorerAction(details, u"AddLocalProcAction", u"Add Local Procedure");
  AddExplorerAction(details, u"LocateImplAction", u"Locate Implementation");
  AddExplorerAction(details, u"GotoReadMemberAction", u"Go to Read Member");
  AddExplorerAction(details, u"GotoWriteMemberAction", u"Go to Write Member");
  AddExplorerAction(details, u"ExtractRecordAction", kExtractRecordCaption);
  AddExplorerAction(details, u"NormalizeLocalsAction", u"Normalize Locals");
  AddExplorerAction(details, u"ChangeModifiersAction", u"Change Modifiers");
  AddExplorerAction(details, u"ChangeVisibilityAction", u"Change visibility");

  // Actions before the items that show them: CreateFilterItems builds toggles for the actions
  // CreateFilterActions has just made, so swapping the two would leave the toggles without
  // actions.
  members_->CreateMemberActions();
  filters_->CreateFilterActions();
  viewOrder_->CreateRearrangeActions();
  filters_->CreateFilterItems();
  viewOrder_->CreateSortMenus();
  // The button has no action attached, so its enabled state is its own: SetModuleSettled switches
  // the button, while OptionsChanged enables RefreshAction separately.
  controls_.RefreshBtn->SetAction(nullptr);
}

// Compares names without regard to case and returns the first match, in the order main, contents,
// details, member filters. A list that does not exist is skipped, which makes the search usable
// while the lists are being freed one by one. An unknown name gives nullptr and callers test for
// it, so a misspelt name passes silently.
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

// Searches five roots in the order given and returns the first match. Items of MainPopup,
// SortPopup, the two history popups and the contents and members toolbars are not found here.
// nullptr when no root has the name.
TMenuItem* TQoExplorerForm::FindMenuItem(StringView name) const {
  for (TMenuItem* root :
       {&controls_.MembersFilterbar->Items(), &controls_.DetailsPopup->Items(), &controls_.SortByPopupMenu->Items(),
        &controls_.ContentsPopup->Items(), &controls_.CustomizePopup->Items()}) {
    if (TMenuItem* item = root->FindItem(name)) return item;
  }
  return nullptr;
}

void TQoExplorerForm::FormCreate() {
  // 1
  gExplorerForm = this;
  // 2
  for (TActionList* list :
       {mainActions_.get(), contentsActions_.get(), detailsActions_.get(), memberFilterActions_.get()}) {
    // Once removed, the list has the unique_ptr as its only owner; left in place, it would be
    // deleted a second time with the form's components. The state object made next keeps hold of
    // the list for SetLabelEditing, so it has to be dropped before the list is.
    RemoveComponent(list);
    actionListStates_.push_back(std::make_unique<TActionListState>(list));
  }
  // 3
  controls_.ContentsTree->SetEmptyText(kNoSourceFileText);
  controls_.DetailsList->SetEmptyText(kNoMembersText);
  // 4
  contents_->CreateTree(static_cast<TReferenceNavigator*>(this));
  panes_->SetResizeSuspended(true);
  SetAcceptFiles(true);
  warnExcludeModule_ = true;
  // 5 (the module editors' favorites events belong to the navigation)
  if (TTopModuleTracker* tracker = TopModuleTracker()) link_ = &tracker->GetModuleLink();
  // 6
  language_ = PascalLanguage();
  // 7
  controls_.DocPane = new TExplorerDocPane(this);
  // The pane has to exist before step 17, which takes its toolbar as the fifth entry of Toolbars.
  controls_.DocPane->SetParent(controls_.DocPanel);
  controls_.DocPane->SetAlign(TAlign::alClient);
  controls_.DocPane->Show();
  controls_.DocPane->Toolbar()->SetPopupMenu(controls_.CustomizePopup);
  // 8
  panes_->PrepareLocationPanel();
  // 9, 10: the entity bar and the class templates come with their own parts.
  // 11
  WireContentsTree();
  WireDetailsList();
  // 12
  for (TToolbar* t : {controls_.ContentsToolbar, controls_.MembersToolbar, controls_.MembersFilterbar,
                      controls_.EntityInsightToolbar}) {
    t->SetImages(controls_.ModelImages);
  }
  // 13
  pascalObserver_ = std::make_unique<TLanguageObserver>(PascalLanguage());
  // Both observers end in the same method, which works from language_ and not from the language
  // that reported the change.
  pascalObserver_->OnLanguageChanged = [this](TObject*) { LanguageChanged(); };
  csharpObserver_ = std::make_unique<TLanguageObserver>(CSharpLanguage());
  csharpObserver_->OnLanguageChanged = [this](TObject*) { LanguageChanged(); };
  // 14: the search commands belong to the navigation.
  // 15
  filters_->BeginFilterUpdate();
  filters_->CreateVisibilityFilter();
  if (TCustomAction* locate = FindAction(u"LocateClassAction")) locate->SetShortCut(VK_RETURN);
  // 16
  filters_->SetClassMemFilter(TCodeItems{ckField, ckMethod, ckProperty, ckEvent, ckResClause});
  // These setters run between the BeginFilterUpdate of step 15 and the EndFilterUpdate of step 19,
  // so the members list is filtered once for the whole set of defaults. ShowContainedRegions gets
  // no default here and keeps the value its action was created with. LoadState later puts the
  // stored values over these.
  filters_->SetShowContainers(true);
  filters_->SetShowTypes(true);
  filters_->SetShowUnhandledTypes(true);
  filters_->SetShowLocalProcs(true);
  filters_->SetHideAccessors(false);
  filters_->SetHideComponents(false);
  filters_->SetHideControls(false);
  filters_->SetHideEventHandlers(false);
  filters_->SetHideRegions(false);
  filters_->SetShowAncestors(true);
  filters_->SetShowInterfaceSupport(true);
  // 17
  TExplorerControls& c = controls_;
  c.Toolbars = {c.ContentsToolbar, c.MembersToolbar, c.MembersFilterbar, c.EntityInsightToolbar, c.DocPane->Toolbar()};
  // The tag is the toolbar's index, and so its bit in VisibleToolbars: the contents toolbar gets 0
  // and the documentation toolbar 4. Reordering the array would make a stored option apply to the
  // wrong toolbars.
  for (size_t i = 0; i < c.Toolbars.size(); ++i) c.Toolbars[i]->SetTag(static_cast<std::intptr_t>(i));
  // 18: the toolbar configuration store belongs to the persistence.
  // 19
  filters_->EndFilterUpdate();
  // SetLanguage returns at once when the language is unchanged. Step 6 has already set Pascal, so
  // without this reset a Pascal module, or no link at all, would leave LanguageChanged unrun and
  // the tree, captions and command states not set up.
  language_ = nullptr;
  SetLanguage(link_ != nullptr ? link_->GetLanguage() : PascalLanguage());
  // 20: the member search edit comes with the search bar.
  // 21
  optionsObserver_ = std::make_unique<TRavonOptionsObserver>();
  optionsObserver_->OnChange = [this](TRavonOptionsObserver*, TRavonChanges changes) { OptionsChanged(changes); };
  // The observer reports later changes only; this direct call applies the options as they stand
  // now.
  OptionsChanged(kAllTrackerChanges);
  // 22
  filters_->SetDesignerClassKind(1);
  // A new filters object starts with kind 0, so going through 1 first makes this 0 a real change
  // of value. It ends with no designer class shown.
  filters_->SetDesignerClassKind(0);
  members_->ResetViewKind(ckModule);
  members_->SetViewKind(ckNone, 0);
  // 23
  LoadState();
  // 24
  sortingObserver_ = std::make_unique<TSortingOptionsObserver>(nullptr);
  sortingObserver_->OnChange = [this](TSourceLanguageKind kind) {
    // Only the sorting of the language on show matters: a change to the C# order while a Pascal
    // module is shown leaves the tree alone.
    if (language_ != nullptr && language_->LanguageKind() == kind) contents_->RebuildContents();
  };
  entityObserver_ = std::make_unique<TCurrentEntityObserver>();
  // Kept off while the form is not visible; FormShow turns it on and FormHide off again.
  entityObserver_->Enabled = false;
  searchBarObserver_ = std::make_unique<TSearchBarOptionsObserver>(nullptr);
  searchBarObserver_->OnChange = [this](TObject*) { filters_->FilterChange(); };
  // 25: the tips come with the persistence.
  controls_.PopupTimer->SetInterval(10000);
  controls_.PopupTimer->OnTimer = [this](TObject*) { members_->RestoreDetailsPopup(); };
  controls_.PopupTimer->SetEnabled(true);
  controls_.NavigateTimer->SetInterval(50);
  controls_.NavigateTimer->OnTimer = [this](TObject*) { navigateName_.clear(); };
  controls_.EntityInsightTimer->SetInterval(50);
  controls_.EntityInsightTimer->OnTimer = [](TObject*) {};
  controls_.ClearMemberSearchTimer->SetInterval(100);
  controls_.ClearMemberSearchTimer->OnTimer = [](TObject*) {};
  // PostItem and PostListRequest refuse to post while there is no window. Creating it this late
  // keeps posted requests from reaching a form that is still being set up.
  window_ = AllocateHWnd([this](TMessage& message) { FormWndProc(message); });
  OnActivate = [this](TObject*) { FormActivate(); };
}

// The order is the point of this method: first silence whatever could call back (counters, timers,
// window), then save, then empty the views, then free what their nodes and rows pointed into.
void TQoExplorerForm::FormDestroy() {
  // This counter and the next are raised and never lowered again, so a RebuildContents set off by
  // one of the steps below does nothing.
  contents_->BeginContentsUpdate();
  members_->BeginDetailsUpdate();
  if (controls_.DocPane != nullptr) controls_.DocPane->SetTracking(false);
  for (TTimerPoolComponent* timer :
       std::initializer_list<TTimerPoolComponent*>{controls_.PopupTimer, controls_.NavigateTimer,
                                                   controls_.EntityInsightTimer, controls_.ClearMemberSearchTimer}) {
    timer->OnTimer = nullptr;
    timer->SetEnabled(false);
  }
  // With the window gone no posted message can arrive, and the zero handle makes PostItem refuse
  // new ones, so the table of waiting requests can then be emptied for good.
  if (window_ != 0) {
    DeallocateHWnd(window_);
    window_ = 0;
  }
  posted_.clear();
  searchBarObserver_.reset();
  if (gExplorerForm == this) gExplorerForm = nullptr;
  // From here on the accessors that test the link return null, and ModuleChanged and SyncLanguage
  // return early.
  link_ = nullptr;
  entityObserver_.reset();
  // Must run before the action lists are freed, because the filter values being saved are the
  // Checked states of the actions in memberFilterActions_.
  SaveState();
  if (optionsObserver_) optionsObserver_->Enabled = false;
  sortingObserver_.reset();
  pascalObserver_.reset();
  csharpObserver_.reset();
  // The tree's nodes point into the reference items: the nodes go first.
  controls_.ContentsTree->Items().Clear();
  controls_.DetailsList->Clear();
  members_->DisplayCache().Clear();
  contents_->FreeItems();
  // Each state object was made from one of the lists freed next, so the states go first.
  actionListStates_.clear();
  memberFilterActions_.reset();
  detailsActions_.reset();
  contentsActions_.reset();
  mainActions_.reset();
  optionsObserver_.reset();
  filters_->FreeVisibilityFilter();
  contents_->FreeTree();
}

// ---- the host's operations --------------------------------------------------------------

void TQoExplorerForm::ModuleChanged() {
  // Raised even without a link. A request posted under generation 7 finds 8 after this call and is
  // dropped by FormWndProc, so a request typed or clicked against the old contents does not act on
  // the new ones.
  ++generation_;
  if (link_ == nullptr) return;
  TModuleItem* module = link_->GetModuleItem();
  // Favorites are applied before the tree is built, so the rebuild below already works on a module
  // that carries them; without a bound module there is no file's favorites to apply.
  if (link_->BoundModule() != nullptr) FavoritesStore().ApplyToModule(link_->GetFileName(), module);
  TSourceLanguage* language = module->GetLanguage();
  // Exactly one rebuild either way: SetLanguage ends in LanguageChanged, which rebuilds the tree
  // itself, so calling RebuildContents as well would do the work twice.
  if (language == language_) {
    contents_->RebuildContents();
  } else {
    SetLanguage(language);
  }
  // A pending locate is good for one module change: the name is cleared whether or not this is the
  // awaited file, so it cannot fire later on an unrelated visit. File names are compared ignoring
  // case. The editor does not take the focus.
  if (!pendingLocate_.empty()) {
    const bool here = AnsiSameText(pendingLocate_, link_->GetFileName());
    pendingLocate_.clear();
    if (here && contents_->SelectDefaultClassNode()) contents_->LocateSelectedClass(false);
  }
}

void TQoExplorerForm::SetModuleSettled(bool settled) {
  if (settled == settled_) return;
  settled_ = settled;
  // The refresh button is enabled exactly while the module is not settled. The test above skips
  // the call when nothing changed.
  controls_.RefreshBtn->SetEnabled(!settled);
}

void TQoExplorerForm::ApplyEditResult() {
  // The outcome of an edit is shown by the navigation (the edited entity
  // selected); until then the views follow the re-parse.
}

void TQoExplorerForm::StoreModuleState(TExplorerModuleState& state) {
  TExplorerTreeState& treeState = contents_->TreeState();
  // Save takes the tree's present look into treeState first; without it the module would be stored
  // with whatever was saved the time before.
  treeState.Save();
  state.StoreFrom(treeState);
}

// With no stored state the tree state is cleared and nothing is selected. Otherwise the stored
// state is put in place and, if the tree already has nodes, applied to them at once. On a first
// visit the default class is selected; when it is not a first visit, or no class can be selected,
// the members are shown for whatever node is selected.
void TQoExplorerForm::RestoreModuleState(TExplorerModuleState* state, const String& /*fileName*/) {
  TExplorerTreeState& treeState = contents_->TreeState();
  if (state == nullptr) {
    treeState.Clear();
    return;
  }
  state->ApplyTo(treeState);
  if (contents_->TreeContents().FirstNode() != nullptr) {
    // The counter marks the selection and scrolling done by Restore as the form's own change and
    // holds back a rebuild in the middle of it.
    contents_->BeginContentsUpdate();
    treeState.Restore();
    contents_->EndContentsUpdate();
  }
  if (state->FirstVisit()) {
    state->SetFirstVisit(false);
    // The module's default class, not a selection the tree kept (the
    // default class keeps a class that is selected).
    contents_->BeginContentsUpdate();
    controls_.ContentsTree->SetSelected(nullptr);
    contents_->EndContentsUpdate();
    // Selecting the node has already brought its members into the list, so ShowMembers would only
    // repeat it.
    if (contents_->SelectDefaultClassNode()) return;
  }
  members_->ShowMembers();
}

void TQoExplorerForm::FormShow() {
  filters_->BeginFilterUpdate();
  filters_->UpdateDesignerFilterActions();
  // Passing false lowers the counter without running FilterChange: only the designer toggles were
  // brought up to date.
  filters_->EndFilterUpdate(false);
  if (entityObserver_) entityObserver_->Enabled = true;
  if (TCurrentEntityTracker* tracker = CurrentEntityTracker()) tracker->ForceUpdate();
  panes_->UpdateDocTracking();
}

void TQoExplorerForm::FormHide() {
  if (entityObserver_) entityObserver_->Enabled = false;
  panes_->UpdateDocTracking();
}

void TQoExplorerForm::LoadState() {
  // One rebuild of the list for all the filters; the tree again when one of
  // its options changed.
  TExplorerFilters& filters = *filters_;
  const bool ancestors = filters.ShowAncestors();
  const bool interfaces = filters.ShowInterfaceSupport();
  const bool regions = filters.ShowContainedRegions();
  filters.BeginFilterUpdate();
  LoadExplorerState(*this);
  filters.EndFilterUpdate();
  // The values are compared before and after loading, so only a net difference in one of the three
  // tree options costs a tree rebuild; a member filter that changed is covered by EndFilterUpdate
  // above.
  if (ancestors != filters.ShowAncestors() || interfaces != filters.ShowInterfaceSupport() ||
      regions != filters.ShowContainedRegions()) {
    contents_->RebuildContents();
  }
}

void TQoExplorerForm::SaveState() { SaveExplorerState(*this); }

// ---- language ---------------------------------------------------------------------------------

void TQoExplorerForm::SetLanguage(TSourceLanguage* language) {
  // Languages are compared by pointer. A null language is accepted and stored, but LanguageChanged
  // then returns without touching the views.
  if (language == language_) return;
  language_ = language;
  LanguageChanged();
}

// Catches a module whose language differs from the form's although ModuleChanged has not run for
// it. The editor accessors call this first, so the views and commands match the editor they hand
// out.
void TQoExplorerForm::SyncLanguage() {
  if (link_ == nullptr) return;
  TSourceLanguage* language = link_->GetModuleItem()->GetLanguage();
  if (language != language_) SetLanguage(language);
}

void TQoExplorerForm::LanguageChanged() {
  if (language_ == nullptr) return;
  const bool csharp = language_->IsCSharp();
  // Cleared before the rebuild so that ViewKind afterwards tells whether the rebuild led to a
  // listing. If it is still ckNone, the default class is selected.
  members_->ResetViewKind(ckNone);
  filters_->BeginFilterUpdate();
  {
    // Mode 2 does not carry over to C#; the form falls back to mode 0 before the tree and list are
    // built again.
    if (csharp && viewOrder_->RearrangeMode() == 2) viewOrder_->SetRearrangeMode(0);
    if (TVisibilityFilterController* visibilityFilter = filters_->VisibilityFilter()) {
      // The filter offers the language's visibilities until a listed class
      // narrows them: a visibility the language lacks (Pascal's published in
      // C#) is then never filtered out, and comes back as it was.
      visibilityFilter->SetLanguage(language_->LanguageKind());
      visibilityFilter->SetAllowed(language_->GetVisibilities());
    }
    // The cache and the visibility filter get the new language before RebuildContents, because the
    // rebuild can fill the members list and would otherwise show it by the old language's rules.
    members_->DisplayCache().LanguageKind = language_->LanguageKind();
    contents_->RebuildContents();
    // The "Change visibility" submenu is rebuilt for the language by the
    // commands.
    if (members_->ViewKind() == ckNone) static_cast<void>(contents_->SelectDefaultClassNode());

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
    // The three names here are in the longer list as well, so these commands are both hidden and
    // disabled for C#. The remaining Pascal commands are only hidden and keep their enabled state.
    for (const Char* name : kPascalOnlyEnabledActions) {
      if (TCustomAction* action = FindAction(name)) action->SetEnabled(!csharp);
    }
    // The reverse of the Pascal commands above: shown for C# only.
    if (TCustomAction* action = FindAction(u"ChangeModifiersAction")) action->SetVisible(csharp);
    controls_.ChangeVisibilityItem->SetHint(csharp ? String()
                                                   : String(kChangeVisibilityHint) + u"\r" + kPascalTypeVisibilityNote);
  }
  // Closes the bracket opened before the rebuild, so the members are filtered once, after the
  // language's visibilities and commands are in place.
  filters_->EndFilterUpdate();
}

// ---- options ------------------------------------------------------------------------------

void TQoExplorerForm::OptionsChanged(TRavonChanges groups) {
  const TRavonOptions& options = RavonOptions();
  // Captures groups by reference on purpose: the first two blocks add mcReserved2 to it, and the
  // later tests have to see that. If classes display and contents display both change, both add
  // the same bit and the tree is rebuilt once, after icons, root lines and flags are set.
  const auto has = [&groups](TRavonChangeGroup group) { return (groups & ChangeBit(group)) != 0; };
  if (has(mcClassesDisplay)) {
    const bool images = (options.ClassesDisplayOptions() >> cdShowType) & 1;
    controls_.ContentsTree->SetImages(images ? controls_.ModelImages : nullptr);
    groups |= ChangeBit(mcReserved2);
  }
  if (has(mcContentsDisplay)) {
    const bool hierarchy = options.ContentsDisplayMode() == dmHierarchy;
    contents_->SetShowRootLines(hierarchy);
    if (TCustomAction* action = FindAction(u"ShowAncestorRefsAction")) action->SetVisible(hierarchy);
    TExplorerTreeState& treeState = contents_->TreeState();
    const std::uint8_t flags = treeState.Flags();
    // Only the kRestoreExpansion bit is touched, and the other flags stay as they are. Expansion
    // is kept across rebuilds in the hierarchy mode only.
    treeState.SetFlags(hierarchy ? (flags | kRestoreExpansion) : (flags & ~kRestoreExpansion));
    groups |= ChangeBit(mcReserved2);
  }
  if (has(mcReserved2)) contents_->RebuildContents();
  if (has(mcMemberList)) {
    filters_->UpdateAccessorFilterGroup();
    filters_->FilterChange();
  }
  if (has(mcColors)) members_->UpdateIconColumns();
  if (has(mcClassesDisplay)) panes_->UpdateLocationPanel();
  if (has(mcDesignerRestrictions)) filters_->FilterChange();
  if (has(mcToolbars)) panes_->UpdateToolbars();
  if (has(mcSplitSettings)) filters_->DesignerFiltersChanged();
  if (groups != 0) {
    if (TCustomAction* action = FindAction(u"RefreshAction")) action->SetEnabled(true);
  }
  if (has(mcLayout)) panes_->ApplyLayout(options.Layout());
  if (has(mcDocumentation)) panes_->UpdateDocPane();
  if (has(mcFonts)) {
    ApplyFonts();
    panes_->UpdateLocationPanel();
  }
}

void TQoExplorerForm::ApplyFonts() {
  const TRavonOptions& options = RavonOptions();
  // The default font wins over the other two options, which are then not looked at. Otherwise an
  // empty name or a size of 0 or less leaves that part of the font as it is.
  if (options.DefaultFont()) {
    SetParentFont(true);
    return;
  }
  SetParentFont(false);
  if (!options.FontName().empty()) SetFontName(options.FontName());
  if (options.FontSize() > 0) SetFontSize(options.FontSize());
}

void TQoExplorerForm::Resize() {
  TFormEx::Resize();
  // Also while the parts are made.
  if (panes_) panes_->FormResize();
}

// ---- the views' events ----------------------------------------------------------------------

void TQoExplorerForm::WireContentsTree() {
  // The handlers keep a plain pointer to the contents part. That holds because the part is made
  // once in the constructor and not replaced while the form lives.
  TExplorerContents* contents = contents_.get();
  TTreeView& tree = *controls_.ContentsTree;
  tree.OnChange = [contents](TObject*, TTreeNode* node) { contents->ContentsTreeChange(node); };
  tree.OnClick = [contents](TObject*) { contents->ContentsTreeClick(); };
  tree.OnDblClick = [contents](TObject*) { contents->ContentsTreeDblClicked(); };
  tree.OnMouseDown = [contents](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
    contents->ContentsTreeMouseDown(button, shift, x, y);
  };
  tree.OnKeyDown = [contents](TObject*, TWord& key, TShiftState shift) { contents->ContentsTreeKeyDown(key, shift); };
  tree.OnKeyPress = [contents](TObject*, char32_t& key) { contents->SuppressEscapeKeyPress(key); };
  tree.OnKeyUp = [contents](TObject*, TWord& key, TShiftState shift) { contents->SuppressEscapeKeyUp(key, shift); };
  tree.OnEditing = [contents](TObject*, TTreeNode* node, bool& allow) { contents->ContentsTreeEditing(node, allow); };
  tree.OnGetEditText = [contents](TObject*, TTreeNode* node, String& text) {
    contents->ContentsTreeChangeEditText(node, text);
  };
  tree.OnEdited = [contents](TObject*, TTreeNode* node, String& text) { contents->ContentsTreeEdited(node, text); };
  tree.OnCancelEdit = [contents](TObject*, TTreeNode*) { contents->ContentsTreeCancelEdit(); };
}

void TQoExplorerForm::WireDetailsList() {
  TExplorerMembers* members = members_.get();
  TListView& list = *controls_.DetailsList;
  // In owner data mode the list stores no rows: it asks for each one through OnData and searches
  // through OnDataFind, so the members part stays the one place that knows the rows.
  list.SetOwnerData(true);
  list.SetMultiSelect(true);
  list.SetShowColumnHeaders(false);
  // Editing is allowed for the list as a whole; OnEditing then decides row by row.
  list.SetReadOnly(false);
  // A single column as wide as the list, with its header hidden; OnResize lets the members part
  // react when the width changes.
  list.Columns().assign(1, TListColumn{String(), list.ClientWidth(), false});
  list.OnData = [members](TObject*, TListItem& item) { members->DetailsListData(item); };
  list.OnDataFind = [members](TObject*, TItemFind find, const String& text, int start, bool wrap, int& index) {
    members->DetailsListDataFind(find, text, start, wrap, index);
  };
  list.OnCustomDrawItem = [members](TObject*, TCanvas& canvas, const TRect& rect, TListItem& item,
                                    const TItemDrawState& state, bool& defaultDraw) {
    members->DetailsListCustomDrawItem(canvas, rect, item, state, defaultDraw);
  };
  list.OnInfoTip = [members](TObject*, int index, String& tip) { members->DetailsListInfoTip(index, tip); };
  // A row's selection changed, or the focus moved to another row.
  list.OnSelectItem = [members](TObject*, int index, bool) { members->DetailsListChange(index); };
  // This event carries no row index, so the focused row is passed on; OnSelectItem above brings
  // its own.
  list.OnChange = [this, members](TObject*) { members->DetailsListChange(controls_.DetailsList->ItemFocused()); };
  list.OnClick = [members](TObject*) { members->DetailsListClick(); };
  list.OnDblClick = [members](TObject*) { members->DetailsListDblClick(); };
  list.OnKeyDown = [members](TObject*, TWord& key, TShiftState shift) { members->DetailsListKeyDown(key, shift); };
  list.OnEditing = [members](TObject*, int index, bool& allow) { members->DetailsListEditing(index, allow); };
  list.OnGetEditText = [members](TObject*, int index, String& text) {
    members->DetailsListChangeEditText(index, text);
  };
  list.OnEdited = [members](TObject*, int index, String& text) { members->DetailsListEdited(index, text); };
  list.OnCancelEdit = [members](TObject*, int index) { members->DetailsListCancelEdit(index); };
  list.OnResize = [members](TObject*) { members->DetailsListResize(); };
}

// ---- navigation -------------------------------------------------------------------------------

void TQoExplorerForm::QueueTypeNavigation(const String& name, TClassKind /*kind*/) {
  navigateName_ = name;
  controls_.NavigateTimer->SetEnabled(true);
}

// ---- label editing and keys -----------------------------------------------------------------

void TQoExplorerForm::SetLabelEditing(bool value) {
  // The test is more than a shortcut: a second call with true would save the already cleared
  // shortcuts over the real ones, and ending the edit would then restore nothing. While a label is
  // edited, Return, for one, has to reach the edit and not LocateClassAction.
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
  // The contents commands are asked first, then details, then main, and the first list that takes
  // the key ends the search. The member filter list is not asked.
  for (TActionList* list : {contentsActions_.get(), detailsActions_.get(), mainActions_.get()}) {
    if (list != nullptr && list->IsShortCut(key, shift)) return true;
  }
  return false;
}

void TQoExplorerForm::FilesDropped(const TStrings& files, int /*x*/, int /*y*/, bool& handled) {
  TEditorInterface* editor = EditorInterface();
  for (int i = 0; i < files.Count(); ++i) {
    const String& name = files.Strings(i);
    // A file the IDE cannot open is its own to report; the others still open.
    if (editor != nullptr && !name.empty() && FileExists(name)) (void)editor->OpenFile(name);
  }
  // Set whatever happened above, even if no file was opened: empty names, files that do not exist
  // and a missing editor are passed over quietly.
  handled = true;
}

void TQoExplorerForm::UpdateActions() {
  if (TCustomAction* undo = FindAction(u"UndoLastAction")) undo->Update();
}

// ---- posted items ------------------------------------------------------------------------------

bool TQoExplorerForm::PostItem(TExplorerItemRequest request, TCodeItem* item, const String& text) {
  // Returns false when nothing was posted. True means only that the message is queued; FormWndProc
  // may still drop the request if the module has changed by then.
  if (item == nullptr || window_ == 0) return false;
  const std::uint64_t ticket = nextTicket_++;
  // The message carries only a ticket number, while the item waits here beside the generation and
  // a weak reference to the model it came from. The raw item pointer does not keep the item alive,
  // so it may be used only after both have been checked. The entry is stored before posting and
  // taken out again if the post fails.
  posted_[ticket] = TPostedItem{generation_, contents_->ShownModel(), item, request, text};
  if (PostMessage(window_, kExplorerItemMessage, 0, static_cast<LPARAM>(ticket))) return true;
  posted_.erase(ticket);
  return false;
}

bool TQoExplorerForm::PostListRequest(TExplorerItemRequest request, int value) {
  if (window_ == 0) return false;
  // The request goes out as its value plus 1, because a WParam of 0 marks an item ticket. Request
  // value 0 is sent as 1 and FormWndProc subtracts it again.
  return PostMessage(window_, kExplorerItemMessage, static_cast<WPARAM>(request) + 1, static_cast<LPARAM>(value));
}

void TQoExplorerForm::FormActivate() {
  auto* host = dynamic_cast<TCustomForm*>(Parent());
  // Passes the activation on when the explorer sits inside another form. A parent that is not a
  // form, or has no handler, is left alone.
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
    members_->ListRequest(static_cast<TExplorerItemRequest>(message.WParam - 1), static_cast<int>(message.LParam));
    return;
  }
  const auto found = posted_.find(static_cast<std::uint64_t>(message.LParam));
  // A ticket that is no longer in the table has nothing left to run, so the message is ignored.
  if (found == posted_.end()) return;
  // Copied and erased before it runs, since running it can post further requests and change the
  // map. This also makes each ticket usable once.
  const TPostedItem posted = found->second;
  posted_.erase(found);
  // These checks come before the first use of posted.item, and their order matters: the
  // generation, then the weak reference, which keeps the model alive for the rest of the call,
  // then whether that model is still the one bound to the link. A failed check drops the request
  // without a word.
  if (posted.generation != generation_ || link_ == nullptr) return;
  const std::shared_ptr<TModuleItem> model = posted.model.lock();
  TModuleInfo* bound = link_->BoundModule();
  if (model == nullptr || bound == nullptr || bound->Model() != model) return;
  TEditorInterface* editor = EditorInterface();
  if (posted.request == TExplorerItemRequest::Locate) {
    // A negative line number means there is no place to go, and the request ends there. Locate is
    // handled here; the other item requests go to the contents part.
    if (editor != nullptr && posted.item->LineNr() >= 0) editor->GotoPos(posted.item->LineNr(), 0);
    return;
  }
  contents_->RunItemRequest(posted.request, posted.item, posted.text);
}

// Accepts a toolbar when the form is somewhere up its owner chain. The documentation toolbar, for
// example, is owned by DocPane and DocPane by the form, so the second step finds it. A null
// toolbar, or one owned elsewhere, is refused.
bool TQoExplorerForm::AcceptToolbar(TToolbar* toolbar) const {
  for (const TComponent* owner = toolbar != nullptr ? toolbar->Owner() : nullptr; owner != nullptr;
       owner = owner->Owner()) {
    if (owner == this) return true;
  }
  return false;
}

// ---- module editor access ---------------------------------------------------------------------

TModuleItem* TQoExplorerForm::ModuleItem() const { return link_ != nullptr ? link_->GetModuleItem() : nullptr; }

// nullptr without a link. Bringing the language up to date first can rebuild the tree, so node
// pointers taken before this call should not be used after it.
TModuleEditor* TQoExplorerForm::ModuleEditor() {
  SyncLanguage();
  return link_ != nullptr ? link_->GetModuleEditor() : nullptr;
}

// This and the three accessors below return references and so have no way to say that there is
// none: they may be called only while the form has a link. ModuleEditor is the one to ask when
// that is not certain. Like it, they may rebuild the tree on the way.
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

// This and the two accessors below only pass on what the link has, or nullptr without one. They do
// not synchronise the language, so calling them leaves the views untouched.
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
