#include "foundation/core/MessageServer.h"

#include <new>
#include <utility>

namespace qor {

namespace {

class TSilentMessageServer : public TQorMessageServer {};

// Freed by FinalizeMessageServer or replaced by SetMessageServer (no static
// destructor at exit).
TQorMessageServer* g_server = nullptr;

}  // namespace

void TQorMessageServer::AddMessage(const String& /*fileName*/, const String& /*text*/, int /*line*/, int /*column*/) {}

void TQorMessageServer::ShowMessages() {}

void TQorMessageServer::WriteTestMessages() {}

void TQorMessageServer::AddText(const String& text) { AddMessage(String(), text, 0, 0); }

void TQorMessageServer::AddTextFmt(StringView fmt, std::initializer_list<FormatArg> args) {
  AddText(Format(fmt, args));
}

void TQorMessageServer::AddMessageFmt(StringView fmt, std::initializer_list<FormatArg> args, int line, int column,
                                      const String& fileName) {
  AddMessage(fileName, Format(fmt, args), line, column);
}

void TSinkMessageServer::AddMessage(const String& fileName, const String& text, int line, int column) {
  WriteMessageLine(TMessageLine{fileName, text, line, column});
}

void TSinkMessageServer::ShowMessages() { ShowMessageSink(); }

void TCapturingMessageServer::AddMessage(const String& fileName, const String& text, int line, int column) {
  messages_.push_back(TMessageLine{fileName, text, line, column});
}

std::vector<String> TCapturingMessageServer::Texts() const {
  std::vector<String> texts;
  texts.reserve(messages_.size());
  for (const auto& m : messages_) texts.push_back(m.Text);
  return texts;
}

void TCapturingMessageServer::Clear() {
  messages_.clear();
  showCount_ = 0;
  writeTestCount_ = 0;
}

TQorMessageServer& MessageServer() {
  // Never destroyed, so that a late report during exit still finds it; kept
  // in static storage, not on the heap, so that an add-in library that
  // links this code leaves nothing behind when it is unloaded.
  alignas(TSilentMessageServer) static unsigned char storage[sizeof(TSilentMessageServer)];
  static TSilentMessageServer* silent = new (storage) TSilentMessageServer();
  return g_server ? *g_server : *silent;
}

bool HasMessageServer() { return g_server != nullptr; }

std::unique_ptr<TQorMessageServer> SetMessageServer(std::unique_ptr<TQorMessageServer> server) {
  std::unique_ptr<TQorMessageServer> previous(std::exchange(g_server, server.release()));
  return previous;
}

void FinalizeMessageServer() { SetMessageServer(nullptr); }

}  // namespace qor
