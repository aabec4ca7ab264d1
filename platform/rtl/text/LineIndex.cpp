#include "platform/rtl/text/LineIndex.h"

#include "platform/rtl/text/GapText.h"

namespace qor {

namespace {

// Reads the rows of text from start (a row's start) on: each row ending at a
// line feed, until one ends at a line feed at or after stopAfter, or the
// final row at the end of the text.
template <class Text>
void ReadRows(const Text& text, std::size_t start, std::size_t stopAfter, std::vector<std::size_t>& starts,
              std::vector<std::size_t>& lengths) {
  for (std::size_t i = start; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    std::size_t end = i;
    if (end > start && text[end - 1] == '\r') --end;  // the CR belongs to the break
    starts.push_back(start);
    lengths.push_back(end - start);
    start = i + 1;
    if (i >= stopAfter) return;
  }
  starts.push_back(start);
  lengths.push_back(text.size() - start);
}

}  // namespace

TLineIndex::TLineIndex(std::string_view text) : size_(text.size()) {
  ReadRows(text, 0, std::string_view::npos, starts_, lengths_);
}

int TLineIndex::RowOf(std::size_t pos) const {
  // The first row that starts after pos; row 0 starts at 0, so at least 1.
  std::size_t low = 1, high = static_cast<std::size_t>(RowCount());
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (StartAt(mid) <= pos) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return static_cast<int>(low);
}

void TLineIndex::Split(std::size_t index) {
  while (starts_.size() > index) {
    endStarts_.push_back(size_ - starts_.back());
    endLengths_.push_back(lengths_.back());
    starts_.pop_back();
    lengths_.pop_back();
  }
  while (starts_.size() < index && !endStarts_.empty()) {
    starts_.push_back(size_ - endStarts_.back());
    lengths_.push_back(endLengths_.back());
    endStarts_.pop_back();
    endLengths_.pop_back();
  }
}

void TLineIndex::Replace(const TGapText& newText, std::size_t start, std::size_t removed, std::size_t inserted) {
  // The rows from the one holding start to the one holding the end of the
  // removed bytes are read again from the new text (a CR before the change
  // belongs to the first of them); the rows after them keep their distance
  // from the end.
  const std::size_t first = static_cast<std::size_t>(RowOf(start)) - 1;
  const std::size_t last = static_cast<std::size_t>(RowOf(start + removed)) - 1;
  const bool lastIsFinal = last + 1 == static_cast<std::size_t>(RowCount());
  const std::size_t rowStart = StartAt(first);
  Split(first);
  for (std::size_t i = first; i <= last; ++i) {
    endStarts_.pop_back();
    endLengths_.pop_back();
  }
  size_ = newText.size();
  // After the old final row only the end of the text ends the rows read.
  ReadRows(newText, rowStart, lastIsFinal ? std::string_view::npos : start + inserted, starts_, lengths_);
}

}  // namespace qor
