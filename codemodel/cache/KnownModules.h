// The known-modules store: the classes and interfaces of modules seen in an
// earlier run, so that type questions (which module declares a type, which
// classes descend from one or implement an interface, which type names
// exist) are answered for modules that are not loaded, without parsing them.
//
//   TKnownModule        one module: its file name, language, Disabled flag
//                       and its class and interface types (TCachedTypeList)
//   TKnownModulesCache  three lists of modules by language kind (0
//                       undefined, 1 Pascal, 2 C#), the package-module
//                       names, and the per-user XML file
//
// The file is LocalUserDataDir() + Prefix + "_known_modules.xml" (Prefix
// is the IDE's short name without blanks, "BDS19" for this build). Its form:
//
//   <?xml version="1.0"?>
//   <!DOCTYPE modulecache>
//   <modules>
//   	<module name="/src/a.pas" language="pascal">
//   		<types>
//   			<class name="TA" interfaces="IX,IY" ancestor="TObject"/>
//   			<interface name="IX"/>
//   		</types>
//   	</module>
//   	<module name="/src/b.pas" language="pascal" disabled="True"/>
//   	<pkgmodule name="Vcl.Forms" disabled="True"/>
//   </modules>
//
// Modules come in list order (language 0, Pascal, then C#); "language" is
// left out for 0 and "disabled" written only when set; a disabled module
// has no types; a module that is not disabled is written only when it has
// types and its file still exists. Reading accepts any class-kind keyword
// of the module's language (so also "record"), skips modules without a
// name, with a name that is not an absolute path, or (not disabled) whose
// file is not a regular file any more, and takes a "pkgmodule" only with
// disabled="True".
//
// Writing is atomic (a temporary file renamed over the old one): a save
// that fails or is killed leaves the previous file whole. A file that
// cannot be read as a store (not XML, not a "modulecache" document, an
// unsupported encoding) is damaged: it is reported once (the message view and AskUser, as
// foundation/text/StoreFiles.h does), moved aside to "<file>.damaged" (the first
// free name) and the store starts empty, to be rebuilt from the cache; it
// never stops the caller. Other failures (a file that cannot be opened, a
// save that fails) go to the application's exception handler.
//
// Save writes when a list holds a module, when package-module names are
// set, or when the file exists (so that disabling or removing every module
// reaches the file too), and only when the bytes differ from the file's.
//
// Threads: the store has its own lock; every operation takes it, so it may
// be asked from any thread (the cache's type queries run under the cache
// lock, which is always taken first).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/base/SourceLanguageKind.h"
#include "codemodel/model/services/CachedTypes.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TModuleItem;
class TXMLDocument;

inline constexpr const Char* kKnownModulesFileSuffix = u"_known_modules.xml";
inline constexpr const Char* kKnownModulesDocType = u"modulecache";
inline constexpr const Char* kNotAModuleCacheFile = u"File %s is not a valid module cache file";

class TKnownModule : public TObject {
 public:
  // changes (may be nullptr) counts every change of the module, so that
  // the store's name index knows when to be rebuilt.
  TKnownModule(const String& fileName, TSourceLanguageKind language, std::atomic<std::uint64_t>* changes = nullptr);

  const String& FileName() const { return fileName_; }
  TSourceLanguageKind Language() const { return language_; }
  // Sorted by name, case-sensitively for C#. Asking for the list to change
  // counts as a change.
  TCachedTypeList& Types() {
    Touch();
    return types_;
  }
  const TCachedTypeList& Types() const { return types_; }
  bool Disabled() const { return disabled_; }
  // Disabling empties Types.
  void SetDisabled(bool value);

 private:
  void Touch() {
    if (changes_ != nullptr) changes_->fetch_add(1, std::memory_order_acq_rel);
  }

  String fileName_;
  TSourceLanguageKind language_;
  TCachedTypeList types_;
  bool disabled_ = false;
  std::atomic<std::uint64_t>* changes_;
};

class TKnownModulesCache {
 public:
  TKnownModulesCache();
  TKnownModulesCache(const TKnownModulesCache&) = delete;
  TKnownModulesCache& operator=(const TKnownModulesCache&) = delete;

  const String& Prefix() const { return prefix_; }
  void SetPrefix(const String& prefix) { prefix_ = prefix; }
  // LocalUserDataDir() + Prefix + "_known_modules.xml".
  String FileName() const;

  // LoadFromFile(FileName()) when that is a file.
  void LoadIfExists();
  // Replaces the store by the file's content (see the top of this header
  // for damaged files). Answers whether the file was read.
  [[nodiscard]] bool LoadFromFile(const String& fileName);
  // SaveToFile(FileName()) when there is something to write (see above).
  void Save();
  // Writes the file atomically unless it holds the same bytes already;
  // failures go to the exception handler. Answers whether the file holds
  // the store now.
  [[nodiscard]] bool SaveToFile(const String& fileName);
  // The document SaveToFile writes.
  void BuildDocument(TXMLDocument& document) const;
  // Empties the three lists and the package-module names.
  void Clear();

  // FindOrAdd of the model's language, then its types are replaced by the
  // model's classes and interfaces at every nesting level, by generic name
  // (the first of a name stays); a disabled module keeps none.
  TKnownModule& AddModule(const String& fileName, const TModuleItem& model);
  // The module of that file name (ignoring case) in the language's list; a
  // new one appended when none.
  TKnownModule& FindOrAdd(const String& fileName, TSourceLanguageKind language);
  int CountOf(TSourceLanguageKind language) const;
  // EListError for a bad index.
  TKnownModule& GetModule(TSourceLanguageKind language, int index) const;
  int ModuleCount() const;

  // Sorted, each once, ignoring case.
  const TStringList& PackageModules() const { return packageModules_; }
  void SetPackageModules(const TStrings& names);
  bool IsPackageModule(const String& name) const;

  // For each module of the language whose file name is not yet a location
  // in locations: mode 0 (ftmByName) the type of that name with a kind in
  // kindMask; mode 1 every type whose ancestor is name, mode 2 every type
  // whose interfaces hold name (by the module's case rule, any kind).
  void FindTypes(TSourceLanguageKind language, const String& name, TTypeLocationList& locations, int mode,
                 TCodeItems kindMask) const;
  // The file name of the first module of the language holding ident with a
  // kind in kindMask (through an index of the type names, rebuilt after a
  // change).
  [[nodiscard]] bool FindDeclaringModule(TSourceLanguageKind language, const String& ident, String& moduleName,
                                         TCodeItems kindMask) const;
  // Every type of a kind in kindMask, as its name with the kind as object.
  void GetTopLevelNames(TSourceLanguageKind language, TCodeItems kindMask, TStrings& list) const;
  // Every type of a kind in kindMask as (name, kind, module file name).
  void GetTypeRefs(TSourceLanguageKind language, TCodeItems kindMask, TModuleTypeRefs& refs) const;

 private:
  using TList = std::vector<std::unique_ptr<TKnownModule>>;
  static std::size_t Slot(TSourceLanguageKind language);
  TKnownModule& FindOrAddLocked(const String& fileName, TSourceLanguageKind language);
  void ClearLocked();
  void ReadDocument(const TXMLDocument& document);
  // The type name as the language's index holds it (folded for Pascal).
  static String IndexKey(TSourceLanguageKind language, const String& name);
  void EnsureIndex() const;

  mutable std::recursive_mutex lock_;
  // Counts the changes of the lists and their modules.
  std::atomic<std::uint64_t> changes_{1};
  // Per language: a type name -> (module, type) in list order; valid while
  // indexedAt_ equals changes_.
  struct TIndexEntry {
    const TKnownModule* module;
    TCodeItemKind kind;
  };
  mutable std::array<std::unordered_map<String, std::vector<TIndexEntry>>, 3> index_;
  mutable std::uint64_t indexedAt_ = 0;
  String prefix_;
  TStringList packageModules_;
  std::array<TList, 3> lists_;
};

// The process's store.
TKnownModulesCache& KnownModulesCache();

}  // namespace qor
