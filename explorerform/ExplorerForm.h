// The explorer form: the module of the active editor as a contents tree
// (classes, namespaces, messages) above or beside a members list, with a
// location panel, a documentation pane and a tip pane.
//
// One explorer exists at a time (QoExplorerForm()): the constructor sets the
// process-wide variable, the destructor clears it when it still names that
// form. The host window embeds it and tells it of the module link's events
// (ModuleChanged, SetModuleSettled, ApplyEditResult, the per-module state).
//
// Creation runs in a fixed order: the action lists leave the form's
// ownership and get a shortcut state each (label editing suspends every
// explorer shortcut through them), the empty-view texts, the tree state,
// the module link of the top-module tracker, Pascal as the language while
// the parts are made, the documentation pane, the timers, the default
// filters, the toolbar table, then SetLanguage with the link's language
// (which builds everything for it), an options observer and OptionsChanged
// with every change group but mcRefreshGUI (kAllTrackerChanges), the
// designer filter and view kind settled once, LoadState and the observers
// of the sorting options, the current entity and the search bar. The
// destructor raises both update counters for good, stops tracking, takes
// every timer's event and stops it, clears the global, detaches the link,
// SaveState, and frees the parts in order.
//
// Language. SetLanguage switches only to another language: the view kind is
// reset, C# turns "rearrange implementations" (mode 2) off, the tree is
// rebuilt, "Add Record"/"Extract Record" become "Add Struct"/"Extract
// Struct" for C# (hint = caption), the Pascal-only commands are shown only
// for Pascal and ChangeModifiersAction only for C#; then the members list
// is filtered again.
//
// Options. OptionsChanged reacts to the groups in this order: 1 (tree
// images; adds 2), 0 (root lines, the ancestor references action and the
// tree state's expansion flag only in dmHierarchy; adds 2), 2 (rebuild), 5
// (the accessor filter joins the field filter's group under
// ExclusiveAccessFilter; filter), 6 (icon columns), 1 (location panel), 8
// (filter), 3 (toolbars), 7 (designer filter actions; filter), any group
// (RefreshAction enabled), 10 (ApplyLayout), 4 (documentation pane), 11
// (fonts; location panel). 9, 12 and 13 cause nothing more.
//
// Layout. ApplyLayout does nothing for the layout it has, so the option
// write at its end (which notifies the observers and so calls it again)
// ends there. Layout 0 puts the contents pane on top at a third of the
// form's client height with VSplitter below it, layout 1 on the left at a
// third of the client width with HSplitter beside it. ClampSplit keeps the
// pane inside the form (see ClampSplitExtent). Split reads and writes the
// pane's extent; 0 writes nothing.
//
// Posted messages. A message the form posts about a tree node or a list row
// carries the model generation of the moment it was posted; the generation
// moves on at every ModuleChanged (the module was re-bound or re-parsed) and
// at every rebuild of the tree, and a message whose generation is no longer
// current, or whose model is gone, does nothing: no item of a replaced model
// is ever reached.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "explorer/views/ClassTreeBuilder.h"
#include "explorer/views/DisplayCache.h"
#include "explorer/views/ExplorerTreeState.h"
#include "foundation/forms/FormEx.h"
#include "foundation/forms/Shutter.h"
#include "ide/settings/RavonOptions.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/base/ImgList.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Menus.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "platform/ui/widgets/ToolBars.h"

namespace qor {

class IClassModuleEditor;
class ICSharpModuleEditor;
class IPascalModuleEditor;
class IRefactoringModuleEditor;
class TClassItem;
class TCurrentEntityObserver;
class TDesignerInterface;
class TEditSynchronizer;
class TEditorInterface;
class TExplorerModuleState;
class TIntervalTimer;
class TLanguageObserver;
class TMessagesItem;
class TModuleEditor;
class TModuleItem;
class TOneShotTimer;
class TQorModuleLink;
class TSearchBarOptionsObserver;
class TSortingOptionsObserver;
class TSourceLanguage;
class TTopModuleTracker;
class TVisibilityFilterController;

inline constexpr const Char* kNoSourceFileText = u"no source file";
inline constexpr const Char* kNoMembersText = u"members (none or all filtered)";
inline constexpr const Char* kExtractRecordCaption = u"Extract Record";
inline constexpr const Char* kExtractStructCaption = u"Extract Struct";
inline constexpr const Char* kChangeVisibilityHint =
    u"@Change visibility|Changes the visibility for the selected members";
inline constexpr const Char* kPascalTypeVisibilityNote = u"Pascal: visibility for (nested) types cannot be changed.";
inline constexpr const Char* kContentsToolbarSignature = u"QoExplorerForm.ContentsToolbar";
inline constexpr const Char* kMembersToolbarSignature = u"QoExplorerForm.MembersToolbar";
inline constexpr const Char* kMembersFilterbarSignature = u"QoExplorerForm.MembersFilterbar";
inline constexpr int kContentsToolbarVersion = 0;
inline constexpr int kMembersToolbarVersion = 4;
inline constexpr int kMembersFilterbarVersion = 6;

// The message that forwards a click on the explorer to the host's
// activation, and the one that carries a posted item (see the header).
inline constexpr UINT kExplorerActivateMessage = WM_USER + 6;
inline constexpr UINT kExplorerItemMessage = WM_USER + 7;

// What a posted item asks for.
// Rename: the node's item takes the posted name (a namespace, enumeration or
// class-like item only); GotoAncestor: the ancestor of the posted class;
// FocusTree: the contents tree takes the focus when it can.
// ColumnWidth and FocusList are the members list's (the column fills the
// list; the list takes the focus back after an edit).
enum class TExplorerItemRequest : std::uint8_t { Locate, Rename, GotoAncestor, FocusTree, ColumnWidth, FocusList };

inline constexpr const Char* kOutOfSyncText = u"out of sync";
inline constexpr const Char* kMemberNotAvailableText = u"Member not available";
inline constexpr const Char* kDifferentClassifiersText = u"Operation not allowed for members in different classifiers";
inline constexpr const Char* kNoMembersSelectedText = u"No (valid) members selected for this operation";
// The messages category whose messages are shown three lines below the
// editor's top line.
inline constexpr const Char* kWithStatementsCategory = u"with statements";

struct TExplorerDesktopValues {
  int Layout = 0;  // 0 vertical, 1 horizontal
  int Split = 0;   // contents pane extent; 0 = none stored
  bool ContentsClosed = false;
};

// The pane extent ClampSplit gives: nothing changes (the current extent)
// when client is not above minSize; when 2 * minSize + splitter fits,
// min(max(current, minSize), client - minSize - splitter); otherwise half
// of (client - splitter), at least 1.
int ClampSplitExtent(int client, int current, int minSize, int splitter);

// A stand-in for the documentation editor that the explorer embeds in its
// documentation pane: a panel with the editor's toolbar and action list,
// that follows the current entity while Tracking is set.
class TExplorerDocPane : public TPanel {
  QOR_PERSISTENT_CLASS(TExplorerDocPane)

 public:
  explicit TExplorerDocPane(TComponent* owner);
  bool Tracking() const { return tracking_; }
  void SetTracking(bool value) { tracking_ = value; }
  TToolbar* Toolbar() const { return toolbar_; }
  TActionList* Actions() const { return actions_; }

 private:
  TToolbar* toolbar_ = nullptr;
  TActionList* actions_ = nullptr;
  bool tracking_ = false;
};

class TQoExplorerForm : public TFormEx, private TReferenceNavigator {
  QOR_PERSISTENT_CLASS(TQoExplorerForm)

 public:
  explicit TQoExplorerForm(TComponent* owner);  // runs FormCreate
  ~TQoExplorerForm() override;                  // runs FormDestroy

  // ---- what the host calls
  void ModuleChanged();
  void SetModuleSettled(bool settled);
  bool ModuleSettled() const { return settled_; }
  void ApplyEditResult();
  void StoreModuleState(TExplorerModuleState& state);
  void RestoreModuleState(TExplorerModuleState* state, const String& fileName);
  void SetResizeSuspended(bool value);
  bool ResizeSuspended() const { return resizeSuspended_; }
  void ApplyPendingSplit();
  int PendingSplit() const { return pendingSplit_; }
  void EnsureContentsVisible();
  void RestoreDetailsPopup();
  void FormShow();
  void FormHide();
  // The host form's own activation event, when the parent is a form that
  // has one (also for kExplorerActivateMessage posted to the form's window).
  void FormActivate();
  bool InScroll() const { return scrollDepth_ > 0; }
  void LoadDesktopState(const TExplorerDesktopValues& values);
  TExplorerDesktopValues SaveDesktopState() const;
  void LoadState();
  void SaveState();

  // ---- published values
  bool DocPaneClosed() const;
  void SetDocPaneClosed(bool value);
  int DocSplit() const;
  void SetDocSplit(int value);
  // The filter state lives in the Checked state of the MemberFilterActions
  // (see ExplorerFilters.cpp); the Hide* values are their actions inverted.
  // A change rebuilds the members list (once, inside a filter update).
  bool HideAccessors() const;
  void SetHideAccessors(bool value);
  bool HideComponents() const;
  void SetHideComponents(bool value);
  bool HideControls() const;
  void SetHideControls(bool value);
  bool HideEventHandlers() const;
  void SetHideEventHandlers(bool value);
  bool HideRegions() const;
  void SetHideRegions(bool value);
  TCodeItems ClassMemFilter() const;
  void SetClassMemFilter(TCodeItems value);
  // The three tree options: a change rebuilds the tree.
  bool ShowAncestors() const;
  void SetShowAncestors(bool value);
  bool ShowAutomatedFilter() const { return showAutomatedFilter_; }
  void SetShowAutomatedFilter(bool value) { showAutomatedFilter_ = value; }
  bool ShowContainedRegions() const;
  void SetShowContainedRegions(bool value);
  bool ShowContainers() const;
  void SetShowContainers(bool value);
  bool ShowInterfaceSupport() const;
  void SetShowInterfaceSupport(bool value);
  bool ShowLocalProcs() const;
  void SetShowLocalProcs(bool value);
  bool ShowTypes() const;
  void SetShowTypes(bool value);
  bool ShowUnhandledTypes() const;
  void SetShowUnhandledTypes(bool value);
  int TipsHeight() const { return tipsHeight_; }
  void SetTipsHeight(int value) { tipsHeight_ = value; }
  TVisibilities VisibilityFilterSet() const;
  void SetVisibilityFilterSet(TVisibilities value);
  bool WarnExcludeModule() const { return warnExcludeModule_; }
  void SetWarnExcludeModule(bool value) { warnExcludeModule_ = value; }
  // The contents pane's height (layout 0) or width (layout 1); 0 writes
  // nothing.
  int Split() const;
  void SetSplit(int value);
  // The closed state of the active splitter.
  bool ContentsClosed() const;
  void SetContentsClosed(bool value);

  // ---- parts the host and the dock configuration reach
  TExplorerTreeState& TreeState() { return *treeState_; }
  TPopupMenu* MainPopup() const { return mainPopup_; }
  TToolbarDock* MemberTopDock() const { return memberTopDock_; }
  TToolbar* MembersToolbar() const { return membersToolbar_; }
  TToolbar* MembersFilterbar() const { return membersFilterbar_; }
  TToolbar* EntityInsightToolbar() const { return entityInsightToolbar_; }
  TToolbar* ContentsToolbar() const { return contentsToolbar_; }
  TTreeView* ContentsTree() const { return contentsTree_; }
  TListView* DetailsList() const { return detailsList_; }
  TPopupMenu* DetailsPopup() const { return detailsPopup_; }
  // The popup menu DetailsList shows now (RestoreDetailsPopup puts
  // DetailsPopup back).
  TPopupMenu* DetailsListPopup() const { return detailsListPopup_; }
  void SetDetailsListPopup(TPopupMenu* menu) { detailsListPopup_ = menu; }
  TActionList* GetDocActionList() const;

  // ---- the panes
  TPanel* LocationPnl() const { return locationPnl_; }
  TLabel* ModuleLbl() const { return moduleLbl_; }
  TLabel* LocationLbl() const { return locationLbl_; }
  TPanel* DocPanel() const { return docPanel_; }
  TQoShutter* DocShutter() const { return docShutter_; }
  TExplorerDocPane* DocPane() const { return docPane_; }
  TPanel* ExplorerPnl() const { return explorerPnl_; }
  TPanel* ContentsPnl() const { return contentsPnl_; }
  TQoShutter* VSplitter() const { return vSplitter_; }
  TQoShutter* HSplitter() const { return hSplitter_; }
  TPanel* DetailsPnl() const { return detailsPnl_; }
  TToolbarDock* TipsDock() const { return tipsDock_; }
  TCustomImageList* ModelImages() const { return modelImages_; }

  // ---- actions and timers
  TActionList* MainActions() const { return mainActions_.get(); }
  TActionList* ContentsActions() const { return contentsActions_.get(); }
  TActionList* DetailsActions() const { return detailsActions_.get(); }
  TActionList* MemberFilterActions() const { return memberFilterActions_.get(); }
  // The action of that name in any of the four lists; nullptr when none.
  TCustomAction* FindAction(StringView name) const;
  TMenuItem* ChangeVisibilityItem() const { return changeVisibilityItem_; }
  TMenuItem* FieldFilterItem() const { return fieldFilterItem_; }
  TMenuItem* AccessorsFilterItem() const { return accessorsFilterItem_; }
  // The item of MembersFilterbar, DetailsPopup, SortByPopupMenu,
  // ContentsPopup or CustomizePopup with that name (at any depth).
  TMenuItem* FindMenuItem(StringView name) const;
  TPopupMenu* SortByPopupMenu() const { return sortByPopupMenu_; }
  TPopupMenu* ContentsPopup() const { return contentsPopup_; }
  TPopupMenu* CustomizePopup() const { return customizePopup_; }
  TVisibilityFilterController* VisibilityFilter() const { return visibilityFilter_.get(); }
  TIntervalTimer& PopupTimer() const { return *popupTimer_; }
  TOneShotTimer& NavigateTimer() const { return *navigateTimer_; }
  TOneShotTimer& EntityInsightTimer() const { return *entityInsightTimer_; }
  TIntervalTimer& ClearMemberSearchTimer() const { return *clearMemberSearchTimer_; }

  // ---- language
  TSourceLanguage* CurrentLanguage() override { return language_; }
  void SetLanguage(TSourceLanguage* language);
  void LanguageChanged();
  // The module item's language made current when it differs.
  void SyncLanguage();

  // ---- options and layout
  void OptionsChanged(TRavonChanges groups);
  int Layout() const { return layout_; }
  void ApplyLayout(int layout);
  void ClampSplit();
  void FormResize();
  void UpdateLocationPanel();
  void UpdateDocPane();
  void UpdateDocTracking();
  void UpdateToolbars();
  // Whether the tree draws root lines (dmHierarchy only).
  bool ShowRootLines() const { return showRootLines_; }

  // ---- contents tree (ExplorerContents.cpp)
  // The tree builder's node factory: 1 an ancestor reference remembering
  // value, 2 an interface reference, 3 a region and 4 the "Module Search"
  // item, each owned by the form's reference items until the next rebuild;
  // nullptr for any other kind.
  TExplorerReferenceItem* CreateTreeNodeItem(std::uint8_t kind, TClassKind value);
  // nullptr for nullptr; the module item for a module section or uses
  // clause node; else the node's item.
  TCodeItem* NodeItem(const TTreeNode* node) const;
  TCodeItem* SelectedTreeItem() const { return NodeItem(contentsTree_->Selected()); }
  // The (selected) node's item when it is a class item, else nullptr.
  TClassItem* NodeClass(const TTreeNode* node) const;
  TClassItem* SelectedClass() const { return NodeClass(contentsTree_->Selected()); }
  TMessagesItem* SelectedMessages() const;
  // The selected item when it is a container, else the module item.
  TCodeItem* CurrentContainer() const;
  // An ancestor reference whose first child carries a class: true and that
  // class's kind.
  bool AncestorRefClassKind(const TTreeNode* node, TClassKind& kind) const;
  // The item's custom kind when it is ckCustom, else 0.
  static std::uint8_t CustomKindOf(const TCodeItem* item);
  TMessagesItem& DisplayErrors() const { return *displayErrors_; }
  TMessagesItem& LiveMetricsMessages() const { return *liveMetrics_; }
  // The category of the selected "Live Metrics" node or of a messages node
  // right below it; else empty.
  const String& SelectedMessageCategory() const { return selectedCategory_; }
  int ReferenceItemCount() const { return referenceItems_->Count(); }
  // True while a rebuild covers the tree.
  bool ContentsCovered() const { return contentsCover_ != nullptr; }

  // The tree rebuilt from the link's module around the class tree builder:
  // its state (expansion in dmHierarchy, top item, selection, horizontal
  // position, the metrics node) kept; the parse messages, the display
  // errors, Pascal's ancestor order hints and the "Live Metrics" node; the
  // default class selected when the tree had been empty. A failure still
  // releases the designer, ends the node update, removes the cover and
  // lowers both counters. Nothing while the contents are updating.
  void RebuildContents();
  // The first node (depth first) whose item is item focused, selected and
  // made visible; false when there is none.
  // Selects item's node (made visible); false when it has none. A node the
  // explorer selects itself (here and in SelectNodeByName) is shown in the
  // members list but never located in the editor: the caret stays where
  // the user put it.
  bool SelectItemNode(TCodeItem* item);
  // The first node whose item's generic name is name (the language's case
  // rule) and whose kind is in kinds.
  bool SelectNodeByName(const String& name, TCodeItems kinds);
  // The first node whose text is caption (ignoring case) becomes the top
  // item; the selected node is made visible. Nothing for "".
  void SelectNodeByCaption(const String& caption);
  // False while the link has an edit open or the tree is empty. Else the
  // designer's root class when the designer is active; then, when no class
  // is selected, the first module type of kind class, else interface, else
  // record, else any class-like kind, else the first container below the
  // module. True.
  bool SelectDefaultClassNode();
  // The selected node in the editor (see ExplorerContents.cpp).
  void LocateSelectedNode(bool focusEditor, bool includeModule, bool navigateReferences);
  void MakeNodeVisible(TTreeNode* node);
  // Selects node as the explorer's own choice (see SelectItemNode).
  void SelectNodeQuietly(TTreeNode* node);
  // The tree's handlers.
  void ContentsTreeChange(TTreeNode* node);
  void ContentsTreeClick();
  void ContentsTreeDblClicked();
  void ContentsTreeMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void ContentsTreeKeyDown(TWord& key, TShiftState shift);
  void ContentsTreeEditing(TTreeNode* node, bool& allowEdit);
  void ContentsTreeChangeEditText(TTreeNode* node, String& text);
  void ContentsTreeEdited(TTreeNode* node, String& text);
  void ContentsTreeCancelEdit();
  void SuppressEscapeKeyPress(char32_t& key);
  void SuppressEscapeKeyUp(TWord& key, TShiftState shift);
  // Enabled and visible state of the contents commands.
  void UpdateContentsActions();
  // What the related classes popup and a drag start are asked for (the
  // navigation and drag and drop hook in here).
  std::function<void(TTreeNode* node)> OnRelatedClassesPopup;
  std::function<void(TTreeNode* node)> OnBeginContentsDrag;

  // ---- the views
  // The members of the selected tree item again, unless filter updates are
  // held or no tree item is selected: the selection of the list is kept,
  // and, unless the "Module Search" node is selected, OnAutoSync runs.
  void FilterChange();
  // "Show All Members": with Ctrl held the kind group is inverted, else it
  // is unchecked when every visible item of it is checked and checked
  // otherwise; then the list is rebuilt once.
  void AllMembersButtonClick();
  // The accessors filter item in the kind group under the option
  // ExclusiveAccessFilter, else in a group of its own (0).
  void UpdateAccessorFilterGroup();
  // The designer filter toggles shown for the designer class kind (and the
  // option SplitControls); DesignerFiltersChanged then filters again.
  void UpdateDesignerFilterActions();
  void DesignerFiltersChanged();
  bool DesignerClassShown() const { return designerClassKind_ != 0; }
  // The members list order from the clicked item's tag (0..5); opening
  // either sort menu checks the current order's item.
  void ChangeSortMode(TMenuItem& item);
  void SortByPopupMenuPopup(TMenuItem& menu);
  // The contents tree order from the clicked item's tag (0..2); opening the
  // menu checks the current one.
  void ChangeContDisplayMode(TMenuItem& item);
  void ContentsOrderItemClick();
  void RearrangeModeActionExecute();
  void RearrangeImplModeActionExecute();
  // The member search text (the search bar keeps it in its edit once it is
  // on the form); entering rearrange mode clears it.
  const String& MemberSearchText() const { return memberSearchText_; }
  void SetMemberSearchText(const String& value) { memberSearchText_ = value; }
  // How often the members list was built (ShowMembers).
  std::uint64_t MembersBuildCount() const { return membersBuilt_; }
  // The automatic synchronisation with the editor after a filter change.
  TNotifyEvent OnAutoSync;
  int RearrangeMode() const { return rearrangeMode_; }
  void SetRearrangeMode(int mode);
  int DesignerClassKind() const { return designerClassKind_; }
  void SetDesignerClassKind(int kind);
  const String& PendingModuleLocate() const { return pendingLocate_; }
  void SetPendingModuleLocate(const String& fileName) { pendingLocate_ = fileName; }
  // The class of the selected node shown in the editor (focus: the editor
  // takes the focus).
  void LocateSelectedClass(bool focus);

  // ---- members list
  // DetailsList is an owner-data list over the display cache: one row per
  // cache row, its texts and images given by DetailsListData. ShowMembers
  // fills the cache with the members builder of the language for the
  // selected tree item (the designer attached meanwhile, and the designer
  // class kind taken from the listed class), sets the row count and restores
  // a remembered selection. A row outside the cache shows "out of sync" and
  // is skipped by selections, finding and locating.
  void ShowMembers();
  TDisplayCache& DisplayCache() { return displayCache_; }
  TCodeItemKind ViewKind() const { return viewKind_; }
  std::uint8_t ViewSubKind() const { return viewSubKind_; }
  // Nothing when both are unchanged; else the visibility filter's offer and
  // the add commands follow the classifier of the kind.
  void SetViewKind(TCodeItemKind kind, std::uint8_t subKind);
  // The "Module Search" node's view.
  bool ViewIsModuleSearch() const { return viewKind_ == ckCustom && viewSubKind_ == kCustomModuleSearch; }
  // ckClass .. ckRecordHelper.
  bool ViewIsClassifier() const;
  // The classifier of the view kind has visibility sections.
  bool ViewHasVisibility() const;
  // The image columns in front of a row's caption (0..3) for the view and
  // the option DetailsDisplayOptions; IconColumns is the count in force.
  int CountIconColumns() const;
  int IconColumns() const { return iconColumns_; }
  void UpdateIconColumns();
  // The caption indent of a row: -1 without icon columns, 1 with three,
  // else 0.
  static int IndentOfIconColumns(int columns);
  // The item of the focused row; nullptr when it is outside the cache.
  TCodeItem* FocusedMember();
  // The items of the selected rows (mode 0: container views; 1: also the
  // module search view, members of one classifier only; 2: also the module
  // search view, every row). With validate a selection across classifiers
  // raises kDifferentClassifiersText.
  std::vector<TCodeItem*> SelectedMembers(int mode, bool validate);
  // SelectedMembers(1); the container is the selected tree item, in the
  // module search view the owner of the first item (an empty list raises
  // kNoMembersSelectedText with validate).
  void GetSelection(TCodeItem*& container, std::vector<TCodeItem*>& list, bool validate);
  // The selected rows' items and the focused one remembered; the next
  // ShowMembers selects them again (RestoreMemberSelection).
  void RememberMemberSelection();
  bool HasPendingMemberSelection() const { return pendingSelection_.has_value(); }
  void RestoreMemberSelection();
  // The item shown in the editor at its target line (MemberTargetLine),
  // optionally added to the history, the editor focused or the component
  // selected in the designer.
  void LocateMember(TCodeItem* item, bool implementation, bool addHistory, bool focusEditor);
  // The focused row's member, or in a messages view its message.
  void LocateSelectedMember(bool implementation, bool focusEditor, bool addHistory);
  // The line LocateMember moves to (-1: nothing to locate) and the item it
  // shows there: for a routine outside rearrange mode 1 its implementation's
  // first body line (implementation) or its declaration's line.
  static int MemberTargetLine(TCodeItem& item, bool implementation, int rearrangeMode, TCodeItem*& target);
  // The member commands enabled for the view and selection.
  void UpdateDetailsActions();
  // The list's events.
  void DetailsListData(TListItem& item);
  void DetailsListDataFind(TItemFind find, const String& text, int start, bool wrap, int& index);
  void DetailsListCustomDrawItem(TCanvas& canvas, const TRect& rect, TListItem& item, const TItemDrawState& state,
                                 bool& defaultDraw);
  void DetailsListInfoTip(int index, String& tip);
  void DetailsListChange(int index);
  void DetailsListClick();
  void DetailsListDblClick();
  void DetailsListKeyDown(TWord& key, TShiftState shift);
  void DetailsListEditing(int index, bool& allowEdit);
  void DetailsListChangeEditText(int index, String& text);
  void DetailsListEdited(int index, String& text);
  void DetailsListCancelEdit(int index);
  void DetailsListResize();

  // ---- update counters
  void BeginContentsUpdate() { ++contentsUpdateCount_; }
  void EndContentsUpdate() { --contentsUpdateCount_; }
  bool ContentsUpdating() const { return contentsUpdateCount_ > 0; }
  void BeginDetailsUpdate() { ++detailsUpdateCount_; }
  void EndDetailsUpdate() { --detailsUpdateCount_; }
  bool DetailsUpdating() const { return detailsUpdateCount_ > 0; }
  // Raises the filter-update counter and locks the toolbar filter handler;
  // EndFilterUpdate unlocks it, lowers the counter and, when it reaches 0
  // and filter is set, runs FilterChange.
  void BeginFilterUpdate();
  void EndFilterUpdate(bool filter = true);
  bool FilterUpdating() const { return filterUpdateCount_ > 0; }

  // ---- label editing and keys
  bool LabelEditing() const { return labelEditing_; }
  void SetLabelEditing(bool value);
  bool IsShortCut(TWord key, TShiftState shift) override;
  void FilesDropped(const TStrings& files, int x, int y, bool& handled) override;
  void UpdateActions();

  // ---- posted items (see the header)
  std::uint64_t ModelGeneration() const { return generation_; }
  // Posts request about the node's / the row's item; false when there is
  // none or nothing can be posted.
  bool PostNodeRequest(TExplorerItemRequest request, const TTreeNode* node);
  bool PostRowRequest(TExplorerItemRequest request, int row);

  // ---- module editor access (each runs SyncLanguage first)
  TModuleItem* ModuleItem() const;
  TModuleEditor* ModuleEditor();
  IClassModuleEditor& ClassEditor();
  IRefactoringModuleEditor& RefactoringEditor();
  IPascalModuleEditor& PascalEditor();
  ICSharpModuleEditor& CSharpEditor();
  TDesignerInterface* Designer() const;
  TEditorInterface* EditorInterface() const;
  TEditSynchronizer* EditSynchronizer() const;
  TQorModuleLink* ModuleLink() const { return link_; }

  // The type queued for navigation by a reference node (NavigateTimer).
  const String& NavigationTarget() const { return navigateName_; }

 protected:
  void Resize() override;

 private:
  void FormCreate();
  void FormDestroy();
  void CreateParts();
  void CreateActions();
  TAction* AddAction(TActionList* list, const Char* name, const String& caption);
  void QueueTypeNavigation(const String& name, TClassKind kind) override;
  void CreateFilterActions();
  void CreateFilterItems();
  void CreateSortMenus();
  void CreateVisibilityFilter();
  TCustomAction* FilterAction(int index) const;
  void SetActionChecked(TCustomAction* action, bool value);
  void SetTreeOption(TCustomAction* action, bool value);
  void ToggleTreeOption(TCustomAction* action);
  void ApplyFonts();
  void WireContentsTree();
  void AddAncestorOrderHints(TModuleItem& module, TMessagesItem& messages) const;
  void RunItemRequest(TExplorerItemRequest request, TCodeItem* item, const String& text);
  void GotoAncestor(TClassItem* cls);
  TTreeNode* FindItemNode(const TCodeItem* item) const;
  void ControlScrolled();
  TQoShutter* ActiveSplitter() const;
  TControl* ClientExtentSource() const { return const_cast<TQoExplorerForm*>(this); }
  bool PostItem(TExplorerItemRequest request, TCodeItem* item, const String& text = String());
  void FormWndProc(TMessage& message);
  // ---- members list
  void CreateMemberActions();
  void WireDetailsList();
  bool PostListRequest(TExplorerItemRequest request, int value);
  void ListRequest(TExplorerItemRequest request, int value);
  void SetActionVisible(const Char* name, bool visible);
  void SetActionEnabled(const Char* name, bool enabled);
  struct TPendingMemberSelection {
    std::vector<TCodeItem*> items;
    TCodeItem* focused = nullptr;
  };
  std::optional<TPendingMemberSelection> pendingSelection_;
  int iconColumns_ = -1;
  bool AcceptToolbar(TToolbar* toolbar) const;

  struct TPostedItem {
    std::uint64_t generation;
    std::weak_ptr<TModuleItem> model;
    TCodeItem* item;
    TExplorerItemRequest request;
    String text;
  };

  // The form's controls (owned by the form as components).
  TPanel* locationPnl_ = nullptr;
  TLabel* moduleLbl_ = nullptr;
  TLabel* locationLbl_ = nullptr;
  String locationHint_;
  TPanel* docPanel_ = nullptr;
  TQoShutter* docShutter_ = nullptr;
  TExplorerDocPane* docPane_ = nullptr;
  TPanel* explorerPnl_ = nullptr;
  TPanel* contentsPnl_ = nullptr;
  TToolbarDock* contentsDock_ = nullptr;
  TToolbar* contentsToolbar_ = nullptr;
  TTreeView* contentsTree_ = nullptr;
  TQoShutter* vSplitter_ = nullptr;
  TQoShutter* hSplitter_ = nullptr;
  TPanel* detailsPnl_ = nullptr;
  TToolbarDock* memberTopDock_ = nullptr;
  TToolbar* membersToolbar_ = nullptr;
  TToolbar* membersFilterbar_ = nullptr;
  TToolbar* entityInsightToolbar_ = nullptr;
  TListView* detailsList_ = nullptr;
  TToolbarDock* tipsDock_ = nullptr;
  TPanel* tipsWindow_ = nullptr;
  TImageList* modelImages_ = nullptr;
  TMenuItem* refreshBtn_ = nullptr;
  TMenuItem* fieldFilterItem_ = nullptr;
  TMenuItem* accessorsFilterItem_ = nullptr;
  TMenuItem* changeVisibilityItem_ = nullptr;
  TPopupMenu* mainPopup_ = nullptr;
  TPopupMenu* contentsPopup_ = nullptr;
  TPopupMenu* detailsPopup_ = nullptr;
  TPopupMenu* sortPopup_ = nullptr;
  TPopupMenu* sortByPopupMenu_ = nullptr;
  TPopupMenu* historyPopup_ = nullptr;
  TPopupMenu* classHistoryPopup_ = nullptr;
  TPopupMenu* customizePopup_ = nullptr;
  TPopupMenu* detailsListPopup_ = nullptr;
  std::array<TToolbar*, 5> toolbars_{};
  TIntervalTimer* popupTimer_ = nullptr;
  TOneShotTimer* navigateTimer_ = nullptr;
  TOneShotTimer* entityInsightTimer_ = nullptr;
  TIntervalTimer* clearMemberSearchTimer_ = nullptr;

  // Taken out of the form's ownership (see the header), freed last.
  std::unique_ptr<TActionList> mainActions_;
  std::unique_ptr<TActionList> contentsActions_;
  std::unique_ptr<TActionList> detailsActions_;
  std::unique_ptr<TActionList> memberFilterActions_;
  std::vector<std::unique_ptr<TActionListState>> actionListStates_;

  // Observers.
  std::unique_ptr<TLanguageObserver> pascalObserver_;
  std::unique_ptr<TLanguageObserver> csharpObserver_;
  std::unique_ptr<TRavonOptionsObserver> optionsObserver_;
  std::unique_ptr<TSortingOptionsObserver> sortingObserver_;
  std::unique_ptr<TCurrentEntityObserver> entityObserver_;
  std::unique_ptr<TSearchBarOptionsObserver> searchBarObserver_;
  std::unique_ptr<TVisibilityFilterController> visibilityFilter_;

  // State.
  TQorModuleLink* link_ = nullptr;
  TSourceLanguage* language_ = nullptr;
  int contentsUpdateCount_ = 0;
  int detailsUpdateCount_ = 0;
  int filterUpdateCount_ = 0;
  int scrollDepth_ = 0;
  bool labelEditing_ = false;
  // The explorer, not the user, is selecting a node (SelectNodeQuietly).
  bool selectingNode_ = false;
  TCodeItemKind viewKind_ = ckNone;
  std::uint8_t viewSubKind_ = 0;
  int rearrangeMode_ = 0;
  int designerClassKind_ = 0;
  int layout_ = 0;
  int pendingSplit_ = 0;
  bool resizeSuspended_ = false;
  bool settled_ = false;
  bool showRootLines_ = true;
  String pendingLocate_;
  String navigateName_;
  TDisplayCache displayCache_;
  std::unique_ptr<TTreeViewContents> contents_;
  std::unique_ptr<TExplorerTreeState> treeState_;
  std::unique_ptr<TMessagesItem> displayErrors_;
  std::unique_ptr<TMessagesItem> liveMetrics_;
  std::unique_ptr<TExplorerReferenceItems> referenceItems_;
  String selectedCategory_;
  TControl* contentsCover_ = nullptr;
  std::uint64_t generation_ = 1;
  std::weak_ptr<TModuleItem> shownModel_;
  HWND window_ = 0;
  std::uint64_t nextTicket_ = 1;
  std::map<std::uint64_t, TPostedItem> posted_;

  // Filters (their state is in the actions).
  enum TFilterActionIndex {
    faField,
    faMethod,
    faProperty,
    faEvent,
    faResClause,
    faContainers,
    faTypes,
    faUnhandledTypes,
    faLocalProc,
    faAccessors,
    faComponent,
    faControl,
    faEventHandler,
    faRegion,
    faShowAncestorRefs,
    faShowInterfaceRefs,
    faShowContainedRegions,
    faCount
  };
  std::array<TCustomAction*, faCount> filterActions_{};
  TMenuItem* allMembersBtn_ = nullptr;
  String memberSearchText_;
  std::uint64_t membersBuilt_ = 0;
  bool showAutomatedFilter_ = false;
  bool warnExcludeModule_ = true;
  int tipsHeight_ = 108;
};

// The process-wide explorer; nullptr when there is none.
TQoExplorerForm* QoExplorerForm();

}  // namespace qor
