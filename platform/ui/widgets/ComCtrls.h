// List views and tree views of the headless widget layer.
//
// TListView shows rows of items in report style (a caption and sub-items
// under columns). Rows are addressed by index. In the ordinary mode the
// view holds TListItem objects (Items()); in owner-data mode (SetOwnerData)
// it holds only a count (SetItemCount) and asks OnData for a row's texts
// each time it needs them, through a scratch item that is valid until the
// next request: painting asks only for the rows that are visible, and no
// other operation asks for any row but the one it hands out (Selected,
// ItemFocusedItem, a custom-draw call). Selection and focus are kept by row
// index in both modes; they change through SetSelected, SetItemIndex,
// SetItemFocused, ClearSelection and SelectAll from code as by the user's
// keys (Up, Down, Home, End, Page Up / Down move the focus and select the
// focused row alone; with Shift held and MultiSelect the range from the
// anchor), and fire OnSelectItem for each row whose state changed and
// OnChange when the focused row moved. Changing the rows (adding, deleting,
// a new count) keeps the selection of the rows that remain.
//
// Geometry: rows are ItemHeight pixels high (17 by default) below a header
// of HeaderHeight when ShowColumnHeaders is set; TopIndex is the first
// visible row and VisibleRowCount the rows that fit the client height.
// MakeVisible scrolls the least that shows a row. A column with AutoSize
// takes the width the others leave (the "fit last column" of the callers).
//
// Painting (Paint) draws each visible row into the control's canvas: the
// custom-draw hook OnCustomDrawItem gets the row's item and state
// (selected, focused, the list focused) and may draw it itself (clearing
// defaultDraw); the default fills the row (clHighlight when selected) and
// writes its caption. An empty list writes EmptyText instead.
//
// Owner data: FindItem answers the row a find request names (OnDataFind in
// owner-data mode, else the first caption, ignoring case, that begins with
// the text (partial) or equals it, from the start row on, wrapping to the
// first row when asked). InfoTip answers OnInfoTip's text for a row.
// Typing is an incremental search: each printable key press extends the
// typed text and selects and focuses the first row FindItem answers for it
// (wrapping), from the row after the focused one for the first character
// and from the focused row for the following ones; any other key starts
// the text anew.
//
// Label editing (not while ReadOnly): StartEdit asks OnEditing, then the
// edit's text from OnGetEditText (the caption when there is none); EndEdit
// ends it: a cancelled edit fires OnCancelEdit only, any other OnEdited,
// which may change the text (an ordinary row takes it as its caption). An
// edit whose row is deleted (or a new count drops) ends without an event.
//
// Drag and drop within the list: DragItem(from, to) is the user's drag of
// row from onto row to (to = -1: below the last row). The press that starts
// it makes an unselected row from the selected and focused one (a selected
// row keeps the selection and takes the focus). OnDragOver is asked
// with the point of the target row and accepts when it has no handler's
// "no" (without a handler nothing is accepted, as on the platform); an
// accepted drag then fires OnDragDrop at that point. GetItemAt answers the
// row under a point, -1 below the rows.
//
// TTreeView shows a tree of TTreeNode objects (Items(), a TTreeNodes):
// nodes with text, data, image indexes and their expanded state. A node's
// text is stored, or made by the node's TTreeNodeText each time it is drawn,
// measured, sorted, edited or read (a virtual text: the node keeps none);
// an edited or set text is stored. Expanding
// and collapsing fire OnExpanding / OnCollapsing (which may refuse) and
// OnExpanded / OnCollapsed. Selection: see "Tree selection" below. Label editing starts with StartEdit (refused while
// ReadOnly or when OnEditing clears allowEdit) and ends with EndEdit: OnEdited may change the new text; a cancelled
// edit changes nothing. AlphaSort and CustomSort order the children of every level (stable); with a SortType other than
// stNone (and no OnCompare) a new node takes its sorted place; FindData answers the first
// node, depth first, with the data. Deleting a node deletes its subtree,
// fires OnDeletion for each node (children first) and drops the deleted
// nodes from the selection. BeginUpdate / EndUpdate bracket a refill.
// GetNodeAt and GetHitTestInfoAt answer for a point with the rows Paint
// draws (indent, image, text); MouseDown is the user's press of a button
// over the tree (OnMouseDown).
//
// Tree selection. The native selection (Selected, the caret node) and each
// node's selected bit are what the platform's tree holds; on top of them the
// view keeps the selection list (Selections), whose entry 0 is the primary
// node. With MultiSelect off the list holds at most the native selection.
// Every change of the native selection (SetSelected, a click, the arrow
// keys) runs the selection change: at once, or with ChangeDelay above 0
// after that many milliseconds of quiet (one change for a burst, for its
// last node; adding or deleting a node drops a pending change). The change
// applies SelectNode with the native selection and the keyboard's modifiers
// (a click's own modifiers) plus ssLeft, then fires OnChange. SelectNode is
// the rule behind every click and change:
//   - nested calls do nothing; without ssShift the shift anchor is cleared;
//   - MultiSelect off, or no node: SelectOnly (the node alone);
//   - ssShift (while no bulk expand or collapse holds ranges back,
//     SuspendShiftRanges): the range from the anchor (else the primary, else
//     the first visible node with the native focus) to the node, stepping
//     over visible nodes with msVisibleOnly, else depth first; with
//     msShiftSelect off SelectOnly. Without ssCtrl, or without
//     msControlSelect, nodes outside the range leave; the range's new nodes
//     go in at index 0 in range order and the node becomes primary;
//   - ssCtrl with msControlSelect: the node is selected natively and leaves
//     the list when it was in it, else joins it at index 0; without
//     msControlSelect SelectOnly;
//   - else a node outside the list is selected alone, one inside it becomes
//     primary (the others stay);
//   - then ValidateSelection: from the last entry to the first, an entry
//     leaves when it is being deleted, is not the first while MultiSelect is
//     off, is hidden with msVisibleOnly, has another parent than the
//     primary's with msSiblingOnly, or OnValidateSubSelection refuses it
//     (asked for every entry, the primary too); entries that stay get their
//     selected bit.
// A click (Select) first applies SelectNode to the native selection with the
// click's modifiers unless the change of the click before was handled
// already, then selects the clicked node natively. With RightClickSelect a
// right click (RightClick) makes the node under the mouse the right-click
// node, which Selected answers while the context popup (OnContextPopup)
// runs. RecreateWnd saves the nodes' selection (by absolute index) and the
// top item, drops the list and restores both, validating the selection.
//
// Scrolling. A list or tree handles the scroll bars' messages WM_VSCROLL
// (SB_LINEUP / SB_LINEDOWN one row, SB_THUMBPOSITION to the row in the high
// word of wParam) and WM_HSCROLL (SB_LINEUP / SB_LINEDOWN kScrollLineWidth
// pixels, SB_THUMBPOSITION to the pixel in the high word; never below 0),
// which move TopIndex / TopItem and HorzPosition.
//
// Window life of the tree: RecreateWnd runs DestroyWnd before the old window
// goes and CreateWnd once the new one is there (both do nothing here).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/controls/EventFilter.h"

namespace qor {

class TCustomImageList;
class TListView;
class TTreeView;

inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr WPARAM SB_LINEUP = 0;
inline constexpr WPARAM SB_LINEDOWN = 1;
inline constexpr WPARAM SB_THUMBPOSITION = 4;
inline constexpr int kScrollLineWidth = 16;
// The wParam of a scroll message: the code, and the position in the high word.
constexpr WPARAM MakeScrollWParam(WPARAM code, int position = 0) {
  return code | (static_cast<WPARAM>(static_cast<std::uint16_t>(position)) << 16);
}
// The horizontal position after a WM_HSCROLL with wParam.
int ScrolledHorzPosition(int position, WPARAM wParam);

// ---- list view ------------------------------------------------------------------------

enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

// The sort arrow a column header shows.
enum class TSortArrow : std::uint8_t { None, Up, Down };

struct TListColumn {
  String Caption;
  int Width = 50;
  // Takes the width the other columns leave.
  bool AutoSize = false;
  TSortArrow SortArrow = TSortArrow::None;
};

class TListItem {
 public:
  String Caption;
  std::vector<String> SubItems;
  std::intptr_t Data = 0;
  int ImageIndex = -1;
  // The image of the state image list drawn in front of the caption.
  int StateIndex = -1;
  // Indentation of the caption, in image widths (a tree shown as a list).
  int Indent = 0;
  // The state of the row's check box (a list view with Checkboxes).
  bool Checked = false;
  // The row of the item (set by the view).
  int Index() const { return index_; }

 private:
  friend class TListView;
  int index_ = -1;
};

// The state a custom-draw hook gets with a row.
struct TItemDrawState {
  bool selected = false;
  bool focused = false;
  bool listFocused = false;
};

using TLVDataEvent = std::function<void(TObject* sender, TListItem& item)>;
// What a find request asks (the platform's find flags): a caption that
// begins with the text, or one that equals it.
enum class TItemFind : std::uint8_t { ifPartialString, ifExactString };
using TLVDataFindEvent =
    std::function<void(TObject* sender, TItemFind find, const String& text, int start, bool wrap, int& index)>;
using TLVInfoTipEvent = std::function<void(TObject* sender, int index, String& tip)>;
using TLVEditingEvent = std::function<void(TObject* sender, int index, bool& allowEdit)>;
using TLVEditedEvent = std::function<void(TObject* sender, int index, String& text)>;
using TLVIndexEvent = std::function<void(TObject* sender, int index)>;
using TLVSelectItemEvent = std::function<void(TObject* sender, int index, bool selected)>;
using TLVCustomDrawItemEvent = std::function<void(TObject* sender, TCanvas& canvas, const TRect& rect, TListItem& item,
                                                  const TItemDrawState& state, bool& defaultDraw)>;
using TDragOverEvent = std::function<void(TObject* sender, TObject* source, int x, int y, bool& accept)>;
using TDragDropEvent = std::function<void(TObject* sender, TObject* source, int x, int y)>;

class TListView : public TWinControl {
  QOR_PERSISTENT_CLASS(TListView)

 public:
  explicit TListView(TComponent* owner);
  ~TListView() override;

  // ---- appearance
  TViewStyle ViewStyle() const { return viewStyle_; }
  void SetViewStyle(TViewStyle value) { viewStyle_ = value; }
  std::vector<TListColumn>& Columns() { return columns_; }
  const std::vector<TListColumn>& Columns() const { return columns_; }
  // The drawn width of a column: an AutoSize column takes what the others
  // leave of the client width (never below 0). EListError outside the range.
  int ColumnWidth(int index) const;
  bool ShowColumnHeaders() const { return showColumnHeaders_; }
  void SetShowColumnHeaders(bool value) { showColumnHeaders_ = value; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  bool RowSelect() const { return rowSelect_; }
  void SetRowSelect(bool value) { rowSelect_ = value; }
  bool MultiSelect() const { return multiSelect_; }
  // Leaving multi-select keeps the focused row's selection only.
  void SetMultiSelect(bool value);
  const String& EmptyText() const { return emptyText_; }
  void SetEmptyText(const String& value) { emptyText_ = value; }
  TCustomImageList* SmallImages() const { return smallImages_; }
  void SetSmallImages(TCustomImageList* images) { smallImages_ = images; }
  TCustomImageList* StateImages() const { return stateImages_; }
  void SetStateImages(TCustomImageList* images) { stateImages_ = images; }
  // A check box in front of each row's caption: Space toggles the focused
  // row's, as a click on the box does (ToggleChecked).
  bool Checkboxes() const { return checkboxes_; }
  void SetCheckboxes(bool value) { checkboxes_ = value; }

  // ---- rows
  bool OwnerData() const { return ownerData_; }
  // Switching the mode empties the list.
  void SetOwnerData(bool value);
  int ItemCount() const;
  // Owner-data mode only (EInvalidOperation otherwise); a negative count
  // counts as 0.
  void SetItemCount(int count);
  // The item of a row: the held one, or in owner-data mode the scratch item
  // filled by OnData. EListError outside the rows.
  TListItem& Item(int index);
  // Ordinary mode only (EInvalidOperation in owner-data mode).
  TListItem& AddItem(const String& caption, std::intptr_t data = 0);
  TListItem& InsertItem(int index, const String& caption, std::intptr_t data = 0);
  void DeleteItem(int index);
  // Moves the item with its selection and focus.
  void MoveItem(int from, int to);
  void Clear();
  // The first row whose Data is data, -1 when none (ordinary mode).
  int IndexOfData(std::intptr_t data) const;
  // Held back repainting while filling; nests.
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  bool Updating() const { return updateCount_ > 0; }

  // ---- selection and focus
  bool IsSelected(int index) const;
  void SetSelected(int index, bool selected);
  int SelCount() const { return selCount_; }
  // The first selected row, -1 when none.
  int ItemIndex() const;
  // Selects the row alone and focuses it (-1 clears the selection).
  void SetItemIndex(int index);
  // The first selected row's item, nullptr when none.
  TListItem* Selected();
  int ItemFocused() const { return focused_; }
  void SetItemFocused(int index);
  TListItem* ItemFocusedItem();
  void ClearSelection();
  // MultiSelect only.
  void SelectAll();
  // Every selected row in order.
  std::vector<int> SelectedIndexes() const;

  // ---- check boxes
  // Flips the row's check box and focuses the row (a click on the box);
  // nothing without Checkboxes. EListError outside the rows.
  void ToggleChecked(int index);
  // Every checked row in order (ordinary mode).
  std::vector<int> CheckedIndexes() const;

  // ---- geometry
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int value);
  int HeaderHeight() const { return showColumnHeaders_ ? headerHeight_ : 0; }
  int TopIndex() const { return topIndex_; }
  // Clamped so that the last page stays full.
  void SetTopIndex(int value);
  // The horizontal scroll position in pixels.
  int HorzPosition() const { return horzPosition_; }
  void WndProc(TMessage& message) override;
  int VisibleRowCount() const;
  void MakeVisible(int index);
  // The rectangle of a row in client coordinates.
  TRect ItemRect(int index) const;
  int GetItemAt(int x, int y) const;

  // ---- finding, tips and label editing
  // The row the request names, -1 when none (see the header).
  int FindItem(TItemFind find, const String& text, int start, bool wrap);
  String InfoTip(int index);
  bool StartEdit(int index);
  bool IsEditing() const { return editing_ >= 0; }
  int EditingIndex() const { return editing_; }
  // The text the edit started with.
  const String& EditText() const { return editText_; }
  // The user's typing in the editor (nothing without an edit).
  void SetEditText(const String& value) {
    if (editing_ >= 0) editText_ = value;
  }
  void EndEdit(const String& text, bool cancel = false);
  // Ends an edit cancelled (nothing without one).
  void CancelEdit() { EndEdit(editText_, true); }
  // The user's double click: OnDblClick.
  virtual void MouseDblClick();

  // ---- drag and drop within the list
  bool DragItem(int from, int to);

  // ---- painting
  void Paint() override;

  TLVDataEvent OnData;
  TLVSelectItemEvent OnSelectItem;
  TNotifyEvent OnChange;
  TLVCustomDrawItemEvent OnCustomDrawItem;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TLVDataFindEvent OnDataFind;
  TLVInfoTipEvent OnInfoTip;
  TLVEditingEvent OnEditing;
  TLVEditedEvent OnGetEditText;
  TLVEditedEvent OnEdited;
  TLVIndexEvent OnCancelEdit;

 protected:
  void DefaultKeyDown(TWord key, TShiftState shift) override;
  void DefaultKeyPress(char32_t key) override;
  unsigned GetDialogCode() const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
  void MouseClick() override;
  // Whether a label edit of the row may start now (asked before OnEditing),
  // and that one began.
  virtual bool CanEdit(int /*index*/) { return true; }
  virtual void EditStarted(int /*index*/) {}

 private:
  void CheckOrdinary() const;
  void CheckIndex(int index) const;
  void Renumber(int from);
  void ChangeSelection(int index, bool selected);
  void MoveFocus(int index, TShiftState shift);
  void ClampRows();

  TViewStyle viewStyle_ = TViewStyle::vsReport;
  std::vector<TListColumn> columns_;
  bool showColumnHeaders_ = true;
  bool readOnly_ = false;
  bool rowSelect_ = false;
  bool multiSelect_ = false;
  bool checkboxes_ = false;
  String emptyText_;
  TCustomImageList* smallImages_ = nullptr;
  TCustomImageList* stateImages_ = nullptr;
  int editing_ = -1;
  String editText_;
  String typed_;
  bool ownerData_ = false;
  int virtualCount_ = 0;
  std::vector<std::unique_ptr<TListItem>> items_;
  TListItem scratch_;
  std::vector<char> selected_;  // per row
  int selCount_ = 0;
  int focused_ = -1;
  int anchor_ = -1;
  int itemHeight_ = 17;
  int headerHeight_ = 19;
  int topIndex_ = 0;
  int horzPosition_ = 0;
  int updateCount_ = 0;
};

// ---- tree view ------------------------------------------------------------------------

class TTreeNodes;
class TTreeNode;

// A node text made each time the tree or its user asks for it: the tree
// draws, measures, sorts and reads such a node's text through it, and the
// node stores none (texts that share their parts, such as paths, need not
// be kept whole once per node). It must not depend on what the node's data
// points to: a tree may be asked for its texts after its data went away.
class TTreeNodeText {
 public:
  virtual ~TTreeNodeText() = default;
  virtual String Make() const = 0;
};
using TTreeNodeTextPtr = std::shared_ptr<const TTreeNodeText>;

class TTreeNode {
 public:
  TTreeNode(const TTreeNode&) = delete;
  TTreeNode& operator=(const TTreeNode&) = delete;

  // The stored text, or the one the node's made text makes.
  String Text() const { return madeText_ != nullptr ? madeText_->Make() : text_; }
  // Stores the text; a made text the node had is dropped.
  void SetText(const String& value) {
    text_ = value;
    madeText_.reset();
  }
  // The node's text is made by text from now on (the stored text is
  // freed); nullptr goes back to a stored text, empty.
  void SetMadeText(TTreeNodeTextPtr text);
  const TTreeNodeTextPtr& MadeText() const { return madeText_; }
  std::intptr_t Data() const { return data_; }
  void SetData(std::intptr_t value) { data_ = value; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int value) { imageIndex_ = value; }
  int SelectedIndex() const { return selectedIndex_; }
  void SetSelectedIndex(int value) { selectedIndex_ = value; }
  int OverlayIndex() const { return overlayIndex_; }
  void SetOverlayIndex(int value) { overlayIndex_ = value; }

  TTreeNode* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(children_.size()); }
  // EListError outside 0 .. count-1.
  TTreeNode* Item(int index) const;
  // The position among the siblings.
  int Index() const;
  // 0 for a root node.
  int Level() const;
  bool HasChildren() const { return !children_.empty() || hasChildren_; }
  // Shows the expand button even without children (filled on expanding).
  void SetHasChildren(bool value) { hasChildren_ = value; }
  TTreeNode* GetFirstChild() const { return children_.empty() ? nullptr : children_.front(); }
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // The next node depth first, nullptr after the last.
  TTreeNode* GetNext() const;
  // The next node whose parents are all expanded.
  TTreeNode* GetNextVisible() const;
  // The node before this one depth first (the last node below the previous
  // sibling, else the parent), nullptr before the first.
  TTreeNode* GetPrev() const;
  // The previous node whose parents are all expanded.
  TTreeNode* GetPrevVisible() const;
  // The position in depth-first order over the whole tree.
  int AbsoluteIndex() const;
  // Whether the node is being deleted (it is then in no selection).
  bool Deleting() const { return deleting_; }
  // Native bold state (SetNodeBold).
  bool Bold() const { return bold_; }
  void SetBold(bool value) { bold_ = value; }
  // Every parent is expanded.
  bool IsVisible() const;
  bool HasAsParent(const TTreeNode* node) const;

  bool Expanded() const { return expanded_; }
  // Through the view's expanding / collapsing events; recurse does the
  // same for every node below.
  void Expand(bool recurse = false);
  void Collapse(bool recurse = false);
  void SetExpanded(bool value);
  // Expands the parents.
  void MakeVisible();

  // The node's selected bit.
  bool Selected() const;
  // A different value selects the node natively (true) or clears the
  // native selection when the node holds it (false); the same value, with
  // several nodes selected, makes the node primary.
  void SetSelected(bool value);
  bool Focused() const;

  // Deletes the node and its subtree (see the header).
  void Delete();
  void DeleteChildren();
  TTreeView* TreeView() const;

 private:
  friend class TTreeNodes;
  friend class TTreeView;
  explicit TTreeNode(TTreeNodes* owner) : owner_(owner) {}
  // The text without a copy when it is stored; a made one goes to scratch.
  const String& TextIn(String& scratch) const {
    if (madeText_ == nullptr) return text_;
    scratch = madeText_->Make();
    return scratch;
  }

  TTreeNodes* owner_;
  TTreeNode* parent_ = nullptr;
  std::vector<TTreeNode*> children_;
  String text_;
  TTreeNodeTextPtr madeText_;
  std::intptr_t data_ = 0;
  int imageIndex_ = -1;
  int selectedIndex_ = -1;
  int overlayIndex_ = -1;
  bool expanded_ = false;
  bool hasChildren_ = false;
  bool selected_ = false;
  bool deleting_ = false;
  bool bold_ = false;
};

class TTreeNodes {
 public:
  explicit TTreeNodes(TTreeView* view) : view_(view) {}
  ~TTreeNodes();
  TTreeNodes(const TTreeNodes&) = delete;
  TTreeNodes& operator=(const TTreeNodes&) = delete;

  // Every node.
  int Count() const { return count_; }
  int RootCount() const { return static_cast<int>(roots_.size()); }
  TTreeNode* Root(int index) const;
  TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front(); }

  // A node after the last sibling of sibling (a root when sibling is
  // nullptr or a root).
  TTreeNode* Add(TTreeNode* sibling, const String& text);
  TTreeNode* AddObject(TTreeNode* sibling, const String& text, std::intptr_t data);
  // A node after the last child of parent (a root when nullptr).
  TTreeNode* AddChild(TTreeNode* parent, const String& text);
  TTreeNode* AddChildObject(TTreeNode* parent, const String& text, std::intptr_t data);
  // The same, its text made when asked (see TTreeNodeText).
  TTreeNode* AddChildObject(TTreeNode* parent, TTreeNodeTextPtr text, std::intptr_t data);
  // A node before sibling (appended as a root when sibling is nullptr).
  TTreeNode* Insert(TTreeNode* sibling, const String& text);
  void Delete(TTreeNode* node);
  void Clear();
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  bool Updating() const { return updateCount_ > 0; }
  TTreeView* Owner() const { return view_; }

 private:
  friend class TTreeNode;
  friend class TTreeView;
  TTreeNode* InsertNode(TTreeNode* parent, int index, const String& text, std::intptr_t data,
                        TTreeNodeTextPtr made = nullptr);
  std::vector<TTreeNode*>& SiblingsOf(TTreeNode* parent) { return parent ? parent->children_ : roots_; }
  void Free(TTreeNode* node, bool notify);
  // Nodes come from chunks of the tree's own, kept at their high-water
  // mark (a refill of many nodes would otherwise spend its time in the
  // allocator); an emptied tree hands the slots out again in order.
  TTreeNode* NewNode();
  void ReleaseNode(TTreeNode* node);
  struct ChunkDeleter {
    void operator()(TTreeNode* chunk) const;
  };

  TTreeView* view_;
  std::vector<TTreeNode*> roots_;
  int count_ = 0;
  int updateCount_ = 0;
  std::vector<std::unique_ptr<TTreeNode, ChunkDeleter>> chunks_;
  size_t chunkIndex_ = 0;  // the chunk slots are handed out of
  size_t chunkUsed_ = 0;   // slots handed out of that chunk
  std::vector<TTreeNode*> freeNodes_;
};

enum class TSortType { stNone, stText, stData, stBoth };

using TTVChangingEvent = std::function<void(TObject* sender, TTreeNode* node, bool& allow)>;
using TTVChangedEvent = std::function<void(TObject* sender, TTreeNode* node)>;
using TTVEditingEvent = std::function<void(TObject* sender, TTreeNode* node, bool& allowEdit)>;
using TTVEditedEvent = std::function<void(TObject* sender, TTreeNode* node, String& text)>;
using TTVCompareEvent = std::function<void(TObject* sender, TTreeNode* a, TTreeNode* b, int& compare)>;
using TTVExpandingEvent = std::function<void(TObject* sender, TTreeNode* node, bool& allow)>;
using TTVExpandedEvent = std::function<void(TObject* sender, TTreeNode* node)>;
using TTVMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TTVValidateSubSelectionEvent =
    std::function<void(TTreeView* sender, TTreeNode* primary, TTreeNode* node, bool& allowSelected)>;
using TTVContextPopupEvent = std::function<void(TObject* sender, TPoint mousePos, bool& handled)>;

// The multi-selection rules (see the header).
using TMultiSelectStyle = unsigned;
inline constexpr TMultiSelectStyle msControlSelect = 1;
inline constexpr TMultiSelectStyle msShiftSelect = 2;
inline constexpr TMultiSelectStyle msVisibleOnly = 4;
inline constexpr TMultiSelectStyle msSiblingOnly = 8;

QOR_DECLARE_EXCEPTION(ETreeViewError, Exception);

// Where a point falls on a row of a tree (GetHitTestInfoAt): left of the
// node's icon, on its icon, on its label, right of the label; nowhere below
// the last row.
enum THitTest : std::uint8_t { htNowhere = 0, htOnIndent = 1, htOnIcon = 2, htOnLabel = 4, htOnRight = 8 };
inline constexpr std::uint8_t htOnItem = htOnIcon | htOnLabel;

class TTreeView : public TWinControl {
  QOR_PERSISTENT_CLASS(TTreeView)

 public:
  explicit TTreeView(TComponent* owner);
  ~TTreeView() override;

  TTreeNodes& Items() { return items_; }
  const TTreeNodes& Items() const { return items_; }
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* images) { images_ = images; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool value) { hideSelection_ = value; }
  // Whether a node's text that does not fit is shown whole in a tooltip
  // (on by default).
  bool ToolTips() const { return toolTips_; }
  void SetToolTips(bool value) { toolTips_ = value; }
  // Written (grey, centred) by Paint while the tree has no node.
  const String& EmptyText() const { return emptyText_; }
  void SetEmptyText(const String& value) { emptyText_ = value; }

  // ---- selection (see the header)
  // The right-click node while one is set with RightClickSelect, else the
  // native selection.
  TTreeNode* Selected() const;
  // Selects the node natively (OnChanging may refuse); nullptr clears the
  // native selection. The selection change follows.
  void SetSelected(TTreeNode* node);
  bool MultiSelect() const { return multiSelect_; }
  // Switching it off first selects Selected alone; then the selection is
  // validated.
  void SetMultiSelect(bool value);
  TMultiSelectStyle MultiSelectStyle() const { return multiSelectStyle_; }
  void SetMultiSelectStyle(TMultiSelectStyle value);
  // The user's click on a node with the modifiers.
  void Select(TTreeNode* node, TShiftState shift = 0);
  int SelectionCount() const { return static_cast<int>(selections_.size()); }
  // Entry 0 is the primary node.
  TTreeNode* Selections(int index) const;
  // Clears the native selection (and so the list).
  void ClearSelection();
  // Copies the list into list (cleared first) and answers Selected.
  TTreeNode* CopySelection(std::vector<TTreeNode*>& list) const;
  // SelectNode with shift plus ssLeft.
  void SelectWithShift(TTreeNode* node, TShiftState shift);
  // The rule behind every click and change (see the header).
  void SelectNode(TTreeNode* node, TShiftState shift);
  // Exactly these nodes (the first primary); the array form skips nodes
  // being deleted, the list form drops them from list first.
  void SelectNodeList(std::vector<TTreeNode*>& list);
  void SelectNodeArray(const std::vector<TTreeNode*>& nodes);
  // Adds node behind the primary. ETreeViewError "Multi-select mode must be
  // enabled for this operation" with MultiSelect off, EListError on an empty
  // selection (nothing changes).
  void AddSubSelection(TTreeNode* node, bool validate);
  // Removes the entries but the first; unless keepPrimary also the first
  // and the native selection.
  void ClearNodeSelection(bool keepPrimary);
  // A Ctrl click on a selected node.
  void Deselect(TTreeNode* node);
  // The node to select once the selected ones are removed.
  TTreeNode* NextToSelect() const;
  void ValidateSelection();
  // Bulk expanding and collapsing hold Shift ranges back while raised.
  void SuspendShiftRanges() { ++rangeSuspend_; }
  void ResumeShiftRanges() {
    if (rangeSuspend_ > 0) --rangeSuspend_;
  }
  int ShiftRangeSuspendCount() const { return rangeSuspend_; }
  TTreeNode* ShiftAnchor() const { return anchor_; }
  // Milliseconds of quiet before a native change is handled (0: at once).
  int ChangeDelay() const { return changeDelay_; }
  void SetChangeDelay(int value) { changeDelay_ = value < 0 ? 0 : value; }
  bool ChangePending() const { return changeTimerOn_; }
  bool RightClickSelect() const { return rightClickSelect_; }
  void SetRightClickSelect(bool value) { rightClickSelect_ = value; }
  TTreeNode* RightClickNode() const { return rightClickNode_; }
  // The user's right click at the point: OnContextPopup at it (with
  // RightClickSelect and a node there, Selected answers that node meanwhile).
  void RightClick(int x, int y);
  // The context-menu key: OnContextPopup at the centre of the selected
  // node's text in screen coordinates (the client's centre without one).
  void ContextMenuKey();
  // The window is made again: the selection and the top item survive.
  void RecreateWnd();
  bool RestoreOnRecreate() const { return restoreOnRecreate_; }
  void SetRestoreOnRecreate(bool value) { restoreOnRecreate_ = value; }
  // A node's text rectangle in client coordinates (empty when not shown).
  TRect TextRect(const TTreeNode* node) const;
  void WndProc(TMessage& message) override;

  // ---- label editing
  // OnEditing may refuse; then OnGetEditText may change the text the
  // editor starts with (the node's text).
  bool StartEdit(TTreeNode* node);
  bool IsEditing() const { return editing_ != nullptr; }
  // The text in the label editor while an edit runs; the user (or the
  // code that opens the editor) changes it with SetEditText.
  const String& EditText() const { return editText_; }
  void SetEditText(const String& value) {
    if (editing_) editText_ = value;
  }
  TTreeNode* EditingNode() const { return editing_; }
  void EndEdit(const String& text, bool cancel = false);

  // ---- order and search
  TSortType SortType() const { return sortType_; }
  // Setting a sort type other than stNone sorts at once.
  void SetSortType(TSortType value);
  // By text (case-insensitive), or OnCompare when assigned; every level.
  void AlphaSort();
  void CustomSort(const std::function<int(TTreeNode* a, TTreeNode* b)>& compare);
  TTreeNode* FindData(std::intptr_t data) const;

  // ---- rows
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int value) { itemHeight_ = value > 0 ? value : 1; }
  TTreeNode* TopItem() const { return topItem_; }
  void SetTopItem(TTreeNode* node) { topItem_ = node; }
  // The horizontal scroll position in pixels.
  int HorzPosition() const { return horzPosition_; }
  // The visible nodes from TopItem that fit the client height.
  std::vector<TTreeNode*> VisibleNodes() const;
  void Paint() override;
  // The geometry Paint uses: a row per visible node from TopItem, indented
  // kIndent per level and once more, the image (when there are images) and
  // then the text.
  static constexpr int kIndent = 19;
  // The node of the row at y, nullptr below the last one (x is not looked at).
  TTreeNode* GetNodeAt(int x, int y) const;
  // A THitTest value.
  std::uint8_t GetHitTestInfoAt(int x, int y) const;
  // The user pressed a mouse button over the tree: OnMouseDown.
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  // The user released it (the base does nothing).
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  // The user double-clicked at the point: the node there with children
  // expands or collapses (CanExpand / CanCollapse may hold it), then
  // OnDblClick.
  virtual void MouseDblClick(TMouseButton button, TShiftState shift, int x, int y);

  TTVChangingEvent OnChanging;
  TTVChangedEvent OnChange;
  TTVEditingEvent OnEditing;
  TTVEditedEvent OnEdited;
  TTVEditedEvent OnGetEditText;
  // An edit that ended cancelled (OnEdited does not run for it).
  TTVExpandedEvent OnCancelEdit;
  TTVCompareEvent OnCompare;
  TTVExpandingEvent OnExpanding;
  TTVExpandedEvent OnExpanded;
  TTVExpandingEvent OnCollapsing;
  TTVExpandedEvent OnCollapsed;
  TTVExpandedEvent OnDeletion;
  TTVMouseEvent OnMouseDown;
  TTVValidateSubSelectionEvent OnValidateSubSelection;
  TTVContextPopupEvent OnContextPopup;

 protected:
  void DefaultKeyDown(TWord key, TShiftState shift) override;
  unsigned GetDialogCode() const override { return DLGC_WANTARROWS; }
  // Hooks of the derived trees: whether a node may expand, collapse or
  // start a label edit now (asked before the events), that an edit began,
  // and whether a change of the native selection is handled at all.
  virtual bool CanExpand(TTreeNode* /*node*/) { return true; }
  virtual bool CanCollapse(TTreeNode* /*node*/) { return true; }
  virtual bool CanEdit(TTreeNode* /*node*/) { return true; }
  virtual void EditStarted(TTreeNode* /*node*/) {}
  virtual bool HandlesSelectionChange() const { return true; }
  // RecreateWnd's steps: the old window is about to go, the new one is there.
  virtual void DestroyWnd() {}
  virtual void CreateWnd() {}

 private:
  friend class TTreeNode;
  friend class TTreeNodes;
  void NodeDeleting(TTreeNode* node);
  void NodesChanged();
  void RestoreAcrossRecreation();
  // The list operations: a node joins at index with its bit set, or leaves
  // with its bit cleared.
  void InsertSelection(int index, TTreeNode* node);
  void RemoveSelectionAt(int index);
  int SelectionIndexOf(const TTreeNode* node) const;
  // The platform's own selection: the caret node and its bit.
  bool NativeSelect(TTreeNode* node);
  bool NativeSelectWithShift(TTreeNode* node, TShiftState shift);
  void NativeSelectionChanged(TTreeNode* node, TShiftState shift);
  void SelectionChanged(TTreeNode* node, TShiftState shift);
  void SelectOnly(TTreeNode* node);
  void SelectShiftRange(TTreeNode* node, bool backward, bool clearOthers);
  void ControlClick(TTreeNode* node);
  void StartChangeTimer();
  void StopChangeTimer();
  void SortLevel(std::vector<TTreeNode*>& nodes, const std::function<int(TTreeNode*, TTreeNode*)>& compare);

  TTreeNodes items_;
  TCustomImageList* images_ = nullptr;
  bool toolTips_ = true;
  bool readOnly_ = false;
  bool hideSelection_ = true;
  bool multiSelect_ = false;
  TMultiSelectStyle multiSelectStyle_ = msControlSelect;
  TTreeNode* selected_ = nullptr;
  TTreeNode* anchor_ = nullptr;
  std::vector<TTreeNode*> selections_;
  bool selecting_ = false;
  bool selectChanged_ = false;
  int rangeSuspend_ = 0;
  int changeDelay_ = 0;
  bool changeTimerOn_ = false;
  TTreeNode* pendingChange_ = nullptr;
  TShiftState pendingShift_ = 0;
  bool rightClickSelect_ = false;
  TTreeNode* rightClickNode_ = nullptr;
  bool restoreOnRecreate_ = true;
  TTreeNode* editing_ = nullptr;
  String editText_;
  TSortType sortType_ = TSortType::stNone;
  String emptyText_;
  int itemHeight_ = 17;
  TTreeNode* topItem_ = nullptr;
  int horzPosition_ = 0;
};

// ---- hot-key control ------------------------------------------------------------------------

// The platform's hot-key control: a key pressed with its modifiers becomes
// the hot key (OnChange); Backspace and Delete clear it, whatever the
// modifiers; a modifier key alone changes nothing.
class THotKey : public TWinControl {
  QOR_PERSISTENT_CLASS(THotKey)

 public:
  explicit THotKey(TComponent* owner);

  TShortCut HotKey() const { return hotKey_; }
  // From code: no OnChange.
  void SetHotKey(TShortCut value) { hotKey_ = value; }

  TNotifyEvent OnChange;

 protected:
  void DefaultKeyDown(TWord key, TShiftState shift) override;
  unsigned GetDialogCode() const override { return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS; }
  // Stores the hot key and fires OnChange.
  void ChangeHotKey(TShortCut value);

 private:
  TShortCut hotKey_ = scNone;
};

// ---- status bar -------------------------------------------------------------------------------

struct TStatusPanel {
  String Text;
  int Width = 50;
};

// The platform's status bar: 19 pixels high, aligned to the bottom, its
// panels from left to right, each as wide as its Width and as high as the
// bar. MouseDown, MouseClick and MouseDblClick are the user's mouse.
class TStatusBar : public TWinControl {
  QOR_PERSISTENT_CLASS(TStatusBar)

 public:
  explicit TStatusBar(TComponent* owner);

  std::vector<TStatusPanel>& Panels() { return panels_; }
  const std::vector<TStatusPanel>& Panels() const { return panels_; }
  // A panel's rectangle in client coordinates; an empty rectangle outside
  // 0 .. count-1.
  TRect PanelRect(int index) const;
  // Each panel's text at its left.
  void Paint() override;

  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void MouseClick() override;
  virtual void MouseDblClick();

 private:
  std::vector<TStatusPanel> panels_;
};

}  // namespace qor
