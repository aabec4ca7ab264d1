/*
 * Gives dialog controls their ready-made behaviour: preset buttons, clickable status panels, combo
 * box keys and an edit menu, colours that follow a control's state, and shortcuts kept in the
 * registry. The status bar remembers the point of the last press, and its click and double-click
 * handling turn that point into a panel index. The combo menu refreshes its items when it pops up,
 * and its handlers then work on the combo's text and selection. The free routines hold no state:
 * they read the control or action list they are given and write the result back to it or to the
 * registry.
 */
#include "foundation/controls/StdCtrlsEx.h"

#include <algorithm>

#include "foundation/forms/ShortCutText.h"
#include "platform/os/Clipboard.h"
#include "platform/ui/base/Canvas.h"
#include "platform/ui/base/Dialogs.h"

namespace qor {

// ---- TKindButton -------------------------------------------------------------------

TKindButton::TKindButton(TComponent* owner) : TButton(owner) { SetWidth(81); }

void TKindButton::SetKind(TBitBtnKind value) {
  if (value == kind_ || HasState(csLoading)) return;
  kind_ = value;
  // Going from a preset kind to bkCustom records the kind but leaves the caption, flags and modal
  // result as the preset set them.
  if (value == TBitBtnKind::bkCustom) return;
  // The bit button's table, shown without accelerators.
  const TBitBtnKindInfo info = BitBtnKindInfo(value);
  // All four properties are assigned, false flags included, so going from bkOK to a kind that is
  // not the default also clears Default.
  SetDefault(info.isDefault);
  SetCancel(info.isCancel);
  SetCaption(StripHotKey(info.caption));
  SetModalResult(info.modalResult);
}

// ---- labels, panels, combos --------------------------------------------------------

void THyperLabel::Loaded() {
  TLabel::Loaded();
  if (HasState(csDesigning)) return;
  // The underline is added to the present style, so bold or italic survives. At design time this
  // is not reached and the label keeps its own font.
  SetFontStyle(Font().Style | fsUnderline);
  SetFontColor(clHotLight);
  SetCursor(crHandPoint);
}

THintPanel::THintPanel(TComponent* owner) : TPanel(owner) {
  SetColor(clInfoBk);
  // With the parent's background on, a themed panel could show that instead of clInfoBk.
  SetParentBackground(false);
  SetBevelOuter(TBevelCut::bvLowered);
}

void TQoComboBoxEx::DefaultKeyDown(TWord key, TShiftState shift) {
  // Only Shift, Ctrl and Alt are masked, so other bits in shift don't matter. Alt+Down, or Down
  // while the list is open, goes to the inherited handling.
  if (extendedUI_ && key == VK_DOWN && !DroppedDown() && (shift & (ssShift | ssCtrl | ssAlt)) == 0) {
    SetDroppedDown(true);
    // The key is used up here; passing it on as well could also move the selection.
    return;
  }
  TComboBox::DefaultKeyDown(key, shift);
}

// ---- TStatusBarEx ------------------------------------------------------------------

int TStatusBarEx::PanelAtPos(TPoint point) const {
  for (int i = 0; i < static_cast<int>(Panels().size()); ++i) {
    const TRect r = PanelRect(i);
    // Right and bottom edges are exclusive, so a shared edge belongs to one panel: with panels
    // spanning 0..50 and 50..120, x = 50 gives panel 1.
    if (point.X >= r.Left && point.X < r.Right && point.Y >= r.Top && point.Y < r.Bottom) return i;
  }
  return -1;
}

TRect TStatusBarEx::GetPanelRect(int index) const {
  const int count = static_cast<int>(Panels().size());
  // The count check keeps PanelRect(count - 1) from being asked for -1. With three panels ending
  // at 200 and a client width of 300, index 3 gives 200..300.
  if (index == count && count > 0) {
    const TRect last = PanelRect(count - 1);
    return TRect{last.Right, last.Top, ClientWidth(), last.Bottom};
  }
  return PanelRect(index);
}

void TStatusBarEx::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Stored before the inherited call, because the click methods receive no coordinates and rely on
  // this point.
  downAt_ = TPoint{x, y};
  TStatusBar::MouseDown(button, shift, x, y);
}

void TStatusBarEx::MouseClick() {
  TStatusBar::MouseClick();
  const int panel = PanelAtPos(downAt_);
  if (OnPanelClick && panel >= 0) OnPanelClick(this, panel);
}

void TStatusBarEx::MouseDblClick() {
  TStatusBar::MouseDblClick();
  const int panel = PanelAtPos(downAt_);
  if (OnPanelDblClick && panel >= 0) OnPanelDblClick(this, panel);
}

// ---- routines ----------------------------------------------------------------------

int MaxTextWidth(const TStrings& strings, const TFont& font) {
  TCanvas canvas;
  canvas.Font = font;
  int widest = 0;
  for (int i = 0; i < strings.Count(); ++i) widest = std::max(widest, canvas.TextWidth(strings[i]));
  return widest;
}

void FitComboDropDownWidth(TCustomComboBox& combo, int extra) {
  const int needed = extra + MaxTextWidth(combo.Items(), combo.Font()) + 6;
  // Example: 20 items with a DropDownCount of 8, widest text 90, extra 0 and client width 100 give
  // needed 96 and scroll 17; 83 < 96, so the list becomes 113 wide.
  const int scroll = combo.Items().Count() > combo.DropDownCount() ? kScrollBarWidth : 0;
  combo.SetDropDownWidth(combo.ClientWidth() - scroll < needed ? scroll + needed : combo.Width());
}

void SetEditColorProp(TControl& control, TColor color) { control.SetColor(color); }

bool IsEditReadOnly(const TControl& control) {
  const auto* edit = dynamic_cast<const TCustomEdit*>(&control);
  return edit != nullptr && edit->ReadOnly();
}

void SetEditReadOnlyProp(TControl& control, bool value) {
  if (auto* edit = dynamic_cast<TCustomEdit*>(&control)) edit->SetReadOnly(value);
}

void UpdateReadOnlyColor(TControl& control) {
  // Without this check a control that is no edit would count as not read-only and be coloured
  // clWindow.
  if (dynamic_cast<TCustomEdit*>(&control) == nullptr) return;
  SetEditColorProp(control, IsEditReadOnly(control) ? clBtnFace : clWindow);
}

void SetEditReadOnly(TControl& control, bool value) {
  SetEditReadOnlyProp(control, value);
  UpdateReadOnlyColor(control);
}

void UpdateEnabledColor(TControl& control) { SetEditColorProp(control, control.Enabled() ? clWindow : clBtnFace); }

void SetControlEnabled(TControl& control, bool value) {
  control.SetEnabled(value);
  UpdateEnabledColor(control);
}

void LoadActionShortCuts(TActionList& actions, TRegistry& registry) {
  for (int i = 0; i < actions.ActionCount(); ++i) {
    TCustomAction* action = actions.Actions(i);
    try {
      if (!registry.ValueExists(action->Name())) continue;
      const TShortCut shortCut = StoreTextToShortCut(registry.ReadString(action->Name()));
      // An equal shortcut is not assigned again, which spares the action a needless change.
      if (shortCut != action->ShortCut()) action->SetShortCut(shortCut);
    } catch (const ERegistryException&) {
      // This action keeps its shortcut; the others go on.
    }
  }
}

void SaveActionShortCuts(const TActionList& actions, TRegistry& registry) {
  for (int i = 0; i < actions.ActionCount(); ++i) {
    const TCustomAction* action = actions.Actions(i);
    try {
      registry.WriteString(action->Name(), ShortCutToStoreText(action->ShortCut()));
    } catch (const ERegistryException&) {
      // The next action is written all the same.
    }
  }
}

// ---- TStatusBarEx hints ---------------------------------------------------------------

void TStatusBarEx::HintShow(THintInfo& info, bool& canShow) {
  if (!AskShowHintEvent(OnShowHint, info, canShow)) TStatusBar::HintShow(info, canShow);
}

// ---- TDefaultComboBoxPopupMenu ---------------------------------------------------------

TDefaultComboBoxPopupMenu::TDefaultComboBoxPopupMenu(TCustomComboBox* combo) : TPopupMenu(combo), combo_(combo) {
  AddItem(u"UndoItem", u"&Undo", ShortCut('Z', ssCtrl), nullptr)->SetVisible(false);
  AddItem(String(), u"-", scNone, nullptr);
  // The handlers test the conditions themselves, since the enabled states are only as fresh as the
  // last UpdateItems call.
  AddItem(u"CutItem", u"Cu&t", ShortCut('X', ssCtrl), [this](TObject*) {
    if (!Editable() || combo_->SelLength() == 0) return;
    // The copy must come first: ReplaceSelection removes the selected text.
    Clipboard().SetAsText(SelText());
    ReplaceSelection(String());
  });
  AddItem(u"CopyItem", u"&Copy", ShortCut('C', ssCtrl), [this](TObject*) {
    if (combo_->SelLength() > 0) Clipboard().SetAsText(SelText());
  });
  AddItem(u"PasteItem", u"&Paste", ShortCut('V', ssCtrl), [this](TObject*) {
    if (Editable() && Clipboard().HasText()) ReplaceSelection(Clipboard().AsText());
  });
  AddItem(String(), u"-", scNone, nullptr);
  AddItem(u"SelectAllItem", u"Select &all", ShortCut('A', ssCtrl), [this](TObject*) { combo_->SelectAll(); });
  OnPopup = [this](TObject*) { UpdateItems(); };
}

TMenuItem* TDefaultComboBoxPopupMenu::AddItem(const String& name, const String& caption, TShortCut shortCut,
                                              TNotifyEvent onClick) {
  // The menu owns the item, which is what lets FindComponent in UpdateItems find it by name.
  // Separators pass an empty name and stay unnamed.
  auto* item = new TMenuItem(this);
  if (!name.empty()) item->SetName(name);
  item->SetCaption(caption);
  item->SetShortCut(shortCut);
  item->OnClick = std::move(onClick);
  Items().Add(item);
  return item;
}

bool TDefaultComboBoxPopupMenu::Editable() const { return combo_->Style() != TComboBoxStyle::csDropDownList; }

String TDefaultComboBoxPopupMenu::SelText() const {
  return combo_->Text().substr(static_cast<std::size_t>(combo_->SelStart()),
                               static_cast<std::size_t>(combo_->SelLength()));
}

// Rebuilds the whole text around the selection and puts the caret after the inserted part.
// "abcdef" with start 2 and length 3, replaced by "XY", becomes "abXYf" with the caret at 4. Start
// and length are read before SetText because they refer to the old text. With nothing selected
// this is a plain insertion.
void TDefaultComboBoxPopupMenu::ReplaceSelection(const String& text) {
  const String old = combo_->Text();
  const auto start = static_cast<std::size_t>(combo_->SelStart());
  const auto length = static_cast<std::size_t>(combo_->SelLength());
  combo_->SetText(old.substr(0, start) + text + old.substr(start + length));
  combo_->SetSelStart(static_cast<int>(start + text.size()));
}

void TDefaultComboBoxPopupMenu::UpdateItems() {
  const bool selection = combo_->SelLength() > 0;
  const bool editable = Editable();
  auto set = [this](StringView name, bool enabled) {
    // The cast relies on these names belonging to menu items only; a name that isn't found is
    // skipped.
    if (auto* item = static_cast<TMenuItem*>(FindComponent(name))) item->SetEnabled(enabled);
  };
  set(u"UndoItem", false);
  set(u"CutItem", editable && selection);
  set(u"CopyItem", selection);
  set(u"PasteItem", editable && Clipboard().HasText());
  set(u"SelectAllItem", !combo_->Text().empty());
}

}  // namespace qor
