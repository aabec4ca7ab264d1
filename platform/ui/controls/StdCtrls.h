// The standard controls of the headless widget layer: edits and memos,
// combo boxes, buttons, check boxes, radio buttons, labels and group boxes.
//
// Setters from code fire the events of the user's action: Text of an edit
// or combo box runs OnChange when it changed, Checked and State of a check
// box run OnClick when they changed, Checked of a radio button runs OnClick
// when it becomes checked (and unchecks the radio buttons beside it in the
// same parent, silently). The exceptions are the platform's own: a combo
// box's ItemIndex set from code changes its text without events, and
// SetTextSilently sets a combo box's text without OnChange.
//
// The user's actions: MouseClick (a click with the mouse) and the keys the
// form's pipeline delivers (Forms.h). An edit takes the focus on a click
// (the caret at the end), selects its whole text when it gains the focus
// any other way (AutoSelect), and types, deletes and moves its caret with
// the keys (Left, Right, Home, End with Shift extending the selection; BkSp
// and Del by whole code points; Ctrl+A selects all; Ctrl+C, Ctrl+X, Ctrl+V
// use the clipboard); a read-only edit only moves and copies. A memo adds
// line breaks (Enter when WantReturns) and tabs (when WantTabs). A combo box
// of the drop-down style edits its text like an edit; a drop-down list
// selects with the arrows and by the first letter; F4 and Alt+Down open and
// close the list, and while it is open Enter and Esc close it. A user's
// choice of an item (ChooseItem, the arrows) opens the list (OnDropDown,
// where handlers may refill it), selects the item and sets the text, runs
// OnClick and then OnSelect (or OnChange when there is no OnSelect), and
// closes the list (OnCloseUp). Space presses a focused button, check box or
// radio button.
//
// Text metrics are those of the recording canvas (Canvas.h): a label with
// AutoSize is as wide as its caption's text and one line high.
#pragma once

#include <memory>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/base/Dialogs.h"
#include "platform/ui/controls/Controls.h"

namespace qor {

// ---- edits --------------------------------------------------------------------------

class TCustomEdit : public TWinControl {
  QOR_PERSISTENT_CLASS(TCustomEdit)

 public:
  explicit TCustomEdit(TComponent* owner);

  // The caret and the selection, in UTF-16 code units; the setters clamp to
  // the text.
  int SelStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
  // Puts the caret at value and clears the selection.
  void SetSelStart(int value);
  int SelLength() const { return anchor_ < caret_ ? caret_ - anchor_ : anchor_ - caret_; }
  // Selects value code units from SelStart.
  void SetSelLength(int value);
  // Where the caret is (one end of the selection).
  int CaretIndex() const { return caret_; }
  String SelText() const;
  // Replaces the selection (the caret ends after the new text); fires
  // OnChange when the text changed.
  void SetSelText(const String& value);
  void SelectAll();
  void ClearSelection() { SetSelText(String()); }
  void Clear() { SetText(String()); }

  // 0: no limit. Typing and pasting stop at the limit; text set from code
  // is not cut.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int value) { maxLength_ = value; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  bool AutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool value) { autoSelect_ = value; }
  // The grey text shown while the edit is empty and not focused.
  const String& TextHint() const { return textHint_; }
  void SetTextHint(const String& value) { textHint_ = value; }
  // Set by the user's edits, cleared by text set from code.
  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }

  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();

  void MouseClick() override;
  // The text (or the grey placeholder) in the edit's font colour.
  void Paint() override;

  TNotifyEvent OnChange;

 protected:
  // Fires OnChange.
  virtual void Change();
  void TextChanged() override;
  unsigned GetDialogCode() const override;
  void DoEnter() override;
  void DefaultKeyDown(TWord key, TShiftState shift) override;
  void DefaultKeyPress(char32_t key) override;
  // Replaces the selection with text as the user does (read-only and
  // MaxLength honoured); true when the text changed.
  bool UserReplace(const String& text);
  bool multiLine_ = false;

 private:
  void MoveCaret(int to, bool extend);
  friend class TCustomMemo;
  int anchor_ = 0;
  int caret_ = 0;
  int maxLength_ = 0;
  bool readOnly_ = false;
  bool autoSelect_ = true;
  bool modified_ = false;
  bool mouseFocusing_ = false;
  String textHint_;
};

class TEdit : public TCustomEdit {
  QOR_PERSISTENT_CLASS(TEdit)

 public:
  using TCustomEdit::TCustomEdit;
};

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// The lines of a memo are its text split at line breaks (CR LF, CR or LF);
// a break at the very end does not start another line. Adding a line
// appends it with CR LF, as the platform's memo does.
class TCustomMemo : public TCustomEdit {
  QOR_PERSISTENT_CLASS(TCustomMemo)

 public:
  explicit TCustomMemo(TComponent* owner);
  ~TCustomMemo() override;

  // Changes through the lines change the text and fire OnChange.
  TStrings& Lines();
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool value) { wantReturns_ = value; }
  bool WantTabs() const { return wantTabs_; }
  void SetWantTabs(bool value) { wantTabs_ = value; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value) { wordWrap_ = value; }
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle value) { scrollBars_ = value; }

  // The caret as line (Y) and column (X), both from 0.
  TPoint CaretPos() const;
  void SetCaretPos(TPoint pos);
  // The first line in view, and how many lines the client height holds.
  int TopLine() const { return topLine_; }
  int VisibleLineCount() const;
  // Scrolls so that the caret's line is in view.
  void ScrollCaret();
  // Moves the first line in view by delta lines, kept within the lines.
  void LineScroll(int delta);

  // The character-offset queries of the platform's memo, in UTF-16 code
  // units of Text (a line break counts as its one or two characters): the
  // offset of a line's first character (0 for line 0 of an empty text, -1
  // for a line outside the text; a text that ends with a line break has an
  // empty line after it, as CaretPos counts); the line of an offset (kept
  // within the lines); the client position of the character at an offset,
  // one character cell a code unit from the first line in view.
  int LineIndex(int line) const;
  int LineFromChar(int offset) const;
  TPoint PosFromChar(int offset) const;

 protected:
  unsigned GetDialogCode() const override;
  void DefaultKeyDown(TWord key, TShiftState shift) override;
  void DefaultKeyPress(char32_t key) override;

 private:
  class MemoStrings;
  std::unique_ptr<MemoStrings> lines_;
  bool wantReturns_ = true;
  bool wantTabs_ = false;
  bool wordWrap_ = true;
  TScrollStyle scrollBars_ = TScrollStyle::ssNone;
  int topLine_ = 0;
};

class TMemo : public TCustomMemo {
  QOR_PERSISTENT_CLASS(TMemo)

 public:
  using TCustomMemo::TCustomMemo;
};

// ---- combo boxes -------------------------------------------------------------------------

enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TCustomComboBox : public TWinControl {
  QOR_PERSISTENT_CLASS(TCustomComboBox)

 public:
  explicit TCustomComboBox(TComponent* owner);
  ~TCustomComboBox() override;

  // The items with an object each (not owned). When the items change, an
  // ItemIndex beyond them becomes -1 (and a drop-down list's text empty).
  TStringList& Items() { return *items_; }
  const TStringList& Items() const { return *items_; }
  // The selected item, -1 for none. Set from code: the text becomes the
  // item's (empty for -1 in a drop-down list), without events.
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int value);
  // A drop-down list's text can only be an item's: setting another text
  // selects nothing. In the other styles the text is free and ItemIndex
  // is the item of exactly that text, else -1. OnChange fires when the text
  // changed.
  void SetText(const String& value) override;
  // The same without OnChange.
  void SetTextSilently(const String& value);

  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle value);
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int value) { dropDownCount_ = value; }
  // The width of the open list; 0: the control's width.
  int DropDownWidth() const { return dropDownWidth_ > 0 ? dropDownWidth_ : Width(); }
  void SetDropDownWidth(int value) { dropDownWidth_ = value; }
  bool DroppedDown() const { return droppedDown_; }
  // Opening fires OnDropDown, closing OnCloseUp.
  void SetDroppedDown(bool value);
  bool Sorted() const { return items_->Sorted(); }
  void SetSorted(bool value) { items_->SetSorted(value); }
  bool AutoComplete() const { return autoComplete_; }
  void SetAutoComplete(bool value) { autoComplete_ = value; }
  bool AutoDropDown() const { return autoDropDown_; }
  void SetAutoDropDown(bool value) { autoDropDown_ = value; }
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int value) { maxLength_ = value; }

  // The edit part's caret and selection (drop-down style).
  int SelStart() const { return selStart_; }
  void SetSelStart(int value);
  int SelLength() const { return selLength_; }
  void SetSelLength(int value);
  void SelectAll();

  // The user picks the item (see the header); an index outside the items
  // closes the list and changes nothing.
  void ChooseItem(int index);
  // The user picks the item with the text (after OnDropDown); false when
  // there is none.
  bool ChooseItem(const String& text);

  void MouseClick() override;

  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;

 protected:
  virtual void Change();
  virtual void Select();
  // The list opens: fires OnDropDown.
  virtual void DropDown();
  unsigned GetDialogCode() const override;
  void DoEnter() override;
  void DefaultKeyDown(TWord key, TShiftState shift) override;
  void DefaultKeyPress(char32_t key) override;

 private:
  void ItemsChanged();
  int ExactIndex(const String& text) const;
  void SelectByUser(int index);
  bool EditReplace(const String& text);
  std::unique_ptr<TStringList> items_;
  int itemIndex_ = -1;
  TComboBoxStyle style_ = TComboBoxStyle::csDropDown;
  int dropDownCount_ = 8;
  int dropDownWidth_ = 0;
  bool droppedDown_ = false;
  bool autoComplete_ = true;
  bool autoDropDown_ = false;
  int maxLength_ = 0;
  int selStart_ = 0;
  int selLength_ = 0;
};

class TComboBox : public TCustomComboBox {
  QOR_PERSISTENT_CLASS(TComboBox)

 public:
  using TCustomComboBox::TCustomComboBox;
};

// ---- buttons ---------------------------------------------------------------------------

class TButton : public TWinControl {
  QOR_PERSISTENT_CLASS(TButton)

 public:
  explicit TButton(TComponent* owner);

  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult value) { modalResult_ = value; }
  // Pressed by Enter when no other button has the focus.
  bool Default() const { return default_; }
  void SetDefault(bool value) { default_ = value; }
  // Pressed by Esc.
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value) { cancel_ = value; }
  // Whether Enter presses this button now: it has the focus, or it is the
  // default button and no other button has the focus.
  bool IsActive() const;

  // Gives the form its ModalResult, then OnClick (or the action).
  void Click() override;
  // Takes the focus, then clicks.
  void MouseClick() override;
  bool DialogKey(TWord key, TShiftState shift) override;
  bool DialogChar(char32_t c) override;

 protected:
  void DefaultKeyUp(TWord key, TShiftState shift) override;

 private:
  TModalResult modalResult_ = mrNone;
  bool default_ = false;
  bool cancel_ = false;
};

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TWinControl {
  QOR_PERSISTENT_CLASS(TCheckBox)

 public:
  explicit TCheckBox(TComponent* owner);

  TCheckBoxState State() const { return state_; }
  // Fires OnClick when the state changed.
  void SetState(TCheckBoxState value);
  bool Checked() const { return state_ == TCheckBoxState::cbChecked; }
  void SetChecked(bool value) { SetState(value ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked); }
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool value) { allowGrayed_ = value; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value) { wordWrap_ = value; }
  // The user's toggle: unchecked, then greyed (with AllowGrayed), checked,
  // unchecked again.
  void Toggle();

  void MouseClick() override;
  bool DialogChar(char32_t c) override;

 protected:
  void DefaultKeyUp(TWord key, TShiftState shift) override;
  void ActionCheckedChanged(bool checked) override;

 private:
  TCheckBoxState state_ = TCheckBoxState::cbUnchecked;
  bool allowGrayed_ = false;
  bool wordWrap_ = false;
};

// A radio button is a tab stop while it is checked, as on the platform.
class TRadioButton : public TWinControl {
  QOR_PERSISTENT_CLASS(TRadioButton)

 public:
  explicit TRadioButton(TComponent* owner);

  bool Checked() const { return checked_; }
  // Checking unchecks the radio buttons of the same parent and fires
  // OnClick; unchecking fires nothing.
  void SetChecked(bool value);

  void MouseClick() override;
  bool DialogChar(char32_t c) override;

 protected:
  void DefaultKeyUp(TWord key, TShiftState shift) override;
  void ActionCheckedChanged(bool checked) override;

 private:
  bool checked_ = false;
};

// ---- labels and group boxes ------------------------------------------------------------------

enum class TTextLayout { tlTop, tlCenter, tlBottom };

class TLabel : public TGraphicControl {
  QOR_PERSISTENT_CLASS(TLabel)

 public:
  explicit TLabel(TComponent* owner);
  ~TLabel() override;

  // Its accelerator focuses this control; forgotten when the control is freed.
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* control);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value) { wordWrap_ = value; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value) { alignment_ = value; }
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout value) { layout_ = value; }
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value) { transparent_ = value; }

  bool DialogChar(char32_t c) override;
  void Paint() override;

 protected:
  void TextChanged() override;
  void FontChanged() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void AdjustBounds();
  TWinControl* focusControl_ = nullptr;
  bool autoSize_ = true;
  bool wordWrap_ = false;
  TAlignment alignment_ = TAlignment::taLeftJustify;
  TTextLayout layout_ = TTextLayout::tlTop;
  bool showAccelChar_ = true;
  bool transparent_ = false;
};

class TCustomGroupBox : public TCustomControl {
  QOR_PERSISTENT_CLASS(TCustomGroupBox)

 public:
  explicit TCustomGroupBox(TComponent* owner);
  // Its accelerator focuses the first control inside.
  bool DialogChar(char32_t c) override;
};

class TGroupBox : public TCustomGroupBox {
  QOR_PERSISTENT_CLASS(TGroupBox)

 public:
  using TCustomGroupBox::TCustomGroupBox;
};

}  // namespace qor
