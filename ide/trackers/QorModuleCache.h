// The module cache of the add-in inside the IDE: the file cache
// (codemodel/cache/FileModuleCache.h) that reads the text of open modules
// from the IDE's edit buffers, follows the IDE's notifications, fills
// itself with the modules of the open editors (and, when asked, of the open
// project group), and answers type questions for the classes and
// interfaces that live only in the packages loaded into the IDE
// (LoadedPackages.h).
//
// Published properties (the main options set them by name): LoadEditorFiles
// (true), LoadProjectFiles (false), ProjectOpenDelay (0 ms: the default
// modules are added at once; else a one-shot timer adds them that long
// after AddDefaultModules) and UsePackageInfo (true).
//
// IDE notifications (through the notifier bundle of OtaNotifications.h):
//   file opened               with LoadEditorFiles, the file's entry
//   package (un)installed     the package types are dropped
//   active project changed    AddProjectFiles
//   buffer modified           the entry is invalidated and moved to the front
//   buffer closed             a modified buffer's entry goes to msStale: its
//                             unsaved text is gone, the file is read again
//   module renamed            the entry of the old name takes the new one;
//                             ".bdsproj" is read as ".dpr", and a name with
//                             another extension than the module's own file
//                             takes the module's; an older entry of the new
//                             name is dropped from the cache
//
// Package types (Pascal only, with UsePackageInfo) come after the file
// cache's answers: GetTopLevelNames adds their names (without a kind),
// FindTypes asks them only when nothing was found, FindDeclaringModule when
// the file cache found nothing. A unit name that is no valid dotted Pascal
// name, where a module name is asked for, raises EQoToolsException
// kIllegalPackageModule (unit name, type name). The types are collected on
// the first question on the main thread and kept until a package is
// installed or uninstalled; another thread sees them only once collected.
// A question for a file location (not NameOnly) reads the IDE's library
// paths, so it belongs to the main thread.
//
// Main thread only, apart from the type queries (see above) and what the
// file cache allows.
#pragma once

#include <memory>
#include <mutex>

#include "codemodel/cache/FileModuleCache.h"
#include "foundation/core/Timers.h"
#include "ide/bridge/LoadedPackages.h"
#include "ide/bridge/OtaNotifications.h"
#include "platform/rtl/classes/TypInfo.h"

namespace qor {

inline constexpr const Char* kIllegalPackageModule = u"Trapped illegal module name %s in package module for type %s";

class TQorModuleCache : public TFileModuleCache, public IPublished {
  QOR_PERSISTENT_CLASS(TQorModuleCache)

 public:
  TQorModuleCache();
  ~TQorModuleCache() override;

  const TClassInfo& PublishedClassInfo() const override;

  // ---- the file cache's operations
  void GetTopLevelNames(TStrings& list, TCodeItems kindMask, TSourceLanguageKind language) override;
  void FindTypes(TSourceLanguageKind language, const String& name, TFindTypesOptions& options) override;
  [[nodiscard]] bool FindDeclaringModule(TSourceLanguageKind language, const String& ident, bool nameOnly,
                                         String& moduleName, TCodeItems kindMask) override;
  // The buffer's whole text, and its file date as the entry's FileAge.
  [[nodiscard]] bool GetEditorSource(TModuleInfo& info, String& text) override;
  [[nodiscard]] bool GetBufferAge(TModuleInfo& info, long long& age) override;
  // LoadDefaultModules now, or when the project timer fires.
  void AddDefaultModules() override;
  bool IsOpenInIDE(const String& fileName) override;
  // The buffer's whole text replaced as one undoable change.
  [[nodiscard]] bool WriteEditorSource(TModuleInfo& info, const String& text) override;
  void Shutdown() override;

  // ---- the IDE's modules
  void LoadDefaultModules();
  // The accepted files of the open edit buffers, in the IDE's order.
  void AddEditorFiles();
  // Per project of the group: its source (".dpr"), then its files, each when
  // accepted; nothing without a group.
  void AddProjectFiles();
  // Locked: the entry of fileName is invalidated and moved to the front.
  void ModuleFileChanged(const String& fileName);

  // ---- the notifications' handlers
  void FileNotification(TOTAFileNotification code, const String& fileName);
  void EditorModified(IOTAEditBuffer* buffer);
  void EditorClosed(IOTAEditBuffer* buffer);
  void ModuleRenamed(IOTAModule* module, const String& oldName, const String& newName);

  // ---- packages
  // Created on first use (main thread); a new object once dropped.
  std::shared_ptr<const TLoadedPackagesTypeInfo> LoadedPackagesInfo();
  // Frees the types; with UsePackageInfo the Pascal type names are rebuilt.
  void DropPackageInfo();
  bool HasPackageInfo() const;

  // ---- settings
  bool LoadEditorFiles() const { return loadEditorFiles_; }
  void SetLoadEditorFiles(bool value) { loadEditorFiles_ = value; }
  bool LoadProjectFiles() const { return loadProjectFiles_; }
  void SetLoadProjectFiles(bool value) { loadProjectFiles_ = value; }
  int ProjectOpenDelay() const;
  // 0 or less frees the timer; else it gets the interval.
  void SetProjectOpenDelay(int ms);
  bool UsePackageInfo() const { return usePackageInfo_; }
  // A change marks the Pascal type names for rebuilding.
  void SetUsePackageInfo(bool value);

  TOTANotifications* Notifications() const { return notifications_.get(); }
  TOneShotTimer* ProjectOpenTimer() const { return projectOpenTimer_.get(); }

 private:
  // The package types when they may be used for the language, else nullptr.
  std::shared_ptr<const TLoadedPackagesTypeInfo> PackageTypesFor(TSourceLanguageKind language);
  // Raises kIllegalPackageModule unless moduleName is a dotted Pascal name.
  static void CheckModuleName(const String& moduleName, const String& typeName);
  void ConnectNotifications();
  void DisconnectNotifications();

  std::unique_ptr<TOTANotifications> notifications_;
  mutable std::mutex packagesLock_;
  std::shared_ptr<const TLoadedPackagesTypeInfo> packagesInfo_;
  std::unique_ptr<TOneShotTimer> projectOpenTimer_;
  bool loadEditorFiles_ = true;
  bool loadProjectFiles_ = false;
  bool usePackageInfo_ = true;
};

// The class the process's cache is made of inside the IDE.
extern const TModuleCacheClass kQorModuleCacheClass;

}  // namespace qor
