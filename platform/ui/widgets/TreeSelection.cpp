// The tree view's selection: the native selection, the selection list with
// its primary node, the click and change rules, the delayed change, the
// right-click node and the selection kept across window recreation (see
// "Tree selection" in ComCtrls.h).
#include <algorithm>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/widgets/ComCtrls.h"

namespace qor {

namespace {

// Changes to the selected node go through NativeSelectWithShift, which asks OnChanging, moves
// selected_ and passes the change on at once or through a timer with this id. SelectionChanged
// then has SelectNode apply the click rules to selections_, whose first entry is the primary node,
// and ValidateSelection drops entries the current style no longer allows. Because selected_ moves
// first and the list follows, the two can differ while a delayed change is waiting. The selecting_
// flag stops native changes made inside the rules from running the rules again.
constexpr WPARAM kChangeTimerId = 1;

// Follows last children down and returns the node itself when it has none, or, with visibleOnly,
// when it is collapsed.
TTreeNode* LastNodeBelow(TTreeNode* node, bool visibleOnly) {
  while (node->Count() > 0 && (!visibleOnly || node->Expanded())) node = node->Item(node->Count() - 1);
  return node;
}

}  // namespace

// ---- nodes -----------------------------------------------------------------------------

TTreeNode* TTreeNode::GetPrev() const {
  // In tree order the node before this one is the deepest last descendant of the previous sibling;
  // a first child is preceded by its parent.
  if (TTreeNode* prev = GetPrevSibling()) return LastNodeBelow(prev, false);
  return parent_;
}

TTreeNode* TTreeNode::GetPrevVisible() const {
  if (TTreeNode* prev = GetPrevSibling()) return LastNodeBelow(prev, true);
  return parent_;
}

// Counts the steps back to the front of the tree, so the cost grows with the position. If A holds
// B and C, C steps to B and then to A, which gives 2.
int TTreeNode::AbsoluteIndex() const {
  int index = 0;
  for (const TTreeNode* n = GetPrev(); n; n = n->GetPrev()) ++index;
  return index;
}

bool TTreeNode::Selected() const { return selected_; }

void TTreeNode::SetSelected(bool value) {
  TTreeView* view = owner_->view_;
  if (value != selected_) {
    if (value) {
      static_cast<void>(view->NativeSelect(this));  // OnChanging may refuse
    } else if (view->selected_ == this) {
      static_cast<void>(view->NativeSelect(nullptr));
    }
  } else if (view->multiSelect_ && view->SelectionCount() > 1) {
    // The node is already selected, so NativeSelect might change nothing; the click rules run
    // directly, without modifier keys, and can make it the primary node.
    view->SelectWithShift(this, 0);
  }
}

// ---- the list --------------------------------------------------------------------------

int TTreeView::SelectionIndexOf(const TTreeNode* node) const {
  auto it = std::find(selections_.begin(), selections_.end(), node);
  return it == selections_.end() ? -1 : static_cast<int>(it - selections_.begin());
}

// The index is clamped, so a position past the end appends. Duplicates are not checked here:
// callers look the node up first or start from an empty list.
void TTreeView::InsertSelection(int index, TTreeNode* node) {
  index = std::clamp(index, 0, SelectionCount());
  node->selected_ = true;
  selections_.insert(selections_.begin() + index, node);
}

// The index must be valid. This clears the node's flag but leaves selected_ alone. Loops that call
// it run from the back, so that erasing does not shift entries still to be visited.
void TTreeView::RemoveSelectionAt(int index) {
  TTreeNode* node = selections_[static_cast<size_t>(index)];
  node->selected_ = false;
  selections_.erase(selections_.begin() + index);
}

TTreeNode* TTreeView::Selections(int index) const {
  if (index < 0 || index >= SelectionCount()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return selections_[static_cast<size_t>(index)];
}

TTreeNode* TTreeView::Selected() const {
  // While RightClick runs its handler, the node under the mouse stands in for the selected one;
  // selected_ itself does not change.
  if (rightClickSelect_ && rightClickNode_) return rightClickNode_;
  return selected_;
}

TTreeNode* TTreeView::CopySelection(std::vector<TTreeNode*>& list) const {
  list = selections_;
  return Selected();
}

// Drops the pointers held here to a node about to go. The list entry is erased before selected_ is
// replaced, so the new front cannot be the dying node. This replacement raises neither OnChanging
// nor OnChange.
void TTreeView::NodeDeleting(TTreeNode* node) {
  const int index = SelectionIndexOf(node);
  if (index >= 0) selections_.erase(selections_.begin() + index);
  node->selected_ = false;
  if (selected_ == node) selected_ = selections_.empty() ? nullptr : selections_.front();
  if (anchor_ == node) anchor_ = nullptr;
  if (rightClickNode_ == node) rightClickNode_ = nullptr;
  if (pendingChange_ == node) pendingChange_ = nullptr;
  if (editing_ == node) editing_ = nullptr;
  if (topItem_ == node) topItem_ = nullptr;
  if (OnDeletion && !HasState(csDestroying)) OnDeletion(this, node);
}

// Cancels a waiting change without delivering it.
void TTreeView::NodesChanged() { StopChangeTimer(); }

// ---- the native selection ------------------------------------------------------------------

bool TTreeView::NativeSelect(TTreeNode* node) { return NativeSelectWithShift(node, KeyboardShiftState()); }

bool TTreeView::NativeSelectWithShift(TTreeNode* node, TShiftState shift) {
  // False means nothing moved: the node was already current or OnChanging refused it. Clearing to
  // null is not put to OnChanging.
  if (node == selected_) return false;
  if (node) {
    bool allow = true;
    if (OnChanging) OnChanging(this, node, allow);
    if (!allow) return false;
  }
  // The old node loses its flag even if it stays in selections_; ValidateSelection sets the flag
  // again for entries it keeps.
  if (selected_) selected_->selected_ = false;
  selected_ = node;
  if (node) node->selected_ = true;
  NativeSelectionChanged(node, shift);
  return true;
}

void TTreeView::SetSelected(TTreeNode* node) { static_cast<void>(NativeSelect(node)); }

void TTreeView::ClearSelection() {
  // With no native selection NativeSelect(nullptr) would return at once, so remaining list entries
  // are removed directly.
  if (!selected_) {
    SelectOnly(nullptr);
    anchor_ = nullptr;
    return;
  }
  static_cast<void>(NativeSelect(nullptr));
  anchor_ = nullptr;
}

void TTreeView::NativeSelectionChanged(TTreeNode* node, TShiftState shift) {
  // A further change within the delay replaces the pending one and restarts the timer. With a
  // delay of 50, changes at 0 and 30 give one notification at about 80, for the later node.
  if (changeDelay_ > 0 && MainLoop() != nullptr) {
    pendingChange_ = node;
    pendingShift_ = shift;
    StartChangeTimer();
    return;
  }
  SelectionChanged(node, shift);
}

void TTreeView::SelectionChanged(TTreeNode* node, TShiftState shift) {
  if (!HandlesSelectionChange()) return;
  // Tells Select that the click rules have already run for this change.
  selectChanged_ = true;
  // Uses selected_, not the node passed in, which may be out of date after a delay. If SelectNode
  // is already running, this call does nothing and the outer one finishes the list.
  SelectNode(selected_, shift | ssLeft);
  if (OnChange) OnChange(this, node);
}

void TTreeView::StartChangeTimer() {
  StopChangeTimer();
  changeTimerOn_ = SetTimer(Handle(), kChangeTimerId, static_cast<UINT>(changeDelay_));
}

void TTreeView::StopChangeTimer() {
  if (!changeTimerOn_) return;
  changeTimerOn_ = false;
  if (HandleAllocated()) static_cast<void>(KillTimer(Handle(), kChangeTimerId));
}

void TTreeView::WndProc(TMessage& message) {
  if (message.Msg == WM_TIMER && message.WParam == kChangeTimerId) {
    // Window timers repeat, so it is stopped to fire once. Stopping comes first because a handler
    // may start a new delay, which a later stop would cancel.
    StopChangeTimer();
    SelectionChanged(pendingChange_, pendingShift_);
    return;
  }
  if (message.Msg == WM_VSCROLL) {
    const WPARAM code = message.WParam & 0xFFFF;
    if (code == SB_LINEUP && topItem_) {
      if (TTreeNode* previous = topItem_->GetPrevVisible()) topItem_ = previous;
    } else if (code == SB_LINEDOWN && topItem_) {
      if (TTreeNode* next = topItem_->GetNextVisible()) topItem_ = next;
    } else if (code == SB_THUMBPOSITION) {
      // The high word carries the row, counted from 0 over visible nodes: 3 gives the fourth one.
      // A row past the end gives the last visible node.
      int row = static_cast<int>((message.WParam >> 16) & 0xFFFF);
      TTreeNode* node = items_.GetFirstNode();
      while (node && row-- > 0 && node->GetNextVisible()) node = node->GetNextVisible();
      topItem_ = node;
    }
    return;
  }
  if (message.Msg == WM_HSCROLL) {
    horzPosition_ = ScrolledHorzPosition(horzPosition_, message.WParam);
    return;
  }
  TWinControl::WndProc(message);
}

// ---- the rules -----------------------------------------------------------------------

void TTreeView::SelectWithShift(TTreeNode* node, TShiftState shift) { SelectNode(node, shift | ssLeft); }

void TTreeView::SelectOnly(TTreeNode* node) {
  for (int i = SelectionCount() - 1; i >= 0; --i)
    if (selections_[static_cast<size_t>(i)] != node) RemoveSelectionAt(i);
  if (node && node != selected_ && !node->deleting_) static_cast<void>(NativeSelect(node));
  // After the loop the list holds at most this node; it is added if it was not there. A null node
  // leaves the list empty.
  if (node && !node->deleting_ && selections_.empty()) InsertSelection(0, node);
}

void TTreeView::ControlClick(TTreeNode* node) {
  if (node != selected_ && !node->deleting_) static_cast<void>(NativeSelect(node));
  // Looked up after NativeSelect, whose change handling can reorder the list when this is called
  // from outside SelectNode.
  const int index = SelectionIndexOf(node);
  if (index >= 0) {
    RemoveSelectionAt(index);
  } else {
    // A node toggled on goes to the front and so becomes the primary node.
    InsertSelection(0, node);
  }
}

// Selects the nodes from anchor_ to node, walking in the direction the caller worked out. With
// list [2] and anchor 2, a click on 5 inserts 3, 4 and 5 at the front, giving [5, 4, 3, 2].
void TTreeView::SelectShiftRange(TTreeNode* node, bool backward, bool clearOthers) {
  if (!node || node->deleting_ || !(multiSelectStyle_ & msShiftSelect)) {
    SelectOnly(node);
    return;
  }
  const bool visibleOnly = (multiSelectStyle_ & msVisibleOnly) != 0;
  std::vector<TTreeNode*> range;
  // When the node is the anchor the range stays empty, and the code at the end puts the node
  // itself in the list.
  if (node != anchor_) {
    for (TTreeNode* n = anchor_; n; n = backward ? (visibleOnly ? n->GetPrevVisible() : n->GetPrev())
                                                 : (visibleOnly ? n->GetNextVisible() : n->GetNext())) {
      range.push_back(n);
      if (n == node) break;
    }
  }
  if (clearOthers) {
    for (int i = SelectionCount() - 1; i >= 0; --i)
      if (std::find(range.begin(), range.end(), selections_[static_cast<size_t>(i)]) == range.end())
        RemoveSelectionAt(i);
  }
  for (TTreeNode* n : range)
    if (SelectionIndexOf(n) < 0) InsertSelection(0, n);
  const int index = SelectionIndexOf(node);
  if (index > 0) {
    // Moves the entry directly rather than through RemoveSelectionAt, so its selected flag stays
    // set.
    selections_.erase(selections_.begin() + index);
    selections_.insert(selections_.begin(), node);
  } else if (index < 0) {
    InsertSelection(0, node);
  }
}

// Applies the click rules for the given keys. The guard matters because SelectOnly and
// ControlClick call NativeSelect, which can lead back here; ScopeExit lifts it even if a handler
// throws.
void TTreeView::SelectNode(TTreeNode* node, TShiftState shift) {
  if (selecting_ || !(shift & ssLeft)) return;
  selecting_ = true;
  const ScopeExit done([this] { selecting_ = false; });
  // The anchor lives across consecutive Shift clicks, so a range from 2 to 5 can shrink to 2 to 3.
  // A click without Shift ends it.
  if (!(shift & ssShift)) anchor_ = nullptr;
  if (!multiSelect_ || !node) {
    SelectOnly(node);
  } else if (rangeSuspend_ == 0 && (shift & ssShift)) {
    // The list still has its former order here, so its front is the primary node from before this
    // click.
    if (!anchor_ && !selections_.empty()) anchor_ = selections_.front();
    if (!anchor_) {
      TTreeNode* first = items_.GetFirstNode();
      if (first && !first->IsVisible()) first = first->GetNextVisible();
      for (TTreeNode* n = first; n; n = n->GetNextVisible()) {
        if (n == selected_) {
          anchor_ = n;
          break;
        }
      }
    }
    const bool backward = anchor_ && node->AbsoluteIndex() < anchor_->AbsoluteIndex();
    if (shift & ssCtrl) {
      // With msControlSelect, Ctrl+Shift adds the range to the existing selection; otherwise the
      // range replaces it.
      SelectShiftRange(node, backward, !(multiSelectStyle_ & msControlSelect));
    } else {
      SelectShiftRange(node, backward, true);
    }
  } else if (shift & ssCtrl) {
    if (multiSelectStyle_ & msControlSelect) {
      ControlClick(node);
    } else {
      SelectOnly(node);
    }
  } else {
    const int index = SelectionIndexOf(node);
    if (index < 0) {
      SelectOnly(node);
    } else if (index > 0) {
      // A plain click on a node already in the list keeps the other entries and makes this one
      // primary.
      selections_.erase(selections_.begin() + index);
      selections_.insert(selections_.begin(), node);
    }
  }
  ValidateSelection();
}

void TTreeView::ValidateSelection() {
  if (selections_.empty()) return;
  // Siblings are compared with the primary node as it was on entry. The loop reaches it last, so
  // it can be dropped only after the others were checked against it.
  TTreeNode* primary = selections_.front();
  for (int i = SelectionCount() - 1; i >= 0; --i) {
    TTreeNode* node = selections_[static_cast<size_t>(i)];
    bool drop = node->deleting_ || (i > 0 && !multiSelect_) ||
                ((multiSelectStyle_ & msVisibleOnly) && !node->IsVisible()) ||
                ((multiSelectStyle_ & msSiblingOnly) && node->Parent() != primary->Parent());
    if (!drop && OnValidateSubSelection) {
      bool allow = true;
      // Asked only about nodes that pass the built-in tests, the primary node included.
      OnValidateSubSelection(this, primary, node, allow);
      drop = !allow;
    }
    if (drop) {
      RemoveSelectionAt(i);
    } else {
      node->selected_ = true;
    }
  }
}

void TTreeView::SetMultiSelect(bool value) {
  if (value == multiSelect_) return;
  if (!value) SelectOnly(selected_);
  multiSelect_ = value;
  ValidateSelection();
}

void TTreeView::SetMultiSelectStyle(TMultiSelectStyle value) {
  if (value == multiSelectStyle_) return;
  multiSelectStyle_ = value;
  ValidateSelection();
}

void TTreeView::AddSubSelection(TTreeNode* node, bool validate) {
  if (!multiSelect_) throw ETreeViewError(u"Multi-select mode must be enabled for this operation");
  if (node && !node->deleting_ && SelectionIndexOf(node) < 0) {
    // Position 1 needs a primary node at 0. Adding C to [A, B] gives [A, C, B].
    if (selections_.empty()) throw EListError(Format(u"List index out of bounds (%d)", {1}));
    InsertSelection(1, node);
  }
  if (validate) ValidateSelection();
}

void TTreeView::SelectNodeList(std::vector<TTreeNode*>& list) {
  // Changes the caller's list, which is why SelectNodeArray passes a copy.
  std::erase_if(list, [](const TTreeNode* n) { return n->deleting_; });
  if (list.empty()) {
    ClearNodeSelection(false);
  } else {
    if (list.front() != Selected()) static_cast<void>(NativeSelect(list.front()));
    for (int i = SelectionCount() - 1; i >= 0; --i)
      if (std::find(list.begin(), list.end(), selections_[static_cast<size_t>(i)]) == list.end()) RemoveSelectionAt(i);
    for (TTreeNode* n : list)
      if (SelectionIndexOf(n) < 0) InsertSelection(0, n);
    // The inserts above set the flags; this assignment then gives the entries the caller's order,
    // with the first as primary.
    selections_ = list;
  }
  ValidateSelection();
}

void TTreeView::SelectNodeArray(const std::vector<TTreeNode*>& nodes) {
  std::vector<TTreeNode*> list = nodes;
  SelectNodeList(list);
}

void TTreeView::ClearNodeSelection(bool keepPrimary) {
  for (int i = SelectionCount() - 1; i >= 1; --i) RemoveSelectionAt(i);
  if (!keepPrimary) {
    if (!selections_.empty()) RemoveSelectionAt(0);
    // Emptying the list does not move selected_, so it is cleared separately.
    static_cast<void>(NativeSelect(nullptr));
  }
}

void TTreeView::Deselect(TTreeNode* node) {
  // ControlClick toggles, so a node outside the list must not reach it or it would be added.
  if (node && SelectionIndexOf(node) >= 0) ControlClick(node);
}

// Looks for a node outside the selection: later siblings, then earlier ones, then the parent,
// climbing while the parent is selected too. With A, B, C and only B selected it gives C; with
// only C selected, B.
TTreeNode* TTreeView::NextToSelect() const {
  auto freeOfSelection = [](const TTreeNode* n) {
    if (n->selected_) return false;
    // A node below a selected one does not count as free, since deleting the selected one would
    // take it along.
    for (const TTreeNode* p = n->Parent(); p; p = p->Parent())
      if (p->selected_) return false;
    return true;
  };
  TTreeNode* node = selected_;
  while (node && node->selected_) {
    for (TTreeNode* n = node->GetNextSibling(); n; n = n->GetNextSibling())
      if (freeOfSelection(n)) return n;
    for (TTreeNode* n = node->GetPrevSibling(); n; n = n->GetPrevSibling())
      if (freeOfSelection(n)) return n;
    node = node->Parent();
  }
  return node;
}

// ---- mouse, keys and the window -------------------------------------------------------

void TTreeView::Select(TTreeNode* node, TShiftState shift) {
  // The rules have already run for this change; a second run would toggle a Ctrl-clicked node off
  // again.
  if (selectChanged_) {
    selectChanged_ = false;
  } else if (node) {
    SelectNode(selected_, shift | ssLeft);
  } else {
    ValidateSelection();
  }
  if (node && node != selected_) static_cast<void>(NativeSelectWithShift(node, shift));
}

TRect TTreeView::TextRect(const TTreeNode* node) const {
  const std::vector<TTreeNode*> rows = VisibleNodes();
  auto it = std::find(rows.begin(), rows.end(), node);
  // A node outside the visible rows gets an empty rectangle.
  if (it == rows.end()) return TRect{};
  const int row = static_cast<int>(it - rows.begin());
  String scratch;
  const int left = kIndent * (node->Level() + 1) + (images_ ? 16 + 2 : 0);
  const int width = static_cast<int>(node->TextIn(scratch).size()) * TCanvas::kCharWidth + 4;
  return TRect{left, row * itemHeight_, left + width, (row + 1) * itemHeight_};
}

void TTreeView::RightClick(int x, int y) {
  TPoint at = ClientToScreen(TPoint{x, y});
  bool handled = false;
  if (rightClickSelect_) {
    rightClickNode_ = GetNodeAt(x, y);
    // Clears the node when the handler ends, also by an exception, so Selected goes back to
    // selected_.
    const ScopeExit clear([this] { rightClickNode_ = nullptr; });
    if (OnContextPopup) OnContextPopup(this, at, handled);
  } else if (OnContextPopup) {
    OnContextPopup(this, at, handled);
  }
}

void TTreeView::ContextMenuKey() {
  const TRect r = selected_ ? TextRect(selected_) : ClientRect();
  const TPoint centre = ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
  bool handled = false;
  if (OnContextPopup) OnContextPopup(this, centre, handled);
}

void TTreeView::RecreateWnd() {
  DestroyWnd();
  RestoreAcrossRecreation();
  CreateWnd();
}

// Saves positions as absolute indexes, resets the node states and sets them again. Fields are
// written directly, so OnChanging and OnChange do not run.
void TTreeView::RestoreAcrossRecreation() {
  if (!restoreOnRecreate_ || items_.Count() == 0) return;
  const int top = topItem_ ? topItem_->AbsoluteIndex() : -1;
  std::vector<int> saved;
  const int single = selected_ ? selected_->AbsoluteIndex() : -1;
  const bool asList = multiSelect_ && SelectionCount() > 1;
  if (asList)
    for (const TTreeNode* n : selections_) saved.push_back(n->AbsoluteIndex());
  // The window goes: the platform's node states with it.
  std::vector<TTreeNode*> nodes;
  for (TTreeNode* n = items_.GetFirstNode(); n; n = n->GetNext()) nodes.push_back(n);
  for (TTreeNode* n : nodes) n->selected_ = false;
  if (asList) selections_.clear();
  selected_ = nullptr;
  topItem_ = nullptr;
  // The new window.
  auto at = [&nodes](int index) {
    // An index of -1, saved when there was no such node, gives null.
    return index >= 0 && index < static_cast<int>(nodes.size()) ? nodes[index] : nullptr;
  };
  topItem_ = at(top);
  if (asList) {
    for (int index : saved)
      if (TTreeNode* n = at(index)) InsertSelection(SelectionCount(), n);
    ValidateSelection();
    if (!selections_.empty()) {
      selected_ = selections_.front();
      selected_->selected_ = true;
    }
  } else if (TTreeNode* n = at(single)) {
    selected_ = n;
    n->selected_ = true;
    if (selections_.empty()) InsertSelection(0, n);
  }
}

}  // namespace qor
