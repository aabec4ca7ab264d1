/*
 * Completes what the user types in place and keeps a floating suggestion list in step with it.
 * Free functions work out text and selection as plain values, and the edit applies their results
 * through SetTextAndSelection. A typed character extends the typed prefix, may open the list, and
 * asks GetCompletion for the rest; while the list is open, Change hands it the typed part as
 * search text, and a new search text refills and resizes it. The edit and the list form refer to
 * each other, so a picked row comes back as SelectText. Hiding the form resets it, so that the
 * next opening fills it afresh.
 */
#include "entityeditors/edits/DropDownEdit.h"

#include <algorithm>

#include "foundation/forms/DefocusTracker.h"
#include "platform/rtl/text/Unicode.h"
#include "platform/ui/controls/EventFilter.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

namespace {

constexpr int kButtonWidth = 17;
constexpr int kDropDownImage = 9;
constexpr int kSecondButtonImage = 8;
// The search text of a reset list: no text equals it.
const String kImpossibleSearchText = u"\x01\x02\x03";

// UTF-16 stores a code point above U+FFFF as a high unit followed by a low one. Backspace uses
// this pair of tests to delete both units together.
bool IsHighSurrogate(Char c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(Char c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

// ---- the text model ----------------------------------------------------------------

String TypedTextOf(const TEditSelection& edit) {
  int length = static_cast<int>(edit.text.size());
  // "tparamList" with [3, 10) selected gives "tpa". A selection the user made by hand up to the
  // end counts as a completion too, while one that stops earlier leaves the whole text.
  if (edit.selEnd > edit.selStart && edit.selEnd == length) return edit.text.substr(0, edit.selStart);
  return edit.text;
}

// Typed "tpa" with completion "TParamList" gives "tparamList" with [3, 10) selected. Just the
// lengths are compared here, so the source must supply a completion that begins with typed, apart
// from case. One that is no longer than typed leaves an empty selection at the end.
TEditSelection CompletedText(const String& typed, const String& completion) {
  TEditSelection result;
  result.text = typed;
  if (completion.size() > typed.size()) result.text += completion.substr(typed.size());
  result.selStart = static_cast<int>(typed.size());
  result.selEnd = static_cast<int>(result.text.size());
  return result;
}

// In "TParamList" with [3, 10) selected, s is 4 and the next capital, L, is at position 7, so the
// selection becomes [6, 10). A second call finds no capital, a stays 11, and the caret ends up at
// 10; a third call answers false.
bool SelectNextWordIn(TEditSelection& edit) {
  // 1-based positions as the rule is stated: S and E are the selection's
  // start and end plus 1.
  int length = static_cast<int>(edit.text.size());
  int s = edit.selStart + 1;
  int e = edit.selEnd + 1;
  if (length == 0 || length < s) return false;
  int a = length + 1;
  // The scan begins one past the selection start. A capital right at the start would otherwise be
  // found again and the selection would not move.
  for (int p = s + 1; p <= length; ++p) {
    if (IsUpper(edit.text[p - 1])) {
      a = p;
      break;
    }
  }
  if (a <= s) return false;
  // With a bare caret the end has to move along, or it would fall before the new start: caret 0 in
  // "TParamList" becomes caret 1.
  e = std::max(e, a);
  edit.selStart = a - 1;
  edit.selEnd = e - 1;
  return true;
}

// The mirror of SelectNextWordIn: "TParamList" with [6, 10) selected finds P at position 2 and
// selects [1, 10).
bool SelectPreviousWordIn(TEditSelection& edit, int typedLength) {
  int s = edit.selStart + 1;
  int e = edit.selEnd + 1;
  if (edit.text.empty() || s <= 1) return false;
  int a = 0;
  for (int p = s - 1; p >= 1; --p) {
    if (IsUpper(edit.text[p - 1])) {
      a = p;
      break;
    }
  }
  // Without a capital before the selection everything after the typed
  // prefix is given back.
  if (a == 0 && typedLength >= 0) a = typedLength + 1;
  // The fallback may only widen the selection. With typedLength 3 a start of 5 goes back to 3, but
  // a start of 3 gives a = s = 4 and is refused, so the typed part is not given back by this
  // route.
  if (a == 0 || a >= s) return false;
  // A bare caret stays a caret: from 10 in "TParamList" it goes to 6 with nothing selected.
  if (edit.selStart == edit.selEnd) e = a;
  edit.selStart = a - 1;
  edit.selEnd = e - 1;
  return true;
}

// ---- TDropDownEdit -------------------------------------------------------------------

TDropDownEdit::TDropDownEdit(TComponent* owner) : TEdit(owner) {
  buttonPanel_ = new TPanel(this);
  buttonPanel_->SetName(u"ButtonPanel");
  buttonPanel_->SetCaption(String());
  buttonPanel_->SetTabStop(false);
  buttonPanel_->SetBounds(0, 0, 2 * kButtonWidth, kButtonWidth);
  buttonPanel_->SetParent(this);
  dropDownButton_ = new TBitBtn(this);
  dropDownButton_->SetName(u"DropDownButton");
  dropDownButton_->SetImageIndex(kDropDownImage);
  dropDownButton_->SetTabStop(false);
  dropDownButton_->SetBounds(0, 0, kButtonWidth, kButtonWidth);
  dropDownButton_->SetParent(buttonPanel_);
  dropDownButton_->OnClick = [this](TObject*) { ToggleDropDown(); };
  secondButton_ = new TBitBtn(this);
  secondButton_->SetName(u"SecondButton");
  secondButton_->SetImageIndex(kSecondButtonImage);
  secondButton_->SetTabStop(false);
  secondButton_->SetBounds(kButtonWidth, 0, kButtonWidth, kButtonWidth);
  secondButton_->SetShowHint(true);
  secondButton_->SetParent(buttonPanel_);
  secondButton_->OnClick = [this](TObject*) { ButtonClick(); };
  // The size is set once both buttons exist. Resize tests just the panel pointer before
  // PlaceButtons, which uses the buttons as well.
  SetBounds(0, 0, 121, 21);
}

TDropDownEdit::~TDropDownEdit() {
  // The form may outlive this destructor body. Clearing its reference makes Edit() null, so hiding
  // or a late message does not call into an edit that is going away.
  if (TSearchDropDownForm* form = dropDownForm_.Get()) form->SetEdit(nullptr);
}

void TDropDownEdit::SetShowSecondButton(bool value) {
  showSecondButton_ = value;
  secondButton_->SetVisible(value);
  PlaceButtons();
}

void TDropDownEdit::PlaceButtons() {
  int width = kButtonWidth * (showSecondButton_ ? 2 : 1);
  int height = std::max(0, ClientHeight());
  // The panel sticks to the right edge: a client width of 121 puts it at 87 with two buttons and
  // at 104 with one. An edit narrower than the panel gets it at 0 rather than at a negative
  // position.
  buttonPanel_->SetBounds(std::max(0, ClientWidth() - width), 0, width, height);
  dropDownButton_->SetBounds(0, 0, kButtonWidth, height);
  secondButton_->SetBounds(kButtonWidth, 0, kButtonWidth, height);
}

void TDropDownEdit::Resize() {
  TEdit::Resize();
  if (buttonPanel_) PlaceButtons();
}

void TDropDownEdit::EnabledChanged() {
  TEdit::EnabledChanged();
  dropDownButton_->SetEnabled(Enabled());
  secondButton_->SetEnabled(Enabled());
}

TSearchDropDownForm* TDropDownEdit::DropDownForm() const { return dropDownForm_.Get(); }

TSearchDropDownForm& TDropDownEdit::GetDropDownForm() {
  if (!dropDownForm_) {
    TSearchDropDownForm* form = CreateDropDownForm();
    // The edit must be set before the first search text, since Refill returns at once for a form
    // without one. The row limit is copied here, when the form is made.
    form->SetEdit(this);
    form->SetMaxRows(maxDropDownRows_);
    dropDownForm_ = TControlRef<TSearchDropDownForm>(form);
  }
  return *dropDownForm_.Get();
}

bool TDropDownEdit::IsDroppedDown() const {
  TSearchDropDownForm* form = dropDownForm_.Get();
  return form && form->Visible();
}

void TDropDownEdit::ShowDropDown(bool focusList) {
  if (!HasFocusInside() && CanFocus()) SetFocus();
  int start = SelStart();
  int length = SelLength();
  SetSelStart(start);
  SetSelLength(length);
  // Filling comes before showing, because PositionBelow keeps the height that Refill has just set
  // and FocusList does nothing on an empty list.
  UpdateDropDown();
  // A selected completion is left as it is, so the typed part can still be told apart; without a
  // selection the caret goes to the end.
  if (focusList && SelLength() == 0) SetSelStart(static_cast<int>(Text().size()));
  TSearchDropDownForm& form = GetDropDownForm();
  form.PositionBelow();
  if (focusList) form.FocusList();
}

bool TDropDownEdit::DropDown() {
  if (IsDroppedDown()) {
    TSearchDropDownForm& form = GetDropDownForm();
    form.FocusList();
    if (form.ListView()->ItemFocused() < 0) form.SelectItem(0);
  } else if (!HasState(csDestroying)) {
    ShowDropDown(true);
  }
  return IsDroppedDown();
}

// Hiding the form leads to DoHide, which calls back here; the Visible test keeps the nested call
// from hiding it again.
void TDropDownEdit::CloseUp() {
  if (HasState(csDestroying)) return;
  TSearchDropDownForm* form = dropDownForm_.Get();
  if (!form) return;
  StopDefocusTracking(form->ClassName());
  if (form->Visible()) form->Hide();
}

void TDropDownEdit::ToggleDropDown() {
  if (IsDroppedDown()) {
    CloseUp();
    if (CanFocus()) SetFocus();
  } else {
    ShowDropDown(true);
  }
}

void TDropDownEdit::ButtonClick() {
  CloseUp();
  if (CanFocus()) SetFocus();
  DoButtonClick();
}

void TDropDownEdit::DoButtonClick() {
  if (OnButtonClick) OnButtonClick(this);
}

void TDropDownEdit::SelectText(const String& text) {
  SetText(text);
  SetSelStart(static_cast<int>(text.size()));
  // The list closes before OnSelect fires, so a handler finds the final text and a closed list.
  CloseUp();
  if (OnSelect) OnSelect(this);
}

TEditSelection TDropDownEdit::Selection() const {
  TEditSelection edit;
  edit.text = Text();
  edit.selStart = SelStart();
  edit.selEnd = SelStart() + SelLength();
  return edit;
}

// Stores text and selection together and reports one change at the end. The selection has to be in
// place before Change, which reads the typed part from it: with "tparamList" and [3, 10) the list
// searches for "tpa", whereas without the selection it would search for the whole text. An
// unchanged text raises no Change, so callers that move just the selection refresh the list
// themselves.
void TDropDownEdit::SetTextAndSelection(const TEditSelection& edit) {
  bool changed = edit.text != Text();
  if (changed) StoreText(edit.text);
  SetSelStart(edit.selStart);
  SetSelLength(edit.selEnd - edit.selStart);
  if (changed) {
    SetModified(true);
    Change();
  }
}

String TDropDownEdit::GetTypedText() const { return TypedTextOf(Selection()); }

bool TDropDownEdit::HasFocusInside() const {
  TScreen* screen = Screen();
  TWinControl* focused = screen ? screen->ActiveControl() : nullptr;
  if (!focused) return false;
  if (focused == this || buttonPanel_->ContainsControl(focused)) return true;
  TSearchDropDownForm* form = dropDownForm_.Get();
  // The list lives in a window of its own, outside the edit's child controls, so it needs a
  // separate comparison.
  return form && focused == form->ListView();
}

void TDropDownEdit::UpdateDropDown() {
  TSearchDropDownForm& form = GetDropDownForm();
  // Rows are filtered by the typed part, but the match is looked up by the full text, so the row
  // of the current completion can be marked. The filter goes first because it may replace the
  // rows.
  form.SetSearchText(GetTypedText());
  form.SelectMatch(Text());
}

bool TDropDownEdit::CompleteText(const String& typed) {
  if (typed.empty()) {
    if (!Text().empty()) SetText(String());
    return false;
  }
  String completion;
  if (!GetCompletion(typed, completion)) return false;
  // This cannot be left to Change. Typing "r" over the selection in "tparamList" with [3, 10)
  // yields the same text again, so no Change follows, yet the search text must go from "tpa" to
  // "tpar".
  if (IsDroppedDown()) GetDropDownForm().SetSearchText(typed);
  typedLength_ = static_cast<int>(typed.size());
  SetTextAndSelection(CompletedText(typed, completion));
  return true;
}

bool TDropDownEdit::SelectNextWord() {
  TEditSelection edit = Selection();
  if (!SelectNextWordIn(edit)) return false;
  SetTextAndSelection(edit);
  // Accepting a word moves the selection and leaves the text alone, so Change does not run and the
  // longer typed part has to be passed on here.
  if (IsDroppedDown()) UpdateDropDown();
  return true;
}

bool TDropDownEdit::SelectPreviousWord() {
  TEditSelection edit = Selection();
  // The stored length belongs to the last completion and the text may have become shorter since. A
  // length that no longer fits becomes -1, which turns off the fallback to the typed prefix.
  int typed = typedLength_ >= 0 && typedLength_ <= static_cast<int>(edit.text.size()) ? typedLength_ : -1;
  if (!SelectPreviousWordIn(edit, typed)) return false;
  SetTextAndSelection(edit);
  if (IsDroppedDown()) UpdateDropDown();
  return true;
}

void TDropDownEdit::AcceptCompletion() {
  String completion;
  if (!IsDroppedDown() || !GetCompletion(Text(), completion)) return;
  // The completion replaces the typed characters too, so its own case wins: "tparamList" becomes
  // "TParamList" if that is what the source answers.
  SetText(completion);
  SetSelStart(static_cast<int>(completion.size()));
}

bool TDropDownEdit::GetCompletion(const String& /*text*/, String& /*completion*/) { return false; }

void TDropDownEdit::Change() {
  TEdit::Change();
  if (IsDroppedDown()) UpdateDropDown();
}

unsigned TDropDownEdit::GetDialogCode() const {
  unsigned code = TEdit::GetDialogCode() & ~DLGC_WANTTAB;
  // Asking for all keys lets Enter and Esc reach KeyDown to close the list, before the dialog can
  // press its default or cancel button.
  if (IsDroppedDown()) code |= DLGC_WANTALLKEYS;
  return code;
}

void TDropDownEdit::DoKillFocus(TWinControl* newFocus) {
  TEdit::DoKillFocus(newFocus);
  // At this moment the focus is still on its way. A posted check sees where it ended up, so moving
  // into the list does not close it.
  PostMessage(Handle(), kCheckFocusMessage);
}

void TDropDownEdit::WndProc(TMessage& message) {
  if (message.Msg == kCheckFocusMessage) {
    if (!HasFocusInside()) CloseUp();
    return;
  }
  TEdit::WndProc(message);
}

void TDropDownEdit::KeyDown(TWord& key, TShiftState shift) {
  // The flag spans one keystroke: KeyDown clears it, closing the list with Enter or Esc sets it,
  // and the following KeyPress and KeyUp read it to swallow their part.
  keyHandled_ = false;
  TEdit::KeyDown(key, shift);
  if (!key) return;
  const bool alt = shift & ssAlt;
  const bool ctrl = shift & ssCtrl;
  if (alt && key == VK_LEFT) {
    if (SelectPreviousWord()) key = 0;
    return;
  }
  if (alt && key == VK_RIGHT) {
    if (SelectNextWord()) key = 0;
    return;
  }
  if (alt && key == VK_DOWN) {
    if (DropDown()) key = 0;
    return;
  }
  // Other combinations with Shift or Alt keep their default meaning, such as extending the
  // selection.
  if (shift & (ssShift | ssAlt)) return;
  switch (key) {
    case VK_TAB:
    case 10: key = 0; break;
    case VK_RETURN:
    case VK_ESCAPE:
      if (!ctrl && IsDroppedDown()) {
        // Must come before CloseUp, as AcceptCompletion does nothing once the list is closed.
        if (key == VK_RETURN) AcceptCompletion();
        CloseUp();
        keyHandled_ = true;
        key = 0;
      }
      break;
    case VK_END:
      if (ctrl && DropDown()) key = 0;
      break;
    case VK_F4:
      if (!ctrl && DropDown()) key = 0;
      break;
    case VK_UP:
      if (!ctrl && DropDown()) {
        GetDropDownForm().SelectLast();
        key = 0;
      }
      break;
    case VK_DOWN:
      if (DropDown()) {
        if (ctrl) GetDropDownForm().SelectLast();
        key = 0;
      }
      break;
    default: break;
  }
}

// Deletes without completing again; otherwise the suffix just removed would come straight back.
// With "tparamList" and [3, 10) selected, "tpa" remains. At the start of the text with nothing
// selected the text stays as it is.
void TDropDownEdit::Backspace() {
  TEditSelection edit = Selection();
  if (edit.selEnd > edit.selStart) {
    edit.text.erase(edit.selStart, edit.selEnd - edit.selStart);
    edit.selEnd = edit.selStart;
  } else if (!edit.text.empty() && edit.selStart > 0) {
    int from = edit.selStart - 1;
    // For "a" followed by a surrogate pair and the caret at 3, from goes from 2 to 1 and both
    // units are erased. Removing one would leave half a character.
    if (from > 0 && IsLowSurrogate(edit.text[from]) && IsHighSurrogate(edit.text[from - 1])) --from;
    edit.text.erase(from, edit.selStart - from);
    edit.selStart = edit.selEnd = from;
  }
  bool changed = edit.text != Text();
  StoreText(edit.text);
  SetSelStart(edit.selStart);
  if (IsDroppedDown()) GetDropDownForm().SetSearchText(edit.text);
  if (changed) SetModified(true);
  Change();
}

void TDropDownEdit::KeyPress(char32_t& key) {
  TEdit::KeyPress(key);
  if (!key) return;
  BeforeKeyPress();
  switch (key) {
    // These control characters keep their default handling; they neither open the list nor
    // complete.
    case 3:
    case 9:
    case 10:
    case 22:
    case 24:
    case 26: return;
    case 8:
      if (ReadOnly()) return;
      Backspace();
      key = 0;
      return;
    case 13:
    case 27:
      // Also covers a press that arrives while the list is still open. Setting the flag then makes
      // KeyUp swallow the release as well.
      if (IsDroppedDown() || keyHandled_) {
        key = 0;
        keyHandled_ = true;
        CloseUp();
      }
      return;
    default: break;
  }
  if (ReadOnly()) return;
  String text = Text();
  // The new character replaces the selected completion: "tparamList" with [3, 10) and "r" gives
  // the candidate "tpar".
  String candidate = SelLength() > 0 ? text.substr(0, SelStart()) : text;
  AppendCodePoint(candidate, key);
  if (autoDropDown_ && !IsDroppedDown()) ShowDropDown(false);
  // After a completion the character is already in the text, so the key is consumed. Without one
  // it stays set and the default handling inserts it.
  if (CompleteText(candidate)) key = 0;
}

// KeyPress clears its by-value copy of the key when it has dealt with it; what is left gets the
// default handling, as for a key typed in the edit.
void TDropDownEdit::HandleKeyPress(char32_t key) {
  KeyPress(key);
  if (key) DefaultKeyPress(key);
}

void TDropDownEdit::KeyUp(TWord& key, TShiftState shift) {
  TEdit::KeyUp(key, shift);
  if (!key) return;
  // Releases are matched by key and exact modifiers, whether or not the key-down was consumed.
  // Enter and Esc depend on keyHandled_ instead, so with the list closed their release goes on to
  // the dialog.
  const TShiftState mods = shift & (ssShift | ssAlt | ssCtrl);
  bool swallow = false;
  switch (key) {
    case VK_RETURN:
    case VK_ESCAPE: swallow = keyHandled_; break;
    case VK_END: swallow = mods == ssCtrl; break;
    case VK_LEFT:
    case VK_RIGHT: swallow = mods == ssAlt; break;
    case VK_DOWN: swallow = mods == 0 || mods == ssCtrl; break;
    case VK_UP:
    case VK_F4: swallow = mods == 0; break;
    default: break;
  }
  if (swallow) key = 0;
}

// ---- TSearchDropDownForm ------------------------------------------------------------

TSearchDropDownForm::TSearchDropDownForm(TComponent* owner) : TFormEx(owner) {
  SetBorderStyle(TFormBorderStyle::bsNone);
  SetCaption(u" ");
  SetAutoScroll(false);
  SetKeyPreview(true);
  SetPosition(TPosition::poDesigned);
  SetFormStyle(TFormStyle::fsStayOnTop);
  listView_ = new TListView(this);
  listView_->SetName(u"ListView");
  listView_->SetViewStyle(TViewStyle::vsReport);
  listView_->SetShowColumnHeaders(false);
  listView_->SetReadOnly(true);
  listView_->SetRowSelect(true);
  // The list view stores no rows. It is given a count and asks OnData, and so ItemCaption, for
  // each caption it needs.
  listView_->SetOwnerData(true);
  listView_->SetEmptyText(kNoMatches);
  TListColumn column;
  column.AutoSize = true;
  listView_->Columns().push_back(column);
  listView_->SetAlign(TAlign::alClient);
  listView_->SetParent(this);
  listView_->OnData = [this](TObject*, TListItem& item) { item.Caption = ItemCaption(item.Index()); };
  listView_->OnClick = [this](TObject*) { Accept(true); };
  listView_->OnKeyPress = [this](TObject*, char32_t& key) {
    // Characters below 48, the code of "0", are not passed to the edit, except 8 for Backspace.
    // Space is one of them, since FormKeyDown uses it to take the row.
    if (key != 0 && key != 8 && key < 48) return;
    TDropDownEdit* edit = Edit();
    if (!edit) return;
    char32_t c = key;
    key = 0;
    edit->HandleKeyPress(c);
  };
  listView_->OnKillFocus = [this](TObject*, TWinControl*) {
    if (!isFocusingList_) PostMessage(Handle(), kCheckFocusMessage);
  };
  listView_->OnCustomDrawItem = [this](TObject*, TCanvas& canvas, const TRect& rect, TListItem& item,
                                       const TItemDrawState& state, bool& defaultDraw) {
    defaultDraw = false;
    DrawRow(canvas, rect, item, state);
  };
  OnKeyDown = [this](TObject*, TWord& key, TShiftState) { FormKeyDown(key); };
  // A new form has an empty search text. Without this reset, a first opening on an empty edit
  // would compare equal in SetSearchText and skip the fill.
  OnCreate = [this](TObject*) { ResetList(); };
  SetBounds(0, 0, 121, 24 + 2);
}

TSearchDropDownForm::~TSearchDropDownForm() {
  // The tracker may be following another window by now, and that tracking must go on.
  if (TrackedWindow() == this) StopDefocusTracking(ClassName());
}

void TSearchDropDownForm::Accept(bool takeItem) {
  TDropDownEdit* edit = Edit();
  if (!edit) {
    Hide();
    return;
  }
  int focused = listView_->ItemFocused();
  if (takeItem && focused >= 0 && focused < listView_->ItemCount()) AcceptItem(focused);
  // The edit is fetched again because AcceptItem runs the OnSelect handler, which may have
  // detached or freed it.
  if (Edit()) Edit()->CloseUp();
}

void TSearchDropDownForm::FocusList() {
  if (listView_->ItemCount() == 0) return;
  // While the flag is set, the list's OnKillFocus posts no focus check. The exception is caught so
  // that the flag is cleared again even when focusing fails.
  isFocusingList_ = true;
  try {
    if (listView_->CanFocus()) listView_->SetFocus();
  } catch (const Exception&) {
  }
  isFocusingList_ = false;
}

void TSearchDropDownForm::SelectItem(int index) {
  if (index < 0 || index >= listView_->ItemCount()) return;
  listView_->SetItemIndex(index);
  listView_->MakeVisible(index);
}

void TSearchDropDownForm::SelectLast() {
  SelectItem(listView_->ItemCount() - 1);
  FocusList();
}

void TSearchDropDownForm::SetSearchText(const String& text) {
  // Repeated updates with the same text return here and keep the rows and the selected row.
  if (text == searchText_) return;
  searchText_ = text;
  Refill();
}

void TSearchDropDownForm::Refill() {
  if (!Edit()) return;
  FillList();
  int count = listView_->ItemCount();
  // An empty list has no row 0 to measure, hence the fixed height.
  int listHeight = count == 0 ? 24 : std::min(count, maxRows_) * listView_->ItemRect(0).Height();
  int before = ClientHeight();
  // Adding the difference to the list's present client height accounts for whatever lies between
  // the two client areas. With both at 26 and 5 rows of 16 pixels, the new height is 26 + 80 - 26
  // + 2 = 82.
  SetClientHeight(ClientHeight() + listHeight - listView_->ClientHeight() + 2);
  listView_->Paint();
  if (ClientHeight() != before && count == 0) PostMessage(Handle(), kDropDownRepaintMessage);
}

void TSearchDropDownForm::PositionBelow() {
  TDropDownEdit* edit = Edit();
  if (!edit) return;
  TPoint p = edit->ClientToScreen(TPoint{0, edit->Height()});
  int top = p.Y;
  if (TScreen* screen = Screen()) {
    TRect work = screen->MonitorFromPoint(p).WorkareaRect;
    // A work area ending at 1040 allows a top of at most 839. The limit to the work area's top
    // comes second and so wins on a very low screen, where the bottom margin cannot be kept.
    top = std::min(top, work.Bottom - kDropDownBottomMargin);
    top = std::max(top, work.Top);
  }
  SetBounds(p.X, top, edit->Width(), Height());
  SetFormStyle(TFormStyle::fsStayOnTop);
  ShowNoActivate();
  StartDefocusTracking(this, kDefocusMessage, ClassName(), edit);
}

void TSearchDropDownForm::ResetList() {
  // Whatever the edit holds next differs from this value, so reopening with the same text still
  // refills the emptied list.
  searchText_ = kImpossibleSearchText;
  listView_->SetItemCount(0);
}

void TSearchDropDownForm::AcceptItem(int index) {
  // ItemCaption returns its own string before SelectText runs. That matters because SelectText
  // closes the list, and hiding it drops the rows.
  if (TDropDownEdit* edit = Edit()) edit->SelectText(ItemCaption(index));
}

bool TSearchDropDownForm::DialogKey(TWord key, TShiftState shift) {
  // Tab would otherwise move the focus within this form; here it takes the way back to the edit.
  // Combinations with Alt go to the base class.
  if (key == VK_TAB && !(shift & ssAlt)) {
    TWord k = key;
    FormKeyDown(k);
    return true;
  }
  return TFormEx::DialogKey(key, shift);
}

void TSearchDropDownForm::FormKeyDown(TWord& key) {
  switch (key) {
    case VK_TAB:
    case VK_LEFT:
    case VK_RIGHT:
      key = 0;
      // The list stays open, since HasFocusInside is true for the edit too.
      if (TDropDownEdit* edit = Edit(); edit && edit->CanFocus()) edit->SetFocus();
      break;
    case VK_RETURN:
    case VK_SPACE:
      key = 0;
      Accept(true);
      break;
    case VK_ESCAPE:
      key = 0;
      Accept(false);
      break;
    default: break;
  }
}

void TSearchDropDownForm::CheckFocus() {
  TDropDownEdit* edit = Edit();
  if (!edit || !edit->HasFocusInside()) Accept(false);
}

void TSearchDropDownForm::WndProc(TMessage& message) {
  switch (message.Msg) {
    case kDefocusMessage:
      // The tracker's message hides the form directly, without the edit's CloseUp; DoHide then
      // does the rest.
      if (Visible()) Hide();
      return;
    case kDropDownRepaintMessage: listView_->Paint(); return;
    case kCheckFocusMessage:
      // The check was posted earlier, and the list may have been hidden in the meantime.
      if (Visible()) CheckFocus();
      return;
    default: TFormEx::WndProc(message);
  }
}

void TSearchDropDownForm::DoShow() {
  TFormEx::DoShow();
  listView_->Paint();
}

// Gathers the cleanup for a form hidden by CloseUp, by the tracker or by Accept without an edit.
// After CloseUp the tracking has already been stopped, so that call is made twice.
void TSearchDropDownForm::DoHide() {
  StopDefocusTracking(ClassName());
  if (TDropDownEdit* edit = Edit()) edit->CloseUp();
  ResetList();
  TFormEx::DoHide();
}

void TSearchDropDownForm::DoClose(TCloseAction& action) {
  TFormEx::DoClose(action);
  // Set after the base class has run, so that closing hides the form and the edit can show it
  // again.
  action = TCloseAction::caHide;
}

void TSearchDropDownForm::DrawRow(TCanvas& canvas, const TRect& rect, TListItem& item, const TItemDrawState& state) {
  TColor back = clWindow;
  TColor fore = clWindowText;
  if (state.selected) {
    // While the user types, the focus is in the edit, and the selected row is drawn in the button
    // colours. The highlight colours and the focus frame show that keys now go to the list.
    back = state.listFocused ? clHighlight : clBtnFace;
    fore = state.listFocused ? clHighlightText : clBtnText;
  }
  canvas.Brush.Color = back;
  canvas.Font.Color = fore;
  canvas.FillRect(rect);
  canvas.TextOut(rect.Left + 2, rect.Top + (rect.Height() - canvas.TextHeight(item.Caption)) / 2, item.Caption);
  if (state.focused && state.listFocused) canvas.FrameRect(rect);
}

}  // namespace qor
