// A splitter that can close the pane it sizes.
//
// TQoShutter is a splitter (TSplitterEx) beside its pane (Control, also
// called RefControl) in the same parent, 8 pixels thick. The user drags it
// to size the pane, no smaller than MinSize; a 79-pixel button in its middle (centred
// along the shutter, across its whole thickness; a point is on it when it
// lies in that rectangle enlarged by one pixel to the right and bottom)
// closes and opens the pane. The shutter is closed while it has a pane and
// the pane is not visible.
//
// Clicking the button toggles the state and ends any drag; a press
// elsewhere starts a drag only while the shutter is open. Closing hides the
// pane. Opening first places the pane against the shutter (a top shutter's
// pane at the shutter's top, a bottom one's just below it, a left one's at
// its left, a right one's just right of it), shows it with the size it had,
// then moves the shutter beside it (below a top pane, above a bottom one,
// right of a left one, left of a right one). Then the hint and cursor are
// updated, OnClosedChanged fires and the shutter repaints. Without a pane,
// or setting the state it has, nothing happens; SetClosed from code acts as
// the click does. Extent is the thickness across the alignment: height when
// top- or bottom-aligned, else width. A freed pane is forgotten.
//
// Hot: the mouse is over the button with no button held; leaving the
// shutter clears it. While hot the cursor is one of the shutter arrows
// (crShutterLeft .. crShutterDown) pointing where a click moves the shutter
// (a top shutter: down when closed, up when open; bottom the reverse; a left
// shutter: right when closed, left when open; right the reverse); else the
// no-drop cursor when closed, the splitter cursor of its orientation when
// open. The hint, while hot and with a Description, is "@Show|Show %s" when
// closed or "@Hide|Hide %s" when open (a rich hint, SuperHints.h), else
// empty; ShowHint follows whether there is one (false when created).
//
// It stays 8 pixels thick whatever bounds it is given: its width when
// aligned left or right, its height when aligned top or bottom.
//
// Painting (Paint, into the recording canvas), after the splitter's: when closed a raised frame
// (highlight top and left, shadow bottom and right); the button framed in
// the button shadow and filled with ButtonHighlightColor when hot, else the
// button face; four grip tiles on each side of the middle, 8 pixels apart
// from 1 and 45 pixels along the button (2 and 46 for a vertical shutter);
// the middle from 34 to 45 pixels along filled with ArrowHighlightColor when
// hot, else the button shadow; and the arrow at 36 along and 2 across,
// pointing as the hot cursor does. The tiles and arrows are the bitmaps of
// ShutterBitmaps, drawn as images of the list "Shutter".
//
// Main thread only.
#pragma once

#include <vector>

#include "foundation/forms/ControlsEx.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/ui/base/Graphics.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/controls/EventFilter.h"

namespace qor {

// The shutter's screen cursors (the library's cursor resources).
inline constexpr TCursor crShutterLeft = 40;
inline constexpr TCursor crShutterRight = 41;
inline constexpr TCursor crShutterUp = 42;
inline constexpr TCursor crShutterDown = 43;

// The shutter's small bitmaps, built once for the process: pixels row by
// row, clNone for transparent.
struct TShutterBitmap {
  int width = 0;
  int height = 0;
  std::vector<TColor> pixels;
  TColor At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};
enum class TShutterImage { ArrowLeft, ArrowRight, ArrowUp, ArrowDown, Grip };
// Arrows: 2-pixel-wide white chevrons on transparent black, 4 by 7 pointing
// left or right, 7 by 4 pointing up or down; the grip tile: 8 by 8 on
// transparent button face with four raised dots (2 by 2 highlight squares at
// (1, 0), (5, 0), (1, 4), (5, 4), each with a 2 by 2 shadow square one pixel
// lower and to the right).
const TShutterBitmap& ShutterBitmap(TShutterImage image);

class TQoShutter : public TSplitterEx {
  QOR_PERSISTENT_CLASS(TQoShutter)

 public:
  static constexpr int kThickness = 8;
  static constexpr int kButtonLength = 79;

  // MinSize 30, 8 pixels thick.
  explicit TQoShutter(TComponent* owner);

  void SetControl(TControl* pane) override;
  TControl* RefControl() const { return Control(); }
  void SetRefControl(TControl* pane) { SetControl(pane); }

  bool GetClosed() const;
  void SetClosed(bool value);

  const String& Description() const { return description_; }
  void SetDescription(const String& value);
  TColor ArrowHighlightColor() const { return arrowHighlightColor_; }
  void SetArrowHighlightColor(TColor value);
  TColor ButtonHighlightColor() const { return buttonHighlightColor_; }
  void SetButtonHighlightColor(TColor value);

  // The button's rectangle, and whether a point lies on it.
  TRect ButtonRect() const;
  bool OnButton(int x, int y) const;
  bool Hot() const { return hot_; }
  // How often the shutter asked to repaint.
  int RepaintCount() const { return repaints_; }

  // The mouse, in client coordinates; MouseLeave: it left the shutter.
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseLeave();

  void Paint() override;

  TNotifyEvent OnClosedChanged;

 protected:
  void ConstrainSize(int& width, int& height) override;

 private:
  // Where a click moves the shutter.
  TShutterImage ArrowImage() const;
  void SetHot(bool value);
  void UpdateCursorAndHint();
  void Invalidate() { ++repaints_; }

  String description_;
  TColor arrowHighlightColor_ = clRed;
  TColor buttonHighlightColor_ = clSkyBlue;
  bool hot_ = false;
  int repaints_ = 0;
};

}  // namespace qor
