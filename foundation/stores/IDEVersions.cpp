/*
 * Turns an id into names, registry paths and a library file name, and uses these to find an
 * installed IDE and to write, test or delete the add-in's value in it. Paths are built in one
 * chain, IDEVersionMajor to IDERegistryKey to IDEExpertsKey, and an empty string passes along it
 * as the sign of an unknown id. No state is kept: each registry access opens its own TRegistry and
 * turns an exception into false, an empty text or no action.
 */
#include "foundation/stores/IDEVersions.h"

#include "foundation/core/QoStrUtils.h"
#include "foundation/stores/SettingsKey.h"
#include "platform/os/Registry.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

bool ValidId(int id) { return id >= kFirstIDEVersion && id <= kLastIDEVersion; }

// The display names that are not made from a format (the BDS ids).
constexpr const Char* kBdsNames[] = {
    u"C# Builder",  u"Delphi 8",   u"Delphi 2005", u"Delphi 2006",         u"Delphi 2007",        u"Delphi 2009",
    u"Delphi 2010", u"Delphi XE",  u"Delphi XE2",  u"Delphi XE3",          u"Delphi XE4",         u"Delphi XE5",
    u"Delphi XE6",  u"Delphi XE7", u"Delphi XE8",  u"Delphi 10.0 Seattle", u"Delphi 10.1 Berlin", u"Delphi 10.2 Tokyo"};

// IDEVersionName indexes this table by id - 5, so with a name missing it would read past the end:
// ids 5 to 22 need 18 names.
static_assert(std::size(kBdsNames) == kLastIDEVersion - kFirstBdsIDEVersion + 1);

bool WriteExpertValue(TRootKey root, const String& key, const String& valueName, const String& fileName) {
  try {
    TRegistry reg(root);
    if (!reg.OpenKey(key, true)) return false;
    reg.WriteString(valueName, fileName);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

void DeleteExpertValue(TRootKey root, const String& key, const String& valueName) {
  try {
    TRegistry reg(root);
    // Opened with false so that deleting never creates the key.
    if (reg.OpenKey(key, false)) reg.DeleteValue(valueName);
  } catch (const Exception&) {
    // A key without access is skipped.
  }
}

bool ExpertValueSet(TRootKey root, const String& key, const String& valueName) {
  try {
    TRegistry reg(root, true);
    // The order matters: ReadString runs only on a value that exists, and a blank text counts as
    // not set.
    return reg.OpenKeyReadOnly(key) && reg.ValueExists(valueName) && !Trim(reg.ReadString(valueName)).empty();
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace

int IDEVersionMajor(int id) {
  if (id >= kFirstIDEVersion && id < kFirstBdsIDEVersion) return id + 3;
  // Major 13 is skipped between this range and the next: id 16 gives 12 and id 17 gives 14.
  if (id >= kFirstBdsIDEVersion && id < kFirstIDEVersionAfter13) return id - 4;
  if (id >= kFirstIDEVersionAfter13 && id <= kLastIDEVersion) return id - 3;
  return 0;
}

String IDEVersionName(int id) {
  if (!ValidId(id)) return String();
  if (id < kFirstBdsIDEVersion) return Format(u"Delphi %d", {IDEVersionMajor(id)});
  return kBdsNames[id - kFirstBdsIDEVersion];
}

String IDEVersionShortName(int id) {
  if (!ValidId(id)) return String();
  return Format(id < kFirstBdsIDEVersion ? u"Delphi %d" : u"BDS %d", {IDEVersionMajor(id)});
}

String IDERegistryKey(int id) {
  if (!ValidId(id)) return String();
  // The first bound above the id wins, so the bounds must stay in ascending order: id 9 gives BDS
  // 5.0 in the second format, id 10 gives BDS 6.0 in the third.
  const Char* format = id < kFirstBdsIDEVersion           ? u"Software\\Borland\\Delphi\\%d.0"
                       : id < kFirstCodeGearIDEVersion    ? u"Software\\Borland\\BDS\\%d.0"
                       : id < kFirstEmbarcaderoIDEVersion ? u"Software\\CodeGear\\BDS\\%d.0"
                                                          : u"Software\\Embarcadero\\BDS\\%d.0";
  return Format(format, {IDEVersionMajor(id)});
}

String ExpertDllName(int id) {
  if (!ValidId(id) || id < kFirstExpertIDEVersion) return String();
  // The last id has to be tested first, since the third form would name it Qor_BDS19. Id 2 gives
  // RavonD5.so.
  String base = id == kLastIDEVersion      ? String(u"Qor_DIR19")
                : id < kFirstBdsIDEVersion ? Format(u"RavonD%d", {IDEVersionMajor(id)})
                                           : Format(u"Qor_BDS%d", {IDEVersionMajor(id)});
  return base + kExpertLibraryExt;
}

bool IDEVersionInstalled(int id) {
  String key = IDERegistryKey(id);
  if (key.empty()) return false;
  try {
    TRegistry reg(TRootKey::LocalMachine, true);
    return reg.OpenKeyReadOnly(key);
  } catch (const Exception&) {
    return false;
  }
}

String IDEExpertsKey(int id) {
  String key = IDERegistryKey(id);
  return key.empty() ? String() : key + u"\\Experts";
}

String ReadInstallDir(const String& key) {
  if (key.empty()) return String();
  String dir;
  try {
    TRegistry reg(TRootKey::LocalMachine, true);
    if (!reg.OpenKeyReadOnly(key) || !reg.ValueExists(u"InstallDir")) return String();
    dir = reg.ReadString(u"InstallDir");
  } catch (const Exception&) {
    return String();
  }
  return AddBackslashIfNotEmpty(dir);
}

String ProductInstallDir(int version) { return ReadInstallDir(SettingsBaseKey(version)); }

String CurrentProductKey() { return SettingsBaseKey(kSettingsVersion); }

bool RegisterExpert(const String& valueName, const String& fileName, int id) {
  // An unknown id stops here too, because its empty key makes IDEVersionInstalled false; the key
  // below is thus never empty.
  if (!IDEVersionInstalled(id) || !FileExists(fileName)) return false;
  String key = IDEExpertsKey(id);
  bool written = WriteExpertValue(TRootKey::CurrentUser, key, valueName, fileName);
  // Tried whatever became of the user's write, so one root without write access does not spoil the
  // other.
  if (id >= kFirstMachineExpertIDEVersion && WriteExpertValue(TRootKey::LocalMachine, key, valueName, fileName))
    written = true;
  return written;
}

void UnregisterExpert(const String& valueName, int id) {
  // There is no test for an installed IDE, so the value can be removed after the IDE's own key is
  // gone from the local machine.
  String key = IDEExpertsKey(id);
  if (key.empty()) return;
  DeleteExpertValue(TRootKey::CurrentUser, key, valueName);
  if (id >= kFirstMachineExpertIDEVersion) DeleteExpertValue(TRootKey::LocalMachine, key, valueName);
}

bool ExpertRegistered(const String& valueName, int id) {
  String key = IDEExpertsKey(id);
  if (key.empty()) return false;
  if (ExpertValueSet(TRootKey::CurrentUser, key, valueName)) return true;
  return id >= kFirstMachineExpertIDEVersion && ExpertValueSet(TRootKey::LocalMachine, key, valueName);
}

bool RegisterThisExpert(const String& folder, int id) {
  String name = ExpertDllName(id);
  if (name.empty()) return false;
  return RegisterExpert(kExpertValueName, AddBackslashIfNotEmpty(folder) + name, id);
}

void UnregisterThisExpert(int id) { UnregisterExpert(kExpertValueName, id); }

}  // namespace qor
