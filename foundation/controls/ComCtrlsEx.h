// The add-in's tree and hot-key controls, and small tree and image-list
// routines.
//
// TTreeViewEx extends the tree view:
//   - the edit guard (ControlEditState, on by default): entering the tree
//     sets it to "entered"; a mouse press turns "entered" into "clicked" and
//     anything else into "idle"; a key press, leaving the tree and
//     ClearFocusClickGuard set "idle". A label edit about to start while
//     the guard is "clicked" is refused (and the guard goes idle): the click
//     that focuses the tree never starts an edit, the next one does;
//   - label editing: when an edit starts, the tree posts itself
//     kStartLabelEditMessage; its handler passes the node's text through
//     OnChangeEditText and puts the result into the editor (so the editor
//     may open with another text than the one shown). A cancelled edit fires
//     OnCancelEdit;
//   - double clicks: after the base handling the tree posts itself
//     kDblClickedMessage, whose handler fires OnDblClicked (after the double
//     click is fully processed). While a double click is under way and
//     DblClickExpand is off, nodes neither expand nor collapse;
//   - after a mouse press or release with Shift, Alt or Ctrl held a label
//     edit is cancelled (EndEditNow);
//   - keys (only while no label is edited; the key is consumed; the
//     modifiers must be exactly the one named): Ctrl+Left
//     FullCollapseKeepSelection, Ctrl+Right FullExpandKeepSelection,
//     Shift+Left ExpandSiblings(false), Shift+Right ExpandSiblings(true),
//     and with MultiSelect and HandleSelectAll Ctrl+A fires OnSelectAll (its
//     character is swallowed too);
//   - SuppressChangeWhenUpdating: while the nodes are in BeginUpdate the
//     selection change is not handled;
//   - EmptyTreeText: the grey text of an empty tree;
//   - GetNodeAtEx: the node at a point; with onItemOnly a point right of
//     the node's label gives none;
//   - window life: RecreateWnd's old window going clears WindowExists and
//     fires OnDestroyWnd, the new one sets it and fires OnCreateWnd; while
//     no window exists the selection change is not handled.
//     OnAfterDestroyWnd is kept for forms that set it; the tree never fires
//     it;
//   - OnHScroll / OnVScroll after the tree has handled a scroll message;
//     ScrollHorzTo scrolls to a horizontal position the same way;
//   - OnShowHint, when assigned, decides whether the tree's hint shows (it
//     shows unless the handler clears canShow); else the base decides;
//   - info tips: with ShowHint off and OnInfoTip assigned, GetInfoTip
//     passes the node and the proposed text through OnInfoTip and cuts the
//     result to bufferSize - 1 characters; otherwise the proposed text
//     stays. Losing the focus fires the OnKillFocus of every windowed
//     control.
//
// THotKeyEx: Delete with Shift, Alt or Ctrl (any of them) becomes the hot
// key, the key is consumed and OnChange fires; other keys go to the base.
//
// Main thread only.
#pragma once

#include "foundation/forms/ControlsEx.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/base/Canvas.h"
#include "platform/ui/base/ImgList.h"
#include "platform/ui/widgets/ComCtrls.h"

namespace qor {

// The edit guard's states.
enum class TEditGuard { Idle, Entered, Clicked };

using TChangeTreeEditTextEvent = std::function<void(TTreeView* sender, TTreeNode* node, String& text)>;
using TTVInfoTipEvent = std::function<void(TTreeView* sender, TTreeNode* node, String& text)>;

class TTreeViewEx : public TTreeView {
  QOR_PERSISTENT_CLASS(TTreeViewEx)

 public:
  explicit TTreeViewEx(TComponent* owner);

  bool ControlEditState() const { return controlEditState_; }
  void SetControlEditState(bool value) { controlEditState_ = value; }
  bool DblClickExpand() const { return dblClickExpand_; }
  void SetDblClickExpand(bool value) { dblClickExpand_ = value; }
  const String& EmptyTreeText() const { return EmptyText(); }
  void SetEmptyTreeText(const String& value) { SetEmptyText(value); }
  bool HandleSelectAll() const { return handleSelectAll_; }
  void SetHandleSelectAll(bool value) { handleSelectAll_ = value; }
  bool SuppressChangeWhenUpdating() const { return suppressChangeWhenUpdating_; }
  void SetSuppressChangeWhenUpdating(bool value) { suppressChangeWhenUpdating_ = value; }
  bool ShowDragImages() const { return showDragImages_; }
  void SetShowDragImages(bool value) { showDragImages_ = value; }
  // The images of a node being dragged: the tree's 32 by 32 drag image
  // list (owned by the tree), none while ShowDragImages is off.
  TCustomImageList* GetDragImages();

  TEditGuard EditGuard() const { return guard_; }
  void ClearFocusClickGuard() { guard_ = TEditGuard::Idle; }
  // Ends a label edit at once, cancelled.
  void EndEditNow();

  // Collapses every root recursively inside BeginUpdate / EndUpdate with
  // Shift ranges held back; a changed selection is then handled.
  void FullCollapseKeepSelection();
  // Expands every node and scrolls the selected one into view.
  void FullExpandKeepSelection();
  // Expands (collapses) every sibling of the selected node, not
  // recursively; nothing without a selected node.
  void ExpandSiblings(bool expand);
  TTreeNode* GetNodeAtEx(int x, int y, bool onItemOnly) const;
  // Dispatches a horizontal scroll to position (SB_THUMBPOSITION).
  void ScrollHorzTo(int position);
  bool WindowExists() const { return windowExists_; }
  String GetInfoTip(TTreeNode* node, const String& proposed, int bufferSize);
  void HintShow(THintInfo& info, bool& canShow) override;

  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseDblClick(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(TWord& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void WndProc(TMessage& message) override;

  TNotifyEvent OnDblClicked;
  TNotifyEvent OnSelectAll;
  TChangeTreeEditTextEvent OnChangeEditText;
  TNotifyEvent OnCreateWnd;
  TNotifyEvent OnDestroyWnd;
  TNotifyEvent OnAfterDestroyWnd;
  TScrollEvent OnHScroll;
  TScrollEvent OnVScroll;
  TTVInfoTipEvent OnInfoTip;
  TShowHintEvent OnShowHint;

 protected:
  void DoEnter() override;
  void DoExit() override;
  bool CanExpand(TTreeNode* node) override;
  bool CanCollapse(TTreeNode* node) override;
  bool CanEdit(TTreeNode* node) override;
  void EditStarted(TTreeNode* node) override;
  bool HandlesSelectionChange() const override;
  void DestroyWnd() override;
  void CreateWnd() override;

 private:
  // Posts a message to the tree, or handles it at once without a loop.
  void PostOrHandle(UINT msg);
  void HandleMessage(UINT msg);
  void SelectionChangedAfterBulk(TTreeNode* before);

  bool controlEditState_ = true;
  bool dblClickExpand_ = true;
  bool handleSelectAll_ = false;
  bool suppressChangeWhenUpdating_ = false;
  bool showDragImages_ = true;
  TEditGuard guard_ = TEditGuard::Idle;
  bool inDblClick_ = false;
  bool swallowSelectAllChar_ = false;
  bool windowExists_ = true;
  TCustomImageList* dragImages_ = nullptr;
};

class THotKeyEx : public THotKey {
  QOR_PERSISTENT_CLASS(THotKeyEx)

 public:
  using THotKey::THotKey;
  void KeyDown(TWord& key, TShiftState shift) override;
};

// Sets or clears the node's bold state (nothing for none).
void SetNodeBold(TTreeNode* node, bool bold);
// Sets the node's image index and selected index.
void SetNodeImages(TTreeNode* node, int index);
// Appends image index of source to target; answers its index there.
int AddImageFrom(const TCustomImageList& source, TCustomImageList& target, int index);
// Draws the image enabled.
void DrawImageListImage(const TCustomImageList& list, TCanvas& canvas, int x, int y, int index);

}  // namespace qor
