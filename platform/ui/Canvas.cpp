/*
 * Keeps a list of drawing operations in call order rather than painting. Each call takes the
 * current Brush or Font settings into its record, so colours must be set before drawing. Texts
 * reads the written strings back from that list, and measuring uses fixed character and line
 * sizes.
 */
#include "platform/ui/Canvas.h"

#include <limits>
#include <utility>

namespace qor {

void TCanvas::FillRect(const TRect& rect) {
  Op op;
  op.kind = OpKind::FillRect;
  op.rect = rect;
  op.color = Brush.Color;
  ops_.push_back(std::move(op));
}

void TCanvas::TextOut(int x, int y, const String& text) {
  Op op;
  op.kind = OpKind::TextOut;
  op.at = TPoint{x, y};
  op.text = text;
  op.color = Font.Color;
  op.style = Font.Style;
  ops_.push_back(std::move(op));
}

int TCanvas::TextWidth(const String& text) const {
  // Bounded so that a huge text cannot overflow the int.
  constexpr size_t kMaxUnits = static_cast<size_t>(std::numeric_limits<int>::max() / kCharWidth);
  size_t units = text.size() < kMaxUnits ? text.size() : kMaxUnits;
  return static_cast<int>(units) * kCharWidth;
}

// Line breaks in the text add nothing to the height.
int TCanvas::TextHeight(const String&) const { return kLineHeight; }

std::vector<String> TCanvas::Texts() const {
  std::vector<String> texts;
  for (const Op& op : ops_) {
    if (op.kind == OpKind::TextOut) texts.push_back(op.text);
  }
  return texts;
}

}  // namespace qor
