// Taking over the settings of the previous major version.
//
// Version 13 keeps its settings under SettingsBaseKey(13) and in the data
// folders of "Orvel Software" / "Qor Lumen" 13.0; version 12 kept them under
// SettingsBaseKey(12) and in "TorvanelleTools" / "Lumen" 12.0. The first time
// the add-in loads after an upgrade (the new key missing, the old one there)
// the copier asks "Use Lumen v12 settings?" (caption "Qor Lumen", Yes / No,
// through AskUserCaption, so without a question handler it is answered No).
// Any answer but Yes copies nothing, and the question comes again at the next
// start, since the new key is still missing.
//
// On Yes:
//   - the old key's tree is copied below the new key inside one registry
//     transaction: every key, and every value with its type and data; a value
//     the new key already holds is never replaced. A failure writes nothing
//     (the transaction is dropped) and is reported as EQoToolsException
//     "Unable to copy Qor settings from previous version." to the main loop's
//     exception handler; the folders are copied all the same;
//   - for the local and then the roaming data folder: when the new folder is
//     missing and the old one exists, the new one is created and every file
//     directly in the old folder (not its subfolders) is copied into it. A
//     failure is reported to the exception handler and ends that folder's
//     copying.
//
// The registry copy is a tree copy in the store: no export file, no outside
// program, no text conversion, so values keep their types and every
// character of their data.
//
// Main thread only (it may ask a question).
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

class TQorSettingsCopier {
 public:
  enum class TOutcome {
    NothingToDo,  // the new key exists, or neither key does: no question
    Declined,     // asked, and the answer was not Yes
    Copied,       // asked and answered Yes: the copy ran (failures reported)
  };

  // The major versions copied from and to (12 and kSettingsVersion).
  static constexpr int kOldVersion = 12;

  // The whole take-over described above.
  TOutcome Execute();

  // Copies the old key's tree below the new key, keeping values the new key
  // has. Raises EQoToolsException "Unable to copy Qor settings from previous
  // version." when the old key is missing or the store fails; then nothing
  // was written.
  void CopyRegistrySettings();

  // Creates toDir with its parents and copies every file directly in fromDir
  // into it (replacing files of the same name). Raises the file errors.
  static void CopyFolderFiles(const String& fromDir, const String& toDir);

  // The data folders of a major version, with a trailing '/'.
  static String LocalDataDir(int version);
  static String RoamingDataDir(int version);
};

// The start-up call: runs a copier, and reports any exception to the main
// loop's exception handler instead of raising it.
TQorSettingsCopier::TOutcome CopyPreviousVersionSettings();

}  // namespace qor
