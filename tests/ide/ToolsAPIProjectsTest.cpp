// The IDE access routines around the text: the top buffer and view, finding
// and opening buffers, projects and their search path, the IDE's library
// paths, macros, actions and images, the edit window's parts and rewriting
// a buffer's file in the file's own encoding.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/core/QoExceptions.h"
#include "host/core/Modules.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "platform/os/Registry.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/ImgList.h"
#include "platform/ui/controls/Menus.h"
#include "tests/ide/IdeHostFixture.h"

namespace qor::test {
namespace {

// Drives the IDE access routines against the host and shell that the fixture provides, and checks
// their answers both with and without an open buffer or project. The tests change the host step by
// step, by opening files, setting a platform or moving the focus, and ask the same routine again,
// so the order of the steps is part of each test. Several checks pass a null argument or ask
// before anything is open, which fixes the empty answers that callers can count on.
class ToolsAPIProjectsTest : public IdeHostFixture {};

TEST_F(ToolsAPIProjectsTest, TopBufferFollowsTheCurrentModuleAndBuffersAreFoundIgnoringCase) {
  TToolsAPIUtils& utils = ToolsAPIUtils();
  // Asked before the first Open: with no buffer the routines answer null or an empty name and
  // raise nothing.
  EXPECT_EQ(utils.GetTopEditBuffer(), nullptr);
  EXPECT_EQ(utils.GetTopEditView(), nullptr);
  EXPECT_EQ(utils.GetTopBufferFileName(), u"");
  const auto a = Open("a.pas", "unit a;\n");
  const auto b = Open("b.pas", "unit b;\n");
  EXPECT_EQ(utils.GetTopEditBuffer(), b);
  EXPECT_EQ(utils.GetTopEditView(), b->TopView());
  EXPECT_EQ(utils.GetTopBufferFileName(), b->FileName());
  // The buffer is found although b is in front and the name is in capitals.
  EXPECT_EQ(utils.FindEditBuffer(UpperCase(a->FileName())), a);
  EXPECT_EQ(utils.FindEditBuffer(u"/nowhere/c.pas"), nullptr);
  EXPECT_EQ(utils.GetBufferFileName(host_->FindModule(u"a.pas")), a->FileName());
  EXPECT_EQ(utils.FindFormEditor(host_->FindModule(u"a.pas")), nullptr);
  // Opening brings the buffer to the front; a missing file opens nothing.
  Write("c.pas", "unit c;\n");
  const auto c = utils.OpenEditBuffer(host_->Files().Resolve(u"c.pas"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(utils.GetTopEditBuffer(), c);
  // Opening a file that is already open gives back the same buffer and brings it forward, with no
  // second copy.
  EXPECT_EQ(utils.OpenEditBuffer(a->FileName()), a);
  EXPECT_EQ(utils.GetTopEditBuffer(), a);
  EXPECT_EQ(utils.OpenEditBuffer(host_->Files().Resolve(u"missing.pas")), nullptr);
  EXPECT_TRUE(utils.EditorControlFocused());
}

TEST_F(ToolsAPIProjectsTest, ProjectsPlatformSourceSearchPathAndPersonality) {
  TToolsAPIUtils& utils = ToolsAPIUtils();
  // Without a project the platform falls back to Win32.
  EXPECT_EQ(utils.GetActivePlatform(), u"Win32");
  EXPECT_EQ(utils.GetActiveProject(), nullptr);
  EXPECT_EQ(utils.GetProjectGroup(), nullptr);
  EXPECT_EQ(utils.GetActiveProjectSource(), u"");
  EXPECT_EQ(utils.GetProjectUnitSearchPath(nullptr), u"");
  Write("App.dproj", "<Project/>\n");
  Write("App.dpr", "program App;\nbegin\nend.\n");
  const auto project = host_->OpenProject(u"App.dproj", true);
  ASSERT_TRUE(project);
  project->SetPlatform(u"Win64");
  // Debug refers to the inherited value by the property's own name. The expected result puts the
  // Base text in that place, so "debug;$(DCC_UnitSearchPath)" becomes "debug;lib;$(BDS)\src",
  // while $(BDS) stays unexpanded.
  project->Options()->FindConfiguration(u"Base")->SetValue(u"DCC_UnitSearchPath", u"lib;$(BDS)\\src");
  project->Options()->FindConfiguration(u"Debug")->SetValue(u"DCC_UnitSearchPath", u"debug;$(DCC_UnitSearchPath)");
  ASSERT_NE(utils.GetProjectGroup(), nullptr);
  // The cast brings both sides to the same interface type before the addresses are compared.
  EXPECT_EQ(utils.GetActiveProject().get(), static_cast<IOTAProject*>(project.get()));
  EXPECT_EQ(utils.GetActivePlatform(), u"Win64");
  EXPECT_EQ(ExtractFileName(utils.GetActiveProjectSource()), u"App.dpr");
  EXPECT_EQ(utils.GetProjectUnitSearchPath(project.get()), u"debug;lib;$(BDS)\\src");
  EXPECT_EQ(utils.GetProjectPersonality(project.get()), u"Delphi.Personality");
  // Macros: the IDE's root macros, then %Platform% in any case.
  host_->SetRootMacro(u"BDS", u"/opt/bds");
  // An unknown macro such as $(Unknown) stays in the text as it is and does not become empty.
  EXPECT_EQ(utils.ExpandIDEMacros(u"$(BDS)\\lib\\%platform%;$(Unknown);%PLATFORM%"),
            u"/opt/bds\\lib\\Win64;$(Unknown);Win64");
  EXPECT_EQ(TToolsAPIUtils::GetIDEKey(), u"BDS 19");
}

TEST_F(ToolsAPIProjectsTest, TheIDELibraryPathsOfTheActivePlatform) {
  // Points the machine registry at a folder inside the test's directory. The flush after it drops
  // keys that were cached before the change.
  EnvScope machine("QOR_MACHINE_REGISTRY_DIR", dir_.File("machine"));
  FlushRegistryCache();
  {
    TRegistry reg(TRootKey::CurrentUser);
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Embarcadero\\BDS\\19.0\\Library\\Win32", true));
    reg.WriteString(u"Search Path", u"$(BDS)\\lib\\win32");
    reg.WriteString(u"Browsing Path", u"$(BDS)\\source");
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Embarcadero\\BDS\\19.0\\Library\\Win64", true));
    // Win64 gets a search path but no browsing path, so the last check can show that a missing
    // value gives an empty text and not the Win32 one.
    reg.WriteString(u"Search Path", u"$(BDS)\\lib\\win64");
  }
  TToolsAPIUtils& utils = ToolsAPIUtils();
  EXPECT_EQ(utils.GetIDELibraryPath(), u"$(BDS)\\lib\\win32");
  EXPECT_EQ(utils.GetIDEBrowsingPath(), u"$(BDS)\\source");
  Write("App.dproj", "<Project/>\n");
  // Switching the active project's platform is enough to change the answers; the same utils object
  // reads the other key afterwards.
  host_->OpenProject(u"App.dproj", true)->SetPlatform(u"Win64");
  EXPECT_EQ(utils.GetIDELibraryPath(), u"$(BDS)\\lib\\win64");
  EXPECT_EQ(utils.GetIDEBrowsingPath(), u"");
}

TEST_F(ToolsAPIProjectsTest, ActionsByNameCategoryAndRegistration) {
  TToolsAPIUtils& utils = ToolsAPIUtils();
  TCustomAction* find = utils.FindIDEAction(u"searchfindcommand");
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(find->Name(), u"SearchFindCommand");
  EXPECT_EQ(utils.FindIDEAction(u"NoSuchCommand"), nullptr);
  find->SetCategory(u"Search");
  // The two categories differ in case from each other and from the name asked for below, yet both
  // actions are listed.
  shell_->FindAction(u"SearchFileFindCommand")->SetCategory(u"search");
  TStringList names;
  utils.AddActionNames(u"SEARCH", names);
  EXPECT_EQ(names.Text(), u"SearchFindCommand\r\nSearchFileFindCommand\r\n");

  // Our actions move into the IDE's list with their images.
  TImageList images(nullptr);
  TBitmap red(16, 16);
  red.Fill({0, 0, 16, 16}, 0x0000FF);
  images.Add(red);
  TActionList ours(nullptr);
  auto* withImage = new TAction(&ours);
  withImage->SetName(u"QorAddFieldAction");
  withImage->SetActionList(&ours);
  withImage->SetImageIndex(0);
  auto* without = new TAction(&ours);
  without->SetName(u"QorPlainAction");
  without->SetActionList(&ours);
  // The count before registration is also the index that the next added image gets, so the
  // action's image index should change from 0 in our list to this number.
  const int before = shell_->Images().Count();
  utils.RegisterActions(ours, &images);
  EXPECT_EQ(ours.ActionCount(), 0);
  EXPECT_EQ(withImage->ActionList(), &shell_->Actions());
  EXPECT_EQ(without->ActionList(), &shell_->Actions());
  EXPECT_EQ(shell_->Images().Count(), before + 1);
  EXPECT_EQ(withImage->ImageIndex(), before);
  EXPECT_EQ(shell_->Images().GetBitmap(before).Pixel(3, 3), 0x0000FFu);
  // An action without an image keeps -1 and adds nothing to the shell's images.
  EXPECT_EQ(without->ImageIndex(), -1);
  EXPECT_EQ(utils.FindIDEAction(u"qoraddfieldaction"), withImage);
  // A second registration under the same name finds the image again.
  TActionList again(nullptr);
  auto* copy = new TAction(&again);
  copy->SetName(u"QorAddFieldAction2");
  copy->SetActionList(&again);
  copy->SetImageIndex(0);
  utils.RegisterActions(again, &images);
  EXPECT_EQ(shell_->Images().Count(), before + 2);
  // The actions were created with the local lists as owners but now stand in the shell's list, so
  // they are deleted before those local lists go out of scope.
  delete withImage;
  delete without;
  delete copy;
}

TEST_F(ToolsAPIProjectsTest, TheEditWindowsPartsPageAndFocus) {
  TToolsAPIUtils& utils = ToolsAPIUtils();
  EXPECT_EQ(utils.GetTopEditWindowForm(), nullptr) << "no view, no window";
  Open("a.pas", "unit a;\n");
  TCustomForm* window = utils.GetTopEditWindowForm();
  ASSERT_EQ(window, &shell_->EditWindow());
  EXPECT_EQ(utils.GetTopEditControl(), shell_->EditWindow().Editor());
  EXPECT_EQ(utils.GetEditorLocalMenu(window), shell_->EditWindow().EditorLocalMenu());
  EXPECT_EQ(utils.GetEditorLocalMenu(nullptr), nullptr);
  EXPECT_EQ(utils.GetEditWindowPageKind(window), epkCode);
  EXPECT_EQ(utils.GetEditWindowPageKind(nullptr), epkNone);
  // Takes the focus out of the editor first, so that the check after ActivateEditView shows a real
  // change.
  shell_->EditWindow().SearchTextBox()->SetFocus();
  EXPECT_FALSE(utils.EditorControlFocused());
  utils.ActivateEditView(utils.GetTopEditView().get());
  EXPECT_TRUE(utils.EditorControlFocused());
  int clicks = 0;
  shell_->EditWindow().SyncButton()->OnClick = [&](TObject*) { ++clicks; };
  utils.ClickSyncEditButton();
  EXPECT_EQ(clicks, 1);
  utils.ShowObjectInspector();
  EXPECT_EQ(host_->InspectorShown(), 1);
  host_->EnvironmentOptions()->SetOptionValue(u"GutterWidth", std::int64_t{30});
  // A hidden gutter counts as width 0 although GutterWidth is 30; showing it again brings the 30
  // back.
  host_->EnvironmentOptions()->SetOptionValue(u"VisibleGutter", false);
  EXPECT_EQ(utils.GetGutterWidth(), 0);
  host_->EnvironmentOptions()->SetOptionValue(u"VisibleGutter", true);
  EXPECT_EQ(utils.GetGutterWidth(), 30);
  // Closing the module leaves no view, and from then on the sync edit command raises an exception
  // and clicks nothing. The try block is used because the message is checked as well as the type.
  ASSERT_TRUE(host_->CloseModule(host_->FindModule(u"a.pas"), true));
  try {
    utils.ClickSyncEditButton();
    ADD_FAILURE() << "no exception";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), u"Cannot editor Sync Edit command.");
  }
}

TEST_F(ToolsAPIProjectsTest, RewritingTheFileKeepsItsEncodingMarkAndLineBreaks) {
  // The buffer gets the same text with plain line feeds in each case, so differences in the result
  // come from the old file. The lone E9 byte in ansi.pas is not valid UTF-8, and there the new
  // character is again written as one byte. The UTF-16 strings need their lengths because they
  // contain zero bytes: 2 for the mark plus 3 units of 2 bytes is 8, and 2 plus 13 units is 28.
  struct Case {
    const char* name;
    std::string before;
    std::string after;  // after the buffer holds "new \u00e9" and "line"
  } cases[] = {
      {"crlf_bom.pas", "\xEF\xBB\xBFold\r\nold\r\n", "\xEF\xBB\xBFnew \xC3\xA9\r\nline\r\n"},
      {"lf.pas", "old\nold\n", "new \xC3\xA9\nline\n"},
      {"ansi.pas", "caf\xE9\r\n", "new \xE9\r\nline\r\n"},
      {"utf16.pas", std::string("\xFF\xFEo\0\r\0\n\0", 8),
       std::string("\xFF\xFEn\0e\0w\0 \0\xE9\0\r\0\n\0l\0i\0n\0e\0\r\0\n\0", 28)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto buffer = Open(c.name, c.before);
    ASSERT_TRUE(buffer);
    ToolsAPIUtils().SetEditorText(*buffer, u"new \u00e9\nline\n");
    ToolsAPIUtils().RewriteBufferFile(*buffer);
    EXPECT_EQ(ReadBytes(dir_.File(c.name)), c.after);
    // Rewriting the file is not a save as far as the buffer is concerned: it still counts as
    // modified.
    EXPECT_TRUE(buffer->GetModified());
  }
  // ANSI cannot hold the euro sign's neighbours: UTF-8 with its mark then.
  const auto buffer = Open("ansi2.pas", "caf\xE9\n");
  // U+0416 does not fit the file's single-byte encoding, so the result starts with the UTF-8 mark,
  // followed by D0 96. The line feed is kept.
  ToolsAPIUtils().SetEditorText(*buffer, u"\u0416\n");
  ToolsAPIUtils().RewriteBufferFile(*buffer);
  EXPECT_EQ(ReadBytes(dir_.File("ansi2.pas")), "\xEF\xBB\xBF\xD0\x96\n");
}

TEST_F(ToolsAPIProjectsTest, SetEditorTextIsOneUndoStep) {
  const auto buffer = Open("u.pas", "old text\n");
  const int steps = buffer->UndoCount();
  ToolsAPIUtils().SetEditorText(*buffer, u"new \U0001F600 text\r\n");
  // Text gives UTF-8, so the character outside the basic plane comes back as four bytes.
  EXPECT_EQ(buffer->Text(), "new \xF0\x9F\x98\x80 text\r\n");
  // Replacing the whole text adds exactly one step, so a single undo covers it.
  EXPECT_EQ(buffer->UndoCount(), steps + 1);
  EXPECT_EQ(ToolsAPIUtils().GetBufferFileDate(buffer.get()), buffer->GetInitialDate());
  EXPECT_EQ(ToolsAPIUtils().GetBufferFileDate(nullptr), 0);
}

}  // namespace
}  // namespace qor::test
