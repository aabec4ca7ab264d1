/*
 * Controls form a tree in which a TWinControl deletes its children, lays them out and hands down
 * colour and font. A new size, alignment or visibility leads to the parent's Realign, and
 * AlignControls then places the aligned children and applies anchors to the rest. DialogKey and
 * DialogChar offer a key or character down the tree until a control takes it. Focus is left to the
 * form, found through ParentForm, which is told when a window is hidden, disabled or removed.
 * InsertControl and RemoveControl change the parent pointer and the parent's lists together, so
 * moving a control goes through SetParent.
 */
#include "platform/ui/controls/Controls.h"

#include <algorithm>
#include <utility>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

namespace {

constexpr const Char* kCannotFocus = u"Cannot focus a disabled or invisible window";

struct KeyName {
  TWord key;
  StringView name;
};

// The platform's short key names first (ShortCutToText uses the first name
// of a key), then the long names TextToShortCut also reads.
constexpr KeyName kKeyNames[] = {
    {VK_BACK, u"BkSp"},      {VK_TAB, u"Tab"},       {VK_RETURN, u"Enter"},  {VK_ESCAPE, u"Esc"},
    {VK_SPACE, u"Space"},    {VK_PRIOR, u"PgUp"},    {VK_NEXT, u"PgDn"},     {VK_END, u"End"},
    {VK_HOME, u"Home"},      {VK_LEFT, u"Left"},     {VK_UP, u"Up"},         {VK_RIGHT, u"Right"},
    {VK_DOWN, u"Down"},      {VK_INSERT, u"Ins"},    {VK_DELETE, u"Del"},    {VK_APPS, u"Apps"},
    {VK_BACK, u"Backspace"}, {VK_RETURN, u"Return"}, {VK_ESCAPE, u"Escape"}, {VK_PRIOR, u"PageUp"},
    {VK_NEXT, u"PageDown"},  {VK_INSERT, u"Insert"}, {VK_DELETE, u"Delete"}, {0xBB, u"Plus"},
};

// Letters and digits are their own key codes, and function keys are counted from VK_F1, so VK_F1 +
// 4 gives "F5". A key without a name gives an empty string, which ShortCutToText takes as no
// shortcut.
String KeyText(TWord key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return String(1, static_cast<Char>(key));
  if (key >= VK_F1 && key <= VK_F12) return u"F" + IntToStr(key - VK_F1 + 1);
  for (const KeyName& k : kKeyNames) {
    if (k.key == key) return String(k.name);
  }
  return String();
}

TWord KeyOfText(StringView text) {
  // Single characters are settled here, so "F" is the letter key and does not reach the function
  // key test below.
  if (text.size() == 1) {
    Char c = text[0];
    if (c >= 'a' && c <= 'z') c = static_cast<Char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    if (c == '+') return 0xBB;
    return 0;
  }
  if (text.size() >= 2 && (text[0] == 'F' || text[0] == 'f')) {
    int n = 0;
    // "F5" gives VK_F1 + 4. A number outside 1 to 12 falls through to the name table, which has no
    // such entry, and ends as 0.
    if (TryStrToInt(text.substr(1), n) && n >= 1 && n <= 12) return static_cast<TWord>(VK_F1 + n - 1);
  }
  for (const KeyName& k : kKeyNames) {
    if (SameText(k.name, text)) return k.key;
  }
  return 0;
}

// Indexed by the digit, so Shift+1 gives '!' and Shift+0 gives ')'; the string must keep ten
// characters in this order.
constexpr StringView kShiftedDigits = u")!@#$%^&*(";

int MulDiv(int a, int b, int c) {
  if (c == 0) return 0;
  // The product is formed in 64 bits, as two large ints could overflow before the division brings
  // the result back into range.
  long long p = static_cast<long long>(a) * b;
  long long half = (c > 0 ? c : -c) / 2;
  long long q = (p >= 0) == (c > 0) ? (p + (p >= 0 ? half : -half)) / c : (p - (p >= 0 ? half : -half)) / c;
  return static_cast<int>(q);
}

TFont& DefaultFontRef() {
  // Built at first use, so a control created during static initialisation already finds it.
  static TFont font;
  return font;
}

}  // namespace

// ---- keys -----------------------------------------------------------------------------

TShortCut ShortCut(TWord key, TShiftState shift) {
  // The key takes the low byte of a shortcut and the modifier flags lie above it. A larger key
  // code would run into those flags, so it is refused with scNone.
  if (key & 0xFF00) return scNone;
  TShortCut result = key;
  if (shift & ssShift) result |= scShift;
  if (shift & ssCtrl) result |= scCtrl;
  if (shift & ssAlt) result |= scAlt;
  return result;
}

void ShortCutToKey(TShortCut shortCut, TWord& key, TShiftState& shift) {
  key = shortCut & 0xFF;
  shift = 0;
  if (shortCut & scShift) shift |= ssShift;
  if (shortCut & scCtrl) shift |= ssCtrl;
  if (shortCut & scAlt) shift |= ssAlt;
}

String ShortCutToText(TShortCut shortCut) {
  String name = KeyText(shortCut & 0xFF);
  // Modifiers without a nameable key give an empty text rather than a dangling "Ctrl+".
  if (name.empty()) return String();
  String result;
  if (shortCut & scShift) result += u"Shift+";
  if (shortCut & scCtrl) result += u"Ctrl+";
  if (shortCut & scAlt) result += u"Alt+";
  return result + name;
}

// Strips one modifier per turn, in whatever order they come: "Ctrl+Shift+F5" leaves "Shift+F5",
// then "F5", which KeyOfText resolves. An unknown modifier or key makes the whole text scNone, so
// a partly read shortcut is not returned.
TShortCut TextToShortCut(StringView text) {
  String rest = Trim(text);
  TShortCut mods = 0;
  while (true) {
    size_t plus = rest.find(u'+');
    // A '+' at the end is the key itself ("Ctrl++").
    if (plus == String::npos || plus + 1 >= rest.size()) break;
    String part = Trim(StringView(rest).substr(0, plus));
    if (SameText(part, u"Shift")) {
      mods |= scShift;
    } else if (SameText(part, u"Ctrl") || SameText(part, u"Control")) {
      mods |= scCtrl;
    } else if (SameText(part, u"Alt")) {
      mods |= scAlt;
    } else {
      return scNone;
    }
    rest = Trim(StringView(rest).substr(plus + 1));
  }
  TWord key = KeyOfText(rest);
  if (key == 0) return scNone;
  return static_cast<TShortCut>(key | mods);
}

char32_t CharOfKey(TWord key, TShiftState shift) {
  if (shift & ssAlt) return 0;
  bool ctrl = (shift & ssCtrl) != 0;
  bool upper = (shift & ssShift) != 0;
  if (key >= 'A' && key <= 'Z') {
    // Ctrl with a letter gives the control character of its position in the alphabet: Ctrl+A is 1
    // and Ctrl+J is 10. Shift makes no difference then.
    if (ctrl) return static_cast<char32_t>(key - 'A' + 1);
    return upper ? static_cast<char32_t>(key) : static_cast<char32_t>(key - 'A' + 'a');
  }
  if (key >= '0' && key <= '9') {
    if (ctrl) return 0;
    return upper ? static_cast<char32_t>(kShiftedDigits[key - '0']) : static_cast<char32_t>(key);
  }
  switch (key) {
    case VK_SPACE: return U' ';
    case VK_RETURN: return ctrl ? 10 : 13;
    case VK_TAB: return ctrl ? 0 : 9;
    case VK_ESCAPE: return 27;
    case VK_BACK: return ctrl ? 127 : 8;
    default: return 0;
  }
}

// Goes back from a character to a key for letters, digits and a few blanks; shifted digits such as
// '!' are not covered. On false, key keeps its old value but shift has been set to 0.
bool KeyOfChar(char32_t c, TWord& key, TShiftState& shift) {
  shift = 0;
  if (c >= 'a' && c <= 'z') {
    key = static_cast<TWord>(c - 'a' + 'A');
  } else if (c >= 'A' && c <= 'Z') {
    key = static_cast<TWord>(c);
    shift = ssShift;
  } else if (c >= '0' && c <= '9') {
    key = static_cast<TWord>(c);
  } else if (c == ' ') {
    key = VK_SPACE;
  } else if (c == '\r' || c == '\n') {
    key = VK_RETURN;
  } else if (c == '\t') {
    key = VK_TAB;
  } else {
    return false;
  }
  return true;
}

char32_t GetHotKey(StringView caption) {
  // The loop stops one short of the end because a marker needs a character after it, so a trailing
  // '&' gives no hot key. The bound also keeps an empty caption from underflowing.
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      // Skips both halves of "&&", or the second would be taken as a marker. In "Save && &Close"
      // the hot key is therefore 'C'.
      ++i;
      continue;
    }
    return caption[i + 1];
  }
  return 0;
}

String StripHotKey(StringView caption) {
  String result;
  for (size_t i = 0; i < caption.size(); ++i) {
    // A doubled '&' leaves one, a single one vanishes and its character stays, and a trailing one
    // is dropped: "&Cut && Paste" becomes "Cut & Paste".
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') result += u'&';
      if (i + 1 < caption.size()) ++i;
      if (i < caption.size() && caption[i] != '&') result += caption[i];
      continue;
    }
    result += caption[i];
  }
  return result;
}

bool IsAccel(char32_t c, StringView caption) {
  char32_t hot = GetHotKey(caption);
  if (hot == 0 || c == 0) return false;
  // Folds ASCII letters only; other characters have to match exactly.
  auto fold = [](char32_t x) { return (x >= 'a' && x <= 'z') ? x - 'a' + 'A' : x; };
  return fold(hot) == fold(c);
}

const TFont& DefaultFont() { return DefaultFontRef(); }

// Controls copy the default font when they are constructed, so a new name reaches those made
// afterwards and not existing ones.
void SetDefaultFontName(const String& name) { DefaultFontRef().Name = name; }

// ---- TControl -----------------------------------------------------------------------------

TControl::TControl(TComponent* owner) : TComponent(owner), font_(DefaultFont()) {}

TControl::~TControl() {
  Destroying();
  life_.reset();
  // The action keeps a bare pointer to this control, and its next Changed would call into freed
  // memory if the link stayed.
  if (action_) action_->UnregisterClient(this);
  action_ = nullptr;
  // For a TWinControl the parent is already null here, as its own destructor runs first and leaves
  // the parent.
  if (parent_) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent == this) throw EInvalidOperation(u"A control cannot have itself as its parent");
  // ContainsControl follows the parent chain of the new parent. Letting a cycle through would make
  // every such walk, ParentForm included, run forever.
  if (auto* self = dynamic_cast<TWinControl*>(this); self && parent && self->ContainsControl(parent)) {
    throw EInvalidOperation(u"A control cannot be placed inside one of its own children");
  }
  if (parent_) parent_->RemoveControl(this);
  if (parent) parent->InsertControl(this);
}

TCustomForm* TControl::ParentForm() const {
  TCustomForm* form = nullptr;
  // The walk goes on past the first form found, so a form placed inside another one yields the
  // outermost.
  for (const TControl* c = this; c; c = c->parent_) {
    if (auto* f = dynamic_cast<TCustomForm*>(const_cast<TControl*>(c))) form = f;
  }
  return form;
}

void TControl::SetBounds(int left, int top, int width, int height) { SetBoundsCore(left, top, width, height, true); }

void TControl::SetBoundsFromLayout(int left, int top, int width, int height) {
  SetBoundsCore(left, top, width, height, false);
}

// Common path of SetBounds and the layout. updateAnchors is false when the parent's layout does
// the placing: the anchor baseline then stays as it was, and the parent is not asked to lay out
// again for a change it made itself.
void TControl::SetBoundsCore(int left, int top, int width, int height, bool updateAnchors) {
  ConstrainSize(width, height);
  width = std::max(width, 0);
  height = std::max(height, 0);
  bool moved = left != left_ || top != top_;
  bool sized = width != width_ || height != height_;
  // The fields are stored before Resize, so handlers and child layout see the new bounds.
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (updateAnchors) UpdateAnchorRules();
  if (sized) Resize();
  if ((moved || sized) && parent_ && updateAnchors) parent_->Realign();
}

// The difference between outer and client width is the frame, which is kept: at width 200 with a
// client width of 190, asking for 100 sets the width to 110.
void TControl::SetClientWidth(int value) { SetWidth(width_ - ClientWidth() + value); }

void TControl::SetClientHeight(int value) { SetHeight(height_ - ClientHeight() + value); }

TPoint TControl::ClientOrigin() const {
  // Without a parent, the control's own position counts as its screen position; the recursion adds
  // up offsets from there.
  if (!parent_) return TPoint{left_, top_};
  TPoint p = parent_->ClientOrigin();
  return TPoint{p.X + left_, p.Y + top_};
}

TPoint TControl::ClientToScreen(TPoint p) const {
  TPoint o = ClientOrigin();
  return TPoint{p.X + o.X, p.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint p) const {
  TPoint o = ClientOrigin();
  return TPoint{p.X - o.X, p.Y - o.Y};
}

void TControl::SetAlign(TAlign value) {
  if (value == align_) return;
  align_ = value;
  int width = width_;
  int height = height_;
  // The constraints are applied again with align_ already changed, and the bounds are touched only
  // if the size comes out different.
  ConstrainSize(width, height);
  if (width != width_ || height != height_) SetBoundsCore(left_, top_, width, height, true);
  AlignChanged();
  if (parent_) parent_->Realign();
}

void TControl::SetAnchors(TAnchors value) {
  anchors_ = value;
  UpdateAnchorRules();
}

// Records the baseline that ApplyAnchors works from: the size when both edges of an axis are
// anchored, the position for the far edge alone, otherwise the centre. The parent's client size is
// stored with it, as the two are only meaningful together.
void TControl::UpdateAnchorRules() {
  if (!parent_) return;
  if (anchors_ & akRight) {
    anchorRules_.X = (anchors_ & akLeft) ? width_ : left_;
  } else {
    anchorRules_.X = left_ + width_ / 2;
  }
  if (anchors_ & akBottom) {
    anchorRules_.Y = (anchors_ & akTop) ? height_ : top_;
  } else {
    anchorRules_.Y = top_ + height_ / 2;
  }
  originalParentSize_ = TPoint{parent_->ClientWidth(), parent_->ClientHeight()};
}

// Computes from the recorded baseline rather than the current bounds, so rounding does not add up
// over many resizes. With the parent going from 400 to 500 wide, a control at left 300, width 80,
// moves to 400 when anchored right, and grows to 180 wide when anchored left and right.
void TControl::ApplyAnchors(int parentWidth, int parentHeight) {
  if (anchors_ == (akLeft | akTop)) return;
  int left = left_;
  int top = top_;
  int width = width_;
  int height = height_;
  if (anchors_ & akRight) {
    if (anchors_ & akLeft) {
      width = parentWidth - originalParentSize_.X + anchorRules_.X;
    } else {
      left = anchorRules_.X + (parentWidth - originalParentSize_.X);
    }
  } else if (!(anchors_ & akLeft) && originalParentSize_.X > 0) {
    // With neither side anchored the centre keeps its relative place: left 100, width 100 in a
    // parent of 400 has its centre at 150, which becomes 225 at 600, so left is 175. A baseline
    // parent size of 0 gives no ratio and leaves the position alone.
    left = MulDiv(anchorRules_.X, parentWidth, originalParentSize_.X) - width / 2;
  }
  if (anchors_ & akBottom) {
    if (anchors_ & akTop) {
      height = parentHeight - originalParentSize_.Y + anchorRules_.Y;
    } else {
      top = anchorRules_.Y + (parentHeight - originalParentSize_.Y);
    }
  } else if (!(anchors_ & akTop) && originalParentSize_.Y > 0) {
    top = MulDiv(anchorRules_.Y, parentHeight, originalParentSize_.Y) - height / 2;
  }
  SetBoundsFromLayout(left, top, width, height);
}

void TControl::SetVisible(bool value) {
  if (value == visible_) return;
  visible_ = value;
  VisibleChanged();
}

void TControl::VisibleChanged() {
  if (parent_) parent_->Realign();
}

// The answer comes from the whole parent chain, and this version gives false for a control without
// a parent.
bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  EnabledChanged();
}

bool TControl::IsEnabled() const {
  for (const TControl* c = this; c; c = c->parent_) {
    if (!c->enabled_) return false;
  }
  return true;
}

void TControl::SetText(const String& value) {
  if (value == text_) return;
  text_ = value;
  TextChanged();
}

bool TControl::ShowHint() const {
  // An inheriting control asks upwards until one has its own setting; at the top, without a
  // parent, the stored value serves.
  if (parentShowHint_) {
    if (parent_) return parent_->ShowHint();
    return showHint_;
  }
  return showHint_;
}

void TControl::SetShowHint(bool value) {
  showHint_ = value;
  parentShowHint_ = false;
}

void TControl::SetColor(TColor value) {
  // An explicit colour ends inheritance. The children are then told, and those that still follow
  // their parent take it over.
  parentColor_ = false;
  color_ = value;
  if (auto* w = dynamic_cast<TWinControl*>(this)) {
    for (int i = 0; i < w->ControlCount(); ++i) w->Controls(i)->ParentColorChanged();
  }
}

void TControl::SetParentColor(bool value) {
  parentColor_ = value;
  if (value) ParentColorChanged();
}

void TControl::ParentColorChanged() {
  // A control with its own colour stops the spread here, so its whole subtree keeps its colours.
  if (!parentColor_ || !parent_) return;
  color_ = parent_->color_;
  if (auto* w = dynamic_cast<TWinControl*>(this)) {
    for (int i = 0; i < w->ControlCount(); ++i) w->Controls(i)->ParentColorChanged();
  }
}

void TControl::SetFont(const TFont& font) {
  parentFont_ = false;
  font_ = font;
  FontChanged();
}

template <class F>
void TControl::ChangeFont(F change) {
  // Edits a copy and goes through SetFont, so changing a single attribute also detaches the
  // control from its parent's font and tells its children.
  TFont f = font_;
  change(f);
  SetFont(f);
}

void TControl::SetFontName(const String& name) {
  ChangeFont([&](TFont& f) { f.Name = name; });
}

void TControl::SetFontSize(int size) {
  ChangeFont([&](TFont& f) { f.Size = size; });
}

void TControl::SetFontColor(TColor color) {
  ChangeFont([&](TFont& f) { f.Color = color; });
}

void TControl::SetFontStyle(TFontStyles style) {
  ChangeFont([&](TFont& f) { f.Style = style; });
}

void TControl::SetParentFont(bool value) {
  parentFont_ = value;
  if (value) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (!parentFont_ || !parent_) return;
  font_ = parent_->font_;
  FontChanged();
}

void TControl::SetAction(TBasicAction* action) { TBasicAction::Relink(this, action_, action); }

void TControl::ActionChanged() {
  // A plain TBasicAction has no caption or state to copy, so a control linked to one keeps its
  // own.
  auto* action = dynamic_cast<TCustomAction*>(action_);
  if (!action) return;
  SetCaption(action->Caption());
  SetHint(action->Hint());
  SetEnabled(action->Enabled());
  SetVisible(action->Visible());
  ActionCheckedChanged(action->Checked());
}

void TControl::Click() {
  // OnClick takes the place of the action rather than running beside it; a handler that wants both
  // has to execute the action itself.
  if (OnClick) {
    OnClick(this);
  } else if (action_) {
    action_->ExecuteFrom(this);
  }
}

void TControl::MouseClick() { Click(); }

bool TControl::DialogChar(char32_t) { return false; }

TCanvas& TControl::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>();
  // Font and brush colour are set again on each call, so they follow the control and a caller's
  // changes to them last only until the next call.
  canvas_->Font = font_;
  canvas_->Brush.Color = color_;
  return *canvas_;
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
}

// ---- TWinControl ----------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // Destroying comes first so that removing the children below skips ControlsChanged and Realign
  // on a container that is going away.
  Destroying();
  // Leave the parent while this is still a container, so that the parent's
  // tab order and its form's focus forget it.
  if (TWinControl* parent = Parent()) parent->RemoveControl(this);
  if (handle_) {
    DeallocateHWnd(handle_);
    handle_ = 0;
  }
  // The platform's order: the last child first.
  while (!controls_.empty()) {
    TControl* child = controls_.back();
    // Detached before it is deleted, so the child's destructor finds no parent and does not call
    // back into this list.
    RemoveControl(child);
    delete child;
  }
}

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return controls_[static_cast<size_t>(index)];
}

bool TWinControl::ContainsControl(const TControl* control) const {
  for (const TControl* c = control; c; c = c->Parent()) {
    if (c == this) return true;
  }
  return false;
}

TControl* TWinControl::FindChildControl(StringView name) const {
  // Controls without a name would all match an empty one.
  if (name.empty()) return nullptr;
  // Direct children are checked before any subtree is searched, so a near control wins over a
  // deeper one of the same name.
  for (TControl* c : controls_) {
    if (SameText(c->Name(), name)) return c;
  }
  for (TControl* c : controls_) {
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
      if (TControl* found = w->FindChildControl(name)) return found;
    }
  }
  return nullptr;
}

void TWinControl::InsertControl(TControl* control) {
  controls_.push_back(control);
  if (auto* w = dynamic_cast<TWinControl*>(control)) tabList_.push_back(w);
  // parent_ must be set before the calls below, which read the font, colour and client size
  // through it. The anchor baseline has to be taken before Realign, which would otherwise apply
  // one measured against an earlier parent.
  control->parent_ = this;
  control->ParentFontChanged();
  control->ParentColorChanged();
  control->UpdateAnchorRules();
  ControlsChanged();
  Realign();
}

void TWinControl::RemoveControl(TControl* control) {
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    // The form is told while the control is still linked to its parent; after parent_ is cleared
    // the chain from the control to the form is gone.
    if (TCustomForm* form = ParentForm()) form->DefocusControl(w, true);
    auto t = std::find(tabList_.begin(), tabList_.end(), w);
    if (t != tabList_.end()) tabList_.erase(t);
  }
  auto it = std::find(controls_.begin(), controls_.end(), control);
  if (it != controls_.end()) controls_.erase(it);
  control->parent_ = nullptr;
  if (!HasState(csDestroying)) {
    ControlsChanged();
    Realign();
  }
}

int TWinControl::TabOrder() const {
  TWinControl* parent = Parent();
  if (!parent) return -1;
  auto it = std::find(parent->tabList_.begin(), parent->tabList_.end(), this);
  return it == parent->tabList_.end() ? -1 : static_cast<int>(it - parent->tabList_.begin());
}

void TWinControl::SetTabOrder(int value) {
  TWinControl* parent = Parent();
  if (!parent) return;
  auto& list = parent->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // Clamped after the erase, so the limit is the number of siblings: with three windows, a value
  // of 9 becomes 2, the last place.
  value = std::clamp(value, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + value, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
  // Each container comes directly before its own descendants, and the result is appended to
  // whatever list already holds.
  for (TWinControl* c : tabList_) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  auto found = std::find(list.begin(), list.end(), current);
  int count = static_cast<int>(list.size());
  // An unknown or null current starts at the far end, so that the first step lands on index 0
  // going forward and on the last window going back.
  int start = found == list.end() ? (goForward ? count - 1 : 0) : static_cast<int>(found - list.begin());
  int i = start;
  // Tries each window once and the starting one last, so current itself is returned when it is the
  // sole candidate.
  do {
    if (goForward) {
      i = i + 1 == count ? 0 : i + 1;
    } else {
      i = i == 0 ? count - 1 : i - 1;
    }
    TWinControl* c = list[static_cast<size_t>(i)];
    if (c->CanFocus() && (!checkTabStop || c->TabStop()) && (!checkParent || c->Parent() == this)) return c;
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
  // Without the tab stop test, the search is limited to direct children of this container.
  if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop)) next->SetFocus();
}

void TWinControl::SelectFirst() {
  TWinControl* first = FindNextControl(nullptr, true, true, false);
  // When no window is a tab stop, the first one that can take focus will do.
  if (!first) first = FindNextControl(nullptr, true, false, false);
  if (first) first->SetFocus();
}

bool TWinControl::GetCaretPos(TPoint& /*pos*/) { return false; }

bool TWinControl::CanFocus() const {
  TCustomForm* form = ParentForm();
  if (!form) return false;
  // Stops before the form, so a hidden or disabled form does not by itself rule out its controls.
  for (const TControl* c = this; c && c != form; c = c->Parent()) {
    if (!c->Visible() || !c->Enabled()) return false;
  }
  return true;
}

bool TWinControl::Focused() const {
  TScreen* screen = Screen();
  return screen && screen->ActiveControl() == this;
}

void TWinControl::SetFocus() {
  TCustomForm* form = ParentForm();
  if (!form) throw EInvalidOperation(kCannotFocus);
  form->FocusControl(this);
}

unsigned TWinControl::DialogCode() const {
  unsigned code = GetDialogCode();
  // The handler gets the code by reference and can add or remove flags for this one query.
  if (OnGetDialogCode) OnGetDialogCode(const_cast<TWinControl*>(this), code);
  return code;
}

void TWinControl::KeyDown(TWord& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(char32_t& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::KeyUp(TWord& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

bool TWinControl::DialogKey(TWord key, TShiftState shift) {
  // A copy: a handler may change the children.
  std::vector<TControl*> children = controls_;
  for (TControl* c : children) {
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->DialogKey(key, shift)) return true;
  }
  return false;
}

bool TWinControl::DialogChar(char32_t c) {
  std::vector<TControl*> children = controls_;
  for (TControl* child : children) {
    if (child->DialogChar(c)) return true;
  }
  return false;
}

HWND TWinControl::Handle() {
  if (!handle_) {
    std::weak_ptr<char> token = LifeToken();
    handle_ = AllocateHWnd([this, token](TMessage& message) {
      // The token is tested before this is used, so a message that arrives after it has expired is
      // dropped.
      if (!token.expired()) WndProc(message);
    });
  }
  return handle_;
}

// Calls WndProc directly and returns its result, so no window handle is created for it.
LRESULT TWinControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage message;
  message.Msg = msg;
  message.WParam = wParam;
  message.LParam = lParam;
  WndProc(message);
  return message.Result;
}

void TWinControl::WndProc(TMessage& message) {
  switch (message.Msg) {
    case CM_ENTER: DoEnter(); break;
    case CM_EXIT: DoExit(); break;
    default: break;
  }
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::DoKillFocus(TWinControl* newFocus) {
  if (OnKillFocus) OnKillFocus(this, newFocus);
}

void TWinControl::Resize() {
  // The children are placed first, so an OnResize handler finds them in their new positions.
  AlignControls();
  TControl::Resize();
}

void TWinControl::VisibleChanged() {
  if (!Visible()) {
    // Focus leaves the hidden window, or whatever the form finds to drop for it, before the parent
    // lays out again. A form is not asked to defocus itself.
    if (TCustomForm* form = ParentForm(); form && form != this) form->DefocusControl(this, false);
  }
  TControl::VisibleChanged();
}

void TWinControl::EnabledChanged() {
  if (!Enabled()) {
    if (TCustomForm* form = ParentForm(); form && form != this) form->DefocusControl(this, false);
  }
}

void TWinControl::FontChanged() {
  // Works on a copy, as a child's font change can reach handlers that alter the list. Children
  // with their own font ignore the call.
  std::vector<TControl*> children = controls_;
  for (TControl* c : children) c->ParentFontChanged();
}

bool TWinControl::LayoutSuspended() const {
  // An ancestor that is loading or being destroyed also suspends layout, so half-read bounds do
  // not shift the controls below it.
  for (const TControl* c = this; c; c = c->Parent()) {
    if (c->HasState(csLoading) || c->HasState(csDestroying)) return true;
  }
  return false;
}

void TWinControl::SetLayered(bool layered, int alpha) {
  layered_ = layered;
  alpha_ = std::clamp(alpha, 0, 255);
}

void TWinControl::Realign() { AlignControls(); }

void TWinControl::AlignControls() {
  // Placing a child can run handlers that call Realign on this container; the flag turns such
  // nested calls into nothing. ScopeExit clears it even if a handler throws, or layout would stay
  // off for good.
  if (aligning_ || LayoutSuspended()) return;
  aligning_ = true;
  ScopeExit reset([this] { aligning_ = false; });

  // The space still free, which each placed child cuts down. In 300 x 200, a top child 30 high
  // takes the full width, a left child 50 wide then gets height 170, and a client child gets 250 x
  // 170 at (50, 30).
  TRect r = ClientRect();
  auto place = [&](TAlign align) {
    std::vector<TControl*> list;
    for (TControl* c : controls_) {
      if (c->Align() == align && c->Visible()) list.push_back(c);
    }
    // The child nearest the edge is placed first; stable sorting keeps children at equal positions
    // in their insertion order, so repeated layouts do not swap them.
    std::stable_sort(list.begin(), list.end(), [align](const TControl* a, const TControl* b) {
      switch (align) {
        case TAlign::alTop: return a->Top() < b->Top();
        case TAlign::alBottom: return a->Top() + a->Height() > b->Top() + b->Height();
        case TAlign::alLeft: return a->Left() < b->Left();
        case TAlign::alRight: return a->Left() + a->Width() > b->Left() + b->Width();
        default: return false;
      }
    });
    for (TControl* c : list) {
      switch (align) {
        case TAlign::alTop:
          c->SetBoundsFromLayout(r.Left, r.Top, r.Width(), c->Height());
          // The height is read again after placing, since the child's constraints may have changed
          // it.
          r.Top += c->Height();
          break;
        case TAlign::alBottom:
          c->SetBoundsFromLayout(r.Left, r.Bottom - c->Height(), r.Width(), c->Height());
          r.Bottom -= c->Height();
          break;
        case TAlign::alLeft:
          c->SetBoundsFromLayout(r.Left, r.Top, c->Width(), r.Height());
          r.Left += c->Width();
          break;
        case TAlign::alRight:
          c->SetBoundsFromLayout(r.Right - c->Width(), r.Top, c->Width(), r.Height());
          r.Right -= c->Width();
          break;
        // The rectangle is not reduced here, so several client children cover the same area.
        case TAlign::alClient: c->SetBoundsFromLayout(r.Left, r.Top, r.Width(), r.Height()); break;
        case TAlign::alNone: break;
      }
    }
  };
  // The order decides the corners: top and bottom children span the full width, and left and right
  // ones fit between them.
  place(TAlign::alTop);
  place(TAlign::alBottom);
  place(TAlign::alLeft);
  place(TAlign::alRight);
  place(TAlign::alClient);
  int width = ClientWidth();
  int height = ClientHeight();
  std::vector<TControl*> children = controls_;
  for (TControl* c : children) {
    // Anchors refer to the whole client area and not to what the aligned children left over.
    // Hidden children are included, so they are in place when shown again.
    if (c->Align() == TAlign::alNone) c->ApplyAnchors(width, height);
  }
}

}  // namespace qor
