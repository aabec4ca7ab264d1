// Turning bitmaps grey, and the process-wide cache of grey copies of
// image-list images.
//
// TDibBitmap is a device-independent bitmap as the platform keeps one: raw
// pixel values of 1 to 32 bits (below 15 an index into the palette; 16 bits
// with the masks of its channels; 24 and 32 bits with the bytes blue,
// green, red).
//
// GrayBitmap(bitmap, mode): mode 0 full grey, 1 three quarters grey, 2 half
// grey, 3 unchanged (and nothing for a bitmap narrower or lower than 1). A
// bitmap of fewer than 15 bits per pixel, or of 16 bits with masks that are
// neither 5-5-5 nor 5-6-5, becomes 32 bits first. Every pixel is replaced
// from a table of grey values by its brightness index:
//   24 and 32 bits: red + 4 green + 2 blue (0 .. 1785), v = round(i / 7)
//   16 bits (5-6-5): 2 red + 2 green + blue (0 .. 219), v = round(i 31 / 219)
//   15 bits (5-5-5): 2 red + 4 green + blue (0 .. 217), v = round(i 31 / 217)
// (halves to even), then v - v div 4 for mode 1 and v div 2 for mode 2, v
// put into every channel (v x 0x010101, v x 0x841 with 2v in green, v x
// 0x421). Mode 0 writes the entry (a 32-bit pixel's fourth byte becomes 0);
// modes 1 and 2 add a quarter or a half of the pixel, channel by channel.
// BitmapColorDepth: the bits per pixel, 15 or 16 for the two 16-bit layouts
// and 0 for other 16-bit masks.
//
// GetGrayed(list, index) of the cache: the grey copy of an image (made once:
// the image drawn on a 16-bit bitmap filled with white, greyed in mode 0,
// with the source's transparency) in the cache's image list of the source's
// width; the same request answers the same list and index.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/base/Canvas.h"
#include "platform/ui/base/ImgList.h"

namespace qor {

struct TDibBitmap {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;
  // For 16 bits: the channel masks.
  std::uint32_t redMask = 0xF800, greenMask = 0x07E0, blueMask = 0x001F;
  // For fewer than 15 bits: the colours of the indexes.
  std::vector<TColor> palette;
  // Row by row; each value holds the pixel's bits.
  std::vector<std::uint32_t> pixels;

  TDibBitmap() = default;
  TDibBitmap(int w, int h, int bits) : width(w), height(h), bitsPerPixel(bits), pixels(static_cast<size_t>(w * h)) {}
  std::uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y * width + x)]; }
  // The pixel as a colour (0x00BBGGRR).
  TColor ColorAt(int x, int y) const;
  // Stores a colour in the bitmap's format.
  void SetColor(int x, int y, TColor color);
};

int BitmapColorDepth(const TDibBitmap& bitmap);
// Switches the bitmap to 32 bits per pixel, keeping its colours.
void ConvertTo32Bits(TDibBitmap& bitmap);
void GrayBitmap(TDibBitmap& bitmap, int mode);
// The table entry for an index (for tests and measuring).
std::uint32_t GrayTableEntry(int depth, int mode, int index);

struct TGrayedImage {
  const TCustomImageList* source = nullptr;
  int sourceIndex = -1;
  TCustomImageList* target = nullptr;
  int targetIndex = -1;
};

class TGrayedImagesCache {
 public:
  // The grey copy of image index of list (see the header).
  TGrayedImage GetGrayed(const TCustomImageList& list, int index);
  int Count() const { return static_cast<int>(images_.size()); }
  // Forgets the copies of a list that goes away.
  void Forget(const TCustomImageList& list);

 private:
  std::vector<TGrayedImage> images_;
  std::vector<std::unique_ptr<TImageList>> targets_;
};

TGrayedImagesCache& GrayedImagesCache();

}  // namespace qor
