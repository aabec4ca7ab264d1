// The settings store: where every option group of the add-in lives in the
// registry and in which order the groups are read and written.
//
// Below the base key (SettingsBaseKey of the settings version, current
// user), with L = "\Pascal" or "\C#" and the IDE suffix ("\BDS 19") at the
// end of the IDE-dependent keys:
//   L\Language+suffix    the module explorer options of the language
//   L\Editing+suffix     the editing options of the language
//   \Options             TRavonOptions and the IDE integration options
//   \Documentation       the documentation options, "\Profiles\Pascal", "\Profiles\C#"
//   \NavigationHistory   the navigation history options
//   \IdentifierSearch    the identifier search options
//   \SearchBar           the search bars' options
//   \ReservedWordsWizard the reserved-word style of Format Reserved Words
//   \AccelKeyWizard      the accelerator key wizard's parent-control filter
//   \ExcludedModules     the module cache's excluded modules (loaded here)
// and the code snippet files of both languages, the favorites file and the
// navigation history file (explorer/navigation/Favorites.h, NavigationHistory.h). Load first copies the
// ".usage" and ".xml" files shipped beside the library into the user's data
// folders, each only when its target is missing (a "CodeSnippets.xml" to the
// per-user folder, every other file to the local per-user folder).
//
// Errors. Load stops at the first failure of any step (a damaged registry
// file, a value an option cannot take, a data folder that cannot be read or
// written), reports it once through the reporter and answers false: the
// caller then saves nothing, so damaged settings are never overwritten with
// partial data. A damaged store file (snippets, favorites, history) does not
// stop the load: its store reports it and keeps it (foundation/text/StoreFiles.h).
// Save runs every step; a step that fails (also a key that cannot be
// created) is skipped, the first failure is reported once and Save answers
// false. A store lives for one Load or Save. Main thread.
#pragma once

#include <functional>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"

namespace qor {

using TSettingsErrorReporter = std::function<void(const std::exception& e)>;

class TQorSettingsStore {
 public:
  // reporter: where a failure goes; unset, the application's exception
  // handler (nothing without an application).
  TQorSettingsStore(String baseKey, String suffix, TSettingsErrorReporter reporter = {});

  [[nodiscard]] bool Load();
  [[nodiscard]] bool Save();

  // The shipped files of the folder (not its subfolders) with the extension
  // ".usage", then ".xml" (ignoring case).
  void CopyDataFiles(const String& folder);
  void CopyDataFile(const String& fileName);
  // Copies byte for byte when the source exists and the target does not;
  // true when it copied.
  [[nodiscard]] static bool CopyFileIfMissing(const String& source, const String& target);

  const String& BaseKey() const { return baseKey_; }
  const String& Suffix() const { return suffix_; }

 private:
  void Report(const std::exception& e);
  void LoadRegistry();
  void SaveRegistry();

  String baseKey_;
  String suffix_;
  TSettingsErrorReporter reporter_;
  bool reported_ = false;
};

[[nodiscard]] bool LoadSettings(const String& baseKey, const String& suffix, TSettingsErrorReporter reporter = {});
[[nodiscard]] bool SaveSettings(const String& baseKey, const String& suffix, TSettingsErrorReporter reporter = {});

// The folder the shipped data files are copied from: the library's own.
String SettingsDataFolder();

}  // namespace qor
