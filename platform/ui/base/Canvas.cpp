/*
 * Turns each drawing call into an Op appended to ops_, so painting can be read back in call order.
 * Colours, style and pen width are copied from Brush, Font and Pen at the call, so they must be
 * set before it. Measuring and wrapping record nothing.
 */
#include "platform/ui/base/Canvas.h"

#include <algorithm>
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

void TCanvas::FrameRect(const TRect& rect) {
  Op op;
  op.kind = OpKind::FrameRect;
  op.rect = rect;
  op.color = Pen.Color;
  op.width = Pen.Width;
  ops_.push_back(std::move(op));
}

// Shows up in the log as four FillRect ops. The bottomRight strips come last and so own the shared
// top-right and bottom-left corners.
void TCanvas::DrawEdge(const TRect& r, TColor topLeft, TColor bottomRight) {
  Brush.Color = topLeft;
  FillRect(TRect{r.Left, r.Top, r.Right, r.Top + 1});
  FillRect(TRect{r.Left, r.Top, r.Left + 1, r.Bottom});
  Brush.Color = bottomRight;
  FillRect(TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom});
  FillRect(TRect{r.Right - 1, r.Top, r.Right, r.Bottom});
}

void TCanvas::DrawImage(int x, int y, const String& listName, int index, bool enabled) {
  Op op;
  op.kind = OpKind::DrawImage;
  op.at = TPoint{x, y};
  op.text = listName;
  op.image = index;
  op.enabled = enabled;
  ops_.push_back(std::move(op));
}

int TCanvas::TextWidth(const String& text) const {
  // Bounded so that a huge text cannot overflow the int.
  constexpr size_t kMaxUnits = static_cast<size_t>(std::numeric_limits<int>::max() / kCharWidth);
  size_t units = text.size() < kMaxUnits ? text.size() : kMaxUnits;
  return static_cast<int>(units) * kCharWidth;
}

int TCanvas::TextHeight(const String&) const { return kLineHeight; }

std::vector<String> TCanvas::WrapLines(const String& text, int maxWidth) const {
  std::vector<String> result;
  size_t start = 0;
  while (true) {
    size_t end = text.find_first_of(u"\r\n", start);
    String line = text.substr(start, end == String::npos ? String::npos : end - start);
    // Greedy word wrap at blanks: break at the last blank whose text before
    // it fits; the blank itself goes.
    size_t maxUnits = maxWidth > 0 ? static_cast<size_t>(maxWidth / kCharWidth) : 0;
    while (line.size() > maxUnits) {
      // A blank at index maxUnits itself still counts, as the text before it just fits: with
      // maxWidth 35 (5 units) "hello world" breaks at index 5 into "hello" and "world".
      size_t blank = line.rfind(u' ', maxUnits);
      if (blank == String::npos || blank == 0) {
        // No blank in reach: the first word stays whole.
        blank = line.find(u' ', 1);
        if (blank == String::npos) break;
      }
      result.push_back(line.substr(0, blank));
      line.erase(0, blank + 1);
    }
    result.push_back(line);
    if (end == String::npos) break;
    // CR LF is stepped over as one break, a lone CR or LF as one unit.
    start = end + ((text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1);
    // A break at the very end opens no further line: "a\n" gives one line, "a\n\n" two.
    if (start >= text.size()) break;
  }
  return result;
}

// The width can exceed maxWidth when a long word stays whole.
TRect TCanvas::MeasureWrapped(const String& text, int maxWidth) const {
  std::vector<String> lines = WrapLines(text, maxWidth);
  int width = 0;
  for (const String& line : lines) width = std::max(width, TextWidth(line));
  return TRect{0, 0, width, static_cast<int>(lines.size()) * kLineHeight};
}

std::vector<String> TCanvas::Texts() const {
  std::vector<String> texts;
  for (const Op& op : ops_) {
    // The kind is tested because DrawImage ops also use text, for the list name.
    if (op.kind == OpKind::TextOut) texts.push_back(op.text);
  }
  return texts;
}

}  // namespace qor
