// The explorer's view orders and rearrange mode: the members list's order
// (the sort menus), the contents tree's order, and the rearrange modes in
// which the list shows the code order for moving members (1: the
// declarations, 2: the implementations, Pascal only).
//
// Main thread only.
#pragma once

namespace qor {

class TMenuItem;
class TQoExplorerForm;

class TExplorerViewOrder {
 public:
  explicit TExplorerViewOrder(TQoExplorerForm& form) : form_(form) {}
  TExplorerViewOrder(const TExplorerViewOrder&) = delete;
  TExplorerViewOrder& operator=(const TExplorerViewOrder&) = delete;

  // ---- creation
  // The rearrange actions in MemberFilterActions and the hidden move
  // commands in DetailsActions.
  void CreateRearrangeActions();
  // SortByPopupMenu, the members order in DetailsPopup and the contents
  // order in ContentsPopup.
  void CreateSortMenus();

  // The members list order from the clicked item's tag (0..5); opening
  // either sort menu checks the current order's item.
  void ChangeSortMode(TMenuItem& item);
  void SortByPopupMenuPopup(TMenuItem& menu);
  // The contents tree order from the clicked item's tag (0..2); opening the
  // menu checks the current one.
  void ChangeContDisplayMode(TMenuItem& item);
  void ContentsOrderItemClick();

  // ---- rearrange mode
  void RearrangeModeActionExecute();
  void RearrangeImplModeActionExecute();
  int RearrangeMode() const { return rearrangeMode_; }
  void SetRearrangeMode(int mode);

 private:
  TQoExplorerForm& form_;
  int rearrangeMode_ = 0;
};

}  // namespace qor
