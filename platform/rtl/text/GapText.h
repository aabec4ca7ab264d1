// The bytes of an edit buffer, kept with a gap at the place of the last
// change: a change moves only the bytes between it and the change before,
// so keys typed at one place cost what they insert, not what follows them.
//
// A range that the gap splits is joined, for a view of it, by moving the gap
// to its nearer end (its length at most); the whole text, for those who want
// it at once, by moving the gap behind it (every byte after the gap, once
// until the next change). Views are valid until the next change or view.
// These moves change no byte of the text: the reading members are const.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qor {

class TGapText {
 public:
  TGapText() = default;
  explicit TGapText(std::string text);

  std::size_t size() const { return bytes_.size() - (gapEnd_ - gapStart_); }
  char operator[](std::size_t pos) const { return pos < gapStart_ ? bytes_[pos] : bytes_[pos + (gapEnd_ - gapStart_)]; }
  // The count bytes at start, as one view (start and count within the text).
  std::string_view View(std::size_t start, std::size_t count) const;
  // Appends the count bytes at start to out.
  void AppendTo(std::string& out, std::size_t start, std::size_t count) const;
  std::string Substr(std::size_t start, std::size_t count) const;
  // The whole text.
  const std::string& Whole() const;
  // The count bytes at start become text (start and count within the text).
  void Replace(std::size_t start, std::size_t count, std::string_view text);
  // The bytes the changes and the moves of the gap have copied so far: what
  // editing has cost.
  unsigned long long MovedBytes() const { return moved_; }

 private:
  // The gap begins at pos (of the text).
  void MoveGap(std::size_t pos) const;
  // The gap holds at least room bytes.
  void Reserve(std::size_t room);

  mutable std::string bytes_;  // the text with the gap [gapStart_, gapEnd_) in it
  mutable std::size_t gapStart_ = 0;
  mutable std::size_t gapEnd_ = 0;
  mutable unsigned long long moved_ = 0;
};

}  // namespace qor
