// Version information of a module: numbers and string values.
//
// This system has no version resources in its files. The build generates
// the add-in's version block from the project's version (FileVersion,
// ProductVersion, FileDescription, LegalCopyright, CompanyName,
// ProductName); a program that carries a block of its own (QorStrScan)
// installs it at start-up with SetThisModuleVersionBlock. TVersionRes reads
// that block for the module that contains this code and raises
// ENoVersionResource "No version info available" for any other file.
//
// String values are found by the path "\StringFileInfo\<language><code
// page>\<name>" (each 4 upper-case hexadecimal digits), ignoring case.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"

namespace qor {

QOR_DECLARE_EXCEPTION(ENoVersionResource, Exception);

inline constexpr std::uint32_t kVftApp = 1;  // the platform's file types
inline constexpr std::uint32_t kVftDll = 2;

struct TVersionBlock {
  std::uint16_t fileVersion[4] = {0, 0, 0, 0};  // major, minor, release, build
  std::uint16_t productVersion[4] = {0, 0, 0, 0};
  std::uint32_t fileFlags = 0;
  std::uint32_t fileOS = 0;
  std::uint32_t fileType = kVftDll;
  std::uint32_t fileSubType = 0;
  double fileDate = 0;  // no date is recorded
  std::uint16_t language = 0x0409;
  std::uint16_t codePage = 0x04B0;
  // The string values of the first (only) translation, by name.
  std::vector<std::pair<String, String>> strings;
};

// The block the build generated: the project's version and texts.
TVersionBlock GeneratedVersionBlock();
// The block of the module that contains this code (the generated one until
// a program installs its own). Thread-safe.
TVersionBlock ThisModuleVersionBlock();
void SetThisModuleVersionBlock(TVersionBlock block);

class TVersionRes {
 public:
  TVersionRes() = default;

  const String& FileName() const { return fileName_; }
  // Stores the name and reads the file's version information; raises
  // ENoVersionResource when it has none, and the fields keep their values.
  void SetFileName(const String& name);
  // SetFileName with the full path of the module that contains this code.
  void ReadThisModule();

  std::uint16_t Language() const { return language_; }
  std::uint16_t CodePage() const { return codePage_; }
  double FileDate() const { return fileDate_; }
  std::uint32_t FileFlags() const { return fileFlags_; }
  std::uint32_t FileOS() const { return fileOS_; }
  std::uint32_t FileSubType() const { return fileSubType_; }
  std::uint32_t FileType() const { return fileType_; }
  std::uint16_t Major() const { return version_[0]; }
  std::uint16_t Minor() const { return version_[1]; }
  std::uint16_t Release() const { return version_[2]; }
  std::uint16_t Build() const { return version_[3]; }
  std::uint16_t ProductMajor() const { return productVersion_[0]; }
  std::uint16_t ProductMinor() const { return productVersion_[1]; }
  std::uint16_t ProductRelease() const { return productVersion_[2]; }
  std::uint16_t ProductBuild() const { return productVersion_[3]; }
  // The raw block: one "path=value" line (UTF-8, LF) per string value.
  const std::string& Data() const { return data_; }

  // The value at "\StringFileInfo\%s%s\%s"; "" when missing or empty.
  String GetStringValue(StringView name) const;
  String GetFileDescription() const { return GetStringValue(u"FileDescription"); }
  String GetLegalCopyright() const { return GetStringValue(u"LegalCopyright"); }
  // "Version %d.%d.%d build %d" with Major, Minor, Release, Build.
  String GetVersionText() const;

 private:
  void Decode(const TVersionBlock& block);

  String fileName_;
  std::uint16_t language_ = 0;
  std::uint16_t codePage_ = 0;
  double fileDate_ = 0;
  std::uint32_t fileFlags_ = 0;
  std::uint32_t fileOS_ = 0;
  std::uint32_t fileSubType_ = 0;
  std::uint32_t fileType_ = 0;
  std::uint16_t version_[4] = {0, 0, 0, 0};
  std::uint16_t productVersion_[4] = {0, 0, 0, 0};
  std::vector<std::pair<String, String>> values_;  // full path, value
  std::string data_;
};

// The module's own version information, read when first used.
TVersionRes& VersionRes();

}  // namespace qor
