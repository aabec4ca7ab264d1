/*
 * Takes a snapshot of the classes and interfaces in the IDE's loaded run-time packages and answers
 * which unit or source file declares a type name. The snapshot is filled once, during
 * construction; later questions only read it, so packages loaded afterwards do not appear. A
 * question filters the snapshot by name, kind and the known-modules store, then either returns the
 * unit name or has a path resolver look for that unit's source on disk.
 */
#include "ide/bridge/LoadedPackages.h"

#include "codemodel/cache/IDELibraryPaths.h"
#include "codemodel/cache/KnownModules.h"
#include "ide/bridge/IdeVersion.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/ScreenCursor.h"

namespace qor {

namespace {

// "vcl250.bpl", "rtl260.bpl": the versioned base package of the run time.
bool IsVersionedBasePackage(const String& fileName) {
  // For "vcl250.bpl" the digits are "250", and cutting them out leaves "vcl.bpl", which matches. A
  // plain "vcl.bpl" gives ".bp" there, which reads as -1 and fails. The length test keeps both
  // substr calls within the name.
  const String name = ExtractFileName(fileName);
  if (name.size() < 6) return false;
  if (StrToIntDef(name.substr(3, 3), -1) < 50) return false;
  const String rest = name.substr(0, 3) + name.substr(6);
  return SameText(rest, u"vcl.bpl") || SameText(rest, u"rtl.bpl");
}

bool IsClassOrInterface(TTypeKind kind) { return kind == tkClass || kind == tkInterface; }

}  // namespace

TCodeItemKind TypeKindToEntityKind(const TrvTypeInfo& info) {
  switch (info.Kind) {
    case tkEnumeration: return ckEnum;
    case tkClass: return ckClass;
    case tkRecord: return ckRecord;
    case tkInterface: return ckInterface;
    default: return ckNone;
  }
}

// ---- TLoadedPackagesTypeInfo -----------------------------------------------------------------

TLoadedPackagesTypeInfo::TLoadedPackagesTypeInfo()
    : TLoadedPackagesTypeInfo(QueryService<IOTAPackageServices>(BorlandIDEServices()).get()) {}

// The pointer serves only during construction and must not be stored: the default constructor
// passes one taken from a temporary that is gone once construction ends. With nullptr the list
// stays empty and every lookup fails.
TLoadedPackagesTypeInfo::TLoadedPackagesTypeInfo(IOTAPackageServices* services) {
  if (services != nullptr) Collect(*services);
}

TLoadedPackagesTypeInfo::~TLoadedPackagesTypeInfo() = default;

// A linear scan, because types_ keeps collection order rather than name order. Collect also calls
// it while the list is still growing.
bool TLoadedPackagesTypeInfo::IndexOfType(const String& name, int& index) const {
  for (int i = 0; i < Count(); ++i) {
    if (AnsiSameText(types_[static_cast<std::size_t>(i)]->Name, name)) {
      index = i;
      return true;
    }
  }
  index = -1;
  return false;
}

void TLoadedPackagesTypeInfo::Collect(IOTAPackageServices& services) {
  THourGlassScope hourGlass;
  // The registered components (kept during the collection only).
  TStringList componentNames;
  // Both settings come before the first Add, since duplicates are dropped only in a sorted list;
  // sorting also speeds up the IndexOf made for each class below.
  componentNames.SetSorted(true);
  componentNames.SetDuplicates(TDuplicates::dupIgnore);
  for (int p = 0; p < services.GetPackageCount(); ++p) {
    for (int c = 0; c < services.GetComponentCount(p); ++c) componentNames.Add(services.GetComponentName(p, c));
  }

  const String ideFolder = services.GetExecutableFolder();
  const std::vector<TRuntimePackageInfo> loaded = services.GetLoadedPackages();
  // These pointers refer to elements of loaded, which must therefore stay alive and unchanged
  // until the last loop is done.
  std::vector<const TRuntimePackageInfo*> taken;
  for (const TRuntimePackageInfo& package : loaded) {
    if (!ideFolder.empty() && AnsiSameText(ExtractFilePath(package.FileName), ideFolder)) continue;
    if (package.Flags <= kPackageModuleFlagsLimit) continue;
    if (IsVersionedBasePackage(package.FileName)) {
      taken.push_back(&package);
      // Leaves the package loop itself, so packages loaded after the base package are not
      // considered, even if they declare registered components.
      break;
    }
    for (const TRuntimeTypeInfo& type : package.Types) {
      if (type.Kind == tkClass && componentNames.IndexOf(type.Name) >= 0) {
        taken.push_back(&package);
        // One registered class is enough; stopping here keeps the package from being taken twice.
        break;
      }
    }
  }

  for (const TRuntimePackageInfo* package : taken) {
    for (const TRuntimeTypeInfo& type : package->Types) {
      if (!IsClassOrInterface(type.Kind)) continue;
      int index = -1;
      if (IndexOfType(type.Name, index) && SameText(types_[static_cast<std::size_t>(index)]->UnitName, type.UnitName)) {
        continue;
      }
      types_.push_back(std::make_unique<TrvTypeInfo>(type.Kind, type.Name, package->FileName, type.UnitName));
    }
  }
}

bool TLoadedPackagesTypeInfo::FindDeclaringModule(const String& name, TCodeItems kindMask, bool nameOnly,
                                                  TCodeItemKind& kind, String& moduleName,
                                                  const TIDELibPathResolver* resolver) const {
  // The paths are read once per question, and only when a file is wanted.
  std::unique_ptr<TIDELibPathResolver> ownResolver;
  // ownResolver is declared outside this block because resolver points into it throughout the
  // loop.
  if (!nameOnly && resolver == nullptr) {
    ownResolver = std::make_unique<TIDELibPathResolver>();
    resolver = ownResolver.get();
  }
  for (int i = Count() - 1; i >= 0; --i) {
    const TrvTypeInfo& type = *types_[static_cast<std::size_t>(i)];
    const TCodeItemKind entityKind = TypeKindToEntityKind(type);
    // Collect stores only classes and interfaces, so a mask with neither ckClass nor ckInterface
    // finds nothing.
    if (!kindMask.Contains(entityKind) || !AnsiSameText(type.Name, name)) continue;
    if (KnownModulesCache().IsPackageModule(type.UnitName)) continue;
    if (nameOnly) {
      kind = entityKind;
      moduleName = type.UnitName;
      return true;
    }
    String fileName;
    if (resolver->FindUnitSource(type.UnitName, fileName)) {
      kind = entityKind;
      moduleName = fileName;
      return true;
    }
  }
  // Only moduleName is reset on failure; kind keeps the caller's value.
  moduleName.clear();
  return false;
}

// ---- TIDELibPathResolver ---------------------------------------------------------------------

TIDELibPathResolver::TIDELibPathResolver() {
  TToolsAPIUtils& ide = ToolsAPIUtils();
  Build(ide.GetIDELibraryPath(), ide.GetIDEBrowsingPath(), ide.GetActivePlatform());
}

TIDELibPathResolver::TIDELibPathResolver(const String& searchPath, const String& browsingPath, const String& platform) {
  Build(searchPath, browsingPath, platform);
}

void TIDELibPathResolver::Build(const String& searchPath, const String& browsingPath, const String& platform) {
  TDelphiIDEPathBuilder builder(std::make_shared<TRegPathVariableResolver>(kIdeVersionId, platform));
  // The search path goes in ahead of the browsing path because FindUnitSource stops at its first
  // hit.
  builder.AddPaths(searchPath, String());
  builder.AddPaths(browsingPath, String());
  dirs_.Assign(builder.Directories());
}

bool TIDELibPathResolver::FindUnitSource(const String& unitName, String& fileName) const {
  for (int i = 0; i < dirs_.Count(); ++i) {
    // Each folder already ends in a slash, so "C:/Lib/" and "Foo" give "C:/Lib/Foo.pas". Without a
    // hit fileName is left untouched.
    const String candidate = dirs_.Get(i) + unitName + u".pas";
    if (FileExists(candidate)) {
      fileName = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace qor
