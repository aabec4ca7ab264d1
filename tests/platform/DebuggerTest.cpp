// Whether a debugger is attached: not in a plain run, and yes in a child
// process whose parent has become its tracer.
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/os/Debugger.h"

namespace qor {
namespace {

TEST(DebuggerTest, ATracedProcessSeesItsDebugger) {
  const bool traced = DebuggerPresent();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (DebuggerPresent() != traced) _exit(3);
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(77);
    _exit(DebuggerPresent() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_FAIL() << "this process may not be traced";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace qor
