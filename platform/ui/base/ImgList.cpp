/*
 * Keeps bitmaps as plain pixel arrays and image lists as equally sized images, each with its
 * pixels and an opacity flag per pixel. Add cuts a strip into images, and AddMasked first derives
 * a mask from a colour and then goes through Add. Readers reach an image through At, which raises
 * on a bad index, while Draw skips one silently. The list's size must be set before images are
 * added, because changing it empties the list.
 */
#include "platform/ui/base/ImgList.h"

#include <algorithm>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

// ---- TBitmap --------------------------------------------------------------------------

void TBitmap::SetSize(int width, int height) {
  // Negative sizes become 0, which leaves a bitmap without pixels. Earlier contents are lost, as
  // assign sets every pixel to white.
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), clWhite);
}

TColor TBitmap::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return clNone;
  // Pixels are stored row by row: in a bitmap 4 wide, (3, 2) is element 2 * 4 + 3 = 11.
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void TBitmap::SetPixel(int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = color;
}

void TBitmap::Fill(const TRect& rect, TColor color) {
  // The loops are clipped to the bitmap, so a rectangle from -2 to 3 paints columns 0 to 2, and an
  // inverted one paints nothing.
  for (int y = std::max(rect.Top, 0); y < std::min(rect.Bottom, height_); ++y) {
    for (int x = std::max(rect.Left, 0); x < std::min(rect.Right, width_); ++x) SetPixel(x, y, color);
  }
}

// ---- TCustomImageList ---------------------------------------------------------------------

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}

void TCustomImageList::SetSize(int width, int height) {
  if (width < 1 || height < 1) throw EInvalidOperation(u"Invalid image size");
  // Setting the same size again keeps the images; a real change drops them, since they were cut to
  // the old size.
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  images_.clear();
}

int TCustomImageList::Add(const TBitmap& image, const TBitmap* mask) {
  // The strip must be a whole number of images wide. The separate minimum width test rejects a
  // width of 0, which the remainder test would accept. Everything is checked before the first
  // image is stored.
  if (image.Height() != height_ || image.Width() < width_ || image.Width() % width_ != 0 ||
      (mask && (mask->Width() != image.Width() || mask->Height() != image.Height()))) {
    throw EInvalidOperation(u"Invalid image size");
  }
  int first = Count();
  for (int slice = 0; slice < image.Width() / width_; ++slice) {
    Image img;
    img.pixels.SetSize(width_, height_);
    img.opaque.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), true);
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        // Column in the strip: with images 16 wide, x 3 of slice 2 is column 35.
        int sx = slice * width_ + x;
        img.pixels.SetPixel(x, y, image.Pixel(sx, y));
        // Only exact black in the mask keeps a pixel opaque; without a mask all stay opaque.
        if (mask) img.opaque[static_cast<size_t>(y * width_ + x)] = mask->Pixel(sx, y) == clBlack;
      }
    }
    images_.push_back(std::move(img));
  }
  return first;
}

int TCustomImageList::AddMasked(const TBitmap& image, TColor maskColor) {
  TBitmap mask(image.Width(), image.Height());
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) mask.SetPixel(x, y, image.Pixel(x, y) == maskColor ? clWhite : clBlack);
  }
  return Add(image, &mask);
}

// A count of 0 or less adds nothing, and the returned index then refers to no image yet.
int TCustomImageList::AddBlank(int count) {
  int first = Count();
  for (int i = 0; i < count; ++i) {
    Image img;
    img.pixels.SetSize(width_, height_);
    img.opaque.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), false);
    images_.push_back(std::move(img));
  }
  return first;
}

const TCustomImageList::Image& TCustomImageList::At(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format(u"Image index out of range (%d)", {index}));
  return images_[static_cast<size_t>(index)];
}

void TCustomImageList::Delete(int index) {
  // Called only for its range check, which must come before the erase. Later images move down by
  // one, so indices held elsewhere shift.
  At(index);
  images_.erase(images_.begin() + index);
}

TBitmap TCustomImageList::GetBitmap(int index) const {
  const Image& img = At(index);
  TBitmap result = img.pixels;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (!img.opaque[static_cast<size_t>(y * width_ + x)]) result.SetPixel(x, y, clNone);
    }
  }
  return result;
}

bool TCustomImageList::IsTransparent(int index, int x, int y) const {
  const Image& img = At(index);
  // The index was checked first, so a bad one raises even for a point outside the image.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return true;
  return !img.opaque[static_cast<size_t>(y * width_ + x)];
}

void TCustomImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) const {
  // An index such as -1 draws nothing and records nothing.
  if (index < 0 || index >= Count()) return;
  canvas.DrawImage(x, y, Name().empty() ? resourceName_ : Name(), index, enabled);
}

}  // namespace qor
