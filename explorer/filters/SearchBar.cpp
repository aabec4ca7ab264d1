/*
 * Runs an incremental search between an edit and the result window it owns. Focus entering the
 * edit starts a search, each text change is pushed to the visible form, and the form asks its
 * derived class to refill the list when the compared text differs. Keys in the edit move the focus
 * to the list or accept a row, and leaving both controls ends the search. Edit and form call each
 * other while closing, so the edit's state number stops the second entry. The matching options are
 * shared by all bars, and a change reaches each form through an observer.
 */
#include "explorer/filters/SearchBar.h"

#include <algorithm>

#include "foundation/core/MruList.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/Graphics.h"
#include "platform/ui/base/ImgList.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

namespace {

// Masks the shift state in KeyDown, so that other bits in it cannot upset the comparisons with 0
// or ssCtrl.
constexpr TShiftState kModifiers = ssShift | ssAlt | ssCtrl;

struct TSearchBarState {
  TSearchBarOptions options;
  TSearchBarOptionsMulticaster multicaster;
};

// Built on first use, so the options and the observer list exist together whenever either is first
// asked for.
TSearchBarState& State() {
  static TSearchBarState state;
  return state;
}

}  // namespace

// ---- options --------------------------------------------------------------------------

const TClassInfo& TSearchBarOptions::StaticClassInfo() {
  using T = TSearchBarOptions;
  static const TClassInfo info = TClassInfoBuilder<T>(u"TSearchBarOptions", u"SearchBar")
                                     .Boolean(u"CaseSensitive", &T::CaseSensitive, &T::SetCaseSensitive)
                                     .Default()
                                     .Boolean(u"SubStrings", &T::SubStrings, &T::SetSubStrings)
                                     .Default()
                                     .Build();
  return info;
}

void TSearchBarOptions::SetCaseSensitive(bool value) {
  // Setting the present value notifies nobody, which spares every open form a needless refill.
  if (caseSensitive_ == value) return;
  caseSensitive_ = value;
  SearchBarOptionsMulticaster().Notify(this);
}

void TSearchBarOptions::SetSubStrings(bool value) {
  if (subStrings_ == value) return;
  subStrings_ = value;
  SearchBarOptionsMulticaster().Notify(this);
}

TSearchBarOptionsObserver::TSearchBarOptionsObserver(TComponent* owner) : TComponent(owner) {
  SearchBarOptionsMulticaster().Add(this);
}

TSearchBarOptionsObserver::~TSearchBarOptionsObserver() { SearchBarOptionsMulticaster().Remove(this); }

void TSearchBarOptionsMulticaster::Add(TSearchBarOptionsObserver* observer) {
  // Joining twice keeps one entry, so an observer hears each change once and a single Remove is
  // enough.
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) observers_.push_back(observer);
}

void TSearchBarOptionsMulticaster::Remove(TSearchBarOptionsObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void TSearchBarOptionsMulticaster::Notify(TObject* sender) {
  // A handler may free or create observers, which would invalidate iteration over the live list.
  // The copy is walked instead, and each pointer is looked up in the live list before it is used.
  // An observer that joins during the round waits for the next change.
  const std::vector<TSearchBarOptionsObserver*> snapshot = observers_;
  for (TSearchBarOptionsObserver* observer : snapshot) {
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) continue;
    if (observer->OnChange) observer->OnChange(sender);
  }
}

TSearchBarOptions& SearchBarOptions() { return State().options; }
TSearchBarOptionsMulticaster& SearchBarOptionsMulticaster() { return State().multicaster; }

TMemberSearchOptions MemberSearchOptions() {
  return TMemberSearchOptions{State().options.SubStrings(), State().options.CaseSensitive()};
}

void ResetSearchBarOptions() {
  // A fresh object supplies the defaults, so they are stated only in the class. The fields are
  // written directly because the setters would notify.
  const TSearchBarOptions defaults;
  State().options.caseSensitive_ = defaults.caseSensitive_;
  State().options.subStrings_ = defaults.subStrings_;
}

// ---- the edit -------------------------------------------------------------------------

TCustomSearchEdit::TCustomSearchEdit(TComponent* owner) : TEditEx(owner) {
  SetEmptyText(kSearchEmptyText);
  SetShowHint(true);
  SetUseAutoCompleteList(true);
}

TCustomSearchEdit::~TCustomSearchEdit() {
  // Must come before the form is deleted: it makes EndSearch and Change return early. Otherwise
  // hiding the form could reach FocusTarget, which is pure virtual at this stage of destruction.
  Destroying();
  // Freed here, while this edit is still whole: the form's last events may
  // reach it.
  delete form_;
}

TCustomSearchForm* TCustomSearchEdit::GetSearchForm() {
  if (form_ == nullptr) {
    form_ = CreateSearchForm();
    form_->SetEdit(this);
    // Bounds from the store win. The form reads them in DoCreate, which must therefore have run
    // before CreateSearchForm returns.
    if (!form_->BoundsRestored()) {
      const TPoint border = SystemBorderSize();
      TPoint corner = ClientToScreen(TPoint{0, Height()});
      // The corner was computed from the client origin, so the border is taken off to line the
      // form up with the edit's outer edge.
      corner.X -= border.X;
      corner.Y -= border.Y;
      const TRect work = MonitorWorkAreaAt(corner);
      // On a work area from 0 to 1920, a corner at 1700 gives min(1700, 1920 - 401) = 1519. The
      // outer max matters when the area is narrower than the form: the left edge then stays
      // visible and the right one runs over.
      const int left = std::max(std::min(corner.X, work.Right - kSearchFormWidth), work.Left);
      const int top = std::max(std::min(corner.Y, work.Bottom - kSearchFormHeight), work.Top);
      form_->SetBounds(left, top, kSearchFormWidth, kSearchFormHeight);
    }
    form_->SetSearchText(Text());
  }
  return form_;
}

void TCustomSearchEdit::BeginSearch() {
  state_ = 1;
  TCustomSearchForm* form = GetSearchForm();
  form->ShowNoActivate();
  // A form that was hidden has had its text reset by DoHide, so it needs the edit's text again.
  // For a form just made the compared text is unchanged and the list is not filled twice.
  form->SetSearchText(Text());
}

void TCustomSearchEdit::EndSearch(bool returnFocus) {
  // Hiding the form calls back here from DoHide, and moving the focus calls back from DoKillFocus.
  // Both then find state 2 and return.
  if (state_ != 1 || IsDestroying()) return;
  RememberSearchText();
  state_ = 2;
  // Returns the state to idle on every way out, including an exception; a state stuck at 2 would
  // block later calls until the next BeginSearch.
  const ScopeExit idle([this] { state_ = 0; });
  if (form_ != nullptr) form_->Hide();
  // Comes after the text was remembered and the form hidden, so Change does not refill a list that
  // is going away.
  Clear();
  if (returnFocus || Focused()) FocusTarget();
}

void TCustomSearchEdit::RememberSearchText() {
  const String text = Text();
  if (!text.empty()) AddToMRU(AutoCompleteList(), text, kMaxRecentSearchTexts);
}

void TCustomSearchEdit::DoEnter() {
  TEditEx::DoEnter();
  BeginSearch();
}

void TCustomSearchEdit::DoKillFocus(TWinControl* newFocus) {
  TEditEx::DoKillFocus(newFocus);
  // Moving into the result list is part of the search; a move to any other control ends it.
  if (form_ != nullptr && newFocus == form_->ListView()) return;
  EndSearch(false);
}

void TCustomSearchEdit::Change() {
  TEditEx::Change();
  if (IsDestroying()) return;
  // A hidden form is left alone, since BeginSearch gives it the current text when it is shown
  // again.
  if (form_ != nullptr && form_->Visible()) form_->SetSearchText(Text());
}

unsigned TCustomSearchEdit::GetDialogCode() const { return TEditEx::GetDialogCode() | DLGC_WANTALLKEYS; }

void TCustomSearchEdit::KeyDown(TWord& key, TShiftState shift) {
  // The inherited handler goes first and may set key to 0, in which case no case below applies.
  // The cases clear key in turn to mark it as handled.
  TEditEx::KeyDown(key, shift);
  const TShiftState modifiers = shift & kModifiers;
  switch (key) {
    case VK_RETURN:
      key = 0;
      // Remembered here as well as in EndSearch, because accepting may only move the focus to the
      // list and leave the search open.
      RememberSearchText();
      GetSearchForm()->AcceptSearch(true);
      break;
    case VK_ESCAPE:
      if (modifiers != 0) break;
      key = 0;
      // Esc works in two steps: the first press empties the text and keeps the search open, the
      // next one ends it.
      if (!Text().empty()) {
        Clear();
      } else {
        EndSearch(true);
      }
      break;
    case VK_END:
      // Plain End keeps its usual meaning of moving the caret; only Ctrl+End goes to the list.
      if (modifiers != ssCtrl) break;
      key = 0;
      RememberSearchText();
      GetSearchForm()->SelectLastRow();
      break;
    case VK_UP:
    case VK_DOWN:
      key = 0;
      RememberSearchText();
      GetSearchForm()->AcceptSearch(false);
      break;
    default: break;
  }
}

void TCustomSearchEdit::KeyPress(char32_t& key) {
  // KeyDown has already acted on Enter and Esc. Their characters are dropped because a single-line
  // edit would answer them with a beep.
  if (key == U'\r' || key == U'\x1B') {
    key = 0;
    return;
  }
  TEditEx::KeyPress(key);
}

void TCustomSearchEdit::WndProc(TMessage& message) {
  if (message.Msg == WM_CANCELMODE) EndSearch(false);
  TEditEx::WndProc(message);
}

void TCustomSearchEdit::Notification(TComponent* component, TOperation operation) {
  TEditEx::Notification(component, operation);
  // Without this a form freed elsewhere would be used again by GetSearchForm and deleted a second
  // time by the destructor.
  if (operation == opRemove && component == form_) form_ = nullptr;
}

// ---- the form -------------------------------------------------------------------------

TCustomSearchForm::TCustomSearchForm(TComponent* owner) : TFormEx(owner) {
  SetName(u"CustomSearchForm");
  SetCaption(kSearchFormCaption);
  listView_ = new TListViewEx(this);
  listView_->SetName(u"ListView");
  listView_->SetParent(this);
  listView_->SetAlign(TAlign::alClient);
  // The list is virtual: it stores only a row count and asks ListViewData for a row's content when
  // needed.
  listView_->SetOwnerData(true);
  listView_->SetShowColumnHeaders(false);
  listView_->SetRowSelect(true);
  listView_->SetReadOnly(true);
  listView_->Columns().push_back(TListColumn{});
  listView_->OnData = [this](TObject*, TListItem& item) { ListViewData(item); };
  listView_->OnSelectItem = [this](TObject*, int index, bool selected) { ListViewSelectItem(index, selected); };
  listView_->OnDblClick = [this](TObject*) { ListViewDblClick(); };
  listView_->OnKillFocus = [this](TObject*, TWinControl* newFocus) { focusGoingTo_ = newFocus; };
  listView_->OnCustomDrawItem = [this](TObject*, TCanvas& canvas, const TRect& rect, TListItem& item,
                                       const TItemDrawState& state, bool& defaultDraw) {
    ListViewCustomDrawItem(canvas, rect, item, state, defaultDraw);
  };
  // Lets FormKeyDown see keys before the focused list does.
  SetKeyPreview(true);
  OnKeyDown = [this](TObject*, TWord& key, TShiftState shift) { FormKeyDown(key, shift); };
  OnDeactivate = [this](TObject*) { FormDeactivate(); };
}

TCustomSearchForm::~TCustomSearchForm() {
  // The base's destruction fires no handler of this part any more.
  OnKeyDown = nullptr;
  OnDeactivate = nullptr;
  listView_->OnData = nullptr;
  listView_->OnSelectItem = nullptr;
  listView_->OnDblClick = nullptr;
  listView_->OnKillFocus = nullptr;
  listView_->OnCustomDrawItem = nullptr;
  // Withdraws the free notification, so the edit keeps no reference to a form that is gone.
  SetEdit(nullptr);
}

void TCustomSearchForm::DoCreate() {
  SetBorderStyle(TFormBorderStyle::bsSizeToolWin);
  SetAutoScroll(false);
  listView_->SetDoubleBuffered(true);
  boundsRestored_ = FormStateStore().RestoreBounds(*this);
  listView_->SetEmptyText(kSearchListEmptyText);
  // Leaves kResetSearchText as the compared text, so the first SetSearchText differs from it and
  // calls UpdateList even when the edit is empty.
  ResetSearch();
  // Owned by the form, so it is freed with the form and leaves the multicaster then.
  auto* observer = new TSearchBarOptionsObserver(this);
  observer->OnChange = [this](TObject*) { ReapplySearch(); };
  TFormEx::DoCreate();
}

void TCustomSearchForm::SetEdit(TCustomSearchEdit* edit) {
  if (edit_ == edit) return;
  if (edit_ != nullptr) edit_->RemoveFreeNotification(this);
  edit_ = edit;
  if (edit_ != nullptr) edit_->FreeNotification(this);
}

void TCustomSearchForm::Notification(TComponent* component, TOperation operation) {
  TFormEx::Notification(component, operation);
  if (operation == opRemove && component == edit_) edit_ = nullptr;
}

void TCustomSearchForm::SetSearchText(const String& text) {
  rawSearchText_ = text;
  const String compared = PrepareSearchText(text, MemberSearchOptions());
  // Without case sensitivity "ab" and "AB" both compare as "AB", so changing between them does not
  // refill the list.
  if (compared == searchText_) return;
  searchText_ = compared;
  UpdateList();
}

bool TCustomSearchForm::NameMatches(const String& name) const {
  // An empty search text matches no name, although it would stand at the start of every one.
  return !searchText_.empty() && MatchesSearchText(name, searchText_, MemberSearchOptions());
}

void TCustomSearchForm::ReapplySearch() {
  // Starts from the typed text because the upper-cased form has lost the original case.
  SetSearchText(rawSearchText_);
  // A switch of SubStrings changes which names match but not the compared text, so SetSearchText
  // alone would leave the old rows.
  UpdateList();
}

void TCustomSearchForm::ResetSearch() {
  rawSearchText_ = kResetSearchText;
  searchText_ = kResetSearchText;
  listView_->SetItemCount(0);
}

void TCustomSearchForm::GetItemColor(TListItem&, TColor&) {}

void TCustomSearchForm::CloseSearch(bool returnFocus) {
  if (edit_ != nullptr) {
    edit_->EndSearch(returnFocus);
  } else {
    Close();
  }
}

void TCustomSearchForm::FocusList() {
  // ListFocusing is true only while the focus is being moved, so code called during the move can
  // tell it from a move by the user.
  listFocusing_ = true;
  const ScopeExit done([this] { listFocusing_ = false; });
  SafeSetFocus(listView_);
}

void TCustomSearchForm::SelectRow(int index) {
  // Callers rely on bad indices being ignored: SelectLastRow passes -1 for an empty list.
  if (index < 0 || index >= listView_->ItemCount()) return;
  listView_->SetItemIndex(index);
  listView_->SetItemFocused(index);
}

void TCustomSearchForm::AcceptSearch(bool accept) {
  int first = SkipFirstRow() ? 1 : 0;
  if (listView_->ItemIndex() < 0) {
    SelectRow(first);
  } else {
    first = 0;
  }
  const int count = listView_->ItemCount();
  const int selected = listView_->ItemIndex();
  // A single candidate is taken at once; a list of only a header row holds
  // no candidate to take.
  if (accept && count >= 1 && count <= first + 1 && selected >= 0) {
    ItemSelected(listView_->Item(selected));
    CloseSearch(true);
    return;
  }
  FocusList();
}

void TCustomSearchForm::SelectLastRow() {
  if (listView_->ItemIndex() < 0) SelectRow(listView_->ItemCount() - 1);
  FocusList();
}

void TCustomSearchForm::ListViewSelectItem(int index, bool selected) {
  // A candidate is reported as soon as its row becomes selected, not when the search closes.
  // Deselections are ignored, and the index is checked against the current row count before the
  // row is read.
  if (selected && index >= 0 && index < listView_->ItemCount()) ItemSelected(listView_->Item(index));
}

// The row was reported when it became selected, so only closing is left to do.
void TCustomSearchForm::ListViewDblClick() { CloseSearch(true); }

bool TCustomSearchForm::DialogKey(TWord key, TShiftState shift) {
  // Alt+Tab is left to the system. Without an edit Tab is still consumed, so it does not move the
  // focus within the form.
  if (key == VK_TAB && (shift & ssAlt) == 0) {
    if (edit_ != nullptr) SafeSetFocus(edit_);
    return true;
  }
  if (key == VK_RETURN || key == VK_ESCAPE) {
    CloseSearch(true);
    return true;
  }
  return TFormEx::DialogKey(key, shift);
}

// Handles the keys that arrive as ordinary key events, and Space in addition to those of
// DialogKey. Clearing key keeps the list from acting on it too.
void TCustomSearchForm::FormKeyDown(TWord& key, TShiftState) {
  switch (key) {
    case VK_TAB:
      key = 0;
      if (edit_ != nullptr) SafeSetFocus(edit_);
      break;
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_SPACE:
      key = 0;
      CloseSearch(true);
      break;
    default: break;
  }
}

void TCustomSearchForm::FormDeactivate() {
  if (edit_ == nullptr) {
    // The search goes on while the edit has the focus or is about to get it, as after Tab in the
    // list.
    Close();
  } else if (!edit_->Focused() && focusGoingTo_ != edit_) {
    edit_->EndSearch(false);
  }
}

void TCustomSearchForm::DoShow() {
  TFormEx::DoShow();
  listView_->RequestFitLastColumn();
}

void TCustomSearchForm::DoHide() {
  TFormEx::DoHide();
  // Ends the search when the form was hidden by other means, such as its close button. When
  // EndSearch itself did the hiding, the state is 2 and this call returns at once.
  if (edit_ != nullptr) edit_->EndSearch(true);
  ResetSearch();
}

void TCustomSearchForm::DoClose(TCloseAction& action) {
  TFormEx::DoClose(action);
  FormStateStore().StoreBounds(*this);
  // The edit keeps its pointer and shows the same form for the next search, so closing must not
  // free it.
  action = TCloseAction::caHide;
}

void TCustomSearchForm::WndProc(TMessage& message) {
  if (message.Msg == WM_CANCELMODE) CloseSearch(false);
  TFormEx::WndProc(message);
}

void TCustomSearchForm::ListViewCustomDrawItem(TCanvas& canvas, const TRect& rect, TListItem& item,
                                               const TItemDrawState& state, bool& defaultDraw) {
  defaultDraw = false;
  TColor background = clWindow;
  TColor foreground = clWindowText;
  if (!state.selected) {
    // A derived form can change only the background of unselected rows; a selected row keeps the
    // system colours, muted when the list lacks the focus.
    GetItemColor(item, background);
  } else if (state.listFocused) {
    background = clHighlight;
    foreground = clHighlightText;
  } else {
    background = clBtnFace;
    foreground = clBtnText;
  }
  canvas.Brush.Color = background;
  canvas.Font.Color = foreground;
  canvas.FillRect(rect);
  int imageWidth = 0;
  if (TCustomImageList* images = listView_->SmallImages()) {
    imageWidth = images->Width();
    if (item.ImageIndex >= 0) {
      images->Draw(canvas, rect.Left + 1, rect.Top + (rect.Height() - images->Height()) / 2, item.ImageIndex);
    }
  }
  // With rect.Left 0 and images 16 wide, the caption starts at 19, or at 36 with an Indent of 1.
  // The image itself is not indented, and a row without one keeps the gap so that captions line
  // up.
  const int captionLeft = rect.Left + 1 + imageWidth + 2 + item.Indent * (imageWidth + 1);
  const int captionTop = rect.Top + (rect.Height() - canvas.TextHeight(item.Caption)) / 2;
  canvas.TextOut(captionLeft, captionTop, item.Caption);
  if (state.focused && state.listFocused) {
    canvas.Pen.Color = foreground;
    // The focus frame starts two pixels before the caption and so leaves the image outside.
    canvas.FrameRect(TRect{captionLeft - 2, rect.Top, rect.Right, rect.Bottom});
  }
}

// ---- the menus and the explorer's edit ----------------------------------------------

TSearchEditPopupMenu::TSearchEditPopupMenu(TCustomEdit* edit) : TDefaultEditPopupMenu(edit) {
  auto* line = new TMenuItem(this);
  line->SetCaption(u"-");
  Items().Add(line);
  subStringItem_ = new TMenuItem(this);
  subStringItem_->SetName(u"SubStringItem");
  subStringItem_->SetCaption(kSubStringSearchCaption);
  // Goes through the setter, so open search forms refilter at once. The check mark is not touched
  // here; UpdateItems sets it from the options.
  subStringItem_->OnClick = [](TObject*) { SearchBarOptions().SetSubStrings(!SearchBarOptions().SubStrings()); };
  Items().Add(subStringItem_);
  caseSensitiveItem_ = new TMenuItem(this);
  caseSensitiveItem_->SetName(u"CaseSensitiveItem");
  caseSensitiveItem_->SetCaption(kCaseSensitiveSearchCaption);
  caseSensitiveItem_->OnClick = [](TObject*) {
    SearchBarOptions().SetCaseSensitive(!SearchBarOptions().CaseSensitive());
  };
  Items().Add(caseSensitiveItem_);
}

void TSearchEditPopupMenu::UpdateItems() {
  TDefaultEditPopupMenu::UpdateItems();
  subStringItem_->SetChecked(SearchBarOptions().SubStrings());
  caseSensitiveItem_->SetChecked(SearchBarOptions().CaseSensitive());
}

TExplorerSearchEdit::TExplorerSearchEdit(TComponent* explorerForm) : TEditEx(explorerForm) {
  SetEmptyText(kSearchEmptyText);
  SetUseAutoCompleteList(true);
  SetHint(kExplorerSearchHint);
  SetShowHint(true);
  SetPopupMenu(new TSearchEditPopupMenu(this));
}

void TExplorerSearchEdit::DoKillFocus(TWinControl* newFocus) {
  TEditEx::DoKillFocus(newFocus);
  TCustomForm* form = ParentForm();
  // Acts only while this edit is the active control, so another control's activation is not
  // undone.
  if (form == nullptr || form->ActiveControl() != this) return;
  // Within the form the control taking the focus becomes the active one.
  if (newFocus == nullptr || newFocus->ParentForm() != form) form->SetActiveControl(nullptr);
}

}  // namespace qor
