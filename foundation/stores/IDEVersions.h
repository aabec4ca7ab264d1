// The IDE versions the add-in knows, and its registration as an IDE expert.
//
// An IDE version id is 0 to 22 (Delphi 3 to Delphi 10.2 Tokyo); its major
// number is id + 3 for ids 0 to 4, id - 4 for 5 to 16 and id - 3 for 17 to
// 22 (there is no 13). Other ids have major 0 and empty names, keys and
// library names. Registry keys are '\'-separated names below the current
// user or the local machine.
//
// The add-in is registered with an IDE as the string value "RavonExpert"
// (the full path of its library) in the IDE key's subkey "Experts", under
// the current user and, for ids above 2, the local machine. Library files
// end in ".so" here where the IDE's platform has ".dll"; their base names
// stay (id 22's library is "Qor_DIR19.so").
//
// Registry failures never escape these routines: a key that cannot be
// opened or written is skipped, and a failing read counts as "not found".
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

inline constexpr int kFirstIDEVersion = 0;
inline constexpr int kLastIDEVersion = 22;
// Where the ranges of ids begin: the Borland Developer Studio versions (the
// ids before are Delphi 3 to 7), the CodeGear ones, the Embarcadero ones,
// and the ones after the version 13 that was left out.
inline constexpr int kFirstBdsIDEVersion = 5;
inline constexpr int kFirstCodeGearIDEVersion = 10;
inline constexpr int kFirstEmbarcaderoIDEVersion = 12;
inline constexpr int kFirstIDEVersionAfter13 = 17;
// The first version with an expert library of this add-in, and the first
// one registered under the local machine too.
inline constexpr int kFirstExpertIDEVersion = 2;
inline constexpr int kFirstMachineExpertIDEVersion = 3;
inline constexpr const Char* kExpertValueName = u"RavonExpert";
inline constexpr const Char* kExpertLibraryExt = u".so";

int IDEVersionMajor(int id);
String IDEVersionName(int id);       // "Delphi 5", "Delphi 10.2 Tokyo"
String IDEVersionShortName(int id);  // "Delphi 5", "BDS 19"
String IDERegistryKey(int id);       // "Software\Embarcadero\BDS\19.0"
String ExpertDllName(int id);        // "Qor_DIR19.so"; "" for ids 0, 1 and unknown ids

// The IDE's key exists under the local machine (opened read-only).
bool IDEVersionInstalled(int id);
// IDERegistryKey + "\Experts" ("" for unknown ids).
String IDEExpertsKey(int id);
// "InstallDir" of the key under the local machine, with a trailing '/' when
// not empty; "" when the key or value is missing.
String ReadInstallDir(const String& key);
// ReadInstallDir of the product's settings key of that version.
String ProductInstallDir(int version);
// SettingsBaseKey(13).
String CurrentProductKey();

// When the IDE is installed and the file exists: valueName := fileName in
// the experts key of the current user (created when missing) and, for ids
// above 2, of the local machine. True when at least one write was made.
bool RegisterExpert(const String& valueName, const String& fileName, int id);
// Deletes the value from the current user's experts key (when it exists)
// and, for ids above 2, from the machine's.
void UnregisterExpert(const String& valueName, int id);
// The current user's value, trimmed, is not empty; else, for ids above 2,
// the same test under the local machine.
bool ExpertRegistered(const String& valueName, int id);
// RegisterExpert("RavonExpert", folder with a trailing '/' when not empty +
// ExpertDllName(id), id).
bool RegisterThisExpert(const String& folder, int id);
void UnregisterThisExpert(int id);

}  // namespace qor
