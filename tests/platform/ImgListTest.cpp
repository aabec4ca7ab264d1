/*
 * Checks bitmaps and image lists through their pixels, indices and recorded drawing calls, so no
 * real screen is needed. Bitmaps are cut into slices of the list's size, with transparency taken
 * from a mask colour or a mask bitmap, and Draw leaves an entry in the canvas that the test reads
 * back.
 */
#include "platform/ui/base/ImgList.h"

#include <gtest/gtest.h>

#include "platform/rtl/system/Exceptions.h"

namespace qor {
namespace {

TEST(BitmapTest, HoldsPixelsAndIgnoresWritesOutside) {
  TBitmap b(3, 2);
  EXPECT_EQ(b.Pixel(2, 1), clWhite);
  b.SetPixel(1, 1, clRed);
  b.SetPixel(3, 0, clRed);  // outside: nothing
  b.SetPixel(-1, 0, clRed);
  EXPECT_EQ(b.Pixel(1, 1), clRed);
  EXPECT_EQ(b.Pixel(3, 0), clNone);
  EXPECT_EQ(b.Pixel(0, -1), clNone);
  // Right and bottom are exclusive, so after clipping only columns 0 and 1 of row 0 are filled.
  b.Fill(TRect{-5, -5, 2, 1}, clBlue);  // clipped
  EXPECT_EQ(b.Pixel(0, 0), clBlue);
  EXPECT_EQ(b.Pixel(1, 0), clBlue);
  EXPECT_EQ(b.Pixel(2, 0), clWhite);
  EXPECT_EQ(b.Pixel(1, 1), clRed);
  // A negative width becomes 0, which leaves no pixel inside.
  b.SetSize(-1, 4);
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Pixel(0, 0), clNone);
}

TEST(ImageListTest, AStripAddsOneImagePerSliceWithItsMask) {
  TImageList list(nullptr);
  list.SetSize(2, 2);
  // Two images side by side; the fuchsia pixels are the transparent ones.
  TBitmap strip(4, 2);
  strip.SetPixel(0, 0, clFuchsia);
  strip.SetPixel(3, 1, clFuchsia);
  strip.SetPixel(2, 0, clRed);
  // A width of 4 gives two slices, and the index of the first is returned. Strip pixel (3, 1)
  // becomes (1, 1) of image 1.
  EXPECT_EQ(list.AddMasked(strip, clFuchsia), 0);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_TRUE(list.IsTransparent(0, 0, 0));
  EXPECT_FALSE(list.IsTransparent(0, 1, 0));
  EXPECT_TRUE(list.IsTransparent(1, 1, 1));
  EXPECT_EQ(list.GetBitmap(1).Pixel(0, 0), clRed);
  EXPECT_EQ(list.GetBitmap(1).Pixel(1, 1), clNone);
  // A mask bitmap: black is drawn, anything else is transparent.
  TBitmap image(2, 2);
  TBitmap mask(2, 2);
  // New bitmaps are white, so the unfilled lower row of the mask stays transparent.
  mask.Fill(TRect{0, 0, 2, 1}, clBlack);
  EXPECT_EQ(list.Add(image, &mask), 2);
  EXPECT_FALSE(list.IsTransparent(2, 1, 0));
  EXPECT_TRUE(list.IsTransparent(2, 1, 1));
  EXPECT_EQ(list.AddBlank(3), 3);
  EXPECT_EQ(list.Count(), 6);
  EXPECT_TRUE(list.IsTransparent(5, 0, 0));
  // Later images move down by one: the red pixel of image 1 is now in image 0, and 5 is past the
  // end.
  list.Delete(0);
  EXPECT_EQ(list.Count(), 5);
  EXPECT_EQ(list.GetBitmap(0).Pixel(0, 0), clRed);
  EXPECT_THROW(list.Delete(5), EListError);
  EXPECT_THROW(list.GetBitmap(-1), EListError);
}

TEST(ImageListTest, BitmapsThatDoNotFitAreRefused) {
  TImageList list(nullptr);
  list.SetSize(16, 16);
  // Too narrow, not a multiple of 16, too low, and empty.
  const TBitmap bad[] = {TBitmap(15, 16), TBitmap(24, 16), TBitmap(16, 15), TBitmap(0, 16)};
  for (const TBitmap& b : bad) EXPECT_THROW(list.Add(b), EInvalidOperation) << b.Width() << "x" << b.Height();
  TBitmap ok(32, 16);
  TBitmap smallMask(16, 16);
  // The mask must be as large as the whole strip, not one slice.
  EXPECT_THROW(list.Add(ok, &smallMask), EInvalidOperation);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_THROW(list.SetSize(0, 16), EInvalidOperation);
  list.AddBlank();
  list.SetSize(8, 8);  // a new size empties the list
  EXPECT_EQ(list.Count(), 0);
}

TEST(ImageListTest, DrawingIsRecordedByIndexWithTheGreyedFlag) {
  TImageList list(nullptr);
  list.SetResourceName(u"TYPE_SEL_IMAGES");
  list.AddBlank(10);
  TCanvas canvas;
  list.Draw(canvas, 4, 5, 9);
  list.Draw(canvas, 0, 0, 3, false);
  list.Draw(canvas, 0, 0, 10);  // outside: nothing drawn
  list.Draw(canvas, 0, 0, -1);
  ASSERT_EQ(canvas.Ops().size(), 2u);
  EXPECT_EQ(canvas.Ops()[0].kind, TCanvas::OpKind::DrawImage);
  EXPECT_EQ(canvas.Ops()[0].text, u"TYPE_SEL_IMAGES");
  EXPECT_EQ(canvas.Ops()[0].image, 9);
  EXPECT_EQ(canvas.Ops()[0].at, (TPoint{4, 5}));
  EXPECT_TRUE(canvas.Ops()[0].enabled);
  EXPECT_FALSE(canvas.Ops()[1].enabled);
  // A component name takes precedence over the resource name.
  list.SetName(u"ModelImages");
  list.Draw(canvas, 0, 0, 0);
  EXPECT_EQ(canvas.Ops()[2].text, u"ModelImages");
}

}  // namespace
}  // namespace qor
