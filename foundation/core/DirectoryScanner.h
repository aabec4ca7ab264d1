// Walking a folder tree: files and subfolders are reported to handlers.
//
// The source indexer, the use-units dialog, the settings store and the
// template indexer collect files with it. Scan(Folder) lists the folder's
// entries in name order (ordinal) and, for each:
//   - a file (a regular file, links followed; sockets, pipes, devices and
//     dangling links are not files here): skipped when Extension is set and
//     the name's extension, from its last dot, differs from it ignoring case;
//     otherwise OnFile is called, and when it sets Stop the listing of this
//     folder ends;
//   - a folder, when Recursive is set: skipped when its name begins with '.'
//     (".git", ".svn"; files beginning with '.' are still reported); else
//     OnDirectory is called (Stop ends this folder's listing), then
//     OnSkipDirectory is asked and, unless it sets Skip, the folder is
//     scanned the same way before the listing goes on. Every folder is
//     entered at most once per scan (by device and inode): one reached again
//     through a symbolic link is reported but not entered, so link loops and
//     diamonds end and no file is reported twice through links to folders;
//   - a symbolic link to a folder outside the scan's root (the folder given
//     to Scan, links resolved), such as a link to "/" or to the home folder
//     inside a source tree: neither reported nor entered, unless
//     FollowLinksOutsideRoot is set. Links to files are reported wherever
//     they lead;
//   - a folder when Recursive is not set: ignored.
// A Stop ends only the listing in which it was set: the parent folder's
// listing goes on with its next entry. A folder that cannot be listed
// (missing, no access) reports nothing and raises nothing. An exception from
// a handler ends the scan and reaches the caller.
//
// Paths given to the handlers are the folder with a trailing '/' followed by
// the entry's name; Attributes are FileGetAttr's bits (platform/os/Files.h).
// The walk keeps its own stack, so deep trees do not deepen the call stack.
#pragma once

#include <functional>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TDirectoryScanner : public TObject {
 public:
  using TEntryEvent = std::function<void(const String& path, int attributes, bool& stop)>;
  using TSkipEvent = std::function<void(const String& path, int attributes, bool& skip)>;

  TDirectoryScanner() = default;

  void Scan(const String& folder);

  // With the leading dot (".pas"); empty: every file.
  const String& Extension() const { return extension_; }
  void SetExtension(const String& extension) { extension_ = extension; }
  // Default true.
  bool Recursive() const { return recursive_; }
  void SetRecursive(bool recursive) { recursive_ = recursive; }
  // Follow links to folders outside the root too (each folder still once).
  // Default false.
  bool FollowLinksOutsideRoot() const { return followLinksOutsideRoot_; }
  void SetFollowLinksOutsideRoot(bool follow) { followLinksOutsideRoot_ = follow; }

  TEntryEvent OnDirectory;
  TEntryEvent OnFile;
  TSkipEvent OnSkipDirectory;

 private:
  String extension_;
  bool recursive_ = true;
  bool followLinksOutsideRoot_ = false;
};

}  // namespace qor
