/*
 * Turns names given by callers into absolute paths below one fixed folder and does its file work
 * on those paths only. Reading goes through Resolve and writing through ResolveWritable. Both
 * answer "" for a refusal, which each caller turns into its own failure: an exception, false, 0 or
 * a stamp of -1. The constructor fixes folder_; AddReadOnlyFolder widens only what Resolve
 * accepts.
 */
#include "host/core/FileSystemRoot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/Files.h"

namespace qor::host {

namespace {

std::filesystem::path ToPath(const String& name) { return std::filesystem::path(ToUtf8(name)); }

String FromPath(const std::filesystem::path& path) { return FromUtf8(path.generic_string()); }

}  // namespace

TFileSystemRoot::TFileSystemRoot(const String& folder) {
  std::error_code ec;
  auto resolved = std::filesystem::canonical(ToPath(folder), ec);
  if (ec || !std::filesystem::is_directory(resolved, ec)) {
    throw EFOpenError(u"The host's root folder \"" + folder + u"\" does not exist");
  }
  folder_ = FromPath(resolved);
}

namespace {

// Both arguments must be resolved already, since this only compares text. The added "/" keeps
// "/work/ab" from counting as inside "/work/a"; the folder "/" already ends in one. The folder
// itself is not inside.
bool Inside(const String& path, const String& folder) {
  const String prefix = folder == u"/" ? folder : folder + u"/";
  return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool TFileSystemRoot::AddReadOnlyFolder(const String& folder) {
  std::error_code ec;
  auto resolved = std::filesystem::canonical(ToPath(folder), ec);
  if (ec || !std::filesystem::is_directory(resolved, ec)) return false;
  readOnly_.push_back(FromPath(resolved));
  return true;
}

String TFileSystemRoot::ResolveWritable(const String& name) const {
  // The system's calls end a name at its first NUL, so they would see a shorter name than the one
  // checked here.
  if (name.empty() || name.find(u'\0') != String::npos) return String();
  std::filesystem::path path = ToPath(name);
  if (path.is_relative()) path = ToPath(folder_) / path;
  std::error_code ec;
  // Links are followed as far as the path exists, ".." is resolved.
  auto resolved = std::filesystem::weakly_canonical(path, ec);
  if (ec) return String();
  const String result = FromPath(resolved);
  return Inside(result, folder_) ? result : String();
}

String TFileSystemRoot::Resolve(const String& name) const {
  const String inRoot = ResolveWritable(name);
  if (!inRoot.empty() || readOnly_.empty() || name.empty() || name.find(u'\0') != String::npos) return inRoot;
  std::filesystem::path path = ToPath(name);
  // Relative names belong to the root alone; a read-only folder is reached only by an absolute
  // name.
  if (path.is_relative()) return String();
  std::error_code ec;
  auto resolved = std::filesystem::weakly_canonical(path, ec);
  if (ec) return String();
  const String result = FromPath(resolved);
  for (const String& folder : readOnly_) {
    if (Inside(result, folder)) return result;
  }
  return String();
}

bool TFileSystemRoot::Exists(const String& name) const {
  const String path = Resolve(name);
  return !path.empty() && FileExists(path);
}

std::string TFileSystemRoot::Read(const String& name) const {
  const String path = Resolve(name);
  if (path.empty()) throw EFOpenError(u"Cannot open file \"" + name + u"\": outside the host's folder");
  return ReadFileBytes(path);
}

void TFileSystemRoot::Write(const String& name, std::string_view bytes) const {
  const String path = ResolveWritable(name);
  if (path.empty()) throw EFCreateError(u"Cannot create file \"" + name + u"\": outside the host's folder");
  WriteFileAtomic(path, bytes);
}

long long TFileSystemRoot::Date(const String& name) const {
  const String path = Resolve(name);
  if (path.empty()) return 0;
  const long long age = FileAge(path);
  return age < 0 ? 0 : age;
}

TFileSystemRoot::TStamp TFileSystemRoot::Stamp(const String& name) const {
  const String path = Resolve(name);
  if (path.empty()) return {};
  const long long time = FileAgeNs(path);
  const long long size = FileSize(path);
  // The two values come from separate calls, so if either fails the whole stamp is -1 rather than
  // half filled.
  if (time < 0 || size < 0) return {};
  return {time, size};
}

bool TFileSystemRoot::Writable(const String& name) const {
  const String path = ResolveWritable(name);
  if (path.empty()) return false;
  const std::string native = ToFileNameBytes(path);
  struct stat st;
  if (::stat(native.c_str(), &st) != 0) return errno == ENOENT;
  // access() lets the superuser write whatever the mode says, so the mode bits are tested as well:
  // a file with mode 0444 is not writable even for root.
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(native.c_str(), W_OK) == 0;
}

bool TFileSystemRoot::Rename(const String& oldName, const String& newName) const {
  // Both ends are checked, so a file can be moved neither out of the root nor in from a read-only
  // folder.
  const String from = ResolveWritable(oldName);
  const String to = ResolveWritable(newName);
  if (from.empty() || to.empty()) return false;
  return RenameFile(from, to);
}

}  // namespace qor::host
