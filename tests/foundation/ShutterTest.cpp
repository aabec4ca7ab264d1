// The shutter: closing and opening its pane by the button, the placement on
// opening, the drag, the hot state with its cursors and hints, the painting
// geometry and the bitmaps.
#include "foundation/forms/Shutter.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/widgets/ExtCtrls.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

using test::Make;

// A 400 x 300 panel with a pane, the shutter beside it and a client panel,
// the pane and shutter aligned as asked.
struct Layout {
  TComponent owner{nullptr};
  TPanel* host;
  TPanel* pane;
  TQoShutter* shutter;
  TPanel* rest;
  int changes = 0;

  // The order of steps matters. The pane is aligned first, then the shutter gets bounds on the
  // pane's inner side before its own alignment, so that it docks next to the pane. With alRight
  // the pane takes 280 to 400, and the shutter, put at 270, docks at 272 to 280.
  explicit Layout(TAlign align) {
    host = Make<TPanel>(&owner, nullptr, u"Host", 0, 0, 400, 300);
    pane = Make<TPanel>(&owner, host, u"Pane", 0, 0, 120, 90);
    pane->SetAlign(align);
    shutter = new TQoShutter(&owner);
    shutter->SetParent(host);
    // After the pane in the order of its alignment.
    switch (align) {
      case TAlign::alTop: shutter->SetBounds(0, 90, 400, 8); break;
      case TAlign::alBottom: shutter->SetBounds(0, 200, 400, 8); break;
      case TAlign::alLeft: shutter->SetBounds(120, 0, 8, 300); break;
      default: shutter->SetBounds(270, 0, 8, 300); break;
    }
    shutter->SetAlign(align);
    shutter->SetControl(pane);
    shutter->SetDescription(u"the tree");
    shutter->OnClosedChanged = [this](TObject*) { ++changes; };
    // The client panel takes what pane and shutter leave over, so its bounds show whether the two
    // gave back or took the right space.
    rest = Make<TPanel>(&owner, host, u"Rest", 0, 0, 10, 10);
    rest->SetAlign(TAlign::alClient);
  }
  // The body runs before the members are destroyed, so the host is deleted while its owner still
  // exists.
  ~Layout() { delete host; }

  // In the shutter's own coordinates, as the mouse methods expect. For a button of {160, 0, 239,
  // 8} the integer division gives (199, 4).
  TPoint ButtonMiddle() const {
    const TRect r = shutter->ButtonRect();
    return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  // Press and release fall on the same point of the button. The release passes an empty shift
  // state, as no button is down any more.
  void ClickButton() {
    const TPoint p = ButtonMiddle();
    shutter->MouseDown(TMouseButton::mbLeft, ssLeft, p.X, p.Y);
    shutter->MouseUp(TMouseButton::mbLeft, 0, p.X, p.Y);
  }
};

TEST(ShutterTest, ANewShutterIsEightPixelsWithoutHint) {
  TQoShutter shutter(nullptr);
  EXPECT_EQ(shutter.Width(), 8);
  EXPECT_EQ(shutter.Height(), 8);
  EXPECT_FALSE(shutter.ShowHint());
  EXPECT_FALSE(shutter.ParentShowHint());
  EXPECT_EQ(shutter.ArrowHighlightColor(), clRed);
  EXPECT_EQ(shutter.ButtonHighlightColor(), clSkyBlue);
  EXPECT_FALSE(shutter.GetClosed());
}

TEST(ShutterTest, ItStaysEightPixelsThickWhateverBoundsItIsGiven) {
  struct Case {
    TAlign align;
    int width, height;  // given
    // With an alignment the thickness is forced to 8. With alNone it is left as given, so the 5 x
    // 30 case keeps 5.
    int extent;         // kept
  };
  for (const Case& c :
       {Case{TAlign::alTop, 281, 5, 8}, Case{TAlign::alBottom, 281, 20, 8}, Case{TAlign::alLeft, 5, 300, 8},
        Case{TAlign::alRight, 12, 300, 8}, Case{TAlign::alNone, 5, 30, 5}}) {
    SCOPED_TRACE(static_cast<int>(c.align));
    // Given before and after the alignment, and by the parent's layout.
    Layout layout(c.align == TAlign::alNone ? TAlign::alLeft : c.align);
    TQoShutter& shutter = *layout.shutter;
    // Without alignment the odd bounds are accepted first, so the following SetAlign has something
    // to correct.
    shutter.SetAlign(TAlign::alNone);
    shutter.SetBounds(0, 0, c.width, c.height);
    shutter.SetAlign(c.align);
    EXPECT_EQ(shutter.Extent(), c.extent);
    shutter.SetBounds(0, 0, c.width, c.height);
    EXPECT_EQ(shutter.Extent(), c.extent);
    // Resizing the host makes it lay out its children again, the third way in which bounds reach
    // the shutter.
    layout.host->SetBounds(0, 0, 500, 400);
    EXPECT_EQ(shutter.Extent(), c.extent);
  }
  // Without a parent no layout stretches the shutter, so the length of 281 can be seen to survive
  // the correction of the thickness.
  TQoShutter alone(nullptr);
  alone.SetAlign(TAlign::alNone);
  alone.SetBounds(0, 0, 281, 5);
  alone.SetAlign(TAlign::alTop);
  EXPECT_EQ(alone.Height(), 8);
  EXPECT_EQ(alone.Width(), 281);
}

TEST(ShutterTest, TheButtonIsCentredAlongTheShutterAndOnePixelLargerToHit) {
  Layout top(TAlign::alTop);
  // The button is 79 pixels long: (400 - 79) / 2 gives 160 after rounding down, and 160 + 79 =
  // 239. The left shutter, 300 high, gets 110 to 189 in the same way.
  EXPECT_EQ(top.shutter->ButtonRect(), (TRect{160, 0, 239, 8}));
  // The right and bottom edges, normally outside a TRect, still count as a hit, so 239 and 8 are
  // in and 240 is out. The near side gains nothing: 159 misses.
  EXPECT_TRUE(top.shutter->OnButton(239, 8));
  EXPECT_FALSE(top.shutter->OnButton(240, 4));
  EXPECT_FALSE(top.shutter->OnButton(159, 4));
  Layout left(TAlign::alLeft);
  EXPECT_EQ(left.shutter->ButtonRect(), (TRect{0, 110, 8, 189}));
  EXPECT_TRUE(left.shutter->OnButton(8, 189));
  EXPECT_FALSE(left.shutter->OnButton(4, 190));
}

TEST(ShutterTest, AClickClosesThePaneAndASecondShowsItAgainBesideTheShutter) {
  struct Case {
    TAlign align;
    TRect paneOpen;     // the pane's bounds before and after
    TRect shutterOpen;  // the shutter's bounds while open
    TRect shutterClosed;
  } cases[] = {
      {TAlign::alLeft, {0, 0, 120, 300}, {120, 0, 128, 300}, {0, 0, 8, 300}},
      {TAlign::alRight, {280, 0, 400, 300}, {272, 0, 280, 300}, {392, 0, 400, 300}},
      {TAlign::alTop, {0, 0, 400, 90}, {0, 90, 400, 98}, {0, 0, 400, 8}},
      {TAlign::alBottom, {0, 210, 400, 300}, {0, 202, 400, 210}, {0, 292, 400, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.align));
    Layout l(c.align);
    ASSERT_EQ(l.pane->BoundsRect(), c.paneOpen);
    ASSERT_EQ(l.shutter->BoundsRect(), c.shutterOpen);
    const TRect restOpen = l.rest->BoundsRect();
    l.ClickButton();
    EXPECT_TRUE(l.shutter->GetClosed());
    EXPECT_FALSE(l.pane->Visible());
    EXPECT_EQ(l.shutter->BoundsRect(), c.shutterClosed);
    EXPECT_EQ(l.changes, 1);
    l.ClickButton();
    EXPECT_FALSE(l.shutter->GetClosed());
    EXPECT_TRUE(l.pane->Visible());
    // The pane must return on the outer side of the shutter. If the two docked in the wrong order,
    // a left shutter would lie at 0 to 8 and the pane at 8 to 128.
    EXPECT_EQ(l.pane->BoundsRect(), c.paneOpen);
    EXPECT_EQ(l.shutter->BoundsRect(), c.shutterOpen);
    EXPECT_EQ(l.rest->BoundsRect(), restOpen);
    EXPECT_EQ(l.changes, 2);
  }
}

TEST(ShutterTest, WithoutAPaneOrWithoutAChangeNothingHappens) {
  Layout l(TAlign::alLeft);
  // Setting the state it already has must not fire OnClosedChanged.
  l.shutter->SetClosed(false);  // open already
  EXPECT_EQ(l.changes, 0);
  // With no pane to hide, the click changes neither the state nor the bounds, and the handler
  // stays silent.
  l.shutter->SetControl(nullptr);
  const TRect before = l.shutter->BoundsRect();
  l.ClickButton();
  EXPECT_FALSE(l.shutter->GetClosed());
  EXPECT_TRUE(l.pane->Visible());
  EXPECT_EQ(l.shutter->BoundsRect(), before);
  EXPECT_EQ(l.changes, 0);
  // A freed pane is forgotten.
  Layout m(TAlign::alTop);
  // Deleted behind the shutter's back: Control() has to turn null by itself, or the click below
  // would use a dangling pointer.
  delete m.pane;
  EXPECT_EQ(m.shutter->Control(), nullptr);
  m.ClickButton();
  EXPECT_EQ(m.changes, 0);
}

TEST(ShutterTest, DraggingSizesThePaneOnlyWhileOpen) {
  Layout l(TAlign::alLeft);
  l.shutter->SetMinSize(50);
  // The button spans 110 to 189 on this shutter, so y = 10 starts a drag and not a click.
  l.shutter->MouseDown(TMouseButton::mbLeft, ssLeft, 4, 10);  // off the button
  EXPECT_TRUE(l.shutter->Dragging());
  l.shutter->MouseMove(ssLeft, 34, 10);
  // The pointer went from 4 to 34, so the pane grows by 30, from 120 to 150, and the shutter
  // follows its edge.
  EXPECT_EQ(l.pane->Width(), 150);
  EXPECT_EQ(l.shutter->Left(), 150);
  // Far beyond the minimum, so the width stops at the 50 set by SetMinSize.
  l.shutter->MouseMove(ssLeft, -200, 10);
  EXPECT_EQ(l.pane->Width(), 50);
  l.shutter->MouseUp(TMouseButton::mbLeft, 0, 0, 10);
  EXPECT_FALSE(l.shutter->Dragging());

  Layout r(TAlign::alRight);
  r.shutter->MouseDown(TMouseButton::mbLeft, ssLeft, 4, 10);
  r.shutter->MouseMove(ssLeft, -16, 10);  // 20 pixels to the left: the pane grows
  // On the right side the sign is reversed: a move of -16 - 4 = -20 adds 20 to the width of 120.
  EXPECT_EQ(r.pane->Width(), 140);

  l.ClickButton();
  ASSERT_TRUE(l.shutter->GetClosed());
  // The same press that started a drag above does nothing while closed, and the hidden pane keeps
  // the 50 from the earlier drag.
  l.shutter->MouseDown(TMouseButton::mbLeft, ssLeft, 4, 10);
  EXPECT_FALSE(l.shutter->Dragging());
  l.shutter->MouseMove(ssLeft, 40, 10);
  EXPECT_EQ(l.pane->Width(), 50);
}

TEST(ShutterTest, HotCursorsAndHintsFollowTheStateAndAlignment) {
  struct Case {
    TAlign align;
    // The hot cursor points the way the shutter will go on a click, so it turns round when closed.
    // The plain one is the split cursor for the drag direction.
    TCursor hotOpen, hotClosed, plainOpen;
  } cases[] = {
      {TAlign::alTop, crShutterUp, crShutterDown, crVSplit},
      {TAlign::alBottom, crShutterDown, crShutterUp, crVSplit},
      {TAlign::alLeft, crShutterLeft, crShutterRight, crHSplit},
      {TAlign::alRight, crShutterRight, crShutterLeft, crHSplit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.align));
    Layout l(c.align);
    EXPECT_EQ(l.shutter->Cursor(), c.plainOpen);
    EXPECT_EQ(l.shutter->Hint(), u"");
    const TPoint p = l.ButtonMiddle();
    // The empty shift state means that no mouse button is held, which the hot state requires.
    l.shutter->MouseMove(0, p.X, p.Y);
    EXPECT_TRUE(l.shutter->Hot());
    EXPECT_EQ(l.shutter->Cursor(), c.hotOpen);
    EXPECT_EQ(l.shutter->Hint(), u"@Hide|Hide the tree");
    EXPECT_TRUE(l.shutter->ShowHint());
    // Changed while hot: cursor and hint must be renewed at once, without waiting for another
    // mouse move.
    l.shutter->SetClosed(true);
    EXPECT_EQ(l.shutter->Cursor(), c.hotClosed);
    EXPECT_EQ(l.shutter->Hint(), u"@Show|Show the tree");
    l.shutter->MouseLeave();
    EXPECT_FALSE(l.shutter->Hot());
    // A closed shutter cannot be dragged, so leaving the button gives crNoDrop in place of the
    // split cursor.
    EXPECT_EQ(l.shutter->Cursor(), crNoDrop);
    EXPECT_EQ(l.shutter->Hint(), u"");
    EXPECT_FALSE(l.shutter->ShowHint());
    // A held button keeps it cold; without a description there is no hint.
    l.shutter->MouseMove(ssLeft, p.X, p.Y);
    EXPECT_FALSE(l.shutter->Hot());
    l.shutter->SetDescription(String());
    l.shutter->MouseMove(0, p.X, p.Y);
    EXPECT_TRUE(l.shutter->Hot());
    EXPECT_EQ(l.shutter->Hint(), u"");
  }
}

TEST(ShutterTest, PaintingDrawsTheFrameButtonTilesAndArrow) {
  Layout l(TAlign::alTop);
  TCanvas& canvas = l.shutter->Canvas();
  // The canvas records its drawing calls. Clearing them first leaves just those of the next Paint.
  canvas.ClearOps();
  l.shutter->Paint();
  std::vector<TPoint> tiles;
  TPoint arrow{-1, -1};
  int arrowImage = -1;
  bool middleFilled = false;
  for (const TCanvas::Op& op : canvas.Ops()) {
    // Images that are not the grip are taken to be the arrow, so the loop sorts them by this one
    // comparison.
    if (op.kind == TCanvas::OpKind::DrawImage && op.image == static_cast<int>(TShutterImage::Grip))
      tiles.push_back(op.at);
    if (op.kind == TCanvas::OpKind::DrawImage && op.image != static_cast<int>(TShutterImage::Grip)) {
      arrow = op.at;
      arrowImage = op.image;
    }
    // The 79 pixels of the button divide into 34 for grips, 11 for the arrow and 34 for grips,
    // which puts the middle strip at 194 to 205.
    if (op.kind == TCanvas::OpKind::FillRect && op.rect == TRect{160 + 34, 0, 160 + 45, 8})
      middleFilled = op.color == clBtnShadow;
  }
  // Four tiles of 8 pixels on each side of the strip: the left group runs from 161 to 193, the
  // right one from 205 to 237.
  const std::vector<TPoint> expected = {{161, 0}, {169, 0}, {177, 0}, {185, 0}, {205, 0}, {213, 0}, {221, 0}, {229, 0}};
  EXPECT_EQ(tiles, expected);
  // The up arrow is 7 x 4, centred in the 11 x 8 strip: 194 + (11 - 7) / 2 = 196 and (8 - 4) / 2 =
  // 2.
  EXPECT_EQ(arrow, (TPoint{196, 2}));
  EXPECT_EQ(arrowImage, static_cast<int>(TShutterImage::ArrowUp));
  EXPECT_TRUE(middleFilled);
  EXPECT_EQ(canvas.Ops().front().kind, TCanvas::OpKind::FillRect);
  EXPECT_EQ(canvas.Ops().front().color, clBtnFace);  // open: no frame, the button first

  l.shutter->SetClosed(true);
  const TPoint p = l.ButtonMiddle();
  l.shutter->MouseMove(0, p.X, p.Y);
  canvas.ClearOps();
  l.shutter->Paint();
  // Index 4 is read below, so a shorter list must end the test here.
  ASSERT_GE(canvas.Ops().size(), 5u);
  EXPECT_EQ(canvas.Ops()[0].color, clBtnHighlight);
  // The closed shutter gets a frame before its button: a light line along the top and a dark one
  // along the bottom, in the last of the 8 rows.
  EXPECT_EQ(canvas.Ops()[0].rect, (TRect{0, 0, 400, 1}));
  EXPECT_EQ(canvas.Ops()[2].color, clBtnShadow);
  EXPECT_EQ(canvas.Ops()[2].rect, (TRect{0, 7, 400, 8}));
  EXPECT_EQ(canvas.Ops()[4].color, clSkyBlue);  // the hot button
  // The strip behind the arrow, clBtnShadow in the first painting, must now have the highlight
  // colour.
  bool arrowHot = false;
  for (const TCanvas::Op& op : canvas.Ops())
    if (op.kind == TCanvas::OpKind::FillRect && op.rect == TRect{194, 0, 205, 8}) arrowHot = op.color == clRed;
  EXPECT_TRUE(arrowHot);
}

TEST(ShutterTest, BitmapsAreChevronsAndRaisedDots) {
  const TShutterBitmap& right = ShutterBitmap(TShutterImage::ArrowRight);
  ASSERT_EQ(right.width, 4);
  ASSERT_EQ(right.height, 7);
  const char* rows[] = {"#...", "##..", ".##.", "..##", ".##.", "##..", "#..."};
  // Compared both ways: a '#' must be white, and a '.' must not be.
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(right.At(x, y) == clWhite, rows[y][x] == '#') << x << "," << y;
  const TShutterBitmap& left = ShutterBitmap(TShutterImage::ArrowLeft);
  const TShutterBitmap& up = ShutterBitmap(TShutterImage::ArrowUp);
  const TShutterBitmap& down = ShutterBitmap(TShutterImage::ArrowDown);
  EXPECT_EQ(up.width, 7);
  EXPECT_EQ(up.height, 4);
  EXPECT_EQ(down.width, 7);
  // The other arrows are checked against the right one: left mirrors its columns, down swaps x and
  // y, and up does both. The tip of the right arrow at (3, 3) becomes the top of the up arrow at
  // (3, 0).
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(left.At(3 - x, y), right.At(x, y));
      EXPECT_EQ(down.At(y, x), right.At(x, y));
      EXPECT_EQ(up.At(y, 3 - x), right.At(x, y));
    }
  const TShutterBitmap& grip = ShutterBitmap(TShutterImage::Grip);
  ASSERT_EQ(grip.width, 8);
  // Each dot is a diagonal of three pixels, two light and one dark, which gives the raised look.
  // For the dot at (1, 0) these are (1, 0), (2, 1) and (3, 2), while the corner (3, 0) keeps the
  // face colour.
  for (const TPoint dot : {TPoint{1, 0}, TPoint{5, 0}, TPoint{1, 4}, TPoint{5, 4}}) {
    EXPECT_EQ(grip.At(dot.X, dot.Y), clBtnHighlight);
    EXPECT_EQ(grip.At(dot.X + 1, dot.Y + 1), clBtnHighlight);
    EXPECT_EQ(grip.At(dot.X + 2, dot.Y + 2), clBtnShadow);
    EXPECT_EQ(grip.At(dot.X + 2, dot.Y), clBtnFace);
  }
  EXPECT_EQ(grip.At(0, 7), clBtnFace);
}

}  // namespace
}  // namespace qor
