/*
 * Collects the types related to one class or interface into captioned groups of entries and sends
 * a picked entry to a callback. Fill drives the work: it stores the module and its file, takes the
 * cache lock, then asks FindTypeLocation for types the class names and FindByReference for types
 * that name the class. Both helpers read the module that Fill stored, so they mean nothing before
 * it. The finished groups are plain copied data; counting rows, hints and Locate need neither the
 * module nor the cache lock.
 */
#include "explorer/navigation/RelatedClasses.h"

#include <algorithm>
#include <memory>

#include "codemodel/cache/ModuleCache.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/model/services/CachedTypes.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// A function-local static is built on first use, so installing a locator works even during static
// initialization of other units.
TRelatedLocateEvent& Locator() {
  static TRelatedLocateEvent locator;
  return locator;
}

// Without a language, or when it has no identifier validator, the name comes back unchanged.
String Unqualified(const TSourceLanguage* language, const String& name) {
  if (!language || name.empty()) return name;
  const auto validator = language->GetIdentifierValidator();
  return validator ? validator->GetUnqualifiedName(name) : name;
}

}  // namespace

void SetRelatedClassLocator(TRelatedLocateEvent locator) { Locator() = std::move(locator); }

// Resolved again on each call: an object built with nullptr follows whatever cache is current at
// that moment.
TModuleCache* TRelatedClasses::Cache() const { return cache_ ? cache_ : CurrentModuleCache(); }

// The entry keeps the name as written for display, while lookups use the unqualified,
// alias-resolved form. Every early return hands back that entry with Resolved false, so the caller
// still gets a row to show.
TRelatedEntry TRelatedClasses::FindTypeLocation(const String& name, TCodeItemKind kind,
                                                const TClassItem* except) const {
  TRelatedEntry entry;
  entry.Name = name;
  entry.Kind = kind;
  if (name.empty() || !module_) return entry;
  const TSourceLanguage* language = module_->GetLanguage();
  const String wanted = language ? language->ResolveAlias(Unqualified(language, name)) : name;
  const TCodeItem* own = module_->FindType(wanted, TCodeItems{kind});
  // The comparison is by address, so only the class being asked about is passed over, not another
  // type that shares its name.
  if (own && own != except) {
    entry.Location = moduleFile_;
    entry.Resolved = true;
    return entry;
  }
  TModuleCache* cache = Cache();
  if (!cache) return entry;
  String file;
  const TSourceLanguageKind languageKind = module_->GetLanguageKind();
  bool found = false;
  try {
    found = cache->FindDeclaringModule(languageKind, wanted, false, file, TCodeItems{kind});
  } catch (const std::exception&) {
    found = false;  // the IDE's library could not be asked: not known here
  }
  // The class's own module stands for the class itself (an interposer's
  // namesake): look further.
  if (found && own == except && except && AnsiSameText(file, moduleFile_)) {
    found = false;
    const TModuleInfoList& list = cache->GetList();
    for (int i = 0; i < list.Count() && !found; ++i) {
      const TModuleInfo* info = list[i];
      if (AnsiSameText(info->GetFileName(), moduleFile_)) continue;
      const TModuleItem& model = *info->Model();
      if (model.GetLanguageKind() == languageKind && model.FindType(wanted, TCodeItems{kind})) {
        file = info->GetFileName();
        found = true;
      }
    }
  }
  if (found) {
    entry.Location = file;
    entry.Resolved = true;
  }
  return entry;
}

// Each result is copied out of the location list, which dies with this call. Without a cache, a
// module or a name the result is empty.
std::vector<TRelatedEntry> TRelatedClasses::FindByReference(const String& name, int mode, TCodeItems kinds) const {
  std::vector<TRelatedEntry> entries;
  TModuleCache* cache = Cache();
  if (!cache || !module_ || name.empty()) return entries;
  TTypeLocationList locations;
  TFindTypesOptions options;
  options.Locations = &locations;
  options.Mode = mode;
  options.KindMask = kinds;
  cache->FindTypes(module_->GetLanguageKind(), name, options);
  for (int i = 0; i < locations.GetCount(); ++i) {
    const TTypeLocationItem* item = locations.GetItem(i);
    entries.push_back(TRelatedEntry{item->Name, item->Kind, item->Location, true});
  }
  return entries;
}

// Clearing the groups invalidates every entry pointer taken from an earlier Fill.
void TRelatedClasses::Fill(const TClassItem& classItem, const TModuleItem& module, const String& moduleFile) {
  groups_.clear();
  module_ = &module;
  moduleFile_ = moduleFile;
  TModuleCache* cache = Cache();
  // The lock spans all the lookups below. Without a cache the guard stays null, and only ancestors
  // and interfaces declared in the class's own module can still be resolved.
  std::unique_ptr<TModuleCacheLock> guard = cache ? std::make_unique<TModuleCacheLock>(cache) : nullptr;
  const TCodeItemKind kind = classItem.Kind();
  const String ancestor = classItem.Ancestor();

  if (!ancestor.empty()) {
    groups_.push_back(TRelatedGroup{kRelatedAncestor, String(), {FindTypeLocation(ancestor, kind, &classItem)}});
  }
  if (classItem.SupportsInterfaces()) {
    TStringList names;
    classItem.GetInterfaceList(names);
    TRelatedGroup group{kRelatedInterfaces, String(), {}};
    for (int i = 0; i < names.Count(); ++i) group.Entries.push_back(FindTypeLocation(names[i], ckInterface, nullptr));
    if (!group.Entries.empty()) groups_.push_back(std::move(group));
  }
  const String own = classItem.GetGenericName();
  // A type may name the class with its unit in front (an interposer does).
  const auto byReference = [&](int mode, TCodeItems kinds) {
    std::vector<TRelatedEntry> found = FindByReference(own, mode, kinds);
    if (!module.Name().empty()) {
      for (TRelatedEntry& e : FindByReference(String(module.Name()) + u"." + own, mode, kinds)) {
        // Both queries can report the same type, so one already found is dropped. Names must match
        // exactly, files regardless of case; namesakes in different files both stay.
        const bool known = std::any_of(found.begin(), found.end(), [&](const TRelatedEntry& f) {
          return f.Name == e.Name && AnsiSameText(f.Location, e.Location);
        });
        if (!known) found.push_back(std::move(e));
      }
    }
    return found;
  };
  std::vector<TRelatedEntry> descendants = byReference(ftmDescendants, TCodeItems{kind});
  if (!descendants.empty()) groups_.push_back(TRelatedGroup{kRelatedDescendants, String(), std::move(descendants)});

  const auto classifier = classItem.GetClassifier();
  // The default ancestor is skipped because nearly every class would count as a sibling. Without a
  // classifier the siblings are listed.
  if (!ancestor.empty() && !(classifier && classifier->IsDefaultAncestor(ancestor))) {
    std::vector<TRelatedEntry> siblings = FindByReference(ancestor, ftmDescendants, TCodeItems{kind});
    // The class is no sibling of itself.
    std::erase_if(siblings,
                  [&](const TRelatedEntry& e) { return e.Name == own && AnsiSameText(e.Location, moduleFile_); });
    if (!siblings.empty()) groups_.push_back(TRelatedGroup{kRelatedSiblings, kSiblingsHint, std::move(siblings)});
  }
  if (classItem.IsInterface()) {
    std::vector<TRelatedEntry> realizations =
        byReference(ftmImplementers, TCodeItems{ckClass, ckRecord, ckObject, ckHelper, ckRecordHelper});
    if (!realizations.empty())
      groups_.push_back(TRelatedGroup{kRelatedRealizedBy, kRealizedHint, std::move(realizations)});
  }
}

// One row per group caption plus one per entry: groups with 1 and 3 entries give 2 + 4 = 6 rows.
int TRelatedClasses::RowCount() const {
  int rows = 0;
  for (const TRelatedGroup& group : groups_) rows += 1 + static_cast<int>(group.Entries.size());
  return rows;
}

// 0 rows become 1, 6 stay 6, and 40 are cut to 16.
int TRelatedClasses::VisibleRows() const { return std::clamp(RowCount(), 1, kMaxRelatedRows); }

String TRelatedClasses::HintOf(const TRelatedEntry& entry) {
  if (!entry.Resolved) return Format(kModuleNotFoundHint, {entry.Name});
  return Format(kTypeLocationHint, {entry.Name, EscapeLineBreaks(entry.Location)});
}

// OnLocate takes precedence over the process-wide locator. True means that a callback was called,
// not that it managed to show the type.
bool TRelatedClasses::Locate(const TRelatedEntry& entry) const {
  if (!entry.Resolved) return false;
  if (OnLocate) {
    OnLocate(entry.Location, entry.Name, entry.Kind);
    return true;
  }
  if (!Locator()) return false;
  Locator()(entry.Location, entry.Name, entry.Kind);
  return true;
}

}  // namespace qor
