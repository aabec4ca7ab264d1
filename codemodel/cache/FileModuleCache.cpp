/*
 * Keeps module entries in step with their files or editor buffers and supplies their text, parsers
 * and models. Files enter through FindOrAddModule, which filters them with AcceptsModule and then
 * runs CheckFileAge; that check drops vanished files and marks changed ones stale. A one-shot
 * timer repeats the check one entry at a time, and ApplicationActivated does so for the whole
 * list. CheckFileAge and GetModuleSource read the disk outside TModuleCacheLock and take it again
 * to store the result. Type queries ask the base cache first, then KnownModulesCache.
 */
#include "codemodel/cache/FileModuleCache.h"

#include <vector>

#include "codemodel/cache/KnownModules.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/DebugOptions.h"
#include "foundation/text/TextFiles.h"
#include "platform/os/MainLoop.h"
#include "platform/os/Registry.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

String BareModuleName(const String& fileName) { return ChangeFileExt(ExtractFileName(fileName), u""); }

}  // namespace

TFileModuleCache::TFileModuleCache() {
  fileTimer_ = std::make_unique<TOneShotTimer>(nullptr);
  fileTimer_->SetInterval(kFileSweepIntervalMs);
  fileTimer_->SetTag(kFileSweepFromEnd);
  fileTimer_->OnTimer = [this](TObject*) { OnFileCheckTimer(); };
  fileTimer_->SetEnabled(true);
  ClearModules();
}

TFileModuleCache::~TFileModuleCache() { TFileModuleCache::Shutdown(); }

// ---- the IDE's buffers --------------------------------------------------------------------

bool TFileModuleCache::GetEditorSource(TModuleInfo&, String&) { return false; }

bool TFileModuleCache::GetBufferAge(TModuleInfo&, long long&) { return false; }

void TFileModuleCache::AddDefaultModules() {}

bool TFileModuleCache::IsOpenInIDE(const String&) { return false; }

bool TFileModuleCache::WriteEditorSource(TModuleInfo&, const String&) { return false; }

// ---- entries ------------------------------------------------------------------------------

std::shared_ptr<TQorModuleInfo> TFileModuleCache::NewModuleInfo(const String& fileName) {
  auto info = std::make_shared<TQorModuleInfo>(fileName);
  {
    // Raising and reading the counter under one lock keeps ids distinct between threads.
    // FindOrAddModule already holds the lock when it calls this, so the lock must be re-entrant.
    TModuleCacheLock guard(this);
    SetNextId(NextId() + 1);
    info->SetId(NextId());
  }
  TSourceLanguageKind language = TSourceLanguageKind::lanUndefined;
  if (TModuleExplorerRegistry* registry = ModuleExplorerRegistry()) language = registry->LanguageOfFile(fileName);
  info->Model()->SetLanguageKind(DefaultLanguageKind(language));
  return info;
}

bool TFileModuleCache::AcceptsModule(const String& fileName) {
  if (fileName.empty()) return false;
  TModuleExplorerRegistry* registry = ModuleExplorerRegistry();
  if (registry == nullptr || !registry->IsSupportedFile(fileName)) return false;
  if (IsExcluded(fileName)) return false;
  return FileExists(fileName) || IsOpenInIDE(fileName);
}

std::shared_ptr<TModuleInfo> TFileModuleCache::FindOrAddModule(const String& fileName) {
  std::shared_ptr<TModuleInfo> info;
  {
    TModuleCacheLock guard(this);
    info = FindByName(fileName);
    if (!info) {
      if (!AcceptsModule(fileName)) return nullptr;
      info = NewModuleInfo(fileName);
      AddModule(info);
    }
  }
  // The check may take the entry off the list again; the local handle keeps it alive meanwhile,
  // and the caller then gets null.
  return CheckFileAge(info.get()) ? info : nullptr;
}

bool TFileModuleCache::CheckFileAge(TModuleInfo* info) {
  if (info == nullptr) return false;
  if (!DebugOptions().CheckTimeStamps()) return info->InCache();
  {
    TModuleCacheLock guard(this);
    if (info->State() <= msChanged || info->State() == msDeleted) return info->InCache();
  }
  // Read from the disk outside the lock.
  long long age = -1;
  bool buffered = GetBufferAge(*info, age);
  if (!buffered) age = FileAgeNs(info->GetFileName());
  const bool gone = !buffered && age < 0 && !IsOpenInIDE(info->GetFileName());
  TModuleCacheLock guard(this);
  // The lock was released during the disk access, so another thread may have changed the state;
  // the test is repeated before acting on the age.
  if (info->State() <= msChanged || info->State() == msDeleted) return info->InCache();
  // A vanished file's locked entry stays listed; its age of -1 then differs from a stored 500,
  // say, and it becomes stale. Remove drops the list's handle before Id is read, so callers must
  // hold their own.
  if (gone && !info->Locked()) {
    GetList().Remove(info);
    PostListChanged(false, info->Id());
    return false;
  }
  if (age != info->FileAge()) info->SetState(msStale);
  return info->InCache();
}

void TFileModuleCache::ApplicationActivated() {
  std::vector<std::shared_ptr<TModuleInfo>> entries;
  {
    TModuleCacheLock guard(this);
    const TModuleInfoList& list = GetList();
    entries.reserve(static_cast<std::size_t>(list.Count()));
    // CheckFileAge can remove entries, so it runs over a copy; the copied handles also keep each
    // entry alive until its turn.
    for (int i = 0; i < list.Count(); ++i) entries.push_back(list.Ptr(i));
  }
  for (const std::shared_ptr<TModuleInfo>& info : entries) CheckFileAge(info.get());
}

std::unique_ptr<TModuleExplorer> TFileModuleCache::CreateExplorer(TModuleInfo& info) {
  TModuleExplorerRegistry* registry = ModuleExplorerRegistry();
  if (registry == nullptr) throw ENoExplorer(u"No module explorer registry: the parsers have not been started");
  return registry->CreateExplorerForFile(info.GetFileName());
}

std::shared_ptr<TModuleItem> TFileModuleCache::ModelById(int id) {
  // The handle is taken under the lock; a parse runs outside it.
  const std::shared_ptr<TModuleInfo> info = FindById(id);
  return info ? GetModel(info.get()) : nullptr;
}

std::shared_ptr<TModuleItem> TFileModuleCache::ModelOfFile(const String& fileName) {
  const std::shared_ptr<TModuleInfo> info = FindOrAddModule(fileName);
  return info ? GetModel(info.get()) : nullptr;
}

String TFileModuleCache::GetModuleText(const String& fileName) {
  std::shared_ptr<TModuleInfo> info = FindByName(fileName);
  // An unlisted file gets a temporary entry just to ask GetEditorSource; it is not added to the
  // list, though it uses up an id.
  if (!info) info = NewModuleInfo(fileName);
  String text;
  if (GetEditorSource(*info, text)) return text;
  return LoadTextFile(fileName);
}

void TFileModuleCache::WriteModuleText(const String& fileName, const String& text) {
  std::shared_ptr<TModuleInfo> info = FindByName(fileName);
  if (!info) info = NewModuleInfo(fileName);
  if (WriteEditorSource(*info, text)) return;
  SaveTextFileUtf8(fileName, text);
}

String TFileModuleCache::GetModuleSource(TModuleInfo& info) {
  {
    TModuleCacheLock guard(this);
    info.SetFileAge(-1);
    info.SetUnsupportedEncoding(false);
  }
  String text;
  if (GetEditorSource(info, text)) return text;
  text.clear();
  const String fileName = info.GetFileName();
  // Taken before the text is read: if the file is written in between, the stored age is the old
  // one and a later CheckFileAge can see the difference.
  long long age = FileAgeNs(fileName);
  bool unsupported = false;
  if (FileExists(fileName)) {
    try {
      int id = 0;
      if (!TryLoadTextFile(fileName, text, id)) {
        unsupported = true;
        text.clear();
      }
    } catch (const std::exception& e) {
      // The failure is reported, not passed on; the caller gets an empty text, and the age does
      // not claim that the file was read.
      age = -1;
      text.clear();
      HandleException(e);
    }
  }
  {
    TModuleCacheLock guard(this);
    info.SetFileAge(age);
    info.SetUnsupportedEncoding(unsupported);
    // Covers a missing, unreadable or unsupported file and also an existing file with no text.
    if (text.empty()) info.SetState(msNoSource);
  }
  return text;
}

void TFileModuleCache::AddModules(const TStrings& fileNames) {
  for (int i = 0; i < fileNames.Count(); ++i) FindOrAddModule(fileNames.Get(i));
}

void TFileModuleCache::AddIfAccepted(const String& fileName, TStrings& list) {
  if (list.IndexOf(fileName) < 0 && AcceptsModule(fileName)) list.Add(fileName);
}

void TFileModuleCache::ClearModules() {
  bool any = false;
  {
    TModuleCacheLock guard(this);
    Clear();
    // Ids start again at 1, so an id kept from before the clearing may later name another module.
    SetNextId(0);
    AddDefaultModules();
    any = Count() > 0;
  }
  if (any) LoadStaleSources();
}

void TFileModuleCache::SaveKnownModules() {
  if (knownModulesSaved_) return;
  // Set before the work, so the Shutdown repeated by the destructor does not save twice; a Save
  // that fails is not tried again either.
  knownModulesSaved_ = true;
  TKnownModulesCache& store = KnownModulesCache();
  {
    TModuleCacheLock guard(this);
    for (int i = 0; i < GetList().Count(); ++i) {
      const TModuleInfo& info = *GetList().Get(i);
      if (info.State() == msUpToDate && info.Model()) store.AddModule(info.GetFileName(), *info.Model());
    }
  }
  store.Save();
}

void TFileModuleCache::Shutdown() {
  // The timer goes first, so that no sweep starts while the cache is being taken down.
  fileTimer_.reset();
  shuttingDown_ = true;
  TModuleCache::Shutdown();
  if (persistentModuleInfo_) SaveKnownModules();
}

// ---- type queries ------------------------------------------------------------------------

void TFileModuleCache::GetTopLevelNames(TStrings& list, TCodeItems kindMask, TSourceLanguageKind language) {
  TModuleCache::GetTopLevelNames(list, kindMask, language);
  KnownModulesCache().GetTopLevelNames(language, kindMask, list);
}

void TFileModuleCache::FindTypes(TSourceLanguageKind language, const String& name, TFindTypesOptions& options) {
  TModuleCache::FindTypes(language, name, options);
  // Without Locations there is nowhere to put matches from the known modules; with it, only the
  // class-like kinds of the mask are searched there.
  if (options.Locations == nullptr) return;
  KnownModulesCache().FindTypes(language, name, *options.Locations, options.Mode, options.KindMask & kClassLikeKinds);
}

bool TFileModuleCache::FindDeclaringModule(TSourceLanguageKind language, const String& ident, bool nameOnly,
                                           String& moduleName, TCodeItems kindMask) {
  if (TModuleCache::FindDeclaringModule(language, ident, nameOnly, moduleName, kindMask)) return true;
  String mapped = ident;
  if (SourceLanguagesInitialized() &&
      (language == TSourceLanguageKind::lanPascal || language == TSourceLanguageKind::lanCSharp)) {
    mapped = GetSourceLanguage(language)->ResolveAlias(ident);
  }
  if (!KnownModulesCache().FindDeclaringModule(language, mapped, moduleName, kindMask)) {
    moduleName.clear();
    return false;
  }
  if (nameOnly) moduleName = BareModuleName(moduleName);
  return true;
}

// ---- excluded modules ----------------------------------------------------------------------

bool TFileModuleCache::IsExcluded(const String& fileName) const {
  if (excluded_.Count() == 0) return false;
  // An entry may be a full file name or a bare one: "Forms" excludes "Forms.pas" in every folder.
  return excluded_.IndexOf(fileName) >= 0 || excluded_.IndexOf(BareModuleName(fileName)) >= 0;
}

bool TFileModuleCache::ExcludeModule(const String& name) {
  LoadExcludedModules();
  if (name.empty() || excluded_.IndexOf(name) >= 0) return false;
  excluded_.Add(name);
  SaveExcludedModules();
  return true;
}

void TFileModuleCache::LoadExcludedModules() {
  if (excludedKey_.empty()) return;
  excluded_.Clear();
  try {
    TRegistry registry(TRootKey::CurrentUser, true);
    if (!registry.OpenKeyReadOnly(excludedKey_)) return;
    const int count = StrToIntDef(registry.ReadString(u"Count"), 0);
    for (int i = 0; i < count; ++i) {
      const String name = IntToStr(i);
      // Gaps are skipped: a Count of 3 with value "1" absent loads two names. A Count that is no
      // number loads none.
      if (registry.ValueExists(name)) excluded_.Add(registry.ReadString(name));
    }
  } catch (const std::exception&) {
    AskUser(kBadExcludedModules, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
  }
}

void TFileModuleCache::SaveExcludedModules() {
  if (excludedKey_.empty()) return;
  TRegistryTransaction transaction(TRootKey::CurrentUser);
  TRegistry registry(TRootKey::CurrentUser);
  if (!registry.OpenKey(excludedKey_, true)) {
    throw ERegistryException(Format(u"Failed to create key %s", {excludedKey_}));
  }
  TStringList names;
  registry.GetValueNames(names);
  // Without this a shorter list would leave old values behind: five names replaced by three would
  // keep "3" and "4".
  for (int i = 0; i < names.Count(); ++i) registry.DeleteValue(names.Get(i));
  for (int i = 0; i < excluded_.Count(); ++i) registry.WriteString(IntToStr(i), excluded_.Get(i));
  registry.WriteString(u"Count", IntToStr(excluded_.Count()));
  transaction.Commit();
}

// ---- the sweep ---------------------------------------------------------------------------------

void TFileModuleCache::OnFileCheckTimer() {
  if (shuttingDown_ || !fileTimer_ || !DebugOptions().FileSyncCheck()) return;
  std::shared_ptr<TModuleInfo> info;
  std::intptr_t index = 0;
  {
    TModuleCacheLock guard(this);
    // The tag is the index to check next, cut to the last entry if the list has shrunk: tag 7 with
    // 5 entries gives 4. An empty list gives -1 and nothing is checked.
    index = std::min<std::intptr_t>(fileTimer_->Tag(), GetList().Count() - 1);
    if (index >= 0) info = GetList().Ptr(static_cast<int>(index));
  }
  if (info) CheckFileAge(info.get());
  // Going downwards keeps the next index right when CheckFileAge removes the current entry. After
  // index 2 come 1 and 0; then the tag is reset and the next sweep waits kFileSweepIntervalMs.
  if (index - 1 < 0) {
    fileTimer_->SetInterval(kFileSweepIntervalMs);
    fileTimer_->SetTag(kFileSweepFromEnd);
  } else {
    fileTimer_->SetInterval(kFileSweepStepMs);
    fileTimer_->SetTag(index - 1);
  }
  fileTimer_->SetEnabled(true);
}

// Null when there is no current cache or it is of another class.
TFileModuleCache* FileModuleCache() { return dynamic_cast<TFileModuleCache*>(CurrentModuleCache()); }

}  // namespace qor
