// The IDE's message server: every report of the add-in becomes tool
// messages of the IDE's message view, in a group of its own, "Qor".
//
// AddMessage splits the text at its line breaks and adds each line that
// holds a character above the blank as one tool message (prefix "Qor", the
// given file, line and column, no parent). The group is looked up by name
// (ignoring case) for every line and made when it is missing.
//
// ShowMessages brings the group forward, but only once the IDE is ready
// for it: more than one minute after the server was made, or as soon as
// the IDE shows an editor window (QueryEditorWindowExists). Before that
// the request waits for a 2.5 s retry. There is at most one retry pending,
// owned by the server: a refused request while one waits adds nothing, and
// the destructor cancels it, so a retry never outlives the server.
// ShowMessages without the group does nothing.
//
// WriteTestMessages writes "Simple message", then "Line message" on the
// top edit buffer's file (line 1, column 500), then ShowMessages.
//
// The minute is counted on the main loop's tick count. Main thread only;
// the retry needs the timer pool (foundation/core/Timers.h): without one it is
// never run.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/core/MessageServer.h"

namespace qor {

class TOneShotTimer;
class IOTAMessageGroup;

inline constexpr const Char* kQorMessageGroup = u"Qor";

// A line in the message view's "Qor" group (nothing without the IDE's
// message services).
void ReportToMessageView(const String& text);
inline constexpr std::uint32_t kShowMessagesWaitMs = 60 * 1000;
inline constexpr std::uint32_t kShowMessagesRetryMs = 2500;

class TQorD7MessageServer final : public TQorMessageServer {
 public:
  TQorD7MessageServer();
  ~TQorD7MessageServer() override;

  void AddMessage(const String& fileName, const String& text, int line, int column) override;
  void ShowMessages() override;
  void WriteTestMessages() override;

  // A retry is waiting.
  bool RetryPending() const { return retryPending_; }

 private:
  bool MayShow() const;

  std::uint32_t createdTick_;
  std::unique_ptr<TOneShotTimer> retry_;
  bool retryPending_ = false;
};

}  // namespace qor
