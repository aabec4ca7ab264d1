#include "foundation/controls/ComCtrlsEx.h"

#include <algorithm>
#include <vector>

namespace qor {

// ---- TTreeViewEx -------------------------------------------------------------------

TTreeViewEx::TTreeViewEx(TComponent* owner) : TTreeView(owner) {}

void TTreeViewEx::DoEnter() {
  if (controlEditState_) guard_ = TEditGuard::Entered;
  TTreeView::DoEnter();
}

void TTreeViewEx::DoExit() {
  if (controlEditState_) guard_ = TEditGuard::Idle;
  TTreeView::DoExit();
}

bool TTreeViewEx::CanEdit(TTreeNode* node) {
  if (controlEditState_ && guard_ == TEditGuard::Clicked) {
    guard_ = TEditGuard::Idle;
    return false;
  }
  return TTreeView::CanEdit(node);
}

void TTreeViewEx::EditStarted(TTreeNode* node) {
  TTreeView::EditStarted(node);
  PostOrHandle(kStartLabelEditMessage);
}

bool TTreeViewEx::CanExpand(TTreeNode* node) { return (dblClickExpand_ || !inDblClick_) && TTreeView::CanExpand(node); }

bool TTreeViewEx::CanCollapse(TTreeNode* node) {
  return (dblClickExpand_ || !inDblClick_) && TTreeView::CanCollapse(node);
}

bool TTreeViewEx::HandlesSelectionChange() const {
  return windowExists_ && !(suppressChangeWhenUpdating_ && Items().Updating()) && TTreeView::HandlesSelectionChange();
}

void TTreeViewEx::DestroyWnd() {
  windowExists_ = false;
  if (OnDestroyWnd) OnDestroyWnd(this);
  TTreeView::DestroyWnd();
}

void TTreeViewEx::CreateWnd() {
  TTreeView::CreateWnd();
  windowExists_ = true;
  if (OnCreateWnd) OnCreateWnd(this);
}

TCustomImageList* TTreeViewEx::GetDragImages() {
  if (!showDragImages_) return nullptr;
  if (!dragImages_) {
    dragImages_ = new TCustomImageList(this);
    dragImages_->SetSize(32, 32);
  }
  return dragImages_;
}

void TTreeViewEx::ScrollHorzTo(int position) {
  TMessage message;
  message.Msg = WM_HSCROLL;
  message.WParam = MakeScrollWParam(SB_THUMBPOSITION, position);
  WndProc(message);
}

void TTreeViewEx::HintShow(THintInfo& info, bool& canShow) {
  if (!AskShowHintEvent(OnShowHint, info, canShow)) TTreeView::HintShow(info, canShow);
}

String TTreeViewEx::GetInfoTip(TTreeNode* node, const String& proposed, int bufferSize) {
  if (ShowHint() || !OnInfoTip) return proposed;
  String tip = proposed;
  OnInfoTip(this, node, tip);
  const auto room = static_cast<std::size_t>(std::max(bufferSize - 1, 0));
  if (tip.size() > room) tip.resize(room);
  return tip;
}

void TTreeViewEx::EndEditNow() {
  if (IsEditing()) EndEdit(EditText(), true);
}

void TTreeViewEx::PostOrHandle(UINT msg) {
  if (MainLoop() != nullptr) {
    static_cast<void>(PostMessage(Handle(), msg));
  } else {
    HandleMessage(msg);
  }
}

void TTreeViewEx::HandleMessage(UINT msg) {
  if (msg == kDblClickedMessage) {
    if (OnDblClicked) OnDblClicked(this);
  } else if (msg == kStartLabelEditMessage) {
    // The editor may open with another text than the node shows.
    if (OnChangeEditText && IsEditing()) {
      String text = EditingNode()->Text();
      OnChangeEditText(this, EditingNode(), text);
      SetEditText(text);
    }
  }
}

void TTreeViewEx::WndProc(TMessage& message) {
  if (message.Msg == kDblClickedMessage || message.Msg == kStartLabelEditMessage) {
    HandleMessage(message.Msg);
    return;
  }
  TTreeView::WndProc(message);
  if (message.Msg == WM_HSCROLL && OnHScroll) OnHScroll(this, message);
  if (message.Msg == WM_VSCROLL && OnVScroll) OnVScroll(this, message);
}

void TTreeViewEx::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (controlEditState_) guard_ = guard_ == TEditGuard::Entered ? TEditGuard::Clicked : TEditGuard::Idle;
  TTreeView::MouseDown(button, shift, x, y);
  if (shift & (ssShift | ssAlt | ssCtrl)) EndEditNow();
}

void TTreeViewEx::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  inDblClick_ = false;
  TTreeView::MouseUp(button, shift, x, y);
  if (shift & (ssShift | ssAlt | ssCtrl)) EndEditNow();
}

void TTreeViewEx::MouseDblClick(TMouseButton button, TShiftState shift, int x, int y) {
  inDblClick_ = true;
  TTreeView::MouseDblClick(button, shift, x, y);
  inDblClick_ = false;
  PostOrHandle(kDblClickedMessage);
}

void TTreeViewEx::SelectionChangedAfterBulk(TTreeNode* before) {
  TTreeNode* now = Selected();
  if (now != before && OnChange) OnChange(this, now);
}

void TTreeViewEx::FullCollapseKeepSelection() {
  EndEditNow();
  TTreeNode* before = Selected();
  Items().BeginUpdate();
  SuspendShiftRanges();
  for (int i = 0; i < Items().RootCount(); ++i) Items().Root(i)->Collapse(true);
  ResumeShiftRanges();
  Items().EndUpdate();
  SelectionChangedAfterBulk(before);
}

void TTreeViewEx::FullExpandKeepSelection() {
  EndEditNow();
  Items().BeginUpdate();
  for (int i = 0; i < Items().RootCount(); ++i) Items().Root(i)->Expand(true);
  Items().EndUpdate();
  if (TTreeNode* selected = Selected()) selected->MakeVisible();
}

void TTreeViewEx::ExpandSiblings(bool expand) {
  EndEditNow();
  TTreeNode* selected = Selected();
  if (!selected) return;
  Items().BeginUpdate();
  SuspendShiftRanges();
  TTreeNode* parent = selected->Parent();
  const int count = parent ? parent->Count() : Items().RootCount();
  for (int i = 0; i < count; ++i) {
    TTreeNode* sibling = parent ? parent->Item(i) : Items().Root(i);
    sibling->SetExpanded(expand);
  }
  Items().EndUpdate();
  if (Selected()) Selected()->MakeVisible();
  SelectionChangedAfterBulk(selected);
  ResumeShiftRanges();
  ValidateSelection();
}

TTreeNode* TTreeViewEx::GetNodeAtEx(int x, int y, bool onItemOnly) const {
  TTreeNode* node = GetNodeAt(x, y);
  if (node && onItemOnly && (GetHitTestInfoAt(x, y) & htOnRight)) return nullptr;
  return node;
}

void TTreeViewEx::KeyDown(TWord& key, TShiftState shift) {
  if (!IsEditing()) {
    const TShiftState mods = shift & (ssShift | ssAlt | ssCtrl);
    if (mods == ssCtrl && key == VK_LEFT) {
      FullCollapseKeepSelection();
      key = 0;
    } else if (mods == ssCtrl && key == VK_RIGHT) {
      FullExpandKeepSelection();
      key = 0;
    } else if (mods == ssShift && key == VK_LEFT) {
      ExpandSiblings(false);
      key = 0;
    } else if (mods == ssShift && key == VK_RIGHT) {
      ExpandSiblings(true);
      key = 0;
    } else if (mods == ssCtrl && key == 'A' && MultiSelect() && handleSelectAll_) {
      if (OnSelectAll) OnSelectAll(this);
      swallowSelectAllChar_ = true;
      key = 0;
    }
  }
  if (key != 0 && controlEditState_) guard_ = TEditGuard::Idle;
  if (key != 0) TTreeView::KeyDown(key, shift);
}

void TTreeViewEx::KeyPress(char32_t& key) {
  if (swallowSelectAllChar_ && key == 1) {
    swallowSelectAllChar_ = false;
    key = 0;
    return;
  }
  swallowSelectAllChar_ = false;
  TTreeView::KeyPress(key);
}

// ---- THotKeyEx ---------------------------------------------------------------------

void THotKeyEx::KeyDown(TWord& key, TShiftState shift) {
  const TShiftState mods = shift & (ssShift | ssAlt | ssCtrl);
  if (key == VK_DELETE && mods != 0) {
    ChangeHotKey(ShortCut(VK_DELETE, mods));
    key = 0;
    return;
  }
  THotKey::KeyDown(key, shift);
}

// ---- routines ----------------------------------------------------------------------

void SetNodeBold(TTreeNode* node, bool bold) {
  if (node) node->SetBold(bold);
}

void SetNodeImages(TTreeNode* node, int index) {
  node->SetImageIndex(index);
  node->SetSelectedIndex(index);
}

int AddImageFrom(const TCustomImageList& source, TCustomImageList& target, int index) {
  const int result = target.Count();
  static_cast<void>(target.AddMasked(source.GetBitmap(index), clNone));
  return result;
}

void DrawImageListImage(const TCustomImageList& list, TCanvas& canvas, int x, int y, int index) {
  list.Draw(canvas, x, y, index, true);
}

}  // namespace qor
