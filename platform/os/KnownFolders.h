// The user's and the installation's known folders.
//
// Roaming application data is $XDG_CONFIG_HOME (default ~/.config), local
// application data is $XDG_DATA_HOME (default ~/.local/share), the program
// files folder is the install prefix (QOR_PREFIX, else the folder above the
// one holding the running library or program). Each is returned without a
// trailing '/', or empty when it cannot be told.
#pragma once

#include "platform/rtl/String.h"

namespace qor {

String GetRoamingAppDataFolder();
String GetLocalAppDataFolder();
String GetProgramFilesFolder();
String GetHomeFolder();

}  // namespace qor
