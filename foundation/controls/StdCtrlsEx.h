// Small control classes and routines of the add-in's dialogs.
//
//   TKindButton    a button that sets itself up from a kind: Default for
//                  bkOK and bkYes, Cancel for bkCancel and bkNo, and the
//                  caption and modal result of the kind ("OK" mrOk, "Cancel"
//                  mrCancel, "Help", "Yes" mrYes, "No" mrNo, "Close",
//                  "Abort" mrAbort, "Retry" mrRetry, "Ignore" mrIgnore,
//                  "All" mrAll; Help and Close have no modal result);
//                  bkCustom and the kind it has change nothing, and nothing
//                  changes while its form loads. 81 pixels wide.
//   THyperLabel    a label that, once loaded, is underlined in clHotLight
//                  with the hand cursor
//   THintPanel     a panel in the hint colour, lowered, with a 2-pixel border
//   TQoComboBoxEx  a combo box with the extended keyboard interface
//                  (ExtendedUIMode, on by default: Down opens the list)
//   MaxTextWidth   the widest of the strings in pixels with the font
//   FitComboDropDownWidth  needed = extra + MaxTextWidth of the items + 6,
//                  plus the scroll bar's width when the items outnumber
//                  DropDownCount; the list gets that width when the combo's
//                  client is narrower, else the combo's own width
//   LoadActionShortCuts / SaveActionShortCuts  the shortcuts of an action
//                  list as values of an open registry key, one per action
//                  name (ShortCutToStoreText); loading sets an action's
//                  shortcut only when the key has its value and it differs;
//                  a registry failure on one action skips that action
//
//   TStatusBarEx   a status bar that tells which panel was clicked or
//                  double-clicked (at the point of the last press), with
//                  GetPanelRect also for the area right of the last panel;
//                  its OnShowHint, when assigned, decides whether its hint
//                  shows (unless the handler clears canShow it does)
//   TBitBtnEx      a bit button, double buffered by default and not taking
//                  that from its parent (neither is stored in forms)
//   TPageControlEx a page control; the platform draws every tab unthemed
//                  already, so it adds nothing
//   TDefaultComboBoxPopupMenu  the popup menu of a combo box's edit: "Undo"
//                  (hidden: a combo keeps no undo step), "-", "Cut",
//                  "Copy", "Paste", "-", "Select all", named UndoItem,
//                  CutItem, CopyItem, PasteItem and SelectAllItem. Before it
//                  shows: Cut with a selection in an editable combo, Copy
//                  with a selection, Paste in an editable combo while the
//                  clipboard holds text, Select all with text. A combo
//                  whose list is its only choice (csDropDownList) has no
//                  editable text.
//
// Main thread only.
#pragma once

#include "platform/os/Registry.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Hints.h"
#include "platform/ui/controls/Menus.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor {

class TKindButton : public TButton {
  QOR_PERSISTENT_CLASS(TKindButton)

 public:
  explicit TKindButton(TComponent* owner);
  TBitBtnKind Kind() const { return kind_; }
  void SetKind(TBitBtnKind value);

 private:
  TBitBtnKind kind_ = TBitBtnKind::bkCustom;
};

class THyperLabel : public TLabel {
  QOR_PERSISTENT_CLASS(THyperLabel)

 public:
  using TLabel::TLabel;
  void Loaded() override;
};

class THintPanel : public TPanel {
  QOR_PERSISTENT_CLASS(THintPanel)

 public:
  explicit THintPanel(TComponent* owner);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int value) { borderWidth_ = value; }

 private:
  int borderWidth_ = 2;
};

class TQoComboBoxEx : public TComboBox {
  QOR_PERSISTENT_CLASS(TQoComboBoxEx)

 public:
  using TComboBox::TComboBox;
  bool ExtendedUIMode() const { return extendedUI_; }
  void SetExtendedUIMode(bool value) { extendedUI_ = value; }

 protected:
  void DefaultKeyDown(TWord key, TShiftState shift) override;

 private:
  bool extendedUI_ = true;
};

using TStatusPanelEvent = std::function<void(TStatusBar* sender, int panelIndex)>;

class TStatusBarEx : public TStatusBar {
  QOR_PERSISTENT_CLASS(TStatusBarEx)

 public:
  using TStatusBar::TStatusBar;
  // The first panel whose rectangle holds the point, -1 when none.
  int PanelAtPos(TPoint point) const;
  // PanelRect; for the index just past the last panel (with at least one)
  // the area from the last panel's right edge to the client width; else an
  // empty rectangle.
  TRect GetPanelRect(int index) const;

  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseClick() override;
  void MouseDblClick() override;

  TStatusPanelEvent OnPanelClick;
  TStatusPanelEvent OnPanelDblClick;
  TShowHintEvent OnShowHint;
  void HintShow(THintInfo& info, bool& canShow) override;

 private:
  TPoint downAt_{-1, -1};
};

class TBitBtnEx : public TBitBtn {
  QOR_PERSISTENT_CLASS(TBitBtnEx)

 public:
  using TBitBtn::TBitBtn;
  bool DoubleBuffered() const { return doubleBuffered_; }
  void SetDoubleBuffered(bool value) { doubleBuffered_ = value; }
  bool ParentDoubleBuffered() const { return parentDoubleBuffered_; }
  void SetParentDoubleBuffered(bool value) { parentDoubleBuffered_ = value; }

 private:
  bool doubleBuffered_ = true;
  bool parentDoubleBuffered_ = false;
};

class TPageControlEx : public TPageControl {
  QOR_PERSISTENT_CLASS(TPageControlEx)

 public:
  using TPageControl::TPageControl;
};

class TDefaultComboBoxPopupMenu : public TPopupMenu {
  QOR_PERSISTENT_CLASS(TDefaultComboBoxPopupMenu)

 public:
  // The menu of combo (owned by it).
  explicit TDefaultComboBoxPopupMenu(TCustomComboBox* combo);
  TCustomComboBox* Combo() const { return combo_; }
  // Enables the items by the combo's state (see above).
  void UpdateItems();

 private:
  TMenuItem* AddItem(const String& name, const String& caption, TShortCut shortCut, TNotifyEvent onClick);
  bool Editable() const;
  String SelText() const;
  void ReplaceSelection(const String& text);
  TCustomComboBox* combo_;
};

// The system's vertical scroll bar width.
inline constexpr int kScrollBarWidth = 17;

int MaxTextWidth(const TStrings& strings, const TFont& font);
void FitComboDropDownWidth(TCustomComboBox& combo, int extra);

// Edit state colours. A control is read-only when it is an edit (or memo)
// with ReadOnly set; the routines leave a control that has no read-only
// state alone where they would read or set it.
//   UpdateReadOnlyColor  clBtnFace when read-only, clWindow otherwise
//   SetEditReadOnly      sets ReadOnly, then the colour
//   UpdateEnabledColor   clWindow when enabled, clBtnFace when disabled
//   SetControlEnabled    sets Enabled, then the colour (dependent controls
//                        of the option pages and editor dialogs)
void SetEditColorProp(TControl& control, TColor color);
bool IsEditReadOnly(const TControl& control);
void SetEditReadOnlyProp(TControl& control, bool value);
void UpdateReadOnlyColor(TControl& control);
void SetEditReadOnly(TControl& control, bool value);
void UpdateEnabledColor(TControl& control);
void SetControlEnabled(TControl& control, bool value);

void LoadActionShortCuts(TActionList& actions, TRegistry& registry);
void SaveActionShortCuts(const TActionList& actions, TRegistry& registry);

}  // namespace qor
