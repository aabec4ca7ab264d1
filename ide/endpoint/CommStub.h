// Both sides of the endpoint's calls inside the add-in.
//
//   TQorStub   the serving side: takes call texts (from the socket's I/O
//              thread, or directly from a client in this process), keeps
//              the accepted ones in a bounded queue and runs them on the
//              main thread, one per message posted to its hidden window,
//              in arrival order, each after its caller has its answer
//   TQorProxy  the calling side: sends a call to the endpoint of its name;
//              to a stub of this process directly (a socket client on the
//              main thread would wait for the loop it blocks), else over
//              the user's socket
//
// Accepting (main thread, Accept): the text is read strictly (CommFrame.h)
// and must pass OnAdmit; a refused text, or one that finds the queue full
// (kMaxQueuedCalls), is answered false and nothing runs. An accepted call
// is queued and the window's WM_USER posted.
//
// From another thread (AcceptFromThread, the socket's I/O thread): the text
// is handed to the main thread (WM_USER + 1), which runs Accept; the thread
// waits for that answer until its deadline, as a caller of a window waits
// for the window's thread. A text the main thread has not taken by then is
// dropped for good (it never runs) and answered false; so is every waiting
// text once CancelWaiting was called (before the I/O thread is stopped).
//
// Running (main thread): each WM_USER takes the first queued call and fires
// OnGotoFileLine (1026) or OnLocateEntity (1027); a handler's exception
// never reaches a dialog: its message goes to OnLog (once per second at
// most), and the queue and the window stay in service.
//
// Client errors: an empty remote name raises EQoToolsException
// kUndefinedRemoteName; no stub here and nothing listening at the socket
// raise kCannotFindRemote with the name. A call that timed out or broke
// answers 0.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

#include "ide/endpoint/CommFrame.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/text/String.h"

namespace qor {

inline constexpr const Char* kUndefinedRemoteName = u"Undefined remote name";
inline constexpr const Char* kCannotFindRemote = u"Cannot find remote: %s";
inline constexpr std::size_t kMaxQueuedCalls = 16;

class TQorStub {
 public:
  using TGotoFileLineEvent = std::function<void(const String& fileName, int line, int column)>;
  using TLocateEntityEvent =
      std::function<void(const String& locator, const String& typeName, const String& memberName)>;

  // Main thread: the hidden window; registered as the process's stub of
  // the name (one per name).
  explicit TQorStub(String name = kQorEndpointName);
  ~TQorStub();
  TQorStub(const TQorStub&) = delete;
  TQorStub& operator=(const TQorStub&) = delete;

  const String& Name() const { return name_; }
  HWND Handle() const { return handle_; }

  // Main thread; see the header comment.
  [[nodiscard]] bool Accept(StringView callText);
  // Any thread but the main one; see the header comment.
  [[nodiscard]] bool AcceptFromThread(const String& callText, int timeoutMs);
  // Any thread: every waiting and later AcceptFromThread answers false.
  void CancelWaiting();
  // Any thread.
  std::size_t QueuedCalls() const;

  // Main thread, before a parsed call is queued: false refuses it; may
  // rewrite its arguments (a file name made canonical). Unset: admitted.
  std::function<bool(TEndpointCall& call)> OnAdmit;
  TGotoFileLineEvent OnGotoFileLine;
  TLocateEntityEvent OnLocateEntity;
  // A line about a call that failed; unset: nothing is written.
  std::function<void(const String& line)> OnLog;

 private:
  struct TRequest {
    String text;
    std::mutex lock;
    std::condition_variable done;
    bool answered = false;
    bool abandoned = false;
    bool accepted = false;
  };

  void WndProc(TMessage& message);
  void TakeRequests();
  void ProcessNextCall();
  void RunCall(const TEndpointCall& call);
  void Log(const String& line);

  String name_;
  HWND handle_ = 0;
  mutable std::mutex lock_;
  std::deque<TEndpointCall> queue_;
  std::deque<std::shared_ptr<TRequest>> requests_;
  bool cancelled_ = false;
  std::uint32_t lastLogTick_ = 0;
  bool logged_ = false;
};

// The stub of that name in this process, or nullptr (main thread).
TQorStub* FindLocalStub(const String& name);

// One argument of a call: the kinds with a defined text.
using TCallArgument = std::variant<int, bool, String>;

// Main thread (the stubs of this process are looked up there).
class TDotNetProxy {
 public:
  explicit TDotNetProxy(String remoteName) : remoteName_(std::move(remoteName)) {}
  virtual ~TDotNetProxy() = default;

  const String& RemoteName() const { return remoteName_; }
  // Integers in decimal, Booleans as 0 or 1, texts as they are, joined as
  // comma text; then SendCall.
  int Call(int id, const std::vector<TCallArgument>& arguments);
  // See the header comment; an id outside 0 .. 99999 raises
  // EQoToolsException before anything is sent.
  int SendCall(int id, const String& argumentText);
  // A stub of the name in this process, or a socket that answers.
  bool IsAvailable() const;

 private:
  String remoteName_;
};

class TQorProxy : public TDotNetProxy {
 public:
  TQorProxy() : TDotNetProxy(kQorEndpointName) {}
  int GotoFileLine(const String& fileName, int line, int column);
  int LocateEntity(const String& locator, const String& typeName, const String& memberName);
};

}  // namespace qor
