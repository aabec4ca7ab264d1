// Files and folders of the operating system.
//
// Paths are Strings with '/' separators, converted to UTF-8 at the system
// call. Tests that fail return false or an empty value; operations that fail
// raise EInOutError (or EFOpenError / EFCreateError for opening) with the
// file's name and the system's reason in the message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/String.h"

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
// Modification time as seconds since 1970 (UTC), or -1 when unknown.
long long FileAge(const String& path);
long long FileSize(const String& path);  // -1 when unknown

// Whole-file bytes. ReadFileBytes raises EFOpenError when the file cannot be
// opened and EReadError on a read failure.
std::string ReadFileBytes(const String& path);
// Writes a temporary file in the same folder, flushes it and renames it over
// the target, so that a failed write leaves the old file as it was. Raises
// EFCreateError / EWriteError naming the target.
void WriteFileAtomic(const String& path, std::string_view bytes);

bool DeleteFile(const String& path);
bool RenameFile(const String& oldPath, const String& newPath);
// Copies bytes into the target through WriteFileAtomic.
void CopyFile(const String& source, const String& target);
bool CreateDir(const String& path);
bool ForceDirectories(const String& path);  // creates every missing folder
bool RemoveDir(const String& path);          // an empty folder
String GetCurrentDir();
// Absolute, with "." and ".." resolved lexically (links not followed).
String ExpandFileName(const String& path);
// The file's entries (names only, no "." or ".."), sorted ordinally; empty on failure.
std::vector<String> ListDirectory(const String& path);

// The file name of the shared library or program that contains this code.
String GetModuleFileName();
// The program's own file name (/proc/self/exe).
String GetExecutableFileName();

String GetEnvironmentVariable(const String& name);
String GetTempDir();  // $TMPDIR or /tmp, with trailing '/'

}  // namespace qor
