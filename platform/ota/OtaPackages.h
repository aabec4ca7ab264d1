// The IDE's package services: the design-time packages installed in the IDE
// with the components they register, and the run-time packages loaded into
// the IDE's process with the class and interface types their run-time type
// information describes.
//
// The second half stands in for the platform's run-time type context of
// the IDE's process (the packages the process has loaded, their package-info
// flags and their types); the simulated IDE answers it from a list a test or
// a script fills, so nothing here reads process memory.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ota/OtaServices.h"
#include "platform/rtl/classes/TypInfo.h"
#include "platform/rtl/text/String.h"

namespace qor {

// Package-info flags above this value mark a package or library module.
inline constexpr std::uint32_t kPackageModuleFlagsLimit = 0x3FFFFFFFu;

// One type of a loaded run-time package: its type kind (tkClass,
// tkInterface, ...), its name and the unit that declares it.
struct TRuntimeTypeInfo {
  TTypeKind Kind = tkUnknown;
  String Name;
  String UnitName;
};

// One run-time package loaded into the IDE's process.
struct TRuntimePackageInfo {
  String FileName;  // the full path of the package file
  std::uint32_t Flags = 0;
  std::vector<TRuntimeTypeInfo> Types;  // in the order the package lists them
};

class IOTAPackageServices : public virtual IOTAService {
 public:
  static constexpr TOTAServiceKind Kind = TOTAServiceKind::Packages;
  // The installed packages, and the components each registers.
  virtual int GetPackageCount() = 0;
  virtual String GetPackageName(int index) = 0;
  virtual int GetComponentCount(int packageIndex) = 0;
  virtual String GetComponentName(int packageIndex, int componentIndex) = 0;
  // The run-time packages of the IDE's process, in the order it loaded them.
  virtual std::vector<TRuntimePackageInfo> GetLoadedPackages() = 0;
  // The folder of the IDE's executable, ending in '/'.
  virtual String GetExecutableFolder() = 0;
};

}  // namespace qor
