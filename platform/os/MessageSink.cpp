/*
 * Keeps the installed sink in one slot behind its own mutex, while the recording sink guards its
 * lines with a mutex per object. WriteMessageLine and ShowMessageSink copy the shared_ptr out of
 * the slot and call the sink once that lock is released.
 */
#include "platform/os/MessageSink.h"

#include <utility>

namespace qor {

namespace {

std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<TMessageSink>& SinkSlot() {
  static std::shared_ptr<TMessageSink> slot;
  return slot;
}

}  // namespace

void TRecordingMessageSink::AddLine(const TMessageLine& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.push_back(line);
}

void TRecordingMessageSink::Show() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++showCount_;
}

std::vector<TMessageLine> TRecordingMessageSink::Lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

std::vector<String> TRecordingMessageSink::Texts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<String> texts;
  texts.reserve(lines_.size());
  for (const auto& line : lines_) texts.push_back(line.Text);
  return texts;
}

int TRecordingMessageSink::ShowCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return showCount_;
}

void TRecordingMessageSink::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.clear();
  showCount_ = 0;
}

std::shared_ptr<TMessageSink> SetMessageSink(std::shared_ptr<TMessageSink> sink) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  // The previous sink moves into the return value, so its destructor never runs under the slot's
  // lock.
  return std::exchange(SinkSlot(), std::move(sink));
}

std::shared_ptr<TMessageSink> GetMessageSink() {
  std::lock_guard<std::mutex> lock(SinkMutex());
  return SinkSlot();
}

void WriteMessageLine(const TMessageLine& line) {
  // The local shared_ptr keeps the sink alive through the call, even when another thread replaces
  // it meanwhile.
  if (auto sink = GetMessageSink()) sink->AddLine(line);
}

void ShowMessageSink() {
  if (auto sink = GetMessageSink()) sink->Show();
}

}  // namespace qor
