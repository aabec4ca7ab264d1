#include "foundation/stores/ProductFolders.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "foundation/core/MessageServer.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

struct CheckedList {
  std::mutex mutex;
  std::vector<String> folders;
};

CheckedList& Checked() {
  static CheckedList list;
  return list;
}

// Adds the folder to the checked list; false when it was there already.
bool MarkChecked(const String& dir) {
  CheckedList& list = Checked();
  std::lock_guard<std::mutex> lock(list.mutex);
  for (const String& f : list.folders) {
    if (AnsiSameText(f, dir)) return false;
  }
  list.folders.push_back(dir);
  return true;
}

void EnsureFolder(const String& dir, const Char* failureFormat) {
  if (dir.empty() || !MarkChecked(dir)) return;
  if (!DirectoryExists(dir)) static_cast<void>(ForceDirectories(dir));  // checked below
  if (!DirectoryExists(dir)) {
    AskUserCaption(String(), Format(failureFormat, {dir}), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
  }
}

// The folder lies in (or is) the known program-files folder. An unknown
// prefix, or the root, contains nothing.
bool InsideProgramFiles(const String& dir) {
  String programFiles = ExcludeTrailingPathDelimiter(GetProgramFilesDir());
  if (programFiles.empty() || programFiles == u"/") return false;
  return StartsText(IncludeTrailingPathDelimiter(programFiles), IncludeTrailingPathDelimiter(dir));
}

// The folder without its links and "..": the existing part of it resolved
// on disk, the rest lexically.
String ResolvedFolder(const String& dir) {
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::path(ToUtf8(dir)), error);
  if (error) return IncludeTrailingPathDelimiter(ExpandFileName(dir));
  return IncludeTrailingPathDelimiter(ExpandFileName(FromUtf8(resolved.string())));
}

// The folder lies in (or is) the roaming or the local application-data
// folder.
bool InsideSettingsFolders(const String& dir) {
  const String resolved = ResolvedFolder(dir);
  for (const String& known : {GetAppDataDir(), GetLocalAppDataDir()}) {
    if (known.empty()) continue;
    if (resolved.starts_with(ResolvedFolder(known))) return true;
  }
  return false;
}

}  // namespace

String ProductAppDataDir(StringView product, int version) {
  String dir = AddBackslashIfNotEmpty(AppDataVersionDir(kPublisherFolderName, product, version, kProductMinorVersion));
  EnsureFolder(dir, u"Unable to create App Data Directory:\r\n%s");
  return dir;
}

String ProductLocalAppDataDir(StringView product, int version) {
  String dir =
      AddBackslashIfNotEmpty(LocalAppDataVersionDir(kPublisherFolderName, product, version, kProductMinorVersion));
  EnsureFolder(dir, u"Unable to create Local App Data Directory:\r\n%s");
  return dir;
}

String UserDataDir() { return ProductAppDataDir(kProductFolderName, kProductMajorVersion); }

String LocalUserDataDir() { return ProductLocalAppDataDir(kProductFolderName, kProductMajorVersion); }

String ReadSharedRootDir(TRootKey root) {
  String dir;
  try {
    TRegistry reg(root, true);
    if (!reg.OpenKeyReadOnly(kSharedRootKey) || !reg.ValueExists(kSharedRootValue)) return String();
    dir = reg.ReadString(kSharedRootValue);
  } catch (const Exception&) {
    return String();
  }
  return AddBackslashIfNotEmpty(dir);
}

void WriteSharedRootDir(const String& dir) {
  TRegistry reg(TRootKey::CurrentUser);
  if (reg.OpenKey(kSharedRootKey, true)) reg.WriteString(kSharedRootValue, dir);
}

String SharedDataDir() {
  const String roaming = GetAppDataDir();
  if (roaming.empty()) return String();
  const String standard = Format(u"%s/%s/Shared/", {roaming, kPublisherFolderName});
  String dir = ReadSharedRootDir(TRootKey::CurrentUser);
  if (dir.empty()) dir = ReadSharedRootDir(TRootKey::LocalMachine);
  if (!dir.empty() && (!IsAbsolutePath(dir) || InsideProgramFiles(dir))) dir.clear();
  if (!dir.empty() && !InsideSettingsFolders(dir)) {
    // A profile copied or moved from elsewhere names its old folder, and a
    // value may name any folder: nothing is written outside the user's
    // settings folders.
    if (MarkChecked(u"refused:" + dir)) {
      MessageServer().AddText(Format(kSharedFolderRefused, {dir, standard}));
    }
    dir.clear();
  }
  if (dir.empty()) {
    dir = standard;
    try {
      // What reads the value finds the folder in use.
      if (ReadSharedRootDir(TRootKey::CurrentUser) != dir) WriteSharedRootDir(dir);
    } catch (const Exception&) {
      // Not remembered: the same default is found again next time.
    }
  }
  EnsureFolder(dir, u"Unable to create Orvel Software Shared Directory:\r\n%s");
  return dir;
}

String SharedTemplatesDir() {
  String dir = SharedDataDir();
  if (dir.empty()) return String();
  dir = IncludeTrailingPathDelimiter(dir) + u"Templates";
  // A folder that cannot be made fails the first write into it.
  if (!DirectoryExists(dir)) static_cast<void>(ForceDirectories(dir));
  return dir;
}

std::vector<String> CheckedFolders() {
  CheckedList& list = Checked();
  std::lock_guard<std::mutex> lock(list.mutex);
  return list.folders;
}

void ClearCheckedFolders() {
  CheckedList& list = Checked();
  std::lock_guard<std::mutex> lock(list.mutex);
  list.folders.clear();
}

}  // namespace qor
