/*
 * Carries settings from major version 12 over to 13, once the user agrees.
 * CopyPreviousVersionSettings runs Execute, which first decides from the two registry keys whether
 * to ask at all, then copies the registry tree and after it the local and roaming data folders.
 * The three copies share no state and report their errors separately, so one that fails does not
 * hold up the next. Existing data of version 13 wins: value by value in the registry, but as a
 * whole for a data folder.
 */
#include "foundation/stores/SettingsCopier.h"

#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/SettingsKey.h"
#include "platform/os/MainLoop.h"
#include "platform/os/Registry.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {
namespace {

constexpr const Char* kCopyFailed = u"Unable to copy Qor settings from previous version.";

bool KeyExists(const String& key) {
  TRegistry reg(TRootKey::CurrentUser, true);
  return reg.KeyExists(u"\\" + key);
}

// Copies the values of source missing from target, then the subkeys, the
// same way. Both keys are absolute paths; target is created.
void MergeKey(const String& source, const String& target) {
  TRegistry from(TRootKey::CurrentUser, true);
  TRegistry to(TRootKey::CurrentUser);
  if (!from.OpenKeyReadOnly(u"\\" + source)) throw EQoToolsException(kCopyFailed);
  if (!to.OpenKey(u"\\" + target, true)) throw EQoToolsException(kCopyFailed);
  TStringList names;
  from.GetValueNames(names);
  for (int i = 0; i < names.Count(); ++i) {
    const String& name = names[i];
    if (to.ValueExists(name)) continue;
    switch (from.GetDataType(name)) {
      case TRegDataType::rdString: to.WriteString(name, from.ReadString(name)); break;
      case TRegDataType::rdExpandString: to.WriteExpandString(name, from.ReadString(name)); break;
      case TRegDataType::rdInteger: to.WriteInteger(name, from.ReadInteger(name)); break;
      case TRegDataType::rdBinary: to.WriteBinaryData(name, from.ReadBinaryData(name)); break;
      case TRegDataType::rdUnknown: break;
    }
  }
  from.GetKeyNames(names);
  // Each level has its own name list and its own pair of open keys, so the recursion leaves this
  // loop undisturbed. With a subkey "A", "...\12.0\A" is merged into "...\13.0\A".
  for (int i = 0; i < names.Count(); ++i) MergeKey(source + u"\\" + names[i], target + u"\\" + names[i]);
}

String VersionDataDir(bool local, int version) {
  const bool current = version >= 13;
  const StringView company = current ? StringView(u"Orvel Software") : StringView(u"TorvanelleTools");
  const StringView product = current ? StringView(u"Qor Lumen") : StringView(u"Lumen");
  const String dir =
      local ? LocalAppDataVersionDir(company, product, version, 0) : AppDataVersionDir(company, product, version, 0);
  // An unknown base folder has to stay "": with a delimiter added it would no longer be empty, and
  // CopyDataFolder's empty() test would let it through.
  return dir.empty() ? dir : IncludeTrailingPathDelimiter(dir);
}

void CopyDataFolder(bool local) {
  const String from = VersionDataDir(local, TQorSettingsCopier::kOldVersion);
  const String to = VersionDataDir(local, kSettingsVersion);
  // This test must come before CopyFolderFiles, which creates the target itself.
  if (from.empty() || to.empty() || DirectoryExists(to) || !DirectoryExists(from)) return;
  try {
    TQorSettingsCopier::CopyFolderFiles(from, to);
  } catch (const std::exception& e) {
    HandleException(e);
  }
}

}  // namespace

String TQorSettingsCopier::LocalDataDir(int version) { return VersionDataDir(true, version); }
String TQorSettingsCopier::RoamingDataDir(int version) { return VersionDataDir(false, version); }

TQorSettingsCopier::TOutcome TQorSettingsCopier::Execute() {
  if (KeyExists(SettingsBaseKey(kSettingsVersion))) return TOutcome::NothingToDo;
  if (!KeyExists(SettingsBaseKey(kOldVersion))) return TOutcome::NothingToDo;
  const TModalResult answer = AskUserCaption(u"Qor Lumen", Format(u"Use Lumen v%d settings?", {kOldVersion}),
                                             TMsgDlgType::mtConfirmation, mbYesNo);
  if (answer != mrYes) return TOutcome::Declined;
  try {
    // If this fails, the new key is still missing and the next start can ask again; folders copied
    // below are then skipped because they exist.
    CopyRegistrySettings();
  } catch (const std::exception& e) {
    HandleException(e);
  }
  CopyDataFolder(true);
  CopyDataFolder(false);
  return TOutcome::Copied;
}

void TQorSettingsCopier::CopyRegistrySettings() {
  try {
    // Must be open before MergeKey writes its first key: an exception that leaves this block skips
    // Commit, and the partial tree is dropped.
    TRegistryTransaction transaction(TRootKey::CurrentUser);
    MergeKey(SettingsBaseKey(kOldVersion), SettingsBaseKey(kSettingsVersion));
    transaction.Commit();
  } catch (const EQoToolsException&) {
    // Already carries its final message; the handler below gives other registry errors the same
    // text.
    throw;
  } catch (const Exception&) {
    throw EQoToolsException(kCopyFailed);
  }
}

void TQorSettingsCopier::CopyFolderFiles(const String& fromDir, const String& toDir) {
  if (!ForceDirectories(toDir)) throw EQoToolsException(Format(u"Unable to create directory %s", {toDir}));
  const String from = IncludeTrailingPathDelimiter(fromDir);
  const String to = IncludeTrailingPathDelimiter(toDir);
  for (const String& name : ListDirectory(from)) {
    if (!FileExists(from + name)) continue;  // folders and anything else that is not a file
    CopyFileByStreams(from + name, to + name);
  }
}

TQorSettingsCopier::TOutcome CopyPreviousVersionSettings() {
  try {
    return TQorSettingsCopier().Execute();
  } catch (const std::exception& e) {
    HandleException(e);
    // Reached when a key check or the question itself throws, since Execute handles copying errors
    // on its own.
    return TQorSettingsCopier::TOutcome::NothingToDo;
  }
}

}  // namespace qor
