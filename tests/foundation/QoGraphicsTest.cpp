// Bitmap greying with its exact numbers, the colour depths, and the cache
// of grey image copies.
#include "foundation/controls/QoGraphics.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qor {
namespace {

TEST(GrayBitmapTest, TwentyFourAndThirtyTwoBitPixels) {
  struct Case {
    int bits;
    std::uint32_t pixel;  // 0x00RRGGBB (bytes blue, green, red)
    int mode;
    std::uint32_t grey;
  } cases[] = {
      {24, 0xFF0000, 0, 0x242424},  // red 255: index 255, 255 / 7 = 36.4 -> 36
      {24, 0x0000FF, 0, 0x494949},  // blue 255: index 510 -> 72.9 -> 73
      {24, 0x00FF00, 0, 0x929292},  // green 255: index 1020 -> 145.7 -> 146
      {24, 0xFFFFFF, 2, 0xFEFEFE},  // half of white (127) + 255 div 2
      {24, 0xFFFFFF, 1, 0xFFFFFF},  // 255 - 63 = 192, + 63
      {24, 0x000000, 1, 0x000000},
      {32, 0xFFFFFFFF, 0, 0x00FFFFFF},             // the fourth byte becomes 0
      {24, 0x000007, 0, 0x020202},                 // index 14 -> 2
      {24, 0x000000 + (0x0A << 16), 0, 0x010101},  // index 10 -> 1.43 -> 1
      {24, 0x0000FF, 3, 0x0000FF},                 // mode 3: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.pixel << " mode " << c.mode);
    TDibBitmap bitmap(1, 1, c.bits);
    bitmap.At(0, 0) = c.pixel;
    GrayBitmap(bitmap, c.mode);
    EXPECT_EQ(bitmap.At(0, 0), c.grey);
  }
  EXPECT_EQ(GrayTableEntry(24, 0, 1785), 255u * 0x010101u);
  EXPECT_EQ(GrayTableEntry(24, 2, 1785), 127u * 0x010101u);
}

TEST(GrayBitmapTest, SixteenAndFifteenBitPixels) {
  // 5-6-5 white: index 2*31 + 2*63 + 31 = 219 -> v 31; entry 31 * 0x841.
  TDibBitmap wide(2, 1, 16);
  wide.At(0, 0) = 0xFFFF;
  wide.At(1, 0) = 0xF800;  // red: index 62 -> 62*31/219 = 8.78 -> 9
  GrayBitmap(wide, 0);
  EXPECT_EQ(wide.At(0, 0), 31u * 0x841u);
  EXPECT_EQ(wide.At(1, 0), 9u * 0x841u);
  TDibBitmap narrow(1, 1, 16);
  narrow.redMask = 0x7C00;
  narrow.greenMask = 0x03E0;
  narrow.blueMask = 0x001F;
  EXPECT_EQ(BitmapColorDepth(narrow), 15);
  narrow.At(0, 0) = 0x7FFF;  // index 2*31 + 4*31 + 31 = 217 -> 31
  GrayBitmap(narrow, 2);
  EXPECT_EQ(narrow.At(0, 0), 15u * 0x421u + ((0x7FFFu >> 1) & 0x3DEFu));
  // No channel overflows in modes 1 and 2, whatever the pixel.
  for (int depth : {15, 16, 24}) {
    for (int mode : {1, 2}) {
      TDibBitmap bitmap(1, 1, depth == 15 ? 16 : depth);
      if (depth == 15) {
        bitmap.redMask = 0x7C00;
        bitmap.greenMask = 0x03E0;
      }
      const std::uint32_t white = depth == 15 ? 0x7FFF : depth == 16 ? 0xFFFF : 0xFFFFFF;
      bitmap.At(0, 0) = white;
      GrayBitmap(bitmap, mode);
      EXPECT_LE(bitmap.At(0, 0), white) << depth << " " << mode;
    }
  }
}

TEST(GrayBitmapTest, SmallDepthsAndOddMasksBecomeThirtyTwoBits) {
  TDibBitmap palette(1, 1, 8);
  palette.palette = {clRed, clBlue};
  palette.At(0, 0) = 1;
  GrayBitmap(palette, 0);
  EXPECT_EQ(palette.bitsPerPixel, 32);
  EXPECT_EQ(palette.At(0, 0), 0x494949u);  // blue
  TDibBitmap odd(1, 1, 16);
  odd.redMask = 0x001F;
  odd.greenMask = 0x07E0;
  odd.blueMask = 0xF800;
  EXPECT_EQ(BitmapColorDepth(odd), 0);
  odd.At(0, 0) = 0x001F;  // full red under its masks
  GrayBitmap(odd, 0);
  EXPECT_EQ(odd.bitsPerPixel, 32);
  EXPECT_EQ(odd.At(0, 0), 0x242424u);
  TDibBitmap empty(0, 5, 24);
  GrayBitmap(empty, 0);  // nothing
  EXPECT_EQ(empty.bitsPerPixel, 24);
}

TEST(GrayedImagesCacheTest, TheSameRequestAnswersTheSameImage) {
  TImageList list(nullptr);
  TBitmap red(16, 16);
  red.Fill(TRect{0, 0, 16, 16}, clRed);
  red.SetPixel(3, 3, clNone);
  static_cast<void>(list.AddMasked(red, clNone));
  TGrayedImagesCache cache;
  const TGrayedImage first = cache.GetGrayed(list, 0);
  const TGrayedImage second = cache.GetGrayed(list, 0);
  EXPECT_EQ(first.target, second.target);
  EXPECT_EQ(first.targetIndex, second.targetIndex);
  EXPECT_EQ(first.target->Count(), 1);
  EXPECT_EQ(cache.Count(), 1);
  const TColor grey = first.target->GetBitmap(first.targetIndex).Pixel(0, 0);
  // Grey through a 16-bit bitmap: red and blue alike, green (6 bits) within one.
  EXPECT_EQ(grey & 0xFF, (grey >> 16) & 0xFF);
  EXPECT_LE(std::abs((grey & 0xFF) - ((grey >> 8) & 0xFF)), 1);
  EXPECT_NE(grey & 0xFF, 0);
  EXPECT_TRUE(first.target->IsTransparent(first.targetIndex, 3, 3));
  TImageList wide(nullptr);
  wide.SetSize(24, 24);
  static_cast<void>(wide.AddBlank());
  EXPECT_NE(cache.GetGrayed(wide, 0).target, first.target);  // a list per width
}

}  // namespace
}  // namespace qor
