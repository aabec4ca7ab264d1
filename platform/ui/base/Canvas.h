// The canvas of the headless widget layer.
//
// Nothing is painted: a canvas keeps its font and brush and records every
// drawing call, with the font and brush in force at the time, so tests can
// check what an owner-drawn control would have shown. Text is measured with
// a fixed cell per UTF-16 code unit and a fixed line height, whatever the
// font, which is all layout code needs to be exercised deterministically.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/text/String.h"

namespace qor {

// A colour as the platform stores it: 0x00BBGGRR.
using TColor = int32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clWhite = 0xFFFFFF;

// Font styles as a bit set.
using TFontStyles = unsigned;
inline constexpr TFontStyles fsBold = 1;
inline constexpr TFontStyles fsItalic = 2;
inline constexpr TFontStyles fsUnderline = 4;
inline constexpr TFontStyles fsStrikeOut = 8;

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

// Left and Top inside, Right and Bottom outside, as the platform's rectangles.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

struct TFont {
  String Name = u"Tahoma";
  int Size = 8;
  TColor Color = clBlack;
  TFontStyles Style = 0;
};

struct TBrush {
  TColor Color = clWhite;
};

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
};

class TCanvas {
 public:
  // Width of one code unit and height of a line of text.
  static constexpr int kCharWidth = 7;
  static constexpr int kLineHeight = 13;

  enum class OpKind { FillRect, TextOut, FrameRect, DrawImage };
  // One recorded call: FillRect records rect and brush colour; TextOut
  // records the position, the text and the font colour and style;
  // FrameRect the rectangle, the pen's colour and width; DrawImage the
  // position, the image list's name as text, the image index and whether
  // the image was drawn enabled (a disabled one is greyed).
  struct Op {
    OpKind kind = OpKind::FillRect;
    TRect rect;
    TPoint at;
    String text;
    TColor color = clBlack;
    TFontStyles style = 0;
    int width = 0;
    int image = -1;
    bool enabled = true;
  };

  TFont Font;
  TBrush Brush;
  TPen Pen;

  void FillRect(const TRect& rect);
  void TextOut(int x, int y, const String& text);
  // The outline of rect drawn with the pen, its width inside the rectangle.
  void FrameRect(const TRect& rect);
  // Records an image list's drawing (ImgList.h draws through it).
  void DrawImage(int x, int y, const String& listName, int index, bool enabled);
  // A one-pixel edge inside rect: topLeft along the top and left,
  // bottomRight along the bottom and right (raised: highlight then shadow;
  // sunken: the reverse). Leaves the brush in bottomRight.
  void DrawEdge(const TRect& rect, TColor topLeft, TColor bottomRight);
  int TextWidth(const String& text) const;
  int TextHeight(const String& text) const;
  // The size of text drawn with word wrapping within maxWidth, as the
  // platform's text drawing measures it: lines end at CR LF, CR or LF, and
  // a line longer than maxWidth breaks after the last blank that fits (a
  // word longer than the width stays whole on its own line). The width is
  // the widest line's, the height one line height per line (one line for
  // an empty text).
  TRect MeasureWrapped(const String& text, int maxWidth) const;
  // The lines MeasureWrapped counts.
  std::vector<String> WrapLines(const String& text, int maxWidth) const;

  const std::vector<Op>& Ops() const { return ops_; }
  // The texts of the TextOut calls, in order.
  std::vector<String> Texts() const;
  void ClearOps() { ops_.clear(); }

 private:
  std::vector<Op> ops_;
};

}  // namespace qor
