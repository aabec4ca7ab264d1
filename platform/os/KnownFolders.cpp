#include "platform/os/KnownFolders.h"

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/rtl/system/Files.h"

namespace qor {

namespace {

// An absolute folder without trailing '/' (the root stays "/"), or empty for a
// relative or empty one.
std::string AbsoluteFolder(const char* value) {
  if (!value || value[0] != '/') return std::string();
  std::string dir = value;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// The account database's entry of the user running the process: its name
// and home folder; false when there is none.
bool AccountEntry(std::string& name, std::string& home) {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  for (int tries = 0; tries < 8; ++tries) {
    passwd entry{};
    passwd* found = nullptr;
    int rc = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (rc == ERANGE) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (rc != 0 || !found) return false;
    name = found->pw_name ? found->pw_name : "";
    home = found->pw_dir ? found->pw_dir : "";
    return true;
  }
  return false;
}

std::string HomeNative() {
  std::string home = AbsoluteFolder(std::getenv("HOME"));
  if (!home.empty()) return home;
  // No usable $HOME: the account's home folder.
  std::string name, dir;
  if (!AccountEntry(name, dir)) return std::string();
  return AbsoluteFolder(dir.c_str());
}

// An XDG base folder: the variable when it holds an absolute path (relative
// values are ignored, as the XDG rules say), else the home folder + fallback.
String XdgFolder(const char* variable, const char* fallback) {
  std::string dir = AbsoluteFolder(std::getenv(variable));
  if (dir.empty()) {
    std::string home = HomeNative();
    if (home.empty()) return String();
    dir = (home == "/" ? std::string() : home) + fallback;
  }
  return FromUtf8(dir);
}

// The last component of a folder path.
std::string LastName(const std::string& dir) {
  size_t slash = dir.rfind('/');
  return slash == std::string::npos ? dir : dir.substr(slash + 1);
}

std::string ParentOf(const std::string& dir) {
  size_t slash = dir.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : dir.substr(0, slash);
}

}  // namespace

String GetHomeFolder() { return FromUtf8(HomeNative()); }

String GetCurrentUserName() {
  std::string name, home;
  if (AccountEntry(name, home) && !name.empty()) return FromUtf8(name);
  const char* user = std::getenv("USER");
  return user && *user ? FromUtf8(user) : String(u"User");
}

String GetRoamingAppDataFolder() { return XdgFolder("XDG_CONFIG_HOME", "/.config"); }

String GetLocalAppDataFolder() { return XdgFolder("XDG_DATA_HOME", "/.local/share"); }

String InstallPrefixOf(const String& moduleFileName) {
  std::string module = ToUtf8(moduleFileName);
  if (module.empty() || module[0] != '/' || module.back() == '/') return String();
  std::string dir = ParentOf(module);  // the folder holding the module
  std::string parent = ParentOf(dir);
  // A multi-arch or private library folder (lib/x86_64-linux-gnu, lib/qor)
  // sits one level deeper below the prefix than lib/ or bin/ do.
  std::string parentName = LastName(parent);
  if (dir != "/" && (parentName == "lib" || parentName == "lib64" || parentName == "lib32")) {
    return FromUtf8(ParentOf(parent));
  }
  return FromUtf8(parent);
}

String ProgramFilesFolderOf(const String& moduleFileName) {
  std::string prefix = AbsoluteFolder(std::getenv("QOR_PREFIX"));
  if (!prefix.empty()) return FromUtf8(prefix);
  return InstallPrefixOf(moduleFileName);
}

}  // namespace qor
