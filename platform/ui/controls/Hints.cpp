/*
 * Splits hint strings and implements the hint window, where sizing and painting share one margin:
 * CalcHintRect adds it around the measured text and Paint takes it off again before wrapping.
 */
#include "platform/ui/controls/Hints.h"

namespace qor {

String GetShortHint(StringView hint) {
  const size_t bar = hint.find(u'|');
  return String(bar == StringView::npos ? hint : hint.substr(0, bar));
}

String GetLongHint(StringView hint) {
  const size_t bar = hint.find(u'|');
  // For "Open|" bar is 4, so substr(5) gives an empty long hint, not the whole text.
  return String(bar == StringView::npos ? hint : hint.substr(bar + 1));
}

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
  SetVisible(false);
  SetColor(clInfoBk);
}

TRect THintWindow::CalcHintRect(int maxWidth, const String& hint, TObject*) {
  TRect r = Canvas().MeasureWrapped(hint, maxWidth);
  // Must match the 6 in Paint, or lines could wrap differently from the measured height.
  return TRect{0, 0, r.Width() + 6, r.Height() + 2};
}

void THintWindow::ActivateHint(const TRect& rect, const String& hint, TObject* data) {
  data_ = data;
  SetCaption(hint);
  SetBoundsRect(rect);
  Show();
}

void THintWindow::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Brush.Color = Color();
  canvas.FillRect(ClientRect());
  int y = 2;
  for (const String& line : canvas.WrapLines(Caption(), Width() - 6)) {
    canvas.TextOut(2, y, line);
    y += canvas.TextHeight(line);
  }
}

}  // namespace qor
