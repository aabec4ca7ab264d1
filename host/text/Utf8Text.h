// Rows, characters and visual columns of UTF-8 text, as the edit buffers and
// views count them.
//
// A row ends at LF; a CR right before the LF belongs to the line break. The
// text after the last LF is the last row (empty when the text ends with a
// line break), so every text has at least one row.
//
// A character is one UTF-8 sequence; a byte that does not start a valid
// sequence (a stray continuation byte, a truncated or overlong form, a
// surrogate, a code point beyond U+10FFFF) is a character of its own. Every
// character but the tab takes one visual column; a tab reaches the next tab
// stop.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/rtl/text/String.h"

namespace qor::host {

// The length of the character that starts at text[pos] (1 to 4); 0 at or
// beyond the end.
int Utf8CharLength(std::string_view text, std::size_t pos);

// Where tabs reach. Built from a tab width, or from a tab-stop text of
// 1-based columns ("9 17") that goes on at the distance of its last two
// stops (of the only stop from column 1).
class TTabStops {
 public:
  // A width below 1 counts as 1.
  explicit TTabStops(int tabWidth = 8);
  // The stop text when it is a rising list of columns from 2 on, else the
  // width.
  TTabStops(int tabWidth, StringView tabStopText);
  // The 0-based column a tab at 0-based column col reaches.
  int Next(int col) const;
  bool FromStopText() const { return !stops_.empty(); }

 private:
  std::vector<int> stops_;  // 0-based, rising
  int interval_ = 8;
};

// 1-based visual column of the character at byteOffset in a row's text; an
// offset inside a character gives that character's column, one beyond the
// text one column per byte after the text's end. Offsets below 0 give 1.
int VisualColumn(std::string_view row, int byteOffset, const TTabStops& tabs);

// The byte offset of the character that covers 1-based visual column col:
// a column inside a tab's span gives the tab, one beyond the text the text's
// length, one below 1 offset 0.
int ByteOffsetAtColumn(std::string_view row, int col, const TTabStops& tabs);

}  // namespace qor::host
