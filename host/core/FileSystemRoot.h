// The folder the simulated IDE keeps its files in.
//
// Every file name the host is given (by a script, a test or the add-in) is
// resolved against the root: a relative name is taken below it, an absolute
// one must lie inside it. Names that lead outside the root (through "..",
// or through a symbolic link, which is followed) resolve to nothing and are
// refused, so a script cannot make the host read or write elsewhere. The
// files themselves are ordinary files: the add-in may read and write them
// by the names the host hands out.
//
// Folders added with AddReadOnlyFolder may be read from as well (a script
// opens a file that lies elsewhere): their files resolve, but writing and
// renaming take only names inside the root.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/text/String.h"

namespace qor::host {

class TFileSystemRoot {
 public:
  // The folder must exist; it is resolved (links followed) once.
  explicit TFileSystemRoot(const String& folder);

  const String& Folder() const { return folder_; }
  // Files below folder resolve too, for reading; false when the folder
  // does not exist.
  [[nodiscard]] bool AddReadOnlyFolder(const String& folder);
  // The absolute name of a file inside the root or a read-only folder, ""
  // when the name leads outside them or is empty.
  String Resolve(const String& name) const;
  // The same, but inside the root only: the names that may be written.
  String ResolveWritable(const String& name) const;

  bool Exists(const String& name) const;
  // The file's bytes; EFOpenError for a name outside the root or a missing
  // file.
  std::string Read(const String& name) const;
  // Writes the file atomically; EFCreateError for a name outside the root
  // (a read-only folder's included).
  void Write(const String& name, std::string_view bytes) const;
  // Modification time in seconds since 1970, 0 when the file has none.
  long long Date(const String& name) const;
  // Modification time in nanoseconds and size; both -1 when the file is
  // missing or outside the folders.
  struct TStamp {
    long long time = -1;
    long long size = -1;
  };
  TStamp Stamp(const String& name) const;
  // The file may be written: inside the root, and its mode has a write bit
  // that lets this process write (the mode decides even for the superuser).
  // A missing file inside the root may be created.
  bool Writable(const String& name) const;
  // False when either name is outside the root or the system refuses.
  [[nodiscard]] bool Rename(const String& oldName, const String& newName) const;

 private:
  String folder_;                 // resolved, without trailing '/'
  std::vector<String> readOnly_;  // the same
};

}  // namespace qor::host
