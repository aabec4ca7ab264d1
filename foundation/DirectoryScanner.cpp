// Walking a folder tree.

#include "foundation/DirectoryScanner.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

namespace {

// What the entry is after links are followed; false when it cannot be
// examined (a dangling link, a vanished entry).
bool StatOf(const String& path, struct stat& st) {
  const std::string native = ToUtf8(path);
  return ::stat(native.c_str(), &st) == 0;
}

struct Frame {
  String folder;  // with a trailing '/'
  std::vector<String> names;
  size_t next;
  dev_t device;
  ino_t inode;
};

}  // namespace

void TDirectoryScanner::Scan(const String& folder) {
  // An empty folder name names no folder (not the root of the file system).
  if (folder.empty()) return;
  const String root = IncludeTrailingPathDelimiter(folder);
  struct stat st;
  if (!StatOf(root, st) || !S_ISDIR(st.st_mode)) return;

  std::vector<Frame> frames;
  frames.push_back({root, ListDirectory(root), 0, st.st_dev, st.st_ino});
  while (!frames.empty()) {
    Frame& frame = frames.back();
    if (frame.next >= frame.names.size()) {
      frames.pop_back();
      continue;
    }
    const String& name = frame.names[frame.next++];
    const String path = frame.folder + name;
    if (!StatOf(path, st)) continue;
    if (S_ISDIR(st.st_mode)) {
      if (!recursive_ || name.empty() || name[0] == u'.') continue;
      const int attributes = FileGetAttr(path);
      bool stop = false;
      if (OnDirectory) OnDirectory(path, attributes, stop);
      if (stop) {
        frame.next = frame.names.size();
        continue;
      }
      bool skip = false;
      if (OnSkipDirectory) OnSkipDirectory(path, attributes, skip);
      if (skip) continue;
      bool onPath = false;
      for (const Frame& f : frames) {
        if (f.device == st.st_dev && f.inode == st.st_ino) {
          onPath = true;
          break;
        }
      }
      if (onPath) continue;
      String sub = path + u'/';
      std::vector<String> names = ListDirectory(sub);
      // frame is not used after this point: push_back may move it.
      frames.push_back({std::move(sub), std::move(names), 0, st.st_dev, st.st_ino});
    } else if (S_ISREG(st.st_mode)) {
      if (!extension_.empty() && !AnsiSameText(ExtractFileExt(name), extension_)) continue;
      bool stop = false;
      if (OnFile) OnFile(path, FileGetAttr(path), stop);
      if (stop) frame.next = frame.names.size();
    }
  }
}

}  // namespace qor
