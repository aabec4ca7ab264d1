// The process-wide sink of message lines: where the add-in's reports (a file
// name, a text, a line and a column) go on their way to the IDE's message
// view.
//
// One sink is installed at a time. Until somebody installs one, lines are
// dropped. The IDE's message view attaches its own sink; tests install a
// TRecordingMessageSink, which keeps every line. Installing, removing and
// writing are safe from any thread; a sink's own methods are called outside
// the slot's lock, so a sink may replace itself.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/rtl/text/String.h"

namespace qor {

struct TMessageLine {
  String FileName;
  String Text;
  int Line = 0;
  int Column = 0;

  bool operator==(const TMessageLine&) const = default;
};

class TMessageSink {
 public:
  virtual ~TMessageSink() = default;
  // Takes one line. Called from whichever thread writes it.
  virtual void AddLine(const TMessageLine& line) = 0;
  // Asks the view to come to the front; the base does nothing.
  virtual void Show() {}
};

// Keeps every line and counts the Show requests; thread-safe.
class TRecordingMessageSink : public TMessageSink {
 public:
  void AddLine(const TMessageLine& line) override;
  void Show() override;

  std::vector<TMessageLine> Lines() const;
  // Only the texts, in order.
  std::vector<String> Texts() const;
  int ShowCount() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<TMessageLine> lines_;
  int showCount_ = 0;
};

// Installs sink (nullptr: none, lines are dropped) and answers the previous.
std::shared_ptr<TMessageSink> SetMessageSink(std::shared_ptr<TMessageSink> sink);
std::shared_ptr<TMessageSink> GetMessageSink();
// Hands the line to the installed sink, if any.
void WriteMessageLine(const TMessageLine& line);
// Asks the installed sink to show itself, if any.
void ShowMessageSink();

// Installs a sink for the life of the object and puts the previous one back.
class TMessageSinkScope {
 public:
  explicit TMessageSinkScope(std::shared_ptr<TMessageSink> sink) : previous_(SetMessageSink(std::move(sink))) {}
  ~TMessageSinkScope() { SetMessageSink(std::move(previous_)); }
  TMessageSinkScope(const TMessageSinkScope&) = delete;
  TMessageSinkScope& operator=(const TMessageSinkScope&) = delete;

 private:
  std::shared_ptr<TMessageSink> previous_;
};

}  // namespace qor
