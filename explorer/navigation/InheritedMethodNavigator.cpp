/*
 * Climbs the class hierarchy from a method's own class until an ancestor declares a matching
 * method. Locate clears the results, stores the language, kind and name that the helpers read from
 * members, and then loops: NextAncestor names the next class, FindClass looks in the module at
 * hand, DeclaringModule and the cache supply another module when that fails, and DeclaresMethod
 * tests the class found. Visit records every class on the way, so a cyclic hierarchy ends in an
 * exception. The helpers that compare names need language_, which Locate sets before it calls
 * them.
 */
#include "explorer/navigation/InheritedMethodNavigator.h"

#include "codemodel/cache/ModuleCache.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

[[noreturn]] void Raise(const Char* format, const String& name) { throw EQoToolsException(Format(format, {name})); }

}  // namespace

// Names compared in NextAncestor, Visit and the loop of Locate pass through here first, so a
// qualified or aliased spelling meets the plain one. A name that loses everything with its
// qualifier comes back empty, which NextAncestor treats as the top of the hierarchy.
String TInheritedMethodNavigator::Normalize(const String& name) const {
  if (name.empty() || !language_) return name;
  String unqualified = name;
  if (const auto validator = language_->GetIdentifierValidator()) unqualified = validator->GetUnqualifiedName(name);
  return unqualified.empty() ? unqualified : language_->ResolveAlias(unqualified);
}

String TInheritedMethodNavigator::NextAncestor(const TClassItem& classItem, bool& isDefault) const {
  isDefault = false;
  if (!classItem.Ancestor().empty()) {
    // Also true when the source writes the default ancestor out. Locate then reports a missing
    // method instead of a missing ancestor if no module declares that class.
    isDefault = classItem.GetClassifier() && classItem.GetClassifier()->IsDefaultAncestor(classItem.Ancestor());
    const String ancestor = Normalize(classItem.Ancestor());
    if (ancestor.empty()) Raise(kInheritedMethodNotFound, MethodName);
    return ancestor;
  }
  const auto classifier = classItem.GetClassifier();
  const String fallback = classifier ? Normalize(classifier->GetDefaultAncestor()) : String();
  // The default ancestor itself has nothing above it.
  if (fallback.empty() || language_->SameName(fallback, Normalize(String(classItem.Name()))))
    Raise(kInheritedMethodNotFound, MethodName);
  isDefault = true;
  return fallback;
}

TClassItem* TInheritedMethodNavigator::FindClass(const TModuleItem& module, const String& name,
                                                 const TCodeItem* except) const {
  TCodeItem* found = module.FindType(name, TCodeItems{ClassKind});
  // The class that names the ancestor must not be its own answer. For TButton derived from
  // StdCtrls.TButton the normalized ancestor is TButton again, and accepting the class itself
  // would make Visit report a recursion.
  if (!found || found == except) return nullptr;
  return dynamic_cast<TClassItem*>(found);
}

String TInheritedMethodNavigator::DeclaringModule(const String& name, const String& exceptFile, bool rootClass) const {
  TModuleCache* cache = Cache();
  if (!cache) return String();
  const TSourceLanguageKind kind = language_->LanguageKind();
  String file;
  bool found = false;
  try {
    found = cache->FindDeclaringModule(kind, name, false, file, TCodeItems{ClassKind});
  } catch (const EQoToolsException&) {
    // Beyond the cached modules the cache asks the IDE's library, which
    // may not be set up; the root class of the kind is then simply not
    // known here.
    if (!rootClass) throw;
  }
  // With an empty exceptFile nothing is excluded and the cache's first answer stands. Otherwise
  // that answer may be the very file to avoid, and the list is searched below.
  if (found && !AnsiSameText(file, exceptFile)) return file;
  if (exceptFile.empty()) return String();
  // The cache answers the first module; the interposer's own comes first
  // when it is listed first.
  TModuleCacheLock guard(cache);
  const TModuleInfoList& list = cache->GetList();
  for (int i = 0; i < list.Count(); ++i) {
    const TModuleInfo* info = list[i];
    const String entryFile = info->GetFileName();
    if (AnsiSameText(entryFile, exceptFile)) continue;
    const TModuleItem& model = *info->Model();
    if (model.GetLanguageKind() == kind && model.FindType(name, TCodeItems{ClassKind})) return entryFile;
  }
  return String();
}

void TInheritedMethodNavigator::Visit(const String& file, const String& name) {
  for (const auto& [visitedFile, visitedName] : visited_) {
    if (AnsiSameText(visitedFile, file) && language_->SameName(visitedName, name)) Raise(kInheritanceRecursion, name);
  }
  visited_.emplace_back(file, name);
}

TCodeItem* TInheritedMethodNavigator::DeclaresMethod(const TCodeItem& classItem) const {
  for (int i = 0; i < classItem.GetChildCount(); ++i) {
    TCodeItem* child = classItem.GetChild(i);
    if (child->Kind() != ckMethod) continue;
    const auto* method = dynamic_cast<const TProcItem*>(child);
    if (!method || OverloadKindOf(method->MethodKind()) != methodKind_) continue;
    if (matchByKindOnly_ || language_->SameName(child->Name(), MethodName)) return child;
  }
  return nullptr;
}

TModuleCache* TInheritedMethodNavigator::Cache() const { return cache_ ? cache_ : CurrentModuleCache(); }

String TInheritedMethodNavigator::FileOf(const TModuleItem& module) const {
  if (!module.FileName().empty()) return module.FileName();
  TModuleCache* cache = Cache();
  if (!cache) return String();
  TModuleCacheLock guard(cache);
  const TModuleInfoList& list = cache->GetList();
  for (int i = 0; i < list.Count(); ++i) {
    // Compared by address: only the entry that holds this very model counts, not another parse of
    // the same source.
    if (list[i]->Model().get() == &module) return list[i]->GetFileName();
  }
  return String();
}

bool TInheritedMethodNavigator::Locate(const TMethodItem* method, const String& ownFileName) {
  FoundFileName.clear();
  FoundClassName.clear();
  FoundMethod = nullptr;
  FoundModel.reset();
  visited_.clear();
  if (!method) return false;
  const auto* owner = dynamic_cast<const TClassItem*>(method->Parent());
  const TModuleItem* ownModule = method->GetModule();
  language_ = method->GetLanguage();
  if (!owner || !ownModule || !language_) return false;
  methodKind_ = OverloadKindOf(method->MethodKind());
  matchByKindOnly_ = language_->IsCSharp() && (methodKind_ == mkConstructor || methodKind_ == mkDestructor);
  ClassKind = owner->Kind();
  MethodName = String(method->Name());

  const String ownFile = ownFileName.empty() ? FileOf(*ownModule) : ownFileName;
  const TClassItem* current = owner;
  const TModuleItem* module = ownModule;
  String file = ownFile;
  std::shared_ptr<TModuleItem> held;  // keeps a cache model alive
  // The starting class is recorded too, so a chain A, B, A raises at the second A and does not go
  // round again.
  Visit(file, Normalize(String(owner->Name())));
  for (;;) {
    bool isDefault = false;
    const String ancestor = NextAncestor(*current, isDefault);
    const bool sameName = language_->SameName(ancestor, Normalize(String(current->Name())));
    TClassItem* found = FindClass(*module, ancestor, current);
    if (found && sameName) found = nullptr;  // an interposer's ancestor lives elsewhere
    if (!found) {
      const String declaring = DeclaringModule(ancestor, sameName ? file : String(), isDefault);
      if (declaring.empty()) {
        // The root class of the kind is known to no module here: the top.
        if (isDefault) Raise(kInheritedMethodNotFound, MethodName);
        Raise(kCannotLocateAncestor, ancestor);
      }
      TModuleCache* cache = Cache();
      const std::shared_ptr<TModuleInfo> info = cache ? cache->FindOrAddModule(declaring) : nullptr;
      if (!info) Raise(kCannotLocateAncestor, ancestor);
      if (AnsiSameText(declaring, ownFile)) {
        // The method's own unit, as the caller sees it.
        module = ownModule;
      } else {
        info->EnsureParsed();
        TModuleCacheLock guard(cache);
        // Replacing held may release the previous model, into which current can point. Nothing
        // reads current from here until it is set to found.
        held = info->Model();
        module = held.get();
      }
      file = declaring;
      found = FindClass(*module, ancestor, nullptr);
      if (!found) Raise(kCannotLocateAncestor, ancestor);
    }
    Visit(file, ancestor);
    // Set before the method test, so after an exception it names the last ancestor reached. Only a
    // true result makes it the declaring class.
    FoundClassName = ancestor;
    if (TCodeItem* declared = DeclaresMethod(*found)) {
      FoundMethod = declared;
      // Null for the caller's own module, which the caller has to keep alive. For a cache model
      // the shared pointer keeps FoundMethod valid after held is gone.
      FoundModel = module == ownModule ? nullptr : held;
      FoundFileName = AnsiSameText(file, ownFile) ? String() : file;
      return true;
    }
    current = found;
  }
}

}  // namespace qor
