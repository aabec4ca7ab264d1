// The user's and the installation's known folders.
//
// Roaming application data is $XDG_CONFIG_HOME (default ~/.config), local
// application data is $XDG_DATA_HOME (default ~/.local/share), the program
// files folder is the install prefix (QOR_PREFIX, else the folder above the
// one holding the calling library or program). Each is returned without a
// trailing '/', or empty when it cannot be told.
#pragma once

#include "platform/rtl/system/Files.h"
#include "platform/rtl/text/String.h"

namespace qor {

String GetRoamingAppDataFolder();
String GetLocalAppDataFolder();
// The install prefix for the module (a library or program file name).
String ProgramFilesFolderOf(const String& moduleFileName);
// The install prefix for the calling code's module (see GetModuleFileName).
static inline String GetProgramFilesFolder() { return ProgramFilesFolderOf(GetModuleFileName()); }
String GetHomeFolder();

// The account name of the user running the process: the account database's,
// else $USER, else "User".
String GetCurrentUserName();

// The install prefix for a module's absolute file name: the folder above the
// one holding it, or two above for a subfolder of lib/ (multi-arch or private
// library folders such as lib/x86_64-linux-gnu). Empty for a relative name.
String InstallPrefixOf(const String& moduleFileName);

}  // namespace qor
