/*
 * Turns call texts into handler calls on the main thread, and sends such texts for clients. A text
 * from another thread waits in requests_ until TakeRequests passes it to Accept, which parses it
 * and puts the call into queue_; ProcessNextCall later takes it out and runs its handler. lock_
 * guards both deques and cancelled_, while each request has its own lock for its answer. SendCall
 * reaches Accept directly for a stub in this process and uses the socket otherwise.
 */
#include "ide/endpoint/CommStub.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "foundation/core/QoExceptions.h"
#include "ide/endpoint/CommSocket.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// Holds plain pointers it does not own and has no lock, hence the main-thread rule for stubs and
// lookups.
std::map<String, TQorStub*>& LocalStubs() {
  static std::map<String, TQorStub*> stubs;
  return stubs;
}

constexpr std::uint32_t kLogIntervalMs = 1000;

}  // namespace

TQorStub* FindLocalStub(const String& name) {
  const auto found = LocalStubs().find(name);
  return found == LocalStubs().end() ? nullptr : found->second;
}

TQorStub::TQorStub(String name) : name_(std::move(name)) {
  handle_ = AllocateHWnd([this](TMessage& message) { WndProc(message); });
  LocalStubs()[name_] = this;
}

TQorStub::~TQorStub() {
  const auto found = LocalStubs().find(name_);
  // A later stub of the same name overwrites the entry; the older one must then leave it in place.
  if (found != LocalStubs().end() && found->second == this) LocalStubs().erase(found);
  DeallocateHWnd(handle_);
}

bool TQorStub::Accept(StringView callText) {
  TCallParse parse = ParseCallText(callText);
  if (!parse.Call) return false;
  // Called without lock_ held, so the handler may use QueuedCalls, which takes that same
  // non-recursive lock.
  if (OnAdmit && !OnAdmit(*parse.Call)) return false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (queue_.size() >= kMaxQueuedCalls) return false;
    queue_.push_back(std::move(*parse.Call));
  }
  if (PostMessage(handle_, WM_USER)) return true;
  std::lock_guard<std::mutex> guard(lock_);
  // Accept and ProcessNextCall share the main thread, so the last item is still this call. Left
  // in, it would run on a later message although it was answered false.
  queue_.pop_back();
  return false;
}

bool TQorStub::AcceptFromThread(const String& callText, int timeoutMs) {
  // Shared, because TakeRequests may still hold the request after this thread has timed out and
  // returned.
  auto request = std::make_shared<TRequest>();
  request->text = callText;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (cancelled_) return false;
    requests_.push_back(request);
  }
  if (!PostMessage(handle_, WM_USER + 1)) {
    std::lock_guard<std::mutex> guard(lock_);
    requests_.erase(std::find(requests_.begin(), requests_.end(), request));
    return false;
  }
  std::unique_lock<std::mutex> wait(request->lock);
  request->done.wait_for(wait, std::chrono::milliseconds(timeoutMs), [&] { return request->answered; });
  if (!request->answered) request->abandoned = true;
  return request->answered && request->accepted;
}

void TQorStub::CancelWaiting() {
  std::deque<std::shared_ptr<TRequest>> waiting;
  {
    std::lock_guard<std::mutex> guard(lock_);
    cancelled_ = true;
    waiting.swap(requests_);
  }
  for (const auto& request : waiting) {
    std::lock_guard<std::mutex> guard(request->lock);
    request->answered = true;
    request->accepted = false;
    request->done.notify_all();
  }
}

void TQorStub::TakeRequests() {
  std::deque<std::shared_ptr<TRequest>> taken;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // One message takes every waiting text, so the messages of the others may find nothing. lock_
    // is released before the loop because Accept locks it again.
    taken.swap(requests_);
  }
  for (const auto& request : taken) {
    // The caller's deadline may have passed meanwhile: then the text is
    // dropped, never run. The caller waits on the request's lock while the
    // text is taken, so it never gives up on a call that was queued.
    std::lock_guard<std::mutex> guard(request->lock);
    if (request->abandoned || request->answered) continue;
    bool accepted = false;
    // An exception, say from OnAdmit, becomes a refusal, so the waiting thread gets its answer at
    // once.
    try {
      accepted = Accept(request->text);
    } catch (const std::exception& e) {
      Log(Format(u"%s refused a call: %s", {name_, FromUtf8(e.what())}));
    }
    request->answered = true;
    request->accepted = accepted;
    request->done.notify_all();
  }
}

std::size_t TQorStub::QueuedCalls() const {
  std::lock_guard<std::mutex> guard(lock_);
  return queue_.size();
}

void TQorStub::WndProc(TMessage& message) {
  if (message.Msg == WM_USER) ProcessNextCall();
  if (message.Msg == WM_USER + 1) TakeRequests();
}

void TQorStub::ProcessNextCall() {
  TEndpointCall call;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (queue_.empty()) return;
    call = std::move(queue_.front());
    queue_.pop_front();
  }
  // Every accepted call posted its own message, so the next one runs from
  // its own.
  try {
    RunCall(call);
  } catch (const std::exception& e) {
    Log(Format(u"%s call %d failed: %s", {name_, call.Id, FromUtf8(e.what())}));
  }
}

void TQorStub::RunCall(const TEndpointCall& call) {
  // The indexes rely on ParseCallText admitting exactly three arguments, so OnAdmit must keep that
  // count. For 1026 the handler gets Line and Column, so rewriting a[1] or a[2] has no effect.
  const auto& a = call.Arguments;
  if (call.Id == kGotoFileLineCall) {
    if (OnGotoFileLine) OnGotoFileLine(a[0], call.Line, call.Column);
  } else if (call.Id == kLocateEntityCall) {
    if (OnLocateEntity) OnLocateEntity(a[0], a[1], a[2]);
  }
}

void TQorStub::Log(const String& line) {
  if (!OnLog) return;
  const std::uint32_t now = GetTickCount32();
  // The unsigned difference survives the tick counter's wrap: from 0xFFFFFF00 to 0x100 is 512 ms,
  // still too soon. logged_ lets the first line through at any tick; lines in between are dropped.
  if (logged_ && now - lastLogTick_ < kLogIntervalMs) return;
  logged_ = true;
  lastLogTick_ = now;
  OnLog(line);
}

// ---- the client ----------------------------------------------------------------------

int TDotNetProxy::Call(int id, const std::vector<TCallArgument>& arguments) {
  std::vector<String> texts;
  texts.reserve(arguments.size());
  for (const TCallArgument& argument : arguments) {
    if (const int* number = std::get_if<int>(&argument)) {
      texts.push_back(IntToStr(*number));
    } else if (const bool* flag = std::get_if<bool>(&argument)) {
      texts.push_back(*flag ? u"1" : u"0");
    } else {
      texts.push_back(std::get<String>(argument));
    }
  }
  // For 1026 with "a b.pas", 12 and 3, the call text becomes @01026:"a b.pas",12,3.
  return SendCall(id, JoinCommaText(texts));
}

int TDotNetProxy::SendCall(int id, const String& argumentText) {
  if (remoteName_.empty()) throw EQoToolsException(kUndefinedRemoteName);
  const std::optional<String> text = FormatCallText(id, argumentText);
  if (!text) throw EQoToolsException(Format(u"Call id %d is out of range", {id}));
  // 1 means queued, not done: the handler runs from a later window message.
  if (TQorStub* stub = FindLocalStub(remoteName_)) return stub->Accept(*text) ? 1 : 0;
  const std::string frame = EncodeFrame(*text);
  if (frame.empty()) return 0;
  const int answer = SendEndpointFrame(EndpointSocketPath(remoteName_), frame);
  if (answer < 0) throw EQoToolsException(Format(kCannotFindRemote, {remoteName_}));
  return answer;
}

bool TDotNetProxy::IsAvailable() const {
  if (remoteName_.empty()) return false;
  if (FindLocalStub(remoteName_)) return true;
  // An empty frame is refused ('0') by a live endpoint and runs nothing.
  return SendEndpointFrame(EndpointSocketPath(remoteName_), EncodeFrame(String()), 1000) >= 0;
}

int TQorProxy::GotoFileLine(const String& fileName, int line, int column) {
  // A negative line or one of ten digits is not caught here; the receiver refuses it and the
  // result is 0.
  return Call(kGotoFileLineCall, {fileName, line, column});
}

int TQorProxy::LocateEntity(const String& locator, const String& typeName, const String& memberName) {
  return Call(kLocateEntityCall, {locator, typeName, memberName});
}

}  // namespace qor
