// The product's folders: per-user roaming and local data, and the folder the
// publisher's tools share.
//
// UserDataDir is "<roaming>/Orvel Software/Qor Lumen/13.0/" (roaming
// application data, $XDG_CONFIG_HOME), LocalUserDataDir the same under the
// local application data ($XDG_DATA_HOME). The shared folder is remembered
// in the registry store as the string value "RootDir" of the key
// "Software\Orvel Software\Shared" (the current user's first, then the
// machine's); by default it is "<roaming>/Orvel Software/Shared/".
//
// Every folder these routines answer ends in '/' and is "ensured" once per
// process: when it is not in the checked-folders list (compared ignoring
// case) it is added, created with its missing parents when it does not
// exist, and when it still does not exist an error box without caption
// tells so through AskUser (foundation/core/UserQuestions.h). The folder is
// answered in every case. An unknown application-data folder gives ""
// (nothing is created at the file-system root). Safe to call from any
// thread; the boxes reach the dialog service only on the thread that
// installed the question routing.
#pragma once

#include <vector>

#include "platform/os/Registry.h"
#include "platform/rtl/text/String.h"

namespace qor {

inline constexpr const Char* kPublisherFolderName = u"Orvel Software";
inline constexpr const Char* kProductFolderName = u"Qor Lumen";
inline constexpr int kProductMajorVersion = 13;
inline constexpr int kProductMinorVersion = 0;
inline constexpr const Char* kSharedRootKey = u"Software\\Orvel Software\\Shared";
inline constexpr const Char* kSharedRootValue = u"RootDir";

// "<roaming>/Orvel Software/<product>/<version>.0/", ensured ("Unable to
// create App Data Directory:\r\n%s").
String ProductAppDataDir(StringView product, int version);
// The same under the local application data ("Unable to create Local App
// Data Directory:\r\n%s").
String ProductLocalAppDataDir(StringView product, int version);
String UserDataDir();       // ProductAppDataDir("Qor Lumen", 13)
String LocalUserDataDir();  // ProductLocalAppDataDir("Qor Lumen", 13)

// "RootDir" of the shared key under the root, with a trailing '/' when not
// empty; "" when the key or value is missing or the registry fails.
String ReadSharedRootDir(TRootKey root);
// Writes "RootDir" := dir under the current user's shared key (created when
// missing). Registry errors pass on.
void WriteSharedRootDir(const String& dir);

// The shared folder, ending in '/', ensured ("Unable to create Orvel
// Software Shared Directory:\r\n%s"):
//   1. "RootDir" of the current user, else of the machine;
//   2. discarded when it is not an absolute path, or when the program-files
//      folder (the install prefix) is known and the folder lies inside it;
//   3. refused when it lies outside the roaming and the local
//      application-data folders (links and ".." resolved), as the value of
//      a profile copied or moved from elsewhere does: the message view says
//      so once per process (kSharedFolderRefused);
//   4. when there is none, the default "<roaming>/Orvel Software/Shared/",
//      which is written to the current user's key unless it holds it
//      already (a failing write is ignored: the default is found again next
//      time).
// So the folder is resolved below the user's settings at every start, and
// nothing is written outside them.
String SharedDataDir();
inline constexpr const Char* kSharedFolderRefused =
    u"The shared folder %s named in the registry lies outside the settings folders; %s is used instead";
// SharedDataDir + "Templates" (no trailing '/'), created when missing (no
// message on failure); "" when there is no shared folder.
String SharedTemplatesDir();

// The folders checked in this process, in the order they were checked; and
// forgetting them (for tests).
std::vector<String> CheckedFolders();
void ClearCheckedFolders();

}  // namespace qor
