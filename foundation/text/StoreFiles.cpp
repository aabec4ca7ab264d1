/*
 * Reports damaged store files, puts them aside and writes stores only when their bytes differ. The
 * two aside functions share one name search, and the XML save goes through the plain byte
 * comparison. A process-wide set, guarded by a mutex, remembers what was reported. A caller
 * keeping a damaged file must put it aside before it writes the new content.
 */
#include "foundation/text/StoreFiles.h"

#include <mutex>
#include <set>
#include <tuple>

#include "foundation/core/MessageServer.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/text/Xml.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The most aside copies of one file: the free name is searched this far.
constexpr int kMaxAsideCopies = 1000;

using FileState = std::tuple<String, long long, long long>;

struct Reported {
  std::mutex mutex;
  std::set<FileState> states;
};

Reported& ReportedFiles() {
  static Reported reported;
  return reported;
}

}  // namespace

bool ReportDamagedStoreFile(const String& path, const String& message) {
  // The expanded path makes a relative and a full spelling of one file count as the same state.
  FileState state{ExpandFileName(path), FileSize(path), FileAge(path)};
  {
    // The lock ends before the message is shown, so an open error box does not block other
    // threads, and a nested report of this state returns false instead of waiting on the mutex.
    Reported& reported = ReportedFiles();
    std::lock_guard<std::mutex> lock(reported.mutex);
    if (!reported.states.insert(std::move(state)).second) return false;
  }
  MessageServer().AddText(message);
  MessageServer().ShowMessages();
  AskUser(message, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
  return true;
}

bool WriteStoreFileIfChanged(const String& path, std::string_view bytes) {
  // A different size settles the matter without reading the file.
  if (FileExists(path) && FileSize(path) == static_cast<long long>(bytes.size())) {
    try {
      if (ReadFileBytes(path) == bytes) return false;
    } catch (const Exception&) {
      // Unreadable: written below, which reports what is wrong.
    }
  }
  WriteFileAtomic(path, bytes);
  return true;
}

bool SaveXMLStoreFile(const String& path, const TXMLDocument& document) {
  return WriteStoreFileIfChanged(path, TXMLFiler::XMLToFileBytes(document));
}

String FreeStoreFileAsideName(const String& path) {
  const String base = path + kDamagedFileSuffix;
  for (int i = 0; i < kMaxAsideCopies; ++i) {
    // Index 0 gives the plain suffix, 1 gives ".damaged.1", and the last try is ".damaged.999".
    const String candidate = i == 0 ? base : Format(u"%s.%d", {base, i});
    if (FileGetAttr(candidate) < 0) return candidate;
  }
  throw EFCreateError(Format(u"Cannot create file \"%s\". No free name to keep the damaged file aside", {base}));
}

String KeepStoreFileAside(const String& path) {
  if (FileGetAttr(path) < 0) return String();
  const String candidate = FreeStoreFileAsideName(path);
  CopyFile(path, candidate);
  return candidate;
}

String MoveStoreFileAside(const String& path) {
  if (FileGetAttr(path) < 0) return String();
  const String candidate = FreeStoreFileAsideName(path);
  // RenameFile signals failure by its result, so it is turned into an exception here.
  if (!RenameFile(path, candidate)) {
    throw EFCreateError(Format(u"Cannot create file \"%s\". The damaged file could not be moved aside", {candidate}));
  }
  return candidate;
}

void ForgetReportedStoreFiles() {
  Reported& reported = ReportedFiles();
  std::lock_guard<std::mutex> lock(reported.mutex);
  reported.states.clear();
}

}  // namespace qor
