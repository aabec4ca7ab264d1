// Files and folders of the operating system.
//
// Paths are Strings with '/' separators, converted to bytes at the system
// call by ToFileNameBytes (String.h), so a name read with FromFileNameBytes
// opens the file it came from even when it is not UTF-8; an empty path or
// one holding U+0000 names no file. Tests and simple
// operations (delete, rename, folders) report failure by false, -1 or an
// empty value; reading and writing whole files raise EFOpenError /
// EFCreateError / EReadError / EWriteError with the file's name and the
// system's reason in the message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/text/String.h"

namespace qor {

bool FileExists(const String& path);  // a regular file (links followed)
bool DirectoryExists(const String& path);

// Attributes in the platform's bit layout.
enum FileAttribute : unsigned {
  faReadOnly = 0x01,
  faHidden = 0x02,
  faDirectory = 0x10,
  faArchive = 0x20,
  faSymLink = 0x400,
};
// The attributes, or -1 when the path cannot be examined.
int FileGetAttr(const String& path);
// Modification time as seconds since 1970 (UTC), or -1 when unknown or a folder.
long long FileAge(const String& path);
// Modification time in nanoseconds since 1970 (UTC), or -1 when unknown or
// a folder: two saves within one second still differ.
long long FileAgeNs(const String& path);
long long FileSize(const String& path);  // a regular file's size, -1 otherwise

// Whole-file bytes. ReadFileBytes raises EFOpenError when the file cannot be
// opened (a folder included) and EReadError on a read failure or when the
// file holds more than maxBytes (default 1 GiB), so that endless files such
// as /dev/zero are refused instead of exhausting memory.
std::string ReadFileBytes(const String& path);
std::string ReadFileBytes(const String& path, std::size_t maxBytes);
// Writes a temporary file in the same folder, flushes it and renames it over
// the target, so that a failed write leaves the old file as it was. Raises
// EFCreateError / EWriteError naming the target. An existing target keeps its
// permission bits (and owner, where permitted); a new one gets 0666 less the
// umask. A symbolic link is written through (the file it names is replaced,
// the link stays). A target that is not a regular file (a folder, a device)
// or that its permissions make read-only is refused and left alone; a mode
// without any write bit is refused even for the superuser.
//
// A write keeps its temporary locked (flock) until the rename, and removes
// the temporaries of earlier writes of the same file that nobody holds
// locked: those of writers that were killed before their rename, since the
// system drops the locks of a process that ends.
void WriteFileAtomic(const String& path, std::string_view bytes);
// Removes the leftover temporaries of path's writes as WriteFileAtomic does
// (regular files named like them that no running write holds, beside the
// file a symbolic link at path names), without writing.
void RemoveAtomicWriteLeftovers(const String& path);
// As WriteFileAtomic, except that an existing character device or FIFO (a
// terminal, /dev/null, a pipe; links followed) is written in place as a plain
// write would: opened for writing, never created, truncated or replaced.
void WriteFileOrDevice(const String& path, std::string_view bytes);

[[nodiscard]] bool DeleteFile(const String& path);
// The system's rename: an existing file at newPath is replaced.
[[nodiscard]] bool RenameFile(const String& oldPath, const String& newPath);
// Copies bytes into the target through WriteFileAtomic.
void CopyFile(const String& source, const String& target);
[[nodiscard]] bool CreateDir(const String& path);
[[nodiscard]] bool ForceDirectories(const String& path);  // creates every missing folder
[[nodiscard]] bool RemoveDir(const String& path);         // an empty folder
String GetCurrentDir();
// Absolute, with "." and ".." resolved lexically (links not followed) and
// repeated '/' collapsed; a trailing '/' stays. Empty for an empty path.
String ExpandFileName(const String& path);
// Which file a path names (links followed): its device and inode, equal for
// every name of one file. False when the path cannot be examined.
struct TFileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const TFileId&) const = default;
};
bool GetFileId(const String& path, TFileId& id);
// The file's entries (names only, no "." or ".."), sorted ordinally; empty on failure.
std::vector<String> ListDirectory(const String& path);

// The file name of the shared library or program whose image holds address
// (the program's own name when no library's does).
String ModuleFileNameOf(const void* address);
// The file name of the shared library or program that contains the calling
// code. The platform layer is a shared library of its own, so the module is
// told by an anchor of the caller's: every module that includes this header
// has its own copy of these two functions.
static inline void ModuleAnchorOfThisModule() {}
static inline String GetModuleFileName() {
  return ModuleFileNameOf(reinterpret_cast<const void*>(&ModuleAnchorOfThisModule));
}
// The program's own file name (/proc/self/exe).
String GetExecutableFileName();

String GetEnvironmentVariable(const String& name);
String GetTempDir();  // $TMPDIR or /tmp, with trailing '/'

}  // namespace qor
