// Controls of the headless widget layer: keys and shortcuts, the control
// base (TControl), the container with focus, tab order and keyboard
// (TWinControl), and the bases of drawn controls.
//
// Nothing is painted and there is no operating-system window behind a
// control: every control holds its state (text, bounds, visible, enabled,
// font, colour, hint ...) and fires its events, and setters from code fire
// the same events as the user's action would (a text set from code runs
// OnChange, a Checked set from code runs OnClick).
//
// Parents and owners. A control's owner (TComponent) frees it; its parent
// (SetParent) shows it and lays it out. A container frees the controls it
// still holds when it is destroyed, before its owner frees the rest, as the
// platform does; so a control that sits in a parent must not also be held
// in a std::unique_ptr.
//
// Layout. Bounds are relative to the parent's client area. Aligned controls
// (alTop, alBottom, alLeft, alRight, alClient) are placed by their parent in
// that order whenever the parent's client size changes or a child's
// alignment, size or visibility changes; controls of the same alignment keep
// their order of position. Anchors hold a control's distances as they were
// when its bounds or anchors were last set: a control anchored left and right
// grows with its parent, one anchored right only moves with it, one anchored
// neither keeps its centre in proportion (the bottom and top work the same).
// While a form is loading (from its constructor until Loaded, see Forms.h)
// nothing is realigned; Loaded takes every control's anchors afresh.
//
// Focus and keys. Focus belongs to forms (Forms.h): SetFocus asks the
// control's form, which fires OnExit from the control that loses the focus
// up to the common container and then OnEnter from there down to the control
// that gains it; OnKillFocus tells the control that loses the focus where it
// went, before any exit runs. The keyboard pipeline (TCustomForm::PressKey)
// calls the KeyDown / KeyPress / KeyUp stages declared here.
//
// Messages. A container has a hidden window of the main loop (Handle(),
// allocated on first use) whose messages reach WndProc; CM_ENTER and
// CM_EXIT run DoEnter and DoExit, so posting CM_EXIT from a kill-focus
// handler runs the exit after the focus has moved.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/os/MainLoop.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/Component.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/base/Canvas.h"
#include "platform/ui/base/Graphics.h"

namespace qor {

class TBasicAction;
class TCustomForm;
struct THintInfo;
class TWinControl;

// ---- keys ---------------------------------------------------------------------------

using TWord = std::uint16_t;

// Modifier keys as a bit set.
using TShiftState = unsigned;
inline constexpr TShiftState ssShift = 1;
inline constexpr TShiftState ssAlt = 2;
inline constexpr TShiftState ssCtrl = 4;
// Mouse buttons held, and a double click (the platform's shift state carries
// them beside the modifier keys).
inline constexpr TShiftState ssLeft = 8;
inline constexpr TShiftState ssRight = 16;
inline constexpr TShiftState ssMiddle = 32;
inline constexpr TShiftState ssDouble = 64;

// Virtual key codes (letters and digits are their upper-case ASCII codes).
inline constexpr TWord VK_BACK = 0x08;
inline constexpr TWord VK_TAB = 0x09;
inline constexpr TWord VK_RETURN = 0x0D;
inline constexpr TWord VK_SHIFT = 0x10;
inline constexpr TWord VK_CONTROL = 0x11;
inline constexpr TWord VK_MENU = 0x12;
inline constexpr TWord VK_ESCAPE = 0x1B;
inline constexpr TWord VK_SPACE = 0x20;
inline constexpr TWord VK_PRIOR = 0x21;
inline constexpr TWord VK_NEXT = 0x22;
inline constexpr TWord VK_END = 0x23;
inline constexpr TWord VK_HOME = 0x24;
inline constexpr TWord VK_LEFT = 0x25;
inline constexpr TWord VK_UP = 0x26;
inline constexpr TWord VK_RIGHT = 0x27;
inline constexpr TWord VK_DOWN = 0x28;
inline constexpr TWord VK_INSERT = 0x2D;
inline constexpr TWord VK_DELETE = 0x2E;
inline constexpr TWord VK_APPS = 0x5D;
inline constexpr TWord VK_F1 = 0x70;
inline constexpr TWord VK_F2 = 0x71;
inline constexpr TWord VK_F3 = 0x72;
inline constexpr TWord VK_F4 = 0x73;
inline constexpr TWord VK_F12 = 0x7B;

// A key with its modifiers in one 16-bit value, as menus and actions store
// it: the key code plus scShift, scCtrl and scAlt.
using TShortCut = std::uint16_t;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;

TShortCut ShortCut(TWord key, TShiftState shift);
void ShortCutToKey(TShortCut shortCut, TWord& key, TShiftState& shift);
// "Ctrl+Alt+H", "Shift+F2", "Ctrl+Ins", "Enter" ...: the modifiers in the
// order Shift, Ctrl, Alt, then the key's name (the platform's short names:
// BkSp, Tab, Enter, Esc, Space, PgUp, PgDn, End, Home, Left, Up, Right, Down,
// Ins, Del, F1 .. F12, letters and digits); "" for scNone or a key without a
// name.
String ShortCutToText(TShortCut shortCut);
// The reverse, ignoring case and blanks around the parts; also accepts the
// long names Backspace, Return, Escape, PageUp, PageDown, Insert, Delete,
// Control for Ctrl, and Plus as a key. scNone for a text it cannot read.
TShortCut TextToShortCut(StringView text);

// The character a key produces with the modifiers on a US keyboard (Ctrl
// plus a letter gives codes 1 .. 26, Ctrl+Enter the line feed 10, Enter 13,
// Tab 9, Esc 27, BkSp 8), or 0 when it produces none (Alt held, arrows,
// function keys ...).
char32_t CharOfKey(TWord key, TShiftState shift);
// The key and modifiers that type c (letters, digits, blank, CR, LF, Tab),
// false for a character without its own key.
bool KeyOfChar(char32_t c, TWord& key, TShiftState& shift);

// What a focused control asks to receive itself instead of the form's
// dialog handling (Tab navigation, arrow navigation, default and cancel
// buttons, accelerators).
inline constexpr unsigned DLGC_WANTARROWS = 0x01;
inline constexpr unsigned DLGC_WANTTAB = 0x02;
inline constexpr unsigned DLGC_WANTALLKEYS = 0x04;
inline constexpr unsigned DLGC_WANTCHARS = 0x80;

// Control messages (the platform's CM_ numbers).
inline constexpr UINT CM_BASE = 0xB000;
// The platform's cancel-mode message (a popup loses the capture).
inline constexpr UINT WM_CANCELMODE = 0x001F;
// A window is asked to erase its background (Result 1: done).
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT CM_ENTER = CM_BASE + 26;
inline constexpr UINT CM_EXIT = CM_BASE + 27;

// The accelerator of a caption: the character after a single '&' ("&&" is
// a literal ampersand), 0 when there is none.
char32_t GetHotKey(StringView caption);
// The caption without its accelerator marks, as it is drawn.
String StripHotKey(StringView caption);
// True when c (ignoring case) is the accelerator of caption.
bool IsAccel(char32_t c, StringView caption);

// ---- control types --------------------------------------------------------------------

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

using TAnchors = unsigned;
inline constexpr TAnchors akLeft = 1;
inline constexpr TAnchors akTop = 2;
inline constexpr TAnchors akRight = 4;
inline constexpr TAnchors akBottom = 8;

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

using TKeyEvent = std::function<void(TObject* sender, TWord& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TObject* sender, char32_t& key)>;
using TKillFocusEvent = std::function<void(TObject* sender, TWinControl* newFocus)>;
using TDialogCodeEvent = std::function<void(TObject* sender, unsigned& code)>;

// The platform's font for new controls (the layer starts with Tahoma 8).
const TFont& DefaultFont();
void SetDefaultFontName(const String& name);

// A reference to a control that knows when the control is gone.
template <class T>
class TControlRef {
 public:
  TControlRef() = default;
  explicit TControlRef(T* control);
  T* Get() const { return token_.expired() ? nullptr : ptr_; }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  std::weak_ptr<char> token_;
  T* ptr_ = nullptr;
};

// What an action (ActnList.h) tells the controls and menu items that show
// it: its properties changed, or it is going away.
class TActionClient {
 public:
  virtual void ActionChanged() = 0;
  // The action is being destroyed: the client forgets it.
  virtual void ActionFreed() = 0;

 protected:
  ~TActionClient() = default;
};

// ---- TControl -----------------------------------------------------------------------

class TControl : public TComponent, public TActionClient {
  QOR_PERSISTENT_CLASS(TControl)

 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  // ---- parent
  TWinControl* Parent() const { return parent_; }
  // Moves the control into parent (nullptr takes it out). A focused control
  // taken out of its form loses the focus without exit events.
  virtual void SetParent(TWinControl* parent);
  // The top-most form among the parents (the control itself when it is
  // one), or nullptr.
  TCustomForm* ParentForm() const;

  // ---- bounds
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int value) { SetBounds(value, top_, width_, height_); }
  void SetTop(int value) { SetBounds(left_, value, width_, height_); }
  void SetWidth(int value) { SetBounds(left_, top_, value, height_); }
  void SetHeight(int value) { SetBounds(left_, top_, width_, value); }
  // Sets the bounds (negative sizes count as 0), takes the anchors afresh,
  // fires OnResize when the size changed and realigns the parent's aligned
  // controls.
  void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return TRect{left_, top_, left_ + width_, top_ + height_}; }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
  // The client area; the base's is the whole control.
  virtual int ClientWidth() const { return width_; }
  virtual int ClientHeight() const { return height_; }
  void SetClientWidth(int value);
  void SetClientHeight(int value);
  TRect ClientRect() const { return TRect{0, 0, ClientWidth(), ClientHeight()}; }
  // Screen coordinates of the client area's top-left corner.
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;

  TAlign Align() const { return align_; }
  void SetAlign(TAlign value);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors value);
  // Takes the distances to the parent afresh (SetBounds and SetAnchors do).
  void UpdateAnchorRules();

  // ---- state
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and so is every parent up to a shown form.
  virtual bool Showing() const;
  // The control's own flag.
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool value);
  // Enabled, and so is every parent.
  bool IsEnabled() const;

  // Caption and Text are the same value, as on the platform.
  const String& Caption() const { return text_; }
  void SetCaption(const String& value) { SetText(value); }
  virtual String Text() const { return text_; }
  // Stores the text and runs TextChanged when it differs.
  virtual void SetText(const String& value);

  const String& Hint() const { return hint_; }
  void SetHint(const String& value) { hint_ = value; }
  // Whether the hint shows: ShowHint, or the parent's when ParentShowHint.
  bool ShowHint() const;
  void SetShowHint(bool value);
  bool ParentShowHint() const { return parentShowHint_; }
  void SetParentShowHint(bool value) { parentShowHint_ = value; }
  // The control's say on a hint about to show (before the application's
  // OnShowHint, which is not asked once this clears canShow); the base
  // leaves both as they are.
  virtual void HintShow(THintInfo& /*info*/, bool& /*canShow*/) {}

  TColor Color() const { return color_; }
  // Sets ParentColor false; children with ParentColor follow.
  void SetColor(TColor value);
  bool ParentColor() const { return parentColor_; }
  // True takes the parent's colour at once.
  void SetParentColor(bool value);

  const TFont& Font() const { return font_; }
  // The setters set ParentFont false; children with ParentFont follow.
  void SetFont(const TFont& font);
  void SetFontName(const String& name);
  void SetFontSize(int size);
  void SetFontColor(TColor color);
  void SetFontStyle(TFontStyles style);
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool value);

  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor value) { cursor_ = value; }

  // ---- action
  TBasicAction* Action() const { return action_; }
  // Links the control to an action: caption, hint, enabled, visible (and
  // checked, for controls that have it) follow the action, and a click
  // executes it unless OnClick was assigned.
  void SetAction(TBasicAction* action);
  // Called by the action when one of its properties changed.
  void ActionChanged() override;
  void ActionFreed() override { SetAction(nullptr); }

  // ---- clicks
  // The platform's Click: OnClick, or the action.
  virtual void Click();
  // The user's click with the mouse: what the control does when clicked
  // (a button presses, a check box toggles, an edit takes the focus ...).
  // The base runs Click.
  virtual void MouseClick();
  // An accelerator typed (Alt+letter, or a letter while the focused control
  // takes no characters): true when the control took it.
  virtual bool DialogChar(char32_t c);

  // The control's canvas (font and brush of the control), for measuring and
  // for the recorded drawing of Paint.
  TCanvas& Canvas();
  // Draws the control into its canvas; the base draws nothing.
  virtual void Paint() {}

  std::weak_ptr<char> LifeToken() const { return life_; }

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnResize;

 protected:
  friend class TWinControl;
  friend class TCustomForm;

  // Fires OnResize.
  virtual void Resize();
  virtual void TextChanged() {}
  virtual void VisibleChanged();
  virtual void EnabledChanged() {}
  virtual void FontChanged() {}
  void Notification(TComponent* component, TOperation operation) override;
  // Sets the bounds without taking the anchors afresh (the parent's
  // layout uses it).
  void SetBoundsFromLayout(int left, int top, int width, int height);
  // Inside the parent, the anchors applied to a new client size.
  void ApplyAnchors(int parentWidth, int parentHeight);
  // Stores the text without TextChanged.
  void StoreText(const String& value) { text_ = value; }
  // Stores the visible flag without VisibleChanged.
  void StoreVisible(bool value) { visible_ = value; }
  // Whether this control has a Checked that an action sets.
  virtual void ActionCheckedChanged(bool /*checked*/) {}
  void ParentFontChanged();
  void ParentColorChanged();
  template <class F>
  void ChangeFont(F change);
  void SetBoundsCore(int left, int top, int width, int height, bool updateAnchors);
  // Every new size passes here first: a control that keeps a size of its
  // own changes the one it is given.
  virtual void ConstrainSize(int& /*width*/, int& /*height*/) {}
  // After Align changed.
  virtual void AlignChanged() {}

 private:
  TWinControl* parent_ = nullptr;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  TAlign align_ = TAlign::alNone;
  TAnchors anchors_ = akLeft | akTop;
  TPoint anchorRules_;
  TPoint originalParentSize_;
  bool visible_ = true;
  bool enabled_ = true;
  String text_;
  String hint_;
  bool showHint_ = false;
  bool parentShowHint_ = true;
  TColor color_ = clBtnFace;
  bool parentColor_ = false;
  TFont font_;
  bool parentFont_ = true;
  TCursor cursor_ = crDefault;
  TBasicAction* action_ = nullptr;
  std::unique_ptr<TCanvas> canvas_;
  std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

template <class T>
TControlRef<T>::TControlRef(T* control)
    : token_(control ? control->LifeToken() : std::weak_ptr<char>()), ptr_(control) {}

// A control without children that cannot take the focus (labels, images).
class TGraphicControl : public TControl {
  QOR_PERSISTENT_CLASS(TGraphicControl)

 public:
  using TControl::TControl;
};

// ---- TWinControl ----------------------------------------------------------------------

class TWinControl : public TControl {
  QOR_PERSISTENT_CLASS(TWinControl)

 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  // ---- children
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  // EListError outside 0 .. count-1.
  TControl* Controls(int index) const;
  // True for the control itself and everything inside it.
  bool ContainsControl(const TControl* control) const;
  // The child control (at any depth) with the name, ignoring case; nullptr
  // when there is none.
  TControl* FindChildControl(StringView name) const;

  // ---- tab order
  // The position among the parent's containers (-1 without parent).
  int TabOrder() const;
  // Moves the control to that position (clamped) in the parent's tab order.
  void SetTabOrder(int value);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool value) { tabStop_ = value; }
  // Every container inside this one, depth first, in tab order.
  void GetTabOrderList(std::vector<TWinControl*>& list) const;
  // The next (or previous) container after current in the tab order list
  // that can take the focus (and is a tab stop, and a direct child, when
  // asked); wraps around; nullptr when none qualifies.
  TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) const;
  // Focuses FindNextControl(current, goForward, checkTabStop, !checkTabStop):
  // Tab walks the whole tab order, arrows stay among the direct children.
  void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);
  // Focuses the first tab stop inside this control.
  void SelectFirst();

  // ---- focus
  // Every container from this one up to its form is visible and enabled.
  virtual bool CanFocus() const;
  // The system caret: its position in client coordinates while the control
  // shows one; false (the base) when it shows none.
  virtual bool GetCaretPos(TPoint& pos);
  // This control holds the focus of the active form.
  bool Focused() const;
  // Asks the form for the focus; EInvalidOperation "Cannot focus a disabled
  // or invisible window" when it cannot take it.
  virtual void SetFocus();
  // The dialog codes the control asks for (OnGetDialogCode may change them).
  unsigned DialogCode() const;

  // ---- keyboard stages (the form's pipeline calls them)
  // Fire OnKeyDown / OnKeyPress / OnKeyUp; a handler consumes the key by
  // setting it to 0.
  virtual void KeyDown(TWord& key, TShiftState shift);
  virtual void KeyPress(char32_t& key);
  virtual void KeyUp(TWord& key, TShiftState shift);
  // What the control does with a key nobody consumed (an edit moves its
  // caret, a combo box opens its list ...). The base does nothing.
  virtual void DefaultKeyDown(TWord /*key*/, TShiftState /*shift*/) {}
  virtual void DefaultKeyPress(char32_t /*key*/) {}
  virtual void DefaultKeyUp(TWord /*key*/, TShiftState /*shift*/) {}
  // A dialog key (Enter, Esc, Ctrl+Tab ...) offered to every control of the
  // form until one takes it; the base offers it to its children.
  virtual bool DialogKey(TWord key, TShiftState shift);
  bool DialogChar(char32_t c) override;

  // ---- messages
  // The hidden window of the main loop (EInvalidOperation without a loop).
  HWND Handle();
  bool HandleAllocated() const { return handle_ != 0; }
  // Calls WndProc now and answers the message's Result.
  LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  virtual void WndProc(TMessage& message);

  // Places the aligned children and applies the anchors of the others.
  void Realign();

  // ---- layered windows
  // Whether the window has the layered style, and its alpha (0 to 255)
  // while it has.
  bool Layered() const { return layered_; }
  int Alpha() const { return layered_ ? alpha_ : 255; }
  // Sets the style with the alpha (clamped to 0 .. 255), or removes it.
  void SetLayered(bool layered, int alpha = 255);

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKillFocusEvent OnKillFocus;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;
  TDialogCodeEvent OnGetDialogCode;

 protected:
  friend class TControl;
  friend class TCustomForm;

  // The control's own dialog codes; the base asks for none.
  virtual unsigned GetDialogCode() const { return 0; }
  // Fire OnEnter / OnExit.
  virtual void DoEnter();
  virtual void DoExit();
  virtual void DoKillFocus(TWinControl* newFocus);
  void Resize() override;
  void VisibleChanged() override;
  void EnabledChanged() override;
  void FontChanged() override;
  // A child was added or removed.
  virtual void ControlsChanged() {}
  // True while realigning is held back (a loading form).
  bool LayoutSuspended() const;
  void AlignControls();

 private:
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);

  std::vector<TControl*> controls_;
  std::vector<TWinControl*> tabList_;
  bool tabStop_ = false;
  bool layered_ = false;
  int alpha_ = 255;
  bool aligning_ = false;
  HWND handle_ = 0;
};

// A container that draws itself (panels, frames).
class TCustomControl : public TWinControl {
  QOR_PERSISTENT_CLASS(TCustomControl)

 public:
  using TWinControl::TWinControl;
};

}  // namespace qor
