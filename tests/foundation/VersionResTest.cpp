/*
 * Checks how TVersionRes reads version numbers and strings, both from the block built into this
 * module and from one a test installs. ModuleBlockScope swaps the module's block and Block
 * supplies one with known values; ReadThisModule or SetFileName then loads it into the object
 * under test. The block is state of the whole module, so a scope has to put the former one back
 * before other tests read it.
 */
#include "foundation/stores/VersionRes.h"

#include <gtest/gtest.h>

#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {
namespace {

// Installs a block for this module for the object's lifetime.
class ModuleBlockScope {
 public:
  // The member initializer copies the current block before the body replaces it; taken afterwards,
  // saved_ would hold the test's own block.
  explicit ModuleBlockScope(TVersionBlock block) : saved_(ThisModuleVersionBlock()) {
    SetThisModuleVersionBlock(std::move(block));
  }
  ~ModuleBlockScope() { SetThisModuleVersionBlock(saved_); }
  // A copy would restore the block a second time, at the end of its own lifetime, and could undo a
  // later installation.
  ModuleBlockScope(const ModuleBlockScope&) = delete;
  ModuleBlockScope& operator=(const ModuleBlockScope&) = delete;

 private:
  TVersionBlock saved_;
};

// The four arguments fill fileVersion in the order major, minor, release, build. The product
// version differs on purpose, 9 and 65535 at its ends, so mixing up the two versions shows, and so
// does a number cut below 16 bits.
TVersionBlock Block(std::uint16_t major, std::uint16_t minor, std::uint16_t release, std::uint16_t build) {
  TVersionBlock block;
  block.fileVersion[0] = major;
  block.fileVersion[1] = minor;
  block.fileVersion[2] = release;
  block.fileVersion[3] = build;
  block.productVersion[0] = 9;
  block.productVersion[3] = 65535;
  block.fileFlags = 0x20;
  block.fileOS = 0x40004;
  block.fileType = kVftApp;
  block.language = 0x0407;
  block.codePage = 0x04e4;
  block.strings = {{u"FileDescription", u"Scanner"}, {u"LegalCopyright", u""}, {u"Comments", u"c"}};
  return block;
}

TEST(VersionResTest, TheGeneratedBlockCarriesTheProjectVersion) {
  TVersionRes& res = VersionRes();
  EXPECT_EQ(res.FileName(), GetModuleFileName());
  EXPECT_EQ(res.GetFileDescription(), u"Qor Lumen");
  EXPECT_EQ(res.GetStringValue(u"ProductName"), u"Qor Lumen");
  EXPECT_EQ(res.GetStringValue(u"CompanyName"), u"Orvel Software");
  EXPECT_NE(res.GetLegalCopyright().find(u"Orvel Software"), String::npos);
  // The numbers and the version text agree.
  EXPECT_EQ(res.GetStringValue(u"FileVersion"),
            Format(u"%d.%d.%d.%d", {int{res.Major()}, int{res.Minor()}, int{res.Release()}, int{res.Build()}}));
  EXPECT_EQ(res.GetVersionText(), Format(u"Version %d.%d.%d build %d",
                                         {int{res.Major()}, int{res.Minor()}, int{res.Release()}, int{res.Build()}}));
  EXPECT_GT(res.Major(), 0);
  EXPECT_EQ(res.ProductMajor(), res.Major());
  EXPECT_EQ(res.Language(), 0x0409);
  EXPECT_EQ(res.CodePage(), 0x04B0);
  EXPECT_EQ(res.FileType(), kVftDll);
  // A line of Data() holds the path, with language and code page as four upper-case hex digits
  // each, then '=', the value and a line feed.
  EXPECT_NE(res.Data().find("\\StringFileInfo\\040904B0\\FileDescription=Qor Lumen\n"), std::string::npos);
}

TEST(VersionResTest, ReadsTheBlockInstalledForThisModule) {
  ModuleBlockScope scope(Block(2, 5, 0, 1234));
  TVersionRes res;
  res.ReadThisModule();
  EXPECT_EQ(res.GetVersionText(), u"Version 2.5.0 build 1234");
  EXPECT_EQ(res.ProductMajor(), 9);
  EXPECT_EQ(res.ProductBuild(), 65535);
  EXPECT_EQ(res.FileFlags(), 0x20u);
  EXPECT_EQ(res.FileOS(), 0x40004u);
  EXPECT_EQ(res.FileType(), kVftApp);
  EXPECT_EQ(res.Language(), 0x0407);
  EXPECT_EQ(res.CodePage(), 0x04E4);
  EXPECT_EQ(res.GetFileDescription(), u"Scanner");
  // Names are found in any case: the block stores "Comments".
  EXPECT_EQ(res.GetStringValue(u"comments"), u"c");
  EXPECT_EQ(res.GetLegalCopyright(), u"");  // present but empty
  // A missing string reads like an empty one; only Data() tells them apart, as it lists
  // LegalCopyright with nothing after '='.
  EXPECT_EQ(res.GetStringValue(u"Missing"), u"");
  EXPECT_EQ(res.Data(),
            "\\StringFileInfo\\040704E4\\FileDescription=Scanner\n"
            "\\StringFileInfo\\040704E4\\LegalCopyright=\n"
            "\\StringFileInfo\\040704E4\\Comments=c\n");
}

TEST(VersionResTest, OtherFilesHaveNoVersionAndAFailedReadKeepsTheValues) {
  ModuleBlockScope scope(Block(2, 5, 0, 1234));
  TVersionRes res;
  // Naming this module's own file loads the installed block, which gives the values that the
  // failed reads below must leave alone.
  res.SetFileName(GetModuleFileName());
  for (const String& other : {String(u"/bin/sh"), String(u""), String(u"/no/such/file.so")}) {
    // A plain try block is used because the message is checked too. ADD_FAILURE is reached only if
    // SetFileName returns, and the loop then goes on with the next file.
    try {
      res.SetFileName(other);
      ADD_FAILURE() << "no exception for " << ToUtf8(other);
    } catch (const ENoVersionResource& e) {
      EXPECT_EQ(e.Message(), u"No version info available");
    }
    EXPECT_EQ(res.GetVersionText(), u"Version 2.5.0 build 1234");
    EXPECT_EQ(res.GetFileDescription(), u"Scanner");
    EXPECT_EQ(res.Language(), 0x0407);
  }
  // A fresh object that never read anything.
  TVersionRes empty;
  EXPECT_EQ(empty.GetVersionText(), u"Version 0.0.0 build 0");
  EXPECT_EQ(empty.GetFileDescription(), u"");
}

}  // namespace
}  // namespace qor
