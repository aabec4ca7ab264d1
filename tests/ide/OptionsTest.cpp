// The main options and the documentation options: defaults, clamps, masks
// and the batched announcements of the change groups.
#include <functional>

#include <gtest/gtest.h>

#include "foundation/stores/ObjectAccess.h"
#include "ide/settings/RavonOptions.h"

namespace qor::test {
namespace {

// Tests run against the process-wide options object, so the fixture frees it after each test and
// the next one starts again from the defaults. The observer stores each announced change set in
// calls_, in order. A test therefore checks both what a setter stored and how often, and with
// which groups, it was announced.
class OptionsTest : public ::testing::Test {
 protected:
  // Every test starts with new singletons: the one before freed them.
  OptionsTest() {
    observer_.OnChange = [this](TRavonOptionsObserver*, TRavonChanges changes) { calls_.push_back(changes); };
  }
  // The destructor body runs before the members are destroyed, so observer_ and calls_ still exist
  // while the options are being freed.
  ~OptionsTest() override { FreeRavonOptions(); }

  // Members are initialized in declaration order, so the options are fetched before observer_ is
  // constructed.
  TRavonOptions& options_ = RavonOptions();
  TRavonOptionsObserver observer_;
  std::vector<TRavonChanges> calls_;
};

// These values are bit positions within a TRavonChanges mask, so the literal 0x3DEB in the
// batching test depends on them. Positions run from 0 to 13, which makes the count 14.
TEST_F(OptionsTest, TheChangeGroupsHaveTheirFixedBits) {
  EXPECT_EQ(mcToolbars, 3);
  EXPECT_EQ(mcRefreshGUI, 9);
  EXPECT_EQ(mcSynchronization, 13);
  EXPECT_EQ(kRavonChangeGroupCount, 14);
}

TEST_F(OptionsTest, DelaysAndIntervalsAreClampedAndComparedAfterClamping) {
  struct Case {
    const char* name;
    std::function<void(TRavonOptions&, int)> set;
    std::function<int(const TRavonOptions&)> get;
    int value;
    int stored;
  };
  const auto general = [](TRavonOptions& o, int v) { o.SetGeneralSyncDelay(v); };
  const auto generalGet = [](const TRavonOptions& o) { return o.GeneralSyncDelay(); };
  const Case cases[] = {
      {"GeneralSyncDelay", general, generalGet, 5, 10},
      {"GeneralSyncDelay", general, generalGet, 20000, 10000},
      {"ModifiedSyncDelay", [](TRavonOptions& o, int v) { o.SetModifiedSyncDelay(v); },
       [](const TRavonOptions& o) { return o.ModifiedSyncDelay(); }, 3, 10},
      {"EntityTrackInterval", [](TRavonOptions& o, int v) { o.SetEntityTrackInterval(v); },
       [](const TRavonOptions& o) { return o.EntityTrackInterval(); }, 5000, 2000},
      {"SurroundMRUSize", [](TRavonOptions& o, int v) { o.SetSurroundMRUSize(v); },
       [](const TRavonOptions& o) { return o.SurroundMRUSize(); }, 12, 9},
  };
  // The order of the rows matters: the last GeneralSyncDelay row leaves 10000 stored and the
  // EntityTrackInterval row leaves 2000, and the checks after the loop build on both.
  for (const Case& c : cases) {
    c.set(options_, c.value);
    EXPECT_EQ(c.get(options_), c.stored) << c.name << " " << c.value;
  }
  // Drops what the loop's setters announced. After that, 20001 clamps to 10000 and 9999 to 2000,
  // both already held, so a setter that compared before clamping would announce a change here.
  calls_.clear();
  options_.SetGeneralSyncDelay(20001);  // clamps to the 10000 it holds
  options_.SetEntityTrackInterval(9999);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(OptionsTest, MasksDropWhatTheSetsMayNotHold) {
  // dsoAccessLast is dropped when it comes together with dsoGroupAccess, but kept when it stands
  // alone, as the next pair shows.
  options_.SetMemberSortOptions(SetOf({dsoGroupAccess, dsoAccessLast}));
  EXPECT_EQ(options_.MemberSortOptions(), SetOf({dsoGroupAccess}));
  options_.SetMemberSortOptions(SetOf({dsoAccessLast}));
  EXPECT_EQ(options_.MemberSortOptions(), SetOf({dsoAccessLast}));
  options_.SetModuleSubItems(SetOf({ckUses, ckClass}));
  EXPECT_EQ(options_.ModuleSubItems(), SetOf({ckUses}));
  // cdShowType cannot be switched off: an empty set is stored with it added.
  options_.SetClassesDisplayOptions(0);
  EXPECT_EQ(options_.ClassesDisplayOptions(), SetOf({cdShowType}));
  // Only the low five bits survive, so 0xFF becomes 0x1F.
  options_.SetDesignerRestrictions(0xFF);
  EXPECT_EQ(options_.DesignerRestrictions(), 0x1Fu);
  // The stream default of the restrictions is 28, the three defaults.
  EXPECT_EQ(SetOf({drSelectComponent, drDeleteComponent, drSelectClass}), 28u);
}

TEST_F(OptionsTest, ChangesInOneUpdateReachEachObserverOnceWithTheirUnion) {
  TRavonOptionsObserver second;
  std::vector<TRavonChanges> secondCalls;
  second.OnChange = [&](TRavonOptionsObserver*, TRavonChanges changes) { secondCalls.push_back(changes); };
  TRavonOptionsObserver disabled;
  int disabledCalls = 0;
  disabled.Enabled = false;
  disabled.OnChange = [&](TRavonOptionsObserver*, TRavonChanges) { ++disabledCalls; };

  // Each value set below differs from the one held, since a setter given the current value adds no
  // group to the union. For example, the display mode starts as dmHierarchy and the restrictions
  // as 28.
  options_.BeginUpdate();
  options_.SetContentsDisplayMode(dmCode);  // 0
  options_.SetClassesDisplayOptions(0);     // 1
  options_.HideToolbar(mtDocTools);         // 3
  options_.SetFavoritesToTop(false);        // 5
  options_.SetContainerColor(clWindow);     // 6
  options_.SetSplitControls(false);         // 7
  options_.SetDesignerRestrictions(0);      // 8
  options_.SetLayout(2);                    // 10
  options_.SetFontSize(12);                 // 11
  options_.SetGeneralSyncDelay(300);        // 13
  options_.BeginUpdate();
  options_.SetUseVSImages(false);  // 12, inside a nested update
  // Closing the inner update announces nothing; the collected groups wait for the outer EndUpdate.
  // Bits 2, 4 and 9 stay clear in the union because no setter here touches those groups: 0x3DEB is
  // 11 1101 1110 1011 in binary.
  options_.EndUpdate();
  EXPECT_TRUE(calls_.empty());
  options_.EndUpdate();
  // Groups 0, 1, 3, 5, 6, 7, 8, 10, 11, 12 and 13.
  EXPECT_EQ(calls_, std::vector<TRavonChanges>{0x3DEB});
  EXPECT_EQ(secondCalls, calls_);
  EXPECT_EQ(disabledCalls, 0);

  calls_.clear();
  // Neither an unchanged value nor an update without changes is announced, while the later
  // SetLayout(3), outside an update, is announced at once.
  options_.SetLayout(2);  // the value it holds
  options_.BeginUpdate();
  options_.EndUpdate();
  EXPECT_TRUE(calls_.empty());
  options_.SetLayout(3);
  EXPECT_EQ(calls_, std::vector<TRavonChanges>{ChangeBit(mcLayout)});
}

TEST_F(OptionsTest, TheToolbarHelpersGoThroughTheSetters) {
  EXPECT_TRUE(options_.GetEntityInsightHidden());
  EXPECT_EQ(options_.GetVisibleToolbars(), kAllToolbars & ~SetOf({mtEntityInsight}));
  options_.ShowToolbar(mtEntityInsight);
  EXPECT_FALSE(options_.GetEntityInsightHidden());
  // Mode 1 goes with a toolbar in the WrappedToolbars set and mode 2 with one outside it. By
  // default mtContentsTools is in the set and mtMemberTools is not.
  EXPECT_EQ(options_.GetToolbarWrapMode(mtContentsTools), 1);
  EXPECT_EQ(options_.GetToolbarWrapMode(mtMemberTools), 2);
  EXPECT_EQ(options_.GetToolbarWrapMode(7), 2);
  calls_.clear();
  // Index 7 reads as mode 2, and setting it is ignored without an announcement, so only the two
  // real changes below reach calls_.
  options_.SetToolbarWrapped(7, 1);
  EXPECT_TRUE(calls_.empty());
  options_.SetToolbarWrapped(mtMemberTools, 1);
  EXPECT_EQ(options_.GetToolbarWrapMode(mtMemberTools), 1);
  options_.SetToolbarWrapped(mtContentsTools, 2);
  EXPECT_EQ(options_.GetToolbarWrapMode(mtContentsTools), 2);
  EXPECT_EQ(calls_, (std::vector<TRavonChanges>{ChangeBit(mcToolbars), ChangeBit(mcToolbars)}));
}

TEST_F(OptionsTest, TheDefaultsAreThoseOfTheTable) {
  // The values are compared as property text: sets as bracketed names, enumerations by name,
  // colors as signed decimals. That is why clBtnFace, a system color with its high bit set,
  // appears as a negative number.
  const std::pair<const Char*, const Char*> defaults[] = {
      {u"AddMethodBookmark", u"9"},
      {u"AutoClearSearchBar", u"[sbsContents,sbsEditor]"},
      {u"ClassesDisplayOptions", u"[cdDefaultFont,cdShowType,cdQualifyNestedClasses]"},
      {u"ContainerColor", u"16444395"},
      {u"ContentsDisplayMode", u"dmHierarchy"},
      {u"DesignerRestrictions", u"[drSelectComponent,drDeleteComponent,drSelectClass]"},
      {u"DetailsSortMode", u"moVisibilityKind"},
      {u"EntityTrackInterval", u"200"},
      {u"HiddenToolbars", u"[mtEntityInsight]"},
      {u"MemberSortOptions", u"[dsoGroupAccess,dsoGroupCSFields,dsoGroupDispatchMethods]"},
      {u"ModifiedSyncDelay", u"2500"},
      {u"ModuleSubItems", u"[ckModuleSection,ckUses]"},
      {u"RearrangeColor", u"15780518"},            // clSkyBlue
      {u"UnfocusedSelectionColor", u"-16777201"},  // clBtnFace
      {u"WrappedToolbars", u"[mtContentsTools,mtMemberFilters,mtEntityInsight]"},
  };
  for (const auto& [name, text] : defaults) {
    String value;
    // An unknown property name ends the test here, because value would then hold nothing worth
    // comparing.
    ASSERT_TRUE(GetPublishedProp(&options_, name, value)) << ToUtf8(name);
    EXPECT_EQ(value, text) << ToUtf8(name);
  }
}

TEST_F(OptionsTest, DocumentationChangesAreAnnouncedAsOneGroupAndProfilesKeepTheirSignatures) {
  TQorDocumentationOptions& doc = DocumentationOptions();
  doc.SetWrapWidth(10);
  EXPECT_EQ(doc.WrapWidth(), 20);
  doc.SetWrapWidth(5000);
  EXPECT_EQ(doc.WrapWidth(), 1024);
  // The wrap width has just gone from 20 to 1024, yet the main options' observer hears nothing of
  // it.
  EXPECT_TRUE(calls_.empty());

  // The pane, the font size and a profile's mode belong to different setters, one of them on a
  // profile object, yet the documentation options' update gathers them into a single
  // mcDocumentation announcement.
  doc.BeginUpdate();
  doc.SetShowDocPane(false);
  doc.SetFontSize(14);
  doc.GetProfile(1).SetOneLinerMode(olmAfterDoc);
  EXPECT_TRUE(calls_.empty());
  doc.EndUpdate();
  EXPECT_EQ(calls_, std::vector<TRavonChanges>{ChangeBit(mcDocumentation)});

  // Profiles hold their own modes: number 1 was changed above, and number 2 is still disabled.
  TQorDocProfile& cs = doc.GetProfile(2);
  EXPECT_EQ(cs.OneLinerMode(), olmDisabled);
  EXPECT_FALSE(cs.GetOneLinerEnabled());
  EXPECT_EQ(doc.GetProfile(1).OneLinerMode(), olmAfterDoc);
  // A signature of blanks only ends up as ///, and surrounding spaces are trimmed, so "  //! " is
  // returned as "//!".
  cs.SetDocSignature(u"   ");
  EXPECT_EQ(cs.DocSignature(), u"///");
  cs.SetOneLinerSignature(u"  //! ");
  EXPECT_EQ(cs.GetSignature(true), u"//!");
  cs.SetOneLinerSignature(u"");
  EXPECT_EQ(cs.OneLinerSignature(), u"//1");
}

}  // namespace
}  // namespace qor::test
