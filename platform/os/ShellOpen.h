// Opening a file with the desktop's default program.
//
// ShellOpen starts xdg-open with the file name as its one argument (an
// argument vector, never a shell command line, so no character of the name
// is interpreted) and does not wait for it: a detached thread reaps the
// child. TOpenFileHandler is the shape of a replaceable opener; the parts
// that open user-editable files keep one, ShellOpen by default, so tests can
// install a double. TOpenFileHandlerSlot holds such an opener where it is
// process-wide.
#pragma once

#include <functional>
#include <mutex>

#include "platform/rtl/text/String.h"

namespace qor {

// Opens a file with the desktop's default program; answers false when that
// could not be started.
using TOpenFileHandler = std::function<bool(const String& fileName)>;

// Starts xdg-open on fileName; answers false when the program could not be
// started (what xdg-open does with the file is not waited for).
bool ShellOpen(const String& fileName);

// A replaceable opener, ShellOpen until another is installed. Thread-safe:
// a caller takes a copy with Get and calls it outside the lock.
class TOpenFileHandlerSlot {
 public:
  // Installs handler (an empty one restores ShellOpen) and answers the one
  // it replaces.
  TOpenFileHandler Exchange(TOpenFileHandler handler);
  TOpenFileHandler Get() const;

 private:
  mutable std::mutex mutex_;
  TOpenFileHandler handler_ = &ShellOpen;
};

}  // namespace qor
