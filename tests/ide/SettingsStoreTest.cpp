// The settings store: every option written and read back equal, the
// damaged-value rule, and the shipped data files copied only when missing.
#include <gtest/gtest.h>

#include <filesystem>

#include "explorer/filters/SearchBar.h"
#include "explorer/navigation/Favorites.h"
#include "explorer/navigation/IdentifierSearch.h"
#include "explorer/navigation/NavigationHistory.h"
#include "foundation/stores/FormStateStore.h"
#include "foundation/stores/ObjectAccess.h"
#include "foundation/stores/ProductFolders.h"
#include "ide/settings/RavonOptions.h"
#include "ide/settings/SettingsStore.h"
#include "platform/os/Registry.h"
#include "platform/rtl/classes/TypInfo.h"
#include "platform/rtl/system/Files.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

// There is no leading backslash here: the store takes the path as it is, while the tests that open
// the registry themselves put one in front.
constexpr const Char* kBase = u"Software\\Orvel Software\\Qor\\13.0";

// Every published property of the object as "Name=text".
std::vector<String> Snapshot(TObject* object) {
  // The lines follow the property index, so two snapshots of the same class can be compared
  // position by position. A font size of 13 gives "FontSize=13".
  TObjectAccess access(object);
  std::vector<String> lines;
  for (int i = 0; i < access.Count(); ++i) lines.push_back(access.GetPropName(i) + u"=" + access.GetPropValue(i));
  return lines;
}

// The options are shared by the whole process, so they are freed before and after each test; the
// next access then starts from the defaults. The destructor's body still runs with home_ in place.
class SettingsStoreTest : public ::testing::Test {
 protected:
  SettingsStoreTest() { FreeRavonOptions(); }
  ~SettingsStoreTest() override {
    FreeRavonOptions();
    FlushRegistryCache();
  }
  // Each call builds a new store, but all of them report into the same reports_, so a count covers
  // every load and save since the list was last cleared. The callback holds this, so a store must
  // not outlive the fixture.
  TQorSettingsStore Store() {
    return TQorSettingsStore(kBase, u"\\BDS 19", [this](const std::exception& e) { reports_.push_back(e.what()); });
  }
  // Creates the key when it is missing and writes plain text whatever the option's type, which
  // lets a test plant a value that cannot be read. A failed assertion here leaves just this
  // helper, and the test goes on.
  void WriteOption(const String& name, const String& value) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(String(u"\\") + kBase + u"\\Options", true));
    reg.WriteString(name, value);
  }

  HomeScope home_;
  std::vector<std::string> reports_;
};

// A value of every property that differs from the default.
void ChangeEverything(TRavonOptions& options, TQorDocumentationOptions& doc) {
  // A new published option needs a line here, since the round trip test fails for each property
  // still at its default. The four bookmarks get four different numbers, so that a mix-up between
  // them shows.
  options.AddMethodBookmark = 1;
  options.AutoClearSearchBar = SetOf({sbsDetails});
  options.AutoModuleSearch = false;
  options.EscapeFocussesEditor = false;
  options.ExtractMethodBookmark = 2;
  options.OriginalPositionBookmark = 3;
  options.ResultPositionBookmark = 4;
  options.ScrollToDoc = false;
  options.SelectDefaultClass = true;
  options.SetAutoSyncExplorer(false);
  options.SetClassesDisplayOptions(SetOf({cdShowModuleName, cdShowLocation}));
  // Every colour has its own three numbers; a colour saved or loaded under the name of another
  // would not compare equal.
  options.SetContainerColor(RGB(1, 2, 3));
  options.SetContentsDisplayMode(dmSorted);
  options.SetDefaultFont(false);
  options.SetDesignerRestrictions(SetOf({drDeleteMethod}));
  options.SetDetailsDisplayOptions(SetOf({ddShowType}));
  options.SetDetailsSortMode(moName);
  options.SetEntityTrackInterval(321);
  options.SetExclusiveAccessFilter(true);
  options.SetFavoriteColor(RGB(4, 5, 6));
  options.SetFavoritesToTop(false);
  options.SetFontName(u"Courier New");
  options.SetFontSize(13);
  options.SetGeneralSyncDelay(456);
  options.SetHiddenToolbars(SetOf({mtDocTools, mtMemberTools}));
  options.SetLayout(2);
  options.SetLoadEditorFiles(false);
  options.SetLoadProjectFiles(true);
  options.SetMemberSortOptions(SetOf({dsoAccessLast, dsoMsgHandlersLast}));
  options.SetModifiedSyncDelay(3000);
  options.SetModuleSubItems(SetOf({ckUses}));
  options.SetPersistentModuleInfo(false);
  options.SetProjectOpenDelay(77);
  options.SetRearrangeColor(RGB(7, 8, 9));
  options.SetRearrangeImplColor(RGB(10, 11, 12));
  options.SetSelectedFavoriteColor(RGB(13, 14, 15));
  options.SetShowNestingLevel(false);
  options.SetSplitControls(false);
  options.SetSplitEventHandlers(false);
  options.SetSplitOnCreateHandler(false);
  options.SetSurroundMRUSize(5);
  options.SetTBXThemeName(u"Office");
  options.SetUnfocusedSelectionColor(RGB(16, 17, 18));
  options.SetUsePackageInfo(false);
  options.SetUseVSImages(false);
  options.SetWrappedToolbars(SetOf({mtDocTools}));
  // The documentation options are compared after the load with what was saved, but not with their
  // defaults, so a property left out here would go unnoticed.
  doc.SetApplyWrapped(false);
  doc.SetDocPaneOneLinerMode(dolEnabled);
  doc.SetWrapWidth(100);
  doc.SetFontName(u"Courier New");
  // Profile 1 is the one the round trip test treats as Pascal, profile 2 as C#.
  doc.GetProfile(1).SetDocSignature(u"//:");
  doc.GetProfile(2).SetOneLinerMode(olmAfterDoc);
  doc.GetProfile(2).CompactOneLiner = true;
}

TEST_F(SettingsStoreTest, EveryOptionIsWrittenAndReadBackEqual) {
  // The snapshots are copies as text, which is why they can still be compared after the options
  // object itself has been freed.
  const std::vector<String> defaults = Snapshot(&RavonOptions());
  ChangeEverything(RavonOptions(), DocumentationOptions());
  const std::vector<String> options = Snapshot(&RavonOptions());
  const std::vector<String> doc = Snapshot(&DocumentationOptions());
  const std::vector<String> pascal = Snapshot(&DocumentationOptions().GetProfile(1));
  const std::vector<String> cs = Snapshot(&DocumentationOptions().GetProfile(2));
  // Equal sizes are required before the loop below uses the same index in both lists.
  ASSERT_EQ(options.size(), defaults.size());
  // A property that kept its default would come back equal even if it were never stored, so each
  // one has to differ first.
  for (std::size_t i = 0; i < options.size(); ++i) EXPECT_NE(options[i], defaults[i]);
  EXPECT_TRUE(Store().Save());

  // Dropping both the object and the registry cache leaves the written file as the source for the
  // load.
  FreeRavonOptions();
  FlushRegistryCache();
  // The fresh object has the defaults again, so the equality after the load is the work of the
  // load.
  EXPECT_EQ(Snapshot(&RavonOptions()), defaults);
  EXPECT_TRUE(Store().Load());
  EXPECT_EQ(Snapshot(&RavonOptions()), options);
  EXPECT_EQ(Snapshot(&DocumentationOptions()), doc);
  EXPECT_EQ(Snapshot(&DocumentationOptions().GetProfile(1)), pascal);
  EXPECT_EQ(Snapshot(&DocumentationOptions().GetProfile(2)), cs);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(SettingsStoreTest, TheExplorersOptionsAndTheHistoryFileGoThroughTheStore) {
  const std::vector<String> historyDefaults = Snapshot(&HistoryOptions());
  const std::vector<String> searchDefaults = Snapshot(&IdentifierSearchOptions());
  const std::vector<String> barDefaults = Snapshot(&SearchBarOptions());
  // Used three times: to start from a known state, to wipe the saved values from memory before the
  // load, and to leave nothing behind. The fixture does not reset these objects.
  const auto resetAll = [] {
    HistoryOptions().Reset();
    IdentifierSearchOptions().SetCaseSensitive(false);
    ResetSearchBarOptions();
    QorHistoryManager().Clear();
  };
  resetAll();
  HistoryOptions().SetHistoryLimit(300);
  HistoryOptions().SetLogNavigation(true);
  IdentifierSearchOptions().SetCaseSensitive(true);
  // Inverted instead of set to a constant, so the value changes whatever it was after the reset.
  SearchBarOptions().SetSubStrings(!SearchBarOptions().SubStrings());
  const std::vector<String> history = Snapshot(&HistoryOptions());
  const std::vector<String> search = Snapshot(&IdentifierSearchOptions());
  const std::vector<String> bar = Snapshot(&SearchBarOptions());
  // If a change had not taken effect, the comparisons after the load would prove nothing.
  ASSERT_NE(history, historyDefaults);
  ASSERT_NE(search, searchDefaults);
  ASSERT_NE(bar, barDefaults);
  EXPECT_TRUE(Store().Save());

  resetAll();
  // A history file of one entry, as an earlier run left it.
  const String historyFile = QorHistoryManager().GetFileName();
  // The home folder is new for each test, so the history's folder may not exist yet, and writing
  // the file needs it.
  ASSERT_TRUE(ForceDirectories(ExtractFilePath(historyFile)));
  test::WriteBytes(ToUtf8(historyFile),
                   "<?xml version=\"1.0\"?>\n<!DOCTYPE qor.history>\n<history><item filename=\"/src/a.pas\" "
                   "language=\"Object Pascal\" name=\"Run\" line=\"4\" column=\"2\" topline=\"1\" lineoffset=\"0\" "
                   "type=\"ckProcedure\"/></history>\n");
  EXPECT_TRUE(Store().Load());
  EXPECT_EQ(Snapshot(&HistoryOptions()), history);
  EXPECT_EQ(Snapshot(&IdentifierSearchOptions()), search);
  EXPECT_EQ(Snapshot(&SearchBarOptions()), bar);
  // The history was emptied by the reset, so the one item must come from the file; its name
  // attribute is what Name returns.
  ASSERT_EQ(QorHistoryManager().Count(), 1);
  EXPECT_EQ(QorHistoryManager().Items(0)->Name, u"Run");
  // Saved again in place, with its entry.
  EXPECT_TRUE(Store().Save());
  EXPECT_NE(test::ReadBytes(ToUtf8(historyFile)).find("name=\"Run\""), std::string::npos);
  EXPECT_TRUE(reports_.empty());
  // These options and the history live on after the test, so they are put back for whichever test
  // runs next.
  resetAll();
}

// Where the dialogs reopen (their bounds and custom state) is kept with
// the settings, under the settings key's "FormStore".
TEST_F(SettingsStoreTest, TheFormStatesGoThroughTheStore) {
  // The form states are shared by the process too; the list is emptied at the start, before the
  // load and at the end.
  FormStateStore().States().Clear();
  auto* state = new TFormState;
  state->Key = u"TQoMethodEditorForm";
  state->Left = 120;
  state->Top = 80;
  // Each line is one name and value. It becomes a registry value of its own under a key named
  // after the form, so ParamWizard is read back below as "False".
  state->CustomState = u"ParamWizard=False\r\nShowOptions=True";
  FormStateStore().States().Add(state);
  EXPECT_TRUE(Store().Save());
  TRegistry reg(TRootKey::CurrentUser, true);
  ASSERT_TRUE(reg.OpenKeyReadOnly(String(u"\\") + kBase + u"\\FormStore\\TQoMethodEditorForm"));
  EXPECT_EQ(reg.ReadString(u"ParamWizard"), u"False");
  reg.CloseKey();

  // With the list empty, the lookup after the load can find only what the registry gave back.
  FormStateStore().States().Clear();
  FlushRegistryCache();
  EXPECT_TRUE(Store().Load());
  TFormState* loaded = FormStateStore().States().Find(u"TQoMethodEditorForm");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Left, 120);
  EXPECT_EQ(loaded->Top, 80);
  // The text is taken apart by name instead of being compared whole, so the order in which the
  // values come back does not matter.
  TStringList lines;
  lines.SetText(loaded->CustomState);
  EXPECT_EQ(lines.Values(u"ParamWizard"), u"False");
  EXPECT_EQ(lines.Values(u"ShowOptions"), u"True");
  EXPECT_TRUE(reports_.empty());
  FormStateStore().States().Clear();
}

TEST_F(SettingsStoreTest, ADamagedValueIsReportedOnceAndTheLoadAnswersFalse) {
  // One case each for a number, an enumeration and a boolean, all given a text that their type
  // cannot hold.
  for (const auto& [name, value] : {std::pair<const Char*, const Char*>{u"GeneralSyncDelay", u"soon"},
                                    {u"ContentsDisplayMode", u"dmNowhere"},
                                    {u"AutoSyncExplorer", u"maybe"}}) {
    SCOPED_TRACE(ToUtf8(name));
    // The three cases share one fixture, so the clean start it gives has to be repeated by hand in
    // each pass.
    reports_.clear();
    FreeRavonOptions();
    WriteOption(name, value);
    // A readable value stands beside the damaged one; the single report shows that it draws no
    // complaint.
    WriteOption(u"FontSize", u"15");
    EXPECT_FALSE(Store().Load());
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find(ToUtf8(name)), std::string::npos) << reports_[0];
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(String(u"\\") + kBase + u"\\Options", false));
    // Without this the damaged value would still be there in the next pass and add a second
    // report.
    reg.DeleteValue(name);
  }
}

TEST_F(SettingsStoreTest, ADamagedRegistryFileIsReportedAndLeftAsItIs) {
  // Writing an option brings the registry file into being, so that there is something to damage.
  WriteOption(u"FontSize", u"15");
  const std::string file = ToUtf8(RegistryRootFile(TRootKey::CurrentUser));
  // Cutting the file to its first 20 bytes leaves a beginning without an end.
  WriteBytes(file, ReadBytes(file).substr(0, 20));
  // The intact contents may still be cached; after the flush the store has to read the damaged
  // file.
  FlushRegistryCache();
  const std::string damaged = ReadBytes(file);
  EXPECT_FALSE(Store().Load());
  EXPECT_FALSE(Store().Save());
  // One report from the load and one from the save, gathered from two separate stores.
  EXPECT_EQ(reports_.size(), 2u);
  // The failed save must not replace the file, since that would destroy whatever could still be
  // recovered from it.
  EXPECT_EQ(ReadBytes(file), damaged);
}

TEST_F(SettingsStoreTest, AKeyThatCannotBeCreatedIsReportedAndTheSaveAnswersFalse) {
  // The registry file's lock cannot be taken (a folder holds its name), so
  // no key can be created, whoever runs the test.
  WriteOption(u"FontSize", u"15");
  const std::string file = ToUtf8(RegistryRootFile(TRootKey::CurrentUser));
  const std::string before = ReadBytes(file);
  FlushRegistryCache();
  // Removing a name that does not exist is no error, so this works whether or not the earlier
  // write left a lock file.
  std::filesystem::remove(file + ".lock");
  ASSERT_TRUE(std::filesystem::create_directory(file + ".lock"));
  // Loading succeeds even though the lock cannot be taken; the save fails because it has to create
  // keys. The single report below therefore belongs to the save.
  EXPECT_TRUE(Store().Load());
  EXPECT_FALSE(Store().Save());
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("Failed to create key \\" + ToUtf8(kBase)), std::string::npos) << reports_[0];
  EXPECT_EQ(ReadBytes(file), before);
  // The folder is empty, so a plain remove takes it away and the lock's name is free again.
  std::filesystem::remove(file + ".lock");
}

TEST_F(SettingsStoreTest, PersistentModuleInfoFalseInTheOptionsKeyWins) {
  WriteOption(u"PersistentModuleInfo", u"False");
  // The opposite value is set in memory first, so the false seen after the load must have come
  // from the key.
  RavonOptions().SetPersistentModuleInfo(true);
  EXPECT_TRUE(Store().Load());
  EXPECT_FALSE(RavonOptions().PersistentModuleInfo());
}

TEST_F(SettingsStoreTest, AnEmptyRegistryLoadsAndShippedFilesAreCopiedOnlyWhenMissing) {
  // Missing keys are not damage: the load answers true when nothing has ever been saved.
  EXPECT_TRUE(Store().Load());
  TempDir shipped;
  WriteBytes(shipped.File("PascalCodeSnippets.xml"), "<snippets/>");
  WriteBytes(shipped.File("Qor.usage"), "usage");
  WriteBytes(shipped.File("Other.XML"), "<other/>");
  WriteBytes(shipped.File("readme.txt"), "not copied");
  const std::string user = ToUtf8(UserDataDir());
  const std::string local = ToUtf8(LocalUserDataDir());
  // The checks below tell the two folders apart, which would mean nothing if they were the same.
  // Their names end in a separator, so file names are appended directly.
  ASSERT_NE(user, local);
  // A file the user already has, with other contents than the shipped one, shows whether the copy
  // overwrites it.
  WriteBytes(local + "Other.XML", "mine");

  Store().CopyDataFiles(shipped.PathU());
  EXPECT_EQ(ReadBytes(user + "PascalCodeSnippets.xml"), "<snippets/>");
  EXPECT_EQ(ReadBytes(local + "Qor.usage"), "usage");
  EXPECT_EQ(ReadBytes(local + "Other.XML"), "mine");
  // Each copied file goes to one folder: the snippets are absent from the local one and the usage
  // file from the other. The readme is not among the files that get copied.
  EXPECT_FALSE(FileExists(FromUtf8(local + "PascalCodeSnippets.xml")));
  EXPECT_FALSE(FileExists(FromUtf8(local + "readme.txt")));
  EXPECT_FALSE(FileExists(FromUtf8(user + "Qor.usage")));
}

}  // namespace
}  // namespace qor::test
