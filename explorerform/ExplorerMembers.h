// The explorer's members list: DetailsList, an owner-data list over the
// display cache.
//
// Filling. ShowMembers (not re-entered while the details update) raises
// the details-update counter for the whole fill and lowers it on every
// path: an edit in the list is cancelled, the cache is emptied, the view
// kind follows the selected tree item, the designer is attached, the
// designer class kind is taken from the listed class, the members builder
// of the language fills the cache, and the designer is released (also when
// the builder fails). The list's row count is then the cache's, a
// remembered selection comes back, and the member commands are updated.
//
// Rows. DetailsListData gives a row its caption, images and indent from
// its cache row ("out of sync" outside the cache); DetailsListCustomDrawItem
// paints it itself (colours by rearrange mode, container and favorite
// rows, the selection with and without the focus; the icon columns; the
// caption, or "Member not available" outside the cache; the focus
// rectangle). Typing finds by the rows' names (DetailsListDataFind).
//
// Locating. LocateMember shows a member in the editor: routines at their
// implementation's first body line or at their declaration, anything else
// at its own line; the editor's top line is the item's start line (with
// its documentation comment under ScrollToDoc). Editor positions are
// 0-based lines and character indexes; the model's columns are 1-based,
// and a message's line and column are both 1-based (as the parsers report
// them), so both are converted before the editor is moved.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "explorer/views/DisplayCache.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/widgets/ComCtrls.h"

namespace qor {

class TPopupMenu;
class TQoExplorerForm;
enum class TExplorerItemRequest : std::uint8_t;

class TExplorerMembers {
 public:
  explicit TExplorerMembers(TQoExplorerForm& form) : form_(form) {}
  TExplorerMembers(const TExplorerMembers&) = delete;
  TExplorerMembers& operator=(const TExplorerMembers&) = delete;

  // ---- creation
  void CreateMemberActions();

  // ---- update counter
  void BeginDetailsUpdate() { ++detailsUpdateCount_; }
  void EndDetailsUpdate() { --detailsUpdateCount_; }
  bool DetailsUpdating() const { return detailsUpdateCount_ > 0; }

  // ---- the popup menu
  // The popup menu DetailsList shows now (RestoreDetailsPopup puts
  // DetailsPopup back).
  TPopupMenu* DetailsListPopup() const { return detailsListPopup_; }
  void SetDetailsListPopup(TPopupMenu* menu) { detailsListPopup_ = menu; }
  void RestoreDetailsPopup();

  // ---- filling
  // ShowMembers fills the cache with the members builder of the language
  // for the selected tree item (the designer attached meanwhile, and the
  // designer class kind taken from the listed class), sets the row count
  // and restores a remembered selection. A row outside the cache shows
  // "out of sync" and is skipped by selections, finding and locating.
  void ShowMembers();
  TDisplayCache& DisplayCache() { return displayCache_; }
  // How often the members list was built (ShowMembers).
  std::uint64_t MembersBuildCount() const { return membersBuilt_; }

  // ---- the view kind
  TCodeItemKind ViewKind() const { return viewKind_; }
  std::uint8_t ViewSubKind() const { return viewSubKind_; }
  // Nothing when both are unchanged; else the visibility filter's offer and
  // the add commands follow the classifier of the kind.
  void SetViewKind(TCodeItemKind kind, std::uint8_t subKind);
  // The view kind forgotten without following it (a language change).
  void ResetViewKind(TCodeItemKind kind);
  // The "Module Search" node's view.
  bool ViewIsModuleSearch() const;
  // ckClass .. ckRecordHelper.
  bool ViewIsClassifier() const;
  // The classifier of the view kind has visibility sections.
  bool ViewHasVisibility() const;

  // ---- icon columns
  // The image columns in front of a row's caption (0..3) for the view and
  // the option DetailsDisplayOptions; IconColumns is the count in force.
  int CountIconColumns() const;
  int IconColumns() const { return iconColumns_; }
  void UpdateIconColumns();
  // The caption indent of a row: -1 without icon columns, 1 with three,
  // else 0.
  static int IndentOfIconColumns(int columns);

  // ---- selections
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

  // ---- locating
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

  // ---- the list's events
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
  // Posts request about the row's item (see ExplorerForm.h); false when
  // there is none or nothing can be posted.
  [[nodiscard]] bool PostRowRequest(TExplorerItemRequest request, int row);
  // A posted request of the list (ColumnWidth, FocusList).
  void ListRequest(TExplorerItemRequest request, int value);

 private:
  struct TPendingMemberSelection {
    std::vector<TCodeItem*> items;
    TCodeItem* focused = nullptr;
  };

  TListView& List() const;
  [[nodiscard]] bool PostListRequest(TExplorerItemRequest request, int value);
  void SetActionVisible(const Char* name, bool visible);
  void SetActionEnabled(const Char* name, bool enabled);

  TQoExplorerForm& form_;
  int detailsUpdateCount_ = 0;
  TPopupMenu* detailsListPopup_ = nullptr;
  TDisplayCache displayCache_;
  TCodeItemKind viewKind_ = ckNone;
  std::uint8_t viewSubKind_ = 0;
  std::optional<TPendingMemberSelection> pendingSelection_;
  int iconColumns_ = -1;
  std::uint64_t membersBuilt_ = 0;
};

}  // namespace qor
