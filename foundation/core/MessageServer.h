// The message server: the seam through which editors and wizards report
// lines (file, text, line, column) to the IDE's message view.
//
// TQorMessageServer is the abstract base; its operations do nothing. The
// add-in's start-up installs the IDE's implementation with SetMessageServer;
// TSinkMessageServer hands the lines to the platform's message sink
// (platform/os/MessageSink.h), and TCapturingMessageServer keeps them for
// tests. MessageServer() answers the installed server, or a built-in silent
// one while none is installed (before start-up and after
// FinalizeMessageServer), so a report never meets a missing server.
//
// Main thread only.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/os/MessageSink.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TQorMessageServer {
 public:
  virtual ~TQorMessageServer() = default;
  TQorMessageServer(const TQorMessageServer&) = delete;
  TQorMessageServer& operator=(const TQorMessageServer&) = delete;

  // ---- what an implementation provides; the base does nothing
  virtual void AddMessage(const String& fileName, const String& text, int line, int column);
  virtual void ShowMessages();
  virtual void WriteTestMessages();

  // AddMessage with an empty file name, text, line 0 and column 0.
  void AddText(const String& text);
  // AddText of Format(fmt, args).
  void AddTextFmt(StringView fmt, std::initializer_list<FormatArg> args);
  // AddMessage(fileName, Format(fmt, args), line, column).
  void AddMessageFmt(StringView fmt, std::initializer_list<FormatArg> args, int line, int column,
                     const String& fileName);

 protected:
  TQorMessageServer() = default;
};

// Sends every message to the platform's message sink; ShowMessages asks the
// sink to show itself.
class TSinkMessageServer : public TQorMessageServer {
 public:
  TSinkMessageServer() = default;
  void AddMessage(const String& fileName, const String& text, int line, int column) override;
  void ShowMessages() override;
};

// Keeps every message and counts the other calls (a test double).
class TCapturingMessageServer : public TQorMessageServer {
 public:
  TCapturingMessageServer() = default;
  void AddMessage(const String& fileName, const String& text, int line, int column) override;
  void ShowMessages() override { ++showCount_; }
  void WriteTestMessages() override { ++writeTestCount_; }

  const std::vector<TMessageLine>& Messages() const { return messages_; }
  std::vector<String> Texts() const;
  int ShowCount() const { return showCount_; }
  int WriteTestCount() const { return writeTestCount_; }
  void Clear();

 private:
  std::vector<TMessageLine> messages_;
  int showCount_ = 0;
  int writeTestCount_ = 0;
};

// The installed server, or the built-in silent one.
TQorMessageServer& MessageServer();
// True when a server has been installed.
bool HasMessageServer();
// Installs server (nullptr: none) and hands back the previous one.
std::unique_ptr<TQorMessageServer> SetMessageServer(std::unique_ptr<TQorMessageServer> server);
// Frees the installed server.
void FinalizeMessageServer();

}  // namespace qor
