/*
 * Starts xdg-open on a file without waiting for it, and keeps a mutex-guarded opener that falls
 * back to ShellOpen.
 */
#include "platform/os/ShellOpen.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qor {

bool ShellOpen(const String& fileName) {
  const std::string path = ToUtf8(fileName);
  std::string program = "xdg-open";
  std::vector<char*> argv = {program.data(), const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  // Without a waitpid the ended child would stay a zombie for as long as this process runs.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

TOpenFileHandler TOpenFileHandlerSlot::Exchange(TOpenFileHandler handler) {
  std::lock_guard lock(mutex_);
  TOpenFileHandler previous = std::move(handler_);
  // Storing ShellOpen for an empty handler keeps handler_ callable, so users of Get need no check.
  handler_ = handler ? std::move(handler) : TOpenFileHandler(&ShellOpen);
  return previous;
}

TOpenFileHandler TOpenFileHandlerSlot::Get() const {
  std::lock_guard lock(mutex_);
  return handler_;
}

}  // namespace qor
