// Pixel bitmaps and image lists of the headless widget layer.
//
// A TBitmap is a width x height array of colours (0x00BBGGRR), all clWhite
// when it is made or resized; reading a pixel outside answers clNone and
// writing one there does nothing.
//
// An image list holds images of one size, by index. Add takes a bitmap
// whose height is the list's and whose width is a whole number of images
// (a strip adds one image per slice) with an optional mask bitmap of the
// same size (a black mask pixel is drawn, any other is transparent);
// AddMasked makes the mask from the pixels that differ from a colour; both
// answer the index of the first image added, and raise EInvalidOperation
// "Invalid image size" for a bitmap that does not fit. AddBlank adds images
// whose pixels are all transparent, for the lists that tests and the
// simulated IDE fill by index only (the platform's resource lists, named
// by ResourceName). Drawing records a DrawImage call on the canvas with the
// list's name and the index; a disabled image is drawn greyed, which is the
// call's enabled flag.
//
// Main thread only.
#pragma once

#include <vector>

#include "platform/rtl/classes/Component.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/base/Canvas.h"
#include "platform/ui/base/Graphics.h"

namespace qor {

class TBitmap {
 public:
  TBitmap() = default;
  TBitmap(int width, int height) { SetSize(width, height); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Negative sizes count as 0; every pixel becomes clWhite.
  void SetSize(int width, int height);
  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);
  // Every pixel of the rectangle (clipped to the bitmap) gets color.
  void Fill(const TRect& rect, TColor color);
  bool operator==(const TBitmap&) const = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<TColor> pixels_;
};

class TCustomImageList : public TComponent {
  QOR_PERSISTENT_CLASS(TCustomImageList)

 public:
  // 16 x 16 images.
  explicit TCustomImageList(TComponent* owner);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Changing the size empties the list. EInvalidOperation for a size below 1.
  void SetSize(int width, int height);
  int Count() const { return static_cast<int>(images_.size()); }

  // The identifier of the list's images where they come from ("" when
  // they were added one by one).
  const String& ResourceName() const { return resourceName_; }
  void SetResourceName(const String& value) { resourceName_ = value; }

  // See the header.
  int Add(const TBitmap& image, const TBitmap* mask = nullptr);
  int AddMasked(const TBitmap& image, TColor maskColor);
  int AddBlank(int count = 1);
  // EListError outside 0 .. count-1.
  void Delete(int index);
  void Clear() { images_.clear(); }

  // The image's pixels; a transparent pixel answers clNone.
  TBitmap GetBitmap(int index) const;
  bool IsTransparent(int index, int x, int y) const;

  // Records the drawing of image index (nothing for an index outside the
  // list, as the platform draws nothing).
  void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true) const;

 private:
  struct Image {
    TBitmap pixels;
    std::vector<bool> opaque;
  };
  const Image& At(int index) const;

  int width_ = 16;
  int height_ = 16;
  String resourceName_;
  std::vector<Image> images_;
};

class TImageList : public TCustomImageList {
  QOR_PERSISTENT_CLASS(TImageList)

 public:
  using TCustomImageList::TCustomImageList;
};

}  // namespace qor
