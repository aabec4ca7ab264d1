// The classes and interfaces of the run-time packages loaded into the IDE,
// for type questions about types that live only there, and the folders
// where the IDE looks for the source of a unit.
//
//   TrvTypeInfo              one type of a loaded package
//   TLoadedPackagesTypeInfo  the types collected from the packages
//   TIDELibPathResolver      the IDE's library search and browsing paths as
//                            folders, and "<unit>.pas" found in them
//
// Collecting (on construction, with the hourglass shown): the names of the
// components the installed packages register are gathered; then, over the
// loaded run-time packages in load order, skipping those in the folder of
// the IDE's executable and those whose flags do not mark a package or
// library module: the versioned "vcl" or "rtl" package (three digits from
// the 4th character, at least 50, e.g. "vcl250.bpl") is taken and ends the
// pass; any other is taken when one of its classes is a registered
// component. Every class and interface of the taken packages, in order,
// becomes a TrvTypeInfo; a name already listed with the same unit is
// skipped. The package data come from the IDE's package services
// (platform/ota/OtaPackages.h); without them nothing is collected.
//
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "platform/ota/OtaPackages.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/TypInfo.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TIDELibPathResolver;

class TrvTypeInfo : public TObject {
 public:
  TrvTypeInfo(TTypeKind kind, String name, String packageName, String unitName)
      : Kind(kind), Name(std::move(name)), PackageName(std::move(packageName)), UnitName(std::move(unitName)) {}

  TTypeKind Kind;
  String Name;
  String PackageName;  // the package's file name
  String UnitName;     // the unit that declares the type
};

// tkEnumeration ckEnum, tkClass ckClass, tkRecord ckRecord, tkInterface
// ckInterface, anything else ckNone.
TCodeItemKind TypeKindToEntityKind(const TrvTypeInfo& info);

class TLoadedPackagesTypeInfo : public TObject {
 public:
  // Collects from the IDE's package services (BorlandIDEServices()).
  TLoadedPackagesTypeInfo();
  // Collects from services (nothing for nullptr).
  explicit TLoadedPackagesTypeInfo(IOTAPackageServices* services);
  ~TLoadedPackagesTypeInfo() override;
  TLoadedPackagesTypeInfo(const TLoadedPackagesTypeInfo&) = delete;
  TLoadedPackagesTypeInfo& operator=(const TLoadedPackagesTypeInfo&) = delete;

  int Count() const { return static_cast<int>(types_.size()); }
  const TrvTypeInfo& GetItem(int index) const { return *types_.at(static_cast<std::size_t>(index)); }
  // The first type of that name, ignoring case.
  [[nodiscard]] bool IndexOfType(const String& name, int& index) const;

  // Walks the types from the last to the first: a type whose entity kind is
  // in kindMask and whose name is name (ignoring case), declared in a unit
  // that the known-modules store does not list as a package module, gives
  // kind and, with nameOnly, its unit name as moduleName; without nameOnly
  // the unit's source found on the IDE's library paths (a type whose source
  // is not found is passed over). False (moduleName empty) when none does.
  // The paths are read only without nameOnly, from resolver when given,
  // else from the IDE (library-path errors then pass on).
  [[nodiscard]] bool FindDeclaringModule(const String& name, TCodeItems kindMask, bool nameOnly, TCodeItemKind& kind,
                                         String& moduleName, const TIDELibPathResolver* resolver = nullptr) const;

 private:
  void Collect(IOTAPackageServices& services);

  std::vector<std::unique_ptr<TrvTypeInfo>> types_;
};

class TIDELibPathResolver : public TObject {
 public:
  // The IDE's library search path, then its browsing path, for this IDE
  // version and the active project's platform (ToolsAPIUtils; the errors of
  // a missing library key pass on).
  TIDELibPathResolver();
  // The folders of the two path lists, with the variables of platform.
  TIDELibPathResolver(const String& searchPath, const String& browsingPath, const String& platform);

  // Absolute folders, each ending in '/'.
  const TStringList& Dirs() const { return dirs_; }
  // The first folder holding unitName + ".pas" gives fileName.
  [[nodiscard]] bool FindUnitSource(const String& unitName, String& fileName) const;

 private:
  void Build(const String& searchPath, const String& browsingPath, const String& platform);

  TStringList dirs_;
};

}  // namespace qor
