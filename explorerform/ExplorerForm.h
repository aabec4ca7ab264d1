// The explorer form: the module of the active editor as a contents tree
// (classes, namespaces, messages) above or beside a members list, with a
// location panel, a documentation pane and a tip pane.
//
// The form makes its controls (ExplorerControls.h), wires their events and
// keeps the module link, the language, the options and the posted items;
// its parts do the rest: the contents tree (ExplorerContents.h), the
// members list (ExplorerMembers.h), the member filters
// (ExplorerFilters.h), the view orders and rearrange mode
// (ExplorerViewOrder.h) and the panes (ExplorerPanes.h).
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
// Posted messages. A message the form posts about a tree node or a list row
// carries the model generation of the moment it was posted; the generation
// moves on at every ModuleChanged (the module was re-bound or re-parsed) and
// at every rebuild of the tree, and a message whose generation is no longer
// current, or whose model is gone, does nothing: no item of a replaced model
// is ever reached.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "explorer/views/ClassTreeBuilder.h"
#include "explorerform/ExplorerControls.h"
#include "explorerform/ExplorerPanes.h"
#include "foundation/forms/FormEx.h"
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
class TCurrentEntityObserver;
class TDesignerInterface;
class TEditSynchronizer;
class TEditorInterface;
class TExplorerContents;
class TExplorerFilters;
class TExplorerMembers;
class TExplorerModuleState;
class TExplorerViewOrder;
class TLanguageObserver;
class TModuleEditor;
class TModuleItem;
class TQorModuleLink;
class TSearchBarOptionsObserver;
class TSortingOptionsObserver;
class TSourceLanguage;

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

// An action named name with caption as its caption and hint, in list.
TAction* AddExplorerAction(TActionList* list, const Char* name, const String& caption);
// A menu item named name, owned by owner, added to parent.
TMenuItem* AddExplorerMenuItem(TComponent* owner, const String& name, TMenuItem& parent);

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
  void FormShow();
  void FormHide();
  // The host form's own activation event, when the parent is a form that
  // has one (also for kExplorerActivateMessage posted to the form's window).
  void FormActivate();
  bool InScroll() const { return scrollDepth_ > 0; }
  void LoadState();
  void SaveState();
  const String& PendingModuleLocate() const { return pendingLocate_; }
  void SetPendingModuleLocate(const String& fileName) { pendingLocate_ = fileName; }
  bool WarnExcludeModule() const { return warnExcludeModule_; }
  void SetWarnExcludeModule(bool value) { warnExcludeModule_ = value; }

  // ---- the parts
  const TExplorerControls& Controls() const { return controls_; }
  TExplorerContents& Contents() const { return *contents_; }
  TExplorerMembers& Members() const { return *members_; }
  TExplorerFilters& Filters() const { return *filters_; }
  TExplorerViewOrder& ViewOrder() const { return *viewOrder_; }
  TExplorerPanes& Panes() const { return *panes_; }

  // ---- actions
  TActionList* MainActions() const { return mainActions_.get(); }
  TActionList* ContentsActions() const { return contentsActions_.get(); }
  TActionList* DetailsActions() const { return detailsActions_.get(); }
  TActionList* MemberFilterActions() const { return memberFilterActions_.get(); }
  // The action of that name in any of the four lists; nullptr when none.
  TCustomAction* FindAction(StringView name) const;
  // The item of MembersFilterbar, DetailsPopup, SortByPopupMenu,
  // ContentsPopup or CustomizePopup with that name (at any depth).
  TMenuItem* FindMenuItem(StringView name) const;

  // ---- language
  TSourceLanguage* CurrentLanguage() override { return language_; }
  void SetLanguage(TSourceLanguage* language);
  void LanguageChanged();
  // The module item's language made current when it differs.
  void SyncLanguage();

  // ---- options
  void OptionsChanged(TRavonChanges groups);

  // ---- label editing and keys
  bool LabelEditing() const { return labelEditing_; }
  void SetLabelEditing(bool value);
  bool IsShortCut(TWord key, TShiftState shift) override;
  void FilesDropped(const TStrings& files, int x, int y, bool& handled) override;
  void UpdateActions();

  // ---- posted items (see the header)
  std::uint64_t ModelGeneration() const { return generation_; }
  // The model generation moves on (a rebuild of the tree).
  void AdvanceGeneration() { ++generation_; }
  // Posts request with text about item (the model shown now); false when
  // item is nullptr or nothing can be posted.
  [[nodiscard]] bool PostItem(TExplorerItemRequest request, TCodeItem* item, const String& text = String());
  // Posts a request of the members list; false when nothing can be posted.
  [[nodiscard]] bool PostListRequest(TExplorerItemRequest request, int value);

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

  // ---- navigation
  // The type queued for navigation by a reference node (NavigateTimer).
  const String& NavigationTarget() const { return navigateName_; }
  void QueueTypeNavigation(const String& name, TClassKind kind) override;

 protected:
  void Resize() override;

 private:
  void FormCreate();
  void FormDestroy();
  void CreateParts();
  void CreateActions();
  void WireContentsTree();
  void WireDetailsList();
  void ApplyFonts();
  void FormWndProc(TMessage& message);
  bool AcceptToolbar(TToolbar* toolbar) const;

  struct TPostedItem {
    std::uint64_t generation;
    std::weak_ptr<TModuleItem> model;
    TCodeItem* item;
    TExplorerItemRequest request;
    String text;
  };

  // The form's controls (owned by the form as components).
  TExplorerControls controls_;
  // The parts.
  std::unique_ptr<TExplorerContents> contents_;
  std::unique_ptr<TExplorerMembers> members_;
  std::unique_ptr<TExplorerFilters> filters_;
  std::unique_ptr<TExplorerViewOrder> viewOrder_;
  std::unique_ptr<TExplorerPanes> panes_;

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

  // State.
  TQorModuleLink* link_ = nullptr;
  TSourceLanguage* language_ = nullptr;
  int scrollDepth_ = 0;
  bool labelEditing_ = false;
  bool settled_ = false;
  bool warnExcludeModule_ = true;
  String pendingLocate_;
  String navigateName_;
  std::uint64_t generation_ = 1;
  HWND window_ = 0;
  std::uint64_t nextTicket_ = 1;
  std::map<std::uint64_t, TPostedItem> posted_;
};

// The process-wide explorer; nullptr when there is none.
TQoExplorerForm* QoExplorerForm();

}  // namespace qor
