// Loading the test add-in library through INITWIZARD0001 and unloading it
// while its edit windows stay open: nothing of the library may stay
// registered, and the host never calls into it again.
#include <dlfcn.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/shell/IdeDriver.h"
#include "host/shell/LibraryLoader.h"
#include "tests/host/HostFixture.h"

namespace qor::host::test {
namespace {

// Whether the library's image is still mapped into the process.
bool Mapped(const std::string& path) {
  // The kernel writes a line for each mapped region of a file, with the file's path at the end, so
  // one match is enough. The match is by substring: a longer path containing this one would count
  // too.
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find(path) != std::string::npos) return true;
  }
  return false;
}

class LibraryLoaderTest : public THostFixture {
 protected:
  std::vector<String> AddinMessages() const { return test::AddinMessages(*host); }
  std::size_t HostRegistrations() const { return host->Registrations()->List().size(); }

  // Mapped searches for this very spelling, so it must be the path as the kernel writes it:
  // absolute, with links resolved.
  const std::string library_ = QOR_TEST_ADDIN_PATH;
};

TEST_F(LibraryLoaderTest, TheAddinRegistersAndLeavesNothingBehindWhileItsWindowsStayOpen) {
  qor::test::EnvScope mode("QOR_TEST_ADDIN_MODE", nullptr);
  TIdeDriver ide(host);
  Write("Open.pas", "unit Open;");
  ASSERT_TRUE(ide.Open(u"Open.pas"));
  // Counted after the file is open, so whatever the host registers for its own window is not taken
  // for the add-in's.
  const std::size_t before = HostRegistrations();

  TAddinLibrary addin(host);
  ASSERT_TRUE(addin.Load(FromUtf8(library_))) << ToUtf8(addin.Error());
  EXPECT_TRUE(Mapped(library_));
  EXPECT_EQ(host->Wizards().Count(), 1);
  EXPECT_EQ(host->Wizards().Items()[0]->GetIDString(), u"Orvel Software.Test add-in");
  // The wizard, the IDE notifier, the buffer's notifier and the key binding.
  EXPECT_EQ(addin.Registered().size(), 4u);
  EXPECT_EQ(HostRegistrations(), before + 4);

  // The add-in hears what happens.
  ASSERT_TRUE(ide.Type(u"x"));
  // PressKey answers whether a binding took the key: true here, false for the same key once the
  // library is unloaded.
  EXPECT_TRUE(host->PressKey(0x4000 | 'T'));
  Write("Second.pas", "unit Second;");
  ASSERT_TRUE(ide.Open(u"Second.pas"));
  // Open.pas was opened before the library was loaded, so the messages name Second.pas alone, once
  // for each of two notification codes.
  EXPECT_EQ(AddinMessages(),
            (std::vector<String>{u"buffer modified", u"key", u"file 0 " + host->Files().Resolve(u"Second.pas"),
                                 u"file 1 " + host->Files().Resolve(u"Second.pas")}));

  addin.Unload();
  EXPECT_FALSE(addin.Loaded());
  EXPECT_TRUE(addin.Leftovers().empty());
  EXPECT_FALSE(Mapped(library_)) << "the library is really gone, so a call into it would crash";
  EXPECT_EQ(HostRegistrations(), before);
  EXPECT_EQ(host->Wizards().Count(), 0);
  // The message list belongs to the host and can still be read after the unload. This entry being
  // last shows that the add-in said nothing after its expert was freed.
  EXPECT_EQ(AddinMessages().back(), u"expert freed");
  EXPECT_TRUE(errors.empty());

  // The windows stayed open; what they do now reaches no add-in code.
  const std::size_t heard = AddinMessages().size();
  ASSERT_TRUE(ide.SwitchTo(u"Open.pas"));
  ASSERT_TRUE(ide.Type(u"y"));
  EXPECT_FALSE(host->PressKey(0x4000 | 'T'));
  host->Shutdown();
  EXPECT_EQ(AddinMessages().size(), heard);
}

TEST_F(LibraryLoaderTest, AWizardTakenByTheRegisterProcedureIsDestroyedAndReleasedByTheHost) {
  qor::test::EnvScope mode("QOR_TEST_ADDIN_MODE", "register");
  TAddinLibrary addin(host);
  ASSERT_TRUE(addin.Load(FromUtf8(library_))) << ToUtf8(addin.Error());
  EXPECT_EQ(host->Wizards().Count(), 1);
  addin.Unload();
  EXPECT_TRUE(addin.Leftovers().empty());
  const auto messages = AddinMessages();
  // Without two messages the index size() - 2 below would wrap around, so the test has to stop
  // here.
  ASSERT_GE(messages.size(), 2u);
  // The order matters: the expert is told of its end first and its last reference goes afterwards.
  EXPECT_EQ(messages[messages.size() - 2], u"expert destroyed");
  EXPECT_EQ(messages.back(), u"expert freed");
  EXPECT_EQ(host->Wizards().Count(), 0);
}

TEST_F(LibraryLoaderTest, AFailedStartUndoesItsRegistrationsAndUnloads) {
  qor::test::EnvScope mode("QOR_TEST_ADDIN_MODE", "throw");
  const std::size_t before = HostRegistrations();
  TAddinLibrary addin(host);
  // There is no Unload call in this test: a Load that fails has to undo the registrations and
  // unmap the library by itself.
  EXPECT_FALSE(addin.Load(FromUtf8(library_)));
  EXPECT_EQ(addin.Error(), u"INITWIZARD0001 answered false");
  EXPECT_FALSE(addin.Loaded());
  EXPECT_TRUE(addin.Leftovers().empty());
  EXPECT_EQ(HostRegistrations(), before);
  EXPECT_FALSE(Mapped(library_));
}

TEST_F(LibraryLoaderTest, WhatTheLibraryLeavesBehindIsFoundDroppedAndReported) {
  qor::test::EnvScope mode("QOR_TEST_ADDIN_MODE", "leak");
  TIdeDriver ide(host);
  Write("Open.pas", "unit Open;");
  // The leaked notifier sits on this buffer, so the file must be open before the library loads.
  ASSERT_TRUE(ide.Open(u"Open.pas"));
  const std::size_t before = HostRegistrations();
  TAddinLibrary addin(host);
  ASSERT_TRUE(addin.Load(FromUtf8(library_))) << ToUtf8(addin.Error());
  addin.Unload();
  ASSERT_EQ(addin.Leftovers().size(), 1u);
  EXPECT_EQ(addin.Leftovers()[0].Class, u"(anonymous namespace)::TLeakyNotifier");
  EXPECT_EQ(addin.Leftovers()[0].List, u"notifiers of the buffer " + host->Files().Resolve(u"Open.pas"));
  // The leftover is reported in two places: as an entry in Leftovers and as one message among the
  // host's errors.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("TLeakyNotifier"), std::string::npos);
  // Back at the earlier count, so the leftover was dropped as well as reported.
  EXPECT_EQ(HostRegistrations(), before);
  EXPECT_FALSE(Mapped(library_));
  // Had the notifier stayed, this would call into the unmapped library.
  ASSERT_TRUE(ide.Type(u"y"));
  host->Shutdown();
}

TEST_F(LibraryLoaderTest, LibrariesWithoutTheEntryPointOrThatCannotLoadAreRefused) {
  TAddinLibrary addin(host);
  EXPECT_FALSE(addin.Load(u"/nonexistent/libnothing.so"));
  EXPECT_NE(addin.Error().find(u"Cannot load the add-in library"), String::npos);
  // A library that exists but exports no entry point: the C library.
  Dl_info info{};
  // dladdr names the loaded image that contains an address, which gives a real library path
  // without spelling out one that differs between systems.
  ASSERT_TRUE(dladdr(reinterpret_cast<void*>(&std::printf), &info));
  // The same object is used again after a failed Load, and Error then tells of the newer failure.
  EXPECT_FALSE(addin.Load(FromUtf8(info.dli_fname)));
  EXPECT_NE(addin.Error().find(u"exports no INITWIZARD0001"), String::npos);
  EXPECT_FALSE(addin.Loaded());
}

}  // namespace
}  // namespace qor::host::test
