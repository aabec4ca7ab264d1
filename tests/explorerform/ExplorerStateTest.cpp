// The explorer's persisted state: the settings under "\Explorer" through
// the published properties (Splitter ignored and written back as 0, missing
// values keeping the explorer's own), a module's view state, the member
// toolbars' dock configuration and the usage table.
#include "explorerform/ExplorerState.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codemodel/base/CodeModelTypes.h"
#include "explorer/views/ExplorerTreeState.h"
#include "explorerform/ExplorerFilters.h"
#include "explorerform/ExplorerForm.h"
#include "explorerform/ExplorerRegistrations.h"
#include "foundation/stores/ObjectAccess.h"
#include "ide/commands/EditorToolsDataModule.h"
#include "ide/settings/RavonOptions.h"
#include "platform/os/MainLoop.h"
#include "platform/os/Registry.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/widgets/ToolBars.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

// Works in both directions between a live form and the registry: a test either changes the form,
// saves it and reads the key back as plain text, or writes the key first and loads it into the
// form. Loading and saving take the form itself, so panes and filters are where the values come
// from and where they end up. The module state and usage table tests use no form and compare
// objects directly. Dock tests fill a configuration from one subkey per toolbar and then apply it,
// two separate steps that must run in that order.
constexpr const Char* kExplorerKey = u"\\Software\\Orvel Software\\Qor\\13.0\\Explorer";

class ExplorerStateTest : public ::testing::Test {
 protected:
  // The form is created in the constructor body, after the home folder, clock, loop and
  // application members already exist. It has no owner, so the destructor has to delete it.
  ExplorerStateTest() { form_ = CreateForm<TQoExplorerForm>(nullptr); }
  ~ExplorerStateTest() override {
    // The form goes before the options are freed, and both go while the fixture's members are
    // still alive, since members are destroyed only after this body.
    delete form_;
    FlushRegistryCache();
    FreeRavonOptions();
  }
  // The key's values, name -> text.
  static std::map<std::string, std::string> Values(const String& key) {
    FlushRegistryCache();
    std::map<std::string, std::string> values;
    TRegistry reg(TRootKey::CurrentUser, true);
    // A key that cannot be opened gives an empty map, so a later at() throws and fails the test
    // instead of comparing with blank text.
    if (!reg.OpenKeyReadOnly(key)) return values;
    TStringList names;
    reg.GetValueNames(names);
    // Every value is read as a string, and the map sorts by name, so the order in which the
    // registry lists the values does not matter.
    for (int i = 0; i < names.Count(); ++i) values[ToUtf8(names[i])] = ToUtf8(reg.ReadString(names[i]));
    return values;
  }

  HomeScope home_;
  ManualClock clock_;
  TMainLoop loop_{&clock_};
  TApplication application_;
  TQoExplorerForm* form_ = nullptr;
};

// Only some of the values are changed before saving; the others are written too, with what the
// form started with, as HideAccessors shows with False.
TEST_F(ExplorerStateTest, TheTwentyValuesAreWrittenAsStringsOfTheirNames) {
  form_->Panes().SetDocPaneClosed(true);
  form_->Panes().SetDocSplit(140);
  form_->Filters().SetHideRegions(true);
  form_->Filters().SetClassMemFilter(TCodeItems{ckField, ckMethod});
  form_->Panes().SetTipsHeight(77);
  form_->Filters().SetVisibilityFilterSet(TVisibilities{scPublic, scPublished});
  form_->SetWarnExcludeModule(false);
  SaveExplorerState(*form_);
  const std::map<std::string, std::string> values = Values(kExplorerKey);
  std::vector<std::string> names;
  for (const auto& [name, text] : values) names.push_back(name);
  // Comparing the whole sorted list catches an extra value as well as a missing one, which lookups
  // of single names would not.
  EXPECT_EQ(
      names,
      (std::vector<std::string>{
          "DocPaneClosed",        "DocSplit",       "HideAccessors",        "HideComponents",   "HideControls",
          "HideEventHandlers",    "HideRegions",    "MemberFilter",         "ShowAncestors",    "ShowAutomatedFilter",
          "ShowContainedRegions", "ShowContainers", "ShowInterfaceSupport", "ShowLocalProcs",   "ShowTypes",
          "ShowUnhandledTypes",   "Splitter",       "TipsHeight",           "VisibilityFilter", "WarnExcludeModule"}));
  EXPECT_EQ(values.at("DocPaneClosed"), "True");
  EXPECT_EQ(values.at("DocSplit"), "140");
  EXPECT_EQ(values.at("HideRegions"), "True");
  EXPECT_EQ(values.at("HideAccessors"), "False");
  // A set is stored as its element names in brackets, separated by commas without blanks.
  EXPECT_EQ(values.at("MemberFilter"), "[ckField,ckMethod]");
  EXPECT_EQ(values.at("Splitter"), "0");
  EXPECT_EQ(values.at("TipsHeight"), "77");
  // The filter always shows automated members.
  EXPECT_EQ(values.at("VisibilityFilter"), "[scPublic,scPublished,scAutomated]");
  EXPECT_EQ(values.at("WarnExcludeModule"), "False");
}

TEST_F(ExplorerStateTest, ValuesAreReadBackAndAMissingValueKeepsTheExplorersOwn) {
  {
    // The inner block ends the writer's life before the form loads from the same key.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kExplorerKey, true));
    reg.WriteString(u"HideControls", u"True");
    reg.WriteString(u"MemberFilter", u"[ckProperty]");
    reg.WriteString(u"VisibilityFilter", u"[scPrivate]");
    reg.WriteString(u"DocSplit", u"90");
  }
  // The form's own values are taken before loading, because the key holds neither ShowTypes nor
  // TipsHeight. Comparing with them keeps the test independent of what the defaults are.
  const bool showTypes = form_->Filters().ShowTypes();
  const int tips = form_->Panes().TipsHeight();
  LoadExplorerState(*form_);
  EXPECT_TRUE(form_->Filters().HideControls());
  EXPECT_EQ(form_->Filters().ClassMemFilter(), TCodeItems{ckProperty});
  // Private brings its strict partner, and automated is always shown.
  EXPECT_EQ(form_->Filters().VisibilityFilterSet(), (TVisibilities{scStrictPrivate, scPrivate, scAutomated}));
  EXPECT_EQ(form_->Panes().DocSplit(), 90);
  EXPECT_EQ(form_->Filters().ShowTypes(), showTypes);
  EXPECT_EQ(form_->Panes().TipsHeight(), tips);
}

TEST_F(ExplorerStateTest, AStoredSplitterIsIgnoredAndWrittenBackAsZero) {
  // A positive, a negative and a zero size must all come out the same. Each pass writes its own
  // text over the 0 that the previous pass saved.
  for (const Char* stored : {u"250", u"-3", u"0"}) {
    {
      TRegistry reg;
      ASSERT_TRUE(reg.OpenKey(kExplorerKey, true));
      reg.WriteString(u"Splitter", stored);
    }
    TExplorerFormState state(*form_);
    String text;
    LoadExplorerState(*form_);
    // The property is read by name as text, the same form the registry holds; an unknown name
    // fails here, before the text is compared.
    ASSERT_TRUE(GetPublishedProp(&state, u"Splitter", text));
    EXPECT_EQ(text, u"0") << ToUtf8(stored);
    SaveExplorerState(*form_);
    EXPECT_EQ(Values(kExplorerKey).at("Splitter"), "0") << ToUtf8(stored);
  }
}

TEST(ExplorerModuleStateTest, CollapsedKeysGoBothWaysAsCopiesAndTheFirstVisitStartsTrue) {
  TExplorerModuleState state;
  EXPECT_TRUE(state.FirstVisit());
  TStringList lines;
  lines.Add(u"6::TA");
  lines.Add(u"1::Module");
  state.SetCollapsed(lines);
  // Added after the list was handed over, so a state that shared the caller's list would count 3
  // instead of 2.
  lines.Add(u"later");
  EXPECT_EQ(state.Collapsed().Count(), 2);

  TTreeviewState tree;
  state.ApplyTo(tree);
  // The count together with both lookups proves that exactly these keys arrived, without fixing
  // their order.
  ASSERT_EQ(tree.CollapsedKeys().Count(), 2);
  EXPECT_GE(tree.CollapsedKeys().IndexOf(u"6::TA"), 0);
  EXPECT_GE(tree.CollapsedKeys().IndexOf(u"1::Module"), 0);

  TExplorerModuleState other;
  other.StoreFrom(tree);
  ASSERT_EQ(other.Collapsed().Count(), 2);
  EXPECT_GE(other.Collapsed().IndexOf(u"6::TA"), 0);
  EXPECT_GE(other.Collapsed().IndexOf(u"1::Module"), 0);
  // Emptying the first state must not reach the second, although its keys came from the first by
  // way of the tree state.
  state.Collapsed().Clear();
  EXPECT_EQ(other.Collapsed().Count(), 2);
}

TEST_F(ExplorerStateTest, EveryMemberToolbarGoesOnTheMemberTopDockWhateverDockItsStateNames) {
  auto* elsewhere = new TToolbarDock(form_);
  // The form owns this dock, so it is deleted with the form. Its name matches one of the stored
  // states below.
  elsewhere->SetName(u"ElsewhereDock");
  elsewhere->SetParent(form_);
  TToolbar* bars[] = {form_->Controls().MembersToolbar, form_->Controls().MembersFilterbar,
                      form_->Controls().EntityInsightToolbar};
  // The bars start on another dock and with no shrink mode, so that a move to the member dock, or
  // a stored mode wrongly applied, would show.
  for (TToolbar* bar : bars) {
    bar->SetCurrentDock(elsewhere);
    bar->SetShrinkMode(TToolbarShrinkMode::tbsmNone);
  }
  const String key = u"\\Software\\Orvel Software\\Qor\\13.0\\Explorer\\Toolbars";
  EXPECT_EQ(ExplorerToolbarsKey(), key);
  // ElsewhereDock exists on the form, while SomeOtherDock is not created by this test; a bar must
  // end on the member dock in both cases.
  const std::pair<const Char*, const Char*> stored[] = {
      {u"MembersToolbar", u"SomeOtherDock"}, {u"MembersFilterbar", u"ElsewhereDock"}, {u"EntityInsightToolbar", u""}};
  int row = 0;
  for (const auto& [name, dock] : stored) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key + u"\\" + name, true));
    reg.WriteString(u"Dock", dock);
    // Rows are numbered 0, 1, 2 in the order of the table, so MembersFilterbar gets row 1, which
    // is checked after the state is applied.
    reg.WriteInteger(u"DockRow", row++);
    reg.WriteInteger(u"DockPos", 0);
    reg.WriteString(u"ShrinkMode", u"tbsmChevron");
  }
  TExplorerDockConfiguration configuration(*form_);
  const std::vector<TToolbar*> listed = configuration.GetToolbars();
  EXPECT_EQ(listed, (std::vector<TToolbar*>{bars[0], bars[1], bars[2]}));
  configuration.LoadFromRegistry(key);
  ASSERT_EQ(configuration.Count(), 3);
  configuration.ApplyState();
  for (TToolbar* bar : {bars[0], bars[1]}) {
    EXPECT_EQ(bar->CurrentDock(), form_->Controls().MemberTopDock) << ToUtf8(bar->Name());
    // The stored shrink mode is not applied.
    EXPECT_EQ(bar->ShrinkMode(), TToolbarShrinkMode::tbsmNone) << ToUtf8(bar->Name());
  }
  EXPECT_EQ(bars[1]->DockRow(), 1);
  // Applying must leave no update open: a dock still updating would go on holding its arrangement
  // back.
  EXPECT_FALSE(form_->Controls().MemberTopDock->Updating());
  EXPECT_EQ(configuration.UpdateCount(), 0);
}

// Updates nest: after two begins the first end leaves one open and the dock still updating, and
// only the second end releases it.
TEST_F(ExplorerStateTest, AnUpdateOfTheConfigurationHoldsTheMemberTopDocksArrangementBack) {
  TExplorerDockConfiguration configuration(*form_);
  configuration.BeginUpdate();
  configuration.BeginUpdate();
  EXPECT_TRUE(form_->Controls().MemberTopDock->Updating());
  configuration.EndUpdate();
  EXPECT_TRUE(form_->Controls().MemberTopDock->Updating());
  configuration.EndUpdate();
  EXPECT_FALSE(form_->Controls().MemberTopDock->Updating());
}

// ---- the usage table ------------------------------------------------------------------

TEST(ExplorerUsageTest, TheTableRunsInItsGroupsAndOrder) {
  const std::vector<TUsageCommand>& commands = ExplorerUsageCommands();
  ASSERT_EQ(static_cast<int>(commands.size()), kExplorerUsageCommandCount);
  // The runs of one category as they follow each other.
  std::vector<std::pair<std::string, int>> runs;
  // Contents View occurs in two separate runs, so totals per category would merge its 32 and 3
  // commands and hide the order.
  for (const TUsageCommand& command : commands) {
    const std::string category = ToUtf8(command.Category);
    if (runs.empty() || runs.back().first != category) runs.emplace_back(category, 0);
    ++runs.back().second;
  }
  EXPECT_EQ(runs, (std::vector<std::pair<std::string, int>>{
                      {"Explorer Main", 15}, {"Contents View", 32}, {"Members View", 69}, {"Contents View", 3}}));
  // The indexes follow from the run lengths: 15 starts the second run, 15 + 32 = 47 the third and
  // 47 + 69 = 116 the last, which ends at index 118.
  EXPECT_EQ(UsageLine(commands.front()), u"Explorer Main=SelectModuleAction=Goto module");
  EXPECT_EQ(UsageLine(commands[15]), u"Contents View=AddDescendantAction=Add Descendant");
  EXPECT_EQ(UsageLine(commands[47]), u"Members View=AddProcAction=Add Procedure");
  EXPECT_EQ(UsageLine(commands[116]), u"Contents View=Drag Drop Classes=Drag Drop Classes");
  EXPECT_EQ(UsageLine(commands.back()), u"Contents View=Interface Wizard=Interface Wizard");
  // A pseudo-action's caption is its name; real actions end in "Action".
  for (const TUsageCommand& command : commands) {
    const String name = command.Name;
    if (name.find(u' ') != String::npos) {
      EXPECT_EQ(name, String(command.Caption));
    } else {
      EXPECT_TRUE(name.ends_with(u"Action")) << ToUtf8(name);
    }
  }
}

TEST(ExplorerUsageTest, EveryLineIsRegisteredOnceAndAKnownNameKeepsItsFirstRegistration) {
  TCommandUsage usage;
  // Taking this name first makes the explorer's own RefreshAction line a duplicate. It is left out
  // of the returned names, hence one fewer than the table holds, and its category stays Editor.
  usage.RegisterCommand(u"Editor", u"RefreshAction", u"Refresh the editor");
  const std::vector<String> registered = RegisterExplorerUsage(usage);
  ASSERT_EQ(static_cast<int>(registered.size()), kExplorerUsageCommandCount - 1);
  EXPECT_EQ(registered.front(), u"SelectModuleAction");
  EXPECT_EQ(registered[1], u"PropertiesAction");
  EXPECT_EQ(usage.CategoryOf(u"RefreshAction"), u"Editor");
  EXPECT_EQ(usage.CategoryOf(u"Drag Drop Classes"), u"Contents View");
  EXPECT_EQ(usage.CategoryOf(u"Drag Drop Members"), u"Members View");
  // A second start registers nothing more.
  EXPECT_TRUE(RegisterExplorerUsage(usage).empty());
}

}  // namespace
}  // namespace qor::test
