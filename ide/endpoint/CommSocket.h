// The endpoint's transport on this system: a Unix domain stream socket in a
// folder only its user can enter, serving only peers of the same user.
//
// Place. EndpointSocketPath(name) is "$XDG_RUNTIME_DIR/qor/NAME", or, when
// that variable is unset or not absolute, "<local application data>/qor/run/NAME".
// PrepareEndpointFolder makes the last folder with mode 0700 and accepts it
// only when lstat shows a folder (no symbolic link) owned by the effective
// user with mode 0700; otherwise the endpoint is not opened. The socket is
// bound in that folder and then set to 0600 (the folder keeps everyone else
// out meanwhile; the process's umask is never touched). A path longer than a
// socket address holds fails cleanly. The abstract namespace is never used:
// it has no permissions.
//
// One endpoint per user: when the path answers a connection (or another
// instance binds it first), Start fails with kEndpointServedElsewhere and
// leaves it alone; a socket file nobody answers on is stale and is
// replaced; anything else at the path is left alone and Start fails.
//
// Serving. One I/O thread accepts connections one at a time. For each, the
// peer's credentials (SO_PEERCRED, or the injected lookup) must name the
// effective user; another peer is closed without a byte read or written.
// Then one frame (CommFrame.h) must arrive within the request deadline
// (2 s); the answer is '1' when the acceptor took the call text, else '0'
// (a frame over the limit, a truncated frame, text that is no clean UTF-8,
// or a call the acceptor refused). The connection is then closed. The
// acceptor runs on the I/O thread and must only queue (see CommStub.h).
//
// Client. SendEndpointFrame connects, sends one frame and reads the answer
// under one deadline: the answer (0 or 1), 0 on a timeout or a broken
// connection, and -1 when nothing listens at the path (no file, refused).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/rtl/text/String.h"

namespace qor {

inline constexpr int kEndpointRequestDeadlineMs = 2000;
// Start's answer when another live socket holds the path.
inline constexpr const Char* kEndpointServedElsewhere = u"another instance serves the endpoint";
inline constexpr int kEndpointClientTimeoutMs = 10000;

// See the header comment.
String EndpointSocketPath(const String& name);
// The folder ready and safe; else false and why.
[[nodiscard]] bool PrepareEndpointFolder(const String& folder, String& why);

class TLocalEndpointServer {
 public:
  // The call text of an accepted frame; true takes it (answer '1').
  using TAcceptor = std::function<bool(const String& callText)>;
  // The user id of the connected peer, nothing when it cannot be told.
  using TPeerUidLookup = std::function<std::optional<uid_t>(int fd)>;

  TLocalEndpointServer(String path, TAcceptor acceptor);
  ~TLocalEndpointServer();
  TLocalEndpointServer(const TLocalEndpointServer&) = delete;
  TLocalEndpointServer& operator=(const TLocalEndpointServer&) = delete;

  // Before Start.
  void SetPeerUidLookup(TPeerUidLookup lookup) { peerUid_ = std::move(lookup); }
  void SetRequestDeadlineMs(int ms) { deadlineMs_ = ms; }

  // Prepares the folder, binds, listens and starts the thread; false and
  // why when any of it fails (nothing is left open then).
  [[nodiscard]] bool Start(String& why);
  // Stops the thread and removes the socket file. Safe more than once.
  void Stop();
  bool Running() const { return listenFd_ >= 0; }
  const String& Path() const { return path_; }

  // Counters (any thread): connections served with '1', answered '0', and
  // closed for another user.
  int Accepted() const { return accepted_.load(); }
  int Refused() const { return refused_.load(); }
  int ForeignPeers() const { return foreign_.load(); }

 private:
  void Serve();
  void HandleConnection(int fd);
  // '1' or '0' for the frame read from fd; nothing when the peer sent
  // nothing readable in time and is merely closed.
  char ReadAndAnswer(int fd);

  String path_;
  std::string pathBytes_;
  TAcceptor acceptor_;
  TPeerUidLookup peerUid_;
  int deadlineMs_ = kEndpointRequestDeadlineMs;
  int listenFd_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::thread thread_;
  std::atomic<int> accepted_{0};
  std::atomic<int> refused_{0};
  std::atomic<int> foreign_{0};
};

// The peer's user id from the kernel (SO_PEERCRED).
std::optional<uid_t> KernelPeerUid(int fd);

// See the header comment: 1, 0, or -1 when nothing listens at path.
int SendEndpointFrame(const String& path, const std::string& frame, int timeoutMs = kEndpointClientTimeoutMs);

}  // namespace qor
