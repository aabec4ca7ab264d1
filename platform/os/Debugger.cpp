/*
 * Reads the process status line by line up to the tracer entry.
 */
#include "platform/os/Debugger.h"

#include <fstream>
#include <string>

namespace qor {

bool DebuggerPresent() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The label takes 10 characters; stol skips the whitespace after it.
    if (line.rfind("TracerPid:", 0) == 0) return std::stol(line.substr(10)) != 0;
  }
  return false;
}

}  // namespace qor
