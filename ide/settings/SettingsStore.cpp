/*
 * Moves the add-in's options between the registry and the singletons that hold them, and has the
 * snippet, favorites and history stores read or write their own files. Loading and saving walk the
 * same language table and the same group table, so a group is read back from the key it was
 * written to. One registry object serves a whole pass with one key open at a time, so each group
 * closes its key before the next opens. While loading, an exception unwinds to a single handler;
 * while saving, registry groups catch their own. Both end in a shared flag that records the first
 * failure.
 */
#include "ide/settings/SettingsStore.h"

#include <array>
#include <optional>

#include "codemodel/cache/FileModuleCache.h"
#include "codemodel/cache/ModuleCache.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "editing/records/ModuleEditorOptions.h"
#include "explorer/filters/SearchBar.h"
#include "explorer/navigation/Favorites.h"
#include "explorer/navigation/IdentifierSearch.h"
#include "explorer/navigation/NavigationHistory.h"
#include "explorer/views/LiveMetrics.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/stores/FormStateStore.h"
#include "foundation/stores/ObjectAccess.h"
#include "foundation/stores/ProductFolders.h"
#include "ide/settings/RavonOptions.h"
#include "platform/os/Registry.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"
#include "wizards/shortcuts/AcceleratorKeys.h"
#include "wizards/snippets/CodeSnippets.h"
#include "wizards/texttools/ReservedWordStyle.h"

namespace qor {

namespace {

struct TLanguageKey {
  TSourceLanguageKind language;
  const Char* key;
};
// Each key goes between the base key and the group name: with the suffix "\BDS 19", the Pascal
// explorer options are at "\Pascal\Language\BDS 19" below the base key.
constexpr TLanguageKey kLanguages[] = {{TSourceLanguageKind::lanPascal, u"\\Pascal"},
                                       {TSourceLanguageKind::lanCSharp, u"\\C#"}};

// A value that an option cannot take ends the load: the key and the value
// are named.
TUnreadableValueEvent RefuseDamaged(const String& key) {
  // The key is captured by value because the handler outlives the call and may have been given a
  // temporary string.
  return [key](const TUnreadableValue& value) {
    throw EQoToolsException(Format(u"The setting %s in %s is damaged: %s", {value.name, key, value.reason}));
  };
}

}  // namespace

TQorSettingsStore::TQorSettingsStore(String baseKey, String suffix, TSettingsErrorReporter reporter)
    : baseKey_(std::move(baseKey)), suffix_(std::move(suffix)), reporter_(std::move(reporter)) {}

// Only the first failure is passed on; later ones are dropped. The flag is set before the reporter
// runs, so the failure counts even if the reporter itself throws.
void TQorSettingsStore::Report(const std::exception& e) {
  if (reported_) return;
  reported_ = true;
  if (reporter_) {
    reporter_(e);
  } else if (TApplication* application = Application()) {
    application->HandleException(e);
  }
}

bool TQorSettingsStore::CopyFileIfMissing(const String& source, const String& target) {
  if (!FileExists(source) || FileExists(target)) return false;
  const String folder = ExtractFilePath(target);
  if (!folder.empty()) static_cast<void>(ForceDirectories(folder));  // the copy fails without it
  CopyFile(source, target);
  return true;
}

void TQorSettingsStore::CopyDataFile(const String& fileName) {
  const String name = ExtractFileName(fileName);
  // The test looks for the name anywhere in the file name, ignoring case, so "OldCodeSnippets.xml"
  // also goes to the per-user folder, while "Words.usage" goes to the local one.
  const String folder = UpperCase(name).find(u"CODESNIPPETS.XML") != String::npos ? UserDataDir() : LocalUserDataDir();
  // A data file the user has already is kept as it is.
  (void)CopyFileIfMissing(fileName, IncludeTrailingPathDelimiter(folder) + name);
}

void TQorSettingsStore::CopyDataFiles(const String& folder) {
  if (folder.empty()) return;
  const String dir = IncludeTrailingPathDelimiter(folder);
  for (const Char* ext : {u".usage", u".xml"}) {
    for (const String& name : ListDirectory(dir)) {
      // The directory list gives bare names, so the folder is put in front before testing. A name
      // that passes the extension test must also exist as a file.
      if (SameText(ExtractFileExt(name), ext) && FileExists(dir + name)) CopyDataFile(dir + name);
    }
  }
}

namespace {

// The option objects stored as their published properties under a key of
// their own, after "\\Documentation".
struct TPublishedGroup {
  const Char* key;
  TObject* object;
};

// The table is built anew on each call and only points at the option objects; it does not own
// them. A group added here is both loaded and saved.
std::array<TPublishedGroup, 5> PublishedGroups() {
  return {{{u"\\NavigationHistory", &HistoryOptions()},
           {u"\\IdentifierSearch", &IdentifierSearchOptions()},
           {u"\\SearchBar", &SearchBarOptions()},
           {kReservedWordsWizardKey, &ResWordFmtOptions()},
           {kAccelKeyWizardKey, &FormShortcutOptions()}}};
}

}  // namespace

void TQorSettingsStore::LoadRegistry() {
  TRegistry reg(TRootKey::CurrentUser, true);
  // A key that does not open is skipped, and its options keep the values they already hold.
  const auto open = [&](const String& key) { return reg.OpenKeyReadOnly(u"\\" + baseKey_ + key); };
  for (const TLanguageKey& lang : kLanguages) {
    TModuleEditorOptions& editing = EditorOptionsFor(lang.language);
    editing.EnableAutoIDESync();
    if (TModuleExplorerRegistry* explorers = ModuleExplorerRegistry()) {
      const String key = String(lang.key) + u"\\Language" + suffix_;
      if (open(key)) LoadPublishedPropsFromRegistry(&explorers->Options(lang.language), reg, RefuseDamaged(key));
      reg.CloseKey();
    }
    const String key = String(lang.key) + u"\\Editing" + suffix_;
    if (open(key)) LoadPublishedPropsFromRegistry(&editing, reg, RefuseDamaged(key));
    reg.CloseKey();
  }
  // The options key may take it back.
  RavonOptions().SetPersistentModuleInfo(true);
  if (open(u"\\Options")) {
    RavonOptions().LoadFromRegistry(reg, RefuseDamaged(u"\\Options"));
    // The integration options share the key of the main options, so they are read before it is
    // closed. The holder can be empty, and then nothing is read for it.
    if (TIDEIntegrationOptions* ide = IDEIntegrationOptions().get()) {
      LoadPublishedPropsFromRegistry(ide, reg, RefuseDamaged(u"\\Options"));
    }
  }
  reg.CloseKey();
  if (open(u"\\Documentation")) DocumentationOptions().LoadFromRegistry(reg, RefuseDamaged(u"\\Documentation"));
  reg.CloseKey();
  if (open(u"\\FormStore")) FormStateStore().LoadFromRegistry(reg);
  reg.CloseKey();
  if (open(kMetricsKey)) LiveMetricsOptions().LoadFromRegistry(reg, RefuseDamaged(kMetricsKey));
  reg.CloseKey();
  for (const TPublishedGroup& group : PublishedGroups()) {
    if (open(group.key)) LoadPublishedPropsFromRegistry(group.object, reg, RefuseDamaged(group.key));
    reg.CloseKey();
  }
}

bool TQorSettingsStore::Load() {
  try {
    // Shipped files are copied before any store loads, so that a first start already finds them in
    // the data folders.
    CopyDataFiles(SettingsDataFolder());
    // A damaged snippet file is reported by its store, which keeps it.
    if (TCodeSnippetStores* stores = CodeSnippetStores()) stores->LoadAll();
    LoadRegistry();
    // The cast gives null when there is no cache or the cache is of another kind, and the
    // exclusions are then skipped. The excluded key must be set before the list is loaded from it.
    if (auto* cache = dynamic_cast<TFileModuleCache*>(CurrentModuleCache())) {
      cache->SetExcludedKey(baseKey_ + kExcludedModulesSubKey);
      cache->LoadExcludedModules();
    }
    FavoritesStore().Load();
    QorHistoryManager().Load();
    return true;
  } catch (const Exception& e) {
    Report(e);
  } catch (const std::exception& e) {
    Report(e);
  }
  return false;
}

void TQorSettingsStore::SaveRegistry() {
  TRegistry reg(TRootKey::CurrentUser);
  // Each group is its own step: one that fails does not keep the others.
  const auto step = [&](const String& key, const std::function<void()>& write) {
    try {
      const String path = u"\\" + baseKey_ + key;
      if (!reg.OpenKey(path, true)) throw ERegistryException(Format(u"Failed to create key %s", {path}));
      write();
    } catch (const std::exception& e) {
      Report(e);
    }
    reg.CloseKey();
  };
  for (const TLanguageKey& lang : kLanguages) {
    if (TModuleExplorerRegistry* explorers = ModuleExplorerRegistry()) {
      step(String(lang.key) + u"\\Language" + suffix_,
           [&] { SavePublishedPropsToRegistry(&explorers->Options(lang.language), reg); });
    }
    step(String(lang.key) + u"\\Editing" + suffix_,
         [&] { SavePublishedPropsToRegistry(&EditorOptionsFor(lang.language), reg); });
  }
  step(u"\\Options", [&] {
    RavonOptions().SaveToRegistry(reg);
    if (TIDEIntegrationOptions* ide = IDEIntegrationOptions().get()) SavePublishedPropsToRegistry(ide, reg);
  });
  step(u"\\Documentation", [&] { DocumentationOptions().SaveToRegistry(reg); });
  step(u"\\FormStore", [&] { FormStateStore().SaveToRegistry(reg); });
  step(kMetricsKey, [&] { LiveMetricsOptions().SaveToRegistry(reg); });
  for (const TPublishedGroup& group : PublishedGroups()) {
    step(group.key, [&] { SavePublishedPropsToRegistry(group.object, reg); });
  }
}

bool TQorSettingsStore::Save() {
  if (TCodeSnippetStores* stores = CodeSnippetStores()) {
    try {
      stores->SaveAll();
    } catch (const std::exception& e) {
      Report(e);
    }
  }
  try {
    FavoritesStore().Save();
    QorHistoryManager().Save();
  } catch (const std::exception& e) {
    Report(e);
  }
  try {
    // One write of the registry file for every group.
    TRegistryTransaction transaction(TRootKey::CurrentUser);
    // Failed groups have already been caught inside, so the commit below is still reached and the
    // groups that succeeded are kept.
    SaveRegistry();
    transaction.Commit();
  } catch (const std::exception& e) {
    Report(e);
  }
  // The flag is never reset, so a failure reported earlier through the same object, even by a
  // load, makes this answer false.
  return !reported_;
}

bool LoadSettings(const String& baseKey, const String& suffix, TSettingsErrorReporter reporter) {
  // A fresh store for each call starts with the failure flag clear.
  return TQorSettingsStore(baseKey, suffix, std::move(reporter)).Load();
}

bool SaveSettings(const String& baseKey, const String& suffix, TSettingsErrorReporter reporter) {
  return TQorSettingsStore(baseKey, suffix, std::move(reporter)).Save();
}

String SettingsDataFolder() { return ExtractFilePath(GetModuleFileName()); }

}  // namespace qor
