// The drop-down edit: a single-line edit with up to two small buttons at its
// right end and a list window of suggestions for the typed text.
//
// Completion. Typing completes the typed prefix in place: the text becomes
// the typed characters (in the case the user typed them) followed by the
// rest of the completion, and the completed part stays selected, so typing
// on replaces it and Backspace gives it back. Alt+Right accepts the next
// camel-case word of the completion, Alt+Left gives the last accepted word
// back (see SelectNextWordIn / SelectPreviousWordIn). Subclasses supply the
// completion source (GetCompletion) and the list window
// (CreateDropDownForm).
//
// Keys (key-down; consumed means the key goes no further):
//   Alt+Left / Alt+Right      the previous / next word, consumed when it moved
//   Alt+Down, F4, Ctrl+End    DropDown, consumed when the list is open then
//   Up                        DropDown, then the list's last row
//   Down, Ctrl+Down           DropDown (Ctrl: the last row), consumed
//   Tab, LF                   consumed
//   Enter, Esc (list open)    Enter takes the completion; the list closes;
//                             the key-press and key-up are swallowed, so the
//                             dialog's default or cancel button is not
//                             pressed. With the list closed they go on to the
//                             dialog.
// While the list is open the edit asks for all keys; it never asks for Tab.
// Typing a character opens the list (AutoDropDown) and completes; Backspace
// deletes the selection, else the code point before the caret.
//
// The list window (TSearchDropDownForm) is a borderless form that never
// takes the activation when it opens: it is placed below the edit, as wide
// as the edit, within the work area of its monitor so that at least 201
// pixels are left below its top, and tracked by the defocus tracker
// (DefocusTracker.h): a click or key elsewhere, or another window's
// activation, hides it. Typing in the list goes on filtering in the edit;
// Enter, Space or a click take the focused row, Esc closes, Tab, Left and
// Right go back to the edit. The list is created on the first opening and
// kept, hidden and reset, until the edit goes.
//
// Focus changes are checked after they happened: losing the focus posts a
// message to the edit (and to the list window), and when it arrives the
// list closes unless the focus is in the edit, its buttons or the list.
// Tests run the main loop's posted messages (Application()->ProcessMessages).
//
// Main thread only; needs a main loop.
#pragma once

#include "foundation/forms/FormEx.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor {

class TSearchDropDownForm;

// Messages of the drop-down edit and its list.
inline constexpr UINT kDropDownRepaintMessage = WM_USER + 1;
inline constexpr UINT kCheckFocusMessage = WM_USER + 2;
// The bottom margin PositionBelow keeps within the work area.
inline constexpr int kDropDownBottomMargin = 201;
inline constexpr const Char* kNoMatches = u"no matches";

// ---- the text model of completion --------------------------------------------------

// A text with its selection [selStart, selEnd), in UTF-16 code units.
struct TEditSelection {
  String text;
  int selStart = 0;
  int selEnd = 0;
};

// The text without a selected completion: when the selection is not empty
// and ends at the end of the text, the text before it; else the text.
String TypedTextOf(const TEditSelection& edit);
// Typed followed by the part of completion after typed's length, with that
// part selected.
TEditSelection CompletedText(const String& typed, const String& completion);
// Accepts the next camel-case word: the selection starts at the first
// upper-case letter after its start (the end of the text when there is
// none) and keeps its end. False (nothing changed) for an empty text or a
// selection that starts at the end.
bool SelectNextWordIn(TEditSelection& edit);
// Gives the last accepted camel-case word back: the selection starts at the
// nearest upper-case letter before its start (an empty selection ends
// there too). Without such a letter the selection starts at typedLength
// (the length of what the user typed before the completion) when that lies
// before the selection start; typedLength < 0 means unknown. False when
// nothing changed.
bool SelectPreviousWordIn(TEditSelection& edit, int typedLength);

// ---- TDropDownEdit ------------------------------------------------------------------

class TDropDownEdit : public TEdit {
  QOR_PERSISTENT_CLASS(TDropDownEdit)

 public:
  explicit TDropDownEdit(TComponent* owner);
  ~TDropDownEdit() override;

  bool AutoDropDown() const { return autoDropDown_; }
  void SetAutoDropDown(bool value) { autoDropDown_ = value; }
  int MaxDropDownRows() const { return maxDropDownRows_; }
  void SetMaxDropDownRows(int value) { maxDropDownRows_ = value; }
  bool ShowSecondButton() const { return showSecondButton_; }
  // The panel is 17 pixels wide per button; clearing it hides the second.
  void SetShowSecondButton(bool value);
  TPanel* ButtonPanel() const { return buttonPanel_; }
  TBitBtn* DropDownButton() const { return dropDownButton_; }
  TBitBtn* SecondButton() const { return secondButton_; }
  // The list window; nullptr before the first opening and after it is freed.
  TSearchDropDownForm* DropDownForm() const;
  // Creates the list window when missing.
  TSearchDropDownForm& GetDropDownForm();
  // Set when Enter or Esc closed the list on key-down.
  bool KeyHandled() const { return keyHandled_; }

  bool IsDroppedDown() const;
  // Opens the list below the edit (focusList: and moves the focus into it).
  void ShowDropDown(bool focusList);
  // Open: focuses the list (row 0 when no row is focused); closed: opens it
  // with the focus in the list. Answers IsDroppedDown.
  bool DropDown();
  // Stops the tracking and hides the list.
  void CloseUp();
  // The drop-down button.
  void ToggleDropDown();
  // The second button: closes the list, focuses the edit, DoButtonClick.
  void ButtonClick();
  // Text := text, the caret at its end, the list closes, OnSelect.
  void SelectText(const String& text);
  String GetTypedText() const;
  // The focus is in the edit, its button panel or the list.
  bool HasFocusInside() const;
  // The list's search text := GetTypedText, then its SelectMatch(Text).
  void UpdateDropDown();
  // Completes typed in place (see the header); false when there is no
  // completion (an empty typed clears the text).
  bool CompleteText(const String& typed);
  bool SelectNextWord();
  bool SelectPreviousWord();

  // When the list is open and the text has a completion, the text becomes
  // the completion, the caret at its end.
  virtual void AcceptCompletion();
  // The completion of text; the base has none.
  virtual bool GetCompletion(const String& text, String& completion);

  TNotifyEvent OnSelect;
  TNotifyEvent OnButtonClick;

  void KeyDown(TWord& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void KeyUp(TWord& key, TShiftState shift) override;
  void WndProc(TMessage& message) override;
  // A character typed elsewhere (in the list) handled as typed here.
  void HandleKeyPress(char32_t key);

 protected:
  // The list window, owned by the edit.
  virtual TSearchDropDownForm* CreateDropDownForm() = 0;
  // Before a character is handled (subclasses refresh their sources).
  virtual void BeforeKeyPress() {}
  // Fires OnButtonClick.
  virtual void DoButtonClick();
  void Change() override;
  unsigned GetDialogCode() const override;
  void DoKillFocus(TWinControl* newFocus) override;
  void EnabledChanged() override;
  void Resize() override;

 private:
  void PlaceButtons();
  void Backspace();
  void SetTextAndSelection(const TEditSelection& edit);
  TEditSelection Selection() const;

  bool autoDropDown_ = true;
  int maxDropDownRows_ = 12;
  bool showSecondButton_ = true;
  bool keyHandled_ = false;
  // The length of the typed part of the last completion (-1: none).
  int typedLength_ = -1;
  TPanel* buttonPanel_ = nullptr;
  TBitBtn* dropDownButton_ = nullptr;
  TBitBtn* secondButton_ = nullptr;
  TControlRef<TSearchDropDownForm> dropDownForm_;
};

// ---- TSearchDropDownForm -----------------------------------------------------------

class TSearchDropDownForm : public TFormEx {
  QOR_PERSISTENT_CLASS(TSearchDropDownForm)

 public:
  // Owned by the edit (or by anything else, for a form without edit).
  explicit TSearchDropDownForm(TComponent* owner);
  ~TSearchDropDownForm() override;

  TListView* ListView() const { return listView_; }
  TDropDownEdit* Edit() const { return edit_.Get(); }
  void SetEdit(TDropDownEdit* edit) { edit_ = TControlRef<TDropDownEdit>(edit); }
  int MaxRows() const { return maxRows_; }
  void SetMaxRows(int value) { maxRows_ = value; }
  const String& SearchText() const { return searchText_; }
  bool IsFocusingList() const { return isFocusingList_; }

  // With an edit: takeItem and a focused row take that row (AcceptItem),
  // then the edit closes the list. Without: the form closes.
  void Accept(bool takeItem);
  // Moves the focus into the list when it has rows.
  void FocusList();
  // A valid row becomes focused, selected and visible.
  void SelectItem(int index);
  void SelectLast();
  // Stores text and refills when it differs from the search text.
  void SetSearchText(const String& text);
  // FillList, then the height: min(rows, MaxRows) rows (24 pixels for none)
  // plus 2.
  void Refill();
  // Below the edit (see DropDownEdit.h), shown without activation, tracked.
  void PositionBelow();

  // The search text becomes one no text equals, and the list empty.
  virtual void ResetList();
  // The edit's SelectText with the row's caption.
  virtual void AcceptItem(int index);
  // Fills the list for the search text; the base does nothing.
  virtual void FillList() {}
  // Selects the row for text; the base does nothing.
  virtual void SelectMatch(const String& /*text*/) {}
  // The caption of a row.
  virtual String ItemCaption(int index) const = 0;

  bool DialogKey(TWord key, TShiftState shift) override;
  void WndProc(TMessage& message) override;

 protected:
  void DoShow() override;
  void DoHide() override;
  void DoClose(TCloseAction& action) override;

 private:
  void FormKeyDown(TWord& key);
  void CheckFocus();
  void DrawRow(TCanvas& canvas, const TRect& rect, TListItem& item, const TItemDrawState& state);

  TListView* listView_ = nullptr;
  TControlRef<TDropDownEdit> edit_;
  int maxRows_ = 12;
  bool isFocusingList_ = false;
  String searchText_;
};

}  // namespace qor
