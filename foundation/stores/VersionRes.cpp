/*
 * Holds one version block for the process behind a mutex and decodes copies of it into TVersionRes
 * objects. The block starts as the generated one and can be replaced as a whole. VersionRes()
 * decodes it once, on first use, so a program has to install its own block before that; a later
 * replacement shows there only after another ReadThisModule.
 */
#include "foundation/stores/VersionRes.h"

#include <mutex>

#include "foundation/stores/VersionInfo.h"  // generated in the build tree
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

struct ModuleBlock {
  std::mutex mutex;
  TVersionBlock block = GeneratedVersionBlock();
};

ModuleBlock& Module() {
  static ModuleBlock module;
  return module;
}

// Language 0x0409, code page 0x04B0 and "FileVersion" give "\StringFileInfo\040904B0\FileVersion".
String StringPath(std::uint16_t language, std::uint16_t codePage, StringView name) {
  return Format(u"\\StringFileInfo\\%s%s\\%s", {IntToHex(language, 4), IntToHex(codePage, 4), name});
}

}  // namespace

TVersionBlock GeneratedVersionBlock() {
  TVersionBlock block;
  block.fileVersion[0] = QOR_FILE_VERSION_MAJOR;
  block.fileVersion[1] = QOR_FILE_VERSION_MINOR;
  block.fileVersion[2] = QOR_FILE_VERSION_RELEASE;
  block.fileVersion[3] = QOR_FILE_VERSION_BUILD;
  for (int i = 0; i < 4; ++i) block.productVersion[i] = block.fileVersion[i];
  block.fileType = kVftDll;
  block.strings = {
      {u"CompanyName", QOR_COMPANY_NAME},      {u"FileDescription", QOR_FILE_DESCRIPTION},
      {u"FileVersion", QOR_FILE_VERSION_TEXT}, {u"LegalCopyright", QOR_LEGAL_COPYRIGHT},
      {u"ProductName", QOR_PRODUCT_NAME},      {u"ProductVersion", QOR_FILE_VERSION_TEXT},
  };
  return block;
}

TVersionBlock ThisModuleVersionBlock() {
  ModuleBlock& module = Module();
  std::lock_guard<std::mutex> lock(module.mutex);
  return module.block;
}

void SetThisModuleVersionBlock(TVersionBlock block) {
  ModuleBlock& module = Module();
  std::lock_guard<std::mutex> lock(module.mutex);
  module.block = std::move(block);
}

// ---- TVersionRes -------------------------------------------------------------------

void TVersionRes::SetFileName(const String& name) {
  // Stored before the check, so after a throw FileName() answers the refused name while the
  // decoded fields still describe the earlier read.
  fileName_ = name;
  String module = GetModuleFileName();
  if (name.empty() || module.empty() || ExpandFileName(name) != ExpandFileName(module)) {
    throw ENoVersionResource(u"No version info available");
  }
  Decode(ThisModuleVersionBlock());
}

void TVersionRes::ReadThisModule() { SetFileName(GetModuleFileName()); }

void TVersionRes::Decode(const TVersionBlock& block) {
  language_ = block.language;
  codePage_ = block.codePage;
  fileDate_ = block.fileDate;
  fileFlags_ = block.fileFlags;
  fileOS_ = block.fileOS;
  fileSubType_ = block.fileSubType;
  fileType_ = block.fileType;
  for (int i = 0; i < 4; ++i) {
    version_[i] = block.fileVersion[i];
    productVersion_[i] = block.productVersion[i];
  }
  // A repeated read must start empty: GetStringValue takes the first match, so old entries would
  // hide new ones.
  values_.clear();
  data_.clear();
  for (const auto& [key, value] : block.strings) {
    // Needs language_ and codePage_ from this block, which is why they are assigned first.
    String path = StringPath(language_, codePage_, key);
    data_ += ToUtf8(path) + "=" + ToUtf8(value) + "\n";
    // The path is moved away here, so data_ has to use it before.
    values_.emplace_back(std::move(path), value);
  }
}

String TVersionRes::GetStringValue(StringView name) const {
  String path = StringPath(language_, codePage_, name);
  for (const auto& [key, value] : values_) {
    if (AnsiSameText(key, path)) return value;
  }
  return String();
}

String TVersionRes::GetVersionText() const {
  return Format(u"Version %d.%d.%d build %d", {int{Major()}, int{Minor()}, int{Release()}, int{Build()}});
}

TVersionRes& VersionRes() {
  // Only ENoVersionResource is absorbed; another exception leaves the static uninitialised, and
  // the next call tries again.
  static TVersionRes instance = [] {
    TVersionRes res;
    try {
      res.ReadThisModule();
    } catch (const ENoVersionResource&) {
      // A module without a block: the fields stay empty.
    }
    return res;
  }();
  return instance;
}

}  // namespace qor
