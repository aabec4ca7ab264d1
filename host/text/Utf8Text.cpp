/*
 * Measures UTF-8 rows: the length of a character, the column a tab reaches, and the mapping
 * between byte offsets and visual columns. Both mapping functions walk the row from its start with
 * Utf8CharLength and TTabStops::Next, so they agree on where each character begins and how wide it
 * is.
 */
#include "host/text/Utf8Text.h"

#include <algorithm>

namespace qor::host {

namespace {

// A position past the end answers false, which makes a truncated sequence fall back to single
// bytes. The narrower bounds serve second bytes only.
bool IsContinuation(std::string_view text, std::size_t pos, unsigned char low = 0x80, unsigned char high = 0xBF) {
  if (pos >= text.size()) return false;
  const auto b = static_cast<unsigned char>(text[pos]);
  return b >= low && b <= high;
}

}  // namespace

int Utf8CharLength(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  const auto b = static_cast<unsigned char>(text[pos]);
  if (b < 0x80) return 1;
  // C0 and C1 could start only overlong forms, so they fall through to 1 like stray continuation
  // bytes.
  if (b >= 0xC2 && b <= 0xDF) return IsContinuation(text, pos + 1) ? 2 : 1;
  if (b >= 0xE0 && b <= 0xEF) {
    unsigned char low = 0x80, high = 0xBF;
    if (b == 0xE0) low = 0xA0;   // no overlong forms
    if (b == 0xED) high = 0x9F;  // no surrogates
    return IsContinuation(text, pos + 1, low, high) && IsContinuation(text, pos + 2) ? 3 : 1;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    unsigned char low = 0x80, high = 0xBF;
    if (b == 0xF0) low = 0x90;   // no overlong forms
    if (b == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    return IsContinuation(text, pos + 1, low, high) && IsContinuation(text, pos + 2) && IsContinuation(text, pos + 3)
               ? 4
               : 1;
  }
  return 1;
}

// ---- tab stops -------------------------------------------------------------------

TTabStops::TTabStops(int tabWidth) : interval_(std::max(1, tabWidth)) {}

// The width is set first and the columns are gathered apart, so each early return leaves the plain
// width in force and no half-read list.
TTabStops::TTabStops(int tabWidth, StringView tabStopText) : TTabStops(tabWidth) {
  std::vector<int> columns;
  std::size_t i = 0;
  while (i < tabStopText.size()) {
    if (tabStopText[i] == u' ' || tabStopText[i] == u'\t') {
      ++i;
      continue;
    }
    long long value = 0;
    std::size_t start = i;
    while (i < tabStopText.size() && tabStopText[i] >= u'0' && tabStopText[i] <= u'9') {
      value = value * 10 + (tabStopText[i] - u'0');
      // Tested after each digit, so a long run of digits cannot overflow value.
      if (value > 100000) return;  // not a column of an editor
      ++i;
    }
    if (i == start) return;  // not a number: the width stays in charge
    if (value < 2 || (!columns.empty() && value <= columns.back())) return;
    columns.push_back(static_cast<int>(value));
  }
  if (columns.empty()) return;
  for (int column : columns) stops_.push_back(column - 1);
  // "9 17" gives stops 8 and 16 and interval 8; "5" gives stop 4 and interval 4.
  interval_ = stops_.size() == 1 ? stops_[0] : stops_.back() - stops_[stops_.size() - 2];
}

int TTabStops::Next(int col) const {
  if (col < 0) col = 0;
  // With width 8, column 3 reaches 8 and column 8 reaches 16: a tab always moves on.
  if (stops_.empty()) return (col / interval_ + 1) * interval_;
  for (int stop : stops_) {
    if (stop > col) return stop;
  }
  const int last = stops_.back();
  // With stops 8 and 16, column 20 gives 16 + (4 / 8 + 1) * 8 = 24.
  return last + ((col - last) / interval_ + 1) * interval_;
}

// ---- columns ---------------------------------------------------------------------------

int VisualColumn(std::string_view row, int byteOffset, const TTabStops& tabs) {
  if (byteOffset <= 0) return 1;
  const auto target = static_cast<std::size_t>(byteOffset);
  int col = 0;  // 0-based column of the character at pos
  std::size_t pos = 0;
  while (pos < row.size()) {
    const int length = Utf8CharLength(row, pos);
    if (target < pos + static_cast<std::size_t>(length)) return col + 1;  // at or inside this character
    col = row[pos] == '\t' ? tabs.Next(col) : col + 1;
    pos += static_cast<std::size_t>(length);
  }
  // For the row "ab" and offset 5, col is 2 and the result 2 + 1 + 3 = 6.
  return col + 1 + static_cast<int>(target - row.size());
}

int ByteOffsetAtColumn(std::string_view row, int col, const TTabStops& tabs) {
  if (col <= 1) return 0;
  const int target = col - 1;  // 0-based
  int at = 0;
  std::size_t pos = 0;
  while (pos < row.size()) {
    const int next = row[pos] == '\t' ? tabs.Next(at) : at + 1;
    // For "\tx" with width 8, column 5 is target 4, below 8, and gives the tab at 0; column 9
    // gives the x at 1.
    if (target < next) return static_cast<int>(pos);
    at = next;
    pos += static_cast<std::size_t>(Utf8CharLength(row, pos));
  }
  return static_cast<int>(row.size());
}

}  // namespace qor::host
