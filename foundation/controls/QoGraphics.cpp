/*
 * Pixels are turned grey through lookup tables, one per pixel format and mode, with the sum of
 * weighted channels as the index. GrayBitmap first brings unusual formats to 32 bits, then fills
 * the table it needs on first use and rewrites the pixels in place. The cache runs image-list
 * images through the same routine on a 16-bit bitmap and stores the results in image lists it
 * owns. Tables and cache are shared static state without locking.
 */
#include "foundation/controls/QoGraphics.h"

#include <algorithm>
#include <array>

#include "platform/ui/base/Graphics.h"

namespace qor {
namespace {

// num / den rounded to the nearest integer, halves to even.
int RoundHalfEven(int num, int den) {
  // Correct for non-negative num and positive den only. 5 / 2 gives 2 and 7 / 2 gives 4, while the
  // divisors used in this unit are odd and so never produce a tie.
  int q = num / den;
  const int r = num % den;
  if (2 * r > den || (2 * r == den && (q & 1))) ++q;
  return q;
}

// Reduces a grey value to make room for the share of the original pixel added later: 255 becomes
// 192 in mode 1 and 127 in mode 2.
int Adjust(int v, int mode) {
  if (mode == 1) return v - v / 4;
  if (mode == 2) return v / 2;
  return v;
}

// Scales a channel of `bits` bits to 8.
int ScaleTo8(std::uint32_t value, int bits) {
  // An empty channel mask has 0 bits; returning here avoids a division by zero.
  if (bits <= 0) return 0;
  const std::uint32_t max = (1u << bits) - 1;
  // Adding max / 2 rounds to nearest, and the full range is reached: for 5 bits, 31 gives 255 and
  // 16 gives 132.
  return static_cast<int>((value * 255 + max / 2) / max);
}

int MaskShift(std::uint32_t mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Counts the lowest unbroken run of set bits. 0x07E0 is shifted down by 5 to 0x3F, which gives 6.
int MaskBits(std::uint32_t mask) {
  mask >>= MaskShift(mask);
  int bits = 0;
  while (mask & 1) {
    mask >>= 1;
    ++bits;
  }
  return bits;
}

}  // namespace

TColor TDibBitmap::ColorAt(int x, int y) const {
  const std::uint32_t p = pixels[static_cast<size_t>(y * width + x)];
  // An index beyond the palette reads as black. The coordinates are not checked, so callers must
  // stay inside the bitmap.
  if (bitsPerPixel < 15) return p < palette.size() ? palette[p] : 0;
  if (bitsPerPixel == 16 || bitsPerPixel == 15) {
    const std::uint32_t rm = bitsPerPixel == 15 ? 0x7C00 : redMask;
    const std::uint32_t gm = bitsPerPixel == 15 ? 0x03E0 : greenMask;
    const std::uint32_t bm = bitsPerPixel == 15 ? 0x001F : blueMask;
    const int r = ScaleTo8((p & rm) >> MaskShift(rm), MaskBits(rm));
    const int g = ScaleTo8((p & gm) >> MaskShift(gm), MaskBits(gm));
    const int b = ScaleTo8((p & bm) >> MaskShift(bm), MaskBits(bm));
    return r | (g << 8) | (b << 16);
  }
  // Bytes blue, green, red: the value 0x00RRGGBB.
  return static_cast<TColor>(((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16));
}

void TDibBitmap::SetColor(int x, int y, TColor color) {
  const std::uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  std::uint32_t& p = At(x, y);
  if (bitsPerPixel == 16 && BitmapColorDepth(*this) == 16) {
    // The low bits of each channel are lost, so a colour may read back slightly different: red 200
    // is stored as 25 and read as 206.
    p = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
  } else if (bitsPerPixel == 16 || bitsPerPixel == 15) {
    p = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
  } else {
    p = (r << 16) | (g << 8) | b;
  }
}

int BitmapColorDepth(const TDibBitmap& bitmap) {
  if (bitmap.bitsPerPixel != 16) return bitmap.bitsPerPixel;
  if (bitmap.redMask == 0x7C00 && bitmap.greenMask == 0x03E0 && bitmap.blueMask == 0x001F) return 15;
  if (bitmap.redMask == 0xF800 && bitmap.greenMask == 0x07E0 && bitmap.blueMask == 0x001F) return 16;
  // 0 marks masks that match neither layout. Being below 15, it makes GrayBitmap convert such a
  // bitmap to 32 bits.
  return 0;
}

void ConvertTo32Bits(TDibBitmap& bitmap) {
  // A second bitmap is needed because ColorAt must still read the old format, masks and palette
  // while the new pixels are written. The result has an empty palette and default masks.
  TDibBitmap converted(bitmap.width, bitmap.height, 32);
  for (int y = 0; y < bitmap.height; ++y)
    for (int x = 0; x < bitmap.width; ++x) converted.SetColor(x, y, bitmap.ColorAt(x, y));
  bitmap = std::move(converted);
}

std::uint32_t GrayTableEntry(int depth, int mode, int index) {
  // The multipliers copy the value into each channel: 0x841 has bits 11, 6 and 0 set, so green,
  // whose field starts at bit 5, receives 2v. For 32 bits, index 1000 gives 143, or 0x8F8F8F in
  // mode 0.
  if (depth == 24 || depth == 32) return static_cast<std::uint32_t>(Adjust(RoundHalfEven(index, 7), mode)) * 0x010101u;
  if (depth == 16) return static_cast<std::uint32_t>(Adjust(RoundHalfEven(index * 31, 219), mode)) * 0x841u;
  return static_cast<std::uint32_t>(Adjust(RoundHalfEven(index * 31, 217), mode)) * 0x421u;
}

void GrayBitmap(TDibBitmap& bitmap, int mode) {
  if (mode < 0 || mode > 2 || bitmap.width < 1 || bitmap.height < 1) return;
  if (BitmapColorDepth(bitmap) < 15) ConvertTo32Bits(bitmap);
  // The depth is read again because the conversion may just have changed it.
  const int depth = BitmapColorDepth(bitmap);
  if (depth != 15 && depth != 16 && depth != 24 && depth != 32) return;
  // The tables, built once per format and mode.
  static std::array<std::array<std::vector<std::uint32_t>, 3>, 4> tables;
  const int format = depth == 15 ? 0 : depth == 16 ? 1 : depth == 24 ? 2 : 3;
  std::vector<std::uint32_t>& table = tables[static_cast<size_t>(format)][static_cast<size_t>(mode)];
  if (table.empty()) {
    // Each size is the largest index plus one: 7 * 31 + 1 = 218, 62 + 126 + 31 + 1 = 220 and 7 *
    // 255 + 1 = 1786. A change of the weights below has to be matched here.
    const int size = depth == 15 ? 218 : depth == 16 ? 220 : 1786;
    for (int i = 0; i < size; ++i) table.push_back(GrayTableEntry(depth, mode, i));
  }
  for (std::uint32_t& p : bitmap.pixels) {
    int index = 0;
    std::uint32_t quarter = 0, half = 0;
    if (depth == 24 || depth == 32) {
      index = static_cast<int>(((p >> 16) & 0xFF) + 4 * ((p >> 8) & 0xFF) + 2 * (p & 0xFF));
      // Shifting the whole pixel pushes low bits of one channel into its neighbour; the mask
      // clears them. The masks for the other formats do the same.
      quarter = (p >> 2) & 0x3F3F3F;
      half = (p >> 1) & 0x7F7F7F;
    } else if (depth == 16) {
      index = static_cast<int>(2 * ((p >> 11) & 31) + 2 * ((p >> 5) & 63) + (p & 31));
      quarter = (p >> 2) & 0x39E7;
      half = (p >> 1) & 0x7BEF;
    } else {
      index = static_cast<int>(2 * ((p >> 10) & 31) + 4 * ((p >> 5) & 31) + (p & 31));
      quarter = (p >> 2) & 0x1CE7;
      half = (p >> 1) & 0x3DEF;
    }
    const std::uint32_t entry = table[static_cast<size_t>(index)];
    if (mode == 0) {
      p = depth == 24 ? entry & 0xFFFFFF : entry;
    } else {
      // The channels can be added in one step because no sum overflows its field: at most 192 + 63
      // = 255 in mode 1 and 127 + 127 = 254 in mode 2 for 8 bits. In mode 2 pure red 0xFF0000 has
      // index 255 and entry 0x121212, giving 0x911212.
      p = entry + (mode == 1 ? quarter : half);
    }
  }
}

// ---- the cache ---------------------------------------------------------------------

TGrayedImage TGrayedImagesCache::GetGrayed(const TCustomImageList& list, int index) {
  // Copies are found by the source's address and index, so a changed source image keeps its old
  // copy until Forget is called. Forget is also needed before a list is destroyed, since a new
  // list at the same address would match the old records.
  for (const TGrayedImage& image : images_)
    if (image.source == &list && image.sourceIndex == index) return image;
  TImageList* target = nullptr;
  for (const auto& candidate : targets_)
    if (candidate->Width() == list.Width()) target = candidate.get();
  if (!target) {
    targets_.push_back(std::make_unique<TImageList>(nullptr));
    target = targets_.back().get();
    target->SetSize(list.Width(), list.Width());
  }
  const TBitmap source = list.GetBitmap(index);
  // The default masks are 5-6-5, so GrayBitmap works on this bitmap directly, without converting
  // it.
  TDibBitmap dib(list.Width(), list.Width(), 16);
  for (int y = 0; y < dib.height; ++y)
    for (int x = 0; x < dib.width; ++x) {
      // The size tests come first so that pixels outside the source bitmap are not read.
      const bool drawn = x < source.Width() && y < source.Height() && !list.IsTransparent(index, x, y);
      dib.SetColor(x, y, drawn ? source.Pixel(x, y) : clWhite);
    }
  GrayBitmap(dib, 0);
  TBitmap grey(dib.width, dib.height);
  for (int y = 0; y < dib.height; ++y)
    for (int x = 0; x < dib.width; ++x) {
      // Transparency is asked of the source again, because a white pixel in the grey bitmap may
      // equally be a drawn one.
      const bool drawn = x < source.Width() && y < source.Height() && !list.IsTransparent(index, x, y);
      grey.SetPixel(x, y, drawn ? dib.ColorAt(x, y) : clNone);
    }
  TGrayedImage image{&list, index, target, target->AddMasked(grey, clNone)};
  images_.push_back(image);
  return image;
}

void TGrayedImagesCache::Forget(const TCustomImageList& list) {
  // Only the records go. The grey images stay in their target list, so the targetIndex of other
  // records still fits.
  std::erase_if(images_, [&](const TGrayedImage& image) { return image.source == &list; });
}

TGrayedImagesCache& GrayedImagesCache() {
  static TGrayedImagesCache cache;
  return cache;
}

}  // namespace qor
