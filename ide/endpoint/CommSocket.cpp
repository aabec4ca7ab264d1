/*
 * Carries one call text per connection over a Unix socket, for the serving and the calling side.
 * Start checks the folder, clears a dead socket file, binds and listens, then starts a thread in
 * Serve, which takes each connection through the uid check, the frame read and the acceptor before
 * one answer byte goes back. Stop wakes that thread through a pipe and joins it before closing the
 * descriptors it polls. Both sides transfer bytes through WriteAll and ReadExactly, which work
 * against a fixed point in time, not a timeout per system call.
 */
#include "ide/endpoint/CommSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "ide/endpoint/CommFrame.h"
#include "platform/os/KnownFolders.h"

namespace qor {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as an endless wait; a passed deadline becomes
// one immediate check.
int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for fd to be ready for events until the deadline.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  // The remaining time is computed anew each round, so a signal that interrupts poll does not
  // extend the wait.
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, MsLeft(deadline));
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // The zeroed buffer must keep one byte after the path as its terminator: with Linux's 108-byte
  // sun_path the longest accepted path is 107 bytes.
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

String ErrnoText(const char* what) { return FromUtf8(std::string(what) + ": " + std::strerror(errno)); }

String ParentFolder(const String& path) {
  const std::size_t slash = path.rfind(u'/');
  return slash == String::npos || slash == 0 ? String(u"/") : path.substr(0, slash);
}

// mkdir -p of the folders above the last one, with the default mode.
void MakeParents(const std::string& folder) {
  // Starts at 1 to skip the root slash: "/a/b/c" makes "/a" and "/a/b" and leaves the last folder
  // to the caller. Results are ignored because folders that exist fail too; a real failure shows
  // in the caller's own mkdir.
  for (std::size_t i = 1; i < folder.size(); ++i) {
    if (folder[i] != '/') continue;
    const std::string part = folder.substr(0, i);
    ::mkdir(part.c_str(), 0700);
  }
}

// Connects to the socket at path; -1 when nothing listens there.
int Connect(const std::string& path) {
  sockaddr_un address;
  if (!FillAddress(path, address)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool WriteAll(int fd, std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    if (!WaitFor(fd, POLLOUT, deadline)) return false;
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE, and MSG_DONTWAIT
    // keeps a large send from blocking past the deadline.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads exactly count bytes; false on the end of the stream, an error or
// the deadline.
bool ReadExactly(int fd, std::string& into, std::size_t count, Clock::time_point deadline) {
  // count is the total size to reach, not the amount to add: with the 4 header bytes present and
  // count 14, only 10 more are read.
  while (into.size() < count) {
    if (!WaitFor(fd, POLLIN, deadline)) return false;
    char buffer[4096];
    const std::size_t want = std::min(sizeof buffer, count - into.size());
    const ssize_t n = ::recv(fd, buffer, want, MSG_DONTWAIT);
    if (n == 0) return false;
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return false;
    }
    into.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

String EndpointSocketPath(const String& name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return FromFileNameBytes(runtime) + u"/qor/" + name;
  return GetLocalAppDataFolder() + u"/qor/run/" + name;
}

bool PrepareEndpointFolder(const String& folder, String& why) {
  const std::string bytes = ToFileNameBytes(folder);
  MakeParents(bytes);
  if (::mkdir(bytes.c_str(), 0700) != 0 && errno != EEXIST) {
    why = ErrnoText("cannot create the endpoint folder");
    return false;
  }
  struct stat st;
  if (::lstat(bytes.c_str(), &st) != 0) {
    why = ErrnoText("cannot inspect the endpoint folder");
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    why = u"the endpoint folder is no folder";
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    why = u"the endpoint folder belongs to another user";
    return false;
  }
  // The comparison is exact and includes the special bits, so 0750 and 01700 both fail. An
  // existing folder's mode is not changed, only refused.
  if ((st.st_mode & 07777) != 0700) {
    why = u"the endpoint folder is open to other users";
    return false;
  }
  return true;
}

std::optional<uid_t> KernelPeerUid(int fd) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
    return std::nullopt;
  return credentials.uid;
}

// path_ is declared before pathBytes_ and so initialised first; the bytes must come from it, as
// the parameter is already moved from.
TLocalEndpointServer::TLocalEndpointServer(String path, TAcceptor acceptor)
    : path_(std::move(path)), pathBytes_(ToFileNameBytes(path_)), acceptor_(std::move(acceptor)) {}

TLocalEndpointServer::~TLocalEndpointServer() { Stop(); }

bool TLocalEndpointServer::Start(String& why) {
  if (Running()) return true;
  sockaddr_un address;
  if (!FillAddress(pathBytes_, address)) {
    why = u"the endpoint path is too long for a socket";
    return false;
  }
  if (!PrepareEndpointFolder(ParentFolder(path_), why)) return false;
  struct stat st;
  if (::lstat(pathBytes_.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      why = u"something else than a socket lies at the endpoint path";
      return false;
    }
    const int other = Connect(pathBytes_);
    if (other >= 0) {
      ::close(other);
      why = kEndpointServedElsewhere;
      return false;
    }
    ::unlink(pathBytes_.c_str());  // stale: nobody answers
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    why = ErrnoText("cannot create the socket");
    return false;
  }
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // The text is built before close, which may overwrite errno. EADDRINUSE here means that
    // something was bound at the path after the lstat above.
    why = errno == EADDRINUSE ? String(kEndpointServedElsewhere) : ErrnoText("cannot bind the socket");
    ::close(fd);
    return false;
  }
  if (::chmod(pathBytes_.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
    why = ErrnoText("cannot open the socket");
    ::close(fd);
    ::unlink(pathBytes_.c_str());
    return false;
  }
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    why = ErrnoText("cannot create the wake pipe");
    ::close(fd);
    ::unlink(pathBytes_.c_str());
    return false;
  }
  // Set only after the last step that returns false, because Running() tests listenFd_, and before
  // the thread starts, because Serve reads these members without a lock.
  listenFd_ = fd;
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];
  if (!peerUid_) peerUid_ = &KernelPeerUid;
  thread_ = std::thread([this] { Serve(); });
  return true;
}

void TLocalEndpointServer::Stop() {
  if (!Running()) return;
  const char byte = 'x';
  // Serve polls without a timeout, so this byte is what makes it return. The join also waits for a
  // connection in hand, acceptor included: an acceptor that waits for the thread calling Stop must
  // be released first.
  [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &byte, 1);
  if (thread_.joinable()) thread_.join();
  ::close(listenFd_);
  ::close(wakeRead_);
  ::close(wakeWrite_);
  listenFd_ = wakeRead_ = wakeWrite_ = -1;
  // Only our own socket: a later instance may have replaced a stale one.
  struct stat st;
  if (::lstat(pathBytes_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(pathBytes_.c_str());
}

void TLocalEndpointServer::Serve() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    const int n = ::poll(fds, 2, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Tested before the listening socket, so a stop wins over connections still waiting.
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) continue;
    HandleConnection(fd);
    ::close(fd);
  }
}

void TLocalEndpointServer::HandleConnection(int fd) {
  const std::optional<uid_t> uid = peerUid_(fd);
  // A peer whose user cannot be told counts as foreign.
  if (!uid || *uid != ::geteuid()) {
    ++foreign_;
    return;  // closed unread and unanswered
  }
  const char answer = ReadAndAnswer(fd);
  if (answer == '1') {
    ++accepted_;
  } else {
    ++refused_;
  }
  // The answer gets a fresh deadline, since reading and the acceptor may have used up the first
  // one.
  WriteAll(fd, std::string_view(&answer, 1), Clock::now() + std::chrono::milliseconds(deadlineMs_));
}

char TLocalEndpointServer::ReadAndAnswer(int fd) {
  // One deadline spans both reads: of 2000 ms, a header that takes 1500 leaves 500 for the
  // payload. The acceptor's own time is not limited by it.
  const auto deadline = Clock::now() + std::chrono::milliseconds(deadlineMs_);
  std::string bytes;
  if (!ReadExactly(fd, bytes, kFrameHeaderBytes, deadline)) return '0';
  const std::uint32_t length = FrameLength(bytes);
  if (length > kMaxEndpointFrame) return '0';  // never read
  if (!ReadExactly(fd, bytes, kFrameHeaderBytes + length, deadline)) return '0';
  const TFrameDecode frame = DecodeFrame(bytes);
  if (frame.Status != TFrameStatus::Complete) return '0';
  return acceptor_ && acceptor_(frame.Text) ? '1' : '0';
}

int SendEndpointFrame(const String& path, const std::string& frame, int timeoutMs) {
  const int fd = Connect(ToFileNameBytes(path));
  if (fd < 0) return -1;
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string answer;
  // 0 stands for a refusal, a timeout and a broken connection alike; after a timeout the other
  // side may still have accepted the call.
  int result = 0;
  if (WriteAll(fd, frame, deadline) && ReadExactly(fd, answer, 1, deadline)) result = answer[0] == '1' ? 1 : 0;
  ::close(fd);
  return result;
}

}  // namespace qor
