#include "platform/ui/widgets/ExtCtrls.h"

#include <algorithm>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

// ---- panels and images ------------------------------------------------------------------

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) { SetBounds(0, 0, 185, 41); }

TImage::TImage(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 105, 105); }

// ---- splitters ---------------------------------------------------------------------------

TSplitter::TSplitter(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 3, 100);
  SetAlign(TAlign::alLeft);
}

void TSplitter::AlignChanged() { SetCursor(Horizontal() ? crVSplit : crHSplit); }

void TSplitter::SetBeveled(bool value) {
  if (value == beveled_) return;
  beveled_ = value;
}

void TSplitter::SetControl(TControl* control) { control_ = TControlRef<TControl>(control); }

bool TSplitter::Horizontal() const { return Align() == TAlign::alTop || Align() == TAlign::alBottom; }

int TSplitter::Extent() const { return Horizontal() ? Height() : Width(); }

void TSplitter::StartDrag(int x, int y) {
  TControl* control = control_.Get();
  if (!control) return;
  dragging_ = true;
  dragStart_ = Horizontal() ? Top() + y : Left() + x;
  dragStartSize_ = Horizontal() ? control->Height() : control->Width();
}

void TSplitter::MouseDown(TMouseButton button, TShiftState, int x, int y) {
  if (button == TMouseButton::mbLeft) StartDrag(x, y);
}

void TSplitter::MouseMove(TShiftState, int x, int y) {
  if (!dragging_) return;
  TControl* control = control_.Get();
  if (!control) {
    dragging_ = false;
    return;
  }
  const int delta = (Horizontal() ? Top() + y : Left() + x) - dragStart_;
  const bool grows = Align() == TAlign::alTop || Align() == TAlign::alLeft || Align() == TAlign::alNone;
  const int size = std::max(minSize_, dragStartSize_ + (grows ? delta : -delta));
  if (Horizontal()) {
    control->SetHeight(size);
  } else {
    control->SetWidth(size);
  }
}

void TSplitter::MouseUp(TMouseButton, TShiftState, int, int) { dragging_ = false; }

void TSplitter::Paint() {
  if (beveled_) Canvas().DrawEdge(ClientRect(), clBtnHighlight, clBtnShadow);
}

// ---- radio groups ------------------------------------------------------------------------

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner)
    : TCustomGroupBox(owner), items_(std::make_unique<TStringList>()) {
  // The index is cut back before the buttons are rebuilt, because UpdateButtons sets the check
  // marks from it. With index 2 of three items, deleting one gives index 1; emptying the list
  // gives -1, meaning no selection.
  items_->OnChange = [this](TObject*) {
    if (itemIndex_ >= items_->Count()) itemIndex_ = items_->Count() - 1;
    UpdateButtons();
  };
}

// The handler captures this, so it is detached before the members it uses are torn down.
TCustomRadioGroup::~TCustomRadioGroup() { items_->OnChange = nullptr; }

// Out-of-range values are clamped rather than rejected: with three buttons, 7 selects index 2 and
// -5 clears the selection. The index is stored before the new button is checked, so code reacting
// to the check reads the new value.
void TCustomRadioGroup::SetItemIndex(int value) {
  value = std::clamp(value, -1, ButtonCount() - 1);
  if (value == itemIndex_) return;
  if (itemIndex_ >= 0) buttons_[static_cast<size_t>(itemIndex_)]->SetChecked(false);
  itemIndex_ = value;
  if (value >= 0) buttons_[static_cast<size_t>(value)]->SetChecked(true);
}

void TCustomRadioGroup::SetColumns(int value) {
  columns_ = std::max(value, 1);
  ArrangeButtons();
}

TRadioButton* TCustomRadioGroup::Buttons(int index) const {
  if (index < 0 || index >= ButtonCount()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return buttons_[static_cast<size_t>(index)];
}

void TCustomRadioGroup::Resize() {
  ArrangeButtons();
  TCustomGroupBox::Resize();
}

// Matches the button count to the item count, reusing existing buttons by position. While
// updating_ is set, ButtonClicked ignores notifications, so setting check marks here cannot look
// like a user's choice. The scope guard clears the flag even if an exception leaves the method.
void TCustomRadioGroup::UpdateButtons() {
  updating_ = true;
  ScopeExit reset([this] { updating_ = false; });
  int count = items_->Count();
  while (ButtonCount() > count) {
    TRadioButton* b = buttons_.back();
    // Taken out of the list before deletion, so buttons_ never holds a dangling pointer.
    buttons_.pop_back();
    delete b;
  }
  while (ButtonCount() < count) {
    auto* b = new TRadioButton(nullptr);
    b->SetParent(this);
    b->OnClick = [this, b](TObject*) { ButtonClicked(b); };
    buttons_.push_back(b);
  }
  for (int i = 0; i < count; ++i) {
    TRadioButton* b = buttons_[static_cast<size_t>(i)];
    b->SetCaption(items_->Get(i));
    b->SetChecked(i == itemIndex_);
  }
  ArrangeButtons();
}

// Fills column by column. Five buttons in two columns give (5 + 2 - 1) / 2 = 3 rows, so index 3
// starts the second column. At width 185 each column is (185 - 10) / 2 = 87 wide, putting the left
// edges at 8 and 95. Returning early on an empty group also keeps perColumn from being zero in the
// divisions below.
void TCustomRadioGroup::ArrangeButtons() {
  if (buttons_.empty()) return;
  int count = ButtonCount();
  int perColumn = (count + columns_ - 1) / columns_;
  int buttonWidth = (Width() - 10) / columns_;
  int room = Height() - TCanvas::kLineHeight - 5;
  int buttonHeight = room / perColumn;
  // Half of the height lost to rounding goes above the first row: 80 pixels over three rows gives
  // 26 each, with 1 of the 2 spare pixels on top.
  int topMargin = TCanvas::kLineHeight + 1 + (room % perColumn) / 2;
  for (int i = 0; i < count; ++i) {
    buttons_[static_cast<size_t>(i)]->SetBounds((i / perColumn) * buttonWidth + 8,
                                                (i % perColumn) * buttonHeight + topMargin, buttonWidth, buttonHeight);
  }
}

void TCustomRadioGroup::ButtonClicked(TRadioButton* button) {
  // A button losing its check is ignored; only the one gaining it sets the index and raises Click.
  if (updating_ || !button->Checked()) return;
  auto it = std::find(buttons_.begin(), buttons_.end(), button);
  if (it == buttons_.end()) return;
  itemIndex_ = static_cast<int>(it - buttons_.begin());
  Click();
}

// ---- bitmap buttons ------------------------------------------------------------------------

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) {}

TBitBtnKindInfo BitBtnKindInfo(TBitBtnKind kind) {
  struct KindInfo {
    TBitBtnKind kind;
    const Char* caption;
    TModalResult result;
  };
  static constexpr KindInfo kKinds[] = {
      {TBitBtnKind::bkOK, u"OK", mrOk},
      {TBitBtnKind::bkCancel, u"Cancel", mrCancel},
      {TBitBtnKind::bkHelp, u"&Help", mrNone},
      {TBitBtnKind::bkYes, u"&Yes", mrYes},
      {TBitBtnKind::bkNo, u"&No", mrNo},
      {TBitBtnKind::bkClose, u"&Close", mrNone},
      {TBitBtnKind::bkAbort, u"Abort", mrAbort},
      {TBitBtnKind::bkRetry, u"&Retry", mrRetry},
      {TBitBtnKind::bkIgnore, u"&Ignore", mrIgnore},
      {TBitBtnKind::bkAll, u"&All", mrAll},
  };
  for (const KindInfo& k : kKinds)
    if (k.kind == kind)
      return TBitBtnKindInfo{k.caption, k.result, kind == TBitBtnKind::bkOK || kind == TBitBtnKind::bkYes,
                             kind == TBitBtnKind::bkCancel || kind == TBitBtnKind::bkNo};
  return TBitBtnKindInfo{};
}

void TBitBtn::SetKind(TBitBtnKind value) {
  if (value == kind_) return;
  kind_ = value;
  if (value == TBitBtnKind::bkCustom) return;
  const TBitBtnKindInfo info = BitBtnKindInfo(value);
  SetCaption(info.caption);
  SetModalResult(info.modalResult);
  SetDefault(info.isDefault);
  SetCancel(info.isCancel);
}

// A close button inside a form closes it and skips the inherited click; without a form it behaves
// as an ordinary button.
void TBitBtn::Click() {
  if (kind_ == TBitBtnKind::bkClose) {
    if (TCustomForm* form = ParentForm()) {
      form->Close();
      return;
    }
  }
  TButton::Click();
}

// ---- tab sheets ---------------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) { StoreVisible(false); }

// Detaching here removes the sheet from the control's list and lets another page become active.
TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

void TTabSheet::SetPageControl(TPageControl* control) {
  if (control == pageControl_) return;
  if (pageControl_) {
    TPageControl* old = pageControl_;
    auto& pages = old->pages_;
    // The sheet leaves the list before PageRemoved runs, so the search for a new active page
    // cannot find it again.
    pages.erase(std::remove(pages.begin(), pages.end(), this), pages.end());
    pageControl_ = nullptr;
    old->PageRemoved(this);
  }
  pageControl_ = control;
  if (control) {
    // List entry and back pointer must both be in place before activation, since SetActivePage
    // rejects a page whose pageControl_ differs. The first sheet with a visible tab becomes active
    // by itself.
    control->pages_.push_back(this);
    SetParent(control);
    control->PlacePages();
    if (!control->activePage_ && tabVisible_) control->SetActivePage(this);
  } else if (Parent()) {
    SetParent(nullptr);
  }
}

void TTabSheet::SetTabVisible(bool value) {
  if (value == tabVisible_) return;
  tabVisible_ = value;
  if (!pageControl_) return;
  if (!value && pageControl_->activePage_ == this) {
    // tabVisible_ is already false here, so the search passes over this sheet.
    pageControl_->SetActivePage(pageControl_->FindNextPage(this, true, true));
    if (pageControl_->activePage_ == this) {
      // No other page has a visible tab.
      pageControl_->activePage_ = nullptr;
      SetVisible(false);
    }
  } else if (value && !pageControl_->activePage_) {
    pageControl_->SetActivePage(this);
  }
}

int TTabSheet::PageIndex() const {
  if (!pageControl_) return -1;
  auto& pages = pageControl_->pages_;
  auto it = std::find(pages.begin(), pages.end(), this);
  return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

void TTabSheet::SetPageIndex(int value) {
  if (!pageControl_) return;
  auto& pages = pageControl_->pages_;
  pages.erase(std::remove(pages.begin(), pages.end(), this), pages.end());
  // Clamped after removal, against the shortened list: with three pages, a value of 5 becomes 2,
  // the last position. The active page is held by pointer, so reordering does not change it.
  value = std::clamp(value, 0, static_cast<int>(pages.size()));
  pages.insert(pages.begin() + value, this);
}

// Position among visible tabs only, unlike PageIndex. With a hidden second page, the third has
// page index 2 but tab index 1.
int TTabSheet::TabIndex() const {
  if (!pageControl_ || !tabVisible_) return -1;
  int index = 0;
  for (TTabSheet* p : pageControl_->pages_) {
    if (p == this) return index;
    if (p->tabVisible_) ++index;
  }
  return -1;
}

// ---- page controls --------------------------------------------------------------------------

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 289, 193);
  SetTabStop(true);
}

// Clearing each back pointer makes the later SetPageControl(nullptr) in the sheet's destructor
// return at once, instead of reaching into a control that is already gone.
TPageControl::~TPageControl() {
  Destroying();
  activePage_ = nullptr;
  // The pages stay children and are freed with them; they forget this.
  for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
  pages_.clear();
}

TTabSheet* TPageControl::Pages(int index) const {
  if (index < 0 || index >= PageCount()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return pages_[static_cast<size_t>(index)];
}

void TPageControl::SetActivePage(TTabSheet* page) {
  if (page == activePage_) return;
  // Pages of another control and pages with hidden tabs are silently ignored; null is accepted and
  // leaves no page active.
  if (page && (page->pageControl_ != this || !page->tabVisible_)) return;
  TTabSheet* old = activePage_;
  if (old) {
    TCustomForm* form = ParentForm();
    // Focus is moved off the old page before it is hidden, to this control if it can take it.
    if (form && old->ContainsControl(form->FocusedControl())) {
      if (CanFocus()) {
        form->FocusControl(this);
      } else {
        form->DefocusControl(old, false);
      }
    }
  }
  activePage_ = page;
  if (page) page->SetVisible(true);
  if (old && old != page) old->SetVisible(false);
}

void TPageControl::SetActivePageIndex(int index) {
  if (index >= 0 && index < PageCount()) {
    SetActivePage(pages_[static_cast<size_t>(index)]);
  } else {
    SetActivePage(nullptr);
  }
}

// Searches circularly and tests the current page last, so it can return current itself when no
// other page qualifies. Going forward from index 2 of three wraps to 0.
TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const {
  if (pages_.empty()) return nullptr;
  int count = PageCount();
  auto it = std::find(pages_.begin(), pages_.end(), current);
  // An unknown or null current starts one step outside the range, so the first page tested is
  // index 0 going forward and the last page going backward.
  int start = it == pages_.end() ? (goForward ? count - 1 : 0) : static_cast<int>(it - pages_.begin());
  int i = start;
  do {
    i = goForward ? (i + 1) % count : (i + count - 1) % count;
    TTabSheet* p = pages_[static_cast<size_t>(i)];
    if (!checkTabVisible || p->tabVisible_) return p;
  } while (i != start);
  return nullptr;
}

void TPageControl::SelectNextPage(bool goForward) {
  TTabSheet* next = FindNextPage(activePage_, goForward, true);
  if (next && next != activePage_) ChoosePage(next);
}

bool TPageControl::ChoosePage(TTabSheet* page) {
  if (!page || page == activePage_ || page->pageControl_ != this || !page->tabVisible_) return false;
  TControlRef<TPageControl> self(this);
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  // The OnChanging handler may veto the change or destroy this control, so the reference is
  // checked before any member is used again.
  if (!allow || !self) return false;
  SetActivePage(page);
  if (OnChange) OnChange(this);
  return true;
}

TTabSheet* TPageControl::FindPage(const String& text) const {
  for (TTabSheet* p : pages_) {
    // Matches the caption with or without its hot key marker, ignoring case; the first match in
    // page order wins.
    if (SameText(StripHotKey(p->Caption()), text) || SameText(p->Caption(), text)) return p;
  }
  return nullptr;
}

// The lower limits keep the rectangle from turning inside out: at width 5 the right edge stays at
// 4, giving zero width.
TRect TPageControl::DisplayRect() const { return TRect{4, 24, std::max(Width() - 4, 4), std::max(Height() - 4, 24)}; }

// Ctrl+Tab moves forward and Ctrl+Shift+Tab back, only while focus is inside this control. The key
// counts as handled even if no other page is available.
bool TPageControl::DialogKey(TWord key, TShiftState shift) {
  if (key == VK_TAB && (shift & ssCtrl) && !(shift & ssAlt)) {
    TCustomForm* form = ParentForm();
    if (form && ContainsControl(form->FocusedControl())) {
      SelectNextPage(!(shift & ssShift));
      return true;
    }
  }
  return TWinControl::DialogKey(key, shift);
}

void TPageControl::Resize() {
  PlacePages();
  TWinControl::Resize();
}

void TPageControl::PlacePages() {
  TRect r = DisplayRect();
  for (TTabSheet* p : pages_) p->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TPageControl::PageRemoved(TTabSheet* page) {
  if (activePage_ != page) return;
  // Cleared first, so SetActivePage does not treat the departing page as the old one and hide it
  // or move its focus.
  activePage_ = nullptr;
  if (TTabSheet* next = FindNextPage(nullptr, true, true)) SetActivePage(next);
}

}  // namespace qor
