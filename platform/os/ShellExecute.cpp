/*
 * Starts a program directly through posix_spawn, polls for its end until a deadline and reports
 * the outcome with the exit code. ShellExecuteWait is the switch: it copies the process-wide
 * handler under a mutex and calls it, or falls back to RunProgramAndWait when the slot is empty. A
 * child that outlasts the wait goes to a detached thread, so that it does not stay a zombie.
 */
#include "platform/os/ShellExecute.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace qor {

namespace {

std::mutex g_mutex;
TShellExecuteHandler g_handler;

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // WEXITSTATUS has a meaning only after a normal exit, so a signal is mapped apart: SIGKILL (9)
  // gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

std::vector<String> SplitCommandLine(StringView parameters) {
  std::vector<String> words;
  String word;
  bool inWord = false;
  bool quoted = false;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const Char c = parameters[i];
    // Tested before the plain quote, so that \" adds a character without toggling quoted. A
    // backslash before anything else is kept as it is.
    if (c == u'\\' && i + 1 < parameters.size() && parameters[i + 1] == u'"') {
      word += u'"';
      inWord = true;
      ++i;
    } else if (c == u'"') {
      quoted = !quoted;
      // Marks a word even when the quotes hold nothing, so a "" b gives three words, the middle
      // one empty.
      inWord = true;
    } else if ((c == u' ' || c == u'\t') && !quoted) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

TShellExecuteResult RunProgramAndWait(const TShellExecuteRequest& request, int timeoutMs) {
  TShellExecuteResult result;
  if (request.File.empty()) return result;
  std::string program = ToUtf8(request.File);
  std::vector<std::string> args = {program};
  for (const String& word : SplitCommandLine(request.Parameters)) args.push_back(ToUtf8(word));
  // argv points into the strings of args, so args must be complete before this loop; a later
  // push_back could move them.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string directory = ToUtf8(request.Directory);
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  pid_t pid = 0;
  const bool searched = program.find('/') == std::string::npos;
  const int error = searched ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                             : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return result;

  // A negative timeout counts as 0, which still polls once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      result.Outcome = TShellExecuteOutcome::Finished;
      result.ExitCode = ExitCodeOf(status);
      return result;
    }
    if (done < 0) return result;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  result.Outcome = TShellExecuteOutcome::StillRunning;
  return result;
}

TShellExecuteResult ShellExecuteWait(const TShellExecuteRequest& request, int timeoutMs) {
  // Copied so that the call runs outside the lock: a handler may exchange the slot without
  // deadlock, and a long wait blocks no other caller.
  TShellExecuteHandler handler;
  {
    std::lock_guard lock(g_mutex);
    handler = g_handler;
  }
  return handler ? handler(request, timeoutMs) : RunProgramAndWait(request, timeoutMs);
}

TShellExecuteHandler ExchangeShellExecuteHandler(TShellExecuteHandler handler) {
  std::lock_guard lock(g_mutex);
  return std::exchange(g_handler, std::move(handler));
}

}  // namespace qor
