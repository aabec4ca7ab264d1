#include "platform/rtl/text/GapText.h"

#include <algorithm>
#include <cstring>

namespace qor {

TGapText::TGapText(std::string text) : bytes_(std::move(text)), gapStart_(bytes_.size()), gapEnd_(bytes_.size()) {}

void TGapText::MoveGap(std::size_t pos) const {
  const std::size_t gap = gapEnd_ - gapStart_;
  if (gap == 0) {
    gapStart_ = gapEnd_ = pos;  // an empty gap is anywhere
    return;
  }
  if (pos < gapStart_) {
    const std::size_t n = gapStart_ - pos;
    std::memmove(bytes_.data() + gapEnd_ - n, bytes_.data() + pos, n);
    moved_ += n;
  } else if (pos > gapStart_) {
    const std::size_t n = pos - gapStart_;
    std::memmove(bytes_.data() + gapStart_, bytes_.data() + gapEnd_, n);
    moved_ += n;
  }
  gapStart_ = pos;
  gapEnd_ = pos + gap;
}

void TGapText::Reserve(std::size_t room) {
  const std::size_t gap = gapEnd_ - gapStart_;
  if (gap >= room) return;
  // Room for this change and a sixteenth of the text more, so that the bytes
  // behind the gap move once for many keys.
  const std::size_t extra = std::max({room - gap, size() / 16, std::size_t(4096)});
  const std::size_t tail = bytes_.size() - gapEnd_;
  bytes_.resize(bytes_.size() + extra);
  std::memmove(bytes_.data() + gapEnd_ + extra, bytes_.data() + gapEnd_, tail);
  moved_ += tail;
  gapEnd_ += extra;
}

std::string_view TGapText::View(std::size_t start, std::size_t count) const {
  if (start < gapStart_ && start + count > gapStart_) {
    // The gap splits the range: it goes to the nearer end.
    MoveGap(gapStart_ - start <= start + count - gapStart_ ? start : start + count);
  }
  const std::size_t at =
      start < gapStart_ || (start == gapStart_ && count == 0) ? start : start + (gapEnd_ - gapStart_);
  return std::string_view(bytes_.data() + at, count);
}

void TGapText::AppendTo(std::string& out, std::size_t start, std::size_t count) const {
  const std::size_t end = start + count;
  if (start < gapStart_) out.append(bytes_, start, std::min(end, gapStart_) - start);
  if (end > gapStart_) {
    const std::size_t from = std::max(start, gapStart_);
    out.append(bytes_, from + (gapEnd_ - gapStart_), end - from);
  }
}

std::string TGapText::Substr(std::size_t start, std::size_t count) const {
  std::string out;
  out.reserve(count);
  AppendTo(out, start, count);
  return out;
}

const std::string& TGapText::Whole() const {
  MoveGap(size());
  bytes_.resize(gapStart_);  // the capacity stays for the next gap
  gapEnd_ = gapStart_;
  return bytes_;
}

void TGapText::Replace(std::size_t start, std::size_t count, std::string_view text) {
  MoveGap(start);
  gapEnd_ += count;  // the removed bytes join the gap
  Reserve(text.size());
  if (!text.empty()) std::memcpy(bytes_.data() + gapStart_, text.data(), text.size());
  gapStart_ += text.size();
}

}  // namespace qor
