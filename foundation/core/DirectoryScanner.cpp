// Walking a folder tree.

#include "foundation/core/DirectoryScanner.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// What the entry is after links are followed; false when it cannot be
// examined (a dangling link, a vanished entry).
bool StatOf(const String& path, struct stat& st) {
  const std::string native = ToUtf8(path);
  return ::stat(native.c_str(), &st) == 0;
}

bool IsSymbolicLink(const String& path) {
  const std::string native = ToUtf8(path);
  struct stat st;
  return ::lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The path with every link resolved, "" when it cannot be resolved.
std::string RealPathOf(const String& path) {
  const std::string native = ToUtf8(path);
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(native.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

// Whether a resolved path lies in the resolved root folder (or is it).
bool IsInside(const std::string& real, const std::string& root) {
  if (real.empty() || root.empty()) return false;
  if (root == "/") return true;
  return real.compare(0, root.size(), root) == 0 && (real.size() == root.size() || real[root.size()] == '/');
}

struct Frame {
  String folder;  // with a trailing '/'
  std::vector<String> names;
  size_t next;
};

}  // namespace

void TDirectoryScanner::Scan(const String& folder) {
  // An empty folder name names no folder (not the root of the file system).
  if (folder.empty()) return;
  const String root = IncludeTrailingPathDelimiter(folder);
  struct stat st;
  if (!StatOf(root, st) || !S_ISDIR(st.st_mode)) return;

  // The folders entered so far. The folders on the frames lie in the root
  // (or were reached by links the caller allowed), so only a link can lead
  // out of it.
  std::set<std::pair<dev_t, ino_t>> entered = {{st.st_dev, st.st_ino}};
  const std::string rootReal = followLinksOutsideRoot_ ? std::string() : RealPathOf(root);
  std::vector<Frame> frames;
  frames.push_back({root, ListDirectory(root), 0});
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
      if (!followLinksOutsideRoot_ && IsSymbolicLink(path) && !IsInside(RealPathOf(path), rootReal)) continue;
      const int attributes = FileGetAttr(path);
      bool stop = false;
      if (OnDirectory) OnDirectory(path, attributes, stop);
      if (stop) {
        frame.next = frame.names.size();
        continue;
      }
      bool skip = false;
      if (OnSkipDirectory) OnSkipDirectory(path, attributes, skip);
      if (skip || !entered.insert({st.st_dev, st.st_ino}).second) continue;
      String sub = path + u'/';
      std::vector<String> names = ListDirectory(sub);
      // frame is not used after this point: push_back may move it.
      frames.push_back({std::move(sub), std::move(names), 0});
    } else if (S_ISREG(st.st_mode)) {
      if (!extension_.empty() && !AnsiSameText(ExtractFileExt(name), extension_)) continue;
      bool stop = false;
      if (OnFile) OnFile(path, FileGetAttr(path), stop);
      if (stop) frame.next = frame.names.size();
    }
  }
}

}  // namespace qor
