/*
 * A panel whose width the user drags by a grip, and a panel painted by a gradient or a replaceable
 * theme painter. The sizing panel keeps the drag's starting width and position from MouseDown
 * until MouseUp or CancelMode, and MouseMove derives each width from them. Themed panels created
 * at run time enter a shared list, through which a theme change asks them to repaint.
 */
#include "foundation/forms/Panels.h"

#include <algorithm>
#include <vector>

namespace qor {

// ---- sizing panel ------------------------------------------------------------------

TSizingPanel::TSizingPanel(TComponent* owner) : TPanel(owner) {
  SetBevelOuter(TBevelCut::bvNone);
  SetCaption(String());
  SetWidth(65);
}

void TSizingPanel::FollowChildHeight() {
  // With no child or several there is no single height to follow, so the panel keeps its own.
  if (HasState(csDesigning) || ControlCount() != 1) return;
  SetHeight(Controls(0)->Height());
}

void TSizingPanel::Loaded() {
  TPanel::Loaded();
  FollowChildHeight();
  if (!HasState(csDesigning) && Hint().empty()) SetHint(u"@Resize|Drag handle to resize");
}

void TSizingPanel::FontChanged() {
  TPanel::FontChanged();
  FollowChildHeight();
}

void TSizingPanel::UpdateCursor(int x, int y) {
  const TRect grip = GripRect();
  const bool overGrip = x >= grip.Left && x < grip.Right && y >= grip.Top && y < grip.Bottom;
  SetCursor(dragging_ || overGrip ? crHSplit : crDefault);
}

void TSizingPanel::MouseDown(TMouseButton button, TShiftState, int x, int y) {
  const TRect grip = GripRect();
  if (button == TMouseButton::mbLeft && x >= grip.Left && x < grip.Right && y >= grip.Top && y < grip.Bottom) {
    dragging_ = true;
    startWidth_ = Width();
    startX_ = x;
  }
  UpdateCursor(x, y);
}

void TSizingPanel::MouseMove(TShiftState, int x, int y) {
  // Measured from the start of the drag, not the last move, so overshooting a limit builds up no
  // error. Pressed at x = 60 with width 65, a move to x = 80 gives 65 + 80 - 60 = 85, if the
  // limits allow it.
  if (dragging_) SetWidth(std::clamp(startWidth_ + x - startX_, kMinWidth, kMaxWidth));
  UpdateCursor(x, y);
}

void TSizingPanel::MouseUp(TMouseButton, TShiftState, int x, int y) {
  dragging_ = false;
  UpdateCursor(x, y);
}

// The width reached so far stays. No mouse position is given, so the cursor cannot be chosen from
// the grip.
void TSizingPanel::CancelMode() {
  dragging_ = false;
  SetCursor(crDefault);
}

void TSizingPanel::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Brush.Color = HasState(csDesigning) ? clSkyBlue : clBtnShadow;
  canvas.FillRect(GripRect());
  canvas.Pen.Color = clBtnHighlight;
  canvas.FrameRect(GripRect());
}

// ---- themed panel ------------------------------------------------------------------

namespace {

TPanelThemePainter g_themePainter;
std::vector<TThemedPanel*> g_themedPanels;

void DefaultThemePainter(TCanvas& canvas, const TRect& rect, TPanelTheme, bool enabled, bool) {
  canvas.Brush.Color = enabled ? clBtnFace : clBtnShadow;
  canvas.FillRect(rect);
}

int Channel(TColor color, int shift) { return (color >> shift) & 0xFF; }

}  // namespace

// Does not repaint the panels; NotifyPanelThemeChanged does the asking.
TPanelThemePainter SetPanelThemePainter(TPanelThemePainter painter) {
  std::swap(painter, g_themePainter);
  return painter;
}

void GradientFillRect(TCanvas& canvas, const TRect& rect, TColor from, TColor to, bool vertical) {
  const TColor a = ColorToRGB(from);
  const TColor b = ColorToRGB(to);
  const int lines = vertical ? rect.Height() : rect.Width();
  for (int i = 0; i < lines; ++i) {
    TColor color = 0;
    for (int shift : {0, 8, 16}) {
      const int ca = Channel(a, shift);
      const int cb = Channel(b, shift);
      // The first line gets exactly from and the last exactly to: a channel going from 0 to 255
      // over 4 lines takes 0, 85, 170, 255. A single line would divide by zero, so it takes from.
      // An empty rectangle never gets here.
      const int c = lines == 1 ? ca : ca + (cb - ca) * i / (lines - 1);
      color |= c << shift;
    }
    canvas.Brush.Color = color;
    canvas.FillRect(vertical ? TRect{rect.Left, rect.Top + i, rect.Right, rect.Top + i + 1}
                             : TRect{rect.Left + i, rect.Top, rect.Left + i + 1, rect.Bottom});
  }
}

TThemedPanel::TThemedPanel(TComponent* owner) : TPanel(owner) {
  // The list holds plain pointers, so the destructor must take the panel out again; for a
  // design-time panel, never listed, that erases nothing.
  if (!HasState(csDesigning)) g_themedPanels.push_back(this);
}

TThemedPanel::~TThemedPanel() { std::erase(g_themedPanels, this); }

void TThemedPanel::Invalidate() { ++repaints_; }

void TThemedPanel::SetGradientColor(TColor value) {
  if (value == gradientColor_) return;
  gradientColor_ = value;
  Invalidate();
}

void TThemedPanel::SetIsVertical(bool value) {
  if (value == isVertical_) return;
  isVertical_ = value;
  Invalidate();
}

void TThemedPanel::SetPanelTheme(TPanelTheme value) {
  if (value == panelTheme_) return;
  panelTheme_ = value;
  Invalidate();
}

// Each bevel in use takes BevelWidth from every side: with both at width 1, a 100 x 40 client area
// leaves 2, 2, 98, 38.
TRect TThemedPanel::InnerRect() const {
  int border = 0;
  if (BevelOuter() != TBevelCut::bvNone) border += BevelWidth();
  if (BevelInner() != TBevelCut::bvNone) border += BevelWidth();
  return TRect{border, border, ClientWidth() - border, ClientHeight() - border};
}

void TThemedPanel::Paint() {
  TCanvas& canvas = Canvas();
  if (panelTheme_ == TPanelTheme::ptGradient) {
    canvas.Brush.Color = Color();
    // The whole client area is filled first, so the border outside InnerRect has the panel's
    // colour too; with clNone this fill is all that is drawn.
    canvas.FillRect(ClientRect());
    if (gradientColor_ != clNone) GradientFillRect(canvas, InnerRect(), Color(), gradientColor_, isVertical_);
    return;
  }
  const TPanelThemePainter& painter = g_themePainter ? g_themePainter : TPanelThemePainter(DefaultThemePainter);
  painter(canvas, ClientRect(), panelTheme_, IsEnabled(), isVertical_);
}

void NotifyPanelThemeChanged() {
  // Invalidate must not create or destroy themed panels, since that would change the list during
  // the loop.
  for (TThemedPanel* panel : g_themedPanels) panel->Invalidate();
}

}  // namespace qor
