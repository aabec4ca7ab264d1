/*
 * Implements a list view, a tree view with its node store, a hot-key field and a status bar. The
 * list keeps a selection flag per row beside the items, and single-row selection changes go
 * through one routine that updates flag, count and event together; focus, anchor and scroll
 * position are plain row numbers that must be corrected when rows come or go. Tree nodes live in
 * memory chunks owned by the node store, which tells its view before a node is destroyed. Keyboard
 * handling in both views ends in the same selection routines that programs call, and painting and
 * hit testing share one row geometry, so a change to the layout must be made in both.
 */
#include "platform/ui/widgets/ComCtrls.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/Graphics.h"
#include "platform/ui/base/ImgList.h"

namespace qor {

// ---- TListView ---------------------------------------------------------------------------

TListView::TListView(TComponent* owner) : TWinControl(owner) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 250, 150);
}

// Destroying runs here while the list's own fields still exist; by the time a base class
// destructor runs they are gone.
TListView::~TListView() { Destroying(); }

// A fixed column answers its own Width; an AutoSize column takes what the fixed ones leave of the
// client width. With a client width of 250 and fixed columns of 100 and 50 it gets 100, and 0 when
// the fixed ones already fill the width.
int TListView::ColumnWidth(int index) const {
  if (index < 0 || index >= static_cast<int>(columns_.size()))
    throw EListError(Format(u"List index out of bounds (%d)", {index}));
  const TListColumn& column = columns_[static_cast<size_t>(index)];
  if (!column.AutoSize) return column.Width;
  int others = 0;
  for (const TListColumn& c : columns_) {
    if (!c.AutoSize) others += c.Width;
  }
  return std::max(0, ClientWidth() - others);
}

void TListView::SetMultiSelect(bool value) {
  if (value == multiSelect_) return;
  multiSelect_ = value;
  if (!value) {
    for (int i = 0; i < ItemCount() && selCount_ > 0; ++i) {
      if (i != focused_ && selected_[static_cast<size_t>(i)]) ChangeSelection(i, false);
    }
    // Without a focused row the first selected one stays.
    for (int i = ItemIndex() + 1; selCount_ > 1 && i < ItemCount(); ++i) {
      if (selected_[static_cast<size_t>(i)]) ChangeSelection(i, false);
    }
  }
}

void TListView::SetOwnerData(bool value) {
  if (value == ownerData_) return;
  // Clear has to run in the old mode, so that the flags, the count and the row numbers of the
  // former rows are gone before ItemCount starts to answer from the other source.
  Clear();
  ownerData_ = value;
  // Clear resets this count only when leaving owner-data mode, so it is set here for the way in.
  virtualCount_ = 0;
}

int TListView::ItemCount() const { return ownerData_ ? virtualCount_ : static_cast<int>(items_.size()); }

// Negative counts become 0. Rows that remain keep their selection flags and new ones start
// unselected. Rows cut off leave the selection without an OnSelectItem call.
void TListView::SetItemCount(int count) {
  if (!ownerData_) throw EInvalidOperation(u"The item count is set only in owner-data mode");
  count = std::max(count, 0);
  // The flags about to be cut off must leave selCount_ first. With rows 2 and 7 selected, a shrink
  // from 10 to 5 takes the count from 2 to 1; otherwise loops that stop on selCount_ would look
  // for a row that no longer exists.
  if (count < virtualCount_) {
    for (int i = count; i < virtualCount_; ++i) {
      if (selected_[static_cast<size_t>(i)]) --selCount_;
    }
  }
  virtualCount_ = count;
  selected_.resize(static_cast<size_t>(count), 0);
  ClampRows();
}

void TListView::CheckOrdinary() const {
  if (ownerData_) throw EInvalidOperation(u"An owner-data list view holds no items");
}

void TListView::CheckIndex(int index) const {
  if (index < 0 || index >= ItemCount()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
}

// In ordinary mode the reference is to the stored item. In owner-data mode it is to the one
// scratch item, filled by OnData for this call: the next call overwrites it, so two rows can't be
// held at once and changes to it are not kept.
TListItem& TListView::Item(int index) {
  CheckIndex(index);
  if (!ownerData_) return *items_[static_cast<size_t>(index)];
  scratch_ = TListItem();
  scratch_.index_ = index;
  if (OnData) OnData(this, scratch_);
  // Set again because a handler may have assigned a whole item over the scratch one, and its index
  // with it.
  scratch_.index_ = index;
  return scratch_;
}

// Items carry their own row number, so each insertion, removal or move must renumber from the
// first row it touched. Rows before that are unchanged.
void TListView::Renumber(int from) {
  for (size_t i = static_cast<size_t>(std::max(from, 0)); i < items_.size(); ++i)
    items_[i]->index_ = static_cast<int>(i);
}

TListItem& TListView::AddItem(const String& caption, std::intptr_t data) {
  return InsertItem(ItemCount(), caption, data);
}

// The index is clamped instead of refused: -1 inserts at the top and a number past the end
// appends. The returned reference stays good while further rows are inserted, because the vector
// moves pointers and not the items themselves.
TListItem& TListView::InsertItem(int index, const String& caption, std::intptr_t data) {
  CheckOrdinary();
  index = std::clamp(index, 0, ItemCount());
  auto item = std::make_unique<TListItem>();
  item->Caption = caption;
  item->Data = data;
  TListItem& ref = *item;
  items_.insert(items_.begin() + index, std::move(item));
  // items_ and selected_ are parallel; a flag must be inserted at the same place or the flags of
  // all later rows would slip by one.
  selected_.insert(selected_.begin() + index, 0);
  Renumber(index);
  // Focus and anchor follow their rows. With the focus on row 3, an insertion at 3 moves it to 4,
  // and one at 4 leaves it alone. The -1 for no row stays, as index is at least 0 here.
  if (focused_ >= index) ++focused_;
  if (anchor_ >= index) ++anchor_;
  return ref;
}

// Removes the row without selection or change events. The focus, the anchor and an open edit are
// dropped when they were on this row and move up by one when they were below it.
void TListView::DeleteItem(int index) {
  CheckOrdinary();
  CheckIndex(index);
  // Must come before the erase, while the row's flag can still be read.
  if (selected_[static_cast<size_t>(index)]) --selCount_;
  items_.erase(items_.begin() + index);
  selected_.erase(selected_.begin() + index);
  Renumber(index);
  if (focused_ == index) {
    focused_ = -1;
  } else if (focused_ > index) {
    --focused_;
  }
  if (anchor_ == index) {
    anchor_ = -1;
  } else if (anchor_ > index) {
    --anchor_;
  }
  if (editing_ == index) {
    editing_ = -1;
  } else if (editing_ > index) {
    --editing_;
  }
  // With a row less the list may now be scrolled too far, so the top row is clamped again.
  ClampRows();
}

// Takes the row out and puts it back so that it ends up at index to, with its selection flag, and
// no event runs. Moving 1 to 3 in A B C D gives A C D B.
void TListView::MoveItem(int from, int to) {
  CheckOrdinary();
  CheckIndex(from);
  CheckIndex(to);
  if (from == to) return;
  // Maps an old row number to its new one. For a move from 1 to 3, row 1 becomes 3, 2 becomes 1, 3
  // becomes 2, and the others stay.
  auto shift = [&](int i) {
    if (i == from) return to;
    if (from < to && i > from && i <= to) return i - 1;
    if (to < from && i >= to && i < from) return i + 1;
    return i;
  };
  auto first = static_cast<size_t>(std::min(from, to));
  auto last = static_cast<size_t>(std::max(from, to));
  // One step of rotation moves the first element of the range behind the rest; the other branch
  // brings the last one to the front. Both vectors turn by the same amount to stay parallel.
  if (from < to) {
    std::rotate(items_.begin() + first, items_.begin() + first + 1, items_.begin() + last + 1);
    std::rotate(selected_.begin() + first, selected_.begin() + first + 1, selected_.begin() + last + 1);
  } else {
    std::rotate(items_.begin() + first, items_.begin() + last, items_.begin() + last + 1);
    std::rotate(selected_.begin() + first, selected_.begin() + last, selected_.begin() + last + 1);
  }
  Renumber(static_cast<int>(first));
  if (focused_ >= 0) focused_ = shift(focused_);
  if (anchor_ >= 0) anchor_ = shift(anchor_);
}

// Resets all row state without calling OnSelectItem or OnChange. It also ends an open edit without
// OnCancelEdit.
void TListView::Clear() {
  items_.clear();
  if (ownerData_) virtualCount_ = 0;
  selected_.clear();
  selCount_ = 0;
  focused_ = -1;
  anchor_ = -1;
  topIndex_ = 0;
  editing_ = -1;
}

// Linear search for the first item with this data. An owner-data list stores no items, so the
// answer there is -1.
int TListView::IndexOfData(std::intptr_t data) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i]->Data == data) return static_cast<int>(i);
  }
  return -1;
}

void TListView::EndUpdate() {
  if (updateCount_ > 0) --updateCount_;
}

// Brings the row numbers back into range after the list shrank. A focus, anchor or edit beyond the
// end is dropped instead of moved to the last row.
void TListView::ClampRows() {
  int count = ItemCount();
  if (focused_ >= count) focused_ = -1;
  if (anchor_ >= count) anchor_ = -1;
  if (editing_ >= count) editing_ = -1;
  SetTopIndex(topIndex_);
}

bool TListView::IsSelected(int index) const {
  CheckIndex(index);
  return selected_[static_cast<size_t>(index)] != 0;
}

// The single place where one row's flag changes, keeping selCount_ equal to the number of set
// flags. Callers must have checked the index. A row already in the wanted state raises no event,
// and a handler finds flag and count already updated.
void TListView::ChangeSelection(int index, bool selected) {
  char& flag = selected_[static_cast<size_t>(index)];
  if ((flag != 0) == selected) return;
  flag = selected ? 1 : 0;
  selCount_ += selected ? 1 : -1;
  if (OnSelectItem) OnSelectItem(this, index, selected);
}

// Changes the flag only; focus and anchor stay where they are. Without multi-select the other rows
// are deselected first, so that no handler sees two rows selected.
void TListView::SetSelected(int index, bool selected) {
  CheckIndex(index);
  if (selected && !multiSelect_) {
    // The test of selCount_ ends the loop as soon as nothing is selected, which spares a long
    // owner-data list a full pass.
    for (int i = 0; i < ItemCount() && selCount_ > 0; ++i) {
      if (i != index) ChangeSelection(i, false);
    }
  }
  ChangeSelection(index, selected);
}

// The first selected row, not the focused one; -1 when nothing is selected. The search for exactly
// 1 works because ChangeSelection stores just 0 or 1.
int TListView::ItemIndex() const {
  if (selCount_ == 0) return -1;
  auto it = std::find(selected_.begin(), selected_.end(), 1);
  return it == selected_.end() ? -1 : static_cast<int>(it - selected_.begin());
}

// Makes index the sole selected row, the anchor for later Shift ranges and the focused row. A
// negative index clears the selection but leaves focus and anchor. OnSelectItem comes for the rows
// that lose the selection, then for the new one, and OnChange last if the focus moved.
void TListView::SetItemIndex(int index) {
  if (index < 0) {
    ClearSelection();
    return;
  }
  CheckIndex(index);
  for (int i = 0; i < ItemCount() && selCount_ > 0; ++i) {
    if (i != index) ChangeSelection(i, false);
  }
  ChangeSelection(index, true);
  anchor_ = index;
  SetItemFocused(index);
}

TListItem* TListView::Selected() {
  int index = ItemIndex();
  return index < 0 ? nullptr : &Item(index);
}

// Moves the focus without touching the selection. Any negative index means no row and is stored as
// -1, the value the other methods compare with. OnChange runs only for a real change.
void TListView::SetItemFocused(int index) {
  if (index >= 0) CheckIndex(index);
  if (index < 0) index = -1;
  if (index == focused_) return;
  focused_ = index;
  if (OnChange) OnChange(this);
}

TListItem* TListView::ItemFocusedItem() { return focused_ < 0 ? nullptr : &Item(focused_); }

void TListView::ClearSelection() {
  for (int i = 0; i < ItemCount() && selCount_ > 0; ++i) ChangeSelection(i, false);
}

void TListView::SelectAll() {
  if (!multiSelect_) return;
  for (int i = 0; i < ItemCount(); ++i) ChangeSelection(i, true);
}

// Ascending row numbers. The search stops once selCount_ rows are found, so it relies on that
// count matching the flags.
std::vector<int> TListView::SelectedIndexes() const {
  std::vector<int> result;
  for (size_t i = 0; i < selected_.size() && result.size() < static_cast<size_t>(selCount_); ++i) {
    if (selected_[i]) result.push_back(static_cast<int>(i));
  }
  return result;
}

void TListView::ToggleChecked(int index) {
  CheckIndex(index);
  if (!checkboxes_) return;
  TListItem& item = Item(index);
  item.Checked = !item.Checked;
  SetItemFocused(index);
  if (OnChange) OnChange(this);
}

// Reads the stored items, so the result is empty in owner-data mode.
std::vector<int> TListView::CheckedIndexes() const {
  std::vector<int> rows;
  for (const auto& item : items_) {
    if (item->Checked) rows.push_back(item->Index());
  }
  return rows;
}

// At least 1, because the row calculations divide by the height. A new height changes how many
// rows fit, hence the new clamp of the top row.
void TListView::SetItemHeight(int value) {
  itemHeight_ = std::max(value, 1);
  SetTopIndex(topIndex_);
}

// Whole rows only: 100 pixels below the header with rows of 16 give 6. Paint rounds up instead, to
// draw the partly shown last row too.
int TListView::VisibleRowCount() const { return std::max(0, (ClientHeight() - HeaderHeight()) / itemHeight_); }

// The low word of wParam is the scroll code and the high word the thumb position, so a thumb
// position is at most 65535. The result is kept from going below 0 but has no upper limit here;
// other codes leave the position as it was.
int ScrolledHorzPosition(int position, WPARAM wParam) {
  const WPARAM code = wParam & 0xFFFF;
  if (code == SB_LINEUP) position -= kScrollLineWidth;
  if (code == SB_LINEDOWN) position += kScrollLineWidth;
  if (code == SB_THUMBPOSITION) position = static_cast<int>((wParam >> 16) & 0xFFFF);
  return std::max(position, 0);
}

// The two scroll messages are consumed here and don't reach the base class, even with a code that
// moves nothing.
void TListView::WndProc(TMessage& message) {
  if (message.Msg == WM_VSCROLL) {
    const WPARAM code = message.WParam & 0xFFFF;
    if (code == SB_LINEUP) SetTopIndex(topIndex_ - 1);
    if (code == SB_LINEDOWN) SetTopIndex(topIndex_ + 1);
    if (code == SB_THUMBPOSITION) SetTopIndex(static_cast<int>((message.WParam >> 16) & 0xFFFF));
    return;
  }
  if (message.Msg == WM_HSCROLL) {
    horzPosition_ = ScrolledHorzPosition(horzPosition_, message.WParam);
    return;
  }
  TWinControl::WndProc(message);
}

// Limits the top row so that the last page stays full: 10 rows with 4 fitting allow 0 to 6. At
// least one row is taken to fit, so in a very low control the last row can still become the top
// one.
void TListView::SetTopIndex(int value) {
  int last = std::max(0, ItemCount() - std::max(VisibleRowCount(), 1));
  topIndex_ = std::clamp(value, 0, last);
}

// Scrolls as little as possible: a row above the window becomes the top row, one below it the last
// whole row. With 4 rows fitting and top row 2, row 8 gives top row 5, showing 5 to 8.
void TListView::MakeVisible(int index) {
  CheckIndex(index);
  int rows = std::max(VisibleRowCount(), 1);
  if (index < topIndex_) {
    SetTopIndex(index);
  } else if (index >= topIndex_ + rows) {
    SetTopIndex(index - rows + 1);
  }
}

// The index is not checked. A row scrolled out above gets a top less than the header's height, and
// DragItem passes ItemCount() on purpose to get the place just below the last row.
TRect TListView::ItemRect(int index) const {
  int top = HeaderHeight() + (index - topIndex_) * itemHeight_;
  return TRect{0, top, ClientWidth(), top + itemHeight_};
}

// The test against the header must come first: integer division rounds toward zero, so a point
// just above the first row would otherwise count as that row.
int TListView::GetItemAt(int /*x*/, int y) const {
  if (y < HeaderHeight()) return -1;
  int row = topIndex_ + (y - HeaderHeight()) / itemHeight_;
  return row >= 0 && row < ItemCount() ? row : -1;
}

// Looks from start downwards, including start, ignoring case; with wrap it goes on from row 0 and
// looks at each row at most once. With 5 rows and start 3 the order is 3, 4, 0, 1, 2. In
// owner-data mode the search is left to OnDataFind, and an index out of range from it counts as
// not found.
int TListView::FindItem(TItemFind find, const String& text, int start, bool wrap) {
  const int count = ItemCount();
  if (count == 0) return -1;
  start = std::clamp(start, 0, count - 1);
  if (ownerData_) {
    int index = -1;
    if (OnDataFind) OnDataFind(this, find, text, start, wrap, index);
    return index >= 0 && index < count ? index : -1;
  }
  const String wanted = AnsiUpperCase(text);
  for (int step = 0; step < count; ++step) {
    const int row = start + step;
    if (row >= count && !wrap) break;
    const String caption = AnsiUpperCase(items_[static_cast<size_t>(row % count)]->Caption);
    const bool match = find == TItemFind::ifExactString ? caption == wanted : caption.starts_with(wanted);
    if (match) return row % count;
  }
  return -1;
}

String TListView::InfoTip(int index) {
  CheckIndex(index);
  String tip;
  if (OnInfoTip) OnInfoTip(this, index, tip);
  return tip;
}

// Opens the edit of a row's caption after readOnly_, CanEdit and OnEditing have all agreed. An
// edit still open is cancelled first, even if the new one is then refused. OnGetEditText may
// replace the text to be edited without changing the caption.
bool TListView::StartEdit(int index) {
  if (readOnly_ || index < 0 || index >= ItemCount()) return false;
  if (editing_ >= 0) EndEdit(editText_, true);
  if (!CanEdit(index)) return false;
  bool allow = true;
  if (OnEditing) OnEditing(this, index, allow);
  if (!allow) return false;
  String text = Item(index).Caption;
  if (OnGetEditText) OnGetEditText(this, index, text);
  editing_ = index;
  editText_ = text;
  EditStarted(index);
  return true;
}

void TListView::MouseDblClick() {
  if (OnDblClick) OnDblClick(this);
}

// Does nothing when no edit is open. Otherwise OnEdited may change the text before it is stored;
// in owner-data mode nothing is stored here, so the handler has to keep it.
void TListView::EndEdit(const String& text, bool cancel) {
  const int index = editing_;
  if (index < 0) return;
  // Cleared before the handlers run, so that an EndEdit called from one of them finds no edit open
  // and returns.
  editing_ = -1;
  if (cancel) {
    if (OnCancelEdit) OnCancelEdit(this, index);
    return;
  }
  String s = text;
  if (OnEdited) OnEdited(this, index, s);
  // The row is tested again because OnEdited may have removed rows.
  if (!ownerData_ && index < ItemCount()) items_[static_cast<size_t>(index)]->Caption = s;
}

// Performs a whole drag within the list: press on from, move over to, drop. A to of -1 means the
// empty space below the last row. Without an OnDragOver handler the drop is refused; the result
// tells whether it was accepted.
bool TListView::DragItem(int from, int to) {
  CheckIndex(from);
  if (to != -1) CheckIndex(to);
  // The press that starts the drag: an unselected row becomes the selected
  // one; a selected row keeps the selection and takes the focus.
  if (IsSelected(from)) {
    SetItemFocused(from);
  } else {
    SetItemIndex(from);
  }
  TRect r = ItemRect(to == -1 ? ItemCount() : to);
  // A point 4 pixels into the row and at half its height, so that GetItemAt in a handler finds the
  // target row when it is scrolled into view.
  int x = r.Left + 4;
  int y = r.Top + itemHeight_ / 2;
  bool accept = false;
  if (OnDragOver) {
    accept = true;
    OnDragOver(this, this, x, y, accept);
  }
  if (accept && OnDragDrop) OnDragDrop(this, this, x, y);
  return accept;
}

void TListView::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Font = Font();
  int count = ItemCount();
  if (count == 0) {
    if (!emptyText_.empty()) {
      canvas.Font.Color = clGrayText;
      canvas.TextOut(std::max(0, (ClientWidth() - canvas.TextWidth(emptyText_)) / 2), HeaderHeight() + 4, emptyText_);
    }
    return;
  }
  int height = ClientHeight() - HeaderHeight();
  // Rounded up so that a partly visible row at the bottom is drawn: 100 pixels with rows of 16
  // give 7.
  int rows = height <= 0 ? 0 : (height + itemHeight_ - 1) / itemHeight_;
  int last = std::min(count, topIndex_ + rows);
  bool listFocused = Focused();
  for (int i = topIndex_; i < last; ++i) {
    TListItem& item = Item(i);
    TItemDrawState state{selected_[static_cast<size_t>(i)] != 0, i == focused_, listFocused};
    TRect rect = ItemRect(i);
    bool defaultDraw = true;
    // Font and brush are set anew for each row, since a selected row or a handler may have changed
    // them for the one before.
    canvas.Font = Font();
    canvas.Brush.Color = Color();
    if (OnCustomDrawItem) OnCustomDrawItem(this, canvas, rect, item, state, defaultDraw);
    if (!defaultDraw) continue;
    // After the handler, so the highlight colours win over its colours on a selected row, while on
    // other rows the handler's colours are used.
    if (state.selected) {
      canvas.Brush.Color = clHighlight;
      canvas.Font.Color = clHighlightText;
    }
    canvas.FillRect(rect);
    // Each indent level is as wide as a small image, or 16 pixels without images: Indent 2 then
    // starts at 34.
    int x = 2 + std::max(item.Indent, 0) * (smallImages_ ? smallImages_->Width() : 16);
    if (checkboxes_) {
      canvas.TextOut(x, rect.Top + 2, item.Checked ? u"[x]" : u"[ ]");
      x += canvas.TextWidth(u"[ ]") + 2;
    }
    if (smallImages_ && item.ImageIndex >= 0) {
      smallImages_->Draw(canvas, x, rect.Top, item.ImageIndex);
      x += smallImages_->Width() + 2;
    }
    canvas.TextOut(x, rect.Top + 2, item.Caption);
    // Sub-item c - 1 belongs to column c, as column 0 shows the caption. With widths 100, 60 and
    // 80 the sub-items start at 102 and 162. Sub-items without a column are not drawn.
    int left = columns_.empty() ? 0 : ColumnWidth(0);
    for (size_t c = 1; c < columns_.size() && c - 1 < item.SubItems.size(); ++c) {
      canvas.TextOut(left + 2, rect.Top + 2, item.SubItems[c - 1]);
      left += ColumnWidth(static_cast<int>(c));
    }
  }
}

// The common end of the movement keys; an index out of range goes to the nearest row. With Shift,
// multi-select and an anchor the selection becomes the range from anchor to index, and the anchor
// stays, so the range can grow and shrink again. Otherwise the row becomes the sole selection and
// the new anchor.
void TListView::MoveFocus(int index, TShiftState shift) {
  int count = ItemCount();
  if (count == 0) return;
  index = std::clamp(index, 0, count - 1);
  if ((shift & ssShift) && multiSelect_ && anchor_ >= 0) {
    int lo = std::min(anchor_, index);
    int hi = std::max(anchor_, index);
    // Runs over all rows so that those outside the new range are deselected; rows whose state
    // doesn't change raise no event.
    for (int i = 0; i < count; ++i) ChangeSelection(i, i >= lo && i <= hi);
    SetItemFocused(index);
  } else {
    SetItemIndex(index);
  }
  MakeVisible(index);
}

// Selects the next row whose caption starts with the characters typed so far. With Alpha, Beta and
// Bravo and the focus on Alpha, b goes to Beta and a following r to Bravo. Control characters, and
// those that don't fit one Char, start the text anew.
void TListView::DefaultKeyPress(char32_t key) {
  // Space is the check box's key there.
  if (checkboxes_ && key == u' ') return;
  if (key < 0x20 || key > 0xFFFF) {
    typed_.clear();
    return;
  }
  const bool first = typed_.empty();
  typed_ += static_cast<Char>(key);
  const int count = ItemCount();
  if (count == 0) return;
  // The first character looks from the row after the focus, so it moves on; later ones include the
  // focused row, which may still match the longer text.
  int start = focused_ < 0 ? 0 : focused_ + (first ? 1 : 0);
  if (start >= count) start = 0;
  const int row = FindItem(TItemFind::ifPartialString, typed_, start, true);
  if (row < 0) return;
  SetItemIndex(row);
  MakeVisible(row);
}

void TListView::DefaultKeyDown(TWord key, TShiftState shift) {
  // A key that types no character starts the typed text anew.
  if (key < u'0' || key > u'Z') {
    if (key != VK_SPACE) typed_.clear();
  }
  // A page is one row less than fits, so one row stays in view as a link: with 10 rows fitting,
  // Page Down goes from row 4 to row 13.
  int page = std::max(VisibleRowCount() - 1, 1);
  switch (key) {
    case VK_UP: MoveFocus(focused_ < 0 ? 0 : focused_ - 1, shift); break;
    case VK_DOWN: MoveFocus(focused_ + 1, shift); break;
    case VK_HOME: MoveFocus(0, shift); break;
    case VK_END: MoveFocus(ItemCount() - 1, shift); break;
    case VK_PRIOR: MoveFocus(std::max(focused_, 0) - page, shift); break;
    case VK_NEXT: MoveFocus(std::max(focused_, 0) + page, shift); break;
    case VK_SPACE:
      if (checkboxes_ && focused_ >= 0) ToggleChecked(focused_);
      break;
    default: break;
  }
}

void TListView::MouseClick() {
  if (CanFocus() && !Focused()) SetFocus();
  Click();
}

// ---- TTreeNode -------------------------------------------------------------------------------

TTreeNode* TTreeNode::Item(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format(u"Tree node index out of bounds (%d)", {index}));
  return children_[static_cast<size_t>(index)];
}

// Found by searching the parent's list, or the roots for a node without a parent; the cost grows
// with the number of siblings.
int TTreeNode::Index() const {
  const auto& siblings = owner_->SiblingsOf(parent_);
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

int TTreeNode::Level() const {
  int level = 0;
  for (const TTreeNode* p = parent_; p; p = p->parent_) ++level;
  return level;
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const auto& siblings = owner_->SiblingsOf(parent_);
  auto it = std::find(siblings.begin(), siblings.end(), this);
  return it == siblings.end() || it + 1 == siblings.end() ? nullptr : *(it + 1);
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  const auto& siblings = owner_->SiblingsOf(parent_);
  auto it = std::find(siblings.begin(), siblings.end(), this);
  return it == siblings.begin() || it == siblings.end() ? nullptr : *(it - 1);
}

// The next node in depth-first order, open or not: the first child, else the next sibling of the
// node or of its nearest ancestor that has one. Null after the last node.
TTreeNode* TTreeNode::GetNext() const {
  if (!children_.empty()) return children_.front();
  for (const TTreeNode* n = this; n; n = n->parent_) {
    if (TTreeNode* next = n->GetNextSibling()) return next;
  }
  return nullptr;
}

// Like GetNext, but skips the children of a collapsed node. It assumes this node is itself
// visible, since the ancestors' state is not looked at.
TTreeNode* TTreeNode::GetNextVisible() const {
  if (expanded_ && !children_.empty()) return children_.front();
  for (const TTreeNode* n = this; n; n = n->parent_) {
    if (TTreeNode* next = n->GetNextSibling()) return next;
  }
  return nullptr;
}

// Visible means that all ancestors are expanded; whether the node is scrolled into view plays no
// part.
bool TTreeNode::IsVisible() const {
  for (const TTreeNode* p = parent_; p; p = p->parent_) {
    if (!p->expanded_) return false;
  }
  return true;
}

// True for any ancestor, not just the direct parent; a node is not its own ancestor.
bool TTreeNode::HasAsParent(const TTreeNode* node) const {
  for (const TTreeNode* p = parent_; p; p = p->parent_) {
    if (p == node) return true;
  }
  return false;
}

// CanExpand and OnExpanding can each refuse. With recurse the children are still visited when this
// node was refused or already open.
void TTreeNode::Expand(bool recurse) {
  TTreeView* view = owner_->view_;
  if (!expanded_ && HasChildren() && view->CanExpand(this)) {
    bool allow = true;
    if (view->OnExpanding) view->OnExpanding(view, this, allow);
    if (allow) {
      expanded_ = true;
      if (view->OnExpanded) view->OnExpanded(view, this);
    }
  }
  if (recurse) {
    // Copied after the handlers ran, so children added by OnExpanding are included, and handlers
    // further down may add siblings without upsetting the loop. The copy holds bare pointers:
    // handlers must not delete these nodes.
    std::vector<TTreeNode*> children = children_;
    for (TTreeNode* c : children) c->Expand(true);
  }
}

void TTreeNode::Collapse(bool recurse) {
  TTreeView* view = owner_->view_;
  if (expanded_ && view->CanCollapse(this)) {
    bool allow = true;
    if (view->OnCollapsing) view->OnCollapsing(view, this, allow);
    if (allow) {
      expanded_ = false;
      // A selection inside the closed branch would become invisible, so it moves up to this node
      // before OnCollapsed runs.
      if (view->selected_ && view->selected_->HasAsParent(this)) view->SetSelected(this);
      if (view->OnCollapsed) view->OnCollapsed(view, this);
    }
  }
  if (recurse) {
    std::vector<TTreeNode*> children = children_;
    for (TTreeNode* c : children) c->Collapse(true);
  }
}

void TTreeNode::SetExpanded(bool value) {
  if (value) {
    Expand(false);
  } else {
    Collapse(false);
  }
}

// Opens the ancestors from the root down, so a node's parents are dealt with before it. If one
// refuses to expand, the node stays hidden.
void TTreeNode::MakeVisible() {
  std::vector<TTreeNode*> parents;
  for (TTreeNode* p = parent_; p; p = p->parent_) parents.push_back(p);
  for (auto it = parents.rbegin(); it != parents.rend(); ++it) (*it)->Expand(false);
}

bool TTreeNode::Focused() const { return owner_->view_->selected_ == this; }

void TTreeNode::Delete() { owner_->Delete(this); }

// Each Delete also takes the node out of children_, which is what ends the loop.
void TTreeNode::DeleteChildren() {
  while (!children_.empty()) owner_->Delete(children_.back());
}

TTreeView* TTreeNode::TreeView() const { return owner_->view_; }

// From here the text comes from the given object. Swapping with an empty string gives back the old
// text's memory, which clearing might keep.
void TTreeNode::SetMadeText(TTreeNodeTextPtr text) {
  madeText_ = std::move(text);
  String().swap(text_);
}

// ---- TTreeNodes -------------------------------------------------------------------------------

namespace {
constexpr size_t kNodeChunk = 1024;
}

// No notices are sent, as the view is itself being destroyed. The nodes must be destroyed here,
// because the chunks give back only raw memory afterwards.
TTreeNodes::~TTreeNodes() {
  for (TTreeNode* root : roots_) Free(root, false);
  roots_.clear();
}

void TTreeNodes::ChunkDeleter::operator()(TTreeNode* chunk) const {
  ::operator delete (static_cast<void*>(chunk), std::align_val_t{alignof(TTreeNode)});
}

// Takes a slot from the released ones first, then from the current chunk, then from a new chunk.
// After Clear the chunks are still there, so the 1025th node steps into the second existing chunk
// without allocating.
TTreeNode* TTreeNodes::NewNode() {
  void* slot = nullptr;
  if (!freeNodes_.empty()) {
    slot = freeNodes_.back();
    freeNodes_.pop_back();
  } else {
    if (chunks_.empty() || chunkUsed_ == kNodeChunk) {
      if (chunks_.empty() || chunkIndex_ + 1 == chunks_.size()) {
        void* raw = ::operator new (sizeof(TTreeNode) * kNodeChunk, std::align_val_t{alignof(TTreeNode)});
        chunks_.emplace_back(static_cast<TTreeNode*>(raw));
        chunkIndex_ = chunks_.size() - 1;
      } else {
        ++chunkIndex_;
      }
      chunkUsed_ = 0;
    }
    slot = chunks_[chunkIndex_].get() + chunkUsed_++;
  }
  return new (slot) TTreeNode(this);
}

// The slot goes to the free list and is the next one handed out, so a kept pointer to a deleted
// node may later point to a different node.
void TTreeNodes::ReleaseNode(TTreeNode* node) {
  node->~TTreeNode();
  freeNodes_.push_back(node);
}

TTreeNode* TTreeNodes::Root(int index) const {
  if (index < 0 || index >= RootCount()) throw EListError(Format(u"Tree node index out of bounds (%d)", {index}));
  return roots_[static_cast<size_t>(index)];
}

TTreeNode* TTreeNodes::InsertNode(TTreeNode* parent, int index, const String& text, std::intptr_t data,
                                  TTreeNodeTextPtr made) {
  TTreeNode* node = NewNode();
  if (made != nullptr)
    node->madeText_ = std::move(made);
  else
    node->text_ = text;
  node->data_ = data;
  node->parent_ = parent;
  auto& siblings = SiblingsOf(parent);
  // With a sort type and no OnCompare the index is ignored and the node goes to its sorted place,
  // for which the siblings must already be in order. With OnCompare set, the given index counts
  // until the next AlphaSort.
  if (view_->sortType_ != TSortType::stNone && !view_->OnCompare) {
    // The sorted place, after the equal ones.
    TSortType type = view_->sortType_;
    // Must order like the comparison in AlphaSort: text, then data when the type asks for both. If
    // the two differed, the binary search would run over a list sorted by another rule.
    auto less = [type](const TTreeNode* a, const TTreeNode* b) {
      if (type != TSortType::stData) {
        String madeA;
        String madeB;
        int c = CompareText(a->TextIn(madeA), b->TextIn(madeB));
        if (c != 0 || type == TSortType::stText) return c < 0;
      }
      return a->data_ < b->data_;
    };
    siblings.insert(std::upper_bound(siblings.begin(), siblings.end(), node, less), node);
  } else {
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, node);
  }
  ++count_;
  view_->NodesChanged();
  return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const String& text) { return AddObject(sibling, text, 0); }

// The sibling serves only to name the parent: the node goes to the end of that parent's children,
// not next to the sibling. Null appends a root.
TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const String& text, std::intptr_t data) {
  TTreeNode* parent = sibling ? sibling->parent_ : nullptr;
  return InsertNode(parent, static_cast<int>(SiblingsOf(parent).size()), text, data);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const String& text) { return AddChildObject(parent, text, 0); }

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const String& text, std::intptr_t data) {
  return InsertNode(parent, static_cast<int>(SiblingsOf(parent).size()), text, data);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, TTreeNodeTextPtr text, std::intptr_t data) {
  return InsertNode(parent, static_cast<int>(SiblingsOf(parent).size()), String(), data, std::move(text));
}

// Places the node directly before the sibling, or after the last root for null, unless the view's
// sorting decides the place.
TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const String& text) {
  if (!sibling) return InsertNode(nullptr, RootCount(), text, 0);
  return InsertNode(sibling->parent_, sibling->Index(), text, 0);
}

// Destroys a subtree, children before their parent, so NodeDeleting sees a node without children.
// The caller must already have unlinked the top node from its siblings; the lists below it are
// simply emptied.
void TTreeNodes::Free(TTreeNode* node, bool notify) {
  for (TTreeNode* child : node->children_) Free(child, notify);
  node->children_.clear();
  node->deleting_ = true;
  if (notify) view_->NodeDeleting(node);
  --count_;
  ReleaseNode(node);
}

// Null and nodes of another tree are ignored. The node leaves its siblings before the notices
// start, so handlers walking the tree no longer meet it.
void TTreeNodes::Delete(TTreeNode* node) {
  if (!node || node->owner_ != this) return;
  view_->NodesChanged();
  auto& siblings = SiblingsOf(node->parent_);
  siblings.erase(std::find(siblings.begin(), siblings.end(), node));
  Free(node, true);
}

void TTreeNodes::Clear() {
  view_->NodesChanged();
  // The roots are moved aside first, so that a handler called during the deletion finds an empty
  // tree and not half-destroyed nodes.
  std::vector<TTreeNode*> roots = std::move(roots_);
  roots_.clear();
  for (TTreeNode* root : roots) Free(root, true);
  // Not the case if a handler added nodes meanwhile; their slots must then stay taken, and the
  // free list serves further nodes.
  if (count_ == 0) {
    // Every slot is free: hand them out again in order, from the first chunk.
    freeNodes_.clear();
    chunkIndex_ = 0;
    chunkUsed_ = 0;
  }
}

void TTreeNodes::EndUpdate() {
  if (updateCount_ > 0) --updateCount_;
}

// ---- TTreeView -------------------------------------------------------------------------------

TTreeView::TTreeView(TComponent* owner) : TWinControl(owner), items_(this) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 200, 200);
}

// Clears the tree while the view is still whole, so the notices for the nodes can reach it. The
// store's own destructor runs later and sends none.
TTreeView::~TTreeView() {
  Destroying();
  items_.Clear();
}

// Refuses null, a read-only view and nodes of another tree, then asks CanEdit and OnEditing.
// OnGetEditText may change the text to edit; the node keeps its own text until EndEdit.
bool TTreeView::StartEdit(TTreeNode* node) {
  if (!node || readOnly_ || node->owner_ != &items_) return false;
  if (!CanEdit(node)) return false;
  bool allow = true;
  if (OnEditing) OnEditing(this, node, allow);
  if (!allow) return false;
  editing_ = node;
  editText_ = node->Text();
  if (OnGetEditText) OnGetEditText(this, node, editText_);
  EditStarted(node);
  return true;
}

void TTreeView::EndEdit(const String& text, bool cancel) {
  TTreeNode* node = editing_;
  if (!node) return;
  // Cleared first, so a call from within a handler finds no open edit.
  editing_ = nullptr;
  if (cancel) {
    if (OnCancelEdit) OnCancelEdit(this, node);
    return;
  }
  String s = text;
  if (OnEdited) OnEdited(this, node, s);
  node->SetText(s);
}

// Sorts the existing nodes at once, even when the type is the same as before. stNone leaves the
// present order and lets new nodes go where the caller puts them.
void TTreeView::SetSortType(TSortType value) {
  sortType_ = value;
  if (value != TSortType::stNone) AlphaSort();
}

// Sorts the given siblings and then each one's children; nodes don't change parents. The sort is
// stable, so nodes that compare equal keep their order.
void TTreeView::SortLevel(std::vector<TTreeNode*>& nodes, const std::function<int(TTreeNode*, TTreeNode*)>& compare) {
  std::stable_sort(nodes.begin(), nodes.end(), [&](TTreeNode* a, TTreeNode* b) { return compare(a, b) < 0; });
  for (TTreeNode* n : nodes) SortLevel(n->children_, compare);
}

void TTreeView::AlphaSort() {
  TSortType type = sortType_ == TSortType::stNone ? TSortType::stText : sortType_;
  CustomSort([this, type](TTreeNode* a, TTreeNode* b) {
    int c = 0;
    // A handler replaces the built-in comparison altogether; nodes it leaves at 0 count as equal.
    if (OnCompare) {
      OnCompare(this, a, b, c);
      return c;
    }
    if (type != TSortType::stData) {
      String madeA;
      String madeB;
      c = CompareText(a->TextIn(madeA), b->TextIn(madeB));
    }
    // Compared instead of subtracted, as a difference of two pointer-sized numbers may overflow or
    // not fit an int.
    if (c == 0 && type != TSortType::stText) c = a->Data() < b->Data() ? -1 : (a->Data() > b->Data() ? 1 : 0);
    return c;
  });
}

void TTreeView::CustomSort(const std::function<int(TTreeNode* a, TTreeNode* b)>& compare) {
  SortLevel(items_.roots_, compare);
}

namespace {

// Depth first: a node, then its subtree, then its next sibling.
TTreeNode* FindDataIn(TTreeNode* node, std::intptr_t data) {
  if (node->Data() == data) return node;
  for (int i = 0; i < node->Count(); ++i) {
    if (TTreeNode* found = FindDataIn(node->Item(i), data)) return found;
  }
  return nullptr;
}

// The lowest row shown for a branch: follows the last child as long as nodes are open. This is the
// row just above the branch's next sibling, where the Up key goes.
TTreeNode* LastVisibleIn(TTreeNode* node) {
  while (node->Expanded() && node->Count() > 0) node = node->Item(node->Count() - 1);
  return node;
}

}  // namespace

TTreeNode* TTreeView::FindData(std::intptr_t data) const {
  for (TTreeNode* root : items_.roots_) {
    if (TTreeNode* found = FindDataIn(root, data)) return found;
  }
  return nullptr;
}

// The nodes on screen from top to bottom, which painting and hit testing both use. Rows are
// rounded up: a height of 50 with rows of 16 gives 4. If the top node lies in a collapsed branch,
// the list starts at the first root.
std::vector<TTreeNode*> TTreeView::VisibleNodes() const {
  std::vector<TTreeNode*> nodes;
  int rows = ClientHeight() <= 0 ? 0 : (ClientHeight() + itemHeight_ - 1) / itemHeight_;
  TTreeNode* n = topItem_ && topItem_->IsVisible() ? topItem_ : items_.GetFirstNode();
  for (; n && static_cast<int>(nodes.size()) < rows; n = n->GetNextVisible()) nodes.push_back(n);
  return nodes;
}

TTreeNode* TTreeView::GetNodeAt(int /*x*/, int y) const {
  if (y < 0) return nullptr;
  const std::vector<TTreeNode*> nodes = VisibleNodes();
  const size_t row = static_cast<size_t>(y / itemHeight_);
  return row < nodes.size() ? nodes[row] : nullptr;
}

// Retraces the horizontal layout of Paint: indent, image, 2 pixels of gap, text. The two must be
// changed together. The gap counts as part of the label, and anything right of the text is
// htOnRight.
std::uint8_t TTreeView::GetHitTestInfoAt(int x, int y) const {
  TTreeNode* node = GetNodeAt(x, y);
  if (node == nullptr) return htNowhere;
  int left = kIndent * node->Level() + kIndent;
  if (x < left) return htOnIndent;
  if (images_ != nullptr && node->ImageIndex() >= 0) {
    if (x < left + images_->Width()) return htOnIcon;
    left += images_->Width() + 2;
  }
  // Measuring needs the canvas, which a const view doesn't hand out, and the view's font must be
  // set before the text width is taken.
  TCanvas& canvas = const_cast<TTreeView*>(this)->Canvas();
  canvas.Font = Font();
  String made;
  return x < left + canvas.TextWidth(node->TextIn(made)) ? htOnLabel : htOnRight;
}

void TTreeView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TTreeView::MouseUp(TMouseButton, TShiftState, int, int) {}

void TTreeView::MouseDblClick(TMouseButton, TShiftState, int x, int y) {
  // Toggles before OnDblClick runs, so the handler sees the new state, or the old one if the
  // change was refused.
  if (TTreeNode* node = GetNodeAt(x, y); node && node->HasChildren()) node->SetExpanded(!node->Expanded());
  if (OnDblClick) OnDblClick(this);
}

void TTreeView::Paint() {
  TCanvas& canvas = Canvas();
  int y = 0;
  if (items_.GetFirstNode() == nullptr) {
    if (!emptyText_.empty()) {
      canvas.Font = Font();
      canvas.Font.Color = clGrayText;
      canvas.TextOut(std::max(0, (ClientWidth() - canvas.TextWidth(emptyText_)) / 2), 4, emptyText_);
    }
    return;
  }
  for (TTreeNode* n : VisibleNodes()) {
    canvas.Font = Font();
    canvas.Brush.Color = Color();
    // With hideSelection_ the highlight shows only while the view has the focus; the selected
    // image below is used either way.
    bool showSelected = n->Selected() && (!hideSelection_ || Focused());
    if (showSelected) {
      canvas.Brush.Color = clHighlight;
      canvas.Font.Color = clHighlightText;
    }
    TRect rect{0, y, ClientWidth(), y + itemHeight_};
    canvas.FillRect(rect);
    int x = 19 * n->Level() + 19;
    if (images_) {
      // A negative SelectedIndex means no separate image for the selected state, and the ordinary
      // one is used.
      int image = n->Selected() && n->SelectedIndex() >= 0 ? n->SelectedIndex() : n->ImageIndex();
      if (image >= 0) {
        images_->Draw(canvas, x, y, image);
        x += images_->Width() + 2;
      }
    }
    String made;
    canvas.TextOut(x, y + 2, n->TextIn(made));
    y += itemHeight_;
  }
}

// Up and Down walk the visible nodes and pass the shift state on. Left closes an open node or else
// goes to the parent; Right opens a closed one or else goes to the first child. With nothing
// selected, only Down and Home act, choosing the first node.
void TTreeView::DefaultKeyDown(TWord key, TShiftState shift) {
  TTreeNode* n = selected_;
  if (!n) {
    if ((key == VK_DOWN || key == VK_HOME) && items_.GetFirstNode())
      static_cast<void>(NativeSelectWithShift(items_.GetFirstNode(), shift));
    return;
  }
  switch (key) {
    case VK_DOWN:
      if (TTreeNode* next = n->GetNextVisible()) static_cast<void>(NativeSelectWithShift(next, shift));
      break;
    case VK_UP:
      // The row above is the lowest open one in the previous sibling's branch; a first child has
      // its parent above it.
      if (TTreeNode* prev = n->GetPrevSibling()) {
        static_cast<void>(NativeSelectWithShift(LastVisibleIn(prev), shift));
      } else if (n->Parent()) {
        static_cast<void>(NativeSelectWithShift(n->Parent(), shift));
      }
      break;
    case VK_LEFT:
      if (n->Expanded()) {
        n->Collapse();
      } else if (n->Parent()) {
        static_cast<void>(NativeSelectWithShift(n->Parent(), 0));
      }
      break;
    case VK_RIGHT:
      if (!n->Expanded() && n->HasChildren()) {
        n->Expand();
      } else if (n->Expanded() && n->GetFirstChild()) {
        static_cast<void>(NativeSelectWithShift(n->GetFirstChild(), 0));
      }
      break;
    default: break;
  }
}

// ---- THotKey ------------------------------------------------------------------------------

THotKey::THotKey(TComponent* owner) : TWinControl(owner) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 121, 19);
}

// OnChange runs even when the value is the same as before.
void THotKey::ChangeHotKey(TShortCut value) {
  hotKey_ = value;
  if (OnChange) OnChange(this);
}

// A modifier pressed alone changes nothing, so the field waits for the main key. Backspace and
// Delete clear the hot key, also together with modifiers, and so can't be chosen themselves.
void THotKey::DefaultKeyDown(TWord key, TShiftState shift) {
  if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) return;
  if (key == VK_BACK || key == VK_DELETE) {
    ChangeHotKey(scNone);
    return;
  }
  // Only the three modifiers are kept; other bits of the shift state must not get into the
  // shortcut.
  ChangeHotKey(ShortCut(key, shift & (ssShift | ssCtrl | ssAlt)));
}

// ---- TStatusBar ---------------------------------------------------------------------------

TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 200, 19);
  SetAlign(TAlign::alBottom);
}

// A panel starts where the widths before it end: with widths 50 and 80, panel 1 spans 50 to 130.
// The last panel is not stretched to the bar's end, and an index out of range gives an empty
// rectangle instead of an exception.
TRect TStatusBar::PanelRect(int index) const {
  if (index < 0 || index >= static_cast<int>(panels_.size())) return TRect{};
  int left = 0;
  for (int i = 0; i < index; ++i) left += panels_[static_cast<size_t>(i)].Width;
  return TRect{left, 0, left + panels_[static_cast<size_t>(index)].Width, ClientHeight()};
}

void TStatusBar::Paint() {
  TCanvas& canvas = Canvas();
  canvas.FillRect(ClientRect());
  for (int i = 0; i < static_cast<int>(panels_.size()); ++i) {
    const TRect r = PanelRect(i);
    canvas.TextOut(r.Left + 2, r.Top + 2, panels_[static_cast<size_t>(i)].Text);
  }
}

void TStatusBar::MouseDown(TMouseButton, TShiftState, int, int) {}

void TStatusBar::MouseClick() { Click(); }

void TStatusBar::MouseDblClick() {
  if (OnDblClick) OnDblClick(this);
}

}  // namespace qor
