#include "platform/rtl/system/Files.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

String Quoted(const String& path) { return u"\"" + path + u"\""; }

[[noreturn]] void RaiseOpenError(const String& path, int error) {
  throw EFOpenError(u"Cannot open file " + Quoted(path) + u". " + SysErrorMessage(error));
}

[[noreturn]] void RaiseCreateError(const String& path, const String& reason) {
  throw EFCreateError(u"Cannot create file " + Quoted(path) + u". " + reason);
}

[[noreturn]] void RaiseCreateError(const String& path, int error) { RaiseCreateError(path, SysErrorMessage(error)); }

[[noreturn]] void RaiseReadError(const String& path, const String& reason) {
  throw EReadError(u"Cannot read file " + Quoted(path) + u". " + reason);
}

[[noreturn]] void RaiseWriteError(const String& path, int error) {
  throw EWriteError(u"Cannot write file " + Quoted(path) + u". " + SysErrorMessage(error));
}

// The bytes of a path for a system call (ToFileNameBytes). False for an empty
// path and for one holding U+0000, which no system call could see whole.
bool Native(const String& path, std::string& out) {
  if (path.empty() || path.find(u'\0') != String::npos) return false;
  out = ToFileNameBytes(path);
  return true;
}

bool StatOf(const String& path, struct stat& st) {
  std::string native;
  return Native(path, native) && ::stat(native.c_str(), &st) == 0;
}

// Closes a descriptor on every path out of a scope.
class FdGuard {
 public:
  explicit FdGuard(int fd) : fd_(fd) {}
  ~FdGuard() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the result of close().
  int Close() {
    int fd = fd_;
    fd_ = -1;
    return fd >= 0 ? ::close(fd) : 0;
  }

 private:
  int fd_;
};

// Removes the temporary file of an atomic write unless it was renamed.
class TempFileGuard {
 public:
  explicit TempFileGuard(std::string path) : path_(std::move(path)) {}
  ~TempFileGuard() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  void Release() { path_.clear(); }

 private:
  std::string path_;
};

bool WriteAll(int fd, const char* data, size_t size, int& error) {
  while (size > 0) {
    size_t chunk = size < (size_t(1) << 30) ? size : (size_t(1) << 30);
    ssize_t n = ::write(fd, data, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    if (n == 0) {
      error = EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Folder part (without the trailing '/') and name part of a native path.
void SplitNative(const std::string& path, std::string& dir, std::string& name) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir = ".";
    name = path;
  } else {
    dir = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

// The temporary files of a target are named "." + base + ".tmp" and 16
// hexadecimal digits, base being the target's name cut short enough for any
// file system's name limit.
constexpr size_t kTempDigits = 16;

std::string TempPrefixFor(const std::string& name) {
  std::string base = name;
  constexpr size_t kMaxBase = 160;
  if (base.size() > kMaxBase) {
    size_t cut = kMaxBase;
    // Do not cut a UTF-8 sequence in two.
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    base.resize(cut);
  }
  return "." + base + ".tmp";
}

// A name for the temporary file: hidden, derived from the target's name, and
// unlikely to repeat.
std::string TempNameFor(const std::string& name, unsigned attempt) {
  static std::atomic<unsigned long long> counter{0};
  unsigned long long stamp =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  unsigned long long mix = stamp ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL) ^
                           (static_cast<unsigned long long>(::getpid()) << 32) ^ attempt;
  char hex[kTempDigits + 1];
  for (int i = static_cast<int>(kTempDigits) - 1; i >= 0; --i) {
    hex[i] = "0123456789abcdef"[mix & 0xF];
    mix >>= 4;
  }
  hex[kTempDigits] = '\0';
  return TempPrefixFor(name) + hex;
}

bool IsTempNameFor(const std::string& entry, const std::string& prefix) {
  if (entry.size() != prefix.size() + kTempDigits || entry.compare(0, prefix.size(), prefix) != 0) return false;
  for (size_t i = prefix.size(); i < entry.size(); ++i) {
    const char c = entry[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

constexpr size_t kDefaultReadLimit = size_t(1) << 30;  // 1 GiB

int CompareOrdinal(const String& a, const String& b) { return a.compare(b); }

// The normalised form of an absolute path: no empty, "." or ".." components.
std::string NormaliseAbsolute(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    i = j + 1;
  }
  std::string result;
  for (const auto& part : parts) result += "/" + part;
  if (result.empty()) return "/";
  if (path.back() == '/') result += '/';
  return result;
}

std::string CurrentDirNative() {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size())) {
      buffer.resize(std::strlen(buffer.c_str()));
      return buffer;
    }
    if (errno != ERANGE || buffer.size() > (size_t(1) << 20)) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

std::string RealPathOf(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

// The file a write of native replaces: the file a symbolic link names, else
// native itself.
std::string WriteTargetOf(const std::string& native) {
  struct stat st;
  if (::lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    std::string resolved = RealPathOf(native);
    if (!resolved.empty()) return resolved;
  }
  return native;
}

// The file mapped at an address, from /proc/self/maps; empty when not found.
std::string MappedFileOf(const void* address) {
  std::string maps;
  try {
    maps = ReadFileBytes(u"/proc/self/maps", size_t(64) << 20);
  } catch (const Exception&) {
    return std::string();
  }
  const auto where = reinterpret_cast<std::uintptr_t>(address);
  size_t pos = 0;
  while (pos < maps.size()) {
    size_t end = maps.find('\n', pos);
    if (end == std::string::npos) end = maps.size();
    std::string line = maps.substr(pos, end - pos);
    pos = end + 1;
    // start-end perms offset dev inode path
    char* rest = nullptr;
    unsigned long long lo = std::strtoull(line.c_str(), &rest, 16);
    if (!rest || *rest != '-') continue;
    unsigned long long hi = std::strtoull(rest + 1, nullptr, 16);
    if (where < lo || where >= hi) continue;
    size_t slash = line.find('/');
    if (slash == std::string::npos) return std::string();
    std::string file = line.substr(slash);
    const std::string deleted = " (deleted)";
    if (file.size() > deleted.size() && file.compare(file.size() - deleted.size(), deleted.size(), deleted) == 0) {
      file.resize(file.size() - deleted.size());
    }
    return file;
  }
  return std::string();
}

// Takes the lock that marks a temporary as in use; false when the system
// refuses it.
bool LockTemporary(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// The descriptor's file is the one the path names (no link followed).
bool SameFile(int fd, const std::string& path) {
  struct stat opened {
  }, named{};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

// Removes the temporaries of writes of dir/name that no running write holds:
// every write keeps its temporary locked until the rename, and the system
// drops the lock of a process that dies, so a temporary that can be locked
// is a leftover.
void RemoveLeftoversIn(const std::string& dir, const std::string& name) {
  const std::string prefix = TempPrefixFor(name);
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(dirFd), &::closedir);
  if (!listing) {
    ::close(dirFd);
    return;
  }
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(listing.get())) {
    if (IsTempNameFor(entry->d_name, prefix)) candidates.emplace_back(entry->d_name);
  }
  for (const std::string& entry : candidates) {
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = ::openat(dirFd, entry.c_str(), O_RDONLY | kFlags);
    // A temporary keeps its target's permissions: a write-only one opens for writing.
    if (fd < 0 && errno == EACCES) fd = ::openat(dirFd, entry.c_str(), O_WRONLY | kFlags);
    if (fd < 0) continue;
    FdGuard guard(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) continue;  // a write still running holds it
    struct stat opened {
    }, named{};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        ::fstatat(dirFd, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino) {
      ::unlinkat(dirFd, entry.c_str(), 0);
    }
  }
}

}  // namespace

bool FileExists(const String& path) {
  struct stat st;
  return StatOf(path, st) && S_ISREG(st.st_mode);
}

bool DirectoryExists(const String& path) {
  struct stat st;
  return StatOf(path, st) && S_ISDIR(st.st_mode);
}

int FileGetAttr(const String& path) {
  std::string native;
  if (!Native(path, native)) return -1;
  struct stat st;
  if (::lstat(native.c_str(), &st) != 0) return -1;
  int attr = 0;
  if (S_ISLNK(st.st_mode)) {
    attr |= faSymLink;
    // The remaining bits describe what the link points to, when it resolves.
    struct stat target;
    if (::stat(native.c_str(), &target) == 0) st = target;
  }
  if (S_ISDIR(st.st_mode)) {
    attr |= faDirectory;
  } else if (S_ISREG(st.st_mode)) {
    attr |= faArchive;
  }
  // The mode bits, not access(): as the superuser access() reports everything writable.
  if ((st.st_mode & S_IWUSR) == 0) attr |= faReadOnly;
  std::string dir, name;
  std::string trimmed = native;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  SplitNative(trimmed, dir, name);
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") attr |= faHidden;
  return attr;
}

long long FileAge(const String& path) {
  struct stat st;
  if (!StatOf(path, st) || S_ISDIR(st.st_mode)) return -1;
  return static_cast<long long>(st.st_mtime);
}

long long FileAgeNs(const String& path) {
  struct stat st;
  if (!StatOf(path, st) || S_ISDIR(st.st_mode)) return -1;
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + static_cast<long long>(st.st_mtim.tv_nsec);
}

long long FileSize(const String& path) {
  struct stat st;
  if (!StatOf(path, st) || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

std::string ReadFileBytes(const String& path) { return ReadFileBytes(path, kDefaultReadLimit); }

std::string ReadFileBytes(const String& path, size_t maxBytes) {
  std::string native;
  if (!Native(path, native)) RaiseOpenError(path, ENOENT);
  // Non-blocking open, so that a FIFO without a writer cannot hang the caller.
  int fd;
  do {
    fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) RaiseOpenError(path, errno);
  FdGuard guard(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0) RaiseOpenError(path, errno);
  if (S_ISDIR(st.st_mode)) RaiseOpenError(path, EISDIR);
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  String tooLarge = u"The file is larger than " + FromUtf8(std::to_string(maxBytes)) + u" bytes";
  std::string bytes;
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) RaiseReadError(path, tooLarge);
    bytes.reserve(static_cast<size_t>(st.st_size));
  }
  // Read to the end: files of /proc report size 0 and still have content, and a
  // file may grow while it is read. Never beyond the limit. The system copies
  // a file's bytes many times faster to an address aligned on 64 bytes.
  alignas(64) char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseReadError(path, SysErrorMessage(errno));
    }
    if (n == 0) break;
    if (static_cast<size_t>(n) > maxBytes - bytes.size()) RaiseReadError(path, tooLarge);
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

void WriteFileAtomic(const String& path, std::string_view bytes) {
  std::string native;
  if (!Native(path, native)) RaiseCreateError(path, ENOENT);
  if (native.back() == '/') RaiseCreateError(path, EISDIR);

  // Write through a symbolic link to the file it names, as a plain write would,
  // instead of replacing the link by a file.
  const std::string target = WriteTargetOf(native);
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) RaiseCreateError(path, EISDIR);
  // A device or FIFO must never be replaced by a regular file.
  if (exists && !S_ISREG(st.st_mode)) RaiseCreateError(path, u"Not a regular file");
  // Replacing by rename needs only a writable folder; a file its owner made
  // read-only must stay refused, as an in-place write would be. The mode
  // bits decide even for the superuser, whom access() lets write anything.
  if (exists && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) RaiseCreateError(path, EACCES);
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) RaiseCreateError(path, errno);

  std::string dir, name;
  SplitNative(target, dir, name);
  RemoveLeftoversIn(dir, name);
  std::string tempPath;
  int fd = -1;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    tempPath = (dir == "/" ? std::string("/") : dir + "/") + TempNameFor(name, attempt);
    fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
      if (errno != EEXIST && errno != EINTR) break;
      continue;
    }
    // The lock marks the temporary as in use for as long as this write runs
    // (the system drops it when the process dies). A cleaner may have taken
    // the fresh file for a leftover before the lock was in place: then the
    // name no longer leads to it, and another name is tried.
    if (LockTemporary(fd) && SameFile(fd, tempPath)) break;
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) RaiseCreateError(path, errno == 0 ? EEXIST : errno);
  TempFileGuard removeTemp(tempPath);
  FdGuard guard(fd);

  if (exists) {
    // Keep the old file's permissions (and, where allowed, its owner).
    ::fchmod(fd, st.st_mode & 0777);
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
      if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
        // Not permitted for an ordinary user; the file then belongs to the writer.
      }
    }
  }

  int error = 0;
  if (!WriteAll(fd, bytes.data(), bytes.size(), error)) RaiseWriteError(path, error);
  while (::fsync(fd) != 0) {
    if (errno != EINTR) RaiseWriteError(path, errno);
  }
  // Renamed while still open and locked, so that no cleaner takes it for a
  // leftover in between; its bytes are on the disk already.
  if (::rename(tempPath.c_str(), target.c_str()) != 0) RaiseCreateError(path, errno);
  removeTemp.Release();
  guard.Close();

  // Make the rename itself durable; a failure here no longer affects the file's content.
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

void RemoveAtomicWriteLeftovers(const String& path) {
  std::string native;
  if (!Native(path, native) || native.back() == '/') return;
  std::string dir, name;
  SplitNative(WriteTargetOf(native), dir, name);
  RemoveLeftoversIn(dir, name);
}

void WriteFileOrDevice(const String& path, std::string_view bytes) {
  std::string native;
  struct stat st;
  if (!Native(path, native) || ::stat(native.c_str(), &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
    WriteFileAtomic(path, bytes);
    return;
  }
  // As a plain write would: no O_CREAT, no O_TRUNC; a FIFO waits for a reader.
  int fd;
  do {
    fd = ::open(native.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) RaiseCreateError(path, errno);
  FdGuard guard(fd);
  int error = 0;
  if (!WriteAll(fd, bytes.data(), bytes.size(), error)) RaiseWriteError(path, error);
  if (guard.Close() != 0 && errno != EINTR) RaiseWriteError(path, errno);
}

bool DeleteFile(const String& path) {
  std::string native;
  return Native(path, native) && ::unlink(native.c_str()) == 0;
}

bool RenameFile(const String& oldPath, const String& newPath) {
  std::string from, to;
  return Native(oldPath, from) && Native(newPath, to) && ::rename(from.c_str(), to.c_str()) == 0;
}

void CopyFile(const String& source, const String& target) { WriteFileAtomic(target, ReadFileBytes(source)); }

bool CreateDir(const String& path) {
  std::string native;
  return Native(path, native) && ::mkdir(native.c_str(), 0777) == 0;
}

bool ForceDirectories(const String& path) {
  std::string native;
  if (!Native(path, native)) return false;
  size_t pos = 0;
  while (pos < native.size()) {
    size_t slash = native.find('/', pos);
    if (slash == std::string::npos) slash = native.size();
    if (slash > 0) {
      std::string prefix = native.substr(0, slash);
      struct stat st;
      if (::stat(prefix.c_str(), &st) != 0) {
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
      } else if (!S_ISDIR(st.st_mode)) {
        return false;
      }
    }
    pos = slash + 1;
  }
  struct stat st;
  return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveDir(const String& path) {
  std::string native;
  return Native(path, native) && ::rmdir(native.c_str()) == 0;
}

String GetCurrentDir() { return FromUtf8(CurrentDirNative()); }

String ExpandFileName(const String& path) {
  std::string native;
  if (!Native(path, native)) return String();
  if (native[0] != '/') {
    std::string cwd = CurrentDirNative();
    if (cwd.empty() || cwd[0] != '/') return String();
    native = cwd + "/" + native;
  }
  return FromFileNameBytes(NormaliseAbsolute(native));
}

bool GetFileId(const String& path, TFileId& id) {
  struct stat st;
  if (!StatOf(path, st)) return false;
  id.device = static_cast<std::uint64_t>(st.st_dev);
  id.inode = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

std::vector<String> ListDirectory(const String& path) {
  std::vector<String> names;
  std::string native;
  if (!Native(path, native)) return names;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(native.c_str()), &::closedir);
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.push_back(FromUtf8(entry->d_name));
  }
  SafeSort(names, CompareOrdinal);
  return names;
}

String ModuleFileNameOf(const void* address) {
  Dl_info info{};
  link_map* map = nullptr;
  if (::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) {
    return GetExecutableFileName();
  }
  // The program itself has an empty name in the link map; dladdr then reports
  // argv[0], which may be relative or a bare name found on PATH.
  if (!map || !map->l_name || map->l_name[0] == '\0' || !info.dli_fname) return GetExecutableFileName();
  // A library loaded by a relative name keeps that name, which no longer
  // resolves once the current folder changes; the mapping knows the real file.
  std::string name = info.dli_fname;
  if (name[0] != '/') {
    std::string mapped = MappedFileOf(address);
    if (!mapped.empty()) name = mapped;
  }
  std::string resolved = RealPathOf(name);
  return FromUtf8(resolved.empty() ? name : resolved);
}

String GetExecutableFileName() {
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return String();
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      return FromUtf8(buffer);
    }
    if (buffer.size() > (size_t(1) << 20)) return String();
    buffer.resize(buffer.size() * 2);
  }
}

String GetEnvironmentVariable(const String& name) {
  std::string native;
  if (!Native(name, native) || native.find('=') != std::string::npos) return String();
  const char* value = std::getenv(native.c_str());
  return value ? FromUtf8(value) : String();
}

String GetTempDir() {
  const char* value = std::getenv("TMPDIR");
  std::string dir = value && value[0] == '/' ? value : "/tmp";
  if (dir.back() != '/') dir += '/';
  return FromUtf8(dir);
}

}  // namespace qor
