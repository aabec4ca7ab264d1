// The module cache over source files: entries keyed by file name, the
// files it accepts, their text (an open editor buffer first, which a
// subclass provides), the sweep that notices files changed on disk, the
// user's list of excluded modules, and the known-modules store
// (KnownModules.h) for types of modules it does not hold.
//
//   TQorModuleInfo    an entry with its file name (the full path)
//   TFileModuleCache  the cache; five virtual operations stand for the
//                     IDE's buffers and are answered "none" here:
//                     GetEditorSource, GetBufferAge, AddDefaultModules,
//                     IsOpenInIDE and WriteEditorSource
//
// File ages are modification times in nanoseconds (FileAgeNs), so two
// saves within a second differ; -1 is "no file".
//
// CheckFileAge (only with the debug switch CheckTimeStamps, and only for an
// entry past msChanged): the age is the buffer's when GetBufferAge has one,
// else the file's; when it differs from the entry's FileAge the entry goes
// to msStale. A file that is gone and not open in the IDE takes its entry
// out of the cache (an entry under an edit lock goes to msStale instead).
//
// The sweep: the FileTimer (a TOneShotTimer of the timer pool, so it runs
// on the main loop's clock) fires 60 s after construction and then checks
// one entry every 100 ms, from the last to the first (its Tag holds the
// next index, the largest integer for "from the end"); after the first it
// waits 60 s again. Entries added during a sweep above the current index
// wait for the next one. It stops for good while ShuttingDown is set or
// the debug switch FileSyncCheck is off.
//
// Excluded modules: a name is a full file name or a bare module name (no
// folder, no extension, so "Unit1" excludes Unit1.pas in any folder and
// case). They are kept below the current user's key ExcludedKey as the
// string values "Count" and "0" .. "n-1". A badly formed list (a value of
// another type) shows one error box, "Qor Lumen: Bad formatted
// ExcludedModules string value in registry", through AskUser, and keeps
// the names read before it.
//
// Texts are read with encoding detection (foundation/text/TextFiles.h): an
// unsupported encoding gives an empty text with the entry's
// UnsupportedEncoding set (the parse then reports it); any other failure
// goes to the application's exception handler; an empty text sets
// msNoSource, and the entry still ends up to date with an empty model.
// WriteModuleText writes a file as UTF-8 with a byte-order mark.
//
// Threads: as the base cache (ModuleCache.h). Everything here runs on the
// main thread but CreateExplorer, which the refresh thread calls and which
// reads only the entry's file name. The entry fields this cache writes
// outside the base's operations (FileAge, UnsupportedEncoding) are written
// under the cache lock. File ages are read from the disk outside it.
//
// Construction starts the sweep and runs ClearModules, which asks the
// base AddDefaultModules of this class (a subclass that adds default
// modules calls ClearModules again from its own constructor). The
// destructor calls Shutdown: the timer is freed, ShuttingDown set, the
// refresh thread stopped, and with PersistentModuleInfo the up-to-date
// models go to the known-modules store, which is saved (once per cache).
#pragma once

#include <climits>
#include <memory>

#include "codemodel/cache/ModuleCache.h"
#include "foundation/core/Timers.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

inline constexpr std::uint32_t kFileSweepIntervalMs = 60000;
inline constexpr std::uint32_t kFileSweepStepMs = 100;
inline constexpr std::intptr_t kFileSweepFromEnd = INT_MAX;
inline constexpr const Char* kExcludedModulesSubKey = u"\\ExcludedModules";
inline constexpr const Char* kBadExcludedModules = u"Qor Lumen: Bad formatted ExcludedModules string value in registry";

class TQorModuleInfo : public TModuleInfo {
 public:
  TQorModuleInfo() = default;
  explicit TQorModuleInfo(const String& fileName) : fileName_(fileName) {}

  String GetFileName() const override { return fileName_; }
  void SetFileName(const String& name) override { fileName_ = name; }

 private:
  String fileName_;
};

class TFileModuleCache : public TModuleCache {
  QOR_PERSISTENT_CLASS(TFileModuleCache)

 public:
  TFileModuleCache();
  ~TFileModuleCache() override;

  // ---- the base's operations
  // CheckFileAge of every entry.
  void ApplicationActivated() override;
  // The registry's parser for the entry's file (the silent abort when none).
  std::unique_ptr<TModuleExplorer> CreateExplorer(TModuleInfo& info) override;
  // Not empty, a supported extension, not excluded, and the file exists
  // (a regular file) or is open in the IDE.
  bool AcceptsModule(const String& fileName) override;
  // The cached models' names, then the known-modules store's.
  void GetTopLevelNames(TStrings& list, TCodeItems kindMask, TSourceLanguageKind language) override;
  // The buffer of the entry of fileName (a cache entry or a temporary one,
  // which is not added), else the file read with encoding detection.
  String GetModuleText(const String& fileName) override;
  // The cached models first, then the known-modules store (which skips the
  // modules found already).
  void FindTypes(TSourceLanguageKind language, const String& name, TFindTypesOptions& options) override;
  // The cached models first, then the known-modules store (its module
  // reduced to the bare name when nameOnly).
  [[nodiscard]] bool FindDeclaringModule(TSourceLanguageKind language, const String& ident, bool nameOnly,
                                         String& moduleName, TCodeItems kindMask) override;
  // GetModel of the entry (a synchronous parse when it is not up to date).
  std::shared_ptr<TModuleItem> ModelById(int id) override;
  // GetModel of FindOrAddModule(fileName); nullptr when not accepted.
  std::shared_ptr<TModuleItem> ModelOfFile(const String& fileName) override;
  // The entry of fileName (ignoring case), or a new one when the file is
  // accepted; CheckFileAge runs on it. nullptr when not accepted, or when
  // the check took it out of the cache.
  std::shared_ptr<TModuleInfo> FindOrAddModule(const String& fileName) override;
  // See the top of this header.
  String GetModuleSource(TModuleInfo& info) override;
  // Clear, NextId 0, AddDefaultModules, and the stale sources loaded at
  // once when the list is not empty.
  void ClearModules() override;
  void Shutdown() override;

  // ---- the IDE's buffers (base: none)
  virtual bool GetEditorSource(TModuleInfo& info, String& text);
  virtual bool GetBufferAge(TModuleInfo& info, long long& age);
  virtual void AddDefaultModules();
  virtual bool IsOpenInIDE(const String& fileName);
  virtual bool WriteEditorSource(TModuleInfo& info, const String& text);

  // ---- entries
  // A new entry of the file (Id NextId + 1, NextId moves on) whose model
  // has the file's language (the default one when none); not added.
  std::shared_ptr<TQorModuleInfo> NewModuleInfo(const String& fileName);
  // See the top of this header. Answers whether the entry is still in the
  // cache (false for nullptr).
  bool CheckFileAge(TModuleInfo* info);
  // The buffer when the IDE has one, else the file, as UTF-8 with a mark.
  void WriteModuleText(const String& fileName, const String& text);
  // FindOrAddModule of each name in order.
  void AddModules(const TStrings& fileNames);
  // Appends fileName when accepted and not in list yet (ignoring case).
  void AddIfAccepted(const String& fileName, TStrings& list);
  // The up-to-date models to the known-modules store, which is then saved;
  // once per cache.
  void SaveKnownModules();

  // ---- excluded modules
  const String& ExcludedKey() const { return excludedKey_; }
  void SetExcludedKey(const String& key) { excludedKey_ = key; }
  const TStringList& Excluded() const { return excluded_; }
  bool IsExcluded(const String& fileName) const;
  // Re-reads the list; adds name when it is not empty and not listed, and
  // writes the list back. Cached entries of the module stay.
  bool ExcludeModule(const String& name);
  void LoadExcludedModules();
  // Registry failures pass on (ERegistryException).
  void SaveExcludedModules();

  // ---- the sweep and settings
  TOneShotTimer* FileTimer() const { return fileTimer_.get(); }
  void OnFileCheckTimer();
  bool PersistentModuleInfo() const { return persistentModuleInfo_; }
  void SetPersistentModuleInfo(bool value) { persistentModuleInfo_ = value; }
  bool ShuttingDown() const { return shuttingDown_; }

 private:
  String excludedKey_;
  TStringList excluded_;
  std::unique_ptr<TOneShotTimer> fileTimer_;
  bool persistentModuleInfo_ = false;
  bool shuttingDown_ = false;
  bool knownModulesSaved_ = false;
};

// The process's cache as a file cache; nullptr when it is none.
TFileModuleCache* FileModuleCache();

}  // namespace qor
