// The rows of a UTF-8 text, kept up to date as the text changes.
//
// A row ends at LF; a CR right before the LF belongs to the line break. The
// text after the last LF is the last row (empty when the text ends with a
// line break), so every text has at least one row.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace qor {

class TGapText;

// The rows of a text. Replace follows a change of the text at the cost of
// the rows it touches and of the rows between it and the change before: the
// rows are kept in two parts around the place of the last change, those
// after it counted from the text's end, so a change moves no row but those
// it reads again (and those the place passes on its way).
class TLineIndex {
 public:
  TLineIndex() : starts_{0}, lengths_{0} {}
  explicit TLineIndex(std::string_view text);
  int RowCount() const { return static_cast<int>(starts_.size() + endStarts_.size()); }
  // For 1-based rows in 1 .. RowCount().
  std::size_t RowStart(int row) const { return StartAt(static_cast<std::size_t>(row - 1)); }
  std::size_t RowLength(int row) const {
    const auto index = static_cast<std::size_t>(row - 1);
    return index < lengths_.size() ? lengths_[index] : endLengths_[AfterIndex(index)];
  }
  std::string_view RowText(std::string_view text, int row) const { return text.substr(RowStart(row), RowLength(row)); }
  // The row that holds byte offset pos (a line break belongs to its row;
  // offsets beyond the text give the last row).
  int RowOf(std::size_t pos) const;
  // The text has become newText by replacing removed bytes at start with
  // inserted ones (inserted bytes lie at start in newText).
  void Replace(const TGapText& newText, std::size_t start, std::size_t removed, std::size_t inserted);

 private:
  // Rows [0, starts_.size()) are in starts_ and lengths_; the others in
  // endStarts_ and endLengths_, the next row last, with their start as the
  // distance from the text's end.
  std::size_t AfterIndex(std::size_t index) const { return endStarts_.size() - 1 - (index - starts_.size()); }
  std::size_t StartAt(std::size_t index) const {
    return index < starts_.size() ? starts_[index] : size_ - endStarts_[AfterIndex(index)];
  }
  // The first part holds the rows before index.
  void Split(std::size_t index);

  std::vector<std::size_t> starts_;
  std::vector<std::size_t> lengths_;
  std::vector<std::size_t> endStarts_;
  std::vector<std::size_t> endLengths_;
  std::size_t size_ = 0;  // of the text
};

}  // namespace qor
