/*
 * Implements standard input controls without a window behind them: edit, memo, combo box, button,
 * check box, radio button, label and group box. Edit and memo share one path for user input: the
 * key handlers pick a selection and call UserReplace, which applies read-only and length limits,
 * then SetSelText stores the text and raises Change. The selection there is an anchor and a caret,
 * while the combo box keeps a start and a length. Many methods that raise events or move the focus
 * hold a TControlRef, because a handler may free the control before they continue.
 */
#include "platform/ui/controls/StdCtrls.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/os/Clipboard.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

namespace {

// The two halves of a UTF-16 surrogate pair: high D800 to DBFF comes first, low DC00 to DFFF
// second.
bool IsHigh(Char c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLow(Char c) { return c >= 0xDC00 && c < 0xE000; }

int Len(const String& s) { return static_cast<int>(s.size()); }

// The position one step of the caret before / after pos: a surrogate pair
// and a CR LF line break are one character each (the caret never stands
// inside one).
int PrevPos(const String& s, int pos) {
  if (pos <= 0) return 0;
  int p = pos - 1;
  // With a pair at positions 1 and 2, a caret at 3 gives p = 2, the low half, and moves on to 1,
  // so the pair is passed in one step.
  if (p > 0 && IsLow(s[static_cast<size_t>(p)]) && IsHigh(s[static_cast<size_t>(p - 1)])) --p;
  if (p > 0 && s[static_cast<size_t>(p)] == u'\n' && s[static_cast<size_t>(p - 1)] == u'\r') --p;
  return p;
}

int NextPos(const String& s, int pos) {
  int n = Len(s);
  if (pos >= n) return n;
  int p = pos + 1;
  if (p < n && IsHigh(s[static_cast<size_t>(pos)]) && IsLow(s[static_cast<size_t>(p)])) ++p;
  // In "a\r\nb" a caret at 1 goes to 2, sees the CR LF and ends at 3, the start of the next line.
  if (p < n && s[static_cast<size_t>(pos)] == u'\r' && s[static_cast<size_t>(p)] == u'\n') ++p;
  return p;
}

String CodePoint(char32_t c) {
  String s;
  // Code points above FFFF become a surrogate pair. U+1F600 less 0x10000 is 0xF600; its upper bits
  // give 0x3D and its lower ten 0x200, so the result is D83D DE00.
  if (c >= 0x10000 && c <= 0x10FFFF) {
    c -= 0x10000;
    s += static_cast<Char>(0xD800 + (c >> 10));
    s += static_cast<Char>(0xDC00 + (c & 0x3FF));
  } else {
    s += static_cast<Char>(c);
  }
  return s;
}

// The lines of a memo's text: start and length of each; a break at the very
// end starts no line.
struct LineSpan {
  int start;
  int length;
  int next;  // the start of the following line (after the break)
};

// "ab\r\nc" gives {0, 2, 4} and {4, 1, 5}. A lone CR or a lone LF is a break too, and empty text
// has no lines at all. On a last line without a break, next equals start + length; callers compare
// the two to learn whether the text ends in a break.
std::vector<LineSpan> SplitLines(const String& text) {
  std::vector<LineSpan> lines;
  int n = Len(text);
  int start = 0;
  while (start < n) {
    int i = start;
    while (i < n && text[static_cast<size_t>(i)] != '\r' && text[static_cast<size_t>(i)] != '\n') ++i;
    int next = i;
    if (next < n) {
      next += (text[static_cast<size_t>(next)] == '\r' && next + 1 < n && text[static_cast<size_t>(next + 1)] == '\n')
                  ? 2
                  : 1;
    }
    lines.push_back(LineSpan{start, i - start, next});
    start = next;
  }
  return lines;
}

}  // namespace

// ---- TCustomEdit --------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
  SetColor(clWindow);
}

void TCustomEdit::SetSelStart(int value) { caret_ = anchor_ = std::clamp(value, 0, Len(Text())); }

// SelStart is read before either end is overwritten. The anchor goes to the start of the selection
// and the caret to its end, so a later Shift+arrow moves the end.
void TCustomEdit::SetSelLength(int value) {
  int start = SelStart();
  anchor_ = start;
  caret_ = std::clamp(start + std::max(value, 0), 0, Len(Text()));
}

String TCustomEdit::SelText() const { return Text().substr(static_cast<size_t>(SelStart()), SelLength()); }

void TCustomEdit::SelectAll() {
  anchor_ = 0;
  caret_ = Len(Text());
}

// Replaces the selection from code, with no check of readOnly_ or maxLength_; user input goes
// through UserReplace for those. The caret is placed before Change, so OnChange already sees it
// behind the new text, and it moves there even when the text stays the same and no event is
// raised.
void TCustomEdit::SetSelText(const String& value) {
  String text = Text();
  int start = SelStart();
  String next =
      text.substr(0, static_cast<size_t>(start)) + value + text.substr(static_cast<size_t>(start + SelLength()));
  caret_ = anchor_ = start + Len(value);
  if (next == text) return;
  StoreText(next);
  Change();
}

// The entry for typing, deleting, cutting and pasting. Answers true only when the text really
// changed, and only then marks the edit as modified; typing "b" over a selected "b" does neither.
bool TCustomEdit::UserReplace(const String& text) {
  if (readOnly_) return false;
  String insert = text;
  if (maxLength_ > 0) {
    // The selected characters are about to go, so they count as free room: with maxLength_ 5, four
    // characters and two of them selected, room is 5 - (4 - 2) = 3.
    int room = maxLength_ - (Len(Text()) - SelLength());
    if (room <= 0) return false;
    if (Len(insert) > room) {
      int cut = room;
      // A cut right after a high surrogate would leave half a character, so the whole pair is
      // dropped.
      if (cut > 0 && IsHigh(insert[static_cast<size_t>(cut - 1)])) --cut;
      insert.resize(static_cast<size_t>(cut));
    }
  }
  // An empty insert is a deletion when something is selected, and nothing to do otherwise.
  if (insert.empty() && SelLength() == 0) return false;
  String before = Text();
  SetSelText(insert);
  if (Text() == before) return false;
  modified_ = true;
  return true;
}

void TCustomEdit::CopyToClipboard() {
  if (SelLength() > 0) Clipboard().SetAsText(SelText());
}

// A read-only edit refuses the whole cut, so the clipboard keeps its content as well.
void TCustomEdit::CutToClipboard() {
  if (readOnly_ || SelLength() == 0) return;
  CopyToClipboard();
  UserReplace(String());
}

void TCustomEdit::PasteFromClipboard() {
  if (Clipboard().HasText()) UserReplace(Clipboard().AsText());
}

void TCustomEdit::MouseClick() {
  if (!Focused()) {
    // DoEnter reads this flag and skips its select-all while the focus comes from the mouse. The
    // scope guard resets it even when SetFocus throws.
    mouseFocusing_ = true;
    ScopeExit reset([this] { mouseFocusing_ = false; });
    SetFocus();
  }
  SetSelStart(Len(Text()));
  Click();
}

void TCustomEdit::Paint() {
  TCanvas& canvas = Canvas();
  canvas.FillRect(ClientRect());
  if (Text().empty() && !Focused() && !textHint_.empty()) {
    canvas.Font.Color = clGrayText;
    canvas.TextOut(2, 2, textHint_);
  } else {
    canvas.TextOut(2, 2, Text());
  }
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::TextChanged() {
  // Text set from code: the caret goes to the start, the edit is unmodified.
  caret_ = anchor_ = 0;
  modified_ = false;
  Change();
}

unsigned TCustomEdit::GetDialogCode() const { return DLGC_WANTCHARS | DLGC_WANTARROWS; }

void TCustomEdit::DoEnter() {
  // Only a single-line edit reached by other means than the mouse selects its text; a memo keeps
  // its caret and selection.
  if (autoSelect_ && !multiLine_ && !mouseFocusing_) SelectAll();
  TWinControl::DoEnter();
}

// With extend the anchor stays where it is, so the selection spans from there to the new caret.
void TCustomEdit::MoveCaret(int to, bool extend) {
  caret_ = std::clamp(to, 0, Len(Text()));
  if (!extend) anchor_ = caret_;
}

void TCustomEdit::DefaultKeyDown(TWord key, TShiftState shift) {
  const String text = Text();
  bool extend = (shift & ssShift) != 0;
  switch (key) {
    case VK_LEFT:
      // Without Shift an arrow key first collapses a selection to the edge on its side and moves
      // no further: with 2 to 5 selected, Left ends at 2 and Right at 5.
      if (!extend && SelLength() > 0) {
        MoveCaret(SelStart(), false);
      } else {
        MoveCaret(PrevPos(text, caret_), extend);
      }
      break;
    case VK_RIGHT:
      if (!extend && SelLength() > 0) {
        MoveCaret(SelStart() + SelLength(), false);
      } else {
        MoveCaret(NextPos(text, caret_), extend);
      }
      break;
    case VK_HOME: {
      int start = 0;
      if (multiLine_) {
        // The last line that starts at or before the caret wins. In "ab\r\ncd" with the caret at 5
        // that is the line starting at 4, so Home goes to 4 and End to 6.
        for (const LineSpan& line : SplitLines(text)) {
          if (line.start <= caret_) start = line.start;
        }
      }
      MoveCaret(start, extend);
      break;
    }
    case VK_END: {
      int end = Len(text);
      if (multiLine_) {
        for (const LineSpan& line : SplitLines(text)) {
          if (line.start <= caret_) end = line.start + line.length;
        }
      }
      MoveCaret(end, extend);
      break;
    }
    case VK_DELETE:
      if (shift & ssShift) {
        CutToClipboard();
      } else if (SelLength() > 0) {
        UserReplace(String());
      } else if (!readOnly_ && caret_ < Len(text)) {
        // Selects the character after the caret so that UserReplace removes it; NextPos makes a CR
        // LF or a surrogate pair go as one. readOnly_ is tested beforehand, since the refused
        // deletion would otherwise leave this selection behind.
        anchor_ = NextPos(text, caret_);
        UserReplace(String());
      }
      break;
    case VK_INSERT:
      if (shift & ssCtrl) CopyToClipboard();
      if (shift & ssShift) PasteFromClipboard();
      break;
    default: break;
  }
}

// Control characters arrive here as their codes: 1 is Ctrl+A, 3 Ctrl+C, 22 Ctrl+V, 24 Ctrl+X and 8
// Backspace.
void TCustomEdit::DefaultKeyPress(char32_t key) {
  switch (key) {
    case 1: SelectAll(); return;
    case 3: CopyToClipboard(); return;
    case 22: PasteFromClipboard(); return;
    case 24: CutToClipboard(); return;
    case 8: {
      if (SelLength() == 0) {
        // Checked before the anchor moves, so that a read-only edit does not end up with a
        // character selected.
        if (readOnly_ || caret_ == 0) return;
        anchor_ = PrevPos(Text(), caret_);
      }
      UserReplace(String());
      return;
    }
    default: break;
  }
  // Other control characters and DEL are never inserted as text.
  if (key < 32 || key == 127) return;
  UserReplace(CodePoint(key));
}

// ---- TCustomMemo ----------------------------------------------------------------------------

class TCustomMemo::MemoStrings : public TStrings {
 public:
  // A view of the memo's text as a list of lines. It stores nothing but the reference: each access
  // splits the current text again, so it cannot get out of step with typing, but a loop over all
  // lines costs a split per call.
  explicit MemoStrings(TCustomMemo& memo) : memo_(memo) {}

  int Count() const override { return static_cast<int>(SplitLines(memo_.Text()).size()); }

  String Get(int index) const override {
    std::vector<LineSpan> lines = SplitLines(memo_.Text());
    // The index is used right below, so this relies on Error not returning.
    if (index < 0 || index >= static_cast<int>(lines.size())) Error(index);
    const LineSpan& l = lines[static_cast<size_t>(index)];
    return memo_.Text().substr(static_cast<size_t>(l.start), static_cast<size_t>(l.length));
  }

  void Put(int index, const String& s) override {
    std::vector<LineSpan> lines = SplitLines(memo_.Text());
    if (index < 0 || index >= static_cast<int>(lines.size())) Error(index);
    const LineSpan& l = lines[static_cast<size_t>(index)];
    // Only the characters before the break are replaced; the line keeps its own kind of break.
    Replace(l.start, l.length, s);
  }

  void Insert(int index, const String& s) override {
    const String text = memo_.Text();
    std::vector<LineSpan> lines = SplitLines(text);
    int count = static_cast<int>(lines.size());
    if (index < 0 || index > count) Error(index);
    // Text that ended in a break still does after an append, and text that did not still does not:
    // "a\r\n" plus "x" gives "a\r\nx\r\n", while "a" plus "x" gives "a\r\nx". Empty text becomes
    // "x\r\n".
    if (index < count) {
      Replace(lines[static_cast<size_t>(index)].start, 0, s + u"\r\n");
    } else if (text.empty() || text.back() == '\n' || text.back() == '\r') {
      Replace(Len(text), 0, s + u"\r\n");
    } else {
      Replace(Len(text), 0, u"\r\n" + s);
    }
  }

  void Delete(int index) override {
    std::vector<LineSpan> lines = SplitLines(memo_.Text());
    if (index < 0 || index >= static_cast<int>(lines.size())) Error(index);
    const LineSpan& l = lines[static_cast<size_t>(index)];
    // Removes the line together with its break. A last line has none, so deleting "b" from
    // "a\r\nb" leaves "a\r\n", which counts as one line.
    Replace(l.start, l.next - l.start, String());
  }

  void Clear() override { memo_.SetText(String()); }

 private:
  // Edits by code, so read-only and length limits do not apply. The caret goes to the start, as
  // its old position may lie beyond the new text, and an edit that changes nothing raises no
  // event.
  void Replace(int start, int length, const String& s) {
    String text = memo_.Text();
    String next = text.substr(0, static_cast<size_t>(start)) + s + text.substr(static_cast<size_t>(start + length));
    if (next == text) return;
    memo_.StoreText(next);
    memo_.caret_ = memo_.anchor_ = 0;
    memo_.Change();
  }

  TCustomMemo& memo_;
};

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner), lines_(std::make_unique<MemoStrings>(*this)) {
  multiLine_ = true;
  SetBounds(0, 0, 185, 89);
}

TCustomMemo::~TCustomMemo() = default;

TStrings& TCustomMemo::Lines() { return *lines_; }

// X counts characters from the start of the line, Y lines from 0. For "ab\r\n" with the caret at 4
// the only line ends in a break the caret has passed, so the answer is X 0, Y 1. Empty text
// answers 0, 0.
TPoint TCustomMemo::CaretPos() const {
  std::vector<LineSpan> lines = SplitLines(Text());
  int caret = CaretIndex();
  int y = 0;
  int start = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].start > caret) break;
    y = static_cast<int>(i);
    start = lines[i].start;
    if (caret >= lines[i].next && lines[i].next > lines[i].start + lines[i].length && i + 1 == lines.size()) {
      // After the final line break: the empty line below the last one.
      y = static_cast<int>(i) + 1;
      start = lines[i].next;
    }
  }
  return TPoint{caret - start, y};
}

// A position above the text goes to its start, one below the last line to its very end; X is
// limited to the line's length, so the caret never lands in the break. The selection is collapsed.
void TCustomMemo::SetCaretPos(TPoint pos) {
  std::vector<LineSpan> lines = SplitLines(Text());
  if (lines.empty() || pos.Y < 0) {
    SetSelStart(0);
    return;
  }
  if (pos.Y >= static_cast<int>(lines.size())) {
    SetSelStart(Len(Text()));
    return;
  }
  const LineSpan& l = lines[static_cast<size_t>(pos.Y)];
  SetSelStart(l.start + std::clamp(pos.X, 0, l.length));
}

// At least one line, so that ScrollCaret has a usable page even in a very low memo.
int TCustomMemo::VisibleLineCount() const { return std::max(1, (Height() - 4) / TCanvas::kLineHeight); }

void TCustomMemo::ScrollCaret() {
  int line = CaretPos().Y;
  int visible = VisibleLineCount();
  if (line < topLine_) {
    topLine_ = line;
  } else if (line >= topLine_ + visible) {
    topLine_ = line - visible + 1;
  }
}

void TCustomMemo::LineScroll(int delta) {
  const int count = static_cast<int>(SplitLines(Text()).size());
  // Any existing line may become the top one, even the last. The caret does not move.
  topLine_ = std::clamp(topLine_ + delta, 0, std::max(0, count - 1));
}

int TCustomMemo::LineIndex(int line) const {
  const std::vector<LineSpan> lines = SplitLines(Text());
  if (line == 0 && lines.empty()) return 0;
  const int count = static_cast<int>(lines.size());
  // After a final line break the caret stands on an empty line of its own.
  if (line == count && count > 0 && lines.back().next > lines.back().start + lines.back().length)
    return lines.back().next;
  if (line < 0 || line >= count) return -1;
  return lines[static_cast<size_t>(line)].start;
}

int TCustomMemo::LineFromChar(int offset) const {
  const std::vector<LineSpan> lines = SplitLines(Text());
  int line = 0;
  // Stops at the first line that starts beyond offset, so an offset within a line break belongs to
  // the line it ends.
  for (size_t i = 1; i < lines.size() && lines[i].start <= offset; ++i) line = static_cast<int>(i);
  if (!lines.empty() && offset >= lines.back().next && lines.back().next > lines.back().start + lines.back().length)
    line = static_cast<int>(lines.size());
  return line;
}

TPoint TCustomMemo::PosFromChar(int offset) const {
  const int line = LineFromChar(offset);
  const int start = std::max(LineIndex(line), 0);
  // Relative to the scrolled view: a line above topLine_ gets a negative Y. An offset outside the
  // text is clamped before its column is taken.
  return TPoint{(std::clamp(offset, start, Len(Text())) - start) * TCanvas::kCharWidth,
                (line - topLine_) * TCanvas::kLineHeight};
}

unsigned TCustomMemo::GetDialogCode() const {
  unsigned code = DLGC_WANTCHARS | DLGC_WANTARROWS;
  if (wantReturns_) code |= DLGC_WANTALLKEYS;
  if (wantTabs_) code |= DLGC_WANTTAB;
  return code;
}

void TCustomMemo::DefaultKeyDown(TWord key, TShiftState shift) {
  if (key == VK_UP || key == VK_DOWN) {
    TPoint pos = CaretPos();
    bool extend = (shift & ssShift) != 0;
    // SetCaretPos collapses the selection, so the anchor is saved and put back when Shift extends
    // it.
    int anchor = anchor_;
    SetCaretPos(TPoint{pos.X, pos.Y + (key == VK_DOWN ? 1 : -1)});
    if (extend) anchor_ = anchor;
    ScrollCaret();
    return;
  }
  TCustomEdit::DefaultKeyDown(key, shift);
  ScrollCaret();
}

void TCustomMemo::DefaultKeyPress(char32_t key) {
  // Character 10, which Ctrl+Enter sends, breaks the line even when wantReturns_ is off and Enter
  // is left to the form.
  if ((key == 13 && wantReturns_) || key == 10) {
    UserReplace(u"\r\n");
  } else if (key == 9) {
    if (wantTabs_) UserReplace(u"\t");
  } else {
    TCustomEdit::DefaultKeyPress(key);
  }
  ScrollCaret();
}

// ---- TCustomComboBox ---------------------------------------------------------------------------

TCustomComboBox::TCustomComboBox(TComponent* owner) : TWinControl(owner), items_(std::make_unique<TStringList>()) {
  SetBounds(0, 0, 145, 21);
  SetTabStop(true);
  SetColor(clWindow);
  // Changes of the list made from outside must reach the combo, as they can make itemIndex_
  // invalid.
  items_->OnChange = [this](TObject*) { ItemsChanged(); };
}

// Unhooked first, so a change notice while the list is torn down cannot call into a combo that is
// being destroyed.
TCustomComboBox::~TCustomComboBox() { items_->OnChange = nullptr; }

// Case matters, and of duplicates the first is answered.
int TCustomComboBox::ExactIndex(const String& text) const {
  for (int i = 0; i < items_->Count(); ++i) {
    if (items_->Get(i) == text) return i;
  }
  return -1;
}

// If item 2 was selected and the list shrinks to two items, the selection is lost. A drop-down
// list then clears its text, since it may only show an item; the other styles keep what was typed.
void TCustomComboBox::ItemsChanged() {
  if (itemIndex_ >= items_->Count()) {
    itemIndex_ = -1;
    if (style_ == TComboBoxStyle::csDropDownList) StoreText(String());
  }
}

// Selection by code: an index out of range means none, and neither Click, Select nor Change is
// called, unlike in SelectByUser.
void TCustomComboBox::SetItemIndex(int value) {
  if (value < -1 || value >= items_->Count()) value = -1;
  itemIndex_ = value;
  StoreText(value >= 0 ? items_->Get(value) : String());
  SelectAll();
}

void TCustomComboBox::SetText(const String& value) {
  String before = Text();
  SetTextSilently(value);
  if (Text() != before) Change();
}

// Keeps text and index in step: the index follows the text, and a drop-down list given text that
// is no item ends up empty.
void TCustomComboBox::SetTextSilently(const String& value) {
  itemIndex_ = ExactIndex(value);
  if (style_ == TComboBoxStyle::csDropDownList && itemIndex_ < 0) {
    StoreText(String());
  } else {
    StoreText(value);
  }
  selStart_ = static_cast<int>(Text().size());
  selLength_ = 0;
}

void TCustomComboBox::SetStyle(TComboBoxStyle value) {
  style_ = value;
  // Text typed under another style may not be an item, so it is checked again and dropped if it is
  // not.
  if (value == TComboBoxStyle::csDropDownList) SetTextSilently(Text());
}

void TCustomComboBox::SetDroppedDown(bool value) {
  if (value == droppedDown_) return;
  // Set before the event, so a handler sees the new state and a nested call with the same value
  // returns at once.
  droppedDown_ = value;
  if (value) {
    DropDown();
  } else if (OnCloseUp) {
    OnCloseUp(this);
  }
}

void TCustomComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::SetSelStart(int value) {
  selStart_ = std::clamp(value, 0, static_cast<int>(Text().size()));
  selLength_ = 0;
}

void TCustomComboBox::SetSelLength(int value) {
  // Keeps selStart_ + selLength_ within the text, which EditReplace relies on when it cuts the
  // string.
  selLength_ = std::clamp(value, 0, static_cast<int>(Text().size()) - selStart_);
}

void TCustomComboBox::SelectAll() {
  selStart_ = 0;
  selLength_ = static_cast<int>(Text().size());
}

void TCustomComboBox::SelectByUser(int index) {
  if (index < 0 || index >= items_->Count()) return;
  itemIndex_ = index;
  StoreText(items_->Get(index));
  SelectAll();
  Click();
  Select();
}

void TCustomComboBox::ChooseItem(int index) {
  TControlRef<TCustomComboBox> self(this);
  SetDroppedDown(true);
  if (!self) return;
  SelectByUser(index);
  if (self) SetDroppedDown(false);
}

// The text is looked up only after the list was dropped down, because OnDropDown may fill the
// items. The list is closed again even when nothing matched.
bool TCustomComboBox::ChooseItem(const String& text) {
  TControlRef<TCustomComboBox> self(this);
  SetDroppedDown(true);
  if (!self) return false;
  int index = ExactIndex(text);
  if (index >= 0) SelectByUser(index);
  if (self) SetDroppedDown(false);
  return index >= 0;
}

void TCustomComboBox::MouseClick() {
  TControlRef<TCustomComboBox> self(this);
  if (!Focused() && CanFocus()) SetFocus();
  if (!self) return;
  if (style_ == TComboBoxStyle::csDropDownList) SetDroppedDown(!droppedDown_);
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

// OnSelect takes the place of OnChange for a choice from the list; OnChange runs only when
// OnSelect is not assigned.
void TCustomComboBox::Select() {
  if (OnSelect) {
    OnSelect(this);
  } else {
    Change();
  }
}

unsigned TCustomComboBox::GetDialogCode() const {
  unsigned code = DLGC_WANTCHARS | DLGC_WANTARROWS;
  // While the list is open the combo asks for Enter and Escape too, as DefaultKeyDown closes the
  // list with them.
  if (droppedDown_) code |= DLGC_WANTALLKEYS;
  return code;
}

void TCustomComboBox::DoEnter() {
  SelectAll();
  TWinControl::DoEnter();
}

bool TCustomComboBox::EditReplace(const String& text) {
  String current = Text();
  String insert = text;
  if (maxLength_ > 0) {
    int room = maxLength_ - (static_cast<int>(current.size()) - selLength_);
    // When the text is full and nothing is selected, the insert shrinks to nothing and the next
    // check ends the call.
    if (room < static_cast<int>(insert.size())) insert.resize(static_cast<size_t>(std::max(room, 0)));
  }
  if (insert.empty() && selLength_ == 0) return false;
  String next = current.substr(0, static_cast<size_t>(selStart_)) + insert +
                current.substr(static_cast<size_t>(selStart_ + selLength_));
  selStart_ += static_cast<int>(insert.size());
  selLength_ = 0;
  if (next == current) return false;
  StoreText(next);
  // Typing can complete or break an exact match, so the index is derived anew from the text.
  itemIndex_ = ExactIndex(next);
  Change();
  return true;
}

void TCustomComboBox::DefaultKeyDown(TWord key, TShiftState shift) {
  if (key == VK_F4 || ((shift & ssAlt) && (key == VK_DOWN || key == VK_UP))) {
    SetDroppedDown(!droppedDown_);
    return;
  }
  if (droppedDown_ && (key == VK_RETURN || key == VK_ESCAPE)) {
    SetDroppedDown(false);
    return;
  }
  if (key == VK_DOWN || key == VK_UP) {
    int count = items_->Count();
    if (count == 0) return;
    // With nothing selected Down takes the first item and Up the last; otherwise the step stops at
    // either end without wrapping, and then no event is raised.
    int index = itemIndex_ < 0 ? (key == VK_DOWN ? 0 : count - 1)
                               : std::clamp(itemIndex_ + (key == VK_DOWN ? 1 : -1), 0, count - 1);
    if (index != itemIndex_) SelectByUser(index);
    return;
  }
  if (style_ == TComboBoxStyle::csDropDownList) return;
  int n = static_cast<int>(Text().size());
  switch (key) {
    case VK_LEFT: SetSelStart(selLength_ > 0 ? selStart_ : std::max(selStart_ - 1, 0)); break;
    case VK_RIGHT: SetSelStart(selLength_ > 0 ? selStart_ + selLength_ : std::min(selStart_ + 1, n)); break;
    case VK_HOME: SetSelStart(0); break;
    case VK_END: SetSelStart(n); break;
    case VK_DELETE:
      if (selLength_ == 0 && selStart_ < n) selLength_ = 1;
      EditReplace(String());
      break;
    default: break;
  }
}

void TCustomComboBox::DefaultKeyPress(char32_t key) {
  if (style_ == TComboBoxStyle::csDropDownList) {
    if (key < 32) return;
    // The next item that starts with the letter, after the selected one.
    String letter = CodePoint(key);
    int count = items_->Count();
    for (int step = 1; step <= count; ++step) {
      // Starts behind the selected item and wraps around: with 5 items and index 3 it tries 4, 0,
      // 1, 2 and last 3 itself. With nothing selected, -1 + 1 starts at 0.
      int i = (std::max(itemIndex_, -1) + step) % count;
      if (StartsText(letter, items_->Get(i))) {
        if (i != itemIndex_) SelectByUser(i);
        return;
      }
    }
    return;
  }
  if (key == 8) {
    if (selLength_ == 0) {
      if (selStart_ == 0) return;
      --selStart_;
      selLength_ = 1;
    }
    EditReplace(String());
    return;
  }
  if (key == 1) {
    SelectAll();
    return;
  }
  if (key < 32 || key == 127) return;
  EditReplace(CodePoint(key));
}

// ---- TButton ---------------------------------------------------------------------------------

TButton::TButton(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
}

// A focused button takes the active role from the default one; default_ counts only while the
// focus is on something that is no button.
bool TButton::IsActive() const {
  TCustomForm* form = ParentForm();
  TWinControl* focused = form ? form->FocusedControl() : nullptr;
  if (dynamic_cast<TButton*>(focused)) return focused == this;
  return default_;
}

void TButton::Click() {
  // Set before the inherited Click, so that a result assigned during the click has the last word.
  if (TCustomForm* form = ParentForm()) form->SetModalResult(modalResult_);
  TWinControl::Click();
}

void TButton::MouseClick() {
  TControlRef<TButton> self(this);
  if (CanFocus() && !Focused()) SetFocus();
  if (self) Click();
}

bool TButton::DialogKey(TWord key, TShiftState shift) {
  // Only unmodified keys count: Enter for the active button, Escape for a cancel button. A button
  // that cannot take the focus leaves the key unhandled.
  if (shift == 0 && ((key == VK_RETURN && IsActive()) || (key == VK_ESCAPE && cancel_)) && CanFocus()) {
    Click();
    return true;
  }
  return false;
}

bool TButton::DialogChar(char32_t c) {
  if (IsAccel(c, Caption()) && CanFocus()) {
    Click();
    return true;
  }
  return false;
}

void TButton::DefaultKeyUp(TWord key, TShiftState shift) {
  if (key == VK_SPACE && shift == 0) Click();
}

// ---- TCheckBox ---------------------------------------------------------------------------------

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 97, 17);
  SetTabStop(true);
}

// A change by code raises Click just as one by the user does; setting the present state raises
// nothing.
void TCheckBox::SetState(TCheckBoxState value) {
  if (value == state_) return;
  state_ = value;
  Click();
}

// The cycle is unchecked, grayed if allowed, checked, unchecked.
void TCheckBox::Toggle() {
  switch (state_) {
    case TCheckBoxState::cbUnchecked:
      SetState(allowGrayed_ ? TCheckBoxState::cbGrayed : TCheckBoxState::cbChecked);
      break;
    case TCheckBoxState::cbChecked: SetState(TCheckBoxState::cbUnchecked); break;
    case TCheckBoxState::cbGrayed: SetState(TCheckBoxState::cbChecked); break;
  }
}

void TCheckBox::MouseClick() {
  TControlRef<TCheckBox> self(this);
  if (CanFocus() && !Focused()) SetFocus();
  if (self) Toggle();
}

bool TCheckBox::DialogChar(char32_t c) {
  if (IsAccel(c, Caption()) && CanFocus()) {
    TControlRef<TCheckBox> self(this);
    SetFocus();
    // The focus change may free the box or be undone by a handler, and then it is not toggled; the
    // key still counts as handled.
    if (self && Focused()) Toggle();
    return true;
  }
  return false;
}

void TCheckBox::DefaultKeyUp(TWord key, TShiftState shift) {
  if (key == VK_SPACE && shift == 0) Toggle();
}

void TCheckBox::ActionCheckedChanged(bool checked) {
  // Written directly, since SetState would raise a click for a change that came from the action
  // itself.
  state_ = checked ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked;
}

// ---- TRadioButton -------------------------------------------------------------------------------

TRadioButton::TRadioButton(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 113, 17); }

void TRadioButton::SetChecked(bool value) {
  if (value == checked_) return;
  checked_ = value;
  // Only the checked button is a tab stop, so Tab stops at the group once, at its current choice.
  SetTabStop(value);
  if (!value) return;
  if (TWinControl* parent = Parent()) {
    // The group is formed by all radio buttons directly under the same parent. The siblings'
    // fields are set directly, so only the newly checked button raises Click, and it does so once
    // the whole group is consistent.
    for (int i = 0; i < parent->ControlCount(); ++i) {
      if (auto* sibling = dynamic_cast<TRadioButton*>(parent->Controls(i)); sibling && sibling != this) {
        sibling->checked_ = false;
        sibling->SetTabStop(false);
      }
    }
  }
  Click();
}

void TRadioButton::MouseClick() {
  TControlRef<TRadioButton> self(this);
  if (CanFocus() && !Focused()) SetFocus();
  if (self) SetChecked(true);
}

bool TRadioButton::DialogChar(char32_t c) {
  if (IsAccel(c, Caption()) && CanFocus()) {
    TControlRef<TRadioButton> self(this);
    SetFocus();
    if (self && Focused()) SetChecked(true);
    return true;
  }
  return false;
}

void TRadioButton::DefaultKeyUp(TWord key, TShiftState shift) {
  if (key == VK_SPACE && shift == 0) SetChecked(true);
}

void TRadioButton::ActionCheckedChanged(bool checked) {
  checked_ = checked;
  SetTabStop(checked);
}

// ---- TLabel ------------------------------------------------------------------------------------

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 0, TCanvas::kLineHeight);
  SetParentColor(true);
}

TLabel::~TLabel() { SetFocusControl(nullptr); }

// Registers for the control's destruction, so that Notification can clear the pointer before it
// dangles. The old registration is withdrawn first; the destructor uses the same path by passing
// nullptr.
void TLabel::SetFocusControl(TWinControl* control) {
  if (control == focusControl_) return;
  if (focusControl_) focusControl_->RemoveFreeNotification(this);
  focusControl_ = control;
  if (control) control->FreeNotification(this);
}

void TLabel::SetAutoSize(bool value) {
  autoSize_ = value;
  AdjustBounds();
}

void TLabel::SetShowAccelChar(bool value) {
  showAccelChar_ = value;
  AdjustBounds();
}

void TLabel::AdjustBounds() {
  if (!autoSize_ || wordWrap_) return;
  // Measures the text as Paint draws it; counting the accelerator mark would make the label too
  // wide.
  String shown = showAccelChar_ ? StripHotKey(Caption()) : Caption();
  TCanvas& canvas = Canvas();
  SetBounds(Left(), Top(), canvas.TextWidth(shown), canvas.TextHeight(shown));
}

bool TLabel::DialogChar(char32_t c) {
  // The label passes its accelerator on to the linked control. With showAccelChar_ off the mark is
  // plain text and no key belongs to it.
  if (focusControl_ && IsEnabled() && showAccelChar_ && IsAccel(c, Caption()) && focusControl_->CanFocus()) {
    focusControl_->SetFocus();
    return true;
  }
  return false;
}

void TLabel::Paint() {
  TCanvas& canvas = Canvas();
  canvas.TextOut(0, 0, showAccelChar_ ? StripHotKey(Caption()) : Caption());
}

void TLabel::TextChanged() { AdjustBounds(); }

void TLabel::FontChanged() { AdjustBounds(); }

void TLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == opRemove && component == focusControl_) focusControl_ = nullptr;
}

// ---- TCustomGroupBox ----------------------------------------------------------------------------

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner) { SetBounds(0, 0, 185, 105); }

bool TCustomGroupBox::DialogChar(char32_t c) {
  if (IsAccel(c, Caption()) && CanFocus()) {
    // The accelerator of the group's caption moves the focus into the group; other characters go
    // to the inherited handling.
    SelectFirst();
    return true;
  }
  return TCustomControl::DialogChar(c);
}

}  // namespace qor
