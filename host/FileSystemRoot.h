// The folder the simulated IDE keeps its files in.
//
// Every file name the host is given (by a script, a test or the add-in) is
// resolved against the root: a relative name is taken below it, an absolute
// one must lie inside it. Names that lead outside the root (through "..",
// or through a symbolic link, which is followed) resolve to nothing and are
// refused, so a script cannot make the host read or write elsewhere. The
// files themselves are ordinary files: the add-in may read and write them
// by the names the host hands out.
#pragma once

#include <string>

#include "platform/rtl/String.h"

namespace qor::host {

class TFileSystemRoot {
 public:
  // The folder must exist; it is resolved (links followed) once.
  explicit TFileSystemRoot(const String& folder);

  const String& Folder() const { return folder_; }
  // The absolute name of a file inside the root, "" when the name leads
  // outside it or is empty.
  String Resolve(const String& name) const;

  bool Exists(const String& name) const;
  // The file's bytes; EFOpenError for a name outside the root or a missing
  // file.
  std::string Read(const String& name) const;
  // Writes the file atomically; EFCreateError for a name outside the root.
  void Write(const String& name, std::string_view bytes) const;
  // Modification time in seconds since 1970, 0 when the file has none.
  long long Date(const String& name) const;
  // False when either name is outside the root or the system refuses.
  bool Rename(const String& oldName, const String& newName) const;

 private:
  String folder_;  // resolved, without trailing '/'
};

}  // namespace qor::host
