/*
 * Turns reports into lines of the IDE's message view and brings their group forward once the IDE
 * is ready. AddMessage writes at once, while ShowMessages may put itself off through a one-shot
 * timer that calls it again until MayShow agrees. Message services are asked for on each call, and
 * without them nothing is written or shown.
 */
#include "ide/bridge/IdeMessageServer.h"

#include "foundation/core/Timers.h"
#include "ide/bridge/IdeQueries.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "platform/ota/OtaServices.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

std::shared_ptr<IOTAMessageGroup> FindQorGroup(IOTAMessageServices& messages) {
  const int count = messages.GetGroupCount();
  for (int i = 0; i < count; ++i) {
    auto group = messages.GetGroup(i);
    if (group && SameText(group->GetGroupName(), kQorMessageGroup)) return group;
  }
  return nullptr;
}

bool HasVisibleCharacter(StringView line) {
  for (Char c : line) {
    // Spaces, tabs and other control characters do not count, so a line of them adds no message.
    if (c > u' ') return true;
  }
  return false;
}

}  // namespace

TQorD7MessageServer::TQorD7MessageServer() : createdTick_(GetTicks()) {}

TQorD7MessageServer::~TQorD7MessageServer() {
  // Frees the timer, which takes its pool timer out: the retry never runs.
  retry_.reset();
}

void TQorD7MessageServer::AddMessage(const String& fileName, const String& text, int line, int column) {
  auto messages = QueryService<IOTAMessageServices>(BorlandIDEServices());
  if (!messages) return;
  std::size_t start = 0;
  // For "a\r\n\r\nb" the parts start at 0, 3 and 5: "a" and "b" are sent, the empty middle one is
  // skipped.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(u"\r\n", start);
    if (end == String::npos) end = text.size();
    const StringView part = StringView(text).substr(start, end - start);
    if (HasVisibleCharacter(part)) {
      auto group = FindQorGroup(*messages);
      if (!group) group = messages->AddMessageGroup(kQorMessageGroup);
      TOTAMessageRef ref = 0;
      messages->AddToolMessage(fileName, String(part), kQorMessageGroup, line, column, 0, ref, group);
    }
    if (end == text.size()) break;
    // CR LF is one break.
    start = end + ((text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1);
  }
}

bool TQorD7MessageServer::MayShow() const {
  // At exactly 60000 ms the editor window still decides; past that it is no longer asked.
  return TickDiff(createdTick_, GetTicks()) > kShowMessagesWaitMs || QueryEditorWindowExists();
}

void TQorD7MessageServer::ShowMessages() {
  if (!MayShow()) {
    if (retryPending_) return;
    if (!retry_) {
      retry_ = std::make_unique<TOneShotTimer>(nullptr);
      retry_->SetInterval(kShowMessagesRetryMs);
      retry_->OnTimer = [this](TObject*) {
        // Cleared first, or a request refused again would stop at the pending test and never arm
        // the next retry.
        retryPending_ = false;
        ShowMessages();
      };
    }
    retryPending_ = true;
    retry_->SetEnabled(true);
    return;
  }
  auto messages = QueryService<IOTAMessageServices>(BorlandIDEServices());
  if (!messages) return;
  if (auto group = FindQorGroup(*messages)) messages->ShowMessageView(group);
}

void TQorD7MessageServer::WriteTestMessages() {
  AddText(u"Simple message");
  String fileName;
  // Without an open buffer the file name stays empty and the line is still written.
  if (auto editors = QueryService<IOTAEditorServices>(BorlandIDEServices())) {
    if (auto buffer = editors->GetTopBuffer()) fileName = buffer->GetFileName();
  }
  AddMessage(fileName, u"Line message", 1, 500);
  ShowMessages();
}

void ReportToMessageView(const String& text) {
  MessageServer().AddText(text);
  MessageServer().ShowMessages();
}

}  // namespace qor
