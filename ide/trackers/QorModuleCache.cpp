/*
 * Joins a file-based module cache to the running IDE. Module text and file dates are read from
 * open edit buffers, and the list of modules is filled from the editor services and the project
 * group, at once or after a timer delay. IDE notifications then keep entries current by
 * invalidating, renaming or marking them stale. Type queries go to the base cache first and, for
 * Pascal, are completed from a snapshot of the loaded packages' types. That snapshot has its own
 * mutex, separate from the cache lock that guards changes to entries.
 */
#include "ide/trackers/QorModuleCache.h"

#include "codemodel/language/LanguageInterfaces.h"
#include "entityeditors/edits/TypeNames.h"
#include "foundation/core/QoExceptions.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "platform/os/MainLoop.h"
#include "platform/ota/OtaServices.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// An undefined language counts as Pascal, so a query that names no language can still be answered
// from the packages.
bool IsPascal(TSourceLanguageKind language) {
  return language == TSourceLanguageKind::lanPascal || language == TSourceLanguageKind::lanUndefined;
}

void InvalidatePascalTypeNames() {
  if (TTypeNamesStore* store = TypeNamesStore()) store->InvalidateTypeNames(TSourceLanguageKind::lanPascal);
}

std::unique_ptr<TModuleCache> CreateQorModuleCache() { return std::make_unique<TQorModuleCache>(); }

}  // namespace

const TModuleCacheClass kQorModuleCacheClass = {u"TQorModuleCache", &CreateQorModuleCache};

// ---- life -----------------------------------------------------------------------------------------

TQorModuleCache::TQorModuleCache() {
  notifications_ = std::make_unique<TOTANotifications>();
  ConnectNotifications();
  // The file cache's constructor asked its own AddDefaultModules; now the
  // IDE's modules come in.
  ClearModules();
}

TQorModuleCache::~TQorModuleCache() {
  // Runs before any member is freed, so neither the timer nor a notification can call into a
  // half-destroyed cache. The later disconnect just clears the same handlers again.
  TQorModuleCache::Shutdown();
  projectOpenTimer_.reset();
  DisconnectNotifications();
  notifications_.reset();
  std::lock_guard<std::mutex> guard(packagesLock_);
  packagesInfo_.reset();
}

// The timer and the notifications are silenced before the base shuts down, so no callback adds or
// changes modules during that step. The timer object stays, so ProjectOpenDelay still reports its
// interval.
void TQorModuleCache::Shutdown() {
  if (projectOpenTimer_) {
    projectOpenTimer_->SetEnabled(false);
    projectOpenTimer_->OnTimer = nullptr;
  }
  DisconnectNotifications();
  TFileModuleCache::Shutdown();
}

// The handlers capture a bare this, so they must be cleared before the cache is gone. The
// notification's bool& argument is left untouched.
void TQorModuleCache::ConnectNotifications() {
  notifications_->OnFileNotification = [this](TOTAFileNotification code, const String& fileName, bool&) {
    FileNotification(code, fileName);
  };
  notifications_->OnModuleRenamed = [this](IOTAModule* module, const String& oldName, const String& newName) {
    ModuleRenamed(module, oldName, newName);
  };
  notifications_->OnEditorDestroyed = [this](IOTAEditBuffer* buffer) { EditorClosed(buffer); };
  notifications_->OnEditorModified = [this](IOTAEditBuffer* buffer) { EditorModified(buffer); };
}

void TQorModuleCache::DisconnectNotifications() {
  if (!notifications_) return;
  notifications_->OnFileNotification = nullptr;
  notifications_->OnModuleRenamed = nullptr;
  notifications_->OnEditorDestroyed = nullptr;
  notifications_->OnEditorModified = nullptr;
}

const TClassInfo& TQorModuleCache::PublishedClassInfo() const {
  using T = TQorModuleCache;
  static const TClassInfo info = TClassInfoBuilder<T>(u"TQorModuleCache", u"QorModuleCache")
                                     .Boolean(u"LoadEditorFiles", &T::LoadEditorFiles, &T::SetLoadEditorFiles)
                                     .Boolean(u"LoadProjectFiles", &T::LoadProjectFiles, &T::SetLoadProjectFiles)
                                     .Integer(u"ProjectOpenDelay", &T::ProjectOpenDelay, &T::SetProjectOpenDelay)
                                     .Boolean(u"UsePackageInfo", &T::UsePackageInfo, &T::SetUsePackageInfo)
                                     .Build();
  return info;
}

// ---- settings -------------------------------------------------------------------------------------

int TQorModuleCache::ProjectOpenDelay() const {
  return projectOpenTimer_ ? static_cast<int>(projectOpenTimer_->Interval()) : 0;
}

// The timer's existence is itself the setting: zero or less destroys it, and ProjectOpenDelay then
// answers 0. With 500, a timer is created if needed and its interval becomes 500 ms; an existing
// timer just gets the new interval.
void TQorModuleCache::SetProjectOpenDelay(int ms) {
  if (ms <= 0) {
    projectOpenTimer_.reset();
    return;
  }
  if (!projectOpenTimer_) {
    projectOpenTimer_ = std::make_unique<TOneShotTimer>(nullptr);
    projectOpenTimer_->OnTimer = [this](TObject*) { LoadDefaultModules(); };
  }
  projectOpenTimer_->SetInterval(static_cast<std::uint32_t>(ms));
}

void TQorModuleCache::SetUsePackageInfo(bool value) {
  // An unchanged value must not throw away the type names, which would have to be built again. A
  // real change affects Pascal names alone, because PackageTypesFor serves no other language.
  if (usePackageInfo_ == value) return;
  usePackageInfo_ = value;
  InvalidatePascalTypeNames();
}

// ---- the IDE's buffers ----------------------------------------------------------------------------

bool TQorModuleCache::GetEditorSource(TModuleInfo& info, String& text) {
  const auto buffer = ToolsAPIUtils().FindEditBuffer(info.GetFileName());
  if (!buffer) return false;
  // The IDE is asked before the cache lock is taken; the lock covers just the store of the age.
  // The entry thus carries the buffer's date, the same value GetBufferAge reports.
  text = ToolsAPIUtils().ReadEditorText(*buffer);
  const long long age = ToolsAPIUtils().GetBufferFileDate(buffer.get());
  TModuleCacheLock guard(this);
  info.SetFileAge(age);
  return true;
}

bool TQorModuleCache::GetBufferAge(TModuleInfo& info, long long& age) {
  const auto buffer = ToolsAPIUtils().FindEditBuffer(info.GetFileName());
  if (!buffer) return false;
  age = ToolsAPIUtils().GetBufferFileDate(buffer.get());
  return true;
}

bool TQorModuleCache::IsOpenInIDE(const String& fileName) {
  return ToolsAPIUtils().FindEditBuffer(fileName) != nullptr;
}

bool TQorModuleCache::WriteEditorSource(TModuleInfo& info, const String& text) {
  const auto buffer = ToolsAPIUtils().FindEditBuffer(info.GetFileName());
  if (!buffer) return false;
  ToolsAPIUtils().SetEditorText(*buffer, text);
  // Read after the text is written, so the entry gets the date the buffer has with its new
  // content.
  const long long age = ToolsAPIUtils().GetBufferFileDate(buffer.get());
  TModuleCacheLock guard(this);
  info.SetFileAge(age);
  return true;
}

// ---- the IDE's modules ----------------------------------------------------------------------------

void TQorModuleCache::AddDefaultModules() {
  // Without a delay the modules are loaded before this returns. Otherwise the call just arms the
  // timer, and callers must not expect the modules to be present yet.
  if (ProjectOpenDelay() <= 0) {
    LoadDefaultModules();
    return;
  }
  projectOpenTimer_->SetEnabled(true);
}

void TQorModuleCache::LoadDefaultModules() {
  AddEditorFiles();
  AddProjectFiles();
}

void TQorModuleCache::AddEditorFiles() {
  if (!loadEditorFiles_) return;
  const auto editors = QueryService<IOTAEditorServices>(BorlandIDEServices());
  std::shared_ptr<IOTAEditBufferIterator> iterator;
  // Needs the services, a successful call and a non-null iterator; if one is missing, nothing is
  // added.
  if (!editors || !editors->GetEditBufferIterator(iterator) || !iterator) return;
  TStringList names;
  for (int i = 0; i < iterator->GetCount(); ++i) {
    if (const auto buffer = iterator->GetEditBuffer(i)) AddIfAccepted(buffer->GetFileName(), names);
  }
  AddModules(names);
}

// Walks all projects of the group, not just the active one, and collects each project's source
// file ahead of its modules. The names go to the cache in a single AddModules call.
void TQorModuleCache::AddProjectFiles() {
  if (!loadProjectFiles_) return;
  const auto group = ToolsAPIUtils().GetProjectGroup();
  if (!group) return;
  TStringList names;
  for (int p = 0; p < group->GetProjectCount(); ++p) {
    const auto project = group->GetProject(p);
    if (!project) continue;
    AddIfAccepted(TToolsAPIUtils::GetProjectSourceFile(project.get()), names);
    for (int m = 0; m < project->GetModuleCount(); ++m) {
      if (const auto file = project->GetModule(m)) AddIfAccepted(file->GetFileName(), names);
    }
  }
  AddModules(names);
}

// A file the cache does not hold is ignored, not added. Look-up, invalidation and the move up in
// priority happen under one lock, so no other thread holding the cache lock sees a half-made
// change.
void TQorModuleCache::ModuleFileChanged(const String& fileName) {
  TModuleCacheLock guard(this);
  if (const auto info = FindByName(fileName)) {
    info->Invalidate();
    info->Prioritize();
  }
}

// ---- notifications --------------------------------------------------------------------------------

void TQorModuleCache::FileNotification(TOTAFileNotification code, const String& fileName) {
  switch (code) {
    case ofnFileOpened:
      if (loadEditorFiles_) FindOrAddModule(fileName);
      break;
    case ofnPackageInstalled:
    case ofnPackageUninstalled: DropPackageInfo(); break;
    // Goes straight to the project files, without the open delay and without listing the editor
    // buffers again.
    case ofnActiveProjectChanged: AddProjectFiles(); break;
    default: break;
  }
}

void TQorModuleCache::EditorModified(IOTAEditBuffer* buffer) {
  if (buffer) ModuleFileChanged(buffer->GetFileName());
}

void TQorModuleCache::EditorClosed(IOTAEditBuffer* buffer) {
  // Only a buffer closed with unsaved changes matters: the entry may have been parsed from text
  // that vanishes with the buffer, so it is marked stale.
  if (!buffer || !buffer->GetModified()) return;
  const String fileName = buffer->GetFileName();
  if (fileName.empty()) return;
  TModuleCacheLock guard(this);
  if (const auto info = FindByName(fileName)) info->SetState(msStale);
}

void TQorModuleCache::ModuleRenamed(IOTAModule* module, const String& oldName, const String& newName) {
  String from = oldName;
  String to = newName;
  // The cache entry is looked up under the source file's name, not the project file's: a rename of
  // Foo.bdsproj to Bar.bdsproj is handled as Foo.dpr to Bar.dpr.
  if (SameText(ExtractFileExt(from), u".bdsproj")) {
    from = ChangeFileExt(from, u".dpr");
    to = ChangeFileExt(to, u".dpr");
  } else if (module != nullptr) {
    // The aliasing constructor with an empty owner gives a shared_ptr that never deletes the
    // module. It must not be kept beyond this call, since it does not keep the module alive.
    const std::shared_ptr<IOTAModule> held(std::shared_ptr<IOTAModule>(), module);  // not owned
    const String ownExt = ExtractFileExt(ToolsAPIUtils().GetBufferFileName(held));
    // The IDE may report a companion file. If the module's buffer is Unit1.pas and the old name is
    // Unit1.dfm, both names take the .pas extension; a difference in case alone changes nothing.
    if (!SameText(ownExt, ExtractFileExt(from))) {
      from = ChangeFileExt(from, ownExt);
      to = ChangeFileExt(to, ownExt);
    }
  }
  TModuleCacheLock guard(this);
  const auto info = FindByName(from);
  if (!info) return;
  // An older entry of the new name would shadow this one in every look-up.
  if (const auto older = FindByName(to); older && older != info) {
    // The test against info keeps the entry when both names find the same one, which would
    // otherwise be removed by its own rename. The shared pointer keeps the removed entry alive
    // until its Id has been posted.
    GetList().Remove(older.get());
    PostListChanged(false, older->Id());
  }
  info->SetFileName(to);
}

// ---- packages -------------------------------------------------------------------------------------

std::shared_ptr<const TLoadedPackagesTypeInfo> TQorModuleCache::LoadedPackagesInfo() {
  {
    std::lock_guard<std::mutex> guard(packagesLock_);
    // Off the main thread the answer is whatever has been collected so far, possibly null, because
    // collecting asks the IDE. Callers must handle null.
    if (packagesInfo_ || !IsMainThread()) return packagesInfo_;
  }
  // Collected outside the lock (it asks the IDE), kept unless another
  // collection won meanwhile.
  auto collected = std::make_shared<const TLoadedPackagesTypeInfo>();
  std::lock_guard<std::mutex> guard(packagesLock_);
  // Checked again because the lock was released in between. The first snapshot stored wins and the
  // later one is discarded, so callers share one object.
  if (!packagesInfo_) packagesInfo_ = std::move(collected);
  return packagesInfo_;
}

bool TQorModuleCache::HasPackageInfo() const {
  std::lock_guard<std::mutex> guard(packagesLock_);
  return packagesInfo_ != nullptr;
}

void TQorModuleCache::DropPackageInfo() {
  // Declared outside the locked block, so the snapshot is released after the mutex is free.
  // Callers that still hold it can go on using it.
  std::shared_ptr<const TLoadedPackagesTypeInfo> dropped;
  {
    std::lock_guard<std::mutex> guard(packagesLock_);
    dropped = std::move(packagesInfo_);
  }
  // Also outside the mutex, which is not recursive: a call back into LoadedPackagesInfo from here
  // would otherwise block. If nothing had been collected, no type names can depend on it and they
  // are kept.
  if (dropped && usePackageInfo_) InvalidatePascalTypeNames();
}

// Null means no package types are to be used: another language, the setting switched off, or a
// worker thread asking before the main thread has collected them.
std::shared_ptr<const TLoadedPackagesTypeInfo> TQorModuleCache::PackageTypesFor(TSourceLanguageKind language) {
  if (!IsPascal(language) || !usePackageInfo_) return nullptr;
  return LoadedPackagesInfo();
}

void TQorModuleCache::CheckModuleName(const String& moduleName, const String& typeName) {
  if (!TBasicIdentValidator(TSourceLanguageKind::lanPascal).IsValidDottedName(moduleName)) {
    throw EQoToolsException(Format(kIllegalPackageModule, {moduleName, typeName}));
  }
}

// ---- type queries ---------------------------------------------------------------------------------

void TQorModuleCache::GetTopLevelNames(TStrings& list, TCodeItems kindMask, TSourceLanguageKind language) {
  // The base's names come first and matching package types are appended. A name known to both is
  // added a second time unless the list itself rejects duplicates.
  TFileModuleCache::GetTopLevelNames(list, kindMask, language);
  const auto packages = PackageTypesFor(language);
  if (!packages) return;
  for (int i = 0; i < packages->Count(); ++i) {
    const TrvTypeInfo& type = packages->GetItem(i);
    if (kindMask.Contains(TypeKindToEntityKind(type))) list.Add(type.Name);
  }
}

void TQorModuleCache::FindTypes(TSourceLanguageKind language, const String& name, TFindTypesOptions& options) {
  TFileModuleCache::FindTypes(language, name, options);
  // Packages are a fallback here: a single location found by the base ends the search. Without a
  // Locations list there is nowhere to put a result.
  if (options.Locations == nullptr || options.Locations->GetCount() > 0) return;
  const auto packages = PackageTypesFor(language);
  if (!packages) return;
  TCodeItemKind kind = ckNone;
  String moduleName;
  // The requested kinds are narrowed to the class-like ones, so a query for other kinds finds
  // nothing in the packages.
  if (!packages->FindDeclaringModule(name, options.KindMask & kClassLikeKinds, options.NameOnly, kind, moduleName)) {
    return;
  }
  if (options.NameOnly) CheckModuleName(moduleName, name);
  // The list owns the new item; the returned pointer is used just to finish filling it in.
  TTypeLocationItem* item = options.Locations->AddItem(std::make_unique<TTypeLocationItem>(moduleName, kind, name));
  item->Resolved = options.NameOnly;
}

bool TQorModuleCache::FindDeclaringModule(TSourceLanguageKind language, const String& ident, bool nameOnly,
                                          String& moduleName, TCodeItems kindMask) {
  if (TFileModuleCache::FindDeclaringModule(language, ident, nameOnly, moduleName, kindMask)) return true;
  const auto packages = PackageTypesFor(language);
  if (!packages) return false;
  // The package search starts from an empty name, whatever the failed base search left there.
  // Unlike FindTypes, it passes on the caller's whole kind mask.
  moduleName.clear();
  TCodeItemKind kind = ckNone;
  if (!packages->FindDeclaringModule(ident, kindMask, nameOnly, kind, moduleName)) return false;
  // An illegal module name ends in an exception, not in false, and moduleName has already been set
  // by then.
  if (nameOnly) CheckModuleName(moduleName, ident);
  return true;
}

}  // namespace qor
