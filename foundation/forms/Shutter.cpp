/*
 * Draws and runs a splitter with a button that hides or shows the pane it sizes. The closed state
 * is not stored: GetClosed derives it from the pane's visibility, and the arrow, cursor, hint and
 * painting read it from there. Mouse moves set the hot flag and presses on the button go through
 * SetClosed. UpdateCursorAndHint has to run after a change of pane, state, hot flag or
 * description, because it alone brings cursor and hint into line.
 */
#include "foundation/forms/Shutter.h"

#include <algorithm>

#include "platform/rtl/system/SysUtils.h"

namespace qor {

// ---- bitmaps -----------------------------------------------------------------------

namespace {

TShutterBitmap Blank(int width, int height, TColor color) {
  TShutterBitmap bitmap;
  bitmap.width = width;
  bitmap.height = height;
  bitmap.pixels.assign(static_cast<size_t>(width * height), color);
  return bitmap;
}

// Points outside the bitmap are ignored. RightArrow relies on this: its rows 0 and 6 ask for x =
// -1.
void Set(TShutterBitmap& bitmap, int x, int y, TColor color) {
  if (x >= 0 && y >= 0 && x < bitmap.width && y < bitmap.height)
    bitmap.pixels[static_cast<size_t>(y * bitmap.width + x)] = color;
}

// A chevron pointing right, 4 wide and 7 high: row y holds x = min(y, 6 - y)
// and the pixel left of it, so the strokes are 2 pixels wide with the tip at
// the right edge.
TShutterBitmap RightArrow() {
  TShutterBitmap bitmap = Blank(4, 7, clNone);
  for (int y = 0; y < 7; ++y) {
    const int x = std::min(y, 6 - y);
    Set(bitmap, x - 1, y, clWhite);
    Set(bitmap, x, y, clWhite);
  }
  return bitmap;
}

// Column x lands in width - 1 - x, so the right chevron's tip at (3, 3) moves to (0, 3) and points
// left.
TShutterBitmap Mirrored(const TShutterBitmap& source) {
  TShutterBitmap bitmap = Blank(source.width, source.height, clNone);
  for (int y = 0; y < source.height; ++y)
    for (int x = 0; x < source.width; ++x) Set(bitmap, source.width - 1 - x, y, source.At(x, y));
  return bitmap;
}

// Swaps x and y, so 4 by 7 becomes 7 by 4. The right arrow's tip (3, 3) then lies in the bottom
// row and points down; the left arrow's tip (0, 3) goes to (3, 0) in the top row and points up.
TShutterBitmap Transposed(const TShutterBitmap& source) {
  TShutterBitmap bitmap = Blank(source.height, source.width, clNone);
  for (int y = 0; y < source.height; ++y)
    for (int x = 0; x < source.width; ++x) Set(bitmap, y, x, source.At(x, y));
  return bitmap;
}

TShutterBitmap GripTile() {
  TShutterBitmap bitmap = Blank(8, 8, clBtnFace);
  for (const TPoint dot : {TPoint{1, 0}, TPoint{5, 0}, TPoint{1, 4}, TPoint{5, 4}}) {
    // The shadow goes first because the two squares share a pixel: for the dot at (1, 0) both
    // cover (2, 1), which has to end up highlighted.
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) Set(bitmap, dot.X + 1 + dx, dot.Y + 1 + dy, clBtnShadow);
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) Set(bitmap, dot.X + dx, dot.Y + dy, clBtnHighlight);
  }
  return bitmap;
}

}  // namespace

const TShutterBitmap& ShutterBitmap(TShutterImage image) {
  // The statics are initialised in this order on the first call, so right must precede left and
  // down, and left must precede up.
  static const TShutterBitmap right = RightArrow();
  static const TShutterBitmap left = Mirrored(right);
  static const TShutterBitmap down = Transposed(right);
  static const TShutterBitmap up = Transposed(left);
  static const TShutterBitmap grip = GripTile();
  switch (image) {
    case TShutterImage::ArrowLeft: return left;
    case TShutterImage::ArrowRight: return right;
    case TShutterImage::ArrowUp: return up;
    case TShutterImage::ArrowDown: return down;
    case TShutterImage::Grip: break;
  }
  return grip;
}

// ---- shutter -----------------------------------------------------------------------

TQoShutter::TQoShutter(TComponent* owner) : TSplitterEx(owner) {
  SetBounds(0, 0, kThickness, kThickness);
  SetShowHint(false);  // also ParentShowHint false
  UpdateCursorAndHint();
}

void TQoShutter::SetControl(TControl* pane) {
  // The base class takes the pane first, because UpdateCursorAndHint looks at Control() through
  // GetClosed.
  TSplitterEx::SetControl(pane);
  UpdateCursorAndHint();
  Invalidate();
}

// Forces only the size across the alignment; the length, and both sizes under any other alignment,
// pass unchanged.
void TQoShutter::ConstrainSize(int& width, int& height) {
  switch (Align()) {
    case TAlign::alTop:
    case TAlign::alBottom: height = kThickness; break;
    case TAlign::alLeft:
    case TAlign::alRight: width = kThickness; break;
    default: break;
  }
}

bool TQoShutter::GetClosed() const {
  const TControl* pane = Control();
  return pane != nullptr && !pane->Visible();
}

void TQoShutter::SetClosed(bool value) {
  TControl* pane = Control();
  if (!pane || value == GetClosed()) return;
  if (value) {
    pane->Hide();
  } else {
    // The shutter's position decides where the hidden pane reappears: a bottom shutter at top 192,
    // 8 high, gives the pane top 200.
    switch (Align()) {
      case TAlign::alTop: pane->SetTop(Top()); break;
      case TAlign::alBottom: pane->SetTop(Top() + Height()); break;
      case TAlign::alRight: pane->SetLeft(Left() + Width()); break;
      default: pane->SetLeft(Left()); break;
    }
    pane->Show();
    // The pane's bounds are read again after Show, so the shutter goes beside the place the pane
    // has now: a left pane at 0, 150 wide, puts it at 150.
    switch (Align()) {
      case TAlign::alTop: SetTop(pane->Top() + pane->Height()); break;
      case TAlign::alBottom: SetTop(pane->Top() - Height()); break;
      case TAlign::alRight: SetLeft(pane->Left() - Width()); break;
      default: SetLeft(pane->Left() + pane->Width()); break;
    }
  }
  // Done before the event, so a handler finds cursor and hint already matching the new state.
  UpdateCursorAndHint();
  if (OnClosedChanged) OnClosedChanged(this);
  Invalidate();
}

void TQoShutter::SetDescription(const String& value) {
  if (value == description_) return;
  description_ = value;
  UpdateCursorAndHint();
  Invalidate();
}

void TQoShutter::SetArrowHighlightColor(TColor value) {
  if (value == arrowHighlightColor_) return;
  arrowHighlightColor_ = value;
  Invalidate();
}

void TQoShutter::SetButtonHighlightColor(TColor value) {
  if (value == buttonHighlightColor_) return;
  buttonHighlightColor_ = value;
  Invalidate();
}

// At width 200 a horizontal shutter's button starts at (200 - 79) / 2 = 60 and ends at 139;
// OnButton then accepts x from 60 to 139 inclusive. Below 79 the start turns negative and the
// button reaches past both ends.
TRect TQoShutter::ButtonRect() const {
  if (Horizontal()) {
    const int left = (Width() - kButtonLength) / 2;
    return TRect{left, 0, left + kButtonLength, Height()};
  }
  const int top = (Height() - kButtonLength) / 2;
  return TRect{0, top, Width(), top + kButtonLength};
}

bool TQoShutter::OnButton(int x, int y) const {
  const TRect r = ButtonRect();
  return x >= r.Left && x < r.Right + 1 && y >= r.Top && y < r.Bottom + 1;
}

TShutterImage TQoShutter::ArrowImage() const {
  const bool closed = GetClosed();
  switch (Align()) {
    case TAlign::alTop: return closed ? TShutterImage::ArrowDown : TShutterImage::ArrowUp;
    case TAlign::alBottom: return closed ? TShutterImage::ArrowUp : TShutterImage::ArrowDown;
    case TAlign::alRight: return closed ? TShutterImage::ArrowLeft : TShutterImage::ArrowRight;
    default: return closed ? TShutterImage::ArrowRight : TShutterImage::ArrowLeft;
  }
}

void TQoShutter::UpdateCursorAndHint() {
  if (hot_) {
    // Indexed by TShutterImage, so the order must match its first four values. ArrowImage never
    // returns Grip, which would index past the end.
    static constexpr TCursor kCursors[] = {crShutterLeft, crShutterRight, crShutterUp, crShutterDown};
    SetCursor(kCursors[static_cast<int>(ArrowImage())]);
  } else if (GetClosed()) {
    SetCursor(crNoDrop);
  } else {
    SetCursor(Horizontal() ? crVSplit : crHSplit);
  }
  String hint;
  if (hot_ && !description_.empty()) hint = Format(GetClosed() ? u"@Show|Show %s" : u"@Hide|Hide %s", {description_});
  // ShowHint changes only together with the text, so the constructor has to set the initial false
  // itself.
  if (hint != Hint()) {
    SetHint(hint);
    SetShowHint(!hint.empty());
  }
}

void TQoShutter::SetHot(bool value) {
  // MouseMove calls this for every move outside a drag; the test keeps moves that change nothing
  // from causing repaints.
  if (value == hot_) return;
  hot_ = value;
  UpdateCursorAndHint();
  Invalidate();
}

void TQoShutter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button != TMouseButton::mbLeft) return;
  if (OnButton(x, y)) {
    // With the drag ended, later moves go to the hot test in MouseMove and no longer to the base
    // class's sizing.
    CancelDrag();
    SetClosed(!GetClosed());
    return;
  }
  if (!GetClosed()) TSplitterEx::MouseDown(button, shift, x, y);
}

void TQoShutter::MouseMove(TShiftState shift, int x, int y) {
  if (Dragging()) {
    TSplitterEx::MouseMove(shift, x, y);
    return;
  }
  const bool buttonHeld = (shift & (ssLeft | ssRight | ssMiddle)) != 0;
  // A held button clears the flag, so after a click the highlight goes at the first move and
  // returns with a move after the release.
  SetHot(OnButton(x, y) && !buttonHeld);
}

void TQoShutter::MouseLeave() { SetHot(false); }

void TQoShutter::Paint() {
  TSplitterEx::Paint();
  TCanvas& canvas = Canvas();
  const bool horizontal = Horizontal();
  if (GetClosed()) canvas.DrawEdge(ClientRect(), clBtnHighlight, clBtnShadow);
  const TRect button = ButtonRect();
  // A point at `along` pixels along the button and `across` pixels across it.
  auto at = [&](int along, int across) {
    return horizontal ? TPoint{button.Left + along, button.Top + across}
                      : TPoint{button.Left + across, button.Top + along};
  };
  canvas.Brush.Color = hot_ ? buttonHighlightColor_ : clBtnFace;
  canvas.FillRect(button);
  canvas.Pen.Color = clBtnShadow;
  canvas.FrameRect(button);
  // Tiles start at 1, 9, 17, 25 and 45, 53, 61, 69 along the button, one pixel further when
  // vertical. The first group ends at 33 or 34, so it never reaches into the middle field that
  // starts at 34.
  const int first = horizontal ? 1 : 2;
  for (int start : {first, first + 44}) {
    for (int i = 0; i < 4; ++i) {
      const TPoint p = at(start + 8 * i, 0);
      canvas.DrawImage(p.X, p.Y, u"Shutter", static_cast<int>(TShutterImage::Grip), true);
    }
  }
  canvas.Brush.Color = hot_ ? arrowHighlightColor_ : clBtnShadow;
  const TPoint middleStart = at(34, 0);
  const TPoint middleEnd = at(45, horizontal ? Height() : Width());
  canvas.FillRect(TRect{middleStart.X, middleStart.Y, middleEnd.X, middleEnd.Y});
  // The arrow is 7 long and 4 thick in either orientation, so 36 and 2 centre it in the field of
  // 11 by 8 pixels.
  const TPoint arrow = at(36, 2);
  canvas.DrawImage(arrow.X, arrow.Y, u"Shutter", static_cast<int>(ArrowImage()), true);
}

}  // namespace qor
