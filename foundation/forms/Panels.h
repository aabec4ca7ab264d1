// Panels of the add-in's windows.
//
// TSizingPanel: a borderless panel, 65 pixels wide, whose right edge is a
// 4-pixel drag grip. Pressing the left button in the grip starts a drag;
// while it lasts the width is the start width plus the horizontal movement,
// kept between 21 and 129. Releasing the button or a cancel-mode message
// ends it. The horizontal-split cursor shows while dragging or over the
// grip. Its height follows its single child's after loading and after a
// font change; loaded without a hint it gets "@Resize|Drag handle to
// resize" (a rich hint, SuperHints.h).
//
// TThemedPanel: a panel painted in the look of the toolbar theme (ptToolbar,
// ptEmbedded, ptDockSite) through the theme painter, or with ptGradient and
// a GradientColor other than clNone, a gradient from the panel's colour to
// GradientColor over the client area less the bevels (top to bottom with
// IsVertical, else left to right). A theme change (NotifyPanelThemeChanged)
// repaints every themed panel.
//
// Main thread only.
#pragma once

#include <functional>

#include "platform/ui/base/Canvas.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/controls/EventFilter.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor {

class TSizingPanel : public TPanel {
  QOR_PERSISTENT_CLASS(TSizingPanel)

 public:
  static constexpr int kGripWidth = 4;
  static constexpr int kMinWidth = 21;
  static constexpr int kMaxWidth = 129;

  explicit TSizingPanel(TComponent* owner);

  // The grip: the 4-pixel strip at the right edge.
  TRect GripRect() const { return TRect{Width() - kGripWidth, 0, Width(), Height()}; }
  bool Dragging() const { return dragging_; }

  // The mouse, in client coordinates.
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void MouseMove(TShiftState shift, int x, int y);
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  // The system cancels the mode (the capture is lost): the drag ends.
  void CancelMode();

  void Loaded() override;
  void Paint() override;

 protected:
  void FontChanged() override;

 private:
  void FollowChildHeight();
  void UpdateCursor(int x, int y);
  bool dragging_ = false;
  int startWidth_ = 0;
  int startX_ = 0;
};

enum class TPanelTheme { ptToolbar, ptEmbedded, ptDockSite, ptGradient };

// Paints a theme background (the toolbar kit's painter; the default fills
// the rectangle with the button face, or the button shadow when disabled).
using TPanelThemePainter =
    std::function<void(TCanvas& canvas, const TRect& rect, TPanelTheme theme, bool enabled, bool vertical)>;
// Installs a painter (empty: the default) and answers the previous one.
TPanelThemePainter SetPanelThemePainter(TPanelThemePainter painter);

// A gradient from one colour to another, as one filled line per pixel
// across the direction of change; each line's colour is interpolated per
// channel: from + (to - from) * i / (n - 1), truncated.
void GradientFillRect(TCanvas& canvas, const TRect& rect, TColor from, TColor to, bool vertical);

class TThemedPanel : public TPanel {
  QOR_PERSISTENT_CLASS(TThemedPanel)

 public:
  explicit TThemedPanel(TComponent* owner);
  ~TThemedPanel() override;

  TColor GradientColor() const { return gradientColor_; }
  void SetGradientColor(TColor value);
  bool IsVertical() const { return isVertical_; }
  void SetIsVertical(bool value);
  TPanelTheme PanelTheme() const { return panelTheme_; }
  void SetPanelTheme(TPanelTheme value);

  // The client area less the bevels.
  TRect InnerRect() const;
  void Paint() override;
  // How often the panel was asked to repaint (property changes, theme
  // changes).
  int RepaintCount() const { return repaints_; }
  void Invalidate();

 private:
  TColor gradientColor_ = clNone;
  bool isVertical_ = false;
  TPanelTheme panelTheme_ = TPanelTheme::ptGradient;
  int repaints_ = 0;
};

// The toolbar theme changed: every themed panel repaints.
void NotifyPanelThemeChanged();

}  // namespace qor
