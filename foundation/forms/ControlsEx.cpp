#include "foundation/forms/ControlsEx.h"

#include <algorithm>

#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/ImgList.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

TPoint SystemBorderSize() { return TPoint{1, 1}; }

TRect MonitorWorkAreaAt(TPoint point) { return Application()->Screen().MonitorFromPoint(point).WorkareaRect; }

bool SafeSetFocus(TWinControl* control) {
  if (control == nullptr || !control->CanFocus()) return false;
  control->SetFocus();
  return true;
}

void SetWindowAlpha(TWinControl& window, int alpha) { window.SetLayered(alpha != 255, alpha); }

void TUpdateCoverControl::WndProc(TMessage& message) {
  if (message.Msg == WM_ERASEBKGND) {
    message.Result = 1;
    return;
  }
  TWinControl::WndProc(message);
}

std::unique_ptr<TUpdateCoverControl> CoverControl(TControl& tree) {
  auto cover = std::make_unique<TUpdateCoverControl>(nullptr);
  cover->SetParent(tree.Parent());
  cover->SetBoundsRect(tree.BoundsRect());
  return cover;
}

// ---- TSplitterEx ------------------------------------------------------------------------

namespace {

TSplitterPaintHook& SplitterPaintHook() {
  static TSplitterPaintHook hook;
  return hook;
}

}  // namespace

TSplitterPaintHook SetSplitterPaintHook(TSplitterPaintHook hook) {
  TSplitterPaintHook previous = std::move(SplitterPaintHook());
  SplitterPaintHook() = std::move(hook);
  return previous;
}

void TSplitterEx::Paint() {
  if (const TSplitterPaintHook& hook = SplitterPaintHook()) {
    hook(*this);
  } else {
    TSplitter::Paint();
  }
}

// ---- TEditEx ---------------------------------------------------------------------------

TEditEx::TEditEx(TComponent* owner) : TEdit(owner) {}

void TEditEx::SetPopupMenu(TPopupMenu* menu) {
  // The notification moves along with the pointer: without it popupMenu_ would dangle once the
  // menu is freed. A null menu just detaches the current one.
  if (popupMenu_ != nullptr) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = menu;
  if (popupMenu_ != nullptr) popupMenu_->FreeNotification(this);
}

void TEditEx::ContextPopup(TPoint screenPoint) {
  if (popupMenu_ == nullptr) return;
  popupMenu_->SetPopupComponent(this);
  popupMenu_->Popup(screenPoint.X, screenPoint.Y);
}

void TEditEx::KeyPress(char32_t& key) {
  TEdit::KeyPress(key);
  if (!autoComplete_ || key == 0 || key == 27 || ReadOnly()) return;
  const String text = Text();
  if (key == 8) {
    key = 0;
    if (SelLength() > 0) {
      const int start = SelStart();
      SetText(text.substr(0, static_cast<size_t>(start)) + text.substr(static_cast<size_t>(start + SelLength())));
      SetSelStart(start);
      return;
    }
    const int caret = CaretIndex();
    if (caret == 0) return;
    int from = caret - 1;
    const Char last = text[static_cast<size_t>(from)];
    const Char before = from > 0 ? text[static_cast<size_t>(from - 1)] : Char(0);
    if (last >= 0xDC00 && last <= 0xDFFF && before >= 0xD800 && before <= 0xDBFF) --from;
    SetText(text.substr(0, static_cast<size_t>(from)) + text.substr(static_cast<size_t>(caret)));
    SetSelStart(from);
    return;
  }
  if (key < 32) return;
  String typed;
  AppendCodePoint(typed, key);
  const String candidate = (SelLength() > 0 ? text.substr(0, static_cast<size_t>(SelStart())) : text) + typed;
  for (int i = 0; i < autoCompleteList_.Count(); ++i) {
    const String& entry = autoCompleteList_[i];
    if (entry.size() < candidate.size() || !StartsText(candidate, entry)) continue;
    const String completed = candidate + entry.substr(candidate.size());
    if (completed != text) SetText(completed);
    SetSelStart(static_cast<int>(candidate.size()));
    SetSelLength(static_cast<int>(completed.size() - candidate.size()));
    key = 0;
    return;
  }
}

void TEditEx::Notification(TComponent* component, TOperation operation) {
  TEdit::Notification(component, operation);
  if (operation == opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

// ---- TListViewEx -------------------------------------------------------------------------

void TListViewEx::RequestFitLastColumn(bool post) {
  if (post) {
    PostOrHandle(kFitLastColumnMessage);
  } else {
    FitLastColumn();
  }
}

void TListViewEx::PostOrHandle(UINT msg) {
  if (MainLoop() != nullptr) {
    static_cast<void>(PostMessage(Handle(), msg));
  } else {
    HandleMessage(msg);
  }
}

void TListViewEx::HandleMessage(UINT msg) {
  if (msg == kFitLastColumnMessage) {
    FitLastColumn();
  } else if (msg == kDblClickedMessage) {
    if (OnDblClicked) OnDblClicked(this);
  } else if (msg == kStartLabelEditMessage) {
    if (OnStartLabelEdit) OnStartLabelEdit(this);
    if (OnChangeEditText && IsEditing() && ItemFocused() >= 0) {
      TListItem& item = Item(EditingIndex());
      String text = item.Caption;
      OnChangeEditText(this, item, text);
      SetEditText(text);
    }
  }
}

void TListViewEx::WndProc(TMessage& message) {
  if (message.Msg == kFitLastColumnMessage || message.Msg == kDblClickedMessage ||
      message.Msg == kStartLabelEditMessage) {
    HandleMessage(message.Msg);
    return;
  }
  TListView::WndProc(message);
  if (message.Msg == WM_HSCROLL && OnHScroll) OnHScroll(this, message);
  if (message.Msg == WM_VSCROLL && OnVScroll) OnVScroll(this, message);
}

TCustomImageList* TListViewEx::GetDragImages() {
  if (!showDragImages_ || SelCount() != 1) return nullptr;
  if (!dragImages_) dragImages_ = new TCustomImageList(this);
  const TCustomImageList* small = SmallImages();
  dragImages_->SetSize(small ? small->Width() : 16, small ? small->Height() : 16);
  return dragImages_;
}

void TListViewEx::HintShow(THintInfo& info, bool& canShow) {
  if (!AskShowHintEvent(OnShowHint, info, canShow)) TListView::HintShow(info, canShow);
}

String TListViewEx::GetInfoTip(int index, bool fullText, const String& proposed, int bufferSize, TPoint cursor) {
  if (ShowHint() || !OnInfoTip) return proposed;
  if (infoTipInClientOnly_) {
    const TRect client = ClientRect();
    if (cursor.X < client.Left || cursor.X >= client.Right || cursor.Y < client.Top || cursor.Y >= client.Bottom)
      return String();
  }
  String tip = fullText ? Item(index).Caption : proposed;
  OnInfoTip(this, index, tip);
  const auto room = static_cast<std::size_t>(std::max(bufferSize - 1, 0));
  if (tip.size() > room) tip.resize(room);
  return tip;
}

void TListViewEx::EditStarted(int index) {
  TListView::EditStarted(index);
  PostOrHandle(kStartLabelEditMessage);
}

void TListViewEx::MouseDblClick() {
  TListView::MouseDblClick();
  PostOrHandle(kDblClickedMessage);
}

void TListViewEx::FitLastColumn() {
  auto& columns = Columns();
  if (columns.empty()) return;
  int others = 0;
  for (std::size_t i = 0; i + 1 < columns.size(); ++i) others += ColumnWidth(static_cast<int>(i));
  const int rest = ClientWidth() - others;
  columns.back().Width = rest < 0 ? 0 : rest;
}

void TListViewEx::DoEnter() {
  if (controlEditState_) guard_ = 1;
  TListView::DoEnter();
}

void TListViewEx::DoExit() {
  if (controlEditState_) guard_ = 0;
  TListView::DoExit();
}

void TListViewEx::MouseDown(TMouseButton, TShiftState, int, int) {
  if (controlEditState_) guard_ = guard_ == 1 ? 2 : 0;
}

void TListViewEx::KeyDown(TWord& key, TShiftState shift) {
  if (controlEditState_) guard_ = 0;
  TListView::KeyDown(key, shift);
}

bool TListViewEx::CanEdit(int index) {
  if (controlEditState_ && guard_ == 2) {
    guard_ = 0;
    return false;
  }
  return TListView::CanEdit(index);
}

void TListViewEx::SetSortColumn(int index, bool reversed) {
  if (index == sortColumn_ && reversed == sortReversed_) return;
  sortColumn_ = index;
  sortReversed_ = reversed;
  UpdateSortArrows();
}

void TListViewEx::UpdateSortArrows() {
  auto& columns = Columns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    TSortArrow arrow = TSortArrow::None;
    if (static_cast<int>(i) == sortColumn_) arrow = sortReversed_ ? TSortArrow::Down : TSortArrow::Up;
    columns[i].SortArrow = arrow;
  }
}

void TListViewEx::LoadItems(const TStrings& list) {
  BeginUpdate();
  Clear();
  for (int i = 0; i < list.Count(); ++i) AddItem(list[i], reinterpret_cast<std::intptr_t>(list.Objects(i)));
  EndUpdate();
}

void TListViewEx::RecreateWnd() {
  if (OnDestroyWnd) OnDestroyWnd(this);
  const int count = ItemCount();
  std::vector<bool> selected(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) selected[static_cast<std::size_t>(i)] = IsSelected(i);
  const int focused = ItemFocused();
  // The window goes with the rows' states; the rows come back from the
  // model, and so may their number have changed meanwhile (OnDestroyWnd).
  ClearSelection();
  SetItemFocused(-1);
  if (OnRecreating) OnRecreating(this);
  if (ItemCount() == count)
    for (int i = 0; i < count; ++i)
      if (selected[static_cast<std::size_t>(i)]) SetSelected(i, true);
  if (focused >= 0 && focused < ItemCount()) {
    SetItemFocused(focused);
    MakeVisible(focused);
  }
  UpdateSortArrows();
  if (OnCreateWnd) OnCreateWnd(this);
}

// ---- TDefaultEditPopupMenu ---------------------------------------------------------------

TDefaultEditPopupMenu::TDefaultEditPopupMenu(TCustomEdit* edit) : TPopupMenu(edit), edit_(edit) {
  AddItem(u"CutItem", u"Cu&t", [this](TObject*) { edit_->CutToClipboard(); });
  AddItem(u"CopyItem", u"&Copy", [this](TObject*) { edit_->CopyToClipboard(); });
  AddItem(u"PasteItem", u"&Paste", [this](TObject*) { edit_->PasteFromClipboard(); });
  AddItem(u"DeleteItem", u"&Delete", [this](TObject*) { edit_->ClearSelection(); });
  AddItem(String(), u"-", nullptr);
  AddItem(u"SelectAllItem", u"Select &All", [this](TObject*) { edit_->SelectAll(); });
  OnPopup = [this](TObject*) { UpdateItems(); };
}

TMenuItem* TDefaultEditPopupMenu::AddItem(const String& name, const String& caption, TNotifyEvent onClick) {
  auto* item = new TMenuItem(this);
  // The separator line has no name; the other items need theirs because UpdateItems finds them by
  // it.
  if (!name.empty()) item->SetName(name);
  item->SetCaption(caption);
  item->OnClick = std::move(onClick);
  Items().Add(item);
  return item;
}

void TDefaultEditPopupMenu::UpdateItems() {
  const bool selection = edit_->SelLength() > 0;
  const bool writable = !edit_->ReadOnly();
  auto set = [this](StringView name, bool enabled) {
    // FindComponent searches what the menu owns, which is why AddItem creates each item with the
    // menu as owner. A name that is not found is skipped, and the cast requires that these names
    // belong to menu items.
    if (auto* item = static_cast<TMenuItem*>(FindComponent(name))) item->SetEnabled(enabled);
  };
  set(u"CutItem", writable && selection);
  set(u"CopyItem", selection);
  set(u"PasteItem", writable);
  set(u"DeleteItem", writable && selection);
  set(u"SelectAllItem", !edit_->Text().empty());
}

}  // namespace qor
