// A read-only stream over bytes in memory that gives at most a given number
// of bytes per Read and reports whatever size it is told to: it stands for a
// file that grew or shrank after its size was taken, one that reports none
// (as files of /proc do) or a pipe that gives its bytes in pieces. It can
// also run something on its first Read.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "platform/rtl/streams/Streams.h"

namespace qor::test {

class TPiecemealStream : public TStream {
 public:
  // A negative reportedSize reports the true size.
  TPiecemealStream(std::string bytes, long long piece, long long reportedSize, std::function<void()> onFirstRead = {})
      : bytes_(std::move(bytes)), piece_(piece), reportedSize_(reportedSize), onFirstRead_(std::move(onFirstRead)) {}

  long long Read(void* buffer, long long count) override {
    ++reads_;
    if (onFirstRead_) std::exchange(onFirstRead_, {})();
    const long long size = static_cast<long long>(bytes_.size());
    const long long n = std::min({count, piece_, size - std::min(position_, size)});
    if (n <= 0) return 0;
    std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
  }
  long long Write(const void*, long long) override { return 0; }
  long long Seek(long long offset, TSeekOrigin origin) override {
    long long base = 0;
    if (origin == soFromCurrent) base = position_;
    if (origin == soFromEnd) base = Size();
    if (base + offset < 0) return -1;
    return position_ = base + offset;
  }
  long long Size() override { return reportedSize_ < 0 ? static_cast<long long>(bytes_.size()) : reportedSize_; }
  void SetSize(long long) override {}
  int Reads() const { return reads_; }

 private:
  std::string bytes_;
  long long piece_;
  long long reportedSize_;
  std::function<void()> onFirstRead_;
  long long position_ = 0;
  int reads_ = 0;
};

}  // namespace qor::test
