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
//
// Main thread only.
#pragma once

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/controls/Menus.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"

namespace qor {

// The width and height of a window border (SM_CXBORDER, SM_CYBORDER).
TPoint SystemBorderSize();

// The work area of the monitor holding the point (else the nearest one).
TRect MonitorWorkAreaAt(TPoint point);

// SetFocus when the control can take the focus; false when it could not.
bool SafeSetFocus(TWinControl* control);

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
  TPopupMenu* popupMenu_ = nullptr;
};

class TListViewEx : public TListView {
  QOR_PERSISTENT_CLASS(TListViewEx)

 public:
  explicit TListViewEx(TComponent* owner) : TListView(owner) {}
  // The last column takes what the others leave of the client width (at
  // least 0).
  void RequestFitLastColumn();
  bool DoubleBuffered() const { return doubleBuffered_; }
  void SetDoubleBuffered(bool value) { doubleBuffered_ = value; }

 private:
  bool doubleBuffered_ = false;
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
