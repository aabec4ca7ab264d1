/*
 * Remembers which classes and interfaces each module declares, with their ancestors and
 * interfaces, so types can be found without a parsed model. Modules come from AddModule or from an
 * XML store file and sit in one list per language slot. Most queries walk a list;
 * FindDeclaringModule uses a name index instead, which is rebuilt when the change counter shared
 * with the modules has moved. One recursive lock guards the lists, the package names and the
 * index, and methods whose name ends in Locked expect it to be held.
 */
#include "codemodel/cache/KnownModules.h"

#include <utility>

#include "codemodel/cache/ModuleCache.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/stores/ProductFolders.h"
#include "foundation/text/StoreFiles.h"
#include "foundation/text/Xml.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The position is the language's slot: BuildDocument writes the name by slot and ReadDocument maps
// positions 1 and 2 back, so the order must match the values of TSourceLanguageKind.
constexpr const Char* kLanguageNames[] = {u"", u"pascal", u"C#"};

// Every language but C# ignores case, the undefined one included.
bool CaseSensitiveLanguage(TSourceLanguageKind language) { return language == TSourceLanguageKind::lanCSharp; }

bool SameTypeName(TSourceLanguageKind language, StringView a, StringView b) {
  return CaseSensitiveLanguage(language) ? a == b : AnsiSameText(a, b);
}

// Compares by the rule of the language, not by the list's own case setting.
bool HoldsName(TSourceLanguageKind language, const TStringList& names, const String& name) {
  for (int i = 0; i < names.Count(); ++i) {
    if (SameTypeName(language, names.Get(i), name)) return true;
  }
  return false;
}

// The types of a module, read without counting as a change.
const TCachedTypeList& TypesOf(const std::unique_ptr<TKnownModule>& module) { return std::as_const(*module).Types(); }

// A module name read from the file names a file only when it is an absolute
// path; it is kept in its resolved form.
String CheckedModuleName(const String& name) {
  // A relative name would depend on the working folder of the moment, and an embedded null
  // character would cut the path short in system calls. The empty result makes ReadDocument skip
  // the entry.
  if (name.empty() || name.front() != u'/' || name.find(u'\0') != String::npos) return String();
  return ExpandFileName(name);
}

// A store file that is not one: reported once, moved aside.
void SetDamagedFileAside(const String& fileName, const String& message) {
  String report = Format(kNotAModuleCacheFile, {fileName});
  // The caller that finds a wrong root passes this very text as its message, which would otherwise
  // appear twice.
  if (message != report) report += u"\r\n" + message;
  // Reported before the move, while the file is there to be told apart.
  String aside;
  try {
    aside = FreeStoreFileAsideName(fileName);
  } catch (const std::exception&) {
    // Failing to find a free name only costs the report its last line; the report itself still
    // goes out.
    aside.clear();
  }
  if (!aside.empty()) report += Format(u"\r\nIt is kept as %s", {aside});
  ReportDamagedStoreFile(fileName, report);
  try {
    MoveStoreFileAside(fileName);
  } catch (const std::exception& e) {
    // A failed move goes to the handler and not to the caller, so LoadFromFile can still answer
    // false.
    HandleException(e);
  }
}

}  // namespace

// ---- TKnownModule ----------------------------------------------------------------------

TKnownModule::TKnownModule(const String& fileName, TSourceLanguageKind language, std::atomic<std::uint64_t>* changes)
    : fileName_(fileName), language_(language), types_(CaseSensitiveLanguage(language)), changes_(changes) {}

// Disabling drops the types at once. Enabling again does not bring them back: the module stays
// empty until it is filled anew.
void TKnownModule::SetDisabled(bool value) {
  Touch();
  disabled_ = value;
  if (value) types_.Clear();
}

// ---- TKnownModulesCache --------------------------------------------------------------------

TKnownModulesCache::TKnownModulesCache() {
  packageModules_.SetSorted(true);
  // Duplicates are ignored only in a sorted list, hence the sorting above; a package name read
  // twice is then kept once.
  packageModules_.SetDuplicates(TDuplicates::dupIgnore);
  packageModules_.SetCaseSensitive(false);
}

std::size_t TKnownModulesCache::Slot(TSourceLanguageKind language) {
  const auto slot = static_cast<std::size_t>(language);
  // Anything out of range lands in slot 0, a negative value too, since the cast to an unsigned
  // type makes it huge.
  return slot < 3 ? slot : 0;
}

String TKnownModulesCache::FileName() const { return LocalUserDataDir() + prefix_ + kKnownModulesFileSuffix; }

void TKnownModulesCache::LoadIfExists() {
  const String fileName = FileName();
  // A file that cannot be read leaves the cache as it was.
  if (FileExists(fileName)) static_cast<void>(LoadFromFile(fileName));
}

void TKnownModulesCache::Clear() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  ClearLocked();
}

// Needs lock_ held. The index keeps plain pointers to the modules freed here; moving the counter
// makes EnsureIndex rebuild it before any of them is followed. References handed out by FindOrAdd,
// AddModule or GetModule end here as well.
void TKnownModulesCache::ClearLocked() {
  changes_.fetch_add(1, std::memory_order_acq_rel);
  for (TList& list : lists_) list.clear();
  packageModules_.Clear();
}

// The file is read and parsed without the lock. A damaged file empties the cache and is moved
// aside, whereas one that cannot be read changes nothing.
bool TKnownModulesCache::LoadFromFile(const String& fileName) {
  TXMLDocument document;
  try {
    TXMLFiler::LoadXMLFile(fileName, document);
  } catch (const EQoXMLException& e) {
    Clear();
    SetDamagedFileAside(fileName, e.Message());
    return false;
  } catch (const EUnsupportedTextEncoding& e) {
    Clear();
    SetDamagedFileAside(fileName, e.Message());
    return false;
  } catch (const std::exception& e) {
    // Not readable (permissions, a folder): not damaged, left where it is.
    HandleException(e);
    return false;
  }
  const TXMLElement* root = document.GetRootElement();
  // The root and the document type must both match. The null test comes first, and ReadDocument
  // relies on it when it dereferences the root unchecked.
  if (root == nullptr || !AnsiSameText(root->Name(), u"modules") ||
      !AnsiSameText(document.Name(), kKnownModulesDocType)) {
    Clear();
    SetDamagedFileAside(fileName, Format(kNotAModuleCacheFile, {fileName}));
    return false;
  }
  // An exception partway goes to the handler, and the modules added before it stay in the cache.
  try {
    ReadDocument(document);
  } catch (const std::exception& e) {
    HandleException(e);
  }
  return true;
}

void TKnownModulesCache::ReadDocument(const TXMLDocument& document) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  ClearLocked();
  const TXMLElement& root = *document.GetRootElement();
  for (int i = 0; i < root.GetChildCount(); ++i) {
    const TXMLElement& node = *root.GetChild(i);
    if (node.Kind() != xnElement) continue;
    if (AnsiSameText(node.Name(), u"module")) {
      const String name = CheckedModuleName(node.Attributes().GetValue(u"name"));
      const bool disabled = node.Attributes().GetBool(u"disabled", false);
      // A module whose file is gone is dropped, but a disabled one is kept regardless, so its mark
      // survives while the file is away.
      if (name.empty() || (!disabled && !FileExists(name))) continue;
      const String languageName = node.Attributes().GetValue(u"language");
      // A missing or unknown language name stays undefined and goes to slot 0, for which
      // BuildDocument writes no language attribute.
      auto language = TSourceLanguageKind::lanUndefined;
      if (AnsiSameText(languageName, kLanguageNames[1])) language = TSourceLanguageKind::lanPascal;
      if (AnsiSameText(languageName, kLanguageNames[2])) language = TSourceLanguageKind::lanCSharp;
      auto module = std::make_unique<TKnownModule>(name, language, &changes_);
      // Must come before the types are added, as disabling clears them.
      module->SetDisabled(disabled);
      const TXMLElement* types = disabled ? nullptr : node.FindChild(u"types");
      for (int t = 0; types != nullptr && t < types->GetChildCount(); ++t) {
        const TXMLElement& typeNode = *types->GetChild(t);
        if (typeNode.Kind() != xnElement) continue;
        // The element name is the type's keyword in the module's language. BuildDocument derives
        // it with the same DefaultLanguageKind call, so both sides have to change together.
        const TClassKind classKind = ClassKindFromKeyword(typeNode.Name(), DefaultLanguageKind(language));
        const String typeName = typeNode.Attributes().GetValue(u"name");
        if (classKind == clUndefined || typeName.empty()) continue;
        TCachedTypeItem* item = module->Types().Add(typeName, ItemKindOfClassKind(classKind));
        if (item == nullptr) continue;
        item->Interfaces.SetCommaText(typeNode.Attributes().GetValue(u"interfaces"));
        item->Ancestor = typeNode.Attributes().GetValue(u"ancestor");
      }
      lists_[Slot(language)].push_back(std::move(module));
    } else if (AnsiSameText(node.Name(), u"pkgmodule")) {
      const String name = node.Attributes().GetValue(u"name");
      // Only names marked disabled are taken; BuildDocument writes that mark on each one.
      if (!name.empty() && node.Attributes().GetBool(u"disabled", false)) packageModules_.Add(name);
    }
  }
}

void TKnownModulesCache::BuildDocument(TXMLDocument& document) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  document.Clear();
  document.SetName(kKnownModulesDocType);
  TXMLElement* root = document.AddElement(u"modules");
  for (std::size_t slot = 0; slot < lists_.size(); ++slot) {
    for (const std::unique_ptr<TKnownModule>& module : lists_[slot]) {
      // An enabled module with no types or without its file is left out, while a disabled one is
      // written even though its type list is empty.
      if (!module->Disabled() && (TypesOf(module).GetCount() == 0 || !FileExists(module->FileName()))) continue;
      TXMLElement* node = root->AddElement(u"module");
      node->Attributes().Add(u"name", module->FileName());
      if (slot != 0) node->Attributes().Add(u"language", kLanguageNames[slot]);
      if (module->Disabled()) {
        node->Attributes().Add(u"disabled", u"True");
        // A disabled module gets no "types" element, and ReadDocument does not look for one.
        continue;
      }
      TXMLElement* types = node->AddElement(u"types");
      const TSourceLanguageKind language = DefaultLanguageKind(module->Language());
      for (int t = 0; t < TypesOf(module).GetCount(); ++t) {
        const TCachedTypeItem& item = *TypesOf(module).GetCachedType(t);
        TXMLElement* typeNode = types->AddElement(ClassKindKeyword(ClassKindOfItemKind(item.Kind), language));
        typeNode->Attributes().Add(u"name", item.Name);
        if (item.Interfaces.Count() > 0) typeNode->Attributes().Add(u"interfaces", item.Interfaces.CommaText());
        typeNode->Attributes().AddIfValue(u"ancestor", item.Ancestor);
      }
    }
  }
  for (int i = 0; i < packageModules_.Count(); ++i) {
    TXMLElement* node = root->AddElement(u"pkgmodule");
    node->Attributes().Add(u"name", packageModules_.Get(i));
    node->Attributes().Add(u"disabled", u"True");
  }
}

void TKnownModulesCache::Save() {
  const String fileName = FileName();
  // An existing file is rewritten even when the cache is empty, or its old entries would return at
  // the next load. With no file and nothing to keep, none is created.
  bool wanted = FileExists(fileName);
  {
    // The lock ends with this block, so the file is not written under it. ModuleCount locks again
    // inside, which works because the mutex is recursive.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    wanted = wanted || ModuleCount() > 0 || packageModules_.Count() > 0;
  }
  // A file that cannot be written keeps the one before (the next save tries
  // again).
  if (wanted) static_cast<void>(SaveToFile(fileName));
}

bool TKnownModulesCache::SaveToFile(const String& fileName) {
  try {
    TXMLDocument document;
    BuildDocument(document);
    SaveXMLStoreFile(fileName, document);
    return true;
  } catch (const std::exception& e) {
    HandleException(e);
    return false;
  }
}

// The reference stays good while the list grows, since each module is a heap object of its own,
// but not past a Clear or a load.
TKnownModule& TKnownModulesCache::FindOrAdd(const String& fileName, TSourceLanguageKind language) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return FindOrAddLocked(fileName, language);
}

TKnownModule& TKnownModulesCache::FindOrAddLocked(const String& fileName, TSourceLanguageKind language) {
  TList& list = lists_[Slot(language)];
  for (const std::unique_ptr<TKnownModule>& module : list) {
    // File names match ignoring case, and only within one slot: the same file under another
    // language becomes a second entry.
    if (AnsiSameText(module->FileName(), fileName)) return *module;
  }
  changes_.fetch_add(1, std::memory_order_acq_rel);
  list.push_back(std::make_unique<TKnownModule>(fileName, language, &changes_));
  return *list.back();
}

// Replaces what was known of the module instead of merging, so types removed from the source
// disappear here too.
TKnownModule& TKnownModulesCache::AddModule(const String& fileName, const TModuleItem& model) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  TKnownModule& module = FindOrAddLocked(fileName, model.GetLanguageKind());
  module.Types().Clear();
  // Tested after the clearing, so a disabled module comes back empty whatever the model holds.
  if (module.Disabled()) return module;
  for (const TTypeItem* type : model.Types()) {
    // Other kinds of types, such as records, are not stored, so no query here can find them.
    if (type->Kind() != ckClass && type->Kind() != ckInterface) continue;
    TCachedTypeItem* item = module.Types().Add(type->GetGenericName(), type->Kind());
    if (item == nullptr) continue;
    // An item that is no TClassItem is kept with its name and kind alone.
    if (const auto* classItem = dynamic_cast<const TClassItem*>(type)) {
      item->Ancestor = classItem->Ancestor();
      classItem->GetInterfaceList(item->Interfaces);
    }
  }
  return module;
}

int TKnownModulesCache::CountOf(TSourceLanguageKind language) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return static_cast<int>(lists_[Slot(language)].size());
}

// The lock covers only the lookup; the caller uses the returned module after it is released.
TKnownModule& TKnownModulesCache::GetModule(TSourceLanguageKind language, int index) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const TList& list = lists_[Slot(language)];
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
    throw EListError(Format(u"List index out of bounds (%d)", {index}));
  }
  return *list[static_cast<std::size_t>(index)];
}

// Disabled modules count too, so Save writes a file for a cache that holds nothing else.
int TKnownModulesCache::ModuleCount() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  std::size_t count = 0;
  for (const TList& list : lists_) count += list.size();
  return static_cast<int>(count);
}

void TKnownModulesCache::SetPackageModules(const TStrings& names) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Assigning a list to itself could clear it before it is read. The change counter stays put
  // below, as the index holds no package names.
  if (&names == &packageModules_) return;
  packageModules_.Assign(names);
}

bool TKnownModulesCache::IsPackageModule(const String& name) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return packageModules_.IndexOf(name) >= 0;
}

void TKnownModulesCache::FindTypes(TSourceLanguageKind language, const String& name, TTypeLocationList& locations,
                                   int mode, TCodeItems kindMask) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  for (const std::unique_ptr<TKnownModule>& module : lists_[Slot(language)]) {
    // Skips files that already have a result, such as those found in parsed models. The test runs
    // once per module, before its own hits are added, so several descendants from one module all
    // get in.
    if (locations.Contains(module->FileName())) continue;
    const TCachedTypeList& types = TypesOf(module);
    // A search by name yields at most one type per module and is the only mode that applies
    // kindMask.
    if (mode == ftmByName) {
      int index = -1;
      if (FindCachedType(types, name, kindMask, index)) {
        locations.AddItem(TTypeLocationItem::CreateFromCached(*types.GetCachedType(index), module->FileName()));
      }
      continue;
    }
    if (mode != ftmDescendants && mode != ftmImplementers) continue;
    for (int t = 0; t < types.GetCount(); ++t) {
      const TCachedTypeItem& item = *types.GetCachedType(t);
      // Compares the stored ancestor only, without following the chain: if TC descends from TB and
      // TB from TA, a search for TA finds TB but not TC.
      const bool found = mode == ftmDescendants ? SameTypeName(module->Language(), item.Ancestor, name)
                                                : HoldsName(module->Language(), item.Interfaces, name);
      if (found) locations.AddItem(TTypeLocationItem::CreateFromCached(item, module->FileName()));
    }
  }
}

String TKnownModulesCache::IndexKey(TSourceLanguageKind language, const String& name) {
  // Folds case where the language ignores it, so "TList" and "tlist" share the key "TLIST".
  // Building and searching the index must both use this key.
  return CaseSensitiveLanguage(language) ? name : AnsiUpperCase(name);
}

// Needs lock_ held. The counter is read before the rebuild and stored after it, so a change
// counted in between leaves the two unequal and the next call rebuilds again.
void TKnownModulesCache::EnsureIndex() const {
  const std::uint64_t now = changes_.load(std::memory_order_acquire);
  if (indexedAt_ == now) return;
  for (std::size_t slot = 0; slot < lists_.size(); ++slot) {
    auto& index = index_[slot];
    index.clear();
    for (const std::unique_ptr<TKnownModule>& module : lists_[slot]) {
      const TCachedTypeList& types = TypesOf(module);
      for (int t = 0; t < types.GetCount(); ++t) {
        const TCachedTypeItem& item = *types.GetCachedType(t);
        // Entries of one name keep the order of the modules in the list, which decides who wins in
        // FindDeclaringModule.
        index[IndexKey(static_cast<TSourceLanguageKind>(slot), item.Name)].push_back({module.get(), item.Kind});
      }
    }
  }
  indexedAt_ = now;
}

bool TKnownModulesCache::FindDeclaringModule(TSourceLanguageKind language, const String& ident, String& moduleName,
                                             TCodeItems kindMask) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  EnsureIndex();
  const std::size_t slot = Slot(language);
  // The key is made from the slot, as in EnsureIndex, and not from the language passed in; an
  // out-of-range value thus searches slot 0 by that slot's case rule.
  const auto found = index_[slot].find(IndexKey(static_cast<TSourceLanguageKind>(slot), ident));
  if (found == index_[slot].end()) return false;
  for (const TIndexEntry& entry : found->second) {
    // The first entry of a wanted kind wins: if one module declares the name as an interface and a
    // later one as a class, a mask of classes alone answers the later. With no match moduleName is
    // left untouched.
    if (kindMask.Contains(entry.kind)) {
      moduleName = entry.module->FileName();
      return true;
    }
  }
  return false;
}

// Appends to list without clearing it, and passes a name on once per module declaring it. The kind
// travels as the entry's object.
void TKnownModulesCache::GetTopLevelNames(TSourceLanguageKind language, TCodeItems kindMask, TStrings& list) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  for (const std::unique_ptr<TKnownModule>& module : lists_[Slot(language)]) {
    for (int t = 0; t < TypesOf(module).GetCount(); ++t) {
      const TCachedTypeItem& item = *TypesOf(module).GetCachedType(t);
      if (kindMask.Contains(item.Kind)) list.AddObject(item.Name, KindAsObject(item.Kind));
    }
  }
}

void TKnownModulesCache::GetTypeRefs(TSourceLanguageKind language, TCodeItems kindMask, TModuleTypeRefs& refs) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  for (const std::unique_ptr<TKnownModule>& module : lists_[Slot(language)]) {
    for (int t = 0; t < TypesOf(module).GetCount(); ++t) {
      const TCachedTypeItem& item = *TypesOf(module).GetCachedType(t);
      // Disabled modules need no test here, as their type lists are kept empty.
      if (kindMask.Contains(item.Kind)) refs.Add(item.Name, item.Kind, module->FileName());
    }
  }
}

// Built at the first call, which the language makes safe across threads. It starts empty; the
// store file is read only when a load is asked for.
TKnownModulesCache& KnownModulesCache() {
  static TKnownModulesCache store;
  return store;
}

}  // namespace qor
