// The add-in's extensions of the standard controls, and the screen helpers
// the drop-down windows use:
//
//   TEditEx               an edit with a grey empty text and an
//                         auto-complete list of recent entries (most recent
//                         first), and the popup menu it shows on a right
//                         click
//   TListViewEx           a list view whose last column can be stretched to
//                         the client width
//   TDefaultEditPopupMenu the popup menu of an edit with the standard edit
//                         commands, enabled by the edit's state before it
//                         shows
//   MonitorWorkAreaAt     the work area of the monitor at a screen point
//   SafeSetFocus          focus a control only when it can take it
//   SetWindowAlpha        a window's transparency: 255 removes the layered
//                         style, any other value sets it with that alpha
//   TSplitterEx           a splitter painted by the process-wide splitter
//                         paint hook when one is installed
//                         (SetSplitterPaintHook), else as the base splitter
//   CoverControl          a blank window over a tree (TUpdateCoverControl:
//                         the tree's parent and bounds, no owner) that hides
//                         the tree's painting while it is rebuilt; it erases
//                         no background and paints nothing, and the caller
//                         frees it
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/controls/Hints.h"
#include "platform/ui/controls/Menus.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor {

// The width and height of a window border (SM_CXBORDER, SM_CYBORDER).
TPoint SystemBorderSize();

// The work area of the monitor holding the point (else the nearest one).
TRect MonitorWorkAreaAt(TPoint point);

// SetFocus when the control can take the focus; false when it could not.
bool SafeSetFocus(TWinControl* control);

void SetWindowAlpha(TWinControl& window, int alpha);

class TSplitterEx;
using TSplitterPaintHook = std::function<void(TSplitterEx& splitter)>;
// Installs hook for every TSplitterEx (an empty one: none); answers the one
// it replaces.
TSplitterPaintHook SetSplitterPaintHook(TSplitterPaintHook hook);

class TSplitterEx : public TSplitter {
  QOR_PERSISTENT_CLASS(TSplitterEx)

 public:
  using TSplitter::TSplitter;
  void Paint() override;
};

class TUpdateCoverControl : public TWinControl {
  QOR_PERSISTENT_CLASS(TUpdateCoverControl)

 public:
  using TWinControl::TWinControl;
  // Background erasing is answered "done"; painting draws nothing.
  void WndProc(TMessage& message) override;
};

std::unique_ptr<TUpdateCoverControl> CoverControl(TControl& tree);

class TEditEx : public TEdit {
  QOR_PERSISTENT_CLASS(TEditEx)

 public:
  explicit TEditEx(TComponent* owner);

  // The grey text of an empty edit.
  const String& EmptyText() const { return TextHint(); }
  void SetEmptyText(const String& value) { SetTextHint(value); }
  // The recent entries offered while typing (most recent first).
  bool UseAutoCompleteList() const { return useAutoCompleteList_; }
  void SetUseAutoCompleteList(bool value) { useAutoCompleteList_ = value; }
  TStringList& AutoCompleteList() { return autoCompleteList_; }
  // Inline completion while typing (off by default): a typed character
  // makes the candidate (the text before the selection plus the character,
  // or the whole text plus it when nothing is selected); the first entry of
  // AutoCompleteList (in list order) that starts with it, ignoring case,
  // completes it: the text becomes the candidate (the typed case kept) and
  // the rest of the entry, the rest is selected and the key is consumed.
  // Without a match the character is typed as usual. Backspace deletes the
  // selection (the caret stays at its start), else the character before the
  // caret (a surrogate pair as one), and never completes; Escape is the
  // edit's own.
  bool AutoComplete() const { return autoComplete_; }
  void SetAutoComplete(bool value) { autoComplete_ = value; }
  void KeyPress(char32_t& key) override;
  // The popup menu (not owned; forgotten when it is freed).
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* menu);
  // A right click: the popup menu for this edit at the screen point.
  void ContextPopup(TPoint screenPoint);

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TStringList autoCompleteList_;
  bool useAutoCompleteList_ = false;
  bool autoComplete_ = false;
  TPopupMenu* popupMenu_ = nullptr;
};

// TListViewEx also has
//   - the edit guard of the add-in's trees (ComCtrlsEx.h): the click that
//     focuses the list never starts a label edit, the next one does, and
//     ClearFocusClickGuard lets an edit start at once;
//   - a sort column with its header arrow (up, or down when reversed; every
//     other column none) and a selected column;
//   - LoadItems: one row per string, its object as data;
//   - RecreateWnd: which rows are selected survives when the row count is
//     the same, the focused row always (while it exists);
//   - label editing: when an edit starts the list posts itself
//     kStartLabelEditMessage, whose handler fires OnStartLabelEdit and then
//     passes the row's caption through OnChangeEditText into the editor;
//   - double clicks: after OnDblClick the list posts itself
//     kDblClickedMessage, whose handler fires OnDblClicked;
//   - RequestFitLastColumn(true) posts kFitLastColumnMessage and fits when
//     it arrives; without a main loop every posted step runs at once;
//   - window life: RecreateWnd fires OnDestroyWnd before the rows' states
//     are saved and OnCreateWnd once they are restored;
//   - OnHScroll / OnVScroll after the list has handled a scroll message;
//   - OnShowHint, when assigned, decides whether the list's hint shows (it
//     shows unless the handler clears canShow); else the base decides;
//   - info tips (GetInfoTip): see there.
// Losing the focus fires the OnKillFocus every windowed control has.
// The messages the extended lists and trees post to themselves.
inline constexpr UINT kDblClickedMessage = WM_USER + 100;
inline constexpr UINT kStartLabelEditMessage = WM_USER + 101;
inline constexpr UINT kFitLastColumnMessage = WM_USER + 102;

using TChangeEditTextEvent = std::function<void(TListView* sender, TListItem& item, String& text)>;
// A scroll message the control has handled.
using TScrollEvent = std::function<void(TWinControl* sender, TMessage& message)>;

class TListViewEx : public TListView {
  QOR_PERSISTENT_CLASS(TListViewEx)

 public:
  explicit TListViewEx(TComponent* owner) : TListView(owner) {}
  // The last column takes what the others leave of the client width (at
  // least 0), at once or, with post, when the posted message arrives.
  void RequestFitLastColumn(bool post = false);
  void MouseDblClick() override;
  void WndProc(TMessage& message) override;
  TNotifyEvent OnStartLabelEdit;
  TNotifyEvent OnDblClicked;
  TChangeEditTextEvent OnChangeEditText;
  bool DoubleBuffered() const { return doubleBuffered_; }
  void SetDoubleBuffered(bool value) { doubleBuffered_ = value; }

  bool ControlEditState() const { return controlEditState_; }
  void SetControlEditState(bool value) { controlEditState_ = value; }
  const String& EmptyListText() const { return EmptyText(); }
  void SetEmptyListText(const String& value) { SetEmptyText(value); }
  void ClearFocusClickGuard() { guard_ = 0; }
  // 0 idle, 1 entered, 2 the focusing click has come.
  int EditGuard() const { return guard_; }
  // The user's press on the list (turns "entered" into "clicked").
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void KeyDown(TWord& key, TShiftState shift) override;

  int SortColumn() const { return sortColumn_; }
  bool SortReversed() const { return sortReversed_; }
  // Nothing when both are unchanged; else stores them and sets the arrows.
  void SetSortColumn(int index, bool reversed);
  void UpdateSortArrows();
  int SelectedColumn() const { return selectedColumn_; }
  void SetSelectedColumn(int index) { selectedColumn_ = index; }
  int GetHeaderHeight() const { return Columns().empty() ? 0 : HeaderHeight(); }
  // Replaces every row: one per string, caption the string, data its object.
  void LoadItems(const TStrings& list);
  void RecreateWnd();
  // Between the old window's end and the new one's start (the rows may
  // change meanwhile).
  TNotifyEvent OnRecreating;
  TNotifyEvent OnCreateWnd;
  TNotifyEvent OnDestroyWnd;
  TScrollEvent OnHScroll;
  TScrollEvent OnVScroll;
  TShowHintEvent OnShowHint;

  // Info tips of the list's rows, for a list that shows no ordinary hint
  // (ShowHint off) and has OnInfoTip; otherwise the tip is the proposed text
  // as it is. OnInfoTip starts from the row's caption when the whole text
  // is asked for (fullText), else from the proposed text; its result is cut
  // to bufferSize - 1 characters. With InfoTipInClientOnly a cursor (client
  // coordinates) outside the client area gives an empty tip.
  bool InfoTipInClientOnly() const { return infoTipInClientOnly_; }
  void SetInfoTipInClientOnly(bool value) { infoTipInClientOnly_ = value; }
  String GetInfoTip(int index, bool fullText, const String& proposed, int bufferSize, TPoint cursor);

  void HintShow(THintInfo& info, bool& canShow) override;
  bool ShowDragImages() const { return showDragImages_; }
  void SetShowDragImages(bool value) { showDragImages_ = value; }
  // The images of a dragged row: the list's drag image list (owned by the
  // list, the size of its small images, else 16 by 16) while one row is
  // selected; none while ShowDragImages is off.
  TCustomImageList* GetDragImages();

 protected:
  void DoEnter() override;
  void DoExit() override;
  bool CanEdit(int index) override;
  void EditStarted(int index) override;

 private:
  void PostOrHandle(UINT msg);
  void HandleMessage(UINT msg);
  void FitLastColumn();
  bool doubleBuffered_ = false;
  bool controlEditState_ = true;
  int guard_ = 0;
  int sortColumn_ = -1;
  bool sortReversed_ = false;
  int selectedColumn_ = -1;
  bool infoTipInClientOnly_ = false;
  bool showDragImages_ = true;
  TCustomImageList* dragImages_ = nullptr;
};

// Items "Cut", "Copy", "Paste", "Delete", "-", "Select All", named CutItem,
// CopyItem, PasteItem, DeleteItem and SelectAllItem (the edits here keep no
// undo step, so there is no Undo item).
class TDefaultEditPopupMenu : public TPopupMenu {
  QOR_PERSISTENT_CLASS(TDefaultEditPopupMenu)

 public:
  // The menu of edit (owned by it).
  explicit TDefaultEditPopupMenu(TCustomEdit* edit);
  TCustomEdit* Edit() const { return edit_; }
  // Enables the standard items by the edit's state: Cut and Delete with a
  // selection in a writable edit, Copy with a selection, Paste in a
  // writable edit, Select All with text.
  virtual void UpdateItems();

 private:
  TMenuItem* AddItem(const String& name, const String& caption, TNotifyEvent onClick);
  TCustomEdit* edit_;
};

}  // namespace qor
